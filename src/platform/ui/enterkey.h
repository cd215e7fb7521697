#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Enter in a window moves the focus to the next control in tab order; a memo (any
// multi-line edit) keeps its Enter for a line break; a plain data grid steps to its next
// column. Lives as long as the window.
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
