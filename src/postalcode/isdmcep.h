#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class Database;

// One address of the maker's postal-code service (type CepStruct of urn:ActionWebService).
struct CepStruct
{
    QString cod_munic; // IBGE municipality code
    QString cep;       // eight digits, no dash
    QString endereco;
    QString uf;
    QString nome_munic;
    QString bairro;
};
using CepStructArray = QList<CepStruct>;

// Client of the maker's postal-code SOAP service (interface ISDMCep). Each call is a new
// exchange; failures throw ::Error with their cause.
class ISDMCep
{
public:
    explicit ISDMCep(QUrl url);

    CepStructArray ConsultaCep(const QString &pHashAut, const QString &cep, const QString &pInfo);
    CepStructArray ConsultaEndereco(const QString &pHashAut, const QString &endereco,
                                    const QString &bairro, const QString &nome_munic,
                                    const QString &uf, int limit, const QString &pInfo);

    // The addresses of an answer of either operation; throws ::Error as a call does.
    static CepStructArray readAnswer(const QByteArray &xml);

private:
    QUrl m_url;
};

namespace postalcode {

// The service at the address of the setting postalcode/service_url. Throws ::Error with a
// clear message when the setting is missing or not an address.
ISDMCep service();

// The access code: the upper-case hex MD5 of the fixed prefix, the installation's identity
// (database name and the current company's CNPJ digits), the fixed code and the fixed suffix.
// The three fixed parts are settings; a missing or malformed one throws ::Error naming the
// setting, never its value.
QString accessCode(Database &db);

// "SR:… CL:… DB:… U:… UC:…": server, client machine, database, operating-system user and
// database user of the session; empty when the database yields no row.
QString clientDescription(Database &db);

// The digest itself, for the tests.
QString accessDigest(const QString &prefix, const QString &identity, const QString &code,
                     const QString &suffix);

} // namespace postalcode
