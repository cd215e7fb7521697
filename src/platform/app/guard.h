#pragma once

#include <QObject>
#include <exception>
#include <functional>

// Module code entered from a Qt signal or event (a click, leaving a field, a window being
// shown) runs inside guarded(): nothing may escape into Qt's event loop. The silent Abort ends
// the action quietly; every other exception goes to the application object's handler (the
// error dialog once DBSync ran, a plain message box before).
void routeException(std::exception_ptr error);

// Where routeException sends exceptions instead of the application object (tests record them
// this way); nullptr returns them to the application object.
using ExceptionRouter = std::function<void(std::exception_ptr)>;
void setExceptionRouter(ExceptionRouter router);

// Runs `f`; false when it threw (the exception has been routed).
template <class F> bool guarded(F &&f)
{
    try {
        f();
        return true;
    } catch (...) {
        routeException(std::current_exception());
        return false;
    }
}

// Connects a widget's signal to a form's handler, run inside the guard with the widget as its
// Sender. The signal's own arguments are not passed on.
template <class Sender, class Signal, class Receiver, class Form>
QMetaObject::Connection onSignal(Sender *sender, Signal signal, Receiver *receiver,
                                 void (Form::*handler)(QObject *))
{
    return QObject::connect(sender, signal, receiver, [sender, receiver, handler] {
        guarded([&] { (receiver->*handler)(sender); });
    });
}

// The same for a handler that takes no Sender.
template <class Sender, class Signal, class Receiver, class Form>
QMetaObject::Connection onSignal(Sender *sender, Signal signal, Receiver *receiver,
                                 void (Form::*handler)())
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { guarded([&] { (receiver->*handler)(); }); });
}
