#pragma once

#include "platform/db/sqllexer.h"

namespace sql {

// Oracle's old outer-join marker "(+)" for databases that lack it. In each SELECT whose WHERE
// clause marks columns of a table with "(+)", that table becomes the optional side of a left
// join: the conditions that mark it (several columns, constants, expressions of other tables)
// move, without their markers, into its ON clause; every other table keeps its place through
// CROSS JOIN, and every other condition stays in the WHERE clause.
//
//   FROM A, B, C WHERE A.K = B.K(+) AND B.J = C.J(+) AND A.X = 1
//   -> FROM A LEFT JOIN B ON A.K = B.K LEFT JOIN C ON B.J = C.J WHERE A.X = 1
//
// An optional table is placed after every table its ON clause names. Sub-selects are rewritten
// on their own. A statement this cannot read with certainty (a marked column without a table
// name, markers of two tables in one condition, a marker under OR) is left as it is, so the
// database reports it.
QList<Token> rewriteOuterJoins(const QList<Token> &tokens);

} // namespace sql
