#pragma once

#include <QDialog>
#include <QPointer>

class QMenu;

// The base of every window of the module: browse and detail forms, plain tool windows and
// search dialogs. It owns what they share with the platform:
//
//  - the window's events reach its hooks inside the exception guard: shown() (a failure
//    closes the window again), activated(), mayClose() (every way of closing asks it first:
//    the close box, a close command, accept, reject, done) and keyTyped();
//  - key preview: keyTyped() sees every typed character before the focused control does, or,
//    with preview off, only the keys that reach the window itself; Esc alone never closes a
//    window (a window closes on Esc through a command of its own) and Enter clicks no button;
//  - the control the layout names to get the focus on show, the focused control, taking the
//    focus away (so a pending edit is finished) and moving it to the next control;
//  - modal showing, a fixed or resizable border, centring, and the window's popup menu;
//  - the window's texts in the module's language: retranslate() runs when the language
//    changes, for open and hidden windows alike.
//
// A base's constructor wires these hooks to the handlers of its layout (FormShow, FormClose,
// FormKeyPress, ...); a descendant overrides those handlers and calls the base ones where it
// wants the base behaviour.
class ModuleWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ModuleWindow(QWidget *parent = nullptr);
    ~ModuleWindow() override;

    // Shows the window modally and returns its result once it has closed.
    int showModal() { return exec(); }
    // Closes the window with `result` once mayClose() agrees.
    void done(int result) override;

    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on);

    // The control that gets the focus when the window is shown.
    QWidget *initialControl() const { return m_initialControl; }
    void setInitialControl(QWidget *control);

    // The control that has the focus, or gets it back once the window is active again; nullptr
    // when none has.
    QWidget *focusedControl() const;
    // Takes the focus away from every control, so a pending edit is finished and the control's
    // leave-field handler runs.
    void removeFocus();
    // Moves the focus to the next control in tab order that takes it.
    void focusNextControl();

    // A window that is not resizable keeps the size it has when first shown.
    bool isResizable() const { return m_resizable; }
    void setResizable(bool resizable);
    // Centred on the screen each time it is shown.
    void setCentred(bool centred) { m_centred = centred; }

    // The window's popup menu: it opens on a right click that no control takes, and its items'
    // shortcuts work anywhere in the window.
    void setPopupMenu(QMenu *menu);
    // `menu` opens on a right click on `control`.
    static void setControlMenu(QWidget *control, QMenu *menu);

protected:
    virtual void shown() {}
    virtual void activated() {}
    virtual bool mayClose() { return true; }
    // `key` is the typed character, '\r' for Enter; clearing it swallows the key.
    virtual void keyTyped(QChar &key) { Q_UNUSED(key); }
    virtual void initialControlChanged(QWidget *control) { Q_UNUSED(control); }
    // Sets the window's captions, hints and menu items with tr(), in the active language.
    // Each class that has texts of its own overrides it, calls its base's first and calls it
    // once at the end of its constructor; texts the language does not change stay out of it.
    virtual void retranslate() {}

    void changeEvent(QEvent *event) override;

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // true when the key was swallowed
    bool dispatchKey(QKeyEvent *event);

    bool m_keyPreview = false;
    bool m_resizable = true;
    bool m_sized = false;
    bool m_centred = false;
    bool m_closing = false;
    bool m_showing = false; // inside shown()
    QPointer<QWidget> m_initialControl;
    QPointer<QMenu> m_popupMenu;
};
