#include "platform/app/application.h"

#include "platform/app/dialogs.h"
#include "platform/error.h"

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
        if (m_handler) {
            try {
                m_handler(e);
                return;
            } catch (...) {
                // The handler itself failed: fall back to the plain box below.
            }
        }
        Dialogs::error(errorMessage(e));
    } catch (...) {
        Dialogs::error(QStringLiteral("Erro desconhecido"));
    }
}
