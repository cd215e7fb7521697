#include "framework/pesquisaglobal.h"

#include "framework/pesquisaglobal_p.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/application.h"
#include "platform/app/dialogs.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbgrid.h"
#include "session/datamodule.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

using namespace pesquisa;

TCF_PesquisaGlobal::TCF_PesquisaGlobal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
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

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setAutoDefault(false);
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioConteudo = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioConteudo->setObjectName(QStringLiteral("RadioConteudo"));
    RadioConteudo->setToolTip(
        QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioConteudo->setChecked(true);
    RadioIniciado = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioIniciado->setObjectName(QStringLiteral("RadioIniciado"));
    RadioIniciado->setToolTip(
        QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioFinalizado = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioFinalizado->setObjectName(QStringLiteral("RadioFinalizado"));
    RadioFinalizado->setToolTip(
        QStringLiteral("Considera o final do campo para executar a pesquisa"));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(8, 8, 8, 4);
    panelLayout->setSpacing(4);
    auto *wordRow = new QHBoxLayout;
    wordRow->addWidget(Word_Search, 1);
    wordRow->addWidget(B_Pesquisa);
    auto *modeRow = new QHBoxLayout;
    modeRow->setSpacing(16);
    modeRow->addWidget(Label1);
    modeRow->addWidget(RadioConteudo);
    modeRow->addWidget(RadioIniciado);
    modeRow->addWidget(RadioFinalizado);
    modeRow->addStretch(1);
    panelLayout->addLayout(wordRow);
    panelLayout->addLayout(modeRow);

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
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : TCF_PesquisaGlobal(parent)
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
    enter->watch(Word_Search);
    DBGrid1->OnTitleClick = [this](DbGrid *, int column) { DBGrid1TitleClick(column); };
    DBGrid1->OnDblClick = [this](DbGrid *grid) { DBGrid1DblClick(grid); };
    Query->AfterOpen = [this](::Query *) { fitColumns(DBGrid1); };
}

QVariant TF_PesquisaGlobal::Open()
{
    m_results.clear();
    Query->setDatabase(DataModule_Library ? DataModule_Library->Database1 : nullptr);
    struct CloseQuery
    {
        ::Query *q;
        ~CloseQuery() { q->close(); }
    } closeQuery{Query};
    if (exec() != QDialog::Accepted || !Query->isActive())
        return {};
    if (ResultField < 1 || ResultField > Query->fieldCount())
        throw Error(QStringLiteral("A pesquisa não tem a coluna %1.").arg(ResultField));
    for (int i = 0; i < Query->fieldCount(); ++i)
        m_results << Query->field(i)->value();
    return m_results.at(ResultField - 1);
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return m_results.value(index - 1);
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    TCF_PesquisaGlobal::showEvent(event);
    guarded([this] { FormShow(this); });
}

void TF_PesquisaGlobal::FormShow(QObject *)
{
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        B_PesquisaClick(B_Pesquisa);
    } else {
        Panel1->hide();
        DBGrid1->setFocus();
        Query->close();
        Query->open();
    }
}

void TF_PesquisaGlobal::B_OKClick(QObject *)
{
    accept();
}

void TF_PesquisaGlobal::B_CancelaClick(QObject *)
{
    reject();
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject *)
{
    BusyCursor busy;
    const QString word = Word_Search->text().trimmed().toUpper();
    QString value = u'%' + word + u'%';
    if (RadioIniciado->isChecked())
        value = word + u'%';
    else if (RadioFinalizado->isChecked())
        value = u'%' + word;
    Query->close();
    Query->paramByName(QStringLiteral("WordSearch")).setAsString(value);
    Query->open();
}

void TF_PesquisaGlobal::Localizar1Click(QObject *)
{
    B_PesquisaClick(B_Pesquisa);
    DBGrid1->setFocus();
}

QString TF_PesquisaGlobal::sortedStatement(const QString &sql, const QString &field)
{
    static const QRegularExpression whereWord(QStringLiteral("\\bwhere\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orderWords(QStringLiteral("\\border\\s+by\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch where = whereWord.match(sql);
    const QRegularExpressionMatch order = orderWords.match(sql);
    const qsizetype wherePos = where.hasMatch() ? where.capturedStart() : sql.size();
    const qsizetype orderPos = order.hasMatch() ? order.capturedStart() : sql.size();
    QString text = sql.left(qMin(wherePos, orderPos));
    if (where.hasMatch()) {
        const qsizetype start = where.capturedEnd();
        const qsizetype end = orderPos > start ? orderPos : sql.size();
        const QString condition = sql.mid(start, end - start).trimmed();
        if (!condition.isEmpty())
            text += QStringLiteral(" where ") + condition;
    }
    const QString sort = order.hasMatch() ? sql.mid(order.capturedEnd()) : QString();
    const QString quoted = quotedName(field);
    if (sort.trimmed() == quoted)
        return text;
    if (sort.contains(quoted + QStringLiteral(" ASC /* ORDER ASC */")))
        return text + QStringLiteral(" order by ") + quoted +
               QStringLiteral(" DESC /* ORDER DESC */");
    return text + QStringLiteral(" order by ") + quoted + QStringLiteral(" ASC /* ORDER ASC */");
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int Column)
{
    const Field *field = DBGrid1->queryModel()->fieldAt(Column);
    if (!field)
        return;
    BusyCursor busy;
    const QStringList old = Query->sql();
    Query->setSql(sortedStatement(Query->sqlText(), field->originName()));
    try {
        Query->open();
    } catch (const std::exception &) {
        // The sort is given up: the user is told and the rows come back as they were.
        Dialogs::show(Dialogs::Kind::Error, Dialogs::caption(Dialogs::Kind::Error),
                      QStringLiteral("Erro no filtro!"), QMessageBox::Ok);
        Query->setSql(old);
        Query->open();
        throw Abort();
    }
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject *)
{
    click(B_OK);
}
