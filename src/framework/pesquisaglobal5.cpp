/*
 * Runs the modal search dialog that serves many callers: it opens a select, optionally sorted,
 * lets a word narrow the rows and returns one column of the row picked. Open sets up the query and
 * the panel and stores the style in Tag, which FormShow reads once exec shows the dialog. Searches
 * from the button and both menu items meet in B_LocalizaClick, which confirms the dialog itself
 * when a single row is left. QueryAfterOpen hides the ROWID columns and refits the grid when the
 * query opens.
 */
#include "framework/pesquisaglobal5.h"

#include "framework/speedbutton.h"
#include "platform/app/guard.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/ui/dbgrid.h"
#include "session/datamodule.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>

using namespace searchstatement;

QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;

namespace {

// Ignores case, so "rowid" and "RowId" match too; an alias such as "T_ROWID" does not.
bool isRowId(const QString &name)
{
    return name.toUpper() == QLatin1String("ROWID");
}

} // namespace

TCF_PesquisaGlobal5::TCF_PesquisaGlobal5(QWidget *parent) : WordSearchDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    resize(620, 420);

    B_Localiza = addLocateButton();

    addWordPanel(operators);

    buildResultGrid(Query, DataSource1, DBGrid1);

    buildMenus(DBGrid1, Word_Search);

    layOut(Panel1, DBGrid1);

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
    retranslate();
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent) : TCF_PesquisaGlobal5(parent)
{
    B_Localiza->OnClick = [this] { B_LocalizaClick(B_Localiza); };
    // The menu item goes through the button's runClick, so both share one path into
    // B_LocalizaClick.
    onSignal(Pesquisar1, &QAction::triggered, B_Localiza, &SpeedButton::runClick);
    onSignal(Localizar1, &QAction::triggered, this, &TF_PesquisaGlobal5::Localizar1Click);
    // Enter in the word runs the word's own menu item, not the window's OK.
    runOnEnter(Word_Search, [this] { Localizar1->trigger(); });
    onSignal(Word_Search, &QLineEdit::textChanged, this, &TF_PesquisaGlobal5::Word_SearchChange);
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
    QStringList lines = wrappedStatement(SQL);
    // OrderField passes through quoteIdentifier as one name, so it has to be a single column, not
    // a list or an expression. A blank one adds no sort line.
    if (!OrderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + sql::quoteIdentifier(OrderField.trimmed());
    Query->setSql(lines);
    Query->open();
    const auto closeQuery = qScopeGuard([this] { Query->close(); });
    requireColumn(Query, ResultField);

    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        fillColumns(Query);
        // Preselect before removing ROWID, because DefaultField counts the columns of the select.
        // With ROWID, NOME and DefaultField 2, index 1 picks NOME; removing item 0 then moves the
        // selection to index 0, still NOME. In the reverse order index 1 would be past the end.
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
    // ResultField counts hidden columns too, so a caller can have the ROWID returned although the
    // grid does not show it.
    return Query->field(ResultField - 1)->value();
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

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *)
{
    if (!searchWord(Query))
        return;
    // A single row is the answer by itself.
    if (!Query->isEmpty() && onlyRow(Query))
        B_OK->runClick();
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Localizar1Click(QObject *)
{
    B_Localiza->runClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column)
{
    sortByColumn(Query, DBGrid1, Column);
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject *)
{
    B_OK->runClick();
}

void TF_PesquisaGlobal5::QueryAfterOpen(::Query *DataSet)
{
    // Hide before fitting, so that the widths are worked out for the columns that stay visible.
    // This runs again after a search reopens the query.
    for (Field *f : DataSet->fields()) {
        if (isRowId(f->fieldName()))
            f->setVisible(false);
    }
    fitColumns(DBGrid1);
}
