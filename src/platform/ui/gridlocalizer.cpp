#include "platform/ui/gridlocalizer.h"

#include <QFile>
#include <QList>
#include <QPointer>
#include <QStringDecoder>
#include <utility>

namespace {

QPointer<GridLocalizer> &activeLocalizer()
{
    static QPointer<GridLocalizer> active;
    return active;
}

struct Section
{
    QString name;
    QList<std::pair<QString, QString>> entries;
};

// The maker's files are plain INI text, UTF-8 or an 8-bit Windows code page.
QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Sections and their keys in file order; comments (';' or '#') and blank lines skipped.
QList<Section> readIni(const QString &path, bool *ok)
{
    QList<Section> out;
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok)
        return out;
    const QString text = decode(f.readAll());
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            out.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || out.isEmpty())
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        out.last().entries.append({line.left(eq).trimmed(), value});
    }
    return out;
}

} // namespace

const char *const GridLocalizer::EmptyGridKey = "EmptyGridText";

GridLocalizer::~GridLocalizer()
{
    if (activeLocalizer() == this)
        activeLocalizer() = nullptr;
}

QString GridLocalizer::text(const QString &key, const QString &fallback) const
{
    if (!m_active)
        return fallback;
    return m_texts.value(key, fallback);
}

QStringList GridLocalizer::sections(const QString &path)
{
    bool ok = false;
    QStringList names;
    for (const Section &s : readIni(path, &ok))
        names << s.name;
    return names;
}

bool GridLocalizer::load(const QString &path, int index)
{
    bool ok = false;
    const QList<Section> file = readIni(path, &ok);
    if (!ok || index < 0 || index >= file.size())
        return false;
    const Section &chosen = file.at(index);
    m_language = chosen.name;
    m_texts.clear();
    for (const auto &[key, value] : chosen.entries)
        m_texts.insert(key, value);
    m_active = true;
    activeLocalizer() = this;
    return true;
}

QString GridLocalizer::translate(const QString &key, const QString &fallback)
{
    const GridLocalizer *l = activeLocalizer();
    return l ? l->text(key, fallback) : fallback;
}

QString GridLocalizer::emptyGridText()
{
    return translate(QLatin1String(EmptyGridKey), QStringLiteral("<No data to display>"));
}
