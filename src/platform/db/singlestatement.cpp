#include "platform/db/singlestatement.h"

#include "platform/db/sqllexer.h"

namespace sql {

bool isSingleStatement(const QString &text)
{
    if (!text.contains(u';'))
        return true;
    const QList<Token> tokens = tokenize(text);
    for (const Token &t : tokens) {
        if (t.kind == Token::Punct && t.text.contains(u';'))
            return false;
    }
    // Every ';' is inside a literal, a quoted name or a comment as this lexer reads them.
    // PostgreSQL ends some of those elsewhere: backslash escapes (E'\'' and strings without
    // standard_conforming_strings), dollar quoting, nested comments and a line comment that a
    // carriage return already ends. Text that could be read that way is refused rather than
    // guessed at.
    if (text.contains(u'\\') || text.contains(u'$'))
        return false;
    for (const Token &t : tokens) {
        if (t.kind == Token::BlockComment && t.text.indexOf(QStringLiteral("/*"), 2) >= 0)
            return false;
        if (t.kind == Token::LineComment && t.text.contains(u'\r'))
            return false;
    }
    return true;
}

} // namespace sql
