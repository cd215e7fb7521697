#include "platform/db/query.h"

#include "platform/db/datasource.h"
#include "platform/db/numbers.h"
#include "platform/db/sqllexer.h"
#include "platform/db/updatesql.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <charconv>
#include <libpq-fe.h>
#include <limits>

namespace {

constexpr int TextOid = 25; // PostgreSQL's unbounded text: our long text

FieldKind kindOf(const QSqlField &f)
{
    const int type = f.metaType().id();
    if (num::isNumberType(type))
        return FieldKind::Number;
    switch (type) {
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    default:
        return f.typeID() == TextOid ? FieldKind::LongText : FieldKind::Text;
    }
}

bool isWholeNumber(const QSqlField &f)
{
    const int type = f.metaType().id();
    if (type == QMetaType::Double)
        return f.precision() == 0 && f.length() > 0; // NUMBER(p) / numeric(p, 0)
    return num::isWholeNumberType(type);
}

// Packs a value read from the driver as Field::normalise() would keep it, without building
// the normalised QVariant first.
void packRead(RowStore &store, FieldKind kind, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return store.addNull();
    const int type = v.metaType().id();
    switch (kind) {
    case FieldKind::Number:
        if (type == QMetaType::Double)
            return store.addNumber(v.toDouble());
        if (type == QMetaType::QString) {
            const std::optional<double> d = num::stored(v.toString());
            return d ? store.addNumber(*d) : store.addNull();
        }
        return store.addNumber(v.toDouble());
    case FieldKind::Text:
    case FieldKind::LongText:
        return store.addText(v.toString());
    case FieldKind::DateTime:
        if (type == QMetaType::QDate)
            return store.addDateTime(v.toDate().startOfDay());
        return store.addDateTime(v.toDateTime());
    case FieldKind::Date:
        return store.addDate(v.toDate());
    case FieldKind::Blob:
        return store.addBytes(v.toByteArray());
    }
    store.add(v);
}

// How a column is read: through the driver's QVariant, or straight from the PostgreSQL
// driver's current row, in the text the server sent, where that gives the same value.
enum class RawRead : char { Variant, Number, Text };

RawRead rawReadOf(FieldKind kind, const QSqlField &f)
{
    const int type = f.metaType().id();
    // The server writes booleans as t/f: those go through the driver.
    if (num::isNumberType(type) && type != QMetaType::Bool && type != QMetaType::Float)
        return kind == FieldKind::Number ? RawRead::Number : RawRead::Variant;
    if (type == QMetaType::QString)
        return kind == FieldKind::Text || kind == FieldKind::LongText ? RawRead::Text
                                                                      : RawRead::Variant;
    return RawRead::Variant;
}

// The PostgreSQL driver's result of the current row, when it holds just that row (a
// forward-only read gets its rows one by one) with every column and numbers read as doubles.
const PGresult *currentRowResult(const QSqlQuery &q, int columns)
{
    if (!q.isForwardOnly() || q.numericalPrecisionPolicy() != QSql::LowPrecisionDouble)
        return nullptr;
    const QVariant h = q.result()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "PGresult*") != 0)
        return nullptr;
    const auto *res = *static_cast<PGresult *const *>(h.constData());
    return res && PQntuples(res) == 1 && PQnfields(res) == columns ? res : nullptr;
}

bool sameValue(const QVariant &a, const QVariant &b, bool caseInsensitive, bool partial)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an && bn;
    if (a.metaType().id() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    const QString x = a.toString(), y = b.toString();
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return partial ? x.startsWith(y, cs) : x.compare(y, cs) == 0;
}

// The same value as read, for the check before a change: numbers by value, the rest as they are.
bool sameStored(const QVariant &asRead, const QVariant &stored)
{
    // Empty text is NULL, as the database keeps it.
    const auto blank = [](const QVariant &v) {
        return !v.isValid() || v.isNull() ||
               (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
    };
    const bool an = blank(asRead), bn = blank(stored);
    if (an || bn)
        return an && bn;
    if (asRead.metaType().id() == QMetaType::Double || stored.metaType().id() == QMetaType::Double)
        return asRead.toDouble() == stored.toDouble();
    if (asRead.metaType() == stored.metaType())
        return asRead == stored;
    return asRead.toString() == stored.toString();
}

// Whether the first rows of a statement may be read on their own, by a bounded read of the
// statement wrapped in an outer SELECT, before the statement itself runs: one SELECT in a
// defined order (its own ORDER BY, or the one inside the SELECT * FROM (...) around it), that
// locks nothing, stores nothing and draws no sequence value, since it then runs twice. A
// DISTINCT or GROUP BY at that level needs every row before the first, so bounding it saves
// nothing and reading everything would cost twice.
bool readsFirstRowsAlone(const QList<sql::Token> &tokens)
{
    QList<const sql::Token *> t;
    for (const sql::Token &token : tokens) {
        if (!token.isTrivia())
            t << &token;
    }
    if (t.isEmpty() || !t.first()->isWord("SELECT"))
        return false;
    const auto punct = [&](qsizetype i, char c) {
        return i < t.size() && t[i]->kind == sql::Token::Punct && t[i]->text == QLatin1Char(c);
    };
    const bool wrapped = punct(1, '*') && t.size() > 3 && t[2]->isWord("FROM") && punct(3, '(');
    int depth = 0;
    bool inWrapper = false;
    bool ordered = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const sql::Token &k = *t[i];
        if (k.kind == sql::Token::Punct) {
            if (k.text == QLatin1Char('(')) {
                ++depth;
                inWrapper = inWrapper || (wrapped && i == 3);
            } else if (k.text == QLatin1Char(')')) {
                if (--depth == 0)
                    inWrapper = false;
            } else if (k.text == QLatin1Char(';')) {
                return false;
            }
            continue;
        }
        if (k.isWord("FOR") || k.isWord("INTO") || k.isWord("NEXTVAL"))
            return false;
        const bool listLevel = depth == 0 || (inWrapper && depth == 1);
        if (listLevel && (k.isWord("DISTINCT") || k.isWord("GROUP")))
            return false;
        if (k.isWord("ORDER") && i + 1 < t.size() && t[i + 1]->isWord("BY") && listLevel)
            ordered = true;
    }
    return ordered && depth == 0;
}

// The bounded read is for screens, not for a batch size meant as "everything".
constexpr int kMaxBoundedBatch = 10000;

const QString kRowChanged =
    QStringLiteral("Este registro foi alterado por outro usuário depois que você o abriu. Suas "
                   "alterações não foram gravadas e continuam na tela.");
const QString kRowGone =
    QStringLiteral("Este registro foi excluído por outro usuário depois que você o abriu. Suas "
                   "alterações não foram gravadas e continuam na tela.");

} // namespace

Query::Query(QObject *parent, Database *database) : QObject(parent)
{
    setDatabase(database);
}

Query::~Query()
{
    if (m_result) {
        m_result->finish();
        m_result.reset();
    }
    if (m_database) {
        m_database->clearPendingResult(this);
        m_database->unregisterDataset(this);
    }
    // Quietly: a query usually goes with its window, whose controls are going too.
    const QList<DataSource *> sources = m_sources;
    for (DataSource *s : sources)
        s->forgetDataSet();
}

void Query::setDatabase(Database *database)
{
    if (m_database == database)
        return;
    close();
    if (m_database)
        m_database->unregisterDataset(this);
    m_database = database;
    if (database)
        database->registerDataset(this, [this] { close(); });
}

void Query::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
    m_statement = sql::Statement(lines.join(u'\n'));
    QList<QueryParam> params;
    for (const QString &name : m_statement.parameterNames()) {
        QueryParam p;
        p.name = name;
        if (const QueryParam *old = findParam(name))
            p = QueryParam{name, old->type, old->value};
        params << p;
    }
    m_params = params;
}

QueryParam *Query::findParam(const QString &name)
{
    for (QueryParam &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

QueryParam &Query::paramByName(const QString &name)
{
    if (QueryParam *p = findParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("%1: parâmetro '%2' não encontrado").arg(objectName(), name));
}

void Query::fire(const Event &event)
{
    if (event)
        event(this);
}

void Query::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void Query::requireActive() const
{
    if (!isActive())
        throw DatabaseError(QStringLiteral("%1: operação não permitida com o conjunto de dados fechado")
                                .arg(objectName()));
}

ParamBinder Query::paramBinder()
{
    return [this](const QString &name) {
        const QueryParam &p = paramByName(name);
        return bindValue(p.value, p.type, name);
    };
}

bool Query::opensBounded() const
{
    return m_database && m_fetchBatch <= kMaxBoundedBatch &&
           m_database->dialect() == sql::Dialect::PostgreSQL &&
           readsFirstRowsAlone(m_statement.tokens());
}

void Query::open()
{
    if (isActive())
        return;
    if (!m_database)
        throw DatabaseError(QStringLiteral("%1: sem banco de dados").arg(objectName()));
    fire(BeforeOpen);
    const bool bounded = opensBounded();
    // One row more than a batch tells whether the statement has more rows than those.
    const sql::Statement statement =
        bounded ? sql::Statement(QStringLiteral("SELECT * FROM (\n%1\n) FIRST_ROWS LIMIT %2")
                                     .arg(m_statement.text())
                                     .arg(m_fetchBatch + 1))
                : m_statement;
    QSqlQuery q = m_database->run(statement, paramBinder(), true);
    createFields(q.record());
    m_rows.clear();
    m_deleted.clear();
    m_store.clear();
    m_nextSeq = 0;
    m_cutShort = false;
    m_restUnread = false;
    m_result.emplace(std::move(q));
    m_database->setPendingResult(this, [this] { fetchAll(); }, [this] { abandonResult(); });
    try {
        if (bounded) {
            int count = readRows(m_fetchBatch + 2);
            if (count > m_fetchBatch) {
                // Shown as a batch of the statement's own read would be.
                m_rows.pop_back();
                count = m_fetchBatch;
                m_restUnread = true;
                m_database->setUnreadRest(this, [this] { fetchAll(); });
            }
            if (count > 0)
                Q_EMIT rowsFetched(0, count - 1);
        } else {
            fetchMore(m_fetchBatch);
        }
    } catch (...) {
        m_restUnread = false;
        m_fields.clear();
        m_rows.clear();
        throw;
    }
    becomeOpen();
}

void Query::becomeOpen()
{
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    setState(DataSetState::Browse);
    Q_EMIT opened();
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(m_current);
    fire(AfterOpen);
    fire(AfterScroll);
}

void Query::createDataSet(const QList<FieldDef> &fields)
{
    close();
    fire(BeforeOpen);
    m_fields.clear();
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields.at(i);
        m_fields.push_back(std::make_unique<Field>(this, i, f.name, f.name, f.kind, f.size));
    }
    m_rows.clear();
    m_deleted.clear();
    m_nextSeq = 0;
    becomeOpen();
}

void Query::createFields(const QSqlRecord &record)
{
    m_fields.clear();
    const bool oracleCase = !m_database || m_database->dialect() != sql::Dialect::Oracle;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        QString name = f.name();
        // Unquoted names come back in upper case from Oracle and in lower case from
        // PostgreSQL; the module's code and captions expect Oracle's.
        if (oracleCase && name == name.toLower())
            name = name.toUpper();
        m_fields.push_back(std::make_unique<Field>(this, i, name, f.name(), kindOf(f),
                                                   qMax(0, f.length())));
        m_fields.back()->setInteger(isWholeNumber(f));
    }
}

void Query::finishResult()
{
    if (!m_result)
        return;
    const QSqlError error = m_result->lastError();
    m_result->finish();
    m_result.reset();
    if (m_database)
        m_database->clearPendingResult(this);
    if (error.isValid()) {
        if (m_database) {
            try {
                m_database->fail(error, sqlText()); // a lost session says so
            } catch (const ConnectionLostError &) {
                m_cutShort = true;
                throw;
            }
        }
        const QString text = error.databaseText().trimmed().isEmpty() ? error.text()
                                                                       : error.databaseText().trimmed();
        throw DatabaseError(text, error.nativeErrorCode(), sqlText());
    }
}

void Query::abandonResult()
{
    if (!m_result)
        return;
    m_result->finish();
    m_result.reset();
    m_cutShort = true;
}

bool Query::readAgain()
{
    if (m_state != DataSetState::Browse || updatesPending())
        return false;
    const int row = m_current;
    close();
    open();
    if (row > 0)
        setCurrentRow(row);
    return true;
}

int Query::fetchMore(int rows)
{
    if (rows <= 0)
        return 0;
    if (m_restUnread)
        readRest();
    if (!m_result) {
        const int before = int(m_rows.size());
        if (!m_cutShort || !readAgain())
            return 0;
        return qMax(0, int(m_rows.size()) - before);
    }
    const int first = int(m_rows.size());
    int count = 0;
    try {
        count = readRows(rows);
    } catch (...) {
        // What was read stays, and the views are told of it.
        if (int(m_rows.size()) > first)
            Q_EMIT rowsFetched(first, int(m_rows.size()) - 1);
        throw;
    }
    if (count > 0) {
        Q_EMIT rowsFetched(first, first + count - 1);
    }
    return count;
}

// Reads up to `rows` rows of the pending result and finishes it when it has no more.
int Query::readRows(int rows)
{
    if (!m_result)
        return 0;
    QSqlQuery &q = *m_result;
    const int n = int(m_fields.size());
    std::vector<FieldKind> kinds;
    std::vector<RawRead> raw;
    kinds.reserve(size_t(n));
    raw.reserve(size_t(n));
    const QSqlRecord record = q.record();
    for (int i = 0; i < n; ++i) {
        kinds.push_back(m_fields[size_t(i)]->kind());
        raw.push_back(rawReadOf(kinds.back(), record.field(i)));
    }
    int count = 0;
    while (count < rows && q.next()) {
        m_store.begin();
        const PGresult *res = currentRowResult(q, n);
        for (int i = 0; i < n; ++i) {
            const RawRead how = res ? raw[size_t(i)] : RawRead::Variant;
            if (how != RawRead::Variant && PQgetisnull(res, 0, i)) {
                m_store.addNull();
                continue;
            }
            if (how == RawRead::Text) {
                m_store.addText(PQgetvalue(res, 0, i), PQgetlength(res, 0, i));
                continue;
            }
            if (how == RawRead::Number) {
                const char *text = PQgetvalue(res, 0, i);
                const char *end = text + PQgetlength(res, 0, i);
                double d = 0;
                const auto [at, error] = std::from_chars(text, end, d);
                if (error == std::errc() && at == end) {
                    m_store.addNumber(d);
                    continue;
                }
            }
            packRead(m_store, kinds[size_t(i)], q.value(i));
        }
        auto row = std::make_unique<Row>();
        row->packed = m_store.finish();
        row->seq = m_nextSeq++;
        m_rows.push_back(std::move(row));
        ++count;
    }
    if (count < rows)
        finishResult();
    return count;
}

// Runs the statement itself after a bounded read of its first rows. Its rows are the truth:
// the rows shown are replaced where they differ (another user changed them since), and the
// current row stays on the same values when they are still among them, else on its position.
// No row has a change of its own yet: a change reads the rest first.
void Query::readRest()
{
    m_restUnread = false;
    m_database->clearPendingResult(this);
    const int current = m_current;
    const int fieldCount = int(m_fields.size());
    const QList<QVariant> currentValues = current >= 0 ? rowValues(*m_rows[size_t(current)])
                                                       : QList<QVariant>();
    std::vector<std::unique_ptr<Row>> shown = std::move(m_rows);
    m_rows.clear();
    m_nextSeq = 0;
    // The read ends with what was shown, as a read that fails halfway does.
    const auto keepShown = [&] {
        if (m_result) {
            m_result->finish();
            m_result.reset();
            m_database->clearPendingResult(this);
        }
        m_rows = std::move(shown);
        m_nextSeq = qint64(m_rows.size());
    };
    try {
        QSqlQuery q = m_database->run(m_statement, paramBinder(), true);
        if (q.record().count() != fieldCount)
            throw DatabaseError(QStringLiteral("%1: as colunas do comando mudaram").arg(objectName()),
                                {}, sqlText());
        m_result.emplace(std::move(q));
        m_database->setPendingResult(this, [this] { fetchAll(); }, [this] { abandonResult(); });
        readRows(int(shown.size()));
    } catch (const ConnectionLostError &) {
        // A lost session leaves the list marked as not whole, read again by the next action.
        keepShown();
        m_cutShort = true;
        throw;
    } catch (...) {
        keepShown();
        throw;
    }
    bool same = m_rows.size() == shown.size();
    for (size_t i = 0; same && i < m_rows.size(); ++i)
        same = RowStore::values(m_rows[i]->packed, fieldCount) ==
               RowStore::values(shown[i]->packed, fieldCount);
    if (same)
        return;
    m_current = -1;
    for (int i = 0; i < int(m_rows.size()) && current >= 0; ++i) {
        if (rowValues(*m_rows[size_t(i)]) == currentValues) {
            m_current = i;
            break;
        }
    }
    if (m_current < 0)
        m_current = m_rows.empty() ? -1 : qBound(0, current, int(m_rows.size()) - 1);
    if (m_rows.empty())
        m_bof = m_eof = true;
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(m_current);
    // What hangs on the current row (a window's lookups, its captions) follows it when it now
    // shows other values or stands elsewhere, as after a move. The rows and the current row are
    // in place by then, so a handler that throws leaves the list as it is.
    if (m_current != current ||
        (m_current >= 0 && rowValues(*m_rows[size_t(m_current)]) != currentValues))
        fire(AfterScroll);
}

// A change starts on the statement's own rows, never on rows of the bounded first read, and on
// the row the user chose: when another user changed or removed it meanwhile, the change is
// refused and the list shows the row as it is now.
void Query::readRestBeforeChange()
{
    if (!m_restUnread)
        return;
    const QList<QVariant> before = m_current >= 0 ? rowValues(*m_rows[size_t(m_current)])
                                                  : QList<QVariant>();
    readRest();
    const QList<QVariant> now = m_current >= 0 ? rowValues(*m_rows[size_t(m_current)])
                                               : QList<QVariant>();
    if (before != now)
        throw RowChangedError(now.isEmpty() ? kRowGone : kRowChanged, {}, sqlText());
}

void Query::fetchAll()
{
    if (!m_result && !m_restUnread && m_cutShort)
        fetchMore(std::numeric_limits<int>::max()); // reads it again, where it may
    while (m_result || m_restUnread)
        fetchMore(std::numeric_limits<int>::max());
}

void Query::close()
{
    if (!isActive())
        return;
    fire(BeforeClose);
    if (m_result) {
        m_result->finish();
        m_result.reset();
    }
    if (m_database)
        m_database->clearPendingResult(this);
    m_restUnread = false;
    m_rows.clear();
    m_deleted.clear();
    m_store.clear();
    m_buffer.clear();
    m_snapshot.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_cutShort = false;
    setState(DataSetState::Inactive);
    m_fields.clear();
    Q_EMIT closed();
    Q_EMIT rowsReset();
    fire(AfterClose);
}

Field *Query::findField(const QString &name) const
{
    for (const auto &f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    for (const auto &f : m_fields)
        if (f->displayLabel().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field *Query::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), name));
}

QList<Field *> Query::fields() const
{
    QList<Field *> out;
    for (const auto &f : m_fields)
        out << f.get();
    return out;
}

QVariant Query::currentValue(int fieldIndex) const
{
    const int row = m_peekRow >= 0 ? m_peekRow : m_current;
    return valueAt(row, fieldIndex);
}

QVariant Query::currentOldValue(int fieldIndex) const
{
    const int row = m_peekRow >= 0 ? m_peekRow : m_current;
    return oldValueAt(row, fieldIndex);
}

QVariant Query::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    if (row == m_current && isEditing())
        return m_buffer.value(fieldIndex);
    return rowValue(*m_rows[row], fieldIndex);
}

QVariant Query::rowValue(const Row &row, int fieldIndex) const
{
    if (row.changed)
        return row.changed->value(fieldIndex);
    return originalValue(row, fieldIndex);
}

QVariant Query::originalValue(const Row &row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return {};
    return RowStore::valueAt(row.packed, fieldIndex);
}

QList<QVariant> Query::rowValues(const Row &row) const
{
    return row.changed ? *row.changed : RowStore::values(row.packed, int(m_fields.size()));
}

// The row's current values become its values as read.
void Query::packChanges(Row &row)
{
    if (!row.changed)
        return;
    m_store.begin();
    for (int i = 0; i < int(m_fields.size()); ++i)
        m_store.add(row.changed->value(i));
    row.packed = m_store.finish();
    row.changed.reset();
}

QVariant Query::oldValueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    return originalValue(*m_rows[row], fieldIndex);
}

UpdateStatus Query::updateStatusAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return UpdateStatus::Unmodified;
    return m_rows[row]->status;
}

Query::RowPeek::RowPeek(Query *query, int row) : m_query(query), m_previous(query->m_peekRow)
{
    query->m_peekRow = row;
}

Query::RowPeek::~RowPeek()
{
    m_query->m_peekRow = m_previous;
}

void Query::setFieldValue(Field *field, const QVariant &converted)
{
    if (!isEditing())
        throw DatabaseError(QStringLiteral("%1: o conjunto de dados não está em modo de edição "
                                           "ou inclusão")
                                .arg(objectName()));
    if (field->isReadOnly())
        throw DatabaseError(QStringLiteral("O campo %1 não pode ser modificado").arg(field->displayLabel()));
    if (field->index() >= m_buffer.size())
        throw DatabaseError(QStringLiteral("%1: o campo %2 não pertence ao registro em edição")
                                .arg(objectName(), field->displayLabel()));
    m_buffer[field->index()] = converted;
    m_modified = true;
    Q_EMIT fieldChanged(field);
    Q_EMIT rowChanged(m_current);
}

void Query::scrollTo(int row)
{
    fire(BeforeScroll);
    m_current = row;
    Q_EMIT currentRowChanged(row);
    fire(AfterScroll);
}

void Query::setCurrentRow(int row)
{
    requireActive();
    if (row < 0)
        return;
    while (row >= int(m_rows.size()) && !fetchedAll())
        fetchMore(qMax(m_fetchBatch, row + 1 - int(m_rows.size())));
    row = qMin(row, int(m_rows.size()) - 1);
    if (row < 0 || row == m_current)
        return;
    checkBrowseMode();
    scrollTo(row);
    m_bof = m_eof = false;
}

void Query::first()
{
    requireActive();
    checkBrowseMode();
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (m_current != 0)
        scrollTo(0);
    m_bof = true;
    m_eof = false;
}

void Query::next()
{
    requireActive();
    checkBrowseMode();
    if (m_current + 1 >= int(m_rows.size()))
        fetchMore(m_fetchBatch);
    if (m_current + 1 >= int(m_rows.size())) {
        m_eof = true;
        return;
    }
    scrollTo(m_current + 1);
    m_bof = m_eof = false;
}

void Query::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    scrollTo(m_current - 1);
    m_bof = m_eof = false;
}

void Query::last()
{
    requireActive();
    checkBrowseMode();
    fetchAll();
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (m_current != int(m_rows.size()) - 1)
        scrollTo(int(m_rows.size()) - 1);
    m_bof = false;
    m_eof = true;
}

int Query::moveBy(int distance)
{
    requireActive();
    const int from = m_current;
    const int target = qMax(0, m_current + distance);
    if (distance > 0) {
        while (target >= int(m_rows.size()) && !fetchedAll())
            fetchMore(m_fetchBatch);
    }
    setCurrentRow(qMin(target, int(m_rows.size()) - 1));
    if (distance > 0 && m_current < from + distance)
        m_eof = true;
    if (distance < 0 && m_current > from + distance)
        m_bof = true;
    return m_current - from;
}

bool Query::locate(const QString &fieldNames, const QVariant &values, LocateOptions options)
{
    requireActive();
    checkBrowseMode();
    QList<Field *> keys;
    for (const QString &n : fieldNames.split(u';', Qt::SkipEmptyParts))
        keys << fieldByName(n.trimmed());
    const QVariantList wanted = values.metaType().id() == QMetaType::QVariantList
                                    ? values.toList()
                                    : QVariantList{values};
    if (wanted.size() != keys.size())
        throw DatabaseError(QStringLiteral("%1: número de valores diferente do número de campos")
                                .arg(objectName()));
    QList<QVariant> converted;
    for (int i = 0; i < keys.size(); ++i)
        converted << keys[i]->convert(wanted[i]);
    for (int row = 0;; ++row) {
        if (row >= int(m_rows.size()) && (fetchedAll() || fetchMore(m_fetchBatch) == 0))
            return false;
        bool match = true;
        for (int i = 0; i < keys.size() && match; ++i)
            match = sameValue(rowValue(*m_rows[row], keys[i]->index()), converted[i],
                              options.caseInsensitive, options.partialKey);
        if (match) {
            if (row != m_current)
                scrollTo(row);
            m_bof = m_eof = false;
            return true;
        }
    }
}

int Query::recordCount()
{
    if (!isActive())
        return 0;
    fetchAll();
    return int(m_rows.size());
}

bool Query::isEmpty()
{
    return m_rows.empty();
}

void Query::beginInsert(bool atEnd)
{
    requireActive();
    checkBrowseMode();
    if (atEnd)
        fetchAll();
    else if (m_restUnread)
        readRest();
    fire(BeforeInsert);
    fire(BeforeScroll);
    const int pos = atEnd || m_current < 0 ? int(m_rows.size()) : m_current;
    auto row = std::make_unique<Row>();
    row->changed = std::make_unique<QList<QVariant>>(int(m_fields.size()));
    m_rows.insert(m_rows.begin() + pos, std::move(row));
    m_current = pos;
    m_buffer = *m_rows[pos]->changed;
    m_snapshot = m_buffer;
    m_modified = false;
    m_bof = m_eof = false;
    Q_EMIT rowInserted(pos);
    setState(DataSetState::Insert);
    Q_EMIT currentRowChanged(pos);
    fire(OnNewRecord);
    fire(AfterInsert);
    fire(AfterScroll);
}

void Query::insert()
{
    beginInsert(false);
}

void Query::append()
{
    beginInsert(true);
}

void Query::edit()
{
    requireActive();
    if (isEditing())
        return;
    readRestBeforeChange();
    if (m_rows.empty()) {
        insert();
        return;
    }
    fire(BeforeEdit);
    m_buffer = rowValues(*m_rows[m_current]);
    m_snapshot = m_buffer;
    m_modified = false;
    setState(DataSetState::Edit);
    fire(AfterEdit);
}

void Query::updateRecord()
{
    const QList<DataSource *> sources = m_sources;
    for (DataSource *s : sources)
        s->updateRecord();
}

void Query::post()
{
    requireActive();
    updateRecord();
    if (!isEditing())
        return;
    fire(BeforePost);
    for (const auto &f : m_fields) {
        const QVariant v = m_buffer.value(f->index());
        if (f->isRequired() && (!v.isValid() || v.isNull()))
            throw DatabaseError(QStringLiteral("O campo '%1' deve ter um valor").arg(f->displayLabel()));
    }
    Row &row = *m_rows[m_current];
    std::unique_ptr<QList<QVariant>> before = std::move(row.changed);
    const UpdateStatus statusBefore = row.status;
    row.changed = std::make_unique<QList<QVariant>>(m_buffer);
    if (m_state == DataSetState::Insert)
        row.status = UpdateStatus::Inserted;
    else if (row.status == UpdateStatus::Unmodified)
        row.status = UpdateStatus::Modified;
    if (!m_cachedUpdates) {
        try {
            applyRow(row, row.status);
        } catch (...) {
            row.changed = std::move(before);
            row.status = statusBefore;
            throw;
        }
        packChanges(row);
        row.status = UpdateStatus::Unmodified;
    }
    m_buffer.clear();
    m_snapshot.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    Q_EMIT rowChanged(m_current);
    fire(AfterPost);
}

void Query::cancel()
{
    if (!isEditing())
        return;
    fire(BeforeCancel);
    const bool wasInsert = m_state == DataSetState::Insert;
    if (wasInsert)
        fire(BeforeScroll);
    m_buffer.clear();
    m_snapshot.clear();
    m_modified = false;
    // Whoever hears of the removed row finds the query no longer editing (its buffer is gone).
    setState(DataSetState::Browse);
    if (wasInsert) {
        const int row = m_current;
        m_rows.erase(m_rows.begin() + row);
        m_current = qMin(row, int(m_rows.size()) - 1);
        Q_EMIT rowRemoved(row);
    }
    if (wasInsert)
        Q_EMIT currentRowChanged(m_current);
    else
        Q_EMIT rowChanged(m_current);
    fire(AfterCancel);
    if (wasInsert)
        fire(AfterScroll);
}

void Query::checkBrowseMode()
{
    if (!isEditing())
        return;
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

void Query::requireNotEmpty()
{
    if (m_rows.empty())
        throw DatabaseError(QStringLiteral("%1: operação não permitida em um conjunto de dados vazio")
                                .arg(objectName()));
}

void Query::deleteRecord()
{
    requireActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    requireNotEmpty();
    readRestBeforeChange();
    fire(BeforeDelete);
    fire(BeforeScroll);
    const int pos = m_current;
    std::unique_ptr<Row> row = std::move(m_rows[pos]);
    if (row->status != UpdateStatus::Inserted) {
        if (!m_cachedUpdates) {
            applyRow(*row, UpdateStatus::Deleted);
        } else {
            row->status = UpdateStatus::Deleted;
            m_deleted.push_back(std::move(row));
        }
    }
    m_rows.erase(m_rows.begin() + pos);
    m_buffer.clear();
    m_snapshot.clear();
    m_modified = false;
    m_current = qMin(pos, int(m_rows.size()) - 1);
    setState(DataSetState::Browse);
    Q_EMIT rowRemoved(pos);
    Q_EMIT currentRowChanged(m_current);
    fire(AfterDelete);
    fire(AfterScroll);
}

bool Query::isBlobModified(const Field *field) const
{
    return isEditing() && m_buffer.value(field->index()) != m_snapshot.value(field->index());
}

UpdateStatus Query::updateStatus() const
{
    return updateStatusAt(m_current);
}

bool Query::updatesPending() const
{
    if (!m_deleted.empty())
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(), [](const auto &r) {
        return r->status != UpdateStatus::Unmodified;
    });
}

void Query::applyRow(const Row &row, UpdateStatus kind)
{
    if (!m_updateObject)
        throw DatabaseError(QStringLiteral("%1: não há comandos para gravar as alterações")
                                .arg(objectName()));
    if (!m_database)
        throw DatabaseError(QStringLiteral("%1: sem banco de dados").arg(objectName()));
    const ParamBinder binder = [this, &row](const QString &name) -> QVariant {
        if (Field *f = findField(name))
            return bindValue(rowValue(row, f->index()), f->paramType(), name);
        const QString upper = name.toUpper();
        if (upper.startsWith(QLatin1String("OLD_"))) {
            if (Field *f = findField(name.mid(4)))
                return bindValue(originalValue(row, f->index()), f->paramType(), name);
        }
        if (upper.startsWith(QLatin1String("NEW_"))) {
            if (Field *f = findField(name.mid(4)))
                return bindValue(rowValue(row, f->index()), f->paramType(), name);
        }
        throw DatabaseError(QStringLiteral("%1: o parâmetro '%2' não corresponde a nenhum campo")
                                .arg(objectName(), name));
    };
    const QStringList lock = m_updateObject->lockSql();
    if (lock.isEmpty() || kind == UpdateStatus::Unmodified) {
        m_updateObject->apply(*m_database, kind, binder);
        return;
    }
    const sql::Statement lockStatement(lock.join(u'\n'));
    // Another session may have changed the row since it was read: it is locked and compared
    // before it is written, so that nobody's change is overwritten unseen.
    if (kind != UpdateStatus::Inserted) {
        QSqlQuery stored = m_database->run(lockStatement, binder);
        if (!stored.next())
            throw RowChangedError(kRowGone, {}, lockStatement.text());
        const QSqlRecord record = stored.record();
        for (int i = 0; i < record.count(); ++i) {
            const Field *f = findField(record.fieldName(i));
            if (f && !sameStored(originalValue(row, f->index()),
                                 Field::normalise(f->kind(), stored.value(i))))
                throw RowChangedError(kRowChanged, {}, lockStatement.text());
        }
    }
    m_updateObject->apply(*m_database, kind, binder);
    if (kind == UpdateStatus::Deleted || !row.changed)
        return;
    // What the database keeps (numbers rounded to the column, say) becomes the row's value, so
    // that the next save compares with what is stored.
    const ParamBinder written = [&](const QString &name) -> QVariant {
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            if (Field *f = findField(name.mid(4)))
                return bindValue(rowValue(row, f->index()), f->paramType(), name);
        }
        return binder(name);
    };
    QSqlQuery stored = m_database->run(lockStatement, written);
    if (!stored.next())
        return;
    const QSqlRecord record = stored.record();
    for (int i = 0; i < record.count(); ++i) {
        if (const Field *f = findField(record.fieldName(i)))
            (*row.changed)[f->index()] = Field::normalise(f->kind(), stored.value(i));
    }
}

void Query::applyUpdates()
{
    requireActive();
    checkBrowseMode();
    for (const auto &row : m_deleted)
        applyRow(*row, UpdateStatus::Deleted);
    for (const auto &row : m_rows) {
        if (row->status == UpdateStatus::Modified || row->status == UpdateStatus::Inserted)
            applyRow(*row, row->status);
    }
}

void Query::commitUpdates()
{
    for (const auto &row : m_rows) {
        if (row->status == UpdateStatus::Inserted)
            row->seq = -2; // stays when the cache is cancelled later
        packChanges(*row);
        row->status = UpdateStatus::Unmodified;
    }
    m_deleted.clear();
}

void Query::cancelUpdates()
{
    if (!isActive())
        return;
    cancel();
    const bool hadChanges = updatesPending();
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [](const auto &r) { return r->status == UpdateStatus::Inserted; }),
                 m_rows.end());
    for (const auto &row : m_rows) {
        row->changed.reset();
        row->status = UpdateStatus::Unmodified;
    }
    // Deleted rows go back where they were read; rows added here and committed stay in front
    // of the next row read after them.
    for (auto &row : m_deleted) {
        row->changed.reset();
        row->status = UpdateStatus::Unmodified;
        auto at = std::find_if(m_rows.begin(), m_rows.end(),
                               [&](const auto &r) { return r->seq > row->seq; });
        m_rows.insert(at, std::move(row));
    }
    m_deleted.clear();
    if (!hadChanges)
        return;
    m_current = m_rows.empty() ? -1 : qBound(0, m_current, int(m_rows.size()) - 1);
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(m_current);
}

void Query::refresh()
{
    requireActive();
    checkBrowseMode();
    const int row = m_current;
    close();
    open();
    if (row > 0)
        setCurrentRow(row);
}

void Query::takeStoredValues(const QList<std::pair<Field *, QVariant>> &values)
{
    if (m_current < 0 || m_current >= int(m_rows.size()) || values.isEmpty())
        return;
    Row &row = *m_rows[size_t(m_current)];
    QList<QVariant> asRead = RowStore::values(row.packed, int(m_fields.size()));
    for (const auto &[field, value] : values) {
        const int i = field->index();
        const QVariant v = Field::normalise(field->kind(), value);
        asRead[i] = v;
        if (row.changed)
            (*row.changed)[i] = v;
        if (isEditing()) {
            m_buffer[i] = v;
            m_snapshot[i] = v;
        }
    }
    m_store.begin();
    for (const QVariant &v : std::as_const(asRead))
        m_store.add(v);
    row.packed = m_store.finish();
    if (row.status == UpdateStatus::Modified && row.changed && *row.changed == asRead) {
        row.changed.reset();
        row.status = UpdateStatus::Unmodified;
    }
    Q_EMIT rowChanged(m_current);
}

void Query::attachDataSource(DataSource *source)
{
    if (!m_sources.contains(source))
        m_sources.append(source);
}

void Query::detachDataSource(DataSource *source)
{
    m_sources.removeAll(source);
}
