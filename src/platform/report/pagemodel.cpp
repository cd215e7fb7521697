#include "platform/report/pagemodel.h"

namespace report {

QStringList Page::texts() const
{
    QStringList all;
    for (const PageItem &item : items)
        if (item.kind == PageItem::Kind::Text)
            all << item.text;
    return all;
}

QList<const PageItem *> Page::find(const QString &name) const
{
    QList<const PageItem *> found;
    for (const PageItem &item : items)
        if (item.name == name)
            found << &item;
    return found;
}

qreal Page::bottomOf(BandKind band) const
{
    qreal bottom = 0;
    for (const PageItem &item : items)
        if (item.band == band)
            bottom = qMax(bottom, item.rect.bottom());
    return bottom;
}

qreal Page::topOf(BandKind band) const
{
    qreal top = -1;
    for (const PageItem &item : items)
        if (item.band == band && (top < 0 || item.rect.top() < top))
            top = item.rect.top();
    return qMax<qreal>(top, 0);
}

QStringList PageModel::allTexts() const
{
    QStringList all;
    for (const Page &p : pages)
        all << p.texts();
    return all;
}

int PageModel::pageOfText(const QString &text) const
{
    for (int i = 0; i < pages.size(); ++i)
        for (const PageItem &item : pages.at(i).items)
            if (item.kind == PageItem::Kind::Text && item.text == text)
                return i;
    return -1;
}

} // namespace report
