#include "platform/report/report.h"

#include <QScopeGuard>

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
    // The rows are read as the pages are written. The stream begins before the step that
    // reads the database (the logo, the user), which would otherwise make the query read every
    // row first.
    const bool streamed = m_data && m_data->stream();
    const auto ended = qScopeGuard([&] {
        if (streamed)
            m_data->endStream();
    });
    if (beforePrint)
        beforePrint(*this);
    return layoutReport(definition, m_data.get(), options, sink);
}

std::shared_ptr<PagedReport> Report::paginate(const LayoutOptions &options)
{
    // Pages laid out again in any order read their rows back from where the source keeps them;
    // they are taken before the step that reads the database, as for a stream.
    if (m_data)
        m_data->keep();
    if (beforePrint)
        beforePrint(*this);
    auto paged = std::make_shared<PagedReport>(definition, m_data, options);
    paged->paginate();
    return paged;
}

} // namespace report
