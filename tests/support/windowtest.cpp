#include "windowtest.h"

#include "platform/app/application.h"
#include "platform/error.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {
WindowTest *s_current = nullptr;

// Hands the boxes to the running test's script for as long as it runs.
class Forward : public Dialogs::Responder
{
public:
    explicit Forward(ScriptedDialogs &to) : m_to(to) {}
    QMessageBox::StandardButton answer(const Dialogs::Shown &box) override
    {
        return m_to.answer(box);
    }

private:
    ScriptedDialogs &m_to;
};
} // namespace

WindowTest::WindowTest(OwnDatabase database) : m_database(database)
{
    s_current = this;
}

WindowTest::~WindowTest()
{
    if (s_current == this)
        s_current = nullptr;
}

WindowTest *WindowTest::current()
{
    return s_current;
}

TestDatabase &WindowTest::db()
{
    if (!m_db)
        qFatal("%s has no database of its own (WindowTest::OwnDatabase)", metaObject()->className());
    return *m_db;
}

void WindowTest::expectError(const QString &text)
{
    m_expectedErrors << text;
}

void WindowTest::clearShown()
{
    m_dialogs.clear();
    m_errors.clear();
}

void WindowTest::routeError(const QString &text)
{
    m_errors << text;
    if (!m_expectedErrors.isEmpty() &&
        (m_expectedErrors.first().isEmpty() || text.contains(m_expectedErrors.first()))) {
        m_expectedErrors.removeFirst();
        return;
    }
    m_problems << QStringLiteral("error \"%1\" reached the handler, nobody expected it").arg(text);
}

// A real box the test does not answer within a while is one nobody expected: it is closed, so
// the test goes on to fail instead of hanging.
void WindowTest::watchRealBoxes()
{
    m_boxWatch = std::make_unique<QTimer>();
    auto since = std::make_shared<QElapsedTimer>();
    auto box = std::make_shared<QPointer<QMessageBox>>();
    m_boxWatch->setInterval(100);
    connect(m_boxWatch.get(), &QTimer::timeout, this, [this, since, box] {
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (shown != *box) {
            *box = shown;
            since->start();
            return;
        }
        if (shown && since->elapsed() > 10000) {
            m_problems << QStringLiteral("message box \"%1\" shown, nobody answered it").arg(shown->text());
            shown->done(QMessageBox::Cancel);
        }
    });
    m_boxWatch->start();
}

// The fixture's steps run only from its own four slots: a test class that declares one of them
// would silently skip them.
void WindowTest::checkSlots() const
{
    const QMetaObject *mo = metaObject();
    for (const char *slot : {"initTestCase()", "cleanupTestCase()", "init()", "cleanup()"}) {
        if (mo->indexOfMethod(slot) >= WindowTest::staticMetaObject.methodCount())
            qFatal("%s declares %s: a window test puts its steps in initCase, cleanupCase, "
                   "initTest or cleanupTest",
                   mo->className(), slot);
    }
}

void WindowTest::initTestCase()
{
    checkSlots();
    if (m_database == OwnDatabase::PerFile)
        m_db = std::make_unique<TestDatabase>();
    initCase();
}

void WindowTest::cleanupTestCase()
{
    checkSlots();
    cleanupCase();
    m_db.reset();
    const QStringList waits = unfinishedWaits();
    if (!waits.isEmpty())
        QTest::qFail(qPrintable(waits.join(u'\n')), __FILE__, __LINE__);
}

void WindowTest::init()
{
    checkSlots();
    m_dialogs.reset();
    m_errors.clear();
    m_expectedErrors.clear();
    m_problems.clear();
    if (m_realBoxes)
        watchRealBoxes();
    else
        Dialogs::setResponder(std::make_unique<Forward>(m_dialogs));
    if (m_database == OwnDatabase::PerTest)
        m_db = std::make_unique<TestDatabase>();
    initTest();
    // After the test's own steps, which may load the module and its error dialog.
    if (m_routeErrors)
        ModuleApplication::instance()->setExceptionHandler(
            [this](const std::exception &e) { routeError(errorMessage(e)); });
}

void WindowTest::cleanup()
{
    checkSlots();
    QStringList problems = unfinishedWaits();
    cleanupTest();
    // Hidden, not closed: a close handler's question would be a box of its own.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            w->hide();
    }
    if (m_routeErrors)
        ModuleApplication::instance()->clearExceptionHandler();
    if (m_realBoxes)
        m_boxWatch.reset();
    else
        Dialogs::setResponder(nullptr);

    problems << m_dialogs.problems() << m_dialogs.pendingAnswers() << m_problems;
    for (const QString &e : std::as_const(m_expectedErrors))
        problems << QStringLiteral("an error%1 was expected and never came")
                        .arg(e.isEmpty() ? QString() : QStringLiteral(" with \"%1\"").arg(e));
    if (QGuiApplication::overrideCursor()) {
        problems << QStringLiteral("the busy cursor was left on");
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    if (m_database == OwnDatabase::PerTest)
        m_db.reset();
    m_dialogs.reset();
    m_expectedErrors.clear();
    m_problems.clear();
    if (!problems.isEmpty())
        QTest::qFail(qPrintable(problems.join(u'\n')), __FILE__, __LINE__);
}
