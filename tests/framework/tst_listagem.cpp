/*
 * Checks the printed listing of a browse grid from the click on the print button to the laid-out
 * pages. Two small browse windows print through their own button, and previewOf() catches the
 * preview that opens and hands back its page model. The other tests give a grid straight to a
 * TF_Listagem5 and look at its titles, orientation and layout without a preview. All database
 * tests read one table of 90 lots, filled once in initCase(), which also has to create the data
 * module before a window or query can use its Database1.
 */
#include "modal.h"
#include "windowtest.h"
#include "scripteddialogs.h"
#include "testdatabase.h"

#include "framework/entrygrid2.h"
#include "framework/entrygrid5.h"
#include "framework/listagem.h"
#include "framework/moduleservices.h"
#include "framework/preview.h"
#include "framework/speedbutton.h"
#include "host/module.h"
#include "platform/app/application.h"
#include "platform/app/dialogs.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/report/reportviewer.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "session/datamodule.h"

#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

using namespace report;

namespace {

// Title and title alignment are left as DbGridColumn sets them. A column without a title is listed
// under its field name, which is why printListsTheGrid() looks for "ID_LOTE" as a heading.
DbGridColumn column(const QString &field, int width, bool visible = true,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    DbGridColumn c;
    c.fieldName = field;
    c.width = width;
    c.visible = visible;
    c.alignment = alignment;
    return c;
}

} // namespace

// A browse window over cattle lots with its grid named for the listing.
class F_Lotes : public TF_EntryGrid5
{
public:
    F_Lotes()
    {
        setWindowTitle(QStringLiteral("Lotes de Gado"));
        resize(760, 380);
        DBGrid1 = new DbGrid(this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setDataSource(DS_MainTable);
        // The widths add up to 70 + 260 + 90 + 40 = 460, less than the 550 that
        // widthDecidesOrientation() still expects on a portrait page.
        DBGrid1->setColumns({column("ID_LOTE", 70), column("DESCRICAO", 260), column("PESO", 90),
                             column("UF", 40)});
        clientLayout()->addWidget(DBGrid1, 1);
        MainTable->setSql(QStringList{QStringLiteral("select id_lote, descricao, peso, uf"),
                                      QStringLiteral("  from public.t_lote order by id_lote")});
        Grid = DBGrid1;
    }
    DbGrid *DBGrid1;
};

// The older browse window, as the postal-code register uses it.
class F_Ceps : public TF_EntryGrid2
{
public:
    F_Ceps()
    {
        setWindowTitle(QStringLiteral("Cep"));
        resize(600, 300);
        Q_Cep = new Query(this, DataModule_Library->Database1);
        Q_Cep->setSql(
            QStringLiteral("select id_lote, descricao, uf from public.t_lote order by 1"));
        DS_Cep = new DataSource(this, Q_Cep);
        DBGrid1 = new DbGrid(this);
        DBGrid1->setDataSource(DS_Cep);
        // Title and value get different alignments on purpose, so that olderListing() can tell
        // which of the two the heading and the value each follow.
        DbGridColumn uf = column("UF", 80, true, Qt::AlignCenter);
        uf.title = QStringLiteral("Estado");
        uf.titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
        // DESCRICAO is hidden, so UF, the third grid column, becomes the second printed one and
        // appears in the listing as Col1.
        DBGrid1->setColumns({column("ID_LOTE", 60), column("DESCRICAO", 200, false), uf});
        clientLayout()->addWidget(DBGrid1, 1);
        // The inherited members are pointed at this window's own query and grid; F_Lotes keeps the
        // inherited MainTable and sets only Grid.
        MainTable = Q_Cep;
        Grid = DBGrid1;
        B_Print->setEnabled(true);
    }
    Query *Q_Cep;
    DataSource *DS_Cep;
    DbGrid *DBGrid1;
};

// The listing of a browse grid, registered as the module registers it, built from the grid's
// columns and checked on the pages the preview shows.
class tst_Listagem : public WindowTest
{
    Q_OBJECT
public:
    // The database is made once for the file. The tests only select from the table, so they can
    // share it in any order.
    tst_Listagem() : WindowTest(OwnDatabase::PerFile) {}

private Q_SLOTS:
    void printListsTheGrid();
    void widthDecidesOrientation_data();
    void widthDecidesOrientation();
    void olderListing();
    void toolkitView();
    void noDataSetBuildsNothing();

private:
    void initCase() override;
    void cleanupCase() override;
    void initTest() override;
    void cleanupTest() override;
    // The pages the preview showed when `click` ran.
    PageModel previewOf(const std::function<void()> &click);

};

void tst_Listagem::initCase()
{
    // The expected texts depend on this locale: the weight 300.5 has to print as "300,5".
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    db().exec(QStringLiteral("create table public.t_lote (id_lote bigint primary key, "
                              "descricao varchar(40), peso numeric(10,2), uf varchar(2))"));
    // Lot g weighs 300 + g * 0.5, so lot 1 weighs 300.5 and lot 90 weighs 345. Odd lots are in MT,
    // even ones in PA. Ninety rows are enough to fill a second portrait page, which the page count
    // checks rely on.
    db().exec(QStringLiteral("insert into public.t_lote select g, 'LOTE ' || g, 300 + g * 0.5, "
                              "case when g % 2 = 0 then 'PA' else 'MT' end "
                              "from generate_series(1, 90) g"));
    // Another role needs this grant to read the table. It comes before the switch to the KOVAL
    // login, whose session the listings use.
    db().exec(QStringLiteral("grant select on public.t_lote to \"KOVAL_USER\""));
    db().connect(QStringLiteral("KOVAL"), QStringLiteral("KOVAL"));
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("KOVAL"));
    DataModule_Library->SetEmpresa(1);
    lifecycle::fillServices();
}

void tst_Listagem::cleanupCase()
{
    // The services are emptied before the data module goes, so nothing that fillServices() put
    // there is left behind it.
    services() = ModuleServices();
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

void tst_Listagem::initTest()
{
    clearErrors();
}

void tst_Listagem::cleanupTest()
{
    // Errors collected during a test do not stop it by themselves; they make it fail here.
    // initTest() clears the list so that one test's errors are not blamed on the next.
    QCOMPARE(errors(), QStringList());
}

// The handler is registered first and runs while click() is still in progress, which is why pages
// can be returned straight after it. If no preview appears, the caller gets a default PageModel
// and its own page checks have to notice.
PageModel tst_Listagem::previewOf(const std::function<void()> &click)
{
    PageModel pages;
    whenShown<TF_Preview>({}, [&](TF_Preview *p) {
        // A failing QTRY_VERIFY leaves the lambda early. The guard closes the preview on that path
        // too, so it does not stay open behind the test.
        const auto close = qScopeGuard([p] { p->close(); });
        QTRY_VERIFY(p->Executed);
        pages = p->document()->model();
        // Pictures are written only when the variable names a folder. The file name depends on the
        // orientation alone, so a later portrait listing overwrites an earlier one.
        const QString dir = qEnvironmentVariable("KOVAL_SCREENSHOTS");
        if (!dir.isEmpty())
            p->ppViewer1->renderPage(1, 4).save(
                dir + QStringLiteral("/listagem-%1.png")
                          .arg(p->document()->meta().page.orientation == PageSetup::Orientation::Portrait
                                   ? "retrato"
                                   : "paisagem"));
    });
    click();
    return pages;
}

void tst_Listagem::printListsTheGrid()
{
    F_Lotes form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const PageModel pages = previewOf([&] { form.B_Print->click(); });
    QCOMPARE(pages.pageCount(), 2);
    QCOMPARE(pages.page.orientation, PageSetup::Orientation::Portrait);
    const QStringList first = pages.texts(0);
    // The list is searched for whole texts, not parts of them: "UF" must be an item of its own,
    // and the leading space before KOVAL counts.
    for (const char *text :
         {"Listagem Lotes de Gado", "ID_LOTE", "DESCRICAO", "PESO", "UF", "LOTE 1", "300,5",
          " KOVAL - Sistemas Corporativos", "Emissão:", "Página:"})
        QVERIFY2(first.contains(QString::fromUtf8(text)), text);
    // The last lot shows that the rows run on to the second page, and the title that the page
    // header is repeated there.
    QVERIFY(pages.texts(1).contains("LOTE 90"));
    QVERIFY(pages.texts(1).contains("Listagem Lotes de Gado"));
    // Numbers go right, texts left.
    const Page &page = pages.pages.at(0);
    const PageItem *peso = page.find("Col2_Valor").first();
    const PageItem *descricao = page.find("Col1_Valor").first();
    QCOMPARE(peso->text, QStringLiteral("300,5"));
    // The origin is where the text starts. PESO was created with the helper's left alignment, yet
    // its short value has to start in the right half of its cell, so the column's alignment is not
    // what places it.
    QVERIFY(peso->origin.x() > peso->rect.left() + peso->rect.width() / 2);
    QCOMPARE(descricao->origin.x(), descricao->rect.left());
}

void tst_Listagem::widthDecidesOrientation_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("kept");

    QTest::newRow("fits a portrait page") << QList<int>{100, 200, 150, 100} << false << 4;
    // The widths total 950, too much for portrait but still within landscape.
    QTest::newRow("wider than portrait: landscape") << QList<int>{250, 250, 250, 200} << true << 4;
    // The first four columns take 950; the fifth would make 1150 and is dropped.
    QTest::newRow("wider than landscape: the last are left out")
        << QList<int>{250, 250, 250, 200, 200} << true << 4;
    // After 400 + 400 = 800 the 300 column would reach 1100 and is dropped, but the 60 column
    // brings the total only to 860 and is kept. Three columns remain.
    QTest::newRow("a narrow column after a dropped one still fits")
        << QList<int>{400, 400, 300, 60} << true << 3;
}

void tst_Listagem::widthDecidesOrientation()
{
    QFETCH(QList<int>, widths);
    QFETCH(bool, landscape);
    QFETCH(int, kept);
    // The query has four fields, so the fifth column shows ID_LOTE again. The numbered titles set
    // below tell the two apart. A data row with more than five widths would run past this list.
    const QStringList fields{"ID_LOTE", "DESCRICAO", "PESO", "UF", "ID_LOTE"};
    Query q(nullptr, DataModule_Library->Database1);
    q.setSql(QStringLiteral("select id_lote, descricao, peso, uf from public.t_lote order by 1"));
    q.open();
    // Query, source and grid are declared in this order so that they are destroyed in reverse,
    // each before the object it points to.
    DataSource source(nullptr, &q);
    DbGrid grid;
    grid.setDataSource(&source);
    QList<DbGridColumn> columns;
    for (int i = 0; i < widths.size(); ++i) {
        DbGridColumn c = column(fields.at(i), widths.at(i));
        c.title = QStringLiteral("Coluna %1").arg(i + 1);
        columns << c;
    }
    grid.setColumns(columns);

    TF_Listagem5 listing;
    listing.CriaRelatorio(&grid);
    QCOMPARE(listing.isLandscape(), landscape);
    QCOMPARE(listing.columnTitles().size(), kept);
    const PageModel pages = listing.QuickRep1.layout();
    const qreal width = pages.page.printableWidth();
    const Page &page = pages.pages.at(0);
    // Nothing is printed past the right margin; the page number ends at it.
    for (const PageItem &item : page.items)
        QVERIFY2(item.rect.right() <= pages.page.margins.left() + width + 0.01,
                 qPrintable(item.name));
    // The 10 takes the place of the left margin used in the loop above, so the right edge is
    // expected exactly where the printable width ends.
    QVERIFY(qAbs(page.find("QRSysData2").first()->rect.right() - (10 + width)) < 0.01);
    // The other system field must move with the page width, not stay at its portrait position on a
    // landscape page.
    QVERIFY(page.find("QRSysData1").first()->rect.left() > (landscape ? 190 : 100));
    // Only the last data row ends in a 60 column. Its last title must be "Coluna 4", which shows
    // that the third column was dropped and not simply the end of the list.
    if (kept < widths.size() && widths.last() == 60)
        QCOMPARE(listing.columnTitles().last(), QStringLiteral("Coluna 4"));
}

void tst_Listagem::olderListing()
{
    F_Ceps form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The test opens this query itself, as the window's constructor only sets its statement.
    form.Q_Cep->open();
    const PageModel pages = previewOf([&] { form.B_Print->click(); });
    QCOMPARE(pages.pageCount(), 2);
    const QStringList first = pages.texts(0);
    QVERIFY(first.contains("Listagem Cep"));
    QVERIFY(first.contains("ID_LOTE"));
    QVERIFY(first.contains("Estado"));
    QVERIFY(!first.contains("DESCRICAO")); // an invisible column is not listed
    QVERIFY(!first.contains("LOTE 1"));
    // The heading takes the title's alignment, the value the column's.
    const Page &page = pages.pages.at(0);
    const PageItem *heading = page.find("Col1_Titulo").first();
    const PageItem *value = page.find("Col1_Valor").first();
    QCOMPARE(heading->text, QStringLiteral("Estado"));
    QVERIFY(heading->origin.x() > heading->rect.left() + 1);
    QVERIFY(value->origin.x() > value->rect.left() + 1);
    // The first lot is in MT. Were the value right-aligned like the heading, those two letters
    // would start further right than the longer "Estado"; centred, they start to its left.
    QVERIFY(value->origin.x() < heading->origin.x());
}

// A grid view is accepted in place of a DbGrid. Titles come from the captions, in column order,
// and the hidden column is skipped. The titles can be read after CriaRelatorio() without laying
// out a page.
void tst_Listagem::toolkitView()
{
    Query q(nullptr, DataModule_Library->Database1);
    q.setSql(QStringLiteral("select id_lote, descricao, peso from public.t_lote order by 1"));
    q.open();
    DataSource source(nullptr, &q);
    BandedGridView view;
    view.setDataSource(&source);
    GridViewColumn a, b, c;
    a.fieldName = "ID_LOTE";
    a.caption = "Código";
    a.width = 80;
    b.fieldName = "DESCRICAO";
    b.caption = "Descrição";
    b.width = 200;
    b.visible = false;
    c.fieldName = "PESO";
    c.caption = "Peso";
    c.width = 90;
    view.setColumns({a, b, c});
    TF_Listagem5 listing;
    listing.CriaRelatorio(&view);
    QCOMPARE(listing.columnTitles(), (QStringList{"Código", "Peso"}));
}

// A grid with no data source is accepted quietly: no titles are collected and the report is left
// without data.
void tst_Listagem::noDataSetBuildsNothing()
{
    DbGrid grid;
    TF_Listagem5 listing;
    listing.CriaRelatorio(&grid);
    QCOMPARE(listing.columnTitles(), QStringList());
    QCOMPARE(listing.QuickRep1.data(), nullptr);
}

QTEST_MAIN(tst_Listagem)
#include "tst_listagem.moc"
