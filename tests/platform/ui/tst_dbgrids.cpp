/*
 * Runs the data grids against a real query and checks what they show, what they let the user edit
 * and how grid and query move each other. Before each test, initTest makes a table of 5000 rows, a
 * connection, and a Query and DataSource that live in a plain window. A test then builds its grid
 * in that window, opens the query and calls showWidget, because clicks, keys and drawing need a
 * visible, active window. Afterwards the window goes first and the connection second, since the
 * query in the window works on that connection.
 */
#include "platform/db/database.h"
#include "windowtest.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "platform/app/guard.h"
#include "testdatabase.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

class tst_DbGrids : public WindowTest
{
    Q_OBJECT
public:
    // initTest creates t_prop without dropping it first, so two tests could not share one
    // database.
    tst_DbGrids() : WindowTest(OwnDatabase::PerTest) { leaveErrorsToTheModule(); }

private Q_SLOTS:
    void firstScreenReadsOnlyABatch();
    void currentRowFollowsBothWays();
    void inPlaceEditing();
    void enterStepsColumnsAndWraps();
    void titleClickAndCellDrawing();
    void viewLinksMemosSortAndFooter();
    void bandsSpanTheirColumns();
    void footerSumFollowsChanges();

private:
    void initCase() override;
    void initTest() override;
    void cleanupTest() override;
    void showWidget(QWidget *w, const QSize &size);
    void grab(QWidget *w, const QString &name);

    // The query inside m_window is given this connection's pointer, so the connection has to
    // outlive the window. Declaring it first gives that order even without cleanupTest, as members
    // are destroyed in reverse.
    std::unique_ptr<Database> m_conn;
    std::unique_ptr<QWidget> m_window;
    // Query and data source have m_window as parent and go with it, so both pointers are stale
    // from cleanupTest until the next initTest.
    Query *m_query = nullptr;
    DataSource *m_source = nullptr;
};

void tst_DbGrids::initCase()
{
    // Numbers are typed and shown with a decimal comma here: the tests enter "12,5" and expect
    // footers such as "15,0".
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_DbGrids::initTest()
{
    // The checks rely on these values: g * 1.5 gives 1.5, 3, 4.5 and 6 in the first four rows, and
    // g % 3 marks ids 3, 6, 9 and so on with B and the others with D. 5000 rows are far more than
    // one fetch batch, so reading them all at once would show.
    db().exec(QStringLiteral(
        "create table t_prop as select g as id, 'FAZENDA ' || g as nome, "
        "case when g % 3 = 0 then 'B' else 'D' end as situacao, g * 1.5 as distancia, "
        "'linha um' || chr(10) || 'linha dois' as parecer, "
        "'https://example.invalid/r/' || g || '.pdf' as link "
        "from generate_series(1, 5000) g"));
    // The quotes keep the capitals; without them PostgreSQL would fold the role name to lower
    // case.
    db().exec(QStringLiteral("grant all on t_prop to \"KOVAL\""));
    db().connect(QStringLiteral("host"));
    m_conn = std::make_unique<Database>();
    m_conn->attach(QStringLiteral("host"));
    m_window = std::make_unique<QWidget>();
    m_query = new Query(m_window.get(), m_conn.get());
    // A quoted alias keeps its capitals and blanks, while id, parecer and link come back in lower
    // case. The grids ask for "ID" and "PARECER", so field names have to match whatever their
    // case. The order by makes grid row n hold id n + 1, which the tests count on.
    m_query->setSql(QStringLiteral("select id, nome \"Nome\", situacao \"Situacao_Bloqueio\", "
                                   "distancia \"Distancia KM\", parecer, link from t_prop order by id"));
    m_query->setFetchBatch(100);
    m_source = new DataSource(m_window.get(), m_query);
}

void tst_DbGrids::cleanupTest()
{
    m_window.reset();
    m_conn.reset();
}

// Call it once per test, because a QWidget takes a single layout. With no margins the grid fills
// the window, so the size passed in decides how many rows are on the screen. A QVERIFY that fails
// in here ends this function and not the test that called it.
void tst_DbGrids::showWidget(QWidget *w, const QSize &size)
{
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(w);
    m_window->resize(size);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Does nothing when KOVAL_SCREENSHOTS is unset or empty, so no check may count on this call having
// painted the widget. The directory it names must exist already, as saving does not create it.
void tst_DbGrids::grab(QWidget *w, const QString &name)
{
    if (!qEnvironmentVariableIsEmpty("KOVAL_SCREENSHOTS"))
        w->grab().save(qEnvironmentVariable("KOVAL_SCREENSHOTS") + QStringLiteral("/") + name +
                       QStringLiteral(".png"));
}

// The DbGrid tests use these column numbers: 0 for ID, 1 for Nome, 2 for Situacao_Bloqueio and 3
// for Distancia KM. Nome is given no title on purpose: firstScreenReadsOnlyABatch expects the
// field name in its place.
static DbGrid *propertyGrid(QWidget *parent, DataSource *source)
{
    auto *grid = new DbGrid(parent);
    grid->setColumns({{"ID", "Código", 69, Qt::AlignRight | Qt::AlignVCenter},
                      {"Nome", {}, 200},
                      {"Situacao_Bloqueio", "Sit.", 40},
                      {"Distancia KM", "Distância KM", 90, Qt::AlignRight | Qt::AlignVCenter}});
    grid->setDataSource(source);
    return grid;
}

void tst_DbGrids::firstScreenReadsOnlyABatch()
{
    DbGrid *grid = propertyGrid(m_window.get(), m_source);
    m_query->open();
    showWidget(grid, {460, 300});
    QVERIFY(!m_query->fetchedAll());
    QVERIFY(m_query->loadedRowCount() < 5000);
    // The model reports the rows loaded so far and not the size of the result, so the scroll range
    // grows as rows arrive.
    QCOMPARE(grid->model()->rowCount(), m_query->loadedRowCount());
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("FAZENDA 1"));
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    grid->scrollToBottom();
    // More than 100 rows cannot come from a single batch, so scrolling to the end must have
    // fetched again. The check waits because the rows may arrive through the event loop.
    QTRY_VERIFY(grid->model()->rowCount() > 100);
    grab(grid, QStringLiteral("dbgrid"));
}

void tst_DbGrids::currentRowFollowsBothWays()
{
    DbGrid *grid = propertyGrid(m_window.get(), m_source);
    m_query->open();
    showWidget(grid, {460, 300});
    // Grid rows count from 0 and record numbers from 1: row 4 is record 5, and record 3 below is
    // row 2. A move that starts in the query leaves the grid's column where it was, here 1.
    grid->setCurrentIndex(grid->model()->index(4, 1));
    QCOMPARE(m_query->recNo(), 5);
    m_query->setRecNo(3);
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(grid->currentIndex().column(), 1);
}

void tst_DbGrids::inPlaceEditing()
{
    DbGrid *grid = propertyGrid(m_window.get(), m_source);
    grid->setColumnReadOnly(0, true);
    m_query->open();
    showWidget(grid, {460, 300});
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(grid->model()->flags(grid->model()->index(0, 3)) & Qt::ItemIsEditable);
    grid->setCurrentIndex(grid->model()->index(1, 3));
    // Writing through the model is enough to put the query into Edit; the test never calls edit().
    // Row 1 held 2 * 1.5 = 3, the text "12,5" becomes the number 12.5, and the cell shows it with
    // the comma again.
    QVERIFY(grid->model()->setData(grid->model()->index(1, 3), QStringLiteral("12,5")));
    QCOMPARE(m_query->state(), DataSetState::Edit);
    QCOMPARE(m_query->recNo(), 2);
    QCOMPARE(m_query->fieldByName("Distancia KM")->asFloat(), 12.5);
    QCOMPARE(grid->model()->index(1, 3).data().toString(), QStringLiteral("12,5"));
    // A value the field refuses is reported and changes nothing.
    QStringList errors;
    // With the router in place, the refused text "doze" reaches this list, and setData answers
    // false instead of throwing.
    setExceptionRouter([&](std::exception_ptr) { errors << "error"; });
    QVERIFY(!grid->model()->setData(grid->model()->index(1, 3), QStringLiteral("doze")));
    // The lambda refers to the local list, so it must be gone before that list is.
    setExceptionRouter(nullptr);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(m_query->fieldByName("Distancia KM")->asFloat(), 12.5);
    // Moving to another row posts the edited one.
    grid->setCurrentIndex(grid->model()->index(2, 3));
    QCOMPARE(m_query->state(), DataSetState::Browse);
    // Rows count from 0 here, so 1 is the row just left, record 2. The post keeps it marked as
    // Modified.
    QCOMPARE(m_query->updateStatusAt(1), UpdateStatus::Modified);
    // A read-only grid overrides its columns: column 3 was editable above and is not any more.
    grid->setReadOnly(true);
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 3)) & Qt::ItemIsEditable));
}

void tst_DbGrids::enterStepsColumnsAndWraps()
{
    DbGrid *grid = propertyGrid(m_window.get(), m_source);
    grid->setReadOnly(true);
    m_query->open();
    showWidget(grid, {460, 300});
    grid->setFocus();
    // Starting in column 2, the first Return goes to 3, the last column, and the second wraps to
    // 0. The row stays 0, so Return never leaves the record.
    grid->setCurrentIndex(grid->model()->index(0, 2));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->selectedColumn(), 3);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->selectedColumn(), 0);
    QCOMPARE(grid->currentIndex().row(), 0);
}

void tst_DbGrids::titleClickAndCellDrawing()
{
    DbGrid *grid = propertyGrid(m_window.get(), m_source);
    QList<int> clicked;
    grid->OnTitleClick = [&](DbGrid *, int column) { clicked << column; };
    QSet<QString> redRows;
    grid->OnDrawColumnCell = [&](DbGrid *g, DbGridCell &cell) {
        Query *q = g->dataSource()->dataSet();
        // The fields read the drawn row, not the current one.
        if (q->fieldByName("Situacao_Bloqueio")->asString() == u"B") {
            cell.textColor = Qt::red;
            redRows << q->fieldByName("ID")->asString();
        } else {
            cell.textColor = cell.selected && cell.gridFocused ? QColor(Qt::white) : QColor(Qt::black);
        }
    };
    m_query->open();
    showWidget(grid, {460, 300});
    // The left edge of section 1 plus 5 pixels lands inside the Nome heading, wherever the header
    // is scrolled to.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    QCOMPARE(clicked, QList<int>{1});
    grab(grid, QStringLiteral("dbgrid_colours"));
    // One id for each branch of the handler: 3 is divisible by 3 and has B, 1 has D.
    QVERIFY(redRows.contains(QStringLiteral("3")));
    QVERIFY(!redRows.contains(QStringLiteral("1")));
    // Drawing reads the fields of many rows, yet the query must still stand on the record it had
    // before.
    QCOMPARE(m_query->recNo(), 1);
}

void tst_DbGrids::viewLinksMemosSortAndFooter()
{
    auto *view = new GridView(m_window.get());
    view->setColumns({{"ID", "ID", 50},
                      {"Nome", "Nome", 120},
                      {"PARECER", "Parecer", 120, GridViewColumn::Memo},
                      {"LINK", "Arquivo Retorno NicePlanet", 220, GridViewColumn::Hyperlink}});
    view->setDataSource(m_source);
    // The click is to be seen through the signal alone, without starting a browser.
    view->setOpenLinks(false);
    // Replaces the statement from initTest while the query is still closed. Three rows all fit on
    // the screen, which the clicks need, and give the footer its count.
    m_query->setSql(QStringLiteral("select id, nome \"Nome\", parecer, link from t_prop where id <= 3 order by id"));
    m_query->open();
    // The count takes the place of ",0" and the text before it is kept, so three rows read
    // "Total:3".
    view->setFooterSummary(0, {GridSummary::Count, QStringLiteral("Total:,0")});
    showWidget(view, {560, 260});
    QSignalSpy links(view, &GridView::hyperlinkClicked);
    QTableView *t = view->table();
    // Row 1, column 3 is the link of id 2. One click does two things: it reports the address and
    // moves the query to record 2.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(1, 3)).center());
    QCOMPARE(links.size(), 1);
    QCOMPARE(links.first().first().toString(), QStringLiteral("https://example.invalid/r/2.pdf"));
    QCOMPARE(m_query->recNo(), 2);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(0, 1)).center());
    QCOMPARE(links.size(), 1);
    QCOMPARE(t->model()->index(0, 2).data().toString(), QStringLiteral("linha um\nlinha dois"));
    QCOMPARE(view->footerText(0), QStringLiteral("Total:3"));

    QList<int> headers;
    view->OnColumnHeaderClick = [&headers](GridView *, int column) { headers << column; };
    QTest::mouseClick(t->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(t->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    QCOMPARE(headers.size(), 1);
    QCOMPARE(view->sortOrder(1), ColumnSort::None); // the caller decides and re-queries
    view->setSortOrder(1, ColumnSort::Ascending);
    QCOMPARE(view->sortOrder(1), ColumnSort::Ascending);
    // One column at a time carries the sort mark, so marking column 0 clears column 1.
    view->setSortOrder(0, ColumnSort::Descending);
    QCOMPARE(view->sortOrder(1), ColumnSort::None);
    QCOMPARE(t->horizontalHeader()->sortIndicatorSection(), 0);
    grab(view, QStringLiteral("gridview"));
}

void tst_DbGrids::bandsSpanTheirColumns()
{
    auto *view = new BandedGridView(m_window.get());
    const int solicitacao = view->addBand(QStringLiteral("Solicitação"));
    const int monitoramento = view->addBand(QStringLiteral("Monitoramento"));
    QList<GridViewColumn> cols = {{"ID", "ID", 50}, {"Nome", "Situação", 120},
                                  {"PARECER", "Parecer", 150, GridViewColumn::Memo},
                                  {"LINK", "Arquivo Retorno NicePlanet", 200, GridViewColumn::Hyperlink}};
    // A band's number is what ties a column to it, so the numbers have to be in the list before
    // setColumns receives it.
    cols[0].band = cols[1].band = solicitacao;
    cols[2].band = cols[3].band = monitoramento;
    view->setColumns(cols);
    view->setDataSource(m_source);
    m_query->open();
    showWidget(view, {560, 260});
    const QRect a = view->bandRect(solicitacao), b = view->bandRect(monitoramento);
    // A band is as wide as its columns together: 50 + 120 = 170 and 150 + 200 = 350.
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 for the neighbour's
    // left edge.
    QCOMPARE(a.width(), 170);
    QCOMPARE(b.width(), 350);
    QCOMPARE(b.left(), a.right() + 1);
    grab(view, QStringLiteral("bandedgridview"));
}

QTEST_MAIN(tst_DbGrids)
// The footer's sum is kept between paints; each way the rows change shows in it at once.
void tst_DbGrids::footerSumFollowsChanges()
{
    auto *view = new GridView(m_window.get());
    view->setColumns({{"ID", "ID", 50}, {"Distancia KM", "Distância KM", 90}});
    view->setDataSource(m_source);
    m_query->setSql(QStringLiteral("select id, distancia \"Distancia KM\" from t_prop where id <= 4 order by id"));
    m_query->open();
    view->setFooterSummary(1, {GridSummary::Sum, QStringLiteral(",0.0")});
    showWidget(view, {300, 200});
    QCOMPARE(view->footerText(1), QStringLiteral("15,0")); // 1.5 + 3 + 4.5 + 6

    // Good while this query stays open; it is not used again after close() below.
    Field *km = m_query->fieldByName(QStringLiteral("Distancia KM"));
    m_query->edit();
    // After opening, the current record is id 1, so 10 replaces its 1.5: 15 - 1.5 + 10 = 23.5.
    km->setValue(10.0);
    QCOMPARE(view->footerText(1), QStringLiteral("23,5")); // while editing
    m_query->post();
    QCOMPARE(view->footerText(1), QStringLiteral("23,5"));
    // A posted change is still pending, so it can be taken back and the sum returns to 15.
    m_query->cancelUpdates();
    QCOMPARE(view->footerText(1), QStringLiteral("15,0"));
    // The new row adds 100 to 15. It stays current after the post, so deleteRecord removes that
    // same row.
    m_query->append();
    km->setValue(100.0);
    m_query->post();
    QCOMPARE(view->footerText(1), QStringLiteral("115,0"));
    m_query->deleteRecord();
    QCOMPARE(view->footerText(1), QStringLiteral("15,0"));
    m_query->close();
    // A closed query gives an empty footer, not a zero.
    QCOMPARE(view->footerText(1), QString());
    m_query->setSql(QStringLiteral("select id, distancia \"Distancia KM\" from t_prop where id <= 2 order by id"));
    m_query->open();
    // The summary outlives closing and reopening; ids 1 and 2 give 1.5 + 3.
    QCOMPARE(view->footerText(1), QStringLiteral("4,5"));
    view->setColumns({{"Distancia KM", "Distância KM", 90}, {"ID", "ID", 50}});
    // A summary belongs to a column's position and not to its field. After the swap position 1
    // holds ID, so the sum is 1 + 2.
    QCOMPARE(view->footerText(1), QStringLiteral("3,0")); // now the ID column
}

#include "tst_dbgrids.moc"
