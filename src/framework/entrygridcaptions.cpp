#include "framework/entrygridcaptions.h"

#include "session/datamodule.h"

CaptionTable::CaptionTable(QObject *parent) : QObject(parent)
{
    if (DataModule_Library && DataModule_Library->siLangDispatcher_Main) {
        LanguageDispatcher *d = DataModule_Library->siLangDispatcher_Main;
        m_language = d->activeLanguage();
        connect(d, &LanguageDispatcher::languageChanged, this, &CaptionTable::apply);
    }
}

QString CaptionTable::Texts::in(int language) const
{
    switch (language) {
    case 2:
        return es;
    case 3:
        return en;
    default:
        return pt;
    }
}

void CaptionTable::addCaption(QObject *target, const QString &pt, const QString &es,
                              const QString &en)
{
    m_captions.append({target, {pt, es, en}});
    target->setProperty("text", m_captions.last().texts.in(m_language));
}

void CaptionTable::addString(const QString &id, const QString &pt, const QString &es,
                             const QString &en)
{
    m_strings.insert(id, {pt, es, en});
}

QString CaptionTable::string(const QString &id) const
{
    return m_strings.value(id).in(m_language);
}

void CaptionTable::apply(int language)
{
    m_language = language;
    for (const Caption &c : std::as_const(m_captions)) {
        if (c.target)
            c.target->setProperty("text", c.texts.in(language));
    }
}
