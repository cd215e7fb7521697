/*
 * Builds, connects and tears down the objects that the module's entry points share. dbSync and
 * exFPropriedadeRural both begin with load(), so either may be the first call; load() fills the
 * dialog pointers, the service factories and DataModule_Library, which dbSync then works on.
 * s_loaded makes later calls of load() return at once. libExit releases these objects and clears
 * the flag, so a further call loads afresh.
 */
#include "host/module.h"

#include "errors/inconsistencia.h"
#include "errors/tf_erro.h"
#include "framework/filtroglobal.h"
#include "framework/filtroglobal2.h"
#include "framework/listagem.h"
#include "framework/moduleservices.h"
#include "framework/pesquisaglobal.h"
#include "framework/pesquisaglobal2.h"
#include "framework/pesquisaglobal5.h"
#include "framework/pesquisaglobal5report.h"

#include "platform/app/application.h"
#include "platform/app/dialogs.h"
#include "postalcode/cepservices.h"
#include "postalcode/cepwindows.h"
#include "postalcode/relatoriocep.h"
#include "postalcode/tf_cepcadastro.h"
#include "register/propriedaderural.h"
#include "register/rpropriedaderural.h"
#include "register/storedfiles.h"
#include "session/datamodule.h"
#include "session/routines.h"

QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;
QPointer<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;
QPointer<QWidget> F_Erro;
QPointer<QWidget> F_PropriedadeRural;

namespace {

bool s_loaded = false;

// Empties the reference before the object goes.
template <class W> void freeRef(QPointer<W> &ref)
{
    // A destructor that looks at the reference while it runs then finds null. An empty reference
    // is fine too, as deleting null does nothing.
    W *w = ref.data();
    ref = nullptr;
    delete w;
}

} // namespace

namespace lifecycle {

bool isLoaded()
{
    return s_loaded;
}

void load()
{
    if (s_loaded)
        return;
    // Raised before anything is created, so a constructor that calls load() again returns at once
    // instead of building a second set.
    s_loaded = true;
    ModuleApplication *app = ModuleApplication::instance();
    F_PesquisaGlobal = app->create<TF_PesquisaGlobal>();
    F_PesquisaGlobal2 = app->create<TF_PesquisaGlobal2>();
    F_PesquisaGlobal5 = app->create<TF_PesquisaGlobal5>();
    F_PesquisaGlobal5Report = app->create<TF_PesquisaGlobal5Report>();
    F_Erro = app->create<TF_Erro>();
    fillServices();
    // Dates are shown and read as day/month/year by the module's own locale
    // (fmt::moduleLocale); the host's process locale stays as the host set it.
    DataModule_Library = new TDataModule_Library(app);
}

void fillServices()
{
    ModuleServices &s = services();
    // The lambdas build a window only when a caller asks, and hand it over in a unique_ptr, so the
    // caller owns it.
    s.filter.set([](QWidget *owner) { return std::make_unique<TF_FiltroGlobal2>(owner); });
    s.expressionFilter.set([](QWidget *owner) { return std::make_unique<TF_FiltroGlobal>(owner); });
    // The listings belong to the application, whichever window asked.
    s.listing.set([](QWidget *) { return std::make_unique<TF_Listagem5>(); });
    s.olderListing.set([](QWidget *) { return std::make_unique<TF_Listagem>(); });
    s.postalCodeLookup.set(makeWebCepLookup);
    s.postalCodeRegister.set(
        [](QWidget *owner) { return std::make_unique<TF_CepCadastro>(owner); });
    s.postalCodeReport.set([](QWidget *) { return std::make_unique<TF_Relatorio_Cep>(); });
    s.propertyReport.set(
        [](QWidget *owner) { return std::make_unique<TF_RPropriedadeRural>(owner); });
    s.inconsistencies.set([](QWidget *) {
        return std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia>(
            ModuleApplication::instance()->create<TF_ProcessarContabilizacaoInconsistencia>());
    });
}

bool clocksAgree(const QDateTime &server, const QDateTime &local)
{
    const qint64 eighthOfADay = 3 * 60 * 60 * 1000;
    // For a server time of 12:00 the accepted local times run from 09:00 to 15:00, both ends
    // included: at 15:00 neither comparison holds, while one millisecond later the second one
    // gives false.
    if (server.addMSecs(-eighthOfADay) > local)
        return false;
    if (server.addMSecs(eighthOfADay) < local)
        return false;
    return true;
}

void dbSync(const QString &hostConnection)
{
    load();
    ModuleApplication *app = ModuleApplication::instance();
    // The handler keeps a plain pointer to the dialog, which is why libExit() clears the handler
    // before it frees F_Erro.
    if (auto *erro = qobject_cast<TF_Erro *>(F_Erro.data())) {
        app->setExceptionHandler(
            [erro](const std::exception &e) { erro->Translate(erro, e); });
    }
    Database *db = DataModule_Library->Database1;
    db->closeDatasets();
    db->close();
    // This first attachment serves only to read the parameters; they are set while the connection
    // is detached, and the second attachment is the one that stays.
    db->attach(hostConnection);
    const QString params = LeParametrosHost();
    db->detach();
    // Splitting an empty text would give a list with one empty entry, hence the separate case.
    db->setParams(params.isEmpty() ? QStringList() : params.split(u'\n'));
    db->attach(hostConnection);
    bool ok = false;
    int language = db->param(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    // An empty or non-numeric value falls back to language 1.
    if (!ok)
        language = 1;
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
}

void exFPropriedadeRural(unsigned int flag)
{
    load();
    ModuleApplication *app = ModuleApplication::instance();
    auto *form = app->create<TF_PropriedadeRural>();
    F_PropriedadeRural = form;

    const QDateTime server = DataHoraServidor();
    const QDateTime local = QDateTime::currentDateTime();
    // Only the low byte counts: 0x101 opens the form modally, 0x100 leaves it modeless. The modal
    // form is deleted before the return, which also empties the QPointer F_PropriedadeRural; the
    // modeless one outlives the call.
    if ((flag & 0xFFu) != 0) {
        if (!clocksAgree(server, local)) {
            Dialogs::show(Dialogs::Kind::Warning, Dialogs::caption(Dialogs::Kind::Warning),
                          QStringLiteral("Data/hora do servidor é muito diferente do computador "
                                         "local."),
                          QMessageBox::Ok);
        } else {
            form->exec();
        }
        delete form;
        return;
    }
    form->show();
}

void libExit()
{
    freeRef(F_PesquisaGlobal);
    freeRef(F_PesquisaGlobal2);
    freeRef(F_PesquisaGlobal5);
    freeRef(F_PesquisaGlobal5Report);
    storedfiles::removeAll();
    // No handler of the module may point at the error dialog while it goes or after.
    ModuleApplication::instance()->clearExceptionHandler();
    freeRef(F_Erro);
    TDataModule_Library *dm = DataModule_Library;
    DataModule_Library = nullptr;
    delete dm;
    services() = ModuleServices();
    s_loaded = false;
}

} // namespace lifecycle
