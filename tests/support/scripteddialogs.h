#pragma once

#include "platform/app/dialogs.h"

#include <QList>
#include <QStringList>
#include <memory>

// A responder for tests: answers from a script in order and records every box. A box that
// nobody scripted, a plain notice with only OK included, is a fault of the running test: it is
// answered Cancel/No/OK (the first the box has) and kept in problems(), which the window-test
// fixture turns into a failure.
class ScriptedDialogs : public Dialogs::Responder
{
public:
    // The answer to the next box; with `text`, that box must contain it.
    void expect(QMessageBox::StandardButton answer, const QString &text = {});
    // A notice (OK only) the test expects next, naming (part of) its text.
    void expectNotice(const QString &text) { expect(QMessageBox::Ok, text); }
    QMessageBox::StandardButton answer(const Dialogs::Shown &box) override;

    const QList<Dialogs::Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    // Boxes shown with no scripted answer fitting them, one line each.
    const QStringList &problems() const { return m_problems; }
    int unexpected() const { return int(m_problems.size()); }
    // Scripted answers no box has taken yet, one line each.
    QStringList pendingAnswers() const;
    int pending() const { return int(m_script.size()); }
    // Forgets the boxes shown so far; what is scripted and what went wrong stay.
    void clear() { m_shown.clear(); }
    // Forgets everything: the end of a test.
    void reset();

private:
    struct Scripted
    {
        QMessageBox::StandardButton answer;
        QString text;
    };
    QList<Scripted> m_script;
    QList<Dialogs::Shown> m_shown;
    QStringList m_problems;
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
