#include "testdatabase.h"

#include "platform/db/roleauth.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <atomic>

namespace {
std::atomic<int> s_counter{0};

QSqlDatabase openAdmin(const QString &connection, const QString &database)
{
    QSqlDatabase db = TestDatabase::openSuperuser(connection, database);
    if (!db.isOpen())
        qFatal("cannot reach the test cluster: %s", qPrintable(db.lastError().text()));
    return db;
}
} // namespace

QString TestDatabase::socketDir()
{
    return qEnvironmentVariable("PGHOST");
}

int TestDatabase::port()
{
    return qEnvironmentVariableIntValue("PGPORT");
}

QSqlDatabase TestDatabase::openSuperuser(const QString &connection, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(socketDir());
    db.setPort(port());
    db.setDatabaseName(database);
    db.setUserName(QStringLiteral("postgres"));
    db.open();
    return db;
}

TestDatabase::TestDatabase()
{
    const int n = s_counter++;
    m_name = QStringLiteral("koval_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    const QString templ = qEnvironmentVariable("KOVAL_TEMPLATE_DB", QStringLiteral("koval_template"));
    const QString creator = QStringLiteral("testdb_create_%1").arg(n);
    {
        QSqlDatabase admin = openAdmin(creator, QStringLiteral("postgres"));
        QSqlQuery q(admin);
        // Cloning fails while another session is still connected to the template; retry a
        // little, since parallel tests clone the same template.
        bool ok = false;
        for (int attempt = 0; attempt < 50 && !ok; ++attempt) {
            ok = q.exec(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(m_name, templ));
            if (!ok)
                QTest::qWait(100);
        }
        if (!ok)
            qFatal("cannot clone %s: %s", qPrintable(templ), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(creator);
    m_adminConnection = QStringLiteral("testdb_admin_%1").arg(n);
    openAdmin(m_adminConnection, m_name);
}

TestDatabase::~TestDatabase()
{
    for (const QString &c : std::as_const(m_connections)) {
        QSqlDatabase::database(c, false).close();
        QSqlDatabase::removeDatabase(c);
    }
    QSqlDatabase::database(m_adminConnection, false).close();
    QSqlDatabase::removeDatabase(m_adminConnection);
    const QString dropper = m_adminConnection + QStringLiteral("_drop");
    {
        QSqlDatabase admin = openAdmin(dropper, QStringLiteral("postgres"));
        QSqlQuery q(admin);
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
    }
    QSqlDatabase::removeDatabase(dropper);
}

QString TestDatabase::rolePassword()
{
    // From the file itself: a test may override the module's setting to show what a wrong or
    // missing one does.
    const QString password = QSettings(qEnvironmentVariable("KOVAL_CONFIG"), QSettings::IniFormat)
                                 .value(QStringLiteral("database/role_password"))
                                 .toString();
    if (password.isEmpty())
        qFatal("no role password in the test settings (KOVAL_CONFIG): the database fixture "
               "writes one");
    return password;
}

QSqlDatabase TestDatabase::connect(const QString &connectionName, const QString &user, Role role)
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName);
        if (db.isOpen())
            return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(socketDir());
    db.setPort(port());
    db.setDatabaseName(m_name);
    db.setUserName(user);
    if (!db.open())
        qFatal("cannot connect as %s: %s", qPrintable(user), qPrintable(db.lastError().text()));
    m_connections << connectionName;
    if (role == Role::Enabled) {
        const QSqlError e = roleauth::enable(db, QStringLiteral("KOVAL_USER"), rolePassword());
        if (e.type() != QSqlError::NoError)
            qFatal("%s cannot enable KOVAL_USER: %s", qPrintable(user), qPrintable(e.text()));
    }
    return db;
}

QVariant TestDatabase::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_adminConnection));
    if (!q.exec(sql))
        qFatal("test statement failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    return q.next() ? q.value(0) : QVariant();
}
