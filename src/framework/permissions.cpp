#include "framework/permissions.h"

#include "platform/db/database.h"
#include "platform/error.h"
#include "session/datamodule.h"

#include <QSqlQuery>

PermissionFlags readPermissionFlags(Database *db)
{
    if (!db && DataModule_Library)
        db = DataModule_Library->Database1;
    if (!db)
        throw Error(QStringLiteral("Sem conexão com o banco de dados"));
    QSqlQuery q =
        db->run(QStringLiteral("SELECT NVL(koval.pkg_koval.get_NO_INSERT,0) NO_INSERT, "
                               "NVL(koval.pkg_koval.get_NO_UPDATE,0) NO_UPDATE, "
                               "NVL(koval.pkg_koval.get_NO_DELETE,0) NO_DELETE from DUAL"));
    const bool row = q.next();
    // Exactly 1 forbids; anything else, null included, allows.
    const auto flag = [&](int i) {
        return row && !q.value(i).isNull() && q.value(i).toDouble() == 1;
    };
    PermissionFlags flags;
    flags.NO_Insert = flag(0);
    flags.NO_Update = flag(1);
    flags.NO_Delete = flag(2);
    return flags;
}
