#pragma once

#include "framework/entrygrid2.h"

class DataSource;
class DbGrid;
class TF_CepCadastroDetalhe;
class UpdateSql;

// Layout of the postal-code register: the framework's toolbar over the read-only grid of the
// local postal codes with their streets and cities.
class TCF_CepCadastro : public TF_EntryGrid2
{
    Q_OBJECT
public:
    explicit TCF_CepCadastro(QWidget *parent = nullptr);

    ::Query *Q_Cep;
    UpdateSql *Upd_Cep;
    DataSource *DS_Cep;
    DbGrid *DBGrid1;
};

// The register of the local postal codes (KOVAL_FIN.CEP): lists them, and adds, changes and
// deletes them through its edit form. The CEP itself may change: a row is found by its old
// value.
class TF_CepCadastro : public TCF_CepCadastro
{
    Q_OBJECT
public:
    explicit TF_CepCadastro(QWidget *parent = nullptr);
    ~TF_CepCadastro() override;

    TF_CepCadastroDetalhe *F_CepCadastroDetalhe = nullptr;

    void FormShow(QObject *Sender) override;
    void B_AlteraClick(QObject *Sender) override;
    void B_ExcluiClick(QObject *Sender) override;
    void B_PrintClick(QObject *Sender) override;
    virtual void B_NovoClick(QObject *Sender);
    virtual void Q_CepAfterOpen(::Query *DataSet);

protected:
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender);
};
