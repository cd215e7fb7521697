// Many buyers at once on one database: each session is a process of its own with its own
// connection, driving the register's windows as a user does (the detail window's save, a
// distance added on its page, the browse window's block button), so every write goes through
// the register's datasets and update statements. Each session owns two properties; all of
// them also block and unblock one shared property.
//   bench_load [--seconds N] [--sessions N] [--database NAME] [--failover] [--log FILE]
// Prints writes per second, the slowest of each kind, deadlocks, conflicts and other errors,
// then checks the database: every change a session saved, every distance and every history
// row it was told were written are there, and nothing it was told failed is.
// Needs the demo cluster (scripts/pg-local start; PGHOST and PGPORT name another); builds the
// database "koval_bench_load" with the demo data on first use. With --failover the cluster runs
// with a standby (made when missing); halfway through, the primary is stopped at once and the
// standby promoted, and the run tells how long the sessions were held up, how many actions
// failed with the lost-connection message, and checks the new primary; a new standby is made
// afterwards.
#include "benchsupport.h"
#include "framework/pesquisaglobal5.h"
#include "host/module.h"
#include "framework/speedbutton.h"
#include "modal.h"
#include "platform/app/application.h"
#include "platform/app/settings.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"
#include "scripteddialogs.h"
#include "session/datamodule.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLocale>
#include <QProcess>
#include <QSqlError>
#include <QTabWidget>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <vector>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>

#ifndef KOVAL_SOURCE_DIR
#define KOVAL_SOURCE_DIR "."
#endif

namespace {

QTextStream out(stdout);
const QString kUser = QStringLiteral("KOVAL"); // may block properties in the demo data

struct Options
{
    int seconds = 60;
    int sessions = 20;
    QString database = QStringLiteral("koval_bench_load");
    bool failover = false;
    QString log; // every session's lines, to look into an after-check that is not clean
    // Worker only.
    int worker = -1;
    QString run;
    QList<int> own;
    int shared = 0;
};

// The host's session: connected, and the role enabled as the host does.
bool connectHost(const QString &database, QString *error = nullptr)
{
    QString refused;
    {
        QSqlDatabase host = bench::connection(QStringLiteral("host"), database, kUser);
        refused = host.open() ? bench::enableRole(host) : host.lastError().text();
        if (refused.isEmpty())
            return true;
        host.close();
    }
    if (error)
        *error = refused;
    QSqlDatabase::removeDatabase(QStringLiteral("host"));
    return false;
}

// ---------------------------------------------------------------------------------------------
// A session: one buyer at the register, reporting each write on a line of its own.
//   save PROPERTY MS MARKER | distance+ PROPERTY MS ID | distance- PROPERTY MS ID
//   block PROPERTY MS TYPE MOTIVE | error KIND PROPERTY MS TEXT

class Session
{
public:
    explicit Session(const Options &o) : m_o(o) {}

    int run()
    {
        QString error;
        if (!connectHost(m_o.database, &error)) {
            emitLine(QStringLiteral("error connect 0 0 %1").arg(oneLine(error)));
            return 1;
        }
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        DataModule_Library = new TDataModule_Library;
        DataModule_Library->Database1->attach(QStringLiteral("host"));
        DataModule_Library->SetEmpresa(1);
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
        lifecycle::fillServices();
        modulesettings::setOverride(QStringLiteral("insce/library"),
                                    QStringLiteral(KOVAL_LIB_DIR "/libinsce.so"));
        ModuleApplication::instance()->setExceptionHandler(
            [this](const std::exception &e) { m_errors << errorMessage(e); });

        m_browse = new TF_PropriedadeRural;
        m_browse->show();
        m_browse->Edit1->setText(QStringLiteral("0")); // every rancher's properties
        m_browse->B_LocalizaClick(m_browse->B_Localiza);
        m_browse->MainTable->fetchAll();

        emitLine(QStringLiteral("ready"));
        std::string go;
        std::getline(std::cin, go); // all sessions start together
        QElapsedTimer &clock = m_clock;
        clock.start();
        const qint64 until = qint64(m_o.seconds) * 1000;
        for (int n = 0; clock.elapsed() < until; ++n) {
            const int property = m_o.own.at((n / 4) % m_o.own.size());
            switch (n % 4) {
            case 0:
                save(property, n);
                break;
            case 1:
                distance(property);
                break;
            case 2:
                block(property, n);
                break;
            default:
                block(m_o.shared, n);
                break;
            }
        }
        emitLine(QStringLiteral("end 0 %1").arg(clock.elapsed()));
        delete m_browse;
        return 0;
    }

private:
    static QString oneLine(QString text) { return text.replace(u'\n', u' ').simplified(); }

    // Once the run started, each line begins with "@MS", when it was written.
    void emitLine(const QString &line)
    {
        if (m_clock.isValid())
            out << '@' << m_clock.elapsed() << ' ';
        out << line << '\n';
        out.flush();
    }

    // The texts of boxes shown and errors caught since the last call, but for the question
    // the session asked for.
    QString failures()
    {
        QStringList all = m_dialogs->texts() + m_errors;
        if (!m_asked.isEmpty())
            all.removeOne(m_asked);
        m_asked.clear();
        m_dialogs->clear();
        m_errors.clear();
        return oneLine(all.join(QStringLiteral(" | ")));
    }

    bool select(int property)
    {
        Query *q = m_browse->MainTable;
        if (q->isEditing())
            q->cancel();
        if (q->locate(QStringLiteral("ID_PROPRIEDADE_RURAL"), property))
            return true;
        m_errors << QStringLiteral("property %1 not in the list").arg(property);
        return false;
    }

    // Runs `inside` in the detail window of `property`; a window still open afterwards (the
    // write failed) is left without saving, as a user would after reading the message.
    void inDetail(int property, const std::function<void(TF_PropriedadeRuralDetalhe *)> &inside)
    {
        if (!select(property))
            return;
        TF_PropriedadeRuralDetalhe *d = m_browse->F_PropriedadeRuralDetalhe;
        // An action left over from a window that never showed must not act in the next one.
        const int generation = ++m_generation;
        whenShown(
            [d](QWidget *w) { return w == d; },
            [&, d, generation](QWidget *) {
                if (generation != m_generation)
                    return;
                inside(d);
                if (!d->isVisible())
                    return;
                Query *row = m_browse->MainTable;
                if (row->isEditing())
                    row->cancel();
                row->cancelUpdates();
                d->Q_Propriedade_Rural_Distancia->cancelUpdates();
                d->QDialog::done(QDialog::Rejected); // past the window's own close checks
            },
            60000);
        m_browse->F_PropriedadeRuralDetalhe->AlteraRegistro(m_browse->MainTable);
        ++m_generation;
    }

    // `what` ends with the marker the write left in the database, if any.
    // True when the write went through.
    bool report(const QString &kind, int property, double ms, const QString &what)
    {
        const QString failed = failures();
        if (failed.isEmpty()) {
            emitLine(QStringLiteral("%1 %2 %3 %4").arg(kind).arg(property).arg(ms, 0, 'f', 1).arg(what));
            return true;
        }
            emitLine(QStringLiteral("error %1 %2 %3 %4 %5")
                         .arg(kind)
                         .arg(property)
                         .arg(ms, 0, 'f', 1)
                         .arg(what.isEmpty() ? QStringLiteral("-") : what.section(u' ', -1), failed));
        return false;
    }

    void save(int property, int n)
    {
        const QString marker = QStringLiteral("L%1-%2-%3").arg(m_o.run).arg(m_o.worker).arg(n);
        double ms = 0;
        inDetail(property, [&](TF_PropriedadeRuralDetalhe *d) {
            m_browse->MainTable->fieldByName(QStringLiteral("Telefone"))->setValue(marker);
            QElapsedTimer t;
            t.start();
            d->B_Grava->click();
            ms = t.nsecsElapsed() / 1e6;
        });
        report(QStringLiteral("save"), property, ms, marker);
    }

    // Adds the distance to a company the property has none for; with all three taken, the
    // oldest goes first.
    void distance(int property)
    {
        inDetail(property, [&](TF_PropriedadeRuralDetalhe *d) {
            Query *q = d->Q_Propriedade_Rural_Distancia;
            std::set<int> taken;
            QVariant oldest;
            int oldestCompany = 0;
            for (q->first(); !q->eof(); q->next()) {
                const QVariant id = q->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL_DISTANCIA"))->value();
                const int company = q->fieldByName(QStringLiteral("CODIGO_EMPRESA"))->asInteger();
                taken.insert(company);
                if (oldest.isNull() || id.toLongLong() < oldest.toLongLong()) {
                    oldest = id;
                    oldestCompany = company;
                }
            }
            int company = 1;
            while (taken.count(company))
                ++company;
            QElapsedTimer t;
            if (company > 3) {
                q->locate(QStringLiteral("ID_PROPRIEDADE_RURAL_DISTANCIA"), oldest);
                m_dialogs->expect(QMessageBox::Yes);
                m_asked = QStringLiteral("Deseja excluir registro?");
                t.start();
                d->SpeedButton7->click();
                // The oldest is still there when its delete failed: its company stays taken,
                // and the user leaves the window after reading the message.
                if (!report(QStringLiteral("distance-"), property, t.nsecsElapsed() / 1e6,
                            oldest.toString())) {
                    d->B_Sair->click();
                    return;
                }
                company = oldestCompany;
            }
            d->PageControl1->setCurrentWidget(d->TabSheet9);
            d->SpeedButton5->click();
            q->fieldByName(QStringLiteral("CODIGO_EMPRESA"))->setValue(company);
            q->fieldByName(QStringLiteral("DISTANCIA_ASFALTO"))->setValue(10 + company);
            q->fieldByName(QStringLiteral("DISTANCIA_TERRA"))->setValue(company);
            const QString id = q->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL_DISTANCIA"))->asString();
            t.start();
            // Posted by the driver, not by a key of the grid: what the application shows the
            // user when the write fails is caught here instead.
            try {
                q->post();
            } catch (const std::exception &e) {
                m_errors << errorMessage(e);
            }
            report(QStringLiteral("distance+"), property, t.nsecsElapsed() / 1e6, id);
            d->B_Sair->click();
        });
        const QString left = failures();
        if (!left.isEmpty())
            emitLine(QStringLiteral("error close %1 0 - %2").arg(property).arg(left));
    }

    void block(int property, int n)
    {
        if (!select(property)) {
            report(QStringLiteral("block"), property, 0, QString());
            return;
        }
        const bool blocking = m_browse->B_Bloquear->caption() == QStringLiteral("&Bloquear");
        const QString motive = QStringLiteral("L%1-%2-%3").arg(m_o.run).arg(m_o.worker).arg(n);
        const int generation = ++m_generation;
        whenShown<QInputDialog>(QStringLiteral("InputQuery"), [this, generation, motive](QInputDialog *input) {
            if (generation != m_generation)
                return;
            input->setTextValue(motive);
            input->accept();
        });
        QElapsedTimer t;
        t.start();
        m_browse->B_Bloquear->click();
        ++m_generation;
        report(QStringLiteral("block"), property, t.nsecsElapsed() / 1e6,
               QStringLiteral("%1 %2").arg(QChar(blocking ? u'B' : u'D')).arg(motive));
    }

    const Options &m_o;
    ScopedScriptedDialogs m_dialogs;
    QStringList m_errors;
    QString m_asked;
    TF_PropriedadeRural *m_browse = nullptr;
    int m_generation = 0;
    QElapsedTimer m_clock;
};

// ---------------------------------------------------------------------------------------------
// The coordinator.

bool runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QSqlQuery sql(const QString &text)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("host")));
    if (!q.exec(text))
        out << "check failed: " << q.lastError().text() << Qt::endl;
    return q;
}

struct Kind
{
    int done = 0;
    double slowest = 0;
    QList<double> times;
};

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(std::min<qsizetype>(v.size() - 1, qsizetype(v.size() * p)));
}

// What the sessions were told, per property or row, to compare with the database afterwards.
struct Told
{
    std::map<int, QString> lastSave;                   // property -> marker
    std::map<QString, int> distances;                  // id -> property, added and not deleted
    std::set<QString> deletedDistances;
    std::map<QString, std::pair<int, QChar>> history;  // motive -> property, type
    std::map<int, QString> lastBlock;                  // property -> motive
    std::set<QString> failedMarkers;
};

// A session's message when the server went away under it: the action failed, as it says.
bool lostConnection(const QString &text)
{
    return text.contains(QStringLiteral("A conexão com o banco de dados foi perdida"));
}

int coordinate(const Options &o, const QString &self)
{
    const QString src = QStringLiteral(KOVAL_SOURCE_DIR);
    const QString pgLocal = src + QStringLiteral("/scripts/pg-local");
    if (o.failover && !qEnvironmentVariableIsEmpty("PGHOST")) {
        out << "--failover stops and promotes this checkout's own servers; unset PGHOST"
            << Qt::endl;
        return 2;
    }
    if (o.failover && !runTool(pgLocal, {QStringLiteral("standby")})) {
        out << "could not make the standby (is the cluster running? scripts/pg-local start)"
            << Qt::endl;
        return 1;
    }
    bench::useCluster(); // the sessions inherit it
    bench::useCheckoutSettings();
    if (!connectHost(o.database)) {
        out << "building " << o.database << " with the demo data..." << Qt::endl;
        if (!runTool(src + QStringLiteral("/scripts/db-build"), {o.database, QStringLiteral("--demo")}) ||
            !connectHost(o.database)) {
            out << "could not build the database (is the cluster running? scripts/pg-local start)"
                << Qt::endl;
            return 1;
        }
    }
    // The demo keeps a few legacy rows the register refuses to save as they stand (no district,
    // no discount rate, no distance, a postal code the register does not know); a buyer
    // completes them first, and so does this benchmark, on its own database, so that every
    // session's save can go through.
    for (const char *complete :
         {"insert into koval_fin.cep (cep, logradouro, codigo_cidade, bairro) select distinct "
          "p.cep, 'ZONA RURAL', (select min(id_cidade) from koval_fin.cidade), 'ZONA RURAL' from "
          "koval_pec.propriedade_rural p where p.cep is not null and not exists (select 1 from "
          "koval_fin.cep c where c.cep = p.cep)",
          "update koval_pec.propriedade_rural set bairro = 'SEM BAIRRO' where bairro is null or "
          "trim(bairro) = ''",
          "update koval_pec.propriedade_rural set aliquota_funrural = 1.5 where aliquota_funrural "
          "is null or aliquota_funrural <= 0",
          "insert into koval_pec.propriedade_rural_distancia (id_propriedade_rural_distancia, "
          "id_propriedade_rural, codigo_empresa, distancia_asfalto, distancia_terra) select "
          "nextval('koval_pec.sq_propriedade_rural_distancia'), p.id_propriedade_rural, 1, 50, 10 "
          "from koval_pec.propriedade_rural p where not exists (select 1 from "
          "koval_pec.propriedade_rural_distancia d where d.id_propriedade_rural = "
          "p.id_propriedade_rural)"})
        if (!sql(QString::fromLatin1(complete)).isActive())
            return 1;
    QList<int> properties;
    for (QSqlQuery q = sql(QStringLiteral("select id_propriedade_rural from koval_pec.propriedade_rural "
                                          "order by id_propriedade_rural"));
         q.next();)
        properties << q.value(0).toInt();
    if (properties.size() < 2 * o.sessions + 1) {
        out << "the database has " << properties.size() << " properties; " << o.sessions
            << " sessions need " << 2 * o.sessions + 1 << Qt::endl;
        return 1;
    }
    const int shared = properties.last();
    const QString run = QString::number(QDateTime::currentSecsSinceEpoch() % 100000000);
    std::set<QString> distancesBefore;
    for (QSqlQuery q = sql(QStringLiteral("select id_propriedade_rural_distancia from "
                                          "koval_pec.propriedade_rural_distancia"));
         q.next();)
        distancesBefore.insert(q.value(0).toString());

    out << o.sessions << " sessions for " << o.seconds << " s on " << o.database << " (run " << run
        << "), starting..." << Qt::endl;
    QList<QProcess *> workers;
    for (int k = 0; k < o.sessions; ++k) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->setStandardErrorFile(o.log.isEmpty() ? QProcess::nullDevice()
                                                : QStringLiteral("%1.s%2.err").arg(o.log).arg(k));
        p->start(self, {QStringLiteral("--worker"), QString::number(k), QStringLiteral("--database"),
                        o.database, QStringLiteral("--seconds"), QString::number(o.seconds),
                        QStringLiteral("--run"), run, QStringLiteral("--own"),
                        QStringLiteral("%1,%2").arg(properties.at(2 * k)).arg(properties.at(2 * k + 1)),
                        QStringLiteral("--shared"), QString::number(shared)});
        workers << p;
    }
    for (QProcess *p : workers)
        if (!p->waitForReadyRead(120000) || !p->readLine().startsWith("ready")) {
            out << "a session did not start" << Qt::endl;
            for (QProcess *w : workers)
                w->kill();
            return 1;
        }
    QElapsedTimer wall;
    wall.start();
    // Each process's channels move only while it is waited for: the start is flushed to all
    // at once, and their lines are read as they come, so none waits on another or on a full
    // pipe.
    for (QProcess *p : workers) {
        p->write("go\n");
        p->waitForBytesWritten();
    }
    std::map<QProcess *, QByteArray> output;
    const qint64 deadline = qint64(o.seconds) * 1000 * 4 + 60000;
    qint64 stoppedAt = -1, promotedAt = -1; // ms since the start
    for (bool running = true; running && wall.elapsed() < deadline;) {
        if (o.failover && stoppedAt < 0 && wall.elapsed() >= qint64(o.seconds) * 500) {
            stoppedAt = wall.elapsed();
            const bool done = runTool(pgLocal, {QStringLiteral("crash")}) &&
                              runTool(pgLocal, {QStringLiteral("promote")});
            promotedAt = done ? wall.elapsed() : -1;
        }
        running = false;
        for (QProcess *p : workers) {
            if (p->state() == QProcess::NotRunning)
                continue;
            running = true;
            p->waitForReadyRead(20);
            output[p] += p->readAllStandardOutput();
        }
    }
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    double window = 0; // the longest a session was writing

    QFile log(o.log);
    if (!o.log.isEmpty() && !log.open(QIODevice::WriteOnly | QIODevice::Text))
        out << "cannot write " << o.log << ": " << log.errorString() << Qt::endl;
    if (log.isOpen())
        QTextStream(&log) << "run " << run << "; the primary stopped at " << stoppedAt
                          << " ms, promoted at " << promotedAt << " ms\n";
    std::map<QString, Kind> kinds;
    Told told;
    int deadlocks = 0, conflicts = 0, errors = 0, crashed = 0;
    int lost = 0, unknown = 0; // failed with the lost-connection message; outcome not known
    QList<double> heldUp;        // per session: its longest pause in the failover
    QStringList samples;
    for (QProcess *p : workers) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            ++crashed;
            // What it said last, so that the failure can be looked into.
            const QStringList said = QString::fromLocal8Bit(p->readAllStandardError())
                                         .split(u'\n', Qt::SkipEmptyParts);
            samples << QStringLiteral("a session ended with %1: %2")
                           .arg(p->exitStatus() == QProcess::NormalExit
                                    ? QStringLiteral("code %1").arg(p->exitCode())
                                    : QStringLiteral("a crash"),
                                said.mid(std::max<qsizetype>(0, said.size() - 5)).join(" | "));
        }
        output[p] += p->readAllStandardOutput();
        const QStringList lines = QString::fromUtf8(output[p]).split(u'\n', Qt::SkipEmptyParts);
        if (log.isOpen()) {
            QTextStream to(&log);
            for (const QString &line : lines)
                to << 's' << workers.indexOf(p) << ' ' << line << '\n';
        }
        std::vector<qint64> events; // when each of its writes ended, done or failed
        for (QString line : lines) {
            qint64 at = -1;
            if (line.startsWith(u'@')) {
                at = line.section(u' ', 0, 0).mid(1).toLongLong();
                line = line.section(u' ', 1);
            }
            const QStringList f = line.split(u' ');
            if (f.size() == 3 && f.at(0) == u"end")
                window = std::max(window, f.at(2).toDouble() / 1000);
            if (f.size() < 4)
                continue;
            const int property = f.at(1).toInt();
            if (at >= 0)
                events.push_back(at);
            if (f.at(0) == u"error") {
                const QString text = line.section(u' ', 5);
                const QString lower = text.toLower();
                if (lostConnection(text) && stoppedAt >= 0 && at >= stoppedAt) {
                    // Told the write failed, as it did; the after-check holds it to that.
                    if (text.contains(QStringLiteral("não foi possível saber")))
                        ++unknown;
                    else
                        ++lost;
                    if (f.at(1) == u"save")
                        told.failedMarkers.insert(f.value(4));
                    continue;
                }
                if (lower.contains(QStringLiteral("deadlock")))
                    ++deadlocks;
                else if (lower.contains(QStringLiteral("outro usuário")))
                    ++conflicts; // someone else changed the row since it was read
                else
                    ++errors;
                if (samples.size() < 8 && !lower.contains(QStringLiteral("outro usuário")))
                    samples << QStringLiteral("%1 of property %2: %3").arg(f.at(1), f.at(2), text.left(300));
                if (f.at(1) == u"save")
                    told.failedMarkers.insert(f.value(4));
                continue;
            }
            Kind &k = kinds[f.at(0)];
            const double ms = f.at(2).toDouble();
            ++k.done;
            k.slowest = std::max(k.slowest, ms);
            k.times << ms;
            if (f.at(0) == u"save") {
                told.lastSave[property] = f.at(3);
            } else if (f.at(0) == u"distance+") {
                told.distances[f.at(3)] = property;
            } else if (f.at(0) == u"distance-") {
                told.distances.erase(f.at(3));
                told.deletedDistances.insert(f.at(3));
            } else if (f.at(0) == u"block" && f.size() >= 5) {
                told.history[f.at(4)] = {property, f.at(3).at(0)};
                told.lastBlock[property] = f.at(4);
            }
        }
        // The session's longest pause between two writes that ended, counted from the stop on,
        // among those that overlap the failover: its user's wait for the new primary.
        if (stoppedAt >= 0 && promotedAt >= 0) {
            qint64 longest = -1;
            for (size_t i = 1; i < events.size(); ++i)
                if (events[i] >= stoppedAt && events[i - 1] <= promotedAt)
                    longest = std::max(longest, events[i] - std::max(events[i - 1], stoppedAt));
            if (longest >= 0)
                heldUp << longest / 1000.0;
        }
        delete p;
    }

    const double seconds = window > 0 ? window : wallSeconds;
    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("write"), -22)
               .arg(QStringLiteral("done"), 8)
               .arg(QStringLiteral("per s"), 8)
               .arg(QStringLiteral("p95 ms"), 9)
               .arg(QStringLiteral("slowest ms"), 11);
    for (const auto &[name, label] :
         {std::pair{QStringLiteral("save"), QStringLiteral("property saved")},
          std::pair{QStringLiteral("distance+"), QStringLiteral("distance added")},
          std::pair{QStringLiteral("distance-"), QStringLiteral("distance deleted")},
          std::pair{QStringLiteral("block"), QStringLiteral("block / unblock")}}) {
        const Kind &k = kinds[name];
        out << QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(label, -22)
                   .arg(k.done, 8)
                   .arg(k.done / seconds, 8, 'f', 1)
                   .arg(percentile(k.times, 0.95), 9, 'f', 1)
                   .arg(k.slowest, 11, 'f', 1);
    }
    int writes = 0;
    for (const auto &[name, k] : kinds)
        writes += k.done;
    out << "all writes: " << writes << " in " << QString::number(seconds, 'f', 1) << " s, "
        << QString::number(writes / seconds, 'f', 1) << " per second (sessions ended after "
        << QString::number(wallSeconds, 'f', 1) << " s)" << Qt::endl;
    out << "deadlocks " << deadlocks << ", conflicts of two users " << conflicts << ", other errors "
        << errors << ", sessions that did not end cleanly " << crashed << Qt::endl;
    for (const QString &s : samples)
        out << "  " << s << Qt::endl;
    if (o.failover) {
        if (promotedAt < 0) {
            out << "failover: the primary could not be stopped and its standby promoted" << Qt::endl;
            return 1;
        }
        out << "failover: the primary stopped at " << QString::number(stoppedAt / 1000.0, 'f', 1)
            << " s; the standby was promoted (pg-local returned) "
            << QString::number((promotedAt - stoppedAt) / 1000.0, 'f', 1) << " s later"
            << Qt::endl;
        out << "sessions held up (each one's longest pause between two writes across the "
               "failover): median "
            << QString::number(percentile(heldUp, 0.5), 'f', 1) << " s, longest "
            << QString::number(percentile(heldUp, 1.0), 'f', 1) << " s, over " << heldUp.size()
            << " of " << o.sessions << " sessions" << Qt::endl;
        out << "writes that failed with the lost-connection message " << lost
            << ", whose outcome the session could not learn " << unknown << Qt::endl;
        // The checks below read the new primary.
        QSqlDatabase host = QSqlDatabase::database(QStringLiteral("host"), false);
        host.close();
        if (!host.open()) {
            out << "the new primary cannot be reached: " << host.lastError().text() << Qt::endl;
            return 1;
        }
    }

    // The database against what the sessions were told.
    int missing = 0;
    const auto miss = [&](const QString &what) {
        if (++missing <= 10)
            out << "  missing: " << what << Qt::endl;
    };
    out << "checking the database..." << Qt::endl;
    for (const auto &[property, marker] : told.lastSave) {
        QSqlQuery q = sql(QStringLiteral("select telefone from koval_pec.propriedade_rural where "
                                         "id_propriedade_rural = %1")
                              .arg(property));
        if (!q.next() || q.value(0).toString() != marker)
            miss(QStringLiteral("property %1 should hold %2, holds %3")
                     .arg(property)
                     .arg(marker, q.value(0).toString()));
    }
    std::set<QString> stored;
    for (QSqlQuery q = sql(QStringLiteral("select id_propriedade_rural_distancia, id_propriedade_rural "
                                          "from koval_pec.propriedade_rural_distancia"));
         q.next();)
        stored.insert(q.value(0).toString() + u'/' + q.value(1).toString());
    for (const auto &[id, property] : told.distances)
        if (!stored.count(id + u'/' + QString::number(property)))
            miss(QStringLiteral("distance %1 of property %2").arg(id).arg(property));
    int resurrected = 0;
    for (const QString &id : told.deletedDistances)
        for (const QString &s : stored)
            if (s.startsWith(id + u'/'))
                ++resurrected;
    // A distance no session was told it added (one whose write was reported failed).
    int untoldDistances = 0;
    for (const QString &s : stored) {
        const QString id = s.section(u'/', 0, 0);
        if (!distancesBefore.count(id) && !told.distances.count(id))
            ++untoldDistances;
    }
    std::map<QString, std::pair<int, QChar>> rows;
    for (QSqlQuery q = sql(QStringLiteral("select motivo, id_propriedade_rural, tipo from "
                                          "koval_pec.historico_bloqueio_propriedade where motivo like "
                                          "'L%1-%%'")
                               .arg(run));
         q.next();)
        rows[q.value(0).toString()] = {q.value(1).toInt(), q.value(2).toString().at(0)};
    for (const auto &[motive, row] : told.history) {
        const auto it = rows.find(motive);
        if (it == rows.end() || it->second != row)
            miss(QStringLiteral("history row %1 (property %2, %3), stored %4")
                     .arg(motive)
                     .arg(row.first)
                     .arg(row.second)
                     .arg(it == rows.end() ? QStringLiteral("nothing")
                                           : QStringLiteral("property %1, %2")
                                                 .arg(it->second.first)
                                                 .arg(it->second.second)));
    }
    const int unreported = int(rows.size()) - int(told.history.size());
    // Only its owner blocks an own property: its newest history row is the owner's last.
    int notNewest = 0;
    for (const auto &[property, motive] : told.lastBlock) {
        if (property == shared)
            continue;
        QSqlQuery q = sql(QStringLiteral("select motivo from koval_pec.historico_bloqueio_propriedade "
                                         "where id_propriedade_rural = %1 order by data desc, "
                                         "sequencial_historico_bloqueio desc limit 1")
                              .arg(property));
        if (!q.next() || q.value(0).toString() != motive)
            ++notNewest;
    }
    // A save reported as failed left nothing.
    int failedButStored = 0;
    for (const QString &marker : told.failedMarkers) {
        QSqlQuery q = sql(QStringLiteral("select count(*) from koval_pec.propriedade_rural where "
                                         "telefone = '%1'")
                              .arg(marker));
        if (q.next() && q.value(0).toInt() > 0)
            ++failedButStored;
    }
    out << "saved changes on " << told.lastSave.size() << " properties, distances " << told.distances.size()
        << ", history rows " << told.history.size() << ": missing " << missing
        << "; deleted distances still there " << resurrected << "; history rows no session was told of "
        << unreported << "; distances no session was told of " << untoldDistances
        << "; own properties whose newest history row is not their last block " << notNewest
        << "; failed saves found stored " << failedButStored << Qt::endl;
    const bool clean = missing == 0 && resurrected == 0 && unreported == 0 && notNewest == 0 &&
                       failedButStored == 0 && untoldDistances == 0 && unknown == 0 &&
                       deadlocks == 0 && errors == 0 && crashed == 0;
    out << (clean ? "clean" : "NOT CLEAN") << Qt::endl;
    if (o.failover && runTool(pgLocal, {QStringLiteral("standby")}))
        out << "the old primary is the new standby" << Qt::endl;
    return clean ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == u"--seconds") {
            o.seconds = qMax(1, next.toInt());
        } else if (a == u"--sessions") {
            o.sessions = qMax(1, next.toInt());
        } else if (a == u"--database") {
            o.database = next;
        } else if (a == u"--log") {
            o.log = next;
        } else if (a == u"--failover") {
            o.failover = true;
            continue;
        } else if (a == u"--worker") {
            o.worker = next.toInt();
        } else if (a == u"--run") {
            o.run = next;
        } else if (a == u"--own") {
            for (const QString &p : next.split(u','))
                o.own << p.toInt();
        } else if (a == u"--shared") {
            o.shared = next.toInt();
        } else {
            out << "usage: bench_load [--seconds N] [--sessions N] [--database NAME] [--failover] [--log FILE]"
                << Qt::endl;
            return 2;
        }
        ++i;
    }
    if (o.worker >= 0)
        return Session(o).run();
    return coordinate(o, QCoreApplication::applicationFilePath());
}
