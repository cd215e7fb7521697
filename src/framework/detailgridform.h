#pragma once

#include "framework/modulewindow.h"
#include "platform/db/changescope.h"

#include <QKeySequence>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class DbGrid;
class Database;
class QAction;
class QFrame;
class QMenu;
class QVBoxLayout;
class Query;
class SpeedButton;
class ToolBar;

// One entry of the saved-state table of view-only mode.
struct TSavedObject
{
    QPointer<QObject> SavedObject;
    QString SavedClass;    // says how the entry is restored
    bool Enabled = false;  // buttons and menu items
    bool ReadOnly = false; // grids
    TNotifyEvent OnShow;   // entry 0 only: the window's show handler while detached
};
// Entry 0 holds the show handler, entries from 1 the controls. The table grows as needed.
using TSavedObjects = std::vector<TSavedObject>;

// What the two detail bases share: the toolbar and menus, the fields a browse form and a
// descendant use, the entry points for a new and a changed record, view-only mode, the save and
// delete inside a transaction, the Enter key and the title-click sort. TF_DetailGrid5 and the
// older TF_DetailGrid2 add what differs.
//
// A descendant binds its data-aware controls to the browse form's data source (DS_MainTable);
// every entry point receives the browse form's query (MainTable) and edits it in place.
class DetailGridForm : public ModuleWindow
{
    Q_OBJECT
public:
    // Answers as numbers, for ExcluiRegistro's Retorno.
    static constexpr int mrYes = 6;
    static constexpr int mrNo = 7;

    QWidget *Panel_ToolBar;
    QWidget *Panel_TopToolBar;
    ToolBar *ToolBar1;
    QFrame *Bevel_Panel;
    QWidget *Template_Separator1;
    SpeedButton *B_Novo;
    SpeedButton *B_Grava;
    QFrame *Template_Separator2;
    SpeedButton *B_Sair;
    QMenu *PopupMenu1;
    QAction *Novo1;
    QAction *Grava1;
    QAction *N1;
    QAction *Sair1;
    // For a descendant's grid of child rows (see usePopupMenu); no actions here.
    QMenu *PopupMenu2;
    QAction *Adiciona1;
    QAction *Modifica1;
    QAction *Exclui1;

    QPointer<Query> MainTable;
    QPointer<QWidget> FirstTabField;
    // OnShow, the window's show handler, runs each time the window is shown and by B_Novo;
    // view-only mode detaches it for a while.
    // Run inside the save and delete transactions, after the cached changes were sent and
    // before the commit: false after a save, true after a delete. A throw rolls back.
    std::function<void(bool Exclusao)> OnCommit;
    std::function<void()> OnCancel; // never run by the base
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // Entry points of the browse form; each returns when the window has closed.
    virtual void NovoRegistro(Query *MTable);
    virtual void AlteraRegistro(Query *MTable);
    virtual void ConsultaRegistro(Query *MTable) = 0;

    virtual void Novo();
    virtual void Altera();
    virtual void Grava();
    virtual void Cancela();
    virtual void ExecutaOnExit() = 0;
    virtual void CliqueTitulo(DbGrid *Grid, int Column);

    void FormActivate(QObject *Sender) override;
    void FormKeyPress(QObject *Sender, QChar &Key) override;
    virtual void B_NovoClick(QObject *Sender) = 0;
    virtual void B_GravaClick(QObject *Sender) = 0;
    virtual void B_SairClick(QObject *Sender);
    // The menu items click their buttons: each runs the handler its button has now, whatever
    // the button's state (as the browse base's items do).
    virtual void Novo1Click(QObject *Sender);
    virtual void Grava1Click(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);

    // Below the toolbar: where a descendant puts its pages and controls.
    QVBoxLayout *mainLayout() const { return m_mainLayout; }

    // Makes `menu` the context menu of `control` and lets its shortcuts win over the window's
    // while the focus is in `control` (Insert on a grid adds a child row, not a record).
    void usePopupMenu(QWidget *control, QMenu *menu);

    // View-only state, for looking at it.
    int savedObjectsCount() const { return SavedObjectsCount; }
    bool saveObjectsNow() const { return SaveObjectsNow; }
    const TSavedObjects &savedObjects() const { return SavedObjects; }

    // What tells the two variants' layouts apart.
    struct Variant
    {
        QKeySequence modificaShortcut;
        bool resizable = false;
    };

protected:
    DetailGridForm(const Variant &variant, QWidget *parent);

    // The permission flags of the session user.
    void readPermissions();
    // Gives every control kept in the saved-state table its former state back.
    void restoreSavedObjects();
    // The view-only step of activation.
    void enterViewOnly();

    // Locks the commands of view-only mode once the show handler ran.
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The captions both variants share; each variant sets its own hints.
    void retranslate() override;

    Query *requireMainTable() const;
    static Database *requireDatabase(Query *table);
    // Deletes MainTable's current row inside a transaction (the delete of both variants).
    void deleteCurrentRow();
    // Posts MainTable's row, or deletes it, and writes it through one change scope; OnCommit
    // runs inside its transaction.
    void writeMainTable(OnFailure recovery, bool deleting);
    // The close question: Cancel keeps the window, Yes saves, No discards.
    void askToSave(const QString &question, CloseAction &Action);
    // Focuses `control` when it can take the focus.
    static bool canFocus(const QWidget *control);
    // Finishes the focused field; `onlyEdits` leaves every control but a data-aware edit alone.
    void finishFocusedField(bool onlyEdits);

private:
    void buildLayout(const Variant &variant);
    void runModal();

    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    QVBoxLayout *m_mainLayout = nullptr;
    QList<QPair<QPointer<QWidget>, QPointer<QMenu>>> m_controlMenus;
};
