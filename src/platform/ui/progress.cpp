#include "platform/ui/progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProgressDialog>

namespace {
int s_showDelay = 400;
}

void ProgressFeedback::setShowDelay(int milliseconds)
{
    s_showDelay = qMax(0, milliseconds);
}

ProgressFeedback::ProgressFeedback(const QString &label, QWidget *parent)
    : m_label(label), m_parent(parent)
{
    m_started.start();
    m_lastEvents.start();
}

ProgressFeedback::~ProgressFeedback() = default;

void ProgressFeedback::setLabel(const QString &label)
{
    m_label = label;
    if (m_dialog)
        m_dialog->setLabelText(label);
}

bool ProgressFeedback::update(int done, int total)
{
    if (m_canceled)
        return false;
    if (!m_dialog && m_started.elapsed() >= s_showDelay && done < total) {
        m_dialog = std::make_unique<QProgressDialog>(
            m_label, QCoreApplication::translate("ProgressFeedback", "Cancelar"), 0,
            qMax(total, 1), m_parent);
        m_dialog->setObjectName(QStringLiteral("ProgressDialog"));
        m_dialog->setWindowTitle(QCoreApplication::translate("ProgressFeedback", "Aguarde"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumWidth(360);
        m_dialog->show();
    }
    // Between steps the window paints and the Cancel button is heard (a modal dialog's
    // setValue() lets the events through).
    if (m_dialog && (m_lastEvents.elapsed() >= 40 || done >= total)) {
        m_lastEvents.restart();
        if (m_dialog->maximum() != qMax(total, 1))
            m_dialog->setMaximum(qMax(total, 1));
        m_dialog->setValue(qMin(done, total));
        QApplication::processEvents();
    }
    if (m_dialog && m_dialog->wasCanceled())
        m_canceled = true;
    return !m_canceled;
}
