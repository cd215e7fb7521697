// Opening a large property list through Query, against a plain forward-only QSqlQuery read of
// the same statement (the floor): time to the first screen, time to read everything, memory.
// Builds its own database "koval_bench_dataset" in the private cluster on first use.
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <sys/resource.h>

#ifndef KOVAL_SOURCE_DIR
#define KOVAL_SOURCE_DIR "."
#endif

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

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long currentRssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    const QString name = QStringLiteral("koval_bench_dataset_%1").arg(rows);
    const QString src = QStringLiteral(KOVAL_SOURCE_DIR);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("host"));
    db.setHostName(qEnvironmentVariable("PGHOST"));
    db.setPort(qEnvironmentVariableIntValue("PGPORT"));
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(name);
    if (!db.open()) {
        out << "building " << name << " with " << rows << " properties..." << Qt::endl;
        if (!run(src + QStringLiteral("/scripts/db-build"), {name}) ||
            !run(src + QStringLiteral("/scripts/pg-local"),
                 {QStringLiteral("psql"), QStringLiteral("-q"), QStringLiteral("-d"), name,
                  QStringLiteral("-v"), QStringLiteral("entidades=%1").arg(qMax(1, rows / 5)),
                  QStringLiteral("-v"), QStringLiteral("propriedades=%1").arg(rows),
                  QStringLiteral("-f"), src + QStringLiteral("/db/bench/volume.sql")})) {
            out << "could not build the database (is the cluster running? scripts/pg-local start)" << Qt::endl;
            return 1;
        }
        if (!db.open()) {
            out << db.lastError().text() << Qt::endl;
            return 1;
        }
    }
    Database conn;
    conn.attach(QStringLiteral("host"));
    const long rssStart = currentRssKb();

    QList<double> floorFirst, floorAll, ourFirst, ourAll, gridFirst;
    int count = 0;
    for (int round = 0; round < 3; ++round) {
        // The floor: a forward-only read of every value.
        {
            QElapsedTimer t;
            t.start();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QString::fromUtf8(kList));
            const int cols = q.record().count();
            int n = 0;
            QVariant sink;
            while (n < kScreen && q.next()) {
                for (int c = 0; c < cols; ++c)
                    sink = q.value(c);
                ++n;
            }
            floorFirst << t.nsecsElapsed() / 1e6;
            while (q.next()) {
                for (int c = 0; c < cols; ++c)
                    sink = q.value(c);
                ++n;
            }
            floorAll << t.nsecsElapsed() / 1e6;
            count = n;
        }
        // Ours: open and format the first screen, then read the rest.
        {
            QElapsedTimer t;
            t.start();
            Query q(nullptr, &conn);
            q.setSql(QString::fromUtf8(kList));
            q.open();
            QString sink;
            for (int r = 0; r < kScreen && r < q.loadedRowCount(); ++r)
                for (int c = 0; c < q.fieldCount(); ++c)
                    sink = q.field(c)->displayTextOf(q.valueAt(r, c));
            ourFirst << t.nsecsElapsed() / 1e6;
            q.fetchAll();
            ourAll << t.nsecsElapsed() / 1e6;
            if (q.loadedRowCount() != count) {
                out << "row count differs: " << q.loadedRowCount() << " vs " << count << Qt::endl;
                return 1;
            }
        }
        // The same in a grid painted off screen.
        {
            QElapsedTimer t;
            t.start();
            Query q(nullptr, &conn);
            q.setSql(QString::fromUtf8(kList));
            DataSource ds(nullptr, &q);
            DbGrid grid;
            grid.setDataSource(&ds);
            grid.resize(1000, 50 * 22);
            q.open();
            grid.grab();
            gridFirst << t.nsecsElapsed() / 1e6;
        }
    }
    const long peak = peakRssKb();
    // Memory of one fully read list, measured on its own.
    const long before = currentRssKb();
    long held = 0;
    {
        Query q(nullptr, &conn);
        q.setSql(QString::fromUtf8(kList));
        q.open();
        q.fetchAll();
        held = currentRssKb() - before;
    }

    out << QStringLiteral("rows: %1 (median of 3 runs, ms)\n").arg(count);
    out << QStringLiteral("first screen (%1 rows): Query %2 | DbGrid painted %3 | floor %4\n")
               .arg(kScreen)
               .arg(median(ourFirst), 0, 'f', 1)
               .arg(median(gridFirst), 0, 'f', 1)
               .arg(median(floorFirst), 0, 'f', 1);
    out << QStringLiteral("read all: Query %1 | floor %2 | ratio %3\n")
               .arg(median(ourAll), 0, 'f', 1)
               .arg(median(floorAll), 0, 'f', 1)
               .arg(median(ourAll) / median(floorAll), 0, 'f', 2);
    out << QStringLiteral("memory: peak RSS %1 MB; one fully read list holds about %2 MB "
                          "(RSS at start %3 MB)\n")
               .arg(peak / 1024.0, 0, 'f', 1)
               .arg(held / 1024.0, 0, 'f', 1)
               .arg(rssStart / 1024.0, 0, 'f', 1);
    return 0;
}
