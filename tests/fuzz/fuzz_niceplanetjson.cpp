// The platform's answers: whatever text arrives, reading it gives a value or an Error with a
// message, never a crash, and every member read the way the client reads it does the same.
#include "niceplanet/niceplanetjson.h"
#include "platform/error.h"

#include <cstdint>
#include <cstdlib>

using namespace niceplanet;

namespace {

template <class F> void attempt(F &&f)
{
    try {
        f();
    } catch (const Error &e) {
        if (e.message().isEmpty()) // a refusal always says why
            std::abort();
    }
}

void readMembers(const QJsonObject &o)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString name = it.key();
        attempt([&] { stringMember(o, name); });
        attempt([&] { integerMember(o, name); });
        attempt([&] { isTrue(o, name); });
        const QString text = asText(it.value());
        dayMonthYear(text);
        platformDate(text);
        withoutBackslashes(text);
    }
    for (const char *name : {"id", "insert_id", "status", "error", "message", "dados", "url"})
        attempt([&] { integerMember(o, QLatin1String(name)); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    attempt([&] {
        const QJsonDocument doc = readJson(answer, QStringLiteral("sem resposta"));
        if (doc.isObject())
            readMembers(doc.object());
        for (const QJsonValue &v : doc.array())
            if (v.isObject())
                readMembers(v.toObject());
    });
    attempt([&] { readObject(cutAfterLastBrace(answer)); });
    attempt([&] { readList(answer); });
    memberNamesInOrder(answer);
    return 0;
}
