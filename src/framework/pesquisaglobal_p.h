#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class DataSource;
class DbGrid;
class Field;
class Query;
class QAction;
class QComboBox;
class QVBoxLayout;
class ToolBar;
class QKeyEvent;
class QRadioButton;
class QTableView;
class QWidget;
class SpeedButton;

// Pieces shared by the search dialogs: how the statement is built around the caller's select
// and how the typed word enters it.
namespace pesquisa {

// The caller's select is wrapped as "SELECT * FROM (", the select, ") T": PostgreSQL wants an
// alias on a derived table, Oracle takes one as well.
extern const QString MarcaWhere;   // "/* Clausula WHERE */"
extern const QString MarcaOrderBy; // "/* Clausula ORDER BY */"

// An SQL text literal; single quotes inside are doubled, so the value can never end it.
QString textLiteral(const QString &value);
// A double-quoted column name; double quotes inside are doubled.
QString quotedName(const QString &name);

// The comparison for an operator of the pick list ("Contendo", "Iniciado", "Finalizado",
// "=", "<", ...) and a typed value (trimmed); ends with a blank.
QString predicado(const QString &operador, const QString &valor);

enum class CaseMode { Upper, Lower, Identical };

// "WHERE Upper("Nome") LIKE '%X%' ": the condition line of a word search on a column of the
// result. `dbName` is the column's name as the database knows it. A column that is not text
// (numbers, dates) is turned into text where the comparison needs text (Upper/Lower, LIKE).
QString conditionLine(bool textColumn, const QString &dbName, CaseMode mode,
                      const QString &operador, const QString &word);

// Index of the last marker line, -1 when there is none. Only a line that is the marker
// itself counts: the caller's statement or a typed word may contain the marker's text.
int lastMarkerLine(const QStringList &lines, const QString &marker);
// Puts `condition` (the WHERE marker first) in place of the previous condition, in front of
// the ORDER BY marker and any sort line.
void setCondition(QStringList &lines, const QStringList &condition);
// Replaces the sort: the ORDER BY marker and one ascending ORDER BY line at the end.
void setSort(QStringList &lines, const QString &dbName);

// The wait cursor of a database operation, restored on every way out.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_set;
};

// What the button's click does, run even when the button is disabled: menu items and keys
// "click" a button in code, which runs its handler whatever its state.
void click(SpeedButton *button);

// The column pick list: the names of the result's columns; each item keeps the name the
// database reported and whether the column holds text.
void fillColumns(QComboBox *box, const Query *query);
QString columnDbName(const QComboBox *box);
bool columnIsText(const QComboBox *box);

CaseMode caseMode(const QRadioButton *upper, const QRadioButton *lower);

bool isEnter(const QKeyEvent *event);

// Columns as wide as the rows on screen need, within reason.
void fitColumns(QTableView *view);

// Enter in a watched control runs `action` in place of the window's own Enter shortcut, as a
// control's popup menu is asked before the window's.
class EnterKeyHandler : public QObject
{
public:
    EnterKeyHandler(QObject *parent, std::function<void()> action);
    void watch(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_action;
};

// B_Localiza at the far end of the band, after a divider; disabled until a word is typed.
SpeedButton *addLocalizaButton(ToolBar *bar, const QWidget *dialog);

// The result of the dialogs that show it in a plain read-only grid.
struct ResultGrid
{
    ::Query *Query = nullptr;
    DataSource *DataSource1 = nullptr;
    DbGrid *DBGrid1 = nullptr;
};
ResultGrid buildResultGrid(QWidget *dialog);

// Toolbar, word panel and grid from top to bottom; the grid takes the height. More may be
// added at the end of the returned layout.
QVBoxLayout *layOutDialog(QWidget *dialog, QWidget *toolBar, QWidget *panel, QWidget *grid);

// OK1 and Cancela1 click B_OK and B_Cancela.
void connectOkCancel(QObject *context, QAction *ok, QAction *cancel, SpeedButton *bOk,
                     SpeedButton *bCancela);

// The caller's select wrapped for a word search, with the markers and no condition yet.
QStringList wrappedStatement(const QString &select);

// Throws when the result has no column `resultField` (from 1).
void requireColumn(const ::Query *query, int resultField);

// Closes the query on every way out of the dialog's Open.
class QueryCloser
{
public:
    explicit QueryCloser(::Query *query) : m_query(query) {}
    ~QueryCloser();
    QueryCloser(const QueryCloser &) = delete;
    QueryCloser &operator=(const QueryCloser &) = delete;

private:
    ::Query *m_query;
};

// Sorts the result ascending by the grid's `column`; nothing for a column without a field.
void sortByColumn(::Query *query, const DbGrid *grid, int column);

// Leaves the open query on its first row and says whether that is its only row.
bool onlyRow(::Query *query);

} // namespace pesquisa
