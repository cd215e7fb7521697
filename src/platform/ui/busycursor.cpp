#include "platform/ui/busycursor.h"

#include <QCursor>
#include <QGuiApplication>

BusyCursor::BusyCursor() : m_set(qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
{
    if (m_set)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}
