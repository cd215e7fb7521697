#include "itemtable.h"

#include <QSignalSpy>
#include <QTest>

// Reading a dataset's rows: the statement run with its parameters, the values as read, the
// bounded first screen, the rest as it is when read, and what other statements and transactions
// on the connection do to a result still being read.
class tst_ResultReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ItemTable::setLocale(); }
    void init() { t.setUp(); }
    void cleanup() { t.tearDown(); }

    void parametersByName();
    void valuesKeptAsRead_data();
    void valuesKeptAsRead();
    void firstScreenWithoutReadingRest();
    void otherStatementReadsPendingRest();
    void firstRowsThenRestAsPlainRead_data();
    void firstRowsThenRestAsPlainRead();
    void restIsReadAsItIsNow_data();
    void restIsReadAsItIsNow();

private:
    ItemTable t;
};

void tst_ResultReader::parametersByName()
{
    Query &q = *t.query;
    q.setSql({"select id from t_item", "where id = decode(:ID, 0, id, :ID) or nome = :NOME",
              "order by id"});
    QCOMPARE(q.params().size(), 2);
    q.paramByName("id").setAsNumber(2);
    q.paramByName("NOME").setAsString(QString());
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.field(0)->asInteger(), 2);
    // Changing the statement closes the query and keeps the values of names that stay.
    q.setSql(q.sql() + QStringList{"/* Clausula ORDER BY */"});
    QVERIFY(!q.isActive());
    QCOMPARE(q.paramByName("ID").value.toInt(), 2);
    q.paramByName("ID").setAsNumber(QStringLiteral("abc"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
    QVERIFY(!q.isActive());
}

void tst_ResultReader::valuesKeptAsRead_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    // Taken straight from the server's text, not through the driver's QVariant.
    QTest::addColumn<bool>("fromText");
    QTest::newRow("latin-1 text") << "'AÇÃO São José'" << QVariant(QStringLiteral("AÇÃO São José")) << true;
    QTest::newRow("wider text") << "'€ 10 — ok 東'" << QVariant(QStringLiteral("€ 10 — ok 東")) << true;
    QTest::newRow("long text") << "repeat('Á', 300)::text" << QVariant(QString(300, u'Á')) << true;
    QTest::newRow("empty text is null") << "''::varchar" << QVariant() << true;
    QTest::newRow("null") << "null::numeric" << QVariant() << false;
    QTest::newRow("whole number") << "42::numeric" << QVariant(42.0) << true;
    QTest::newRow("beyond 32 bits") << "-1234567890123::numeric" << QVariant(-1234567890123.0) << true;
    QTest::newRow("fraction") << "-0.125::numeric" << QVariant(-0.125) << true;
    QTest::newRow("date") << "'2024-02-29'::pg_catalog.date" << QVariant(QDate(2024, 2, 29)) << false;
    QTest::newRow("date-time")
        << "timestamp '2024-03-10 23:30:15.250'"
        << QVariant(QDateTime(QDate(2024, 3, 10), QTime(23, 30, 15, 250))) << false;
    QTest::newRow("bytes") << "'\\x00ff10'::bytea" << QVariant(QByteArray("\x00\xff\x10", 3)) << false;
    QTest::newRow("ascii text") << "'FAZENDA BOA VISTA'" << QVariant(QStringLiteral("FAZENDA BOA VISTA")) << true;
    QTest::newRow("padded text") << "'AB'::char(4)" << QVariant(QStringLiteral("AB  ")) << true;
    QTest::newRow("integer") << "7::integer" << QVariant(7.0) << true;
    QTest::newRow("bigint past exact doubles") << "9007199254740993::bigint" << QVariant(9007199254740992.0) << true;
    QTest::newRow("tiny double") << "1e-300::float8" << QVariant(1e-300) << true;
    QTest::newRow("infinity") << "'Infinity'::float8" << QVariant(qInf()) << true;
    QTest::newRow("minus infinity") << "'-Infinity'::numeric" << QVariant(-qInf()) << true;
    QTest::newRow("boolean") << "true" << QVariant(1.0) << false;
}

// Rows are kept packed: every kind of value must come back as read, after an edit of another
// field of the row, once that edit is committed, and once it is cancelled.
void tst_ResultReader::valuesKeptAsRead()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    QFETCH(bool, fromText);
    Query q(nullptr, t.conn.get());
    q.setSql(QStringLiteral("select %1 v, 1 k union all select null, 2").arg(expression));
    const quint64 before = ResultReader::valuesReadFromText();
    q.open();
    // The key of both rows always; the value where the server's text gives the driver's value.
    QCOMPARE(ResultReader::valuesReadFromText() - before, quint64(fromText ? 3 : 2));
    const auto check = [&](const char *when) {
        const QVariant v = q.valueAt(0, 0);
        QVERIFY2(v == expected, qPrintable(QStringLiteral("%1: %2").arg(when, v.toString())));
        QCOMPARE(v.metaType(), expected.metaType());
        QCOMPARE(q.oldValueAt(0, 0), expected);
        QCOMPARE(q.valueAt(1, 0), QVariant());
        QCOMPARE(q.valueAt(0, 1), q.oldValueAt(0, 1));
    };
    check("read");
    q.edit();
    q.field(1)->setValue(5);
    q.post();
    QCOMPARE(q.valueAt(0, 1), QVariant(5.0));
    QCOMPARE(q.oldValueAt(0, 1), QVariant(1.0));
    q.cancelUpdates();
    QCOMPARE(q.valueAt(0, 1), QVariant(1.0));
    check("cancelled");
    q.edit();
    q.field(1)->setValue(5);
    q.post();
    q.commitUpdates();
    QCOMPARE(q.oldValueAt(0, 1), QVariant(5.0));
    check("committed");
    QCOMPARE(q.valueAt(0, 2), QVariant()); // no such field
}

void tst_ResultReader::firstScreenWithoutReadingRest()
{
    t.db->exec(QStringLiteral("create table t_big as select g as id, 'nome ' || g as nome "
                              "from generate_series(1, 20000) g"));
    t.db->exec(QStringLiteral("grant select on t_big to \"KOVAL\""));
    Query q(nullptr, t.conn.get());
    q.setSql(QStringLiteral("select id, nome from t_big order by id"));
    q.setFetchBatch(50);
    QSignalSpy fetched(&q, &Query::rowsFetched);
    q.open();
    QCOMPARE(q.loadedRowCount(), 50);
    QVERIFY(!q.fetchedAll());
    QCOMPARE(fetched.size(), 1);
    q.setRecNo(120);
    QCOMPARE(q.field(0)->asInteger(), 120);
    QVERIFY(q.loadedRowCount() < 20000);
    q.last();
    QCOMPARE(q.field(0)->asInteger(), 20000);
    QVERIFY(q.fetchedAll());
}

void tst_ResultReader::otherStatementReadsPendingRest()
{
    t.db->exec(QStringLiteral("create table t_big as select g as id from generate_series(1, 5000) g"));
    t.db->exec(QStringLiteral("grant all on t_big to \"KOVAL\""));
    // A DISTINCT list is read from the statement's own result from the start.
    Query q(nullptr, t.conn.get());
    q.setSql(QStringLiteral("select distinct id from t_big order by id"));
    q.setFetchBatch(10);
    q.open();
    QCOMPARE(q.loadedRowCount(), 10);
    // The driver would drop the rest of the pending result here.
    QCOMPARE(t.conn->scalar(QStringLiteral("select count(*) from t_item")).toInt(), 3);
    QVERIFY(q.fetchedAll());
    QCOMPARE(q.recordCount(), 5000);
    q.last();
    QCOMPARE(q.field(0)->asInteger(), 5000);

    // A transaction start does the same for another open query.
    Query q2(nullptr, t.conn.get());
    q2.setSql(QStringLiteral("select distinct id from t_big order by id"));
    q2.setFetchBatch(10);
    q2.open();
    t.conn->startTransaction();
    t.conn->rollback();
    QCOMPARE(q2.recordCount(), 5000);

    // A first screen from a bounded read has no result left on the connection: other
    // statements leave its rest unread, and a transaction start reads it, so that it never
    // comes from inside a transaction that may be rolled back.
    Query first(nullptr, t.conn.get());
    first.setSql(QStringLiteral("select id from t_big order by id"));
    first.setFetchBatch(10);
    first.open();
    QCOMPARE(t.conn->scalar(QStringLiteral("select count(*) from t_item")).toInt(), 3);
    QCOMPARE(first.loadedRowCount(), 10);
    QVERIFY(!first.fetchedAll());
    t.conn->startTransaction();
    QVERIFY(first.fetchedAll());
    t.conn->execute(QStringLiteral("delete from t_big where id > 10"));
    t.conn->rollback();
    QCOMPARE(first.recordCount(), 5000);
    first.last();
    QCOMPARE(first.field(0)->asInteger(), 5000);
}

void tst_ResultReader::firstRowsThenRestAsPlainRead_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("batch");
    QTest::newRow("ordered by the key") << "select id, nome from t_list order by id desc" << 10;
    QTest::newRow("order with ties and the key") << "select id, nome from t_list order by nome, id" << 10;
    QTest::newRow("outer select sorts the inner list")
        << "SELECT * FROM(\nselect id, nome \"Nome\", valor from t_list order by id\n)\n"
           "/* Clausula ORDER BY */\nORDER BY \"Nome\" DESC, id"
        << 10;
    QTest::newRow("outer select filters the inner list")
        << "SELECT * FROM(\nselect id, nome \"Nome\", valor from t_list order by nome, id\n)\n"
           "/* Clausula WHERE */\nWHERE valor > 95"
        << 4;
    QTest::newRow("a batch is everything") << "select id from t_list order by id" << 35;
    QTest::newRow("one row more than a batch") << "select id from t_list order by id" << 34;
    QTest::newRow("no rows") << "select id from t_list where id < 0 order by id" << 10;
    QTest::newRow("no order") << "select id from t_list where valor > 100" << 10;
    QTest::newRow("locking") << "select id from t_list order by id for update" << 10;
    QTest::newRow("union") << "select id from t_list union all select id from t_list order by 1" << 10;
    QTest::newRow("grouped inside the outer select")
        << "SELECT * FROM (select nome, count(*) n from t_list group by nome order by nome) X" << 3;
}

// Read by navigation, the rows are those of a plain read of the same statement, in its order.
void tst_ResultReader::firstRowsThenRestAsPlainRead()
{
    QFETCH(QString, sql);
    QFETCH(int, batch);
    t.makeList();
    const QList<QStringList> expected = t.plainRows(sql);
    Query q(nullptr, t.conn.get());
    q.setSql(sql);
    q.setFetchBatch(batch);
    q.open();
    QCOMPARE(q.loadedRowCount(), qMin(batch, int(expected.size())));
    QCOMPARE(q.fetchedAll(), batch >= expected.size());
    QCOMPARE(ItemTable::queryRows(q), expected);
    QCOMPARE(q.recordCount(), expected.size());
    QVERIFY(q.fetchedAll());
}

void tst_ResultReader::restIsReadAsItIsNow_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("currentId"); // the current row when the rest is read
    QTest::addColumn<int>("idAfter");   // and after
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("scrolled"); // AfterScroll: the current row shows other values or moved
    QTest::addColumn<bool>("refused");  // and its handler throws
    QTest::addColumn<bool>("asOpened"); // the statement read at once: the rest as it was then
    const QString ordered = QStringLiteral("select id, nome from t_list order by id");
    QTest::newRow("nothing changed") << ordered << "" << 3 << 3 << false << false << false << false;
    QTest::newRow("a shown row changed")
        << ordered << "update t_list set nome = 'MUDOU' where id = 2" << 3 << 3 << true << false
        << false << false;
    QTest::newRow("the current row changed")
        << ordered << "update t_list set nome = 'MUDOU' where id = 3" << 3 << 3 << true << true
        << false << false;
    QTest::newRow("the current row changed, its handler throws")
        << ordered << "update t_list set nome = 'MUDOU' where id = 3" << 3 << 3 << true << true
        << true << false;
    QTest::newRow("a row inserted among those shown")
        << ordered << "insert into t_list values (-1, 'NOVO', 0)" << 3 << 3 << true << true << false
        << false;
    QTest::newRow("a shown row deleted")
        << ordered << "delete from t_list where id = 1" << 3 << 3 << true << true << false << false;
    QTest::newRow("the current row deleted keeps its place")
        << ordered << "delete from t_list where id = 3" << 3 << 4 << true << true << false << false;
    QTest::newRow("a row after those shown changed")
        << ordered << "update t_list set nome = 'MUDOU' where id = 30" << 3 << 3 << false << false
        << false << false;
    QTest::newRow("no order: read as opened") << "select id, nome from t_list"
                                              << "update t_list set nome = 'MUDOU' where id = 30"
                                              << 3 << 3 << false << false << false << true;
    QTest::newRow("distinct: read as opened") << "select distinct id, nome from t_list order by id"
                                              << "update t_list set nome = 'MUDOU' where id = 3"
                                              << 3 << 3 << false << false << false << true;
}

// Another user changes the list between its first rows and the rest: the rest is read as the
// list is then, with no row twice, none lost, and the current row kept by its values. What
// hangs on the current row hears of it once, and only when that row shows other values or
// stands elsewhere.
void tst_ResultReader::restIsReadAsItIsNow()
{
    QFETCH(QString, sql);
    QFETCH(QString, change);
    QFETCH(int, currentId);
    QFETCH(int, idAfter);
    QFETCH(bool, reset);
    QFETCH(bool, scrolled);
    QFETCH(bool, refused);
    QFETCH(bool, asOpened);
    t.makeList();
    const QList<QStringList> before = t.plainRows(sql);
    Query q(nullptr, t.conn.get());
    q.setSql(sql);
    q.setFetchBatch(10);
    q.open();
    QVERIFY(q.locate(QStringLiteral("ID"), currentId));
    if (!change.isEmpty())
        t.db->exec(change); // another session, committed at once
    QSignalSpy resets(&q, &Query::rowsReset);
    QStringList seen; // the current row as the handler finds it
    q.AfterScroll = [&](Query *dataset) {
        seen << QStringLiteral("%1 %2 %3")
                    .arg(dataset->recNo())
                    .arg(dataset->field(0)->asString(), dataset->field(1)->asString());
        if (refused)
            throw DatabaseError(QStringLiteral("recusado"));
    };
    if (refused)
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.recordCount());
    const int count = q.recordCount();
    q.AfterScroll = {};
    QCOMPARE(resets.size(), reset ? 1 : 0);
    QCOMPARE(q.field(0)->asInteger(), idAfter);
    const int current = q.recNo();
    const QStringList now{QStringLiteral("%1 %2 %3")
                              .arg(current)
                              .arg(q.field(0)->asString(), q.field(1)->asString())};
    QCOMPARE(seen, scrolled ? now : QStringList());
    const QList<QStringList> expected = asOpened ? before : t.plainRows(sql);
    QCOMPARE(count, expected.size());
    QCOMPARE(ItemTable::queryRows(q), expected);
    q.setRecNo(current);
    QCOMPARE(q.field(0)->asInteger(), idAfter);
}

QTEST_MAIN(tst_ResultReader)
#include "tst_resultreader.moc"
