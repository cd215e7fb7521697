#pragma once

#include "framework/globalform.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class Query;

// Layout of the dialog that asks the priority and a remark of a new monitoring request.
class TCF_OrdemCompraDetalhePrioridadeMonitoramento : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TCF_OrdemCompraDetalhePrioridadeMonitoramento(QWidget *parent = nullptr);

    SpeedButton *btnSolicitar;
    QWidget *pnlPropriedade;
    QComboBox *cmbPropriedade; // items carry the property's key
    QGroupBox *rdgPrioridade;
    QButtonGroup *rdgPrioridadeItens; // ids are the values: 0 Normal, 1 Urgente
    QGroupBox *grpObservacao;
    QPlainTextEdit *edtObservacao;
    // Candidate properties: the keys placed under list 26 of KOVAL.CLAUSULA_IN.
    Query *Q_Propriedade;

protected:
    // B_Sair is this dialog's "&Cancelar" in every language.
    void retranslate() override;
};

// Priority dialog of a new NicePlanet monitoring request. Shown modally; vConfirmaSolicitacao
// tells whether the user asked for the request.
class TF_OrdemCompraDetalhePrioridadeMonitoramento
    : public TCF_OrdemCompraDetalhePrioridadeMonitoramento
{
    Q_OBJECT
public:
    explicit TF_OrdemCompraDetalhePrioridadeMonitoramento(QWidget *parent = nullptr);

    bool vConfirmaSolicitacao = false;
    bool vNovaSolicitacao = false;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void btnSolicitarClick(QObject *Sender);

    // The chosen item of rdgPrioridade (-1 for none) and its value as sent ("0" or "1").
    int priorityItem() const;
    void setPriorityItem(int index);
    QString prioridade() const;
};
