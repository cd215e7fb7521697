/*
 * Opens the property report's query for ranges of rancher codes, checks the rows and their
 * computed columns, then lays out the three report levels and writes them to PDF. One database and
 * one PropertyReports are made in initTestCase() and shared by the tests. The rows belong to the
 * latest open(), so each test that reads them opens its own range first. codes() and value() read
 * those rows for the checks.
 */
#include "documents.h"
#include "testdatabase.h"

#include "platform/db/query.h"
#include "platform/report/reportpainter.h"
#include "register/relatoriopropriedaderural.h"
#include "session/datamodule.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace report;
using Level = propertyreport::Level;

// The property report's statement over the demo data, and its three layouts.
class tst_RelatorioPropriedadeRural : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void interval_data();
    void interval();
    void columns();
    void groupsPerLevel_data();
    void groupsPerLevel();
    void pdf();

private:
    QStringList codes();
    QVariant value(int idPropriedade, const QString &field);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<PropertyReports> m_reports;
};

void tst_RelatorioPropriedadeRural::initTestCase()
{
    // Set before the reports are made, so that whatever is formatted through the default locale
    // does not depend on the machine running the test.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_db = std::make_unique<TestDatabase>();
    // A disposal "Outros" without its description.
    m_db->exec("update koval_pec.propriedade_rural set destino_animal_morto = 'O', "
               "destino_morto_outros = null where id_propriedade_rural = 2");
    m_db->connect(QStringLiteral("KOVAL"), QStringLiteral("KOVAL"));
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("KOVAL"));
    // The company matters to the rows: columns() compares the distances with those stored for
    // codigo_empresa 1.
    DataModule_Library->SetEmpresa(1);
    m_reports = std::make_unique<PropertyReports>(DataModule_Library->Database1);
}

void tst_RelatorioPropriedadeRural::cleanupTestCase()
{
    // Taken down in the reverse order of the set-up: the reports were made on the data module's
    // Database1, and the data module is attached to the test database, so the database goes last.
    m_reports.reset();
    delete DataModule_Library;
    DataModule_Library = nullptr;
    m_db.reset();
}

// Lists the rancher codes in row order, skipping a code equal to the one before it, since a
// rancher has a row for each property: 104, 104, 101 gives 104, 101. Only neighbours are compared,
// so a rancher whose rows were not together would appear twice and fail the comparison. The order
// by name is checked the same way.
QStringList tst_RelatorioPropriedadeRural::codes()
{
    Query *q = m_reports->q_PropriedadeRural();
    QStringList found;
    const int field = q->fieldByName("CODIGO_ENTIDADE")->index();
    for (int r = 0; r < q->recordCount(); ++r) {
        const QString code = q->field(field)->textOf(q->valueAt(r, field));
        if (found.isEmpty() || found.last() != code)
            found << code;
    }
    return found;
}

// Gives a field of the first row with this property id. A property that is not in the rows gives a
// marker text instead of an empty QVariant, so that a missing row cannot pass where columns()
// expects a null, as for the city of property 6.
QVariant tst_RelatorioPropriedadeRural::value(int idPropriedade, const QString &field)
{
    Query *q = m_reports->q_PropriedadeRural();
    const int id = q->fieldByName("ID_PROPRIEDADE_RURAL")->index();
    const int f = q->fieldByName(field)->index();
    for (int r = 0; r < q->recordCount(); ++r)
        if (q->valueAt(r, id).toInt() == idPropriedade)
            return q->valueAt(r, f);
    return QStringLiteral("<sem a propriedade %1>").arg(idPropriedade);
}

void tst_RelatorioPropriedadeRural::interval_data()
{
    QTest::addColumn<int>("inicial");
    QTest::addColumn<int>("final");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes"); // ranchers listed, by name

    const QString all = QStringLiteral("Pecuarista :   < Todos >");
    // Ranchers with a rancher row and properties, by name as a Brazilian reads them (JOÃO
    // before JOSÉ; the customer 114 owns one but is no rancher).
    const QStringList everyone{"117", "110", "104", "101", "108", "106", "111",
                               "105", "103", "107", "102", "109", "113", "112"};
    // The shorter lists below are this one filtered by code and keep its order by name: from 112
    // with no upper limit come 117, 113, 112, not 112, 113, 117.
    QTest::newRow("both codes 0") << 0 << 0 << all << everyone;
    QTest::newRow("initial 0: up to the final code, header without it")
        << 0 << 105 << all << QStringList{"104", "101", "105", "103", "102"};
    QTest::newRow("a range") << 103 << 106
                             << "Pecuarista :   103 - JOSÉ ROBERTO ALMEIDA até 106 - FAZENDAS "
                                "REUNIDAS BOA VISTA S.A."
                             << QStringList{"104", "106", "105", "103"};
    QTest::newRow("final 0: no upper limit")
        << 112 << 0 << "Pecuarista :   112 - SEBASTIÃO RIBEIRO COSTA até < Todos >"
        << QStringList{"117", "113", "112"};
    QTest::newRow("initial code of no entity: the text stops")
        << 100 << 102 << "Pecuarista :   " << QStringList{"101", "102"};
    QTest::newRow("final code of no entity: the text stops after até")
        << 113 << 999 << "Pecuarista :   113 - RAIMUNDO NONATO SILVA até "
        << QStringList{"117", "113"};
    QTest::newRow("a customer without the rancher row is left out")
        << 114 << 114
        << "Pecuarista :   114 - CARNES PREMIUM DISTRIBUIDORA LTDA até 114 - "
           "CARNES PREMIUM DISTRIBUIDORA LTDA"
        << QStringList{};
}

void tst_RelatorioPropriedadeRural::interval()
{
    QFETCH(int, inicial);
    QFETCH(int, final);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    m_reports->open(inicial, final);
    // QFETCH declares a local variable named codes that hides the method, hence this->.
    QCOMPARE(this->codes(), codes);
    Query *q = m_reports->q_PropriedadeRural();
    // The header text is a column of the rows, so a range without rows, such as 114 to 114, has
    // none to compare.
    if (!q->isEmpty())
        QCOMPARE(q->fieldByName("INTERVALO_PECUARISTA")->asString(), text);
}

void tst_RelatorioPropriedadeRural::columns()
{
    m_reports->open(0, 0);
    // A CEP missing from the postal codes: no city.
    QCOMPARE(value(6, "Cidade"), QVariant());
    QCOMPARE(value(6, "UF"), QVariant());
    QCOMPARE(value(1, "UF").toString(), "PA");
    QCOMPARE(value(9, "DESTINO_ANIMAL_MORTO").toString(), "Outros - Compostagem em leira coberta.");
    // The description of property 2 was set to null in initTestCase(). The prefix must still come
    // out, rather than the null taking the whole text with it.
    QCOMPARE(value(2, "DESTINO_ANIMAL_MORTO").toString(), "Outros - ");
    QCOMPARE(value(1, "DESTINO_ANIMAL_MORTO").toString(), "Cremação");
    QCOMPARE(value(19, "TIPO_ESTABELECIMENTO").toString(), "Confinamento");
    QCOMPARE(value(1, "TIPO_ESTABELECIMENTO").toString(), "Criação");
    QCOMPARE(value(1, "CRIACAO_ALIMENTACAO").toString(), "Semi-Intensivo");
    QCOMPARE(value(3, "TIPOS_ROCADA").toString(), "Outros");
    QCOMPARE(value(5, "HABILITADO_UE").toString(), "Sim");
    QCOMPARE(value(1, "HABILITADO_UE").toString(), "Não");
    QCOMPARE(value(1, "PECUARISTA").toString(), "101 - ANTÔNIO CARLOS FERREIRA");
    QCOMPARE(value(1, "USUARIO").toString(), "Usuário: KOVAL");
    // The expected distances are read straight from the table, so the check does not lean on the
    // report's own statement.
    const double asfalto =
        m_db->exec("select distancia_asfalto from koval_pec.propriedade_rural_distancia "
                   "where id_propriedade_rural = 1 and codigo_empresa = 1")
            .toDouble();
    const double terra =
        m_db->exec("select distancia_terra from koval_pec.propriedade_rural_distancia "
                   "where id_propriedade_rural = 1 and codigo_empresa = 1")
            .toDouble();
    QCOMPARE(value(1, "Distancia Asfalto").toDouble(), asfalto);
    // The total is the asphalt and the dirt stretch added up, while "Distancia Asfalto" above is
    // the first of them alone.
    QCOMPARE(value(1, "Distancia KM").toDouble(), asfalto + terra);
    // Without a distance above 0 the two comparisons could pass as 0 against 0 and prove nothing.
    QVERIFY(asfalto + terra > 0);
}

void tst_RelatorioPropriedadeRural::groupsPerLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("newPagePerRancher");
    QTest::newRow("Dados Gerais: ranchers follow one another") << 1 << false;
    QTest::newRow("Dados Gerais e Complementares: a page per rancher") << 2 << true;
    QTest::newRow("Todas as Informações: a page per rancher") << 3 << true;
}

// Lays out the report of one level for all ranchers and walks its pages, checking the texts
// repeated on each page and counting the rancher headers. The count and the set of pages holding a
// header then tell whether ranchers share pages.
void tst_RelatorioPropriedadeRural::groupsPerLevel()
{
    QFETCH(int, level);
    QFETCH(bool, newPagePerRancher);
    m_reports->open(0, 0);
    Report &report = m_reports->reportFor(Level(level));
    const PageModel pages = report.layout();
    const QString title = propertyreport::title(Level(level));
    QCOMPARE(pages.title, title);

    QSet<int> pagesWithGroups;
    int groups = 0;
    for (int p = 0; p < pages.pageCount(); ++p) {
        const Page &page = pages.pages.at(p);
        const QStringList texts = page.texts();
        QVERIFY(texts.contains(title));
        QVERIFY(texts.contains("Pecuarista :   < Todos >"));
        QVERIFY(texts.contains("MORVANTA Software"));
        QVERIFY(texts.contains("Usuário: KOVAL"));
        QVERIFY(texts.contains("Emissão:"));
        // Pages are numbered from 1, while p counts from 0.
        QVERIFY(texts.contains(QString::number(p + 1)));
        const auto headers = page.find("ppPecuarista");
        for (const PageItem *h : headers) {
            // A rancher's header is never the last thing on its page.
            bool followed = false;
            // Tops grow down the page, so a detail item with a greater top than the header lies
            // below it. One such item is enough.
            for (const PageItem &item : page.items)
                followed =
                    followed || (item.band == BandKind::Detail && item.rect.top() > h->rect.top());
            QVERIFY(followed);
        }
        if (newPagePerRancher) {
            // A page may come without a header, but two headers would mean that two ranchers share
            // it.
            QVERIFY(headers.size() <= 1);
            if (!headers.isEmpty()) {
                // Right under the page header.
                QVERIFY(headers.first()->rect.top() - page.bottomOf(BandKind::PageHeader) < 5);
            }
        }
        if (!headers.isEmpty())
            pagesWithGroups.insert(p);
        groups += int(headers.size());
    }
    if (newPagePerRancher)
        QVERIFY(groups >= 14); // each rancher once, more when a rancher goes on to a next page
    else
        QCOMPARE(groups, 14);
    // With 14 headers on fewer than 14 pages, at least one page must hold two, which shows that
    // ranchers follow one another without a page break.
    if (!newPagePerRancher)
        QVERIFY(pagesWithGroups.size() < 14);
    // The property whose disposal is "Outros" with its description, in reports 2 and 3 only.
    const bool blocks = level > 1;
    // The three texts tell the levels apart: the disposal with its description is expected at
    // level 3 alone, "Município Próximo:" at levels 2 and 3, and "Inscrição Produto" at level 1
    // alone.
    QCOMPARE(pages.pageOfText("Outros - Compostagem em leira coberta.") >= 0, level == 3);
    QCOMPARE(pages.pageOfText("Município Próximo:") >= 0, blocks);
    QCOMPARE(pages.pageOfText("Inscrição Produto") >= 0, !blocks);
}

// Takes each level through a real file: laid out, written as PDF and read back as text. The title,
// the range, a property and the software's name must survive the trip.
void tst_RelatorioPropriedadeRural::pdf()
{
    m_reports->open(101, 104);
    QTemporaryDir dir;
    for (int level = 1; level <= 3; ++level) {
        const QString path = dir.filePath(QStringLiteral("propriedades-%1.pdf").arg(level));
        const PageModel pages = m_reports->reportFor(Level(level)).layout();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        writePdf(pages, &file);
        // Closed before it is read back by its path, so that what is still buffered has reached
        // the disk.
        file.close();
        savePdfPictures(path, QStringLiteral("propriedades-%1").arg(level));
        // The pages become one text, so a phrase is found on whichever page it stands; the form
        // feed keeps the end of one page from running into the start of the next.
        const QString text = pdfPages(path).join(u'\f');
        QVERIFY(text.contains(propertyreport::title(Level(level))));
        QVERIFY(
            text.contains("101 - ANTÔNIO CARLOS FERREIRA até 104 - AGROPECUÁRIA SANTA FÉ LTDA"));
        QVERIFY(text.contains("FAZENDA SANTA LUZIA"));
        QVERIFY(text.contains("MORVANTA Software"));
    }
}

QTEST_MAIN(tst_RelatorioPropriedadeRural)
#include "tst_relatoriopropriedaderural.moc"
