#include "platform/db/sqltext.h"

#include "platform/db/sqllexer.h"

namespace sql {

namespace {

QString quoted(const QString &text, QChar quote)
{
    return quote + QString(text).replace(quote, QString(2, quote)) + quote;
}

// The offsets of the marker comments of `text`, in order.
QList<qsizetype> markerOffsets(const QString &text, const QString &marker)
{
    QList<qsizetype> out;
    qsizetype offset = 0;
    for (const Token &t : tokenize(text)) {
        if (t.kind == Token::BlockComment && t.text == marker)
            out << offset;
        offset += t.text.size();
    }
    return out;
}

} // namespace

QString quoteIdentifier(const QString &name)
{
    return quoted(name, u'"');
}

QString quoteLiteral(const QString &value)
{
    return quoted(value, u'\'');
}

qsizetype lastMarkerLine(const QStringList &lines, const QString &marker)
{
    // Read as one text, so a string or comment running over several lines is seen whole.
    const QList<qsizetype> offsets = markerOffsets(lines.join(u'\n'), marker);
    if (offsets.isEmpty())
        return -1;
    qsizetype start = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype end = start + lines.at(i).size();
        if (offsets.last() >= start && offsets.last() < end)
            return i;
        start = end + 1;
    }
    return -1;
}

qsizetype markerPosition(const QString &text, const QString &marker)
{
    const QList<qsizetype> offsets = markerOffsets(text, marker);
    return offsets.isEmpty() ? -1 : offsets.first();
}

QStringList lines(const QString &text)
{
    QStringList out = text.split(u'\n');
    for (QString &l : out) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }
    return out;
}

QString statementText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u'\n';
    return text;
}

namespace {

bool needsQuotes(const QString &s)
{
    for (const QChar c : s) {
        if (c.unicode() <= u' ' || c == u'"' || c == u',')
            return true;
    }
    return false;
}

} // namespace

QString toCommaText(const QStringList &items)
{
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList out;
    for (const QString &s : items) {
        if (needsQuotes(s))
            out << quoteIdentifier(s); // comma text quotes an entry as SQL quotes a name
        else
            out << s;
    }
    return out.join(u',');
}

QStringList fromCommaText(const QString &text)
{
    QStringList items;
    const int n = int(text.size());
    int i = 0;
    const auto skipBlanks = [&] {
        while (i < n && text.at(i).unicode() <= u' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            const int start = i;
            while (i < n && text.at(i).unicode() > u' ' && text.at(i) != u',')
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        skipBlanks();
        if (i < n && text.at(i) == u',') {
            if (i + 1 == n)
                items << QString();
            ++i;
            skipBlanks();
        }
    }
    return items;
}

} // namespace sql
