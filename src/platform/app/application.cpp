#include "platform/app/application.h"

#include "platform/app/dialogs.h"
#include "platform/error.h"

#include <QCoreApplication>

namespace {
ModuleApplication *s_instance = nullptr;
}

ModuleApplication *ModuleApplication::instance()
{
    if (!s_instance)
        s_instance = new ModuleApplication;
    return s_instance;
}

void ModuleApplication::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

ModuleApplication::~ModuleApplication()
{
    // At process exit the library may go after the host's application object: widgets can no
    // longer be destroyed then, and the system takes the memory back.
    if (!QCoreApplication::instance())
        return;
    for (const QPointer<QWidget> &w : std::as_const(m_windows))
        delete w.data();
}

void ModuleApplication::adopt(QWidget *window)
{
    m_windows.removeIf([](const QPointer<QWidget> &p) { return p.isNull(); });
    m_windows.append(window);
}

QList<QWidget *> ModuleApplication::ownedWindows() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : m_windows) {
        if (w)
            out << w.data();
    }
    return out;
}

void ModuleApplication::handleException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Abort &) {
        // Already told to the user by the check that stopped.
    } catch (const std::exception &e) {
        if (!m_handler) {
            Dialogs::error(errorMessage(e));
            return;
        }
        try {
            m_handler(e);
        } catch (const Abort &) {
            // The handler told the user itself.
        } catch (const std::exception &failure) {
            // The handler's own work failed (a statement of the accounting path, say): that
            // failure, with the database's message, is what the user must see.
            Dialogs::error(errorMessage(failure));
        } catch (...) {
            Dialogs::error(errorMessage(e));
        }
    } catch (...) {
        Dialogs::error(QStringLiteral("Erro desconhecido"));
    }
}
