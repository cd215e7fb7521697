#pragma once

#include "platform/app/dialogs.h"

#include <QList>
#include <QStringList>
#include <memory>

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
