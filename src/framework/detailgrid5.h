#pragma once

#include "framework/detailgridform.h"

// The detail form base: a modal window that creates, changes, views or deletes the browse
// form's current row in place.
//
// How a descendant uses it: its layout binds the data-aware controls to the browse form's
// DS_MainTable and names the first control with setInitialControl() (it becomes FirstTabField);
// it adds its pages below the toolbar (mainLayout()); it may override the handlers and call
// these from its own; after this constructor ran it may assign OnCommit, which runs inside
// the save and delete transactions. The browse form calls NovoRegistro(MainTable),
// AlteraRegistro(MainTable) or ExcluiRegistro(MainTable, true, 0).
class TF_DetailGrid5 : public DetailGridForm
{
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget *parent = nullptr);

    // Deletes the current row, asking first when Pergunta is true; without asking, Retorno
    // must be mrYes (6) for the delete to happen.
    virtual void ExcluiRegistro(Query *MTable, bool Pergunta, int Retorno);
    void ConsultaRegistro(Query *MTable) override;

    void ExecutaOnExit() override;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, CloseAction &Action) override;
    void B_NovoClick(QObject *Sender) override;
    void B_GravaClick(QObject *Sender) override;

protected:
    void initialControlChanged(QWidget *control) override;
    void retranslate() override;
};
