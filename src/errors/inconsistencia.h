#pragma once

#include "framework/globalform.h"

#include <functional>

class DataSource;
class GridView;
class Query;

// Layout of the accounting inconsistency window: the recorded inconsistencies in a grid with
// their count under it, and a print command.
class TCF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TCF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);

    QFrame *Separator_Imprime;
    SpeedButton *B_Imprime;
    Query *Q_Inconsistencia;
    DataSource *DS_Inconsistencia;
    GridView *cxGrid1;

protected:
    void retranslate() override;
};

// Lists what the online accounting check recorded in KOVAL_FIS.INCONSISTENCIA_CONTABILIZACAO.
// Created for one error only; the error dialog's accounting path shows it (see
// installInconsistenciaWindow).
class TF_ProcessarContabilizacaoInconsistencia : public TCF_ProcessarContabilizacaoInconsistencia
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);

    // Printed in the report's header: the company and the period (one day).
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject *Sender) override;
    virtual void B_ImprimeClick(QObject *Sender);

    // Prints the list; set by the reports unit. Without it the command does nothing.
    static std::function<void(TF_ProcessarContabilizacaoInconsistencia *)> &printer();
};

// Makes the error dialog show this window for the recorded inconsistencies: create it, read
// the list again, show it modally when it has rows, release it.
void installInconsistenciaWindow();
