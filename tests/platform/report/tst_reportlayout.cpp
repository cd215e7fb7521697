/*
 * Lays out small made-up reports and checks the resulting page model: which page things land on,
 * where they stand and what they say. Most tests start from listing(), change a few settings, fill
 * a table with ranchers() or by hand and call layoutReport(). A second group compares that whole
 * layout with PagedReport, which first counts the pages and then makes single pages or ranges
 * again on request. The last tests write PDF and spreadsheet files to a temporary folder and read
 * them back. Positions are in millimetres and page indexes start at 0, while printed page numbers
 * start at 1.
 */
#include "documents.h"
#include "listing.h"

#include "platform/error.h"
#include "platform/report/reportlayout.h"
#include "platform/report/reportpainter.h"
#include "platform/report/spreadsheet.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

using namespace report;
using namespace reporttest;

// The layout pass of the report engine, checked on the page model, and the documents it
// writes, read back with other tools.
class tst_ReportLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void groups_data();
    void groups();
    void memoLongerThanAPage();
    void memoPushesWhatFollows();
    void pageHeaderAndFooterRules();
    void noRowsStillPrintsOnePage();
    void textFormatsAndCutting_data();
    void textFormatsAndCutting();
    void cancelStopsTheLayout();
    void pagesLaidOutAgain_data();
    void pagesLaidOutAgain();
    void veryLongReportLaidOutAgain();
    void printedRangeAndPagedPdf();
    void pdfText();
    void spreadsheetCells();
    void spreadsheetNotCommitted();
};

namespace {

// `counts[i]` properties of rancher i.
std::shared_ptr<TableReportData> ranchers(const QList<int> &counts)
{
    // The column order matters to the tests: text(i, 1) is read as NOME. Names count from 1 and
    // areas grow by 1000.5, so the 30th property of rancher 1 is "Fazenda 1.30" with 30015. A
    // count of 0 adds no row, yet the following ranchers keep their numbers.
    auto data = std::make_shared<TableReportData>(QStringList{"PECUARISTA", "NOME", "AREA"});
    for (int r = 0; r < counts.size(); ++r)
        for (int p = 0; p < counts.at(r); ++p)
            data->append({QStringLiteral("Pecuarista %1").arg(r + 1),
                          QStringLiteral("Fazenda %1.%2").arg(r + 1).arg(p + 1), 1000.5 * (p + 1)});
    return data;
}

// Nothing of the body may reach into the footer's room.
void checkNothingOverFooter(const PageModel &model)
{
    // The 8 is the height of the page footer in listing(), so this fits only definitions that keep
    // that footer. The 0.01 mm below allows for rounding in sums of heights.
    const qreal footerTop = model.page.pageSize().height() - model.page.margins.bottom() - 8;
    for (int p = 0; p < model.pageCount(); ++p)
        for (const PageItem &item : model.pages.at(p).items)
            if (item.band != BandKind::PageFooter)
                QVERIFY2(item.rect.bottom() <= footerTop + 0.01,
                         qPrintable(QStringLiteral("page %1: %2 ends at %3 mm")
                                        .arg(p + 1)
                                        .arg(item.name)
                                        .arg(item.rect.bottom())));
}

// Keeps only the pages asked for of a layout.
class SomePages : public PageSink
{
public:
    // The numbers are positions in the order of arrival, starting at 0, and not page numbers of
    // the report. The two agree only when the sink receives the report from its first page.
    explicit SomePages(QList<int> wanted) : m_wanted(std::move(wanted)) {}
    void addPage(const PageModel &, Page &&page) override
    {
        // The page is moved into the map, so unwanted pages are dropped at once. That keeps a
        // report of many thousand pages from filling memory.
        if (m_wanted.contains(m_count))
            kept.insert(m_count, std::move(page));
        // Counts skipped pages too; otherwise the later indexes would shift.
        ++m_count;
    }
    QMap<int, Page> kept;

private:
    QList<int> m_wanted;
    int m_count = 0;
};

// Index of the page that shows the rancher's header text. Ranchers count from 1, as in ranchers().
int groupPage(const PageModel &model, int rancher)
{
    return model.pageOfText(QStringLiteral("Pecuarista %1").arg(rancher));
}

} // namespace

void tst_ReportLayout::initTestCase()
{
    // The expected texts, such as "1.234.567,50", use Brazilian separators, so the result must not
    // depend on the machine's settings. Qt Test runs this slot before the tests.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_ReportLayout::groups_data()
{
    // The columns are the two group settings, the properties per rancher, and the page on which
    // each rancher must begin. In listing() a group header takes 8 mm, a property 5 and a group
    // footer 2.
    QTest::addColumn<bool>("keepTogether");
    QTest::addColumn<bool>("newPage");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("pages"); // page index of each rancher's header

    // About 47 property lines fit on a page.
    QTest::newRow("ranchers follow one another")
        << false << false << QList<int>{3, 3, 3} << QList<int>{0, 0, 0};
    // Three short groups would share one page, so only the setting can put them on pages 0, 1 and
    // 2.
    QTest::newRow("every rancher on a new page")
        << false << true << QList<int>{3, 3, 3} << QList<int>{0, 1, 2};
    // 60 properties need 300 mm, more than an A4 page is high, so rancher 1 fills page 0 and ends
    // on page 1. Rancher 2 then starts on page 2 although page 1 has room left.
    QTest::newRow("a long rancher goes on, the next starts a new page")
        << false << true << QList<int>{60, 2} << QList<int>{0, 2};
    QTest::newRow("kept together: a group that fits stays on the page")
        << true << false << QList<int>{3, 3} << QList<int>{0, 0};
    // The first group takes 8 + 200 + 2 = 210 mm and the second needs 8 + 50 + 2 = 60. An A4 page
    // of 297 mm less header, headings and footer leaves 268 even before the margins, so 270 does
    // not fit and the second group moves whole. The third, of 25 mm, follows it on page 1.
    QTest::newRow("kept together: a group that does not fit moves to the next page")
        << true << false << QList<int>{40, 10, 3} << QList<int>{0, 1, 1};
    // With the same counts but no keeping together, the second header and its first properties use
    // the rest of page 0. The remaining ones and the third group go to page 1.
    QTest::newRow("not kept together: the same group starts at the bottom")
        << false << false << QList<int>{40, 10, 3} << QList<int>{0, 0, 1};
    // 70 properties take 350 mm and fit on no page, so moving the group would gain nothing. It has
    // to start on page 0 under the first rancher.
    QTest::newRow("kept together but longer than a page: it flows")
        << true << false << QList<int>{3, 70} << QList<int>{0, 0};
}

void tst_ReportLayout::groups()
{
    QFETCH(bool, keepTogether);
    QFETCH(bool, newPage);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, pages);

    ReportDefinition def = listing();
    def.groups[0].keepTogether = keepTogether;
    def.groups[0].startNewPage = newPage;
    auto data = ranchers(counts);
    const PageModel model = layoutReport(def, data.get());

    // Only the start of each group is compared; the checks below cover what the pages hold.
    for (int r = 0; r < counts.size(); ++r)
        QCOMPARE(groupPage(model, r + 1), pages.at(r));
    // Every property printed once, in order.
    QStringList names;
    // Gathers the drawn names page by page, so a property lost, repeated or swapped at a page
    // break shows up against the table.
    for (const Page &page : model.pages)
        for (const PageItem *item : page.find("D_Nome"))
            names << item->text;
    QCOMPARE(names.size(), data->rowCount());
    // Column 1 is NOME, the field that D_Nome prints.
    for (int i = 0; i < data->rowCount(); ++i)
        QCOMPARE(names.at(i), data->text(i, 1));
    // Page header, column headings and footer on every page.
    for (int p = 0; p < model.pageCount(); ++p) {
        const QStringList texts = model.texts(p);
        QVERIFY(texts.contains("Propriedades Rurais"));
        QVERIFY(texts.contains("Nome"));
        // The footer element's own text "Página: " is put before the number, which is the index
        // plus 1.
        QVERIFY(texts.contains(QStringLiteral("Página: %1").arg(p + 1)));
    }
    // A header never ends a page without its first property under it.
    for (int p = 0; p < model.pageCount(); ++p) {
        const auto headers = model.pages.at(p).find("G_Pecuarista");
        for (const PageItem *h : headers) {
            // A property drawn lower on the same page is enough. It need not be the group's own by
            // name, but nothing below the last header would mean that the header was left alone.
            bool followed = false;
            for (const PageItem *d : model.pages.at(p).find("D_Nome"))
                followed = followed || d->rect.top() > h->rect.top();
            QVERIFY(followed);
        }
    }
    checkNothingOverFooter(model);
}

void tst_ReportLayout::memoLongerThanAPage()
{
    ReportDefinition def = listing();
    // Without groups the body starts right under the column headings, which the check of the
    // second page relies on.
    def.groups.clear();
    def.detail.elements.clear();
    def.detail.height = 12;
    def.detail.add(Element::label("L_Obs", {0, 0, 30, 5}, "Observação:"));
    def.detail.add(Element::memo("M_Obs", {30, 0, 160, 5}, "OBS"));
    def.detail.add(Element::dataText("D_Depois", {0, 6, 190, 5}, "DEPOIS"));
    // The frame is as high as the band is designed, 12 mm. With stretchWithBand it grows along
    // with the band when the memo does.
    def.detail.add(Element::shape("Moldura", {0, 0, 190, 12}, 0.2)).stretchWithBand = true;

    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("linha %1 da observação").arg(i);
    // The first row holds 150 lines and the second a single one, so the report goes on normally
    // after a band that ran over several pages.
    TableReportData data({"OBS", "DEPOIS"});
    data.append({lines.join('\n'), QStringLiteral("depois da observação")});
    data.append({QStringLiteral("curta"), QStringLiteral("segunda propriedade")});
    const PageModel model = layoutReport(def, &data);

    // At least three pages means that the memo is broken more than once, so one page in the middle
    // holds nothing but its lines.
    QVERIFY(model.pageCount() >= 3);
    QStringList printed;
    for (const Page &page : model.pages)
        for (const PageItem *item : page.find("M_Obs"))
            printed << item->text;
    // A memo draws one item per line here. Equality with the source lines shows that no line is
    // lost or drawn twice at the breaks, and "curta" comes from the second row.
    QCOMPARE(printed, lines + QStringList{"curta"});
    // The text after the memo comes after its last line, on the page where the memo ends.
    const int last = model.pageOfText("linha 150 da observação");
    QCOMPARE(model.pageOfText("depois da observação"), last);
    const PageItem *lastLine = nullptr;
    for (const PageItem *item : model.pages.at(last).find("M_Obs"))
        if (item->text == "linha 150 da observação")
            lastLine = item;
    // first() matters, because the second row may print its own D_Depois on the same page. In the
    // design the field stands 1 mm below the memo's box, so it must have been pushed down.
    QVERIFY(model.pages.at(last).find("D_Depois").first()->rect.top() >= lastLine->rect.bottom());
    // A continued memo starts right under the column headings of the next page.
    const Page &second = model.pages.at(1);
    // The page header and the headings are repeated on page 1, so the body starts at the bottom of
    // the heading band and not at the margin.
    const qreal bodyTop = second.bottomOf(BandKind::ColumnHeader);
    QVERIFY(qAbs(second.find("M_Obs").first()->rect.top() - bodyTop) < 0.5);
    // The frame around the band is cut at the page end and goes on on the next page.
    QVERIFY(!model.pages.at(0).find("Moldura").isEmpty());
    QVERIFY(!second.find("Moldura").isEmpty());
    checkNothingOverFooter(model);
}

void tst_ReportLayout::memoPushesWhatFollows()
{
    ReportDefinition def;
    def.detail.height = 20;
    // This label starts at the same height as the memo, 5 mm, while "Abaixo" at 12 lies under the
    // memo's box, which ends at 10. That difference decides which of them moves.
    def.detail.add(Element::label("Ao_Lado", {0, 5, 30, 5}, "Roteiro:"));
    def.detail.add(Element::memo("Memo", {30, 5, 100, 5}, "TEXTO"));
    def.detail.add(Element::label("Abaixo", {0, 12, 30, 5}, "Observação:"));
    TableReportData data({"TEXTO"});
    data.append({QStringLiteral("um\ndois\ntrês\nquatro\ncinco\nseis")});
    // An empty memo in the second row shows that the growth of the first is not carried over.
    data.append({QString()});
    const PageModel model = layoutReport(def, &data);
    const Page &page = model.pages.at(0);

    const auto memo = page.find("Memo");
    // Six lines from the first row and none from the second: an empty memo draws no item.
    QCOMPARE(memo.size(), 6);
    // Growth is what the text needs beyond the designed box of 5 mm. It is measured from the drawn
    // lines, since the line height depends on the font.
    const qreal growth = memo.last()->rect.bottom() - (memo.first()->rect.top() + 5);
    QVERIFY(growth > 10);
    const auto beside = page.find("Ao_Lado");
    const auto below = page.find("Abaixo");
    QCOMPARE(below.size(), 2);
    // Beside the memo: not moved; below it: moved by the memo's growth.
    QCOMPARE(beside.first()->rect.top() - def.page.margins.top(), 5.0);
    QVERIFY(qAbs(below.first()->rect.top() - (def.page.margins.top() + 12 + growth)) < 0.01);
    QVERIFY(below.first()->rect.top() >= memo.last()->rect.bottom());
    // The second row's band starts where the grown band ended; an empty memo does not grow.
    QVERIFY(qAbs(beside.last()->rect.top() - (below.first()->rect.top() - 12 + 20 + 5)) < 0.01);
    // 12 - 5 = 7 is the designed distance between the two labels, unchanged because this row's
    // memo is empty.
    QVERIFY(qAbs(below.last()->rect.top() - beside.last()->rect.top() - 7) < 0.01);
}

void tst_ReportLayout::pageHeaderAndFooterRules()
{
    ReportDefinition def = listing();
    // Turned off on different pages, the two rules can be told apart: page 0 has only the footer
    // and page 1 only the header.
    def.pageHeader.printOnFirstPage = false;
    def.pageFooter.printOnLastPage = false;
    def.pageFooter.add(Element::system("De", {100, 1, 40, 6}, SystemValue::PageNumberOfCount));
    // 80 properties take 400 mm, too much for one A4 page but not for two, so the first page is
    // not also the last.
    auto data = ranchers({80});
    const PageModel model = layoutReport(def, data.get());

    QCOMPARE(model.pageCount(), 2);
    QVERIFY(!model.texts(0).contains("Propriedades Rurais"));
    QVERIFY(model.texts(1).contains("Propriedades Rurais"));
    QVERIFY(model.texts(0).contains("Página: 1"));
    // The total is already right on the first page, although it is known only once the last row
    // has been placed.
    QVERIFY(model.texts(0).contains("1 de 2"));
    QVERIFY(!model.texts(1).contains("Página: 2"));
    QVERIFY(model.pages.at(1).find("De").isEmpty());
    // Without the page header the column headings start at the top margin.
    QCOMPARE(model.pages.at(0).topOf(BandKind::ColumnHeader), def.page.margins.top());
}

void tst_ReportLayout::noRowsStillPrintsOnePage()
{
    ReportDefinition def = listing();
    def.summary.height = 6;
    def.summary.add(Element::label("Fim", {0, 0, 100, 6}, "Fim da listagem"));
    TableReportData empty({"PECUARISTA", "NOME", "AREA"});
    const PageModel model = layoutReport(def, &empty);
    // The page still carries the header, headings, summary and footer, so an empty listing can be
    // recognised as one.
    QCOMPARE(model.pageCount(), 1);
    const QStringList texts = model.texts(0);
    for (const char *t : {"Propriedades Rurais", "Nome", "Fim da listagem", "Página: 1"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    // A report without any data source behaves as one without rows.
    QCOMPARE(layoutReport(def, nullptr).pageCount(), 1);
}

void tst_ReportLayout::textFormatsAndCutting_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QString>("shown");

    // The comma and the point in the picture stand for grouping and decimals; the output uses the
    // locale's signs, so both come out exchanged.
    QTest::newRow("number picture")
        << QVariant(1234567.5) << "##,###,##0.00" << 60.0 << "1.234.567,50";
    QTest::newRow("number, field's text") << QVariant(12.5) << "" << 60.0 << "12,5";
    QTest::newRow("date-time format") << QVariant(QDateTime(QDate(2024, 3, 9), QTime(14, 5)))
                                      << "dd/MM/yy hh:mm" << 60.0 << "09/03/24 14:05";
    QTest::newRow("date, field's text")
        << QVariant(QDate(2024, 3, 9)) << "" << 60.0 << "09/03/2024";
    // An empty "shown" with a value means that the text is too long for its width. Where it is cut
    // depends on the font, so the test checks the form of the result and not a fixed text.
    QTest::newRow("text cut to its width")
        << QVariant(QStringLiteral("Fazenda Santa Maria das Águas Claras do Norte")) << "" << 30.0
        << "";
    // Empty is here the real expectation: a null must not be printed as 0,00 in spite of the
    // picture.
    QTest::newRow("null") << QVariant() << "##0.00" << 60.0 << "";
}

void tst_ReportLayout::textFormatsAndCutting()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(qreal, width);
    QFETCH(QString, shown);

    ReportDefinition def;
    def.detail.height = 5;
    Element e = Element::dataText("V", {0, 0, width, 5}, "VALOR");
    e.format = format;
    def.detail.add(e);
    TableReportData data({"VALOR"});
    data.append({value});
    const PageModel model = layoutReport(def, &data);
    // value(0) gives a null pointer when nothing was drawn, so the next line fails cleanly. It
    // also means that a null value must still produce an item, with empty text.
    const PageItem *item = model.pages.at(0).find("V").value(0);
    QVERIFY(item);
    if (!shown.isEmpty() || value.isNull()) {
        QCOMPARE(item->text, shown);
    } else {
        // U+2026 is the ellipsis that replaces the end of the text. Without it, the rest has to be
        // the beginning of the value.
        QVERIFY(item->text.endsWith(QChar(0x2026)));
        QVERIFY(value.toString().startsWith(item->text.chopped(1)));
    }
}

void tst_ReportLayout::cancelStopsTheLayout()
{
    auto data = ranchers({500, 500});
    LayoutOptions options;
    int calls = 0;
    // Returning false asks the layout to stop, here once half of the work is reported. The layout
    // answers with an Abort exception and does not return a partial model.
    options.progress = [&](int done, int total) {
        ++calls;
        return done < total / 2;
    };
    QVERIFY_THROWS_EXCEPTION(Abort, layoutReport(listing(), data.get(), options));
    // More than two calls show that progress is told along the way and not just at the start and
    // the end.
    QVERIFY(calls > 2);
}

void tst_ReportLayout::pagesLaidOutAgain_data()
{
    // Shape 0 lets groups flow, 1 keeps them together, 2 starts each on a new page and repeats its
    // header, and 3 replaces the data with long memos and ignores the counts.
    QTest::addColumn<int>("shape");
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("groups flowing on") << 0 << QList<int>{3, 60, 7, 1, 45, 2, 90, 4};
    QTest::newRow("groups kept together") << 1 << QList<int>{40, 10, 3, 70, 5, 30, 30, 30};
    QTest::newRow("every group on a new page, header again") << 2 << QList<int>{60, 2, 130, 9};
    QTest::newRow("a memo longer than a page") << 3 << QList<int>{};
    QTest::newRow("no rows") << 0 << QList<int>{};
}

// The preview and printing lay a page out again from where the counting pass noted the layout
// could start again: every page must come out as the whole layout made it.
void tst_ReportLayout::pagesLaidOutAgain()
{
    QFETCH(int, shape);
    QFETCH(QList<int>, counts);
    ReportDefinition def = listing();
    // Prints the total on each page, so a page made again must also know the count of the whole
    // report.
    def.pageFooter.add(Element::system("De", {100, 1, 40, 6}, SystemValue::PageNumberOfCount));
    def.groups[0].keepTogether = shape == 1;
    def.groups[0].startNewPage = shape == 2;
    def.groups[0].reprintHeader = shape == 2;
    std::shared_ptr<ReportData> data = ranchers(counts);
    if (shape == 3) {
        def.detail.add(Element::memo("M_Obs", {30, 5, 160, 5}, "OBS")).stretch = true;
        def.detail.height = 12;
        QStringList lines;
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("linha %1 da observação").arg(i);
        auto memo =
            std::make_shared<TableReportData>(QStringList{"PECUARISTA", "NOME", "AREA", "OBS"});
        // r / 2 gives ranchers 0, 0, 1, 1, 2, 2, and r % 3 == 1 gives the long text to rows 1 and
        // 4. Pages therefore break inside a memo both early and late in the report, with short
        // rows between.
        for (int r = 0; r < 6; ++r)
            memo->append({QStringLiteral("Pecuarista %1").arg(r / 2),
                          QStringLiteral("Fazenda %1").arg(r), 1.5 * r,
                          r % 3 == 1 ? lines.join('\n') : QStringLiteral("curta")});
        data = memo;
    }
    LayoutOptions options;
    options.printTime = QDateTime(QDate(2024, 5, 17), QTime(8, 30));
    const PageModel whole = layoutReport(def, data.get(), options);
    // Only the report without rows may have a single page. Shape 3 also has empty counts but
    // brings its own rows, so it needs three pages like the others.
    QVERIFY(whole.pageCount() >= (counts.isEmpty() && shape != 3 ? 1 : 3));
    QVERIFY(whole.texts(0).contains(QStringLiteral("1 de %1").arg(whole.pageCount())));

    PagedReport paged(def, data, options);
    // The counting pass comes first; pages are asked for only after it.
    paged.paginate();
    QCOMPARE(paged.pageCount(), whole.pageCount());
    // Out of order, as a user pages through the preview.
    const int n = whole.pageCount();
    // For 10 pages this begins 9, 0, 5, 1, 8, 3 and then runs through all of them in order, so
    // some pages are made twice. A report of one page yields -1 and 1 here, which the check in the
    // loop skips.
    QList<int> order{n - 1, 0, n / 2, 1, n - 2, n / 3};
    for (int i = 0; i < n; ++i)
        order << i;
    for (const int i : std::as_const(order))
        if (i >= 0 && i < n)
            comparePages(paged.page(i), whole.pages.at(i), i + 1);
    // A range laid out in one go, as printing pages 2 to 4 does.
    SomePages range({0, 1, 2});
    // The indexes start at 0, so 1 to 3 are the printed pages 2 to 4. The sink counts from 0
    // again, hence the i + 1 on the side of the whole layout.
    paged.write(1, 3, range);
    for (int i = 0; i < range.kept.size() && i + 1 < n; ++i)
        comparePages(range.kept.value(i), whole.pages.at(i + 1), i + 2);
}

// Beyond the number of places the counting pass keeps, it keeps every other one, further
// apart: pages are still the same.
void tst_ReportLayout::veryLongReportLaidOutAgain()
{
    ReportDefinition def;
    def.page = PageSetup::a4();
    // Only 10 mm of the page are left over and the footer takes 8 of them, so a second row never
    // fits. Each row makes one page, and the page count is known without laying anything out.
    def.detail.height = def.page.printableHeight() - 10;
    def.detail.add(Element::dataText("D_Nome", {0, 0, 120, 5}, "NOME"));
    def.pageFooter.height = 8;
    def.pageFooter.add(Element::system("De", {100, 1, 40, 6}, SystemValue::PageNumberOfCount));
    const int rows = 70000;
    auto data = std::make_shared<TableReportData>(QStringList{"NOME"});
    for (int r = 0; r < rows; ++r)
        data->append({QStringLiteral("Fazenda %1").arg(r + 1)});
    // Both sides of 65536 are asked for, with the two ends of the report and a page in between.
    const QList<int> wanted{0, 1, 4097, 65535, 65536, 65537, 69998, rows - 1};
    // With a sink, layoutReport() hands over each page as it is made and returns the number of
    // pages. Only eight of the 70000 are kept for the comparison.
    SomePages whole(wanted);
    QCOMPARE(layoutReport(def, data.get(), {}, whole), rows);

    PagedReport paged(def, data);
    paged.paginate();
    QCOMPARE(paged.pageCount(), rows);
    for (const int i : wanted) {
        const Page page = paged.page(i);
        comparePages(page, whole.kept.value(i), i + 1);
        // comparePages() would also accept two pages that are wrong in the same way, so the number
        // and the total are checked against known values.
        QVERIFY(page.texts().contains(QStringLiteral("%1 de %2").arg(i + 1).arg(rows)));
    }
}

// Printing a range lays out only those pages, each painted as it is made.
void tst_ReportLayout::printedRangeAndPagedPdf()
{
    QTemporaryDir dir;
    ReportDefinition def = listing();
    def.groups[0].startNewPage = true;
    auto data = ranchers({3, 4, 5, 6, 7});
    PagedReport paged(def, data);
    paged.paginate();
    // One page per rancher, so a page can be recognised by the rancher's name.
    QCOMPARE(paged.pageCount(), 5);

    const QString printed = dir.filePath("impressas.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    QList<int> told;
    // The range is given in printed page numbers, both ends included. The callback would cancel
    // the job if the total were anything but the three pages of the range.
    printPages(paged, &printer, 2, 4, [&](int done, int total) {
        told << done;
        return total == 3;
    });
    // Progress is told once before the first page and then after each one.
    QCOMPARE(told, (QList<int>{0, 1, 2, 3}));
    const QStringList pages = pdfPages(printed);
    QCOMPARE(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(pages.at(i).contains(QStringLiteral("Pecuarista %1").arg(i + 2)));
        // The first sheet says page 2: a printed range keeps the numbers of the report.
        QVERIFY(pages.at(i).contains(QStringLiteral("Página: %1").arg(i + 2)));
    }

    const QString whole = dir.filePath("todas.pdf");
    QFile file(whole);
    QVERIFY(file.open(QIODevice::WriteOnly));
    writePdf(paged, &file);
    // Closed before reading back, so that the whole document is on disk.
    file.close();
    QCOMPARE(pdfPages(whole).size(), 5);
    QVERIFY(pdfPages(whole).at(4).contains("Fazenda 5.7"));

    // Cancelled on the second page: Abort, and the job is dropped.
    QPrinter cancelled(QPrinter::HighResolution);
    cancelled.setOutputFormat(QPrinter::PdfFormat);
    cancelled.setOutputFileName(dir.filePath("cancelada.pdf"));
    // The call with 0 pages done lets the job go on, and the one after the first page stops it.
    QVERIFY_THROWS_EXCEPTION(
        Abort, printPages(paged, &cancelled, 0, 0, [](int done, int) { return done < 1; }));
}

void tst_ReportLayout::pdfText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("listagem.pdf");
    ReportDefinition def = listing();
    def.groups[0].startNewPage = true;
    auto data = ranchers({30, 4});
    LayoutOptions options;
    // A fixed time makes the printed date predictable; the footer has to show it as 17/05/24
    // 08:30.
    options.printTime = QDateTime(QDate(2024, 5, 17), QTime(8, 30));
    def.pageFooter.add(
        Element::system("Emissao", {60, 1, 60, 6}, SystemValue::PrintDateTime, "dd/MM/yy hh:mm"));
    def.pageFooter.element("Emissao")->text = "Emissão: ";
    const PageModel model = layoutReport(def, data.get(), options);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    writePdf(model, &file);
    file.close();
    savePdfPictures(path, "engine-listagem");

    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages.at(0).contains("Propriedades Rurais"));
    QVERIFY(pages.at(0).contains("Pecuarista 1"));
    QVERIFY(pages.at(0).contains("Fazenda 1.30"));
    // The area of the 30th property, 30 × 1000.5, in the number picture of listing().
    QVERIFY(pages.at(0).contains("30.015,00"));
    QVERIFY(pages.at(0).contains("Emissão: 17/05/24 08:30"));
    QVERIFY(pages.at(0).contains("Página: 1"));
    QVERIFY(!pages.at(0).contains("Pecuarista 2"));
    QVERIFY(pages.at(1).contains("Pecuarista 2"));
    QVERIFY(pages.at(1).contains("Página: 2"));
}

void tst_ReportLayout::spreadsheetCells()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("planilha.xlsx");
    {
        // The inner block ends the writer's life before the file is read. Rows and columns count
        // from 0, so (1, 3) is the cell D2.
        SpreadsheetWriter xls(path, QStringLiteral("Relatório"));
        xls.writeHeader(0, 0, "Texto");
        xls.writeText(1, 0, QStringLiteral("Ação"));
        xls.writeNumber(1, 1, 12.75);
        xls.writeInteger(1, 2, 42);
        xls.writeDateTime(1, 3, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)));
        xls.writeDate(1, 4, QDate(2024, 2, 29));
        xls.setColumnWidth(0, 20);
        xls.commit();
    }
    QVERIFY(QFile::exists(path));
    // Hidden files are counted as well, so a temporary file left behind by the writer would be
    // noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    const QJsonObject book = readSpreadsheet(path);
    QCOMPARE(book["sheets"].toArray().first().toString(), QStringLiteral("Relatório"));
    const QJsonObject cells = book["cells"].toObject();
    const auto cell = [&](const char *ref) { return cells[ref].toObject(); };
    QCOMPARE(cell("A1")["value"].toString(), "Texto");
    QCOMPARE(cell("A2")["kind"].toString(), "text");
    QCOMPARE(cell("A2")["value"].toString(), QStringLiteral("Ação"));
    QCOMPARE(cell("B2")["kind"].toString(), "number");
    QCOMPARE(cell("B2")["value"].toDouble(), 12.75);
    QCOMPARE(cell("C2")["kind"].toString(), "integer");
    QCOMPARE(cell("C2")["value"].toDouble(), 42.0);
    QCOMPARE(cell("D2")["kind"].toString(), "datetime");
    // 2024-02-29 is serial 45351; 13:45:30 is 0.573263…
    QVERIFY(qAbs(cell("D2")["value"].toDouble() - (45351 + (13 * 3600 + 45 * 60 + 30) / 86400.0)) <
            1e-6);
    QCOMPARE(cell("E2")["kind"].toString(), "date");
    QCOMPARE(cell("E2")["value"].toDouble(), 45351.0);
}

void tst_ReportLayout::spreadsheetNotCommitted()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("existente.xlsx");
    {
        // The block closes the file, so the old content is on disk before the writer opens the
        // same path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("conteúdo anterior");
    }
    {
        SpreadsheetWriter xls(path, QStringLiteral("Relatório"));
        xls.writeText(0, 0, "novo");
    } // dropped without commit
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Without commit() the destructor discards what was written: the old file stays byte for byte,
    // and the folder holds nothing else.
    QCOMPARE(f.readAll(), QByteArray("conteúdo anterior"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Needs an application object with GUI support, because text is measured with fonts and printed
// through QPrinter.
QTEST_MAIN(tst_ReportLayout)
#include "tst_reportlayout.moc"
