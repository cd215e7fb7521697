#include "platform/db/outerjoin.h"

#include <QSet>
#include <algorithm>
#include <optional>

namespace sql {

namespace {

using Tokens = QList<Token>;

bool isPunct(const Token &t, QChar c)
{
    return t.kind == Token::Punct && t.text == c;
}

qsizetype nextSignificant(const Tokens &t, qsizetype i)
{
    while (i < t.size() && t.at(i).isTrivia())
        ++i;
    return i;
}

qsizetype prevSignificant(const Tokens &t, qsizetype i)
{
    while (i >= 0 && t.at(i).isTrivia())
        --i;
    return i;
}

// Tokens of a "(+)" starting at i (blanks allowed inside), 0 when there is none.
qsizetype markerLength(const Tokens &t, qsizetype i)
{
    if (i >= t.size() || !isPunct(t.at(i), u'('))
        return 0;
    qsizetype j = nextSignificant(t, i + 1);
    if (j >= t.size() || !isPunct(t.at(j), u'+'))
        return 0;
    j = nextSignificant(t, j + 1);
    if (j >= t.size() || !isPunct(t.at(j), u')'))
        return 0;
    return j - i + 1;
}

bool hasMarker(const Tokens &t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (markerLength(t, i) > 0)
            return true;
    }
    return false;
}

// Index of the parenthesis closing the one at i; t.size() when unbalanced.
qsizetype closing(const Tokens &t, qsizetype i)
{
    int depth = 0;
    for (qsizetype k = i; k < t.size(); ++k) {
        if (isPunct(t.at(k), u'('))
            ++depth;
        else if (isPunct(t.at(k), u')') && --depth == 0)
            return k;
    }
    return t.size();
}

// Indexes of the tokens at parenthesis depth 0.
QList<qsizetype> topLevel(const Tokens &t, qsizetype from, qsizetype to)
{
    QList<qsizetype> out;
    int depth = 0;
    for (qsizetype k = from; k < to; ++k) {
        if (isPunct(t.at(k), u'(')) {
            if (depth == 0)
                out << k;
            ++depth;
        } else if (isPunct(t.at(k), u')')) {
            --depth;
        } else if (depth == 0) {
            out << k;
        }
    }
    return out;
}

Tokens trimmed(Tokens t)
{
    while (!t.isEmpty() && t.first().kind == Token::Space)
        t.removeFirst();
    while (!t.isEmpty() && t.last().kind == Token::Space)
        t.removeLast();
    // Joined onto one line with what follows, a line comment would swallow it.
    for (Token &k : t) {
        if (k.kind == Token::LineComment) {
            k.kind = Token::BlockComment;
            k.text = QStringLiteral("/*") + k.text.mid(2).replace(QStringLiteral("*/"), QStringLiteral("* /")) +
                     QStringLiteral("*/");
        }
    }
    return t;
}

QString nameOf(const Token &t)
{
    if (t.kind == Token::QuotedIdent)
        return t.text.mid(1, t.text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t.text.toUpper();
}

bool isName(const Token &t)
{
    return t.kind == Token::Word || t.kind == Token::QuotedIdent;
}

// Every "X." qualifier named in t, as written in an alias.
QSet<QString> qualifiers(const Tokens &t)
{
    QSet<QString> out;
    for (qsizetype k = 0; k + 2 < t.size(); ++k) {
        if (isName(t.at(k)) && isPunct(t.at(k + 1), u'.') && isName(t.at(k + 2)))
            out << nameOf(t.at(k));
    }
    return out;
}

// The name a FROM item is known by: its alias, or the last part of its table name.
QString aliasOf(const Tokens &item)
{
    const qsizetype last = prevSignificant(item, item.size() - 1);
    if (last < 0 || !isName(item.at(last)))
        return {};
    return nameOf(item.at(last));
}

struct Condition
{
    Tokens tokens;
    QString optional; // alias of the table it makes optional; empty for a plain condition
};

// Splits a WHERE clause body into its conditions joined by AND at depth 0 (the AND of a
// BETWEEN belongs to it). Nothing when a marked condition cannot be read with certainty.
std::optional<QList<Condition>> conditionsOf(const Tokens &body)
{
    QList<Tokens> parts{Tokens{}};
    int depth = 0;
    bool between = false;
    for (const Token &k : body) {
        if (isPunct(k, u'('))
            ++depth;
        else if (isPunct(k, u')'))
            --depth;
        if (depth == 0 && k.isWord("BETWEEN"))
            between = true;
        if (depth == 0 && k.isWord("AND")) {
            if (between) {
                between = false;
            } else {
                parts << Tokens{};
                continue;
            }
        }
        parts.last() << k;
    }

    QList<Condition> out;
    for (const Tokens &raw : std::as_const(parts)) {
        Condition c;
        QSet<QString> marked;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const qsizetype n = markerLength(raw, i);
            if (n == 0) {
                c.tokens << raw.at(i);
                continue;
            }
            // The marked column is "qualifier.column" right before the marker.
            const qsizetype column = prevSignificant(raw, i - 1);
            if (column < 2 || !isName(raw.at(column)) || !isPunct(raw.at(column - 1), u'.') ||
                !isName(raw.at(column - 2)))
                return std::nullopt;
            marked << nameOf(raw.at(column - 2));
            while (!c.tokens.isEmpty() && c.tokens.last().kind == Token::Space)
                c.tokens.removeLast();
            i += n - 1;
        }
        if (marked.size() > 1)
            return std::nullopt;
        if (marked.size() == 1) {
            for (qsizetype k : topLevel(c.tokens, 0, c.tokens.size())) {
                if (c.tokens.at(k).isWord("OR"))
                    return std::nullopt;
            }
            c.optional = *marked.begin();
        }
        c.tokens = trimmed(c.tokens);
        out << c;
    }
    return out;
}

bool isWhereEnd(const Token &t)
{
    static const char *const words[] = {"GROUP", "ORDER", "HAVING", "CONNECT", "START",
                                        "FOR",   "FETCH", "LIMIT",  "OFFSET",  "WINDOW"};
    for (const char *w : words) {
        if (t.isWord(w))
            return true;
    }
    return false;
}

void append(Tokens &out, const QString &text)
{
    out << Token{Token::Space, QStringLiteral(" ")} << Token{Token::Word, text}
        << Token{Token::Space, QStringLiteral(" ")};
}

// One SELECT of a level (no set operator at its depth).
Tokens rewriteSelect(const Tokens &seg)
{
    const QList<qsizetype> top = topLevel(seg, 0, seg.size());
    qsizetype from = -1, where = -1, end = seg.size();
    for (qsizetype k : top) {
        const Token &t = seg.at(k);
        if (from < 0 && t.isWord("FROM"))
            from = k;
        else if (from >= 0 && where < 0 && t.isWord("WHERE"))
            where = k;
        else if (where >= 0 && isWhereEnd(t)) {
            end = k;
            break;
        }
    }
    if (from < 0 || where < 0)
        return seg;
    const qsizetype lastOfWhere = prevSignificant(seg, end - 1);
    const Tokens body = seg.mid(where + 1, lastOfWhere - where);
    if (!hasMarker(body))
        return seg;
    const std::optional<QList<Condition>> conditions = conditionsOf(body);
    if (!conditions)
        return seg;

    // The FROM items, split at commas of depth 0.
    struct Item
    {
        Tokens tokens;
        QString alias;
        QList<Condition> on;
        bool placed = false;
    };
    QList<Item> items{Item{}};
    int depth = 0;
    for (qsizetype k = from + 1; k < where; ++k) {
        const Token &t = seg.at(k);
        if (isPunct(t, u'('))
            ++depth;
        else if (isPunct(t, u')'))
            --depth;
        if (depth == 0 && isPunct(t, u',')) {
            items << Item{};
            continue;
        }
        items.last().tokens << t;
    }
    for (Item &item : items) {
        item.tokens = trimmed(item.tokens);
        item.alias = aliasOf(item.tokens);
    }

    QList<Condition> plain;
    for (const Condition &c : *conditions) {
        if (c.optional.isEmpty()) {
            plain << c;
            continue;
        }
        Item *target = nullptr;
        for (Item &item : items) {
            if (item.alias == c.optional)
                target = &item;
        }
        if (!target)
            return seg;
        target->on << c;
    }

    // Inner tables first, in their order; then each optional table once every table its ON
    // clause names is in place.
    if (std::all_of(items.begin(), items.end(), [](const Item &i) { return !i.on.isEmpty(); }))
        return seg;
    QSet<QString> placed;
    Tokens joined;
    for (Item &item : items) {
        if (!item.on.isEmpty())
            continue;
        if (!joined.isEmpty())
            append(joined, QStringLiteral("CROSS JOIN"));
        joined << item.tokens;
        placed << item.alias;
        item.placed = true;
    }
    for (bool progress = true; progress;) {
        progress = false;
        for (Item &item : items) {
            if (item.placed)
                continue;
            QSet<QString> needs;
            for (const Condition &c : std::as_const(item.on))
                needs |= qualifiers(c.tokens);
            needs.remove(item.alias);
            bool ready = true;
            for (const Item &other : std::as_const(items)) {
                if (needs.contains(other.alias) && !placed.contains(other.alias))
                    ready = false;
            }
            if (!ready)
                continue;
            append(joined, QStringLiteral("LEFT JOIN"));
            joined << item.tokens;
            append(joined, QStringLiteral("ON"));
            for (qsizetype i = 0; i < item.on.size(); ++i) {
                if (i > 0)
                    append(joined, QStringLiteral("AND"));
                joined << item.on.at(i).tokens;
            }
            placed << item.alias;
            item.placed = true;
            progress = true;
            break;
        }
    }
    for (const Item &item : std::as_const(items)) {
        if (!item.placed)
            return seg; // optional tables that need each other: no order exists
    }

    Tokens out = seg.mid(0, from + 1);
    out << Token{Token::Space, QStringLiteral(" ")} << joined;
    if (!plain.isEmpty()) {
        append(out, QStringLiteral("WHERE"));
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (i > 0)
                append(out, QStringLiteral("AND"));
            out << plain.at(i).tokens;
        }
    }
    out << seg.mid(lastOfWhere + 1);
    return out;
}

bool isSetOperator(const Token &t)
{
    return t.isWord("UNION") || t.isWord("MINUS") || t.isWord("INTERSECT") || t.isWord("EXCEPT");
}

Tokens rewriteLevel(const Tokens &in)
{
    if (!hasMarker(in))
        return in;
    // Inner levels first: sub-selects in parentheses are statements of their own.
    Tokens level;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (const qsizetype n = markerLength(in, i)) {
            level << in.mid(i, n);
            i += n - 1;
            continue;
        }
        if (isPunct(in.at(i), u'(')) {
            const qsizetype j = closing(in, i);
            level << in.at(i) << rewriteLevel(in.mid(i + 1, j - i - 1));
            if (j < in.size())
                level << in.at(j);
            i = j;
            continue;
        }
        level << in.at(i);
    }

    Tokens out;
    qsizetype start = 0;
    for (qsizetype k : topLevel(level, 0, level.size())) {
        if (!isSetOperator(level.at(k)))
            continue;
        out << rewriteSelect(level.mid(start, k - start)) << level.at(k);
        start = k + 1;
    }
    out << rewriteSelect(level.mid(start));
    return out;
}

} // namespace

QList<Token> rewriteOuterJoins(const QList<Token> &tokens)
{
    return rewriteLevel(tokens);
}

} // namespace sql
