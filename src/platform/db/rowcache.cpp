#include "platform/db/rowcache.h"

#include "platform/db/collation.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/sqllexer.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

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

} // namespace

QString RowCache::changedByAnother(bool removed)
{
    return removed ? QStringLiteral("Este registro foi excluído por outro usuário depois que você "
                                    "o abriu. Suas alterações não foram gravadas e continuam na "
                                    "tela.")
                   : QStringLiteral("Este registro foi alterado por outro usuário depois que você "
                                    "o abriu. Suas alterações não foram gravadas e continuam na "
                                    "tela.");
}

void RowCache::reset(int fieldCount)
{
    m_fieldCount = fieldCount;
    m_rows.clear();
    m_deleted.clear();
    m_store.clear();
    m_nextSeq = 0;
}

void RowCache::addRead(const char *packed)
{
    Row &row = m_rows.emplace_back();
    row.packed = packed;
    row.seq = m_nextSeq++;
}

void RowCache::dropLast()
{
    if (m_rows.empty())
        return;
    if (m_rows.back().seq == m_nextSeq - 1)
        --m_nextSeq;
    m_rows.pop_back();
}

RowCache::Rows RowCache::takeRows()
{
    Rows out = std::move(m_rows);
    m_rows.clear();
    m_nextSeq = 0;
    return out;
}

void RowCache::putBack(Rows rows)
{
    m_rows = std::move(rows);
    m_nextSeq = qint32(m_rows.size());
}

bool RowCache::sameAsRead(const Rows &other) const
{
    if (m_rows.size() != other.size())
        return false;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (RowStore::values(m_rows[i].packed, m_fieldCount) !=
            RowStore::values(other[i].packed, m_fieldCount))
            return false;
    }
    return true;
}

QVariant RowCache::originalOf(const Row &row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= m_fieldCount)
        return {};
    return RowStore::valueAt(row.packed, fieldIndex);
}

QList<QVariant> RowCache::valuesOf(const Row &row) const
{
    return row.changed ? *row.changed : RowStore::values(row.packed, m_fieldCount);
}

QVariant RowCache::value(int row, int fieldIndex) const
{
    if (row < 0 || row >= size())
        return {};
    const Row &r = m_rows[size_t(row)];
    return r.changed ? r.changed->value(fieldIndex) : originalOf(r, fieldIndex);
}

QVariant RowCache::original(int row, int fieldIndex) const
{
    if (row < 0 || row >= size())
        return {};
    return originalOf(m_rows[size_t(row)], fieldIndex);
}

QList<QVariant> RowCache::values(int row) const
{
    if (row < 0 || row >= size())
        return {};
    return valuesOf(m_rows[size_t(row)]);
}

UpdateStatus RowCache::status(int row) const
{
    if (row < 0 || row >= size())
        return UpdateStatus::Unmodified;
    return m_rows[size_t(row)].status;
}

bool RowCache::pending() const
{
    if (!m_deleted.empty())
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const Row &r) { return r.status != UpdateStatus::Unmodified; });
}

void RowCache::insertNew(int pos)
{
    Row row;
    row.changed = std::make_unique<QList<QVariant>>(m_fieldCount);
    m_rows.insert(m_rows.begin() + pos, std::move(row));
}

void RowCache::dropNew(int pos)
{
    m_rows.erase(m_rows.begin() + pos);
}

RowCache::Undo RowCache::post(int row, const QList<QVariant> &values, bool inserting)
{
    Row &r = m_rows[size_t(row)];
    Undo undo{std::move(r.changed), r.status};
    r.changed = std::make_unique<QList<QVariant>>(values);
    if (inserting)
        r.status = UpdateStatus::Inserted;
    else if (r.status == UpdateStatus::Unmodified)
        r.status = UpdateStatus::Modified;
    return undo;
}

void RowCache::undoPost(int row, Undo undo)
{
    Row &r = m_rows[size_t(row)];
    r.changed = std::move(undo.changed);
    r.status = undo.status;
}

void RowCache::remove(int row)
{
    Row r = std::move(m_rows[size_t(row)]);
    m_rows.erase(m_rows.begin() + row);
    if (r.status == UpdateStatus::Inserted)
        return; // never written: nothing to delete
    r.status = UpdateStatus::Deleted;
    m_deleted.push_back(std::move(r));
}

void RowCache::write(const Row &row, UpdateStatus kind, const Target &target)
{
    if (!target.statements)
        throw DatabaseError(QStringLiteral("%1: não há comandos para gravar as alterações")
                                .arg(target.owner));
    if (!target.database)
        throw DatabaseError(QStringLiteral("%1: sem banco de dados").arg(target.owner));
    Database &db = *target.database;
    const auto field = [&](const QString &name) { return findFieldIn(target.fields, name); };
    const auto current = [&](const Field *f) {
        return row.changed ? row.changed->value(f->index()) : originalOf(row, f->index());
    };
    const ParamBinder binder = [&](const QString &name) -> QVariant {
        if (Field *f = field(name))
            return bindValue(current(f), f->paramType(), name);
        const QString upper = name.toUpper();
        if (upper.startsWith(QLatin1String("OLD_"))) {
            if (Field *f = field(name.mid(4)))
                return bindValue(originalOf(row, f->index()), f->paramType(), name);
        }
        if (upper.startsWith(QLatin1String("NEW_"))) {
            if (Field *f = field(name.mid(4)))
                return bindValue(current(f), f->paramType(), name);
        }
        throw DatabaseError(QStringLiteral("%1: o parâmetro '%2' não corresponde a nenhum campo")
                                .arg(target.owner, name));
    };
    const QStringList lock = target.statements->lockSql();
    if (lock.isEmpty() || kind == UpdateStatus::Unmodified) {
        target.statements->apply(db, kind, binder);
        return;
    }
    const sql::Statement lockStatement(lock.join(u'\n'));
    // Another session may have changed the row since it was read: it is locked and compared
    // before it is written, so that nobody's change is overwritten unseen.
    if (kind != UpdateStatus::Inserted) {
        QSqlQuery stored = db.run(lockStatement, binder);
        if (!stored.next())
            throw RowChangedError(changedByAnother(true), {}, lockStatement.text());
        const QSqlRecord record = stored.record();
        for (int i = 0; i < record.count(); ++i) {
            const Field *f = field(record.fieldName(i));
            if (f && !sameStored(originalOf(row, f->index()),
                                 Field::normalise(f->kind(), stored.value(i))))
                throw RowChangedError(changedByAnother(false), {}, lockStatement.text());
        }
    }
    target.statements->apply(db, kind, binder);
    if (kind == UpdateStatus::Deleted || !row.changed)
        return;
    // What the database keeps (numbers rounded to the column, say) becomes the row's value, so
    // that the next save compares with what is stored.
    const ParamBinder written = [&](const QString &name) -> QVariant {
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            if (Field *f = field(name.mid(4)))
                return bindValue(current(f), f->paramType(), name);
        }
        return binder(name);
    };
    QSqlQuery stored = db.run(lockStatement, written);
    if (!stored.next())
        return;
    const QSqlRecord record = stored.record();
    for (int i = 0; i < record.count(); ++i) {
        if (const Field *f = field(record.fieldName(i)))
            (*row.changed)[f->index()] = Field::normalise(f->kind(), stored.value(i));
    }
}

void RowCache::apply(const Target &target)
{
    for (const Row &row : m_deleted)
        write(row, UpdateStatus::Deleted, target);
    for (const Row &row : m_rows) {
        if (row.status == UpdateStatus::Modified || row.status == UpdateStatus::Inserted)
            write(row, row.status, target);
    }
}

void RowCache::applyRow(int row, UpdateStatus kind, const Target &target)
{
    write(m_rows[size_t(row)], kind, target);
}

void RowCache::pack(Row &row, const QList<QVariant> &values)
{
    m_store.begin();
    for (int i = 0; i < m_fieldCount; ++i)
        m_store.add(values.value(i));
    row.packed = m_store.finish();
}

void RowCache::commitRow(int row)
{
    Row &r = m_rows[size_t(row)];
    if (r.status == UpdateStatus::Inserted)
        r.seq = -2; // stays when the cache is cancelled later
    if (r.changed) {
        pack(r, *r.changed);
        r.changed.reset();
    }
    r.status = UpdateStatus::Unmodified;
}

void RowCache::commit()
{
    for (int row = 0; row < size(); ++row)
        commitRow(row);
    m_deleted.clear();
}

bool RowCache::cancel()
{
    const bool hadChanges = pending();
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [](const Row &r) { return r.status == UpdateStatus::Inserted; }),
                 m_rows.end());
    for (Row &row : m_rows) {
        row.changed.reset();
        row.status = UpdateStatus::Unmodified;
    }
    // Deleted rows go back where they were read; rows added here and committed stay in front
    // of the next row read after them.
    for (Row &row : m_deleted) {
        row.changed.reset();
        row.status = UpdateStatus::Unmodified;
        auto at = std::find_if(m_rows.begin(), m_rows.end(),
                               [&](const Row &r) { return r.seq > row.seq; });
        m_rows.insert(at, std::move(row));
    }
    m_deleted.clear();
    return hadChanges;
}

void RowCache::takeStored(int row, const QList<std::pair<int, QVariant>> &values)
{
    if (row < 0 || row >= size() || values.isEmpty())
        return;
    Row &r = m_rows[size_t(row)];
    QList<QVariant> asRead = RowStore::values(r.packed, m_fieldCount);
    for (const auto &[index, value] : values) {
        if (index >= 0 && index < m_fieldCount)
            asRead[index] = value;
    }
    pack(r, asRead);
    if (r.changed) {
        for (const auto &[index, value] : values) {
            if (index >= 0 && index < r.changed->size())
                (*r.changed)[index] = value;
        }
    }
    if (r.status == UpdateStatus::Modified && r.changed && *r.changed == asRead) {
        r.changed.reset();
        r.status = UpdateStatus::Unmodified;
    }
}

int RowCache::sort(int fieldIndex, Qt::SortOrder order, int current)
{
    // The rows are put in order through their positions, so that the current one is followed.
    std::vector<int> positions(m_rows.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = int(i);
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
        const int c = collation::compareValues(value(a, fieldIndex), value(b, fieldIndex));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    Rows sorted;
    int now = current;
    for (size_t i = 0; i < positions.size(); ++i) {
        sorted.push_back(std::move(m_rows[size_t(positions[i])]));
        if (positions[i] == current)
            now = int(i);
    }
    m_rows = std::move(sorted);
    return now;
}
