#include "platform/report/reportpainter.h"

#include "platform/error.h"
#include "platform/report/reportfont_p.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {
namespace {

using detail::DotsPerMm;

QPageLayout pageLayoutOf(const PageModel &model)
{
    const QPageSize size(model.page.paper, QPageSize::Millimeter);
    return QPageLayout(size,
                       model.page.orientation == PageSetup::Orientation::Landscape
                           ? QPageLayout::Landscape
                           : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

const QFont &PagePainter::font(const PageModel &model, int style)
{
    while (int(m_fonts.size()) <= style)
        m_fonts.push_back(detail::fontFor(model.styles.value(int(m_fonts.size()))));
    return m_fonts[style];
}

void PagePainter::paint(QPainter &painter, const PageModel &model, const Page &page,
                        qreal pixelsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal scale = pixelsPerMm / DotsPerMm;
    painter.scale(scale, scale);
    int currentStyle = -1;
    QColor currentColor;
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text: {
            if (item.text.isEmpty())
                break;
            if (item.style != currentStyle) {
                currentStyle = item.style;
                painter.setFont(font(model, currentStyle));
                const QColor color = model.styles.value(currentStyle).color;
                if (color != currentColor) {
                    currentColor = color;
                    painter.setPen(color);
                }
            }
            painter.drawText(item.origin * DotsPerMm, item.text);
            break;
        }
        case PageItem::Kind::Line:
        case PageItem::Kind::Rect: {
            QPen pen(item.lineColor.isValid() ? item.lineColor : QColor(Qt::black));
            pen.setWidthF(item.lineWidth * DotsPerMm);
            pen.setStyle(item.lineWidth > 0 ? item.penStyle : Qt::NoPen);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            const QRectF r(item.rect.topLeft() * DotsPerMm, item.rect.size() * DotsPerMm);
            if (item.kind == PageItem::Kind::Line) {
                painter.drawLine(r.topLeft(), r.bottomRight());
            } else {
                painter.setBrush(item.fillColor.isValid() ? QBrush(item.fillColor) : QBrush());
                painter.drawRect(r);
                painter.setBrush(QBrush());
            }
            currentColor = QColor(); // the pen changed
            currentStyle = -1;
            break;
        }
        case PageItem::Kind::Image:
            if (item.image >= 0 && item.image < model.images.size())
                painter.drawImage(
                    QRectF(item.rect.topLeft() * DotsPerMm, item.rect.size() * DotsPerMm),
                    model.images.at(item.image));
            break;
        }
    }
    painter.restore();
}

PdfSink::PdfSink(QIODevice *device) : m_device(device) {}

PdfSink::~PdfSink()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void PdfSink::addPage(const PageModel &model, Page &&page)
{
    if (!m_writer) {
        m_writer = std::make_unique<QPdfWriter>(m_device);
        m_writer->setResolution(int(detail::DotsPerInch));
        m_writer->setPageLayout(pageLayoutOf(model));
        m_writer->setTitle(model.title);
        m_writer->setCreator(QStringLiteral("KOVAL - Sistemas Corporativos"));
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get()))
            throw Error(QStringLiteral("Não foi possível gerar o documento PDF."));
    } else {
        m_writer->newPage();
    }
    m_pagePainter.paint(*m_painter, model, page, DotsPerMm);
    ++m_pages;
}

bool PdfSink::finish()
{
    if (!m_painter)
        return false;
    return m_painter->end();
}

void writePdf(const PageModel &model, QIODevice *device, const Progress &progress)
{
    PdfSink sink(device);
    const int total = model.pageCount();
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total))
            throw Abort();
        Page copy = model.pages.at(i);
        sink.addPage(model, std::move(copy));
    }
    if (!sink.finish())
        throw Error(QStringLiteral("Não foi possível gravar o documento PDF."));
    if (progress)
        progress(total, total);
}

void writePdf(PagedReport &report, QIODevice *device, const Progress &progress)
{
    PdfSink sink(device);
    report.write(0, report.pageCount() - 1, sink, progress);
    if (!sink.finish())
        throw Error(QStringLiteral("Não foi possível gravar o documento PDF."));
}

PrinterSink::PrinterSink(QPrinter *printer) : m_printer(printer) {}

PrinterSink::~PrinterSink()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void PrinterSink::addPage(const PageModel &model, Page &&page)
{
    if (!m_started) {
        m_started = true;
        m_printer->setFullPage(true);
        m_printer->setPageLayout(pageLayoutOf(model));
        if (!model.title.isEmpty())
            m_printer->setDocName(model.title);
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_printer))
            throw Error(QStringLiteral("Não foi possível iniciar a impressão."));
    } else {
        m_printer->newPage();
    }
    m_pagePainter.paint(*m_painter, model, page, m_printer->resolution() / 25.4);
}

bool PrinterSink::finish()
{
    return !m_painter || m_painter->end();
}

void PrinterSink::abort()
{
    if (m_painter && m_painter->isActive())
        m_printer->abort();
}

void printPages(PagedReport &report, QPrinter *printer, int from, int to, const Progress &progress)
{
    const int first = qMax(1, from);
    const int last = to <= 0 ? report.pageCount() : qMin(to, report.pageCount());
    PrinterSink sink(printer);
    try {
        report.write(first - 1, last - 1, sink, progress);
    } catch (...) {
        sink.abort();
        throw;
    }
    sink.finish();
}

} // namespace report
