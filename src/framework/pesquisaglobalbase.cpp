#include "framework/pesquisaglobalbase.h"

#include "framework/pesquisaglobal_p.h"
#include "framework/toolbar.h"
#include "platform/db/query.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>

using namespace pesquisa;

PesquisaGlobalDialog::PesquisaGlobalDialog(QWidget *parent) : QDialog(parent)
{
    const ToolBarBand band = buildToolBarBand(this);
    Panel_ToolBar = band.Panel_ToolBar;
    ToolBar2 = band.ToolBar1;
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    B_OK = ToolBar2->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(),
                               style()->standardIcon(QStyle::SP_DialogApplyButton));
    B_Cancela =
        ToolBar2->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(),
                            style()->standardIcon(QStyle::SP_DialogCancelButton));
}

void PesquisaGlobalDialog::buildMenus(QWidget *grid, QWidget *findOwner)
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    addActions({Pesquisar1, OK1, Cancela1});
    for (QWidget *w : {static_cast<QWidget *>(this), grid}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &p) { PopupMenu1->popup(w->mapToGlobal(p)); });
    }

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    findOwner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(findOwner, &QWidget::customContextMenuRequested, this,
            [this, findOwner](const QPoint &p) { PopupMenu2->popup(findOwner->mapToGlobal(p)); });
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
