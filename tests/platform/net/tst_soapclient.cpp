/*
 * Feeds hand-written SOAP answers to the response decoder and compares the result with fixed
 * texts, then has a client write one call and reads that XML back. The two data-driven tests share
 * the envelope() helper: accepted answers are flattened by items() into comparable strings, and
 * refused ones must throw an Error whose message starts as the row says. No row needs a server,
 * because readResponse() takes the bytes directly. The expected messages are the Portuguese texts
 * a user would see, so rewording them in the client means changing the rows here.
 */
#include "platform/error.h"
#include "platform/net/soapclient.h"

#include <QTest>
#include <QXmlStreamReader>

// How the SOAP client writes a call and reads the answers that SOAP-encoded servers write.
namespace {

// The pieces join into one string, and each but the last ends in a space to keep the attributes
// apart. The last has none because a closing ">" or "/>" follows it directly.
const QByteArray kEnv = R"(xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
                        R"(xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/" )"
                        R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" )"
                        R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")";

// The body goes in as it stands, without escaping, so rows can pass whole elements or nothing. It
// may use the four prefixes of kEnv undeclared, but has to declare any other, such as NS1. Text
// must be UTF-8, as the XML declaration says.
QByteArray envelope(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope " + kEnv +
           "><SOAP-ENV:Body>" + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Items of an array of CepStruct as "cep/nome_munic" pairs, to compare decodings.
QStringList items(const soap::Value &array)
{
    QStringList out;
    // Three parts are joined for each item, so an empty bairro still leaves its slash:
    // "68390000/OURILÂNDIA DO NORTE/". An array without children gives an empty list.
    for (const soap::Value &item : array.children)
        out << item.memberText("cep") + u'/' + item.memberText("nome_munic") + u'/' +
                   item.memberText("bairro");
    return out;
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus "_data", so the names of
// each pair must stay matched.
class tst_SoapClient : public QObject
{
    Q_OBJECT

private slots:
    void readsAnswers_data();
    void readsAnswers();
    void refusesAnswers_data();
    void refusesAnswers();
    void writesCall();
};

void tst_SoapClient::readsAnswers_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("expected");

    // Shared by the next two rows: the typed inline form and the multi-reference form have to
    // decode to the same list. The first entry ends in a slash because its bairro is an empty
    // element in one row and absent in the other.
    const QStringList two{"68390000/OURILÂNDIA DO NORTE/", "01001000/SÃO PAULO/SÉ"};
    QTest::newRow("inline, typed")
        << envelope(R"(<NS1:ConsultaCepResponse xmlns:NS1="urn:U_VOZ-ISDMCep" )"
                    R"(xmlns:NS2="urn:ActionWebService">)"
                    R"(<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:CepStruct[2]">)"
                    R"(<item xsi:type="NS2:CepStruct"><cod_munic xsi:type="xsd:string">1505437)"
                    R"(</cod_munic><cep xsi:type="xsd:string">68390000</cep>)"
                    R"(<endereco xsi:type="xsd:string"></endereco><uf xsi:type="xsd:string">PA)"
                    R"(</uf><nome_munic xsi:type="xsd:string">OURILÂNDIA DO NORTE</nome_munic>)"
                    R"(<bairro xsi:type="xsd:string"/></item>)"
                    R"(<item><cep>01001000</cep><nome_munic>SÃO PAULO</nome_munic>)"
                    R"(<bairro>SÉ</bairro></item></return></NS1:ConsultaCepResponse>)")
        << two;
    // Other prefixes, no xsi:type, references to elements after the response, members in
    // another order, a reference given before its element and one after.
    QTest::newRow("multi-reference, untyped")
        << QByteArray(R"(<?xml version="1.0"?><soap:Envelope )"
                      R"(xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" )"
                      R"(xmlns:enc="http://schemas.xmlsoap.org/soap/encoding/"><soap:Body>)"
                      R"(<m:ConsultaCepResponse xmlns:m="urn:U_VOZ-ISDMCep"><Result href="#a"/>)"
                      R"(</m:ConsultaCepResponse>)"
                      R"(<t:CepStruct id="s2" xmlns:t="urn:ActionWebService"><bairro>SÉ</bairro>)"
                      R"(<nome_munic>SÃO PAULO</nome_munic><cep>01001000</cep></t:CepStruct>)"
                      R"(<enc:Array id="a" enc:arrayType="t:CepStruct[2]" )"
                      R"(xmlns:t="urn:ActionWebService"><Item href="#s1"/><Item href="#s2"/>)"
                      R"(</enc:Array><multiRef id="s1"><nome_munic href="#n1"/>)"
                      R"(<cep>68390000</cep></multiRef><multiRef id="n1">OURILÂNDIA DO NORTE)"
                      R"(</multiRef></soap:Body></soap:Envelope>)")
        << two;
    // Here, in the nil row and in the row without a return element, the service found nothing. The
    // three spellings must all decode to no items, and not to an error.
    QTest::newRow("empty array")
        << envelope(R"(<NS1:ConsultaCepResponse xmlns:NS1="urn:U_VOZ-ISDMCep">)"
                    R"(<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:CepStruct[0]" )"
                    R"(xmlns:NS2="urn:ActionWebService"/></NS1:ConsultaCepResponse>)")
        << QStringList();
    QTest::newRow("nil array") << envelope(
                                      R"(<NS1:ConsultaCepResponse xmlns:NS1="urn:U_VOZ-ISDMCep">)"
                                      R"(<return xsi:nil="true"/></NS1:ConsultaCepResponse>)")
                               << QStringList();
    QTest::newRow("no return element")
        << envelope(R"(<NS1:ConsultaCepResponse xmlns:NS1="urn:U_VOZ-ISDMCep"/>)") << QStringList();
    // "1" is the other XML Schema spelling of true, beside the "true" of the nil array. A nil
    // member reads as empty even when the element has content, so "ignorado" must not show up.
    QTest::newRow("nil member")
        << envelope(R"(<r:ConsultaCepResponse xmlns:r="urn:U_VOZ-ISDMCep"><return>)"
                    R"(<item><cep>79170000</cep><nome_munic>SIDROLÂNDIA</nome_munic>)"
                    R"(<bairro xsi:nil="1">ignorado</bairro></item></return>)"
                    R"(</r:ConsultaCepResponse>)")
        << QStringList{"79170000/SIDROLÂNDIA/"};
}

void tst_SoapClient::readsAnswers()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, expected);
    // No Error is expected here; one that escapes readResponse() fails the row.
    QCOMPARE(items(soap::RpcClient::readResponse(xml)), expected);
}

void tst_SoapClient::refusesAnswers_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");

    const QString invalid = QStringLiteral("Resposta inválida do serviço: ");
    // A fault is a proper answer, so its message lacks the "invalid" prefix. It gives the
    // faultstring first and then the faultcode in brackets.
    QTest::newRow("fault")
        << envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                    "<faultstring>Banco de CEP indisponível</faultstring></SOAP-ENV:Fault>")
        << QStringLiteral("O serviço respondeu com uma falha: Banco de CEP indisponível "
                          "[SOAP-ENV:Server]");
    // 180 bytes end inside the Envelope start tag: the text before the namespaces takes 57, the
    // first two declarations 59 each, which makes 175, and the cut falls in the word xmlns of the
    // third.
    QTest::newRow("cut short")
        << envelope("<r:ConsultaCepResponse xmlns:r=\"urn:U_VOZ-ISDMCep\"><return><item>").left(180)
        << invalid + "XML mal formado";
    // This page is well-formed XML, so it gets past the parser and is refused for its root
    // element, which the message names. The plain text of the next row already fails in the
    // parser.
    QTest::newRow("html") << QByteArray("<html><body>502 Bad Gateway</body></html>")
                          << invalid + "não é um envelope SOAP 1.1 (elemento raiz html)";
    QTest::newRow("not xml") << QByteArray("Service Unavailable") << invalid + "XML mal formado";
    // Empty input has a message of its own instead of being reported as malformed XML.
    QTest::newRow("empty") << QByteArray() << invalid + "resposta vazia";
    QTest::newRow("no body") << QByteArray("<SOAP-ENV:Envelope " + kEnv + "/>")
                             << invalid + "envelope sem Body";
    // Body is present but has no child element, which is told apart from an envelope without Body.
    QTest::newRow("empty body") << envelope("") << invalid + "Body sem resposta";
    QTest::newRow("dangling reference")
        << envelope(R"(<r:R xmlns:r="urn:U_VOZ-ISDMCep"><return href="#9"/></r:R>)")
        << invalid + "referência #9 sem elemento correspondente";
    // The path is return to #1, its item to #2, and x back to #1. The message names the id that is
    // met a second time while it is still being resolved.
    QTest::newRow("circular reference")
        << envelope(R"(<r:R xmlns:r="urn:U_VOZ-ISDMCep"><return href="#1"/></r:R>)"
                    R"(<a id="1"><item href="#2"/></a><b id="2"><x href="#1"/></b>)")
        << invalid + "referência circular #1";
    {
        // Each level refers twice to the next: 2^30 values from 90 elements, within the
        // nesting bound.
        QByteArray levels = R"(<r:R xmlns:r="urn:U_VOZ-ISDMCep"><return href="#0"/></r:R>)";
        // For i = 0 this adds an element with id 0 whose children a and b both refer to #1. No
        // reference leads back, so the check for circles cannot stop it; the number of resolved
        // values has to be bounded too.
        for (int i = 0; i < 30; ++i)
            levels += QString::fromLatin1("<m id=\"%1\"><a href=\"#%2\"/><b href=\"#%2\"/></m>")
                          .arg(i)
                          .arg(i + 1)
                          .toUtf8();
        levels += "<m id=\"30\">x</m>";
        QTest::newRow("references that multiply")
            << envelope(levels) << invalid + "referências repetidas demais";
    }
    // mid(38) drops the XML declaration that envelope() writes, which is 38 bytes long. A
    // declaration is allowed only at the very start of a document, and this one already has its
    // own before the DOCTYPE.
    QTest::newRow("document type")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"boom\">]>") +
               envelope("<r:R xmlns:r=\"urn:U_VOZ-ISDMCep\"><return>&e;</return></r:R>").mid(38)
        << invalid + "declaração de tipo de documento não é permitida";
}

void tst_SoapClient::refusesAnswers()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    try {
        soap::RpcClient::readResponse(xml);
        QFAIL("the answer must be refused");
    } catch (const Error &e) {
        // Only the start is compared, so the message may go on with details, for instance from the
        // parser.
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
}

void tst_SoapClient::writesCall()
{
    const soap::RpcClient client(QUrl("https://127.0.0.1:1/soap"), "urn:U_VOZ-ISDMCep",
                                 "urn:U_VOZ-ISDMCep#");
    // Only the text of the call is asked for. The first value mixes an accented letter, characters
    // that XML must escape and U+0001, which XML 1.0 cannot carry even escaped.
    const QByteArray xml = client.envelope(
        "ConsultaEndereco", {soap::Param::text("endereco", "RUA D'ÁGUA & <CIA>\x01"),
                             soap::Param::integer("limit", 0), soap::Param::text("uf", "")});

    QXmlStreamReader r(xml);
    QStringList seen;
    // readNextStartElement() goes down into the current element, so "continue" on Envelope, Body
    // and the method enters their children. readElementText() consumes a parameter up to its end
    // tag, which lets the next call find its sibling. After the last parameter the method's end
    // tag makes it return false and the loop ends.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("Envelope") || r.name() == QLatin1String("Body")) {
            if (r.name() == QLatin1String("Body"))
                QCOMPARE(r.attributes().value("http://schemas.xmlsoap.org/soap/envelope/",
                                              "encodingStyle"),
                         QLatin1String("http://schemas.xmlsoap.org/soap/encoding/"));
            continue;
        }
        if (r.name() == QLatin1String("ConsultaEndereco")) {
            QCOMPARE(r.namespaceUri(), QLatin1String("urn:U_VOZ-ISDMCep"));
            continue;
        }
        // The attribute is looked up by namespace, but its value is plain text to the reader, so
        // the prefix in "xsd:string" has to match literally.
        const QString type =
            r.attributes().value("http://www.w3.org/2001/XMLSchema-instance", "type").toString();
        const QString name = r.name().toString();
        seen << name + u'=' + type + u'=' + r.readElementText();
    }
    // Malformed XML also ends the loop, so the parser's own message is checked before the list.
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    // The order of the parameters counts. Zero and the empty text are still written as elements,
    // and the control character is gone while the escaped ones come back intact.
    QCOMPARE(seen, (QStringList{"endereco=xsd:string=RUA D'ÁGUA & <CIA>", "limit=xsd:int=0",
                                "uf=xsd:string="}));
    // Checked on the raw bytes, since the loop above skips the declaration.
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

QTEST_GUILESS_MAIN(tst_SoapClient)
#include "tst_soapclient.moc"
