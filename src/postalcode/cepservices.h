#pragma once

#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

// The outcome of a postal-code lookup: filled by the web-service lookup (TF_CEP) or by a
// caller's lookup in the local tables.
struct TDadosCEP
{
    double IDCidade = 0;     // ID_CIDADE in KOVAL_FIN.CIDADE
    QString CodigoMunicipio; // IBGE municipality code
    QString CEP;             // five digits, "-", three digits
    QString Endereco;
    QString UF;
    QString Municipio;
    QString Bairro;
};

// What a caller needs of the web-service postal-code lookup window (TF_CEP).
class CepLookup
{
public:
    virtual ~CepLookup() = default;
    // 0 found (Dados filled), -1 not found, any other value a failure of the service.
    virtual int Consulta(const QString &pCEP) = 0;
    // The search window: -2 when the user gives up, else what Consulta gave for the pick.
    virtual int Pesquisa() = 0;
    // The outcome of the last lookup.
    virtual TDadosCEP &Dados() = 0;
};

// Where the postal-code windows are linked in. The module's load step registers them
// (Module::load); a caller creates one for its own use and frees it afterwards.
//
//   CepServices::setLookupFactory([](QWidget *o) { return std::make_unique<TF_CEP>(o); });
//   CepServices::setCadastroFactory([](QWidget *o) { return std::make_unique<TF_CepCadastro>(o); });
namespace CepServices {

using LookupFactory = std::function<std::unique_ptr<CepLookup>(QWidget *owner)>;
using CadastroFactory = std::function<std::unique_ptr<QDialog>(QWidget *owner)>;

void setLookupFactory(LookupFactory factory);
void setCadastroFactory(CadastroFactory factory);

// A lookup that always has a Dados record: the registered window, or, while none is
// registered, a stand-in whose Consulta and Pesquisa refuse with Error(notInstalled()).
std::unique_ptr<CepLookup> createLookup(QWidget *owner);
// The postal-code register (TF_CepCadastro); throws Error(notInstalled()) when none is
// registered.
std::unique_ptr<QDialog> createCadastro(QWidget *owner);
bool hasLookup();
bool hasCadastro();
QString notInstalled();

} // namespace CepServices
