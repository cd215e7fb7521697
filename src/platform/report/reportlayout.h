#pragma once

#include "platform/report/pagemodel.h"
#include "platform/report/reportdata.h"
#include "platform/report/reportdefinition.h"

#include <QDateTime>
#include <functional>

namespace report {

struct LayoutOptions
{
    QDateTime printTime = QDateTime::currentDateTime();
    // Called now and then with the rows done and their total; returning false cancels the
    // layout, which then throws Abort.
    std::function<bool(int done, int total)> progress;
};

// Receives the pages of a layout as they are finished, so a long report can be written
// without holding every page (a report that prints the page count is held until the end).
class PageSink
{
public:
    virtual ~PageSink() = default;
    // `model` holds the page setup, styles and images known so far; its pages are empty.
    virtual void addPage(const PageModel &model, Page &&page) = 0;
};

// Lays the report out over the rows of `data` (nullptr: no rows).
PageModel layoutReport(const ReportDefinition &definition, ReportData *data,
                       const LayoutOptions &options = {});
// The same, page by page into `sink`; returns the number of pages.
int layoutReport(const ReportDefinition &definition, ReportData *data, const LayoutOptions &options,
                 PageSink &sink);

} // namespace report
