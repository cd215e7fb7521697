#include "options.h"
#include "switches.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace fakeserver {

void usageError(const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(message));
    std::exit(1);
}

CommonOptions::CommonOptions(const QString &modes, const QString &messageHelp)
    : portOption("port", "Port to listen on; 0 picks a free one.", "N", "0"),
      tlsDirOption("tls-dir",
                   "Folder of ca.pem, ca.key, server.pem, server.key; whatever is missing is "
                   "created.",
                   "DIR"),
      untrusted("untrusted",
                "Serve with a self-signed certificate that the CA of --tls-dir did not sign."),
      mode("mode", "Starting switch: " + modes + ".", "M", "normal"),
      delay("delay",
            "Delay of the slow switch, or pause between the bytes of the trickling one, in "
            "seconds.",
            "S", "5"),
      message("message", messageHelp, "TEXT"), verbose("verbose", "Log every request on stderr.")
{
}

QList<QCommandLineOption> CommonOptions::all() const
{
    return {portOption, tlsDirOption, untrusted, mode, delay, message, verbose};
}

int CommonOptions::port(const QCommandLineParser &parser) const
{
    bool ok = false;
    const int n = parser.value(portOption).toInt(&ok);
    if (!ok || n < 0 || n > 65535)
        usageError("--port wants a number from 0 to 65535");
    return n;
}

std::filesystem::path CommonOptions::tlsDir(const QCommandLineParser &parser) const
{
    const QString dir = parser.value(tlsDirOption);
    if (dir.isEmpty())
        usageError("--tls-dir is required");
    return dir.toStdString();
}

double CommonOptions::delaySeconds(const QCommandLineParser &parser) const
{
    bool ok = false;
    const double seconds = parser.value(delay).toDouble(&ok);
    if (!ok || !validDelay(seconds))
        usageError("--delay wants seconds from 0 to 600");
    return seconds;
}

} // namespace fakeserver
