/*
 * Runs a modal search over the select in parametrosPesquisa and returns one result column as a
 * list, from the current row or, in multiple-selection mode, from the ticked rows. Open loads the
 * query, lays out the grid through bindColumns and blocks in exec; FormShow then starts the first
 * search, and B_LocalizaClick rebuilds the statement from the word and the two state boxes. Ticks
 * live in the query's first column: markAll, toggleCurrent and cxGrid1DblClick change them,
 * cxGrid1CustomDrawCell paints them and result collects them.
 */
#include "framework/pesquisaglobal5report.h"

#include "framework/speedbutton.h"
#include "platform/app/dialogs.h"
#include "platform/app/guard.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/db/updatesql.h"
#include "platform/error.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/gridview.h"
#include "session/datamodule.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

using namespace searchstatement;

namespace {

const QString sel = QStringLiteral("SEL");

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Open calls this on its way out, after success, cancel or failure alike, so a caller has to fill
// in the parameters again before each Open. Field and operator positions count from 1.
void TParametrosPesquisa::reset()
{
    Sql.clear();
    ResultField = 1;
    DefaultField = 2;
    DefaultOperator = 3;
    nomeCampoAtivo.clear();
    Style = pgWordSearch;
    utilizaMultiplasSelecao = false;
}

TCF_PesquisaGlobal5Report::TCF_PesquisaGlobal5Report(QWidget *parent) : WordSearchDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(680, 460);

    B_Localiza = addLocateButton();

    QHBoxLayout *modesRow = addWordPanel(operators);

    Panel_Ativo = new QWidget(Panel1);
    Panel_Ativo->setObjectName(QStringLiteral("Panel_Ativo"));
    chkAtivos = new QCheckBox(Panel_Ativo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkInativos = new QCheckBox(Panel_Ativo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto *ativoLayout = new QHBoxLayout(Panel_Ativo);
    ativoLayout->setContentsMargins(0, 0, 0, 0);
    ativoLayout->setSpacing(12);
    ativoLayout->addWidget(chkAtivos);
    ativoLayout->addWidget(chkInativos);
    modesRow->addWidget(Panel_Ativo);

    Query = new ::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setCachedUpdates(true);
    // No statements: ticks stay in memory and nothing is ever written.
    UpdateSQL1 = new UpdateSql(this);
    UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
    Query->setUpdateObject(UpdateSQL1);
    DataSource1 = new DataSource(this, Query);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    cxGrid1 = new GridView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSource(DataSource1);
    cxGrid1->table()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));

    Panel_Selecao = new QWidget(this);
    Panel_Selecao->setObjectName(QStringLiteral("Panel_Selecao"));
    b_SelecionarTodos = new QPushButton(Panel_Selecao);
    b_SelecionarTodos->setObjectName(QStringLiteral("b_SelecionarTodos"));
    b_DesmarcarTodos = new QPushButton(Panel_Selecao);
    b_DesmarcarTodos->setObjectName(QStringLiteral("b_DesmarcarTodos"));
    b_InverterSelecao = new QPushButton(Panel_Selecao);
    b_InverterSelecao->setObjectName(QStringLiteral("b_InverterSelecao"));
    auto *selLayout = new QHBoxLayout(Panel_Selecao);
    selLayout->setContentsMargins(8, 0, 8, 8);
    for (QPushButton *b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao}) {
        // Keeps Enter from pressing one of the selection buttons, which Qt would otherwise make
        // auto-default in a dialog.
        b->setAutoDefault(false);
        selLayout->addWidget(b);
    }
    selLayout->addStretch(1);

    buildMenus(cxGrid1->table(), Word_Search);

    QVBoxLayout *layout = layOut(Panel1, cxGrid1);
    layout->addWidget(Panel_Selecao);

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, chkAtivos);
    setTabOrder(chkAtivos, chkInativos);
    setTabOrder(chkInativos, cxGrid1->table());
    retranslate();
}

void TCF_PesquisaGlobal5Report::retranslate()
{
    WordSearchDialog::retranslate();
    chkAtivos->setText(tr("Ativos"));
    chkInativos->setText(tr("Inativos"));
    b_SelecionarTodos->setText(tr("Selecionar Todos"));
    b_DesmarcarTodos->setText(tr("Desmarcar Todos"));
    b_InverterSelecao->setText(tr("Inverter Seleção"));
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : TCF_PesquisaGlobal5Report(parent)
{
    B_Localiza->OnClick = [this] { B_LocalizaClick(B_Localiza); };
    using Self = TF_PesquisaGlobal5Report;
    onSignal(Pesquisar1, &QAction::triggered, B_Localiza, &SpeedButton::runClick);
    onSignal(Localizar1, &QAction::triggered, this, &Self::Localizar1Click);
    runOnEnter(Word_Search, [this] { Localizar1->trigger(); });
    onSignal(Word_Search, &QLineEdit::textChanged, this, &Self::Word_SearchChange);
    // Uses clicked, not toggled: setChecked in FormShow then starts no search of its own, and only
    // the user's clicks do.
    onSignal(chkAtivos, &QCheckBox::clicked, this, &Self::chkAtivosClick);
    onSignal(chkInativos, &QCheckBox::clicked, this, &Self::chkInativosClick);
    onSignal(b_SelecionarTodos, &QPushButton::clicked, this, &Self::b_SelecionarTodosClick);
    onSignal(b_DesmarcarTodos, &QPushButton::clicked, this, &Self::b_DesmarcarTodosClick);
    onSignal(b_InverterSelecao, &QPushButton::clicked, this, &Self::b_InverterSelecaoClick);
    cxGrid1->OnDblClick = [this](GridView *grid) { cxGrid1DblClick(grid); };
    cxGrid1->OnCustomDrawCell = [this](GridView *grid, DbGridCell &cell) {
        cxGrid1CustomDrawCell(grid, cell);
    };
    // A click on the tick cell, or Space, flips the tick of that row.
    connect(cxGrid1->table(), &QAbstractItemView::clicked, this,
            &TF_PesquisaGlobal5Report::cellClicked);
    cxGrid1->table()->installEventFilter(this);
}

// Passes no row on: toggleCurrent works on the query's current row, so the grid must have moved
// there by the time the click arrives. Clicks on other columns leave the ticks alone.
void TF_PesquisaGlobal5Report::cellClicked(const QModelIndex &index)
{
    if (m_multi && index.column() == grdColunSelecionado)
        guarded([this] { toggleCurrent(); });
}

// Wraps the caller's select as the derived table T, so a condition can name its result columns
// whatever joins or conditions it has inside. The two marker lines hold the places for the
// condition and the sort. Each search starts again from this text, so conditions from earlier
// searches do not pile up.
QStringList TF_PesquisaGlobal5Report::baseStatement() const
{
    return {QStringLiteral("SELECT T.*  FROM (") + parametrosPesquisa.Sql + QStringLiteral(") T "),
            sql::WhereMarker, sql::OrderByMarker};
}

// An empty optional means cancel or failure; an engaged but empty list means the user confirmed
// with no rows, or with several rows and no tick. Errors thrown in the body end in the catch below
// and do not reach the caller.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    try {
        Query->close();
        Query->setDatabase(DataModule_Library ? DataModule_Library->Database1 : nullptr);
        m_multi = parametrosPesquisa.utilizaMultiplasSelecao;
        Panel_Selecao->setVisible(m_multi);
        // A rough test on the text, which "INATIVO" passes as well; findField below decides
        // whether the column really exists.
        if (parametrosPesquisa.nomeCampoAtivo.isEmpty() &&
            parametrosPesquisa.Sql.toUpper().contains(QLatin1String("ATIVO")))
            parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
        Query->setSql(baseStatement());
        Query->open();
        if (m_multi && (Query->fieldCount() == 0 || !sameName(Query->field(0)->fieldName(), sel)))
            throw Error(QStringLiteral("A primeira coluna da pesquisa deve ser SEL."));
        // ResultField does not count SEL. With ResultField 2 the index is 1 in single mode and 2 -
        // 1 + 1 = 2 in multiple mode. A value that is no number converts to 0, giving -1 or, in
        // multiple mode, 0. The range is checked here, before the dialog shows, because result
        // uses the same formula unchecked.
        const int resultIndex = parametrosPesquisa.ResultField.toInt() - 1 + (m_multi ? 1 : 0);
        if (resultIndex < 0 || resultIndex >= Query->fieldCount())
            throw Error(QStringLiteral("A pesquisa não tem a coluna %1.")
                            .arg(parametrosPesquisa.ResultField.toInt()));
        // The filter needs the column in the result; a statement that only mentions the word
        // gets no filter instead of a failing one.
        const Field *ativo = parametrosPesquisa.nomeCampoAtivo.isEmpty()
                                 ? nullptr
                                 : Query->findField(parametrosPesquisa.nomeCampoAtivo);
        // Two names for one column: m_activeField finds it in the open query and the grid, while
        // m_activeDbName goes into the condition of the search. An empty m_activeDbName switches
        // the filter off.
        m_activeField = ativo ? ativo->fieldName() : QString();
        m_activeDbName = ativo ? ativo->originName() : QString();
        Panel_Ativo->setVisible(ativo != nullptr);
        // Needs the open query and the values of m_multi and m_activeField set above.
        bindColumns();

        fillColumns(Query);
        // Applied while the list still has all its columns, so in multiple mode DefaultField
        // counts SEL: 2 picks the column right after it. The selection follows its item when SEL
        // is removed below.
        ComboBox1->setCurrentIndex(parametrosPesquisa.DefaultField.toInt() - 1);
        // Goes backwards so that a removal does not shift the items still to be checked.
        for (int i = ComboBox1->count() - 1; i >= 0; --i) {
            const QString name = ComboBox1->itemText(i);
            if ((ativo && sameName(name, m_activeField)) || (m_multi && i == 0))
                ComboBox1->removeItem(i);
        }
        // A DefaultField of 0 or one past the last column selects nothing; the first remaining
        // column then stands in, so a search has a column to work on.
        if (ComboBox1->currentIndex() < 0 && ComboBox1->count() > 0)
            ComboBox1->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(parametrosPesquisa.DefaultOperator.toInt() - 1);

        std::optional<QStringList> out;
        if (exec() == QDialog::Accepted)
            out = result();
        // Close and reset come after result, which still reads both the open rows and ResultField.
        Query->close();
        parametrosPesquisa.reset();
        return out;
    } catch (...) {
        // Callers of this dialog only tell "a list" from "no list"; a failure is no list.
        Query->close();
        parametrosPesquisa.reset();
        return std::nullopt;
    }
}

// Gives the grid a fixed shape: the tick column first, then DataColumns data columns, then the
// active column, hidden. The tick column stays in place when hidden, so data column j sits at grid
// position j + 1 in both modes. Only the field behind it shifts: position 1 shows field 0 in
// single mode and field 1 in multiple mode, where field 0 is SEL. Positions without a field are
// hidden, and fields past DataColumns get no data column.
void TF_PesquisaGlobal5Report::bindColumns()
{
    const int offset = m_multi ? 1 : 0;
    QList<GridViewColumn> cols;
    GridViewColumn tick;
    tick.fieldName = m_multi ? Query->field(0)->fieldName() : QString();
    tick.caption = QStringLiteral(" ");
    tick.width = 28;
    tick.visible = m_multi;
    tick.alignment = Qt::AlignCenter;
    cols << tick;
    int shown = 0;
    for (int j = 0; j < DataColumns; ++j) {
        GridViewColumn c;
        const int index = j + offset;
        if (index < Query->fieldCount()) {
            const Field *f = Query->field(index);
            c.fieldName = f->fieldName();
            if (f->kind() == FieldKind::Number)
                c.alignment = Qt::AlignRight | Qt::AlignVCenter;
            // The active column is left out of sight here, yet it stays in the query, where the
            // cell painting reads it.
            c.visible = !(m_activeField.size() && sameName(f->fieldName(), m_activeField));
        } else {
            c.visible = false;
        }
        shown += c.visible ? 1 : 0;
        cols << c;
    }
    GridViewColumn active;
    active.fieldName = m_activeField;
    active.visible = false;
    cols << active;
    cxGrid1->setColumns(cols);

    QHeaderView *header = cxGrid1->table()->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(grdColunSelecionado, QHeaderView::Fixed);
    cxGrid1->table()->setColumnWidth(grdColunSelecionado, tick.width);
    // Starts at 1 because position 0 of cols is the tick column, which has its fixed width
    // already.
    for (int j = 1; j <= DataColumns; ++j) {
        if (!cols.at(j).visible)
            continue;
        // Few columns share the width; many take what their contents need.
        if (shown > 3)
            cxGrid1->table()->resizeColumnToContents(j);
        else
            header->setSectionResizeMode(j, QHeaderView::Stretch);
    }
}

// Single mode takes the current row. Multiple mode takes the ticked rows in query order, except
// that a lone row counts as chosen without a tick. The loop leaves the query past its last row,
// which does no harm because Open closes it next.
QStringList TF_PesquisaGlobal5Report::result()
{
    QStringList out;
    if (!Query->isActive() || Query->isEmpty())
        return out;
    const int index = parametrosPesquisa.ResultField.toInt() - 1 + (m_multi ? 1 : 0);
    Field *value = Query->field(index);
    if (!m_multi) {
        out << value->asString();
        return out;
    }
    if (Query->recordCount() == 1) {
        Query->first();
        out << value->asString();
        return out;
    }
    Field *tick = Query->field(0);
    Query->first();
    while (!Query->eof()) {
        if (tick->asInteger() == 1)
            out << value->asString();
        Query->next();
    }
    return out;
}

// Runs inside exec. The boxes are set before the click because B_LocalizaClick reads them, so each
// opening starts with active rows only. If that first search leaves one row, the dialog confirms
// itself at once.
void TF_PesquisaGlobal5Report::FormShow(QObject *)
{
    Word_Search->setFocus();
    Word_Search->selectAll();
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    B_Localiza->runClick();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject *)
{
    const bool filtro = !m_activeDbName.isEmpty();
    // With both boxes clear no row could match, so the user is told and the search stops before
    // the query is touched; the rows on display stay as they are.
    if (filtro && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        Dialogs::show(Dialogs::Kind::Information, Dialogs::caption(Dialogs::Kind::Information),
                      QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                      QMessageBox::Ok);
        throw Abort();
    }
    const QString column = chosenColumn();
    if (column.isEmpty())
        return;
    const BusyCursor busy;
    QStringList condition{wordCondition(column)};
    // One box ticked adds "= 1" for active or "= 0" for inactive. Both ticked add nothing, so rows
    // with other values or null in that column come through as well. The AND relies on the word's
    // condition standing first in the list.
    if (filtro && chkAtivos->isChecked() != chkInativos->isChecked())
        condition << QStringLiteral("AND ") + sql::quoteIdentifier(m_activeDbName) +
                         (chkAtivos->isChecked() ? QStringLiteral(" = 1") : QStringLiteral(" = 0"));
    QStringList lines = baseStatement();
    setCondition(lines, condition);
    Query->setSql(lines);
    // Reads the rows afresh, so ticks set before this search are gone.
    Query->open();
    if (Query->isEmpty())
        return;
    if (onlyRow(Query))
        B_OK->runClick();
    else
        toFirstRow();
}

void TF_PesquisaGlobal5Report::toFirstRow()
{
    // The grid's cursor goes to a shown cell, so the arrow keys move it from there.
    QTableView *t = cxGrid1->table();
    for (int c = 0; c < t->model()->columnCount(); ++c) {
        if (!t->isColumnHidden(c)) {
            // A query without a current row may report a negative index; the clamp turns it into
            // row 0.
            t->setCurrentIndex(t->model()->index(qMax(0, Query->currentRow()), c));
            return;
        }
    }
}

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::Localizar1Click(QObject *)
{
    B_Localiza->runClick();
    cxGrid1->setFocus();
}

// A change of state searches again at once, with the word and column as they stand.
void TF_PesquisaGlobal5Report::chkAtivosClick(QObject *)
{
    B_Localiza->runClick();
}

void TF_PesquisaGlobal5Report::chkInativosClick(QObject *)
{
    B_Localiza->runClick();
}

// Sets the tick of all loaded rows: 1 ticks, 0 clears, and a negative modo flips each row by
// itself. In a flip only 1 counts as ticked, so any other value becomes 1. The walk uses the
// query's own cursor and posts each row before moving on.
void TF_PesquisaGlobal5Report::markAll(int modo)
{
    if (!m_multi || !Query->isActive() || Query->isEmpty())
        return;
    Field *tick = Query->field(0);
    const int current = Query->currentRow();
    Query->first();
    while (!Query->eof()) {
        const int value = modo < 0 ? (tick->asInteger() == 1 ? 0 : 1) : modo;
        Query->edit();
        tick->setValue(value);
        Query->post();
        Query->next();
    }
    // The walk ends past the last row, so the user's row is put back.
    Query->setCurrentRow(current);
}

// Shared by the click on the tick cell and the Space key. It does nothing in single mode, where
// field 0 is an ordinary column of the caller's select and must not be overwritten.
void TF_PesquisaGlobal5Report::toggleCurrent()
{
    if (!m_multi || !Query->isActive() || Query->isEmpty())
        return;
    Field *tick = Query->field(0);
    const int value = tick->asInteger() == 1 ? 0 : 1;
    Query->edit();
    tick->setValue(value);
    Query->post();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject *)
{
    markAll(1);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject *)
{
    markAll(0);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject *)
{
    markAll(-1);
}

void TF_PesquisaGlobal5Report::cxGrid1DblClick(QObject *)
{
    if (m_multi && Query->isActive() && !Query->isEmpty()) {
        Query->edit();
        // Sets the tick rather than flipping it, so the row counts as chosen even when the first
        // click of the pair has just changed it. Rows ticked earlier are returned along with it.
        Query->field(0)->setValue(1);
        Query->post();
    }
    B_OK->runClick();
}

// Paints the whole cell itself. The selection colours win over the state colour: an inactive row
// has red text only while it is not selected, and without an active column the text stays black.
void TF_PesquisaGlobal5Report::cxGrid1CustomDrawCell(GridView *Sender, DbGridCell &Cell)
{
    QPainter *p = Cell.painter;
    QColor background = Sender->table()->palette().color(QPalette::Base);
    QColor text = Qt::black;
    if (Cell.selected) {
        background = QColor(10, 36, 106);
        text = Qt::white;
    } else if (!m_activeField.isEmpty()) {
        const Field *ativo = Query->findField(m_activeField);
        if (ativo && ativo->asInteger() != 1)
            text = Qt::red;
    }
    p->fillRect(Cell.rect, background);
    if (Cell.column == grdColunSelecionado) {
        QStyleOptionButton box;
        // The box takes the style's own indicator width for both sides and is centred in the cell,
        // so it keeps its shape at any row height.
        const int size = Sender->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        box.rect =
            QRect(Cell.rect.center().x() - size / 2, Cell.rect.center().y() - size / 2, size, size);
        box.state =
            QStyle::State_Enabled |
            (Cell.field && Cell.field->asInteger() == 1 ? QStyle::State_On : QStyle::State_Off);
        Sender->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, Sender);
    } else if (Cell.field) {
        const Qt::Alignment align = Cell.field->kind() == FieldKind::Number
                                        ? Qt::AlignRight | Qt::AlignVCenter
                                        : Qt::AlignLeft | Qt::AlignVCenter;
        const QRect r = Cell.rect.adjusted(4, 0, -4, 0);
        // The painter may go on to draw other cells, so the pen is put back after the text.
        p->save();
        p->setPen(text);
        // Text wider than the cell, less 4 pixels on each side, ends in an ellipsis.
        p->drawText(
            r, int(align),
            p->fontMetrics().elidedText(Cell.field->displayText(), Qt::ElideRight, r.width()));
        p->restore();
    }
    Cell.handled = true;
}

bool TF_PesquisaGlobal5Report::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid1->table() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space && m_multi) {
        guarded([this] { toggleCurrent(); });
        return true;
    }
    return TCF_PesquisaGlobal5Report::eventFilter(watched, event);
}
