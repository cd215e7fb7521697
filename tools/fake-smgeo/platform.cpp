#include "platform.h"

#include "stream.h"
#include "switches.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

namespace fakesmgeo {
namespace {

// Failures the platform reports inside a normal answer ("error": true).
struct PlatformError
{
    QString message;
    QJsonValue dados = QJsonValue(QJsonValue::Undefined);
};

// Failures of the exchange itself, answered with an HTTP error status.
struct HttpError
{
    int status;
    QString message;
};

const char *const kBadLogin = "Usuário ou senha inválidos!";
const char *const kRefusedRequest =
    "Propriedade sem cadastro ativo no SMGEO. Solicitação não registrada.";
// What a careless PHP endpoint prints after its JSON; holds no "}".
const char *const kTrailing = "\n<br />\n<b>Notice</b>:  Undefined index: serie in "
                              "<b>/var/www/smgeo/api.php</b> on line <b>87</b><br />\n";
QByteArray wire(const QJsonValue &value)
{
    QByteArray text;
    if (value.isArray())
        text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else if (value.isObject())
        text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else
        text = value.toBool() ? "true" : "false";
    // The platform escapes every slash, as PHP's json_encode does.
    text.replace("/", "\\/");
    return text;
}

Reply jsonReply(const QJsonValue &value, int status = 200)
{
    Reply reply;
    reply.status = status;
    reply.body = wire(value);
    return reply;
}

Reply errorReply(const QString &message, int status)
{
    return jsonReply(QJsonObject{{"error", true}, {"message", message}}, status);
}

QString stamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString text(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    return {};
}

QString onlyDigits(const QString &s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit())
            out += c;
    return out;
}

// A rancher is known by its CPF or CNPJ, whatever the punctuation.
QString documentDigits(const QJsonObject &o)
{
    for (const char *name : {"cpf_cnpj", "cpf", "cnpj"})
        if (o.contains(QLatin1String(name)))
            return onlyDigits(text(o.value(QLatin1String(name))));
    return {};
}

QString normalizedCar(const QString &car)
{
    return car.trimmed().toUpper();
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString randomToken()
{
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for a token");
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}

QJsonObject jsonBody(const Call &call)
{
    const QString type = QString::fromStdString(call.req.get_header_value("Content-Type"));
    if (type.section(QLatin1Char(';'), 0, 0).trimmed().toLower() != "application/json")
        throw HttpError{415, QStringLiteral("Content-Type application/json esperado")};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(call.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw HttpError{400, QStringLiteral("JSON inválido")};
    return doc.object();
}

QString maskSecrets(const QString &body)
{
    static const QRegularExpression secret(
        QStringLiteral(R"re(("(?:senha|password)"\s*:\s*)"(?:[^"\\]|\\.)*")re"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = body;
    masked.replace(secret, QStringLiteral(R"re(\1"***")re"));
    return masked;
}

QByteArray pdfEscaped(const QString &line)
{
    QByteArray out;
    for (char c : line.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// A one-page PDF with a few lines of text, enough for a viewer to open.
QByteArray minimalPdf(const QStringList &lines)
{
    QByteArray content = "BT /F1 12 Tf 56 780 Td 18 TL\n";
    for (const QString &line : lines)
        content += "(" + pdfEscaped(line) + ") Tj T*\n";
    content += "ET\n";

    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
        "/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
            "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

struct Verdict
{
    const char *words;
    const char *anotacoes;
    const char *cartografica;
};

Verdict verdictFor(const QString &situacao)
{
    if (situacao == "1")
        return {"Liberado", "Sem pendências socioambientais.",
                "Sem sobreposição com terras indígenas, unidades de conservação ou áreas "
                "embargadas."};
    if (situacao == "2")
        return {"Alerta", "Supressão recente de vegetação nativa em análise.",
                "Supressão de vegetação nativa de 12,4 ha detectada em 2025."};
    if (situacao == "3")
        return {"Bloqueado", "Compra não recomendada até a regularização.",
                "Sobreposição de 35,2 ha com área embargada pelo IBAMA."};
    return {"", "", ""};
}

const Outcome &outcomeFor(const QString &key)
{
    const QString suffix = key.trimmed().right(2);
    for (const Outcome &o : Platform::outcomes())
        if (o.suffix && suffix == QLatin1String(o.suffix))
            return o;
    return Platform::outcomes().front();
}

} // namespace

namespace {

const fakeserver::ModeName<Mode> kModes[] = {
    {Mode::Normal, "normal"},   {Mode::Refuse, "refuse"}, {Mode::Error, "error"},
    {Mode::Garbage, "garbage"}, {Mode::Slow, "slow"},     {Mode::Drop, "drop"},
    {Mode::Trailing, "trailing"}, {Mode::Trickle, "trickle"}, {Mode::Huge, "huge"},
};

} // namespace

std::optional<Mode> modeFromName(const QString &name)
{
    return fakeserver::modeFromName(kModes, name);
}

QString modeName(Mode mode)
{
    return fakeserver::modeName(kModes, mode);
}

const std::vector<Outcome> &Platform::outcomes()
{
    static const std::vector<Outcome> table = {
        {.suffix = nullptr,
         .finalState = "2",
         .situacao = "1",
         .parecer = "Propriedade sem restrições socioambientais. Compra liberada."},
        {.suffix = "91",
         .finalState = "2",
         .situacao = "1",
         .parecer = "Propriedade sem restrições socioambientais. Compra liberada.",
         .omitState = true},
        {.suffix = "92",
         .finalState = "2",
         .situacao = "2",
         .parecer = "Alerta: supressão de vegetação nativa após 22/07/2008 no perímetro do CAR."},
        {.suffix = "93",
         .finalState = "2",
         .situacao = "3",
         .parecer = "Bloqueado: sobreposição com área embargada pelo IBAMA."},
        {.suffix = "94",
         .finalState = "2",
         .situacao = "9",
         .parecer = "Situação de monitoramento em revisão."},
        {.suffix = "95",
         .finalState = "2",
         .situacao = "1",
         .parecer = "Propriedade sem restrições socioambientais. Compra liberada.",
         .backslashedPdf = true},
        {.suffix = "96",
         .finalState = "2",
         .situacao = "1",
         .parecer = "Propriedade sem restrições socioambientais. Compra liberada.",
         .dayFirstDates = false},
        {.suffix = "97",
         .finalState = "3",
         .situacao = "",
         .parecer = "Dados insuficientes: o CAR informado não possui geometria válida."},
        {.suffix = "98", .finalState = "3", .situacao = "", .parecer = nullptr},
        {.suffix = "99", .finalState = "2", .situacao = "1", .parecer = nullptr, .refuse = true},
    };
    return table;
}

Platform::Platform(Credentials credentials, Switches switches, bool verbose)
    : m_credentials(std::move(credentials)), m_verbose(verbose), m_switches(std::move(switches))
{
    m_tables["pecuarista"].nextId = 1001;
    m_tables["propriedade"].nextId = 2001;
    m_tables["vinculo"].nextId = 3001;
    m_tables["arquivo"].nextId = 4001;
    m_tables["nfe"].nextId = 5001;
    m_tables["gta"].nextId = 6001;
}

void Platform::install(httplib::Server &server)
{
    const std::string api = "/api/v1";
    auto op = [this](Reply (Platform::*f)(Call &)) {
        return [this, f](Call &call) { return (this->*f)(call); };
    };

    route(server, "POST", api + "/autenticacao", Modes, op(&Platform::authenticate));
    route(server, "POST", api + "/pecuarista/consulta", Api, op(&Platform::findRancher));
    route(server, "POST", api + "/propriedade/consulta", Api, op(&Platform::findProperty));
    route(server, "GET", api + "/vinculos/([^/]+)", Api, op(&Platform::listLinks));
    route(server, "POST", api + "/solicitacao", Api, op(&Platform::requestMonitoring));
    route(server, "GET", api + "/solicitacao/([^/]+)", Api, op(&Platform::consultRequest));
    route(server, "GET", api + "/monitoramento/([^/]+)", Api, op(&Platform::monitoring));

    route(server, "POST", api + "/pecuarista", Api, op(&Platform::insertRancher));
    route(server, "POST", api + "/propriedade", Api, op(&Platform::insertProperty));
    route(server, "POST", api + "/vinculo", Api, op(&Platform::insertLink));
    route(server, "POST", api + "/gta", Api,
          [this](Call &c) { return insertPlain(c, "gta", "GTA cadastrada com sucesso!"); });
    route(server, "POST", api + "/nfe", Api,
          [this](Call &c) { return insertPlain(c, "nfe", "NF-e cadastrada com sucesso!"); });
    route(server, "POST", api + "/pecuarista/arquivo", Api | Multipart,
          [this](Call &c) { return upload(c, "pecuarista"); });
    route(server, "POST", api + "/propriedade/arquivo", Api | Multipart,
          [this](Call &c) { return upload(c, "propriedade"); });

    route(server, "PUT", api + "/pecuarista", Api,
          [this](Call &c) { return update(c, "pecuarista"); });
    route(server, "PUT", api + "/propriedade", Api,
          [this](Call &c) { return update(c, "propriedade"); });
    route(server, "PUT", api + "/vinculo", Api, [this](Call &c) { return update(c, "vinculo"); });
    route(server, "PUT", api + "/nfe", Api, [this](Call &c) { return update(c, "nfe"); });
    route(server, "PUT", api + "/pecuarista/arquivo", Api,
          [this](Call &c) { return update(c, "arquivo", "pecuarista"); });
    route(server, "PUT", api + "/propriedade/arquivo", Api,
          [this](Call &c) { return update(c, "arquivo", "propriedade"); });

    // Addresses handed out in answers; a browser opening them has no token.
    route(server, "GET", "/arquivos/([0-9]+)", 0, op(&Platform::download));
    route(server, "GET", "/relatorios/([0-9]+)\\.pdf", 0, op(&Platform::report));

    route(server, "GET", "/__control", NoLog, op(&Platform::control));
    route(server, "POST", "/__control", NoLog, op(&Platform::control));
    route(server, "POST", "/__solicitacoes", NoLog, op(&Platform::seedRequests));
    route(server, "GET", "/__requests", NoLog, op(&Platform::requestLog));
    route(server, "DELETE", "/__requests", NoLog, op(&Platform::requestLog));

    for (const char *method : {"GET", "POST", "PUT", "DELETE", "PATCH"})
        route(server, method, ".*", 0, op(&Platform::notFound));
}

void Platform::route(httplib::Server &server, const char *method, const std::string &pattern,
                     int flags, Operation op)
{
    if (flags & Multipart) {
        server.Post(pattern, [this, flags, op](const httplib::Request &req, httplib::Response &res,
                                               const httplib::ContentReader &reader) {
            Call call(req);
            if (req.is_multipart_form_data()) {
                call.multipart = true;
                call.unreadable = !reader(
                    [&call](const httplib::MultipartFormData &h) {
                        call.parts.push_back({QString::fromStdString(h.name),
                                              QString::fromStdString(h.filename),
                                              QString::fromStdString(h.content_type),
                                              {}});
                        return true;
                    },
                    [&call](const char *data, size_t n) {
                        if (!call.parts.empty())
                            call.parts.back().content.append(data, qsizetype(n));
                        return true;
                    });
            } else {
                call.unreadable = !reader([&call](const char *data, size_t n) {
                    call.body.append(data, qsizetype(n));
                    return true;
                });
            }
            serve(call, res, flags, op);
        });
        return;
    }

    httplib::Server::Handler handler = [this, flags, op](const httplib::Request &req,
                                                         httplib::Response &res) {
        Call call(req);
        call.body = QByteArray::fromStdString(req.body);
        if (req.matches.size() > 1)
            call.arg = QString::fromStdString(req.matches[1].str());
        serve(call, res, flags, op);
    };
    const std::string m = method;
    if (m == "GET")
        server.Get(pattern, handler);
    else if (m == "POST")
        server.Post(pattern, handler);
    else if (m == "PUT")
        server.Put(pattern, handler);
    else if (m == "DELETE")
        server.Delete(pattern, handler);
    else if (m == "PATCH")
        server.Patch(pattern, handler);
}

Switches Platform::switches()
{
    std::lock_guard lock(m_mutex);
    return m_switches;
}

void Platform::serve(Call &call, httplib::Response &res, int flags, const Operation &op)
{
    const int entry = (flags & NoLog) ? -1 : record(call);
    const Switches sw = switches();
    const bool inScope =
        sw.path.isEmpty() || QString::fromStdString(call.req.path).startsWith(sw.path);
    call.mode = (flags & Modes) && inScope ? sw.mode : Mode::Normal;

    Reply reply;
    try {
        // The server listens on loopback only; this keeps the control resources there too.
        if (call.req.remote_addr != "127.0.0.1")
            throw HttpError{403, QStringLiteral("Acesso negado")};
        switch (call.mode) {
        case Mode::Slow:
            std::this_thread::sleep_for(std::chrono::duration<double>(sw.delaySeconds));
            break;
        case Mode::Drop:
            // Cut the connection under the server's feet: the client gets no answer at all.
            if (call.req.ssl)
                ::shutdown(SSL_get_fd(call.req.ssl), SHUT_RDWR);
            reply.status = 0;
            finish(entry, call, reply);
            return;
        case Mode::Error:
            throw PlatformError{sw.message};
        default:
            break;
        }
        if (call.mode == Mode::Garbage) {
            reply.body = "<html><head><title>502 Bad Gateway</title></head><body>"
                         "<h1>Bad Gateway</h1><p>The proxy server received an invalid response."
                         "</p></body></html>";
            reply.contentType = "text/html";
            reply.json = false;
        } else {
            if (call.unreadable)
                throw HttpError{400, QStringLiteral("Corpo da requisição ilegível")};
            if (flags & Token)
                checkToken(call);
            reply = op(call);
        }
    } catch (const PlatformError &e) {
        QJsonObject answer{{"error", true}, {"message", e.message}};
        if (!e.dados.isUndefined())
            answer.insert("dados", e.dados);
        reply = jsonReply(answer);
    } catch (const HttpError &e) {
        reply = errorReply(e.message, e.status);
    } catch (const std::exception &e) {
        reply = errorReply(QString::fromLocal8Bit(e.what()), 500);
    }
    if (call.mode == Mode::Trailing && reply.json)
        reply.body += kTrailing;

    res.status = reply.status;
    if (call.mode == Mode::Trickle)
        fakeserver::trickle(res, reply.body, reply.contentType.c_str(), sw.delaySeconds);
    else if (call.mode == Mode::Huge)
        fakeserver::flood(res, reply.body.left(reply.body.size() - 1), reply.contentType.c_str());
    else
        res.set_content(reply.body.constData(), size_t(reply.body.size()),
                        reply.contentType.c_str());
    finish(entry, call, reply);
}

int Platform::record(const Call &call)
{
    QJsonObject headers;
    for (const auto &[name, value] : call.req.headers) {
        // The server library files the peer's addresses among the headers.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
            name == "LOCAL_PORT")
            continue;
        const QString key = QString::fromStdString(name);
        const QString v = QString::fromStdString(value);
        headers.insert(key, headers.contains(key) ? headers.value(key).toString() + ", " + v : v);
    }
    QJsonObject e{{"method", QString::fromStdString(call.req.method)},
                  {"path", QString::fromStdString(call.req.path)},
                  {"headers", headers},
                  {"status", 0}};
    if (call.multipart) {
        QJsonArray form;
        for (const Part &p : call.parts) {
            if (p.filename.isEmpty())
                form.append(QJsonObject{{"name", p.name}, {"value", QString::fromUtf8(p.content)}});
            else
                form.append(QJsonObject{{"name", p.name},
                                        {"filename", p.filename},
                                        {"content_type", p.contentType},
                                        {"size", p.content.size()},
                                        {"sha256", sha256Hex(p.content)}});
        }
        e.insert("form", form);
    } else {
        e.insert("body", maskSecrets(QString::fromUtf8(call.body)));
    }

    return m_log.add(std::move(e));
}

void Platform::finish(int entry, const Call &call, const Reply &reply)
{
    const QJsonObject e = m_log.set(entry, QStringLiteral("status"), reply.status);
    if (e.isEmpty() || !m_verbose)
        return;
    QString detail = call.multipart ? QString("multipart, %1 parts").arg(call.parts.size())
                                    : e.value("body").toString().left(1000);
    if (call.mode != Mode::Normal)
        detail = "[" + modeName(call.mode) + "] " + detail;
    std::fprintf(stderr, "fake-smgeo: %s %s -> %d %s\n", call.req.method.c_str(),
                 call.req.path.c_str(), reply.status, detail.toUtf8().constData());
    std::fflush(stderr);
}

void Platform::checkToken(const Call &call)
{
    const QString token = QString::fromStdString(call.req.get_header_value("X-Token"));
    if (token.isEmpty())
        throw HttpError{401, QStringLiteral("Token não informado!")};
    std::lock_guard lock(m_mutex);
    if (!m_tokens.count(token))
        throw HttpError{401, QStringLiteral("Token inválido ou expirado!")};
}

int Platform::insertRow(const QString &table, QJsonObject row)
{
    Table &t = m_tables[table];
    const int id = t.nextId++;
    row.insert("id", QString::number(id));
    if (!row.contains("status"))
        row.insert("status", "ATIVO");
    t.rows[id] = row;
    return id;
}

Reply Platform::authenticate(Call &call)
{
    const QJsonObject in = jsonBody(call);
    if (call.mode == Mode::Refuse)
        throw PlatformError{kBadLogin};
    const bool known =
        in.value("email").isString() && in.value("senha").isString() &&
        in.value("dominio").isString() &&
        in.value("email").toString().compare(m_credentials.user, Qt::CaseInsensitive) == 0 &&
        in.value("senha").toString() == m_credentials.password &&
        (m_credentials.domain.isEmpty() || in.value("dominio").toString() == m_credentials.domain);
    if (!known)
        throw PlatformError{kBadLogin};

    const QString token = randomToken();
    std::lock_guard lock(m_mutex);
    m_tokens.insert(token);
    return jsonReply(
        QJsonObject{{"error", false}, {"message", "Autenticado com sucesso!"}, {"X-Token", token}});
}

Reply Platform::findRancher(Call &call)
{
    const QString digits = onlyDigits(text(jsonBody(call).value("cpf")));
    if (digits.isEmpty())
        throw PlatformError{"CPF não informado!"};
    std::lock_guard lock(m_mutex);
    for (const auto &[id, row] : m_tables["pecuarista"].rows)
        if (documentDigits(row) == digits)
            return jsonReply(QJsonArray{row});
    return jsonReply(false);
}

Reply Platform::findProperty(Call &call)
{
    const QString car = normalizedCar(text(jsonBody(call).value("car")));
    if (car.isEmpty())
        throw PlatformError{"CAR não informado!"};
    std::lock_guard lock(m_mutex);
    for (const auto &[id, row] : m_tables["propriedade"].rows)
        if (normalizedCar(text(row.value("car"))) == car)
            return jsonReply(QJsonArray{row});
    return jsonReply(false);
}

Reply Platform::listLinks(Call &call)
{
    QJsonArray links;
    std::lock_guard lock(m_mutex);
    for (const auto &[id, row] : m_tables["vinculo"].rows)
        if (row.value("propriedade").toString() == call.arg)
            links.append(row);
    return jsonReply(links);
}

Reply Platform::insertRancher(Call &call)
{
    const QJsonObject in = jsonBody(call);
    const QString digits = documentDigits(in);
    if (digits.isEmpty())
        throw PlatformError{"CPF/CNPJ do pecuarista não informado!"};
    std::lock_guard lock(m_mutex);
    for (const auto &[id, row] : m_tables["pecuarista"].rows)
        if (documentDigits(row) == digits)
            throw PlatformError{"Pecuarista já cadastrado!", QJsonArray{row}};
    const int id = insertRow("pecuarista", in);
    return jsonReply(QJsonObject{
        {"error", false}, {"message", "Pecuarista cadastrado com sucesso!"}, {"insert_id", id}});
}

Reply Platform::insertProperty(Call &call)
{
    const QJsonObject in = jsonBody(call);
    const QString car = normalizedCar(text(in.value("car")));
    if (car.isEmpty())
        throw PlatformError{"CAR da propriedade não informado!"};
    std::lock_guard lock(m_mutex);
    for (const auto &[id, row] : m_tables["propriedade"].rows)
        if (normalizedCar(text(row.value("car"))) == car)
            throw PlatformError{"Propriedade já cadastrada!", QJsonArray{row}};
    const int id = insertRow("propriedade", in);
    return jsonReply(QJsonObject{
        {"error", false}, {"message", "Propriedade cadastrada com sucesso!"}, {"insert_id", id}});
}

Reply Platform::insertLink(Call &call)
{
    QJsonObject in = jsonBody(call);
    const QString rancher = text(in.value("pecuarista"));
    const QString property = text(in.value("propriedade"));
    if (rancher.isEmpty() || property.isEmpty())
        throw PlatformError{"Pecuarista e propriedade do vínculo são obrigatórios!"};
    std::lock_guard lock(m_mutex);
    if (!m_tables["pecuarista"].rows.count(rancher.toInt()))
        throw PlatformError{"Pecuarista " + rancher + " não encontrado!"};
    if (!m_tables["propriedade"].rows.count(property.toInt()))
        throw PlatformError{"Propriedade " + property + " não encontrada!"};
    for (const auto &[id, row] : m_tables["vinculo"].rows)
        if (row.value("pecuarista").toString() == rancher &&
            row.value("propriedade").toString() == property)
            throw PlatformError{"Vínculo já cadastrado!", QJsonArray{row}};
    in.insert("pecuarista", rancher);
    in.insert("propriedade", property);
    const int id = insertRow("vinculo", in);
    return jsonReply(QJsonObject{
        {"error", false}, {"message", "Vínculo cadastrado com sucesso!"}, {"insert_id", id}});
}

Reply Platform::insertPlain(Call &call, const QString &table, const QString &message)
{
    const QJsonObject in = jsonBody(call);
    if (in.isEmpty())
        throw PlatformError{"Nenhum dado informado!"};
    std::lock_guard lock(m_mutex);
    const int id = insertRow(table, in);
    return jsonReply(QJsonObject{{"error", false}, {"message", message}, {"insert_id", id}});
}

Reply Platform::update(Call &call, const QString &table, const QString &fileKind)
{
    const QJsonObject in = jsonBody(call);
    const QString id = text(in.value("id"));
    if (id.isEmpty())
        throw PlatformError{"Campo id não informado!"};
    std::lock_guard lock(m_mutex);
    auto &rows = m_tables[table].rows;
    const auto it = rows.find(id.toInt());
    if (it == rows.end() || (!fileKind.isEmpty() && it->second.value("tipo") != fileKind))
        throw PlatformError{"Registro " + id + " não encontrado!"};
    for (auto member = in.begin(); member != in.end(); ++member)
        if (member.key() != "id")
            it->second.insert(member.key(), member.value());
    return jsonReply(QJsonObject{{"error", false}, {"message", "Registro alterado com sucesso!"}});
}

Reply Platform::upload(Call &call, const QString &kind)
{
    if (!call.multipart)
        throw HttpError{415, QStringLiteral("Content-Type multipart/form-data esperado")};
    QJsonObject row;
    const Part *file = nullptr;
    for (const Part &p : call.parts) {
        if (p.name == "file") {
            if (!file)
                file = &p;
        } else {
            row.insert(p.name, QString::fromUtf8(p.content));
        }
    }
    if (!file || file->filename.isEmpty())
        throw PlatformError{"Arquivo não enviado!"};
    row.insert("tipo", kind);
    row.insert("nome_arquivo", file->filename);
    row.insert("tamanho", file->content.size());
    row.insert("sha256", sha256Hex(file->content));

    std::lock_guard lock(m_mutex);
    Table &files = m_tables["arquivo"];
    for (const auto &[id, stored] : files.rows) {
        QJsonObject same = stored;
        for (const char *added : {"id", "url", "status"})
            same.remove(QLatin1String(added));
        if (same == row)
            return jsonReply(QJsonObject{
                {"error", false},
                {"message", "Arquivo já cadastrado!"},
                {"dados", QJsonObject{{"insert_id", id}, {"url", stored.value("url")}}}});
    }
    const QString url = m_baseUrl + "/arquivos/" + QString::number(files.nextId);
    row.insert("url", url);
    const int id = insertRow("arquivo", row);
    m_blobs[id] = {file->content, file->filename, file->contentType};
    return jsonReply(QJsonObject{{"error", false},
                                 {"message", "Arquivo enviado com sucesso!"},
                                 {"insert_id", id},
                                 {"url", url}});
}

Reply Platform::requestMonitoring(Call &call)
{
    const QJsonObject in = jsonBody(call);
    for (const char *name :
         {"pecuarista", "propriedade", "unidade_origem", "prioridade", "observacoes"}) {
        const QJsonValue v = in.value(QLatin1String(name));
        if (!v.isString() || (v.toString().isEmpty() && QLatin1String(name) != "observacoes"))
            throw PlatformError{QString("Campo %1 não informado!").arg(name)};
    }
    const QString priority = in.value("prioridade").toString();
    if (priority != "0" && priority != "1")
        throw PlatformError{"Prioridade inválida: " + priority};

    std::lock_guard lock(m_mutex);
    // Steered by the CAR when the property is known here, else by the id the client sent.
    QString key = in.value("propriedade").toString();
    const auto &properties = m_tables["propriedade"].rows;
    if (const auto it = properties.find(key.toInt()); it != properties.end())
        if (const QString car = text(it->second.value("car")); !car.isEmpty())
            key = car;
    const Outcome &outcome = outcomeFor(key);
    if (outcome.refuse)
        throw PlatformError{kRefusedRequest};

    Request r;
    r.id = m_nextRequestId++;
    r.sent = in;
    r.created = QDateTime::currentDateTime();
    r.outcome = &outcome;
    m_requests[r.id] = r;

    QJsonObject answer{{"error", false},
                       {"message", "Solicitação registrada com sucesso!"},
                       {"insert_id", r.id},
                       {"status", "ATIVO"}};
    if (!outcome.omitState) {
        answer.insert("status_solicitacao", "0");
        answer.insert("data_solicitacao", stamp(r.created));
        answer.insert("data_conclusao", QJsonValue::Null);
    }
    return jsonReply(answer);
}

QJsonObject Platform::requestJson(const Request &r) const
{
    QJsonObject o = r.sent;
    o.insert("id", QString::number(r.id));
    o.insert("status", "ATIVO");
    o.insert("status_solicitacao", QString::number(r.state));
    o.insert("parecer", r.state >= 2 && r.outcome->parecer
                            ? QJsonValue(QString::fromUtf8(r.outcome->parecer))
                            : QJsonValue(QJsonValue::Null));
    o.insert("data_solicitacao", stamp(r.created));
    o.insert("data_conclusao",
             r.concluded.isValid() ? QJsonValue(stamp(r.concluded)) : QJsonValue(QJsonValue::Null));
    return o;
}

QJsonObject Platform::monitoringJson(const Request &r) const
{
    const Outcome &o = *r.outcome;
    const QString situacao = QString::fromUtf8(o.situacao);
    const Verdict verdict = verdictFor(situacao);
    auto date = [&o](const QDateTime &t) {
        return o.dayFirstDates ? t.toString(QStringLiteral("dd/MM/yyyy")) : stamp(t);
    };
    QString pdf = m_baseUrl + "/relatorios/" + QString::number(r.monitoringId) + ".pdf";
    if (o.backslashedPdf)
        pdf.replace("/", "\\/");
    const QByteArray chain = QByteArray::number(r.id) + "|" + QByteArray::number(r.monitoringId) +
                             "|" + situacao.toUtf8() + "|" + stamp(r.concluded).toUtf8();

    return QJsonObject{
        {"id", r.monitoringId},
        {"solicitacao", QString::number(r.id)},
        {"situacao", situacao},
        {"biomas", "Amazônia"},
        {"latitude", "05°47'12.3\" S"},
        {"longitude", "50°32'10.1\" O"},
        {"coordenadas_alteradas", 0},
        {"tipo_monitoramento", "Monitoramento socioambiental"},
        {"data_monitoramento", date(r.concluded)},
        {"analista", "Equipe de Análise SMGEO"},
        {"anotacoes", verdict.anotacoes},
        {"status", "Concluído"},
        {"latitudeDecimal", -5.78675},
        {"longitudeDecimal", -50.536139},
        {"id_smba", "SMBA-" + QString::number(r.monitoringId)},
        {"nao_teve_comercializacao", 0},
        {"data_cadastro_partida", date(r.created)},
        {"user_alteracao_partida", "analista.smgeo"},
        {"blockChainHash", "0x" + sha256Hex(chain)},
        {"analise_cartografica_complemento",
         "Imagens Sentinel-2 e PRODES até " + r.concluded.toString("MM/yyyy") + "."},
        {"analise_cartografica_parecer", verdict.cartografica},
        {"PDF", pdf},
        {"parecer", QString::fromUtf8(o.parecer ? o.parecer : "")},
    };
}

Reply Platform::consultRequest(Call &call)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_requests.find(call.arg.toInt());
    if (it == m_requests.end())
        return jsonReply(QJsonArray{});
    // Each consultation moves an open request one step: 0 -> 1 -> answered.
    Request &r = it->second;
    if (r.state == 0) {
        r.state = 1;
    } else if (r.state == 1) {
        r.state = QByteArray(r.outcome->finalState).toInt();
        r.concluded = QDateTime::currentDateTime();
        if (r.state == 2)
            r.monitoringId = m_nextMonitoringId++;
    }
    return jsonReply(QJsonArray{requestJson(r)});
}

Reply Platform::monitoring(Call &call)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_requests.find(call.arg.toInt());
    if (it == m_requests.end() || it->second.state != 2)
        return jsonReply(QJsonArray{});
    return jsonReply(QJsonArray{monitoringJson(it->second)});
}

Reply Platform::download(Call &call)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_blobs.find(call.arg.toInt());
    if (it == m_blobs.end())
        throw HttpError{404, QStringLiteral("Arquivo não encontrado!")};
    Reply reply;
    reply.body = it->second.content;
    reply.contentType = it->second.contentType.isEmpty() ? std::string("application/octet-stream")
                                                         : it->second.contentType.toStdString();
    reply.json = false;
    return reply;
}

Reply Platform::report(Call &call)
{
    std::lock_guard lock(m_mutex);
    for (const auto &[id, r] : m_requests) {
        if (r.monitoringId != call.arg.toInt() || r.state != 2)
            continue;
        const Verdict verdict = verdictFor(QString::fromUtf8(r.outcome->situacao));
        Reply reply;
        reply.body = minimalPdf({
            "SMGEO - Resultado do monitoramento socioambiental",
            "Monitoramento " + QString::number(r.monitoringId) + " - solicitacao " +
                QString::number(r.id),
            "Propriedade " + r.sent.value("propriedade").toString() + " - pecuarista " +
                r.sent.value("pecuarista").toString(),
            QString("Situação: %1 %2")
                .arg(QString::fromUtf8(r.outcome->situacao), QString::fromUtf8(verdict.words)),
            "Concluído em " + stamp(r.concluded),
            QString::fromUtf8(r.outcome->parecer ? r.outcome->parecer : ""),
        });
        reply.contentType = "application/pdf";
        reply.json = false;
        return reply;
    }
    throw HttpError{404, QStringLiteral("Relatório não encontrado!")};
}

Reply Platform::control(Call &call)
{
    if (call.req.method == "POST") {
        Switches next = switches();
        QJsonObject in;
        const QString refused = fakeserver::applyControl(call.body, next, modeFromName, &in);
        if (!refused.isEmpty())
            throw HttpError{400, refused};
        // Every change says anew where it acts, so a narrowed switch never outlives its test.
        next.path = in.value("path").toString();
        std::lock_guard lock(m_mutex);
        m_switches = next;
    }
    QJsonObject now = fakeserver::describe(switches(), modeName);
    now.insert("path", switches().path);
    return jsonReply(now);
}

// Open requests that a client's database already holds (made by an earlier run of this
// server, or by the real platform) become known here, so they can be consulted. A request
// this server knows keeps its own state; new ids of requests continue above the highest one.
Reply Platform::seedRequests(Call &call)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(call.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw HttpError{400, QStringLiteral("JSON inválido: uma lista de solicitações esperada")};

    std::vector<Request> seeds;
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject in = v.toObject();
        Request r;
        bool ok = false;
        r.id = text(in.value("id")).toInt(&ok);
        if (!ok || r.id <= 0)
            throw HttpError{400, "Id de solicitação inválido: " + text(in.value("id"))};
        const QString state = text(in.value("status_solicitacao"));
        if (state != "0" && state != "1")
            throw HttpError{400, QString("Solicitação %1: só solicitações em aberto (0) ou em "
                                         "análise (1) são aceitas, não \"%2\"")
                                     .arg(r.id)
                                     .arg(state)};
        r.state = state.toInt();
        r.created = QDateTime::fromString(text(in.value("data_solicitacao")),
                                          QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!r.created.isValid())
            r.created = QDateTime::currentDateTime();
        for (const char *name : {"pecuarista", "propriedade", "unidade_origem"})
            r.sent.insert(QLatin1String(name), text(in.value(QLatin1String(name))));
        r.sent.insert("prioridade", "0");
        r.sent.insert("observacoes", "");
        // Steered as a new request is: by the CAR when given, else by the property's id.
        const QString car = text(in.value("car"));
        r.outcome = &outcomeFor(car.isEmpty() ? r.sent.value("propriedade").toString() : car);
        seeds.push_back(r);
    }

    std::lock_guard lock(m_mutex);
    int added = 0;
    for (const Request &r : seeds) {
        m_nextRequestId = std::max(m_nextRequestId, r.id + 1);
        if (m_requests.emplace(r.id, r).second)
            ++added;
    }
    return jsonReply(QJsonObject{{"added", added}, {"kept", int(seeds.size()) - added}});
}

Reply Platform::requestLog(Call &call)
{
    if (call.req.method == "DELETE")
        return jsonReply(QJsonObject{{"cleared", m_log.clear()}});
    return jsonReply(m_log.entries());
}

Reply Platform::notFound(Call &call)
{
    throw HttpError{404, QString("Recurso não encontrado: %1 %2")
                             .arg(QString::fromStdString(call.req.method),
                                  QString::fromStdString(call.req.path))};
}

} // namespace fakesmgeo
