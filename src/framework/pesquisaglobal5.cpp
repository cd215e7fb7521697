#include "framework/pesquisaglobal5.h"

#include "framework/pesquisaglobal_p.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/application.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbgrid.h"
#include "session/datamodule.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace pesquisa;

namespace {

const QStringList operadores5{
    QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
    QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};

bool isRowId(const QString &name)
{
    return name.toUpper() == QLatin1String("ROWID");
}

} // namespace

TCF_PesquisaGlobal5::TCF_PesquisaGlobal5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(620, 420);

    const ToolBarBand band = buildToolBarBand(this);
    Panel_ToolBar = band.Panel_ToolBar;
    ToolBar2 = band.ToolBar1;
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    B_OK = ToolBar2->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(),
                               style()->standardIcon(QStyle::SP_DialogApplyButton));
    B_Cancela =
        ToolBar2->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(),
                            style()->standardIcon(QStyle::SP_DialogCancelButton));
    ToolBar2->addDivider(QStringLiteral("ToolButton1"));
    ToolBar2->addSpacer(QStringLiteral("Panel2"), 1);
    B_Localiza = ToolBar2->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                     QStringLiteral("Localiza um registro"),
                                     style()->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Localiza->setEnabled(false);

    const WordPanel panel = buildWordPanel(this, operadores5);
    Panel1 = panel.Panel1;
    ComboBox1 = panel.ComboBox1;
    ComboBox2 = panel.ComboBox2;
    Word_Search = panel.Word_Search;
    RadioMaiuscula = panel.RadioMaiuscula;
    RadioMinuscula = panel.RadioMinuscula;
    RadioIdentico = panel.RadioIdentico;

    Query = new ::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    DataSource1 = new DataSource(this, Query);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The menu is the window's and the grid's: its shortcuts work anywhere in the dialog.
    addActions({Pesquisar1, OK1, Cancela1});
    setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto popup = [this](QWidget *w) {
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &p) { PopupMenu1->popup(w->mapToGlobal(p)); });
    };
    popup(this);
    popup(DBGrid1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    auto *gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(8, 4, 8, 8);
    gridBox->addWidget(DBGrid1);
    layout->addLayout(gridBox, 1);

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent) : TCF_PesquisaGlobal5(parent)
{
    B_OK->OnClick = [this] { B_OKClick(B_OK); };
    B_Cancela->OnClick = [this] { B_CancelaClick(B_Cancela); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(B_Localiza); };
    connect(Pesquisar1, &QAction::triggered, this,
            [this] { guarded([this] { click(B_Localiza); }); });
    connect(OK1, &QAction::triggered, this, [this] { guarded([this] { click(B_OK); }); });
    connect(Cancela1, &QAction::triggered, this, [this] { guarded([this] { click(B_Cancela); }); });
    connect(Localizar1, &QAction::triggered, this,
            [this] { guarded([this] { Localizar1Click(Localizar1); }); });
    // Enter in the word runs the word's own menu item, not the window's OK.
    auto *enter = new EnterKeyHandler(this, [this] { Localizar1->trigger(); });
    enter->watch(Word_Search);
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this] { guarded([this] { Word_SearchChange(Word_Search); }); });
    DBGrid1->OnTitleClick = [this](DbGrid *, int column) { DBGrid1TitleClick(column); };
    DBGrid1->OnDblClick = [this](DbGrid *grid) { DBGrid1DblClick(grid); };
    Query->AfterOpen = [this](::Query *q) { QueryAfterOpen(q); };
}

QString TF_PesquisaGlobal5::Predicado(const QString &operador, const QString &valor)
{
    return predicado(operador, valor);
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString &OrderField)
{
    Query->close();
    Query->setDatabase(DataModule_Library ? DataModule_Library->Database1 : nullptr);
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") T"), MarcaWhere,
                      MarcaOrderBy};
    if (!OrderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + quotedName(OrderField.trimmed());
    Query->setSql(lines);
    Query->open();
    struct CloseQuery
    {
        ::Query *q;
        ~CloseQuery() { q->close(); }
    } closeQuery{Query};
    if (ResultField < 1 || ResultField > Query->fieldCount())
        throw Error(QStringLiteral("A pesquisa não tem a coluna %1.").arg(ResultField));

    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        fillColumns(ComboBox1, Query);
        ComboBox1->setCurrentIndex(DefaultField - 1);
        for (int i = ComboBox1->count() - 1; i >= 0; --i) {
            if (isRowId(ComboBox1->itemText(i))) {
                ComboBox1->removeItem(i);
                break;
            }
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    if (exec() != QDialog::Accepted)
        return {};
    if (!Query->isActive())
        return {};
    return Query->field(ResultField - 1)->value();
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    TCF_PesquisaGlobal5::showEvent(event);
    guarded([this] { FormShow(this); });
}

void TF_PesquisaGlobal5::FormShow(QObject *)
{
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_OKClick(QObject *)
{
    accept();
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject *)
{
    reject();
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *)
{
    const QString column = columnDbName(ComboBox1);
    if (column.isEmpty())
        return;
    BusyCursor busy;
    QStringList lines = Query->sql();
    setCondition(lines, {conditionLine(columnIsText(ComboBox1), column,
                                       caseMode(RadioMaiuscula, RadioMinuscula),
                                       ComboBox2->currentText(), Word_Search->text())});
    Query->setSql(lines);
    Query->open();
    if (Query->isEmpty())
        return;
    Query->first();
    Query->next();
    if (!Query->eof()) {
        Query->first();
        return;
    }
    Query->first();
    click(B_OK);
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Localizar1Click(QObject *)
{
    click(B_Localiza);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column)
{
    const Field *field = DBGrid1->queryModel()->fieldAt(Column);
    if (!field)
        return;
    BusyCursor busy;
    QStringList lines = Query->sql();
    setSort(lines, field->originName());
    Query->setSql(lines);
    Query->open();
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject *)
{
    click(B_OK);
}

void TF_PesquisaGlobal5::QueryAfterOpen(::Query *DataSet)
{
    for (Field *f : DataSet->fields()) {
        if (isRowId(f->fieldName()))
            f->setVisible(false);
    }
    fitColumns(DBGrid1);
}
