/*
 * Gives the search dialogs their common frame and, in WordSearchDialog, the panel for searching by
 * word. The constructor makes only the toolbar with its OK and cancel buttons; menus, locate
 * button, result grid, word panel and layout are built by separate calls, and retranslate fills in
 * texts for the parts that exist. A word search goes from the panel's controls through
 * wordCondition into the query's statement, which searchWord sets and opens again. Enter has two
 * routes: the window's shortcut leads to OK, while a control registered with runOnEnter runs its
 * own action.
 */
#include "framework/pesquisaglobalbase.h"

#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/guard.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dbgrid.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using namespace searchstatement;

// The buttons start without captions, which retranslate sets later, so a change of language needs
// no rebuilding.
SearchDialogBase::SearchDialogBase(QWidget *parent) : ModuleWindow(parent)
{
    const ToolBarBand band = buildToolBarBand(this);
    Panel_ToolBar = band.Panel_ToolBar;
    ToolBar2 = band.ToolBar1;
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    B_OK = ToolBar2->addButton(QStringLiteral("B_OK"), {}, {},
                               style()->standardIcon(QStyle::SP_DialogApplyButton));
    B_Cancela = ToolBar2->addButton(QStringLiteral("B_Cancela"), {}, {},
                                    style()->standardIcon(QStyle::SP_DialogCancelButton));
    B_OK->OnClick = [this] { B_OKClick(B_OK); };
    B_Cancela->OnClick = [this] { B_CancelaClick(B_Cancela); };
}

// The locate button and the menus are optional, so their pointers must be null until built.
// Testing PopupMenu1 covers all four menu items, because buildMenus creates both menus together.
void SearchDialogBase::retranslate()
{
    setWindowTitle(tr("Pesquisa "));
    B_OK->setCaption(tr("&OK"));
    B_Cancela->setCaption(tr("&Cancela"));
    if (m_locateButton) {
        m_locateButton->setCaption(tr("&Localizar"));
        m_locateButton->setHint(tr("Localiza um registro"));
    }
    if (PopupMenu1) {
        Pesquisar1->setText(tr("&Localizar"));
        OK1->setText(tr("OK"));
        Cancela1->setText(tr("Cancela"));
        Localizar1->setText(tr("Localizar"));
    }
}

void SearchDialogBase::B_OKClick(QObject *)
{
    accept();
}

void SearchDialogBase::B_CancelaClick(QObject *)
{
    reject();
}

// Needs the toolbar buttons from the constructor, since OK1 and Cancela1 act through them.
// PopupMenu1 serves the window and the grid, PopupMenu2 only `findOwner`. Pesquisar1 and
// Localizar1 get no handler here.
void SearchDialogBase::buildMenus(QWidget *grid, QWidget *findOwner)
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = addMenuItem(PopupMenu1, "Pesquisar1", {}, {QKeySequence(Qt::Key_F3)});
    N1 = addMenuSeparator(PopupMenu1, "N1");
    OK1 = addMenuItem(PopupMenu1, "OK1", {},
                      {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = addMenuItem(PopupMenu1, "Cancela1", {}, {QKeySequence(Qt::Key_Escape)});
    setPopupMenu(PopupMenu1);
    setControlMenu(grid, PopupMenu1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = addMenuItem(PopupMenu2, "Localizar1", {},
                             {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Localizar1 has the same Return and Enter keys as OK1. Limited to its own widget it does not
    // compete across the window; Qt treats two matching shortcuts as ambiguous and triggers
    // neither action.
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    setControlMenu(findOwner, PopupMenu2);

    onSignal(OK1, &QAction::triggered, this, &SearchDialogBase::OK1Click);
    onSignal(Cancela1, &QAction::triggered, this, &SearchDialogBase::Cancela1Click);
}

// Goes through the button instead of calling accept(), so the menu item and its keys follow the
// button's path.
void SearchDialogBase::OK1Click(QObject *)
{
    B_OK->runClick();
}

void SearchDialogBase::Cancela1Click(QObject *)
{
    B_Cancela->runClick();
}

// A second call for the same control replaces its action; Qt does not run one filter object twice
// for a control, so the action still runs once per key press.
void SearchDialogBase::runOnEnter(QWidget *control, std::function<void()> action)
{
    m_enterActions.insert(control, std::move(action));
    control->installEventFilter(this);
}

// Qt first offers a key as ShortcutOverride; accepting that makes it arrive as an ordinary
// KeyPress instead of firing the window's shortcut. The action runs only on the KeyPress,
// otherwise one press would run it twice. A subclass that overrides this filter must pass events
// on to it, or the runOnEnter actions stop working.
bool SearchDialogBase::eventFilter(QObject *watched, QEvent *event)
{
    const auto action = m_enterActions.constFind(watched);
    if (action != m_enterActions.cend() &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        isEnter(static_cast<QKeyEvent *>(event))) {
        // Claimed on its way to the window's Enter shortcut, run when it is pressed.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            guarded(*action);
        return true;
    }
    return ModuleWindow::eventFilter(watched, event);
}

// The button is kept in m_locateButton so that retranslate can give it its caption and hint.
SpeedButton *SearchDialogBase::addLocateButton()
{
    ToolBar2->addDivider(QStringLiteral("ToolButton1"));
    ToolBar2->addSpacer(QStringLiteral("Panel2"), 1);
    m_locateButton = ToolBar2->addButton(QStringLiteral("B_Localiza"), {}, {},
                                         style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_locateButton->setEnabled(false);
    return m_locateButton;
}

// The caller's own pointers are set through the references. All three objects have the dialog as
// parent and are deleted with it, so the caller must not delete them.
void SearchDialogBase::buildResultGrid(::Query *&query, DataSource *&source, DbGrid *&grid)
{
    query = new ::Query(this);
    query->setObjectName(QStringLiteral("Query"));
    source = new DataSource(this, query);
    source->setObjectName(QStringLiteral("DataSource1"));

    grid = new DbGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setDataSource(source);
    grid->setReadOnly(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setStretchLastSection(true);
}

// Installs the dialog's top-level layout, so it may run only once per dialog. The grid box has the
// only stretch factor and takes the spare height; widgets added to the returned layout end up
// below it.
QVBoxLayout *SearchDialogBase::layOut(QWidget *panel, QWidget *grid)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(panel);
    auto *gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(8, 4, 8, 8);
    gridBox->addWidget(grid);
    layout->addLayout(gridBox, 1);
    return layout;
}

// Columns count from 1: with four fields, 1 to 4 pass, while 0 and 5 throw.
void SearchDialogBase::requireColumn(const ::Query *query, int resultField)
{
    if (resultField < 1 || resultField > query->fieldCount())
        throw Error(QStringLiteral("A pesquisa não tem a coluna %1.").arg(resultField));
}

// Tells one row from several by a single step forward instead of counting. The query's position
// changes on the way, so a row that was current before the call is lost.
bool SearchDialogBase::onlyRow(::Query *query)
{
    query->first();
    query->next();
    const bool only = query->eof();
    query->first();
    return only;
}

void SearchDialogBase::fitColumns(QTableView *view)
{
    QHeaderView *header = view->horizontalHeader();
    // Looks for the last visible column, since a hidden one at the end is not the one that
    // stretches.
    int last = header->count() - 1;
    while (last >= 0 && header->isSectionHidden(last))
        --last;
    const int widest = qMax(120, view->fontMetrics().averageCharWidth() * 45);
    for (int c = 0; c < header->count(); ++c) {
        // A stretched last column takes the rest of the width by itself.
        if (header->isSectionHidden(c) || (c == last && header->stretchLastSection()))
            continue;
        view->resizeColumnToContents(c);
        if (view->columnWidth(c) > widest)
            view->setColumnWidth(c, widest);
    }
}

// Sorts in the database by rewriting the statement, not in the grid. It uses the name reported by
// the database, which can differ from the displayed field name.
void SearchDialogBase::sortByColumn(::Query *query, const DbGrid *grid, int column)
{
    const Field *field = grid->queryModel()->fieldAt(column);
    if (!field)
        return;
    const BusyCursor busy;
    QStringList lines = query->sql();
    setSort(lines, field->originName());
    query->setSql(lines);
    query->open();
}

bool SearchDialogBase::isEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Creates no controls. addWordPanel must run before fillColumns, chosenColumn, wordCondition or
// searchWord, which use the panel's controls without a null check.
WordSearchDialog::WordSearchDialog(QWidget *parent) : SearchDialogBase(parent) {}

// The text of the chosen operator goes unchanged into the condition, so `operators` must hold the
// exact spellings conditionLine knows. `trailing` may be null. The returned row of case buttons
// already ends in a stretch, so anything added to it lands at the right edge.
QHBoxLayout *WordSearchDialog::addWordPanel(const QStringList &operators, QWidget *trailing)
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(8, 8, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(150);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operators);
    ComboBox2->setMinimumWidth(100);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setMinimumWidth(180);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(ComboBox1);
    row->addWidget(ComboBox2);
    row->addWidget(Word_Search, 1);
    if (trailing)
        row->addWidget(trailing);
    grid->addLayout(row, 0, 0);

    // The three radio buttons share Panel1 as parent, which makes them exclusive in Qt; checking
    // the first one here means a case mode is set from the start.
    RadioMaiuscula = new QRadioButton(Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    auto *modes = new QHBoxLayout;
    modes->setSpacing(16);
    modes->addWidget(RadioMaiuscula);
    modes->addWidget(RadioMinuscula);
    modes->addWidget(RadioIdentico);
    modes->addStretch(1);
    grid->addLayout(modes, 1, 0);
    return modes;
}

void WordSearchDialog::retranslate()
{
    SearchDialogBase::retranslate();
    if (RadioMaiuscula) {
        RadioMaiuscula->setText(tr("&Maiúsculas"));
        RadioMinuscula->setText(tr("Mi&núsculas"));
        RadioIdentico->setText(tr("&Idêntico"));
    }
}

// Each item carries the database's column name under Qt::UserRole and a text flag under the role
// after it. Refilling drops the previous choice.
void WordSearchDialog::fillColumns(const ::Query *query)
{
    ComboBox1->clear();
    for (const Field *f : query->fields()) {
        ComboBox1->addItem(f->fieldName(), f->originName());
        const bool text = f->kind() == FieldKind::Text || f->kind() == FieldKind::LongText;
        ComboBox1->setItemData(ComboBox1->count() - 1, text, Qt::UserRole + 1);
    }
}

// Empty when nothing is selected, which searchWord takes as its sign to stop. A column without a
// database name falls back to the name shown in the list.
QString WordSearchDialog::chosenColumn() const
{
    if (ComboBox1->currentIndex() < 0)
        return {};
    const QString name = ComboBox1->currentData().toString();
    return name.isEmpty() ? ComboBox1->currentText() : name;
}

// An item without a text flag is treated as text. The column name is passed in, but its flag comes
// from the current item of ComboBox1, so `column` should belong to that same item.
QString WordSearchDialog::wordCondition(const QString &column) const
{
    const QVariant text = ComboBox1->currentData(Qt::UserRole + 1);
    const CaseMode mode = RadioMaiuscula->isChecked()   ? CaseMode::Upper
                          : RadioMinuscula->isChecked() ? CaseMode::Lower
                                                        : CaseMode::Identical;
    return conditionLine(!text.isValid() || text.toBool(), column, mode, ComboBox2->currentText(),
                         Word_Search->text());
}

// Returns false and leaves the query untouched when no column is chosen. Otherwise it starts from
// the query's present statement, so what earlier calls put there is the basis for the new
// condition. If opening throws, the statement has already been replaced.
bool WordSearchDialog::searchWord(::Query *query)
{
    const QString column = chosenColumn();
    if (column.isEmpty())
        return false;
    const BusyCursor busy;
    QStringList lines = query->sql();
    setCondition(lines, {wordCondition(column)});
    query->setSql(lines);
    query->open();
    return true;
}
