#pragma once

#include "framework/detailgrid2.h"

class DataSource;
class DbEdit;
class DbText;
class QKeyEvent;
class SpeedButton;

// Layout of the postal-code edit form: CEP, street, and the city by its code with its name.
class TCF_CepCadastroDetalhe : public TF_DetailGrid2
{
    Q_OBJECT
public:
    // Bound to the register's data source.
    explicit TCF_CepCadastroDetalhe(DataSource *source, QWidget *parent = nullptr);

    DbEdit *DBEdit1;
    DbEdit *DBEdit2;
    DbEdit *DBEdit3;
    SpeedButton *b_cep;
    DbText *DBText1;
};

// The edit form of the postal-code register ("Detalhes Cep"), working on the register's row
// set in place. The city is given by its code; its name is looked up when the code is left
// and a city search fills the code.
class TF_CepCadastroDetalhe : public TCF_CepCadastroDetalhe
{
    Q_OBJECT
public:
    explicit TF_CepCadastroDetalhe(DataSource *source, QWidget *parent = nullptr);

    void FormShow(QObject *Sender) override;
    virtual void b_cepClick(QObject *Sender);
    virtual void DBEdit3Exit(QObject *Sender);
    virtual void DBEdit3KeyDown(QKeyEvent *Key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
