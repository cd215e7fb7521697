/*
 * Drives the browse window of rural properties the way a user does: codes are typed, buttons
 * clicked and dialogs answered, and the list, captions, messages and database rows are compared
 * with what is expected. The tests share the fixture `f`, which initTest() sets up and
 * cleanupTest() tears down. A test typically calls locate() to open the window and choose a
 * rancher, then reads the listed rows through keys(). Dialogs hold up the click that opens them,
 * so the answer or the handler has to be registered before that click. The free functions at the
 * top walk Qt's accessibility tree and serve the screen reader test.
 */
#include "modal.h"
#include "registerfixture.h"

#include "framework/filtroglobal2.h"
#include "framework/moduleservices.h"
#include "framework/pesquisaglobal5.h"
#include "framework/speedbutton.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"
#include "register/propriedaderuraldetalhedocumentos.h"
#include "register/rpropriedaderural.h"
#include "session/ui_routines.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <optional>

namespace {

// Gives a caption as it is seen on screen: "&Bloquear" becomes "Bloquear" and "A && B" becomes "A
// & B".
QString withoutAccessKey(QString text)
{
    // A doubled ampersand stands for a literal one, so it is parked under a control character
    // first. If the single markers were removed before that, both halves of the pair would be
    // lost.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// A control the user types or picks a value in (a spin box's or a combo's own line edit is
// part of it).
bool isField(const QWidget *w)
{
    // The inner line edit of a spin box or an editable combo has that control as its parent.
    // Leaving it out keeps one control from being checked twice. A line edit without a parent
    // counts as a field, because the cast of a null pointer gives null.
    if (qobject_cast<const QLineEdit *>(w))
        return !qobject_cast<QAbstractSpinBox *>(w->parentWidget()) &&
               !qobject_cast<QComboBox *>(w->parentWidget());
    // The two text editors are separate classes in Qt, neither derived from the other, so both are
    // tested. QAbstractSpinBox also covers date and time editors.
    return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// What a screen reader makes of `window` through Qt's accessibility interfaces, as it is on
// screen now, against what a sighted user reads there: a button is called by its caption (by
// its hint when it shows only a picture) and described by its hint, a field by its label, a
// page tab by its text; nothing the window hides is announced. The faults, one per line.
QStringList misheard(QWidget *window)
{
    QStringList faults;
    // The walk is held in a std::function because the lambda calls itself by name, which an `auto`
    // lambda cannot do through its own capture.
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *iface) {
        // Qt may return no interface for an object or a child, and such a branch simply ends here.
        if (!iface || !iface->isValid())
            return;
        // Some elements, such as the cells of a table, have no widget of their own. For them `w`
        // is null, the checks below are skipped and only their children are visited.
        auto *w = qobject_cast<QWidget *>(iface->object());
        const bool announced = !iface->state().invisible;
        const QString name = iface->text(QAccessible::Name);
        const QString who = w ? w->objectName() + u'(' + QLatin1String(w->metaObject()->className()) +
                                    u')'
                              : name;
        // isVisibleTo() asks whether the widget would show once `window` is shown, so the result
        // depends on the hiding done inside the window and not on the window's own state.
        if (w && announced && !w->isVisibleTo(window))
            faults << who + QStringLiteral(": hidden, yet announced");
        if (w && announced) {
            if (auto *b = qobject_cast<QAbstractButton *>(w)) {
                // A picture without a hint (a tab bar's scroll arrow) keeps the name Qt gives it.
                const QString caption = withoutAccessKey(b->text());
                // A button captioned "&Bloquear" must be called "Bloquear"; one with an empty
                // caption must be called by its tool tip.
                const QString expected = caption.isEmpty() ? b->toolTip() : caption;
                // An empty name is a fault in any case. A differing name is one only if the button
                // has a caption or a hint to compare with.
                if (name.isEmpty() || (!expected.isEmpty() && name != expected))
                    faults << who + QStringLiteral(": called \"%1\", shows \"%2\"").arg(name, expected);
                // The description is compared only when caption and hint both exist. Without a
                // caption the hint is already required as the name.
                if (!caption.isEmpty() && !b->toolTip().isEmpty() &&
                    iface->text(QAccessible::Description) != b->toolTip())
                    faults << who + QStringLiteral(": described \"%1\", hint \"%2\"")
                                        .arg(iface->text(QAccessible::Description), b->toolTip());
            } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
                // Child i of the tab bar's interface is compared with tab i. Stopping at the
                // smaller of the two counts keeps further children out of the comparison and
                // avoids asking for a child that does not exist.
                for (int i = 0; i < tabs->count() && i < iface->childCount(); ++i) {
                    QAccessibleInterface *tab = iface->child(i);
                    const QString expected = withoutAccessKey(tabs->tabText(i));
                    if (tab->role() != QAccessible::PageTab || tab->text(QAccessible::Name) != expected)
                        faults << who + QStringLiteral(": tab called \"%1\", shows \"%2\"")
                                            .arg(tab->text(QAccessible::Name), expected);
                }
            } else if (isField(w)) {
                // The label is read with the field: its name, or on Linux, where a combo's
                // name is its value, the label it is labelled by.
                QString heard = name;
                // Each relation is a pair of an interface and the kind of relation; the first
                // element is the label itself. When there is one, its text replaces the field's
                // own name.
                const auto labels = iface->relations(QAccessible::Label);
                if (!labels.isEmpty())
                    heard = labels.first().first->text(QAccessible::Name);
                QString expected;
                // The sighted user's label is the QLabel whose buddy is this field. With no such
                // label `expected` stays empty, and it is enough that something is heard.
                for (QLabel *l : window->findChildren<QLabel *>())
                    if (l->buddy() == w)
                        expected = withoutAccessKey(l->text());
                if (heard.isEmpty() || (!expected.isEmpty() && heard != expected))
                    faults << who + QStringLiteral(": heard as \"%1\", labelled \"%2\"").arg(heard, expected);
            }
        }
        // The children are visited even when this element is not announced, so that a child still
        // announced inside a hidden parent is reported.
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(window));
    return faults;
}

// misheard() on every page of every page control of `window`, each page in turn on screen.
QStringList misheardOnEveryPage(QWidget *window)
{
    // The first pass takes the window as it stands, which also covers windows that have no page
    // control.
    QStringList faults = misheard(window);
    // findChildren() searches recursively, so page controls nested inside other widgets are found
    // too.
    for (QTabWidget *pages : window->findChildren<QTabWidget *>()) {
        const int current = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            // A page control that is itself hidden has no page on screen, so switching its pages
            // would add nothing to hear.
            if (pages->isVisibleTo(window))
                faults << misheard(window);
        }
        // The page that was open is put back, so the next page control is examined with the others
        // as they were found.
        pages->setCurrentIndex(current);
    }
    // Controls outside the pages are walked again on every pass and would report the same fault
    // once per page.
    faults.removeDuplicates();
    return faults;
}

} // namespace

// The browse window of the register driven as a buyer does: choosing a rancher, the list of the
// rancher's properties, deleting, blocking and unblocking.
class tst_PropriedadeRural : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data: the latter fills a
    // table, and the test runs once for each of its rows. A new column has to be added to the
    // table and fetched by QFETCH with the same name and type.
    void opensEmptyWithRoleCaption();
    void ranchersByCode_data();
    void ranchersByCode();
    void rancherThroughTheSearch();
    void codeZero();
    void distanceOfTheSessionCompany_data();
    void distanceOfTheSessionCompany();
    void codeThatIsNoNumber();
    void registrationTitle_data();
    void registrationTitle();
    void blockAndUnblock_data();
    void blockAndUnblock();
    void blockRefused_data();
    void blockRefused();
    void blockCancelledWritesNothing();
    void blockedPropertyOpensUntouched_data();
    void blockedPropertyOpensUntouched();
    void blockOfARowItsChecksRefuse();
    void deleteProperty_data();
    void deleteProperty();
    void newNeedsARancher();
    void printWithoutReportForm();
    void printShowsTheRegisteredReportForm();
    void titleClickSorts();
    void filterNarrowsTheList_data();
    void filterNarrowsTheList();
    void screenReaderHearsWhatTheEyeSees();

private:
    void initTest() override;
    void cleanupTest() override;
    TF_PropriedadeRural *locate(const QString &code);
    QList<int> keys() const;
    bool rowLooksRed(int row);
    void answerInput(const QString &text, bool ok = true);

    // Shared by all the tests. blockRefused() tears it down and sets it up again under another
    // user, so a test must not keep pointers to windows across such a restart.
    RegisterFixture f;
};

void tst_PropriedadeRural::initTest()
{
    // Without an argument the fixture uses its default user; blockRefused() is the test that
    // passes a name.
    f.setUp();
}

void tst_PropriedadeRural::cleanupTest()
{
    f.tearDown();
}

// Opens the browse window, or takes the one already open, and looks a rancher up by typing the
// code and leaving the box with Tab. The window is activated first so that it receives the keys.
// Code 0 lists nothing this way, which is why the tests that want every property click B_Localiza
// afterwards.
TF_PropriedadeRural *tst_PropriedadeRural::locate(const QString &code)
{
    TF_PropriedadeRural *w = f.browse() ? f.browse() : f.openBrowse();
    RegisterFixture::activate(w);
    RegisterFixture::type(w->Edit1, code);
    RegisterFixture::tab();
    return w;
}

// Reads the key of each row in the order of the list, so a comparison with its result checks the
// sorting as well as the contents.
QList<int> tst_PropriedadeRural::keys() const
{
    QList<int> out;
    Query *q = f.browse()->MainTable;
    for (int r = 0; r < q->recordCount(); ++r)
        out << q->valueAt(r, q->fieldByName("ID_PROPRIEDADE_RURAL")->index()).toInt();
    return out;
}

// Judges the colour from the painted pixels of the row, so it tests what the user sees and not a
// flag in the data.
bool tst_PropriedadeRural::rowLooksRed(int row)
{
    DbGrid *grid = f.browse()->DBGrid1;
    // The union of the cells in columns 2 and 4 also takes in column 3 between them: name, city
    // and district.
    const QRect r = grid->visualRect(grid->model()->index(row, 2)).united(
        grid->visualRect(grid->model()->index(row, 4)));
    const QImage img = grid->viewport()->grab(r).toImage();
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The comparison adds 1 for a strongly red pixel and 0 otherwise. A pixel of (200, 40,
            // 40) counts; a pale (255, 200, 200) does not, because its green and blue are too
            // high.
            red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    // More than ten such pixels are asked for, so a few stray ones at the edge of a letter do not
    // make a row red.
    return red > 10;
}

// Prepares the answer to the next question for a reason, and so has to be called before the click
// on B_Bloquear. With `ok` false the text is still entered, but the dialog is cancelled.
void tst_PropriedadeRural::answerInput(const QString &text, bool ok)
{
    RegisterFixture::whenModal(
        [text, ok](QWidget *w) {
            auto *input = qobject_cast<QInputDialog *>(w);
            QCOMPARE(input->windowTitle(), QStringLiteral("Motivo"));
            QCOMPARE(input->labelText(), QStringLiteral("Motivo: "));
            input->setTextValue(text);
            ok ? input->accept() : input->reject();
        },
        "QInputDialog");
}

void tst_PropriedadeRural::opensEmptyWithRoleCaption()
{
    TF_PropriedadeRural *w = f.openBrowse();
    QCOMPARE(w->windowTitle(), QStringLiteral("Propriedades Rurais"));
    QCOMPARE(w->Label1->text(), QStringLiteral("Pecuarista"));
    QCOMPARE(w->Edit1->accessibleName(), QStringLiteral("Pecuarista"));
    QCOMPARE(QApplication::focusWidget(), w->Edit1);
    // The query is open but without rows, so the grid already has its columns and titles before a
    // rancher is chosen.
    QVERIFY(w->MainTable->isActive());
    QVERIFY(w->MainTable->isEmpty());
    QVERIFY(!w->B_Novo->isEnabled());
    QVERIFY(!w->B_Localiza->isEnabled());
    QVERIFY(!w->B_Altera->isEnabled());
    QCOMPARE(w->B_Bloquear->caption(), QStringLiteral("&Bloquear"));
    const QStringList titles{"Código", "Inscrição Produtor", "Nome", "Cidade", "Bairro", "UF",
                             "Distância KM"};
    // The positions matter to other tests: rowLooksRed() reads columns 2 to 4, registrationTitle()
    // column 1, and titleClickSorts() clicks section 0.
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(w->DBGrid1->model()->headerData(i, Qt::Horizontal).toString(), titles.at(i));
    QCOMPARE(w->F_PropriedadeRuralDetalhe->Label1->text(), QStringLiteral("Pecuarista"));
}

void tst_PropriedadeRural::ranchersByCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("properties");
    QTest::addColumn<bool>("mayCreate");
    QTest::addColumn<QString>("message");

    // The keys stand in list order, which follows the property name: 2 comes before 1.
    // titleClickSorts() gets 1, 2, 37 for the same rancher after sorting by code.
    QTest::newRow("rancher") << "101" << "ANTÔNIO CARLOS FERREIRA" << QList<int>{2, 1, 37}
                             << true << QString();
    QTest::newRow("rancher without properties")
        << "116" << "ANA PAULA RODRIGUES" << QList<int>{} << true << QString();
    // The message does not empty the list: the properties stored for the entity are shown, and
    // only creating a new one is barred.
    QTest::newRow("entity without the rancher role")
        << "114" << "CARNES PREMIUM DISTRIBUIDORA LTDA" << QList<int>{36} << false
        << "O Código selecionado não é um pecuarista valido! ";
    QTest::newRow("inactive rancher")
        << "113" << "RAIMUNDO NONATO SILVA" << QList<int>{31, 10} << false
        << "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de "
           "Entidades! ";
    // The empty key list in this row is not compared. The test checks the number of listed rows
    // against the whole table instead.
    QTest::newRow("code of nobody: every property, nothing new")
        << "999" << "" << QList<int>{} << false
        << "O Código selecionado não é um pecuarista valido! ";
}

void tst_PropriedadeRural::ranchersByCode()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QList<int>, properties);
    QFETCH(bool, mayCreate);
    QFETCH(QString, message);
    // Tab inside locate() brings up the message, so the answer is queued before it.
    if (!message.isEmpty())
        f.dialogs().expect(QMessageBox::Ok);
    TF_PropriedadeRural *w = locate(code);
    QCOMPARE(w->DBText1->text(), name);
    if (code == QLatin1String("999"))
        QCOMPARE(keys().size(), f.count("select count(*) from koval_pec.propriedade_rural"));
    else
        QCOMPARE(keys(), properties);
    QCOMPARE(w->B_Novo->isEnabled(), mayCreate);
    // The menu command must follow the button, or a new property could be started from the menu
    // while the button is disabled.
    QCOMPARE(w->findChild<QAction *>("Novo1")->isEnabled(), mayCreate);
    QCOMPARE(f.shown(), message.isEmpty() ? QStringList() : QStringList{message});
    // The focus is waited for, as it need not have returned by the time the message is closed.
    if (!message.isEmpty()) // back in the code box
        QVERIFY(RegisterFixture::waitFor([w] { return w->Edit1->hasFocus(); }));
    // Leaving again with the same code does not ask again.
    if (!message.isEmpty()) {
        // Exactly one message was recorded so far; a second question about the unchanged code
        // would make it two.
        RegisterFixture::tab();
        QCOMPARE(f.shown().size(), 1);
    }
}

void tst_PropriedadeRural::rancherThroughTheSearch()
{
    TF_PropriedadeRural *w = f.openBrowse();
    // The handler is registered before F3 is pressed, because the key press opens the search
    // dialog and the test goes on only after it closes.
    RegisterFixture::whenModal(
        [](QWidget *dialog) {
            auto *search = qobject_cast<TF_PesquisaGlobal5 *>(dialog);
            QCOMPARE(search->ComboBox1->currentText(), QStringLiteral("Nome"));
            QCOMPARE(search->ComboBox2->currentText(), QStringLiteral("Contendo"));
            // Ranchers only: the carrier is not offered.
            QCOMPARE(search->Query->recordCount(), 15);
            RegisterFixture::type(search->Word_Search, QStringLiteral("nonato"));
            QTest::keyClick(search->Word_Search, Qt::Key_Return); // one row: chosen at once
        },
        "TF_PesquisaGlobal5");
    f.dialogs().expectNotice(QStringLiteral("Atenção! Esse Pecuarista encontra-se inativado"));
    w->Edit1->setFocus();
    QTest::keyClick(w->Edit1, Qt::Key_F3);
    // The code of the row chosen in the search lands in the box, and the lookup follows without
    // the box being left by Tab.
    QCOMPARE(w->Edit1->text(), QStringLiteral("113"));
    QCOMPARE(w->DBText1->text(), QStringLiteral("RAIMUNDO NONATO SILVA"));
    // An inactive rancher, found through the search, is refused like a typed one.
    QCOMPARE(f.shown().size(), 1);
    QVERIFY(f.shown().first().startsWith("Atenção! Esse Pecuarista encontra-se inativado"));
    QVERIFY(!w->B_Novo->isEnabled());
}

// Code 0 means every rancher, but only through the button. As no single rancher is chosen then, a
// property can be changed but none created.
void tst_PropriedadeRural::codeZero()
{
    TF_PropriedadeRural *w = locate(QStringLiteral("0"));
    QVERIFY(w->MainTable->isEmpty()); // leaving the box with 0 does nothing
    QVERIFY(w->B_Localiza->isEnabled());
    w->B_Localiza->click();
    QCOMPARE(keys().size(), f.count("select count(*) from koval_pec.propriedade_rural"));
    QVERIFY(!w->B_Novo->isEnabled());
    QVERIFY(w->B_Altera->isEnabled());
    QVERIFY(f.shown().isEmpty());
    // Ordered by rancher name, then property name.
    QList<int> expected;
    // The expected order comes from a separate query, so the test needs no fixed key list and the
    // database applies the same sorting rules to both sides.
    QSqlQuery ordered(f.db().connect("KOVAL"));
    QVERIFY(ordered.exec("select p.id_propriedade_rural from koval_pec.propriedade_rural p join "
                         "koval_ven.entidade e on e.id_entidade = p.id_entidade order by e.nome, "
                         "p.descricao"));
    while (ordered.next())
        expected << ordered.value(0).toInt();
    QCOMPARE(keys(), expected);
}

void tst_PropriedadeRural::distanceOfTheSessionCompany_data()
{
    QTest::addColumn<int>("property");
    QTest::addColumn<double>("km");
    // The distance is the sum of the paved and the dirt stretch: 62.5 + 16.25 gives 78.75 km.
    QTest::newRow("paved plus dirt") << 1 << 62.5 + 16.25;
    QTest::newRow("the session's company, not another's") << 4 << 173.5 + 10.0;
    // A row that belongs to another company adds nothing, so the distance is 0 and not that
    // company's figure.
    QTest::newRow("only another company's row") << 37 << 0.0;
}

void tst_PropriedadeRural::distanceOfTheSessionCompany()
{
    QFETCH(int, property);
    QFETCH(double, km);
    TF_PropriedadeRural *w = locate(QStringLiteral("0"));
    w->B_Localiza->click();
    Query *q = w->MainTable;
    // indexOf() gives -1 for a property that is not listed, which the next check catches before
    // the row number is used.
    const int row = int(keys().indexOf(property));
    QVERIFY(row >= 0);
    QCOMPARE(q->valueAt(row, q->fieldByName("Distancia KM")->index()).toDouble(), km);
    // The grid's column shows it.
    DbGrid *grid = w->DBGrid1;
    int col = 0;
    // The column is found by its title, so the test does not depend on its position in the grid.
    while (col < grid->model()->columnCount() &&
           grid->model()->headerData(col, Qt::Horizontal).toString() != QStringLiteral("Distância KM"))
        ++col;
    const QString shown = grid->model()->index(row, col).data().toString();
    // The cell holds text in Brazilian notation with a decimal comma, so it is read back with that
    // locale: "78,75" gives 78.75.
    QCOMPARE(QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(shown), km);
}

void tst_PropriedadeRural::codeThatIsNoNumber()
{
    TF_PropriedadeRural *w = locate(QStringLiteral("101"));
    const QList<int> before = keys();
    // The middle character is the letter O, not a zero. click() does not move the focus, so the
    // box is not left and the button alone starts the lookup.
    RegisterFixture::type(w->Edit1, QStringLiteral("1O1"));
    f.expectError(QStringLiteral("\"1O1\" não é um código de pecuarista válido"));
    w->B_Localiza->click();
    QCOMPARE(f.shown().size(), 1);
    QVERIFY2(f.shown().first().contains("1O1"), qPrintable(f.shown().first()));
    QCOMPARE(keys(), before); // the list stays
    QVERIFY(w->DBText1->text().isEmpty());
    // An override cursor applies to the whole application, so one left behind by the failed lookup
    // would stay on every window.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// The title of the second column depends on the country of the company and, for Brazil, on the
// chosen rancher. Abroad it is the configured name, even for code 103, which gives another title
// in Brazil.
void tst_PropriedadeRural::registrationTitle_data()
{
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::newRow("Brazil, person without company registration") << 55 << "101" << "Inscrição Produtor";
    QTest::newRow("Brazil, person with company registration") << 55 << "103" << "Inscrição Estadual";
    QTest::newRow("Brazil, company") << 55 << "104" << "Inscrição Produtor";
    QTest::newRow("abroad: the configured name") << 595 << "103" << "Registro Produtor";
}

void tst_PropriedadeRural::registrationTitle()
{
    QFETCH(int, country);
    QFETCH(QString, code);
    QFETCH(QString, title);
    // The country is stored before locate() opens the window, so the window starts out with the
    // new setting.
    f.sql(QStringLiteral("update koval.config_koval set codigo_pais_empresa = %1").arg(country));
    TF_PropriedadeRural *w = locate(code);
    QCOMPARE(w->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), title);
}

void tst_PropriedadeRural::blockAndUnblock_data()
{
    // Properties added to the rancher: a list longer than a screen shows its first screen
    // before the rest is read.
    QTest::addColumn<int>("more");
    QTest::newRow("a short list") << 0;
    QTest::newRow("the first screen of a long list") << 150;
}

void tst_PropriedadeRural::blockAndUnblock()
{
    QFETCH(int, more);
    f.addProperties(more, 2);
    TF_PropriedadeRural *w = locate(QStringLiteral("101"));
    Query *q = w->MainTable;
    QVERIFY(q->locate("ID_PROPRIEDADE_RURAL", 2));
    // With no added rows the list is read to its end; with 150 it is not. The block is thus also
    // tried on a list that is only partly read.
    QCOMPARE(q->fetchedAll(), more == 0);
    // The row number is kept because the current row moves later, while the colour is still
    // checked at this place.
    const int row = q->currentRow();
    QCOMPARE(w->B_Bloquear->caption(), QStringLiteral("&Bloquear"));
    QVERIFY(!rowLooksRed(row));

    answerInput(QStringLiteral("Vacinação de aftosa não comprovada"));
    w->B_Bloquear->click();
    QVERIFY(f.shown().isEmpty());
    QCOMPARE(w->B_Bloquear->caption(), QStringLiteral("&Desbloquear"));
    QCOMPARE(q->fieldByName("Situacao_Bloqueio")->asString(), QStringLiteral("B"));
    // The blocked row is still the current one here, so the grid gives up the focus before the
    // pixels are counted.
    w->DBGrid1->clearFocus();
    QVERIFY(rowLooksRed(row));
    q->locate("ID_PROPRIEDADE_RURAL", 1); // the blocked row drawn red, not selected
    if (more == 0) // on the long list the blocked row is scrolled away by then
        RegisterFixture::grab(w, QStringLiteral("browse_bloqueada"));
    // The button acts on the current row, so the cursor has to return to property 2 before the
    // second click can unblock it.
    QVERIFY(q->locate("ID_PROPRIEDADE_RURAL", 2));
    // User, kind and reason are joined into one string, so one comparison checks the whole history
    // row. Kind B is a block and D an unblock.
    QCOMPARE(f.sql("select usuario || '|' || tipo || '|' || motivo from "
                   "koval_pec.historico_bloqueio_propriedade where id_propriedade_rural = 2")
                 .toString(),
             QStringLiteral("KOVAL|B|Vacinação de aftosa não comprovada"));
    // The history shown is the stored one, newest first.
    Query *h = w->Q_HistoricoBloqueioPropriedade;
    QCOMPARE(h->recordCount(), 1);
    QCOMPARE(h->fieldByName("USUARIO")->asString(), QStringLiteral("KOVAL"));
    QCOMPARE(h->fieldByName("DESCRICAO_TIPO")->asString(), QStringLiteral("Bloqueada"));

    answerInput(QString()); // an empty reason is accepted
    w->B_Bloquear->click();
    QCOMPARE(w->B_Bloquear->caption(), QStringLiteral("&Bloquear"));
    QVERIFY(!rowLooksRed(row));
    QCOMPARE(f.count("select count(*) from koval_pec.historico_bloqueio_propriedade where "
                     "id_propriedade_rural = 2 and tipo = 'D' and usuario = 'KOVAL'"),
             1);
    // The current history row is the newest, so after the second click it shows the unblock and no
    // longer the block.
    QCOMPARE(h->recordCount(), 2);
    QCOMPARE(h->fieldByName("DESCRICAO_TIPO")->asString(), QStringLiteral("Desbloqueada"));
    // The property's own columns were not touched.
    QCOMPARE(f.sql("select descricao from koval_pec.propriedade_rural where id_propriedade_rural = 2")
                 .toString(),
             QStringLiteral("FAZENDA BOA ESPERANÇA"));
}

void tst_PropriedadeRural::blockRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("employee without the right") << "COMPRADOR";
    QTest::newRow("no employee row") << "CONSULTA";
}

void tst_PropriedadeRural::blockRefused()
{
    QFETCH(QString, user);
    // The fixture already runs under the default user, so it is torn down first and set up again
    // for the user of this row. cleanupTest() then tears down the second one.
    f.tearDown();
    f.setUp(user);
    TF_PropriedadeRural *w = locate(QStringLiteral("102"));
    QVERIFY(w->MainTable->locate("ID_PROPRIEDADE_RURAL", 3));
    // Property 3 is blocked from the start and has one history row. The count of 1 and the
    // unchanged caption at the end therefore show that the refused click wrote nothing.
    QCOMPARE(w->B_Bloquear->caption(), QStringLiteral("&Desbloquear"));
    QVERIFY(rowLooksRed(w->MainTable->currentRow()));
    // Only a message box is prepared and no answer for a reason, since the refusal comes before a
    // reason is asked for.
    f.dialogs().expect(QMessageBox::Ok);
    w->B_Bloquear->click();
    QCOMPARE(f.dialogs().shown().size(), 1);
    QCOMPARE(f.dialogs().shown().first().caption, QStringLiteral("Atenção"));
    QCOMPARE(f.dialogs().shown().first().kind, Dialogs::Kind::Warning);
    QCOMPARE(f.dialogs().shown().first().text,
             QStringLiteral("Atenção! Você não tem permissão para Bloquear/Desbloquear Propriedade Rural."));
    QCOMPARE(f.count("select count(*) from koval_pec.historico_bloqueio_propriedade where "
                     "id_propriedade_rural = 3"),
             1);
    QCOMPARE(w->B_Bloquear->caption(), QStringLiteral("&Desbloquear"));
}

void tst_PropriedadeRural::blockCancelledWritesNothing()
{
    TF_PropriedadeRural *w = locate(QStringLiteral("101"));
    // A reason is entered and the dialog then cancelled, so the text must not reach the history.
    // The row concerned is property 2, the first in this rancher's list.
    answerInput(QStringLiteral("não vale"), false);
    w->B_Bloquear->click();
    QCOMPARE(f.count("select count(*) from koval_pec.historico_bloqueio_propriedade where "
                     "id_propriedade_rural = 2"),
             0);
    QCOMPARE(w->B_Bloquear->caption(), QStringLiteral("&Bloquear"));
    QVERIFY(!w->MainTable->updatesPending());
}

void tst_PropriedadeRural::blockedPropertyOpensUntouched_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("opened and left untouched: no question") << false;
    QTest::newRow("a change typed and dropped with Não") << true;
}

// The status the block shows is the stored one: it is no change of the property that opening
// it would ask about, and dropping a real change keeps it.
void tst_PropriedadeRural::blockedPropertyOpensUntouched()
{
    QFETCH(bool, typed);
    TF_PropriedadeRural *w = locate(QStringLiteral("101"));
    Query *q = w->MainTable;
    QVERIFY(q->locate("ID_PROPRIEDADE_RURAL", 2));
    const int row = q->currentRow();
    answerInput(QStringLiteral("Documentação vencida"));
    w->B_Bloquear->click();
    w->DBGrid1->clearFocus();
    QVERIFY(rowLooksRed(row));
    // The row shows the new status although nothing waits to be saved. A pending update here would
    // make the detail window ask about a change the user never made.
    QVERIFY(!q->updatesPending());

    // The first function opens the detail window, and the second works in it while it is open. The
    // checks below run after it has closed.
    f.drive([w] { w->B_Altera->click(); },
            [&] {
                TF_PropriedadeRuralDetalhe *d = f.detail();
                if (typed) {
                    RegisterFixture::type(d->DBEdit7, QStringLiteral("91 3333-4444"));
                    // The answer is queued only for the typed change. Leaving an untouched
                    // property must raise no question, which the empty list of texts below
                    // confirms.
                    f.dialogs().expect(QMessageBox::No);
                }
                d->B_Sair->click();
                QVERIFY(!d->isVisible());
            });
    QCOMPARE(f.dialogs().texts(),
             typed ? QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")}
                   : QStringList{});
    QCOMPARE(q->state(), DataSetState::Browse);
    QVERIFY(!q->updatesPending());
    QCOMPARE(q->fieldByName("Situacao_Bloqueio")->asString(), QStringLiteral("B"));
    QCOMPARE(w->B_Bloquear->caption(), QStringLiteral("&Desbloquear"));
    w->DBGrid1->clearFocus();
    QVERIFY(rowLooksRed(row));
    // Dropping the typed change must leave the history row of the block in place, and the
    // telephone must still be the stored one.
    QCOMPARE(f.count("select count(*) from koval_pec.historico_bloqueio_propriedade where "
                     "id_propriedade_rural = 2"),
             1);
    QCOMPARE(f.sql("select telefone from koval_pec.propriedade_rural where "
                   "id_propriedade_rural = 2")
                 .toString(),
             QStringLiteral("(94) 3302-0194"));
}

// A property the row checks would refuse as it stands (no district) is blocked all the same,
// quietly: the block is no change of its own columns.
void tst_PropriedadeRural::blockOfARowItsChecksRefuse()
{
    f.dialogs().expect(QMessageBox::Ok); // the rancher is inactive
    TF_PropriedadeRural *w = locate(QStringLiteral("113"));
    // The message about the inactive rancher is removed from the record, so that the empty list
    // expected below speaks for the block alone.
    f.clearShown();
    Query *q = w->MainTable;
    QVERIFY(q->locate("ID_PROPRIEDADE_RURAL", 10));
    const int row = q->currentRow();
    answerInput(QStringLiteral("Sem bairro no cadastro"));
    w->B_Bloquear->click();
    QCOMPARE(f.shown(), QStringList());
    QCOMPARE(q->state(), DataSetState::Browse);
    QVERIFY(!q->updatesPending());
    QCOMPARE(q->fieldByName("Situacao_Bloqueio")->asString(), QStringLiteral("B"));
    w->DBGrid1->clearFocus();
    QVERIFY(rowLooksRed(row));
    QCOMPARE(f.count("select count(*) from koval_pec.historico_bloqueio_propriedade where "
                     "id_propriedade_rural = 10 and tipo = 'B'"),
             1);
}

// `gone` is what is expected after the answer. It differs from a plain yes for properties 2 and 1,
// which other tables still refer to, so the database refuses to delete them.
void tst_PropriedadeRural::deleteProperty_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("gone");
    QTest::newRow("yes") << 37 << QMessageBox::Yes << true;
    QTest::newRow("no") << 37 << QMessageBox::No << false;
    QTest::newRow("kept by its purchase order") << 2 << QMessageBox::Yes << false;
    QTest::newRow("kept by its block history") << 1 << QMessageBox::Yes << false;
}

void tst_PropriedadeRural::deleteProperty()
{
    QFETCH(int, key);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, gone);
    TF_PropriedadeRural *w = locate(QStringLiteral("101"));
    QVERIFY(w->MainTable->locate("ID_PROPRIEDADE_RURAL", key));
    f.dialogs().expect(answer, QStringLiteral("Deseja excluir registro?"));
    // This case brings two dialogs: first the question and then the database error, so an answer
    // is prepared for each.
    if (answer == QMessageBox::Yes && !gone) // the database says why
        f.expectError(QStringLiteral("violates foreign key constraint"));
    w->B_Exclui->click();
    QCOMPARE(f.dialogs().shown().first().text, QStringLiteral("Deseja excluir registro?"));
    QCOMPARE(f.count(QStringLiteral("select count(*) from koval_pec.propriedade_rural where "
                                    "id_propriedade_rural = %1")
                         .arg(key)),
             gone ? 0 : 1);
    // A refused deletion must leave the property in the list as well as in the table, and nothing
    // may stay pending that would be tried again later.
    QCOMPARE(keys().contains(key), !gone);
    QVERIFY(!w->MainTable->updatesPending());
    if (answer == QMessageBox::Yes && !gone) // the database said why
        QCOMPARE(f.errors().size(), 1);
}

void tst_PropriedadeRural::newNeedsARancher()
{
    TF_PropriedadeRural *w = f.openBrowse();
    w->Edit1->clear();
    f.dialogs().expect(QMessageBox::Ok);
    // The button is disabled while no rancher is chosen. It is enabled by hand here to reach the
    // check behind the click, which must refuse by itself.
    w->B_Novo->setEnabled(true); // as after a row was posted elsewhere
    w->B_Novo->click();
    QCOMPARE(f.shown(), QStringList{"É necessário selecionar o Pecuarista !"});
    QVERIFY(w->MainTable->isEmpty());
}

void tst_PropriedadeRural::printWithoutReportForm()
{
    // A module without the report: the window says what is missing instead of opening short
    // of a command.
    const ScopedServiceOverride none(&ModuleServices::propertyReport, nullptr);
    // Stays empty if the constructor does not throw, and the comparison below then fails.
    QString message;
    try {
        // The window is built directly and not through the fixture, so the error thrown by its
        // constructor reaches the catch block.
        TF_PropriedadeRural w;
    } catch (const Error &e) {
        message = errorMessage(e);
    }
    QCOMPARE(message, QStringLiteral("O relatório de propriedades rurais (TF_RPropriedadeRural) "
                                     "não está disponível."));
}

void tst_PropriedadeRural::printShowsTheRegisteredReportForm()
{
    // A QPointer turns null when the widget is destroyed, so the later checks also prove that the
    // form is still alive.
    QPointer<QWidget> created;
    // The override sits in an optional so that it can be removed in the middle of the test.
    std::optional<ScopedServiceOverride<ServiceSlot<QWidget>>> fake;
    // The factory runs while locate() opens the browse window. It notes the form in `created`
    // before handing the ownership over to the caller.
    fake.emplace(&ModuleServices::propertyReport, [&created](QWidget *owner) {
        auto form = std::make_unique<QWidget>(owner, Qt::Window);
        form->setObjectName(QStringLiteral("F_RPropriedadeRural"));
        created = form.get();
        return form;
    });
    TF_PropriedadeRural *w = locate(QStringLiteral("101"));
    // The window already has its form, so the print command must work without asking for the
    // service again.
    fake.reset();
    QVERIFY(created);
    QCOMPARE(w->F_RPropriedadeRural.data(), created.data());
    // The form is created together with the browse window but stays hidden until the print
    // command.
    QVERIFY(!created->isVisible());
    w->B_Print->click();
    QVERIFY(created->isVisible()); // shown without waiting
    QVERIFY(f.shown().isEmpty());
}

// The register's windows through a screen reader's ears: the browse window, the detail window
// on each of its pages, the document editor and the report form.
void tst_PropriedadeRural::screenReaderHearsWhatTheEyeSees()
{
    TF_PropriedadeRural *w = locate(QStringLiteral("101"));
    const QStringList browse = misheard(w);
    QVERIFY2(browse.isEmpty(), qPrintable(browse.join(u'\n')));
    // The starting text makes the check at the end fail if the document editor never opens, where
    // an empty list would pass.
    QStringList detail, documents{"<not opened>"};
    f.drive([w] { w->B_Altera->click(); },
            [&] {
                TF_PropriedadeRuralDetalhe *d = f.detail();
                // The faults are collected while the windows are open and checked after drive()
                // returns, so a failed check does not leave the test with a window still open.
                detail = misheardOnEveryPage(d);
                d->PageControl1->setCurrentWidget(d->tabDocumentos);
                // Registered before the click on btnInserirDocumento, which opens the editor.
                RegisterFixture::whenModal(
                    [&](QWidget *window) {
                        auto *editor = qobject_cast<TF_PropriedadeRuralDetalheDocumentos *>(window);
                        documents = misheard(editor);
                        // The new document's defaults count as a change to lose.
                        Query *docs = d->Q_Documentos;
                        // A question comes only when there is something to lose, so the No is
                        // queued under that condition. The same holds for the property itself
                        // before the detail window is left.
                        if (docs->updatesPending() || RegistroAlterado(docs))
                            f.dialogs().expect(QMessageBox::No);
                        editor->B_Sair->click();
                    },
                    "TF_PropriedadeRuralDetalheDocumentos");
                d->btnInserirDocumento->click();
                if (f.browse()->MainTable->updatesPending() || RegistroAlterado(f.browse()->MainTable))
                    f.dialogs().expect(QMessageBox::No);
                d->B_Sair->click();
            });
    QVERIFY2(detail.isEmpty(), qPrintable(detail.join(u'\n')));
    QVERIFY2(documents.isEmpty(), qPrintable(documents.join(u'\n')));
    // The print command shows the report form (the browse window names no grid to list).
    w->B_Print->click();
    auto *report = qobject_cast<TF_RPropriedadeRural *>(w->F_RPropriedadeRural.data());
    QVERIFY(report && report->isVisible());
    const QStringList reportForm = misheardOnEveryPage(report);
    QVERIFY2(reportForm.isEmpty(), qPrintable(reportForm.join(u'\n')));
}

void tst_PropriedadeRural::titleClickSorts()
{
    TF_PropriedadeRural *w = locate(QStringLiteral("101"));
    QHeaderView *header = w->DBGrid1->horizontalHeader();
    // A point five pixels inside the left edge of the first title and halfway down the header.
    const QPoint p(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, p);
    // The rancher's list starts as 2, 1, 37; one click on the code title puts it in ascending
    // order.
    QCOMPARE(keys(), (QList<int>{1, 2, 37}));
    QVERIFY(f.shown().isEmpty());
}

// Each row describes one filter twice: as the choices made in the dialog and as an SQL condition
// on the table alias `p`. Both have to select the same properties.
void tst_PropriedadeRural::filterNarrowsTheList_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("condition"); // the same rows read from the tables

    // A captioned text column, an accented value, and a number column of the property.
    QTest::newRow("city") << "Cidade" << "IGUAL" << "MARABÁ"
                          << "p.cep in (select cep from koval_fin.cep c join koval_fin.cidade d "
                             "on d.id_cidade = c.codigo_cidade where d.descricao = 'MARABÁ')";
    // This field is offered in the dialog under its field name, while the other two rows use
    // captions.
    QTest::newRow("key") << "ID_PROPRIEDADE_RURAL" << "MAIOR IGUAL" << "40"
                         << "p.id_propriedade_rural >= 40";
    QTest::newRow("name") << "Nome" << "CONTENDO" << "SANTA" << "p.descricao like '%SANTA%'";
}

void tst_PropriedadeRural::filterNarrowsTheList()
{
    QFETCH(QString, column);
    QFETCH(QString, comparison);
    QFETCH(QString, value);
    QFETCH(QString, condition);
    // Code 0 with the button: every rancher's properties.
    TF_PropriedadeRural *w = f.openBrowse();
    RegisterFixture::type(w->Edit1, QStringLiteral("0"));
    w->B_Localiza->click();
    QCOMPARE(keys().size(), f.count("select count(*) from koval_pec.propriedade_rural"));

    // Picks an entry with the keyboard: Home goes to the first one and Down is pressed `index`
    // times, so index 3 takes three presses. Key presses emit the signals of a user's choice,
    // whereas setCurrentIndex() does not emit activated().
    const auto choose = [](QComboBox *box, const QString &text) {
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), text);
    };
    // Set inside the handler, so that the test fails if the filter dialog never appeared.
    bool ran = false;
    RegisterFixture::whenModal(
        [&](QWidget *dialog) {
            // The cast is unchecked and relies on the class name given to whenModal() below.
            auto *d = static_cast<TF_FiltroGlobal2 *>(dialog);
            // A filter line has to be inserted before its column, comparison and value can be
            // filled in.
            d->DBNavigator1->findChild<QToolButton *>(QStringLiteral("nbInsert"))->click();
            choose(d->DBComboBox1, column);
            choose(d->DBComboBox2, comparison);
            RegisterFixture::type(d->DBEdit1, value);
            ran = true;
            d->B_OK->click();
        },
        "TF_FiltroGlobal2");
    w->B_Filtro->click();
    QVERIFY(ran);
    QCOMPARE(f.errors(), QStringList());
    QVERIFY(f.shown().isEmpty());

    QList<int> got = keys();
    // The list is ordered by name and the query by key, so the keys are sorted before the two are
    // compared.
    std::sort(got.begin(), got.end());
    QList<int> expected;
    QSqlQuery q(f.db().connect("KOVAL"));
    QVERIFY(q.exec(QStringLiteral("select p.id_propriedade_rural from koval_pec.propriedade_rural p "
                                  "where ") + condition + QStringLiteral(" order by 1")));
    while (q.next())
        expected << q.value(0).toInt();
    // With no expected rows, a filter that drops everything would pass unnoticed.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(got, expected);
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_PropriedadeRural)
#include "tst_propriedaderural.moc"
