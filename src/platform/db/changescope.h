#pragma once

#include "platform/db/database.h"

#include <functional>
#include <optional>

class Query;

// What a change that could not be written leaves behind.
enum class OnFailure {
    // The user goes on editing: the row is back in edit state with everything typed, and the
    // change stays pending to be corrected and saved again.
    KeepEditing,
    // The change is dropped: every cached change of the dataset is cancelled and its rows are
    // read again as stored, the current row staying where it was.
    CancelAndReread,
};

// The one way a dataset's cached changes reach the database. The scope starts a transaction
// (or joins the one already open), the caller changes the dataset, and commit() applies the
// cached changes and commits the transaction and the cache together. Leaving the scope without
// commit() (a check that refused, a failure of the database) rolls back the transaction it
// started and runs the recovery the caller chose; the failure itself goes on to the caller.
//
//     ChangeScope change(*MainTable, OnFailure::KeepEditing);
//     MainTable->post();
//     change.commit();
//
// Scopes nest. One opened while a transaction is open joins it: its changes are applied at its
// commit(), and the cache takes them as stored once the outermost scope commits; when that one
// rolls back instead, the joined scope's recovery runs then. A second scope on a dataset that
// already has one open is part of it: the outer one applies everything.
class ChangeScope
{
public:
    ChangeScope(Query &table, OnFailure recovery);
    ~ChangeScope();
    ChangeScope(const ChangeScope &) = delete;
    ChangeScope &operator=(const ChangeScope &) = delete;

    // Posts a row still being edited, applies every cached change, runs `inTransaction` (more
    // writes of the caller's own that belong to the same transaction) and commits. On a
    // failure the transaction this scope started is rolled back at once, before the failure is
    // thrown on, so the caller may read the database in its catch.
    void commit(const std::function<void()> &inTransaction = {});

    // The recovery to run when the scope is left without a commit, chosen again after a failure.
    void setRecovery(OnFailure recovery) { m_recovery = recovery; }
    // True when the scope started the transaction (no other was open).
    bool startedTransaction() const { return m_tx && m_tx->startedHere(); }

private:
    void rollBack();
    void recover() noexcept;

    Query &m_table;
    OnFailure m_recovery;
    ChangeScope *m_outer = nullptr; // the scope open on the same dataset, when inside one
    std::optional<TransactionScope> m_tx;
    int m_startRow = -1;
    bool m_committed = false;
};
