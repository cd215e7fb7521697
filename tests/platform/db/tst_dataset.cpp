/*
 * Drives a query over three rows through the calls a form would make and checks the dataset's own
 * answers: field values, state, record position and the events sent. No scope is used, so the
 * checks look at the cached rows and not at the table. The fixture builds the query but leaves it
 * closed, which lets a test place its handlers before open(). After open() the cursor is on the
 * first row, PRIMEIRO with 10.5, and many of the expected values start from there.
 */
#include "itemtable.h"

#include <QSignalSpy>
#include <QTest>

// The dataset as forms and grids use it: its fields, states and events, editing and
// navigation.
class tst_Dataset : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ItemTable::setLocale(); }
    void init() { t.setUp(); }
    void cleanup() { t.tearDown(); }

    void fieldsFromResult();
    void cancelBringsOldValues();
    void eventOrder_data();
    void eventOrder();
    void beforeEventThrowKeepsState_data();
    void beforeEventThrowKeepsState();
    void wrongKindLeavesRow();
    void maskedFieldStoresWhatMaskSays();
    void locateAndNavigate();

private:
    ItemTable t;
};

// Follows the select list into fields: their order, names, kinds and the text they show for the
// first row.
void tst_Dataset::fieldsFromResult()
{
    Query &q = *t.query;
    q.open();
    QCOMPARE(q.fieldCount(), 8);
    // PostgreSQL reports unquoted column names in lower case, and the fields give them in upper
    // case. The quoted alias Nome Item keeps its own letters. The kinds follow the column types,
    // so text and varchar differ: LongText against Text.
    const QList<std::pair<QString, FieldKind>> expected = {
        {"ID", FieldKind::Number},        {"Nome Item", FieldKind::Text},
        {"VALOR", FieldKind::Number},     {"CEP", FieldKind::Text},
        {"CRIADO", FieldKind::DateTime},  {"DIA", FieldKind::Date},
        {"NOTA", FieldKind::LongText},    {"FOTO", FieldKind::Blob}};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(q.field(i)->fieldName(), expected[i].first);
        QCOMPARE(q.field(i)->kind(), expected[i].second);
    }
    // Compares pointers: the lookup ignores letter case and returns the very object that field(1)
    // does.
    QCOMPARE(q.fieldByName(QStringLiteral("nome item")), q.field(1));
    QCOMPARE(q.field(0)->originName(), QStringLiteral("id"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldByName(QStringLiteral("NOPE")));
    // Even a numeric(10) key without decimals is held as a double, so code that reads the variant
    // must not expect an integer type.
    QCOMPARE(q.field(0)->value().metaType().id(), QMetaType::Double);
    QCOMPARE(q.fieldByName("VALOR")->asFloat(), 10.5);
    // The picture is written with a comma for thousands and a point for decimals, whatever the
    // output uses: 10.5 comes out as 10,50.
    q.fieldByName("VALOR")->setDisplayFormat(QStringLiteral("##,###,##0.00"));
    QCOMPARE(q.fieldByName("VALOR")->displayText(), QStringLiteral("10,50"));
    QCOMPARE(q.fieldByName("DIA")->displayText(), QStringLiteral("02/01/2024"));
    QCOMPARE(q.fieldByName("CRIADO")->displayText(), QStringLiteral("02/01/2024 03:04:05"));
    QCOMPARE(q.recordCount(), 3);
    QVERIFY(!q.isEmpty());
}

void tst_Dataset::cancelBringsOldValues()
{
    Query &q = *t.query;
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

    // An inserted row counts at once, before any post: 3 becomes 4. Cancelling takes it out again
    // and returns the cursor to the row it came from, id 1.
    q.insert();
    QCOMPARE(q.recordCount(), 4);
    q.cancel();
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.fieldByName("ID")->asInteger(), 1);
}

// Each row names an action and the exact events it must send. Opening sends AfterScroll with no
// BeforeScroll, as there is no row to leave yet, and closing sends no scroll event.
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
    // Cancelling an insert removes the row under the cursor, so it scrolls; cancelling an edit
    // stays on its row and doesn't.
    QTest::newRow("cancel insert") << "cancel insert"
                                   << QStringList{"BeforeCancel", "BeforeScroll", "AfterCancel",
                                                  "AfterScroll"};
    QTest::newRow("delete") << "delete"
                            << QStringList{"BeforeDelete", "BeforeScroll", "AfterDelete",
                                           "AfterScroll"};
    // The post is complete, AfterPost included, before the move begins.
    QTest::newRow("next while editing posts first")
        << "next editing" << QStringList{"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"};
    QTest::newRow("close") << "close" << QStringList{"BeforeClose", "AfterClose"};
}

void tst_Dataset::eventOrder()
{
    QFETCH(QString, action);
    QFETCH(QStringList, events);
    Query &q = *t.query;
    QStringList seen;
    // Makes a handler that appends its event's name to the list. The inner lambda copies the name
    // pointer, because the outer parameter is gone once log() returns; seen is shared by reference
    // so that all handlers write to one list.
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

    // For the open action the query must still be closed at this point; the others need it open
    // first.
    if (action != u"open")
        q.open();
    // These actions need a row in edit state. Setting VALOR to 1 gives the post or cancel a real
    // change to deal with.
    if (action == u"post" || action == u"cancel edit" || action == u"next editing") {
        q.edit();
        q.fieldByName("VALOR")->setValue(1);
    }
    if (action == u"cancel insert")
        q.insert();
    // Drops the events of the preparation above, so the list holds what the action alone sends.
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
    // Comparing whole lists catches a missing, an extra and a misplaced event alike.
    QCOMPARE(seen, events);
}

// The state is the one expected after the refusal, which is also the state before the call: Edit
// for post and cancel, Browse for the others.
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
    Query &q = *t.query;
    q.open();
    const auto refuse = [](Query *) { throw DatabaseError(QStringLiteral("recusado")); };
    // Put in edit state before the refusing handler is set, so the exception comes from the call
    // being tested.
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
    // An edit that was never posted doesn't count as a pending update, so this holds in the two
    // cases that stay in Edit as well.
    QVERIFY(!q.updatesPending());
    // The refused call must not cost the user the typed value either.
    if (q.isEditing())
        QCOMPARE(q.fieldByName("VALOR")->asFloat(), 77.0);
}

void tst_Dataset::wrongKindLeavesRow()
{
    Query &q = *t.query;
    q.open();
    q.edit();
    // Caught by hand because the message matters here: it must quote the refused text and name the
    // field.
    try {
        q.fieldByName("VALOR")->setValue(QStringLiteral("abc"));
        QFAIL("letters were accepted for a number");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.message().contains(u"\"abc\"") && e.message().contains(u"VALOR"),
                 qPrintable(e.message()));
    }
    QCOMPARE(q.fieldByName("VALOR")->asFloat(), 10.5);
    // A refused value leaves no trace: the old number stands and the row isn't even marked as
    // modified.
    QVERIFY(!q.isModified());
    // The text has the shape of a date, but February has no 31st, so it is refused instead of
    // being moved into March.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldByName("DIA")->setValue(QStringLiteral("31/02/2024")));
    QVERIFY(!q.isModified());
    q.cancel();
    // Outside edit state nothing can be set.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldByName("VALOR")->setValue(1));
    q.edit();
    // A read-only field refuses a value even though the row is in edit state.
    q.fieldByName("ID")->setReadOnly(true);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldByName("ID")->setValue(8));
}

void tst_Dataset::maskedFieldStoresWhatMaskSays()
{
    Query &q = *t.query;
    // The mask is set after the open, when the result's fields are there. Its middle part, 0,
    // means the dash is shown but not stored, and the zeros are digits that must be typed.
    q.AfterOpen = [](Query *d) { d->fieldByName("CEP")->setEditMask(QStringLiteral("00000\\-000;0;_")); };
    q.open();
    Field *cep = q.fieldByName("CEP");
    QCOMPARE(cep->editText(), QStringLiteral("01310-100")); // stored with the dash, still shown right
    // The second row's CEP is null. The field pointer taken earlier stays usable, as a field
    // follows the cursor from row to row.
    q.next();
    q.edit();
    cep->setEditText(QStringLiteral("04567-890"));
    QCOMPARE(cep->asString(), QStringLiteral("04567890"));
    // The fifth digit is blank where the mask demands one. The text is refused and the value set
    // before it remains.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, cep->setEditText(QStringLiteral("0456 -890")));
    QCOMPARE(cep->asString(), QStringLiteral("04567890"));
    // A mask left wholly blank means no value: the field becomes null, with no error for the
    // missing digits.
    cep->setEditText(QStringLiteral("     -   "));
    QVERIFY(cep->isNull());
}

void tst_Dataset::locateAndNavigate()
{
    Query &q = *t.query;
    q.open();
    QVERIFY(q.bof());
    q.prior();
    QVERIFY(q.bof());
    // With both options on, the search ignores case and accepts the beginning of a value, so terc
    // finds TERCEIRO.
    QVERIFY(q.locate(QStringLiteral("nome item"), QStringLiteral("terc"),
                     LocateOptions{true, true}));
    QCOMPARE(q.recNo(), 3);
    // Moving past the last row sets eof() but leaves the cursor on record 3, so its values can
    // still be read.
    q.next();
    QVERIFY(q.eof());
    QCOMPARE(q.recNo(), 3);
    // Several columns are separated by semicolons, and the values follow in the same order; all of
    // them must match.
    QVERIFY(q.locate(QStringLiteral("ID;Nome Item"), QVariantList{2, QStringLiteral("SEGUNDO")}));
    QCOMPARE(q.recNo(), 2);
    // A search that finds nothing leaves the cursor where it was.
    QVERIFY(!q.locate(QStringLiteral("ID"), 42));
    QCOMPARE(q.recNo(), 2);
    // From record 2 of 3 there is one row left, so a move by 5 goes one step, returns 1 and sets
    // eof().
    QCOMPARE(q.moveBy(5), 1);
    QVERIFY(q.eof());
}

QTEST_MAIN(tst_Dataset)
#include "tst_dataset.moc"
