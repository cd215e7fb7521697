#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace sql {

// Tokens of an SQL text. Strings, quoted identifiers and comments are single tokens, so rules
// that work on tokens never look inside them.
struct Token
{
    enum Kind { Space, Word, QuotedIdent, String, LineComment, BlockComment, Param, Punct };
    Kind kind;
    QString text;
    // For Param: the parameter's name without the colon (and without quotes for :"name").
    QString paramName() const;
    bool isWord(const char *upperWord) const;
    bool isTrivia() const { return kind == Space || kind == LineComment || kind == BlockComment; }
};

QList<Token> tokenize(const QString &sql);
QString join(const QList<Token> &tokens);

// A statement with its named placeholders (:NAME, :1, :"a label") replaced by positional
// markers `?` (comments dropped), and the names in the order of their markers (a name used twice appears twice).
struct PositionalSql
{
    QString text;
    QStringList names;
};

PositionalSql toPositional(const QString &sql);
// The distinct parameter names of a statement, in order of first appearance.
QStringList parameterNames(const QString &sql);

} // namespace sql
