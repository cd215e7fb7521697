#include "platform/ui/enterkey.h"

#include "platform/ui/dbgrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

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
    if (event->type() != QEvent::KeyPress || !m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        key->modifiers() & ~Qt::KeypadModifier)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w != QApplication::focusWidget() || w->window() != m_window)
        return false;
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *grid = qobject_cast<DbGrid *>(p)) {
            if (p != w)
                return false; // in the cell editor: Enter commits the cell
            grid->selectNextColumn();
            return true;
        }
        if (qobject_cast<QPlainTextEdit *>(p) || qobject_cast<QTextEdit *>(p))
            return false;
        if (qobject_cast<QAbstractItemView *>(p))
            return false;
        if (p->isWindow())
            break;
    }
    // As a Tab, so each control's own notion of the next one holds.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
    return true;
}
