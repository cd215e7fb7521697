#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// Acting in windows that open modally: the action is scheduled before the window shows and
// runs once it is visible (polled from the event loop the modal window runs).

// Runs `action` once on the first visible top-level widget that `match` accepts; gives up
// after `timeoutMs` (the test then sees the window still open and fails on its own terms).
void whenShown(std::function<bool(QWidget *)> match, std::function<void(QWidget *)> action,
               int timeoutMs = 20000);

template <class T>
void whenShown(const QString &objectName, std::function<void(T *)> action, int timeoutMs = 20000)
{
    whenShown(
        [objectName](QWidget *w) {
            return qobject_cast<T *>(w) && (objectName.isEmpty() || w->objectName() == objectName);
        },
        [action](QWidget *w) { action(qobject_cast<T *>(w)); }, timeoutMs);
}

// Answers the next file dialog named `objectName`: chooses `path`, or cancels when it is empty.
void answerFileDialog(const QString &objectName, const QString &path);
