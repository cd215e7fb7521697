#pragma once

#include <QString>

// How the host reaches its database, from the command line and the environment.
struct HostOptions
{
    // Socket folder or host name; several, comma-separated, are tried in order for the one that
    // takes writes (a primary and its standby).
    QString host;
    QString port = QStringLiteral("5432"); // one for every host, or one per host

    QString database;
    QString user;
    QString password; // only from the environment, never stored
    int company = 1;
    int language = 1;
};

// Opens the host's Qt connection `connectionName`, prepares the session as the ERP does (the
// role KOVAL_USER enabled with the role password of the installation's settings, language
// settings, current company) and writes the connection parameters that the module
// takes over into koval.koval_session. Returns an empty string on success, else the reason.
QString openHostSession(const QString &connectionName, const HostOptions &options);
