/*
 * Page measures, ready-made elements and lookups by name for a report definition. Each element
 * factory fills in what its kind needs and leaves the struct's defaults elsewhere, so a caller can
 * still adjust the result before a band copies it in. Bands hold their elements by value, and the
 * lookups return pointers into those lists, which hold only while the lists stay unchanged.
 */
#include "platform/report/reportdefinition.h"

namespace report {

PageSetup PageSetup::a4(Orientation orientation, QMarginsF margins)
{
    PageSetup p;
    p.orientation = orientation;
    p.margins = margins;
    return p;
}

QSizeF PageSetup::pageSize() const
{
    // The paper keeps its portrait measures: A4 landscape gives 297 x 210 here while `paper` stays
    // 210 x 297.
    return orientation == Orientation::Portrait ? paper : paper.transposed();
}

qreal PageSetup::printableWidth() const
{
    // A4 with 10 mm margins leaves 190 mm in portrait and 277 mm in landscape.
    return pageSize().width() - margins.left() - margins.right();
}

qreal PageSetup::printableHeight() const
{
    return pageSize().height() - margins.top() - margins.bottom();
}

Element Element::label(const QString &name, const QRectF &rect, const QString &text,
                       const TextStyle &style, Qt::Alignment alignment)
{
    Element e;
    e.kind = Kind::Label;
    e.name = name;
    e.rect = rect;
    e.text = text;
    e.style = style;
    e.alignment = alignment;
    return e;
}

Element Element::dataText(const QString &name, const QRectF &rect, const QString &field,
                          const TextStyle &style, Qt::Alignment alignment)
{
    Element e;
    e.kind = Kind::DataText;
    e.name = name;
    e.rect = rect;
    e.field = field;
    e.style = style;
    e.alignment = alignment;
    return e;
}

Element Element::memo(const QString &name, const QRectF &rect, const QString &field,
                      const TextStyle &style)
{
    Element e;
    e.kind = Kind::Memo;
    e.name = name;
    e.rect = rect;
    e.field = field;
    e.style = style;
    e.alignment = Qt::AlignLeft | Qt::AlignTop;
    // Lets the layout grow the memo past its rectangle; without it, lines that do not fit are
    // dropped.
    e.stretch = true;
    return e;
}

Element Element::picture(const QString &name, const QRectF &rect, const QImage &image)
{
    Element e;
    e.kind = Kind::Image;
    e.name = name;
    e.rect = rect;
    e.image = image;
    return e;
}

Element Element::line(const QString &name, const QRectF &rect, qreal width, Qt::PenStyle style)
{
    Element e;
    e.kind = Kind::Line;
    e.name = name;
    e.rect = rect;
    e.lineWidth = width;
    e.penStyle = style;
    return e;
}

Element Element::shape(const QString &name, const QRectF &rect, qreal width, const QColor &fill)
{
    Element e;
    e.kind = Kind::Shape;
    e.name = name;
    e.rect = rect;
    e.lineWidth = width;
    e.fillColor = fill;
    return e;
}

Element Element::system(const QString &name, const QRectF &rect, SystemValue value,
                        const QString &format, const TextStyle &style, Qt::Alignment alignment)
{
    Element e;
    e.kind = Kind::System;
    e.name = name;
    e.rect = rect;
    e.systemValue = value;
    e.format = format;
    e.style = style;
    e.alignment = alignment;
    return e;
}

Element &Band::add(const Element &element)
{
    elements.append(element);
    // Refers to the band's own copy; adding another element may move the list and leave this
    // reference dangling.
    return elements.last();
}

Element *Band::element(const QString &name)
{
    for (Element &e : elements)
        if (e.name == name)
            return &e;
    return nullptr;
}

const Element *Band::element(const QString &name) const
{
    for (const Element &e : elements)
        if (e.name == name)
            return &e;
    return nullptr;
}

void Band::removeElement(const QString &name)
{
    // Removes every element of that name, where element() finds just the first; no match changes
    // nothing.
    elements.removeIf([&](const Element &e) { return e.name == name; });
}

QList<Band *> ReportDefinition::bands()
{
    QList<Band *> all{&pageHeader, &columnHeader};
    for (Group &g : groups)
        all << &g.header;
    all << &detail;
    // Footers go innermost first, mirroring the headers: groups A, B give header A, header B,
    // detail, footer B, footer A.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        all << &it->footer;
    all << &summary << &pageFooter;
    return all;
}

Element *ReportDefinition::element(const QString &name)
{
    // A name used in two bands resolves in bands() order, so the page header wins over the detail.
    for (Band *b : bands())
        if (Element *e = b->element(name))
            return e;
    return nullptr;
}

} // namespace report
