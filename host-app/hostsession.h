#pragma once

#include <QString>

// How the host reaches its database, from the command line and the environment.
struct HostOptions
{
    QString host;     // socket folder or host name
    int port = 5432;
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
