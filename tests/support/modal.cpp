#include "modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <memory>

void whenShown(std::function<bool(QWidget *)> match, std::function<void(QWidget *)> action,
               int timeoutMs)
{
    auto *timer = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && match(w)) {
                timer->stop();
                timer->deleteLater();
                action(w);
                return;
            }
        }
        if (started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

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
