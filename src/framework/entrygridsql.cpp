#include "framework/entrygridsql.h"

namespace EntryGridSql {

QString quotedName(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QStringList replaceSort(const QStringList &lines, const QString &orderByLine)
{
    QStringList out = lines;
    const bool hadWhere = lines.join(u'\n').contains(WhereMarker);
    qsizetype k = -1;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(OrderByMarker)) {
            k = i;
            break;
        }
    }
    // Line 0 never counts as a marker line: it is the statement's own first line.
    if (k > 0)
        out.erase(out.begin() + k, out.end());
    if (!hadWhere)
        out << WhereMarker;
    out << OrderByMarker << orderByLine;
    return out;
}

QStringList toggleSort(const QStringList &lines, const QString &quotedField)
{
    // Worked on as one text with a line break after every line, so a cut at the start of a
    // marker line leaves whole lines behind.
    QString text;
    for (const QString &line : lines)
        text += line + u'\n';
    const QString suffix = text.contains(QStringLiteral("ORDER BY ") + quotedField +
                                         QStringLiteral(" ASC /* ORDER ASC */"))
                               ? QStringLiteral(" DESC /* ORDER DESC */")
                               : QStringLiteral(" ASC /* ORDER ASC */");
    const qsizetype p = text.indexOf(OrderByMarker);
    if (p >= 0)
        text = text.left(p);
    else
        text = QStringLiteral("SELECT * FROM (") + text + QStringLiteral(") X");
    QStringList out = text.split(u'\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    out << OrderByMarker << QStringLiteral("ORDER BY ") + quotedField + suffix;
    return out;
}

} // namespace EntryGridSql
