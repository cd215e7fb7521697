#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

class QMenu;

// A handler of a window event, with the object that raised it.
using TNotifyEvent = std::function<void(QObject *Sender)>;

// What a close handler decides: keep the window open or let it close.
enum class CloseAction { None, Hide };

// The base of every window of the module: browse and detail forms, plain tool windows and
// search dialogs. It owns what they share with the platform:
//
//  - the window's handlers, declared here once and run inside the exception guard: FormShow
//    through OnShow each time the window is shown (a failure closes the window again),
//    FormActivate when it becomes active, FormCloseQuery and then FormClose on every way of
//    closing (the close box, a close command, accept, reject, done), FormKeyPress for typed
//    characters;
//  - key preview: FormKeyPress sees every typed character before the focused control does, or,
//    with preview off, only the keys that reach the window itself; Esc alone never closes a
//    window (a window closes on Esc through a command of its own) and Enter clicks no button;
//  - the control the layout names to get the focus on show, the focused control, taking the
//    focus away (so a pending edit is finished) and moving it to the next control;
//  - modal showing, a fixed or resizable border, centring, and the window's popup menu;
//  - the window's texts in the module's language: retranslate() runs when the language
//    changes, for open and hidden windows alike.
//
// A descendant overrides the handlers and calls its base's where it wants the base behaviour.
// FormCreate is the exception: a constructor cannot reach a descendant's override, so each
// class that has one calls its own at the end of its constructor, outside the guard, and a
// window whose creation failed is never shown.
class ModuleWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ModuleWindow(QWidget *parent = nullptr);
    ~ModuleWindow() override;

    // Shows the window modally and returns its result once it has closed.
    int showModal() { return exec(); }
    // Closes the window with `result` once FormCloseQuery and FormClose agree.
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

    // The window's show handler: FormShow, unless the window detaches it for a while.
    TNotifyEvent OnShow;

protected:
    virtual void FormCreate(QObject *Sender) { Q_UNUSED(Sender); }
    virtual void FormShow(QObject *Sender) { Q_UNUSED(Sender); }
    virtual void FormActivate(QObject *Sender) { Q_UNUSED(Sender); }
    // Clearing CanClose keeps the window open; FormClose does not run then.
    virtual void FormCloseQuery(QObject *Sender, bool &CanClose)
    {
        Q_UNUSED(Sender);
        Q_UNUSED(CanClose);
    }
    // CloseAction::None keeps the window open.
    virtual void FormClose(QObject *Sender, CloseAction &Action)
    {
        Q_UNUSED(Sender);
        Q_UNUSED(Action);
    }
    // `Key` is the typed character, '\r' for Enter; clearing it swallows the key.
    virtual void FormKeyPress(QObject *Sender, QChar &Key)
    {
        Q_UNUSED(Sender);
        Q_UNUSED(Key);
    }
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
    bool m_showing = false; // inside the show handler
    QPointer<QWidget> m_initialControl;
    QPointer<QMenu> m_popupMenu;
};
