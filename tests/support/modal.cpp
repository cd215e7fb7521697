#include "modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {
// One wait: its timer polls the top-level windows; it is deleted as soon as its window came or
// its time ran out, and at the latest by unfinishedWaits().
class Wait : public QObject
{
public:
    Wait(std::function<QWidget *()> find, std::function<void(QWidget *)> action, int timeoutMs,
         QString what);
    ~Wait() override;
    QString what() const { return m_what; }

private:
    void poll();

    std::function<QWidget *()> m_find;
    std::function<void(QWidget *)> m_action;
    int m_timeoutMs;
    QString m_what;
    QTimer m_timer;
    QElapsedTimer m_started;
};

QList<Wait *> &waits()
{
    static QList<Wait *> list;
    return list;
}

QStringList &timedOut()
{
    static QStringList list;
    return list;
}

Wait::Wait(std::function<QWidget *()> find, std::function<void(QWidget *)> action, int timeoutMs,
           QString what)
    : m_find(std::move(find)), m_action(std::move(action)), m_timeoutMs(timeoutMs),
      m_what(std::move(what))
{
    waits().append(this);
    m_started.start();
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    m_timer.start();
}

Wait::~Wait()
{
    waits().removeOne(this);
}

void Wait::poll()
{
    if (QWidget *w = m_find()) {
        m_timer.stop();
        waits().removeOne(this); // done: the action may wait for further windows itself
        // The action may spin the event loop, which deletes this wait: it runs from the stack.
        const auto action = std::move(m_action);
        deleteLater();
        action(w);
        return;
    }
    if (m_started.elapsed() > m_timeoutMs) {
        m_timer.stop();
        timedOut() << QStringLiteral("%1 never came (waited %2 ms)").arg(m_what).arg(m_timeoutMs);
        delete this;
    }
}
} // namespace

void whenShown(std::function<bool(QWidget *)> match, std::function<void(QWidget *)> action,
               int timeoutMs, const QString &what)
{
    new Wait(
        [match] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && match(w))
                    return w;
            }
            return static_cast<QWidget *>(nullptr);
        },
        std::move(action), timeoutMs, what);
}

void whenModal(std::function<void(QWidget *)> action, const char *className, int timeoutMs)
{
    QPointer<QWidget> before = QApplication::activeModalWidget();
    const QByteArray name(className);
    new Wait(
        [before, name]() -> QWidget * {
            QWidget *w = QApplication::activeModalWidget();
            const bool fits = w && w != before && w->isVisible() &&
                              (name.isEmpty() || w->inherits(name.constData()));
            return fits ? w : nullptr;
        },
        std::move(action), timeoutMs,
        name.isEmpty() ? QStringLiteral("a modal window")
                       : QStringLiteral("the modal window %1").arg(QLatin1String(name)));
}

QStringList unfinishedWaits()
{
    QStringList out = timedOut();
    timedOut().clear();
    const QList<Wait *> pending = waits();
    for (Wait *w : pending) {
        out << QStringLiteral("%1 had not come by the end of the test").arg(w->what());
        delete w;
    }
    return out;
}

WindowWatch::WindowWatch(std::function<bool(QWidget *)> match, std::function<void(QWidget *)> action)
    : m_timer(std::make_unique<QTimer>())
{
    auto acted = std::make_shared<QList<QPointer<QWidget>>>();
    m_timer->setInterval(20);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this, match, action, acted] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !acted->contains(w) && match(w)) {
                acted->append(w);
                ++m_seen;
                action(w);
                return;
            }
        }
    });
    m_timer->start();
}

WindowWatch::~WindowWatch() = default;

void answerFileDialog(const QString &objectName, const QString &path)
{
    whenShown<QFileDialog>(objectName, [path](QFileDialog *dialog) {
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // The non-native dialog fills its selection from a file-system model that loads in
        // another thread; until it has, accept() quietly does nothing. Type the whole path into
        // the name box, as a user may, and try again until the dialog has closed.
        QPointer<QFileDialog> d(dialog);
        auto attempt = std::make_shared<std::function<void()>>();
        *attempt = [d, path, weak = std::weak_ptr<std::function<void()>>(attempt)] {
            if (!d || !d->isVisible())
                return;
            d->selectFile(path);
            if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            QMetaObject::invokeMethod(d, "accept");
            if (d && d->isVisible())
                if (auto again = weak.lock())
                    QTimer::singleShot(50, d, [again] { (*again)(); });
        };
        (*attempt)();
    });
}
