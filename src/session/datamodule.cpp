/*
 * Sets up the module's one database connection and prepares each session opened on it. The
 * constructor hands the connection its parameters and two hooks: one runs after a connect, the
 * other after a lost session is opened again. Both enable the role, set the language parameters
 * and select the company, in that order. SetEmpresa remembers its company in m_company, which is
 * how the choice survives a reconnect.
 */
#include "session/datamodule.h"

#include "platform/app/settings.h"
#include "platform/db/displayformat.h"
#include "platform/db/sqltext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

// Code that reaches the database through this pointer checks it for null first, as db() in the
// routines does.
TDataModule_Library *DataModule_Library = nullptr;

// The three components are children of this object, so QObject deletes them and no destructor code
// is needed for that.
TDataModule_Library::TDataModule_Library(QObject *parent)
    : QObject(parent), Database1(new Database(QStringLiteral("Data_Base"), this)),
      siLangDispatcher_Main(new LanguageDispatcher(this)), cxLocalizer(new GridLocalizer(this))
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1->setObjectName(QStringLiteral("Database1"));
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->setLanguageNames(
        {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")});
    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));
    Database1->setParams(configuredParams());
    // The hooks are in place before the constructor ends, so a connection opened afterwards finds
    // its session setup ready.
    Database1->afterConnect = [this](Database &db) { Database1AfterConnect(db); };
    Database1->afterReconnect = [this](Database &db) { Database1AfterReconnect(db); };
    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library()
{
    // Closed while this object is still whole: the Database is a child and is deleted only later,
    // in the QObject destructor, when m_company is already gone.
    Database1->close();
}

QStringList TDataModule_Library::configuredParams()
{
    // Where to connect and as whom are installation settings with no built-in value.
    auto setting = [](const char *key) {
        return modulesettings::value(QLatin1String(key)).toString();
    };
    // Each entry has the form NAME=value. DEFAULT COMPANY is read back by name in the connect and
    // reconnect hooks, so its spelling must match there.
    QStringList p{
        QStringLiteral("SERVER NAME=") + setting("database/server_name"),
        QStringLiteral("USER NAME=") + setting("database/user_name"),
        QStringLiteral("PASSWORD=") + setting("database/password"),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
    const QString driver = setting("database/driver");
    // Without a configured driver the entry is left out rather than passed with an empty value.
    if (!driver.isEmpty())
        p << QStringLiteral("DRIVER NAME=") + driver;
    return p;
}

void TDataModule_Library::DataModuleCreate(QObject *)
{
    // Beside the host's executable, when the installation has one.
    loadGridTranslation(QCoreApplication::applicationDirPath());
}

bool TDataModule_Library::loadGridTranslation(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("traducaodevexpress.ini"));
    // The translation file is optional, so its absence is reported by the result and not as an
    // error.
    if (!QFileInfo::exists(path))
        return false;
    // Languages are counted from 0, so 1 selects the second one.
    return cxLocalizer->load(path, 1);
}

namespace {

// Enables the role KOVAL_USER with the installation's role password: without it the session
// reads but changes nothing.
void enableKovalRole(Database &db)
{
    const QString rolePassword =
        modulesettings::value(QStringLiteral("database/role_password")).toString();
    // Stops with a message that names the missing setting, before any statement is sent.
    if (rolePassword.isEmpty())
        throw DatabaseError(
            QStringLiteral("Senha do papel KOVAL_USER não configurada (database/role_password)"));
    // Oracle takes no bound parameter here, and as a quoted identifier the password cannot
    // change the statement; on PostgreSQL it never leaves this process (roleauth.h).
    db.run(QStringLiteral("SET ROLE KOVAL_USER IDENTIFIED BY %1")
               .arg(sql::quoteIdentifier(rolePassword)));
}

} // namespace

void TDataModule_Library::Database1AfterConnect(Database &Sender)
{
    // The role comes first, so the calls that follow already run with its rights. An exception
    // here leaves the language parameters and the company unset.
    enableKovalRole(Sender);
    Sender.run(QStringLiteral("BEGIN KOVAL.SET_NLS_PARAMETERS; END;"));
    bool ok = false;
    // The parameter is text and is read by the module's number format first, then by the C locale,
    // where a dot is the decimal point. If neither can read it, company 1 is used.
    double company =
        fmt::moduleLocale().toDouble(Sender.param(QStringLiteral("DEFAULT COMPANY")), &ok);
    if (!ok)
        company = QLocale::c().toDouble(Sender.param(QStringLiteral("DEFAULT COMPANY")), &ok);
    if (!ok)
        company = 1;
    Sender.run(QStringLiteral("BEGIN KOVAL.PKG_KOVAL.SET_EMPRESA(:empresa); END;"),
               SqlParams().number(QStringLiteral("empresa"), company));
}

void TDataModule_Library::Database1AfterReconnect(Database &Sender)
{
    // The host enabled the role at logon; a new session must do it again.
    enableKovalRole(Sender);
    Sender.run(QStringLiteral("BEGIN KOVAL.SET_NLS_PARAMETERS; END;"));
    // m_company is filled by SetEmpresa alone, not by the first connect. While it is still 0, the
    // DEFAULT COMPANY parameter decides again, with 1 as the last resort. After SetEmpresa(3), a
    // reopened session returns to company 3.
    double company = m_company;
    if (company == 0) {
        bool ok = false;
        company = QLocale::c().toDouble(Sender.param(QStringLiteral("DEFAULT COMPANY")), &ok);
        if (!ok)
            company = 1;
    }
    Sender.run(QStringLiteral("BEGIN KOVAL.PKG_KOVAL.SET_EMPRESA(:empresa); END;"),
               SqlParams().number(QStringLiteral("empresa"), company));
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    // Kept for Database1AfterReconnect, since the company selected in the package belongs to the
    // database session and is lost with it.
    m_company = codigo_empresa;
    Database1->run(QStringLiteral("BEGIN KOVAL.PKG_KOVAL.SET_EMPRESA(:empresa); END;"),
                   SqlParams().number(QStringLiteral("empresa"), codigo_empresa));
}
