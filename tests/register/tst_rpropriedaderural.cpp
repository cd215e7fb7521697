/*
 * Works the report's parameter window with keys and clicks against a fixture set up anew for each
 * test, then checks the edits, the names beside them, the message boxes and the preview or PDF
 * that results. Answers to message boxes, file dialogs and modal windows are prepared before the
 * key or click that brings them up, and the results are checked after it. Most tests make the
 * window themselves through open(); the last one takes it from the register. Errors collected by
 * the fixture fail the test in its cleanup.
 */
#include "documents.h"
#include "modal.h"
#include "registerfixture.h"
#include "widgettest.h"

#include "framework/pesquisaglobal5.h"
#include "framework/preview.h"
#include "framework/speedbutton.h"
#include "platform/app/application.h"
#include "platform/error.h"
#include "platform/report/pagemodel.h"
#include "platform/ui/dbgrid.h"
#include "register/propriedaderural.h"
#include "register/rpropriedaderural.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// The property report's parameter window as the user works it: rancher codes typed or found
// through the search, the level chosen, the report shown or printed.
class tst_RPropriedadeRural : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void leavingACode_data();
    void leavingACode();
    void rancherSearch();
    void invalidRange_data();
    void invalidRange();
    void unknownCodeStopsTheReport();
    void previewOfEachLevel_data();
    void previewOfEachLevel();
    void printWithoutPrinterToPdf();
    void fromTheRegistersPrintButton();

private:
    void initTest() override;
    void cleanupTest() override;
    void open();
    void typeCode(QLineEdit *edit, const QString &code);
    QStringList boxes();
    static std::unique_ptr<WindowWatch> closePreview();

    RegisterFixture f;
    // Stays null in a test that does not call open(); deleting it in cleanupTest() then does
    // nothing.
    TF_RPropriedadeRural *m_form = nullptr;
    // Shared by the tests of this object, so those that write a PDF use different file names.
    QTemporaryDir m_dir;
};

void tst_RPropriedadeRural::initTest()
{
    f.setUp();
}

// The window goes before the fixture it was working on, and the pointer is cleared so that the
// next cleanup cannot delete it a second time.
void tst_RPropriedadeRural::cleanupTest()
{
    delete m_form;
    m_form = nullptr;
    QCOMPARE(f.errors(), QStringList());
    f.tearDown();
}

void tst_RPropriedadeRural::open()
{
    m_form = new TF_RPropriedadeRural;
    m_form->show();
    RegisterFixture::activate(m_form);
}

// Focus, select all, type; the focus stays in the edit.
void tst_RPropriedadeRural::typeCode(QLineEdit *edit, const QString &code)
{
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    // Clears the selected text by itself, because typing an empty code would send no key and leave
    // the old code in place. The "empty reads as 0" row depends on this.
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, code);
}

// Gives the boxes shown so far, oldest first, as "caption | text", so that one comparison covers
// their number, order, captions and texts.
QStringList tst_RPropriedadeRural::boxes()
{
    QStringList out;
    for (const Dialogs::Shown &box : f.dialogs().shown())
        out << box.caption + QStringLiteral(" | ") + box.text;
    return out;
}

// Closes any preview that shows while the watch lives, and counts them.
std::unique_ptr<WindowWatch> tst_RPropriedadeRural::closePreview()
{
    return WindowWatch::of<TF_Preview>([](TF_Preview *p) { p->close(); });
}

void tst_RPropriedadeRural::leavingACode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // the edit once left
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a rancher") << "103" << "103" << "JOSÉ ROBERTO ALMEIDA" << false;
    QTest::newRow("0: every rancher") << "0" << "0" << "< Todos >" << false;
    QTest::newRow("empty reads as 0") << "" << "0" << "< Todos >" << false;
    QTest::newRow("no entity with the code") << "999" << "999" << "< Todos >" << true;
}

void tst_RPropriedadeRural::leavingACode()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, name);
    QFETCH(bool, refused);
    open();
    typeCode(m_form->edtPecuaristaInicial, typed);
    // The notice is announced before the Tab that raises it, and only for the refused row: for the
    // others boxes() must stay empty.
    if (refused)
        f.dialogs().expectNotice(QStringLiteral("Pecuarista não encontrado."));
    QTest::keyClick(m_form->edtPecuaristaInicial, Qt::Key_Tab);
    QCOMPARE(m_form->edtPecuaristaInicial->text(), shown);
    QCOMPARE(m_form->lbpecuaristaInicial->text(), name);
    QCOMPARE(boxes(), refused ? QStringList{"Registro não encontrado. | Pecuarista não encontrado."}
                              : QStringList());
    // A refused code keeps the focus; an accepted one lets it go on to the final code.
    QTRY_COMPARE(QApplication::focusWidget(),
                 refused ? m_form->edtPecuaristaInicial : m_form->edtPecuaristaFinal);
}

void tst_RPropriedadeRural::rancherSearch()
{
    open();
    QStringList firstRows;
    // Prepared before F3 is pressed, since the search is worked from inside this callback. The
    // first row is copied out before the typing narrows the list.
    whenShown<TF_PesquisaGlobal5>({}, [&](TF_PesquisaGlobal5 *search) {
        QCOMPARE(search->ComboBox1->currentText(), QStringLiteral("Nome"));
        QCOMPARE(search->ComboBox2->currentText(), QStringLiteral("Contendo"));
        firstRows = queryRows(search->Query).first();
        typeText(search->Word_Search, QStringLiteral("nonato"));
        QTest::keyClick(search->Word_Search, Qt::Key_Return); // one row: chosen at once
    });
    m_form->edtPecuaristaFinal->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(m_form->edtPecuaristaFinal, Qt::Key_F3);
    // The unfiltered list starts with code 0, so the search can also choose all ranchers.
    QCOMPARE(firstRows, (QStringList{"0", "< Todos >"}));
    QCOMPARE(m_form->edtPecuaristaFinal->text(), QStringLiteral("113"));
    QCOMPARE(m_form->lbpecuaristafinal->text(), QStringLiteral("RAIMUNDO NONATO SILVA"));

    // The button searches for its own code; a cancelled search changes nothing.
    whenShown<TF_PesquisaGlobal5>({}, [](TF_PesquisaGlobal5 *search) { search->reject(); });
    m_form->b_PecuaristaInicial->click();
    // The button moves the focus to the edit it belongs to, away from the final code used just
    // before.
    QCOMPARE(m_form->focusedControl(), m_form->edtPecuaristaInicial);
    // Still 0, which also shows that the F3 search above filled the edit it was called from and
    // not this one.
    QCOMPARE(m_form->edtPecuaristaInicial->text(), QStringLiteral("0"));
    QCOMPARE(m_form->lbpecuaristaInicial->text(), QStringLiteral("< Todos >"));
    QCOMPARE(m_form->lbpecuaristafinal->text(), QStringLiteral("RAIMUNDO NONATO SILVA"));
}

void tst_RPropriedadeRural::invalidRange_data()
{
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<QString>("final");
    QTest::newRow("initial above final") << "106" << "103";
    // PropertyReports itself takes a final code of 0 as no upper limit, but the window compares
    // the numbers as they are: 112 is greater than 0, so it refuses the range.
    QTest::newRow("initial above 0, final 0") << "112" << "0";
}

void tst_RPropriedadeRural::invalidRange()
{
    QFETCH(QString, inicial);
    QFETCH(QString, final);
    open();
    typeCode(m_form->edtPecuaristaInicial, inicial);
    typeCode(m_form->edtPecuaristaFinal, final);
    // Held in a variable because the watch works only while it lives; it must outlast the click
    // for the count below to mean anything.
    const auto previewed = closePreview();
    // The start of the message is enough here; the whole text and its caption are compared through
    // boxes() below.
    f.dialogs().expectNotice(QStringLiteral("O código do pecuarista inicial não pode"));
    m_form->B_Visualiza->click();
    QCOMPARE(boxes(), QStringList{"Intervalo inválido. | O código do pecuarista inicial não pode "
                                  "ser maior que o final."});
    QCOMPARE(previewed->seen(), 0);
    // The range is checked before the query is opened, so a refused click leaves it inactive.
    QVERIFY(!m_form->q_PropriedadeRural()->isActive());
    QVERIFY(!m_form->BotaoClicado());
}

// Starts the preview while an unknown final code still has the focus, so no Tab has set off its
// check. The click itself must bring that check about and stop before the query and the preview.
void tst_RPropriedadeRural::unknownCodeStopsTheReport()
{
    open();
    typeCode(m_form->edtPecuaristaFinal, QStringLiteral("999"));
    const auto previewed = closePreview();
    f.dialogs().expectNotice(QStringLiteral("Pecuarista não encontrado."));
    m_form->B_Visualiza->click(); // the code is still being typed
    // Exactly one box: the code is not refused a second time when the focus goes back to it.
    QCOMPARE(boxes(), QStringList{"Registro não encontrado. | Pecuarista não encontrado."});
    QCOMPARE(previewed->seen(), 0);
    QVERIFY(!m_form->q_PropriedadeRural()->isActive());
    // QTRY keeps events running while it waits, as the focus may return a little after the click
    // has ended.
    QTRY_COMPARE(QApplication::focusWidget(), m_form->edtPecuaristaFinal);
}

void tst_RPropriedadeRural::previewOfEachLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail"); // a text only this level prints
    QTest::newRow("Dados Gerais") << 1 << "Propriedades Rurais - Dados Gerais"
                                  << "Inscrição Produto";
    QTest::newRow("Dados Gerais e Complementares")
        << 2 << "Propriedades Rurais - Dados Gerais e Complementares" << "Município Próximo:";
    QTest::newRow("Todas as Informações")
        << 3 << "Propriedades Rurais - Todas as Informações" << "Curral de Apartação:";
}

// Previews ranchers 101 to 104 at each level. The texts are collected inside the callback, while
// the preview and its document exist, and compared once the click has returned.
void tst_RPropriedadeRural::previewOfEachLevel()
{
    QFETCH(int, level);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    open();
    typeCode(m_form->edtPecuaristaInicial, QStringLiteral("101"));
    typeCode(m_form->edtPecuaristaFinal, QStringLiteral("104"));
    // The button ids in the group are the level numbers, 1 to 3.
    m_form->rgImprimirItems->button(level)->click();
    snap(m_form, QStringLiteral("rpropriedaderural"));
    QStringList texts;
    int pages = 0;
    whenShown<TF_Preview>({}, [&](TF_Preview *p) {
        // Closes the preview however the callback ends, including the early return of a failed
        // QTRY_VERIFY.
        const auto close = qScopeGuard([p] { p->close(); });
        // The document is read only once the preview reports that it has executed.
        QTRY_VERIFY(p->Executed);
        const report::PageModel all = p->document()->model();
        pages = all.pageCount();
        for (const report::Page &page : all.pages)
            texts << page.texts();
        snap(p, QStringLiteral("rpropriedaderural-preview-%1").arg(level));
    });
    m_form->B_Visualiza->click();
    // The leave check of the final code ran before the report.
    QCOMPARE(m_form->lbpecuaristafinal->text(), QStringLiteral("AGROPECUÁRIA SANTA FÉ LTDA"));
    // Still 0 if the callback never reached the document, so this also shows that a preview was
    // opened.
    QVERIFY(pages > 0);
    QVERIFY(texts.contains(title));
    QVERIFY(texts.contains(detail));
    QVERIFY(texts.contains(QStringLiteral("Pecuarista :   101 - ANTÔNIO CARLOS FERREIRA até 104 - "
                                          "AGROPECUÁRIA SANTA FÉ LTDA")));
    QVERIFY(texts.contains(QStringLiteral("Usuário: KOVAL")));
    QVERIFY(!texts.contains(QStringLiteral("105 - ")));
    QVERIFY(!m_form->BotaoClicado());
}

// Types no codes, so both stay at 0 and the PDF covers all ranchers at level 3. With no printer
// the window offers a PDF instead: the question is answered with Yes, the file dialog with a path,
// and a notice confirms the file.
void tst_RPropriedadeRural::printWithoutPrinterToPdf()
{
    open();
    m_form->rgImprimirItems->button(3)->click();
    const QString path = m_dir.filePath(QStringLiteral("propriedades.pdf"));
    f.dialogs().expect(QMessageBox::Yes); // no printer: save as PDF
    f.dialogs().expectNotice(QStringLiteral("Relatório salvo em"));
    answerFileDialog(QStringLiteral("SaveDialogPdf"), path);
    m_form->B_Imprime->click();
    // Only the last box is compared, because the question about saving as PDF came before it.
    QCOMPARE(boxes().last(), QStringLiteral("Informação | Relatório salvo em %1")
                                 .arg(QDir::toNativeSeparators(path)));
    savePdfPictures(path, QStringLiteral("rpropriedaderural-todas"));
    const QStringList pages = pdfPages(path);
    QVERIFY(pages.size() >= 14); // a page for each rancher at least
    const QString all = pages.join(u'\f');
    QVERIFY(all.contains(QStringLiteral("Propriedades Rurais - Todas as Informações")));
    // The layout has three spaces after the colon, but text read back from a PDF need not keep
    // their number, so any run of white space is accepted.
    QVERIFY(all.contains(QRegularExpression(QStringLiteral("Pecuarista :\\s+< Todos >"))));
    QVERIFY(all.contains(QStringLiteral("Outros - Compostagem em leira coberta.")));
    QVERIFY(pages.first().contains(QStringLiteral("MORVANTA Software")));
}

// The window the module's services make is the one the register's print button shows,
// without waiting; it keeps its codes and level from one showing to the next.
void tst_RPropriedadeRural::fromTheRegistersPrintButton()
{
    TF_PropriedadeRural *browse = f.openBrowse();
    RegisterFixture::type(browse->Edit1, QStringLiteral("101")); // a rancher's properties listed
    RegisterFixture::tab();
    // Kept in a local variable and not in m_form, so that cleanupTest() does not delete a window
    // this test did not make.
    auto *form = qobject_cast<TF_RPropriedadeRural *>(browse->F_RPropriedadeRural.data());
    QVERIFY(form);
    QVERIFY(!form->isVisible());
    // The window is not modal, so the click returns with it open and the test can go on in plain
    // sequence, without a callback.
    browse->B_Print->click();
    QVERIFY(form->isVisible());
    QVERIFY(!form->isModal());
    RegisterFixture::activate(form);
    typeCode(form->edtPecuaristaInicial, QStringLiteral("110"));
    typeCode(form->edtPecuaristaFinal, QStringLiteral("113"));
    form->rgImprimirItems->button(2)->click();
    snap(form, QStringLiteral("rpropriedaderural-do-cadastro"));

    const QString path = m_dir.filePath(QStringLiteral("complementares.pdf"));
    f.dialogs().expect(QMessageBox::Yes); // no printer: save as PDF
    f.dialogs().expectNotice(QStringLiteral("Relatório salvo em"));
    answerFileDialog(QStringLiteral("SaveDialogPdf"), path);
    form->B_Imprime->click();
    QCOMPARE(f.dialogs().texts().last(),
             QStringLiteral("Relatório salvo em %1").arg(QDir::toNativeSeparators(path)));
    savePdfPictures(path, QStringLiteral("rpropriedaderural-complementares"));
    const QStringList pages = pdfPages(path);
    QVERIFY(!pages.isEmpty());
    for (const QString &page : pages) {
        QVERIFY(page.contains(QStringLiteral("Propriedades Rurais - Dados Gerais e Complementares")));
        // Found on each page because the page header repeats the range, which starts with the
        // initial code, 110, whichever rancher the page lists.
        QVERIFY(page.contains(QStringLiteral("110 - ")));
        QVERIFY(page.contains(QStringLiteral("MORVANTA Software")));
        QVERIFY(page.contains(QStringLiteral("Usuário: KOVAL")));
        QVERIFY(!page.contains(QStringLiteral("Curral de Apartação:"))); // level 3 only
    }
    const QString all = pages.join(u'\f');
    QVERIFY(all.contains(QStringLiteral("RAIMUNDO NONATO SILVA")));
    // Rancher 104 lies below the range 110 to 113, so finding it would mean that the typed codes
    // did not reach the query.
    QVERIFY(!all.contains(QStringLiteral("104 - AGROPECUÁRIA")));

    // Leaving hides the window without destroying it. That is why the pointer can be compared
    // below, and why the codes, the name and the level are still there on the second showing.
    form->B_Sair->click();
    QVERIFY(!form->isVisible());
    browse->B_Print->click();
    QCOMPARE(browse->F_RPropriedadeRural.data(), form); // the same window again
    QCOMPARE(form->edtPecuaristaInicial->text(), QStringLiteral("110"));
    QCOMPARE(form->lbpecuaristafinal->text(), QStringLiteral("RAIMUNDO NONATO SILVA"));
    QCOMPARE(form->level(), 2);
}

QTEST_MAIN(tst_RPropriedadeRural)
#include "tst_rpropriedaderural.moc"
