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
class SpeedButton;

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

// A menu item runs whatever handler its button has now.
void clickButton(SpeedButton *button);

// Closes the window's main query on its way out; a failure there has nobody left to tell.
void closeQuietly(Query *mainTable);

// The query behind a plain grid and the quoted name of its `column` to sort by; no query
// when the grid has none or the column no field.
struct SortTarget
{
    Query *query = nullptr;
    QString quotedName;
};
SortTarget sortTarget(DbGrid *grid, int column);

} // namespace EntryGridPrivate
