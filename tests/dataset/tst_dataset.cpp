#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/updatesql.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

class tst_Dataset : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void fieldsFromResult();
    void editPostApplyCommit();
    void insertDeleteApply();
    void failedApplyKeepsChange_data();
    void failedApplyKeepsChange();
    void cancelBringsOldValues();
    void cancelUpdatesRestoresRows();
    void eventOrder_data();
    void eventOrder();
    void beforeEventThrowKeepsState_data();
    void beforeEventThrowKeepsState();
    void wrongKindLeavesRow();
    void maskedFieldStoresWhatMaskSays();
    void dateTimeRoundTrip();
    void valuesKeptAsRead_data();
    void valuesKeptAsRead();
    void parametersByName();
    void commentStatementsNeverSent();
    void firstScreenWithoutReadingRest();
    void otherStatementReadsPendingRest();
    void locateAndNavigate();
    void firstRowsThenRestAsPlainRead_data();
    void firstRowsThenRestAsPlainRead();
    void restIsReadAsItIsNow_data();
    void restIsReadAsItIsNow();
    void changeOnFirstRowsSurvivesRest();
    void changeRefusedOnRowChangedMeanwhile_data();
    void changeRefusedOnRowChangedMeanwhile();

private:
    Query *makeQuery();
    void makeList();
    QList<QStringList> plainRows(const QString &sql);
    static QList<QStringList> queryRows(Query &q);
    QVariant dbValue(const QString &sql) { return m_db->exec(sql); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Database> m_conn;
    std::unique_ptr<Query> m_query;
    std::unique_ptr<UpdateSql> m_upd;
};

void tst_Dataset::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_Dataset::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->exec(QStringLiteral(
        "create table t_item (id numeric(10) primary key, nome varchar(40) not null, "
        "valor numeric(12,2) check (valor >= 0), cep varchar(9), criado timestamp, dia date, "
        "nota text, foto bytea)"));
    m_db->exec(QStringLiteral(
        "insert into t_item values (1, 'PRIMEIRO', 10.5, '01310-100', '2024-01-02 03:04:05', "
        "'2024-01-02', 'linha 1', null), (2, 'SEGUNDO', 20, null, null, null, null, null), "
        "(3, 'TERCEIRO', 30, null, null, null, null, null)"));
    m_db->exec(QStringLiteral("grant all on t_item to \"KOVAL\""));
    m_db->connect(QStringLiteral("host"), QStringLiteral("KOVAL"));
    m_conn = std::make_unique<Database>();
    m_conn->attach(QStringLiteral("host"));
    makeQuery();
}

void tst_Dataset::cleanup()
{
    m_query.reset();
    m_upd.reset();
    m_conn.reset();
    m_db.reset();
}

Query *tst_Dataset::makeQuery()
{
    m_upd = std::make_unique<UpdateSql>();
    m_upd->setInsertSql({"insert into t_item (id, nome, valor, cep, criado, dia, nota, foto)",
                         "values (:ID, :\"Nome Item\", :VALOR, :CEP, :CRIADO, :DIA, :NOTA, :FOTO)"});
    m_upd->setModifySql({"update t_item set id = :ID, nome = :\"Nome Item\", valor = :valor,",
                         "cep = :CEP, criado = :CRIADO, dia = :DIA, nota = :NOTA, foto = :FOTO",
                         "where id = :OLD_ID"});
    m_upd->setDeleteSql({"delete from t_item where id = :OLD_ID"});
    m_query = std::make_unique<Query>(nullptr, m_conn.get());
    m_query->setObjectName(QStringLiteral("MainTable"));
    m_query->setSql({"select id, nome \"Nome Item\", valor, cep, criado, dia, nota, foto",
                     "from t_item order by id"});
    m_query->setUpdateObject(m_upd.get());
    return m_query.get();
}

void tst_Dataset::fieldsFromResult()
{
    Query &q = *m_query;
    q.open();
    QCOMPARE(q.fieldCount(), 8);
    const QList<std::pair<QString, FieldKind>> expected = {
        {"ID", FieldKind::Number},        {"Nome Item", FieldKind::Text},
        {"VALOR", FieldKind::Number},     {"CEP", FieldKind::Text},
        {"CRIADO", FieldKind::DateTime},  {"DIA", FieldKind::Date},
        {"NOTA", FieldKind::LongText},    {"FOTO", FieldKind::Blob}};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(q.field(i)->fieldName(), expected[i].first);
        QCOMPARE(q.field(i)->kind(), expected[i].second);
    }
    QCOMPARE(q.fieldByName(QStringLiteral("nome item")), q.field(1));
    QCOMPARE(q.field(0)->originName(), QStringLiteral("id"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldByName(QStringLiteral("NOPE")));
    QCOMPARE(q.field(0)->value().metaType().id(), QMetaType::Double);
    QCOMPARE(q.fieldByName("VALOR")->asFloat(), 10.5);
    q.fieldByName("VALOR")->setDisplayFormat(QStringLiteral("##,###,##0.00"));
    QCOMPARE(q.fieldByName("VALOR")->displayText(), QStringLiteral("10,50"));
    QCOMPARE(q.fieldByName("DIA")->displayText(), QStringLiteral("02/01/2024"));
    QCOMPARE(q.fieldByName("CRIADO")->displayText(), QStringLiteral("02/01/2024 03:04:05"));
    QCOMPARE(q.recordCount(), 3);
    QVERIFY(!q.isEmpty());
}

void tst_Dataset::editPostApplyCommit()
{
    Query &q = *m_query;
    q.open();
    q.next();
    q.edit();
    q.fieldByName("Nome Item")->setValue(QStringLiteral("ALTERADO"));
    q.fieldByName("VALOR")->setAsString(QStringLiteral("1.234,56"));
    QCOMPARE(q.fieldByName("Nome Item")->oldValue().toString(), QStringLiteral("SEGUNDO"));
    q.post();
    QCOMPARE(q.state(), DataSetState::Browse);
    QVERIFY(q.updatesPending());
    QCOMPARE(q.updateStatus(), UpdateStatus::Modified);
    QCOMPARE(dbValue("select nome from t_item where id = 2").toString(), QStringLiteral("SEGUNDO"));

    {
        TransactionScope tx(*m_conn);
        q.applyUpdates();
        tx.commit();
    }
    q.commitUpdates();
    QVERIFY(!q.updatesPending());
    QCOMPARE(q.fieldByName("Nome Item")->oldValue().toString(), QStringLiteral("ALTERADO"));
    QCOMPARE(dbValue("select nome from t_item where id = 2").toString(), QStringLiteral("ALTERADO"));
    QCOMPARE(dbValue("select valor from t_item where id = 2").toDouble(), 1234.56);
    QCOMPARE(dbValue("select count(*) from t_item").toInt(), 3);
}

void tst_Dataset::insertDeleteApply()
{
    Query &q = *m_query;
    q.open();
    q.append();
    QCOMPARE(q.state(), DataSetState::Insert);
    q.fieldByName("ID")->setValue(4);
    q.fieldByName("Nome Item")->setValue(QStringLiteral("QUARTO"));
    q.fieldByName("FOTO")->setValue(QByteArray("\x89PNG\0\1", 6));
    q.fieldByName("NOTA")->setValue(QStringLiteral("duas\nlinhas"));
    q.post();
    QCOMPARE(q.recordCount(), 4);
    QCOMPARE(q.updateStatus(), UpdateStatus::Inserted);
    q.first();
    q.deleteRecord();
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.fieldByName("ID")->asInteger(), 2);

    m_conn->startTransaction();
    q.applyUpdates();
    m_conn->commit();
    q.commitUpdates();
    QCOMPARE(dbValue("select string_agg(id::text, ',' order by id) from t_item").toString(),
             QStringLiteral("2,3,4"));
    QCOMPARE(dbValue("select foto from t_item where id = 4").toByteArray(), QByteArray("\x89PNG\0\1", 6));
    QCOMPARE(dbValue("select nota from t_item where id = 4").toString(), QStringLiteral("duas\nlinhas"));
    QVERIFY(dbValue("select valor is null from t_item where id = 4").toBool());
}

void tst_Dataset::failedApplyKeepsChange_data()
{
    QTest::addColumn<QString>("outsideChange");
    QTest::addColumn<double>("valor");

    QTest::newRow("check constraint") << QString() << -1.0;
    QTest::newRow("row removed by another session") << "delete from t_item where id = 2" << 5.0;
    QTest::newRow("key changed by another session") << "update t_item set id = 20 where id = 2" << 5.0;
}

void tst_Dataset::failedApplyKeepsChange()
{
    QFETCH(QString, outsideChange);
    QFETCH(double, valor);
    Query &q = *m_query;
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
        dbValue(outsideChange);
    const QVariant before = dbValue("select string_agg(nome || valor, ',' order by id) from t_item");

    {
        TransactionScope tx(*m_conn);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.applyUpdates());
    }
    QVERIFY(!m_conn->inTransaction());
    QVERIFY(q.updatesPending());
    QCOMPARE(q.fieldByName("VALOR")->asFloat(), valor);
    QCOMPARE(q.updateStatus(), UpdateStatus::Modified);
    QCOMPARE(dbValue("select string_agg(nome || valor, ',' order by id) from t_item"), before);
}

void tst_Dataset::cancelBringsOldValues()
{
    Query &q = *m_query;
    q.open();
    q.edit();
    q.fieldByName("Nome Item")->setValue(QStringLiteral("X"));
    q.fieldByName("VALOR")->setValue(99);
    QVERIFY(q.isModified());
    q.cancel();
    QCOMPARE(q.state(), DataSetState::Browse);
    QCOMPARE(q.fieldByName("Nome Item")->asString(), QStringLiteral("PRIMEIRO"));
    QCOMPARE(q.fieldByName("VALOR")->asFloat(), 10.5);
    QVERIFY(!q.updatesPending());

    q.insert();
    QCOMPARE(q.recordCount(), 4);
    q.cancel();
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.fieldByName("ID")->asInteger(), 1);
}

void tst_Dataset::cancelUpdatesRestoresRows()
{
    Query &q = *m_query;
    q.open();
    q.edit();
    q.fieldByName("Nome Item")->setValue(QStringLiteral("X"));
    q.post();
    q.next();
    q.deleteRecord();
    q.append();
    q.fieldByName("ID")->setValue(9);
    q.post();
    QCOMPARE(q.recordCount(), 3);
    q.cancelUpdates();
    QVERIFY(!q.updatesPending());
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.fieldByName("Nome Item")->asString();
    QCOMPARE(names, QStringList({"PRIMEIRO", "SEGUNDO", "TERCEIRO"}));
}

void tst_Dataset::eventOrder_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("open") << "open" << QStringList{"BeforeOpen", "AfterOpen", "AfterScroll"};
    QTest::newRow("next") << "next" << QStringList{"BeforeScroll", "AfterScroll"};
    QTest::newRow("insert") << "insert"
                            << QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord",
                                           "AfterInsert", "AfterScroll"};
    QTest::newRow("edit") << "edit" << QStringList{"BeforeEdit", "AfterEdit"};
    QTest::newRow("post") << "post" << QStringList{"BeforePost", "AfterPost"};
    QTest::newRow("cancel edit") << "cancel edit" << QStringList{"BeforeCancel", "AfterCancel"};
    QTest::newRow("cancel insert") << "cancel insert"
                                   << QStringList{"BeforeCancel", "BeforeScroll", "AfterCancel",
                                                  "AfterScroll"};
    QTest::newRow("delete") << "delete"
                            << QStringList{"BeforeDelete", "BeforeScroll", "AfterDelete",
                                           "AfterScroll"};
    QTest::newRow("next while editing posts first")
        << "next editing" << QStringList{"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"};
    QTest::newRow("close") << "close" << QStringList{"BeforeClose", "AfterClose"};
}

void tst_Dataset::eventOrder()
{
    QFETCH(QString, action);
    QFETCH(QStringList, events);
    Query &q = *m_query;
    QStringList seen;
    const auto log = [&seen](const char *name) { return [&seen, name](Query *) { seen << name; }; };
    q.BeforeOpen = log("BeforeOpen");
    q.AfterOpen = log("AfterOpen");
    q.BeforeClose = log("BeforeClose");
    q.AfterClose = log("AfterClose");
    q.BeforeInsert = log("BeforeInsert");
    q.AfterInsert = log("AfterInsert");
    q.OnNewRecord = log("OnNewRecord");
    q.BeforeEdit = log("BeforeEdit");
    q.AfterEdit = log("AfterEdit");
    q.BeforePost = log("BeforePost");
    q.AfterPost = log("AfterPost");
    q.BeforeCancel = log("BeforeCancel");
    q.AfterCancel = log("AfterCancel");
    q.BeforeDelete = log("BeforeDelete");
    q.AfterDelete = log("AfterDelete");
    q.BeforeScroll = log("BeforeScroll");
    q.AfterScroll = log("AfterScroll");

    if (action != u"open")
        q.open();
    if (action == u"post" || action == u"cancel edit" || action == u"next editing") {
        q.edit();
        q.fieldByName("VALOR")->setValue(1);
    }
    if (action == u"cancel insert")
        q.insert();
    seen.clear();
    if (action == u"open")
        q.open();
    else if (action == u"next" || action == u"next editing")
        q.next();
    else if (action == u"insert")
        q.insert();
    else if (action == u"edit")
        q.edit();
    else if (action == u"post")
        q.post();
    else if (action.startsWith(u"cancel"))
        q.cancel();
    else if (action == u"delete")
        q.deleteRecord();
    else if (action == u"close")
        q.close();
    QCOMPARE(seen, events);
}

void tst_Dataset::beforeEventThrowKeepsState_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("state");
    QTest::newRow("BeforePost keeps the row in edit") << "BeforePost" << int(DataSetState::Edit);
    QTest::newRow("BeforeEdit stays in browse") << "BeforeEdit" << int(DataSetState::Browse);
    QTest::newRow("BeforeInsert stays in browse") << "BeforeInsert" << int(DataSetState::Browse);
    QTest::newRow("BeforeDelete keeps the row") << "BeforeDelete" << int(DataSetState::Browse);
    QTest::newRow("BeforeCancel keeps the edit") << "BeforeCancel" << int(DataSetState::Edit);
}

void tst_Dataset::beforeEventThrowKeepsState()
{
    QFETCH(QString, event);
    QFETCH(int, state);
    Query &q = *m_query;
    q.open();
    const auto refuse = [](Query *) { throw DatabaseError(QStringLiteral("recusado")); };
    if (event == u"BeforePost" || event == u"BeforeCancel") {
        q.edit();
        q.fieldByName("VALOR")->setValue(77);
    }
    if (event == u"BeforePost") {
        q.BeforePost = refuse;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.post());
    } else if (event == u"BeforeEdit") {
        q.BeforeEdit = refuse;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.edit());
    } else if (event == u"BeforeInsert") {
        q.BeforeInsert = refuse;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.insert());
    } else if (event == u"BeforeDelete") {
        q.BeforeDelete = refuse;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.deleteRecord());
    } else if (event == u"BeforeCancel") {
        q.BeforeCancel = refuse;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.cancel());
    }
    QCOMPARE(int(q.state()), state);
    QCOMPARE(q.recordCount(), 3);
    QVERIFY(!q.updatesPending());
    if (q.isEditing())
        QCOMPARE(q.fieldByName("VALOR")->asFloat(), 77.0);
}

void tst_Dataset::wrongKindLeavesRow()
{
    Query &q = *m_query;
    q.open();
    q.edit();
    try {
        q.fieldByName("VALOR")->setValue(QStringLiteral("abc"));
        QFAIL("letters were accepted for a number");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(u"\"abc\"") && e.message().contains(u"VALOR"),
                 qPrintable(e.message()));
    }
    QCOMPARE(q.fieldByName("VALOR")->asFloat(), 10.5);
    QVERIFY(!q.isModified());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldByName("DIA")->setValue(QStringLiteral("31/02/2024")));
    QVERIFY(!q.isModified());
    q.cancel();
    // Outside edit state nothing can be set.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldByName("VALOR")->setValue(1));
    q.edit();
    q.fieldByName("ID")->setReadOnly(true);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldByName("ID")->setValue(8));
}

void tst_Dataset::maskedFieldStoresWhatMaskSays()
{
    Query &q = *m_query;
    q.AfterOpen = [](Query *d) { d->fieldByName("CEP")->setEditMask(QStringLiteral("00000\\-000;0;_")); };
    q.open();
    Field *cep = q.fieldByName("CEP");
    QCOMPARE(cep->editText(), QStringLiteral("01310-100")); // stored with the dash, still shown right
    q.next();
    q.edit();
    cep->setEditText(QStringLiteral("04567-890"));
    QCOMPARE(cep->asString(), QStringLiteral("04567890"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, cep->setEditText(QStringLiteral("0456 -890")));
    QCOMPARE(cep->asString(), QStringLiteral("04567890"));
    cep->setEditText(QStringLiteral("     -   "));
    QVERIFY(cep->isNull());
}

void tst_Dataset::dateTimeRoundTrip()
{
    Query &q = *m_query;
    q.open();
    const QDateTime when(QDate(2024, 3, 10), QTime(23, 30, 15));
    q.append();
    q.fieldByName("ID")->setValue(7);
    q.fieldByName("Nome Item")->setValue(QStringLiteral("DATA"));
    q.fieldByName("CRIADO")->setValue(when);
    q.fieldByName("DIA")->setAsString(QStringLiteral("29/02/2024"));
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    QCOMPARE(dbValue("select to_char(criado, 'YYYY-MM-DD HH24:MI:SS') from t_item where id = 7").toString(),
             QStringLiteral("2024-03-10 23:30:15"));
    q.close();
    q.open();
    QVERIFY(q.locate(QStringLiteral("ID"), 7));
    QCOMPARE(q.fieldByName("CRIADO")->asDateTime(), when);
    QCOMPARE(q.fieldByName("DIA")->value().toDate(), QDate(2024, 2, 29));
}

void tst_Dataset::valuesKeptAsRead_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("latin-1 text") << "'AÇÃO São José'" << QVariant(QStringLiteral("AÇÃO São José"));
    QTest::newRow("wider text") << "'€ 10 — ok 東'" << QVariant(QStringLiteral("€ 10 — ok 東"));
    QTest::newRow("long text") << "repeat('Á', 300)::text" << QVariant(QString(300, u'Á'));
    QTest::newRow("empty text is null") << "''::varchar" << QVariant();
    QTest::newRow("null") << "null::numeric" << QVariant();
    QTest::newRow("whole number") << "42::numeric" << QVariant(42.0);
    QTest::newRow("beyond 32 bits") << "-1234567890123::numeric" << QVariant(-1234567890123.0);
    QTest::newRow("fraction") << "-0.125::numeric" << QVariant(-0.125);
    QTest::newRow("date") << "'2024-02-29'::pg_catalog.date" << QVariant(QDate(2024, 2, 29));
    QTest::newRow("date-time")
        << "timestamp '2024-03-10 23:30:15.250'"
        << QVariant(QDateTime(QDate(2024, 3, 10), QTime(23, 30, 15, 250)));
    QTest::newRow("bytes") << "'\\x00ff10'::bytea" << QVariant(QByteArray("\x00\xff\x10", 3));
    // Read from the server's text where the driver would give the same value.
    QTest::newRow("ascii text") << "'FAZENDA BOA VISTA'" << QVariant(QStringLiteral("FAZENDA BOA VISTA"));
    QTest::newRow("padded text") << "'AB'::char(4)" << QVariant(QStringLiteral("AB  "));
    QTest::newRow("integer") << "7::integer" << QVariant(7.0);
    QTest::newRow("bigint past exact doubles") << "9007199254740993::bigint" << QVariant(9007199254740992.0);
    QTest::newRow("tiny double") << "1e-300::float8" << QVariant(1e-300);
    QTest::newRow("infinity") << "'Infinity'::float8" << QVariant(qInf());
    QTest::newRow("minus infinity") << "'-Infinity'::numeric" << QVariant(-qInf());
    QTest::newRow("boolean") << "true" << QVariant(1.0);
}

// Rows are kept packed: every kind of value must come back as read, after an edit of another
// field of the row, once that edit is committed, and once it is cancelled.
void tst_Dataset::valuesKeptAsRead()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    Query q(nullptr, m_conn.get());
    q.setSql(QStringLiteral("select %1 v, 1 k union all select null, 2").arg(expression));
    q.open();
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

void tst_Dataset::parametersByName()
{
    Query &q = *m_query;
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

void tst_Dataset::commentStatementsNeverSent()
{
    Query q(nullptr, m_conn.get());
    UpdateSql upd;
    upd.setInsertSql({"/* inserido para permitir inserir */"});
    upd.setModifySql({"/* inserido para permitir alterar */"});
    upd.setDeleteSql({"/* inserido para permitir excluir */"});
    q.setUpdateObject(&upd);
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

void tst_Dataset::firstScreenWithoutReadingRest()
{
    m_db->exec(QStringLiteral("create table t_big as select g as id, 'nome ' || g as nome "
                              "from generate_series(1, 20000) g"));
    m_db->exec(QStringLiteral("grant select on t_big to \"KOVAL\""));
    Query q(nullptr, m_conn.get());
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

void tst_Dataset::otherStatementReadsPendingRest()
{
    m_db->exec(QStringLiteral("create table t_big as select g as id from generate_series(1, 5000) g"));
    m_db->exec(QStringLiteral("grant all on t_big to \"KOVAL\""));
    // A DISTINCT list is read from the statement's own result from the start.
    Query q(nullptr, m_conn.get());
    q.setSql(QStringLiteral("select distinct id from t_big order by id"));
    q.setFetchBatch(10);
    q.open();
    QCOMPARE(q.loadedRowCount(), 10);
    // The driver would drop the rest of the pending result here.
    QCOMPARE(m_conn->scalar(QStringLiteral("select count(*) from t_item")).toInt(), 3);
    QVERIFY(q.fetchedAll());
    QCOMPARE(q.recordCount(), 5000);
    q.last();
    QCOMPARE(q.field(0)->asInteger(), 5000);

    // A transaction start does the same for another open query.
    Query q2(nullptr, m_conn.get());
    q2.setSql(QStringLiteral("select distinct id from t_big order by id"));
    q2.setFetchBatch(10);
    q2.open();
    m_conn->startTransaction();
    m_conn->rollback();
    QCOMPARE(q2.recordCount(), 5000);

    // A first screen from a bounded read has no result left on the connection: other
    // statements leave its rest unread, and a transaction start reads it, so that it never
    // comes from inside a transaction that may be rolled back.
    Query first(nullptr, m_conn.get());
    first.setSql(QStringLiteral("select id from t_big order by id"));
    first.setFetchBatch(10);
    first.open();
    QCOMPARE(m_conn->scalar(QStringLiteral("select count(*) from t_item")).toInt(), 3);
    QCOMPARE(first.loadedRowCount(), 10);
    QVERIFY(!first.fetchedAll());
    m_conn->startTransaction();
    QVERIFY(first.fetchedAll());
    m_conn->execute(QStringLiteral("delete from t_big where id > 10"));
    m_conn->rollback();
    QCOMPARE(first.recordCount(), 5000);
    first.last();
    QCOMPARE(first.field(0)->asInteger(), 5000);
}

void tst_Dataset::locateAndNavigate()
{
    Query &q = *m_query;
    q.open();
    QVERIFY(q.bof());
    q.prior();
    QVERIFY(q.bof());
    QVERIFY(q.locate(QStringLiteral("nome item"), QStringLiteral("terc"),
                     LocateOptions{true, true}));
    QCOMPARE(q.recNo(), 3);
    q.next();
    QVERIFY(q.eof());
    QCOMPARE(q.recNo(), 3);
    QVERIFY(q.locate(QStringLiteral("ID;Nome Item"), QVariantList{2, QStringLiteral("SEGUNDO")}));
    QCOMPARE(q.recNo(), 2);
    QVERIFY(!q.locate(QStringLiteral("ID"), 42));
    QCOMPARE(q.recNo(), 2);
    QCOMPARE(q.moveBy(5), 1);
    QVERIFY(q.eof());
}

// 35 rows whose names tie in sevens, so only the key makes the order total.
void tst_Dataset::makeList()
{
    m_db->exec(QStringLiteral("create table t_list as select g as id, 'N' || (g % 7) as nome, "
                              "g * 10 as valor from generate_series(1, 35) g"));
    m_db->exec(QStringLiteral("alter table t_list add primary key (id)"));
    m_db->exec(QStringLiteral("grant all on t_list to \"KOVAL\""));
}

QList<QStringList> tst_Dataset::plainRows(const QString &sql)
{
    QSqlQuery q = m_conn->run(sql);
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c).toString();
        rows << row;
    }
    return rows;
}

QList<QStringList> tst_Dataset::queryRows(Query &q)
{
    QList<QStringList> rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList row;
        for (Field *f : q.fields())
            row << f->value().toString();
        rows << row;
    }
    return rows;
}

void tst_Dataset::firstRowsThenRestAsPlainRead_data()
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
void tst_Dataset::firstRowsThenRestAsPlainRead()
{
    QFETCH(QString, sql);
    QFETCH(int, batch);
    makeList();
    const QList<QStringList> expected = plainRows(sql);
    Query q(nullptr, m_conn.get());
    q.setSql(sql);
    q.setFetchBatch(batch);
    q.open();
    QCOMPARE(q.loadedRowCount(), qMin(batch, int(expected.size())));
    QCOMPARE(q.fetchedAll(), batch >= expected.size());
    QCOMPARE(queryRows(q), expected);
    QCOMPARE(q.recordCount(), expected.size());
    QVERIFY(q.fetchedAll());
}

void tst_Dataset::restIsReadAsItIsNow_data()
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
void tst_Dataset::restIsReadAsItIsNow()
{
    QFETCH(QString, sql);
    QFETCH(QString, change);
    QFETCH(int, currentId);
    QFETCH(int, idAfter);
    QFETCH(bool, reset);
    QFETCH(bool, scrolled);
    QFETCH(bool, refused);
    QFETCH(bool, asOpened);
    makeList();
    const QList<QStringList> before = plainRows(sql);
    Query q(nullptr, m_conn.get());
    q.setSql(sql);
    q.setFetchBatch(10);
    q.open();
    QVERIFY(q.locate(QStringLiteral("ID"), currentId));
    if (!change.isEmpty())
        m_db->exec(change); // another session, committed at once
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
    const QList<QStringList> expected = asOpened ? before : plainRows(sql);
    QCOMPARE(count, expected.size());
    QCOMPARE(queryRows(q), expected);
    q.setRecNo(current);
    QCOMPARE(q.field(0)->asInteger(), idAfter);
}

// A change made on one of the first rows reads the rest first; the change is kept in the cache
// through the rest of the read and is applied as usual.
void tst_Dataset::changeOnFirstRowsSurvivesRest()
{
    makeList();
    UpdateSql upd;
    upd.setModifySql({"update t_list set nome = :NOME where id = :OLD_ID"});
    upd.setDeleteSql({"delete from t_list where id = :OLD_ID"});
    upd.setLockSql({"select id, nome from t_list where id = :OLD_ID for update"});
    Query q(nullptr, m_conn.get());
    q.setSql(QStringLiteral("select id, nome from t_list order by id"));
    q.setUpdateObject(&upd);
    q.setFetchBatch(10);
    q.open();
    q.setRecNo(2);
    q.edit();
    q.fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("EDITADO"));
    q.post();
    q.setRecNo(5);
    q.deleteRecord();
    QCOMPARE(q.recordCount(), 34);
    q.last();
    QCOMPARE(q.field(0)->asInteger(), 35);
    q.setRecNo(2);
    QCOMPARE(q.fieldByName(QStringLiteral("NOME"))->asString(), QStringLiteral("EDITADO"));
    QVERIFY(q.updatesPending());
    q.applyUpdates();
    q.commitUpdates();
    QCOMPARE(m_db->exec(QStringLiteral("select nome from t_list where id = 2")).toString(),
             QStringLiteral("EDITADO"));
    QCOMPARE(m_db->exec(QStringLiteral("select count(*) from t_list")).toInt(), 34);
    QCOMPARE(queryRows(q), plainRows(QStringLiteral("select id, nome from t_list order by id")));
}

void tst_Dataset::changeRefusedOnRowChangedMeanwhile_data()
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
void tst_Dataset::changeRefusedOnRowChangedMeanwhile()
{
    QFETCH(QString, change);
    QFETCH(bool, remove);
    makeList();
    const QString sql = QStringLiteral("select id, nome from t_list order by id");
    Query q(nullptr, m_conn.get());
    q.setSql(sql);
    q.setFetchBatch(10);
    q.open();
    q.setRecNo(4);
    m_db->exec(change);
    if (remove)
        QVERIFY_THROWS_EXCEPTION(RowChangedError, q.deleteRecord());
    else
        QVERIFY_THROWS_EXCEPTION(RowChangedError, q.edit());
    QCOMPARE(q.state(), DataSetState::Browse);
    QVERIFY(!q.updatesPending());
    QCOMPARE(queryRows(q), plainRows(sql));
}

QTEST_MAIN(tst_Dataset)
#include "tst_dataset.moc"
