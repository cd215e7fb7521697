#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

// The grid views' own texts (the empty-grid text) in the user's language, from an optional
// translation file: an INI file with one section per language, whose keys name the texts.
// A language is chosen by its place in the file, counted from 0 in the file's own order.
// Without a loaded file the views keep their built-in English texts.
class GridLocalizer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~GridLocalizer() override;

    bool isActive() const { return m_active; }
    QString language() const { return m_language; }
    // The translated text of a grid text, or `fallback` when inactive or not in the section.
    QString text(const QString &key, const QString &fallback) const;
    // Loads `path`, selects the section at `index` and activates, becoming the localizer the
    // views read; false, and nothing changed, when the file cannot be read or has no such
    // section.
    bool load(const QString &path, int index);

    // The sections of an INI file in the order they appear.
    static QStringList sections(const QString &path);
    // A grid text through the active localizer.
    static QString translate(const QString &key, const QString &fallback);

    // Keys of the texts the views show, with their built-in texts.
    static const char *const EmptyGridKey; // "<No data to display>"
    static QString emptyGridText();

private:
    bool m_active = false;
    QString m_language;
    QHash<QString, QString> m_texts;
};
