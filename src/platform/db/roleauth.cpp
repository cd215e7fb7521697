#include "platform/db/roleauth.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace {

// More rounds than any verifier we write would only mean a server that wants the client hung.
constexpr int kMaxIterations = 1000000;

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QSqlError refusal(const QString &text)
{
    return QSqlError(text, text, QSqlError::StatementError);
}

// The database's own sentence, which is what the user is shown at logon: without the
// severity in front of it and the lines on where in the database it was raised.
QSqlError primary(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    text = text.left(text.indexOf(u'\n')).trimmed();
    static const QRegularExpression severity(QStringLiteral("^[A-Z]+:\\s+"));
    text.remove(severity);
    if (text.isEmpty())
        return e;
    return QSqlError(e.driverText(), text, e.type(), e.nativeErrorCode());
}

} // namespace

namespace roleauth {

QByteArray proof(const QString &password, const QByteArray &salt, int iterations,
                 const QByteArray &challenge)
{
    const QByteArray salted = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
    const QByteArray clientKey = hmacSha256(salted, QByteArrayLiteral("Client Key"));
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray signature = hmacSha256(storedKey, challenge);
    QByteArray result(clientKey.size(), '\0');
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i] = char(clientKey.at(i) ^ signature.at(i));
    return result;
}

QSqlError enable(const QSqlDatabase &db, const QString &role, const QString &password)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT salt, iterations, challenge FROM koval.role_challenge(?)"));
    q.addBindValue(role);
    if (!q.exec())
        return primary(q.lastError());
    if (!q.next())
        return refusal(
            QStringLiteral("O banco de dados não respondeu ao pedido do papel %1.").arg(role));
    const QByteArray salt = QByteArray::fromBase64(q.value(0).toByteArray());
    const int iterations = q.value(1).toInt();
    const QByteArray challenge = q.value(2).toString().toUtf8();
    q.finish();
    if (salt.isEmpty() || iterations < 1 || iterations > kMaxIterations || challenge.isEmpty())
        return refusal(
            QStringLiteral(
                "O banco de dados respondeu com um verificador inválido para o papel %1.")
                .arg(role));
    // Without a password the database is asked with none, and refuses in its own words.
    const QString answer =
        password.isEmpty()
            ? QString()
            : QString::fromLatin1(proof(password, salt, iterations, challenge).toBase64());
    q.prepare(QStringLiteral("SELECT koval.enable_role(?, ?)"));
    q.addBindValue(role);
    q.addBindValue(answer);
    if (!q.exec())
        return primary(q.lastError());
    return {};
}

QString maskedStatement(const QString &role)
{
    return QStringLiteral("SET ROLE %1 IDENTIFIED BY ********").arg(role);
}

} // namespace roleauth
