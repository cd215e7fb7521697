// The statement reader: any text is read into tokens that give the text back, translation and
// positional binding never fail on it, and a quoted value stays one token whatever it holds.
#include "platform/db/oracletranslate.h"
#include "platform/db/singlestatement.h"
#include "platform/db/sqllexer.h"
#include "platform/db/sqltext.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool oneToken(const QString &text, sql::Token::Kind kind)
{
    const QList<sql::Token> t = sql::tokenize(text);
    return t.size() == 1 && t.first().kind == kind && t.first().text == text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const sql::Statement statement(text);
    check(sql::join(statement.tokens()) == text);
    statement.parameterNames();
    statement.isOnlyComments();
    statement.changesData();
    const sql::PositionalSql positional = sql::toPositional(statement.tokens());
    check(positional.text.count(u'?') >= positional.names.size());
    for (const auto &translated : sql::translate(statement.tokens(), sql::Dialect::PostgreSQL))
        sql::toPositional(translated);
    const auto same = sql::translate(statement.tokens(), sql::Dialect::Oracle);
    check(same.size() == 1 && sql::join(same.first()) == text);
    sql::isSingleStatement(text);

    // A typed value put into a statement as a literal or a name can never end it.
    check(oneToken(sql::quoteLiteral(text), sql::Token::String));
    check(oneToken(sql::quoteIdentifier(text), sql::Token::QuotedIdent));
    check(sql::isSingleStatement(QStringLiteral("select ") + sql::quoteLiteral(text)) ||
          text.contains(u'\\') || text.contains(u'$') || text.contains(QStringLiteral("/*")));

    const QStringList lines = sql::lines(text);
    sql::lastMarkerLine(lines, sql::WhereMarker);
    sql::markerPosition(text, sql::OrderByMarker);
    return 0;
}
