// Opening a large property list through Query, against a plain forward-only QSqlQuery read of
// the same statement (the floor): time to the first screen, time to read everything, memory.
//   bench_dataset [properties]   (100,000 by default; needs the cluster: scripts/pg-local start)
// Builds the volume database "koval_bench_N" (shared with bench_report) on first use.
#include "benchsupport.h"
#include "paintedlist.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/sqllexer.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "register/propriedaderuraltables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPixmap>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>
#include <limits>
#include <malloc.h>
#include <memory>

namespace {

const char *const kList =
    "select p.id_propriedade_rural, e.nome pecuarista, p.descricao \"Nome\", "
    "p.inscricao_produtor \"Inscrição Produtor\", p.cep \"CEP\", p.endereco \"Endereço\", "
    "p.bairro \"Bairro\", c.descricao \"Cidade\", c.uf \"UF\", p.aliquota_funrural, "
    "p.area_propriedade, p.roteiro \"Roteiro\" "
    "from koval_pec.propriedade_rural p "
    "join koval_ven.entidade e on e.id_entidade = p.id_entidade "
    "left join koval_fin.cep cep on cep.cep = p.cep "
    "left join koval_fin.cidade c on c.id_cidade = cep.codigo_cidade "
    "order by p.id_propriedade_rural";
constexpr int kScreen = 50;

QTextStream out(stdout);
using bench::median;
using bench::currentRssKb;

// Bytes handed out by the allocator and not freed: unlike RSS, not hidden by reuse of memory
// freed by the rounds before.
qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// Reads up to `limit` rows of a forward-only result, every value of each; returns how many.
int readRows(QSqlQuery &q, int limit = std::numeric_limits<int>::max())
{
    const int cols = q.record().count();
    int n = 0;
    QVariant sink;
    while (n < limit && q.next()) {
        for (int c = 0; c < cols; ++c)
            sink = q.value(c);
        ++n;
    }
    return n;
}

// A list statement in a Query, not yet open.
std::unique_ptr<Query> listQuery(Database &conn, const QStringList &sql)
{
    auto q = std::make_unique<Query>(nullptr, &conn);
    q->setSql(sql);
    return q;
}

// Formats the first screen of an open Query as the grid shows it.
void formatFirstScreen(Query &q)
{
    QString sink;
    for (int r = 0; r < kScreen && r < q.loadedRowCount(); ++r)
        for (int c = 0; c < q.fieldCount(); ++c)
            sink = q.field(c)->displayTextOf(q.valueAt(r, c));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    bench::useCheckoutSettings();
    const int rows = bench::volumeArgument(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(),
                                           100000, "bench_dataset [ROWS]");
    if (rows == 0)
        return 2;
    bench::useCluster();
    QSqlDatabase db = bench::connection(QStringLiteral("host"), bench::volumeDatabase(rows),
                                        QStringLiteral("postgres"));
    if (!bench::openOrBuild(db, [&] { return bench::buildVolume(db.databaseName(), false, qMax(1, rows / 5), rows); }))
        return 1;
    QSqlQuery(db).exec(QStringLiteral("SET search_path = oracle, pg_catalog, \"$user\", public"));
    Database conn;
    conn.attach(QStringLiteral("host"));
    const long rssStart = currentRssKb();

    const QStringList list{QString::fromUtf8(kList)};
    QList<double> floorFirst, floorAll, ourFirst, ourAll, gridFirst, grid50First, footerFirst, footerAgain;
    QList<double> gridPaint, grid50Paint;
    int count = 0;
    for (int round = 0; round < 3; ++round) {
        // The floor: a forward-only read of every value.
        {
            QElapsedTimer t;
            t.start();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QString::fromUtf8(kList));
            int n = readRows(q, kScreen);
            floorFirst << bench::ms(t);
            n += readRows(q);
            floorAll << bench::ms(t);
            count = n;
        }
        // Ours: open and format the first screen, then read the rest.
        {
            QElapsedTimer t;
            t.start();
            const std::unique_ptr<Query> q = listQuery(conn, list);
            q->open();
            formatFirstScreen(*q);
            ourFirst << bench::ms(t);
            q->fetchAll();
            ourAll << bench::ms(t);
            if (q->loadedRowCount() != count) {
                out << "row count differs: " << q->loadedRowCount() << " vs " << count << Qt::endl;
                return 1;
            }
        }
        // The same in a grid painted off screen.
        bench::measure(gridFirst, [&] {
            auto painted = std::make_unique<bench::PaintedList>(listQuery(conn, list), kScreen);
            gridPaint << painted->paint;
            return painted;
        });
        // The same grid over the first 50 rows only: what a painted screen costs by itself.
        bench::measure(grid50First, [&] {
            auto painted = std::make_unique<bench::PaintedList>(
                listQuery(conn, {QString::fromUtf8(kList) + QStringLiteral(" limit %1").arg(kScreen)}),
                kScreen);
            grid50Paint << painted->paint;
            return painted;
        });
        // A fully read list in a view with a summed footer: the first paint adds up the
        // column, the paints after it (a scroll, a resize) should not.
        {
            Query q(nullptr, &conn);
            q.setSql(QString::fromUtf8(kList));
            DataSource ds(nullptr, &q);
            GridView view;
            view.setColumns({{QStringLiteral("ID_PROPRIEDADE_RURAL"), QStringLiteral("Código"), 80},
                             {QStringLiteral("Nome"), QString(), 300},
                             {QStringLiteral("AREA_PROPRIEDADE"), QStringLiteral("Área"), 100}});
            view.setFooterSummary(2, {GridSummary::Sum, QStringLiteral(",0.00")});
            view.setDataSource(&ds);
            view.resize(1000, 50 * 22);
            q.open();
            q.fetchAll();
            QElapsedTimer t;
            t.start();
            view.grab();
            footerFirst << t.nsecsElapsed() / 1e6;
            t.restart();
            for (int i = 0; i < 10; ++i)
                view.grab();
            footerAgain << t.nsecsElapsed() / 1e6 / 10;
        }
    }
    // The data's own size: the bytes of every value as text (what the server sends).
    qint64 dataBytes = 0;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QString::fromUtf8(kList));
        const int cols = q.record().count();
        while (q.next())
            for (int c = 0; c < cols; ++c)
                if (!q.isNull(c))
                    dataBytes += q.value(c).toString().toUtf8().size();
    }
    // The first screen of the register's list (code 0): the plain read, and the ways to have
    // the server start sending at once, each measured in the same run.
    QList<double> regPlain, regLimit, regCursor, regQuery, regGrid, regShown, regPlainAll,
        regCursorAll, regQueryAll;
    // The register's own list statement, for the session's company 1 and code 0 (every rancher).
    QSqlQuery(db).exec(QStringLiteral("select koval.pkg_koval__set_empresa(1)"));
    const QStringList regLines = propertytables::propertyList();
    const QString regText = regLines.join(u'\n');
    const ParamBinder codeZero = [](const QString &name) { return bindValue(0, ParamType::Number, name); };
    // A cursor's statement cannot be prepared: the code goes in as a constant there.
    QString regCursorText = regText;
    regCursorText.replace(QLatin1String(":ENTIDADE"), QLatin1String("0"));
    // The register's list in a Query with code 0 bound, not yet open.
    const auto registerQuery = [&] {
        std::unique_ptr<Query> q = listQuery(conn, regLines);
        q->paramByName(QStringLiteral("ENTIDADE")).setAsNumber(0);
        return q;
    };
    for (int round = 0; round < 3; ++round) {
        bench::measure(regPlain, [&] {
            QSqlQuery q = conn.run(sql::Statement(regText), codeZero);
            readRows(q, kScreen);
            return q;
        });
        bench::measure(regLimit, [&] {
            QSqlQuery q = conn.run(
                sql::Statement(QStringLiteral("SELECT * FROM (%1) F LIMIT %2").arg(regText).arg(kScreen)),
                codeZero);
            readRows(q, kScreen);
            return q;
        });
        // The cursor's result is let go after the clock stops, and before the rollback.
        bench::measure(regCursor, [&] {
            conn.startTransaction();
            conn.run(QStringLiteral("DECLARE BENCH_FIRST NO SCROLL CURSOR FOR %1").arg(regCursorText));
            QSqlQuery q = conn.run(QStringLiteral("FETCH %1 FROM BENCH_FIRST").arg(kScreen));
            readRows(q, kScreen);
            return q;
        });
        conn.rollback();
        bench::measure(regQuery, [&] {
            std::unique_ptr<Query> q = registerQuery();
            q->open();
            formatFirstScreen(*q);
            return q;
        });
        {
            QElapsedTimer t;
            t.start();
            const auto painted = std::make_unique<bench::PaintedList>(registerQuery(), kScreen);
            regGrid << bench::ms(t);
            regShown << painted->opened + painted->paint;
        }
        // Every row, read after the first screen.
        bench::measure(regPlainAll, [&] {
            QSqlQuery q = conn.run(sql::Statement(regText), codeZero);
            readRows(q, kScreen);
            readRows(q);
            return q;
        });
        bench::measure(regCursorAll, [&] {
            conn.startTransaction();
            conn.run(QStringLiteral("DECLARE BENCH_FIRST NO SCROLL CURSOR FOR %1").arg(regCursorText));
            QSqlQuery q = conn.run(QStringLiteral("FETCH %1 FROM BENCH_FIRST").arg(kScreen));
            readRows(q, kScreen);
            q.finish();
            QSqlQuery rest = conn.run(QStringLiteral("FETCH ALL FROM BENCH_FIRST"));
            readRows(rest);
            return rest;
        });
        conn.rollback();
        bench::measure(regQueryAll, [&] {
            std::unique_ptr<Query> q = registerQuery();
            q->open();
            formatFirstScreen(*q);
            q->fetchAll();
            return q;
        });
    }
    const long peak = bench::peakRssKb();
    // Memory of one fully read list, measured on its own.
    const long before = currentRssKb();
    long held = 0;
    qint64 heapHeld = 0;
    {
        const qint64 heapBefore = heapInUse();
        Query q(nullptr, &conn);
        q.setSql(QString::fromUtf8(kList));
        q.open();
        q.fetchAll();
        held = currentRssKb() - before;
        heapHeld = heapInUse() - heapBefore;
    }

    out << QStringLiteral("rows: %1 (median of 3 runs, ms)\n").arg(count);
    out << QStringLiteral("first screen (%1 rows): Query %2 | DbGrid painted %3 | floor %4\n")
               .arg(kScreen)
               .arg(median(ourFirst), 0, 'f', 1)
               .arg(median(gridFirst), 0, 'f', 1)
               .arg(median(floorFirst), 0, 'f', 1);
    out << QStringLiteral("grid first paint: %1 rows %2 | %3 rows %4 | ratio %5 | floor 1.00\n")
               .arg(count)
               .arg(median(gridFirst), 0, 'f', 1)
               .arg(kScreen)
               .arg(median(grid50First), 0, 'f', 1)
               .arg(median(gridFirst) / median(grid50First), 0, 'f', 2);
    out << QStringLiteral("  of which the paint alone: %1 rows %2 | %3 rows %4 | ratio %5 | floor 1.00\n")
               .arg(count)
               .arg(median(gridPaint), 0, 'f', 1)
               .arg(kScreen)
               .arg(median(grid50Paint), 0, 'f', 1)
               .arg(median(gridPaint) / median(grid50Paint), 0, 'f', 2);
    out << QStringLiteral("view with a summed footer, %1 rows read: first paint %2 | each paint after %3\n")
               .arg(count)
               .arg(median(footerFirst), 0, 'f', 1)
               .arg(median(footerAgain), 0, 'f', 2);
    // What the user waits for between asking for the list and seeing it: the grid is on screen
    // already; making a grid comes once, with its window.
    out << QStringLiteral("register list, code 0, first painted screen: DbGrid %1 | floor (bounded "
                          "read of %2 rows) %3 | ratio %4 (goal <= 2); with a grid made for it %5\n")
               .arg(median(regShown), 0, 'f', 1)
               .arg(kScreen)
               .arg(median(regLimit), 0, 'f', 1)
               .arg(median(regShown) / median(regLimit), 0, 'f', 2)
               .arg(median(regGrid), 0, 'f', 1);
    out << QStringLiteral("register list, code 0, first %1 rows by way: Query %2 | plain statement "
                          "%3 | bounded first fetch %4 | cursor in a transaction %5\n")
               .arg(kScreen)
               .arg(median(regQuery), 0, 'f', 1)
               .arg(median(regPlain), 0, 'f', 1)
               .arg(median(regLimit), 0, 'f', 1)
               .arg(median(regCursor), 0, 'f', 1);
    out << QStringLiteral("register list, code 0, every row read after the first %1: Query %2 | "
                          "floor (plain statement) %3 | ratio %4 | cursor in a transaction %5\n")
               .arg(kScreen)
               .arg(median(regQueryAll), 0, 'f', 1)
               .arg(median(regPlainAll), 0, 'f', 1)
               .arg(median(regQueryAll) / median(regPlainAll), 0, 'f', 2)
               .arg(median(regCursorAll), 0, 'f', 1);
    out << QStringLiteral("read all: Query %1 | floor %2 | ratio %3\n")
               .arg(median(ourAll), 0, 'f', 1)
               .arg(median(floorAll), 0, 'f', 1)
               .arg(median(ourAll) / median(floorAll), 0, 'f', 2);
    out << QStringLiteral("read all ratio floor 1.30\n");
    out << QStringLiteral("memory: peak RSS %1 MB; one fully read list holds about %2 MB "
                          "(RSS at start %3 MB)\n")
               .arg(peak / 1024.0, 0, 'f', 1)
               .arg(held / 1024.0, 0, 'f', 1)
               .arg(rssStart / 1024.0, 0, 'f', 1);
    const double perRow = double(heapHeld) / qMax(1, count);
    const double dataPerRow = double(dataBytes) / qMax(1, count);
    out << QStringLiteral("memory per row (allocated, not freed): %1 bytes held | data %2 bytes | ratio %3 | floor 2.00\n")
               .arg(perRow, 0, 'f', 0)
               .arg(dataPerRow, 0, 'f', 0)
               .arg(perRow / dataPerRow, 0, 'f', 2);
    return 0;
}
