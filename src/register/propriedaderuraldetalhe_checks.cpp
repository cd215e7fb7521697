// The detail window's checks of the property's identifiers and coordinates, and its map.
#include "register/propriedaderuraldetalhe.h"

#include "platform/app/dialogs.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "register/brazilmap.h"
#include "register/coordinates.h"
#include "register/identifiers.h"
#include "register/propriedaderural.h"

#include <QBoxLayout>
#include <QEvent>
#include <QTabWidget>

namespace {

// Latitude and longitude are judged as one pair, so m_warned keeps one doubt for both under this
// key. The other checked fields are keyed by object name.
const QString kCoordinates = QStringLiteral("coordenadas");

// Trimmed, so a value of blanks alone counts as empty in the checks.
QString text(Query *row, const char *field)
{
    return row->fieldByName(QString::fromLatin1(field))->asString().trimmed();
}

// Typed in this change: the row is new, or the value differs from the one read (or last saved).
bool changed(Query *row, const char *name)
{
    // A new row has no read value to compare with, so there a field counts as changed once it
    // holds something. On a stored row, clearing a field counts too.
    Field *f = row->fieldByName(QString::fromLatin1(name));
    if (row->state() == DataSetState::Insert || row->updateStatus() == UpdateStatus::Inserted)
        return !f->asString().trimmed().isEmpty();
    // The old value is passed through the field's own text conversion, so both sides are compared
    // in the same format.
    return f->asString() != f->textOf(f->oldValue());
}

// Repeats of a show: a new property, or another one, starts with nothing told.
class ShowWatcher : public QObject
{
public:
    // The widget is also the parent, so the watcher is deleted with the window it watches and
    // needs no owner at the call.
    ShowWatcher(QWidget *w, std::function<void()> onShow) : QObject(w), m_onShow(std::move(onShow))
    {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            m_onShow();
        // False lets the window go on to handle the event itself.
        return false;
    }

private:
    std::function<void()> m_onShow;
};

} // namespace

void TF_PropriedadeRuralDetalhe::installChecks()
{
    // One handler serves the five fields and tells them apart by the control it is given.
    for (DbEdit *e : {edtNIRF, edtINCRA, edtNumeroCAR, edtLatitude, edtLongitude})
        e->OnExit = [this](QWidget *s) { checkFieldLeft(s); };
    edtLatitude->setToolTip(QStringLiteral("Graus decimais (-15,601234) ou graus, minutos e "
                                           "segundos (15°36'04\" S)"));
    edtLongitude->setToolTip(QStringLiteral("Graus decimais (-56,095277) ou graus, minutos e "
                                            "segundos (56°05'43\" O)"));
    edtNumeroCAR->setToolTip(QStringLiteral("Como no recibo do CAR: "
                                            "MT-5107602-05167E4EAE90824532E12FA3A8647F54"));

    // The map stands beside the production system's pages.
    m_map = new PropertyMapView(TabSheet4);
    // The constructor gave this page a vertical box with the inner tabs in it. Turning it left to
    // right puts the map to their right, so the page must keep a box layout.
    if (auto *box = qobject_cast<QBoxLayout *>(TabSheet4->layout())) {
        box->setDirection(QBoxLayout::LeftToRight);
        box->addWidget(m_map);
    }
    // The inner pages' tabs stay all in sight beside it, shortened if need be.
    PageControl2->setUsesScrollButtons(false);
    PageControl2->setElideMode(Qt::ElideRight);
    connect(m_browse->DS_MainTable, &DataSource::recordChanged, this, [this](Field *f) {
        static const QStringList watched{QStringLiteral("LATITUDE"), QStringLiteral("LONGITUDE"),
                                         QStringLiteral("UF")};
        // A null field is taken as a change of the whole row. UF is watched as well because the
        // map is given the state along with the point.
        if (!f || watched.contains(f->fieldName(), Qt::CaseInsensitive))
            updateMap();
    });
    // Doubts told for one property must not silence the same text for the next, so each show
    // forgets them before the map is redrawn.
    new ShowWatcher(this, [this] {
        m_warned.clear();
        updateMap();
    });
}

void TF_PropriedadeRuralDetalhe::updateMap()
{
    Query *row = MainTable;
    if (!m_map || !row || !row->isActive() || row->isEmpty()) {
        if (m_map)
            m_map->setPosition(std::nullopt, {}, QStringLiteral("Coordenadas não informadas"));
        return;
    }
    const QString lat = text(row, "LATITUDE"), lon = text(row, "LONGITUDE"), uf = text(row, "UF");
    const std::optional<QPointF> at = geocoordinates::position(lat, lon);
    QString note;
    // The point holds longitude in x and latitude in y, hence y comes first in the note.
    if (at)
        note = QStringLiteral("Lat %1  Lon %2")
                   .arg(geocoordinates::format(at->y()), geocoordinates::format(at->x()));
    else if (lat.isEmpty() || lon.isEmpty())
        note = QStringLiteral("Coordenadas não informadas");
    else
        note = QStringLiteral("Coordenadas fora do Brasil ou inválidas");
    m_map->setPosition(at, uf, note);
}

QList<QPair<QWidget *, QString>>
TF_PropriedadeRuralDetalhe::doubtfulValues(bool changedOnly) const
{
    QList<QPair<QWidget *, QString>> out;
    Query *row = MainTable;
    if (!row || !row->isActive() || row->isEmpty())
        return out;
    // Without `changedOnly` each group is checked. With it, one changed field is enough for its
    // group, so a new latitude has the unchanged longitude judged again with it.
    const auto wanted = [&](std::initializer_list<const char *> fields) {
        if (!changedOnly)
            return true;
        for (const char *f : fields)
            if (changed(row, f))
                return true;
        return false;
    };
    const QString uf = text(row, "UF");
    const auto add = [&](QWidget *control, const QString &doubt) {
        if (!doubt.isEmpty())
            out.append({control, doubt});
    };
    if (wanted({"NIRF"}))
        add(edtNIRF, identifiers::checkCib(text(row, "NIRF")));
    if (wanted({"INCRA"}))
        add(edtINCRA, identifiers::checkIncra(text(row, "INCRA")));
    if (wanted({"LATITUDE", "LONGITUDE"})) {
        const QString lat = text(row, "LATITUDE"), lon = text(row, "LONGITUDE");
        // The user is sent to the longitude only when the latitude is fine by itself.
        const bool latitudeFine =
            geocoordinates::parse(lat, geocoordinates::Axis::Latitude).has_value();
        const bool longitudeFine =
            geocoordinates::parse(lon, geocoordinates::Axis::Longitude).has_value();
        // The longitude is named only when it alone fails to parse. If both fail, or both parse
        // but the pair is doubted, the latitude is named.
        add(latitudeFine && !longitudeFine ? edtLongitude : edtLatitude,
            geocoordinates::check(lat, lon, uf).message);
    }
    if (wanted({"NUMERO_CAR"}))
        add(edtNumeroCAR, identifiers::checkCar(text(row, "NUMERO_CAR"), uf));
    return out;
}

void TF_PropriedadeRuralDetalhe::checkFieldLeft(QWidget *control)
{
    Query *row = MainTable;
    if (NO_Update || !row || !row->isEditing())
        return;
    const bool coordinates = control == edtLatitude || control == edtLongitude;
    // Both coordinate fields share one key, so moving from one to the other does not repeat a
    // doubt about the pair.
    const QString key = coordinates ? kCoordinates : control->objectName();
    QString doubt;
    if (control == edtNIRF && changed(row, "NIRF")) {
        doubt = identifiers::checkCib(text(row, "NIRF"));
    } else if (control == edtINCRA && changed(row, "INCRA")) {
        doubt = identifiers::checkIncra(text(row, "INCRA"));
    } else if (control == edtNumeroCAR && changed(row, "NUMERO_CAR")) {
        doubt = identifiers::checkCar(text(row, "NUMERO_CAR"), text(row, "UF"));
    } else if (coordinates && (changed(row, "LATITUDE") || changed(row, "LONGITUDE"))) {
        const QString lat = text(row, "LATITUDE"), lon = text(row, "LONGITUDE");
        // The other field is still to be typed: only what this one is can be doubted.
        if (lat.isEmpty() || lon.isEmpty())
            doubt = control == edtLatitude
                        ? geocoordinates::checkOne(lat, geocoordinates::Axis::Latitude)
                        : geocoordinates::checkOne(lon, geocoordinates::Axis::Longitude);
        else
            doubt = geocoordinates::check(lat, lon, text(row, "UF")).message;
    }
    // Forgetting the doubt once the value is fine lets the same mistake be reported again if it is
    // typed later.
    if (doubt.isEmpty()) {
        m_warned.remove(key);
        return;
    }
    if (m_warned.value(key) == doubt)
        return;
    // Remembered even while warnings are held: the save's question tells the user, and leaving the
    // field again with the same value then stays silent.
    m_warned.insert(key, doubt);
    // A save asks about it together with the rest.
    if (!m_holdFieldWarnings)
        Dialogs::warning(doubt);
}

bool TF_PropriedadeRuralDetalhe::confirmDoubtfulValues()
{
    if (NO_Update)
        return true;
    // Only values typed in this change are asked about, so doubtful data already stored does not
    // hold up an unrelated save.
    const QList<QPair<QWidget *, QString>> doubts = doubtfulValues(true);
    if (doubts.isEmpty())
        return true;
    QStringList texts;
    for (const auto &d : doubts)
        texts << QStringLiteral("• ") + d.second;
    const QString question =
        QStringLiteral("Confira antes de gravar:\n\n%1\n\nDeseja gravar assim mesmo?")
            .arg(texts.join(QStringLiteral("\n\n")));
    // No is the default button, so a hasty Enter returns to the form instead of saving.
    if (Dialogs::show(Dialogs::Kind::Warning, Dialogs::caption(Dialogs::Kind::Warning), question,
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
        return true;
    // The checked fields all stand on TabSheet3, so that page is brought to the front before the
    // first doubtful one gets the focus.
    QWidget *first = doubts.first().first;
    PageControl1->setCurrentWidget(TabSheet3);
    first->setFocus(Qt::OtherFocusReason);
    return false;
}
