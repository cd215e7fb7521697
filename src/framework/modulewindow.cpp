#include "framework/modulewindow.h"

#include "platform/app/guard.h"
#include "platform/ui/enterkey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>

ModuleWindow::ModuleWindow(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    OnShow = [this](QObject *Sender) { FormShow(Sender); };
}

ModuleWindow::~ModuleWindow()
{
    if (m_keyPreview)
        qApp->removeEventFilter(this);
}

void ModuleWindow::setKeyPreview(bool on)
{
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void ModuleWindow::setInitialControl(QWidget *control)
{
    m_initialControl = control;
    initialControlChanged(control);
}

QWidget *ModuleWindow::focusedControl() const
{
    QWidget *w = QApplication::focusWidget();
    if (w && w != this && w->window() == this)
        return w;
    w = focusWidget();
    return w && w != this ? w : nullptr;
}

void ModuleWindow::removeFocus()
{
    if (QWidget *w = focusedControl())
        w->clearFocus();
}

void ModuleWindow::focusNextControl()
{
    if (QWidget *w = focusedControl())
        ui::focusNextControl(w);
}

void ModuleWindow::setResizable(bool resizable)
{
    m_resizable = resizable;
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, !resizable);
    if (resizable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_sized = false;
    }
}

void ModuleWindow::setPopupMenu(QMenu *menu)
{
    m_popupMenu = menu;
    addActions(menu->actions());
}

void ModuleWindow::setControlMenu(QWidget *control, QMenu *menu)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                     [control, menu](const QPoint &p) { menu->popup(control->mapToGlobal(p)); });
}

void ModuleWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window brought back from the task bar is not shown again.
    if (event->spontaneous())
        return;
    if (!m_resizable && !m_sized) {
        setFixedSize(size());
        m_sized = true;
    }
    if (m_centred) {
        if (QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    if (m_initialControl && m_initialControl->isEnabled())
        m_initialControl->setFocus(Qt::OtherFocusReason);
    m_showing = true;
    const bool opened = guarded([this] {
        if (OnShow)
            OnShow(this);
    });
    m_showing = false;
    if (!opened) {
        // A window whose opening failed (its rows or permissions not read) does not stay
        // open; closed once the show has finished, also when shown modally.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                close();
        });
    }
}

void ModuleWindow::done(int result)
{
    if (m_showing) {
        // Closed by its own show (a search that found one row): exec() has not started its
        // loop yet, and a dialog hidden before that loop runs leaves the loop waiting for ever.
        // Closed once the show has finished instead.
        QTimer::singleShot(0, this, [this, result] {
            if (isVisible())
                done(result);
        });
        return;
    }
    if (m_closing || !isVisible()) {
        QDialog::done(result);
        return;
    }
    bool allow = false;
    m_closing = true;
    guarded([&] {
        bool CanClose = true;
        FormCloseQuery(this, CanClose);
        if (!CanClose)
            return;
        CloseAction Action = CloseAction::Hide;
        FormClose(this, Action);
        allow = Action != CloseAction::None;
    });
    m_closing = false;
    if (allow)
        QDialog::done(result);
}

bool ModuleWindow::dispatchKey(QKeyEvent *event)
{
    // Typed characters only: combinations with Ctrl or Alt are shortcuts.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    QChar key;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = u'\r';
    else if (!event->text().isEmpty())
        key = event->text().at(0);
    else
        return false;
    guarded([&] { FormKeyPress(this, key); });
    return key.isNull();
}

void ModuleWindow::keyPressEvent(QKeyEvent *event)
{
    // With key preview on the key was seen on its way in already.
    if (!m_keyPreview && dispatchKey(event)) {
        event->accept();
        return;
    }
    // Not QDialog's: Esc does not close the window and Enter clicks no button.
    QWidget::keyPressEvent(event);
}

bool ModuleWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_keyPreview && event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Once per key: the event is offered to the focused widget first, then to its parents.
        QWidget *focus = QApplication::focusWidget();
        if ((w == focus && w->window() == this) || (w == this && !focus))
            return dispatchKey(static_cast<QKeyEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}

void ModuleWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        guarded([this] { retranslate(); });
    QDialog::changeEvent(event);
}

bool ModuleWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        guarded([this] { FormActivate(this); });
    return QDialog::event(event);
}

void ModuleWindow::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_popupMenu) {
        m_popupMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    QDialog::contextMenuEvent(event);
}
