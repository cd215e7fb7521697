#include "documents.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

namespace {

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return {};
    }
    return p.readAllStandardOutput();
}

} // namespace

QJsonObject readSpreadsheet(const QString &path)
{
    const QString script =
        qEnvironmentVariable("KOVAL_SOURCE_DIR") + QStringLiteral("/tests/support/xlsxcells.py");
    const QByteArray out = run(QStringLiteral("python3"), {script, path});
    const QJsonDocument doc = QJsonDocument::fromJson(out);
    if (!doc.isObject())
        QTest::qFail("the spreadsheet could not be read back", __FILE__, __LINE__);
    return doc.object();
}

QStringList pdfPages(const QString &path)
{
    const QString text = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}));
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

void savePdfPictures(const QString &pdf, const QString &name)
{
    const QString dir = qEnvironmentVariable("KOVAL_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                     QStringLiteral("80"), pdf, dir + u'/' + name});
}

QJsonObject readGeoJson(const QString &path)
{
    const QString script =
        qEnvironmentVariable("KOVAL_SOURCE_DIR") + QStringLiteral("/tests/support/geojsonrules.py");
    const QJsonDocument doc = QJsonDocument::fromJson(run(QStringLiteral("python3"), {script, path}));
    if (!doc.isObject())
        QTest::qFail("the GeoJSON file could not be read back", __FILE__, __LINE__);
    return doc.object();
}

QString ogrInfo(const QString &path)
{
    return QString::fromUtf8(
        run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), path}));
}
