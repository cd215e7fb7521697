#include "platform/ui/dbctrlgrid.h"

#include "platform/app/guard.h"
#include "platform/ui/dbcontrols.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

namespace {

QColor panelColor(const QPalette &palette)
{
    // The current row stands out a little, like a selected line that can still be read.
    QColor c = palette.color(QPalette::Highlight);
    c.setAlpha(56);
    return c;
}

} // namespace

DbCtrlGrid::DbCtrlGrid(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::ClickFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel"));
    m_panel->installEventFilter(this);
    m_panel->setAutoFillBackground(true);
    m_panel->setBackgroundRole(QPalette::Window); // not the grid's Base
    QPalette p = m_panel->palette();
    QColor base = p.color(QPalette::Base);
    const QColor tint = panelColor(p);
    const qreal a = tint.alphaF();
    base.setRgbF(base.redF() * (1 - a) + tint.redF() * a,
                 base.greenF() * (1 - a) + tint.greenF() * a,
                 base.blueF() * (1 - a) + tint.blueF() * a);
    p.setColor(QPalette::Window, base);
    m_panel->setPalette(p);

    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("ScrollBar"));
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &DbCtrlGrid::scrolled);
    relayout();
}

DbCtrlGrid::~DbCtrlGrid()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
}

void DbCtrlGrid::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        const auto again = [this] { relayout(); };
        m_connections << connect(source, &DataSource::dataSetChanged, this,
                                 [this] {
                                     // Every row is drawn from memory.
                                     if (Query *q = query(); q && q->isActive())
                                         guarded([q] { q->fetchAll(); });
                                     relayout();
                                 })
                      << connect(source, &DataSource::recordChanged, this, again)
                      << connect(source, &DataSource::stateChanged, this, again);
        if (Query *q = source->dataSet()) {
            m_connections << connect(q, &Query::rowInserted, this, again)
                          << connect(q, &Query::rowRemoved, this, again)
                          << connect(q, &Query::rowChanged, this, [this] { update(); })
                          << connect(q, &Query::rowsFetched, this, again);
        }
    }
    relayout();
}

void DbCtrlGrid::setRowCount(int rows)
{
    m_rowCount = qMax(1, rows);
    updateGeometry();
    relayout();
}

void DbCtrlGrid::setPanelHeight(int height)
{
    m_panelHeight = qMax(8, height);
    updateGeometry();
    relayout();
}

int DbCtrlGrid::rowTotal() const
{
    const Query *q = query();
    return q && q->isActive() ? q->loadedRowCount() : 0;
}

int DbCtrlGrid::panelRow() const
{
    const Query *q = query();
    if (!q || !q->isActive())
        return -1;
    return qMax(0, q->currentRow());
}

QRect DbCtrlGrid::rowRect(int row) const
{
    const QRect area = contentsRect();
    const int width = area.width() - (m_scrollBar->isVisible() ? m_scrollBar->width() : 0);
    return QRect(area.left(), area.top() + (row - m_top) * m_panelHeight, width, m_panelHeight);
}

int DbCtrlGrid::rowAt(const QPoint &pos) const
{
    const QRect area = contentsRect();
    if (!area.contains(pos))
        return -1;
    const int row = m_top + (pos.y() - area.top()) / m_panelHeight;
    return row < rowTotal() && row < m_top + m_rowCount ? row : -1;
}

QSize DbCtrlGrid::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const int width = m_panel->sizeHint().width() + m_scrollBar->sizeHint().width();
    return QSize(width + frame, m_rowCount * m_panelHeight + frame);
}

QSize DbCtrlGrid::minimumSizeHint() const
{
    const int frame = 2 * frameWidth();
    const int width = m_panel->minimumSizeHint().width() + m_scrollBar->sizeHint().width();
    return QSize(width + frame, m_rowCount * m_panelHeight + frame);
}

void DbCtrlGrid::relayout()
{
    if (m_relayouting)
        return;
    const QScopedValueRollback guard(m_relayouting, true);
    const int total = rowTotal();
    const int row = panelRow();
    // The current row stays in view.
    if (row >= 0) {
        if (row < m_top)
            m_top = row;
        else if (row >= m_top + m_rowCount)
            m_top = row - m_rowCount + 1;
    }
    m_top = qBound(0, m_top, qMax(0, total - m_rowCount));

    const QRect area = contentsRect();
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setVisible(total > m_rowCount);
    m_scrollBar->setGeometry(area.right() - barWidth + 1, area.top(), barWidth, area.height());
    {
        const QSignalBlocker block(m_scrollBar);
        m_scrollBar->setRange(0, qMax(0, total - m_rowCount));
        m_scrollBar->setPageStep(m_rowCount);
        m_scrollBar->setValue(m_top);
    }
    if (row >= 0) {
        m_panel->setGeometry(rowRect(row));
        m_panel->show();
    } else {
        m_panel->hide();
    }
    update();
}

void DbCtrlGrid::scrolled(int top)
{
    m_top = top;
    // The current row follows the scroll bar into view, as the row under the panel.
    const int row = panelRow();
    if (row >= 0 && rowTotal() > 0) {
        if (row < m_top)
            moveTo(m_top);
        else if (row >= m_top + m_rowCount)
            moveTo(m_top + m_rowCount - 1);
    }
    relayout();
}

bool DbCtrlGrid::moveTo(int row)
{
    Query *q = query();
    if (!q || !q->isActive() || row < 0 || row >= rowTotal())
        return false;
    return guarded([q, row] { q->setCurrentRow(row); });
}

void DbCtrlGrid::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    relayout();
}

void DbCtrlGrid::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || row < 0 || row == panelRow()) {
        QFrame::mousePressEvent(event);
        return;
    }
    if (!moveTo(row))
        return;
    // The click lands in the control drawn under it, now a live one.
    const QPoint inPanel = m_panel->mapFrom(this, event->position().toPoint());
    if (QWidget *w = m_panel->childAt(inPanel)) {
        while (w->parentWidget() != m_panel && w->parentWidget())
            w = w->parentWidget();
        if (w->focusPolicy() & Qt::ClickFocus)
            w->setFocus(Qt::MouseFocusReason);
    }
}

void DbCtrlGrid::wheelEvent(QWheelEvent *event)
{
    if (rowTotal() > m_rowCount)
        QApplication::sendEvent(m_scrollBar, event);
    else
        QFrame::wheelEvent(event);
}

void DbCtrlGrid::keyPressEvent(QKeyEvent *event)
{
    const int row = panelRow();
    if (event->key() == Qt::Key_Up && row > 0)
        moveTo(row - 1);
    else if (event->key() == Qt::Key_Down && row + 1 < rowTotal())
        moveTo(row + 1);
    else
        QFrame::keyPressEvent(event);
}

bool DbCtrlGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Up and Down mean nothing to a one-line edit; in the grid they move a row.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int row = panelRow();
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up && row > 0) {
                moveTo(row - 1);
                return true;
            }
            if (key->key() == Qt::Key_Down && row + 1 < rowTotal()) {
                moveTo(row + 1);
                return true;
            }
        }
    }
    // A control is known by its class once it is polished, not yet when it is added.
    if (watched == m_panel && event->type() == QEvent::ChildPolished)
        watchControls();
    return QFrame::eventFilter(watched, event);
}

void DbCtrlGrid::watchControls()
{
    for (QLineEdit *e : m_panel->findChildren<QLineEdit *>())
        e->installEventFilter(this);
}

void DbCtrlGrid::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    const int total = rowTotal();
    const int current = panelRow();
    for (int row = m_top; row < total && row < m_top + m_rowCount; ++row) {
        if (row != current)
            paintRow(painter, row);
    }
    // A line under each row, as between the panels of the classic control grid.
    painter.setPen(palette().color(QPalette::Mid));
    for (int row = m_top; row < qMax(total, current + 1) && row < m_top + m_rowCount; ++row) {
        const QRect r = rowRect(row);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

void DbCtrlGrid::paintRow(QPainter &painter, int row)
{
    const Query *q = query();
    const QRect rect = rowRect(row);
    QStyle *st = style();
    for (QObject *child : m_panel->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isHidden())
            continue;
        const QRect g = w->geometry().translated(rect.topLeft());
        QString text;
        if (auto *control = dynamic_cast<DbControl *>(w)) {
            if (const Field *f = control->field())
                text = f->displayTextOf(q->valueAt(row, f->index()));
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
        }
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            QStyleOptionComboBox o;
            o.initFrom(combo);
            o.rect = g;
            o.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
            o.currentText = text;
            o.editable = false;
            o.frame = combo->hasFrame();
            st->drawComplexControl(QStyle::CC_ComboBox, &o, &painter, combo);
            st->drawControl(QStyle::CE_ComboBoxLabel, &o, &painter, combo);
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            QStyleOptionFrame o;
            o.initFrom(edit);
            o.palette = palette(); // the live edit's colours belong to the current row
            o.rect = g;
            o.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
            o.state |= QStyle::State_Sunken;
            o.lineWidth = st->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, edit);
            o.midLineWidth = 0;
            st->drawPrimitive(QStyle::PE_PanelLineEdit, &o, &painter, edit);
            const QRect textRect =
                st->subElementRect(QStyle::SE_LineEditContents, &o, edit).adjusted(2, 0, -2, 0);
            painter.setPen(palette().color(
                edit->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
            painter.setFont(edit->font());
            painter.drawText(
                textRect, int(edit->alignment()),
                edit->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        } else if (!text.isEmpty()) {
            painter.setPen(w->palette().color(QPalette::WindowText));
            painter.setFont(w->font());
            painter.drawText(g, Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
}
