#include "platform/db/resultreader.h"

#include "platform/db/numbers.h"
#include "platform/db/rowcache.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlResult>
#include <charconv>
#include <libpq-fe.h>

namespace {

// How a column is read: through the driver's QVariant, or straight from the PostgreSQL
// driver's current row, in the text the server sent, where that gives the same value.
enum RawRead : char { Variant, Number, Text };

RawRead rawReadOf(FieldKind kind, const QSqlField &f)
{
    const int type = f.metaType().id();
    if (num::isNumberType(type) && type != QMetaType::Bool && type != QMetaType::Float)
        return kind == FieldKind::Number ? Number : Variant;
    if (type == QMetaType::QString)
        return kind == FieldKind::Text || kind == FieldKind::LongText ? Text : Variant;
    return Variant;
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

quint64 g_valuesFromText = 0;

// The PostgreSQL driver's result of the current row, when it holds just that row (a
// forward-only read gets its rows one by one) with every column and numbers read as doubles.
const PGresult *currentRowResult(const QSqlQuery &q, int columns)
{
    if (!q.isForwardOnly() || q.numericalPrecisionPolicy() != QSql::LowPrecisionDouble)
        return nullptr;
    const QVariant h = q.result()->handle();
    // The driver's handle is typed by the structure's own name, "pg_result*"; the typedef's
    // name is taken too, should a driver register its handle by that.
    if (!h.isValid() ||
        (qstrcmp(h.typeName(), "pg_result*") != 0 && qstrcmp(h.typeName(), "PGresult*") != 0))
        return nullptr;
    const auto *res = *static_cast<PGresult *const *>(h.constData());
    return res && PQntuples(res) == 1 && PQnfields(res) == columns ? res : nullptr;
}

} // namespace

quint64 ResultReader::valuesReadFromText()
{
    return g_valuesFromText;
}

ResultReader::~ResultReader()
{
    if (m_result)
        m_result->finish();
    if (m_database)
        m_database->setUnread(&m_owner, DatabaseReader::Unread::Nothing);
}

void ResultReader::setDatabase(Database *database)
{
    stop();
    m_database = database;
}

void ResultReader::tellConnection()
{
    if (!m_database)
        return;
    m_database->setUnread(&m_owner, m_result        ? DatabaseReader::Unread::Result
                                    : m_restUnread ? DatabaseReader::Unread::Rest
                                                   : DatabaseReader::Unread::Nothing);
}

QSqlRecord ResultReader::start(const sql::Statement &statement, const ParamBinder &binder,
                               int firstRows)
{
    stop();
    m_cutShort = false;
    m_bounded = firstRows > 0;
    // One row more than a screen tells whether the statement has more rows than those.
    QSqlQuery q = m_database->run(m_bounded ? statement.firstRows(firstRows + 1) : statement,
                                  binder, true);
    m_statementText = statement.text();
    const QSqlRecord record = q.record();
    begin(std::move(q));
    return record;
}

void ResultReader::begin(QSqlQuery &&query)
{
    m_result.emplace(std::move(query));
    const QSqlRecord record = m_result->record();
    m_kinds.clear();
    m_raw.clear();
    for (int i = 0; i < record.count(); ++i) {
        m_kinds.push_back(fieldKindOf(record.field(i)));
        m_raw.push_back(rawReadOf(m_kinds.back(), record.field(i)));
    }
    tellConnection();
}

int ResultReader::readFirst(int rows, RowCache &cache)
{
    if (!m_bounded)
        return read(rows, cache);
    // The bounded result ends within this read.
    int count = read(rows + 2, cache);
    if (count > rows) {
        cache.dropLast(); // shown as a batch of the statement's own read would be
        count = rows;
        m_restUnread = true;
        tellConnection();
    }
    return count;
}

int ResultReader::read(int rows, RowCache &cache)
{
    if (!m_result)
        return 0;
    QSqlQuery &q = *m_result;
    const int n = int(m_kinds.size());
    RowStore &store = cache.store();
    int count = 0;
    while (count < rows && q.next()) {
        store.begin();
        const PGresult *res = currentRowResult(q, n);
        for (int i = 0; i < n; ++i) {
            const RawRead how = res ? RawRead(m_raw[size_t(i)]) : Variant;
            if (how != Variant && PQgetisnull(res, 0, i)) {
                store.addNull();
                continue;
            }
            if (how == Text) {
                store.addText(PQgetvalue(res, 0, i), PQgetlength(res, 0, i));
                ++g_valuesFromText;
                continue;
            }
            if (how == Number) {
                const char *text = PQgetvalue(res, 0, i);
                const char *end = text + PQgetlength(res, 0, i);
                double d = 0;
                const auto [at, error] = std::from_chars(text, end, d);
                if (error == std::errc() && at == end) {
                    store.addNumber(d);
                    ++g_valuesFromText;
                    continue;
                }
            }
            packRead(store, m_kinds[size_t(i)], q.value(i));
        }
        cache.addRead(store.finish());
        ++count;
    }
    if (count < rows)
        finish();
    return count;
}

// The result has no more rows, or failed: it ends, and its error is thrown.
void ResultReader::finish()
{
    if (!m_result)
        return;
    const QSqlError error = m_result->lastError();
    dropResult();
    tellConnection();
    if (!error.isValid())
        return;
    if (m_database) {
        try {
            m_database->fail(error, m_statementText); // a lost session says so
        } catch (const ConnectionLostError &) {
            m_cutShort = true;
            throw;
        }
    }
    const QString text = error.databaseText().trimmed().isEmpty() ? error.text()
                                                                   : error.databaseText().trimmed();
    throw DatabaseError(text, error.nativeErrorCode(), m_statementText);
}

bool ResultReader::readRest(const sql::Statement &statement, const ParamBinder &binder,
                            RowCache &cache, const QString &owner)
{
    m_restUnread = false;
    m_bounded = false;
    tellConnection();
    RowCache::Rows shown = cache.takeRows();
    // The read ends with what was shown, as a read that fails halfway does.
    const auto keepShown = [&] {
        if (m_result) {
            dropResult();
            tellConnection();
        }
        cache.putBack(std::move(shown));
    };
    try {
        QSqlQuery q = m_database->run(statement, binder, true);
        checkColumns(q.record(), cache.fieldCount(), owner, statement);
        m_statementText = statement.text();
        begin(std::move(q));
        read(int(shown.size()), cache);
    } catch (const ConnectionLostError &) {
        // A lost session leaves the list marked as not whole, read again by the next action.
        keepShown();
        m_cutShort = true;
        throw;
    } catch (...) {
        keepShown();
        throw;
    }
    return cache.sameAsRead(shown);
}

void ResultReader::checkColumns(const QSqlRecord &record, int fields, const QString &owner,
                                const sql::Statement &statement)
{
    if (record.count() != fields)
        throw DatabaseError(QStringLiteral("%1: as colunas do comando mudaram").arg(owner), {},
                            statement.text());
}

void ResultReader::dropResult()
{
    if (!m_result)
        return;
    m_result->finish();
    m_result.reset();
}

void ResultReader::setAside()
{
    if (!m_result)
        return;
    dropResult();
    m_restUnread = true;
    tellConnection();
}

void ResultReader::stop()
{
    dropResult();
    m_restUnread = false;
    m_bounded = false;
    tellConnection();
}

void ResultReader::abandon()
{
    if (!m_result)
        return;
    dropResult();
    m_cutShort = true;
    // The connection has already forgotten it: nothing to tell.
}

void ResultReader::reset()
{
    stop();
    m_cutShort = false;
}
