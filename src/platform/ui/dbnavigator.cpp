#include "platform/ui/dbnavigator.h"

#include "platform/app/dialogs.h"
#include "platform/app/guard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace {

// A plus or a minus drawn in the palette's text colour, crisp at any scale.
QIcon signIcon(const QWidget *w, bool plus)
{
    QIcon icon;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = w->palette().color(
            mode == QIcon::Normal ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
        if (plus)
            p.drawLine(QPointF(8, 3.5), QPointF(8, 12.5));
        p.end();
        icon.addPixmap(pm, mode);
    }
    return icon;
}

} // namespace

DbNavigator::DbNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const auto button = [this, layout](const char *name, bool plus) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(signIcon(this, plus));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        b->setFixedSize(26, 24);
        layout->addWidget(b);
        return b;
    };
    m_insert = button("nbInsert", true);
    m_delete = button("nbDelete", false);
    retranslate();
    onSignal(m_insert, &QToolButton::clicked, this, &DbNavigator::insertRecord);
    onSignal(m_delete, &QToolButton::clicked, this, &DbNavigator::deleteRecord);
    updateButtons();
}

void DbNavigator::retranslate()
{
    m_insert->setToolTip(tr("Inserir registro"));
    m_delete->setToolTip(tr("Excluir registro"));
}

void DbNavigator::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

DbNavigator::~DbNavigator()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
}

void DbNavigator::setDataSource(DataSource *source)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        const auto again = [this] { updateButtons(); };
        m_connections << connect(source, &DataSource::dataSetChanged, this, again)
                      << connect(source, &DataSource::stateChanged, this, again)
                      << connect(source, &DataSource::recordChanged, this, again);
    }
    updateButtons();
}

void DbNavigator::insertRecord()
{
    if (Query *q = m_source ? m_source->dataSet() : nullptr)
        q->append();
}

void DbNavigator::deleteRecord()
{
    Query *q = m_source ? m_source->dataSet() : nullptr;
    if (!q || !q->isActive() || (q->isEmpty() && !q->isEditing()))
        return;
    if (m_confirmDelete &&
        Dialogs::confirm(tr("Excluir o registro?"),
                         QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    q->deleteRecord();
}

void DbNavigator::updateButtons()
{
    Query *q = m_source ? m_source->dataSet() : nullptr;
    const bool active = q && q->isActive();
    m_insert->setEnabled(active);
    m_delete->setEnabled(active && (!q->isEmpty() || q->isEditing()));
}
