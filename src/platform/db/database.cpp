#include "platform/db/database.h"

#include "platform/db/numbers.h"
#include "platform/db/roleauth.h"

#include <QDateTime>
#include <QLocale>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSysInfo>

#include <postgresql/libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <utility>

namespace {

QString osUser()
{
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// True when libpq has already found the connection broken (the server went away without a
// word, the network dropped it): such an error carries no SQLSTATE of its own.
bool connectionBroken(const QSqlDatabase &db)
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

const QString kConnectionLost =
    QStringLiteral("A conexão com o banco de dados foi perdida. O que estava sendo gravado não "
                   "foi salvo e continua na tela; tente novamente.");
const QString kSessionLost =
    QStringLiteral("A conexão com o banco de dados foi perdida e não pôde ser restabelecida. "
                   "Nada foi gravado. Feche o sistema e entre novamente.");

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
    const QString connection = isAttached() ? m_hostConnection : ownConnectionName();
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
        openOwn();
}

void Database::reattach()
{
    // What was under way on the lost session died with it: its transaction and the rest of
    // any result being read.
    forgetTransaction();
    abandonPendingResults();
    QSqlDatabase db = QSqlDatabase::database(m_hostConnection, false);
    db.close();
    if (!db.open())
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

void Database::openOwn()
{
    QString driver = param(QStringLiteral("DRIVER NAME"));
    if (driver.isEmpty())
        driver = QStringLiteral("QPSQL");
    const QString name = ownConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                       : QSqlDatabase::addDatabase(driver, name);
        // SERVER NAME is "host:port/database"; the host may be a socket folder.
        QString server = param(QStringLiteral("SERVER NAME"));
        QString host, port, database;
        const qsizetype slash = server.lastIndexOf(u'/');
        if (slash > 0) {
            database = server.mid(slash + 1);
            server.truncate(slash);
        }
        const qsizetype colon = server.lastIndexOf(u':');
        if (colon > 0) {
            port = server.mid(colon + 1);
            server.truncate(colon);
        }
        host = server;
        if (!param(QStringLiteral("HOST")).isEmpty())
            host = param(QStringLiteral("HOST"));
        if (!param(QStringLiteral("PORT")).isEmpty())
            port = param(QStringLiteral("PORT"));
        if (!param(QStringLiteral("DATABASE NAME")).isEmpty())
            database = param(QStringLiteral("DATABASE NAME"));
        db.setHostName(host);
        if (!port.isEmpty())
            db.setPort(port.toInt());
        db.setDatabaseName(database);
        db.setUserName(param(QStringLiteral("USER NAME")));
        db.setPassword(param(QStringLiteral("PASSWORD")));
        db.setConnectOptions(QStringLiteral("connect_timeout=15"));
        if (!db.open()) {
            const QSqlError e = db.lastError();
            db.setPassword(QString());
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
    QSqlDatabase db =
        QSqlDatabase::database(isAttached() ? m_hostConnection : ownConnectionName(), false);
    // A session that ended while nothing was under way on it is opened again at once, so that
    // the user's next action after a server restart just works.
    if (!m_inTransaction && !firstUnread(DatabaseReader::Unread::Result) && sessionEnded(db)) {
        if (isAttached()) {
            reattach();
        } else {
            db.close();
            openOwn();
        }
    }
    return db;
}

void Database::fail(const QSqlError &error, const QString &statement)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    const QString name = isAttached() ? m_hostConnection : ownConnectionName();
    const QSqlDatabase db =
        QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false) : QSqlDatabase();
    if (endsSession(error.nativeErrorCode()) || !db.isOpen() || connectionBroken(db)) {
        // The server rolled back the open transaction; the next statement connects again.
        // The other results being read ended with the session: this one message covers them.
        forgetTransaction();
        abandonPendingResults();
        throw ConnectionLostError(kConnectionLost, error.nativeErrorCode(), statement);
    }
    throw DatabaseError(text, error.nativeErrorCode(), statement);
}

QSqlQuery Database::runOne(QSqlDatabase &db, const QList<sql::Token> &tokens,
                           const ParamBinder &binder, bool forwardOnly)
{
    finishPendingResults();
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    const sql::PositionalSql p = sql::toPositional(tokens);
    const QString statement = sql::join(tokens); // for the messages
    bool ok;
    if (p.names.isEmpty()) {
        ok = q.exec(p.text);
    } else {
        if (!binder)
            throw DatabaseError(QStringLiteral("Parâmetro %1 sem valor").arg(p.names.first()), {},
                                statement);
        if (!q.prepare(p.text))
            fail(q.lastError(), statement);
        for (const QString &name : p.names)
            q.addBindValue(binder(name));
        ok = q.exec();
    }
    if (!ok)
        fail(q.lastError(), statement);
    return q;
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
    if (!db.commit()) {
        try {
            fail(db.lastError(), QStringLiteral("COMMIT"));
        } catch (const ConnectionLostError &) {
            throw;
        } catch (...) {
            transactionEnded(false);
            throw;
        }
    }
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
