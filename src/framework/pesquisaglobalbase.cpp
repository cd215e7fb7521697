#include "framework/pesquisaglobalbase.h"

#include "framework/pesquisaglobal_p.h"

using namespace pesquisa;

PesquisaGlobalDialog::PesquisaGlobalDialog(QWidget *parent) : QDialog(parent)
{
    const OkCancelBar bar = buildOkCancelBar(this);
    Panel_ToolBar = bar.Panel_ToolBar;
    ToolBar2 = bar.ToolBar2;
    B_OK = bar.B_OK;
    B_Cancela = bar.B_Cancela;
}

void PesquisaGlobalDialog::buildMenus(QWidget *grid, QWidget *findOwner)
{
    const SearchMenu menu = buildSearchMenu(this, grid);
    PopupMenu1 = menu.PopupMenu1;
    Pesquisar1 = menu.Pesquisar1;
    N1 = menu.N1;
    OK1 = menu.OK1;
    Cancela1 = menu.Cancela1;
    const FindMenu find = buildFindMenu(this, findOwner);
    PopupMenu2 = find.PopupMenu2;
    Localizar1 = find.Localizar1;
}
