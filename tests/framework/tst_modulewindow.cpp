#include "framework/modulewindow.h"
#include "windowtest.h"
#include "platform/app/guard.h"
#include "platform/error.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// A window that notes which of its handlers ran, with what, and answers as the test says.
class NotingWindow : public ModuleWindow
{
public:
    NotingWindow()
    {
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("edit"));
        layout->addWidget(edit);
        setInitialControl(edit);
        resize(240, 80);
    }

    QLineEdit *edit;
    QStringList ran;
    bool canClose = true;
    CloseAction action = CloseAction::Hide;
    QString failIn; // the handler that throws

protected:
    void FormShow(QObject *Sender) override { note(QStringLiteral("FormShow"), Sender); }
    void FormActivate(QObject *Sender) override { note(QStringLiteral("FormActivate"), Sender); }
    void FormCloseQuery(QObject *Sender, bool &CanClose) override
    {
        note(QStringLiteral("FormCloseQuery %1").arg(CanClose), Sender);
        CanClose = canClose;
    }
    void FormClose(QObject *Sender, CloseAction &Action) override
    {
        note(QStringLiteral("FormClose %1").arg(Action == CloseAction::Hide ? "Hide" : "None"),
             Sender);
        Action = action;
    }
    void FormKeyPress(QObject *Sender, QChar &Key) override
    {
        const QString key = Key == u'\r'     ? QStringLiteral("Enter")
                            : Key == u'\x1b' ? QStringLiteral("Esc")
                                             : QString(Key);
        note(QStringLiteral("FormKeyPress ") + key, Sender);
        if (Key == u'#')
            Key = QChar(); // swallowed before the control sees it
    }

private:
    void note(const QString &what, QObject *Sender)
    {
        // Activation comes when the window system gets to it; only its order is checked.
        if (what != QLatin1String("FormActivate") || !ran.contains(what))
            ran << what;
        QCOMPARE(Sender, this);
        if (what.startsWith(failIn) && !failIn.isEmpty())
            throw Error(QStringLiteral("falhou: ") + what);
    }
};

} // namespace

// The window base: which handler runs on each event of a window, in what order, and what
// their answers and failures do to it.
class tst_ModuleWindow : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void showThenActivate();
    void showHandlerDetached();
    void failedShowClosesAgain();
    void closing_data();
    void closing();
    void keys_data();
    void keys();

private:
    void initTest() override;
    void cleanupTest() override;
    std::unique_ptr<NotingWindow> m_w;
    QStringList m_routed;
};

void tst_ModuleWindow::initTest()
{
    m_routed.clear();
    setExceptionRouter([this](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &x) {
            m_routed << QString::fromUtf8(x.what());
        }
    });
    m_w = std::make_unique<NotingWindow>();
}

void tst_ModuleWindow::cleanupTest()
{
    m_w.reset();
    setExceptionRouter(nullptr);
    QCOMPARE(dialogs().texts(), QStringList());
}

void tst_ModuleWindow::showThenActivate()
{
    m_w->show();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    QCOMPARE(m_w->ran, (QStringList{"FormShow", "FormActivate"}));
    QCOMPARE(QApplication::focusWidget(), m_w->edit);
    // Hidden and shown again: the show handler runs again.
    m_w->hide();
    m_w->ran.clear();
    m_w->show();
    QCOMPARE(m_w->ran.value(0), QStringLiteral("FormShow"));
    QVERIFY(m_routed.isEmpty());
}

void tst_ModuleWindow::showHandlerDetached()
{
    QStringList replaced;
    m_w->OnShow = nullptr;
    m_w->show();
    QVERIFY(!m_w->ran.contains("FormShow"));
    m_w->hide();
    m_w->OnShow = [&](QObject *Sender) { replaced << Sender->objectName(); };
    m_w->setObjectName(QStringLiteral("F_Teste"));
    m_w->show();
    QVERIFY(!m_w->ran.contains("FormShow"));
    QCOMPARE(replaced, QStringList{"F_Teste"});
}

void tst_ModuleWindow::failedShowClosesAgain()
{
    m_w->failIn = QStringLiteral("FormShow");
    m_w->show();
    QCOMPARE(m_routed, QStringList{"falhou: FormShow"});
    // Closed once the show has finished, the usual way.
    QTRY_VERIFY(!m_w->isVisible());
    m_w->ran.removeAll(QStringLiteral("FormActivate")); // whether it came first is no matter
    QCOMPARE(m_w->ran, (QStringList{"FormShow", "FormCloseQuery 1", "FormClose Hide"}));
}

void tst_ModuleWindow::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("canClose");
    QTest::addColumn<bool>("keep"); // FormClose answers CloseAction::None
    QTest::addColumn<QString>("failIn");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<bool>("closed");

    const QStringList both{"FormCloseQuery 1", "FormClose Hide"};
    const QStringList query{"FormCloseQuery 1"};
    for (const char *how : {"close", "reject", "accept", "done"})
        QTest::newRow(how) << how << true << false << QString() << both << true;
    QTest::newRow("query says no: FormClose not asked")
        << "close" << false << false << QString() << query << false;
    QTest::newRow("FormClose keeps it") << "reject" << true << true << QString() << both << false;
    QTest::newRow("query fails") << "close" << true << false << "FormCloseQuery" << query << false;
    QTest::newRow("FormClose fails") << "accept" << true << false << "FormClose " << both << false;
}

void tst_ModuleWindow::closing()
{
    QFETCH(QString, how);
    QFETCH(bool, canClose);
    QFETCH(bool, keep);
    QFETCH(QString, failIn);
    QFETCH(QStringList, ran);
    QFETCH(bool, closed);

    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    m_w->ran.clear();
    m_w->canClose = canClose;
    m_w->action = keep ? CloseAction::None : CloseAction::Hide;
    m_w->failIn = failIn;
    if (how == "close")
        m_w->close();
    else if (how == "reject")
        m_w->reject();
    else if (how == "accept")
        m_w->accept();
    else
        m_w->done(5);
    QCOMPARE(m_w->ran, ran);
    QCOMPARE(m_w->isVisible(), !closed);
    QCOMPARE(m_routed.size(), failIn.isEmpty() ? 0 : 1);
    if (closed && how == "done")
        QCOMPARE(m_w->result(), 5);

    // Kept open, it closes once its handlers agree.
    if (!closed) {
        m_w->canClose = true;
        m_w->action = CloseAction::Hide;
        m_w->failIn.clear();
        m_w->close();
        QVERIFY(!m_w->isVisible());
    }
}

void tst_ModuleWindow::keys_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QString>("text");

    // With preview the window sees each typed character first and may swallow it.
    QTest::newRow("preview") << true << "a#b"
                             << QStringList{"FormKeyPress a", "FormKeyPress #", "FormKeyPress b"}
                             << "ab";
    // Without it, only the keys the focused control leaves to the window.
    QTest::newRow("no preview") << false << "a#b" << QStringList() << "a#b";
}

void tst_ModuleWindow::keys()
{
    QFETCH(bool, preview);
    QFETCH(QString, typed);
    QFETCH(QStringList, ran);
    QFETCH(QString, text);

    m_w->setKeyPreview(preview);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    m_w->ran.clear();
    QTest::keyClicks(m_w->edit, typed);
    QCOMPARE(m_w->ran, ran);
    QCOMPARE(m_w->edit->text(), text);

    // Enter arrives as '\r'; the line edit leaves both keys to the window, and Esc alone
    // never closes it.
    m_w->ran.clear();
    QTest::keyClick(m_w->edit, Qt::Key_Return);
    QTest::keyClick(m_w->edit, Qt::Key_Escape);
    QCOMPARE(m_w->ran, (QStringList{"FormKeyPress Enter", "FormKeyPress Esc"}));
    QVERIFY(m_w->isVisible());
}

QTEST_MAIN(tst_ModuleWindow)
#include "tst_modulewindow.moc"
