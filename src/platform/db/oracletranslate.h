#pragma once

#include "platform/db/sqllexer.h"

#include <QList>

#include <optional>

namespace sql {

enum class Dialect { Oracle, PostgreSQL };

// Turns the tokens of one statement written in Oracle SQL into the statements that do the same
// on the given database, in order, as tokens. For Oracle it is the identity. For PostgreSQL (with
// orafce first on the search path) token rules only:
//   X.SEQ.NEXTVAL                       -> nextval('x.seq')
//   SYSDATE                             -> LOCALTIMESTAMP(0)
//   SCHEMA.PACKAGE.FUNCTION[(...)]      -> schema.package__function(...)  (known packages)
//   BEGIN a(...); b; DELETE t; END;     -> SELECT a(...) / SELECT b() / DELETE FROM t
//   DELETE t WHERE ...                  -> DELETE FROM t WHERE ...
//   SET ROLE r [IDENTIFIED BY p]        -> SELECT koval.enable_role('r', NULL)  (see below)
//   FROM (select ...) without alias     -> FROM (select ...) koval_dtN
//   FROM a, b WHERE a.k = b.k(+)        -> FROM a LEFT JOIN b ON a.k = b.k    (outerjoin.h)
//   a LIKE b (without ESCAPE)           -> a LIKE b ESCAPE ''
// Strings, quoted identifiers and comments are never changed.
QList<QList<Token>> translate(const QList<Token> &oracleSql, Dialect dialect);

// "SET ROLE r [IDENTIFIED BY p]": the role and the password (empty without IDENTIFIED BY), with
// the quotes of quoted names taken off. The translation above never carries the password: on
// PostgreSQL the connection enables such a role through roleauth.h.
struct RoleRequest
{
    QString role;
    QString password;
};
std::optional<RoleRequest> setRoleRequest(const QList<Token> &oracleSql);

} // namespace sql
