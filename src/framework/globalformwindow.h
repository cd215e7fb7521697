#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

// What a close handler decides: keep the window open or let it close.
enum class CloseAction { None, Hide };

// The module's form: a window with the events its code is written against. Each event is a
// function member wired at creation to a virtual handler of the form, so a descendant either
// overrides the handler (and calls the base one where it wants the base behaviour) or re-wires
// the event; nothing run from an event escapes into Qt's event loop.
//
// Closing always goes through OnCloseQuery and OnClose (the close box, Esc, close()), and a
// modal showing ends when the window closes.
class FormWindow : public QDialog
{
    Q_OBJECT
public:
    using Handler = std::function<void(QObject *Sender)>;

    explicit FormWindow(QWidget *parent = nullptr);
    ~FormWindow() override;

    Handler OnShow;
    Handler OnActivate;
    std::function<void(QObject *Sender, bool &CanClose)> OnCloseQuery;
    std::function<void(QObject *Sender, CloseAction &Action)> OnClose;
    // Key is the typed character ('\r' for Enter); a handler that clears it swallows the key.
    std::function<void(QObject *Sender, QChar &Key)> OnKeyPress;

    // With key preview on, OnKeyPress sees every key typed in the window before the focused
    // control does; with it off, only keys that reach the window itself.
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on);

    // The control the layout names as focused when the window is shown.
    QWidget *activeControl() const { return m_activeControl; }
    void setActiveControl(QWidget *control);

    // A fixed border keeps the size the window has when first shown.
    bool isResizable() const { return m_resizable; }
    void setResizable(bool resizable);

    // Shows the window modally; returns when it has closed.
    int showModal() { return exec(); }

    // Takes the keyboard focus away from every control, so pending edits are finished and
    // their leave-field handlers run.
    void removeFocus();

    // The control that has (or, while the window is inactive, will get back) the focus.
    QWidget *focusedControl() const;

    void reject() override;

protected:
    virtual void activeControlChanged(QWidget *) {}
    // Runs after OnShow, each time the window is shown.
    virtual void afterShow() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool runKeyPress(QKeyEvent *event);

    bool m_keyPreview = false;
    bool m_resizable = true;
    bool m_sized = false;
    QPointer<QWidget> m_activeControl;
};
