#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <array>
#include <optional>

class QPainter;
class QStyle;
class QStyleOptionViewItem;

// Paints a grid cell as the style paints an item view's cell (background, selection and focus
// by the style; the text on one line, cut with an ellipsis on the right, aligned inside the
// style's margin), but measures the text with metrics kept for the view's font instead of
// laying it out two or three times per cell. A text this cannot paint the same way (line
// breaks, tabs, right-to-left or combining characters, or not centred vertically) is left to
// the caller, which paints it through the style.
class GridCellPainter
{
public:
    // Whether `text` can be painted here; false: paint the cell through the style.
    static bool canPaint(const QString &text, Qt::Alignment alignment);

    // `option` as the view prepared it for the cell; `textColor` replaces the palette's text
    // colours when valid.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QString &text,
               Qt::Alignment alignment, const QColor &textColor = {});

private:
    const QFontMetricsF &metrics(const QFont &font);
    bool drawsNothingOnBareCells(const QStyle *style);
    // True when the text surely fits in `width` without shaping it: the advances of its
    // characters one by one, with room to spare for kerning, add up to less.
    bool surelyFits(const QString &text, qreal width);

    QFont m_font;
    std::optional<QFontMetricsF> m_metrics;
    std::array<qreal, 256> m_advance; // of the first 256 characters, -1 until measured
    const QStyle *m_style = nullptr;
    bool m_bareStyle = false;
};
