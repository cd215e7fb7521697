#pragma once

#include "framework/pesquisaglobalbase.h"
#include "postalcode/cepservices.h"

#include <QString>

class DataSource;
class GridView;
class QLabel;
class QLineEdit;
class QSpinBox;

// Layout of the postal-code search window: OK, Cancela and Localizar on top, the address
// filters, and the results (an in-memory table) in a read-only grid.
class TCF_CEP : public SearchDialogBase
{
    Q_OBJECT
public:
    explicit TCF_CEP(QWidget *parent = nullptr);

    SpeedButton *B_Localiza;
    QWidget *Panel1;
    QLineEdit *EdtUF;
    QLineEdit *EdtMunicipio;
    QLineEdit *EdtBairro;
    QLineEdit *EdtEndereco;
    QSpinBox *EdtLimite;
    ::Query *CDS;
    DataSource *DS_CDS;
    GridView *cxGrid1DBTableView1;

protected:
    // The band and the menus follow the language; the title and the filters stay Portuguese.
    void retranslate() override;
};

// Looks Brazilian postal codes up in the maker's postal-code service and copies what it
// finds into the local city and CEP tables, so the rest of the ERP finds them by joins.
// Consulta looks one CEP up; Pesquisa lets the user find one by address first.
class TF_CEP : public TCF_CEP
{
    Q_OBJECT
public:
    explicit TF_CEP(QWidget *parent = nullptr);

    TDadosCEP Dados;

    // 0 found, -1 unknown to the service, 9 any failure (never throws). What was written to
    // the local tables before a failure stays; the cause of the last failure is kept.
    int Consulta(const QString &pCEP);
    // -2 when the user cancels, else Consulta of the chosen row's CEP.
    int Pesquisa();
    void Inicializa();
    // Adds the city and the CEP of Dados to the local tables when missing; sets IDCidade.
    void SincronizaTabelas();

    // Why the last Consulta gave 9 (no secret in it); empty after one that did not fail.
    QString lastFailure() const { return m_lastFailure; }

    virtual void B_LocalizaClick(QObject *Sender);
    virtual void B_OKClick(QObject *Sender);
    virtual void B_CancelaClick(QObject *Sender);
    virtual void cxGrid1DBTableView1DblClick(QObject *Sender);
    virtual void Pesquisar1Click(QObject *Sender);
    // A click on a heading sorts the results by that column: ascending, then descending.
    void cxGrid1DBTableView1ColumnHeaderClick(GridView *Sender, int Column);

private:
    // The results in the order the view shows in its headings.
    void sortResults();
    QString m_lastFailure;
};
