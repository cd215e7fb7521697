#pragma once

#include <QLibrary>
#include <QMainWindow>

// The host's main window: a menu that opens the module's register.
class HostWindow : public QMainWindow
{
    Q_OBJECT
public:
    using DBSyncFn = void (*)(void *, void *, void *);
    using OpenFn = void (*)(void *, unsigned int);
    using ExitFn = void (*)();

    explicit HostWindow(QLibrary *module, const QString &statusText);
    ~HostWindow() override;

    // Resolves the three entry points; false (with the reason) when one is missing.
    bool resolve(QString *error);
    void sync(const QByteArray &connectionName);
    void openRegister();

private:
    QLibrary *m_module;
    DBSyncFn m_dbSync = nullptr;
    OpenFn m_open = nullptr;
    ExitFn m_exit = nullptr;
};
