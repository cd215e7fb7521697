#pragma once

#include <QChar>
#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

// The Enter key of a window of data-aware controls, for its key-press handler: in a plain
// data grid the selected column moves one to the right (from the last to the first); a memo
// (any multi-line edit) and a grid's cell editor keep the Enter; anywhere else the key is
// swallowed and the focus moves to the next control in tab order. `key` is cleared when the
// key was used up.
void enterKeyPress(QWidget *window, QChar &key);

// Moves the focus from `from` to the next control of its window that takes the Tab focus
// (parts of an item view, such as its cell editor, are no controls of the window).
void focusNextControl(QWidget *from);

} // namespace ui

// The same Enter rule for a window that is no module window: an event filter living as long
// as the window.
class EnterMovesFocus : public QObject
{
    Q_OBJECT
public:
    explicit EnterMovesFocus(QWidget *window);
    ~EnterMovesFocus() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
};
