#pragma once

#include <QString>

// The outcome of a postal-code lookup: filled by the web-service lookup (TF_CEP) or by a
// caller's lookup in the local tables.
struct TDadosCEP
{
    double IDCidade = 0;     // ID_CIDADE in KOVAL_FIN.CIDADE
    QString CodigoMunicipio; // IBGE municipality code
    QString CEP;             // five digits, "-", three digits
    QString Endereco;
    QString UF;
    QString Municipio;
    QString Bairro;
};

// What a caller needs of the web-service postal-code lookup window (TF_CEP).
class CepLookup
{
public:
    virtual ~CepLookup() = default;
    // 0 found (Dados filled), -1 not found, any other value a failure of the service.
    virtual int Consulta(const QString &pCEP) = 0;
    // The search window: -2 when the user gives up, else what Consulta gave for the pick.
    virtual int Pesquisa() = 0;
    // The outcome of the last lookup.
    virtual TDadosCEP &Dados() = 0;
};
