#pragma once

#include "framework/modulewindow.h"

class QAction;
class QMenu;
class SpeedButton;
class ToolBar;

// What both filter dialogs have: the caption "Filtro", the band with OK and Cancela on top
// (built first, so the layout's widgets follow it), and the dialog's menu that repeats them
// (Esc cancels).
class FilterDialogBase : public ModuleWindow
{
    Q_OBJECT
public:
    QWidget *Panel_ToolBar = nullptr;
    ToolBar *ToolBar1 = nullptr;
    SpeedButton *B_OK = nullptr;
    SpeedButton *B_Cancela = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;

protected:
    explicit FilterDialogBase(QWidget *parent);
    // The caption and the band; a dialog calls it once it is built.
    void retranslate() override;
};
