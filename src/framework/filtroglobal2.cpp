/*
 * Edits filter criteria as rows of a table and rewrites a query's SQL from them in place. Filtro
 * holds on to the target query while the dialog runs; on OK, conditionLines turns each row into a
 * line with the help of sqlOperator and valuePart. aplicaFiltro tests the new text on QryTeste
 * before it gives it to the target and opens it, and goes back to the earlier statement if that
 * fails. A row that cannot be written throws Refused, which aplicaFiltro shows as a message. The
 * OPERADOR of the current row also decides which value edits accept text.
 */
#include "framework/filtroglobal2.h"

#include "framework/filtro_p.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/dialogs.h"
#include "platform/app/guard.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/db/updatesql.h"
#include "platform/error.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbctrlgrid.h"
#include "platform/ui/dbnavigator.h"
#include "session/datamodule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// This name and the next must match their entries in Comparisons letter for letter, because the
// rows store those names and the code compares them exactly.
const QString kNullOperator = QStringLiteral("NULO");
const QString kBetweenOperator = QStringLiteral("ENTRE");
const QString kCriteriaError = QStringLiteral("Erro no Critério de Seleção!");

// Widths of the row's controls; the column titles above them share these.
constexpr int ConnectorWidth = 62;
constexpr int FieldWidth = 200;
constexpr int OperatorWidth = 126;
constexpr int ValueWidth = 180;
constexpr int Spacing = 6;
constexpr int Margin = 6;

// A criterion that cannot be written: the message the user is shown.
struct Refused
{
    // Refused does not derive from std::exception, so handlers for that type let it pass;
    // aplicaFiltro catches it by its own type around conditionLines.
    QString message;
};

// Takes null so that updateValueEdits can pass on a lookup that found nothing; the result is then
// empty.
QString trimmedText(const Field *f)
{
    return f ? f->asString().trimmed() : QString();
}

// The criteria rows: the comparison names of TF_FiltroGlobal2 and their SQL operators.
struct Comparison
{
    const char *name;
    const char *sql;
};
// The names are both the items of the operator combo, in this order, and the values stored in the
// rows. The three LIKE entries differ only in where valuePart puts the wildcards. A new entry also
// needs a branch in valuePart if its value is more than one plain literal.
constexpr Comparison Comparisons[] = {
    {"CONTENDO", "LIKE"},   {"DENTRO", "IN"}, {"DIFERENTE", "<>"},   {"ENTRE", "BETWEEN"},
    {"FINALIZADO", "LIKE"}, {"IGUAL", "="},   {"INICIADO", "LIKE"},  {"MAIOR", ">"},
    {"MAIOR IGUAL", ">="},  {"MENOR", "<"},   {"MENOR IGUAL", "<="}, {"NULO", "IS NULL"},
};

// The match is exact, case included. An empty or unknown name is refused, so the operator in the
// SQL always comes from the table.
QString sqlOperator(const QString &name)
{
    for (const Comparison &c : Comparisons) {
        if (name == QLatin1String(c.name))
            return QString::fromLatin1(c.sql);
    }
    throw Refused{kCriteriaError};
}

} // namespace

TCF_FiltroGlobal2::TCF_FiltroGlobal2(QWidget *parent) : FilterDialogBase(parent)
{
    setObjectName(QStringLiteral("F_FiltroGlobal2"));

    Database *db = DataModule_Library ? DataModule_Library->Database1 : nullptr;
    Upd_Criterio = new UpdateSql(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    Q_Criterio = new Query(this, db);
    Q_Criterio->setObjectName(QStringLiteral("Q_Criterio"));
    // The controls below and the methods of TF_FiltroGlobal2 find the columns by name, so
    // CONECTOR, CAMPO, OPERADOR, VALOR1 and VALOR2 must stay the same in all these places.
    filterinput::prepareCriteriaTable(Q_Criterio, Upd_Criterio);
    DS_Criterio = new DataSource(this, Q_Criterio);
    DS_Criterio->setObjectName(QStringLiteral("DS_Criterio"));
    QryTeste = new Query(this, db);
    QryTeste->setObjectName(QStringLiteral("QryTeste"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    DBNavigator1 = new DbNavigator(Panel1);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DS_Criterio);
    DBNavigator1->setConfirmDelete(false);

    DBCtrlGrid1 = new DbCtrlGrid(Panel1);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setRowCount(8);
    DBCtrlGrid1->setPanelHeight(32);
    QWidget *row = DBCtrlGrid1->panel();
    const auto combo = [row](const char *name, const char *field, int width) {
        auto *c = new DbComboBox(row);
        c->setObjectName(QString::fromLatin1(name));
        c->setDataField(QString::fromLatin1(field));
        c->setFixedWidth(width);
        return c;
    };
    const auto edit = [row](const char *name, const char *field) {
        auto *e = new DbEdit(row);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataField(QString::fromLatin1(field));
        // The limit applies to the raw text, so a DENTRO list has to fit into 40 characters
        // together with its commas.
        e->setMaxLength(40);
        e->setFixedWidth(ValueWidth);
        return e;
    };
    DBComboBox3 = combo("DBComboBox3", "CONECTOR", ConnectorWidth);
    DBComboBox3->setItems({QStringLiteral("E"), QStringLiteral("OU")});
    DBComboBox1 = combo("DBComboBox1", "CAMPO", FieldWidth);
    DBComboBox1->setMaxVisibleItems(16);
    DBComboBox2 = combo("DBComboBox2", "OPERADOR", OperatorWidth);
    DBComboBox2->setMaxVisibleItems(12);
    DBEdit1 = edit("DBEdit1", "VALOR1");
    DBEdit2 = edit("DBEdit2", "VALOR2");
    auto *rowLayout = new QHBoxLayout(row);
    // The fixed widths add up to 62 + 200 + 126 + 180 + 180 = 748, four gaps of 6 make 772, and
    // the side margins 784. Of the panel height of 32, the margins 3 and 4 leave 25 for the
    // controls.
    rowLayout->setContentsMargins(Margin, 3, Margin, 4);
    rowLayout->setSpacing(Spacing);
    for (QWidget *w :
         std::initializer_list<QWidget *>{DBComboBox3, DBComboBox1, DBComboBox2, DBEdit1, DBEdit2})
        rowLayout->addWidget(w);
    rowLayout->addStretch(1);
    for (DbControl *c : std::initializer_list<DbControl *>{DBComboBox3, DBComboBox1, DBComboBox2,
                                                           DBEdit1, DBEdit2})
        c->setDataSource(DS_Criterio);
    DBCtrlGrid1->setDataSource(DS_Criterio);

    // The column titles stand over the row's controls.
    const auto title = [this](const char *name, int width) {
        auto *l = new QLabel(Panel1);
        l->setObjectName(QString::fromLatin1(name));
        l->setFixedWidth(width);
        return l;
    };
    Label2 = title("Label2", FieldWidth);
    Label3 = title("Label3", OperatorWidth);
    // One title spans both value edits and the gap between them: 2 * 180 + 6 = 366.
    Label4 = title("Label4", 2 * ValueWidth + Spacing);
    auto *titles = new QHBoxLayout;
    // The row starts inside the frame of the grid and after its own margin, so the titles repeat
    // both to line up. The connector has no title, and its 62 + 6 = 68 pixels are skipped next.
    titles->setContentsMargins(DBCtrlGrid1->frameWidth() + Margin, 0, 0, 0);
    titles->setSpacing(Spacing);
    titles->addSpacing(ConnectorWidth + Spacing); // a spacer gets no spacing of its own
    titles->addWidget(Label2);
    titles->addWidget(Label3);
    titles->addWidget(Label4);
    titles->addStretch(1);

    auto *head = new QHBoxLayout;
    head->addWidget(Label1);
    head->addStretch(1);
    head->addWidget(DBNavigator1);

    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(10, 8, 10, 10);
    panelLayout->setSpacing(4);
    panelLayout->addLayout(head);
    panelLayout->addSpacing(2);
    panelLayout->addLayout(titles);
    panelLayout->addWidget(DBCtrlGrid1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1, 1);
    retranslate();
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

void TCF_FiltroGlobal2::retranslate()
{
    FilterDialogBase::retranslate();
    Label1->setText(tr("Critério de Seleção"));
    Label2->setText(tr("Campo"));
    Label3->setText(tr("Operador"));
    Label4->setText(tr("Valor"));
}

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget *parent) : TCF_FiltroGlobal2(parent)
{
    DBComboBox2->setItems(operatorItems());
    B_OK->OnClick = [this] { B_OKClick(B_OK); };
    B_Cancela->OnClick = [this] { B_CancelaClick(B_Cancela); };
    Q_Criterio->OnNewRecord = [this](Query *q) { Q_CriterioNewRecord(q); };
    // Only a change of OPERADOR matters here, since it alone decides which values the row uses.
    connect(Q_Criterio, &Query::fieldChanged, this, [this](Field *f) {
        if (f->fieldName().compare(QLatin1String("OPERADOR"), Qt::CaseInsensitive) == 0)
            guarded([this, f] { OperadorChange(f); });
    });
    // The state of the edits depends on the current row, so it is refreshed when the record or the
    // data set changes and again when an edit is entered.
    connect(DS_Criterio, &DataSource::recordChanged, this, [this] { updateValueEdits(); });
    connect(DS_Criterio, &DataSource::dataSetChanged, this, [this] { updateValueEdits(); });
    DBEdit1->OnEnter = [this](QWidget *) { updateValueEdits(); };
    DBEdit2->OnEnter = [this](QWidget *) { updateValueEdits(); };
}

TF_FiltroGlobal2::~TF_FiltroGlobal2() = default;

QStringList TF_FiltroGlobal2::operatorItems()
{
    QStringList names;
    for (const Comparison &c : Comparisons)
        names << QString::fromLatin1(c.name);
    return names;
}

// Works on MTable itself and returns nothing: m_ok becomes true only when aplicaFiltro has applied
// and opened a new statement. MTable must not be null, and its fields fill the column combo.
void TF_FiltroGlobal2::Filtro(Query *MTable)
{
    m_table = MTable;
    QStringList names;
    for (const Field *f : MTable->fields())
        names << f->fieldName();
    DBComboBox1->setItems(names);
    CampoDefault = names.value(0);
    // Copied before the SQL is replaced, because aplicaFiltro sets the values again on the test
    // query and on the rewritten one.
    ParametersValues = MTable->params();
    // The guard also runs when an exception leaves exec, so the pointer to the caller's query does
    // not outlive this call. While m_table is null, aplicaFiltro just returns false.
    const auto forget = qScopeGuard([this] {
        ParametersValues.clear();
        m_table = nullptr;
    });

    // The table is opened only if it is closed, and nothing here empties it, so rows from an
    // earlier call are still there while it stays open.
    if (!Q_Criterio->isActive())
        Q_Criterio->open();
    Q_Criterio->first();
    m_ok = false;
    adjustSize();
    exec();
}

void TF_FiltroGlobal2::B_OKClick(QObject *)
{
    // Leaving the field hands its text to the row before the rows are read.
    if (QWidget *w = focusWidget())
        w->clearFocus();
    // Comes after the focus change, so that the text just typed is already in the row. If the
    // filter is refused afterwards, the dialog stays open with its rows.
    Q_Criterio->checkBrowseMode();
    if (aplicaFiltro())
        accept();
}

void TF_FiltroGlobal2::B_CancelaClick(QObject *)
{
    reject();
}

// Gives a new row a usable start: joined by E, compared with IGUAL, on the first column. CAMPO is
// filled only while blank. If the query has no fields there is no default, and conditionLines
// refuses the row unless a column is entered.
void TF_FiltroGlobal2::Q_CriterioNewRecord(Query *DataSet)
{
    DataSet->fieldByName(QStringLiteral("CONECTOR"))->setValue(QStringLiteral("E"));
    DataSet->fieldByName(QStringLiteral("OPERADOR"))->setValue(QStringLiteral("IGUAL"));
    Field *campo = DataSet->fieldByName(QStringLiteral("CAMPO"));
    if (trimmedText(campo).isEmpty() && !CampoDefault.isEmpty())
        campo->setValue(CampoDefault);
}

// Clears the values that the new operator does not use, so they do not linger in the row. From
// ENTRE to IGUAL this empties VALOR2; to NULO it empties both, as NULO also differs from ENTRE.
// Nothing is written unless the row is being edited.
void TF_FiltroGlobal2::OperadorChange(Field *Sender)
{
    Query *q = Sender->dataSet();
    if (!q->isEditing())
        return;
    const QString operador = trimmedText(Sender);
    Field *valor1 = q->fieldByName(QStringLiteral("VALOR1"));
    Field *valor2 = q->fieldByName(QStringLiteral("VALOR2"));
    if (operador == kNullOperator && !valor1->isNull())
        valor1->clear();
    if (operador != kBetweenOperator && !valor2->isNull())
        valor2->clear();
    updateValueEdits();
}

void TF_FiltroGlobal2::updateValueEdits()
{
    // With the table closed the operator counts as empty, which leaves the first edit writable and
    // locks the second.
    const Field *f =
        Q_Criterio->isActive() ? Q_Criterio->findField(QStringLiteral("OPERADOR")) : nullptr;
    const QString operador = trimmedText(f);
    // The palette starts from that of the grid each time, so an edit that becomes writable again
    // gets its normal background back.
    const auto set = [this](DbEdit *e, bool readOnly) {
        e->setReadOnly(readOnly);
        e->setCursor(readOnly ? Qt::ForbiddenCursor : Qt::IBeamCursor);
        // A value the comparison does not use looks unavailable.
        QPalette p = DBCtrlGrid1->palette();
        if (readOnly)
            p.setColor(QPalette::Base, p.color(QPalette::Window));
        e->setPalette(p);
    };
    set(DBEdit1, operador == kNullOperator);
    set(DBEdit2, operador != kBetweenOperator);
}

// Returns the text that follows the SQL operator, with each value written by the kind of the
// column. A value that does not fit that kind throws Refused, so no half written condition is
// returned.
QString TF_FiltroGlobal2::valuePart(const QString &operador, const QString &valor1,
                                    const QString &valor2, const Field *field) const
{
    const filterinput::ColumnKind kind = filterinput::columnKind(field);
    const auto write = [kind](const QString &value) -> QString {
        switch (kind) {
        case filterinput::ColumnKind::Text:
            return sql::quoteLiteral(value);
        case filterinput::ColumnKind::Date:
            if (const auto d = filterinput::dateLiteral(value))
                return *d;
            throw Refused{filterinput::invalidDateMessage(QStringLiteral("Formato"))};
        case filterinput::ColumnKind::Number:
            break;
        }
        if (const auto n = filterinput::numberLiteral(value))
            return *n;
        throw Refused{kCriteriaError};
    };
    // The wildcards are added before the value is written, so in a text column they end up inside
    // the literal: for ana, CONTENDO writes %ana%, INICIADO ana% and FINALIZADO %ana.
    if (operador == QLatin1String("CONTENDO"))
        return write(u'%' + valor1 + u'%');
    if (operador == QLatin1String("INICIADO"))
        return write(valor1 + u'%');
    if (operador == QLatin1String("FINALIZADO"))
        return write(u'%' + valor1);
    if (operador == kBetweenOperator)
        return write(valor1) + QStringLiteral(" AND ") + write(valor2);
    // IS NULL takes no value, so whatever the row holds in its value columns is ignored.
    if (operador == kNullOperator)
        return {};
    // The list is split at commas and each item is written on its own: 1, 2,3 on a number column
    // gives (1,2,3). Quotes typed around an item come off first, or they would become part of the
    // value. The length check keeps a single quote mark from counting as both opening and closing.
    if (operador == QLatin1String("DENTRO")) {
        QStringList items;
        for (QString item : valor1.split(u',')) {
            item = item.trimmed();
            if (item.size() >= 2 && item.startsWith(u'\'') && item.endsWith(u'\''))
                item = item.mid(1, item.size() - 2);
            items << write(item);
        }
        return u'(' + items.join(u',') + u')';
    }
    return write(valor1);
}

// Without rows the list is empty, which aplicaFiltro takes as no condition. Rows are joined
// without brackets, so the usual SQL precedence applies: A OR B AND C means A OR (B AND C).
QStringList TF_FiltroGlobal2::conditionLines() const
{
    QStringList lines;
    // The loop moves the current record that the dialog shows, so the position is kept and
    // restored on the way out, also when a row throws. A negative position means there is nothing
    // to restore.
    const int keep = Q_Criterio->currentRow();
    const auto back = qScopeGuard([this, keep] {
        if (keep >= 0)
            Q_Criterio->setCurrentRow(keep);
    });
    Q_Criterio->first();
    for (int n = 0; !Q_Criterio->eof(); ++n, Q_Criterio->next()) {
        // Marker and WHERE are written with the first row, so a table without rows adds neither.
        // The marker is what lets the next run find this condition and cut it off.
        if (n == 0)
            lines << sql::WhereMarker << QStringLiteral("WHERE ");
        const QString campo = trimmedText(Q_Criterio->fieldByName(QStringLiteral("CAMPO")));
        const QString operador = trimmedText(Q_Criterio->fieldByName(QStringLiteral("OPERADOR")));
        // A row without a column refuses the whole filter; leaving it out would run a condition
        // different from the one on screen.
        if (campo.isEmpty())
            throw Refused{kCriteriaError};
        const QString sql = sqlOperator(operador);
        // The first row's connector joins nothing.
        QString conector;
        // Only OU gives OR; any other content, blank included, joins with AND.
        if (n > 0)
            conector = trimmedText(Q_Criterio->fieldByName(QStringLiteral("CONECTOR"))) ==
                               QLatin1String("OU")
                           ? QStringLiteral("OR")
                           : QStringLiteral("AND");
        // The field supplies both the name for the SQL and the kind that decides how values are
        // written. An unknown name is used as typed.
        const Field *field = m_table->findField(campo);
        const QString name = field ? field->originName() : campo;
        const QString value =
            valuePart(operador, trimmedText(Q_Criterio->fieldByName(QStringLiteral("VALOR1"))),
                      trimmedText(Q_Criterio->fieldByName(QStringLiteral("VALOR2"))), field);
        lines << conector + QStringLiteral("  ") + sql::quoteIdentifier(name) + u' ' + sql + u' ' +
                     value;
    }
    return lines;
}

// Returns true once the target query is open with the new statement. A refused row or a failed
// test gives a message and false, with the target's SQL unchanged; a failure to open the target
// itself is thrown to the caller.
bool TF_FiltroGlobal2::aplicaFiltro()
{
    if (!m_table)
        return false;
    QStringList S = sql::lines(m_table->sqlText());
    QStringList T;
    // The title click's sort goes after the new condition; the previous condition goes.
    const qsizetype o = sql::lastMarkerLine(S, sql::OrderByMarker);
    if (o > 0) {
        T = S.mid(o);
        S.erase(S.begin() + o, S.end());
    }
    const qsizetype w = sql::lastMarkerLine(S, sql::WhereMarker);
    if (w > 0)
        S.erase(S.begin() + w, S.end());

    QStringList condition;
    try {
        condition = conditionLines();
    } catch (const Refused &r) {
        Dialogs::error(r.message);
        return false;
    }
    S << condition;

    // Values go in by position, and the loop stops at the shorter list. It serves the test query
    // and the target alike, each after its setSql.
    const auto setParams = [this](Query *q) {
        QList<QueryParam> &params = q->params();
        for (int i = 0; i < params.size() && i < ParametersValues.size(); ++i)
            params[i].setValue(ParametersValues.at(i).value, ParametersValues.at(i).type);
    };
    BusyCursor busy;
    bool passed = false;
    QryTeste->setDatabase(m_table->database());
    // Without criteria the added line has to open the WHERE itself; otherwise it continues the
    // condition with AND. The sort in T is not part of the test.
    QryTeste->setSql(S + QStringList{condition.isEmpty() ? QStringLiteral("WHERE 1 = 0")
                                                         : QStringLiteral("AND 1 = 0")});
    setParams(QryTeste);
    try {
        QryTeste->open();
        passed = true;
    } catch (const std::exception &) {
        // The database's own text means little here; the user is told the criteria are wrong.
    }
    QryTeste->close();
    if (!passed) {
        Dialogs::error(kCriteriaError);
        return false;
    }

    // Statement and parameters are saved before setSql, as both are needed to bring the old rows
    // back if opening fails.
    const QStringList before = m_table->sql();
    const QList<QueryParam> beforeParams = m_table->params();
    m_table->setSql(S + T);
    setParams(m_table);
    try {
        m_table->open();
    } catch (...) {
        // The rows could not be read after all: the browse window keeps its previous rows.
        m_table->setSql(before);
        // Put back after setSql, so that the old values belong to the restored statement before it
        // is opened again.
        m_table->params() = beforeParams;
        try {
            m_table->open();
        } catch (const std::exception &e) {
            // A failure to reopen the old statement is only logged, so that the throw below still
            // passes on the first error, the one that explains why the new filter failed.
            qWarning("%s: %s", qPrintable(m_table->objectName()), e.what());
        }
        throw;
    }
    // Reached only after the target has opened, so m_ok stays false on every earlier way out.
    m_ok = true;
    return true;
}
