#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "httpfwd.h"
#include "requestlog.h"
#include "switches.h"

#include <mutex>
#include <optional>

namespace fakecep {

// Failure switches that tests turn on to see how a client copes. MultiRef is no failure: it
// answers with the same data written as multi-reference elements.
enum class Mode { Normal, MultiRef, Fault, Garbage, Slow, Drop, Error, Trickle, Huge, Text };

std::optional<Mode> modeFromName(const QString &name);
QString modeName(Mode mode);

struct Switches : fakeserver::Switch<Mode>
{
    Switches()
    {
        message = QStringLiteral("Serviço de consulta de CEP temporariamente indisponível.");
    }
};

struct Address
{
    QString cep; // eight digits
    QString endereco;
    QString bairro;
    QString municipio;
    QString uf;
    QString codigoMunicipio;
};

// Reads the tab-separated data file (CEP, street, district, municipality, state, IBGE code;
// '#' starts a comment line). Throws std::runtime_error naming the bad line.
QList<Address> readAddresses(const QByteArray &tsv);

// What the access code is made of: the fixed parts agreed with the client and the identities
// (database name and CNPJ digits) of the installations that may call.
struct Access
{
    QString prefix;
    QString code;
    QString suffix;
    QStringList identities;

    bool accepts(const QString &accessCode) const;
};

// The postal-code service ISDMCep in memory, plus its request log and switches.
class Service
{
public:
    Service(QList<Address> addresses, Access access, Switches switches, bool verbose);

    void install(httplib::Server &server);

private:
    struct Call
    {
        QString operation;
        QJsonObject params;
        QString soapAction;
    };

    void soap(const httplib::Request &req, httplib::Response &res);
    QByteArray answer(const Call &call, Mode mode);
    QList<Address> consultaCep(const Call &call) const;
    QList<Address> consultaEndereco(const Call &call) const;
    void control(const httplib::Request &req, httplib::Response &res);
    void requestLog(const httplib::Request &req, httplib::Response &res);
    void record(QJsonObject entry);
    Switches switches();
    bool accepts(const QString &accessCode);

    const QList<Address> m_addresses;
    const bool m_verbose;

    std::mutex m_mutex; // guards everything below
    Access m_access;
    Switches m_switches;
    fakeserver::RequestLog m_log;
};

} // namespace fakecep
