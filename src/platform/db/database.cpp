#include "platform/db/database.h"

#include "platform/app/settings.h"
#include "platform/db/displayformat.h"
#include "platform/db/numbers.h"
#include "platform/db/roleauth.h"
#include "platform/db/serverlist.h"
#include "platform/ui/busycursor.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSysInfo>
#include <QThread>

#include <postgresql/libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace {

QString osUser()
{
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// True when libpq has found the connection broken (the server went away without a word, the
// network dropped it): such an error carries no SQLSTATE of its own. A statement that could not
// even be sent (the server died while the session was idle) leaves libpq unaware of it until it
// reads, so what is there is read first.
bool connectionBroken(const QSqlDatabase &db)
{
    PGconn *connection = postgresConnection(db);
    if (!connection)
        return false;
    if (PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) != PQTRANS_ACTIVE)
        PQconsumeInput(connection);
    return PQstatus(connection) == CONNECTION_BAD;
}

// True when libpq already knows the connection is gone, without reading from it: what it
// handed over last may not have been finished by the server.
bool sessionBrokenNow(const QSqlDatabase &db)
{
    PGconn *connection = postgresConnection(db);
    return connection && PQstatus(connection) == CONNECTION_BAD;
}

// True when the server has already ended this PostgreSQL session (a restart, an administrator).
// libpq learns of it only when it reads; reading what is there does not wait.
bool sessionEnded(const QSqlDatabase &db)
{
    PGconn *connection = postgresConnection(db);
    if (!connection)
        return false;
    // The server's last word comes first, the end of the connection with the next read.
    for (int read = 0; read < 3 && PQstatus(connection) == CONNECTION_OK &&
                       PQtransactionStatus(connection) == PQTRANS_IDLE;
         ++read) {
        if (!PQconsumeInput(connection))
            break;
    }
    return PQstatus(connection) != CONNECTION_OK;
}

// What every session of ours starts with on PostgreSQL, as the host's does.
void setUpSession(Database &db)
{
    if (db.dialect() != sql::Dialect::PostgreSQL)
        return;
    db.run(QStringLiteral("SET search_path = oracle, pg_catalog, \"$user\", public"));
    // Oracle learns the client's machine and operating-system user at logon; the stand-in's
    // SYS_CONTEXT reads them from these settings.
    db.run(QStringLiteral("SELECT set_config('koval.client_host', :HOST, false), "
                          "set_config('koval.os_user', :OS_USER, false) FROM DUAL"),
           SqlParams()
               .text(QStringLiteral("HOST"), QSysInfo::machineHostName())
               .text(QStringLiteral("OS_USER"), osUser()));
}

QString typeName(ParamType type)
{
    switch (type) {
    case ParamType::Number:
        return QStringLiteral("número");
    case ParamType::DateTime:
    case ParamType::Date:
        return QStringLiteral("data");
    default:
        return QStringLiteral("texto");
    }
}

// Ended sessions: terminated by an administrator or a server shutdown, or a connection error
// (SQLSTATE class 08).
bool endsSession(const QString &sqlState)
{
    return sqlState.startsWith(QLatin1String("57P0")) || sqlState.startsWith(QLatin1String("08"));
}

bool sessionLost(const QSqlError &error, const QSqlDatabase &db)
{
    return endsSession(error.nativeErrorCode()) || !db.isOpen() || connectionBroken(db);
}

const QString kConnectionLost =
    QStringLiteral("A conexão com o banco de dados foi perdida. O que estava sendo gravado não "
                   "foi salvo e continua na tela; tente novamente.");
const QString kSessionLost =
    QStringLiteral("A conexão com o banco de dados foi perdida e não pôde ser restabelecida. "
                   "Nada foi gravado. Feche o sistema e entre novamente.");
const QString kCommitUnknown =
    QStringLiteral("A conexão com o banco de dados foi perdida enquanto a gravação era "
                   "confirmada, e não foi possível saber se ela foi concluída. Feche o sistema, "
                   "entre novamente e confira o registro.");

// Where a connection of the module's own goes: SERVER NAME is "host:port/database", or several
// servers in the order they are tried, "host1:port1,host2:port2/database". A host may be a
// socket folder, a port may be left out.
struct ServerList
{
    QString hosts; // as libpq takes them: "a,b"
    QString ports; // "p,q", one for all, or none
    QString database;

    static ServerList parse(QString server)
    {
        ServerList out;
        const qsizetype slash = server.lastIndexOf(u'/');
        if (slash > 0) {
            out.database = server.mid(slash + 1);
            server.truncate(slash);
        }
        QStringList hosts, ports;
        bool anyPort = false;
        for (const QString &entry : server.split(u',')) {
            const qsizetype colon = entry.lastIndexOf(u':');
            hosts << (colon > 0 ? entry.left(colon) : entry).trimmed();
            ports << (colon > 0 ? entry.mid(colon + 1).trimmed() : QString());
            anyPort = anyPort || colon > 0;
        }
        out.hosts = hosts.join(u',');
        if (anyPort)
            out.ports = ports.join(u',');
        return out;
    }

    // Ports and, with several servers, the one that takes writes (a standby only reads) go to
    // libpq through the driver's options; the time-out applies to each server in turn.
    static void apply(QSqlDatabase &db, const QString &hosts, const QString &ports)
    {
        static const QRegularExpression portList(QStringLiteral("^[0-9]*(,[0-9]*)*$"));
        if (!portList.match(ports).hasMatch())
            throw DatabaseError(QStringLiteral("Porta do servidor inválida: \"%1\"").arg(ports));
        db.setHostName(hosts);
        QStringList options{QStringLiteral("connect_timeout=15")};
        if (!db.driverName().startsWith(QLatin1String("QPSQL"))) {
            if (!ports.isEmpty())
                db.setPort(ports.toInt());
        } else {
            options << serverlist::libpqOptions(hosts, ports);
        }
        db.setConnectOptions(options.join(u';'));
    }
};

constexpr double kDefaultReconnectSeconds = 30;

// A lost session is tried again for a while before the user is told: a standby taking over as
// the primary, or a server starting again, needs a few seconds, and the action waits for it.
bool openAgain(QSqlDatabase &db)
{
    if (db.open())
        return true;
    bool ok = false;
    double seconds = modulesettings::value(QStringLiteral("database/reconnect_seconds"),
                                           kDefaultReconnectSeconds)
                         .toDouble(&ok);
    if (!ok || seconds < 0)
        seconds = kDefaultReconnectSeconds;
    const BusyCursor cursor;
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!deadline.hasExpired()) {
        QThread::msleep(quint64(qBound(qint64(1), deadline.remainingTime(), qint64(200))));
        if (db.open())
            return true;
    }
    return false;
}

// What a commit cut off by a lost session needs to find out afterwards whether it happened: the
// transaction's id, where the server's log stood before the commit record, and which run of
// the server it was.
struct CommitWitness
{
    QString xid, logBefore, serverStart;
};

CommitWitness commitWitness(const QSqlDatabase &db)
{
    PGconn *connection = postgresConnection(db);
    if (!connection || PQserverVersion(connection) < 130000 ||
        PQtransactionStatus(connection) != PQTRANS_INTRANS)
        return {};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT pg_current_xact_id_if_assigned()::text, "
                               "pg_current_wal_insert_lsn()::text, "
                               "extract(epoch from pg_postmaster_start_time())::text")) ||
        !q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

// Whether the transaction of `w` is committed on the server `db` reaches now: false when it is
// not, no value when that cannot be learned. A server other than the one that ran the
// transaction (its standby, now promoted) or the same one started again answers only when its
// log holds everything the transaction wrote before its commit: otherwise it never knew the
// transaction, and may since have given its id to another one.
std::optional<bool> committed(const QSqlDatabase &db, const CommitWitness &w)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT extract(epoch from pg_postmaster_start_time())::text = ? OR "
                             "pg_last_wal_replay_lsn() IS NULL OR "
                             "pg_last_wal_replay_lsn() >= CAST(? AS pg_lsn)"));
    q.addBindValue(w.serverStart);
    q.addBindValue(w.logBefore);
    if (!q.exec() || !q.next())
        return std::nullopt;
    if (!q.value(0).toBool())
        return false;
    q.prepare(QStringLiteral("SELECT pg_xact_status(CAST(? AS xid8))"));
    q.addBindValue(w.xid);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString() == QLatin1String("committed");
}

[[noreturn]] void badValue(const QVariant &value, ParamType type, const QString &name)
{
    throw DatabaseError(QStringLiteral("Valor inválido para %1 (%2): \"%3\"")
                            .arg(name.isEmpty() ? QStringLiteral("o parâmetro") : name,
                                 typeName(type), value.toString()));
}

QVariant toNumber(const QVariant &value, const QString &name)
{
    const int type = value.metaType().id();
    if (type == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (num::isWholeNumberType(type))
        return value.toLongLong();
    if (num::isNumberType(type))
        return value.toDouble();
    const QString s = value.toString().trimmed();
    if (s.isEmpty())
        return QVariant(QMetaType(QMetaType::Double));
    // Digits alone are bound whole, so that no key loses a digit on the way.
    bool ok = false;
    const qlonglong n = s.toLongLong(&ok);
    if (ok)
        return n;
    const std::optional<double> d = num::typed(s);
    if (!d)
        badValue(value, ParamType::Number, name);
    return *d;
}

QVariant toDateTime(const QVariant &value, ParamType type, const QString &name)
{
    QDateTime dt;
    if (value.metaType().id() == QMetaType::QDateTime) {
        dt = value.toDateTime();
    } else if (value.metaType().id() == QMetaType::QDate) {
        dt = value.toDate().startOfDay();
    } else {
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return QVariant(QMetaType(QMetaType::QString));
        for (const char *f : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy",
                              "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd"}) {
            dt = QDateTime::fromString(s, QLatin1String(f));
            if (dt.isValid())
                break;
        }
        if (!dt.isValid())
            badValue(value, type, name);
    }
    if (!dt.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    // Sent as wall-clock text, like Oracle's DATE: the driver would otherwise send a
    // date-time as UTC and the server would shift it by the session's time zone.
    if (type == ParamType::Date)
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                        : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

PGconn *postgresConnection(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

QVariant bindValue(const QVariant &value, ParamType type, const QString &name)
{
    if (!value.isValid() || value.isNull()) {
        return type == ParamType::Number ? QVariant(QMetaType(QMetaType::Double))
               : type == ParamType::Blob ? QVariant(QMetaType(QMetaType::QByteArray))
                                         : QVariant(QMetaType(QMetaType::QString));
    }
    switch (type) {
    case ParamType::Number:
        return toNumber(value, name);
    case ParamType::DateTime:
    case ParamType::Date:
        return toDateTime(value, type, name);
    case ParamType::Blob: {
        const QByteArray b = value.toByteArray();
        return b.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(b);
    }
    case ParamType::Text: {
        const QString s = value.toString();
        return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
    }
    case ParamType::Unknown:
        break;
    }
    if (value.metaType().id() == QMetaType::QString && value.toString().isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    if (value.metaType().id() == QMetaType::QDateTime || value.metaType().id() == QMetaType::QDate)
        return toDateTime(value, ParamType::DateTime, name);
    return value;
}

SqlParams &SqlParams::set(const QString &name, ParamType type, const QVariant &value)
{
    const QVariant bound = bindValue(value, type, name);
    for (Entry &e : m_entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            e.value = bound;
            return *this;
        }
    }
    m_entries.append({name, bound});
    return *this;
}

SqlParams &SqlParams::number(const QString &name, const QVariant &value)
{
    return set(name, ParamType::Number, value);
}

SqlParams &SqlParams::text(const QString &name, const QVariant &value)
{
    return set(name, ParamType::Text, value);
}

SqlParams &SqlParams::dateTime(const QString &name, const QVariant &value)
{
    return set(name, ParamType::DateTime, value);
}

SqlParams &SqlParams::blob(const QString &name, const QByteArray &value)
{
    return set(name, ParamType::Blob, value);
}

bool SqlParams::contains(const QString &name) const
{
    for (const Entry &e : m_entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QVariant SqlParams::value(const QString &name) const
{
    for (const Entry &e : m_entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.value;
    }
    throw DatabaseError(QStringLiteral("Parâmetro %1 sem valor").arg(name));
}

ParamBinder SqlParams::binder() const
{
    return [copy = *this](const QString &name) { return copy.value(name); };
}

Database::Database(const QString &databaseName, QObject *parent)
    : QObject(parent), m_databaseName(databaseName)
{
}

Database::~Database()
{
    close();
}

QString Database::ownConnectionName() const
{
    return QStringLiteral("koval_module_%1_%2")
        .arg(m_databaseName)
        .arg(reinterpret_cast<quintptr>(this), 0, 16);
}

QString Database::param(const QString &name) const
{
    for (const QString &line : m_params) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void Database::attach(const QString &hostConnection)
{
    if (!QSqlDatabase::contains(hostConnection) ||
        !QSqlDatabase::database(hostConnection, false).isOpen())
        throw DatabaseError(
            QStringLiteral("Conexão do sistema \"%1\" não está aberta").arg(hostConnection));
    close();
    m_hostConnection = hostConnection;
}

void Database::detach()
{
    if (!isAttached())
        return;
    closeDatasets();
    m_hostConnection.clear();
    forgetTransaction();
}

bool Database::isConnected() const
{
    if (isAttached())
        return QSqlDatabase::database(m_hostConnection, false).isOpen();
    return m_ownOpen && QSqlDatabase::database(ownConnectionName(), false).isOpen();
}

sql::Dialect Database::dialect() const
{
    const QString connection = connectionName();
    QString driver = QSqlDatabase::contains(connection)
                         ? QSqlDatabase::database(connection, false).driverName()
                         : param(QStringLiteral("DRIVER NAME"));
    return driver.startsWith(QLatin1String("QOCI"), Qt::CaseInsensitive) ? sql::Dialect::Oracle
                                                                         : sql::Dialect::PostgreSQL;
}

void Database::open()
{
    if (isConnected())
        return;
    if (isAttached())
        reattach();
    else
        openOwn(m_ownOpen); // a connection of ours that was lost is tried again for a while
}

void Database::reattach()
{
    // What was under way on the lost session died with it: its transaction and the rest of
    // any result being read.
    forgetLostSession();
    QSqlDatabase db = QSqlDatabase::database(m_hostConnection, false);
    db.close();
    if (!openAgain(db))
        throw ConnectionLostError(kSessionLost, db.lastError().nativeErrorCode());
    try {
        setUpSession(*this);
        if (afterReconnect)
            afterReconnect(*this);
    } catch (const std::exception &) {
        db.close();
        throw ConnectionLostError(kSessionLost);
    }
}

void Database::openOwn(bool again)
{
    QString driver = param(QStringLiteral("DRIVER NAME"));
    if (driver.isEmpty())
        driver = QStringLiteral("QPSQL");
    const QString name = ownConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                       : QSqlDatabase::addDatabase(driver, name);
        // SERVER NAME is "host:port/database"; the host may be a socket folder.
        const ServerList servers = ServerList::parse(param(QStringLiteral("SERVER NAME")));
        QString host = servers.hosts;
        QString port = servers.ports;
        QString database = servers.database;
        if (!param(QStringLiteral("HOST")).isEmpty())
            host = param(QStringLiteral("HOST"));
        if (!param(QStringLiteral("PORT")).isEmpty())
            port = param(QStringLiteral("PORT"));
        if (!param(QStringLiteral("DATABASE NAME")).isEmpty())
            database = param(QStringLiteral("DATABASE NAME"));
        ServerList::apply(db, host, port);
        db.setDatabaseName(database);
        db.setUserName(param(QStringLiteral("USER NAME")));
        db.setPassword(param(QStringLiteral("PASSWORD")));
        if (!(again ? openAgain(db) : db.open())) {
            const QSqlError e = db.lastError();
            db.setPassword(QString());
            if (again)
                throw ConnectionLostError(kSessionLost, e.nativeErrorCode());
            throw DatabaseError(e.databaseText().trimmed().isEmpty() ? e.text()
                                                                     : e.databaseText().trimmed(),
                                e.nativeErrorCode());
        }
        db.setPassword(QString()); // not kept in memory longer than needed
    }
    m_ownOpen = true;
    try {
        setUpSession(*this);
        if (afterConnect)
            afterConnect(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    if (!isAttached() && !m_ownOpen)
        return;
    Q_EMIT aboutToClose();
    closeDatasets();
    if (isAttached()) {
        m_hostConnection.clear();
    } else {
        const QString name = ownConnectionName();
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        m_ownOpen = false;
    }
    forgetTransaction();
}

QSqlDatabase Database::sqlDatabase()
{
    open();
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    // A session that ended while nothing was under way on it is opened again at once, so that
    // the user's next action after a server restart just works.
    if (!m_inTransaction && !firstUnread(DatabaseReader::Unread::Result) && sessionEnded(db))
        reopen();
    return db;
}

void Database::reopen()
{
    if (isAttached()) {
        reattach();
    } else {
        QSqlDatabase::database(ownConnectionName(), false).close();
        openOwn(true);
    }
}

void Database::fail(const QSqlError &error, const QString &statement)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    const QString name = connectionName();
    const QSqlDatabase db =
        QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false) : QSqlDatabase();
    if (sessionLost(error, db)) {
        // The server rolled back the open transaction; the next statement connects again.
        // The other results being read ended with the session: this one message covers them.
        forgetLostSession();
        throw ConnectionLostError(kConnectionLost, error.nativeErrorCode(), statement);
    }
    throw DatabaseError(text, error.nativeErrorCode(), statement);
}

QSqlQuery Database::runOne(QSqlDatabase &db, const QList<sql::Token> &tokens,
                           const ParamBinder &binder, bool forwardOnly)
{
    finishPendingResults();
    const sql::PositionalSql p = sql::toPositional(tokens);
    const QString statement = sql::join(tokens); // for the messages
    if (!p.names.isEmpty() && !binder)
        throw DatabaseError(QStringLiteral("Parâmetro %1 sem valor").arg(p.names.first()), {},
                            statement);
    // A read outside a transaction that the end of the session cut off is read again from the
    // server that takes over: nothing was under way, so the user's action just goes on.
    bool again = !m_inTransaction && !m_reopening && sql::onlyReads(tokens);
    for (;;) {
        QSqlQuery q(db);
        q.setForwardOnly(forwardOnly);
        bool ok;
        if (p.names.isEmpty()) {
            ok = q.exec(p.text);
        } else {
            ok = q.prepare(p.text);
            if (ok) {
                for (const QString &name : p.names)
                    q.addBindValue(binder(name));
                ok = q.exec();
            }
        }
        // libpq hands a statement's rows over even when the session ended before the server
        // said the statement was done: outside a transaction that means before its own commit,
        // so a sequence value drawn there may be drawn again by the server that takes over, and
        // a change may or may not be stored.
        const bool cutOff = ok && !m_inTransaction && sessionBrokenNow(db);
        if (ok && !cutOff)
            return q;
        if (again && (cutOff || sessionLost(q.lastError(), db))) {
            again = false;
            forgetLostSession();
            q = QSqlQuery();
            reopenAfterLoss();
            db = sqlDatabase();
            continue;
        }
        if (cutOff) {
            forgetLostSession();
            throw ConnectionLostError(kCommitUnknown, {}, statement);
        }
        fail(q.lastError(), statement);
    }
}

QSqlRecord Database::firstRowConfirmed(const QString &sqlText)
{
    for (bool again = true;; again = false) {
        QSqlQuery q = run(sqlText);
        const QSqlRecord row = q.next() ? q.record() : QSqlRecord();
        q.finish();
        if (m_inTransaction)
            return row; // confirmed with the transaction's commit
        const QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        // The driver leaves the rest of the answer unread; it is read here, up to the server's
        // word that the statement is done.
        if (PGconn *connection = postgresConnection(db)) {
            while (PQstatus(connection) == CONNECTION_OK &&
                   PQtransactionStatus(connection) == PQTRANS_ACTIVE) {
                PGresult *rest = PQgetResult(connection);
                if (!rest)
                    break;
                PQclear(rest);
            }
        }
        if (!sessionBrokenNow(db))
            return row;
        forgetLostSession();
        if (!again || m_reopening)
            throw ConnectionLostError(kConnectionLost, {}, sqlText);
        reopenAfterLoss();
    }
}

void Database::reopenAfterLoss()
{
    m_reopening = true;
    const auto done = qScopeGuard([this] { m_reopening = false; });
    reopen();
}

bool Database::enablesRole(QSqlDatabase &db, const QList<sql::Token> &statement)
{
    if (dialect() != sql::Dialect::PostgreSQL)
        return false;
    const std::optional<sql::RoleRequest> r = sql::setRoleRequest(statement);
    if (!r || r->password.isEmpty())
        return false;
    finishPendingResults();
    const QSqlError e = roleauth::enable(db, r->role, r->password);
    if (e.type() != QSqlError::NoError)
        fail(e, roleauth::maskedStatement(r->role));
    return true;
}

QSqlQuery Database::run(const sql::Statement &statement, const ParamBinder &binder,
                        bool forwardOnly)
{
    QSqlDatabase db = sqlDatabase();
    QSqlQuery last(db);
    if (enablesRole(db, statement.tokens()))
        return last;
    for (const QList<sql::Token> &one : sql::translate(statement.tokens(), dialect()))
        last = runOne(db, one, binder, forwardOnly);
    return last;
}

int Database::execute(const QString &sqlText, const SqlParams &params)
{
    QSqlDatabase db = sqlDatabase();
    int rows = 0;
    const ParamBinder binder = params.binder();
    const QList<sql::Token> tokens = sql::tokenize(sqlText);
    if (enablesRole(db, tokens))
        return 0;
    for (const QList<sql::Token> &one : sql::translate(tokens, dialect()))
        rows += qMax(0, runOne(db, one, binder, true).numRowsAffected());
    return rows;
}

QVariant Database::scalar(const QString &sqlText, const SqlParams &params)
{
    QSqlQuery q = run(sqlText, params);
    return q.next() ? q.value(0) : QVariant();
}

void Database::startTransaction()
{
    finishBeforeTransaction();
    QSqlDatabase db = sqlDatabase();
    if (!db.transaction())
        fail(db.lastError(), QStringLiteral("BEGIN"));
    m_inTransaction = true;
}

void Database::commit()
{
    if (m_transactionFailed) {
        rollback();
        throw DatabaseError(QStringLiteral("Nada foi gravado: uma parte da gravação falhou e tudo "
                                           "foi desfeito."));
    }
    finishPendingResults();
    QSqlDatabase db = sqlDatabase();
    m_inTransaction = false;
    const CommitWitness witness = commitWitness(db);
    if (db.commit()) {
        transactionEnded(true);
        return;
    }
    const QSqlError error = db.lastError();
    if (witness.xid.isEmpty() || !sessionLost(error, db)) {
        try {
            fail(error, QStringLiteral("COMMIT"));
        } catch (const ConnectionLostError &) {
            throw;
        } catch (...) {
            transactionEnded(false);
            throw;
        }
    }
    // The session was lost while the server committed: the server that takes writes now says
    // whether it did, once the session is open again. What waited for this transaction's end
    // hears of it only when it is known to be stored.
    const QList<TransactionEnd> waiting = std::exchange(m_transactionEnds, {});
    abandonPendingResults();
    std::optional<bool> done;
    try {
        reopen();
        done = committed(sqlDatabase(), witness);
    } catch (const DatabaseError &) {
        // Not reopened: the outcome stays unknown.
    }
    if (!done)
        throw ConnectionLostError(kCommitUnknown, error.nativeErrorCode(), QStringLiteral("COMMIT"));
    if (!*done)
        throw ConnectionLostError(kConnectionLost, error.nativeErrorCode(),
                                  QStringLiteral("COMMIT"));
    m_transactionEnds = waiting;
    transactionEnded(true);
}

void Database::rollback()
{
    m_inTransaction = false;
    const auto ended = qScopeGuard([this] { transactionEnded(false); });
    if (!isConnected())
        return;
    finishPendingResults();
    QSqlDatabase db = sqlDatabase();
    if (!db.rollback())
        fail(db.lastError(), QStringLiteral("ROLLBACK"));
}

void Database::markTransactionFailed()
{
    if (m_inTransaction)
        m_transactionFailed = true;
}

void Database::whenTransactionEnds(QObject *context, std::function<void(bool committed)> then)
{
    m_transactionEnds.append({context, std::move(then)});
}

void Database::transactionEnded(bool committed)
{
    m_transactionFailed = false;
    const QList<TransactionEnd> ends = std::exchange(m_transactionEnds, {});
    for (const TransactionEnd &e : ends) {
        if (!e.context)
            continue;
        try {
            e.then(committed);
        } catch (...) {
            // What waited is finished as far as it goes; the transaction's end stands.
        }
    }
}

void Database::forgetLostSession()
{
    forgetTransaction();
    abandonPendingResults();
}

void Database::forgetTransaction()
{
    m_inTransaction = false;
    m_transactionFailed = false;
    m_transactionEnds.clear();
}

void Database::addReader(DatabaseReader *reader)
{
    m_readers.append({reader, DatabaseReader::Unread::Nothing, 0});
}

void Database::removeReader(DatabaseReader *reader)
{
    m_readers.removeIf([reader](const ReaderEntry &e) { return e.reader == reader; });
}

void Database::setUnread(DatabaseReader *reader, DatabaseReader::Unread unread)
{
    for (ReaderEntry &e : m_readers) {
        if (e.reader == reader) {
            if (e.unread != unread)
                e.since = ++m_unreadCount;
            e.unread = unread;
            return;
        }
    }
}

DatabaseReader *Database::firstUnread(DatabaseReader::Unread unread) const
{
    const ReaderEntry *first = nullptr;
    for (const ReaderEntry &e : m_readers) {
        if (e.unread == unread && (!first || e.since < first->since))
            first = &e;
    }
    return first ? first->reader : nullptr;
}

void Database::abandonPendingResults()
{
    QList<DatabaseReader *> lost;
    for (ReaderEntry &e : m_readers) {
        if (e.unread == DatabaseReader::Unread::Result) {
            e.unread = DatabaseReader::Unread::Nothing;
            lost << e.reader;
        }
    }
    for (DatabaseReader *r : std::as_const(lost))
        r->resultLost();
}

void Database::finishBeforeTransaction()
{
    // A rest read may move a list's current row, and what a window hangs on that row may open
    // lists of its own: those are read in full as well.
    finishPendingResults();
    while (DatabaseReader *r = firstUnread(DatabaseReader::Unread::Rest)) {
        setUnread(r, DatabaseReader::Unread::Nothing);
        r->readUnread();
        finishPendingResults();
    }
}

void Database::finishPendingResults()
{
    // Marked read before it reads, so a read that fails is not tried again by the next statement.
    while (DatabaseReader *r = firstUnread(DatabaseReader::Unread::Result)) {
        setUnread(r, DatabaseReader::Unread::Nothing);
        r->readUnread();
    }
}

void Database::closeDatasets()
{
    QList<DatabaseReader *> readers;
    for (const ReaderEntry &e : std::as_const(m_readers))
        readers << e.reader;
    for (DatabaseReader *r : std::as_const(readers)) {
        // One closed earlier in the walk may have taken another with it.
        if (std::any_of(m_readers.cbegin(), m_readers.cend(),
                        [r](const ReaderEntry &e) { return e.reader == r; }))
            r->connectionClosing();
    }
}

TransactionScope::TransactionScope(Database &db) : m_db(db), m_startedHere(!db.inTransaction())
{
    if (m_startedHere)
        m_db.startTransaction();
}

TransactionScope::~TransactionScope()
{
    rollback();
}

void TransactionScope::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_db.inTransaction())
        return;
    if (!m_startedHere) {
        m_db.markTransactionFailed();
        return;
    }
    try {
        m_db.rollback();
    } catch (const std::exception &) {
        // The failure that brought us here is the one the caller reports.
    }
}

void TransactionScope::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (m_startedHere && m_db.inTransaction())
        m_db.commit();
}
