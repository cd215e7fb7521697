#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

namespace report {

class RowView;

// Sizes and positions of a report are in millimetres, from the top left corner of the paper.
struct PageSetup
{
    enum class Orientation { Portrait, Landscape };

    QSizeF paper{210, 297}; // A4, portrait measures
    Orientation orientation = Orientation::Portrait;
    QMarginsF margins{10, 10, 10, 10};

    static PageSetup a4(Orientation orientation = Orientation::Portrait,
                        QMarginsF margins = {10, 10, 10, 10});

    // The paper as printed (turned for landscape).
    QSizeF pageSize() const;
    // The width between the left and right margins.
    qreal printableWidth() const;
    qreal printableHeight() const;
};

struct TextStyle
{
    QString family = QStringLiteral("Liberation Sans");
    qreal pointSize = 9;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;

    bool operator==(const TextStyle &) const = default;
};

// Values the report itself supplies.
enum class SystemValue { PageNumber, PageCount, PageNumberOfCount, PrintDateTime };

// One thing printed in a band. Its rectangle is relative to the band: x from the left margin,
// y from the band's top.
struct Element
{
    enum class Kind {
        Label,    // fixed text
        DataText, // one field of the row (or a computed text), on one line
        Memo,     // a field's text wrapped over as many lines as it needs
        Image,
        Line,   // from the rectangle's top left to its bottom right (height 0: horizontal)
        Shape,  // a rectangle, outlined and optionally filled
        System, // page number, page count or the time of printing
    };

    Kind kind = Kind::Label;
    QString name;
    QRectF rect;
    QString text;  // the label's caption; for system values a prefix
    QString field; // data text and memo
    // Numbers: a picture as "##,###,##0.00"; dates and system date-times: a date format as
    // "dd/MM/yy hh:mm". Empty: the field's own display text.
    QString format;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    TextStyle style;
    // A memo grows to hold its text and pushes down what is below it in the band.
    bool stretch = false;
    // Frames and rules: the bottom edge keeps its distance to the band's bottom when the band
    // grows.
    bool stretchWithBand = false;
    QImage image;
    bool keepAspect = true;
    qreal lineWidth = 0.25; // mm
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor lineColor = Qt::black;
    QColor fillColor; // invalid: not filled
    SystemValue systemValue = SystemValue::PageNumber;
    bool visible = true;
    // A text made from the row instead of one field (data texts and memos).
    std::function<QString(const RowView &)> compute;

    static Element label(const QString &name, const QRectF &rect, const QString &text,
                         const TextStyle &style = {},
                         Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    static Element dataText(const QString &name, const QRectF &rect, const QString &field,
                            const TextStyle &style = {},
                            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    static Element memo(const QString &name, const QRectF &rect, const QString &field,
                        const TextStyle &style = {});
    static Element picture(const QString &name, const QRectF &rect, const QImage &image = {});
    static Element line(const QString &name, const QRectF &rect, qreal width = 0.25,
                        Qt::PenStyle style = Qt::SolidLine);
    static Element shape(const QString &name, const QRectF &rect, qreal width = 0.25,
                         const QColor &fill = {});
    static Element system(const QString &name, const QRectF &rect, SystemValue value,
                          const QString &format = {}, const TextStyle &style = {},
                          Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
};

enum class BandKind {
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter
};

struct Band
{
    Band() = default;
    explicit Band(BandKind kind, const QString &name = {}) : kind(kind), name(name) {}

    BandKind kind = BandKind::Detail;
    QString name;
    qreal height = 0;
    QList<Element> elements;
    bool visible = true;
    // Page header and footer only.
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    // Runs before the band is laid out for a row; false leaves the band out for that row.
    std::function<bool(const RowView &)> beforePrint;

    Element &add(const Element &element);
    Element *element(const QString &name);
    const Element *element(const QString &name) const;
    void removeElement(const QString &name);
};

// A group of consecutive rows with the same value of a field.
struct Group
{
    QString name;
    QString field;
    Band header;
    Band footer;
    // The group moves to the next page when it does not fit in what is left of this one
    // (and fits on an empty page).
    bool keepTogether = false;
    // Every group but the first starts on a new page.
    bool startNewPage = false;
    // On a page the group continues on, its header is printed again under the page header.
    bool reprintHeader = false;
};

// A banded report: page header, column header, groups, detail, summary and page footer on
// one page setup. The detail prints once per row; with no rows the report still prints its
// headers, footers and summary on one page.
struct ReportDefinition
{
    QString title;
    PageSetup page;
    Band pageHeader{BandKind::PageHeader, QStringLiteral("PageHeader")};
    Band columnHeader{BandKind::ColumnHeader, QStringLiteral("ColumnHeader")};
    QList<Group> groups; // outermost first
    Band detail{BandKind::Detail, QStringLiteral("Detail")};
    Band summary{BandKind::Summary, QStringLiteral("Summary")};
    Band pageFooter{BandKind::PageFooter, QStringLiteral("PageFooter")};

    // Every band, groups' headers and footers included.
    QList<Band *> bands();
    // The first element of that name in any band.
    Element *element(const QString &name);
};

} // namespace report
