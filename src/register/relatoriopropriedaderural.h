#pragma once

#include "platform/report/report.h"

#include <QStringList>
#include <memory>

class Database;
class Query;

// The property report: the statement q_PropriedadeRural over a range of rancher codes and
// its three layouts, one group per rancher.
namespace propertyreport {

enum Nivel {
    DadosGerais = 1,               // one line per property; ranchers follow one another
    DadosGeraisComplementares = 2, // blocks per property; every rancher on a new page
    TodasInformacoes = 3,          // the blocks and the production system
};

// The statement, with the parameters PECUARISTA_INICIAL and PECUARISTA_FINAL (rancher codes;
// 0 lifts that limit). Rows are ordered by rancher and property, so each rancher's
// properties come together.
QStringList sql();

QString titulo(Nivel nivel);
report::ReportDefinition layout(Nivel nivel);

} // namespace propertyreport

// The query and the three reports, as the report window holds them. Before each printing a
// report gets the user in its footer; the company's logo is read the first time each report
// prints.
class RelatoriosPropriedadeRural
{
public:
    explicit RelatoriosPropriedadeRural(Database *database);
    ~RelatoriosPropriedadeRural();

    Query *q_PropriedadeRural() const { return m_query.get(); }
    // Closes and opens the query for the range of codes.
    void abrir(double pecuaristaInicial, double pecuaristaFinal);
    report::Report &relatorio(propertyreport::Nivel nivel);

private:
    std::unique_ptr<Query> m_query;
    report::Report m_reports[3];
    bool m_logoLoaded[3] = {false, false, false};
};
