#include "platform/db/query.h"

#include "platform/db/datasource.h"
#include "platform/db/numbers.h"

#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <limits>

namespace {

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

// The bounded read is for screens, not for a batch size meant as "everything".
constexpr int kMaxBoundedBatch = 10000;

} // namespace

Query::Query(QObject *parent, Database *database) : QObject(parent)
{
    setDatabase(database);
}

Query::~Query()
{
    m_reader.stop();
    if (m_database)
        m_database->removeReader(this);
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
        m_database->removeReader(this);
    m_database = database;
    m_reader.setDatabase(database);
    if (database)
        database->addReader(this);
}

void Query::connectionClosing()
{
    close();
}

void Query::readUnread()
{
    fetchAll();
}

void Query::resultLost()
{
    m_reader.abandon();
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
           m_database->dialect() == sql::Dialect::PostgreSQL && m_statement.readsFirstRowsAlone();
}

void Query::open()
{
    if (isActive())
        return;
    if (!m_database)
        throw DatabaseError(QStringLiteral("%1: sem banco de dados").arg(objectName()));
    fire(BeforeOpen);
    const QSqlRecord record =
        m_reader.start(m_statement, paramBinder(), opensBounded() ? m_fetchBatch : 0);
    createFields(record);
    m_cache.reset(int(m_fields.size()));
    try {
        const int count = m_reader.readFirst(m_fetchBatch, m_cache);
        if (count > 0)
            Q_EMIT rowsFetched(0, count - 1);
    } catch (...) {
        m_reader.stop();
        m_fields.clear();
        m_cache.reset(0);
        throw;
    }
    becomeOpen();
}

void Query::becomeOpen()
{
    m_current = m_cache.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_cache.empty();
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
    m_cache.reset(int(m_fields.size()));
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
        m_fields.push_back(std::make_unique<Field>(this, i, name, f.name(), fieldKindOf(f),
                                                   qMax(0, f.length())));
        m_fields.back()->setInteger(holdsWholeNumbers(f));
    }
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
    if (m_reader.restUnread())
        readRest();
    if (!m_reader.reading()) {
        const int before = m_cache.size();
        if (!m_reader.cutShort() || !readAgain())
            return 0;
        return qMax(0, m_cache.size() - before);
    }
    const int first = m_cache.size();
    int count = 0;
    try {
        count = m_reader.read(rows, m_cache);
    } catch (...) {
        // What was read stays, and the views are told of it.
        if (m_cache.size() > first)
            Q_EMIT rowsFetched(first, m_cache.size() - 1);
        throw;
    }
    if (count > 0)
        Q_EMIT rowsFetched(first, first + count - 1);
    return count;
}

// The statement's own rows are the truth after a bounded first read: the rows shown are
// replaced where they differ (another user changed them since), and the current row stays on
// the same values when they are still among them, else on its position. No row has a change of
// its own yet: a change reads the rest first.
void Query::readRest()
{
    const int current = m_current;
    const QList<QVariant> currentValues = m_cache.values(current);
    if (m_reader.readRest(m_statement, paramBinder(), m_cache, objectName()))
        return;
    m_current = -1;
    for (int i = 0; i < m_cache.size() && current >= 0; ++i) {
        if (m_cache.values(i) == currentValues) {
            m_current = i;
            break;
        }
    }
    if (m_current < 0)
        m_current = m_cache.empty() ? -1 : qBound(0, current, m_cache.size() - 1);
    if (m_cache.empty())
        m_bof = m_eof = true;
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(m_current);
    // What hangs on the current row (a window's lookups, its captions) follows it when it now
    // shows other values or stands elsewhere, as after a move. The rows and the current row are
    // in place by then, so a handler that throws leaves the list as it is.
    if (m_current != current || (m_current >= 0 && m_cache.values(m_current) != currentValues))
        fire(AfterScroll);
}

// A change starts on the statement's own rows, never on rows of the bounded first read, and on
// the row the user chose: when another user changed or removed it meanwhile, the change is
// refused and the list shows the row as it is now.
void Query::readRestBeforeChange()
{
    if (!m_reader.restUnread())
        return;
    const QList<QVariant> before = m_cache.values(m_current);
    readRest();
    const QList<QVariant> now = m_cache.values(m_current);
    if (before != now)
        throw RowChangedError(RowCache::changedByAnother(now.isEmpty()), {}, sqlText());
}

void Query::fetchAll()
{
    if (!m_reader.reading() && !m_reader.restUnread() && m_reader.cutShort())
        fetchMore(std::numeric_limits<int>::max()); // reads it again, where it may
    while (m_reader.reading() || m_reader.restUnread())
        fetchMore(std::numeric_limits<int>::max());
}

bool Query::setAsideUnreadRows()
{
    if (!m_reader.reading() || !m_statement.readsAgainAlike())
        return false;
    m_reader.setAside();
    return true;
}

void Query::close()
{
    if (!isActive())
        return;
    fire(BeforeClose);
    m_reader.reset();
    m_cache.reset(0);
    m_buffer.clear();
    m_snapshot.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_modified = false;
    setState(DataSetState::Inactive);
    m_fields.clear();
    Q_EMIT closed();
    Q_EMIT rowsReset();
    fire(AfterClose);
}

Field *Query::findField(const QString &name) const
{
    return findFieldIn(m_fields, name);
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
    if (row == m_current && isEditing() && row >= 0)
        return m_buffer.value(fieldIndex);
    return m_cache.value(row, fieldIndex);
}

QVariant Query::oldValueAt(int row, int fieldIndex) const
{
    return m_cache.original(row, fieldIndex);
}

UpdateStatus Query::updateStatusAt(int row) const
{
    return m_cache.status(row);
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
    while (row >= m_cache.size() && !fetchedAll())
        fetchMore(qMax(m_fetchBatch, row + 1 - m_cache.size()));
    row = qMin(row, m_cache.size() - 1);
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
    if (m_cache.empty()) {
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
    if (m_current + 1 >= m_cache.size())
        fetchMore(m_fetchBatch);
    if (m_current + 1 >= m_cache.size()) {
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
    if (m_cache.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (m_current != m_cache.size() - 1)
        scrollTo(m_cache.size() - 1);
    m_bof = false;
    m_eof = true;
}

int Query::moveBy(int distance)
{
    requireActive();
    const int from = m_current;
    const int target = qMax(0, m_current + distance);
    if (distance > 0) {
        while (target >= m_cache.size() && !fetchedAll())
            fetchMore(m_fetchBatch);
    }
    setCurrentRow(qMin(target, m_cache.size() - 1));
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
        if (row >= m_cache.size() && (fetchedAll() || fetchMore(m_fetchBatch) == 0))
            return false;
        bool match = true;
        for (int i = 0; i < keys.size() && match; ++i)
            match = sameValue(m_cache.value(row, keys[i]->index()), converted[i],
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
    return m_cache.size();
}

bool Query::isEmpty()
{
    return m_cache.empty();
}

void Query::beginInsert(bool atEnd)
{
    requireActive();
    checkBrowseMode();
    if (atEnd)
        fetchAll();
    else if (m_reader.restUnread())
        readRest();
    fire(BeforeInsert);
    fire(BeforeScroll);
    const int pos = atEnd || m_current < 0 ? m_cache.size() : m_current;
    m_cache.insertNew(pos);
    m_current = pos;
    m_buffer = m_cache.values(pos);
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
    if (m_cache.empty()) {
        insert();
        return;
    }
    fire(BeforeEdit);
    m_buffer = m_cache.values(m_current);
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

RowCache::Target Query::writeTarget() const
{
    return {m_database, m_updateObject, fields(), objectName()};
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
    RowCache::Undo undo = m_cache.post(m_current, m_buffer, m_state == DataSetState::Insert);
    if (!m_cachedUpdates) {
        try {
            m_cache.applyRow(m_current, m_cache.status(m_current), writeTarget());
        } catch (...) {
            m_cache.undoPost(m_current, std::move(undo));
            throw;
        }
        m_cache.commitRow(m_current);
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
        m_cache.dropNew(row);
        m_current = qMin(row, m_cache.size() - 1);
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
    if (m_cache.empty())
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
    if (m_cachedUpdates) {
        m_cache.remove(pos);
    } else {
        if (m_cache.status(pos) != UpdateStatus::Inserted)
            m_cache.applyRow(pos, UpdateStatus::Deleted, writeTarget());
        m_cache.dropNew(pos); // written: nothing of it waits
    }
    m_buffer.clear();
    m_snapshot.clear();
    m_modified = false;
    m_current = qMin(pos, m_cache.size() - 1);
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
    return m_cache.pending();
}

void Query::applyUpdates()
{
    requireActive();
    checkBrowseMode();
    m_cache.apply(writeTarget());
}

void Query::commitUpdates()
{
    m_cache.commit();
}

void Query::cancelUpdates()
{
    if (!isActive())
        return;
    cancel();
    if (!m_cache.cancel())
        return;
    m_current = m_cache.empty() ? -1 : qBound(0, m_current, m_cache.size() - 1);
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
    if (m_current < 0 || m_current >= m_cache.size() || values.isEmpty())
        return;
    QList<std::pair<int, QVariant>> byIndex;
    for (const auto &[field, value] : values) {
        const QVariant v = Field::normalise(field->kind(), value);
        byIndex.append({field->index(), v});
        if (isEditing()) {
            m_buffer[field->index()] = v;
            m_snapshot[field->index()] = v;
        }
    }
    m_cache.takeStored(m_current, byIndex);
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

void Query::sortRows(int fieldIndex, Qt::SortOrder order)
{
    requireActive();
    if (!m_sql.isEmpty())
        throw DatabaseError(QStringLiteral("%1: só uma tabela em memória é ordenada assim; uma "
                                           "consulta é ordenada pelo seu comando")
                                .arg(objectName()));
    checkBrowseMode();
    m_current = m_cache.sort(fieldIndex, order, m_current);
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(m_current);
}
