// Edit masks and the values typed under them: the mask is the input up to the first line
// break, the typed text the rest.
#include "platform/db/databaseerror.h"
#include "platform/db/editmask.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf(u'\n');
    const EditMask mask(split < 0 ? input : input.left(split));
    const QString typed = split < 0 ? QString() : input.mid(split + 1);
    mask.qtInputMask();
    const QString shown = mask.toEditText(typed);
    for (const QString &t : {typed, shown}) {
        try {
            mask.toEditText(mask.toStored(t, QStringLiteral("CAMPO")));
        } catch (const DatabaseError &) {
            // A value the mask refuses is an answer, not a fault.
        }
    }
    return 0;
}
