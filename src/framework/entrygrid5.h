#pragma once

#include "framework/entrygridwindow.h"

class DataSource;
class DbGrid;
class CriteriaFilterDialog;
class GridView;
class Query;
class SpeedButton;
class UpdateSql;

// Layout of the browse window: the toolbar band over the client area, the popup menu that
// repeats the commands, the main query with its data source and update object, and the
// filter criteria kept between two filters. A descendant puts its own panels and grid into
// clientLayout().
class TCF_EntryGrid5 : public EntryGridWindow
{
    Q_OBJECT
public:
    explicit TCF_EntryGrid5(QWidget *parent = nullptr);

    QWidget *Template_Panel1;
    SpeedButton *B_Localiza;
    SpeedButton *B_Pesquisa_Principal;

    Query *MainTable;
    DataSource *DS_MainTable;
    UpdateSql *UPD_MainTable;
    Query *Q_Criterio_Filtro2;
    UpdateSql *Upd_Criterio;

protected:
    void retranslate() override;
};

// The browse window base: permission flags, enabling of the commands, title-click sorting,
// the filter exchange, the grid listing, closing and the Enter key.
//
// A descendant's constructor is its create handler (the base's has run by then) and its
// destructor its destroy handler (the base's runs after it and closes MainTable). Handlers
// are virtual; an override calls the base where it wants the base behaviour. A button can
// also be re-wired by assigning its OnClick; its menu item follows.
class TF_EntryGrid5 : public TCF_EntryGrid5
{
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget *parent = nullptr);
    ~TF_EntryGrid5() override;

    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, CloseAction &Action) override;
    void FormKeyPress(QObject *Sender, QChar &Key) override;
    virtual void B_LocalizaClick(QObject *Sender);
    void B_FiltroClick(QObject *Sender) override;
    void B_PrintClick(QObject *Sender) override;
    virtual void MainTableAfterOpen(Query *DataSet);
    virtual void MainTableAfterPost(Query *DataSet);
    virtual void MainTableAfterDelete(Query *DataSet);

    // Sorts the grid's query by the clicked column (wired by the descendant to its grid's
    // title click).
    void CliqueTitulo(DbGrid *pGrid, int Column);
    // The same for a toolkit table view; the view's focused column decides, and the
    // direction alternates with the view's sort state.
    void CliqueTituloCxGrid(GridView *pGrid, int Column);
    void Ativa_Desativa_Botoes();

protected:
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender);

private:
    CriteriaFilterDialog *F_FiltroGlobal2 = nullptr;
};
