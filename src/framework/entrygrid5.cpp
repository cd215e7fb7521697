#include "framework/entrygrid5.h"

#include "framework/filtro_p.h"
#include "framework/moduleservices.h"
#include "framework/speedbutton.h"
#include "framework/titlesort.h"
#include "framework/toolbar.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/db/updatesql.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "session/datamodule.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace {

void copyCriteria(Query *source, Query *target)
{
    target->close();
    target->open();
    if (!source->isActive())
        return;
    source->first();
    while (!source->eof()) {
        target->append();
        const int n = qMin(source->fieldCount(), target->fieldCount());
        for (int i = 0; i < n; ++i)
            target->field(i)->setValue(source->field(i)->value());
        target->post();
        source->next();
    }
}

} // namespace

TCF_EntryGrid5::TCF_EntryGrid5(QWidget *parent) : EntryGridWindow(parent)
{
    setObjectName(QStringLiteral("F_EntryGrid5"));
    resize(760, 480);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Template_Panel1 = new QWidget(this);
    Template_Panel1->setObjectName(QStringLiteral("Template_Panel1"));
    Template_Panel1->setFixedHeight(41);
    auto *top = new QVBoxLayout(Template_Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    const ToolBarBand band = buildToolBarBand(Template_Panel1);
    Panel_ToolBar = band.Panel_ToolBar;
    Panel_TopToolBar = band.Panel_TopToolBar;
    ToolBar1 = band.ToolBar1;
    Bevel_Panel = band.Bevel_Panel;
    top->addWidget(Panel_ToolBar);
    top->addStretch(1);
    root->addWidget(Template_Panel1);

    QStyle *st = style();
    addRecordButtons(st);
    B_Localiza = ToolBar1->addButton(QStringLiteral("B_Localiza"), {}, {},
                                     st->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Pesquisa_Principal = ToolBar1->addButton(QStringLiteral("B_Pesquisa_Principal"), {}, {},
                                               st->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Pesquisa_Principal->hide();
    addClosingButtons(st, QStringLiteral("Fechar a janela"));

    buildCommandMenu();
    setPopupMenu(PopupMenu1);

    Database *db = DataModule_Library ? DataModule_Library->Database1 : nullptr;
    UPD_MainTable = new UpdateSql(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable = new Query(this, db);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    MainTable->setCachedUpdates(true);
    MainTable->setUpdateObject(UPD_MainTable);
    DS_MainTable = new DataSource(this, MainTable);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));

    Upd_Criterio = new UpdateSql(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    Q_Criterio_Filtro2 = new Query(this, db);
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    filterinput::prepareCriteriaTable(Q_Criterio_Filtro2, Upd_Criterio);

    TCF_EntryGrid5::retranslate();
    addClientLayout(root);
}

void TCF_EntryGrid5::retranslate()
{
    const auto set = [](SpeedButton *b, QAction *item, const QString &caption,
                        const QString &hint) {
        b->setCaption(caption);
        b->setHint(hint);
        if (item)
            item->setText(caption);
    };
    set(B_Novo, Novo1, tr("&Novo"), tr("Cria um novo registro"));
    set(B_Altera, Altera1, tr("&Altera"), tr("Altera o registro corrente"));
    set(B_Exclui, Exclui1, tr("&Exclui"), tr("Exclui o registro corrente"));
    set(B_Localiza, nullptr, tr("&Localiza"), tr("Localiza um registro"));
    set(B_Pesquisa_Principal, nullptr, tr("&Pesquisa"), tr("Localiza um registro"));
    set(B_Filtro, Filtro1, tr("&Filtro"), tr("Filtra os dados"));
    set(B_Print, Imprime1, tr("&Imprime"), tr("Imprime relatório de conferência"));
    set(B_Sair, Sair1, tr("&Sair"), tr("Fechar a janela"));
}

TF_EntryGrid5::TF_EntryGrid5(QWidget *parent) : TCF_EntryGrid5(parent)
{
    wireCommands();
    B_Localiza->OnClick = [this] { B_LocalizaClick(B_Localiza); };

    MainTable->AfterOpen = [this](Query *q) { MainTableAfterOpen(q); };
    MainTable->AfterPost = [this](Query *q) { MainTableAfterPost(q); };
    MainTable->AfterDelete = [this](Query *q) { MainTableAfterDelete(q); };

    FormCreate(this);
}

TF_EntryGrid5::~TF_EntryGrid5()
{
    FormDestroy(this);
}

void TF_EntryGrid5::FormCreate(QObject *) {}

void TF_EntryGrid5::FormShow(QObject *)
{
    Q_Criterio_Filtro2->open();
    readPermissions();
    MainTable->open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose(QObject *, CloseAction &)
{
    // The kept filter criteria last as long as the window stays open.
    Q_Criterio_Filtro2->close();
}

void TF_EntryGrid5::FormDestroy(QObject *)
{
    closeQuietly(MainTable);
}

void TF_EntryGrid5::FormKeyPress(QObject *, QChar &Key)
{
    if (Key != u'\r')
        return;
    if (auto *grid = qobject_cast<DbGrid *>(focusedControl())) {
        // Done here; the grid would step once more on the same Enter.
        grid->selectNextColumn();
        Key = QChar();
        return;
    }
    Key = QChar();
    focusNextControl();
}

void TF_EntryGrid5::B_LocalizaClick(QObject *)
{
    // Leaving the field finishes what is being typed in it before the locate reads it.
    removeFocus();
}

void TF_EntryGrid5::B_FiltroClick(QObject *)
{
    std::unique_ptr<CriteriaFilterDialog> dialog = services().filter.make(this);
    F_FiltroGlobal2 = dialog.get();
    const auto forget = qScopeGuard([this] { F_FiltroGlobal2 = nullptr; });
    copyCriteria(Q_Criterio_Filtro2, F_FiltroGlobal2->criteria());
    F_FiltroGlobal2->Filtro(MainTable);
    if (F_FiltroGlobal2->OK())
        copyCriteria(F_FiltroGlobal2->criteria(), Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_PrintClick(QObject *)
{
    if (!Grid && !cxGridTV && !cxGridBandTV)
        return;
    std::unique_ptr<GridListingReport> listing = services().listing.make(nullptr);
    if (Grid)
        listing->CriaRelatorio(Grid.data());
    else if (cxGridTV)
        listing->CriaRelatorio(cxGridTV.data());
    else
        listing->CriaRelatorio(cxGridBandTV.data());
    listing->setTitle(tr("Listagem ", "IDS_0: listing title prefix") + windowTitle());
    listing->Preview();
}

void TF_EntryGrid5::MainTableAfterOpen(Query *)
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterPost(Query *)
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterDelete(Query *)
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    B_Novo->setEnabled(!NO_Insert);
    const bool hasRow = MainTable->isActive() && !MainTable->isEmpty();
    // Hidden buttons are left alone; NO_Update does not disable changing (the detail window
    // opens read only instead). Deleting is not checked anywhere after this button, so a user
    // without the right never gets it enabled.
    if (hasRow) {
        if (!B_Altera->isHidden())
            B_Altera->setEnabled(true);
        if (!B_Exclui->isHidden())
            B_Exclui->setEnabled(!NO_Delete);
        if (!B_Print->isHidden())
            B_Print->setEnabled(true);
    } else {
        for (SpeedButton *b : {B_Altera, B_Exclui, B_Print}) {
            if (!b->isHidden())
                b->setEnabled(false);
        }
    }
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
    Filtro1->setEnabled(true);
    Sair1->setEnabled(true);
}

void TF_EntryGrid5::CliqueTitulo(DbGrid *pGrid, int Column)
{
    const BusyCursor busy;
    const titlesort::Target target = titlesort::target(pGrid, Column);
    Query *q = target.query;
    if (!q)
        return;
    const QString orderBy = QStringLiteral("ORDER BY ") + sql::quoteIdentifier(target.sqlName);
    q->setSql(titlesort::replaceSort(sql::lines(q->sqlText()), orderBy));
    q->open();
}

void TF_EntryGrid5::CliqueTituloCxGrid(GridView *pGrid, int Column)
{
    const BusyCursor busy;
    if (!pGrid)
        return;
    // The view's focused column decides, not the one whose header was clicked.
    int column = pGrid->focusedColumn();
    if (column < 0 || column >= pGrid->columnCount())
        column = Column;
    if (column < 0 || column >= pGrid->columnCount())
        return;
    GridView *view = nullptr;
    if (!pGrid->objectName().isEmpty())
        view = findChild<GridView *>(pGrid->objectName());
    if (!view)
        view = pGrid;
    Query *q = view->dataSource() ? view->dataSource()->dataSet() : nullptr;
    if (!q)
        return;
    const bool descending = pGrid->sortOrder(column) == ColumnSort::Ascending;
    const QString orderBy =
        QStringLiteral("ORDER BY ") +
        sql::quoteIdentifier(titlesort::sqlName(q, pGrid->column(column).fieldName)) +
        (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    q->setSql(titlesort::replaceSort(sql::lines(q->sqlText()), orderBy));
    q->open();
    // The header shows the order the rows now have, and the next click reverses it.
    pGrid->setSortOrder(column, descending ? ColumnSort::Descending : ColumnSort::Ascending);
}
