#pragma once

#include "framework/modulewindow.h"

#include <QPointer>

class BandedGridView;
class DbGrid;
class GridView;
class QAction;
class QFrame;
class QMenu;
class QStyle;
class QVBoxLayout;
class Query;
class SpeedButton;
class ToolBar;

// What both browse window bases share: the toolbar's record and closing buttons, the popup
// menu that repeats them and the client area below (the layout builds them, with its own
// buttons in between; each menu item clicks its button), the handlers both have, the
// permission flags and the grid the listing prints.
class EntryGridWindow : public ModuleWindow
{
    Q_OBJECT
public:
    explicit EntryGridWindow(QWidget *parent = nullptr);

    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    ToolBar *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QWidget *Template_Separator1 = nullptr;
    SpeedButton *B_Novo = nullptr;
    SpeedButton *B_Altera = nullptr;
    SpeedButton *B_Exclui = nullptr;
    QFrame *Template_Separator2 = nullptr;
    SpeedButton *B_Filtro = nullptr;
    SpeedButton *B_Print = nullptr;
    QFrame *Template_Separator3 = nullptr;
    SpeedButton *B_Sair = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *Novo1 = nullptr;
    QAction *Altera1 = nullptr;
    QAction *Exclui1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Filtro1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Sair1 = nullptr;

    // Below the toolbar band: the descendant's panels, top to bottom.
    QVBoxLayout *clientLayout() const { return m_client; }

    // Closes the window.
    virtual void B_SairClick(QObject *Sender);
    // Do nothing here: a descendant re-wires them to its detail form.
    virtual void B_AlteraClick(QObject *Sender);
    virtual void B_ExcluiClick(QObject *Sender);
    // The filter exchange and the grid listing, each base its own.
    virtual void B_FiltroClick(QObject *Sender) = 0;
    virtual void B_PrintClick(QObject *Sender) = 0;

    // The grid that B_PrintClick lists: the first one set of these.
    QPointer<DbGrid> Grid;
    QPointer<GridView> cxGridTV;
    QPointer<BandedGridView> cxGridBandTV;

    // A menu item runs whatever handler its button has now, so a button re-wired by
    // assigning its OnClick takes its menu item along.
    virtual void Novo1Click(QObject *Sender);
    virtual void Altera1Click(QObject *Sender);
    virtual void Exclui1Click(QObject *Sender);
    virtual void Filtro1Click(QObject *Sender);
    virtual void Imprime1Click(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);

protected:
    // The record commands, first on ToolBar1: Novo, Altera, Exclui and a divider.
    void addRecordButtons(const QStyle *style);
    // The closing commands, last on ToolBar1: Filtro, Imprime, a divider and Sair with
    // `exitHint`.
    void addClosingButtons(const QStyle *style, const QString &exitHint);
    // The popup menu that repeats the commands, with their shortcuts; the layout may add
    // items before it makes it the window's menu.
    void buildCommandMenu();
    // The client area below the toolbar band, taking the rest of `root`'s height.
    void addClientLayout(QVBoxLayout *root);
    // Connects the shared buttons and the menu items to the handlers above.
    void wireCommands();

    // Closes the window's main query on its way out; a failure there has nobody left to tell.
    static void closeQuietly(Query *mainTable);
    // Reads the permission flags of the session user.
    void readPermissions();

    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    QVBoxLayout *m_client = nullptr;
};
