#include "service.h"

#include "stream.h"
#include "switches.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <tuple>

#include <openssl/ssl.h>
#include <sys/socket.h>

namespace fakecep {
namespace {

const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kXsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kServiceNs = QStringLiteral("urn:U_VOZ-ISDMCep");
const QString kTypesNs = QStringLiteral("urn:ActionWebService");
const char *const kPath = "/WS/ConsultaCepWS.dll/soap/ISDMCep";

// A refusal told to the client as a SOAP fault.
struct Fault
{
    QString code; // "Client" or "Server"
    QString text;
};

const QStringList kMembers = {QStringLiteral("cod_munic"),  QStringLiteral("cep"),
                              QStringLiteral("endereco"),   QStringLiteral("uf"),
                              QStringLiteral("nome_munic"), QStringLiteral("bairro")};

QString member(const Address &a, const QString &name)
{
    if (name == QLatin1String("cod_munic"))
        return a.codigoMunicipio;
    if (name == QLatin1String("cep"))
        return a.cep;
    if (name == QLatin1String("endereco"))
        return a.endereco;
    if (name == QLatin1String("uf"))
        return a.uf;
    if (name == QLatin1String("nome_munic"))
        return a.municipio;
    return a.bairro;
}

// Upper case without accents, so that "SAO PAULO" finds "SÃO PAULO" as the real service does.
QString folded(const QString &text)
{
    QString out;
    for (QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toUpper().simplified();
}

QString md5Upper(const QString &text)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex())
        .toUpper();
}

// Starts the document down to the Body, with the envelope's and the encoding's prefixes.
void openBody(QXmlStreamWriter &w, const QString &envelopePrefix, const QString &encodingPrefix)
{
    w.writeStartDocument();
    w.writeNamespace(kEnvelopeNs, envelopePrefix);
    w.writeNamespace(kXsdNs, QStringLiteral("xsd"));
    w.writeNamespace(kXsiNs, QStringLiteral("xsi"));
    w.writeNamespace(kEncodingNs, encodingPrefix);
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    w.writeAttribute(kEnvelopeNs, QStringLiteral("encodingStyle"), kEncodingNs);
}

QByteArray faultXml(const Fault &fault)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    openBody(w, QStringLiteral("SOAP-ENV"), QStringLiteral("SOAP-ENC"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Fault"));
    w.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("SOAP-ENV:") + fault.code);
    w.writeTextElement(QStringLiteral("faultstring"), fault.text);
    w.writeEndDocument();
    return out;
}

// Everything inline, every value typed: the way the maker's service answers.
QByteArray inlineXml(const QString &operation, const QList<Address> &rows)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    openBody(w, QStringLiteral("SOAP-ENV"), QStringLiteral("SOAP-ENC"));
    w.writeNamespace(kServiceNs, QStringLiteral("NS1"));
    w.writeNamespace(kTypesNs, QStringLiteral("NS2"));
    w.writeStartElement(kServiceNs, operation + QStringLiteral("Response"));
    w.writeStartElement(QStringLiteral("return"));
    w.writeAttribute(kXsiNs, QStringLiteral("type"), QStringLiteral("SOAP-ENC:Array"));
    w.writeAttribute(kEncodingNs, QStringLiteral("arrayType"),
                     QStringLiteral("NS2:CepStruct[%1]").arg(rows.size()));
    for (const Address &a : rows) {
        w.writeStartElement(QStringLiteral("item"));
        w.writeAttribute(kXsiNs, QStringLiteral("type"), QStringLiteral("NS2:CepStruct"));
        for (const QString &name : kMembers) {
            w.writeStartElement(name);
            w.writeAttribute(kXsiNs, QStringLiteral("type"), QStringLiteral("xsd:string"));
            w.writeCharacters(member(a, name));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndDocument();
    return out;
}

// A well-formed answer whose return is a plain text instead of the list of postal codes.
QByteArray textXml(const QString &operation, const QString &text)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    openBody(w, QStringLiteral("SOAP-ENV"), QStringLiteral("SOAP-ENC"));
    w.writeNamespace(kServiceNs, QStringLiteral("NS1"));
    w.writeStartElement(kServiceNs, operation + QStringLiteral("Response"));
    w.writeStartElement(QStringLiteral("return"));
    w.writeAttribute(kXsiNs, QStringLiteral("type"), QStringLiteral("xsd:string"));
    w.writeCharacters(text);
    w.writeEndDocument();
    return out;
}

// The same data as another toolkit writes it: other prefixes, the array and each structure
// as multi-reference elements after the response, members in another order, no xsi:type on
// the members.
QByteArray multiRefXml(const QString &operation, const QList<Address> &rows)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    openBody(w, QStringLiteral("soap"), QStringLiteral("soapenc"));
    w.writeNamespace(kServiceNs, QStringLiteral("ns1"));
    w.writeStartElement(kServiceNs, operation + QStringLiteral("Response"));
    w.writeEmptyElement(QStringLiteral("Result"));
    w.writeAttribute(QStringLiteral("href"), QStringLiteral("#id0"));
    w.writeEndElement();

    w.writeNamespace(kTypesNs, QStringLiteral("types"));
    w.writeStartElement(kEncodingNs, QStringLiteral("Array"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("id0"));
    w.writeAttribute(kEncodingNs, QStringLiteral("arrayType"),
                     QStringLiteral("types:CepStruct[%1]").arg(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        w.writeEmptyElement(QStringLiteral("Item"));
        w.writeAttribute(QStringLiteral("href"), QStringLiteral("#id%1").arg(i + 1));
    }
    w.writeEndElement();
    for (int i = 0; i < rows.size(); ++i) {
        w.writeNamespace(kTypesNs, QStringLiteral("types"));
        w.writeStartElement(kTypesNs, QStringLiteral("CepStruct"));
        w.writeAttribute(QStringLiteral("id"), QStringLiteral("id%1").arg(i + 1));
        for (auto name = kMembers.crbegin(); name != kMembers.crend(); ++name)
            w.writeTextElement(*name, member(rows.at(i), *name));
        w.writeEndElement();
    }
    w.writeEndDocument();
    return out;
}

// Operation and parameters of a request; a request that is not one of ours is a fault.
struct Request
{
    QString operation;
    QJsonObject params;
};

Request readRequest(const QByteArray &body)
{
    QXmlStreamReader r(body);
    Request out;
    int depth = 0; // 1 Envelope, 2 Body, 3 operation, 4 parameter
    bool inBody = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::DTD)
            throw Fault{QStringLiteral("Client"), QStringLiteral("DTD não permitido")};
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QString ns = r.namespaceUri().toString();
        const QString name = r.name().toString();
        if (depth == 1 && (ns != kEnvelopeNs || name != QLatin1String("Envelope")))
            throw Fault{QStringLiteral("Client"), QStringLiteral("Envelope SOAP 1.1 esperado")};
        if (depth == 2)
            inBody = ns == kEnvelopeNs && name == QLatin1String("Body");
        if (depth == 3 && inBody && out.operation.isEmpty()) {
            if (ns != kServiceNs)
                throw Fault{QStringLiteral("Client"),
                            QStringLiteral("Namespace da operação desconhecido: ") + ns};
            out.operation = name;
        } else if (depth == 4 && inBody) {
            out.params.insert(name, r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
            --depth;
        }
    }
    if (r.hasError())
        throw Fault{QStringLiteral("Client"), QStringLiteral("XML inválido: ") + r.errorString()};
    if (out.operation.isEmpty())
        throw Fault{QStringLiteral("Client"), QStringLiteral("Nenhuma operação no Body")};
    return out;
}

QString text(const QJsonObject &params, const char *name)
{
    return params.value(QLatin1String(name)).toString();
}

} // namespace

namespace {

// MultiRef is no failure: the same data written as multi-reference elements.
const fakeserver::ModeName<Mode> kModes[] = {
    {Mode::Normal, "normal"}, {Mode::MultiRef, "multiref"}, {Mode::Fault, "fault"},
    {Mode::Garbage, "garbage"}, {Mode::Slow, "slow"},       {Mode::Drop, "drop"},
    {Mode::Error, "error"},    {Mode::Trickle, "trickle"}, {Mode::Huge, "huge"},
    {Mode::Text, "text"},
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

QList<Address> readAddresses(const QByteArray &tsv)
{
    QList<Address> out;
    int lineNumber = 0;
    for (const QByteArray &raw : tsv.split('\n')) {
        ++lineNumber;
        const QString line = QString::fromUtf8(raw).remove(u'\r');
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'\t');
        if (f.size() != 6 || f.at(0).size() != 8)
            throw std::runtime_error("data line " + std::to_string(lineNumber) +
                                     ": want CEP (8 digits) and five more tab-separated fields");
        out.append({f.at(0), f.at(1), f.at(2), f.at(3), f.at(4), f.at(5)});
    }
    return out;
}

bool Access::accepts(const QString &accessCode) const
{
    return std::any_of(identities.cbegin(), identities.cend(), [&](const QString &identity) {
        return md5Upper(prefix + identity + code + suffix) == accessCode;
    });
}

Service::Service(QList<Address> addresses, Access access, Switches switches, bool verbose)
    : m_addresses(std::move(addresses)), m_verbose(verbose), m_access(std::move(access)),
      m_switches(std::move(switches))
{
}

void Service::install(httplib::Server &server)
{
    server.Post(kPath,
                [this](const httplib::Request &req, httplib::Response &res) { soap(req, res); });
    server.Get("/__control",
               [this](const httplib::Request &req, httplib::Response &res) { control(req, res); });
    server.Post("/__control",
                [this](const httplib::Request &req, httplib::Response &res) { control(req, res); });
    server.Get("/__requests", [this](const httplib::Request &req, httplib::Response &res) {
        requestLog(req, res);
    });
    server.Delete("/__requests", [this](const httplib::Request &req, httplib::Response &res) {
        requestLog(req, res);
    });
}

Switches Service::switches()
{
    std::lock_guard lock(m_mutex);
    return m_switches;
}

bool Service::accepts(const QString &accessCode)
{
    std::lock_guard lock(m_mutex);
    return m_access.accepts(accessCode);
}

void Service::record(QJsonObject entry)
{
    if (m_verbose)
        std::fprintf(stderr, "fake-cep: %s\n",
                     QJsonDocument(entry).toJson(QJsonDocument::Compact).constData());
    m_log.add(std::move(entry));
}

QList<Address> Service::consultaCep(const Call &call) const
{
    const QString cep = text(call.params, "cep");
    QList<Address> out;
    for (const Address &a : m_addresses)
        if (a.cep == cep)
            out.append(a);
    return out;
}

QList<Address> Service::consultaEndereco(const Call &call) const
{
    bool ok = false;
    const int limit = text(call.params, "limit").toInt(&ok);
    if (!ok)
        throw Fault{QStringLiteral("Client"), QStringLiteral("limit deve ser um número inteiro")};
    const QString uf = folded(text(call.params, "uf"));
    const QString municipio = folded(text(call.params, "nome_munic"));
    const QString bairro = folded(text(call.params, "bairro"));
    const QString endereco = folded(text(call.params, "endereco"));
    QList<Address> out;
    for (const Address &a : m_addresses) {
        if ((uf.isEmpty() || folded(a.uf) == uf) && folded(a.municipio).contains(municipio) &&
            folded(a.bairro).contains(bairro) && folded(a.endereco).contains(endereco))
            out.append(a);
    }
    std::sort(out.begin(), out.end(), [](const Address &x, const Address &y) {
        return std::tie(x.uf, x.municipio, x.cep) < std::tie(y.uf, y.municipio, y.cep);
    });
    // A limit of zero or less is no limit.
    if (limit > 0 && out.size() > limit)
        out.resize(limit);
    return out;
}

void Service::soap(const httplib::Request &req, httplib::Response &res)
{
    const Switches sw = switches();
    QJsonObject entry{
        {"soapaction", QString::fromStdString(req.get_header_value("SOAPAction"))},
        {"content_type", QString::fromStdString(req.get_header_value("Content-Type"))}};
    auto reply = [&](int status, const QByteArray &body, const char *type) {
        res.status = status;
        if (sw.mode == Mode::Trickle)
            fakeserver::trickle(res, body, type, sw.delaySeconds);
        else if (sw.mode == Mode::Huge) // the envelope opens and never ends
            fakeserver::flood(res, body.left(body.size() / 2), type);
        else
            res.set_content(body.constData(), size_t(body.size()), type);
        entry.insert("status", status);
        record(entry);
    };

    Call call;
    try {
        if (!QString::fromStdString(req.get_header_value("Content-Type"))
                 .startsWith(QLatin1String("text/xml")))
            throw Fault{QStringLiteral("Client"), QStringLiteral("Content-Type text/xml esperado")};
        const Request request = readRequest(QByteArray::fromStdString(req.body));
        call.operation = request.operation;
        call.params = request.params;
        entry.insert("operation", call.operation);
        QJsonObject shown = call.params;
        if (shown.contains("pHashAut"))
            shown.insert("pHashAut", QStringLiteral("***"));
        entry.insert("params", shown);

        QString action = QString::fromStdString(req.get_header_value("SOAPAction"));
        if (action.size() >= 2 && action.startsWith(u'"') && action.endsWith(u'"'))
            action = action.mid(1, action.size() - 2);
        if (action != QStringLiteral("urn:U_VOZ-ISDMCep#") + call.operation)
            throw Fault{QStringLiteral("Client"),
                        QStringLiteral("SOAPAction não confere com a operação: ") + action};
        if (call.operation != QLatin1String("ConsultaCep") &&
            call.operation != QLatin1String("ConsultaEndereco"))
            throw Fault{QStringLiteral("Client"),
                        QStringLiteral("Operação desconhecida: ") + call.operation};
        const bool accepted = accepts(text(call.params, "pHashAut"));
        entry.insert("access", accepted ? QStringLiteral("accepted") : QStringLiteral("refused"));
        if (!accepted)
            throw Fault{QStringLiteral("Client"), QStringLiteral("Código de acesso inválido.")};

        switch (sw.mode) {
        case Mode::Slow:
            std::this_thread::sleep_for(std::chrono::duration<double>(sw.delaySeconds));
            break;
        case Mode::Drop:
            // Cut the connection under the server's feet: the client gets no answer at all.
            if (req.ssl)
                ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
            entry.insert("status", 0);
            record(entry);
            return;
        case Mode::Fault:
            throw Fault{QStringLiteral("Server"), sw.message};
        case Mode::Error:
            reply(503, "<html><body><h1>503 Service Unavailable</h1></body></html>", "text/html");
            return;
        case Mode::Text:
            reply(200, textXml(call.operation, sw.message), "text/xml; charset=utf-8");
            return;
        case Mode::Garbage: {
            // A proxy cut the answer short: the XML just stops.
            const QByteArray whole = inlineXml(call.operation, consultaCep(call));
            reply(200, whole.left(whole.size() / 2), "text/xml; charset=utf-8");
            return;
        }
        default:
            break;
        }
        const QList<Address> rows = call.operation == QLatin1String("ConsultaCep")
                                        ? consultaCep(call)
                                        : consultaEndereco(call);
        entry.insert("rows", int(rows.size()));
        reply(200,
              sw.mode == Mode::MultiRef ? multiRefXml(call.operation, rows)
                                        : inlineXml(call.operation, rows),
              "text/xml; charset=utf-8");
    } catch (const Fault &f) {
        entry.insert("fault", f.text);
        reply(500, faultXml(f), "text/xml; charset=utf-8");
    }
}

void Service::control(const httplib::Request &req, httplib::Response &res)
{
    if (req.method == "POST") {
        Switches next = switches();
        QJsonObject in;
        const QString refused =
            fakeserver::applyControl(QByteArray::fromStdString(req.body), next, modeFromName, &in);
        if (!refused.isEmpty()) {
            res.status = 400;
            res.set_content(refused.toStdString(), "text/plain; charset=utf-8");
            return;
        }
        std::lock_guard lock(m_mutex);
        m_switches = next;
        // The installations that may call; tests whose database names change set them here.
        if (in.contains("identities")) {
            m_access.identities.clear();
            for (const QJsonValue &v : in.value("identities").toArray())
                m_access.identities << v.toString();
        }
    }
    const QByteArray body =
        QJsonDocument(fakeserver::describe(switches(), modeName)).toJson(QJsonDocument::Compact);
    res.set_content(body.constData(), size_t(body.size()), "application/json; charset=utf-8");
}

void Service::requestLog(const httplib::Request &req, httplib::Response &res)
{
    if (req.method == "DELETE")
        m_log.clear();
    const QByteArray body = QJsonDocument(m_log.entries()).toJson(QJsonDocument::Compact);
    res.set_content(body.constData(), size_t(body.size()), "application/json; charset=utf-8");
}

} // namespace fakecep
