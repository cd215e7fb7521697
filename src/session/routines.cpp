/*
 * Gives the module small lookups on the shared connection, together with a few helpers that need
 * no database. The database routines get the connection from db(), run one short statement and
 * turn its first row into a plain value. When no row comes back, most answer with an empty or zero
 * value, while the server time and the sequence number throw, as their callers cannot go on
 * without them.
 */
#include "session/routines.h"

#include "platform/app/settings.h"
#include "platform/db/database.h"
#include "session/datamodule.h"

#include <QLibrary>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Throws when the data module does not exist, so a call made too early or too late ends in a
// message instead of a null pointer access.
Database &db()
{
    if (!DataModule_Library)
        throw Error(QStringLiteral("Módulo de dados não criado"));
    return *DataModule_Library->Database1;
}

// A column absent from the result gives an invalid QVariant. QSqlRecord compares names without
// regard to case, so "ativa" also finds a column reported as ATIVA.
QVariant fieldOf(QSqlQuery &q, const QString &name)
{
    const int i = q.record().indexOf(name);
    return i < 0 ? QVariant() : q.value(i);
}

} // namespace

// Collects the connection parameters left in the session table, one NAME=value per line in the
// order of n_value. A row named "*BDE*USER NAME" becomes a line starting with "USER NAME=". The
// rows are deleted once read, so a second call returns an empty string unless new ones were
// written.
QString LeParametrosHost()
{
    Database &d = db();
    QStringList lines;
    {
        // The query lives in its own block so that it is finished before the delete runs on the
        // same table.
        QSqlQuery q = d.run(QStringLiteral(
            "select * from koval.koval_session where name like '*BDE*%' order by n_value"));
        while (q.next()) {
            const QString name = SubstituiTexto(fieldOf(q, QStringLiteral("name")).toString(),
                                                QStringLiteral("*BDE*"), QString());
            lines << name + u'=' + fieldOf(q, QStringLiteral("c_value")).toString();
        }
    }
    d.run(QStringLiteral("delete koval.koval_session where name like '*BDE*%'"));
    return lines.join(u'\n');
}

QDateTime DataHoraServidor()
{
    QSqlQuery q = db().run(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    if (!q.next())
        throw DatabaseError(QStringLiteral("Data/hora do servidor não disponível"));
    return fieldOf(q, QStringLiteral("Data")).toDateTime();
}

// Each successful call uses up a number of the sequence; NEXTVAL is not undone by a rollback, so
// gaps are normal.
double ProximoSequencial(const QString &sequence)
{
    const QString name = sequence.trimmed();
    try {
        // A sequence name is always a constant of the calling code.
        const QSqlRecord row = db().firstRowConfirmed(QStringLiteral("SELECT ") + name +
                                                      QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        bool ok = false;
        const double v = row.value(QStringLiteral("SEQUENCIAL")).toDouble(&ok);
        // A value that is not a number falls through to the same error as a missing sequence.
        if (ok)
            return v;
    } catch (const ConnectionLostError &) {
        throw; // the session was lost, not the sequence: the user is told that
    } catch (const std::exception &) {
        // Any other failure is told as a missing sequence, below.
    }
    throw Error(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
}

// The column name becomes part of the statement, since an identifier cannot be bound; it must come
// from the code and not from user input. An empty table and a null column both give a null result.
QVariant ValorConfig(const QString &column)
{
    QSqlQuery q = db().run(QStringLiteral("SELECT ") + column +
                           QStringLiteral(" FROM KOVAL.CONFIG_KOVAL"));
    return q.next() ? q.value(0) : QVariant();
}

QVariant BuscaCampo(const QString &table, const QString &column, const QString &keyColumn,
                    const QString &condition, const QVariant &keyValue)
{
    // Table, column and condition are constants of the calling code; the key is bound.
    QString sql = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                  QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = :1");
    // The parentheses keep an OR inside the condition from bypassing the key comparison.
    if (!condition.isEmpty())
        sql += QStringLiteral("\nAND (") + condition + u')';
    // The key is bound as text whatever its type, so a numeric key must arrive in plain digits,
    // without separators.
    QSqlQuery q = db().run(sql, SqlParams().text(QStringLiteral("1"), keyValue.toString()));
    // Only the first row counts. A null result means either no row or a null column, and the
    // caller cannot tell which.
    return q.next() ? q.value(0) : QVariant();
}

// Asks the session's package for the company, the one selected through SET_EMPRESA, and not the
// copy kept in the data module.
int EmpresaAtual()
{
    QSqlQuery q =
        db().run(QStringLiteral("select KOVAL.PKG_KOVAL.Get_Empresa EMPRESA from dual"));
    return q.next() ? fieldOf(q, QStringLiteral("EMPRESA")).toInt() : 0;
}

QString UsuarioBanco()
{
    QSqlQuery q = db().run(QStringLiteral("select user \"USER\" from dual"));
    return q.next() ? fieldOf(q, QStringLiteral("USER")).toString() : QString();
}

QString NomeEmpresaPorCodigo(double codigoEmpresa)
{
    // Zero and negative codes stand for all companies and need no query.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    QSqlQuery q = db().run(QStringLiteral("select RAZAO_SOCIAL NOME from KOVAL_FIS.EMPRESA "
                                          "WHERE Codigo_Empresa=:empresa"),
                           SqlParams().number(QStringLiteral("empresa"), codigoEmpresa));
    return q.next() ? fieldOf(q, QStringLiteral("NOME")).toString().toUpper() : QString();
}

std::optional<QImage> LogotipoEmpresa()
{
    try {
        QSqlQuery q = db().run(QStringLiteral("SELECT LOGOTIPO FROM KOVAL_FIS.EMPRESA") +
                               QStringLiteral(" WHERE CODIGO_EMPRESA = KOVAL.PKG_KOVAL.GET_EMPRESA"));
        if (!q.next() || q.isNull(0))
            return std::nullopt;
        QImage image;
        // The image format is recognised from the bytes themselves; data that is no readable image
        // counts as no logo.
        if (!image.loadFromData(q.value(0).toByteArray()))
            return std::nullopt;
        return image;
    } catch (...) {
        // A missing logo never stops a report.
        return std::nullopt;
    }
}

// The result 0 covers both an inactive entity and an unknown id.
int EntidadeAtiva(double idEntidade)
{
    QSqlQuery q = db().run(QStringLiteral(" select ativa \n   from koval_ven.entidade \n"
                                          "  where id_entidade = :id_entidade "),
                           SqlParams().number(QStringLiteral("id_entidade"), idEntidade));
    return q.next() ? fieldOf(q, QStringLiteral("ativa")).toInt() : 0;
}

QString stateRegistrationLibrary()
{
    return modulesettings::value(QStringLiteral("insce/library"), QStringLiteral("libinsce.so"))
        .toString();
}

int ValidaInscricaoEstadual(const QString &inscricao, const QString &uf)
{
    // The exemption is matched exactly, capitals included, and returns before the library is
    // needed.
    if (inscricao == QLatin1String("ISENTO"))
        return 0;
    // Only dots are removed: "110.042.490" is passed as "110042490", while dashes and slashes
    // stay.
    const QString ie = SubstituiTexto(inscricao, QStringLiteral("."), QString());
    QLibrary library(stateRegistrationLibrary());
    if (!library.load())
        throw Error(QStringLiteral("DllInscE32.Dll Checagem Inscrição Estadual não carregada"));
    using Entry = int (*)(const char *, const char *);
    // The compiler cannot check this cast: the exported function must take two C strings and
    // return an int, exactly as Entry says.
    auto entry = reinterpret_cast<Entry>(library.resolve("ConsisteInscricaoEstadual"));
    if (!entry) {
        library.unload();
        throw Error(QStringLiteral(
            "Entrypoint Download não encontrado em DllInscE32.Dll Checagem Inscrição Estadual"));
    }
    // The byte arrays own the characters that the library receives as pointers, so they must
    // outlive the call.
    const QByteArray a = ie.toLatin1();
    const QByteArray b = uf.toLatin1();
    const int result = entry(a.constData(), b.constData());
    library.unload();
    return result;
}

QString SubstituiTexto(const QString &text, const QString &search, const QString &replacement)
{
    // An empty search text would be found at every position without moving forward, and the loop
    // below would never end.
    if (search.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(search, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        // The search goes on after the match in the source text, so the replacement is not
        // searched again: replacing "a" by "aa" in "banana" gives "baanaanaa" and stops.
        from = at + search.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

// Unlike the ?: operator, a call evaluates both values beforehand, so neither may depend on the
// condition to be valid. A null condition counts as false.
QVariant EscolheValor(const QVariant &condition, const QVariant &whenTrue, const QVariant &whenFalse)
{
    return condition.toBool() ? whenTrue : whenFalse;
}
