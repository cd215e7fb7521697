#include "framework/pesquisaglobalbase.h"

#include "framework/pesquisaglobal_p.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QLineEdit>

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

PesquisaPalavraDialog::PesquisaPalavraDialog(QWidget *parent) : PesquisaGlobalDialog(parent) {}

QHBoxLayout *PesquisaPalavraDialog::addWordPanel(const QStringList &operators, QWidget *trailing)
{
    const WordPanel panel = buildWordPanel(this, operators, trailing);
    Panel1 = panel.Panel1;
    ComboBox1 = panel.ComboBox1;
    ComboBox2 = panel.ComboBox2;
    Word_Search = panel.Word_Search;
    RadioMaiuscula = panel.RadioMaiuscula;
    RadioMinuscula = panel.RadioMinuscula;
    RadioIdentico = panel.RadioIdentico;
    return panel.modesRow;
}

QString PesquisaPalavraDialog::wordCondition(const QString &column) const
{
    return conditionLine(columnIsText(ComboBox1), column, caseMode(RadioMaiuscula, RadioMinuscula),
                         ComboBox2->currentText(), Word_Search->text());
}

bool PesquisaPalavraDialog::searchWord(::Query *query)
{
    const QString column = columnDbName(ComboBox1);
    if (column.isEmpty())
        return false;
    BusyCursor busy;
    QStringList lines = query->sql();
    setCondition(lines, {wordCondition(column)});
    query->setSql(lines);
    query->open();
    return true;
}
