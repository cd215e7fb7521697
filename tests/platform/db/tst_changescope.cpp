/*
 * Edits and deletes rows of a cached query inside scopes and then checks three things: what the
 * table holds, whether the connection is still in a transaction, and what the dataset's cache
 * keeps. Changes go through the fixture's connection, while count() reads through the test
 * database's own handle, so rows not yet committed stay invisible to it. Scopes stand in inner
 * blocks because part of their work happens when they are left. The checks after a block therefore
 * see the final outcome.
 */
#include "itemtable.h"
#include "platform/db/changescope.h"

#include <QTest>

// Transactions and the one way a dataset's changes are written: the outermost scope decides,
// the cache and the transaction are committed together, and a failure runs the recovery the
// caller chose.
class tst_ChangeScope : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ItemTable::setLocale(); }
    // Qt Test calls init() and cleanup() around each data row too, so a row that commits changes
    // can't disturb the next one.
    void init() { t.setUp(); }
    void cleanup() { t.tearDown(); }

    void transactionScope_data();
    void transactionScope();
    void savedWithWhatTheCallerWritesToo();
    void failureRecovers_data();
    void failureRecovers();
    void scopeOnTheSameDatasetIsPartOfTheOuter();
    void joinedScopeWaitsForTheOutermost_data();
    void joinedScopeWaitsForTheOutermost();

private:
    // The condition goes into the SQL as raw text, so it must be a literal written in the test.
    // The read doesn't go through t.conn: inside an open transaction there it still returns the
    // old count.
    int count(const char *where)
    {
        return t.value(QStringLiteral("select count(*) from t_item where %1").arg(QLatin1String(where)))
            .toInt();
    }

    ItemTable t;
};

void tst_ChangeScope::transactionScope_data()
{
    QTest::addColumn<bool>("alreadyOpen");
    QTest::addColumn<bool>("commit");
    QTest::newRow("starts one, commits") << false << true;
    QTest::newRow("starts one, left without commit") << false << false;
    QTest::newRow("joins the open one, commits") << true << true;
    QTest::newRow("joins the open one, left without commit") << true << false;
}

void tst_ChangeScope::transactionScope()
{
    QFETCH(bool, alreadyOpen);
    QFETCH(bool, commit);
    // nome is the one column without a default that may not be null, apart from the key. valor
    // stays null, which the check on it lets through.
    const auto insert = [this](int id) {
        t.conn->execute(QStringLiteral("insert into t_item (id, nome) values (:ID, 'NOVO')"),
                        SqlParams().number(QStringLiteral("ID"), id));
    };
    // Row 10 belongs to the outer transaction and row 11 to the scope. The later counts tell the
    // cases apart: 1 when the scope worked alone, 2 when both rows were stored together.
    if (alreadyOpen) {
        t.conn->startTransaction();
        insert(10);
    }
    {
        TransactionScope tx(*t.conn);
        QCOMPARE(tx.startedHere(), !alreadyOpen);
        QVERIFY(t.conn->inTransaction());
        insert(11);
        if (commit)
            tx.commit();
    }
    // A scope that began the transaction also ends it at its closing brace: row 11 is stored if
    // commit() was called and is gone if not.
    if (!alreadyOpen) {
        QVERIFY(!t.conn->inTransaction());
        QCOMPARE(count("id >= 10"), commit ? 1 : 0);
        return;
    }
    // A joined scope ended nothing: the outermost decides, and a part that failed means it can
    // only roll back.
    QVERIFY(t.conn->inTransaction());
    QCOMPARE(count("id >= 10"), 0);
    if (commit) {
        t.conn->commit();
        QCOMPARE(count("id >= 10"), 2);
    } else {
        // commit() throws here and still ends the transaction. Row 10 is lost as well, although it
        // was inserted before the scope that failed.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t.conn->commit());
        QCOMPARE(count("id >= 10"), 0);
    }
    QVERIFY(!t.conn->inTransaction());
}

void tst_ChangeScope::savedWithWhatTheCallerWritesToo()
{
    Query &q = *t.query;
    q.open();
    q.next();
    // Noted in the callback and checked afterwards, since a failing QVERIFY inside a lambda would
    // return from the lambda alone and let the test run on.
    bool inTransaction = false;
    {
        ChangeScope change(q, OnFailure::KeepEditing);
        q.edit();
        q.fieldByName("VALOR")->setValue(25);
        // There is no post() before this: commit() takes the row out of edit state itself, which
        // the Browse check below confirms.
        change.commit([&] {
            inTransaction = t.conn->inTransaction();
            t.conn->execute(QStringLiteral("insert into t_item (id, nome) values (9, 'LOG')"));
        });
    }
    QVERIFY(inTransaction);
    QVERIFY(!t.conn->inTransaction());
    QCOMPARE(q.state(), DataSetState::Browse);
    QVERIFY(!q.updatesPending());
    // The saved value has become the row's old value, 25 instead of 20, so a later change is
    // measured against what the table now holds.
    QCOMPARE(q.fieldByName("VALOR")->oldValue().toDouble(), 25.0);
    QCOMPARE(count("id = 2 and valor = 25"), 1);
    QCOMPARE(count("id = 9"), 1);
}

// Crosses the two recoveries with the two places a save can fail: the dataset's own update, or the
// statements the caller adds to the same transaction.
void tst_ChangeScope::failureRecovers_data()
{
    QTest::addColumn<int>("recovery");
    QTest::addColumn<bool>("failsInTheCaller");
    QTest::newRow("kept editing: apply refused") << int(OnFailure::KeepEditing) << false;
    QTest::newRow("kept editing: the caller's write refused") << int(OnFailure::KeepEditing) << true;
    QTest::newRow("cancelled and read: apply refused") << int(OnFailure::CancelAndReread) << false;
    QTest::newRow("cancelled and read: the caller's write refused")
        << int(OnFailure::CancelAndReread) << true;
}

void tst_ChangeScope::failureRecovers()
{
    QFETCH(int, recovery);
    QFETCH(bool, failsInTheCaller);
    Query &q = *t.query;
    q.open();
    q.next();
    // Another user changes the next row meanwhile: reading again shows it.
    t.value(QStringLiteral("update t_item set nome = 'MUDADO POR OUTRO' where id = 3"));
    // -7 breaks the table's check (valor >= 0), so the database refuses the update. 7 is
    // acceptable, which leaves the exception thrown in the callback as the sole cause of failure.
    const double typed = failsInTheCaller ? 7 : -7;
    try {
        ChangeScope change(q, OnFailure(recovery));
        q.edit();
        q.fieldByName("VALOR")->setValue(typed);
        q.post();
        change.commit([&] {
            t.conn->execute(QStringLiteral("insert into t_item (id, nome) values (9, 'LOG')"));
            // Thrown after the insert of row 9 has succeeded, so finding no row 9 later proves the
            // rollback undid it.
            if (failsInTheCaller)
                throw DatabaseError(QStringLiteral("recusado"));
        });
        QFAIL("the change was saved");
    } catch (const DatabaseError &) {
    }
    QVERIFY(!t.conn->inTransaction());
    // These hold for both recoveries: the table is as it was before the save, and the cursor is
    // still on the second row.
    QCOMPARE(count("id = 2 and valor = 20"), 1);
    QCOMPARE(count("id = 9"), 0);
    QCOMPARE(q.recNo(), 2);
    if (OnFailure(recovery) == OnFailure::KeepEditing) {
        // The row had already been posted, yet it is back in edit state with the typed value,
        // ready to be corrected.
        QCOMPARE(q.state(), DataSetState::Edit);
        QVERIFY(q.updatesPending());
        QCOMPARE(q.fieldByName("VALOR")->asFloat(), typed);
        // valueAt() counts rows and columns from 0, unlike recNo(): (2, 1) is the third row's Nome
        // Item. It still shows the old name because keeping the edit reads nothing again.
        QCOMPARE(q.valueAt(2, 1).toString(), QStringLiteral("TERCEIRO"));
        // Corrected, the next save writes it.
        ChangeScope again(q, OnFailure::KeepEditing);
        // No edit() is needed, as the failed save left the row in edit state. 8 passes the check,
        // so this time the update is accepted.
        q.fieldByName("VALOR")->setValue(8);
        again.commit();
        QCOMPARE(count("id = 2 and valor = 8"), 1);
    } else {
        QCOMPARE(q.state(), DataSetState::Browse);
        QVERIFY(!q.updatesPending());
        QCOMPARE(q.fieldByName("VALOR")->asFloat(), 20.0);
        QCOMPARE(q.valueAt(2, 1).toString(), QStringLiteral("MUDADO POR OUTRO"));
    }
}

// A row's own write rule (an after-delete handler writing at once) runs inside the delete's
// scope: it is part of it, and the delete is sent once.
void tst_ChangeScope::scopeOnTheSameDatasetIsPartOfTheOuter()
{
    Query &q = *t.query;
    q.open();
    bool innerInTransaction = false;
    // The handler runs inside deleteRecord(), while the outer scope is open on the same dataset.
    // The inner commit() must therefore leave the pending delete alone.
    q.AfterDelete = [&](Query *d) {
        ChangeScope inner(*d, OnFailure::KeepEditing);
        innerInTransaction = t.conn->inTransaction();
        inner.commit();
        QVERIFY(d->updatesPending()); // the outer scope writes it
    };
    {
        ChangeScope change(q, OnFailure::CancelAndReread);
        // open() leaves the cursor on the first row, so the record deleted is id 1.
        q.deleteRecord();
        change.commit();
    }
    QVERIFY(innerInTransaction);
    QVERIFY(!q.updatesPending());
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(count("id = 1"), 0);
}

void tst_ChangeScope::joinedScopeWaitsForTheOutermost_data()
{
    QTest::addColumn<bool>("outerCommits");
    QTest::newRow("the outermost commits") << true;
    QTest::newRow("the outermost rolls back") << false;
}

void tst_ChangeScope::joinedScopeWaitsForTheOutermost()
{
    QFETCH(bool, outerCommits);
    Query &q = *t.query;
    q.open();
    {
        // Opened before the ChangeScope, which therefore joins this transaction instead of
        // starting one.
        TransactionScope outer(*t.conn);
        {
            ChangeScope change(q, OnFailure::KeepEditing);
            QVERIFY(!change.startedTransaction());
            q.edit();
            q.fieldByName("Nome Item")->setValue(QStringLiteral("JUNTO"));
            change.commit();
        }
        // Sent, not yet stored: the cache waits for the outermost scope.
        QVERIFY(q.updatesPending());
        QCOMPARE(q.state(), DataSetState::Browse);
        if (outerCommits)
            outer.commit();
    }
    QCOMPARE(count("nome = 'JUNTO'"), outerCommits ? 1 : 0);
    // The ChangeScope is already gone when the outer scope ends, so the cache is settled by the
    // end of the transaction: cleared on commit, still pending on rollback.
    QCOMPARE(q.updatesPending(), !outerCommits);
    // Rolled back, the joined change comes back to be edited, as its own failure would.
    QCOMPARE(q.state(), outerCommits ? DataSetState::Browse : DataSetState::Edit);
    // The typed name stays in the row either way; what differs is whether it counts as stored or
    // as an edit still to be saved.
    QCOMPARE(q.fieldByName("Nome Item")->asString(), QStringLiteral("JUNTO"));
}

QTEST_MAIN(tst_ChangeScope)
#include "tst_changescope.moc"
