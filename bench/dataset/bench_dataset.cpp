// Opening a large property list through Query, against a plain forward-only QSqlQuery read of
// the same statement (the floor): time to the first screen, time to read everything, memory.
// Builds its own database "koval_bench_dataset" in the private cluster on first use.
#include "benchsupport.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/sqllexer.h"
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
// The register's own list: an outer select around a DISTINCT join ordered by name, with the
// block state and the distance per row, here with code 0 (every rancher).
const char *const kRegister =
    "SELECT * FROM(\n"
    "SELECT DISTINCT E.NOME PECUARISTA, P.ID_PROPRIEDADE_RURAL, E.CODIGO_ENTIDADE \"Entidade\", "
    "P.INSCRICAO_PRODUTOR \"Inscrição Produtor\", P.DESCRICAO \"Nome\", P.CEP \"CEP\", "
    "P.ENDERECO \"Endereço\", P.NUMERO \"Número\", P.BAIRRO \"Bairro\", "
    "P.TELEFONE \"Telefone\", P.ROTEIRO \"Roteiro\", P.OBSERVACAO \"Observação\", "
    "C.DESCRICAO \"Cidade\", C.UF \"UF\", "
    "KOVAL_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(P.ID_PROPRIEDADE_RURAL, 1, 'A') + "
    "KOVAL_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(P.ID_PROPRIEDADE_RURAL, 1, 'T') "
    "\"Distancia KM\", P.ALIQUOTA_FUNRURAL, E.TIPO_ENTIDADE, PEC.POSSUI_CNPJ, "
    "(SELECT H.TIPO FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H "
    "WHERE H.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL ORDER BY H.DATA DESC LIMIT 1) "
    "\"Situacao_Bloqueio\", P.HABILITADO_UE, P.NIRF, P.INCRA, P.AREA_PROPRIEDADE\n"
    "FROM KOVAL_PEC.PROPRIEDADE_RURAL P\n"
    "JOIN KOVAL_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE\n"
    "LEFT JOIN KOVAL_FIN.CEP CEP ON CEP.CEP = P.CEP\n"
    "LEFT JOIN KOVAL_FIN.CIDADE C ON C.ID_CIDADE = CEP.CODIGO_CIDADE\n"
    "LEFT JOIN KOVAL_PEC.PECUARISTA PEC ON PEC.ID_ENTIDADE = E.ID_ENTIDADE\n"
    "WHERE P.ID_ENTIDADE = DECODE(CAST(:ENTIDADE AS BIGINT), CAST(0 AS BIGINT), P.ID_ENTIDADE, CAST(:ENTIDADE AS BIGINT))\n"
    "ORDER BY E.NOME,P.DESCRICAO\n"
    ")";
constexpr int kScreen = 50;

QTextStream out(stdout);
using bench::median;
using bench::currentRssKb;

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    const QString name = QStringLiteral("koval_bench_dataset_%1").arg(rows);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("host"));
    db.setHostName(qEnvironmentVariable("PGHOST"));
    db.setPort(qEnvironmentVariableIntValue("PGPORT"));
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(name);
    if (!db.open()) {
        out << "building " << name << " with " << rows << " properties..." << Qt::endl;
        if (!bench::buildVolume(name, false, qMax(1, rows / 5), rows)) {
            out << "could not build the database (is the cluster running? scripts/pg-local start)" << Qt::endl;
            return 1;
        }
        if (!db.open()) {
            out << db.lastError().text() << Qt::endl;
            return 1;
        }
    }
    QSqlQuery(db).exec(QStringLiteral("SET search_path = oracle, pg_catalog, \"$user\", public"));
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
    QList<double> regPlain, regLimit, regCursor, regQuery, regGrid;
    const QString regSql = [&] {
        sql::Statement st(QString::fromUtf8(kRegister));
        QString text;
        for (const QList<sql::Token> &one : sql::translate(st.tokens(), sql::Dialect::PostgreSQL))
            text = sql::toPositional(one).text;
        return text;
    }();
    QString regCursorSql = regSql;
    regCursorSql.replace(u'?', u'0'); // the statement has no other question mark
    const auto firstScreen = [&](QSqlQuery &q) {
        const int cols = q.record().count();
        QVariant sink;
        for (int n = 0; n < kScreen && q.next(); ++n)
            for (int c = 0; c < cols; ++c)
                sink = q.value(c);
    };
    const auto bound = [&](const QString &text) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(text);
        q.addBindValue(0.0);
        q.addBindValue(0.0);
        return q;
    };
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        {
            t.start();
            QSqlQuery q = bound(regSql);
            if (!q.exec()) {
                out << q.lastError().text() << Qt::endl;
                return 1;
            }
            firstScreen(q);
            regPlain << t.nsecsElapsed() / 1e6;
        }
        {
            t.start();
            QSqlQuery q = bound(QStringLiteral("SELECT * FROM (%1) F LIMIT %2").arg(regSql).arg(kScreen));
            if (!q.exec()) {
                out << q.lastError().text() << Qt::endl;
                return 1;
            }
            firstScreen(q);
            regLimit << t.nsecsElapsed() / 1e6;
        }
        {
            t.start();
            // A cursor's statement cannot be prepared: the code goes in as a constant here.
            QSqlQuery q(db);
            db.transaction();
            if (!q.exec(QStringLiteral("DECLARE BENCH_FIRST NO SCROLL CURSOR FOR %1").arg(regCursorSql)) ||
                !q.exec(QStringLiteral("FETCH %1 FROM BENCH_FIRST").arg(kScreen))) {
                out << q.lastError().text() << Qt::endl;
                return 1;
            }
            firstScreen(q);
            regCursor << t.nsecsElapsed() / 1e6;
            q.finish();
            db.rollback();
        }
        {
            t.start();
            Query q(nullptr, &conn);
            q.setSql(QString::fromUtf8(kRegister));
            q.paramByName(QStringLiteral("ENTIDADE")).setAsNumber(0);
            q.open();
            QString sink;
            for (int r = 0; r < kScreen && r < q.loadedRowCount(); ++r)
                for (int c = 0; c < q.fieldCount(); ++c)
                    sink = q.field(c)->displayTextOf(q.valueAt(r, c));
            regQuery << t.nsecsElapsed() / 1e6;
        }
        {
            t.start();
            Query q(nullptr, &conn);
            q.setSql(QString::fromUtf8(kRegister));
            q.paramByName(QStringLiteral("ENTIDADE")).setAsNumber(0);
            DataSource ds(nullptr, &q);
            DbGrid grid;
            grid.setDataSource(&ds);
            grid.resize(1000, 50 * 22);
            q.open();
            grid.grab();
            regGrid << t.nsecsElapsed() / 1e6;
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
    out << QStringLiteral("register list, code 0, first screen: plain read (floor) %1 | "
                          "bounded first fetch %2 | cursor in a transaction %3 | Query %4 | "
                          "DbGrid painted %5\n")
               .arg(median(regPlain), 0, 'f', 1)
               .arg(median(regLimit), 0, 'f', 1)
               .arg(median(regCursor), 0, 'f', 1)
               .arg(median(regQuery), 0, 'f', 1)
               .arg(median(regGrid), 0, 'f', 1);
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
    const double perRow = held * 1024.0 / qMax(1, count);
    const double dataPerRow = double(dataBytes) / qMax(1, count);
    out << QStringLiteral("memory per row: %1 bytes held | data %2 bytes | ratio %3 | floor 2.00\n")
               .arg(perRow, 0, 'f', 0)
               .arg(dataPerRow, 0, 'f', 0)
               .arg(perRow / dataPerRow, 0, 'f', 2);
    return 0;
}
