#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class Database;
class Query;
class TDMMorvantaAPI;
namespace net {
struct HttpRequest;
struct HttpResponse;
}
namespace niceplanet {
struct Operation;
}

// Method of an exchange; the HTTP method sent is the member's name.
enum class tMetodo { POST = 0, GET = 1, PUT = 2 };

// The content of one integration log record.
struct TResultado
{
    bool result = false; // not set by any operation
    QString jsonEnvio;
    QString jsonRetorno;
    QString mensagemRetorno;
    QString situacaoIntegracao; // "Executada", "Falha" or "Falha na Execução"
    QString chave;
    QString situacao; // not set by any operation
};

struct TAutenticacao
{
    QString status; // "Autenticado" or empty
    QString smessage;
    QString token;
    QString jsonEnviado; // the request, password masked
    QString jsonRetorno;
};

// In the records below the id is the platform's (empty when the operation failed) and
// `status` the platform's status of the record, or the error message of a failure.
struct TPecuarista
{
    QString idPecuarista;
    QString status;
};

struct TArquivo
{
    QString idArquivo;
    QString url;
    QString status;
};

struct TPropriedade
{
    QString idPropriedade;
    TPecuarista pecuarista;
    QString idVinculo;
    QString status;
    QString jsonEnvio;
    QString jsonRetorno;
};

struct TNFe
{
    QString idNFe;
    QString status;
};

struct TGTA
{
    QString idGTA;
    QString status;
};

struct TVinculo
{
    QString idVinculo;
    QString status;
};

// Outcome of a monitoring request or consultation. Dates are local date-times; an invalid
// QDateTime is "no date".
struct TMonitoramento
{
    QString idSolicitacao;
    QDateTime data_solicitacao;
    QString observacoes; // not filled
    QString parecer;
    QString status_solicitacao; // "0".."3"
    QString status_solicitacao_descricao;
    QDateTime data_conclusao;
    QString status_compra; // not filled
    QString status_servico;
    QString status_monitoramento; // "0".."3"; "0" after a failure
    QString status_monitoramento_descricao;
    QString smessage;
    QString monitoramento;
    QString bioma;
    QString latitude;
    QString longitude;
    QString coordenadas_alteradas;
    QString tipo_monitoramento;
    QDateTime data_monitoramento;
    QString analista;
    QString anotacoes;
    QString status;
    QString latitudeDecimal;
    QString longitudeDecimal;
    QString id_smba;
    QString nao_teve_comercializacao;
    QDateTime data_cadastro_partida;
    QString user_alteracao_partida;
    QString blockChainHash;
    QString analise_cartografica_complemento;
    QString analise_cartografica_parecer;
    QString pdf;
};

// Client of the NicePlanet SMGEO platform (REST, JSON over HTTPS). Address and credentials
// come from the integration tables of the database; every public operation authenticates on
// its own, performs its exchanges and writes the integration log. Meant to live for one user
// action: create it, call an operation, delete it. Exchanges block the calling window (input
// is held back, painting goes on) up to the exchange time-out.
//
// Operations report through their result records; the insert and change operations and
// obterMonitoramento catch their failures, the list operations and autenticacao throw Error.
//
// The class is written in four units, by what changes together: niceplanetapi.cpp (the
// interface's configuration, the exchanges, the log and the authentication),
// niceplanetlistas.cpp (the list operations), niceplanetregistros.cpp (the insert and change
// operations) and obtermonitoramento.cpp (the monitoring request).
class tNicePlanetAPI
{
public:
    // Loads the interface row named "SMGEO". `dataBase` is not owned.
    explicit tNicePlanetAPI(Database *dataBase);
    ~tNicePlanetAPI();
    tNicePlanetAPI(const tNicePlanetAPI &) = delete;
    tNicePlanetAPI &operator=(const tNicePlanetAPI &) = delete;

    TAutenticacao autenticacao(const QString &chave, const QString &prefixo);

    TPecuarista listarPecuarista(const QString &cpf, const QString &id_ordem_compra_gado);
    TPropriedade listarPropriedade(const QString &car, const QString &id_ordem_compra_gado,
                                   const QString &tokenMonitoramento = {});
    TPecuarista listarPecuaristaOffline(const QString &id_ordem_compra_gado,
                                        const QString &id_propriedade_rural);
    TPropriedade listarPropriedadeOffline(const QString &id_ordem_compra_gado,
                                          const QString &id_propriedade_rural);

    TMonitoramento obterMonitoramento(const QString &car, const QString &unidade_origem,
                                      const QString &id_ordem_compra_gado,
                                      const QString &idSolicitacao, bool exibirMensagem,
                                      const QString &prioridade, const QString &observacao,
                                      const QString &id_propriedade_rural);

    // The first argument is the caller's key of the record (it names the record in the log);
    // jsonEnvio is the body, built by the caller; jsonRetorno receives the answer (or an
    // object with the member "Erro" when there was none).
    TPecuarista inserirPecuarista(const QString &idPecuarista, const QString &jsonEnvio,
                                  QString &jsonRetorno);
    TPecuarista alterarPecuarista(const QString &idPecuarista, const QString &jsonEnvio,
                                  QString &jsonRetorno);
    TPropriedade inserirPropriedade(const QString &idPropriedade, const QString &jsonEnvio,
                                    QString &jsonRetorno);
    TPropriedade alterarPropriedade(const QString &idPropriedade, const QString &jsonEnvio,
                                    QString &jsonRetorno);
    TVinculo inserirVinculo(const QString &idVinculo, const QString &jsonEnvio,
                            QString &jsonRetorno);
    TVinculo alterarVinculo(const QString &idVinculo, const QString &jsonEnvio,
                            QString &jsonRetorno);
    // Uploads: jsonEnvio is an object whose members become form fields, except "file", the
    // path of the local file sent as the part "file".
    TArquivo inserirArquivoPecuarista(const QString &idArquivo, const QString &jsonEnvio,
                                      QString &jsonRetorno);
    TArquivo alterarArquivoPecuarista(const QString &idArquivo, const QString &jsonEnvio,
                                      QString &jsonRetorno);
    TArquivo inserirArquivoPropriedade(const QString &idArquivo, const QString &jsonEnvio,
                                       QString &jsonRetorno);
    TArquivo alterarArquivoPropriedade(const QString &idArquivo, const QString &jsonEnvio,
                                       QString &jsonRetorno);
    TNFe inserirNFe(const QString &idNFe, const QString &jsonEnvio, QString &jsonRetorno);
    TNFe alterarNFe(const QString &idNFE, const QString &jsonEnvio, QString &jsonRetorno);
    TGTA inserirGTA(const QString &idGTA, const QString &jsonEnvio, QString &jsonRetorno);

private:
    struct Record
    {
        QString id;
        QString status;
        QString url;
    };
    Record execute(const niceplanet::Operation &op, const QString &chave, const QString &jsonEnvio,
                   QString &jsonRetorno);
    // The operation's own result record.
    template <class T> static T resultAs(const Record &r);

    // Loads the interface row with key `idIntegracaoApi`, or the one named "SMGEO" for 0.
    void carregarApi(int idIntegracaoApi);
    // Makes the resource `nome` the current one (FServicoHost, FServicoIdRecurso); false when
    // it is not configured and there is no SMGEO interface at all.
    bool buscarRecurso(const QString &nome);
    // The exchanges. Each returns the platform's answer: its body when it arrived, or why
    // nothing usable did (net::HttpResponse::error).
    net::HttpResponse enviarJSON(const QString &endereco, const QString &corpo, tMetodo metodo,
                                 const QString &token);
    // An upload: the members of the JSON object `corpo` become form fields, except "file", the
    // path of the local file sent as the part "file".
    net::HttpResponse enviarMultipart(const QString &endereco, const QString &corpo,
                                      tMetodo metodo, const QString &token);
    // GET of the record `id` of the resource `recurso`.
    net::HttpResponse getRecord(const QString &recurso, const QString &id, const QString &token);
    // Sends a request whose body is set, with the method, address, content type and token
    // given.
    net::HttpResponse sendRequest(net::HttpRequest request, const QString &endereco, tMetodo metodo,
                                  const QByteArray &tipo, const QString &token);
    void gravarLog(const QString &chave, const QString &identificador, const TResultado &resultado,
                   int idRecurso);

    // Steps of listarPropriedade: the property registered under `car`, read into `r` and
    // logged; the rancher the platform links to property `idPropriedade`, logged (empty when
    // none).
    void readProperty(const QString &car, const QString &token, const QString &chave,
                      const QString &identificador, TPropriedade &r);
    QString linkedRancher(const QString &idPropriedade, const QString &token, const QString &chave,
                          const QString &identificador);

    Database *FDataBase;
    QString FHost;
    QString FPorta;
    QString FUsuario;
    QString FSenha;
    QString FDominio;
    QString FServicoHost;
    int FServicoIdRecurso = 0;
    QString SQLBuscaRecurso;
    std::unique_ptr<Query> QBuscaRecurso;
    std::unique_ptr<TDMMorvantaAPI> FDMMorvantaAPI;
};
