#pragma once

#include "platform/report/report.h"

#include <QStringList>
#include <memory>

class Database;
class Query;

// The property report: the statement q_PropriedadeRural over a range of rancher codes and
// its three layouts, one group per rancher.
namespace propertyreport {

enum Level {
    GeneralData = 1,                 // one line per property; ranchers follow one another
    GeneralAndComplementaryData = 2, // blocks per property; every rancher on a new page
    AllInformation = 3,              // the blocks and the production system
};

// The statement, with the parameters PECUARISTA_INICIAL and PECUARISTA_FINAL (rancher codes;
// 0 lifts that limit). Rows are ordered by rancher and property, so each rancher's
// properties come together.
QStringList sql();

QString title(Level level);
report::ReportDefinition layout(Level level);

} // namespace propertyreport

// The query and the three reports, as the report window holds them. Before each printing a
// report gets the user in its footer; the company's logo is read the first time each report
// prints.
class PropertyReports
{
public:
    explicit PropertyReports(Database *database);
    ~PropertyReports();

    Query *q_PropriedadeRural() const { return m_query.get(); }
    // Closes and opens the query for the range of codes.
    void open(double pecuaristaInicial, double pecuaristaFinal);
    report::Report &reportFor(propertyreport::Level level);

private:
    std::unique_ptr<Query> m_query;
    report::Report m_reports[3];
    bool m_logoLoaded[3] = {false, false, false};
};
