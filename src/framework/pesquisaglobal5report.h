#pragma once

#include "framework/pesquisaglobal5.h"
#include "framework/pesquisaglobalbase.h"

#include <QStringList>
#include <QVariant>
#include <optional>

class GridView;
struct DbGridCell;
class QCheckBox;
class QPushButton;
class UpdateSql;

// What a caller hands the report search dialog before opening it.
struct TParametrosPesquisa
{
    QString Sql;
    QVariant ResultField;         // from 1; with multi-selection counted after the leading SEL
    QVariant DefaultField;        // preselected search column, from 1 in select order
    QVariant DefaultOperator;     // preselected comparison, from 1 (order of TF_PesquisaGlobal5)
    QString nomeCampoAtivo;       // a 0/1 "active" column; found by itself when it is ATIVO
    pgStyle Style = pgWordSearch; // the word panel is always shown
    bool utilizaMultiplasSelecao = false;

    TParametrosPesquisa() { reset(); }
    void reset();
};

// Layout of the report search dialog: the word panel with the active filter, the toolkit's
// table view with a tick column, and the multi-selection bar.
class TCF_PesquisaGlobal5Report : public WordSearchDialog
{
    Q_OBJECT
public:
    explicit TCF_PesquisaGlobal5Report(QWidget *parent = nullptr);

    // Columns of cxGrid1: the tick column, nine data columns, the hidden active column.
    static constexpr int grdColunSelecionado = 0;
    static constexpr int DataColumns = 9;
    static constexpr int grdAtivo = 10;

    SpeedButton *B_Localiza;
    QWidget *Panel_Ativo;
    QCheckBox *chkAtivos;
    QCheckBox *chkInativos;
    QWidget *Panel_Selecao;
    QPushButton *b_SelecionarTodos;
    QPushButton *b_DesmarcarTodos;
    QPushButton *b_InverterSelecao;
    GridView *cxGrid1;
    ::Query *Query;
    UpdateSql *UpdateSQL1;
    DataSource *DataSource1;

protected:
    void retranslate() override;
};

// The search dialog of report parameters (F_PesquisaGlobal5Report): the caller fills
// `parametrosPesquisa` and calls Open, which returns the chosen values as texts. With
// multi-selection the statement's first column must be named SEL (0 or 1) and the user ticks
// rows; with an active column the user filters active and inactive rows, and inactive rows
// are drawn in red.
class TF_PesquisaGlobal5Report : public TCF_PesquisaGlobal5Report
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    // The values of column ResultField: of the row picked, or of every ticked row. Nothing
    // when the user cancels or anything fails; the parameters are reset in every case.
    std::optional<QStringList> Open();

    void FormShow(QObject *Sender) override;
    virtual void B_LocalizaClick(QObject *Sender);
    virtual void Word_SearchChange(QObject *Sender);
    virtual void Localizar1Click(QObject *Sender);
    virtual void chkAtivosClick(QObject *Sender);
    virtual void chkInativosClick(QObject *Sender);
    virtual void b_SelecionarTodosClick(QObject *Sender);
    virtual void b_DesmarcarTodosClick(QObject *Sender);
    virtual void b_InverterSelecaoClick(QObject *Sender);
    virtual void cxGrid1DblClick(QObject *Sender);
    virtual void cxGrid1CustomDrawCell(GridView *Sender, DbGridCell &Cell);

    // Ticks (1), clears (0) or inverts (-1) every row, keeping the current row.
    void markAll(int modo);
    // Flips the tick of the current row.
    void toggleCurrent();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cellClicked(const QModelIndex &index);
    QStringList baseStatement() const;
    void bindColumns();
    QStringList result();
    void toFirstRow();
    bool multi() const { return m_multi; }

    bool m_multi = false;
    QString m_activeDbName; // the active column as the database names it; empty: no filter
    QString m_activeField;
};
