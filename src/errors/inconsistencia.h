#pragma once

#include "framework/globalform.h"

class DataSource;
class GridView;
class Query;

namespace report {
class Report;
}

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
    // The list on paper; its header shows the labels pplbEmpresa and pplbPeriodo.
    report::Report *Relatorio;

    ~TCF_ProcessarContabilizacaoInconsistencia() override;

protected:
    void retranslate() override;
};

// Lists what the online accounting check recorded in KOVAL_FIS.INCONSISTENCIA_CONTABILIZACAO.
// Created for one error only, owned by the application object; the error dialog's accounting
// path shows it.
class TF_ProcessarContabilizacaoInconsistencia : public TCF_ProcessarContabilizacaoInconsistencia
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);

    // Printed in the report's header: the company and the period (one day).
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject *Sender) override;
    // Prints the list on the default printer, without a preview.
    virtual void B_ImprimeClick(QObject *Sender);
};
