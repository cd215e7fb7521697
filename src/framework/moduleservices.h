#pragma once

#include "framework/browseservices.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>

class CepLookup;                                // postalcode/cepservices.h
class CepReport;                                // postalcode/cepreport.h
class QDialog;
class QWidget;
class TF_ProcessarContabilizacaoInconsistencia; // errors/inconsistencia.h

// The one rule for a part of the module that is not there (an empty service slot, a report
// form without its report): an Error whose text names what is missing.
[[noreturn]] void missingService(const QString &what);

// One replaceable service: a factory that makes a new object for each use, owned by the
// caller (`owner` is the window that asked, or nullptr for an object of the application).
template<class T>
class ServiceSlot
{
public:
    using Factory = std::function<std::unique_ptr<T>(QWidget *owner)>;

    explicit ServiceSlot(const char *what) : m_what(what) {}

    void set(Factory factory) { m_factory = std::move(factory); }
    const Factory &factory() const { return m_factory; }
    QString what() const { return QString::fromUtf8(m_what); }

    // An empty slot, or a factory that made nothing, is a clear error, never a null.
    std::unique_ptr<T> make(QWidget *owner) const
    {
        if (!m_factory)
            missingService(what());
        std::unique_ptr<T> made = m_factory(owner);
        if (!made)
            missingService(what());
        return made;
    }

private:
    const char *m_what;
    Factory m_factory;
};

// The module's replaceable services, all in one place. The module's load step fills every
// slot (lifecycle::fillServices); tests put their own in for a while (ScopedServiceOverride).
struct ModuleServices
{
    ServiceSlot<CriteriaFilterDialog> filter{"O filtro por critérios (TF_FiltroGlobal2)"};
    ServiceSlot<ExpressionFilterDialog> expressionFilter{
        "O filtro por expressão (TF_FiltroGlobal)"};
    ServiceSlot<GridListingReport> listing{"A listagem (TF_Listagem5)"};
    ServiceSlot<GridListingReport> olderListing{"A listagem (TF_Listagem)"};
    ServiceSlot<CepLookup> postalCodeLookup{"A pesquisa de CEP (TF_CEP)"};
    ServiceSlot<QDialog> postalCodeRegister{"O cadastro de CEP (TF_CepCadastro)"};
    ServiceSlot<CepReport> postalCodeReport{"O relatório de CEP (TF_Relatorio_Cep)"};
    // The property report's parameter window, owned by the browse window that shows it.
    ServiceSlot<QWidget> propertyReport{
        "O relatório de propriedades rurais (TF_RPropriedadeRural)"};
    // What the error dialog lists when the online accounting check fails.
    ServiceSlot<TF_ProcessarContabilizacaoInconsistencia> inconsistencies{
        "A lista de inconsistências contábeis (TF_ProcessarContabilizacaoInconsistencia)"};
};

// The registry, held by the module's application object.
ModuleServices &services();

// Puts another factory into a slot for as long as it lives, then gives the slot its former
// one back:
//   ScopedServiceOverride fake(&ModuleServices::filter, makeScriptedFilter);
//   ScopedServiceOverride none(&ModuleServices::propertyReport, nullptr);
template<class Slot>
class ScopedServiceOverride
{
public:
    ScopedServiceOverride(Slot ModuleServices::*slot, typename Slot::Factory factory)
        : m_slot(services().*slot), m_saved(m_slot.factory())
    {
        m_slot.set(std::move(factory));
    }
    ~ScopedServiceOverride() { m_slot.set(std::move(m_saved)); }
    ScopedServiceOverride(const ScopedServiceOverride &) = delete;
    ScopedServiceOverride &operator=(const ScopedServiceOverride &) = delete;

private:
    Slot &m_slot;
    typename Slot::Factory m_saved;
};
