#pragma once

#include <QDialog>

class QAction;
class QMenu;
class SpeedButton;
class ToolBar;

// What every search dialog has: the band with OK and Cancela on top (built first, so a
// dialog's own buttons follow them), the dialog's menu (F3 finds, Enter is OK, Esc cancels)
// and the word's menu with its single "Localizar".
class PesquisaGlobalDialog : public QDialog
{
    Q_OBJECT
public:
    QWidget *Panel_ToolBar = nullptr;
    ToolBar *ToolBar2 = nullptr;
    SpeedButton *B_OK = nullptr;
    SpeedButton *B_Cancela = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

protected:
    explicit PesquisaGlobalDialog(QWidget *parent);

    // The dialog's menu pops up on the dialog and on `grid`; the word's menu on `findOwner`.
    void buildMenus(QWidget *grid, QWidget *findOwner);
};
