#include "platform/db/sqllexer.h"

#include <algorithm>

namespace sql {

namespace {
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}
} // namespace

QString Token::paramName() const
{
    if (kind != Param)
        return {};
    QString n = text.mid(1);
    if (n.startsWith(u'"'))
        n = n.mid(1, n.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return n;
}

bool Token::isWord(const char *upperWord) const
{
    return kind == Word && text.compare(QLatin1String(upperWord), Qt::CaseInsensitive) == 0;
}

QList<Token> tokenize(const QString &sql)
{
    QList<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto push = [&](Token::Kind k, qsizetype from, qsizetype to) {
        out.append(Token{k, sql.mid(from, to - from)});
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            push(Token::Space, start, i);
        } else if (c == u'-' && next == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            push(Token::LineComment, start, i);
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            push(Token::BlockComment, start, i);
        } else if (c == u'\'' || c == u'"') {
            // '' inside a string and "" inside an identifier stand for the quote itself.
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == u'\'' ? Token::String : Token::QuotedIdent, start, i);
        } else if (c == u':') {
            const bool afterColon = !out.isEmpty() && out.last().kind == Token::Punct &&
                                    out.last().text.endsWith(u':');
            if (next == u':' || next == u'=') {
                i += 2;
                push(Token::Punct, start, i);
            } else if (!afterColon && (isIdentChar(next))) {
                ++i;
                while (i < n && isIdentChar(sql.at(i)))
                    ++i;
                push(Token::Param, start, i);
            } else if (!afterColon && next == u'"') {
                i += 2;
                while (i < n && sql.at(i) != u'"')
                    ++i;
                i = qMin(i + 1, n);
                push(Token::Param, start, i);
            } else {
                ++i;
                push(Token::Punct, start, i);
            }
        } else if (isIdentStart(c) || c.isDigit()) {
            while (i < n && isIdentChar(sql.at(i)))
                ++i;
            push(Token::Word, start, i);
        } else if (c == u'|' && next == u'|') {
            i += 2;
            push(Token::Punct, start, i);
        } else {
            ++i;
            push(Token::Punct, start, i);
        }
    }
    return out;
}

QString join(const QList<Token> &tokens)
{
    QString s;
    for (const Token &t : tokens)
        s += t.text;
    return s;
}

PositionalSql toPositional(const QList<Token> &tokens)
{
    PositionalSql r;
    for (const Token &t : tokens) {
        if (t.kind == Token::Param) {
            r.text += u'?';
            r.names << t.paramName();
        } else if (t.kind == Token::LineComment || t.kind == Token::BlockComment) {
            // Comments do nothing to the result, and the driver's own scan for markers does
            // not know them (a quote inside one would upset it).
            r.text += u' ';
        } else {
            r.text += t.text;
        }
    }
    return r;
}

Statement::Statement(const QString &text) : m_text(text), m_tokens(tokenize(text)) {}

QStringList Statement::parameterNames() const
{
    QStringList names;
    for (const Token &t : m_tokens) {
        if (t.kind != Token::Param)
            continue;
        const QString name = t.paramName();
        bool seen = false;
        for (const QString &n : std::as_const(names))
            seen = seen || n.compare(name, Qt::CaseInsensitive) == 0;
        if (!seen)
            names << name;
    }
    return names;
}

bool Statement::isOnlyComments() const
{
    for (const Token &t : m_tokens) {
        if (!t.isTrivia() && !(t.kind == Token::Punct && t.text.trimmed() == u";"))
            return false;
    }
    return true;
}

bool Statement::changesData() const
{
    for (const Token &t : m_tokens) {
        if (!t.isTrivia())
            return t.isWord("INSERT") || t.isWord("UPDATE") || t.isWord("DELETE");
    }
    return false;
}

bool Statement::readsFirstRowsAlone() const
{
    // It runs twice: once bounded, then for the rest.
    if (!readsAgainAlike())
        return false;
    QList<const Token *> t;
    for (const Token &token : m_tokens) {
        if (!token.isTrivia())
            t << &token;
    }
    const auto punct = [&](qsizetype i, char c) {
        return i < t.size() && t[i]->kind == Token::Punct && t[i]->text == QLatin1Char(c);
    };
    const bool wrapped = punct(1, '*') && t.size() > 3 && t[2]->isWord("FROM") && punct(3, '(');
    int depth = 0;
    bool inWrapper = false;
    bool ordered = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const Token &k = *t[i];
        if (k.kind == Token::Punct) {
            if (k.text == QLatin1Char('(')) {
                ++depth;
                inWrapper = inWrapper || (wrapped && i == 3);
            } else if (k.text == QLatin1Char(')')) {
                if (--depth == 0)
                    inWrapper = false;
            }
            continue;
        }
        const bool listLevel = depth == 0 || (inWrapper && depth == 1);
        if (listLevel && (k.isWord("DISTINCT") || k.isWord("GROUP")))
            return false;
        if (k.isWord("ORDER") && i + 1 < t.size() && t[i + 1]->isWord("BY") && listLevel)
            ordered = true;
    }
    return ordered && depth == 0;
}

Statement Statement::firstRows(int rows) const
{
    return Statement(QStringLiteral("SELECT * FROM (\n%1\n) FIRST_ROWS LIMIT %2").arg(m_text).arg(rows));
}

bool Statement::readsAgainAlike() const
{
    if (!onlyReads(m_tokens))
        return false;
    return std::none_of(m_tokens.cbegin(), m_tokens.cend(),
                        [](const Token &t) { return t.isWord("NEXTVAL"); });
}

Statement Statement::counted() const
{
    return Statement(QStringLiteral("SELECT COUNT(*) FROM (\n%1\n) ROWS_COUNTED").arg(m_text));
}

bool onlyReads(const QList<Token> &tokens)
{
    bool first = true;
    for (const Token &t : tokens) {
        if (t.isTrivia())
            continue;
        if (first && !t.isWord("SELECT"))
            return false;
        first = false;
        if (t.isWord("FOR") || t.isWord("INTO"))
            return false;
        if (t.kind == Token::Punct && t.text == QLatin1Char(';'))
            return false;
    }
    return !first;
}

} // namespace sql
