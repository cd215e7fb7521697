#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// A private database for one test: a fresh clone of the template database of the run,
// dropped again when the object goes away. Connections are opened on the private cluster
// (PGHOST/PGPORT of the test's environment) as the given database user.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString name() const { return m_name; }

    enum class Role { Enabled, NotEnabled };
    // Opens (or returns the already open) Qt connection named `connectionName` as `user`. As the
    // host does, the session enables KOVAL_USER with the role password of the test settings
    // (KOVAL_CONFIG), unless asked not to: then it may read but not change the KOVAL tables.
    QSqlDatabase connect(const QString &connectionName,
                         const QString &user = QStringLiteral("KOVAL"), Role role = Role::Enabled);
    // The role password the test database was built with (KOVAL_CONFIG).
    static QString rolePassword();
    // Runs one statement as the superuser and fails the test on error; returns the first
    // column of the first row, if any.
    QVariant exec(const QString &sql);

    static QString socketDir();
    static int port();
    // Opens the Qt connection named `connection` to `database` of the private cluster as the
    // superuser; it is left closed when the cluster does not answer.
    static QSqlDatabase openSuperuser(const QString &connection, const QString &database);

private:
    QString m_name;
    QString m_adminConnection;
    QStringList m_connections;
};
