#include "platform/report/reportviewer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
constexpr int Gap = 16; // pixels of desk around the page
}

ReportViewer::ReportViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(true);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x86, 0x8c));
    viewport()->setPalette(p);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    setFocusPolicy(Qt::StrongFocus);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setDocument(std::shared_ptr<report::PagedReport> document)
{
    m_document = std::move(document);
    m_painter = report::PagePainter();
    m_shown = report::Page();
    m_shownPage = 0;
    m_page = pageCount() > 0 ? 1 : 0;
    updateScrollBars();
    scrollToTop();
    viewport()->update();
    Q_EMIT pageChanged(m_page);
    setStatus(pageStatus());
}

int ReportViewer::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

QSizeF ReportViewer::paperSize() const
{
    return m_document ? m_document->meta().page.pageSize() : QSizeF(210, 297);
}

const report::Page &ReportViewer::pageAt(int page) const
{
    if (page != m_shownPage) {
        m_shown = m_document->page(page - 1);
        m_shownPage = page;
    }
    return m_shown;
}

QString ReportViewer::pageStatus() const
{
    if (pageCount() == 0)
        return QString();
    return QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount());
}

void ReportViewer::gotoPage(int page)
{
    if (pageCount() == 0)
        return;
    page = qBound(1, page, pageCount());
    if (page == m_page)
        return;
    m_page = page;
    viewport()->update();
    Q_EMIT pageChanged(m_page);
    setStatus(pageStatus());
}

void ReportViewer::setZoom(ZoomMode mode, int percent)
{
    m_zoomMode = mode;
    m_percent = qBound(5, percent, 800);
    updateScrollBars();
    viewport()->update();
}

qreal ReportViewer::pixelsPerMm() const
{
    const QSizeF paper = paperSize();
    const qreal natural = logicalDpiX() / 25.4;
    const QSize area = viewport()->size();
    const qreal fitWidth = qMax<qreal>(1, area.width() - 2 * Gap) / paper.width();
    switch (m_zoomMode) {
    case ZoomMode::PageWidth:
        return qMax<qreal>(fitWidth, 0.2);
    case ZoomMode::WholePage:
        return qMax<qreal>(qMin(fitWidth, qMax<qreal>(1, area.height() - 2 * Gap) / paper.height()),
                           0.2);
    case ZoomMode::Percent:
        break;
    }
    return natural * m_percent / 100.0;
}

QSize ReportViewer::pageSizePixels() const
{
    const QSizeF paper = paperSize();
    const qreal s = pixelsPerMm();
    return QSize(qRound(paper.width() * s), qRound(paper.height() * s));
}

void ReportViewer::updateScrollBars()
{
    const QSize page = pageSizePixels() + QSize(2 * Gap, 2 * Gap);
    const QSize area = viewport()->size();
    verticalScrollBar()->setRange(0, qMax(0, page.height() - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    horizontalScrollBar()->setRange(0, qMax(0, page.width() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
}

int ReportViewer::scrollStep() const
{
    return verticalScrollBar()->singleStep();
}

void ReportViewer::scrollBySteps(int steps)
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() + steps * bar->singleStep());
}

bool ReportViewer::atTop() const
{
    return verticalScrollBar()->value() <= verticalScrollBar()->minimum();
}

bool ReportViewer::atBottom() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void ReportViewer::scrollToTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void ReportViewer::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ReportViewer::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged(status);
}

QImage ReportViewer::renderPage(int page, qreal pixelsPerMm) const
{
    if (!m_document || page < 1 || page > pageCount())
        return {};
    const QSizeF paper = paperSize();
    QImage image(QSize(qCeil(paper.width() * pixelsPerMm), qCeil(paper.height() * pixelsPerMm)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    m_painter.paint(p, m_document->meta(), pageAt(page), pixelsPerMm);
    return image;
}

void ReportViewer::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    if (!m_document || m_page < 1)
        return;
    const QSize page = pageSizePixels();
    const QSize area = viewport()->size();
    int x = Gap - horizontalScrollBar()->value();
    if (page.width() + 2 * Gap < area.width())
        x = (area.width() - page.width()) / 2;
    const int y = Gap - verticalScrollBar()->value();
    const QRect paper(QPoint(x, y), page);
    p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 70));
    p.fillRect(paper, Qt::white);
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.drawRect(paper.adjusted(0, 0, -1, -1));
    p.translate(paper.topLeft());
    p.setClipRect(QRect(QPoint(0, 0), page));
    m_painter.paint(p, m_document->meta(), pageAt(m_page), pixelsPerMm());
}

void ReportViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportViewer::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // The wheel goes on to the next or the previous page at the page's ends.
    if (delta < 0 && atBottom() && m_page < pageCount()) {
        nextPage();
        scrollToTop();
        event->accept();
        return;
    }
    if (delta > 0 && atTop() && m_page > 1) {
        priorPage();
        scrollToBottom();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}
