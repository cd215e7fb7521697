#pragma once

#include <QPointF>
#include <QString>
#include <optional>

// A farm's coordinates as people type them (stored as typed): decimal degrees with a point or
// a comma ("-15.601234", "-15,601234"), or degrees, minutes and seconds with the hemisphere
// ("15°36'04,5\" S", "56 05 43 O"). WGS 84, latitude south and longitude west negative.
namespace geocoordinates {

enum class Axis { Latitude, Longitude };

// An extent in degrees.
struct Box
{
    double south, north, west, east;
    bool contains(double lat, double lon, double margin = 0) const
    {
        return lat >= south - margin && lat <= north + margin && lon >= west - margin &&
               lon <= east + margin;
    }
};

const Box &brazil();
// The extent of a state (abbreviation, any case); nullptr when none.
const Box *stateBox(const QString &uf);
// How far a point may lie outside an extent and still count as inside: the extents are
// outlines at 1:1,000,000 and a farm's point is often its gate or house.
inline constexpr double kMargin = 0.05;

// The value of one typed coordinate in decimal degrees, not checked against any range;
// nullopt when the text is no coordinate of this axis (a hemisphere letter of the other axis
// too).
std::optional<double> parse(const QString &text, Axis axis);
// "-15,601234": how the messages show a value.
QString format(double degrees);

enum class Problem {
    None,
    Missing,       // one of the two is empty
    NotANumber,    // a text that is no coordinate
    OutOfRange,    // latitude beyond ±90 or longitude beyond ±180
    OutsideBrazil,
    OutsideState,  // in Brazil, but outside the property's state
};
// A usual typing mistake that, undone, puts the point where it belongs.
enum class Mistake {
    None,
    LatitudeSign,   // the minus sign of the latitude is missing
    LongitudeSign,  // the minus sign of the longitude is missing
    BothSigns,
    Swapped,        // latitude typed as longitude and the other way round
    DegreesMinutes, // degrees and minutes (and seconds) typed as one decimal number
};

struct Finding
{
    Problem problem = Problem::None;
    Mistake mistake = Mistake::None;
    // The point as the mistake undone gives it (valid when mistake is not None).
    double latitude = 0, longitude = 0;
    QString message; // empty when the problem is None
};

// The two fields of a property, in the property's state (`uf`, empty when unknown: then
// only Brazil counts). Both empty is no problem.
Finding check(const QString &latitude, const QString &longitude, const QString &uf);
// One field alone, while the other is still empty: is it a coordinate of its axis at all.
QString checkOne(const QString &text, Axis axis);

// The point of the two fields (x longitude, y latitude) when it lies in Brazil; nullopt
// otherwise.
std::optional<QPointF> position(const QString &latitude, const QString &longitude);

} // namespace geocoordinates
