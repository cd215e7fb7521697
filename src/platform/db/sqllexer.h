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
// A statement that only reads: a SELECT that locks nothing and stores nothing. Running it again
// changes nothing but the sequence values it draws, and those are drawn anew.
bool onlyReads(const QList<Token> &tokens);

// A statement with its named placeholders (:NAME, :1, :"a label") replaced by positional
// markers `?` (comments dropped), and the names in the order of their markers (a name used
// twice appears twice).
struct PositionalSql
{
    QString text;
    QStringList names;
};

PositionalSql toPositional(const QList<Token> &tokens);

// A statement read into tokens once, when it is set: finding its parameters, deciding what
// kind of statement it is, translating it and binding its values by position all work on those
// tokens.
class Statement
{
public:
    Statement() = default;
    explicit Statement(const QString &text);

    const QString &text() const { return m_text; }
    const QList<Token> &tokens() const { return m_tokens; }
    // The distinct parameter names, in order of first appearance.
    QStringList parameterNames() const;
    // Only comments, blanks and semicolons: nothing to send.
    bool isOnlyComments() const;
    // An INSERT, UPDATE or DELETE.
    bool changesData() const;
    // Whether its first rows may be read on their own, by a bounded read of them (firstRows())
    // before the statement itself runs: one SELECT in a defined order (its own ORDER BY, or the
    // one inside the SELECT * FROM (...) around it) that locks nothing, stores nothing and draws
    // no sequence value, since it then runs twice. A DISTINCT or GROUP BY at that level needs
    // every row before the first, so bounding it saves nothing and reading everything would
    // cost twice.
    bool readsFirstRowsAlone() const;
    // Its first `rows` rows only (PostgreSQL).
    Statement firstRows(int rows) const;
    // Whether it may run again for the same rows as often as a reader needs: it only reads
    // (onlyReads()) and draws no sequence value.
    bool readsAgainAlike() const;
    // The number of its rows, one row of one column.
    Statement counted() const;

private:
    QString m_text;
    QList<Token> m_tokens;
};

} // namespace sql
