/*
 * Builds the search statement of a dialog and supplies the widgets, key handling and cursor around
 * it. The statement is a list of lines in which two marker comments fence off the condition and
 * the sort, so setCondition and setSort can each replace their own part and leave the other alone.
 * For a word search, fillColumns stores what is known about each column in the pick list,
 * conditionLine turns column, operator and word into one line, and setCondition puts it in place.
 * Each marker has to stay a line of its own, because lastMarkerLine compares whole lines.
 */
#include "framework/pesquisaglobal_p.h"

#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/application.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbgrid.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace pesquisa {

const QString MarcaWhere = QStringLiteral("/* Clausula WHERE */");
const QString MarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// O'Neil becomes 'O''Neil'. The doubling has to come before the outer quotes are added, or those
// would be doubled as well.
QString textLiteral(const QString &value)
{
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

QString quotedName(const QString &name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// With the word " ana ", Contendo gives LIKE '%ana%', Iniciado LIKE 'ana%' and Finalizado LIKE
// '%ana'. Any other operator is copied into the statement as it stands, so it has to be a valid
// SQL comparison already.
QString predicado(const QString &operador, const QString &valor)
{
    const QString v = valor.trimmed();
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + textLiteral(u'%' + v + u'%') + u' ';
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + textLiteral(v + u'%') + u' ';
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + textLiteral(u'%' + v) + u' ';
    return operador + u' ' + textLiteral(v) + u' ';
}

// Column and word get the same case change, otherwise an upper-cased column would be compared with
// a word in mixed case. A numeric column Valor with Upper, "=" and 10 gives WHERE
// Upper(TO_CHAR("Valor")) = '10'; with Identical it stays WHERE "Valor" = '10', without the
// conversion to text.
QString conditionLine(bool textColumn, const QString &dbName, CaseMode mode,
                      const QString &operador, const QString &word)
{
    const bool like = operador == QLatin1String("Contendo") ||
                      operador == QLatin1String("Iniciado") ||
                      operador == QLatin1String("Finalizado");
    QString column = quotedName(dbName);
    // Oracle turns a number or a date into text by itself for Upper/Lower and LIKE; other
    // databases want it said.
    if (!textColumn && (like || mode != CaseMode::Identical))
        column = QStringLiteral("TO_CHAR(%1)").arg(column);
    QString value = word;
    switch (mode) {
    case CaseMode::Upper:
        column = QStringLiteral("Upper(%1)").arg(column);
        value = value.toUpper();
        break;
    case CaseMode::Lower:
        column = QStringLiteral("Lower(%1)").arg(column);
        value = value.toLower();
        break;
    case CaseMode::Identical:
        break;
    }
    return QStringLiteral("WHERE ") + column + u' ' + predicado(operador, value);
}

// Runs from the end, so the markers placed after the caller's select are found before an equal
// line inside it.
int lastMarkerLine(const QStringList &lines, const QString &marker)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines.at(i).trimmed() == marker)
            return i;
    }
    return -1;
}

void setCondition(QStringList &lines, const QStringList &condition)
{
    int o = lastMarkerLine(lines, MarcaOrderBy);
    if (o < 0) {
        lines << MarcaOrderBy;
        o = int(lines.size()) - 1;
    }
    // If the WHERE marker is missing or comes after the ORDER BY marker, w equals o: nothing is
    // removed and the condition goes directly in front of the sort.
    int w = lastMarkerLine(lines, MarcaWhere);
    if (w < 0 || w > o)
        w = o;
    // Drops the old WHERE marker and condition, keeps the ORDER BY marker and the sort.
    lines.remove(w, o - w);
    QStringList insert{MarcaWhere};
    insert << condition;
    for (int i = 0; i < insert.size(); ++i)
        lines.insert(w + i, insert.at(i));
}

// Everything from the ORDER BY marker to the end is cut, so nothing but the sort may follow that
// marker. Without a marker the two lines are simply appended.
void setSort(QStringList &lines, const QString &dbName)
{
    const int o = lastMarkerLine(lines, MarcaOrderBy);
    if (o >= 0)
        lines.remove(o, lines.size() - o);
    lines << MarcaOrderBy << QStringLiteral("ORDER BY ") + quotedName(dbName);
}

// Without a GUI application the cast yields null and no cursor is touched. Qt stacks override
// cursors, so m_set makes the destructor restore exactly what this object pushed, and nested
// objects work.
BusyCursor::BusyCursor() : m_set(qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
{
    if (m_set)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

void click(SpeedButton *button)
{
    if (button && button->OnClick)
        button->OnClick();
}

void fillColumns(QComboBox *box, const Query *query)
{
    box->clear();
    for (const Field *f : query->fields()) {
        // addItem keeps the database name under Qt::UserRole, so the text flag needs the next
        // role; columnDbName and columnIsText read the two back.
        box->addItem(f->fieldName(), f->originName());
        const bool text = f->kind() == FieldKind::Text || f->kind() == FieldKind::LongText;
        box->setItemData(box->count() - 1, text, Qt::UserRole + 1);
    }
}

QString columnDbName(const QComboBox *box)
{
    if (box->currentIndex() < 0)
        return {};
    const QString name = box->currentData().toString();
    return name.isEmpty() ? box->currentText() : name;
}

// An item without the flag counts as text, so conditionLine leaves its column unconverted.
bool columnIsText(const QComboBox *box)
{
    const QVariant text = box->currentData(Qt::UserRole + 1);
    return !text.isValid() || text.toBool();
}

CaseMode caseMode(const QRadioButton *upper, const QRadioButton *lower)
{
    if (upper->isChecked())
        return CaseMode::Upper;
    if (lower->isChecked())
        return CaseMode::Lower;
    return CaseMode::Identical;
}

// Enter on the numeric keypad carries KeypadModifier, which is masked out; Shift+Enter or
// Ctrl+Enter does not count.
bool isEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void fitColumns(QTableView *view)
{
    QHeaderView *header = view->horizontalHeader();
    int last = header->count() - 1;
    while (last >= 0 && header->isSectionHidden(last))
        --last;
    // With an average character width of 7 pixels the limit is 315; with 2 it would be 90, so 120
    // applies.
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

EnterKeyHandler::EnterKeyHandler(QObject *parent, std::function<void()> action)
    : QObject(parent), m_action(std::move(action))
{
}

void EnterKeyHandler::watch(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool EnterKeyHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isEnter(static_cast<QKeyEvent *>(event))) {
        event->accept(); // keeps the window's Enter shortcut from taking the key
        return true;
    }
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
        guarded([this] { m_action(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

SpeedButton *addLocalizaButton(ToolBar *bar, const QWidget *dialog)
{
    bar->addDivider(QStringLiteral("ToolButton1"));
    bar->addSpacer(QStringLiteral("Panel2"), 1);
    SpeedButton *button =
        bar->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                       QStringLiteral("Localiza um registro"),
                       dialog->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    button->setEnabled(false);
    return button;
}

ResultGrid buildResultGrid(QWidget *dialog)
{
    ResultGrid r;
    r.Query = new ::Query(dialog);
    r.Query->setObjectName(QStringLiteral("Query"));
    r.DataSource1 = new DataSource(dialog, r.Query);
    r.DataSource1->setObjectName(QStringLiteral("DataSource1"));

    r.DBGrid1 = new DbGrid(dialog);
    r.DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    r.DBGrid1->setDataSource(r.DataSource1);
    r.DBGrid1->setReadOnly(true);
    r.DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    r.DBGrid1->horizontalHeader()->setStretchLastSection(true);
    return r;
}

QVBoxLayout *layOutDialog(QWidget *dialog, QWidget *toolBar, QWidget *panel, QWidget *grid)
{
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(panel);
    auto *gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(8, 4, 8, 8);
    gridBox->addWidget(grid);
    layout->addLayout(gridBox, 1);
    return layout;
}

// The connections end with `context`, but the lambdas hold plain pointers, so both buttons must
// live as long as it does.
void connectOkCancel(QObject *context, QAction *ok, QAction *cancel, SpeedButton *bOk,
                     SpeedButton *bCancela)
{
    QObject::connect(ok, &QAction::triggered, context, [bOk] { guarded([bOk] { click(bOk); }); });
    QObject::connect(cancel, &QAction::triggered, context,
                     [bCancela] { guarded([bCancela] { click(bCancela); }); });
}

// The select takes a single entry even when it spans several lines, which puts the markers at 3
// and 4 for setCondition and setSort.
QStringList wrappedStatement(const QString &select)
{
    return {QStringLiteral("SELECT * FROM ("), select, QStringLiteral(") T"), MarcaWhere,
            MarcaOrderBy};
}

void requireColumn(const ::Query *query, int resultField)
{
    if (resultField < 1 || resultField > query->fieldCount())
        throw Error(QStringLiteral("A pesquisa não tem a coluna %1.").arg(resultField));
}

QueryCloser::~QueryCloser()
{
    m_query->close();
}

// Only the sort part of the statement changes, so the current word condition still holds when the
// query is opened again.
void sortByColumn(::Query *query, const DbGrid *grid, int column)
{
    const Field *field = grid->queryModel()->fieldAt(column);
    if (!field)
        return;
    BusyCursor busy;
    QStringList lines = query->sql();
    setSort(lines, field->originName());
    query->setSql(lines);
    query->open();
}

// With one row, next() runs past the end and eof() is true; with two it stops on the second row
// and eof() is false. The second first() undoes that step.
bool onlyRow(::Query *query)
{
    query->first();
    query->next();
    const bool only = query->eof();
    query->first();
    return only;
}

} // namespace pesquisa
