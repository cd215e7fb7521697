#pragma once

#include <QString>
#include <QStringList>

// How the search dialogs build their statement around the caller's select: the select is
// wrapped as "SELECT * FROM (", the select, ") T" (PostgreSQL wants an alias on a derived
// table, Oracle takes one as well), followed by the WHERE and ORDER BY marker lines; a typed
// word goes after the WHERE marker, a sort after the ORDER BY marker.
namespace searchstatement {

// The comparisons of the pick list, in the order of the current search dialogs.
extern const QStringList operators;

// The comparison for an operator of the pick list ("Contendo", "Iniciado", "Finalizado",
// "=", "<", ...) and a typed value (trimmed); ends with a blank. The value always enters as a
// text literal.
QString predicado(const QString &operador, const QString &valor);

enum class CaseMode { Upper, Lower, Identical };

// "WHERE Upper("Nome") LIKE '%X%' ": the condition line of a word search on a column of the
// result. `dbName` is the column's name as the database knows it. A column that is not text
// (numbers, dates) is turned into text where the comparison needs text (Upper/Lower, LIKE).
QString conditionLine(bool textColumn, const QString &dbName, CaseMode mode,
                      const QString &operador, const QString &word);

// The caller's select wrapped for a word search, with the markers and no condition yet.
QStringList wrappedStatement(const QString &select);
// Puts `condition` (the WHERE marker first) in place of the previous condition, in front of
// the ORDER BY marker and any sort line.
void setCondition(QStringList &lines, const QStringList &condition);
// Replaces the sort: the ORDER BY marker and one ascending ORDER BY line at the end.
void setSort(QStringList &lines, const QString &dbName);

} // namespace searchstatement
