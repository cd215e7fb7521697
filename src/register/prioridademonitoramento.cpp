/*
 * A dialog that asks for the priority and a remark for a monitoring request and, when several
 * rural properties qualify, for the property. The base class builds the controls and the query;
 * the derived class adds the behaviour. Each showing goes through FormShow, which clears the
 * earlier confirmation and remark and reloads the properties. Solicitar sets vConfirmaSolicitacao
 * and closes, so that flag tells a confirmed request from a cancelled one.
 */
#include "register/prioridademonitoramento.h"

#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "register/registerdata.h"
#include "session/ui_routines.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

TCF_OrdemCompraDetalhePrioridadeMonitoramento::TCF_OrdemCompraDetalhePrioridadeMonitoramento(
    QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_OrdemCompraDetalhePrioridadeMonitoramento"));
    setWindowTitle(QStringLiteral("Prioridade Solicitação Monitoramento"));
    resize(460, 340);

    btnSolicitar = ToolBar1->addButton(QStringLiteral("btnSolicitar"), QStringLiteral("&Solicitar"),
                                       QStringLiteral("Solicitar"),
                                       style()->standardIcon(QStyle::SP_DialogOkButton));
    btnSolicitar->setProperty("tag", 1);
    B_Sair->setCaption(QStringLiteral("&Cancelar"));
    B_Sair->setHint(QStringLiteral("Cancelar"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    B_Sair->setProperty("tag", 2);

    // Only prepared here; FormShow opens it. The properties are those whose ids stand in
    // CLAUSULA_IN under CHAVE 26, so these rows must be in place before the dialog is shown.
    // FormShow looks up ID_PROPRIEDADE_RURAL and "Descrição" by name, so a changed alias must be
    // changed there too.
    Q_Propriedade = registerdata::newQuery(
        this, "Q_Propriedade",
        {QStringLiteral("SELECT PR.ID_PROPRIEDADE_RURAL,"),
         QStringLiteral("       PR.DESCRICAO \"Descrição\","),
         QStringLiteral("       PR.CEP \"Cep\","),
         QStringLiteral("       CONCAT(CONCAT(PR.ENDERECO, ' '), PR.NUMERO) \"Endereço\","),
         QStringLiteral("       PR.TELEFONE \"Telefone\""),
         QStringLiteral("  FROM KOVAL_PEC.PROPRIEDADE_RURAL PR"),
         QStringLiteral(" WHERE PR.ID_PROPRIEDADE_RURAL IN (SELECT C.NUMERO"),
         QStringLiteral("                                     FROM KOVAL.CLAUSULA_IN C"),
         QStringLiteral("                                    WHERE C.CHAVE = 26)"),
         QStringLiteral(" ORDER BY PR.DESCRICAO")});

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    pnlPropriedade = new QWidget(body);
    pnlPropriedade->setObjectName(QStringLiteral("pnlPropriedade"));
    auto *propertyRow = new QHBoxLayout(pnlPropriedade);
    propertyRow->setContentsMargins(0, 0, 0, 0);
    cmbPropriedade = new QComboBox(pnlPropriedade);
    cmbPropriedade->setObjectName(QStringLiteral("cmbPropriedade"));
    auto *propertyLabel = new QLabel(QStringLiteral("Propriedade Rural"), pnlPropriedade);
    propertyLabel->setBuddy(cmbPropriedade);
    propertyRow->addWidget(propertyLabel);
    propertyRow->addWidget(cmbPropriedade, 1);
    // Hidden until FormShow finds more than one property to choose from.
    pnlPropriedade->hide();
    column->addWidget(pnlPropriedade);

    rdgPrioridade = new QGroupBox(QStringLiteral("Prioridade da Consulta"), body);
    rdgPrioridade->setObjectName(QStringLiteral("rdgPrioridade"));
    auto *items = new QHBoxLayout(rdgPrioridade);
    rdgPrioridadeItens = new QButtonGroup(rdgPrioridade);
    const QString captions[] = {QStringLiteral("Normal"), QStringLiteral("Urgente")};
    // The loop value becomes the button's id in the group, 0 for Normal and 1 for Urgente, and
    // prioridade() returns this id as text. Reordering the captions would therefore change the
    // meaning of the result. Neither button is checked here.
    for (int value = 0; value < 2; ++value) {
        auto *b = new QRadioButton(captions[value], rdgPrioridade);
        b->setObjectName(QStringLiteral("rdgPrioridade%1").arg(value));
        rdgPrioridadeItens->addButton(b, value);
        items->addWidget(b);
    }
    items->addStretch(1);
    column->addWidget(rdgPrioridade);

    grpObservacao = new QGroupBox(QStringLiteral("Observação"), body);
    grpObservacao->setObjectName(QStringLiteral("grpObservacao"));
    auto *remark = new QVBoxLayout(grpObservacao);
    edtObservacao = new QPlainTextEdit(grpObservacao);
    edtObservacao->setObjectName(QStringLiteral("edtObservacao"));
    edtObservacao->setAccessibleName(QStringLiteral("Observação"));
    // The Tab key types a tab into the remark instead of moving to the next control.
    edtObservacao->setTabChangesFocus(false);
    remark->addWidget(edtObservacao);
    column->addWidget(grpObservacao, 1);

    mainLayout()->addWidget(body, 1);
    setInitialControl(rdgPrioridadeItens->button(0));
}

// The base sets its texts first and the exit button's are set again afterwards, so that it still
// reads Cancelar after a change of language.
void TCF_OrdemCompraDetalhePrioridadeMonitoramento::retranslate()
{
    TF_Single_Form5::retranslate();
    B_Sair->setCaption(QStringLiteral("&Cancelar"));
    B_Sair->setHint(QStringLiteral("Cancelar"));
}

TF_OrdemCompraDetalhePrioridadeMonitoramento::TF_OrdemCompraDetalhePrioridadeMonitoramento(
    QWidget *parent)
    : TCF_OrdemCompraDetalhePrioridadeMonitoramento(parent)
{
    btnSolicitar->OnClick = [this] { btnSolicitarClick(btnSolicitar); };
    // Named with its class, so the call runs this version during construction, when a further
    // derived class would not be ready yet.
    TF_OrdemCompraDetalhePrioridadeMonitoramento::FormCreate(this);
}

void TF_OrdemCompraDetalhePrioridadeMonitoramento::FormCreate(QObject *Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    vNovaSolicitacao = false;
}

// Leaves the priority buttons alone, so a choice made through setPriorityItem before showing is
// kept, as is the one from an earlier showing.
void TF_OrdemCompraDetalhePrioridadeMonitoramento::FormShow(QObject *)
{
    // Reset on each showing; otherwise cancelling after an earlier confirmed request would still
    // look confirmed.
    vConfirmaSolicitacao = false;
    OrdenaBotoesToolBar(ToolBar1);
    edtObservacao->clear();

    // Closing first makes the query run again, so the list follows the current rows of
    // CLAUSULA_IN.
    Q_Propriedade->close();
    Q_Propriedade->open();
    cmbPropriedade->clear();
    const Field *key = Q_Propriedade->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"));
    const Field *name = Q_Propriedade->fieldByName(QStringLiteral("Descrição"));
    const int rows = Q_Propriedade->recordCount();
    // Each entry shows the description and carries the property's key as its data, so the choice
    // can be read without going back to the query.
    for (int r = 0; r < rows; ++r)
        cmbPropriedade->addItem(name->displayTextOf(Q_Propriedade->valueAt(r, name->index())),
                                Q_Propriedade->valueAt(r, key->index()));
    // The first property is selected even when it is the only one and the panel stays hidden, so
    // the combo box still holds the key. With no rows nothing is selected.
    cmbPropriedade->setCurrentIndex(rows > 0 ? 0 : -1);
    pnlPropriedade->setVisible(rows > 1);
}

void TF_OrdemCompraDetalhePrioridadeMonitoramento::btnSolicitarClick(QObject *)
{
    // Set before close(), so that whatever runs on closing already sees the confirmation.
    vConfirmaSolicitacao = true;
    close();
}

// Gives -1 while no button is checked.
int TF_OrdemCompraDetalhePrioridadeMonitoramento::priorityItem() const
{
    return rdgPrioridadeItens->checkedId();
}

// An index without a button, such as -1 or 2, changes nothing. Checking one button unchecks the
// other, as the group is exclusive.
void TF_OrdemCompraDetalhePrioridadeMonitoramento::setPriorityItem(int index)
{
    if (QAbstractButton *b = rdgPrioridadeItens->button(index))
        b->setChecked(true);
}

// "0" for Normal, "1" for Urgente, and an empty text when nothing is chosen.
QString TF_OrdemCompraDetalhePrioridadeMonitoramento::prioridade() const
{
    const int value = priorityItem();
    return value < 0 ? QString() : QString::number(value);
}
