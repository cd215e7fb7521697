#include "platform/db/oracletranslate.h"

#include "platform/db/outerjoin.h"
#include "platform/db/sqltext.h"

namespace sql {

namespace {

const char *const kPackages[] = {
    "koval.pkg_koval",
    "koval.pkg_erro",
    "koval_fis.pkg_inconsistencia_contabil",
    "koval_pec.pkg_propriedade_rural_distanc",
    "koval_mat.pkg_integracao_log",
};

bool isPackage(const QString &schema, const QString &package)
{
    const QString name = (schema + u'.' + package).toLower();
    for (const char *p : kPackages) {
        if (name == QLatin1String(p))
            return true;
    }
    return false;
}

qsizetype nextSignificant(const QList<Token> &t, qsizetype from)
{
    while (from < t.size() && t.at(from).isTrivia())
        ++from;
    return from;
}

qsizetype prevSignificant(const QList<Token> &t, qsizetype from)
{
    while (from >= 0 && t.at(from).isTrivia())
        --from;
    return from;
}

bool isDot(const QList<Token> &t, qsizetype i)
{
    return i >= 0 && i < t.size() && t.at(i).kind == Token::Punct && t.at(i).text == u'.';
}

bool isPunct(const QList<Token> &t, qsizetype i, QChar c)
{
    return i >= 0 && i < t.size() && t.at(i).kind == Token::Punct && t.at(i).text == c;
}

// Collects a dotted name of plain words starting at i: indexes of its words.
QList<qsizetype> dottedName(const QList<Token> &t, qsizetype i)
{
    QList<qsizetype> parts;
    if (i >= t.size() || t.at(i).kind != Token::Word)
        return parts;
    parts << i;
    while (isDot(t, i + 1) && i + 2 < t.size() && t.at(i + 2).kind == Token::Word) {
        i += 2;
        parts << i;
    }
    return parts;
}

QList<Token> rewriteStatement(const QList<Token> &in)
{
    QList<Token> out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const Token &tok = in.at(i);
        if (tok.kind != Token::Word) {
            out << tok;
            continue;
        }
        // A word right after a dot belongs to a name that started earlier.
        const bool continuesName = isDot(in, i - 1);
        const QList<qsizetype> parts = continuesName ? QList<qsizetype>{i} : dottedName(in, i);
        const qsizetype last = parts.last();
        const QString lastWord = in.at(last).text;

        if (!continuesName && parts.size() >= 2 &&
            (lastWord.compare(QLatin1String("NEXTVAL"), Qt::CaseInsensitive) == 0 ||
             lastWord.compare(QLatin1String("CURRVAL"), Qt::CaseInsensitive) == 0)) {
            QStringList seq;
            for (qsizetype k = 0; k + 1 < parts.size(); ++k)
                seq << in.at(parts.at(k)).text.toLower();
            out << Token{Token::Word, QStringLiteral("%1('%2')")
                                          .arg(lastWord.toLower(), seq.join(u'.'))};
            i = last;
            continue;
        }
        if (!continuesName && parts.size() == 3 &&
            isPackage(in.at(parts.at(0)).text, in.at(parts.at(1)).text)) {
            QString fn = QStringLiteral("%1.%2__%3")
                             .arg(in.at(parts.at(0)).text, in.at(parts.at(1)).text,
                                  in.at(parts.at(2)).text)
                             .toLower();
            if (!isPunct(in, nextSignificant(in, last + 1), u'('))
                fn += QStringLiteral("()");
            out << Token{Token::Word, fn};
            i = last;
            continue;
        }
        if (!continuesName && parts.size() == 1 && tok.isWord("SYSDATE")) {
            out << Token{Token::Word, QStringLiteral("LOCALTIMESTAMP(0)")};
            continue;
        }
        if (!continuesName && tok.isWord("DELETE")) {
            const qsizetype target = nextSignificant(in, i + 1);
            if (target < in.size() && !in.at(target).isWord("FROM") &&
                (in.at(target).kind == Token::Word || in.at(target).kind == Token::QuotedIdent)) {
                out << tok << Token{Token::Space, QStringLiteral(" ")}
                    << Token{Token::Word, QStringLiteral("FROM")};
                continue;
            }
        }
        // Copy the whole name unchanged so its later parts are not looked at again.
        for (qsizetype k = i; k <= last; ++k)
            out << in.at(k);
        i = last;
    }
    return out;
}

bool isClauseKeyword(const Token &t)
{
    static const char *const words[] = {
        "WHERE", "GROUP", "ORDER", "HAVING", "UNION",  "MINUS", "INTERSECT", "EXCEPT", "CONNECT",
        "START", "FOR",   "FETCH", "LIMIT",  "OFFSET", "JOIN",  "LEFT",      "RIGHT",  "INNER",
        "FULL",  "CROSS", "ON",    "USING",  "WINDOW", "MODEL", "PIVOT",     "SELECT"};
    for (const char *w : words) {
        if (t.isWord(w))
            return true;
    }
    return false;
}

// PostgreSQL wants an alias on every derived table of a FROM clause; Oracle does not.
// "FROM( select ... )" followed by no alias gets a generated one.
QList<Token> aliasDerivedTables(const QList<Token> &in)
{
    struct Level
    {
        bool inFrom = false;
        bool derived = false;
    };
    QList<Level> levels{Level{}};
    QList<Token> out;
    int generated = 0;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const Token &t = in.at(i);
        out << t;
        if (t.isWord("FROM")) {
            levels.last().inFrom = true;
        } else if (t.kind == Token::Word && isClauseKeyword(t) && !t.isWord("JOIN") &&
                   !t.isWord("LEFT") && !t.isWord("RIGHT") && !t.isWord("INNER") &&
                   !t.isWord("FULL") && !t.isWord("CROSS") && !t.isWord("ON") &&
                   !t.isWord("USING")) {
            levels.last().inFrom = false;
        } else if (t.kind == Token::Punct && t.text == u'(') {
            const qsizetype before = prevSignificant(in, i - 1);
            const qsizetype inside = nextSignificant(in, i + 1);
            const bool afterFromItem =
                before >= 0 && (in.at(before).isWord("FROM") || in.at(before).isWord("JOIN") ||
                                (levels.last().inFrom && isPunct(in, before, u',')));
            const bool subquery = inside < in.size() &&
                                  (in.at(inside).isWord("SELECT") || in.at(inside).isWord("WITH"));
            levels.append(Level{false, afterFromItem && subquery});
        } else if (t.kind == Token::Punct && t.text == u')' && levels.size() > 1) {
            const bool derived = levels.takeLast().derived;
            if (!derived)
                continue;
            const qsizetype next = nextSignificant(in, i + 1);
            const bool hasAlias = next < in.size() &&
                                  ((in.at(next).kind == Token::Word && !isClauseKeyword(in.at(next))) ||
                                   in.at(next).kind == Token::QuotedIdent);
            if (!hasAlias)
                out << Token{Token::Space, QStringLiteral(" ")}
                    << Token{Token::Word, QStringLiteral("koval_dt%1").arg(++generated)};
        }
    }
    return out;
}

QList<Token> trimmed(QList<Token> t)
{
    while (!t.isEmpty() && t.first().kind == Token::Space)
        t.removeFirst();
    while (!t.isEmpty() && t.last().kind == Token::Space)
        t.removeLast();
    return t;
}

bool hasCode(const QList<Token> &t)
{
    for (const Token &k : t) {
        if (!k.isTrivia())
            return true;
    }
    return false;
}

// One statement of an anonymous block: a bare procedure call becomes a SELECT of it.
QList<Token> blockStatement(QList<Token> stmt)
{
    stmt = trimmed(stmt);
    const qsizetype first = nextSignificant(stmt, 0);
    static const char *const dml[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE",
                                      "WITH",   "CALL",   "SET",    "LOCK"};
    for (const char *w : dml) {
        if (stmt.at(first).isWord(w))
            return stmt;
    }
    const QList<qsizetype> name = dottedName(stmt, first);
    if (!name.isEmpty() && !isPunct(stmt, nextSignificant(stmt, name.last() + 1), u'(')) {
        const bool package = name.size() == 3 &&
                             isPackage(stmt.at(name.at(0)).text, stmt.at(name.at(1)).text);
        if (!package)
            stmt.insert(name.last() + 1, Token{Token::Punct, QStringLiteral("()")});
    }
    stmt.prepend(Token{Token::Space, QStringLiteral(" ")});
    stmt.prepend(Token{Token::Word, QStringLiteral("SELECT")});
    return stmt;
}

// Words that end the pattern of a LIKE (the next operator, clause or list item).
bool endsLikePattern(const Token &t)
{
    static const char *const words[] = {
        "AND",   "OR",    "THEN",  "ELSE",   "END",   "WHEN", "ESCAPE", "WHERE", "GROUP",
        "ORDER", "HAVING", "UNION", "MINUS", "INTERSECT", "EXCEPT", "FROM", "INTO", "ASC",
        "DESC",  "FOR",   "FETCH", "LIMIT",  "OFFSET", "IS",   "NOT",    "LIKE",  "BETWEEN",
        "IN"};
    for (const char *w : words) {
        if (t.isWord(w))
            return true;
    }
    return false;
}

// Oracle's LIKE has no escape character unless ESCAPE names one, PostgreSQL's takes the
// backslash: a "\" in a typed word would escape the next character of the pattern (and one at
// its end fails the statement). Each LIKE without ESCAPE gets ESCAPE ''.
QList<Token> likeWithoutEscape(const QList<Token> &in)
{
    QList<Token> out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        out << in.at(i);
        if (!in.at(i).isWord("LIKE"))
            continue;
        int depth = 0;
        qsizetype lastCode = i;
        qsizetype j = i + 1;
        for (; j < in.size(); ++j) {
            const Token &t = in.at(j);
            if (t.isTrivia())
                continue;
            if (isPunct(in, j, u'(')) {
                ++depth;
            } else if (isPunct(in, j, u')')) {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0 && (isPunct(in, j, u',') || isPunct(in, j, u';') ||
                                      endsLikePattern(t))) {
                break;
            }
            lastCode = j;
        }
        if (lastCode == i || (j < in.size() && in.at(j).isWord("ESCAPE")))
            continue;
        for (qsizetype k = i + 1; k <= lastCode; ++k)
            out << in.at(k);
        out << Token{Token::Space, QStringLiteral(" ")} << Token{Token::Word, QStringLiteral("ESCAPE")}
            << Token{Token::Space, QStringLiteral(" ")} << Token{Token::String, QStringLiteral("''")};
        i = lastCode;
    }
    return out;
}

QList<QList<Token>> splitTopLevel(const QList<Token> &t)
{
    QList<QList<Token>> parts;
    QList<Token> current;
    int depth = 0;
    for (const Token &k : t) {
        if (k.kind == Token::Punct && k.text == u'(')
            ++depth;
        else if (k.kind == Token::Punct && k.text == u')')
            --depth;
        if (depth == 0 && k.kind == Token::Punct && k.text == u';') {
            parts << current;
            current.clear();
            continue;
        }
        current << k;
    }
    parts << current;
    return parts;
}

} // namespace

std::optional<RoleRequest> setRoleRequest(const QList<Token> &oracleSql)
{
    const auto name = [](const Token &t) {
        if (t.kind != Token::QuotedIdent)
            return t.text;
        return t.text.mid(1, t.text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    };
    const auto isName = [](const Token &t) {
        return t.kind == Token::Word || t.kind == Token::QuotedIdent;
    };
    const qsizetype set = nextSignificant(oracleSql, 0);
    const qsizetype role = nextSignificant(oracleSql, set + 1);
    const qsizetype r = nextSignificant(oracleSql, role + 1);
    if (r >= oracleSql.size() || !oracleSql.at(set).isWord("SET") ||
        !oracleSql.at(role).isWord("ROLE") || !isName(oracleSql.at(r)))
        return std::nullopt;
    RoleRequest request{name(oracleSql.at(r)), {}};
    const qsizetype identified = nextSignificant(oracleSql, r + 1);
    const qsizetype by = nextSignificant(oracleSql, identified + 1);
    const qsizetype p = nextSignificant(oracleSql, by + 1);
    if (p < oracleSql.size() && oracleSql.at(identified).isWord("IDENTIFIED") &&
        oracleSql.at(by).isWord("BY") && isName(oracleSql.at(p)))
        request.password = name(oracleSql.at(p));
    return request;
}

QList<QList<Token>> translate(const QList<Token> &oracleSql, Dialect dialect)
{
    if (dialect == Dialect::Oracle)
        return {oracleSql};

    const QList<Token> tokens = rewriteOuterJoins(oracleSql);
    const qsizetype first = nextSignificant(tokens, 0);
    if (first >= tokens.size())
        return {oracleSql};

    // SET ROLE r: PostgreSQL's SET ROLE would change current_user (and so what USER reads);
    // the database enables the role for the session instead. The password is left out: the
    // connection answers the database's challenge for it (roleauth.h), and a statement asked
    // without one is refused.
    if (const std::optional<RoleRequest> r = setRoleRequest(tokens))
        return {tokenize(
            QStringLiteral("SELECT koval.enable_role(%1, NULL)").arg(quoteLiteral(r->role)))};

    qsizetype last = prevSignificant(tokens, tokens.size() - 1);
    if (isPunct(tokens, last, u';'))
        last = prevSignificant(tokens, last - 1);
    if (tokens.at(first).isWord("BEGIN") && last > first && tokens.at(last).isWord("END")) {
        QList<QList<Token>> out;
        const QList<Token> body = tokens.mid(first + 1, last - first - 1);
        for (const QList<Token> &stmt : splitTopLevel(body)) {
            if (hasCode(stmt))
                out << likeWithoutEscape(aliasDerivedTables(rewriteStatement(blockStatement(stmt))));
        }
        return out;
    }

    QList<Token> stmt = tokens;
    // A lone statement may end with a semicolon; the driver does not want it.
    const qsizetype end = prevSignificant(stmt, stmt.size() - 1);
    if (isPunct(stmt, end, u';'))
        stmt.remove(end);
    return {likeWithoutEscape(aliasDerivedTables(rewriteStatement(stmt)))};
}

} // namespace sql
