#pragma once

#include "framework/pesquisaglobalbase.h"

#include <QVariant>
#include <QVariantList>

class DataSource;
class DbGrid;
class Query;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Layout of the first search dialog.
class TCF_PesquisaGlobal : public SearchDialogBase
{
    Q_OBJECT
public:
    explicit TCF_PesquisaGlobal(QWidget *parent = nullptr);

    QWidget *Panel1;
    QLineEdit *Word_Search;
    QLabel *Label1;
    QRadioButton *RadioConteudo;
    QRadioButton *RadioIniciado;
    QRadioButton *RadioFinalizado;
    QPushButton *B_Pesquisa;
    DbGrid *DBGrid1;
    ::Query *Query;
    DataSource *DataSource1;

protected:
    void retranslate() override;
};

// The first search dialog (F_PesquisaGlobal). The caller prepares it: it sets the statement of
// `Query`, which filters with a parameter named WordSearch, and the fields `ResultField` and
// `WordSearch`, then calls Open. The typed word only ever reaches the statement as the value
// of that parameter.
class TF_PesquisaGlobal : public TCF_PesquisaGlobal
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);

    int ResultField = 1;     // column returned, from 1
    bool WordSearch = false; // show the word panel and search at once

    // Shows the dialog modally; column `ResultField` of the chosen row, or null on cancel.
    QVariant Open();
    // Column `index` (from 1) of the row chosen at the last confirmed Open.
    QVariant GetResults(int index) const;

    void FormShow(QObject *Sender) override;
    virtual void B_PesquisaClick(QObject *Sender);
    virtual void Localizar1Click(QObject *Sender);
    virtual void DBGrid1TitleClick(int Column);
    virtual void DBGrid1DblClick(QObject *Sender);

    // The statement `sql` sorted by `field`: ascending, or descending when it was ascending by
    // that field; no sort when its sort was that field alone. Conditions stay.
    static QString sortedStatement(const QString &sql, const QString &field);

private:
    QVariantList m_results;
};
