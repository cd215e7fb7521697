#include "framework/pesquisaglobalbase.h"

#include "framework/pesquisaglobal_p.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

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
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(8, 8, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(150);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operators);
    ComboBox2->setMinimumWidth(100);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setMinimumWidth(180);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(ComboBox1);
    row->addWidget(ComboBox2);
    row->addWidget(Word_Search, 1);
    if (trailing)
        row->addWidget(trailing);
    grid->addLayout(row, 0, 0);

    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    auto *modes = new QHBoxLayout;
    modes->setSpacing(16);
    modes->addWidget(RadioMaiuscula);
    modes->addWidget(RadioMinuscula);
    modes->addWidget(RadioIdentico);
    modes->addStretch(1);
    grid->addLayout(modes, 1, 0);
    return modes;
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
