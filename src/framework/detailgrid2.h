#pragma once

#include "framework/detailgridform.h"

// The older detail form base, kept for the postal-code register. Differences from
// TF_DetailGrid5: Grava finishes the focused field itself; the messages are fixed Portuguese
// texts; closing does not finish the focused field before its question; ConsultaRegistro
// enables its commands afterwards; FirstTabField is the descendant's to set (for instance in
// its show handler before calling the base one); the border is resizable.
class TF_DetailGrid2 : public DetailGridForm
{
    Q_OBJECT
public:
    explicit TF_DetailGrid2(QWidget *parent = nullptr);

    // Asks "Deseja excluir registro?" and deletes the current row on Yes.
    virtual void ExcluiRegistro(Query *MTable);
    void ConsultaRegistro(Query *MTable) override;

    void Grava() override;
    void ExecutaOnExit() override;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, CloseAction &Action) override;
    void B_NovoClick(QObject *Sender) override;
    void B_GravaClick(QObject *Sender) override;

protected:
    void retranslate() override;
};
