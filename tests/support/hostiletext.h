#pragma once

#include "platform/db/sqllexer.h"

#include <QList>
#include <QString>
#include <utility>

// Words a user may type (or paste) into a field that ends up in a statement, each able to
// change the statement if it were pasted into it rather than quoted: the statement must keep
// its shape and the word must match only as the literal text it is.
namespace hostile {

inline const QList<std::pair<const char *, QString>> &words()
{
    static const QList<std::pair<const char *, QString>> list{
        {"quote breakout", QStringLiteral("X' OR '1'='1")},
        {"line comment", QStringLiteral("X' -- Y")},
        {"block comment", QStringLiteral("X */ /* Y")},
        {"semicolon", QStringLiteral("X'; DELETE FROM KOVAL_VEN.ENTIDADE; --")},
        {"backslash", QStringLiteral("C:\\TEMP\\' X\\")},
        {"dollar quotes", QStringLiteral("$$ X' $$ $T$ Y $T$")},
        {"percent and underscore", QStringLiteral("50%_X' OR 'A_%")},
        {"where marker", QStringLiteral("/* Clausula WHERE */")},
        {"order by marker", QStringLiteral("/* Clausula ORDER BY */ 1")},
        {"placeholders", QStringLiteral(":NOME ? :1 :\"A\"")},
        {"double quotes", QStringLiteral("\"NOME\" \" X")},
        {"control characters", QStringLiteral("X\tY\x01Z\x1b")},
        {"invalid UTF-8", QString::fromUtf8("X\xff\xfe\xc3(Y")},
    };
    return list;
}

// The statement with the text of each string literal blanked: two statements have the same
// shape when the words typed into them only ever entered as literals.
inline QString shapeOf(const QString &statement)
{
    QString out;
    for (const sql::Token &t : sql::tokenize(statement))
        out += t.kind == sql::Token::String ? QStringLiteral("'…'") : t.text;
    return out;
}

} // namespace hostile
