#include "platform/report/report.h"

namespace report {

void Report::setQuery(Query *query)
{
    m_data = query ? std::make_shared<QueryReportData>(query) : nullptr;
}

PageModel Report::layout(const LayoutOptions &options)
{
    if (beforePrint)
        beforePrint(*this);
    return layoutReport(definition, m_data.get(), options);
}

int Report::layout(const LayoutOptions &options, PageSink &sink)
{
    if (beforePrint)
        beforePrint(*this);
    return layoutReport(definition, m_data.get(), options, sink);
}

std::shared_ptr<PagedReport> Report::paginate(const LayoutOptions &options)
{
    if (beforePrint)
        beforePrint(*this);
    auto paged = std::make_shared<PagedReport>(definition, m_data, options);
    paged->paginate();
    return paged;
}

} // namespace report
