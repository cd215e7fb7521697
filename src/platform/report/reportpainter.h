#pragma once

#include "platform/report/pagemodel.h"
#include "platform/report/reportlayout.h"

#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;
class QPdfWriter;
class QPrinter;

namespace report {

// Paints pages of a model on any painter.
class PagePainter
{
public:
    PagePainter() = default;

    // Paints page `index` with (0, 0) at the paper's top left corner, at `pixelsPerMm` device
    // pixels per millimetre.
    void paint(QPainter &painter, const PageModel &model, const Page &page, qreal pixelsPerMm);

private:
    const QFont &font(const PageModel &model, int style);
    std::vector<QFont> m_fonts;
};

// Writes the pages of a layout into a PDF document as they are finished.
class PdfSink : public PageSink
{
public:
    // The device must stay open until finish().
    explicit PdfSink(QIODevice *device);
    ~PdfSink() override;
    void addPage(const PageModel &model, Page &&page) override;
    // Ends the document; false when the device failed.
    bool finish();
    int pages() const { return m_pages; }

private:
    QIODevice *m_device;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    PagePainter m_pagePainter;
    int m_pages = 0;
};

// Paints pages on a printer set up by the caller as they are finished; the printer's page
// layout is set from the first page's model.
class PrinterSink : public PageSink
{
public:
    explicit PrinterSink(QPrinter *printer);
    ~PrinterSink() override;
    void addPage(const PageModel &model, Page &&page) override;
    bool finish();
    // Drops the job (a cancelled printing).
    void abort();

private:
    QPrinter *m_printer;
    std::unique_ptr<QPainter> m_painter;
    PagePainter m_pagePainter;
    bool m_started = false;
};

// Writes a whole model as a PDF document; `progress` (pages done, total) may cancel, which
// throws Abort.
void writePdf(const PageModel &model, QIODevice *device, const Progress &progress = {});
void writePdf(PagedReport &report, QIODevice *device, const Progress &progress = {});

// Prints pages `from` to `to` (1-based, inclusive; 0 for all) on a printer set up by the
// caller, laying each out as it goes; the printer's page layout is set from the report.
void printPages(PagedReport &report, QPrinter *printer, int from = 0, int to = 0,
                const Progress &progress = {});

} // namespace report
