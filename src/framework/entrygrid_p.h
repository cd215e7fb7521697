#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

class DbGrid;
class QFrame;
class QIcon;
class QAction;
class QMenu;
class QStyle;
class QVBoxLayout;
class QWidget;
class Query;
class SpeedButton;
class ToolBar;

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

// The toolbar's record commands, first on the bar: Novo, Altera, Exclui and a divider.
struct RecordButtons
{
    QWidget *Template_Separator1 = nullptr;
    SpeedButton *B_Novo = nullptr;
    SpeedButton *B_Altera = nullptr;
    SpeedButton *B_Exclui = nullptr;
    QFrame *Template_Separator2 = nullptr;
};
RecordButtons addRecordButtons(ToolBar *bar, const QStyle *style);

// The toolbar's closing commands, last on the bar: Filtro, Imprime, a divider and Sair with
// `exitHint`.
struct ClosingButtons
{
    SpeedButton *B_Filtro = nullptr;
    SpeedButton *B_Print = nullptr;
    QFrame *Template_Separator3 = nullptr;
    SpeedButton *B_Sair = nullptr;
};
ClosingButtons addClosingButtons(ToolBar *bar, const QStyle *style, const QString &exitHint);

// The popup menu that repeats the commands, with their shortcuts; the caller may add items
// before it hands the menu's shortcuts to the window.
struct CommandMenu
{
    QMenu *PopupMenu1 = nullptr;
    QAction *Novo1 = nullptr;
    QAction *Altera1 = nullptr;
    QAction *Exclui1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Filtro1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Sair1 = nullptr;
};
CommandMenu buildCommandMenu(QWidget *window);

// The client area below the toolbar band, taking the rest of `root`'s height.
QVBoxLayout *addClientLayout(QVBoxLayout *root);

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
