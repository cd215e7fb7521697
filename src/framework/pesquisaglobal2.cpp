#include "framework/pesquisaglobal2.h"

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
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace pesquisa;

namespace {

const QStringList operadores2{
    QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
    QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};

} // namespace

TCF_PesquisaGlobal2::TCF_PesquisaGlobal2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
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

    B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"));
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setAutoDefault(false);
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    const WordPanel panel = buildWordPanel(this, operadores2, B_Pesquisa);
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
    addActions({Pesquisar1, OK1, Cancela1});
    setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(DBGrid1)}) {
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &p) { PopupMenu1->popup(w->mapToGlobal(p)); });
    }

    // The panel's menu: it serves every control of the panel.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu2->popup(Panel1->mapToGlobal(p)); });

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
    setTabOrder(Word_Search, B_Pesquisa);
    setTabOrder(B_Pesquisa, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent) : TCF_PesquisaGlobal2(parent)
{
    B_OK->OnClick = [this] { B_OKClick(B_OK); };
    B_Cancela->OnClick = [this] { B_CancelaClick(B_Cancela); };
    connect(B_Pesquisa, &QPushButton::clicked, this,
            [this] { guarded([this] { B_PesquisaClick(B_Pesquisa); }); });
    connect(Pesquisar1, &QAction::triggered, this,
            [this] { guarded([this] { B_PesquisaClick(B_Pesquisa); }); });
    connect(OK1, &QAction::triggered, this, [this] { guarded([this] { click(B_OK); }); });
    connect(Cancela1, &QAction::triggered, this, [this] { guarded([this] { click(B_Cancela); }); });
    connect(Localizar1, &QAction::triggered, this,
            [this] { guarded([this] { Localizar1Click(Localizar1); }); });
    auto *enter = new EnterKeyHandler(this, [this] { Localizar1->trigger(); });
    for (QWidget *w : Panel1->findChildren<QWidget *>())
        enter->watch(w);
    DBGrid1->installEventFilter(this);
    DBGrid1->OnTitleClick = [this](DbGrid *, int column) { DBGrid1TitleClick(column); };
    DBGrid1->OnDblClick = [this](DbGrid *grid) { DBGrid1DblClick(grid); };
    Query->AfterOpen = [this](::Query *) { fitColumns(DBGrid1); };
}

QString TF_PesquisaGlobal2::Predicado(const QString &operador, const QString &valor)
{
    return predicado(operador, valor);
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style)
{
    Query->close();
    Query->setDatabase(DataModule_Library ? DataModule_Library->Database1 : nullptr);
    Query->setSql(
        {QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") T"), MarcaWhere, MarcaOrderBy});
    Query->open();
    struct CloseQuery
    {
        ::Query *q;
        ~CloseQuery() { q->close(); }
    } closeQuery{Query};
    if (ResultField < 1 || ResultField > Query->fieldCount())
        throw Error(QStringLiteral("A pesquisa não tem a coluna %1.").arg(ResultField));

    const bool words = Style == pgWordSearch;
    Panel1->setVisible(words);
    Pesquisar1->setEnabled(words);
    if (words) {
        fillColumns(ComboBox1, Query);
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    if (exec() != QDialog::Accepted)
        return {};
    if (!Query->isActive())
        return {};
    return Query->field(ResultField - 1)->value();
}

void TF_PesquisaGlobal2::showEvent(QShowEvent *event)
{
    TCF_PesquisaGlobal2::showEvent(event);
    guarded([this] { FormShow(this); });
}

void TF_PesquisaGlobal2::FormShow(QObject *)
{
    if (Panel1->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::B_OKClick(QObject *)
{
    accept();
}

void TF_PesquisaGlobal2::B_CancelaClick(QObject *)
{
    reject();
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject *)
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
    if (!Query->isEmpty())
        Query->first();
}

void TF_PesquisaGlobal2::Localizar1Click(QObject *)
{
    B_PesquisaClick(B_Pesquisa);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int Column)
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

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject *)
{
    click(B_OK);
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QKeyEvent *Key)
{
    if (isEnter(Key))
        click(B_OK);
}

bool TF_PesquisaGlobal2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent *>(event))) {
        guarded([&] { DBGrid1KeyDown(static_cast<QKeyEvent *>(event)); });
        return true;
    }
    return TCF_PesquisaGlobal2::eventFilter(watched, event);
}
