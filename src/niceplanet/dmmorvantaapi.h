#pragma once

#include <QObject>
#include <QString>
#include <optional>

class Database;
class Query;

// The integration log: one record per exchange with an outward interface, written by the
// database's log procedure. It also holds, by name, the statements the NicePlanet client
// reads its configuration and the platform's ids with.
class TDMMorvantaAPI : public QObject
{
    Q_OBJECT
public:
    explicit TDMMorvantaAPI(Database *database, QObject *parent = nullptr);
    ~TDMMorvantaAPI() override;

    Query *Q_InsereLog;

    // Runs Q_InsereLog with the parameters set on it. Errors are not caught.
    void runInsertLog();

    // An outward interface's row of KOVAL_MAT.INTEGRACAO_API.
    struct InterfaceApi
    {
        QString host;
        QString porta; // the part of the address after its second ":"
        QString usuario;
        QString senha;
        QString dominio;
    };
    // The row with key `idIntegracaoApi`, or the one named "SMGEO" for 0.
    std::optional<InterfaceApi> interfaceApi(int idIntegracaoApi) const;
    // Whether an interface named SMGEO is configured at all.
    bool smgeoInterfaceExists() const;
    // The CPF or CNPJ, formatted, of the rancher of the property with CAR `car` who owns the
    // cattle purchase order; empty when there is none.
    QString ownerCpf(const QString &car, const QString &id_ordem_compra_gado) const;
    // The platform's id of the rancher who owns the purchase order, else of the property's
    // rancher.
    std::optional<QString> integratedRancher(const QString &id_ordem_compra_gado,
                                             const QString &id_propriedade_rural) const;
    // The platform's ids of the property and of its link to the rancher: those of the purchase
    // order's property, else of the property itself.
    struct IntegratedProperty
    {
        QString idPropriedade;
        QString idVinculo;
    };
    std::optional<IntegratedProperty> integratedProperty(const QString &id_ordem_compra_gado,
                                                         const QString &id_propriedade_rural) const;

private:
    Database *m_database;
};

// The data module of the client that exists at the moment (nullptr when none).
extern TDMMorvantaAPI *DMMorvantaAPI;
