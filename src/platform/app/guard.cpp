#include "platform/app/guard.h"

#include "platform/app/application.h"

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
    if (router())
        router()(error);
    else
        ModuleApplication::instance()->handleException(error);
}
