#pragma once

#include "framework/pesquisaglobalbase.h"

#include <QPointer>
#include <QVariant>

class DataSource;
class DbGrid;
class Query;
class SpeedButton;

// How a search dialog opens: the grid alone, or with the word-search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// Layout of the shared search dialog.
class TCF_PesquisaGlobal5 : public WordSearchDialog
{
    Q_OBJECT
public:
    explicit TCF_PesquisaGlobal5(QWidget *parent = nullptr);

    SpeedButton *B_Localiza;
    DbGrid *DBGrid1;
    ::Query *Query;
    DataSource *DataSource1;

    // Style of the current opening: 1 word search, 0 single.
    int Tag = 0;
};

// The shared search dialog: shows the rows of a caller's select, narrows them by a word typed
// against a chosen column and returns one column of the row the user picks. One instance
// serves every caller (F_PesquisaGlobal5); it keeps the typed word and the case mode from one
// opening to the next.
class TF_PesquisaGlobal5 : public TCF_PesquisaGlobal5
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    // Shows the rows of `SQL` modally. Returns column `ResultField` (from 1, in select order)
    // of the chosen row, or a null QVariant when the user cancels. `DefaultField` (from 1)
    // and `DefaultOperator` (from 1, order of ComboBox2) are preselected; `OrderField` is a
    // column to sort by at first (empty for none). A statement that fails to open throws.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField = QString());

    // The comparison text for an operator of ComboBox2 and a value: the value always enters
    // as a text literal with its single quotes doubled.
    static QString Predicado(const QString &operador, const QString &valor);

    void FormShow(QObject *Sender) override;
    virtual void B_LocalizaClick(QObject *Sender);
    virtual void Word_SearchChange(QObject *Sender);
    virtual void Localizar1Click(QObject *Sender);
    virtual void DBGrid1TitleClick(int Column);
    virtual void DBGrid1DblClick(QObject *Sender);
    virtual void QueryAfterOpen(::Query *DataSet);
};

// The module-wide instance, created at load and freed at exit (host/module.h).
extern QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;
