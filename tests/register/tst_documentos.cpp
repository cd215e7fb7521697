/*
 * Tests the documents page of the detail window and the document window behind it, comparing what
 * the user sees with the rows in the database. A test enters through onDetailPage, registers what
 * the next modal window should do with inEditor or chooseFile, and only then clicks the button
 * that opens it, because the click returns after that window has closed. Message boxes are
 * announced the same way, through dialogs().expect before the click. Links and files that would go
 * to the desktop end up in m_desktop, where the tests read them.
 */
#include "registerfixture.h"

#include "desktopstandin.h"
#include "framework/speedbutton.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridview.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"
#include "register/propriedaderuraldetalhedocumentos.h"
#include "register/storedfiles.h"
#include "session/ui_routines.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

// The documents of a property as a buyer keeps them: listed on the detail window's page, added,
// changed and deleted through the document window, a PDF attached, replaced and opened.
class tst_Documentos : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void attachAndReplace();
    void deleteUnsentAndSent_data();
    void deleteUnsentAndSent();
    void sentDocumentIsLocked();
    void savedDocumentIsListed_data();
    void savedDocumentIsListed();
    void storedWithoutSubtypeIsListed();
    void typeWithSubtypesNeedsOne();
    void newPropertySavedFirst();
    void openStoredPdf();
    void links_data();
    void links();

private:
    void initTest() override;
    void cleanupTest() override;
    // Runs `inside` in the document window the next click opens.
    void inEditor(const std::function<void(TF_PropriedadeRuralDetalheDocumentos *)> &inside);
    // Answers the next file dialog with `path`.
    static void chooseFile(const QString &path);
    QString pdf(const QString &name, const QByteArray &body);
    TF_PropriedadeRuralDetalhe *detail() const { return f.browse()->F_PropriedadeRuralDetalhe; }
    QStringList listed() const;

    RegisterFixture f;
    // Renewed for each test; replacing or destroying it deletes its folder with the PDFs written
    // by pdf().
    std::unique_ptr<QTemporaryDir> m_files;
    // Lives as long as the test object and so across tests, which is why initTest empties its
    // list.
    DesktopStandIn m_desktop;
};

void tst_Documentos::initTest()
{
    f.setUp();
    // Postal codes come from the local tables, which fillNewProperty relies on.
    f.sql("update koval.config_koval set utiliza_webservice_cep = 0");
    m_files = std::make_unique<QTemporaryDir>();
    m_desktop.opened.clear();
    // From here on QDesktopServices hands URLs of these schemes to m_desktop's "open" slot instead
    // of starting a program, so a test can check what would have been opened.
    for (const char *scheme : {"file", "http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_desktop, "open");
}

void tst_Documentos::cleanupTest()
{
    // The handlers are global to the application and must not outlast the test that set them.
    for (const char *scheme : {"file", "http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    f.tearDown();
    // Deletes the copies of stored files written for opening, once the windows that used them are
    // gone.
    storedfiles::removeAll();
}

// Wraps `body` in a PDF's first and last lines; nothing between them is real PDF structure. The
// body "primeiro" gives 9 + 8 + 7 = 24 bytes, and "segundo, maior" 9 + 14 + 7 = 30, so the two
// files differ in size as well as in content.
QString tst_Documentos::pdf(const QString &name, const QByteArray &body)
{
    const QString path = m_files->filePath(name);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write("%PDF-1.4\n" + body + "\n%%EOF\n");
    return path;
}

// Descriptions in the order of the dataset, so comparisons with it check the order too. Rows are
// read by index rather than by moving through them, which leaves alone the current row a test has
// chosen with locate.
QStringList tst_Documentos::listed() const
{
    QStringList out;
    Query *q = detail()->Q_Documentos;
    for (int r = 0; r < q->recordCount(); ++r)
        out << q->valueAt(r, q->fieldByName("DESCRICAO")->index()).toString();
    return out;
}

// Only registers the answer, so it must be called before the click that opens the dialog.
void tst_Documentos::chooseFile(const QString &path)
{
    RegisterFixture::whenModal(
        [path](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            // A failed check returns from this lambda before the dialog is accepted.
            QCOMPARE(dialog->nameFilters(), QStringList{"Arquivos pdf (*.pdf)"});
            // Typed into the dialog's file name box, then Open.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(path);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
        },
        "QFileDialog");
}

// Returns at once; `inside` runs later, during the click that opens the window, and is therefore
// copied into the callback. The references a test's lambda captures must still be alive at that
// click.
void tst_Documentos::inEditor(const std::function<void(TF_PropriedadeRuralDetalheDocumentos *)> &inside)
{
    RegisterFixture::whenModal(
        [this, inside](QWidget *window) {
            RegisterFixture::activate(window);
            auto *editor = qobject_cast<TF_PropriedadeRuralDetalheDocumentos *>(window);
            QCOMPARE(editor->windowTitle(), QStringLiteral("Documentos Propriedade Rural"));
            inside(editor);
            if (editor->isVisible()) {
                QTest::qFail("the document window was left open", __FILE__, __LINE__);
                // Called by its qualified name so that no override of done() in the document
                // window can keep it open.
                editor->QDialog::done(0);
            }
        },
        "TF_PropriedadeRuralDetalheDocumentos");
}

// Follows one document through the whole path: created with a type, a subtype and a file, saved,
// then opened again to have its file replaced. The database is read after each step, because
// attaching stores the file before the window is saved.
void tst_Documentos::attachAndReplace()
{
    const QString first = pdf(QStringLiteral("car-2025.pdf"), "primeiro");
    const QString second = pdf(QStringLiteral("car-2025-retificado.pdf"), "segundo, maior");
    f.onDetailPage(QStringLiteral("101"), 2, &TF_PropriedadeRuralDetalhe::tabDocumentos, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        QCOMPARE(listed(), QStringList{"CCIR 2024"});
        // Filled inside the document window and used after it has closed, to find the new row in
        // the database.
        int key = 0;
        inEditor([&](TF_PropriedadeRuralDetalheDocumentos *e) {
            key = e->MainTable->fieldByName("ID_PROPRIEDADE_RURAL_DOCTOS")->asInteger();
            QCOMPARE(e->txtID->text(), QString::number(key));
            QCOMPARE(e->cmbTipo->currentText(), QStringLiteral("1-Documentos do Imóvel"));
            RegisterFixture::type(e->edtDescricao, QStringLiteral("Recibo do CAR 2025"));
            RegisterFixture::type(e->edtNumero, QStringLiteral("PA-1504208-X"));
            // The type picked from its list brings its own subtypes.
            e->cmbTipo->setFocus();
            QCOMPARE(e->cmbTipo->findText("2-Ambiental"), 1);
            e->cmbTipo->setCurrentIndex(1);
            // setCurrentIndex alone does not emit activated, which Qt sends only for a choice made
            // by the user, so the test sends it.
            Q_EMIT e->cmbTipo->activated(1);
            RegisterFixture::tab();
            // Nothing was picked here: changing the type has replaced the subtype of the first
            // type with one of type 2.
            QCOMPARE(e->cmbSubTipo->currentText(), QStringLiteral("201-Recibo do CAR"));
            // Typed as digits only, day first; the row read after saving holds 2027-12-31.
            RegisterFixture::type(e->edtDataValidade, QStringLiteral("31122027"));
            chooseFile(first);
            e->btnArquivo->click();
            // Attaching writes the new document and its file at once.
            QCOMPARE(f.sql(QStringLiteral("select nome_arquivo || '|' || length(arquivo) || '|' || "
                                          "tipo || '|' || sub_tipo from "
                                          "koval_pec.propriedade_rural_documentos where "
                                          "id_propriedade_rural_doctos = %1")
                               .arg(key))
                         .toString(),
                     QStringLiteral("car-2025.pdf|%1|2|201").arg(QFileInfo(first).size()));
            QCOMPARE(e->edtArquivo->text(), QStringLiteral("car-2025.pdf"));
            e->B_Grava->click();
        });
        // The lambda given to inEditor above runs inside this click; the lines below see the
        // finished result.
        d->btnInserirDocumento->click();
        QCOMPARE(listed(), (QStringList{"CCIR 2024", "Recibo do CAR 2025"}));
        QCOMPARE(f.sql(QStringLiteral("select numero || '|' || data_validade || '|' || excluido from "
                                      "koval_pec.propriedade_rural_documentos where "
                                      "id_propriedade_rural_doctos = %1")
                           .arg(key))
                     .toString(),
                 QStringLiteral("PA-1504208-X|2027-12-31|0"));

        // A second file replaces the first.
        QVERIFY(d->Q_Documentos->locate("ID_PROPRIEDADE_RURAL_DOCTOS", key));
        inEditor([&](TF_PropriedadeRuralDetalheDocumentos *e) {
            QCOMPARE(e->edtDescricao->text(), QStringLiteral("Recibo do CAR 2025"));
            chooseFile(second);
            e->btnArquivo->click();
            e->B_Sair->click(); // the file is stored already: nothing asked
        });
        // Calls the grid's double click handler directly, without a mouse event.
        d->cxGridDocumentos->OnDblClick(d->cxGridDocumentos);
        QFile file(second);
        file.open(QIODevice::ReadOnly);
        // The escape encoding leaves plain ASCII without backslashes as it is, so the stored bytes
        // can be compared with the text of the second file.
        QCOMPARE(f.sql(QStringLiteral("select encode(arquivo, 'escape') || '|' || nome_arquivo from "
                                      "koval_pec.propriedade_rural_documentos where "
                                      "id_propriedade_rural_doctos = %1")
                           .arg(key))
                     .toString(),
                 QString::fromLatin1(file.readAll()) + QStringLiteral("|car-2025-retificado.pdf"));
    });
}

// Both rows go through the same steps in the window and differ in what stays behind in the table:
// nothing, or one row marked as deleted.
void tst_Documentos::deleteUnsentAndSent_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("property");
    QTest::addColumn<int>("document");
    QTest::addColumn<int>("rowsLeft"); // of the document, in the table
    QTest::newRow("never sent: removed") << "101" << 2 << 4 << 0;
    QTest::newRow("sent to NicePlanet: kept, marked deleted") << "106" << 7 << 8 << 1;
}

void tst_Documentos::deleteUnsentAndSent()
{
    QFETCH(QString, code);
    QFETCH(int, property);
    QFETCH(int, document);
    QFETCH(int, rowsLeft);
    f.onDetailPage(code, property, &TF_PropriedadeRuralDetalhe::tabDocumentos, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        QVERIFY(d->Q_Documentos->locate("ID_PROPRIEDADE_RURAL_DOCTOS", document));
        // Answering No first proves that the question protects the document: the list still has
        // its single entry.
        f.dialogs().expect(QMessageBox::No);
        d->btnExcluirDocumento->click();
        QCOMPARE(listed().size(), 1);
        f.dialogs().expect(QMessageBox::Yes);
        d->btnExcluirDocumento->click();
        // The page is empty in both cases, even where the row is still in the table.
        QCOMPARE(listed(), QStringList());
    });
    QCOMPARE(f.count(QStringLiteral("select count(*) from koval_pec.propriedade_rural_documentos "
                                    "where id_propriedade_rural_doctos = %1")
                         .arg(document)),
             rowsLeft);
    // A row that was kept must carry the mark; count() just turns the single value of the query
    // into a number.
    if (rowsLeft)
        QCOMPARE(f.count(QStringLiteral("select excluido from koval_pec.propriedade_rural_documentos "
                                        "where id_propriedade_rural_doctos = %1")
                             .arg(document)),
                 1);
}

// Opens a document already sent and checks that its fields and the file button are locked, then
// one of another property, where the description, the type and the file button must be free. The
// second half shows that the lock follows the document and is not left over from the window opened
// before.
void tst_Documentos::sentDocumentIsLocked()
{
    f.onDetailPage(QStringLiteral("106"), 7, &TF_PropriedadeRuralDetalhe::tabDocumentos, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        inEditor([&](TF_PropriedadeRuralDetalheDocumentos *e) {
            QCOMPARE(e->edtDescricao->text(), QStringLiteral("Recibo do CAR"));
            QVERIFY(e->edtDescricao->isReadOnly());
            QVERIFY(e->edtNumero->isReadOnly());
            QVERIFY(!e->cmbTipo->isEnabled());
            QVERIFY(!e->cmbSubTipo->isEnabled());
            QVERIFY(!e->edtDataValidade->isEnabled());
            QVERIFY(!e->btnArquivo->isEnabled());
            // No box is expected on leaving, as nothing could be changed.
            e->B_Sair->click();
        });
        d->btnAlterarDocumentos->click();
        // An unsent one opens for changing, and so does a new one after it.
    });
    f.onDetailPage(QStringLiteral("101"), 2, &TF_PropriedadeRuralDetalhe::tabDocumentos, [&] {
        inEditor([&](TF_PropriedadeRuralDetalheDocumentos *e) {
            QVERIFY(!e->edtDescricao->isReadOnly());
            QVERIFY(e->cmbTipo->isEnabled());
            QVERIFY(e->btnArquivo->isEnabled());
            e->B_Sair->click();
        });
        detail()->btnAlterarDocumentos->click();
    });
}

// `stored` is type and subtype as the database holds them. A type without subtypes is stored with
// subtype 0 and not null; a null would make the whole joined text null in SQL.
void tst_Documentos::savedDocumentIsListed_data()
{
    QTest::addColumn<QString>("type"); // empty: the one the window opens with
    QTest::addColumn<QString>("stored");
    QTest::newRow("the first type, its first subtype") << QString() << "1|101";
    QTest::newRow("a type without subtypes") << "5-Outros" << "5|0";
}

// What the user saves is on the page afterwards, whether or not its type has subtypes.
void tst_Documentos::savedDocumentIsListed()
{
    QFETCH(QString, type);
    QFETCH(QString, stored);
    f.onDetailPage(QStringLiteral("101"), 2, &TF_PropriedadeRuralDetalhe::tabDocumentos, [&] {
        int key = 0;
        inEditor([&](TF_PropriedadeRuralDetalheDocumentos *e) {
            key = e->MainTable->fieldByName("ID_PROPRIEDADE_RURAL_DOCTOS")->asInteger();
            RegisterFixture::type(e->edtDescricao, QStringLiteral("Croqui da sede"));
            // Without a type the window's own first choice is kept, which must end up as "1|101".
            if (!type.isEmpty()) {
                e->cmbTipo->setFocus();
                const int index = e->cmbTipo->findText(type);
                e->cmbTipo->setCurrentIndex(index);
                Q_EMIT e->cmbTipo->activated(index);
                RegisterFixture::tab();
            }
            e->B_Grava->click();
            // A refused save would leave the window open, so a closed one means that it was
            // accepted.
            QVERIFY(!e->isVisible());
        });
        detail()->btnInserirDocumento->click();
        QCOMPARE(listed(), (QStringList{"CCIR 2024", "Croqui da sede"}));
        QCOMPARE(f.sql(QStringLiteral("select tipo || '|' || sub_tipo from "
                                      "koval_pec.propriedade_rural_documentos where "
                                      "id_propriedade_rural_doctos = %1")
                           .arg(key))
                     .toString(),
                 stored);
    });
}

// Documents stored earlier without a subtype are listed, and saved again as they are.
void tst_Documentos::storedWithoutSubtypeIsListed()
{
    // The two rows cover both ways a missing subtype is stored: null and 0. Type 2 does have
    // subtypes, so the window itself would not offer these rows as a normal choice.
    f.sql("insert into koval_pec.propriedade_rural_documentos (id_propriedade_rural_doctos, "
          "id_propriedade_rural, descricao, tipo, sub_tipo, excluido) values "
          "(900, 2, 'Licença antiga', 2, null, 0), (901, 2, 'Recibo antigo', 2, 0, 0)");
    f.onDetailPage(QStringLiteral("101"), 2, &TF_PropriedadeRuralDetalhe::tabDocumentos, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        QCOMPARE(listed(), (QStringList{"CCIR 2024", "Licença antiga", "Recibo antigo"}));
        QVERIFY(d->Q_Documentos->locate("ID_PROPRIEDADE_RURAL_DOCTOS", 900));
        QCOMPARE(d->Q_Documentos->fieldByName("DESCRICAO_TIPO")->asString(),
                 QStringLiteral("2 - Ambiental"));
        // The row with a null subtype must still come through the list's query, with its type
        // described and the subtype description null.
        QVERIFY(d->Q_Documentos->fieldByName("DESCRICAO_SUBTIPO")->isNull());
        inEditor([&](TF_PropriedadeRuralDetalheDocumentos *e) {
            RegisterFixture::type(e->edtNumero, QStringLiteral("LAR-77"));
            e->B_Grava->click();
            QVERIFY(!e->isVisible());
        });
        // Changing only the number must neither ask for a subtype nor drop the document from the
        // list.
        d->btnAlterarDocumentos->click();
        QCOMPARE(listed(), (QStringList{"CCIR 2024", "Licença antiga", "Recibo antigo"}));
    });
    // Read after the detail window has closed, to show that the change really reached the table.
    QCOMPARE(f.sql("select numero from koval_pec.propriedade_rural_documentos where "
                   "id_propriedade_rural_doctos = 900")
                 .toString(),
             QStringLiteral("LAR-77"));
}

// A type that has subtypes is saved with one of them: without one the save is refused with a
// message, and the window stays for the user to choose it.
void tst_Documentos::typeWithSubtypesNeedsOne()
{
    // Declared outside the detail window's lambda because the last check runs after that window
    // has closed.
    int key = 0;
    f.onDetailPage(QStringLiteral("101"), 2, &TF_PropriedadeRuralDetalhe::tabDocumentos, [&] {
        inEditor([&](TF_PropriedadeRuralDetalheDocumentos *e) {
            key = e->MainTable->fieldByName("ID_PROPRIEDADE_RURAL_DOCTOS")->asInteger();
            RegisterFixture::type(e->edtDescricao, QStringLiteral("Matrícula"));
            e->MainTable->fieldByName("SUB_TIPO")->clear(); // a list left without a choice
            // Announced for the refusal only; the second save below must pass without a box.
            f.dialogs().expect(QMessageBox::Ok);
            e->B_Grava->click();
            QCOMPARE(f.shown(), QStringList{"É necessário informar o SubTipo do documento!"});
            QVERIFY(e->isVisible());
            e->cmbSubTipo->setFocus();
            const int matricula = e->cmbSubTipo->findText(QStringLiteral("102-Matrícula do Imóvel"));
            e->cmbSubTipo->setCurrentIndex(matricula);
            Q_EMIT e->cmbSubTipo->activated(matricula);
            e->B_Grava->click();
            QVERIFY(!e->isVisible());
        });
        detail()->btnInserirDocumento->click();
        QCOMPARE(listed(), (QStringList{"CCIR 2024", "Matrícula"}));
    });
    // The type stayed at the first one and the subtype is the one picked after the refusal, hence
    // "1|102".
    QCOMPARE(f.sql(QStringLiteral("select tipo || '|' || sub_tipo from "
                                  "koval_pec.propriedade_rural_documentos where "
                                  "id_propriedade_rural_doctos = %1")
                       .arg(key))
                 .toString(),
             QStringLiteral("1|102"));
}

// A document needs its property in the database, so adding one to a new property saves the
// property first. The test tries this twice: without a distance the save is refused and nothing is
// stored, and with one the property is there before the document window opens.
void tst_Documentos::newPropertySavedFirst()
{
    f.onDetailPage(
        QStringLiteral("101"), 0, &TF_PropriedadeRuralDetalhe::tabDocumentos,
        [&] {
            TF_PropriedadeRuralDetalhe *d = detail();
            // The new record has its key while it is still being inserted, so the test can look
            // for it in the table before and after the save.
            const int property = f.browse()->MainTable->fieldByName("ID_PROPRIEDADE_RURAL")->asInteger();
            const QString stored = QStringLiteral("select count(*) from koval_pec.propriedade_rural "
                                                  "where id_propriedade_rural = %1")
                                       .arg(property);
            RegisterFixture::fillNewProperty(d, QStringLiteral("fazenda dos documentos"));
            // Saved as "Grava" saves it: without a distance it is not, and no document is
            // started for it.
            d->PageControl1->setCurrentWidget(d->tabDocumentos);
            f.dialogs().expect(QMessageBox::Ok);
            d->btnInserirDocumento->click();
            QCOMPARE(f.shown(),
                     QStringList{"É necessário informar a distância da propriedade rural"});
            QCOMPARE(f.count(stored), 0);
            // The refusal must leave the record in insert state with what was typed, or the second
            // attempt would have nothing to save.
            QCOMPARE(f.browse()->MainTable->state(), DataSetState::Insert);

            RegisterFixture::addDistance(d, QStringLiteral("1"), QStringLiteral("12"),
                                         QStringLiteral("3"));
            d->PageControl1->setCurrentWidget(d->tabDocumentos);
            inEditor([&](TF_PropriedadeRuralDetalheDocumentos *e) {
                // The property is in the database before its document.
                QCOMPARE(f.count(stored), 1);
                RegisterFixture::type(e->edtDescricao, QStringLiteral("Matrícula"));
                e->cmbSubTipo->setFocus();
                const int matricula = e->cmbSubTipo->findText(QStringLiteral("102-Matrícula do Imóvel"));
                e->cmbSubTipo->setCurrentIndex(matricula);
                Q_EMIT e->cmbSubTipo->activated(matricula);
                e->B_Grava->click();
            });
            d->btnInserirDocumento->click();
            QCOMPARE(listed(), QStringList{"Matrícula"});
            QCOMPARE(f.count(QStringLiteral("select count(*) from koval_pec.propriedade_rural_documentos "
                                            "where id_propriedade_rural = %1")
                                 .arg(property)),
                     1);
            // The distance typed before the document must have been stored with the property, and
            // only once.
            QCOMPARE(f.count(QStringLiteral("select count(*) from koval_pec.propriedade_rural_distancia "
                                            "where id_propriedade_rural = %1")
                                 .arg(property)),
                     1);
        });
}

// Opens a stored file and compares the copy on disk with the bytes in the dataset, then checks
// that removeAll deletes that copy. The second part uses a document without a file, where a
// message takes the place of opening.
void tst_Documentos::openStoredPdf()
{
    f.onDetailPage(QStringLiteral("101"), 1, &TF_PropriedadeRuralDetalhe::tabDocumentos, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        QVERIFY(d->btnAbrirArquivo->isEnabled());
        Query *docs = d->Q_Documentos;
        QVERIFY(docs->locate("ID_PROPRIEDADE_RURAL_DOCTOS", 1));
        d->btnAbrirArquivo->click();
        QCOMPARE(m_desktop.opened.size(), 1);
        const QString path = m_desktop.opened.first().toLocalFile();
        QVERIFY2(path.endsWith(QLatin1String(".pdf")), qPrintable(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), docs->fieldByName("ARQUIVO")->asBytes());
        // Neither the group nor others may read the copy, so the masked permissions must be the
        // empty set.
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        // Closed before the removal, so that the test itself does not hold the file open.
        file.close();
        storedfiles::removeAll(); // as the module does when it unloads
        QVERIFY(!QFileInfo::exists(path));
    });
    // A document without a file says so.
    f.onDetailPage(QStringLiteral("101"), 2, &TF_PropriedadeRuralDetalhe::tabDocumentos, [&] {
        f.dialogs().expect(QMessageBox::Ok);
        detail()->btnAbrirArquivo->click();
        QCOMPARE(f.shown(), QStringList{"Este documento não tem arquivo anexado."});
    });
    // Still the one URL from the first part: the document without a file sent nothing to the
    // desktop.
    QCOMPARE(m_desktop.opened.size(), 1);
}

// `opened` decides both expectations: a link that is opened shows no box, and one that is refused
// shows a box and leaves the desktop's list empty.
void tst_Documentos::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("the platform's link") << "https://127.0.0.1:18443/arquivos/4908" << true;
    QTest::newRow("a local file is not opened") << "file:///etc/passwd" << false;
}

void tst_Documentos::links()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    // Document 8 belongs to property 7 of rancher 106, the one opened below; the link is set first
    // so that the page loads it.
    f.sql(QStringLiteral("update koval_pec.propriedade_rural_documentos set url_retorno_niceplanet = "
                         "'%1' where id_propriedade_rural_doctos = 8")
              .arg(link));
    f.onDetailPage(QStringLiteral("106"), 7, &TF_PropriedadeRuralDetalhe::tabDocumentos, [&] {
        GridView *grid = detail()->cxGridDocumentos;
        if (!opened)
            f.dialogs().expect(QMessageBox::Ok);
        // Row 0 is the first document of the page. The click goes to the viewport, which receives
        // a table's mouse events and whose coordinates visualRect uses.
        const QModelIndex cell = grid->table()->model()->index(0, 6);
        QTest::mouseClick(grid->table()->viewport(), Qt::LeftButton, {},
                          grid->table()->visualRect(cell).center());
        QCOMPARE(m_desktop.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(m_desktop.opened.first().toString(), link);
    });
}

// Supplies main() with a QApplication. The generated moc code is included after it because the
// Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(tst_Documentos)
#include "tst_documentos.moc"
