#pragma once

#include "platform/report/reportdefinition.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace report {

// One positioned thing on a page, in millimetres from the paper's top left corner. A text
// item is one line; `origin` is where its baseline starts, after alignment.
struct PageItem
{
    enum class Kind : quint8 { Text, Line, Rect, Image };

    Kind kind = Kind::Text;
    BandKind band = BandKind::Detail;
    quint16 style = 0; // text: index into PageModel::styles
    qint32 image = -1; // image: index into PageModel::images
    int row = -1;      // the data row the band was printed for
    QRectF rect;
    QPointF origin;
    QString text;
    QString name; // the element's name
    qreal lineWidth = 0;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor lineColor;
    QColor fillColor;
};

struct Page
{
    QList<PageItem> items;

    QStringList texts() const;
    // Items made by the element of that name.
    QList<const PageItem *> find(const QString &name) const;
    // The lowest edge of the items of `band` kind (0 when none).
    qreal bottomOf(BandKind band) const;
    qreal topOf(BandKind band) const;
};

// The result of laying a report out: pages of positioned items, independent of the device
// that paints them.
struct PageModel
{
    QString title;
    PageSetup page;
    QList<TextStyle> styles;
    QList<QImage> images;
    QList<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // All text lines of a page (or of every page), in the order laid out.
    QStringList texts(int page) const { return pages.at(page).texts(); }
    QStringList allTexts() const;
    // The first page holding a text item equal to `text`, -1 when none.
    int pageOfText(const QString &text) const;
};

} // namespace report
