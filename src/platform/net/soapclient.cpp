#include "platform/net/soapclient.h"

#include "platform/error.h"
#include "platform/net/httpexchange.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace soap {

namespace {

const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kXsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Deeper than any answer of an RPC service; a bound keeps a hostile answer from exhausting
// the stack.
constexpr int kMaxDepth = 64;

struct Node
{
    QString ns;
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    std::vector<std::unique_ptr<Node>> children;

    const Node *firstChild() const { return children.empty() ? nullptr : children.front().get(); }
    const Node *child(const QString &localName) const
    {
        for (const auto &c : children)
            if (c->name == localName)
                return c.get();
        return nullptr;
    }
};

// An answer that cannot be read.
class Malformed : public Error
{
public:
    using Error::Error;
};

[[noreturn]] void malformed(const QString &detail)
{
    throw Malformed(QStringLiteral("Resposta inválida do serviço: %1").arg(detail));
}

std::unique_ptr<Node> parseDocument(const QByteArray &xml)
{
    if (xml.trimmed().isEmpty())
        malformed(QStringLiteral("resposta vazia"));
    QXmlStreamReader reader(xml);
    std::unique_ptr<Node> root;
    std::vector<Node *> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // SOAP messages carry no document type; refusing it also refuses entity tricks.
            malformed(QStringLiteral("declaração de tipo de documento não é permitida"));
        case QXmlStreamReader::StartElement: {
            if (int(open.size()) >= kMaxDepth)
                malformed(QStringLiteral("elementos aninhados demais"));
            auto node = std::make_unique<Node>();
            node->ns = reader.namespaceUri().toString();
            node->name = reader.name().toString();
            node->attributes = reader.attributes();
            Node *raw = node.get();
            if (open.empty())
                root = std::move(node);
            else
                open.back()->children.push_back(std::move(node));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        malformed(QStringLiteral("XML mal formado (linha %1, coluna %2: %3)")
                      .arg(reader.lineNumber())
                      .arg(reader.columnNumber())
                      .arg(reader.errorString()));
    if (!root)
        malformed(QStringLiteral("resposta vazia"));
    return root;
}

bool isNil(const Node &node)
{
    const QStringView nil = node.attributes.value(kXsiNs, QStringLiteral("nil"));
    return nil == QLatin1String("true") || nil == QLatin1String("1");
}

// Counts the elements too.
qsizetype collectIds(const Node &node, QHash<QString, const Node *> &ids)
{
    const QStringView id = node.attributes.value(QString(), QStringLiteral("id"));
    if (!id.isEmpty())
        ids.insert(id.toString(), &node);
    qsizetype elements = 1;
    for (const auto &c : node.children)
        elements += collectIds(*c, ids);
    return elements;
}

// A value may be referred to from several places, so decoding may repeat elements; this many
// values per element of the answer is far beyond any real one. Without a bound, elements that
// each refer twice to the next one double at every level.
constexpr qsizetype kValuesPerElement = 16;

class Decoder
{
public:
    explicit Decoder(const Node &body) : m_budget(collectIds(body, m_ids) * kValuesPerElement) {}

    Value decode(const Node &node, int depth = 0)
    {
        if (depth > kMaxDepth)
            malformed(QStringLiteral("referências aninhadas demais"));
        if (--m_budget < 0)
            malformed(QStringLiteral("referências repetidas demais"));
        Value v;
        v.name = node.name;
        const Node *target = &node;
        const QStringView href = node.attributes.value(QString(), QStringLiteral("href"));
        if (!href.isEmpty()) {
            if (!href.startsWith(u'#'))
                malformed(QStringLiteral("referência externa %1 não é suportada").arg(href));
            const QString id = href.mid(1).toString();
            target = m_ids.value(id);
            if (!target)
                malformed(QStringLiteral("referência %1 sem elemento correspondente").arg(href));
            if (m_resolving.contains(id))
                malformed(QStringLiteral("referência circular %1").arg(href));
            m_resolving.insert(id);
            Value resolved = decode(*target, depth + 1);
            m_resolving.remove(id);
            resolved.name = node.name;
            return resolved;
        }
        if (isNil(*target)) {
            v.isNull = true;
            return v;
        }
        if (target->children.empty()) {
            v.text = target->text;
            return v;
        }
        for (const auto &c : target->children)
            v.children.append(decode(*c, depth + 1));
        return v;
    }

private:
    QHash<QString, const Node *> m_ids;
    QSet<QString> m_resolving;
    qsizetype m_budget;
};

// Characters XML 1.0 cannot carry at all; typed text never needs them.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if ((u >= 0x20 && u <= 0xD7FF && !c.isSurrogate()) || u == 0x9 || u == 0xA ||
                   u == 0xD || (u >= 0xE000 && u <= 0xFFFD)) {
            out += c;
        }
    }
    return out;
}

QString faultText(const Node &fault)
{
    const Node *code = fault.child(QStringLiteral("faultcode"));
    const Node *string = fault.child(QStringLiteral("faultstring"));
    QString text = string ? string->text.trimmed() : QString();
    if (text.isEmpty())
        text = QStringLiteral("(sem descrição)");
    const QString codeText = code ? code->text.trimmed() : QString();
    return codeText.isEmpty() ? text : QStringLiteral("%1 [%2]").arg(text, codeText);
}

Error faultError(const Node &fault)
{
    return Error(QStringLiteral("O serviço respondeu com uma falha: %1").arg(faultText(fault)));
}

// The Fault element of an answer, when it is a SOAP fault; throws on an answer that is not a
// SOAP envelope at all.
const Node *bodyOf(const Node &root)
{
    if (root.name != QLatin1String("Envelope") || root.ns != kEnvelopeNs)
        malformed(QStringLiteral("não é um envelope SOAP 1.1 (elemento raiz %1)").arg(root.name));
    const Node *body = nullptr;
    for (const auto &c : root.children)
        if (c->ns == kEnvelopeNs && c->name == QLatin1String("Body"))
            body = c.get();
    if (!body)
        malformed(QStringLiteral("envelope sem Body"));
    return body;
}

const Node *faultOf(const Node &body)
{
    const Node *first = body.firstChild();
    return first && first->ns == kEnvelopeNs && first->name == QLatin1String("Fault") ? first
                                                                                      : nullptr;
}

} // namespace

const Value *Value::member(const QString &memberName) const
{
    for (const Value &c : children)
        if (c.name == memberName)
            return &c;
    return nullptr;
}

QString Value::memberText(const QString &memberName) const
{
    const Value *m = member(memberName);
    return m ? m->text : QString();
}

RpcClient::RpcClient(QUrl endpoint, QString operationNamespace, QString soapActionPrefix)
    : m_endpoint(std::move(endpoint)), m_namespace(std::move(operationNamespace)),
      m_actionPrefix(std::move(soapActionPrefix))
{
}

QByteArray RpcClient::envelope(const QString &operation, const QList<Param> &params) const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(kEnvelopeNs, QStringLiteral("SOAP-ENV"));
    w.writeNamespace(kXsdNs, QStringLiteral("xsd"));
    w.writeNamespace(kXsiNs, QStringLiteral("xsi"));
    w.writeNamespace(kEncodingNs, QStringLiteral("SOAP-ENC"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    w.writeAttribute(kEnvelopeNs, QStringLiteral("encodingStyle"), kEncodingNs);
    w.writeNamespace(m_namespace, QStringLiteral("NS1"));
    w.writeStartElement(m_namespace, operation);
    for (const Param &p : params) {
        w.writeStartElement(p.name);
        w.writeAttribute(kXsiNs, QStringLiteral("type"), QStringLiteral("xsd:") + p.xsdType);
        w.writeCharacters(xmlSafe(p.value));
        w.writeEndElement();
    }
    w.writeEndDocument();
    return out;
}

Value RpcClient::readResponse(const QByteArray &xml)
{
    const std::unique_ptr<Node> root = parseDocument(xml);
    const Node *body = bodyOf(*root);
    if (const Node *fault = faultOf(*body))
        throw faultError(*fault);
    const Node *response = body->firstChild();
    if (!response)
        malformed(QStringLiteral("Body sem resposta"));
    const Node *result = response->firstChild();
    if (!result) {
        Value none;
        none.isNull = true;
        return none;
    }
    return Decoder(*body).decode(*result);
}

Value RpcClient::call(const QString &operation, const QList<Param> &params) const
{
    net::HttpRequest request;
    request.method = "POST";
    request.url = m_endpoint;
    request.headers = {
        {"Content-Type", "text/xml; charset=utf-8"},
        {"SOAPAction", '"' + (m_actionPrefix + operation).toUtf8() + '"'},
    };
    request.body = envelope(operation, params);
    const net::HttpResponse response = net::exchange(request);
    if (!response.ok) {
        // A fault comes with an error status (500); its own words say more than the status.
        if (response.status != 0 && !response.body.isEmpty()) {
            try {
                const std::unique_ptr<Node> root = parseDocument(response.body);
                if (const Node *fault = faultOf(*bodyOf(*root)))
                    throw faultError(*fault);
            } catch (const Malformed &) {
                // Not a SOAP envelope: the status tells it.
            }
        }
        throw Error(response.error);
    }
    return readResponse(response.body);
}

} // namespace soap
