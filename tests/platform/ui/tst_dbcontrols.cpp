/*
 * Drives the data-bound controls the way a user does, with keys, clicks and focus changes, and
 * checks after each step that control and field agree. Each test starts from a new two-row table,
 * a query over it and a window holding the controls, all built before the test body runs. A test
 * first calls show(), since focus works only in an active window, then types and calls leave(),
 * which moves the focus to an unbound edit so that the control writes its text to the field.
 * Errors raised in those focus changes cannot reach the test as exceptions; the router set up once
 * collects their messages in m_errors.
 */
#include "platform/db/database.h"
#include "windowtest.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/enterkey.h"
#include "platform/app/guard.h"
#include "testdatabase.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QRadioButton>
#include <QTest>
#include <memory>

// A window with one control of each kind over one row of t_prop.
class tst_DbControls : public WindowTest
{
    Q_OBJECT
public:
    // Every test creates t_prop and t_tipo without dropping them, so each one needs a database of
    // its own.
    tst_DbControls() : WindowTest(OwnDatabase::PerTest) {}

private Q_SLOTS:
    void typingEditsAndWritesOnFocusLoss();
    void postTakesPendingText();
    void typedTextSurvivesAnotherFieldSet_data();
    void typedTextSurvivesAnotherFieldSet();
    void wrongKindRefusedOnLeaving();
    void leaveHandlerCanRefuse();
    void maskedEditStoresMaskText();
    void choicesWriteTheirValues();
    void lookupAndDate();
    void calendarPicksDay();
    void reloadsOnScrollAndCancel();
    void enterMovesFocusMemoKeepsIt();

private:
    void initCase() override;
    void initTest() override;
    void cleanupTest() override;
    void show();
    void leave(QWidget *w);

    // Declared before m_window so that it is destroyed after it: the queries owned by the window
    // use this connection.
    std::unique_ptr<Database> m_conn;
    std::unique_ptr<QWidget> m_window;
    // This pointer and the ones below are owned by m_window, directly or through its layout. They
    // dangle once cleanupTest() has run, until initTest() sets them again.
    Query *m_query = nullptr;
    Query *m_tipos = nullptr;
    DataSource *m_source = nullptr;
    DbEdit *m_nome = nullptr, *m_valor = nullptr, *m_cep = nullptr;
    DbMemo *m_nota = nullptr;
    DbCheckBox *m_ativo = nullptr;
    DbRadioGroup *m_destino = nullptr;
    DbComboBox *m_classe = nullptr;
    DbLookupComboBox *m_tipo = nullptr;
    DbDateEdit *m_dia = nullptr;
    DbText *m_texto = nullptr;
    QLineEdit *m_other = nullptr;
    // Messages of the errors routed since the test began, in order.
    QStringList m_errors;
};

void tst_DbControls::initCase()
{
    // The typed texts depend on this locale: "12,75" is read as 12.75, and dates are written day
    // first.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The exception is rethrown here to sort it by type. An Abort is recorded as a marker, so a
    // test that expects an empty list fails on a silent abort as well.
    setExceptionRouter([this](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Abort &) {
            m_errors << QStringLiteral("<abort>");
        } catch (const std::exception &x) {
            m_errors << errorMessage(x);
        }
    });
}

void tst_DbControls::initTest()
{
    m_errors.clear();
    db().exec(QStringLiteral(
        "create table t_prop (id numeric primary key, nome varchar(60), valor numeric(12,2), "
        "cep varchar(9), nota text, ativo numeric(1), destino char(1), classe varchar(20), "
        "tipo numeric, dia date)"));
    // Row 1 has a value in every column. Row 2 leaves cep, nota, classe, tipo and dia null, which
    // reloadsOnScrollAndCancel() uses to see how controls show an empty field.
    db().exec(QStringLiteral(
        "insert into t_prop values (1, 'FAZENDA A', 1.5, '01310-100', 'a', 1, 'C', 'Posseiro', 2, "
        "'2024-05-06'), (2, 'FAZENDA B', 2, null, null, 0, 'O', null, null, null)"));
    db().exec(QStringLiteral("create table t_tipo (codigo numeric, descricao varchar(20))"));
    db().exec(QStringLiteral("insert into t_tipo values (1, 'Título'), (2, 'Licença')"));
    db().exec(QStringLiteral("grant all on t_prop, t_tipo to \"KOVAL\""));
    db().connect(QStringLiteral("host"));
    m_conn = std::make_unique<Database>();
    m_conn->attach(QStringLiteral("host"));

    m_window = std::make_unique<QWidget>();
    m_query = new Query(m_window.get(), m_conn.get());
    m_query->setObjectName(QStringLiteral("MainTable"));
    m_query->setSql(QStringLiteral("select id, nome \"Nome\", valor, cep, nota, ativo, destino, "
                                   "classe, tipo, dia from t_prop order by id"));
    // Has to be set before the query is opened below, because the mask goes on a field of the
    // opened query.
    m_query->AfterOpen = [](Query *q) { q->fieldByName("CEP")->setEditMask(QStringLiteral("99999\\-999;1;_")); };
    m_source = new DataSource(m_window.get(), m_query);
    m_tipos = new Query(m_window.get(), m_conn.get());
    // The list shows code and description joined, such as "2-Licença", while the key written to
    // TIPO is the code alone.
    m_tipos->setSql(QStringLiteral("select codigo, codigo || '-' || descricao descricao from t_tipo order by codigo"));
    auto *tiposSource = new DataSource(m_window.get(), m_tipos);

    auto *form = new QFormLayout(m_window.get());
    // Returns the control with its own type, so that the result can go straight into the typed
    // member. Adding it to the form makes the window its owner.
    const auto bind = [&](auto *control, const char *field, const char *caption) {
        control->setDataSource(m_source);
        control->setDataField(QString::fromUtf8(field));
        form->addRow(QString::fromUtf8(caption), control);
        return control;
    };
    m_nome = bind(new DbEdit, "Nome", "Propriedade Rural");
    m_nome->setUpperCase(true);
    m_valor = bind(new DbEdit, "VALOR", "Alíquota");
    m_cep = bind(new DbEdit, "CEP", "Cep");
    m_nota = bind(new DbMemo, "NOTA", "Roteiro");
    m_ativo = bind(new DbCheckBox, "ATIVO", "");
    m_ativo->setText(QStringLiteral("Habilitada para União Européia"));
    m_destino = bind(new DbRadioGroup, "DESTINO", "Destino");
    // Captions and stored values are matched by position: the third button shows "Outros" and
    // writes "O".
    m_destino->setItems({"Cremação", "Enterramento", "Outros"}, {"C", "E", "O"});
    m_classe = bind(new DbComboBox, "CLASSE", "Classificação");
    m_classe->setItems({"Proprietário", "Posseiro", "Outros"});
    m_tipo = bind(new DbLookupComboBox, "TIPO", "Tipo");
    m_tipo->setKeyField(QStringLiteral("CODIGO"));
    m_tipo->setListField(QStringLiteral("DESCRICAO"));
    m_tipo->setListSource(tiposSource);
    m_dia = bind(new DbDateEdit, "DIA", "Data Validade");
    // Bound to the same field as m_valor. It shows what the field holds, while m_valor may still
    // hold text not yet written.
    m_texto = bind(new DbText, "VALOR", "Valor");
    // Bound to no field, so it can take the focus without touching the row.
    m_other = new QLineEdit;
    form->addRow(QStringLiteral("Outro"), m_other);
    // The lookup rows are loaded first, so they are there when the main query brings its first row
    // to the controls.
    m_tipos->open();
    m_query->open();
}

void tst_DbControls::cleanupTest()
{
    // The picture is taken before the window is destroyed, and only if the variable is set and the
    // test got as far as showing the window.
    if (!qEnvironmentVariableIsEmpty("KOVAL_SCREENSHOTS") && m_window && m_window->isVisible())
        m_window->grab().save(qEnvironmentVariable("KOVAL_SCREENSHOTS") + QStringLiteral("/dbcontrols_") +
                              QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(".png"));
    // The window goes first: its queries were opened on m_conn and must be gone before the
    // connection is.
    m_window.reset();
    m_conn.reset();
}

// Waits until the window is active, as without that the controls get no focus and the writes made
// on leaving would not happen.
void tst_DbControls::show()
{
    m_window->resize(420, 560);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Takes the focus from whichever control has it, then processes the events this queued, so that
// the results can be checked on return.
void tst_DbControls::leave(QWidget *w)
{
    Q_UNUSED(w);
    m_other->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

void tst_DbControls::typingEditsAndWritesOnFocusLoss()
{
    show();
    QCOMPARE(m_nome->text(), QStringLiteral("FAZENDA A"));
    m_nome->setFocus(Qt::TabFocusReason);
    m_nome->selectAll();
    QTest::keyClicks(m_nome, QStringLiteral("sitio novo"));
    QCOMPARE(m_nome->text(), QStringLiteral("SITIO NOVO"));
    // Typing alone puts the query in edit; the field keeps its old value until the control is
    // left.
    QCOMPARE(m_query->state(), DataSetState::Edit);
    QCOMPARE(m_query->fieldByName("Nome")->asString(), QStringLiteral("FAZENDA A"));
    leave(m_nome);
    QCOMPARE(m_query->fieldByName("Nome")->asString(), QStringLiteral("SITIO NOVO"));
    QVERIFY(m_errors.isEmpty());
}

void tst_DbControls::postTakesPendingText()
{
    show();
    m_valor->setFocus(Qt::TabFocusReason);
    m_valor->selectAll();
    QTest::keyClicks(m_valor, QStringLiteral("12,75"));
    m_query->post(); // still focused: the update-record step hands the text over
    QCOMPARE(m_query->state(), DataSetState::Browse);
    QCOMPARE(m_query->fieldByName("VALOR")->asFloat(), 12.75);
    QCOMPARE(m_texto->text(), QStringLiteral("12,75"));
}

void tst_DbControls::typedTextSurvivesAnotherFieldSet_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("keepFocus");
    // The field's display text after the post, which differs from the typed text where the control
    // changes case or a mask adds separators.
    QTest::addColumn<QString>("stored");
    // The focus goes to another window (a message box, a lookup) and code sets another
    // field of the row while the typed text waits in the control.
    QTest::newRow("edit, other window active") << "Nome" << "sitio novo" << false << "SITIO NOVO";
    QTest::newRow("edit, still focused") << "Nome" << "sitio novo" << true << "SITIO NOVO";
    QTest::newRow("masked edit") << "CEP" << "68500123" << false << "68500-123";
    // Typed after the "a" already in row 1, hence "ab".
    QTest::newRow("memo") << "NOTA" << "b" << false << "ab";
    QTest::newRow("date edit") << "DIA" << "01022025" << false << "01/02/2025";
}

void tst_DbControls::typedTextSurvivesAnotherFieldSet()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(bool, keepFocus);
    QFETCH(QString, stored);
    show();
    QWidget *w = control == u"Nome"   ? static_cast<QWidget *>(m_nome)
                 : control == u"CEP"  ? static_cast<QWidget *>(m_cep)
                 : control == u"NOTA" ? static_cast<QWidget *>(m_nota)
                                      : static_cast<QWidget *>(m_dia);
    w->setFocus(Qt::TabFocusReason);
    // The memo is no line edit and takes the other branch, where the text is added at the end
    // instead of replacing what is there.
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->selectAll();
        QTest::keyClicks(e, typed);
    } else {
        m_nota->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_nota, typed);
    }
    // Read back from the control instead of using the typed text, because upper case and masks
    // have already changed it.
    const QString shown = w->property(control == u"NOTA" ? "plainText" : "text").toString();
    QCOMPARE(m_query->state(), DataSetState::Edit);

    // A second top-level window takes the activation, so the control loses the focus without the
    // user having moved to another control.
    QWidget elsewhere;
    if (!keepFocus) {
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(!w->hasFocus());
    }
    // Setting a field makes the bound controls show the row again. The label must follow the new
    // value, while the control with waiting text must not be reset to its field's old value.
    m_query->fieldByName("VALOR")->setValue(9);
    QCOMPARE(w->property(control == u"NOTA" ? "plainText" : "text").toString(), shown);
    QCOMPARE(m_texto->text(), m_query->fieldByName("VALOR")->displayText());

    // The post has to store both the value set by code and the text still waiting in the control.
    m_query->post();
    QCOMPARE(m_query->fieldByName("VALOR")->asFloat(), 9.0);
    QCOMPARE(m_query->fieldByName(control)->displayText(), stored);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
}

void tst_DbControls::wrongKindRefusedOnLeaving()
{
    show();
    m_valor->setFocus(Qt::TabFocusReason);
    m_valor->selectAll();
    QTest::keyClicks(m_valor, QStringLiteral("abc"));
    leave(m_valor);
    // The refusal arrives through the router, possibly after leave() has returned, so the check
    // retries. The same holds for the focus coming back to the control below.
    QTRY_COMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().contains(u"\"abc\""), qPrintable(m_errors.first()));
    // The refused text never reached the field, which still has the value of row 1.
    QCOMPARE(m_query->fieldByName("VALOR")->asFloat(), 1.5);
    QTRY_VERIFY(m_valor->hasFocus());
    // A post now fails the same way and leaves the row in edit.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_query->post());
    QCOMPARE(m_query->state(), DataSetState::Edit);
}

void tst_DbControls::leaveHandlerCanRefuse()
{
    show();
    QStringList exits;
    // Runs after the control has written its text: the typed "x" is already "X" in the field when
    // the handler looks at it. Throwing from here refuses the leave and brings the focus back.
    m_nome->OnExit = [&](QWidget *sender) {
        exits << sender->objectName();
        if (static_cast<DbEdit *>(sender)->field()->asString() == u"X")
            throw Error(QStringLiteral("Nome inválido"));
    };
    m_nome->setObjectName(QStringLiteral("DBEdit2"));
    m_nome->setFocus(Qt::TabFocusReason);
    m_nome->selectAll();
    QTest::keyClicks(m_nome, QStringLiteral("x"));
    leave(m_nome);
    QCOMPARE(exits, QStringList{"DBEdit2"});
    QCOMPARE(m_errors, QStringList{"Nome inválido"});
    QTRY_VERIFY(m_nome->hasFocus());
    // Removing the focus from every control runs the pending leave handler too.
    m_nome->selectAll();
    QTest::keyClicks(m_nome, QStringLiteral("bom"));
    m_nome->clearFocus();
    // The handler ran a second time and let "BOM" pass.
    QCOMPARE(exits.size(), 2);
    QCOMPARE(m_query->fieldByName("Nome")->asString(), QStringLiteral("BOM"));
    // The handler refers to the local list, so it is removed before that list goes; the window
    // outlives this function.
    m_nome->OnExit = nullptr;
}

void tst_DbControls::maskedEditStoresMaskText()
{
    show();
    // The field's mask "99999\-999;1;_" in Qt's notation: each optional digit 9 becomes 0, and the
    // dash stays a literal.
    QCOMPARE(m_cep->inputMask(), QStringLiteral("00000-000;_"));
    QCOMPARE(m_cep->text(), QStringLiteral("01310-100"));
    m_cep->setFocus(Qt::TabFocusReason);
    m_cep->selectAll();
    QTest::keyClick(m_cep, Qt::Key_Backspace);
    QTest::keyClicks(m_cep, QStringLiteral("04567890"));
    leave(m_cep);
    QCOMPARE(m_query->fieldByName("CEP")->asString(), QStringLiteral("04567-890"));
    m_cep->setFocus(Qt::TabFocusReason);
    m_cep->selectAll();
    QTest::keyClick(m_cep, Qt::Key_Backspace);
    leave(m_cep);
    // With every digit deleted only the mask's dash is left, and that is stored as null, not as
    // "-".
    QVERIFY(m_query->fieldByName("CEP")->isNull());

    // Entered by the keyboard, the edit selects its text: typed digits fill the mask from its
    // first position, in an empty field and in one with a value alike.
    for (const char *typed : {"68000123", "79170000"}) {
        m_cep->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(m_cep, QString::fromLatin1(typed));
        leave(m_cep);
        // Only the digits are compared. The first round starts from the null left above, the
        // second from the value the first one stored.
        QCOMPARE(m_query->fieldByName("CEP")->asString().remove(u'-'), QString::fromLatin1(typed));
    }
}

void tst_DbControls::choicesWriteTheirValues()
{
    show();
    QVERIFY(m_ativo->isChecked());
    QCOMPARE(m_destino->itemIndex(), 0);
    QCOMPARE(m_classe->currentText(), QStringLiteral("Posseiro"));
    // Clicks near the left edge, where the box itself is drawn. The value is written at once,
    // without leaving the control.
    QTest::mouseClick(m_ativo, Qt::LeftButton, {}, QPoint(5, m_ativo->height() / 2));
    QCOMPARE(m_query->fieldByName("ATIVO")->asFloat(), 0.0);
    m_destino->button(2)->click();
    QCOMPARE(m_query->fieldByName("DESTINO")->asString(), QStringLiteral("O"));
    QCOMPARE(m_destino->itemIndex(), 2);
    m_classe->setCurrentIndex(0);
    // Qt emits activated() only for a choice made by the user, so setting the index by code needs
    // the signal sent by hand.
    Q_EMIT m_classe->activated(0);
    QCOMPARE(m_query->fieldByName("CLASSE")->asString(), QStringLiteral("Proprietário"));
    QVERIFY(!m_classe->isEditable());
    // Cancelling drops all three changes, and the controls return to the values of row 1.
    m_query->cancel();
    QVERIFY(m_ativo->isChecked());
    QCOMPARE(m_destino->itemIndex(), 0);
    QCOMPARE(m_classe->currentText(), QStringLiteral("Posseiro"));
}

void tst_DbControls::lookupAndDate()
{
    show();
    QCOMPARE(m_tipo->count(), 2);
    QCOMPARE(m_tipo->currentText(), QStringLiteral("2-Licença"));
    QStringList closed;
    // Reads the field at the moment the list closes: "1" in the result shows that the choice was
    // written before the handler ran.
    m_tipo->OnCloseUp = [&](QWidget *) { closed << m_query->fieldByName("TIPO")->asString(); };
    m_tipo->showPopup();
    m_tipo->setCurrentIndex(0);
    Q_EMIT m_tipo->activated(0);
    m_tipo->hidePopup();
    m_tipo->OnCloseUp = nullptr;
    QCOMPARE(m_query->fieldByName("TIPO")->asInteger(), 1);
    QCOMPARE(closed, QStringList{"1"});

    // The popup took the activation away for a moment.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(m_dia->text(), QStringLiteral("06/05/2024"));
    m_dia->setFocus(Qt::TabFocusReason);
    QVERIFY(m_dia->hasFocus());
    m_dia->selectAll();
    QTest::keyClick(m_dia, Qt::Key_Backspace);
    leave(m_dia);
    QVERIFY(m_query->fieldByName("DIA")->isNull());
    m_dia->setFocus(Qt::TabFocusReason);
    // Puts the cursor at the first position of the mask, so the eight digits fill day, month and
    // year in turn: 31122025 gives 31/12/2025.
    QTest::keyClick(m_dia, Qt::Key_Home);
    QTest::keyClicks(m_dia, QStringLiteral("31122025"));
    QCOMPARE(m_dia->displayText(), QStringLiteral("31/12/2025"));
    leave(m_dia);
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_query->fieldByName("DIA")->value().toDate(), QDate(2025, 12, 31));
}

void tst_DbControls::calendarPicksDay()
{
    show();
    m_dia->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_dia, Qt::Key_Down, Qt::AltModifier);
    auto *cal = qobject_cast<QCalendarWidget *>(m_dia->calendar());
    QVERIFY(cal);
    QCOMPARE(cal->selectedDate(), QDate(2024, 5, 6)); // opens on the field's day
    if (!qEnvironmentVariable("KOVAL_SCREENSHOTS").isEmpty())
        cal->grab().save(qEnvironmentVariable("KOVAL_SCREENSHOTS") + "/dbdateedit_calendar.png");
    // Stands in for the user choosing a day. The calendar may go away only once control returns to
    // the event loop, hence the retry below.
    Q_EMIT cal->activated(QDate(2026, 2, 14));
    QTRY_VERIFY(!m_dia->calendar());
    // Written at once, as a pick from a list is.
    QCOMPARE(m_query->fieldByName("DIA")->value().toDate(), QDate(2026, 2, 14));
    QCOMPARE(m_dia->displayText(), QStringLiteral("14/02/2026"));
    QCOMPARE(m_errors, QStringList());

    // A read-only field offers no calendar.
    m_dia->setReadOnly(true);
    m_dia->showCalendar();
    QVERIFY(!m_dia->calendar());
}

void tst_DbControls::reloadsOnScrollAndCancel()
{
    show();
    m_query->next();
    QCOMPARE(m_nome->text(), QStringLiteral("FAZENDA B"));
    QVERIFY(!m_ativo->isChecked());
    QCOMPARE(m_destino->itemIndex(), 2);
    // A null matches no item, so neither list has a current one.
    QCOMPARE(m_classe->currentIndex(), -1);
    QCOMPARE(m_tipo->currentIndex(), -1);
    QCOMPARE(m_cep->text(), QStringLiteral("-")); // an empty mask
    m_query->edit();
    m_query->fieldByName("Nome")->setValue(QStringLiteral("OUTRO"));
    // Nothing typed is waiting in the control, so a value set by code shows at once.
    QCOMPARE(m_nome->text(), QStringLiteral("OUTRO"));
    m_query->cancel();
    QCOMPARE(m_nome->text(), QStringLiteral("FAZENDA B"));
    m_query->close();
    QCOMPARE(m_nome->text(), QString());
}

void tst_DbControls::enterMovesFocusMemoKeepsIt()
{
    // Owned by the window and destroyed with it.
    new EnterMovesFocus(m_window.get());
    show();
    m_nome->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_nome, Qt::Key_Return);
    QTRY_VERIFY(m_valor->hasFocus());
    m_nota->setFocus(Qt::TabFocusReason);
    m_nota->moveCursor(QTextCursor::End);
    // In the memo Return is text: it adds a line break and the focus stays, so the following "b"
    // lands on the second line.
    QTest::keyClick(m_nota, Qt::Key_Return);
    QTest::keyClicks(m_nota, QStringLiteral("b"));
    QVERIFY(m_nota->hasFocus());
    QCOMPARE(m_nota->toPlainText(), QStringLiteral("a\nb"));
    leave(m_nota);
    QCOMPARE(m_query->fieldByName("NOTA")->asString(), QStringLiteral("a\nb"));
}

QTEST_MAIN(tst_DbControls)
#include "tst_dbcontrols.moc"
