#pragma once

#include "platform/app/languagedispatcher.h"
#include "platform/db/database.h"
#include "platform/ui/gridlocalizer.h"

#include <QHash>
#include <QObject>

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
    // Loads the grid translation file "traducaodevexpress.ini" of `folder` and selects its
    // second language; false, with the grids' built-in texts kept, when there is none.
    bool loadGridTranslation(const QString &folder);
    void Database1AfterConnect(Database &Sender);
    // The host's lost session opened again: the role and the settings the host gave it at
    // logon, and the company last chosen.
    void Database1AfterReconnect(Database &Sender);
    void SetEmpresa(double codigo_empresa);

    // The parameter list used when the module connects by itself (before any DBSync).
    static QStringList configuredParams();

private:
    double m_company = 0; // the company last set; 0 before any
};

// The module-wide instance, created at load and freed at exit.
extern TDataModule_Library *DataModule_Library;
