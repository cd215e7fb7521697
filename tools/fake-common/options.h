#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <filesystem>

namespace fakeserver {

// Tells what is wrong with the command line on stderr, under the application's name, and
// exits with status 1.
[[noreturn]] void usageError(const QString &message);

// The options every fake server takes: where it listens, its certificate, its starting
// failure switch and its request log on stderr.
struct CommonOptions
{
    // `modes` lists the switch names for the help; `messageHelp` tells what --message sets.
    CommonOptions(const QString &modes, const QString &messageHelp);

    QList<QCommandLineOption> all() const;

    // The checked values, after the parser processed the command line.
    int port(const QCommandLineParser &parser) const;
    std::filesystem::path tlsDir(const QCommandLineParser &parser) const;
    double delaySeconds(const QCommandLineParser &parser) const;
    // The starting switch: its mode (named as `modeFromName` knows them), the delay of the slow
    // mode and, when given, the message.
    template <class Switches, class ModeFromName>
    void readSwitches(const QCommandLineParser &parser, Switches &switches,
                      ModeFromName modeFromName) const
    {
        const auto startMode = modeFromName(parser.value(mode));
        if (!startMode)
            usageError("unknown --mode " + parser.value(mode));
        switches.mode = *startMode;
        switches.delaySeconds = delaySeconds(parser);
        if (parser.isSet(message))
            switches.message = parser.value(message);
    }

    QCommandLineOption portOption;
    QCommandLineOption tlsDirOption;
    QCommandLineOption untrusted;
    QCommandLineOption mode;
    QCommandLineOption delay;
    QCommandLineOption message;
    QCommandLineOption verbose;
};

} // namespace fakeserver
