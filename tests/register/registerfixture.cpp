/*
 * Builds the environment a register test runs in, and drives the browse and detail windows with
 * key events and clicks. setUp comes first, because the other steps use the connection and the
 * global data module it creates; tearDown takes them down again, windows before the database.
 * onDetailPage chains the helpers: locate brings the browse window to a property, drive opens the
 * detail window modally and runs the test's code in it, and what is left open is closed. The
 * browse window stays in m_browse and is reused within a test, so its state carries over from one
 * call to the next.
 */
#include "registerfixture.h"

#include "widgettest.h"

#include "framework/moduleservices.h"
#include "framework/pesquisaglobal5.h"
#include "host/module.h"
#include "platform/app/application.h"
#include "platform/app/settings.h"
#include "platform/error.h"
#include "framework/speedbutton.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"
#include "register/propriedaderuraltables.h"
#include "session/ui_routines.h"
#include "session/datamodule.h"

#include <QDialog>
#include <QDir>
#include <QTabWidget>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>

void RegisterFixture::setUp(const QString &user)
{
    // The helpers type numbers in this locale, such as "1,5" with its decimal comma in
    // fillNewProperty.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_db = std::make_unique<TestDatabase>();
    m_db->connect(user, user);
    // A global that halfReadList and SessionKiller also reach through, so it must be attached
    // before either is used.
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(user);
    DataModule_Library->SetEmpresa(1);
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    lifecycle::fillServices();
    modulesettings::setOverride(QStringLiteral("insce/library"),
                                qEnvironmentVariable("KOVAL_LIB_DIR") + QStringLiteral("/libinsce.so"));
}

void RegisterFixture::tearDown()
{
    // The window goes before the data module and the database under it. Without a browse window
    // the pointer is null and the delete does nothing; the reset lets the next locate open a new
    // one.
    delete m_browse;
    m_browse = nullptr;
    delete F_PesquisaGlobal5.data();
    services() = ModuleServices();
    modulesettings::setOverride(QStringLiteral("insce/library"), {});
    delete DataModule_Library;
    DataModule_Library = nullptr;
    m_db.reset();
}

// One insert crosses the property `like` with a number series: a count of 3 gives keys 100001 to
// 100003, named "FAZENDA LOTE 1" to "FAZENDA LOTE 3". When no property has the key `like`, nothing
// is added. A second call on the same database starts from the same keys again.
void RegisterFixture::addProperties(int count, int like)
{
    sql(QStringLiteral(
            "insert into koval_pec.propriedade_rural (id_propriedade_rural, id_entidade, "
            "descricao, inscricao_produtor) select 100000 + g, id_entidade, "
            "'FAZENDA LOTE ' || g, inscricao_produtor from koval_pec.propriedade_rural, "
            "generate_series(1, %1) g where id_propriedade_rural = %2")
            .arg(count)
            .arg(like));
}

RegisterFixture::HalfReadList RegisterFixture::halfReadList(int more)
{
    addProperties(more, 1);
    HalfReadList half;
    // Counted after the insert, so the total holds the demo rows as well as the added ones.
    half.total = count(QStringLiteral("select count(*) from koval_pec.propriedade_rural"));
    half.list = std::make_unique<Query>(nullptr, DataModule_Library->Database1);
    half.list->setSql(propertytables::propertyList());
    half.list->paramByName("ENTIDADE").setAsNumber(0);
    half.list->open();
    // Past the first screen: the list's own statement is then being read from the server.
    half.list->fetchMore(half.list->fetchBatch());
    half.read = half.list->loadedRowCount();
    return half;
}

TF_PropriedadeRural *RegisterFixture::openBrowse()
{
    m_browse = new TF_PropriedadeRural;
    m_browse->show();
    activate(m_browse);
    return m_browse;
}

// Select all and Delete empty the edit first, so an empty `text` clears it. Focus stays in the
// edit: what the window does on leaving the field needs a tab() afterwards.
void RegisterFixture::type(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    keys(edit, text);
}

void RegisterFixture::fillNewProperty(TF_PropriedadeRuralDetalhe *d, const QString &name,
                                      const QString &registration)
{
    // The page is shown first because an edit on a hidden page cannot take the keyboard focus.
    d->PageControl1->setCurrentWidget(d->TabSheet1);
    type(d->DBEdit2, name);
    type(d->DBEdit6, QStringLiteral("68501000"));
    tab();
    type(d->DBEdit8, QStringLiteral("zona rural"));
    type(d->DBEdit1, registration);
    type(d->DBEdit4, QStringLiteral("1,5"));
    tab();
}

void RegisterFixture::addDistance(TF_PropriedadeRuralDetalhe *d, const QString &company,
                                  const QString &asphalt, const QString &dirt)
{
    d->PageControl1->setCurrentWidget(d->TabSheet9);
    d->SpeedButton5->click();
    // A failed check leaves only this function: the test is marked as failed, but the caller goes
    // on.
    QCOMPARE(d->Q_Propriedade_Rural_Distancia->state(), DataSetState::Insert);
    typeCell(d->DBGrid2, 0, company);
    typeCell(d->DBGrid2, 2, asphalt);
    typeCell(d->DBGrid2, 3, dirt);
    d->DBGrid2->setSelectedColumn(0); // leaving the column fills the name and the total
}

void RegisterFixture::typeCell(DbGrid *grid, int column, const QString &text)
{
    grid->setFocus(Qt::OtherFocusReason);
    grid->setSelectedColumn(column);
    if (text.isEmpty())
        return;
    // The first key goes to the grid and opens the cell's editor, which then has the focus and
    // takes the rest: for "12", the grid gets "1" and the editor "2".
    QTest::keyClick(grid, text.at(0).toLatin1());
    QWidget *editor = QApplication::focusWidget();
    keys(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return); // the editor hands its text to the cell
    QTest::qWait(10);
}

void RegisterFixture::keys(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        // In "Matrícula" the "í" takes the second branch and the other letters the first, since
        // keyClick with a char handles ASCII only.
        if (c.unicode() < 128)
            QTest::keyClick(target, char(c.unicode()));
        else // a key of a Brazilian keyboard: the character itself
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void RegisterFixture::tab()
{
    if (QWidget *w = QApplication::focusWidget())
        QTest::keyClick(w, Qt::Key_Tab);
    // Lets events queued by leaving the field run before the next step.
    QTest::qWait(10);
}

void RegisterFixture::activate(QWidget *w)
{
    // The window system says so first; the application's own record follows.
    const auto active = [w] { return QApplication::activeWindow() == w; };
    if (QTest::qWaitForWindowActive(w, 2000) && waitFor(active, 2000))
        return;
    // Reached when either wait of up to 2 seconds fails. The window is asked to become active and
    // gets the default 5 seconds more; after that there is only a warning, and the test goes on.
    w->activateWindow();
    if (!waitFor(active))
        qWarning("window %s not active", qPrintable(w->objectName()));
}

bool RegisterFixture::waitFor(const std::function<bool()> &condition, int ms)
{
    return QTest::qWaitFor(condition, ms);
}

void RegisterFixture::grab(QWidget *w, const QString &name)
{
    snap(w, name);
}

TF_PropriedadeRuralDetalhe *RegisterFixture::detail() const
{
    return m_browse ? m_browse->F_PropriedadeRuralDetalhe.data() : nullptr;
}

TF_PropriedadeRural *RegisterFixture::locate(const QString &code, int key)
{
    TF_PropriedadeRural *w = m_browse ? m_browse : openBrowse();
    activate(w);
    type(w->Edit1, code);
    tab();
    // A key of 0 skips the search. A missing key fails the test but still returns the window, so
    // the caller's next steps run on whatever row is current.
    if (key && !w->MainTable->locate("ID_PROPRIEDADE_RURAL", key))
        QTest::qFail(qPrintable(QStringLiteral("no property %1 for rancher %2").arg(key).arg(code)),
                     __FILE__, __LINE__);
    return w;
}

void RegisterFixture::drive(const std::function<void()> &open, const std::function<void()> &inside)
{
    bool ran = false;
    // Registered before open(), which does not return until the modal window has closed.
    whenModal(
        [&](QWidget *w) {
            activate(w);
            inside();
            ran = true;
            if (w->isVisible()) {
                QTest::qFail("the window was left open", __FILE__, __LINE__);
                // The qualified call bypasses any override of done() in the window's class, so the
                // window cannot refuse to close.
                static_cast<QDialog *>(w)->QDialog::done(0);
            }
        },
        "TF_PropriedadeRuralDetalhe");
    open();
    // Catches an `open` that returned without the detail window ever appearing.
    QVERIFY(ran);
}

void RegisterFixture::onDetailPage(const QString &code, int key, DetailPage page,
                                   const std::function<void()> &inside)
{
    TF_PropriedadeRural *w = locate(code, key);
    drive([w, key] { (key ? w->B_Altera : w->B_Novo)->click(); },
          [&] {
              TF_PropriedadeRuralDetalhe *d = detail();
              if (page)
                  d->PageControl1->setCurrentWidget(d->*page);
              inside();
              // Also reached when a check in `inside` fails, since that returns from the lambda
              // only.
              if (d->isVisible()) {
                  // Closing asks only when the property has a change to lose.
                  Query *row = m_browse->MainTable;
                  if (row->updatesPending() || RegistroAlterado(row))
                      dialogs().expect(QMessageBox::No);
                  d->B_Sair->click();
              }
          });
}
