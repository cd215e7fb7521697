#pragma once

#include "platform/report/pagemodel.h"
#include "platform/report/reportpainter.h"

#include <QAbstractScrollArea>
#include <memory>

// Shows the pages of a laid-out report one at a time, at a chosen zoom; scrolling past the
// top or the bottom of a page is the caller's to decide (the preview turns the page). Only the
// page shown is held: another is laid out again when it is shown.
class ReportViewer : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percent };

    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    void setDocument(std::shared_ptr<report::PagedReport> document);
    report::PagedReport *document() const { return m_document.get(); }

    int pageCount() const;
    int currentPage() const { return m_page; } // 1-based; 0 without pages
    void gotoPage(int page);                   // clamped
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(m_page - 1); }
    void nextPage() { gotoPage(m_page + 1); }
    void lastPage() { gotoPage(pageCount()); }

    ZoomMode zoomMode() const { return m_zoomMode; }
    int zoomPercent() const { return m_percent; }
    void setZoom(ZoomMode mode, int percent = 100);
    // Screen pixels per millimetre at the current zoom.
    qreal pixelsPerMm() const;

    // Vertical scrolling within the page, by the scroll bar's single step.
    int scrollStep() const;
    void scrollBySteps(int steps);
    bool atTop() const;
    bool atBottom() const;
    void scrollToTop();
    void scrollToBottom();

    QString status() const { return m_status; }
    void setStatus(const QString &status);

    // The current page as the screen shows it.
    QImage renderPage(int page, qreal pixelsPerMm) const;

Q_SIGNALS:
    void pageChanged(int page);
    void statusChanged(const QString &status);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QSize pageSizePixels() const;
    QSizeF paperSize() const;
    void updateScrollBars();
    QString pageStatus() const;
    // Page `page` (1-based), laid out again unless it is the one shown.
    const report::Page &pageAt(int page) const;

    std::shared_ptr<report::PagedReport> m_document;
    mutable report::PagePainter m_painter;
    mutable report::Page m_shown;
    mutable int m_shownPage = 0;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_percent = 100;
    QString m_status;
};
