#include "framework/pesquisaglobal.h"

#include "framework/speedbutton.h"
#include "platform/app/dialogs.h"
#include "platform/app/guard.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/error.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dbgrid.h"
#include "session/datamodule.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

TCF_PesquisaGlobal::TCF_PesquisaGlobal(QWidget *parent) : SearchDialogBase(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    resize(620, 420);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new QPushButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setAutoDefault(false);
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioConteudo = new QRadioButton(Panel1);
    RadioConteudo->setObjectName(QStringLiteral("RadioConteudo"));
    RadioConteudo->setChecked(true);
    RadioIniciado = new QRadioButton(Panel1);
    RadioIniciado->setObjectName(QStringLiteral("RadioIniciado"));
    RadioFinalizado = new QRadioButton(Panel1);
    RadioFinalizado->setObjectName(QStringLiteral("RadioFinalizado"));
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

    buildResultGrid(Query, DataSource1, DBGrid1);

    buildMenus(DBGrid1, Word_Search);

    layOut(Panel1, DBGrid1);
    retranslate();
}

void TCF_PesquisaGlobal::retranslate()
{
    SearchDialogBase::retranslate();
    B_Pesquisa->setText(tr("&Pesquisar"));
    Label1->setText(tr("Modo de Pesquisa:"));
    RadioConteudo->setText(tr("Conteúdo"));
    RadioConteudo->setToolTip(tr("Considera o conteúdo do campo para executar a pesquisa"));
    RadioIniciado->setText(tr("Iniciado por"));
    RadioIniciado->setToolTip(tr("Considera o início do campo para executar a pesquisa"));
    RadioFinalizado->setText(tr("Finalizado por"));
    RadioFinalizado->setToolTip(tr("Considera o final do campo para executar a pesquisa"));
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : TCF_PesquisaGlobal(parent)
{
    onSignal(B_Pesquisa, &QPushButton::clicked, this, &TF_PesquisaGlobal::B_PesquisaClick);
    onSignal(Pesquisar1, &QAction::triggered, this, &TF_PesquisaGlobal::B_PesquisaClick);
    onSignal(Localizar1, &QAction::triggered, this, &TF_PesquisaGlobal::Localizar1Click);
    runOnEnter(Word_Search, [this] { Localizar1->trigger(); });
    DBGrid1->OnTitleClick = [this](DbGrid *, int column) { DBGrid1TitleClick(column); };
    DBGrid1->OnDblClick = [this](DbGrid *grid) { DBGrid1DblClick(grid); };
    Query->AfterOpen = [this](::Query *) { fitColumns(DBGrid1); };
}

QVariant TF_PesquisaGlobal::Open()
{
    m_results.clear();
    Query->setDatabase(DataModule_Library ? DataModule_Library->Database1 : nullptr);
    const auto closeQuery = qScopeGuard([this] { Query->close(); });
    if (exec() != QDialog::Accepted || !Query->isActive())
        return {};
    requireColumn(Query, ResultField);
    for (int i = 0; i < Query->fieldCount(); ++i)
        m_results << Query->field(i)->value();
    return m_results.at(ResultField - 1);
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return m_results.value(index - 1);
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

void TF_PesquisaGlobal::B_PesquisaClick(QObject *)
{
    const BusyCursor busy;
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
    const QString quoted = sql::quoteIdentifier(field);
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
    const BusyCursor busy;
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
    B_OK->runClick();
}
