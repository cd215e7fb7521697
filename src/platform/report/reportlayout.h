#pragma once

#include "platform/report/pagemodel.h"
#include "platform/report/reportdata.h"
#include "platform/report/reportdefinition.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace report {

struct LayoutOptions
{
    QDateTime printTime = QDateTime::currentDateTime();
    // Called now and then with the rows done and their total; returning false cancels the
    // layout, which then throws Abort.
    std::function<bool(int done, int total)> progress;
};

// Receives the pages of a layout as they are finished, so a report of any length is written
// without holding its pages.
class PageSink
{
public:
    virtual ~PageSink() = default;
    // `model` holds the page setup, styles and images; its pages are empty.
    virtual void addPage(const PageModel &model, Page &&page) = 0;
};

using Progress = std::function<bool(int done, int total)>;

// Lays the report out over the rows of `data` (nullptr: no rows), every page held (tests and
// small reports).
PageModel layoutReport(const ReportDefinition &definition, ReportData *data,
                       const LayoutOptions &options = {});
// The same, page by page into `sink`; returns the number of pages. A report that prints the
// page count has its pages counted first, by a pass that places the bands without their texts.
int layoutReport(const ReportDefinition &definition, ReportData *data, const LayoutOptions &options,
                 PageSink &sink);

// A report laid out once to count its pages, noting about once a page where the layout can
// start again; a page asked for is laid out again from the nearest note before it. Holding a
// report of any length so costs a few bytes a page, and any page comes back in the time of
// laying out one or two. The definition is copied; the rows must stay as they are.
class PagedReport
{
public:
    PagedReport(const ReportDefinition &definition, std::shared_ptr<ReportData> data,
                const LayoutOptions &options = {});
    ~PagedReport();
    PagedReport(const PagedReport &) = delete;
    PagedReport &operator=(const PagedReport &) = delete;

    // The counting pass, once (the options' progress may cancel it: Abort).
    void paginate();
    int pageCount() const;
    // The page setup, title, styles and images; no pages.
    const PageModel &meta() const;
    // Page `index` (0-based) laid out again.
    Page page(int index);
    // Pages `first` to `last` (0-based, inclusive) into `sink`, laid out once; `progress`
    // (pages done, their total) may cancel, which throws Abort.
    void write(int first, int last, PageSink &sink, const Progress &progress = {});
    // Every page held (tests and small reports).
    PageModel model();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace report
