#pragma once

#include <QObject>

class Database;
class Query;

// The integration log: one record per exchange with an outward interface, written by the
// database's log procedure.
class TDMMorvantaAPI : public QObject
{
    Q_OBJECT
public:
    explicit TDMMorvantaAPI(Database *database, QObject *parent = nullptr);
    ~TDMMorvantaAPI() override;

    Query *Q_InsereLog;

    // Runs Q_InsereLog with the parameters set on it. Errors are not caught.
    void executaInsereLog();
};

// The data module of the client that exists at the moment (nullptr when none).
extern TDMMorvantaAPI *DMMorvantaAPI;
