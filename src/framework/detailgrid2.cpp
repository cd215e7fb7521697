#include "framework/detailgrid2.h"

#include "framework/speedbutton.h"
#include "platform/app/dialogs.h"
#include "platform/db/query.h"

#include <QAction>
#include <QScopeGuard>

namespace {

DetailGridForm::Variant variant2()
{
    DetailGridForm::Variant v;
    v.modificaShortcut = QKeySequence(Qt::ALT | Qt::Key_Return);
    v.resizable = true;
    return v;
}

} // namespace

TF_DetailGrid2::TF_DetailGrid2(QWidget *parent) : DetailGridForm(variant2(), parent)
{
    setObjectName(QStringLiteral("F_DetailGrid2"));
    TF_DetailGrid2::retranslate();
    TF_DetailGrid2::FormCreate(this);
}

void TF_DetailGrid2::retranslate()
{
    DetailGridForm::retranslate();
    B_Novo->setHint(tr("Grava e insere um novo registro"));
    B_Grava->setHint(tr("Grava e fecha a tela"));
    B_Sair->setHint(tr("Fechar a tela"));
}

void TF_DetailGrid2::FormCreate(QObject *)
{
    OnCommit = [](bool) {};
    OnCancel = [] {};
}

void TF_DetailGrid2::ConsultaRegistro(Query *MTable)
{
    MainTable = MTable;
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    const auto enable = qScopeGuard([this] {
        B_Grava->setEnabled(true);
        B_Novo->setEnabled(true);
        Grava1->setEnabled(true);
        Novo1->setEnabled(true);
    });
    showModal();
}

void TF_DetailGrid2::ExcluiRegistro(Query *MTable)
{
    if (Dialogs::confirm(QStringLiteral("Deseja excluir registro?")) != QMessageBox::Yes)
        return;
    MainTable = MTable;
    deleteCurrentRow();
}

void TF_DetailGrid2::Grava()
{
    ExecutaOnExit();
    DetailGridForm::Grava();
}

void TF_DetailGrid2::ExecutaOnExit()
{
    finishFocusedField(true);
}

void TF_DetailGrid2::FormShow(QObject *)
{
    // A first field that cannot take the focus is simply not focused.
    if (FirstTabField && canFocus(FirstTabField))
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid2::FormClose(QObject *, CloseAction &Action)
{
    if (!MainTable || NO_Update)
        return;
    askToSave(QStringLiteral("Dados alterados. Deseja gravar o registro?"), Action);
}

void TF_DetailGrid2::B_NovoClick(QObject *Sender)
{
    Grava();
    Novo();
    if (OnShow)
        OnShow(Sender);
}

void TF_DetailGrid2::B_GravaClick(QObject *)
{
    Grava();
    close();
}
