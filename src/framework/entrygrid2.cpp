#include "framework/entrygrid2.h"

#include "framework/moduleservices.h"
#include "framework/speedbutton.h"
#include "framework/titlesort.h"
#include "framework/toolbar.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/db/updatesql.h"
#include "platform/error.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "session/datamodule.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

TCF_EntryGrid2::TCF_EntryGrid2(QWidget *parent) : EntryGridWindow(parent)
{
    setObjectName(QStringLiteral("F_EntryGrid2"));
    resize(640, 420);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    const ToolBarBand band = buildToolBarBand(this);
    Panel_ToolBar = band.Panel_ToolBar;
    Panel_TopToolBar = band.Panel_TopToolBar;
    ToolBar1 = band.ToolBar1;
    Bevel_Panel = band.Bevel_Panel;
    root->addWidget(Panel_ToolBar);

    QStyle *st = style();
    addRecordButtons(st);
    addClosingButtons(st, QStringLiteral("Fechar a tela"));
    B_Print->setEnabled(false);

    buildCommandMenu();
    N3 = addMenuSeparator(PopupMenu1, "N3");
    Permisses1 = addMenuItem(PopupMenu1, "Permisses1", QStringLiteral("Permissões"));
    setPopupMenu(PopupMenu1);

    addClientLayout(root);
}

TF_EntryGrid2::TF_EntryGrid2(QWidget *parent) : TCF_EntryGrid2(parent)
{
    setKeyPreview(true);
    wireCommands();

    FormCreate(this);
}

TF_EntryGrid2::~TF_EntryGrid2()
{
    FormDestroy(this);
}

void TF_EntryGrid2::FormCreate(QObject *) {}

void TF_EntryGrid2::FormDestroy(QObject *)
{
    closeQuietly(MainTable);
}

void TF_EntryGrid2::FormShow(QObject *)
{
    if (!MainTable)
        throw Error(QStringLiteral("%1: MainTable não foi definido.").arg(objectName()));
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    SQL_INICIAL_Filtro = sql::statementText(MainTableFiltro->sql());
    readPermissions();
    B_Novo->setEnabled(!NO_Insert);
    // Without the right to change, the detail window only shows the record.
    B_Altera->setCaption(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    B_Exclui->setEnabled(!NO_Delete);
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Altera1->setText(B_Altera->caption());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    MainTable->open();
}

void TF_EntryGrid2::FormKeyPress(QObject *, QChar &Key)
{
    if (Key != u'\r')
        return;
    Key = QChar();
    focusNextControl();
}

void TF_EntryGrid2::SetMaintableFiltro(Query *Query)
{
    MainTableFiltro = Query;
}

void TF_EntryGrid2::filter(const QString &extraCondition, bool hidden)
{
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    if (!MainTableFiltro)
        return;
    const QString before = sql::statementText(MainTableFiltro->sql());
    QString novo, criterio, ordem, extra;
    int count = 0;
    QList<FilterParameter> values;
    {
        std::unique_ptr<ExpressionFilterDialog> dialog = services().expressionFilter.make(nullptr);
        dialog->setSQL_MAINTABLE(SQL_INICIAL_Filtro);
        dialog->setConditionText(ULTIMO_CRITERIO_Filtro);
        dialog->setCONDICAO_EXTRA(extraCondition);
        dialog->setSortCommaText(ULTIMO_ORDER_BY_Filtro);
        novo = dialog->Filtro(MainTableFiltro, hidden);
        count = dialog->ParametersCount();
        values = dialog->ParametersValues();
        criterio = dialog->conditionText();
        ordem = dialog->sortCommaText();
        extra = dialog->CONDICAO_EXTRA();
    }
    // Nothing changed (also a cancelled dialog): the rows stay as they are.
    if (novo.trimmed().compare(before.trimmed(), Qt::CaseInsensitive) == 0)
        return;
    ULTIMO_CRITERIO_Filtro = criterio;
    ULTIMO_ORDER_BY_Filtro = ordem;
    if (hidden)
        ULTIMA_CONDICAO_EXTRA = extra;
    const BusyCursor busy;
    QStringList lines = sql::lines(novo);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    MainTableFiltro->setSql(lines);
    for (int n = 0; n < count && n < values.size(); ++n)
        MainTableFiltro->paramByName(values.at(n).name)
            .setValue(values.at(n).value, values.at(n).type);
    MainTableFiltro->open();
}

void TF_EntryGrid2::B_FiltroClick(QObject *)
{
    filter(ULTIMA_CONDICAO_EXTRA, false);
}

void TF_EntryGrid2::AplicaFiltro(const QString &Condicao)
{
    filter(Condicao, true);
}

void TF_EntryGrid2::B_PrintClick(QObject *)
{
    if (!Grid && !cxGridTV && !cxGridBandTV)
        return;
    std::unique_ptr<GridListingReport> listing;
    if (Grid) {
        listing = services().olderListing.make(nullptr);
        listing->CriaRelatorio(Grid.data());
    } else {
        listing = services().listing.make(nullptr);
        if (cxGridTV)
            listing->CriaRelatorio(cxGridTV.data());
        else
            listing->CriaRelatorio(cxGridBandTV.data());
    }
    listing->setTitle(QStringLiteral("Listagem ") + windowTitle());
    listing->Preview();
}

void TF_EntryGrid2::OnCliqueTitulo(DbGrid *pGrid, int Column)
{
    const BusyCursor busy;
    const titlesort::Target target = titlesort::target(pGrid, Column);
    Query *q = target.query;
    if (!q)
        return;
    const QString quoted = sql::quoteIdentifier(target.sqlName);
    q->setSql(titlesort::toggleSort(sql::lines(q->sqlText()), quoted));
    q->open();
    // The filter dialog starts from this sort next time.
    for (QObject *o = q->parent(); o; o = o->parent()) {
        if (auto *owner = qobject_cast<TF_EntryGrid2 *>(o)) {
            if (owner->MainTableFiltro == q)
                owner->ULTIMO_ORDER_BY_Filtro = quoted;
            break;
        }
    }
}

void TF_EntryGrid2::AtualizaValueFields(const QString &pChaveUnica)
{
    if (!MainTable)
        return;
    auto q = std::make_unique<Query>(nullptr, MainTable->database());
    // PostgreSQL wants an alias on a derived table; Oracle takes one as well.
    q->setSql(
        QStringList{QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro, QStringLiteral(" ) X"),
                    QStringLiteral(" WHERE ") + pChaveUnica + QStringLiteral(" = :pChaveUnica")});
    QList<QueryParam> &params = q->params();
    for (int i = 0; i < params.size(); ++i) {
        QueryParam &p = params[i];
        if (p.name.compare(QLatin1String("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            Field *key = MainTable->fieldByName(pChaveUnica);
            p.setValue(key->value(), key->paramType());
        } else if (i < MainTable->params().size()) {
            const QueryParam &m = MainTable->params().at(i);
            p.setValue(m.value, m.type);
        } else {
            throw Error(QStringLiteral("%1: parâmetro '%2' sem valor.").arg(objectName(), p.name));
        }
    }
    q->open();
    if (q->isEmpty())
        return;
    // The row goes through edit and post as any change of it (its checks run), and nothing is
    // written: the fresh values are the stored ones.
    MainTable->edit();
    const int n = qMin(q->fieldCount(), MainTable->fieldCount());
    QList<std::pair<Field *, QVariant>> stored;
    for (int i = 0; i < n; ++i) {
        MainTable->field(i)->setValue(q->field(i)->value());
        stored.append({MainTable->field(i), q->field(i)->value()});
    }
    MainTable->post();
    MainTable->takeStoredValues(stored);
}
