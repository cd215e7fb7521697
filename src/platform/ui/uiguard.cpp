#include "platform/ui/uiguard.h"

#include "platform/error.h"

#include <QDebug>

namespace ui {
namespace {
ExceptionRouter &router()
{
    static ExceptionRouter r;
    return r;
}
} // namespace

void setExceptionRouter(ExceptionRouter r)
{
    router() = std::move(r);
}

void routeException(std::exception_ptr error)
{
    if (router()) {
        router()(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const Abort &) {
        // The user was already told.
    } catch (const std::exception &e) {
        qWarning().noquote() << "unhandled:" << errorMessage(e);
    } catch (...) {
        qWarning() << "unhandled exception";
    }
}

} // namespace ui
