#include "framework/filtrodialog.h"

#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/guard.h"

#include <QAction>
#include <QMenu>
#include <QStyle>

FiltroDialog::FiltroDialog(QWidget *parent) : ModuleWindow(parent)
{
    setWindowTitle(QStringLiteral("Filtro"));
    const ToolBarBand band = buildToolBarBand(this);
    Panel_ToolBar = band.Panel_ToolBar;
    ToolBar1 = band.ToolBar1;
    B_OK = ToolBar1->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"),
                               QStringLiteral("Aplica o filtro"),
                               style()->standardIcon(QStyle::SP_DialogApplyButton));
    B_Cancela = ToolBar1->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                                    QStringLiteral("Fecha sem filtrar"),
                                    style()->standardIcon(QStyle::SP_DialogCancelButton));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    OK1 = addMenuItem(PopupMenu1, "OK1", QStringLiteral("&OK"));
    Cancela1 = addMenuItem(PopupMenu1, "Cancela1", QStringLiteral("&Cancela"),
                           {QKeySequence(Qt::Key_Escape)});
    setPopupMenu(PopupMenu1);
    // The items click the buttons, whatever handler the buttons have then.
    onSignal(OK1, &QAction::triggered, B_OK, &SpeedButton::runClick);
    onSignal(Cancela1, &QAction::triggered, B_Cancela, &SpeedButton::runClick);
}
