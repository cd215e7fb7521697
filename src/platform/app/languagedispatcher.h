#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QStringList>

class QTranslator;

// Switches the language of every window at once. Languages are numbered from 1 in the order
// of `languageNames` (1 Portuguese, 2 Spanish, 3 English). Portuguese is the language the
// module's texts are written in; the others come from the catalogs compiled into the module.
// Qt's own texts (standard buttons, edit menus, the print and file dialogs) follow from Qt's
// catalogs when the system has them.
//
// Windows follow through Qt's LanguageChange event, which reaches every window, open or hidden,
// before setActiveLanguage() returns; a window built later reads the active catalogs when it
// sets its texts.
class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject *parent = nullptr);
    ~LanguageDispatcher() override;

    QStringList languageNames() const { return m_names; }
    void setLanguageNames(const QStringList &names) { m_names = names; }
    int activeLanguage() const { return m_active; }
    // Other numbers are kept as given and show the Portuguese texts.
    void setActiveLanguage(int language);

    // The locale whose names (months, days) the active language reads; the module's dates and
    // numbers keep their own format whatever the language.
    QLocale locale() const { return localeOf(m_active); }
    static QLocale localeOf(int language);
    // The names locale of the language set last, for controls that know no dispatcher.
    static QLocale activeLocale();

    // The catalog base names loaded for `language`: the module's, then Qt's.
    static QString moduleCatalog(int language);
    static QString qtCatalog(int language);

Q_SIGNALS:
    void languageChanged(int language);

private:
    void unload();

    QStringList m_names;
    int m_active = 1;
    QList<QTranslator *> m_translators;
};
