#include "listing.h"
#include "testdatabase.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/report/report.h"
#include "platform/report/reportdata.h"

#include <QLocale>
#include <QTest>
#include <memory>

using namespace report;
using namespace reporttest;

// A report laid out page by page reads its query's statement as it goes and holds only the rows
// it still needs; the pages are those of a layout over every row held.
class tst_ReportStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void pagesAsFromEveryRow_data();
    void pagesAsFromEveryRow();
    void anotherStatementInTheMiddle();
    void reportStepReadsTheDatabaseFirst_data();
    void reportStepReadsTheDatabaseFirst();
    void rowsAddedBetweenThePasses();
    void pagesLaidOutAgainFromKeptRows_data();
    void pagesLaidOutAgainFromKeptRows();
    void heldRowsPrintedAsHeld_data();
    void heldRowsPrintedAsHeld();

private:
    // t_prop: `counts[i]` properties of rancher i, in the listing's fields.
    void makeProperties(const QList<int> &counts);
    std::unique_ptr<Query> openQuery(const QString &sql);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Database> m_conn;
};

namespace {

const QString kPlain = QStringLiteral(
    "select pecuarista \"PECUARISTA\", nome \"NOME\", area \"AREA\" from t_prop order by id");
// Read by the dataset as one result (no bounded first read).
const QString kDistinct = QStringLiteral(
    "select distinct pecuarista \"PECUARISTA\", nome \"NOME\", area \"AREA\", id from t_prop "
    "order by id");

// The listing with the page count, so that the layout takes two passes over the rows.
ReportDefinition twoPassListing(bool keepTogether, bool newPage)
{
    ReportDefinition def = listing();
    def.groups[0].keepTogether = keepTogether;
    def.groups[0].startNewPage = newPage;
    def.groups[0].reprintHeader = newPage;
    def.pageFooter.add(Element::system("De", {100, 1, 40, 6}, SystemValue::PageNumberOfCount));
    // The page footer also shows a value of the last row placed on the page.
    def.pageFooter.add(Element::dataText("F_Nome", {0, 1, 40, 6}, "NOME"));
    return def;
}

void compareModels(const PageModel &streamed, const PageModel &held)
{
    QCOMPARE(streamed.pageCount(), held.pageCount());
    for (int p = 0; p < held.pageCount(); ++p) {
        comparePages(streamed.pages.at(p), held.pages.at(p), p + 1);
        if (QTest::currentTestFailed())
            return;
    }
}

// The most rows the data held while a band was laid out.
void watchHeldRows(ReportDefinition &def, QueryReportData &data, int &most)
{
    def.detail.beforePrint = [&data, &most](const RowView &) {
        most = qMax(most, data.heldRows());
        return true;
    };
}

} // namespace

void tst_ReportStream::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_ReportStream::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->connect(QStringLiteral("host"), QStringLiteral("KOVAL"));
    m_conn = std::make_unique<Database>();
    m_conn->attach(QStringLiteral("host"));
}

void tst_ReportStream::cleanup()
{
    m_conn.reset();
    m_db.reset();
}

void tst_ReportStream::makeProperties(const QList<int> &counts)
{
    m_db->exec(QStringLiteral("create table t_prop (id integer primary key, pecuarista text, "
                              "nome text, area numeric(12,2))"));
    int id = 0;
    for (int r = 0; r < counts.size(); ++r) {
        m_db->exec(QStringLiteral("insert into t_prop select %1 + g, 'Pecuarista %2', "
                                  "'Fazenda %2.' || g, 1000.5 * g from generate_series(1, %3) g")
                       .arg(id)
                       .arg(r + 1)
                       .arg(counts.at(r)));
        id += counts.at(r);
    }
    m_db->exec(QStringLiteral("grant all on t_prop to \"KOVAL\""));
}

std::unique_ptr<Query> tst_ReportStream::openQuery(const QString &sql)
{
    auto q = std::make_unique<Query>(nullptr, m_conn.get());
    q->setObjectName(QStringLiteral("q_Propriedades"));
    q->setSql(sql);
    q->open();
    return q;
}

void tst_ReportStream::pagesAsFromEveryRow_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<bool>("keepTogether");
    QTest::addColumn<bool>("newPage");

    const int block = QueryReportData::kBlockRows;
    QTest::newRow("no rows") << kPlain << QList<int>{} << false << false;
    QTest::newRow("one row") << kPlain << QList<int>{1} << false << false;
    QTest::newRow("a block less one") << kPlain << QList<int>{block - 1} << false << false;
    QTest::newRow("a block") << kPlain << QList<int>{block} << false << false;
    QTest::newRow("a block and one") << kPlain << QList<int>{block + 1} << false << false;
    QTest::newRow("groups on new pages, headers again")
        << kPlain << QList<int>{300, 2, 500, 40} << false << true;
    // A group kept together is placed when it ends: its first rows are still needed then.
    QTest::newRow("groups kept together, longer than a block")
        << kPlain << QList<int>{30, 3 * block, 20, 2 * block + 7} << true << false;
    QTest::newRow("the dataset's own result set aside")
        << kDistinct << QList<int>{300, 2, 500, 40} << false << true;
}

void tst_ReportStream::pagesAsFromEveryRow()
{
    QFETCH(QString, sql);
    QFETCH(QList<int>, counts);
    QFETCH(bool, keepTogether);
    QFETCH(bool, newPage);
    makeProperties(counts);
    int total = 0, longest = 0;
    for (int c : counts)
        total += c, longest = qMax(longest, c);

    LayoutOptions options;
    options.printTime = QDateTime(QDate(2026, 12, 18), QTime(9, 0));
    ReportDefinition def = twoPassListing(keepTogether, newPage);

    std::unique_ptr<Query> every = openQuery(sql);
    every->fetchAll();
    QueryReportData fromEvery(every.get());
    const PageModel held = layoutReport(def, &fromEvery, options);

    std::unique_ptr<Query> query = openQuery(sql);
    QVERIFY(!query->fetchedAll() || total < query->fetchBatch());
    QueryReportData data(query.get());
    int most = 0;
    watchHeldRows(def, data, most);
    const PageModel streamed = layoutReport(def, &data, options);
    compareModels(streamed, held);
    QCOMPARE(streamed.pages.isEmpty() ? QString() : streamed.texts(0).join(' '),
             held.pages.isEmpty() ? QString() : held.texts(0).join(' '));

    // Held: the blocks around the row, and a group kept together while it waits.
    const int block = QueryReportData::kBlockRows;
    if (total >= query->fetchBatch())
        QVERIFY2(most <= (keepTogether ? longest : 0) + 3 * block,
                 qPrintable(QStringLiteral("%1 rows held").arg(most)));
    // The dataset goes on as before: every row, in order.
    QCOMPARE(query->recordCount(), total);
    if (total > 0) {
        query->last();
        QCOMPARE(query->fieldByName(QStringLiteral("NOME"))->asString(),
                 QStringLiteral("Fazenda %1.%2").arg(counts.size()).arg(counts.last()));
    }
}

void tst_ReportStream::anotherStatementInTheMiddle()
{
    makeProperties({700, 500});
    ReportDefinition def = twoPassListing(false, true);
    std::unique_ptr<Query> every = openQuery(kPlain);
    every->fetchAll();
    QueryReportData fromEvery(every.get());
    const PageModel held = layoutReport(def, &fromEvery, {});

    std::unique_ptr<Query> query = openQuery(kPlain);
    QueryReportData data(query.get());
    int statements = 0;
    // A band's own step reads the database in the middle of each pass: the rest of that pass is
    // read before it, and the pages stay the same.
    def.detail.beforePrint = [&](const RowView &row) {
        if (row.row() == 300 && m_conn->run(QStringLiteral("select 1")).next())
            ++statements;
        return true;
    };
    const PageModel streamed = layoutReport(def, &data, {});
    QCOMPARE(statements, 2);
    compareModels(streamed, held);
}

void tst_ReportStream::reportStepReadsTheDatabaseFirst_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("first rows read on their own") << kPlain;
    QTest::newRow("the dataset's own result") << kDistinct;
}

void tst_ReportStream::reportStepReadsTheDatabaseFirst()
{
    QFETCH(QString, sql);
    makeProperties({900, 300});
    std::unique_ptr<Query> query = openQuery(sql);
    Report report(twoPassListing(false, true));
    report.setQuery(query.get());
    auto *data = static_cast<QueryReportData *>(report.data());
    int most = 0;
    watchHeldRows(report.definition, *data, most);
    // The step before each printing reads the database (the logo, the user): that does not
    // make the query read every row before the pages are written.
    int steps = 0;
    report.beforePrint = [&](Report &) {
        if (m_conn->run(QStringLiteral("select 1")).next())
            ++steps;
    };
    class Pages : public PageSink
    {
    public:
        void addPage(const PageModel &, Page &&) override { ++count; }
        int count = 0;
    } pages;
    QVERIFY(report.layout({}, pages) > 0);
    QCOMPARE(steps, 1);
    std::unique_ptr<Query> every = openQuery(sql);
    every->fetchAll();
    QueryReportData fromEvery(every.get());
    QCOMPARE(pages.count, layoutReport(twoPassListing(false, true), &fromEvery).pageCount());
    QVERIFY2(most <= 3 * QueryReportData::kBlockRows,
             qPrintable(QStringLiteral("%1 rows held").arg(most)));
    QVERIFY(query->loadedRowCount() < 1200);
    QCOMPARE(query->recordCount(), 1200);
}

void tst_ReportStream::rowsAddedBetweenThePasses()
{
    makeProperties({400});
    ReportDefinition def = twoPassListing(false, false);
    std::unique_ptr<Query> query = openQuery(kPlain);
    QueryReportData data(query.get());
    bool added = false;
    // Another user stores a property while the pages are counted: the pages written hold it.
    def.detail.beforePrint = [&](const RowView &row) {
        if (!added && row.row() == 10) {
            m_db->exec(QStringLiteral(
                "insert into t_prop values (1000, 'Pecuarista 1', 'Fazenda nova', 1)"));
            added = true;
        }
        return true;
    };
    const PageModel streamed = layoutReport(def, &data, {});
    QVERIFY(added);
    int found = 0, lines = 0;
    for (const Page &page : streamed.pages) {
        for (const PageItem *item : page.find("D_Nome")) {
            ++lines;
            found += item->text == QStringLiteral("Fazenda nova");
        }
    }
    QCOMPARE(lines, 401);
    QCOMPARE(found, 1);
}

void tst_ReportStream::pagesLaidOutAgainFromKeptRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("first rows read on their own") << kPlain;
    QTest::newRow("the dataset's own result") << kDistinct;
}

// The preview and printing lay pages out again in any order: the rows are kept in a file and
// read back a block at a time, and every page is the page of a layout over every row held.
void tst_ReportStream::pagesLaidOutAgainFromKeptRows()
{
    QFETCH(QString, sql);
    makeProperties({700, 5, 600});
    std::unique_ptr<Query> every = openQuery(sql);
    every->fetchAll();
    QueryReportData fromEvery(every.get());
    LayoutOptions options;
    options.printTime = QDateTime(QDate(2026, 12, 18), QTime(9, 0));
    const PageModel held = layoutReport(twoPassListing(false, true), &fromEvery, options);

    std::unique_ptr<Query> query = openQuery(sql);
    Report report(twoPassListing(false, true));
    report.setQuery(query.get());
    int steps = 0;
    report.beforePrint = [&](Report &) {
        if (m_conn->run(QStringLiteral("select 1")).next())
            ++steps;
    };
    const std::shared_ptr<PagedReport> paged = report.paginate(options);
    QCOMPARE(steps, 1);
    QCOMPARE(paged->pageCount(), held.pageCount());
    const int last = held.pageCount() - 1;
    for (int page : {last, last / 2, 0, 1, last - 1, last / 3}) {
        comparePages(paged->page(page), held.pages.at(page), page + 1);
        if (QTest::currentTestFailed())
            return;
    }
    auto *data = static_cast<QueryReportData *>(report.data());
    QVERIFY2(data->heldRows() <= 2 * QueryReportData::kBlockRows,
             qPrintable(QStringLiteral("%1 rows held").arg(data->heldRows())));
    QVERIFY(query->loadedRowCount() < 1305);
    compareModels(paged->model(), held);
    // A layout that streams afterwards reads the rows anew.
    const PageModel again = layoutReport(twoPassListing(false, true), data, options);
    compareModels(again, held);
}

void tst_ReportStream::heldRowsPrintedAsHeld_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("every row read already") << "read";
    QTest::newRow("a change not yet stored") << "changed";
}

void tst_ReportStream::heldRowsPrintedAsHeld()
{
    QFETCH(QString, state);
    makeProperties({600});
    std::unique_ptr<Query> query = openQuery(kPlain);
    if (state == u"read") {
        query->fetchAll();
    } else {
        query->edit();
        query->fieldByName(QStringLiteral("NOME"))->setValue(QStringLiteral("Fazenda mudada"));
        query->post();
        QVERIFY(query->updatesPending());
    }
    QueryReportData data(query.get());
    ReportDefinition def = twoPassListing(false, false);
    int most = 0;
    watchHeldRows(def, data, most);
    const PageModel model = layoutReport(def, &data, {});
    QCOMPARE(most, 600);
    QCOMPARE(model.texts(0).contains(QStringLiteral("Fazenda mudada")), state == u"changed");
}

QTEST_MAIN(tst_ReportStream)
#include "tst_reportstream.moc"
