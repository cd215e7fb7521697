#include "framework/titlesort.h"

#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dbgrid.h"

namespace titlesort {

namespace {

// Cuts the text at its last ORDER BY marker line (line 0 never counts: it is the statement's
// own first line), then adds the WHERE marker when asked to, the ORDER BY marker and the sort.
QStringList withSort(const QStringList &lines, const QString &orderByLine,
                     bool (*addWhere)(const QStringList &lines, bool foundSort))
{
    QStringList out = lines;
    const qsizetype k = sql::lastMarkerLine(lines, sql::OrderByMarker);
    const bool foundSort = k > 0;
    if (foundSort)
        out.erase(out.begin() + k, out.end());
    if (addWhere(lines, foundSort))
        out << sql::WhereMarker;
    out << sql::OrderByMarker << orderByLine;
    return out;
}

} // namespace

QStringList replaceSort(const QStringList &lines, const QString &orderByLine)
{
    return withSort(lines, orderByLine, [](const QStringList &text, bool) {
        return sql::lastMarkerLine(text, sql::WhereMarker) < 0;
    });
}

QStringList sortedByTitle(const QStringList &lines, const QString &sqlName)
{
    return withSort(lines, QStringLiteral("ORDER BY ") + sql::quoteIdentifier(sqlName),
                    [](const QStringList &, bool foundSort) { return !foundSort; });
}

QStringList toggleSort(const QStringList &lines, const QString &quotedField)
{
    // Worked on as one text with a line break after every line, so a cut at the start of a
    // marker leaves whole lines behind.
    QString text;
    for (const QString &line : lines)
        text += line + u'\n';
    const QString suffix = text.contains(QStringLiteral("ORDER BY ") + quotedField +
                                         QStringLiteral(" ASC /* ORDER ASC */"))
                               ? QStringLiteral(" DESC /* ORDER DESC */")
                               : QStringLiteral(" ASC /* ORDER ASC */");
    const qsizetype p = sql::markerPosition(text, sql::OrderByMarker);
    if (p >= 0)
        text = text.left(p);
    else
        text = QStringLiteral("SELECT * FROM (") + text + QStringLiteral(") X");
    QStringList out = text.split(u'\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    out << sql::OrderByMarker << QStringLiteral("ORDER BY ") + quotedField + suffix;
    return out;
}

QString sqlName(Query *query, const QString &fieldName)
{
    if (Field *f = query->findField(fieldName))
        return f->originName();
    return fieldName;
}

Target target(DbGrid *grid, int column)
{
    DataSource *source = grid ? grid->dataSource() : nullptr;
    Query *q = source ? source->dataSet() : nullptr;
    if (!q)
        return {};
    QString fieldName;
    if (Field *f = grid->queryModel()->fieldAt(column))
        fieldName = f->fieldName();
    else if (column >= 0 && column < grid->columnCount())
        fieldName = grid->columns().at(column).fieldName;
    if (fieldName.isEmpty())
        return {};
    return {q, sqlName(q, fieldName)};
}

void sortGrid(DbGrid *grid, int column)
{
    const BusyCursor busy;
    const Target t = target(grid, column);
    if (!t.query)
        return;
    t.query->setSql(sortedByTitle(sql::lines(t.query->sqlText()), t.sqlName));
    t.query->open();
}

} // namespace titlesort
