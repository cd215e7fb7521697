#include "platform/db/numbers.h"

#include "platform/db/displayformat.h"

#include <QMetaType>
#include <cmath>

namespace num {

bool isWholeNumberType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isNumberType(int metaTypeId)
{
    return isWholeNumberType(metaTypeId) || metaTypeId == QMetaType::Double ||
           metaTypeId == QMetaType::Float;
}

std::optional<double> typed(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    double d = fmt::moduleLocale().toDouble(s, &ok);
    if (!ok)
        d = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<double> stored(const QString &text)
{
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace num
