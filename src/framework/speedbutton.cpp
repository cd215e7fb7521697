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

void SpeedButton::setHint(const QString &hint)
{
    setToolTip(hint);
    setStatusTip(hint);
}
