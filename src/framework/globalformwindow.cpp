#include "framework/globalformwindow.h"

#include "platform/app/application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

FormWindow::FormWindow(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

FormWindow::~FormWindow()
{
    if (m_keyPreview)
        qApp->removeEventFilter(this);
}

void FormWindow::setKeyPreview(bool on)
{
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void FormWindow::setActiveControl(QWidget *control)
{
    m_activeControl = control;
    activeControlChanged(control);
}

void FormWindow::setResizable(bool resizable)
{
    m_resizable = resizable;
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, !resizable);
    if (resizable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_sized = false;
    }
}

void FormWindow::removeFocus()
{
    if (QWidget *w = focusedControl())
        w->clearFocus();
}

QWidget *FormWindow::focusedControl() const
{
    QWidget *w = QApplication::focusWidget();
    if (w && w->window() == this)
        return w;
    w = focusWidget();
    return w && w != this ? w : nullptr;
}

void FormWindow::reject()
{
    // Esc and the window manager's close go through the close handlers as well.
    close();
}

void FormWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_resizable && !m_sized) {
        setFixedSize(size());
        m_sized = true;
    }
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    if (m_activeControl && m_activeControl->isEnabled())
        m_activeControl->setFocus(Qt::OtherFocusReason);
    if (OnShow)
        guarded([this] { OnShow(this); });
    guarded([this] { afterShow(); });
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    bool allow = false;
    guarded([&] {
        bool canClose = true;
        if (OnCloseQuery)
            OnCloseQuery(this, canClose);
        if (!canClose)
            return;
        CloseAction action = CloseAction::Hide;
        if (OnClose)
            OnClose(this, action);
        allow = action != CloseAction::None;
    });
    if (!allow) {
        event->ignore();
        return;
    }
    event->accept();
    QDialog::done(QDialog::Rejected);
}

void FormWindow::keyPressEvent(QKeyEvent *event)
{
    if (!m_keyPreview && runKeyPress(event))
        return;
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Without a command for Esc, the window stays as it is (no silent close).
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FormWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && OnActivate)
        guarded([this] { OnActivate(this); });
    return QDialog::event(event);
}

bool FormWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w == QApplication::focusWidget() && w->window() == this)
            return runKeyPress(static_cast<QKeyEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}

bool FormWindow::runKeyPress(QKeyEvent *event)
{
    if (!OnKeyPress)
        return false;
    // Only typed characters; combinations with Ctrl or Alt are shortcuts.
    if (event->text().isEmpty() || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    QChar key = event->text().at(0);
    guarded([&] { OnKeyPress(this, key); });
    return key.isNull();
}
