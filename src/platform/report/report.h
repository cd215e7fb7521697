#pragma once

#include "platform/report/reportdata.h"
#include "platform/report/reportdefinition.h"
#include "platform/report/reportlayout.h"

#include <functional>
#include <memory>

class Query;

namespace report {

// A report ready to print: its definition, its rows and the step that fills what changes
// from one printing to the next (the logo, the user).
class Report
{
public:
    Report() = default;
    explicit Report(ReportDefinition definition) : definition(std::move(definition)) {}
    virtual ~Report() = default;

    ReportDefinition definition;
    // Runs before every layout.
    std::function<void(Report &)> beforePrint;

    // The rows: a query (read in full when the report is laid out) or other data.
    void setQuery(Query *query);
    void setData(std::shared_ptr<ReportData> data) { m_data = std::move(data); }
    ReportData *data() const { return m_data.get(); }

    // Every page held (tests and small reports).
    PageModel layout(const LayoutOptions &options = {});
    // Page by page into `sink`.
    int layout(const LayoutOptions &options, PageSink &sink);
    // Counted and ready to give any page (the preview, printing a range of pages).
    std::shared_ptr<PagedReport> paginate(const LayoutOptions &options = {});

private:
    std::shared_ptr<ReportData> m_data;
};

} // namespace report
