#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QVariant>

class Query;

// The farms' positions as a GeoJSON file (RFC 7946): a FeatureCollection of Point features in
// WGS 84, longitude first, six decimals, each with the property's CAR, name, rancher,
// municipality, state, area in hectares and whether it is cleared for the European Union.
namespace geolocationexport {

struct Property
{
    QVariant key; // ID_PROPRIEDADE_RURAL
    QString name;
    QString car;
    QString rancher;
    QString municipality;
    QString uf;
    QVariant areaHectares; // null when unknown
    bool europeanUnion = false;
    QPointF position; // x longitude, y latitude
};

struct Collected
{
    QList<Property> exported;
    // The properties left out, each as "key - name (why)".
    QStringList leftOut;
};

// Every row of the property list (all of them read, the current row kept): the ones whose
// coordinates give a point in Brazil, and the others named with the reason.
Collected collect(Query *propertyList);

// The GeoJSON text, UTF-8.
QByteArray geoJson(const QList<Property> &properties);

// Writes the file through a temporary one: the target is replaced only by a complete file.
// Throws Error with the user's text when it cannot be written.
void write(const QString &path, const QList<Property> &properties);

} // namespace geolocationexport
