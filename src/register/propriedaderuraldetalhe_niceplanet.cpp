#include "register/propriedaderuraldetalhe.h"

#include "platform/app/dialogs.h"

// The NicePlanet monitoring of the property (a new request, or the state of the open one) is
// linked in here; until then the button says so.
void TF_PropriedadeRuralDetalhe::btnIntegracaoNicePlanetClick(QObject *)
{
    Dialogs::information(QStringLiteral("A integração com a NicePlanet ainda não está disponível "
                                        "neste sistema."));
}
