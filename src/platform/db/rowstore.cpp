#include "platform/db/rowstore.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <cmath>
#include <cstring>

namespace {

constexpr qsizetype BlockSize = 256 * 1024;

quint32 readLength(const char *&p)
{
    quint32 n = 0;
    int shift = 0;
    for (;;) {
        const auto b = quint8(*p++);
        n |= quint32(b & 0x7f) << shift;
        if (!(b & 0x80))
            return n;
        shift += 7;
    }
}

template <typename T> T readRaw(const char *&p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

} // namespace

void RowStore::addRaw(const void *data, qsizetype size)
{
    const auto *b = static_cast<const char *>(data);
    m_scratch.insert(m_scratch.end(), b, b + size);
}

void RowStore::addLength(quint32 size)
{
    while (size >= 0x80) {
        m_scratch.push_back(char(size | 0x80));
        size >>= 7;
    }
    m_scratch.push_back(char(size));
}

void RowStore::addNumber(double value)
{
    // Whole numbers (keys, codes, counts) are the usual case: four bytes do.
    const auto whole = qint32(value);
    if (value >= -2147483648.0 && value <= 2147483647.0 && double(whole) == value &&
        !(value == 0 && std::signbit(value))) {
        m_scratch.push_back(char(Int32));
        addRaw(&whole, sizeof whole);
        return;
    }
    m_scratch.push_back(char(Double));
    addRaw(&value, sizeof value);
}

void RowStore::addText(const QString &text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return addNull();
    const auto *u = reinterpret_cast<const char16_t *>(text.constData());
    char16_t high = 0;
    for (qsizetype i = 0; i < n; ++i)
        high |= u[i];
    if (high < 0x100) {
        m_scratch.push_back(char(Latin1));
        addLength(quint32(n));
        const size_t at = m_scratch.size();
        m_scratch.resize(at + size_t(n));
        char *out = m_scratch.data() + at;
        for (qsizetype i = 0; i < n; ++i)
            out[i] = char(u[i]);
        return;
    }
    m_scratch.push_back(char(Utf16));
    addLength(quint32(n));
    addRaw(u, n * qsizetype(sizeof(char16_t)));
}

void RowStore::addText(const char *utf8, qsizetype size)
{
    // Plain ASCII is its own Latin-1: packed without a QString in between.
    const auto *b = reinterpret_cast<const unsigned char *>(utf8);
    unsigned char high = 0;
    for (qsizetype i = 0; i < size; ++i)
        high |= b[i];
    if (size == 0 || high >= 0x80)
        return addText(QString::fromUtf8(utf8, size));
    m_scratch.push_back(char(Latin1));
    addLength(quint32(size));
    m_scratch.insert(m_scratch.end(), utf8, utf8 + size);
}

void RowStore::addDate(const QDate &date)
{
    if (!date.isValid())
        return addNull();
    m_scratch.push_back(char(Date));
    const auto day = qint32(date.toJulianDay());
    addRaw(&day, sizeof day);
}

void RowStore::addDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return addNull();
    if (dateTime.timeSpec() != Qt::LocalTime)
        return addOther(dateTime);
    m_scratch.push_back(char(DateTime));
    const auto day = qint32(dateTime.date().toJulianDay());
    const qint32 ms = dateTime.time().msecsSinceStartOfDay();
    addRaw(&day, sizeof day);
    addRaw(&ms, sizeof ms);
}

void RowStore::addBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return addNull();
    m_scratch.push_back(char(Bytes));
    addLength(quint32(bytes.size()));
    addRaw(bytes.constData(), bytes.size());
}

void RowStore::addOther(const QVariant &value)
{
    QByteArray data;
    {
        QDataStream s(&data, QIODevice::WriteOnly);
        s << value;
    }
    m_scratch.push_back(char(Other));
    addLength(quint32(data.size()));
    addRaw(data.constData(), data.size());
}

void RowStore::add(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return addNull();
    switch (value.metaType().id()) {
    case QMetaType::Double:
        return addNumber(value.toDouble());
    case QMetaType::QString:
        return addText(value.toString());
    case QMetaType::QDate:
        return addDate(value.toDate());
    case QMetaType::QDateTime:
        return addDateTime(value.toDateTime());
    case QMetaType::QByteArray:
        return addBytes(value.toByteArray());
    default:
        return addOther(value);
    }
}

const char *RowStore::finish()
{
    const auto size = qsizetype(m_scratch.size());
    if (size > m_left) {
        const qsizetype block = qMax(BlockSize, size);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size_t(block)));
        m_free = m_blocks.back().get();
        m_left = block;
        m_held += block;
    }
    char *row = m_free;
    std::memcpy(row, m_scratch.data(), size_t(size));
    m_free += size;
    m_left -= size;
    return row;
}

void RowStore::clear()
{
    m_blocks.clear();
    m_free = nullptr;
    m_left = 0;
    m_held = 0;
    m_scratch.clear();
}

const char *RowStore::skip(const char *p)
{
    switch (Tag(*p++)) {
    case Null:
        return p;
    case Double:
        return p + 8;
    case Int32:
    case Date:
        return p + 4;
    case DateTime:
        return p + 8;
    case Utf16: {
        const quint32 n = readLength(p);
        return p + 2 * qsizetype(n);
    }
    case Latin1:
    case Bytes:
    case Other: {
        const quint32 n = readLength(p);
        return p + n;
    }
    }
    return p;
}

QVariant RowStore::valueAt(const char *packed, int index)
{
    if (!packed || index < 0)
        return {};
    const char *p = packed;
    for (int i = 0; i < index; ++i)
        p = skip(p);
    return decode(p);
}

QVariant RowStore::decode(const char *&p)
{
    switch (Tag(*p++)) {
    case Null:
        return {};
    case Double:
        return readRaw<double>(p);
    case Int32:
        return double(readRaw<qint32>(p));
    case Latin1: {
        const auto n = qsizetype(readLength(p));
        p += n;
        return QString::fromLatin1(p - n, n);
    }
    case Utf16: {
        const auto n = qsizetype(readLength(p));
        QString s(n, Qt::Uninitialized);
        std::memcpy(s.data(), p, 2 * size_t(n));
        p += 2 * n;
        return s;
    }
    case Date:
        return QDate::fromJulianDay(readRaw<qint32>(p));
    case DateTime: {
        const auto day = readRaw<qint32>(p);
        const auto ms = readRaw<qint32>(p);
        return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms));
    }
    case Bytes: {
        const auto n = qsizetype(readLength(p));
        p += n;
        return QByteArray(p - n, n);
    }
    case Other: {
        const auto n = qsizetype(readLength(p));
        p += n;
        QDataStream s(QByteArray::fromRawData(p - n, n));
        QVariant v;
        s >> v;
        return v;
    }
    }
    return {};
}

QList<QVariant> RowStore::values(const char *packed, int count)
{
    QList<QVariant> out(count);
    if (!packed)
        return out;
    const char *p = packed;
    for (int i = 0; i < count; ++i)
        out[i] = decode(p);
    return out;
}
