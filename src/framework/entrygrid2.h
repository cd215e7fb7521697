#pragma once

#include "framework/entrygridwindow.h"

class DbGrid;
class Query;
class QAction;

// Layout of the older browse window: the toolbar band, the popup menu and the client area.
// It has no query of its own: the descendant sets MainTable.
class TCF_EntryGrid2 : public EntryGridWindow
{
    Q_OBJECT
public:
    explicit TCF_EntryGrid2(QWidget *parent = nullptr);

    QAction *N3;
    QAction *Permisses1;
};

// The older browse window base, still used by the postal-code register: permission flags
// on show, the expression filter with its kept condition and sort, the toggling title-click
// sort, re-reading the current row, the listing, and Enter always moving to the next control
// (key preview is on).
//
// The descendant's constructor is its create handler: it sets MainTable (and, where the
// filter and the sort act on another query, SetMaintableFiltro). Its destructor runs before
// the base's, which closes MainTable.
class TF_EntryGrid2 : public TCF_EntryGrid2
{
    Q_OBJECT
public:
    explicit TF_EntryGrid2(QWidget *parent = nullptr);
    ~TF_EntryGrid2() override;

    void FormShow(QObject *Sender) override;
    void FormKeyPress(QObject *Sender, QChar &Key) override;
    void B_FiltroClick(QObject *Sender) override;
    void B_PrintClick(QObject *Sender) override;

    void SetMaintableFiltro(Query *Query);
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    // Applies the last filter again with `Condicao` as its extra condition, without showing
    // the filter dialog.
    void AplicaFiltro(const QString &Condicao);
    // Reads the current row of MainTable again from the database; `pChaveUnica` names its
    // key column.
    void AtualizaValueFields(const QString &pChaveUnica);
    // Sorts the grid's query by the clicked column, ascending, and descending on the next
    // click on the same column.
    void OnCliqueTitulo(DbGrid *pGrid, int Column);

    Query *MainTable = nullptr;
    Query *MainTableFiltro = nullptr;
    QString SQL_INICIAL_Filtro;
    QString ULTIMO_CRITERIO_Filtro;
    QString ULTIMO_ORDER_BY_Filtro;
    QString ULTIMA_CONDICAO_EXTRA;

protected:
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender);

private:
    void filter(const QString &extraCondition, bool hidden);
};
