/*
 * Writes documents as PDF files into one temporary folder and opens them with the desktop's
 * viewer. The folder is made by the first write and shared by later ones until removeAll deletes
 * it; a write after that makes a new one.
 */
#include "register/storedfiles.h"

#include "platform/error.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace {

// Holds null until a write creates the folder, and again after removeAll.
std::unique_ptr<QTemporaryDir> &folder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// A plain file name: no folders, no characters a shell or a viewer could read otherwise, and
// always the PDF ending, so the desktop opens it as the document it is.
QString safeName(const QString &name)
{
    // Backslashes count as separators too, so "C:\docs\nota.1.pdf" gives "nota.1": only the last
    // ending is dropped.
    QString base = QFileInfo(QString(name).replace(u'\\', u'/')).completeBaseName();
    // Here \w covers ASCII letters only, so "Relação" becomes "Rela__o".
    base.replace(QRegularExpression(QStringLiteral("[^\\w .()-]")), QStringLiteral("_"));
    base = base.trimmed();
    while (base.startsWith(u'.') || base.startsWith(u'-'))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("documento");
    return base.left(120) + QStringLiteral(".pdf");
}

} // namespace

namespace storedfiles {

QString write(const QByteArray &content, const QString &name)
{
    if (!folder()) {
        folder() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/koval-documentos-XXXXXX"));
        if (!folder()->isValid()) {
            folder().reset();
            throw Error(QStringLiteral("Não foi possível criar a pasta temporária dos documentos."));
        }
    }
    const QString file = safeName(name);
    QString path = folder()->filePath(file);
    // A name already taken gets a number: the second "nota.pdf" is written as "nota (2).pdf", the
    // third as "nota (3).pdf".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder()->filePath(QFileInfo(file).completeBaseName() + QStringLiteral(" (%1).pdf").arg(n));
    QFile out(path);
    // NewOnly makes the opening fail if the file has appeared since the check above, so nothing is
    // overwritten. A short write counts as a failure too.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(content) != content.size())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, out.errorString()));
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

void open(const QByteArray &content, const QString &name)
{
    const QString path = write(content, name);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo %1 com o visualizador de PDF "
                                   "do sistema.")
                        .arg(path));
}

void removeAll()
{
    folder().reset();
}

} // namespace storedfiles
