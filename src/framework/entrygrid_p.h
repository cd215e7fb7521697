#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

class DbGrid;
class QIcon;
class QAction;
class QMenu;
class Query;

// Helpers shared by the two browse window bases.
namespace EntryGridPrivate {

// The toolbar's print glyph: the theme's, or a small drawn printer.
QIcon printerIcon();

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
