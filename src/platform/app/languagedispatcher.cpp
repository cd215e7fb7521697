#include "platform/app/languagedispatcher.h"

#include <QCoreApplication>
#include <QTranslator>

LanguageDispatcher::LanguageDispatcher(QObject *parent) : QObject(parent) {}

LanguageDispatcher::~LanguageDispatcher()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator);
    delete m_translator;
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        m_translator = nullptr;
    }
    m_active = language;
    // Portuguese is the language of the source texts; the others come from resources.
    static const char *const files[] = {nullptr, nullptr, "koval_es", "koval_en"};
    if (language >= 2 && language <= 3) {
        auto *t = new QTranslator;
        if (t->load(QLatin1String(files[language]), QStringLiteral(":/translations"))) {
            QCoreApplication::installTranslator(t);
            m_translator = t;
        } else {
            delete t;
        }
    }
    Q_EMIT languageChanged(language);
}
