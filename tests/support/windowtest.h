#pragma once

#include "modal.h"
#include "scripteddialogs.h"
#include "testdatabase.h"
#include "widgettest.h"

#include <QObject>
#include <QStringList>
#include <memory>

class QTimer;

// The fixture of every window test: the test class derives from it and puts its own steps in
// initCase/cleanupCase (once per file) and initTest/cleanupTest (around each test function);
// it never declares the slots initTestCase, cleanupTestCase, init or cleanup itself (the
// fixture stops the run when it does).
//
// Around each test function the fixture
//  - answers every message box from the test's script (dialogs()); a box nobody scripted, a
//    notice with only OK included, fails the test, and so does a scripted answer no box took;
//  - routes the exceptions that reach the module's handler into errors(); one the test did not
//    announce with expectError() fails it;
//  - fails the test when a window it waited for (whenShown, whenModal) never came, and stops
//    every such wait;
//  - closes every top-level window, and fails the test when the busy cursor is still on (and
//    takes it away).
// With OwnDatabase::PerFile or PerTest it also holds a private copy of the template database.
class WindowTest : public QObject
{
    Q_OBJECT
public:
    enum class OwnDatabase { None, PerFile, PerTest };

    explicit WindowTest(OwnDatabase database = OwnDatabase::None);
    ~WindowTest() override;

    // The window test that runs; nullptr outside one.
    static WindowTest *current();

    TestDatabase &db();
    ScriptedDialogs &dialogs() { return m_dialogs; }
    // Texts of the errors that reached the module's handler, in order.
    QStringList errors() const { return m_errors; }
    // The next error to reach the handler is expected; with `text`, it contains it.
    void expectError(const QString &text = {});
    // Texts of the boxes shown, then of the errors that reached the handler.
    QStringList shown() const { return m_dialogs.texts() + m_errors; }
    // Forgets the errors seen so far (an expected one that has not come stays expected).
    void clearErrors() { m_errors.clear(); }
    // Forgets the boxes and errors seen so far (what is scripted, and what went wrong, stays).
    void clearShown();

protected:
    // Errors then reach the module's own handler (without one, a plain error box; the error
    // dialog once the module loaded) instead of errors(): for tests of what the user sees.
    void leaveErrorsToTheModule() { m_routeErrors = false; }
    // The real message boxes show, for tests of what they look like; the test answers them
    // itself. One left unanswered fails the test and is closed.
    void useRealMessageBoxes() { m_realBoxes = true; }

    virtual void initCase() {}
    virtual void cleanupCase() {}
    virtual void initTest() {}
    virtual void cleanupTest() {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

private:
    void checkSlots() const;
    void watchRealBoxes();
    void routeError(const QString &text);

    OwnDatabase m_database;
    bool m_routeErrors = true;
    bool m_realBoxes = false;
    std::unique_ptr<QTimer> m_boxWatch;
    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    QStringList m_errors;
    QStringList m_expectedErrors;
    QStringList m_problems;
};
