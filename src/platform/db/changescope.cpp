#include "platform/db/changescope.h"

#include "platform/db/query.h"

#include <QPointer>

namespace {

// Runs after the failure is known; its own failures are not the ones to report.
void recoverTable(Query &table, OnFailure recovery, int startRow) noexcept
{
    try {
        if (!table.isActive())
            return;
        switch (recovery) {
        case OnFailure::KeepEditing:
            // Back to the row's pending change; a row that never left edit state keeps it.
            if (!table.isEditing() && table.currentRow() >= 0 &&
                table.updateStatus() != UpdateStatus::Unmodified)
                table.edit();
            break;
        case OnFailure::CancelAndReread:
            table.cancelUpdates();
            table.refresh();
            if (startRow >= 0)
                table.setCurrentRow(startRow);
            break;
        }
    } catch (...) {
        // The dataset stays as the failure left it; the failure itself reaches the user.
    }
}

} // namespace

ChangeScope::ChangeScope(Query &table, OnFailure recovery)
    : m_table(table), m_recovery(recovery), m_outer(table.m_changeScope)
{
    if (m_outer)
        return;
    Database *db = table.database();
    if (!db)
        throw DatabaseError(QStringLiteral("%1: sem banco de dados").arg(table.objectName()));
    m_startRow = table.currentRow();
    m_tx.emplace(*db);
    table.m_changeScope = this;
}

ChangeScope::~ChangeScope()
{
    if (m_outer)
        return;
    m_table.m_changeScope = nullptr;
    if (m_committed)
        return;
    rollBack();
    recover();
}

void ChangeScope::rollBack()
{
    if (m_tx)
        m_tx->rollback();
}

void ChangeScope::recover() noexcept
{
    recoverTable(m_table, m_recovery, m_startRow);
}

void ChangeScope::commit(const std::function<void()> &inTransaction)
{
    if (m_outer || m_committed)
        return; // the scope it is part of applies this change with its own
    try {
        m_table.applyUpdates();
        if (inTransaction)
            inTransaction();
        if (m_tx->startedHere()) {
            m_tx->commit();
            m_table.commitUpdates();
        } else {
            // Stored only once the outermost scope commits what this one applied.
            const QPointer<Query> table(&m_table);
            const OnFailure recovery = m_recovery;
            const int startRow = m_startRow;
            m_tx->database().whenTransactionEnds(&m_table, [table, recovery, startRow](bool committed) {
                if (!table)
                    return;
                if (committed)
                    table->commitUpdates();
                else
                    recoverTable(*table, recovery, startRow);
            });
            m_tx->commit();
        }
    } catch (...) {
        rollBack();
        throw;
    }
    m_committed = true;
}
