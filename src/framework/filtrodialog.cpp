#include "framework/filtrodialog.h"

#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/guard.h"

#include <QAction>
#include <QMenu>
#include <QStyle>

FilterDialogBase::FilterDialogBase(QWidget *parent) : ModuleWindow(parent)
{
    const ToolBarBand band = buildToolBarBand(this);
    Panel_ToolBar = band.Panel_ToolBar;
    ToolBar1 = band.ToolBar1;
    B_OK = ToolBar1->addButton(QStringLiteral("B_OK"), {}, {},
                               style()->standardIcon(QStyle::SP_DialogApplyButton));
    B_Cancela = ToolBar1->addButton(QStringLiteral("B_Cancela"), {}, {},
                                    style()->standardIcon(QStyle::SP_DialogCancelButton));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    OK1 = addMenuItem(PopupMenu1, "OK1", {});
    Cancela1 = addMenuItem(PopupMenu1, "Cancela1", {}, {QKeySequence(Qt::Key_Escape)});
    setPopupMenu(PopupMenu1);
    // The items click the buttons, whatever handler the buttons have then.
    onSignal(OK1, &QAction::triggered, B_OK, &SpeedButton::runClick);
    onSignal(Cancela1, &QAction::triggered, B_Cancela, &SpeedButton::runClick);
}

void FilterDialogBase::retranslate()
{
    setWindowTitle(tr("Filtro"));
    B_OK->setCaption(tr("&OK"));
    B_OK->setHint(tr("Aplica o filtro"));
    OK1->setText(tr("&OK"));
    B_Cancela->setCaption(tr("&Cancela"));
    B_Cancela->setHint(tr("Fecha sem filtrar"));
    Cancela1->setText(tr("&Cancela"));
}
