#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// "SET ROLE r IDENTIFIED BY p" on the PostgreSQL stand-in, without the password ever reaching
// the server (so no statement log can keep it): the session asks for a challenge bound to
// itself and answers with a SCRAM-SHA-256 proof, which the database checks against the role's
// verifier (db/schema/95_role_guard.sql). Only a session that did so may change the KOVAL
// tables. Used by the module's connection and by the programs that stand in for the host.
namespace roleauth {

// clientKey XOR HMAC(storedKey, challenge), with SCRAM-SHA-256's keys of the password.
QByteArray proof(const QString &password, const QByteArray &salt, int iterations,
                 const QByteArray &challenge);

// Enables `role` on the session of `db`. Returns the database's refusal (a wrong or missing
// password, a role the user does not hold), or an error of type NoError.
QSqlError enable(const QSqlDatabase &db, const QString &role, const QString &password);

// The statement as messages may show it: the password masked.
QString maskedStatement(const QString &role);

} // namespace roleauth
