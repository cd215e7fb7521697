#include "stream.h"

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace fakeserver {

namespace {
constexpr size_t kFloodLimit = size_t(4) << 30;
} // namespace

void trickle(httplib::Response &res, const QByteArray &body, const char *contentType,
             double pauseSeconds)
{
    const auto pause = std::chrono::duration<double>(pauseSeconds);
    res.set_content_provider(
        size_t(body.size()), contentType,
        [body, pause](size_t offset, size_t, httplib::DataSink &sink) {
            if (offset > 0)
                std::this_thread::sleep_for(pause);
            // A client that gave up ends the answer.
            return sink.is_writable() && sink.write(body.constData() + offset, 1);
        });
}

void flood(httplib::Response &res, const QByteArray &opening, const char *contentType)
{
    const std::string blanks(64 * 1024, ' ');
    res.set_chunked_content_provider(
        contentType, [opening, blanks](size_t offset, httplib::DataSink &sink) {
            if (offset >= kFloodLimit) {
                sink.done();
                return true;
            }
            if (offset == 0)
                return sink.write(opening.constData(), size_t(opening.size()));
            return sink.is_writable() && sink.write(blanks.data(), blanks.size());
        });
}

} // namespace fakeserver
