#include "register/brazilmap.h"

#include "platform/app/settings.h"
#include "platform/ui/busycursor.h"
#include "register/coordinates.h"
#include "register/identifiers.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPaintEvent>
#include <QtMath>
#include <cmath>
#include <netcdf.h>
#include <vector>

namespace brazilmap {
namespace {

const char *const kStates[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                               "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                               "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// A map a few hundred pixels wide needs no detail finer than this (about 2 km).
constexpr double kDetail = 0.02;

// The chart keeps each coordinate as an unsigned 16-bit step between the variable's "min"
// and "max" attributes ("scale" steps per degree); 65535 in the longitudes starts a ring.
struct Variable
{
    std::vector<unsigned short> steps;
    double min = 0, scale = 1;
};

bool readVariable(int file, const QByteArray &name, Variable &out)
{
    int id = 0, dimension = 0;
    size_t length = 0;
    if (nc_inq_varid(file, name.constData(), &id) != NC_NOERR ||
        nc_inq_vardimid(file, id, &dimension) != NC_NOERR ||
        nc_inq_dimlen(file, dimension, &length) != NC_NOERR ||
        nc_get_att_double(file, id, "min", &out.min) != NC_NOERR ||
        nc_get_att_double(file, id, "scale", &out.scale) != NC_NOERR || out.scale <= 0)
        return false;
    out.steps.resize(length);
    return length == 0 || nc_get_var_ushort(file, id, out.steps.data()) == NC_NOERR;
}

QPainterPath readState(int file, const char *uf)
{
    Variable lon, lat;
    const QByteArray prefix = QByteArrayLiteral("BR") + uf;
    if (!readVariable(file, prefix + "_lon", lon) || !readVariable(file, prefix + "_lat", lat) ||
        lon.steps.size() != lat.steps.size())
        return {};
    // Pieces the chart gives to a state they lie far outside of are left out.
    const geocoordinates::Box *extent = geocoordinates::stateBox(QString::fromLatin1(uf));
    QPainterPath path;
    QPolygonF ring;
    const auto closeRing = [&] {
        if (ring.size() >= 3) {
            const QRectF r = ring.boundingRect();
            if (!extent || (extent->contains(r.top(), r.left(), 0.1) &&
                            extent->contains(r.bottom(), r.right(), 0.1)))
                path.addPolygon(ring);
        }
        ring.clear();
    };
    QPointF last;
    for (size_t i = 0; i < lon.steps.size(); ++i) {
        if (lon.steps[i] == 65535) {
            closeRing();
            continue;
        }
        // Longitudes run from 0 to 360 degrees east.
        const QPointF p(lon.min + lon.steps[i] / lon.scale - 360, lat.min + lat.steps[i] / lat.scale);
        const bool lastOfRing = i + 1 == lon.steps.size() || lon.steps[i + 1] == 65535;
        if (ring.isEmpty() || lastOfRing || std::abs(p.x() - last.x()) + std::abs(p.y() - last.y()) > kDetail) {
            ring << p;
            last = p;
        }
    }
    closeRing();
    return path;
}

QList<StateOutline> read(const QString &path)
{
    QList<StateOutline> out;
    if (!QFile::exists(path))
        return out;
    BusyCursor busy;
    int file = 0;
    if (nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &file) != NC_NOERR)
        return out;
    for (const char *uf : kStates) {
        QPainterPath p = readState(file, uf);
        if (!p.isEmpty())
            out.append({QString::fromLatin1(uf), p});
    }
    nc_close(file);
    return out;
}

} // namespace

QString chartPath()
{
    return modulesettings::value(QStringLiteral("map/dcw_file"),
                                 QStringLiteral("/usr/share/gmt-dcw/dcw-gmt.nc"))
        .toString();
}

const QList<StateOutline> &states()
{
    static QHash<QString, QList<StateOutline>> cache;
    const QString path = chartPath();
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.insert(path, read(path));
    return *it;
}

} // namespace brazilmap

PropertyMapView::PropertyMapView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mapaPropriedade"));
    setAccessibleName(QStringLiteral("Localização da propriedade"));
    setMinimumSize(220, 240);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void PropertyMapView::setPosition(const std::optional<QPointF> &point, const QString &uf,
                                  const QString &note)
{
    m_point = point;
    m_uf = uf.trimmed().toUpper();
    m_note = note;
    setAccessibleDescription(note);
    update();
}

void PropertyMapView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xf4, 0xf8, 0xfb));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    const QFontMetrics fm(font());
    const int line = fm.height();
    const QRectF area = QRectF(rect()).adjusted(8, 8 + line, -8, -12 - 2 * line);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(8, 4, width() - 16, line), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Localização"));

    const QList<brazilmap::StateOutline> &states = brazilmap::states();
    if (states.isEmpty()) {
        p.drawText(area.adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Mapa indisponível: os contornos dos estados não foram "
                                  "encontrados (pacote gmt-dcw)."));
    } else {
        // Degrees to pixels, with the longitudes shortened as at Brazil's middle latitude.
        const geocoordinates::Box &br = geocoordinates::brazil();
        const double squeeze = std::cos(qDegreesToRadians(-14.0));
        const double w = (br.east - br.west) * squeeze, h = br.north - br.south;
        const double scale = std::min(area.width() / w, area.height() / h);
        const QPointF origin(area.center().x() - w * scale / 2, area.center().y() - h * scale / 2);
        QTransform t;
        t.translate(origin.x(), origin.y());
        t.scale(scale * squeeze, -scale);
        t.translate(-br.west, -br.north);
        const QColor land(0xf1, 0xee, 0xe4), own(0xcf, 0xe0, 0xf0), border(0x8c, 0x8c, 0x8c);
        for (const brazilmap::StateOutline &s : states) {
            p.setPen(QPen(border, 0.7));
            p.setBrush(s.uf == m_uf ? own : land);
            p.drawPath(t.map(s.path));
        }
        if (m_point) {
            const QPointF at = t.map(*m_point);
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(QColor(0xc6, 0x28, 0x28));
            p.drawEllipse(at, 5, 5);
        }
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(8, height() - 8 - 2 * line, width() - 16, 2 * line),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_note);
}
