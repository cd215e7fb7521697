#include "register/coordinates.h"

#include "register/identifiers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace geocoordinates {
namespace {

// The states' extents, from the state outlines of the Digital Chart of the World (DCW-GMT
// 2.1.1, as Debian's gmt-dcw ships it), rounded outwards to 0.01°. Where that chart gives an
// island or a piece to the wrong state, the piece goes where it belongs (Fernando de Noronha to
// Pernambuco, the Marambaia sandbank to Rio de Janeiro) or is left out (a stray piece of
// Amazonas drawn in Santa Catarina).
struct StateExtent
{
    const char *uf;
    Box box; // south, north, west, east
};
const StateExtent kStates[] = {
    {"AC", {-11.15, -7.12, -73.99, -66.58}}, {"AL", {-10.50, -8.81, -38.24, -35.15}},
    {"AM", {-9.82, 2.25, -73.80, -56.09}},   {"AP", {-1.24, 4.45, -54.88, -49.86}},
    {"BA", {-18.35, -8.53, -46.62, -37.34}}, {"CE", {-7.86, -2.78, -41.43, -37.25}},
    {"DF", {-16.06, -15.50, -48.29, -47.30}}, {"ES", {-21.30, -17.89, -41.88, -28.84}},
    {"GO", {-19.50, -12.39, -53.26, -45.90}}, {"MA", {-10.27, -1.04, -48.76, -41.79}},
    {"MG", {-22.93, -14.23, -51.05, -39.85}}, {"MS", {-24.07, -17.16, -58.17, -50.92}},
    {"MT", {-18.05, -7.34, -61.64, -50.22}}, {"PA", {-9.85, 2.64, -58.90, -46.05}},
    {"PB", {-8.31, -6.02, -38.77, -34.79}},  {"PE", {-9.49, -3.81, -41.36, -32.38}},
    {"PI", {-10.93, -2.74, -46.00, -40.37}}, {"PR", {-26.72, -22.51, -54.62, -48.02}},
    {"RJ", {-23.37, -20.76, -44.89, -40.95}}, {"RN", {-6.99, -3.85, -38.61, -33.78}},
    {"RO", {-13.56, -7.96, -66.81, -59.77}}, {"RR", {-1.59, 5.27, -64.83, -58.89}},
    {"RS", {-33.75, -27.08, -57.62, -49.69}}, {"SC", {-29.36, -25.95, -53.76, -48.32}},
    {"SE", {-11.71, -9.51, -38.25, -36.39}}, {"SP", {-25.31, -19.77, -53.11, -44.16}},
    {"TO", {-13.47, -5.16, -50.75, -45.69}},
};
// From Monte Caburaí to the Chuí and from the Moa's source to the Martim Vaz islands.
const Box kBrazil{-33.76, 5.27, -73.99, -28.83};

bool inRange(double lat, double lon)
{
    return std::abs(lat) <= 90 && std::abs(lon) <= 180;
}

// The hemisphere letters of an axis: the first means positive, the rest negative. Portuguese
// writes L (leste) and O (oeste).
bool hemisphere(QChar c, Axis axis, bool &negative)
{
    if (axis == Axis::Latitude) {
        if (c == u'N' || c == u'S') {
            negative = c == u'S';
            return true;
        }
        return false;
    }
    if (c == u'E' || c == u'L' || c == u'W' || c == u'O') {
        negative = c == u'W' || c == u'O';
        return true;
    }
    return false;
}

// The degrees that "DDMM.m" or "DDMMSS.s" run together stand for; nullopt when the value
// reads as neither.
std::optional<double> runTogether(double value)
{
    const double a = std::abs(value);
    const double whole = std::floor(a);
    const double fraction = a - whole;
    const qint64 i = qint64(whole);
    double degrees = 0;
    if (i >= 10000) {
        const int minutes = int((i / 100) % 100);
        const double seconds = double(i % 100) + fraction;
        if (minutes >= 60 || seconds >= 60)
            return std::nullopt;
        degrees = double(i / 10000) + minutes / 60.0 + seconds / 3600.0;
    } else if (i >= 100) {
        const double minutes = double(i % 100) + fraction;
        if (minutes >= 60)
            return std::nullopt;
        degrees = double(i / 100) + minutes / 60.0;
    } else {
        return std::nullopt;
    }
    return value < 0 ? -degrees : degrees;
}

// The degrees that "DD.MM" or "DD.MMSS" (minutes and seconds typed as decimals) stand for.
std::optional<double> minutesAsDecimals(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^\\s*([+-]?)(\\d{1,3})[.,](\\d{2}|\\d{4})\\s*$"));
    const QRegularExpressionMatch m = decimal.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString digits = m.captured(3);
    const int minutes = digits.left(2).toInt();
    const int seconds = digits.size() == 4 ? digits.mid(2).toInt() : 0;
    if (minutes >= 60 || seconds >= 60)
        return std::nullopt;
    const double degrees = m.captured(2).toInt() + minutes / 60.0 + seconds / 3600.0;
    return m.captured(1) == u'-' ? -degrees : degrees;
}

// What a reading of the typed values that undoes a mistake gives, when it differs.
std::optional<double> degreesMinutesReading(const QString &text, double value)
{
    if (auto together = runTogether(value))
        return together;
    return minutesAsDecimals(text);
}

QString placeName(const QString &uf)
{
    const identifiers::State *s = identifiers::stateByUf(uf);
    return s ? QStringLiteral("%1 (%2)").arg(QString::fromUtf8(s->name), QLatin1String(s->uf))
             : QStringLiteral("o Brasil");
}

QString axisName(Axis axis)
{
    return axis == Axis::Latitude ? QStringLiteral("latitude") : QStringLiteral("longitude");
}

const QString kForms = QStringLiteral(
    "Informe em graus decimais (ex.: -15,601234) ou em graus, minutos e segundos com o "
    "hemisfério (ex.: 15°36'04\" S).");

} // namespace

const Box &brazil()
{
    return kBrazil;
}

const Box *stateBox(const QString &uf)
{
    const QString key = uf.trimmed().toUpper();
    for (const StateExtent &s : kStates)
        if (key == QLatin1String(s.uf))
            return &s.box;
    return nullptr;
}

std::optional<double> parse(const QString &text, Axis axis)
{
    QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    bool lettered = false;
    // A hemisphere letter before or after the numbers.
    for (const bool front : {true, false}) {
        if (t.isEmpty())
            break;
        const QChar c = front ? t.front() : t.back();
        if (!c.isLetter())
            continue;
        // One letter, of this axis: "S" in a longitude is a slip, not a hemisphere.
        if (lettered || !hemisphere(c, axis, negative))
            return std::nullopt;
        lettered = true;
        t = front ? t.mid(1).trimmed() : t.chopped(1).trimmed();
    }
    bool minus = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        minus = t.front() == u'-';
        t = t.mid(1).trimmed();
    }
    // Brazilian decimals are written with a comma.
    t.replace(u',', u'.');
    static const QRegularExpression plain(QStringLiteral("^\\d+(\\.\\d+)?$"));
    double degrees = 0;
    if (plain.match(t).hasMatch()) {
        degrees = t.toDouble();
    } else {
        // Degrees, minutes and seconds: numbers separated by °, º, ', ", ′, ″ or blanks.
        static const QRegularExpression part(QStringLiteral("\\d+(?:\\.\\d+)?"));
        static const QRegularExpression separators(QStringLiteral("^[\\s°º˚'\"′″’”]*$"));
        QList<double> numbers;
        qsizetype at = 0;
        auto it = part.globalMatch(t);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (!separators.match(t.mid(at, m.capturedStart() - at)).hasMatch())
                return std::nullopt;
            numbers << m.captured().toDouble();
            at = m.capturedEnd();
        }
        if (!separators.match(t.mid(at)).hasMatch() || numbers.isEmpty() || numbers.size() > 3)
            return std::nullopt;
        for (int i = 1; i < numbers.size(); ++i)
            if (numbers.at(i) >= 60)
                return std::nullopt;
        degrees = numbers.at(0) + numbers.value(1) / 60.0 + numbers.value(2) / 3600.0;
    }
    return (minus || negative) ? -degrees : degrees;
}

QString format(double degrees)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(degrees, 'f', 6);
}

QString checkOne(const QString &text, Axis axis)
{
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<double> value = parse(text, axis);
    if (!value)
        return QStringLiteral("A %1 \"%2\" não é uma coordenada. %3")
            .arg(axisName(axis), text.trimmed(), kForms);
    const double limit = axis == Axis::Latitude ? 90 : 180;
    if (std::abs(*value) <= limit)
        return {};
    QString message = QStringLiteral("A %1 %2 está fora do intervalo de -%3 a %3 graus.")
                          .arg(axisName(axis), text.trimmed())
                          .arg(limit);
    if (const std::optional<double> read = runTogether(*value); read && std::abs(*read) <= limit)
        message += QStringLiteral(" Parece que graus e minutos foram digitados juntos: em graus "
                                  "decimais seria %1.")
                       .arg(format(*read));
    return message;
}

Finding check(const QString &latitude, const QString &longitude, const QString &uf)
{
    Finding f;
    const bool noLat = latitude.trimmed().isEmpty(), noLon = longitude.trimmed().isEmpty();
    if (noLat && noLon)
        return f;
    if (noLat || noLon) {
        f.problem = Problem::Missing;
        f.message = QStringLiteral("Foi informada só a %1; informe também a %2 da propriedade.")
                        .arg(noLat ? QStringLiteral("longitude") : QStringLiteral("latitude"),
                             noLat ? QStringLiteral("latitude") : QStringLiteral("longitude"));
        return f;
    }
    const std::optional<double> lat = parse(latitude, Axis::Latitude);
    const std::optional<double> lon = parse(longitude, Axis::Longitude);
    if (!lat || !lon) {
        f.problem = Problem::NotANumber;
        f.message = lat ? checkOne(longitude, Axis::Longitude) : checkOne(latitude, Axis::Latitude);
        return f;
    }
    const Box *state = stateBox(uf);
    const auto fits = [state](double y, double x) {
        return inRange(y, x) && kBrazil.contains(y, x, kMargin) &&
               (!state || state->contains(y, x, kMargin));
    };
    if (fits(*lat, *lon))
        return f;
    f.problem = !inRange(*lat, *lon)                   ? Problem::OutOfRange
                : !kBrazil.contains(*lat, *lon, kMargin) ? Problem::OutsideBrazil
                                                         : Problem::OutsideState;

    // The usual mistakes, each tried alone and the first that puts the point in place named.
    struct Candidate
    {
        Mistake mistake;
        double lat, lon;
    };
    QList<Candidate> candidates;
    if (*lat > 0)
        candidates.append({Mistake::LatitudeSign, -*lat, *lon});
    if (*lon > 0)
        candidates.append({Mistake::LongitudeSign, *lat, -*lon});
    if (*lat > 0 && *lon > 0)
        candidates.append({Mistake::BothSigns, -*lat, -*lon});
    candidates.append({Mistake::Swapped, *lon, *lat});
    if (*lon > 0)
        candidates.append({Mistake::Swapped, -*lon, *lat});
    if (*lat > 0)
        candidates.append({Mistake::Swapped, *lon, -*lat});
    const std::optional<double> dmLat = degreesMinutesReading(latitude, *lat);
    const std::optional<double> dmLon = degreesMinutesReading(longitude, *lon);
    if (dmLat || dmLon)
        candidates.append({Mistake::DegreesMinutes, dmLat.value_or(*lat), dmLon.value_or(*lon)});
    if (dmLat)
        candidates.append({Mistake::DegreesMinutes, *dmLat, *lon});
    if (dmLon)
        candidates.append({Mistake::DegreesMinutes, *lat, *dmLon});
    for (const Candidate &c : candidates) {
        if (fits(c.lat, c.lon)) {
            f.mistake = c.mistake;
            f.latitude = c.lat;
            f.longitude = c.lon;
            break;
        }
    }

    const QString typed = QStringLiteral("Latitude %1 e longitude %2: ")
                              .arg(latitude.trimmed(), longitude.trimmed());
    switch (f.problem) {
    case Problem::OutOfRange:
        f.message = typed + QStringLiteral("a latitude vai de -90 a 90 graus e a longitude de -180 "
                                           "a 180 graus.");
        break;
    case Problem::OutsideBrazil:
        f.message = typed + QStringLiteral("o ponto fica fora do Brasil.");
        break;
    default:
        f.message = typed + QStringLiteral("o ponto fica fora de %1, o estado da propriedade.")
                                .arg(placeName(uf));
        break;
    }
    const QString place = QStringLiteral("com latitude %1 e longitude %2 o ponto fica em %3.")
                              .arg(format(f.latitude), format(f.longitude), placeName(uf));
    switch (f.mistake) {
    case Mistake::None:
        break;
    case Mistake::LatitudeSign:
        f.message += QStringLiteral("\nFaltou o sinal de menos na latitude? Ao sul do equador a "
                                    "latitude é negativa: ") + place;
        break;
    case Mistake::LongitudeSign:
        f.message += QStringLiteral("\nFaltou o sinal de menos na longitude? No Brasil a "
                                    "longitude é negativa (oeste de Greenwich): ") + place;
        break;
    case Mistake::BothSigns:
        f.message += QStringLiteral("\nFaltaram os sinais de menos? Ao sul do equador e a oeste "
                                    "de Greenwich as coordenadas são negativas: ") + place;
        break;
    case Mistake::Swapped:
        f.message += QStringLiteral("\nA latitude e a longitude parecem trocadas: ") + place;
        break;
    case Mistake::DegreesMinutes:
        f.message += QStringLiteral("\nParece que graus e minutos foram digitados como um número "
                                    "decimal (15,36 por 15°36'): em graus decimais, ") + place;
        break;
    }
    return f;
}

std::optional<QPointF> position(const QString &latitude, const QString &longitude)
{
    const std::optional<double> lat = parse(latitude, Axis::Latitude);
    const std::optional<double> lon = parse(longitude, Axis::Longitude);
    if (!lat || !lon || !inRange(*lat, *lon) || !kBrazil.contains(*lat, *lon, kMargin))
        return std::nullopt;
    return QPointF(*lon, *lat);
}

} // namespace geocoordinates
