/*
 * Builds a filter and sort dialog over a query and turns the user's choices into one SQL
 * statement. Filtro copies the query's parameters and columns into the dialog, then either shows
 * it or, when hidden, goes straight to okStep. The builder buttons append text to MemoWhere, and
 * the sort page moves names between two lists; okStep reads both back, puts them around the base
 * statement and runs a test version of the result. ResultCommand is what Filtro returns once that
 * test has passed, so MTable and the parameter copies have to be set before okStep runs.
 */
#include "framework/filtroglobal.h"

#include "framework/filtro_p.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/dialogs.h"
#include "platform/app/guard.h"
#include "platform/db/query.h"
#include "platform/db/singlestatement.h"
#include "platform/db/sqltext.h"
#include "platform/error.h"
#include "platform/ui/busycursor.h"
#include "session/datamodule.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString kChooseFieldMessage = QStringLiteral("Selecione um campo disponível!");
// The leading space belongs to the suffix. B_adicionaClick stores it in the sort list, okStep
// writes it into the SQL and withoutDesc cuts it off, so they all depend on this one spelling.
const QString Desc = QStringLiteral(" desc");

// Ignores case, so "Nome DESC" and "Nome desc" both give "Nome": five characters are cut, the
// space included. An entry without the suffix comes back unchanged, which is how okStep tells
// ascending from descending.
QString withoutDesc(const QString &entry)
{
    return entry.endsWith(Desc, Qt::CaseInsensitive) ? entry.chopped(Desc.size()) : entry;
}

QPushButton *builderButton(QWidget *parent, const char *name, const QString &caption = {})
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // A push button inside a QDialog is auto default unless told otherwise, so Enter pressed
    // elsewhere in the dialog could click a builder button and change the condition.
    b->setAutoDefault(false);
    return b;
}

QLabel *caption(QWidget *parent, const char *name, QWidget *buddy)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

} // namespace

// Creates the widgets and layouts but connects no signals: the translated captions come from
// retranslate at the end, and the handlers are attached by the constructor of TF_FiltroGlobal.
TCF_FiltroGlobal::TCF_FiltroGlobal(QWidget *parent) : FilterDialogBase(parent)
{
    setObjectName(QStringLiteral("F_FiltroGlobal"));
    resize(640, 420);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Condition page: columns | memo with Limpar and Restaurar | builder buttons.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    ListFieldWhere = new QListWidget(TabSheet1);
    ListFieldWhere->setObjectName(QStringLiteral("ListFieldWhere"));
    ListFieldWhere->setSortingEnabled(true);
    Label1 = caption(TabSheet1, "Label1", ListFieldWhere);
    MemoWhere = new QPlainTextEdit(TabSheet1);
    MemoWhere->setObjectName(QStringLiteral("MemoWhere"));
    // Tab moves on to the next control instead of writing a tab character into the condition.
    MemoWhere->setTabChangesFocus(true);
    Label2 = caption(TabSheet1, "Label2", MemoWhere);
    SpeedButton1 = builderButton(TabSheet1, "SpeedButton1");
    SpeedButton2 = builderButton(TabSheet1, "SpeedButton2");

    GroupBox1 = new QGroupBox(TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    B_Igual = builderButton(GroupBox1, "B_Igual", QStringLiteral("="));
    B_Diferente = builderButton(GroupBox1, "B_Diferente", QStringLiteral("<>"));
    B_Menor = builderButton(GroupBox1, "B_Menor", QStringLiteral("<"));
    B_Maior = builderButton(GroupBox1, "B_Maior", QStringLiteral(">"));
    B_MenorIgual = builderButton(GroupBox1, "B_MenorIgual", QStringLiteral("<="));
    B_MaiorIgual = builderButton(GroupBox1, "B_MaiorIgual", QStringLiteral(">="));
    B_Iniciado = builderButton(GroupBox1, "B_Iniciado");
    B_Contendo = builderButton(GroupBox1, "B_Contendo");
    B_Finalizado = builderButton(GroupBox1, "B_Finalizado");
    B_Periodo = builderButton(GroupBox1, "B_Periodo");
    B_E = builderButton(GroupBox1, "B_E", QStringLiteral("E"));
    B_OU = builderButton(GroupBox1, "B_OU", QStringLiteral("OU"));
    B_AbreParenteses = builderButton(GroupBox1, "B_AbreParenteses", QStringLiteral("("));
    B_FechaParenteses = builderButton(GroupBox1, "B_FechaParenteses", QStringLiteral(")"));
    auto *ops = new QGridLayout(GroupBox1);
    ops->setSpacing(4);
    const QList<QPushButton *> small{
        B_Igual,      B_Diferente,      B_Menor,           B_Maior, B_MenorIgual,
        B_MaiorIgual, B_AbreParenteses, B_FechaParenteses, B_E,     B_OU};
    // Ten buttons fill two columns: index i goes to row i / 2 and column i % 2, so B_MaiorIgual at
    // index 5 lands in row 2, column 1.
    for (int i = 0; i < small.size(); ++i) {
        small.at(i)->setMinimumWidth(44);
        ops->addWidget(small.at(i), i / 2, i % 2);
    }
    // Rounding up gives the first free row, here (10 + 1) / 2 = 5, and would also step past a half
    // filled row if the count were odd. The four wide buttons take rows 5 to 8 across both
    // columns, and r ends at 9, an empty row that takes up the spare height.
    int r = int(small.size() + 1) / 2;
    for (QPushButton *b : {B_Iniciado, B_Contendo, B_Finalizado, B_Periodo})
        ops->addWidget(b, r++, 0, 1, 2);
    ops->setRowStretch(r, 1);

    auto *memoButtons = new QHBoxLayout;
    memoButtons->addStretch(1);
    memoButtons->addWidget(SpeedButton1);
    memoButtons->addWidget(SpeedButton2);
    auto *page1 = new QGridLayout(TabSheet1);
    page1->setContentsMargins(8, 8, 8, 8);
    page1->setHorizontalSpacing(8);
    page1->setVerticalSpacing(4);
    page1->addWidget(Label1, 0, 0);
    page1->addWidget(ListFieldWhere, 1, 0, 2, 1);
    page1->addWidget(Label2, 0, 1);
    page1->addWidget(MemoWhere, 1, 1);
    page1->addLayout(memoButtons, 2, 1);
    page1->addWidget(GroupBox1, 0, 2, 3, 1);
    page1->setColumnStretch(0, 2);
    page1->setColumnStretch(1, 3);
    page1->setRowStretch(1, 1);
    // The title stays empty because retranslate sets it by index, so this page has to be added
    // before the sort page to be index 0.
    PageControl1->addTab(TabSheet1, {});

    // Sort page: columns | add and remove | chosen sort.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    ListFieldOrder = new QListWidget(TabSheet2);
    ListFieldOrder->setObjectName(QStringLiteral("ListFieldOrder"));
    // Sorting puts a name that B_RemoveClick hands back into its alphabetical place. The list of
    // chosen columns stays unsorted, because its row order is the column order of the order by
    // clause.
    ListFieldOrder->setSortingEnabled(true);
    Label3 = caption(TabSheet2, "Label3", ListFieldOrder);
    ListFieldOrderSelect = new QListWidget(TabSheet2);
    ListFieldOrderSelect->setObjectName(QStringLiteral("ListFieldOrderSelect"));
    Label4 = caption(TabSheet2, "Label4", ListFieldOrderSelect);
    B_adiciona = builderButton(TabSheet2, "B_adiciona");
    B_Remove = builderButton(TabSheet2, "B_Remove");
    ckDesc = new QCheckBox(TabSheet2);
    ckDesc->setObjectName(QStringLiteral("ckDesc"));
    auto *moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(B_adiciona);
    moves->addWidget(B_Remove);
    moves->addSpacing(8);
    moves->addWidget(ckDesc);
    moves->addStretch(2);
    auto *page2 = new QGridLayout(TabSheet2);
    page2->setContentsMargins(8, 8, 8, 8);
    page2->setHorizontalSpacing(10);
    page2->setVerticalSpacing(4);
    page2->addWidget(Label3, 0, 0);
    page2->addWidget(ListFieldOrder, 1, 0);
    page2->addLayout(moves, 1, 1);
    page2->addWidget(Label4, 0, 2);
    page2->addWidget(ListFieldOrderSelect, 1, 2);
    page2->setColumnStretch(0, 1);
    page2->setColumnStretch(2, 1);
    PageControl1->addTab(TabSheet2, {});

    // Without a data module the test query starts with no database; okStep gives it the one of
    // MTable before the test runs.
    Query1 = new Query(this, DataModule_Library ? DataModule_Library->Database1 : nullptr);
    Query1->setObjectName(QStringLiteral("Query1"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->addWidget(PageControl1);
    layout->addLayout(body, 1);
    // Has to come after the widgets and both tabs exist, since it writes into them. Called from a
    // constructor, it runs this class's version and not an override in a derived class.
    retranslate();
}

void TCF_FiltroGlobal::retranslate()
{
    FilterDialogBase::retranslate();
    PageControl1->setTabText(0, tr("Critério de Seleção"));
    PageControl1->setTabText(1, tr("Classificação"));
    Label1->setText(tr("Campos disponíveis"));
    Label2->setText(tr("Critério"));
    SpeedButton1->setText(tr("&Limpar"));
    SpeedButton1->setToolTip(tr("Limpa o critério"));
    SpeedButton2->setText(tr("&Restaurar"));
    SpeedButton2->setToolTip(tr("Restaura o critério inicial"));
    GroupBox1->setTitle(tr("Operadores"));
    B_Igual->setToolTip(tr("Igual"));
    B_Diferente->setToolTip(tr("Diferente"));
    B_Menor->setToolTip(tr("Menor"));
    B_Maior->setToolTip(tr("Maior"));
    B_MenorIgual->setToolTip(tr("Menor ou Igual"));
    B_MaiorIgual->setToolTip(tr("Maior ou Igual"));
    B_Iniciado->setText(tr("Iniciado por"));
    B_Contendo->setText(tr("Contendo"));
    B_Finalizado->setText(tr("Finalizado por"));
    B_Periodo->setText(tr("Período"));
    B_AbreParenteses->setToolTip(tr("Abre Parênteses"));
    B_FechaParenteses->setToolTip(tr("Fecha Parênteses"));
    Label3->setText(tr("Campos disponíveis"));
    Label4->setText(tr("Classificar por"));
    B_adiciona->setText(tr("&Adiciona >>"));
    B_Remove->setText(tr("<< &Remove"));
    ckDesc->setText(tr("Decrescente"));
}

// Attaches the handlers. The tables below let buttons of one kind share a handler, and each lambda
// keeps its own copies of the strings, because those made in the loop are gone by the time of a
// click.
TF_FiltroGlobal::TF_FiltroGlobal(QWidget *parent) : TCF_FiltroGlobal(parent)
{
    B_OK->OnClick = [this] { B_OKClick(B_OK); };
    B_Cancela->OnClick = [this] { B_CancelaClick(B_Cancela); };
    onSignal(SpeedButton1, &QPushButton::clicked, this, &TF_FiltroGlobal::SpeedButton1Click);
    onSignal(SpeedButton2, &QPushButton::clicked, this, &TF_FiltroGlobal::SpeedButton2Click);
    onSignal(B_Periodo, &QPushButton::clicked, this, &TF_FiltroGlobal::B_PeriodoClick);
    onSignal(B_adiciona, &QPushButton::clicked, this, &TF_FiltroGlobal::B_adicionaClick);
    onSignal(B_Remove, &QPushButton::clicked, this, &TF_FiltroGlobal::B_RemoveClick);

    const struct
    {
        QPushButton *button;
        const char *op;
        const char *title;
    } comparisons[] = {
        {B_Igual, "=", "Valor igual a"},
        {B_Diferente, "<>", "Diferente de"},
        {B_Menor, "<", "Menor que"},
        {B_Maior, ">", "Maior que"},
        {B_MenorIgual, "<=", "Menor ou igual a"},
        {B_MaiorIgual, ">=", "Maior ou igual a"},
    };
    for (const auto &c : comparisons) {
        const QString op = QString::fromLatin1(c.op), title = QString::fromUtf8(c.title);
        connect(c.button, &QPushButton::clicked, this,
                [this, op, title] { guarded([&] { ComparacaoClick(op, title); }); });
    }
    const struct
    {
        QPushButton *button;
        const char *pattern;
    } likes[] = {{B_Iniciado, "%1%"}, {B_Contendo, "%%1%"}, {B_Finalizado, "%%1"}};
    // QString::arg replaces %1 and leaves the other percent signs as wildcards: for the value ana
    // the three patterns give ana%, %ana% and %ana.
    for (const auto &l : likes) {
        QPushButton *b = l.button;
        const QString pattern = QString::fromLatin1(l.pattern);
        // The caption is read at the time of the click, so the title of the input box follows the
        // current translation.
        connect(b, &QPushButton::clicked, this,
                [this, b, pattern] { guarded([&] { LikeClick(b->text(), pattern); }); });
    }
    const struct
    {
        QPushButton *button;
        const char *text;
    } words[] = {
        {B_E, " AND "}, {B_OU, " OR "}, {B_AbreParenteses, " ( "}, {B_FechaParenteses, " ) "}};
    // The spaces inside these texts keep the words apart from what already stands in the memo, as
    // append adds none of its own.
    for (const auto &w : words) {
        const QString text = QString::fromLatin1(w.text);
        connect(w.button, &QPushButton::clicked, this, [this, text] { append(text); });
    }
    // A double click does the same as the button between the lists: the handler works on the
    // list's current item and makes no use of its argument.
    onSignal(ListFieldOrder, &QListWidget::itemDoubleClicked, this,
             &TF_FiltroGlobal::B_adicionaClick);
    onSignal(ListFieldOrderSelect, &QListWidget::itemDoubleClicked, this,
             &TF_FiltroGlobal::B_RemoveClick);
}

TF_FiltroGlobal::~TF_FiltroGlobal() = default;

QString TF_FiltroGlobal::conditionText() const
{
    return MemoWhere->toPlainText();
}

void TF_FiltroGlobal::setConditionText(const QString &text)
{
    MemoWhere->setPlainText(text);
}

// Entries keep their " desc" suffix, so the text carries both the order and the direction, and
// setSortCommaText can rebuild the list from it.
QString TF_FiltroGlobal::sortCommaText() const
{
    QStringList entries;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i)
        entries << ListFieldOrderSelect->item(i)->text();
    return sql::toCommaText(entries);
}

// Replaces the chosen sort but leaves the list of available columns alone. Filtro rebuilds that
// list from what is chosen, so a saved sort should be set before Filtro is called.
void TF_FiltroGlobal::setSortCommaText(const QString &text)
{
    ListFieldOrderSelect->clear();
    for (const QString &entry : sql::fromCommaText(text)) {
        // Blank entries are dropped, because okStep would otherwise write an empty column name
        // into the order by clause.
        if (!entry.trimmed().isEmpty())
            ListFieldOrderSelect->addItem(entry);
    }
}

// Returns the new statement after OK and the query's present statement after Cancel; in hidden
// mode a failed test ends in Abort. MainTable must not be null, and its fields must already be
// known, since both column lists are filled from them. The SQL of MainTable is not changed here:
// the caller gets text and decides what to do with it.
QString TF_FiltroGlobal::Filtro(Query *MainTable, bool Oculto)
{
    MTable = MainTable;
    // The test in okStep runs on a query of its own, so the values are copied here and later
    // handed over by name. The list is cleared first, so nothing is left from an earlier call.
    m_parametersValues.clear();
    for (const QueryParam &p : MainTable->params())
        m_parametersValues << FilterParameter{p.value, p.name, p.type};
    m_parametersCount = int(m_parametersValues.size());

    ListFieldWhere->clear();
    for (const Field *f : MainTable->fields()) {
        auto *item = new QListWidgetItem(f->fieldName());
        // The item shows the field name and carries the origin name: selectedColumn finds the
        // field by the first and prefers the second for the SQL.
        item->setData(Qt::UserRole, f->originName());
        ListFieldWhere->addItem(item);
    }
    fillOrderList();
    // Taken anew on each call, so SpeedButton2Click goes back to the condition the dialog had when
    // this call began.
    StrWhere = MemoWhere->toPlainText();

    if (Oculto) {
        // Nobody sees the dialog: a failed test has told the user, and the caller stops.
        if (!okStep())
            throw Abort();
        return ResultCommand;
    }
    PageControl1->setCurrentIndex(0);
    // Owned by the application, but shown over the window that asked for it.
    if (!parentWidget() && QApplication::activeWindow())
        setParent(QApplication::activeWindow(), windowFlags());
    if (exec() == QDialog::Accepted)
        return ResultCommand;
    // After Cancel the caller still gets a complete statement, the one the query already has, and
    // ResultCommand is left out of it.
    return sql::statementText(MainTable->sql());
}

// Offers the columns that are not yet chosen. A chosen entry may hold the field name or the origin
// name, so both are compared, without regard to case or direction: a chosen "cidade desc" hides
// the column Cidade.
void TF_FiltroGlobal::fillOrderList()
{
    ListFieldOrder->clear();
    QStringList chosen;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i)
        chosen << withoutDesc(ListFieldOrderSelect->item(i)->text());
    for (const Field *f : MTable->fields()) {
        if (!chosen.contains(f->fieldName(), Qt::CaseInsensitive) &&
            !chosen.contains(f->originName(), Qt::CaseInsensitive))
            ListFieldOrder->addItem(f->fieldName());
    }
}

// The dialog closes only when the test passes, so a refused condition stays on screen to be
// corrected.
void TF_FiltroGlobal::B_OKClick(QObject *)
{
    if (okStep())
        accept();
}

void TF_FiltroGlobal::B_CancelaClick(QObject *)
{
    reject();
}

// ResultCommand is written before the test, so after a false result it holds the refused
// statement. It may be used only when this returns true.
bool TF_FiltroGlobal::okStep()
{
    // Each part gets its own brackets, so an OR in one cannot reach into the other: the memo A = 1
    // OR B = 2 with the extra condition C = 3 gives (A = 1 OR B = 2) AND (C = 3). If both are
    // blank, condition stays empty and no where clause is written.
    const QString memo = MemoWhere->toPlainText();
    QString condition;
    if (!memo.trimmed().isEmpty() && !m_extraCondition.trimmed().isEmpty())
        condition = u'(' + memo + QStringLiteral(") AND (") + m_extraCondition + u')';
    else if (!memo.trimmed().isEmpty())
        condition = u'(' + memo + u')';
    else if (!m_extraCondition.trimmed().isEmpty())
        condition = u'(' + m_extraCondition + u')';

    QString sort;
    if (ListFieldOrderSelect->count() > 0) {
        QStringList entries;
        for (int i = 0; i < ListFieldOrderSelect->count(); ++i) {
            const QString entry = ListFieldOrderSelect->item(i)->text();
            // The list holds display names, while the clause needs the origin name. With a field
            // Nome whose origin is NOME, the entry "Nome desc" becomes the quoted NOME followed by
            // " desc"; a name the query does not know is quoted as it stands.
            const QString name = withoutDesc(entry);
            const Field *f = MTable ? MTable->findField(name) : nullptr;
            // Quoted always: a caption in mixed case is found only by its exact name.
            entries << sql::quoteIdentifier(f ? f->originName() : name) +
                           (name == entry ? QString() : Desc);
        }
        // The marker goes in front of the clause so that the sort can be found again in the
        // statement; TF_FiltroGlobal2 looks for the same marker to set the sort aside while it
        // replaces a condition.
        sort = sql::OrderByMarker + QStringLiteral(" order by ") + entries.join(u',');
    }

    // A statement set through setSQL_MAINTABLE wins over the query's present one, so a second
    // filter can start from the same base instead of wrapping the result of the first. As an inner
    // select the base keeps its own clauses, and the new condition applies to its result columns.
    const QString select =
        SQL_MAINTABLE.isEmpty() && MTable ? sql::statementText(MTable->sql()) : SQL_MAINTABLE;
    const QString outer = QStringLiteral("SELECT * FROM ( ") + select + QStringLiteral(") X");
    const QString where =
        condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition.trimmed();
    ResultCommand = outer + where + sort;
    // The added 1 = 0 lets the database check syntax and column names without returning rows. It
    // covers the whole condition thanks to the brackets: (A = 1 OR B = 2) and 1 = 0 is false for
    // every row. The sort is part of the test, so a wrong sort column is refused here too. With no
    // condition the test needs a where of its own.
    const QString test = outer +
                         (condition.isEmpty() ? QStringLiteral(" where 1 = 0")
                                              : where + QStringLiteral(" and 1 = 0")) +
                         sort;

    const auto refuse = [](const QString &reason) {
        Dialogs::error(QStringLiteral("Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não "
                                      "possui erros.\n") +
                       reason);
        return false;
    };
    // The condition may be any condition, but never a way to a second statement.
    if (!sql::isSingleStatement(ResultCommand) || !sql::isSingleStatement(test))
        return refuse(QStringLiteral("O critério não pode conter ';' nem outro comando."));

    BusyCursor busy;
    if (MTable)
        Query1->setDatabase(MTable->database());
    Query1->setSql(test);
    // Values are matched by name, so their order does not matter, and a parameter that the test
    // statement lacks is passed over.
    for (const FilterParameter &p : std::as_const(m_parametersValues)) {
        if (QueryParam *q = Query1->findParam(p.name))
            q->setValue(p.value, p.type);
    }
    // The test query is closed on success and on failure alike, so it holds no result between
    // runs. The text of the database error goes into the message, as it may point to the mistake
    // in the memo.
    try {
        Query1->open();
    } catch (const std::exception &e) {
        Query1->close();
        return refuse(errorMessage(e));
    }
    Query1->close();
    return true;
}

void TF_FiltroGlobal::SpeedButton1Click(QObject *)
{
    MemoWhere->clear();
}

void TF_FiltroGlobal::SpeedButton2Click(QObject *)
{
    MemoWhere->setPlainText(StrWhere);
}

// Inserts at the end of the document wherever the user's cursor stands, so a selection in the memo
// is not overwritten. The memo's cursor is then moved behind the new text, and typing continues
// from there.
void TF_FiltroGlobal::append(const QString &text)
{
    QTextCursor c(MemoWhere->document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
    MemoWhere->setTextCursor(c);
}

QString TF_FiltroGlobal::selectedColumn(const Field **field) const
{
    const QListWidgetItem *item = ListFieldWhere->currentItem();
    // A list can have a current item that is not selected, and that counts as no choice. The field
    // pointer is not written in this case, so callers set it to nullptr beforehand.
    if (!item || !item->isSelected())
        return {};
    if (field)
        *field = MTable ? MTable->findField(item->text()) : nullptr;
    const QString origin = item->data(Qt::UserRole).toString();
    return origin.isEmpty() ? item->text() : origin;
}

std::optional<QString> TF_FiltroGlobal::valueFor(const Field *field, const QString &value) const
{
    switch (filterinput::columnKind(field)) {
    case filterinput::ColumnKind::Text:
        return sql::quoteLiteral(value);
    case filterinput::ColumnKind::Date:
        if (const auto d = filterinput::dateLiteral(value))
            return d;
        Dialogs::error(filterinput::invalidDateMessage(QStringLiteral("Estilo")));
        return std::nullopt;
    // A number leaves the switch and is parsed below, which is also the way for any kind that has
    // no case of its own.
    case filterinput::ColumnKind::Number:
        break;
    }
    if (const auto n = filterinput::numberLiteral(value))
        return n;
    Dialogs::error(QStringLiteral("Número Inválido!"));
    return std::nullopt;
}

// Cancel and an accepted empty box both give an empty string, and the callers treat both as "add
// nothing".
QString TF_FiltroGlobal::inputBox(const QString &caption, const QString &prompt)
{
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

void TF_FiltroGlobal::ComparacaoClick(const QString &operador, const QString &title)
{
    const Field *field = nullptr;
    const QString column = selectedColumn(&field);
    const QString value = inputBox(title, column.isEmpty() ? QStringLiteral("Valor") : column);
    if (column.isEmpty()) {
        Dialogs::error(kChooseFieldMessage);
        return;
    }
    if (value.isEmpty())
        return;
    // A value that cannot be written has already been reported by valueFor, and the memo stays as
    // it was. The leading space parts the comparison from earlier text, but no AND or OR is added:
    // the user joins comparisons with B_E and B_OU.
    if (const auto v = valueFor(field, value))
        append(u' ' + sql::quoteIdentifier(column) + u' ' + operador + u' ' + *v);
}

void TF_FiltroGlobal::LikeClick(const QString &caption, const QString &pattern)
{
    const QString column = selectedColumn();
    // Unlike the comparison buttons, this one throws before asking for a value; the click handler
    // runs the call inside guarded.
    if (column.isEmpty())
        throw Error(QStringLiteral("Nenhum campo foi selecionado !"));
    const QString value = inputBox(caption, column);
    if (value.isEmpty())
        return;
    // The value is written as a text literal whatever the kind of the column, because LIKE works
    // on a text pattern. Trimming comes before the wildcards are added: " ana " with the pattern
    // %1% gives ana%.
    append(u' ' + sql::quoteIdentifier(column) + QStringLiteral(" like ") +
           sql::quoteLiteral(pattern.arg(value.trimmed())));
}

void TF_FiltroGlobal::B_PeriodoClick(QObject *)
{
    const Field *field = nullptr;
    const QString column = selectedColumn(&field);
    if (column.isEmpty()) {
        Dialogs::error(kChooseFieldMessage);
        return;
    }
    const QString inicial = inputBox(QStringLiteral("Período"), QStringLiteral("Valor Inicial"));
    if (inicial.isEmpty())
        return;
    const QString final = inputBox(QStringLiteral("Período"), QStringLiteral("Valor Final"));
    if (final.isEmpty())
        return;
    // Both ends are converted before anything is appended, so a bad second value does not leave
    // half a BETWEEN in the memo. The ends stay in the order typed, and BETWEEN includes both: 5
    // and 10 finds 5 to 10, while 10 and 5 finds nothing.
    const auto v1 = valueFor(field, inicial);
    if (!v1)
        return;
    const auto v2 = valueFor(field, final);
    if (!v2)
        return;
    append(u' ' + sql::quoteIdentifier(column) + QStringLiteral(" BETWEEN ") + *v1 +
           QStringLiteral(" AND ") + *v2);
}

void TF_FiltroGlobal::B_adicionaClick(QObject *)
{
    QListWidgetItem *item = ListFieldOrder->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString name = item->text();
    // takeItem removes the item and passes its ownership to the caller, so it has to be deleted
    // here. The name was copied first because the item is gone after this line.
    delete ListFieldOrder->takeItem(ListFieldOrder->row(item));
    ListFieldOrderSelect->addItem(ckDesc->isChecked() ? name + Desc : name);
}

void TF_FiltroGlobal::B_RemoveClick(QObject *)
{
    QListWidgetItem *item = ListFieldOrderSelect->currentItem();
    if (!item || !item->isSelected())
        return;
    // The available list holds plain names, so the suffix is cut. The direction is lost with it
    // and comes from ckDesc again when the column is next added.
    const QString name = withoutDesc(item->text());
    delete ListFieldOrderSelect->takeItem(ListFieldOrderSelect->row(item));
    ListFieldOrder->addItem(name);
}
