#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class TDataModule_Library;
class TF_PesquisaGlobal;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;

// The module-wide objects that live from load to exit, and the steps behind the three
// exported functions.
namespace lifecycle {

// Load step: creates the module-wide objects (idempotent).
void load();
bool isLoaded();
// Fills every slot of the module's services (framework/moduleservices.h) with the module's
// own windows and reports; part of load(). Tests that build the module's windows without
// loading it call it too.
void fillServices();
// The three exports' bodies. `hostConnection` names the host's open Qt connection.
void dbSync(const QString &hostConnection);
void exFPropriedadeRural(unsigned int flag);
void libExit();

// True when the two clocks are at most 0.125 day apart.
bool clocksAgree(const QDateTime &server, const QDateTime &local);

} // namespace lifecycle

// The shared search dialogs (framework/pesquisaglobal*.h), one of each per loaded module;
// F_PesquisaGlobal2 and F_PesquisaGlobal5 are declared with their classes.
extern QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;
extern QPointer<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;
extern QPointer<QWidget> F_Erro;
extern QPointer<QWidget> F_PropriedadeRural;
