/*
 * Shows the rows of a caller's select in a modal dialog, lets the user narrow them by a typed word
 * and returns one column of the current row. The layout class creates the controls and the derived
 * class wires them, so the wiring relies on the base constructor having run first. Open loads the
 * query, prepares the word panel and blocks in exec, while the button, menu and Enter handlers
 * work on that same Query. Open closes the query on each way out, so the result is read before it
 * returns.
 */
#include "framework/pesquisaglobal2.h"

#include "framework/speedbutton.h"
#include "platform/app/guard.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"
#include "session/datamodule.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>

using namespace searchstatement;

QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;

namespace {

// Positions matter: the DefaultOperator of Open counts from 1, so 1 preselects "Contendo" and 4
// preselects "=".
const QStringList operators2{
    QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
    QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};

} // namespace

TCF_PesquisaGlobal2::TCF_PesquisaGlobal2(QWidget *parent) : WordSearchDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(620, 420);

    B_Pesquisa = new QPushButton;
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    // Push buttons in a QDialog are auto-default, so without this Enter could press the search
    // button in place of the dialog's own default.
    B_Pesquisa->setAutoDefault(false);
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    addWordPanel(operators2, B_Pesquisa);

    buildResultGrid(Query, DataSource1, DBGrid1);

    // The word's menu serves every control of the panel.
    buildMenus(DBGrid1, Panel1);

    layOut(Panel1, DBGrid1);

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, B_Pesquisa);
    setTabOrder(B_Pesquisa, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
    retranslate();
}

void TCF_PesquisaGlobal2::retranslate()
{
    WordSearchDialog::retranslate();
    B_Pesquisa->setText(tr("&Pesquisar"));
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent) : TCF_PesquisaGlobal2(parent)
{
    onSignal(B_Pesquisa, &QPushButton::clicked, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    onSignal(Pesquisar1, &QAction::triggered, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    onSignal(Localizar1, &QAction::triggered, this, &TF_PesquisaGlobal2::Localizar1Click);
    // The search by Enter covers the controls that exist in the panel now, nested ones included; a
    // control added to it later needs its own call.
    for (QWidget *w : Panel1->findChildren<QWidget *>())
        runOnEnter(w, [this] { Localizar1->trigger(); });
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
    Query->setSql(wrappedStatement(SQL));
    Query->open();
    // Covers a throw from requireColumn as well as the three returns. The returned QVariant is
    // built before the guard runs, so the field is still open when it is read.
    const auto closeQuery = qScopeGuard([this] { Query->close(); });
    requireColumn(Query, ResultField);

    const bool words = Style == pgWordSearch;
    Panel1->setVisible(words);
    Pesquisar1->setEnabled(words);
    if (words) {
        fillColumns(Query);
        // The list must be filled first, since an index means nothing in an empty combo box.
        // DefaultField 1 becomes index 0; a 0 becomes -1, which leaves no column selected.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    if (exec() != QDialog::Accepted)
        return {};
    if (!Query->isActive())
        return {};
    return Query->field(ResultField - 1)->value();
}

void TF_PesquisaGlobal2::FormShow(QObject *)
{
    // isVisibleTo asks whether the panel would show along with the dialog, so the answer does not
    // depend on the dialog being on screen yet.
    if (Panel1->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject *)
{
    if (!searchWord(Query))
        return;
    if (!Query->isEmpty())
        Query->first();
}

void TF_PesquisaGlobal2::Localizar1Click(QObject *)
{
    B_PesquisaClick(B_Pesquisa);
    // With the focus in the grid, the next Enter goes through eventFilter and confirms the current
    // row.
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int Column)
{
    sortByColumn(Query, DBGrid1, Column);
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject *)
{
    B_OK->runClick();
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QKeyEvent *Key)
{
    if (isEnter(Key))
        B_OK->runClick();
}

bool TF_PesquisaGlobal2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent *>(event))) {
        guarded([&] { DBGrid1KeyDown(static_cast<QKeyEvent *>(event)); });
        // The key stops here, so neither the grid nor the dialog acts on the same Enter again.
        return true;
    }
    return TCF_PesquisaGlobal2::eventFilter(watched, event);
}
