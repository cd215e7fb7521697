#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>

// The outlines of Brazil's states, read at run time from the Digital Chart of the World that
// Debian's gmt-dcw package installs (a netCDF file). Without the package, or with a file it
// cannot read, there are no outlines and the map says so.
namespace brazilmap {

struct StateOutline
{
    QString uf;
    QPainterPath path; // in degrees: x longitude, y latitude
};

// The chart's file: the setting map/dcw_file, else gmt-dcw's installed file.
QString chartPath();
// The 27 states' outlines, read once per file (later calls are free); empty when the chart is
// missing or unreadable.
const QList<StateOutline> &states();

} // namespace brazilmap

// A property's point on the outline of Brazil's states, its state shaded.
class PropertyMapView : public QWidget
{
    Q_OBJECT
public:
    explicit PropertyMapView(QWidget *parent = nullptr);

    // The point (x longitude, y latitude), or none with the reason shown instead.
    void setPosition(const std::optional<QPointF> &point, const QString &uf, const QString &note);
    std::optional<QPointF> position() const { return m_point; }
    QString note() const { return m_note; }

    QSize sizeHint() const override { return {280, 300}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QPointF> m_point;
    QString m_uf;
    QString m_note;
};
