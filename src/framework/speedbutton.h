#pragma once

#include <QToolButton>
#include <functional>

// A flat toolbar command button. It never takes the focus (so the field being edited keeps
// it until the command itself moves it), and its click runs the handler it has at that
// moment: a descendant window re-wires a command by assigning OnClick, and every menu item
// that clicks the button follows.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent = nullptr);

    std::function<void()> OnClick;
    // What clicking the button in code does (a menu item or a key that clicks it): runs the
    // handler the button has now, whatever its state. Not guarded: the caller is.
    void runClick();
    // Caption with its & mnemonic; the hint is shown as tool tip and status tip. A screen
    // reader calls the button by its caption and reads the hint as its description; a button
    // that shows only its picture is called by its hint.
    void setCaption(const QString &caption);
    QString caption() const { return text(); }
    void setHint(const QString &hint);
    QString hint() const { return toolTip(); }

private:
    void nameForScreenReaders();
};
