// The browse window's geolocation export.
#include "register/propriedaderural.h"

#include "framework/reportoutput.h"
#include "platform/app/dialogs.h"
#include "platform/db/query.h"
#include "platform/ui/busycursor.h"
#include "register/geolocationexport.h"

#include <QDir>
#include <QLineEdit>

namespace {

// A message box stays readable: the first names, then how many more.
QString names(const QStringList &leftOut)
{
    // The cap limits the list to 25 lines, whatever the number of properties left out.
    constexpr int shown = 25;
    QStringList lines = leftOut.mid(0, shown);
    // With 30 names the box lists 25 and ends with "… e mais 5."; with exactly 25 no closing line
    // is added.
    if (leftOut.size() > shown)
        lines << QStringLiteral("… e mais %1.").arg(leftOut.size() - shown);
    return lines.join(u'\n');
}

// Only 1 takes the singular; 0 would read "0 propriedades".
QString count(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 propriedade") : QStringLiteral("%1 propriedades").arg(n);
}

} // namespace

// Collects before asking for a file name, so a list without one valid coordinate ends in a message
// and no save dialog opens.
void TF_PropriedadeRural::B_GeolocalizacaoClick(QObject *)
{
    if (!MainTable->isActive() || MainTable->isEmpty()) {
        Dialogs::information(QStringLiteral(
            "Não há propriedades na lista para exportar. Informe o pecuarista (0 lista todos) "
            "ou mude o filtro."));
        return;
    }
    geolocationexport::Collected found;
    {
        // The block ends the BusyCursor before a dialog can open.
        BusyCursor busy;
        found = geolocationexport::collect(MainTable);
    }
    if (found.exported.isEmpty()) {
        Dialogs::information(
            QStringLiteral("Nenhuma das propriedades listadas tem coordenadas válidas; nenhum "
                           "arquivo foi gravado.\n\n%1")
                .arg(names(found.leftOut)));
        return;
    }
    // An empty code or 0 lists all producers, so the file name carries no code; code 123 proposes
    // "propriedades_pecuarista_123.geojson".
    const QString code = Edit1->text().trimmed();
    const QString proposed = code.isEmpty() || code == u'0'
                                 ? QStringLiteral("propriedades.geojson")
                                 : QStringLiteral("propriedades_pecuarista_%1.geojson").arg(code);
    const QString path = reportoutput::askSavePath(this, QStringLiteral("SaveDialogGeoJson"),
                                                   QStringLiteral("GeoJSON (*.geojson *.json)"),
                                                   QStringLiteral("geojson"), proposed);
    // An empty path or a refused overwrite ends the export with nothing written and no message.
    if (path.isEmpty() || !reportoutput::confirmOverwrite(path))
        return;
    {
        BusyCursor busy;
        geolocationexport::write(path, found.exported);
    }
    // Both texts go into one arg() call, so a path that itself contains "%1" or "%2" is not
    // substituted again.
    QString message = QStringLiteral("Localização de %1 exportada para %2.")
                          .arg(count(found.exported.size()), QDir::toNativeSeparators(path));
    // The properties left out are named even after a successful export, because the file alone
    // would not show that they are missing.
    if (!found.leftOut.isEmpty())
        message += QStringLiteral("\n\n%1 de fora, sem coordenadas válidas:\n%2")
                       .arg(found.leftOut.size() == 1
                                ? QStringLiteral("1 propriedade ficou")
                                : QStringLiteral("%1 propriedades ficaram").arg(found.leftOut.size()),
                            names(found.leftOut));
    Dialogs::information(message);
}
