#include "framework/globalform.h"

#include "framework/speedbutton.h"
#include "framework/titlesort.h"
#include "framework/toolbar.h"
#include "platform/app/guard.h"
#include "platform/ui/enterkey.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QStyle>
#include <QVBoxLayout>

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : ModuleWindow(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setResizable(false);
    setCentred(true);
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    const ToolBarBand band = buildToolBarBand(this);
    Panel_ToolBar = band.Panel_ToolBar;
    Panel_TopToolBar = band.Panel_TopToolBar;
    ToolBar1 = band.ToolBar1;
    Bevel_Panel = band.Bevel_Panel;
    m_mainLayout->addWidget(Panel_ToolBar, 0, Qt::AlignTop);
    Panel_Separator_1 = ToolBar1->addSpacer(QStringLiteral("Panel_Separator_1"), 1);
}

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setResizable(true);
    setKeyPreview(true);
    B_Sair = ToolBar1->addButton(QStringLiteral("B_Sair"), {}, {},
                                 style()->standardIcon(QStyle::SP_DialogCloseButton));
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = addMenuItem(PopupMenu3, "Sair1", {}, {QKeySequence(Qt::Key_Escape)});
    setPopupMenu(PopupMenu3);
    TF_Single_Form5::retranslate();

    B_Sair->OnClick = [this] { B_SairClick(B_Sair); };
    onSignal(Sair1, &QAction::triggered, this, &TF_Single_Form5::Sair1Click);
    TF_Single_Form5::FormCreate(this);
}

void TF_Single_Form5::retranslate()
{
    B_Sair->setCaption(tr("&Sair"));
    B_Sair->setHint(tr("Fechar a tela"));
    Sair1->setText(tr("&Sair"));
}

void TF_Single_Form5::FormCreate(QObject *)
{
    // Let the window system settle before the descendant's creation reads the database.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &Key)
{
    ui::enterKeyPress(this, Key);
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject *)
{
    B_Sair->runClick();
}

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    QStyle *st = style();
    Separator_Consulta = ToolBar1->addDivider(QStringLiteral("Separator_Consulta"));
    B_Localiza = ToolBar1->addButton(QStringLiteral("B_Localiza"), {}, {},
                                     st->standardIcon(QStyle::SP_FileDialogContentsView));
    b_detalhe = ToolBar1->addButton(QStringLiteral("b_detalhe"), {}, {},
                                    st->standardIcon(QStyle::SP_FileDialogDetailedView));
    b_imprime = ToolBar1->addButton(QStringLiteral("b_imprime"), {}, {},
                                    st->standardIcon(QStyle::SP_DialogApplyButton));
    b_grafico = ToolBar1->addButton(QStringLiteral("b_grafico"), {}, {});
    b_grafico->hide();
    PrintDialog1 = new QPrintDialog(this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    TF_Consult_Form5::retranslate();
    B_Localiza->OnClick = [this] { B_LocalizaClick(B_Localiza); };
}

void TF_Consult_Form5::retranslate()
{
    TF_Single_Form5::retranslate();
    B_Localiza->setCaption(tr("&Localizar"));
    B_Localiza->setHint(tr("Localiza um registro"));
    b_detalhe->setCaption(tr("&Detalhes"));
    b_detalhe->setHint(tr("Exibir detalhes do item selecionado"));
    b_imprime->setCaption(tr("&Imprime"));
    b_imprime->setHint(tr("Imprimir os dados da consulta"));
    b_grafico->setCaption(tr("&Gráfico"));
    b_grafico->setHint(tr("Exibir o gráfico da consulta"));
}

void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    removeFocus();
}

void TF_Consult_Form5::CliqueTitulo(DbGrid *Grid, int Column)
{
    titlesort::sortGrid(Grid, Column);
}
