#include "framework/speedbutton.h"

#include "platform/app/guard.h"

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));
    setFixedHeight(26);
    setCursor(Qt::PointingHandCursor);
    onSignal(this, &QToolButton::clicked, this, &SpeedButton::runClick);
}

void SpeedButton::runClick()
{
    if (OnClick)
        OnClick();
}

void SpeedButton::setCaption(const QString &caption)
{
    setText(caption);
    nameForScreenReaders();
}

void SpeedButton::setHint(const QString &hint)
{
    setToolTip(hint);
    setStatusTip(hint);
    nameForScreenReaders();
}

void SpeedButton::nameForScreenReaders()
{
    // Qt names a button by its text and describes it by its tool tip; only a button without
    // a caption needs its name given.
    setAccessibleName(text().isEmpty() ? toolTip() : QString());
}
