#pragma once

#include <QByteArray>

#include "httpfwd.h"

namespace fakeserver {

// Answers `body` one byte at a time, `pauseSeconds` apart: the server never falls silent for
// long, yet the answer takes as long as the client is willing to wait.
void trickle(httplib::Response &res, const QByteArray &body, const char *contentType,
             double pauseSeconds);

// Answers `opening`, then blanks without end (up to 4 GB), as fast as the client reads them
// and without announcing a length: an answer larger than any client should take.
void flood(httplib::Response &res, const QByteArray &opening, const char *contentType);

} // namespace fakeserver
