#include "framework/detailgrid5.h"

#include "framework/globalformtexts.h"
#include "framework/speedbutton.h"
#include "platform/app/dialogs.h"
#include "platform/db/query.h"

#include <QAction>
#include <QScopeGuard>

namespace {

DetailGridForm::Variant variant5()
{
    DetailGridForm::Variant v;
    v.textsName = QStringLiteral("siLang_F_DetailGrid5");
    v.hintNovo = {QStringLiteral("Gravar e inserir um registro"),
                  QStringLiteral("Grabar e insertar un registro"),
                  QStringLiteral("Save and insert a record")};
    v.hintGrava = {QStringLiteral("Gravar e fechar a tela"),
                   QStringLiteral("Grabar y cerrar la pantalla"),
                   QStringLiteral("Save and close the window")};
    v.hintSair = {QStringLiteral("Fechar a janela"), QStringLiteral("Cerrar la ventana"),
                  QStringLiteral("Close the window")};
    v.modificaShortcut = QKeySequence(Qt::Key_Return);
    v.resizable = false;
    return v;
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget *parent) : DetailGridForm(variant5(), parent)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
    siLang->add({
        {QStringLiteral("IDS_0"), FormTexts::Message, QStringLiteral("Deseja excluir registro?"),
         QStringLiteral("Desea borrar el registro?"), QStringLiteral("Do you delete record?")},
        {QStringLiteral("IDS_1"), FormTexts::Message,
         QStringLiteral("Dados alterados. Deseja gravar o registro?"),
         QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?")},
    });
    TF_DetailGrid5::FormCreate(this);
}

void TF_DetailGrid5::FormCreate(QObject *)
{
    OnCommit = [](bool) {};
    OnCancel = [] {};
    FirstTabField = initialControl();
}

void TF_DetailGrid5::initialControlChanged(QWidget *control)
{
    // The control the layout names as active is the first field.
    FirstTabField = control;
}

void TF_DetailGrid5::ConsultaRegistro(Query *MTable)
{
    MainTable = MTable;
    const bool grava = B_Grava->isEnabled(), novo = B_Novo->isEnabled();
    const bool grava1 = Grava1->isEnabled(), novo1 = Novo1->isEnabled();
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    const auto restore = qScopeGuard([&] {
        B_Grava->setEnabled(grava);
        B_Novo->setEnabled(novo);
        Grava1->setEnabled(grava1);
        Novo1->setEnabled(novo1);
    });
    showModal();
}

void TF_DetailGrid5::ExcluiRegistro(Query *MTable, bool Pergunta, int Retorno)
{
    if (Pergunta)
        Retorno = Dialogs::confirm(siLang->text(QStringLiteral("IDS_0"))) == QMessageBox::Yes
                      ? mrYes
                      : mrNo;
    if (Retorno != mrYes)
        return;
    MainTable = MTable;
    deleteCurrentRow();
}

void TF_DetailGrid5::ExecutaOnExit()
{
    finishFocusedField(false);
}

void TF_DetailGrid5::FormShow(QObject *)
{
    if (canFocus(FirstTabField))
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid5::FormClose(QObject *, CloseAction &Action)
{
    if (!MainTable || NO_Update)
        return;
    if (MainTable->isEditing())
        ExecutaOnExit();
    askToSave(siLang->text(QStringLiteral("IDS_1")), Action);
}

void TF_DetailGrid5::B_NovoClick(QObject *Sender)
{
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow)
        OnShow(Sender);
}

void TF_DetailGrid5::B_GravaClick(QObject *)
{
    ExecutaOnExit();
    Grava();
    close();
}
