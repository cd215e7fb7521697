#pragma once

#include "framework/pesquisaglobal5.h"
#include "framework/pesquisaglobalbase.h"

#include <QPointer>
#include <QVariant>

class QPushButton;

// Layout of the older shared search dialog: the search button sits in the word panel.
class TCF_PesquisaGlobal2 : public WordSearchDialog
{
    Q_OBJECT
public:
    explicit TCF_PesquisaGlobal2(QWidget *parent = nullptr);

    QPushButton *B_Pesquisa;
    DbGrid *DBGrid1;
    ::Query *Query;
    DataSource *DataSource1;

protected:
    void retranslate() override;
};

// The older search dialog (F_PesquisaGlobal2), still used by the postal-code register. As
// TF_PesquisaGlobal5 but without a first sort, ROWID handling or confirming a single row on
// its own; "Contendo" comes first among the comparisons.
class TF_PesquisaGlobal2 : public TCF_PesquisaGlobal2
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    // Column `ResultField` (from 1) of the chosen row, or null when the user cancels.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style);

    static QString Predicado(const QString &operador, const QString &valor);

    void FormShow(QObject *Sender) override;
    virtual void B_PesquisaClick(QObject *Sender);
    virtual void Localizar1Click(QObject *Sender);
    virtual void DBGrid1TitleClick(int Column);
    virtual void DBGrid1DblClick(QObject *Sender);
    virtual void DBGrid1KeyDown(QKeyEvent *Key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The module-wide instance: made by the load step, freed at exit; the postal-code register's
// city search uses it.
extern QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;
