#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QTimer;

// Acting in windows that open modally: the action is scheduled before the window shows and
// runs once it is visible (polled from the event loop the modal window runs).
//
// Every wait is held in one list until its window came or its time ran out; the window-test
// fixture ends each test with unfinishedWaits(), so a window that never came fails the test
// that waited for it, and no wait outlives its test.

// Runs `action` once on the first visible top-level widget that `match` accepts; gives up
// after `timeoutMs`. `what` names the window in the failure.
void whenShown(std::function<bool(QWidget *)> match, std::function<void(QWidget *)> action,
               int timeoutMs = 20000, const QString &what = QStringLiteral("a window"));

template <class T>
void whenShown(const QString &objectName, std::function<void(T *)> action, int timeoutMs = 20000)
{
    whenShown(
        [objectName](QWidget *w) {
            return qobject_cast<T *>(w) && (objectName.isEmpty() || w->objectName() == objectName);
        },
        [action](QWidget *w) { action(qobject_cast<T *>(w)); }, timeoutMs,
        QStringLiteral("%1 %2").arg(QLatin1String(T::staticMetaObject.className()), objectName));
}

// Runs `action` once on the next modal window that opens (one inheriting `className` when
// given), other than the one active now; gives up after `timeoutMs`.
void whenModal(std::function<void(QWidget *)> action, const char *className = nullptr,
               int timeoutMs = 10000);

// For a window that must not open: while the watch lives, every visible top-level window of
// class T that shows gets `action` (once) and is counted.
class WindowWatch
{
public:
    WindowWatch(std::function<bool(QWidget *)> match, std::function<void(QWidget *)> action);
    template <class T> static std::unique_ptr<WindowWatch> of(std::function<void(T *)> action)
    {
        return std::make_unique<WindowWatch>([](QWidget *w) { return qobject_cast<T *>(w); },
                                             [action](QWidget *w) { action(qobject_cast<T *>(w)); });
    }
    ~WindowWatch();
    WindowWatch(const WindowWatch &) = delete;
    WindowWatch &operator=(const WindowWatch &) = delete;
    int seen() const { return m_seen; }

private:
    std::unique_ptr<QTimer> m_timer;
    int m_seen = 0;
};

// Answers the next file dialog named `objectName`: chooses `path`, or cancels when it is empty.
void answerFileDialog(const QString &objectName, const QString &path);

// The waits that timed out, or that are still waiting (those are stopped now), one line each;
// the list is empty afterwards.
QStringList unfinishedWaits();
