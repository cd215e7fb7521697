#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// A SOAP 1.1 client for RPC-style services with SOAP encoding, on top of net::exchange.
namespace soap {

// One parameter of a call, sent as an element of the operation with its xsi:type.
struct Param
{
    QString name;
    QString xsdType; // "string", "int", ...
    QString value;

    static Param text(const QString &name, const QString &value)
    {
        return {name, QStringLiteral("string"), value};
    }
    static Param integer(const QString &name, int value)
    {
        return {name, QStringLiteral("int"), QString::number(value)};
    }
};

// A decoded value of an answer: a simple text, or a compound (a structure or an array)
// whose members or items are its children in document order. References (href="#id") are
// already resolved, so an inline and a multi-reference answer decode alike. Which of text,
// structure or array a value is, is the caller's knowledge: the answer's xsi:type may be
// missing.
struct Value
{
    QString name; // local name of the element that held it
    QString text;
    bool isNull = false; // xsi:nil
    QList<Value> children;

    bool isCompound() const { return !children.isEmpty(); }
    // The first member with this local name, or null.
    const Value *member(const QString &memberName) const;
    // The text of that member; empty when it is missing or nil.
    QString memberText(const QString &memberName) const;
};

// A call of one operation of one service. Every failure (no connection, time-out, a
// certificate that is not trusted, an HTTP error, a SOAP fault, an answer that is not a SOAP
// envelope) throws ::Error with its cause; a half-read answer is never returned.
class RpcClient
{
public:
    // `soapActionPrefix` is followed by the operation's name in the SOAPAction header.
    RpcClient(QUrl endpoint, QString operationNamespace, QString soapActionPrefix);

    // The return value of `operation` (the first child of its response element); a null
    // value when the response holds none.
    Value call(const QString &operation, const QList<Param> &params) const;

    // What goes over the wire, and how an answer is read; public for the tests.
    QByteArray envelope(const QString &operation, const QList<Param> &params) const;
    static Value readResponse(const QByteArray &xml);

private:
    QUrl m_endpoint;
    QString m_namespace;
    QString m_actionPrefix;
};

} // namespace soap
