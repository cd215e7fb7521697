#pragma once

#include <QDialog>

class QMenu;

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
