#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>

class TDataModule_Library;

// The module-wide objects that live from load to exit, and the steps behind the three
// exported functions.
namespace Module {

// Window factories, filled in by the units that build those windows; a missing one leaves its
// reference empty.
struct Factories
{
    std::function<QWidget *()> pesquisaGlobal;
    std::function<QWidget *()> pesquisaGlobal2;
    std::function<QWidget *()> pesquisaGlobal5;
    std::function<QWidget *()> pesquisaGlobal5Report;
    // Creates the rural property browse form (owned by the application object).
    std::function<QWidget *()> propriedadeRural;
};
Factories &factories();

// Load step: creates the module-wide objects (idempotent).
void load();
bool isLoaded();
// The three exports' bodies. `hostConnection` names the host's open Qt connection.
void dbSync(const QString &hostConnection);
void exFPropriedadeRural(unsigned int flag);
void libExit();

// True when the two clocks are at most 0.125 day apart.
bool clocksAgree(const QDateTime &server, const QDateTime &local);

} // namespace Module

extern QPointer<QWidget> F_PesquisaGlobal;
extern QPointer<QWidget> F_PesquisaGlobal2;
extern QPointer<QWidget> F_PesquisaGlobal5;
extern QPointer<QWidget> F_PesquisaGlobal5Report;
extern QPointer<QWidget> F_Erro;
extern QPointer<QWidget> F_PropriedadeRural;
