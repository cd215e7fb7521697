#pragma once

#include <QObject>
#include <QStringList>

class QTranslator;

// Switches the language of every open window at once. Languages are numbered from 1 in the
// order of `languageNames`; windows follow through Qt's LanguageChange event (the dispatcher
// installs the translator of the active language) and the languageChanged signal.
class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject *parent = nullptr);
    ~LanguageDispatcher() override;

    QStringList languageNames() const { return m_names; }
    void setLanguageNames(const QStringList &names) { m_names = names; }
    int activeLanguage() const { return m_active; }
    // Other numbers are kept as given; only a known language loads translations.
    void setActiveLanguage(int language);

Q_SIGNALS:
    void languageChanged(int language);

private:
    QStringList m_names;
    int m_active = 1;
    QTranslator *m_translator = nullptr;
};
