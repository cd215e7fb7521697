#pragma once

#include "framework/modulewindow.h"

class QAction;
class QFrame;
class QMenu;
class QStyle;
class QVBoxLayout;
class Query;
class SpeedButton;
class ToolBar;

// What both browse window layouts share: the toolbar's record and closing buttons, the popup
// menu that repeats them and the client area below. The layout builds them, with its own
// buttons in between; each menu item clicks its button.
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
    // Connects the menu items to the handlers above.
    void wireCommandMenu();

    // Closes the window's main query on its way out; a failure there has nobody left to tell.
    static void closeQuietly(Query *mainTable);

    QVBoxLayout *m_client = nullptr;
};
