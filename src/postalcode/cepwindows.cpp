#include "postalcode/cepwindows.h"

#include "postalcode/cepservices.h"
#include "postalcode/tf_cep.h"

#include <QPointer>

namespace {

// TF_CEP as the detail form's lookup: the window keeps its own Dados, which the caller reads
// and the lookups fill.
class WebCepLookup : public CepLookup
{
public:
    explicit WebCepLookup(QWidget *owner) : m_form(new TF_CEP(owner)) {}
    // The owner may have freed the window already, with its other children.
    ~WebCepLookup() override { delete m_form.data(); }
    int Consulta(const QString &pCEP) override { return m_form->Consulta(pCEP); }
    int Pesquisa() override { return m_form->Pesquisa(); }
    TDadosCEP &Dados() override { return m_form->Dados; }

private:
    QPointer<TF_CEP> m_form;
};

} // namespace

std::unique_ptr<CepLookup> makeWebCepLookup(QWidget *owner)
{
    return std::make_unique<WebCepLookup>(owner);
}
