/*
 * Turns the rows of a property query into a GeoJSON file. collect reads the rows and splits them
 * into properties with a usable point and properties left out with a reason; write then saves the
 * first group as the text that geoJson builds. Nothing is kept between calls: the list of Property
 * is all that passes from one step to the next. The helpers at the top each give one finished JSON
 * value as bytes, so geoJson only has to join them.
 */
#include "register/geolocationexport.h"

#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "register/coordinates.h"

#include <QDir>
#include <QSaveFile>
#include <cmath>

namespace geolocationexport {
namespace {

QByteArray jsonString(const QString &text)
{
    QByteArray out = "\"";
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Bytes of accented letters are 0x80 and above. As a signed char they would be
            // negative and count as control characters, so the cast keeps them as they are.
            if (static_cast<unsigned char>(c) < 0x20)
                out += "\\u00" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    return out + '"';
}

QByteArray jsonText(const QString &text)
{
    return text.isEmpty() ? QByteArrayLiteral("null") : jsonString(text);
}

// RFC 7946 asks for no more precision than is meaningful: six decimals are about 10 cm.
QByteArray degrees(double value)
{
    // The 'f' format rules out an exponent, and QByteArray::number writes a point whatever the
    // locale: -56.095 gives -56.095000.
    return QByteArray::number(value, 'f', 6);
}

QByteArray key(const QVariant &value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok && std::floor(d) == d)
        return QByteArray::number(qint64(d));
    return jsonText(value.toString());
}

// Meant for a pair that position() has already refused, since the last return takes that for
// granted. parse checks no range, so a latitude of 95 is readable and ends up as outside Brazil.
QString why(const QString &lat, const QString &lon)
{
    if (lat.isEmpty() && lon.isEmpty())
        return QStringLiteral("sem coordenadas");
    if (lat.isEmpty())
        return QStringLiteral("sem latitude");
    if (lon.isEmpty())
        return QStringLiteral("sem longitude");
    if (!geocoordinates::parse(lat, geocoordinates::Axis::Latitude) ||
        !geocoordinates::parse(lon, geocoordinates::Axis::Longitude))
        return QStringLiteral("coordenadas ilegíveis");
    return QStringLiteral("coordenadas fora do Brasil");
}

} // namespace

Collected collect(Query *list)
{
    Collected out;
    if (!list || !list->isActive())
        return out;
    // loadedRowCount below counts just the rows already fetched, so the loop would miss the rest
    // without this.
    list->fetchAll();
    const auto column = [list](const char *name) {
        return list->fieldByName(QString::fromLatin1(name))->index();
    };
    const int cKey = column("ID_PROPRIEDADE_RURAL"), cName = column("Nome"),
              cCar = column("NUMERO_CAR"), cRancher = column("PECUARISTA"),
              cCity = column("Cidade"), cUf = column("UF"), cArea = column("AREA_PROPRIEDADE"),
              cEu = column("HABILITADO_UE"), cLat = column("LATITUDE"), cLon = column("LONGITUDE");
    for (int row = 0; row < list->loadedRowCount(); ++row) {
        const auto value = [&](int c) { return list->valueAt(row, c); };
        const auto text = [&](int c) { return value(c).toString().trimmed(); };
        const QString lat = text(cLat), lon = text(cLon);
        const std::optional<QPointF> at = geocoordinates::position(lat, lon);
        if (!at) {
            // One arg call with three texts replaces them in a single pass, so a "%3" inside a
            // property's name stays as it is.
            out.leftOut << QStringLiteral("%1 - %2 (%3)").arg(text(cKey), text(cName), why(lat, lon));
            continue;
        }
        Property p;
        p.key = value(cKey);
        p.name = text(cName);
        p.car = text(cCar);
        p.rancher = text(cRancher);
        p.municipality = text(cCity);
        p.uf = text(cUf);
        const QVariant area = value(cArea);
        // An unknown area leaves the QVariant invalid, which geoJson writes as null; converting it
        // here would turn it into 0.
        if (area.isValid() && !area.isNull())
            p.areaHectares = area.toDouble();
        p.europeanUnion = value(cEu).toInt() == 1;
        p.position = *at;
        out.exported << p;
    }
    return out;
}

QByteArray geoJson(const QList<Property> &properties)
{
    QByteArray out = "{\n\"type\": \"FeatureCollection\",\n\"features\": [";
    bool first = true;
    for (const Property &p : properties) {
        // The comma goes before each feature except the first, so none trails the last one and an
        // empty list still gives a valid empty array.
        out += first ? "\n" : ",\n";
        first = false;
        out += "{\"type\": \"Feature\", \"id\": " + key(p.key) +
               ", \"geometry\": {\"type\": \"Point\", \"coordinates\": [" + degrees(p.position.x()) +
               ", " + degrees(p.position.y()) + "]}, \"properties\": {";
        out += "\"car\": " + jsonText(p.car);
        out += ", \"nome\": " + jsonText(p.name);
        out += ", \"pecuarista\": " + jsonText(p.rancher);
        out += ", \"municipio\": " + jsonText(p.municipality);
        out += ", \"uf\": " + jsonText(p.uf);
        out += ", \"area_ha\": " + (p.areaHectares.isValid()
                                        ? QByteArray::number(p.areaHectares.toDouble(), 'f', 3)
                                        : QByteArrayLiteral("null"));
        out += ", \"habilitada_ue\": " + QByteArray(p.europeanUnion ? "true" : "false");
        out += "}}";
    }
    out += "\n]\n}\n";
    return out;
}

void write(const QString &path, const QList<Property> &properties)
{
    QSaveFile file(path);
    // The error text is read when the lambda is called, so it describes the step that has just
    // failed.
    const auto failed = [&] {
        return Error(QStringLiteral("Não foi possível gravar o arquivo %1:\n%2")
                         .arg(QDir::toNativeSeparators(path), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    const QByteArray text = geoJson(properties);
    if (file.write(text) != text.size())
        throw failed(); // dropped unwritten: the target stays as it was
    // Buffered data may reach the disk only now, so a full disk can show up here even after write
    // took every byte.
    if (!file.commit())
        throw failed();
}

} // namespace geolocationexport
