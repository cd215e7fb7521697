#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

class DbGrid;
class QAction;
class QMenu;
class Query;

// Helpers shared by the two browse window bases.
namespace EntryGridPrivate {

QAction *menuItem(QMenu *menu, const char *name, const QString &caption,
                  const QList<QKeySequence> &shortcuts = {});
QAction *menuSeparator(QMenu *menu, const char *name);

// The statement as whole lines, also when a line was set holding line breaks.
QStringList statementLines(const Query *q);
// The name to sort by: the column's name as the database reports it, so that the quoted
// name matches the case the database keeps it in.
QString sortName(Query *q, const QString &fieldName);
// The field name of a plain grid's column.
QString gridFieldName(DbGrid *grid, int column);

} // namespace EntryGridPrivate
