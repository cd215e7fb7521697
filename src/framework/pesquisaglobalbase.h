#pragma once

#include "framework/modulewindow.h"
#include "framework/pesquisastatement.h"

#include <QHash>
#include <QStringList>
#include <functional>

class DataSource;
class DbGrid;
class Query;
class QAction;
class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QVBoxLayout;
class SpeedButton;
class ToolBar;

// What every search dialog has: the band with OK and Cancela on top (built first, so a
// dialog's own buttons follow them), the dialog's menu (F3 finds, Enter is OK, Esc cancels)
// and the word's menu with its single "Localizar"; and the steps the dialogs share to build
// and run their result grid.
class SearchDialogBase : public ModuleWindow
{
    Q_OBJECT
public:
    QWidget *Panel_ToolBar = nullptr;
    ToolBar *ToolBar2 = nullptr;
    SpeedButton *B_OK = nullptr;
    SpeedButton *B_Cancela = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

    // OK takes the current row, Cancela none.
    virtual void B_OKClick(QObject *Sender);
    virtual void B_CancelaClick(QObject *Sender);
    // The menu items click the band's buttons.
    virtual void OK1Click(QObject *Sender);
    virtual void Cancela1Click(QObject *Sender);

protected:
    explicit SearchDialogBase(QWidget *parent);

    // The dialog's menu pops up on the dialog and on `grid`; the word's menu on `findOwner`.
    // OK1 and Cancela1 are wired to their handlers.
    void buildMenus(QWidget *grid, QWidget *findOwner);
    // Enter in `control` runs `action` in place of the dialog's own Enter (OK1), as a control's
    // popup menu is asked before the window's.
    void runOnEnter(QWidget *control, std::function<void()> action);
    // B_Localiza at the far end of the band, after a divider; disabled until a word is typed.
    SpeedButton *addLocateButton();

    // The result in a plain read-only grid: the dialog's Query, DataSource1 and DBGrid1.
    void buildResultGrid(::Query *&query, DataSource *&source, DbGrid *&grid);
    // Toolbar, word panel and grid from top to bottom; the grid takes the height. More may be
    // added at the end of the returned layout.
    QVBoxLayout *layOut(QWidget *panel, QWidget *grid);

    // Throws when the result has no column `resultField` (from 1).
    static void requireColumn(const ::Query *query, int resultField);
    // Leaves the open query on its first row and says whether that is its only row.
    static bool onlyRow(::Query *query);
    // Columns as wide as the rows on screen need, within reason.
    static void fitColumns(QTableView *view);
    // Sorts the result ascending by the grid's `column`; nothing for a column without a field.
    static void sortByColumn(::Query *query, const DbGrid *grid, int column);
    static bool isEnter(const QKeyEvent *event);

    bool eventFilter(QObject *watched, QEvent *event) override;
    // The band, the menus and the window title; a dialog calls it once it is built.
    void retranslate() override;

private:
    QHash<QObject *, std::function<void()>> m_enterActions;
    SpeedButton *m_locateButton = nullptr;
};

// A search dialog with the word panel: column, comparison, word and case mode.
class WordSearchDialog : public SearchDialogBase
{
    Q_OBJECT
public:
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;

protected:
    explicit WordSearchDialog(QWidget *parent);

    // Builds the panel with `operators` to pick from; `trailing` (may be null) ends its first
    // row. More widgets may follow the case modes in the returned row.
    QHBoxLayout *addWordPanel(const QStringList &operators, QWidget *trailing = nullptr);
    // The column pick list: the names of the result's columns; each item keeps the name the
    // database reported and whether the column holds text.
    void fillColumns(const ::Query *query);
    // The chosen column as the database knows it; empty while none is chosen.
    QString chosenColumn() const;
    // The condition line of the typed word on the chosen column, `column` being its name as
    // the database knows it.
    QString wordCondition(const QString &column) const;
    // Opens `query` again with the typed word's condition in place of the previous one; false,
    // and nothing done, while no column is chosen.
    bool searchWord(::Query *query);
    void retranslate() override;
};
