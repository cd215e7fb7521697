#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>

// The module's application object: owns the module's windows from creation to unload and
// routes every exception that reaches it from an event.
class ModuleApplication : public QObject
{
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(const std::exception &)>;

    static ModuleApplication *instance(); // created on first use
    static void destroyInstance();

    // Takes ownership of a top-level window: it is deleted with the application object
    // unless something deleted it before.
    void adopt(QWidget *window);
    template<class W, class... Args>
    W *create(Args &&...args)
    {
        W *w = new W(std::forward<Args>(args)...);
        adopt(w);
        return w;
    }
    QList<QWidget *> ownedWindows() const;

    // The handler of every exception that is not the silent Abort. Without one, a plain
    // error box shows the text.
    void setExceptionHandler(ExceptionHandler handler) { m_handler = std::move(handler); }
    void clearExceptionHandler() { m_handler = nullptr; }
    bool hasExceptionHandler() const { return bool(m_handler); }
    // Where guarded() sends what it caught (platform/app/guard.h).
    void handleException(std::exception_ptr error);

    // The one object of type T that a layer above keeps with the application (the module's
    // registry of services, framework/moduleservices.h): made on first use, gone with the
    // application object.
    template<class T>
    T &held()
    {
        std::shared_ptr<void> &slot = m_held[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

private:
    ModuleApplication() = default;
    ~ModuleApplication() override;
    QList<QPointer<QWidget>> m_windows;
    ExceptionHandler m_handler;
    std::map<std::type_index, std::shared_ptr<void>> m_held;
};
