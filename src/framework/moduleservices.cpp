#include "framework/moduleservices.h"

#include "platform/app/application.h"
#include "platform/error.h"

void missingService(const QString &what)
{
    throw Error(QStringLiteral("%1 não está disponível.").arg(what));
}

ModuleServices &services()
{
    return ModuleApplication::instance()->held<ModuleServices>();
}
