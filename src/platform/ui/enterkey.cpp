#include "platform/ui/enterkey.h"

#include "platform/ui/dbgrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ui {

namespace {

bool takesTabFocus(const QWidget *w, const QWidget *window)
{
    if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->focusProxy())
        return false;
    if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
        return false;
    // Cell editors and other parts living inside a view are not controls of the window.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(p))
            return false;
    }
    return true;
}

} // namespace

void focusNextControl(QWidget *from)
{
    if (!from)
        return;
    QWidget *window = from->window();
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (takesTabFocus(w, window)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void enterKeyPress(QWidget *window, QChar &key)
{
    if (key != u'\r')
        return;
    QWidget *w = QApplication::focusWidget();
    if (!w || w->window() != window)
        return;
    for (QWidget *p = w; p && p != window; p = p->parentWidget()) {
        if (auto *grid = qobject_cast<DbGrid *>(p)) {
            if (p != w)
                return; // in the cell editor: the Enter finishes the cell
            grid->selectNextColumn();
            key = QChar();
            return;
        }
        if (qobject_cast<QPlainTextEdit *>(p) || qobject_cast<QTextEdit *>(p))
            return;
    }
    key = QChar();
    focusNextControl(w);
}

} // namespace ui

EnterMovesFocus::EnterMovesFocus(QWidget *window) : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

EnterMovesFocus::~EnterMovesFocus()
{
    qApp->removeEventFilter(this);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_window || watched != QApplication::focusWidget())
        return false;
    auto *e = static_cast<QKeyEvent *>(event);
    if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) ||
        e->modifiers() & ~Qt::KeypadModifier)
        return false;
    QChar key = u'\r';
    ui::enterKeyPress(m_window, key);
    return key.isNull();
}
