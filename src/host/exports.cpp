// The module's three entry points, the only symbols it exports.
#include "host/module.h"
#include "platform/app/application.h"
#include "platform/app/guard.h"

#include <QApplication>

#define KOVAL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Runs an export's body: no exception may cross into the host.
template<class F>
void entry(F &&f)
{
    guarded(std::forward<F>(f));
}

// Load step, at the library's load when the host already runs its application object;
// otherwise at the first export.
__attribute__((constructor)) void onLoad()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        lifecycle::load();
}

__attribute__((destructor)) void onUnload()
{
    ModuleApplication::destroyInstance();
}

} // namespace

// handle: the name (NUL-terminated) of the host's open Qt database connection.
KOVAL_EXPORT void DBSync(void *, void *handle, void *)
{
    entry([handle] {
        lifecycle::dbSync(handle ? QString::fromUtf8(static_cast<const char *>(handle))
                                 : QString());
    });
}

KOVAL_EXPORT void Ex_F_PropriedadeRural(void *, unsigned int flag)
{
    entry([flag] { lifecycle::exFPropriedadeRural(flag); });
}

KOVAL_EXPORT void LibExit()
{
    entry([] { lifecycle::libExit(); });
}
