#pragma once

#include <QList>
#include <QVariant>
#include <memory>
#include <vector>

// Compact storage for the rows a dataset reads. A row's values are packed one after another
// into large shared blocks (a tag byte, then a few bytes: numbers as 4 or 8 bytes, texts as
// Latin-1 when they fit, dates as day numbers), so a row costs little more than its data and
// reading it costs no allocation per value. Values are unpacked into QVariants when read.
// Blocks are only ever appended to and live until clear(): a packed row stays where it is.
class RowStore
{
public:
    // Starts packing a row; add its values in column order, then finish() it.
    void begin() { m_scratch.clear(); }
    void addNull() { m_scratch.push_back(char(Null)); }
    void addNumber(double value);
    void addText(const QString &text); // empty text is stored as NULL
    void addText(const char *utf8, qsizetype size);
    void addDate(const QDate &date);
    void addDateTime(const QDateTime &dateTime);
    void addBytes(const QByteArray &bytes); // empty is NULL
    void addOther(const QVariant &value);
    // Packs a value already in the form a field keeps.
    void add(const QVariant &value);
    // The packed row; valid until clear().
    const char *finish();

    // Values of a packed row (nullptr: every value NULL).
    static QVariant valueAt(const char *packed, int index);
    static QList<QVariant> values(const char *packed, int count);

    void clear();
    qsizetype bytesHeld() const { return m_held; }

private:
    enum Tag : char { Null, Double, Int32, Latin1, Utf16, Date, DateTime, Bytes, Other };
    void addLength(quint32 size);
    void addRaw(const void *data, qsizetype size);
    static const char *skip(const char *p);
    static QVariant decode(const char *&p);

    std::vector<char> m_scratch;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_free = nullptr;
    qsizetype m_left = 0;
    qsizetype m_held = 0;
};
