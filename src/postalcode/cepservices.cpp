#include "postalcode/cepservices.h"

#include "platform/error.h"

#include <QDialog>

namespace {

CepServices::LookupFactory &lookupFactory()
{
    static CepServices::LookupFactory f;
    return f;
}

CepServices::CadastroFactory &cadastroFactory()
{
    static CepServices::CadastroFactory f;
    return f;
}

// Keeps the record of local lookups while no web-service lookup is linked in.
class MissingLookup : public CepLookup
{
public:
    int Consulta(const QString &) override { throw Error(CepServices::notInstalled()); }
    int Pesquisa() override { throw Error(CepServices::notInstalled()); }
    TDadosCEP &Dados() override { return m_dados; }

private:
    TDadosCEP m_dados;
};

} // namespace

namespace CepServices {

void setLookupFactory(LookupFactory factory)
{
    lookupFactory() = std::move(factory);
}

void setCadastroFactory(CadastroFactory factory)
{
    cadastroFactory() = std::move(factory);
}

bool hasLookup()
{
    return bool(lookupFactory());
}

bool hasCadastro()
{
    return bool(cadastroFactory());
}

QString notInstalled()
{
    return QStringLiteral("O serviço de CEP não está instalado neste sistema.");
}

std::unique_ptr<CepLookup> createLookup(QWidget *owner)
{
    if (lookupFactory()) {
        if (std::unique_ptr<CepLookup> lookup = lookupFactory()(owner))
            return lookup;
    }
    return std::make_unique<MissingLookup>();
}

std::unique_ptr<QDialog> createCadastro(QWidget *owner)
{
    if (!cadastroFactory())
        throw Error(notInstalled());
    std::unique_ptr<QDialog> form = cadastroFactory()(owner);
    if (!form)
        throw Error(notInstalled());
    return form;
}

} // namespace CepServices
