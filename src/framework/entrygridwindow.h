#pragma once

#include <QDialog>

class QAction;
class QFrame;
class QMenu;
class QStyle;
class QVBoxLayout;
class SpeedButton;
class ToolBar;

// The database-wait cursor for the lifetime of the object.
class DatabaseWaitCursor
{
public:
    DatabaseWaitCursor();
    ~DatabaseWaitCursor();
    DatabaseWaitCursor(const DatabaseWaitCursor &) = delete;
    DatabaseWaitCursor &operator=(const DatabaseWaitCursor &) = delete;
};

// What both browse window bases share with the platform: show and close events reach the
// window's handlers inside the module's exception guard (a window whose show handler failed
// closes again); keys reach the window's key-press handler as they arrive at the window
// itself or, with key preview on, before the focused control sees them.
class EntryGridWindow : public QDialog
{
    Q_OBJECT
public:
    explicit EntryGridWindow(QWidget *parent = nullptr);
    ~EntryGridWindow() override;

    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on);

    // The focused control of this window, or nullptr.
    QWidget *activeControl() const;
    // Moves the focus to the next control in tab order.
    void selectNextControl();

    // Shows the window modally and returns when it closes.
    int ShowModal() { return exec(); }

protected:
    virtual void formShow() {}
    virtual void formClose() {}
    // Key is the typed character ('\r' for Enter); setting it to 0 swallows the key.
    virtual void formKeyPress(QObject *sender, QChar &key)
    {
        Q_UNUSED(sender);
        Q_UNUSED(key);
    }

    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The window's popup menu (shown on a right click that no control takes).
    QMenu *m_popupMenu = nullptr;

private:
    // true when the key was swallowed
    bool dispatchKey(QObject *target, QKeyEvent *event);
    bool m_keyPreview = false;
    bool m_closing = false;
};

// The command band both browse window layouts share: the toolbar's record and closing
// buttons, the popup menu that repeats them and the client area below. The layout builds
// them, with its own buttons in between; each menu item clicks its button.
class EntryGridCommandWindow : public EntryGridWindow
{
    Q_OBJECT
public:
    explicit EntryGridCommandWindow(QWidget *parent = nullptr);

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
    void Novo1Click(QObject *Sender);
    void Altera1Click(QObject *Sender);
    void Exclui1Click(QObject *Sender);
    void Filtro1Click(QObject *Sender);
    void Imprime1Click(QObject *Sender);
    void Sair1Click(QObject *Sender);

protected:
    // The record commands, first on ToolBar1: Novo, Altera, Exclui and a divider.
    void addRecordButtons(const QStyle *style);
    // The closing commands, last on ToolBar1: Filtro, Imprime, a divider and Sair with
    // `exitHint`.
    void addClosingButtons(const QStyle *style, const QString &exitHint);
    // The popup menu that repeats the commands, with their shortcuts; the layout may add
    // items before it hands the menu's shortcuts to the window.
    void buildCommandMenu();
    // The client area below the toolbar band, taking the rest of `root`'s height.
    void addClientLayout(QVBoxLayout *root);
    // Connects the menu items to the handlers above, each inside the exception guard.
    void wireCommandMenu();

    QVBoxLayout *m_client = nullptr;
};
