#include "platform/db/field.h"

#include "platform/db/displayformat.h"
#include "platform/db/numbers.h"
#include "platform/db/query.h"

#include <QLocale>
#include <QSqlField>
#include <cmath>

namespace {

QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Number: return QStringLiteral("um número");
    case FieldKind::Date:
    case FieldKind::DateTime: return QStringLiteral("uma data");
    default: return QStringLiteral("um texto");
    }
}

bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

QDateTime parseDateTime(const QString &text)
{
    for (const char *f : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy", "d/M/yyyy",
                          "dd/MM/yy", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd"}) {
        QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid()) {
            if (dt.date().year() < 100)
                dt = dt.addYears(dt.date().year() < 50 ? 2000 : 1900);
            return dt;
        }
    }
    return {};
}

} // namespace

Field::Field(Query *query, int index, const QString &name, const QString &originName,
             FieldKind kind, int size)
    : m_query(query), m_index(index), m_name(name), m_originName(originName), m_kind(kind),
      m_size(size)
{
}

ParamType Field::paramType() const
{
    switch (m_kind) {
    case FieldKind::Number: return ParamType::Number;
    case FieldKind::DateTime: return ParamType::DateTime;
    case FieldKind::Date: return ParamType::Date;
    case FieldKind::Blob: return ParamType::Blob;
    default: return ParamType::Text;
    }
}

// Controls and grids show these, so they are told at once (masks are often set after open).
void Field::setEditMask(const QString &mask)
{
    m_editMask = EditMask(mask);
    m_query->notifyFieldProperties(this);
}

void Field::setDisplayLabel(const QString &label)
{
    m_label = label;
    m_query->notifyFieldProperties(this);
}

void Field::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    m_query->notifyFieldProperties(this);
}

void Field::setVisible(bool visible)
{
    m_visible = visible;
    m_query->notifyFieldProperties(this);
}

QVariant Field::value() const
{
    return m_query->currentValue(m_index);
}

QVariant Field::oldValue() const
{
    return m_query->currentOldValue(m_index);
}

bool Field::isNull() const
{
    return isNullVariant(value());
}

QVariant Field::normalise(FieldKind kind, const QVariant &v)
{
    if (isNullVariant(v))
        return {};
    switch (kind) {
    case FieldKind::Number:
        if (v.metaType().id() == QMetaType::Double)
            return v;
        if (v.metaType().id() == QMetaType::QString) {
            const std::optional<double> d = num::stored(v.toString());
            return d ? QVariant(*d) : QVariant();
        }
        return v.toDouble();
    case FieldKind::Text:
    case FieldKind::LongText:
        if (v.metaType().id() == QMetaType::QString)
            return v.toString().isEmpty() ? QVariant() : v;
        return v.toString();
    case FieldKind::DateTime:
        if (v.metaType().id() == QMetaType::QDate)
            return v.toDate().startOfDay();
        return v.toDateTime();
    case FieldKind::Date:
        return v.toDate();
    case FieldKind::Blob: {
        const QByteArray b = v.toByteArray();
        return b.isEmpty() ? QVariant() : QVariant(b);
    }
    }
    return v;
}

QVariant Field::convert(const QVariant &v) const
{
    if (isNullVariant(v))
        return {};
    const auto bad = [&] {
        throw DatabaseError(QStringLiteral("\"%1\" não é %2 válido para o campo %3")
                                .arg(v.toString(), kindName(m_kind), displayLabel()));
    };
    switch (m_kind) {
    case FieldKind::Number: {
        const int type = v.metaType().id();
        if (type == QMetaType::Bool)
            return v.toBool() ? 1.0 : 0.0;
        if (num::isNumberType(type))
            return v.toDouble();
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        const std::optional<double> d = num::typed(s);
        if (!d)
            bad();
        return *d;
    }
    case FieldKind::Text:
    case FieldKind::LongText: {
        const QString s = v.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldKind::DateTime:
    case FieldKind::Date: {
        QDateTime dt;
        if (v.metaType().id() == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (v.metaType().id() == QMetaType::QDate)
            dt = v.toDate().startOfDay();
        else {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return {};
            dt = parseDateTime(s);
        }
        if (!dt.isValid())
            bad();
        return m_kind == FieldKind::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    case FieldKind::Blob: {
        const QByteArray b = v.toByteArray();
        return b.isEmpty() ? QVariant() : QVariant(b);
    }
    }
    return v;
}

void Field::setValue(const QVariant &v)
{
    m_query->setFieldValue(this, convert(v));
}

QString Field::asString() const
{
    return textOf(value());
}

QString Field::textOf(const QVariant &v) const
{
    if (isNullVariant(v))
        return {};
    switch (m_kind) {
    case FieldKind::Number: return fmt::plainNumber(v.toDouble());
    case FieldKind::Date: return fmt::dateText(v.toDate());
    case FieldKind::DateTime: return fmt::dateTimeText(v.toDateTime());
    case FieldKind::Blob: return QString::fromLatin1(v.toByteArray());
    default: return v.toString();
    }
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (isNullVariant(v))
        return 0;
    if (m_kind == FieldKind::Number)
        return v.toDouble();
    Field probe(m_query, m_index, m_name, m_originName, FieldKind::Number, 0);
    return probe.convert(v).toDouble();
}

qlonglong Field::asInteger() const
{
    return qRound64(asFloat());
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (isNullVariant(v))
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    Field probe(m_query, m_index, m_name, m_originName, FieldKind::DateTime, 0);
    return probe.convert(v).toDateTime();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    return isNullVariant(v) ? QByteArray() : v.toByteArray();
}

QString Field::displayTextOf(const QVariant &v) const
{
    if (isNullVariant(v))
        return {};
    switch (m_kind) {
    case FieldKind::Number:
        return m_displayFormat.isEmpty() ? fmt::plainNumber(v.toDouble())
                                         : fmt::formatFloat(m_displayFormat, v.toDouble());
    case FieldKind::Date:
        return m_displayFormat.isEmpty() ? fmt::dateText(v.toDate())
                                         : v.toDate().toString(m_displayFormat);
    case FieldKind::DateTime:
        return m_displayFormat.isEmpty() ? fmt::dateTimeText(v.toDateTime())
                                         : v.toDateTime().toString(m_displayFormat);
    case FieldKind::Blob:
        return QStringLiteral("(BLOB)");
    default:
        if (!m_editMask.isEmpty())
            return m_editMask.toEditText(v.toString()).trimmed();
        return v.toString();
    }
}

QString Field::displayText() const
{
    return displayTextOf(value());
}

QString Field::editText() const
{
    const QVariant v = value();
    if (m_kind == FieldKind::Text || m_kind == FieldKind::LongText) {
        const QString s = isNullVariant(v) ? QString() : v.toString();
        return m_editMask.isEmpty() ? s : m_editMask.toEditText(s);
    }
    return asString();
}

void Field::setEditText(const QString &text)
{
    if (!m_editMask.isEmpty() && (m_kind == FieldKind::Text || m_kind == FieldKind::LongText)) {
        setValue(m_editMask.toStored(text, displayLabel()));
        return;
    }
    setValue(text);
}

FieldKind fieldKindOf(const QSqlField &column)
{
    constexpr int TextOid = 25; // PostgreSQL's unbounded text: our long text
    const int type = column.metaType().id();
    if (num::isNumberType(type))
        return FieldKind::Number;
    switch (type) {
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    default:
        return column.typeID() == TextOid ? FieldKind::LongText : FieldKind::Text;
    }
}

bool holdsWholeNumbers(const QSqlField &column)
{
    const int type = column.metaType().id();
    if (type == QMetaType::Double)
        return column.precision() == 0 && column.length() > 0; // NUMBER(p) / numeric(p, 0)
    return num::isWholeNumberType(type);
}
