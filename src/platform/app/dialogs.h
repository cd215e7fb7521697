#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <memory>

// Every message box of the module goes through here, so tests can answer them.
class Dialogs
{
public:
    enum class Kind { Error, Warning, Information, Confirmation };

    struct Shown
    {
        Kind kind;
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    // Answers the boxes instead of the user.
    class Responder
    {
    public:
        virtual ~Responder() = default;
        virtual QMessageBox::StandardButton answer(const Shown &box) = 0;
    };

    // Shows a box and returns the button pressed.
    static QMessageBox::StandardButton show(Kind kind, const QString &caption, const QString &text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton =
                                                QMessageBox::NoButton);
    static void error(const QString &text) { show(Kind::Error, caption(Kind::Error), text); }
    static void warning(const QString &text) { show(Kind::Warning, caption(Kind::Warning), text); }
    static void information(const QString &text)
    {
        show(Kind::Information, caption(Kind::Information), text);
    }
    static QMessageBox::StandardButton confirm(const QString &text,
                                               QMessageBox::StandardButtons buttons =
                                                   QMessageBox::Yes | QMessageBox::No);
    static QString caption(Kind kind);

    // Installs a responder (nullptr returns to real boxes); returns the previous one.
    static std::unique_ptr<Responder> setResponder(std::unique_ptr<Responder> responder);
};

// A responder for tests: answers from a script in order, records every box, and treats a box
// that nobody scripted as a failure (it answers Cancel/No/first button and records it).
class ScriptedDialogs : public Dialogs::Responder
{
public:
    void expect(QMessageBox::StandardButton answer) { m_script.append(answer); }
    QMessageBox::StandardButton answer(const Dialogs::Shown &box) override;

    const QList<Dialogs::Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    int unexpected() const { return m_unexpected; }
    int pending() const { return int(m_script.size()); }
    void clear();

private:
    QList<QMessageBox::StandardButton> m_script;
    QList<Dialogs::Shown> m_shown;
    int m_unexpected = 0;
};

// Installs a ScriptedDialogs for the lifetime of the object.
class ScopedScriptedDialogs
{
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScriptedDialogs *operator->() { return m_dialogs; }
    ScriptedDialogs &operator*() { return *m_dialogs; }

private:
    ScriptedDialogs *m_dialogs;
    std::unique_ptr<Dialogs::Responder> m_previous;
};
