// The register's everyday work on a large database, each beside its floor: the same statements
// read with a plain forward-only query in the same run.
//   - locating a rancher with about 1,000 properties, and code 0 (every property): the list on
//     screen, and every row of it read;
//   - opening the detail window on a property with distances, documents and monitoring rows;
//   - saving one change of a property.
// Builds its own database "koval_bench_register_N" in the private cluster on first use (the
// demo data, db/bench/volume.sql, and 1,000 of the generated properties given to rancher 101).
//   bench_register [properties]   (100,000 by default; needs the cluster: scripts/pg-local start)
#include "benchsupport.h"
#include "paintedlist.h"
#include "framework/pesquisaglobal5.h"
#include "host/module.h"
#include "framework/speedbutton.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/app/settings.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"
#include "register/propriedaderuraltables.h"
#include "scripteddialogs.h"
#include "session/datamodule.h"
#include "session/routines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <functional>


namespace {

QTextStream out(stdout);
using bench::median;
using bench::ms;
constexpr int kRounds = 5;
constexpr int kBigRancher = 1; // ID_ENTIDADE of rancher code 101
constexpr int kProperty = 1;    // distances, documents (with PDFs) and monitoring rows

// Reads every value of every row of a statement, forward only: the floor.
int readAll(Database &db, const QString &sql, const SqlParams &params = {})
{
    QSqlQuery q = db.run(sql, params, true);
    const int cols = q.record().count();
    int rows = 0;
    QVariant sink;
    while (q.next()) {
        for (int c = 0; c < cols; ++c)
            sink = q.value(c);
        ++rows;
    }
    return rows;
}

QString lines(const QStringList &sql)
{
    return sql.join(u'\n');
}

// Runs `inside` once the modal window that `open` shows is up, then lets it close.
void whenShown(const std::function<void()> &open, const std::function<void()> &inside)
{
    QTimer::singleShot(0, [inside] { inside(); });
    open();
}

struct Figure
{
    QString what;
    QList<double> ours, floor;
    double goal = 1.5; // the most the ratio may be; 0: none (a figure beside another floor)
};

void report(const QList<Figure> &figures)
{
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("(median of %1 runs, ms)").arg(kRounds), -48)
               .arg(QStringLiteral("register"), 10)
               .arg(QStringLiteral("floor"), 10)
               .arg(QStringLiteral("ratio"), 7);
    for (const Figure &f : figures) {
        const double o = median(f.ours), fl = median(f.floor);
        out << QStringLiteral("%1 %2 %3 %4%5\n")
                   .arg(f.what, -48)
                   .arg(o, 10, 'f', 1)
                   .arg(fl, 10, 'f', 1)
                   .arg(o / fl, 7, 'f', 2)
                   .arg(f.goal <= 0 || o / fl <= f.goal
                            ? QString()
                            : QStringLiteral("  above %1x").arg(f.goal));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useCheckoutSettings();
    const int properties = bench::volumeArgument(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(),
                                                 100000, "bench_register [PROPERTIES]");
    if (properties == 0)
        return 2;
    const QString name = QStringLiteral("koval_bench_register_%1").arg(properties);
    const QString src = bench::sourceDir();

    bench::useCluster();
    QSqlDatabase host = bench::connection(QStringLiteral("host"), name, QStringLiteral("KOVAL"));
    const QString bigRancher = QStringLiteral(
        "UPDATE koval_pec.propriedade_rural SET id_entidade = %1 WHERE id_propriedade_rural IN "
        "(SELECT id_propriedade_rural FROM koval_pec.propriedade_rural WHERE "
        "id_propriedade_rural > 42 ORDER BY id_propriedade_rural LIMIT 1000); ANALYZE;")
                                   .arg(kBigRancher);
    if (!bench::openOrBuild(host, [&] {
            return bench::buildVolume(name, true, qMax(1, properties * 2), properties) &&
                   bench::psql(name, {QStringLiteral("-c"), bigRancher});
        }))
        return 1;

    DataModule_Library = new TDataModule_Library;
    Database &db = *DataModule_Library->Database1;
    db.attach(QStringLiteral("host"));
    DataModule_Library->SetEmpresa(1);
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    lifecycle::fillServices();
    modulesettings::setOverride(QStringLiteral("insce/library"),
                                src + QStringLiteral("/build/lib/libinsce.so"));
    ScopedScriptedDialogs dialogs; // no box is expected; any would be counted

    auto *w = new TF_PropriedadeRural;
    w->show();
    QApplication::processEvents();

    const QString entity = lines({QStringLiteral("SELECT /*PRG# 3397*/ ID_ENTIDADE,"),
                                  QStringLiteral("CODIGO_ENTIDADE,"), QStringLiteral("NOME"),
                                  QStringLiteral("FROM KOVAL_VEN.ENTIDADE"),
                                  QStringLiteral("WHERE CODIGO_ENTIDADE = :ENTIDADE")});
    const QString list = lines(propertytables::propertyList());
    const QString history = lines(propertytables::blockHistory());

    // The rancher checks of a code other than 0: the rancher's role and whether it is active.
    const QString role = QStringLiteral(
        "SELECT /*PRG# 3397*/ * FROM KOVAL_VEN.RELACIONAMENTO_ENTIDADE "
        "WHERE ID_ENTIDADE = :ID_ENTIDADE AND ID_TIPO_ENTIDADE = :ID_TIPO_ENTIDADE");
    const QString active = QStringLiteral(" select ativa \n   from koval_ven.entidade \n"
                                          "  where id_entidade = :id_entidade ");
    const QVariant roleId = w->Q_Tipo_Entidade->fieldByName(QStringLiteral("ID_TIPO_ENTIDADE"))->value();

    // Locating: what the user waits for between the code and the list on screen (the rancher
    // checks and the history of the first row included), and then every row of it read, against
    // the same statements read plainly.
    QList<Figure> figures;
    for (const auto &[code, id, label] :
         {std::tuple{101, kBigRancher, QStringLiteral("rancher 101 (%1 properties)")},
          std::tuple{0, 0, QStringLiteral("code 0 (%1 properties)")}}) {
        Figure shown, whole;
        int rows = 0;
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer t;
            t.start();
            readAll(db, entity, SqlParams().number(QStringLiteral("ENTIDADE"), code));
            rows = readAll(db, list, SqlParams().number(QStringLiteral("ENTIDADE"), id));
            readAll(db, history, SqlParams().number(QStringLiteral("id_propriedade_rural"), kProperty));
            if (code != 0) {
                readAll(db, role,
                        SqlParams()
                            .number(QStringLiteral("ID_ENTIDADE"), id)
                            .number(QStringLiteral("ID_TIPO_ENTIDADE"), roleId));
                readAll(db, active, SqlParams().number(QStringLiteral("id_entidade"), id));
            }
            const double floor = ms(t);
            shown.floor << floor;
            whole.floor << floor;

            w->Edit1->setText(QString::number(code));
            t.restart();
            w->B_LocalizaClick(w->B_Localiza);
            shown.ours << ms(t);
            w->MainTable->fetchAll();
            whole.ours << ms(t);
            if (w->MainTable->recordCount() != rows) {
                out << "row count differs: " << w->MainTable->recordCount() << " vs " << rows << Qt::endl;
                return 1;
            }
        }
        shown.what = QStringLiteral("locate ") + label.arg(rows);
        shown.goal = 0; // beside the whole list read plainly
        whole.what = QStringLiteral("  and read it to the last row");
        whole.goal = 1.3;
        figures << shown << whole;
    }

    // The first painted screen of rancher 101's list: the register's statement opened into a
    // grid already on screen and painted, against a bounded read of the rows the grid shows.
    {
        constexpr int kScreen = 50;
        Figure fig;
        fig.what = QStringLiteral("rancher 101, first painted screen (%1 rows)").arg(kScreen);
        fig.goal = 2;
        const QString bounded = QStringLiteral("SELECT * FROM (%1) F LIMIT %2").arg(list).arg(kScreen);
        const SqlParams rancher = SqlParams().number(QStringLiteral("ENTIDADE"), kBigRancher);
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer t;
            t.start();
            readAll(db, bounded, rancher);
            fig.floor << ms(t);
            auto q = std::make_unique<Query>(nullptr, &db);
            q->setSql(propertytables::propertyList());
            q->paramByName(QStringLiteral("ENTIDADE")).setAsNumber(kBigRancher);
            const bench::PaintedList painted(std::move(q), kScreen);
            fig.ours << painted.opened + painted.paint;
        }
        figures << fig;
    }

    // The list of rancher 101 is where the detail window works.
    w->Edit1->setText(QStringLiteral("101"));
    w->B_LocalizaClick(w->B_Localiza);
    if (!w->MainTable->locate(QStringLiteral("ID_PROPRIEDADE_RURAL"), kProperty)) {
        out << "property " << kProperty << " not found" << Qt::endl;
        return 1;
    }
    TF_PropriedadeRuralDetalhe *d = w->F_PropriedadeRuralDetalhe;

    // Opening the detail window: from the command to the window shown with its lists.
    {
        Figure fig;
        fig.what = QStringLiteral("open the detail window (property %1)").arg(kProperty);
        const SqlParams key = SqlParams().number(QStringLiteral("ID_PROPRIEDADE_RURAL"), kProperty);
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer t;
            t.start();
            readAll(db, QStringLiteral("SELECT NVL(koval.pkg_koval.get_NO_INSERT,0) NO_INSERT, "
                                       "NVL(koval.pkg_koval.get_NO_UPDATE,0) NO_UPDATE, "
                                       "NVL(koval.pkg_koval.get_NO_DELETE,0) NO_DELETE from DUAL"));
            readAll(db, lines(propertytables::distances()), key);
            readAll(db, lines(propertytables::documents()), key);
            readAll(db, lines(propertytables::monitoring()),
                    SqlParams().number(QStringLiteral("id_propriedade_rural"), kProperty));
            readAll(db, QStringLiteral("select KOVAL.PKG_KOVAL.Get_Empresa EMPRESA from dual"));
            readAll(db, lines(d->Q_Parametro_Compra->sql()),
                    SqlParams().number(QStringLiteral("CODIGO_EMPRESA"), 1));
            fig.floor << ms(t);

            double shown = 0;
            t.restart();
            whenShown([&] { d->AlteraRegistro(w->MainTable); },
                      [&] {
                          shown = ms(t);
                          d->B_Sair->click();
                      });
            fig.ours << shown;
        }
        figures << fig;
    }

    // Saving one change: from Grava to the window closed, the property written and committed.
    {
        Figure fig;
        fig.what = QStringLiteral("save one change (property %1)").arg(kProperty);
        for (int round = 0; round < kRounds; ++round) {
            const QString phone = QStringLiteral("(94) 3301-%1").arg(1000 + round);
            double saved = 0;
            whenShown([&] { d->AlteraRegistro(w->MainTable); },
                      [&] {
                          w->MainTable->fieldByName(QStringLiteral("Telefone"))->setValue(phone);
                          QElapsedTimer t;
                          t.start();
                          d->B_Grava->click();
                          saved = ms(t);
                          if (d->isVisible())
                              d->B_Sair->click();
                      });
            fig.ours << saved;
            if (db.scalar(QStringLiteral("select telefone from koval_pec.propriedade_rural where "
                                         "id_propriedade_rural = 1"))
                    .toString() != phone) {
                out << "the change was not saved" << Qt::endl;
                return 1;
            }

            // The floor: the distance list; the row locked and compared, updated and read back
            // in one transaction; the postal code looked up by the close check.
            Query *row = w->MainTable;
            SqlParams values;
            for (const propertytables::Column &c : propertytables::columns()) {
                Field *f = row->fieldByName(QString::fromUtf8(c.label));
                values.set(QString::fromUtf8(c.label), f->paramType(), f->value());
            }
            const SqlParams key =
                SqlParams().number(QStringLiteral("OLD_ID_PROPRIEDADE_RURAL"), kProperty);
            values.number(QStringLiteral("OLD_ID_PROPRIEDADE_RURAL"), kProperty);
            const QString cep = row->fieldByName(QStringLiteral("CEP"))->asString();
            QElapsedTimer t;
            t.start();
            readAll(db, lines(propertytables::distances()),
                    SqlParams().number(QStringLiteral("ID_PROPRIEDADE_RURAL"), kProperty));
            {
                TransactionScope tx(db);
                readAll(db, lines(propertytables::propertyLock()), key);
                db.execute(lines(propertytables::propertyModify()), values);
                readAll(db, lines(propertytables::propertyLock()), key);
                tx.commit();
            }
            readAll(db,
                    QStringLiteral("SELECT /*PRG# 3398*/ C.ID_CIDADE, C.CODIGO_MUNICIPIO_IBGE, "
                                   "CEP.CEP, CEP.LOGRADOURO, C.UF, C.DESCRICAO, CEP.BAIRRO"
                                   "  FROM KOVAL_FIN.CEP CEP, KOVAL_FIN.CIDADE C"
                                   " WHERE C.ID_CIDADE = CEP.CODIGO_CIDADE"
                                   "   AND CEP.CEP = :CEP"),
                    SqlParams().text(QStringLiteral("CEP"), cep));
            fig.floor << ms(t);
        }
        figures << fig;
    }

    report(figures);
    if (dialogs->shown().size() > 0)
        out << "boxes shown: " << dialogs->texts().join(QStringLiteral(" | ")) << Qt::endl;
    delete w;
    return 0;
}
