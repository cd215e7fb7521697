#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

class QHttpMultiPart;

namespace net {

struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    // Header lines in the order they are added. With a multipart body its own Content-Type
    // (which carries the boundary) replaces any given here.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;                     // sent for POST and PUT
    QHttpMultiPart *multipart = nullptr; // taken over by the exchange, also on failure
};

struct HttpResponse
{
    bool ok = false; // an answer arrived with a 2xx status
    int status = 0;  // HTTP status; 0 when no answer arrived
    QByteArray body; // as received (also with an error status)
    QString error;   // what went wrong, in the user's words; empty when ok
    bool timedOut = false; // abandoned for silence or for the total time
};

// One HTTP exchange, waited for in a local event loop: windows keep painting and timers run,
// but clicks and keys are dropped until it ends, and a busy cursor shows. HTTPS trusts the
// system's roots plus the certificates of the setting network/extra_ca_file, and the peer's
// certificate is always checked. An exchange that makes no progress for
// network/timeout_seconds (120 by default), or that has not ended after
// network/total_timeout_seconds (300 by default) however it progresses, is abandoned, and so is
// an answer larger than network/max_answer_megabytes (32 by default). Redirects are not
// followed.
// Never throws: every failure comes back in the response.
HttpResponse exchange(HttpRequest request);

// The time-out of an exchange in milliseconds, from the setting.
int timeoutMs();

} // namespace net
