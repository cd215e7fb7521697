#include "platform/app/languagedispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

LanguageDispatcher::LanguageDispatcher(QObject *parent) : QObject(parent)
{
    setActiveLanguage(1);
}

LanguageDispatcher::~LanguageDispatcher()
{
    unload();
}

QString LanguageDispatcher::moduleCatalog(int language)
{
    switch (language) {
    case 2:
        return QStringLiteral("koval_es");
    case 3:
        return QStringLiteral("koval_en");
    default:
        return {}; // the source texts
    }
}

QString LanguageDispatcher::qtCatalog(int language)
{
    switch (language) {
    case 2:
        return QStringLiteral("qtbase_es");
    case 3:
        return QStringLiteral("qtbase_en");
    default:
        return QStringLiteral("qtbase_pt_BR");
    }
}

namespace {
int lastLanguage = 1;
}

QLocale LanguageDispatcher::activeLocale()
{
    return localeOf(lastLanguage);
}

QLocale LanguageDispatcher::localeOf(int language)
{
    switch (language) {
    case 2:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    case 3:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    default:
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    }
}

void LanguageDispatcher::unload()
{
    for (QTranslator *t : std::as_const(m_translators)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    m_translators.clear();
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    unload();
    m_active = language;
    lastLanguage = language;
    const auto load = [this](const QString &name, const QString &folder) {
        if (name.isEmpty())
            return;
        auto *t = new QTranslator(this);
        // Qt keeps an empty catalog in its list even when it refuses it: never offer one.
        if (t->load(name, folder) && !t->isEmpty()) {
            QCoreApplication::installTranslator(t);
            m_translators << t;
        } else {
            delete t; // no catalog for it on this system: the built-in texts stay
        }
    };
    load(moduleCatalog(language), QStringLiteral(":/translations"));
    load(qtCatalog(language), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Installing a catalog posts the change to every window; deliver it now, so every window
    // is in the new language when this returns.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    Q_EMIT languageChanged(language);
}
