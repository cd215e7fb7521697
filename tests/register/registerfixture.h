#pragma once

#include "platform/app/dialogs.h"
#include "scripteddialogs.h"
#include "testdatabase.h"
#include "windowtest.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>

class DbGrid;
class Query;
class QLineEdit;
class QWidget;
class TCF_PropriedadeRuralDetalhe;
class TF_PropriedadeRural;
class TF_PropriedadeRuralDetalhe;

// The register on a fresh copy of the demo database, as one user sees it: the module's data
// module attached to that user's connection, company 1, the shared search dialog, the
// module's services as its load step fills them and the state-registration library. The
// message boxes and the errors that reached the user are the running window test's
// (WindowTest), which the test class derives from.
class RegisterFixture
{
public:
    void setUp(const QString &user = QStringLiteral("KOVAL"));
    void tearDown();

    TestDatabase &db() { return *m_db; }
    QVariant sql(const QString &statement) { return m_db->exec(statement); }
    int count(const QString &statement) { return m_db->exec(statement).toInt(); }
    // Adds `count` properties "FAZENDA LOTE n" (keys from 100001) of the rancher of property
    // `like`, with its producer registration: lists longer than a screen.
    void addProperties(int count, int like);
    // The register's list of every rancher's properties, `more` properties added first (more
    // than the connection buffers), read one batch past its first screen: the rest of it still
    // waits on the server.
    struct HalfReadList
    {
        std::unique_ptr<Query> list;
        int read = 0;  // rows read so far
        int total = 0; // rows of the whole list
    };
    HalfReadList halfReadList(int more = 3000);
    ScriptedDialogs &dialogs() { return WindowTest::current()->dialogs(); }
    // Texts of the boxes shown and of the errors that reached the error handler, in order.
    QStringList shown() const { return WindowTest::current()->shown(); }
    QStringList errors() const { return WindowTest::current()->errors(); }
    void expectError(const QString &text = {}) { WindowTest::current()->expectError(text); }
    void clearShown() { WindowTest::current()->clearShown(); }

    // Opens the browse window, non-modally, and waits until it is active.
    TF_PropriedadeRural *openBrowse();
    TF_PropriedadeRural *browse() const { return m_browse; }
    TF_PropriedadeRuralDetalhe *detail() const;

    // The browse window (opened first when it is not yet) on rancher `code`, with property
    // `key` as the current row when given.
    TF_PropriedadeRural *locate(const QString &code, int key = 0);
    // Runs `inside` in the detail window that `open` shows modally; `inside` closes it (a
    // window left open fails the test and is closed).
    void drive(const std::function<void()> &open, const std::function<void()> &inside);
    // A page of the detail window, as &TF_PropriedadeRuralDetalhe::tabDocumentos.
    using DetailPage = QWidget *TCF_PropriedadeRuralDetalhe::*;
    // Opens property `key` of rancher `code` in the detail window ("Altera"; with `key` 0 a
    // new property, "Novo"), shows `page` when given and runs `inside`. A window `inside`
    // leaves open is closed with "Sair", answering No when a change would be lost.
    void onDetailPage(const QString &code, int key, DetailPage page,
                      const std::function<void()> &inside);

    // Fills what a valid new property of rancher 101 needs (local postal codes) on the detail
    // window's first page, which it shows, and leaves the last field with Tab.
    static void fillNewProperty(TF_PropriedadeRuralDetalhe *d, const QString &name,
                                const QString &registration = QStringLiteral("151219931"));
    // Adds a distance row on the detail window's distance page as the user does: the add
    // button, then company, asphalt and dirt typed into their cells.
    static void addDistance(TF_PropriedadeRuralDetalhe *d, const QString &company,
                            const QString &asphalt, const QString &dirt);
    // Types into an edit as the user does: focus, select all, keys.
    static void type(QLineEdit *edit, const QString &text);
    // Keys typed into `target`, accented letters included.
    static void keys(QWidget *target, const QString &text);
    // Selects `column` of the grid's current row and types `text` into the cell's editor, which
    // Enter hands to the cell; with no text only the column is selected.
    static void typeCell(DbGrid *grid, int column, const QString &text);
    // Leaves the focused field with Tab.
    static void tab();
    // Runs `action` on the next modal window that opens (of class T when given), once; a window
    // that never comes fails the test.
    static void whenModal(const std::function<void(QWidget *)> &action, const char *className = nullptr)
    {
        ::whenModal(action, className);
    }
    // Makes `w` the active window (as a click on it does) and waits until it is.
    static void activate(QWidget *w);
    // Waits (spinning the event loop) until `condition` holds or `ms` pass.
    static bool waitFor(const std::function<bool()> &condition, int ms = 5000);
    // Saves a picture of `w` when KOVAL_SCREENSHOTS names a folder.
    static void grab(QWidget *w, const QString &name);

private:
    std::unique_ptr<TestDatabase> m_db;
    TF_PropriedadeRural *m_browse = nullptr;
};

// Finds a control of `form` by object name, failing the test run when it is missing.
template <class C> C *control(QObject *form, const char *name)
{
    C *c = form->findChild<C *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}
