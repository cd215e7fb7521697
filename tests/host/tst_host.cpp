/*
 * Drives the module the way a host application does. Before each test a database connection named
 * host is opened and the module loaded; afterwards the module is unloaded and leftover windows are
 * closed. Tests write rows into the session table, let dbSync take them over and, where needed,
 * open the register, checking results through globals such as DataModule_Library and
 * F_PropriedadeRural. A test that unloads the module part-way loads it again before it ends. The
 * last test makes the same kind of calls through the symbols exported by the built shared library.
 */
#include "errors/inconsistencia.h"
#include "windowtest.h"
#include "framework/filtroglobal.h"
#include "framework/filtroglobal2.h"
#include "framework/listagem.h"
#include "framework/moduleservices.h"
#include "host/module.h"
#include "platform/app/application.h"
#include "platform/app/dialogs.h"
#include "platform/app/settings.h"
#include "platform/db/displayformat.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "postalcode/cepservices.h"
#include "postalcode/relatoriocep.h"
#include "postalcode/tf_cep.h"
#include "postalcode/tf_cepcadastro.h"
#include "register/rpropriedaderural.h"
#include "session/datamodule.h"
#include "scripteddialogs.h"
#include "testdatabase.h"

#include <QDialog>
#include <QLibrary>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <type_traits>
#include <typeinfo>

// Load, DBSync, opening the register and exit, in a host session.
class tst_Host : public WindowTest
{
    Q_OBJECT
public:
    tst_Host() : WindowTest(OwnDatabase::PerTest) { leaveErrorsToTheModule(); }

private Q_SLOTS:
    void loadLeavesTheHostLocale();
    void loadFillsEveryService_data();
    void loadFillsEveryService();
    void emptyServiceNamesWhatIsMissing_data();
    void emptyServiceNamesWhatIsMissing();
    void clocks_data();
    void clocks();
    void dbSyncTakesOverParameters_data();
    void dbSyncTakesOverParameters();
    void dbSyncWithoutParameters();
    void openModalWithClockCheck_data();
    void openModalWithClockCheck();
    void flagWithLowByteClearOpensNonModal();
    void libExitFreesModuleObjects();
    void withoutDbSyncConnectsByItself();
    void sharedLibraryExportsAndRuns();

private:
    void initCase() override;
    void initTest() override;
    void cleanupTest() override;
    void writeSession(const QList<QPair<QString, QString>> &rows);
    void shiftServerClock(const QString &interval);
};

void tst_Host::initCase()
{
    // The server's clock is shifted through the session's time zone against UTC.
    qputenv("TZ", "UTC");
    // qputenv only changes the environment; tzset makes the C library read it. With the local
    // clock in UTC, an offset given to shiftServerClock is the whole gap between the two clocks.
    tzset();
}

void tst_Host::initTest()
{
    // dbSync is given this connection's name, and writeSession and shiftServerClock work on it
    // too, so the module and these helpers share one database session.
    db().connect(QStringLiteral("host"));
    lifecycle::load();
}

void tst_Host::cleanupTest()
{
    lifecycle::libExit();
    // A check that fails returns from the test early, so a window may still be open here.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
}

void tst_Host::writeSession(const QList<QPair<QString, QString>> &rows)
{
    // The table ends up with exactly the given rows, so an empty list stands for a host that
    // passed no parameters. n_value numbers the rows from 1 in list order.
    QSqlQuery(QSqlDatabase::database("host")).exec("delete from koval.koval_session");
    int n = 1;
    for (const auto &[name, value] : rows) {
        QSqlQuery q(QSqlDatabase::database("host"));
        q.prepare("insert into koval.koval_session (name, c_value, n_value) values (?, ?, ?)");
        q.addBindValue(name);
        q.addBindValue(value);
        q.addBindValue(n++);
        QVERIFY(q.exec());
    }
}

void tst_Host::shiftServerClock(const QString &interval)
{
    // The offset holds for this connection only, and the module sees it because it works on the
    // same one. "+02:59" puts the server's local time 2 hours 59 minutes ahead of UTC.
    QSqlQuery q(QSqlDatabase::database("host"));
    QVERIFY(q.exec(QStringLiteral("SET TIME ZONE INTERVAL '%1' HOUR TO MINUTE").arg(interval)));
}

void tst_Host::loadLeavesTheHostLocale()
{
    lifecycle::libExit(); // loaded again below, in a host with its own locale
    const QLocale before;
    // The default locale belongs to the whole process, so it is put back even when a check returns
    // early.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    const QLocale host(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(host);
    lifecycle::load();
    QCOMPARE(QLocale(), host);
    // The module still shows and reads numbers and dates its own way.
    QCOMPARE(fmt::formatFloat("##,###,##0.00", 1234.5), QStringLiteral("1.234,50"));
    QCOMPARE(fmt::dateText(QDate(2026, 2, 14)), QStringLiteral("14/02/2026"));
    Database db;
    db.attach(QStringLiteral("host"));
    Query q(nullptr, &db);
    q.setSql(QStringLiteral("select 1.5 valor from dual"));
    q.open();
    q.edit();
    // The dot groups thousands and the comma marks decimals, so this is 1234.56; under the host's
    // US locale the two signs have the opposite roles. The display text leaves the grouping out.
    q.field(0)->setAsString(QStringLiteral("1.234,56"));
    QCOMPARE(q.field(0)->asFloat(), 1234.56);
    QCOMPARE(q.field(0)->displayText(), QStringLiteral("1234,56"));
    q.cancel();
}

namespace {

QString typeName(const std::type_info &type)
{
    int status = 0;
    // __cxa_demangle allocates the name with malloc, so it is released with free. On failure the
    // raw type name is used and name is null, which free accepts.
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString out = QString::fromLatin1(status == 0 ? name : type.name());
    std::free(name);
    return out;
}

// What a slot of the module's services makes for `owner`: the class of the object, or of the
// window it put into `owner` when the object is a stand-between (the postal-code lookup).
template<class T>
QString madeBy(ServiceSlot<T> ModuleServices::*slot, QWidget *owner)
{
    const std::unique_ptr<T> made = (services().*slot).make(owner);
    if constexpr (std::is_same_v<T, CepLookup>) {
        // The window counts as the lookup's own only if both use the very same Dados object.
        // Otherwise the class of the lookup itself is returned, and a stand-between then fails the
        // row that expects TF_CEP.
        auto *window = owner->findChild<TF_CEP *>();
        return window && &made->Dados() == &window->Dados ? typeName(typeid(*window))
                                                         : typeName(typeid(*made));
    }
    // typeid of the dereferenced pointer gives the class actually made, not the service type T the
    // slot is declared with.
    return typeName(typeid(*made));
}

// Each slot as a test row: what it makes, its name, and the error of a make while it is empty
// or makes nothing (through a scoped override, which gives the slot back afterwards).
struct SlotProbe
{
    std::function<QString(QWidget *)> make;
    std::function<QString()> what;
    std::function<QString(QWidget *, bool makesNothing)> broken;
};

// The lambdas hide T behind std::function, so slots of different service types fit in one table.
// They hold just the slot's member pointer and ask services() on each call, so a probe stays
// usable after the module is unloaded and loaded again.
template<class T>
SlotProbe probe(ServiceSlot<T> ModuleServices::*slot)
{
    using Factory = typename ServiceSlot<T>::Factory;
    return {[slot](QWidget *owner) { return madeBy(slot, owner); },
            [slot] { return (services().*slot).what(); },
            [slot](QWidget *owner, bool makesNothing) {
                // An empty Factory stands for a slot that was never filled; the other one runs but
                // returns a null pointer. Both must end in the same error.
                const ScopedServiceOverride broken(
                    slot, makesNothing ? Factory([](QWidget *) { return std::unique_ptr<T>(); })
                                       : Factory());
                try {
                    madeBy(slot, owner);
                } catch (const Error &e) {
                    return errorMessage(e);
                }
                return QString();
            }};
}

const QHash<QString, SlotProbe> &slotProbes()
{
    static const QHash<QString, SlotProbe> all{
        {"filter", probe(&ModuleServices::filter)},
        {"expressionFilter", probe(&ModuleServices::expressionFilter)},
        {"listing", probe(&ModuleServices::listing)},
        {"olderListing", probe(&ModuleServices::olderListing)},
        {"postalCodeLookup", probe(&ModuleServices::postalCodeLookup)},
        {"postalCodeRegister", probe(&ModuleServices::postalCodeRegister)},
        {"postalCodeReport", probe(&ModuleServices::postalCodeReport)},
        {"propertyReport", probe(&ModuleServices::propertyReport)},
        {"inconsistencies", probe(&ModuleServices::inconsistencies)},
    };
    return all;
}

} // namespace

// Once loaded, every slot makes the module's own window or report, real, on the session.
void tst_Host::loadFillsEveryService_data()
{
    QTest::addColumn<QString>("made");
    QTest::newRow("filter") << "TF_FiltroGlobal2";
    QTest::newRow("expressionFilter") << "TF_FiltroGlobal";
    QTest::newRow("listing") << "TF_Listagem5";
    QTest::newRow("olderListing") << "TF_Listagem";
    QTest::newRow("postalCodeLookup") << "TF_CEP";
    QTest::newRow("postalCodeRegister") << "TF_CepCadastro";
    QTest::newRow("postalCodeReport") << "TF_Relatorio_Cep";
    QTest::newRow("propertyReport") << "TF_RPropriedadeRural";
    QTest::newRow("inconsistencies") << "TF_ProcessarContabilizacaoInconsistencia";
}

void tst_Host::loadFillsEveryService()
{
    QFETCH(QString, made);
    QCOMPARE(slotProbes().size(), 9); // a new slot gets a row here
    writeSession({});
    lifecycle::dbSync(QStringLiteral("host"));
    // A fresh owner for each row, so madeBy can only find a window that this row's make put there.
    QWidget owner;
    QCOMPARE(slotProbes().value(QString::fromLatin1(QTest::currentDataTag())).make(&owner), made);
    // Unloading empties the registry; loading fills it again.
    lifecycle::libExit();
    QVERIFY_THROWS_EXCEPTION(Error, slotProbes()
                                        .value(QString::fromLatin1(QTest::currentDataTag()))
                                        .make(&owner));
    lifecycle::load();
}

void tst_Host::emptyServiceNamesWhatIsMissing_data()
{
    QTest::addColumn<QString>("slot");
    for (auto it = slotProbes().cbegin(); it != slotProbes().cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

void tst_Host::emptyServiceNamesWhatIsMissing()
{
    QFETCH(QString, slot);
    const SlotProbe &p = slotProbes().value(slot);
    writeSession({});
    lifecycle::dbSync(QStringLiteral("host"));
    QWidget owner;
    const QString expected = p.what() + QStringLiteral(" não está disponível.");
    QVERIFY2(p.what().contains(u'('), qPrintable(p.what())); // names the window too
    QCOMPARE(p.broken(&owner, false), expected);
    QCOMPARE(p.broken(&owner, true), expected);
    p.make(&owner); // given back
}

void tst_Host::clocks_data()
{
    QTest::addColumn<int>("serverAheadSecs");
    QTest::addColumn<bool>("agree");
    QTest::newRow("same") << 0 << true;
    QTest::newRow("2h59 ahead") << (2 * 3600 + 59 * 60) << true;
    // 0.125 day is 3 hours, or 10800 seconds, and the limit itself still agrees. One second more,
    // 10801, does not. The limit applies in both directions.
    QTest::newRow("exactly 0.125 day ahead") << 3 * 3600 << true;
    QTest::newRow("exactly 0.125 day behind") << -3 * 3600 << true;
    QTest::newRow("3h00m01 ahead") << 3 * 3600 + 1 << false;
    QTest::newRow("3h01 behind") << -(3 * 3600 + 60) << false;
    QTest::newRow("a day behind") << -86400 << false;
}

void tst_Host::clocks()
{
    QFETCH(int, serverAheadSecs);
    QFETCH(bool, agree);
    const QDateTime local(QDate(2026, 12, 15), QTime(12, 0));
    QCOMPARE(lifecycle::clocksAgree(local.addSecs(serverAheadSecs), local), agree);
}

void tst_Host::dbSyncTakesOverParameters_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("active");
    QTest::newRow("english") << "3" << 3;
    QTest::newRow("spanish") << "2" << 2;
    // Text that is not a number gives language 1; a number is taken as it is, even one like 7.
    QTest::newRow("not a number") << "x" << 1;
    QTest::newRow("other number passed on") << "7" << 7;
}

void tst_Host::dbSyncTakesOverParameters()
{
    QFETCH(QString, language);
    QFETCH(int, active);
    // dbSync strips the "*BDE*" mark and joins name and value, so the second row becomes
    // "LANGUAGE=3" in the english case. The order of the rows is kept.
    writeSession({{"*BDE*SERVER NAME", "srv"}, {"*BDE*LANGUAGE", language}, {"*BDE*USER NAME", "KOVAL"}});
    lifecycle::dbSync(QStringLiteral("host"));
    Database *db = DataModule_Library->Database1;
    QVERIFY(db->isAttached());
    QCOMPARE(db->params(),
             (QStringList{"SERVER NAME=srv", "LANGUAGE=" + language, "USER NAME=KOVAL"}));
    QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), active);
    // dbSync also empties the table, so one call's parameters are not seen by the next.
    QCOMPARE(WindowTest::db().exec("select count(*) from koval.koval_session").toInt(), 0);
}

void tst_Host::dbSyncWithoutParameters()
{
    writeSession({});
    // Set to 3 first, so that the 1 found below must come from dbSync and not from a value that
    // was there before.
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(3);
    lifecycle::dbSync(QStringLiteral("host"));
    QCOMPARE(DataModule_Library->Database1->params(), QStringList());
    QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
    // A second DBSync reads whatever the host wrote since.
    writeSession({{"*BDE*LANGUAGE", "2"}});
    lifecycle::dbSync(QStringLiteral("host"));
    QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 2);
}

void tst_Host::openModalWithClockCheck_data()
{
    QTest::addColumn<QString>("serverOffset");
    QTest::addColumn<uint>("flag");
    QTest::addColumn<bool>("opens");
    QTest::newRow("2h59 ahead") << "+02:59" << 1u << true;
    QTest::newRow("3h01 behind") << "-03:01" << 1u << false;
    // 0x101 has 01 as its low byte, so it acts like flag 1: the clock check runs and the window
    // isn't opened.
    QTest::newRow("3h01 ahead, high bytes ignored") << "+03:01" << 0x101u << false;
}

void tst_Host::openModalWithClockCheck()
{
    QFETCH(QString, serverOffset);
    QFETCH(uint, flag);
    QFETCH(bool, opens);
    writeSession({});
    lifecycle::dbSync(QStringLiteral("host"));
    shiftServerClock(serverOffset);
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    if (!opens)
        dialogs->expectNotice(QStringLiteral("Data/hora do servidor é muito diferente"));
    bool sawModal = false;
    // Watches until the register shows modally: creating its windows lets timers run, so a
    // fixed delay may fire before it is shown.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Whatever window is modal gets closed, since exFPropriedadeRural would otherwise not
        // return; sawModal tells whether it was the register.
        QWidget *m = QApplication::activeModalWidget();
        if (!m)
            return;
        watch.stop();
        sawModal = m == F_PropriedadeRural.data();
        m->close();
    });
    watch.start();
    // Returns once the watcher has closed the window, or after the warning when the clocks differ
    // too much. In that second case the timer is still running and is stopped below.
    lifecycle::exFPropriedadeRural(flag);
    watch.stop();
    QCOMPARE(sawModal, opens);
    QVERIFY(F_PropriedadeRural.isNull()); // freed before returning
    if (opens) {
        QCOMPARE(dialogs->shown().size(), 0);
    } else {
        QCOMPARE(dialogs->texts(),
                 QStringList{"Data/hora do servidor é muito diferente do computador local."});
        QCOMPARE(dialogs->shown().first().kind, Dialogs::Kind::Warning);
        QCOMPARE(dialogs->shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

void tst_Host::flagWithLowByteClearOpensNonModal()
{
    writeSession({});
    lifecycle::dbSync(QStringLiteral("host"));
    // A gap of 14 hours would fail the clock check, so the absence of a warning shows that the
    // check is skipped when the low byte is 0, as in 256 (0x100).
    shiftServerClock("+14:00");
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    lifecycle::exFPropriedadeRural(256);
    QVERIFY(!F_PropriedadeRural.isNull());
    QVERIFY(F_PropriedadeRural->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(dialogs->shown().size(), 0);
    QVERIFY(ModuleApplication::instance()->ownedWindows().contains(F_PropriedadeRural.data()));
    F_PropriedadeRural->close();
}

void tst_Host::libExitFreesModuleObjects()
{
    writeSession({});
    lifecycle::dbSync(QStringLiteral("host"));
    lifecycle::exFPropriedadeRural(0);
    // QPointer turns null when its object is destroyed, so these can be checked after the unload
    // without touching freed memory.
    QPointer<QWidget> form = F_PropriedadeRural;
    form->close();
    QPointer<TDataModule_Library> dm = DataModule_Library;
    // No handler may point at the error dialog once it is being freed.
    bool handlerWhileFreed = true;
    // The flag starts as true, so the test also fails if the dialog is never destroyed and this
    // handler never runs.
    connect(F_Erro.data(), &QObject::destroyed, this, [&] {
        handlerWhileFreed = ModuleApplication::instance()->hasExceptionHandler();
    });
    lifecycle::libExit();
    QVERIFY(!handlerWhileFreed);
    QVERIFY(dm.isNull());
    QVERIFY(DataModule_Library == nullptr);
    QVERIFY(F_Erro.isNull());
    QVERIFY(!ModuleApplication::instance()->hasExceptionHandler());
    // The closed browse form stays with the application object until unload.
    QVERIFY(!form.isNull());
    lifecycle::load(); // for cleanup()
}

void tst_Host::withoutDbSyncConnectsByItself()
{
    // The installation's own settings, as when a host never calls DBSync.
    lifecycle::libExit();
    modulesettings::setOverride("database/server_name", QStringLiteral("%1:%2/%3")
                                                            .arg(TestDatabase::socketDir())
                                                            .arg(TestDatabase::port())
                                                            .arg(db().name()));
    modulesettings::setOverride("database/user_name", "COMPRADOR");
    lifecycle::load();
    // Cleared straight after load so that other tests don't inherit them. The connection made
    // below still logs in as COMPRADOR, so it rests on what was read during load.
    modulesettings::setOverride("database/server_name", {});
    modulesettings::setOverride("database/user_name", {});
    lifecycle::exFPropriedadeRural(0);
    Database *db = DataModule_Library->Database1;
    // After dbSync the module is attached to the host's connection; here it has opened one of its
    // own.
    QVERIFY(db->isConnected());
    QVERIFY(!db->isAttached());
    QCOMPARE(db->scalar("select user from dual").toString(), QStringLiteral("COMPRADOR"));
    QCOMPARE(db->scalar("select koval.pkg_koval.get_empresa from dual").toInt(), 1);
    QVERIFY(!ModuleApplication::instance()->hasExceptionHandler());
    QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
    F_PropriedadeRural->close();
}

void tst_Host::sharedLibraryExportsAndRuns()
{
    QLibrary module(qEnvironmentVariable("KOVAL_LIB_DIR") + "/libpropriedaderural.so");
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    // The symbols are resolved by name and cast to the signatures a host uses; resolve gives null
    // for a missing one, so all three are checked before the first call.
    auto dbSync = reinterpret_cast<void (*)(void *, void *, void *)>(module.resolve("DBSync"));
    auto open = reinterpret_cast<void (*)(void *, unsigned)>(module.resolve("Ex_F_PropriedadeRural"));
    auto libExit = reinterpret_cast<void (*)()>(module.resolve("LibExit"));
    QVERIFY(dbSync && open && libExit);
    QVERIFY(!module.resolve("_ZN6Module4loadEv"));
    writeSession({{"*BDE*LANGUAGE", "1"}});
    dbSync(nullptr, const_cast<char *>("host"), nullptr);
    QCOMPARE(db().exec("select count(*) from koval.koval_session").toInt(), 0);
    // Taken before the call, because the test's own loaded module may already have windows; just
    // the ones added since count.
    const QWidgetList before = QApplication::topLevelWidgets();
    open(nullptr, 0);
    // The library's own copy of the register's browse window, shown without waiting.
    QWidgetList shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!before.contains(w) && w->isVisible())
            shown << w;
    }
    QCOMPARE(shown.size(), 1);
    // The test's own F_PropriedadeRural is a separate variable from the library's, so the window
    // is recognised by object name and title.
    QCOMPARE(shown.first()->objectName(), QStringLiteral("F_PropriedadeRural"));
    QCOMPARE(shown.first()->windowTitle(), QStringLiteral("Propriedades Rurais"));
    // LibExit runs code inside the library, so it must come before unload, which may drop that
    // code from memory.
    libExit();
    module.unload();
}

QTEST_MAIN(tst_Host)
#include "tst_host.moc"
