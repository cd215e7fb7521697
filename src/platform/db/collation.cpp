#include "platform/db/collation.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>

namespace collation {

int compareText(const QString &a, const QString &b)
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int byCollator = collator.compare(a, b);
    if (byCollator != 0)
        return byCollator;
    return QString::compare(a, b);
}

int compareValues(const QVariant &a, const QVariant &b)
{
    const bool nullA = a.isNull(), nullB = b.isNull();
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? 1 : -1);
    const auto type = [](const QVariant &v) { return v.metaType().id(); };
    const auto ordered = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (type(a) == QMetaType::QDateTime || type(b) == QMetaType::QDateTime)
        return ordered(a.toDateTime(), b.toDateTime());
    if (type(a) == QMetaType::QDate || type(b) == QMetaType::QDate)
        return ordered(a.toDate(), b.toDate());
    if (type(a) != QMetaType::QString && type(b) != QMetaType::QString) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB)
            return ordered(x, y);
    }
    return compareText(a.toString(), b.toString());
}

} // namespace collation
