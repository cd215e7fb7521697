#pragma once

#include "platform/app/languagedispatcher.h"
#include "platform/db/database.h"

#include <QHash>
#include <QObject>

// The grid toolkit's own texts in the user's language, from the optional translation file
// beside the host's executable (one INI section per language).
class GridLocalizer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool isActive() const { return m_active; }
    QString language() const { return m_language; }
    // The translated text of a toolkit string, or `fallback` when inactive or unknown.
    QString text(const QString &key, const QString &fallback) const;
    // Loads `path`, selects the language at `index` (0-based) and activates; false if the
    // file has no such language.
    bool load(const QString &path, int index);

private:
    bool m_active = false;
    QString m_language;
    QHash<QString, QString> m_texts;
};

// The module's data module: the connection "Data_Base" shared by every query, the language
// dispatcher and the grid toolkit's localizer.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;

    Database *Database1;
    LanguageDispatcher *siLangDispatcher_Main;
    GridLocalizer *cxLocalizer;

    void DataModuleCreate(QObject *Sender);
    void Database1AfterConnect(Database &Sender);
    // The host's lost session opened again: the settings the host gave it at logon, and the
    // company last chosen.
    void Database1AfterReconnect(Database &Sender);
    void SetEmpresa(double codigo_empresa);

    // The parameter list used when the module connects by itself (before any DBSync).
    static QStringList configuredParams();

private:
    double m_empresa = 0; // the company last set; 0 before any
};

// The module-wide instance, created at load and freed at exit.
extern TDataModule_Library *DataModule_Library;
