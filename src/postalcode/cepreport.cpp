#include "postalcode/cepreport.h"

#include "platform/error.h"

namespace CepReports {
namespace {

Factory &factory()
{
    static Factory f;
    return f;
}

} // namespace

void setFactory(Factory f)
{
    factory() = std::move(f);
}

std::unique_ptr<CepReport> create(QWidget *owner)
{
    if (!factory())
        throw Error(QStringLiteral("O relatório de CEP não está disponível neste módulo."));
    std::unique_ptr<CepReport> report = factory()(owner);
    if (!report)
        throw Error(QStringLiteral("O relatório de CEP não pôde ser criado."));
    return report;
}

} // namespace CepReports
