#include "documents.h"
#include "modal.h"
#include "scripteddialogs.h"
#include "testdatabase.h"
#include "widgettest.h"

#include "framework/pesquisaglobal5.h"
#include "framework/preview.h"
#include "framework/speedbutton.h"
#include "platform/app/application.h"
#include "platform/error.h"
#include "platform/report/pagemodel.h"
#include "platform/ui/dbgrid.h"
#include "register/rpropriedaderural.h"
#include "session/datamodule.h"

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
class tst_RPropriedadeRural : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void leavingACode_data();
    void leavingACode();
    void rancherSearch();
    void invalidRange_data();
    void invalidRange();
    void unknownCodeStopsTheReport();
    void previewOfEachLevel_data();
    void previewOfEachLevel();
    void printWithoutPrinterToPdf();

private:
    void open();
    void typeCode(QLineEdit *edit, const QString &code);
    QStringList boxes() const;
    static std::shared_ptr<bool> closePreview();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScopedScriptedDialogs> m_dialogs;
    TF_RPropriedadeRural *m_form = nullptr;
    QStringList m_errors;
    QTemporaryDir m_dir;
};

void tst_RPropriedadeRural::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->connect(QStringLiteral("KOVAL"), QStringLiteral("KOVAL"));
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("KOVAL"));
    DataModule_Library->SetEmpresa(1);
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    ModuleApplication::instance()->setExceptionHandler(
        [this](const std::exception &e) { m_errors << errorMessage(e); });
}

void tst_RPropriedadeRural::cleanupTestCase()
{
    ModuleApplication::instance()->clearExceptionHandler();
    delete F_PesquisaGlobal5.data();
    delete DataModule_Library;
    DataModule_Library = nullptr;
    m_db.reset();
}

void tst_RPropriedadeRural::init()
{
    m_errors.clear();
    m_dialogs = std::make_unique<ScopedScriptedDialogs>();
}

void tst_RPropriedadeRural::cleanup()
{
    delete m_form;
    m_form = nullptr;
    QCOMPARE((*m_dialogs)->unexpected(), 0);
    m_dialogs.reset();
    QCOMPARE(m_errors, QStringList());
}

void tst_RPropriedadeRural::open()
{
    m_form = new TF_RPropriedadeRural;
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

// Focus, select all, type; the focus stays in the edit.
void tst_RPropriedadeRural::typeCode(QLineEdit *edit, const QString &code)
{
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, code);
}

QStringList tst_RPropriedadeRural::boxes() const
{
    QStringList out;
    for (const Dialogs::Shown &box : (*m_dialogs)->shown())
        out << box.caption + QStringLiteral(" | ") + box.text;
    return out;
}

// Closes a preview that a click opens at once and tells whether one did; gives up when none
// shows, so it never acts on a later test's preview.
std::shared_ptr<bool> tst_RPropriedadeRural::closePreview()
{
    auto previewed = std::make_shared<bool>(false);
    whenShown<TF_Preview>(
        {},
        [previewed](TF_Preview *p) {
            *previewed = true;
            p->close();
        },
        0);
    return previewed;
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
    whenShown<TF_PesquisaGlobal5>({}, [&](TF_PesquisaGlobal5 *search) {
        QCOMPARE(search->ComboBox1->currentText(), QStringLiteral("Nome"));
        QCOMPARE(search->ComboBox2->currentText(), QStringLiteral("Contendo"));
        firstRows = queryRows(search->Query).first();
        typeText(search->Word_Search, QStringLiteral("nonato"));
        QTest::keyClick(search->Word_Search, Qt::Key_Return); // one row: chosen at once
    });
    m_form->edtPecuaristaFinal->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(m_form->edtPecuaristaFinal, Qt::Key_F3);
    QCOMPARE(firstRows, (QStringList{"0", "< Todos >"}));
    QCOMPARE(m_form->edtPecuaristaFinal->text(), QStringLiteral("113"));
    QCOMPARE(m_form->lbpecuaristafinal->text(), QStringLiteral("RAIMUNDO NONATO SILVA"));

    // The button searches for its own code; a cancelled search changes nothing.
    whenShown<TF_PesquisaGlobal5>({}, [](TF_PesquisaGlobal5 *search) { search->reject(); });
    m_form->b_PecuaristaInicial->click();
    QCOMPARE(m_form->focusedControl(), m_form->edtPecuaristaInicial);
    QCOMPARE(m_form->edtPecuaristaInicial->text(), QStringLiteral("0"));
    QCOMPARE(m_form->lbpecuaristaInicial->text(), QStringLiteral("< Todos >"));
    QCOMPARE(m_form->lbpecuaristafinal->text(), QStringLiteral("RAIMUNDO NONATO SILVA"));
}

void tst_RPropriedadeRural::invalidRange_data()
{
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<QString>("final");
    QTest::newRow("initial above final") << "106" << "103";
    QTest::newRow("initial above 0, final 0") << "112" << "0";
}

void tst_RPropriedadeRural::invalidRange()
{
    QFETCH(QString, inicial);
    QFETCH(QString, final);
    open();
    typeCode(m_form->edtPecuaristaInicial, inicial);
    typeCode(m_form->edtPecuaristaFinal, final);
    const auto previewed = closePreview();
    m_form->B_Visualiza->click();
    QCOMPARE(boxes(), QStringList{"Intervalo inválido. | O código do pecuarista inicial não pode "
                                  "ser maior que o final."});
    QVERIFY(!*previewed);
    QVERIFY(!m_form->q_PropriedadeRural()->isActive());
    QVERIFY(!m_form->BotaoClicado());
}

void tst_RPropriedadeRural::unknownCodeStopsTheReport()
{
    open();
    typeCode(m_form->edtPecuaristaFinal, QStringLiteral("999"));
    const auto previewed = closePreview();
    m_form->B_Visualiza->click(); // the code is still being typed
    QCOMPARE(boxes(), QStringList{"Registro não encontrado. | Pecuarista não encontrado."});
    QVERIFY(!*previewed);
    QVERIFY(!m_form->q_PropriedadeRural()->isActive());
    QTRY_COMPARE(QApplication::focusWidget(), m_form->edtPecuaristaFinal);
}

void tst_RPropriedadeRural::previewOfEachLevel_data()
{
    QTest::addColumn<int>("nivel");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail"); // a text only this level prints
    QTest::newRow("Dados Gerais") << 1 << "Propriedades Rurais - Dados Gerais"
                                  << "Inscrição Produto";
    QTest::newRow("Dados Gerais e Complementares")
        << 2 << "Propriedades Rurais - Dados Gerais e Complementares" << "Município Próximo:";
    QTest::newRow("Todas as Informações")
        << 3 << "Propriedades Rurais - Todas as Informações" << "Curral de Apartação:";
}

void tst_RPropriedadeRural::previewOfEachLevel()
{
    QFETCH(int, nivel);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    open();
    typeCode(m_form->edtPecuaristaInicial, QStringLiteral("101"));
    typeCode(m_form->edtPecuaristaFinal, QStringLiteral("104"));
    m_form->rgImprimirItems->button(nivel)->click();
    snap(m_form, QStringLiteral("rpropriedaderural"));
    QStringList texts;
    int pages = 0;
    whenShown<TF_Preview>({}, [&](TF_Preview *p) {
        const auto close = qScopeGuard([p] { p->close(); });
        QTRY_VERIFY(p->Executed);
        pages = p->pages()->pageCount();
        for (const report::Page &page : p->pages()->pages)
            texts << page.texts();
        snap(p, QStringLiteral("rpropriedaderural-preview-%1").arg(nivel));
    });
    m_form->B_Visualiza->click();
    // The leave check of the final code ran before the report.
    QCOMPARE(m_form->lbpecuaristafinal->text(), QStringLiteral("AGROPECUÁRIA SANTA FÉ LTDA"));
    QVERIFY(pages > 0);
    QVERIFY(texts.contains(title));
    QVERIFY(texts.contains(detail));
    QVERIFY(texts.contains(QStringLiteral("Pecuarista :   101 - ANTÔNIO CARLOS FERREIRA até 104 - "
                                          "AGROPECUÁRIA SANTA FÉ LTDA")));
    QVERIFY(texts.contains(QStringLiteral("Usuário: KOVAL")));
    QVERIFY(!texts.contains(QStringLiteral("105 - ")));
    QVERIFY(!m_form->BotaoClicado());
}

void tst_RPropriedadeRural::printWithoutPrinterToPdf()
{
    open();
    m_form->rgImprimirItems->button(3)->click();
    const QString path = m_dir.filePath(QStringLiteral("propriedades.pdf"));
    (*m_dialogs)->expect(QMessageBox::Yes); // no printer: save as PDF
    answerFileDialog(QStringLiteral("SaveDialogPdf"), path);
    m_form->B_Imprime->click();
    QCOMPARE(boxes().last(), QStringLiteral("Informação | Relatório salvo em %1")
                                 .arg(QDir::toNativeSeparators(path)));
    savePdfPictures(path, QStringLiteral("rpropriedaderural-todas"));
    const QStringList pages = pdfPages(path);
    QVERIFY(pages.size() >= 14); // a page for each rancher at least
    const QString all = pages.join(u'\f');
    QVERIFY(all.contains(QStringLiteral("Propriedades Rurais - Todas as Informações")));
    QVERIFY(all.contains(QRegularExpression(QStringLiteral("Pecuarista :\\s+< Todos >"))));
    QVERIFY(all.contains(QStringLiteral("Outros - Compostagem em leira coberta.")));
    QVERIFY(pages.first().contains(QStringLiteral("MORVANTA Software")));
}

QTEST_MAIN(tst_RPropriedadeRural)
#include "tst_rpropriedaderural.moc"
