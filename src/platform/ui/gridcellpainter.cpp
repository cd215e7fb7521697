#include "platform/ui/gridcellpainter.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

bool GridCellPainter::canPaint(const QString &text, Qt::Alignment alignment)
{
    if ((alignment & Qt::AlignVertical_Mask) != Qt::AlignVCenter)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Latin letters, digits and punctuation; dashes, quotes, the ellipsis and currency
        // signs. Anything else (controls, combining marks, joiners, other scripts) is shaped
        // and laid out by the style.
        const bool plain = (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u < 0x0300 && u != 0xad) ||
                           (u >= 0x2010 && u <= 0x2027) || (u >= 0x2030 && u <= 0x205e) ||
                           (u >= 0x20a0 && u <= 0x20cf);
        if (!plain)
            return false;
    }
    return true;
}

bool GridCellPainter::drawsNothingOnBareCells(const QStyle *style)
{
    if (style != m_style) {
        m_style = style;
        const QByteArray name = style->metaObject()->className();
        m_bareStyle = name == "QFusionStyle" || name == "QWindowsStyle";
    }
    return m_bareStyle;
}

const QFontMetricsF &GridCellPainter::metrics(const QFont &font)
{
    if (!m_metrics || font != m_font) {
        m_font = font;
        m_metrics.emplace(font);
        m_advance.fill(-1);
    }
    return *m_metrics;
}

bool GridCellPainter::surelyFits(const QString &text, qreal width)
{
    const QFontMetricsF &fm = *m_metrics;
    // Kerning moves a pair of letters by a small part of the font's size, mostly closer.
    const qreal slack = fm.height() * 0.1;
    qreal sum = 0;
    for (const QChar c : text) {
        if (c.unicode() >= m_advance.size())
            return false;
        qreal &advance = m_advance[c.unicode()];
        if (advance < 0)
            advance = fm.horizontalAdvance(c);
        sum += advance + slack;
        if (sum > width)
            return false;
    }
    return true;
}

void GridCellPainter::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QString &text, Qt::Alignment alignment, const QColor &textColor)
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Background, selection and focus frame by the style, without the text. The common
    // styles draw none of them on a cell that is neither selected nor focused and has no
    // background of its own: most cells of a screen.
    const bool bare = !(option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) &&
                      option.backgroundBrush.style() == Qt::NoBrush &&
                      drawsNothingOnBareCells(style);
    if (!bare) {
        QStyleOptionViewItem o = option;
        o.text.clear();
        o.features &= ~QStyleOptionViewItem::HasDisplay;
        o.displayAlignment = alignment;
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
    }
    if (text.isEmpty())
        return;

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
    const QFontMetricsF &fm = metrics(option.font);
    const Qt::Alignment h = QStyle::visualAlignment(option.direction, alignment);
    QString shown = text;
    // Left-aligned text that surely fits needs no width; otherwise the text is measured.
    qreal width = 0;
    if ((h & (Qt::AlignRight | Qt::AlignHCenter)) || !surelyFits(text, area.width())) {
        width = fm.horizontalAdvance(text);
        if (width > area.width()) {
            shown = fm.elidedText(text, Qt::ElideRight, area.width());
            width = fm.horizontalAdvance(shown);
        }
    }
    qreal x = area.left();
    if (h & Qt::AlignRight)
        x = area.left() + area.width() - width;
    else if (h & Qt::AlignHCenter)
        x = area.left() + (area.width() - width) / 2;
    const qreal top = (area.top() + area.bottom() - fm.height()) / 2;

    QColor color = textColor;
    if (!color.isValid()) {
        QPalette::ColorGroup group =
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        color = option.palette.color(group, option.state & QStyle::State_Selected
                                                ? QPalette::HighlightedText
                                                : QPalette::Text);
    }
    painter->save();
    if (width > area.width()) // not even the ellipsis fits
        painter->setClipRect(option.rect);
    painter->setFont(option.font);
    painter->setPen(color);
    painter->drawText(QPointF(x, top + fm.ascent()), shown);
    painter->restore();
}
