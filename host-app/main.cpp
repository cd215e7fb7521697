// koval-host: opens the host database session, loads the rural property module and offers
// its register in a menu, as the ERP executable does.
#include "hostsession.h"
#include "hostwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

int fail(const QString &message, int code)
{
    std::fprintf(stderr, "koval-host: %s\n", qPrintable(message));
    // Without a real display nobody could close a message box.
    if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
        QGuiApplication::platformName() != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QStringLiteral("KOVAL"), message);
    return code;
}

// Saves every visible top-level window, the front one last, to `path` (-1, -2 ... suffixes for
// the ones behind it).
void grabWindows(const QString &path)
{
    QList<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            shown << w;
    }
    QWidget *front = QApplication::activeModalWidget();
    if (!front)
        front = QApplication::activeWindow();
    if (front) {
        shown.removeAll(front);
        shown.append(front);
    }
    for (int i = 0; i < shown.size(); ++i) {
        const bool last = i == shown.size() - 1;
        QString file = path;
        if (!last)
            file.insert(file.lastIndexOf(u'.'), QStringLiteral("-%1").arg(shown.size() - 1 - i));
        shown.at(i)->grab().save(file);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("koval-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KOVAL host program"));
    parser.addHelpOption();
    const QCommandLineOption hostOpt("host", "Database host or socket folder (PGHOST).", "host");
    const QCommandLineOption portOpt("port", "Database port (PGPORT).", "port");
    const QCommandLineOption dbOpt("database", "Database name.", "name", "koval_demo");
    const QCommandLineOption userOpt("user", "Database user.", "user", "KOVAL");
    const QCommandLineOption companyOpt("company", "Current company.", "code", "1");
    const QCommandLineOption languageOpt("language", "1 Portuguese, 2 Spanish, 3 English.", "n",
                                         "1");
    const QCommandLineOption moduleOpt("module", "Module library (KOVAL_MODULE).", "file");
    const QCommandLineOption openOpt("open-register", "Open the register at once.");
    const QCommandLineOption shotOpt("screenshot",
                                     "Save the windows to FILE after a moment, then quit.", "file");
    const QCommandLineOption delayOpt("screenshot-delay", "Milliseconds before the screenshot.",
                                      "ms", "1500");
    parser.addOptions(
        {hostOpt, portOpt, dbOpt, userOpt, companyOpt, languageOpt, moduleOpt, openOpt, shotOpt,
         delayOpt});
    parser.process(app);

    HostOptions o;
    o.host = parser.isSet(hostOpt) ? parser.value(hostOpt) : qEnvironmentVariable("PGHOST");
    o.port = parser.isSet(portOpt) ? parser.value(portOpt).toInt()
                                   : qEnvironmentVariableIntValue("PGPORT");
    if (o.port == 0)
        o.port = 5432;
    o.database = parser.value(dbOpt);
    o.user = parser.value(userOpt);
    o.password = qEnvironmentVariable("KOVAL_DB_PASSWORD");
    o.company = parser.value(companyOpt).toInt();
    o.language = parser.value(languageOpt).toInt();

    const QString connection = QStringLiteral("KOVAL_HOST");
    const QString error = openHostSession(connection, o);
    if (!error.isEmpty())
        return fail(QStringLiteral("Não foi possível conectar ao banco de dados %1 (%2): %3")
                        .arg(o.database, o.host.isEmpty() ? QStringLiteral("local") : o.host,
                             error),
                    2);

    QString modulePath = parser.value(moduleOpt);
    if (modulePath.isEmpty())
        modulePath = qEnvironmentVariable("KOVAL_MODULE");
    if (modulePath.isEmpty()) {
        // Installed, the module is in its private folder; in a build tree, in lib/ beside bin/.
        const QDir bin(QApplication::applicationDirPath());
        modulePath = QDir::cleanPath(bin.filePath(QStringLiteral(KOVAL_INSTALLED_MODULE)));
        const QString built =
            QDir::cleanPath(bin.filePath(QStringLiteral("../lib/libpropriedaderural.so")));
        if (!QFileInfo::exists(modulePath) && QFileInfo::exists(built))
            modulePath = built;
    }
    QLibrary module(modulePath);
    if (!module.load())
        return fail(QStringLiteral("Não foi possível carregar o módulo: %1").arg(module.errorString()),
                    3);

    int rc = 0;
    {
        HostWindow window(&module, QStringLiteral("Usuário %1  ·  Banco %2  ·  Empresa %3")
                                       .arg(o.user, o.database)
                                       .arg(o.company));
        QString resolveError;
        if (!window.resolve(&resolveError))
            return fail(resolveError, 3);
        window.sync(connection.toUtf8());
        window.show();
        if (parser.isSet(shotOpt)) {
            const QString file = parser.value(shotOpt);
            QTimer::singleShot(parser.value(delayOpt).toInt(), &app, [file] {
                grabWindows(file);
                QApplication::exit(0);
                // A modal window runs its own loop: close it so the call returns.
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            });
        }
        if (parser.isSet(openOpt))
            QTimer::singleShot(0, &window, &HostWindow::openRegister);
        rc = app.exec();
    }
    module.unload();
    return rc;
}
