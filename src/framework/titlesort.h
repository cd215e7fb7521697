#pragma once

#include <QString>
#include <QStringList>

class DbGrid;
class Query;

// The sorts a click on a grid's column title makes. A browse statement is an outer
// "SELECT * FROM(" around an inner select whose columns carry their captions, so a condition
// and a sort can follow the closing parenthesis, after the marker lines (platform/db/sqltext.h).
// Each window base keeps its own rule; the marker lines are found the same way by all.
namespace titlesort {

// The browse windows' sort: drops the last ORDER BY marker line (not the first line of the
// text) and all after it, adds the WHERE marker when the text has none, then the ORDER BY
// marker and `orderByLine`.
QStringList replaceSort(const QStringList &lines, const QString &orderByLine);

// The older browse window's sort: ascending, or descending when the text already sorts
// ascending by this field; the text is cut before the first ORDER BY marker, or wrapped in an
// outer select when it has none.
QStringList toggleSort(const QStringList &lines, const QString &quotedField);

// The detail and plain windows' sort: as replaceSort, but the WHERE marker is added exactly
// when no ORDER BY marker line was found. `sqlName` is the column as the statement knows it.
QStringList sortedByTitle(const QStringList &lines, const QString &sqlName);

// The query behind a plain grid and the name of its `column` as the statement knows it (the
// result's own spelling: PostgreSQL folds unquoted names to lower case); no query when the
// grid has none or the column no field.
struct Target
{
    Query *query = nullptr;
    QString sqlName;
};
Target target(DbGrid *grid, int column);
// The name of `fieldName` as `query`'s statement knows it.
QString sqlName(Query *query, const QString &fieldName);

// The detail and plain windows' title click: sortedByTitle on the grid's query, opened again
// under the busy cursor.
void sortGrid(DbGrid *grid, int column);

} // namespace titlesort
