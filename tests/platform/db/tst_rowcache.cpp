/*
 * Edits, inserts and deletes rows through a Query on PostgreSQL, then compares what the dataset
 * shows with what a separate SQL read finds in the tables. A change moves in steps: post or
 * deleteRecord puts it in the cache, applyUpdates runs the update statements, and commitUpdates
 * ends the pending state, while cancelUpdates drops what was cached. The fixture supplies the
 * connection, the query and the seeded rows. The sort test works on an in-memory dataset without a
 * connection.
 */
#include "itemtable.h"

#include <QSignalSpy>
#include <QTest>

// The cached changes of a dataset: kept with the values as read, applied through the update
// statements (each row locked and compared first), committed, cancelled, and kept whole when
// applying them fails.
class tst_RowCache : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ItemTable::setLocale(); }
    // Qt Test calls init before and cleanup after each test function, and for a data-driven one
    // around each data row, so every case gets its own setUp.
    void init() { t.setUp(); }
    void cleanup() { t.tearDown(); }

    void editPostApplyCommit();
    void insertDeleteApply();
    void failedApplyKeepsChange_data();
    void failedApplyKeepsChange();
    void cancelUpdatesRestoresRows();
    void dateTimeRoundTrip();
    void commentStatementsNeverSent();
    void changeOnFirstRowsSurvivesRest();
    void changeRefusedOnRowChangedMeanwhile_data();
    void changeRefusedOnRowChangedMeanwhile();
    void sortKeepsCurrentRowAndTies();

private:
    ItemTable t;
};

void tst_RowCache::editPostApplyCommit()
{
    Query &q = *t.query;
    q.open();
    q.next();
    q.edit();
    q.fieldByName("Nome Item")->setValue(QStringLiteral("ALTERADO"));
    // Text is read with dots for thousands and a comma for decimals, so 1.234,56 must reach the
    // table as 1234.56.
    q.fieldByName("VALOR")->setAsString(QStringLiteral("1.234,56"));
    QCOMPARE(q.fieldByName("Nome Item")->oldValue().toString(), QStringLiteral("SEGUNDO"));
    q.post();
    QCOMPARE(q.state(), DataSetState::Browse);
    QVERIFY(q.updatesPending());
    QCOMPARE(q.updateStatus(), UpdateStatus::Modified);
    // The post has gone no further than the cache: the table still holds the name as read.
    QCOMPARE(t.value("select nome from t_item where id = 2").toString(), QStringLiteral("SEGUNDO"));

    {
        // The inner block ends the transaction before the cache is touched.
        TransactionScope tx(*t.conn);
        q.applyUpdates();
        tx.commit();
    }
    // Called after the database commit, because it makes the new values the old ones. Done
    // earlier, a failing commit would leave a cache that no longer knows what to apply.
    q.commitUpdates();
    QVERIFY(!q.updatesPending());
    QCOMPARE(q.fieldByName("Nome Item")->oldValue().toString(), QStringLiteral("ALTERADO"));
    QCOMPARE(t.value("select nome from t_item where id = 2").toString(), QStringLiteral("ALTERADO"));
    QCOMPARE(t.value("select valor from t_item where id = 2").toDouble(), 1234.56);
    QCOMPARE(t.value("select count(*) from t_item").toInt(), 3);
}

void tst_RowCache::insertDeleteApply()
{
    Query &q = *t.query;
    q.open();
    q.append();
    QCOMPARE(q.state(), DataSetState::Insert);
    q.fieldByName("ID")->setValue(4);
    q.fieldByName("Nome Item")->setValue(QStringLiteral("QUARTO"));
    // The length is given because the data holds a zero byte, where a plain C string would end:
    // 0x89, P, N, G, 0 and 1 make 6 bytes.
    q.fieldByName("FOTO")->setValue(QByteArray("\x89PNG\0\1", 6));
    q.fieldByName("NOTA")->setValue(QStringLiteral("duas\nlinhas"));
    q.post();
    QCOMPARE(q.recordCount(), 4);
    QCOMPARE(q.updateStatus(), UpdateStatus::Inserted);
    q.first();
    // Deleting the first row makes the following one current, hence ID 2 below; the count goes
    // from 3 to 4 with the append and back to 3.
    q.deleteRecord();
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.fieldByName("ID")->asInteger(), 2);

    t.conn->startTransaction();
    q.applyUpdates();
    t.conn->commit();
    q.commitUpdates();
    QCOMPARE(t.value("select string_agg(id::text, ',' order by id) from t_item").toString(),
             QStringLiteral("2,3,4"));
    QCOMPARE(t.value("select foto from t_item where id = 4").toByteArray(), QByteArray("\x89PNG\0\1", 6));
    QCOMPARE(t.value("select nota from t_item where id = 4").toString(), QStringLiteral("duas\nlinhas"));
    // VALOR was not set on the new row, so it must arrive as null and not as 0.
    QVERIFY(t.value("select valor is null from t_item where id = 4").toBool());
}

void tst_RowCache::failedApplyKeepsChange_data()
{
    // An empty outsideChange means that nobody else touches the table and the posted value alone
    // makes the apply fail.
    QTest::addColumn<QString>("outsideChange");
    QTest::addColumn<double>("valor");

    QTest::newRow("check constraint") << QString() << -1.0;
    QTest::newRow("row removed by another session") << "delete from t_item where id = 2" << 5.0;
    // The row still exists here, but the cached change looks for it under the old key 2 and must
    // not count as applied.
    QTest::newRow("key changed by another session") << "update t_item set id = 20 where id = 2" << 5.0;
}

void tst_RowCache::failedApplyKeepsChange()
{
    QFETCH(QString, outsideChange);
    QFETCH(double, valor);
    Query &q = *t.query;
    q.open();
    // A good change first, so a partial apply would show.
    q.edit();
    q.fieldByName("Nome Item")->setValue(QStringLiteral("MUDOU"));
    q.post();
    q.next();
    q.edit();
    q.fieldByName("VALOR")->setValue(valor);
    q.post();
    if (!outsideChange.isEmpty())
        t.value(outsideChange);
    // Taken after the outside change, so a difference found later can come from the failed apply
    // alone.
    const QVariant before = t.value("select string_agg(nome || valor, ',' order by id) from t_item");

    {
        // The exception is caught inside the block and commit is not called, so leaving the scope
        // must end the transaction and undo the first row's change to MUDOU.
        TransactionScope tx(*t.conn);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.applyUpdates());
    }
    QVERIFY(!t.conn->inTransaction());
    QVERIFY(q.updatesPending());
    QCOMPARE(q.fieldByName("VALOR")->asFloat(), valor);
    QCOMPARE(q.updateStatus(), UpdateStatus::Modified);
    QCOMPARE(t.value("select string_agg(nome || valor, ',' order by id) from t_item"), before);
}

void tst_RowCache::cancelUpdatesRestoresRows()
{
    Query &q = *t.query;
    q.open();
    q.edit();
    q.fieldByName("Nome Item")->setValue(QStringLiteral("X"));
    q.post();
    q.next();
    q.deleteRecord();
    q.append();
    q.fieldByName("ID")->setValue(9);
    q.post();
    // One delete and one append leave the count at 3, the same as before, so the count cannot show
    // whether cancelling worked; the list of names does.
    QCOMPARE(q.recordCount(), 3);
    q.cancelUpdates();
    QVERIFY(!q.updatesPending());
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.fieldByName("Nome Item")->asString();
    QCOMPARE(names, QStringList({"PRIMEIRO", "SEGUNDO", "TERCEIRO"}));
}

void tst_RowCache::dateTimeRoundTrip()
{
    Query &q = *t.query;
    q.open();
    // So late in the evening, a time zone shift of an hour would show as another day.
    const QDateTime when(QDate(2024, 3, 10), QTime(23, 30, 15));
    q.append();
    q.fieldByName("ID")->setValue(7);
    q.fieldByName("Nome Item")->setValue(QStringLiteral("DATA"));
    q.fieldByName("CRIADO")->setValue(when);
    // The day comes first in typed dates, and 29 February exists only in a leap year, so a
    // mixed-up order or a wrong year would not pass.
    q.fieldByName("DIA")->setAsString(QStringLiteral("29/02/2024"));
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    // The server formats the stored value itself, so a reading error on the client cannot hide a
    // writing error.
    QCOMPARE(t.value("select to_char(criado, 'YYYY-MM-DD HH24:MI:SS') from t_item where id = 7").toString(),
             QStringLiteral("2024-03-10 23:30:15"));
    // Reopening reads the rows again; otherwise the comparison would only see the values still in
    // memory.
    q.close();
    q.open();
    QVERIFY(q.locate(QStringLiteral("ID"), 7));
    QCOMPARE(q.fieldByName("CRIADO")->asDateTime(), when);
    QCOMPARE(q.fieldByName("DIA")->value().toDate(), QDate(2024, 2, 29));
}

void tst_RowCache::commentStatementsNeverSent()
{
    Query q(nullptr, t.conn.get());
    UpdateSql upd;
    upd.setInsertSql({"/* inserido para permitir inserir */"});
    upd.setModifySql({"/* inserido para permitir alterar */"});
    upd.setDeleteSql({"/* inserido para permitir excluir */"});
    q.setUpdateObject(&upd);
    // The select has no table behind it and returns no rows, so the dataset serves as a list
    // filled by hand. Applying its inserts, edit and delete must succeed although the update
    // statements hold nothing but a comment.
    q.setSql({"select cast(' ' as varchar(2)) conector, cast(' ' as varchar(30)) campo",
              "where 1 = 0"});
    q.open();
    QVERIFY(q.isEmpty());
    q.append();
    q.fieldByName("campo")->setValue(QStringLiteral("NOME"));
    q.post();
    q.append();
    q.fieldByName("CAMPO")->setValue(QStringLiteral("UF"));
    q.post();
    q.first();
    q.edit();
    q.fieldByName("conector")->setValue(QStringLiteral("E"));
    q.post();
    q.last();
    q.deleteRecord();
    q.applyUpdates();
    q.commitUpdates();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.fieldByName("CAMPO")->asString(), QStringLiteral("NOME"));
}

// A change made on one of the first rows reads the rest first; the change is kept in the cache
// through the rest of the read and is applied as usual.
void tst_RowCache::changeOnFirstRowsSurvivesRest()
{
    t.makeList();
    UpdateSql upd;
    // OLD_ID stands for the key as read, NOME for the new value. The lock statement selects the
    // same columns as the query, so the row can be compared with what was read.
    upd.setModifySql({"update t_list set nome = :NOME where id = :OLD_ID"});
    upd.setDeleteSql({"delete from t_list where id = :OLD_ID"});
    upd.setLockSql({"select id, nome from t_list where id = :OLD_ID for update"});
    Query q(nullptr, t.conn.get());
    q.setSql(QStringLiteral("select id, nome from t_list order by id"));
    q.setUpdateObject(&upd);
    // The list has 35 rows, so records 2 and 5 lie in the first batch of 10 and the rest is still
    // unread when the edit starts.
    q.setFetchBatch(10);
    q.open();
    q.setRecNo(2);
    q.edit();
    q.fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("EDITADO"));
    q.post();
    q.setRecNo(5);
    q.deleteRecord();
    // 35 rows less the deleted one; reaching id 35 afterwards shows that the read went to the end.
    QCOMPARE(q.recordCount(), 34);
    q.last();
    QCOMPARE(q.field(0)->asInteger(), 35);
    q.setRecNo(2);
    QCOMPARE(q.fieldByName(QStringLiteral("NOME"))->asString(), QStringLiteral("EDITADO"));
    QVERIFY(q.updatesPending());
    q.applyUpdates();
    q.commitUpdates();
    QCOMPARE(t.db->exec(QStringLiteral("select nome from t_list where id = 2")).toString(),
             QStringLiteral("EDITADO"));
    QCOMPARE(t.db->exec(QStringLiteral("select count(*) from t_list")).toInt(), 34);
    QCOMPARE(ItemTable::queryRows(q), t.plainRows(QStringLiteral("select id, nome from t_list order by id")));
}

void tst_RowCache::changeRefusedOnRowChangedMeanwhile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("remove");
    QTest::newRow("edit, row changed") << "update t_list set nome = 'OUTRO' where id = 4" << false;
    QTest::newRow("edit, row deleted") << "delete from t_list where id = 4" << false;
    QTest::newRow("delete, row changed") << "update t_list set nome = 'OUTRO' where id = 4" << true;
    QTest::newRow("delete, row deleted") << "delete from t_list where id = 4" << true;
}

// Between the first rows and a change of the current row, another user changed or deleted
// that row: the change is refused rather than made on another row, and the list is as it is now.
void tst_RowCache::changeRefusedOnRowChangedMeanwhile()
{
    QFETCH(QString, change);
    QFETCH(bool, remove);
    t.makeList();
    const QString sql = QStringLiteral("select id, nome from t_list order by id");
    Query q(nullptr, t.conn.get());
    q.setSql(sql);
    q.setFetchBatch(10);
    q.open();
    q.setRecNo(4);
    // Runs after the row was read and before it is changed, which is the gap the check has to
    // cover.
    t.db->exec(change);
    // The refusal comes from edit or deleteRecord itself, not later from applyUpdates, so nothing
    // enters the cache and the state stays Browse.
    if (remove)
        QVERIFY_THROWS_EXCEPTION(RowChangedError, q.deleteRecord());
    else
        QVERIFY_THROWS_EXCEPTION(RowChangedError, q.edit());
    QCOMPARE(q.state(), DataSetState::Browse);
    QVERIFY(!q.updatesPending());
    QCOMPARE(ItemTable::queryRows(q), t.plainRows(sql));
}

// An in-memory table sorts by current values (a posted change included); equal values keep
// their order and the current row stays the same row wherever it lands.
void tst_RowCache::sortKeepsCurrentRowAndTies()
{
    Query q;
    q.createDataSet({{QStringLiteral("NOME")}, {QStringLiteral("N"), FieldKind::Number}});
    // Ana appears twice, with N 2 and 4, to show how ties fall. Ágata must sort before Ana, though
    // by character code Á comes after Z.
    const QList<std::pair<QString, int>> rows{{"Pedro", 1}, {"Ana", 2}, {"Ágata", 3}, {"Ana", 4}, {"Zé", 5}};
    for (const auto &[name, n] : rows) {
        q.append();
        q.fieldByName("NOME")->setValue(name);
        q.fieldByName("N")->setValue(n);
        q.post();
    }
    // Record 5 turns from Zé into Bia. Sorted by the old value it would come last, after Pedro; by
    // the current one it stands before him.
    q.setRecNo(5);
    q.edit();
    q.fieldByName("NOME")->setValue(QStringLiteral("Bia"));
    q.post();
    q.setRecNo(3);
    const auto order = [&] {
        QList<int> out;
        for (int r = 0; r < q.loadedRowCount(); ++r)
            out << q.valueAt(r, 1).toInt();
        return out;
    };
    q.sortRows(0, Qt::AscendingOrder);
    QCOMPARE(order(), QList<int>({3, 2, 4, 5, 1}));
    QCOMPARE(q.fieldByName("N")->asInteger(), 3);
    q.sortRows(0, Qt::DescendingOrder);
    // Descending is not the ascending list reversed: the two Anas stay as 2, 4, where a plain
    // reversal would give 4, 2.
    QCOMPARE(order(), QList<int>({1, 5, 2, 4, 3}));
    QCOMPARE(q.fieldByName("N")->asInteger(), 3);
    // Ágata was made current as record 3, moved to the top and is now last; recNo counts from 1,
    // so it is 5.
    QCOMPARE(q.recNo(), 5);
}

// The class is declared in a .cpp file, so its moc output has to be included after it, or the
// program does not link.
QTEST_MAIN(tst_RowCache)
#include "tst_rowcache.moc"
