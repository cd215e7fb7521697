#pragma once

#include <exception>
#include <functional>

namespace ui {

// Controls run module code from Qt events (leaving a field, clicking a cell); nothing may
// escape into Qt's event loop, so what they catch goes to this router. The application
// object installs its handler here; without one the text is only logged.
using ExceptionRouter = std::function<void(std::exception_ptr)>;
void setExceptionRouter(ExceptionRouter router);
void routeException(std::exception_ptr error);

template<class F>
bool guard(F &&f)
{
    try {
        f();
        return true;
    } catch (...) {
        routeException(std::current_exception());
        return false;
    }
}

} // namespace ui
