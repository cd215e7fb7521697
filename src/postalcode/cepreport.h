#pragma once

class Query;

// The postal-code report TF_Relatorio_Cep: A4 portrait, title "Cep", the headings "Cep" and
// "Cidade" between two dotted lines, one line per row of the register's row set with its CEP
// and CIDADE, the page footer of the report base. The register's "Imprime" makes one through
// the module's services (framework/moduleservices.h), previews it and frees it.
class CepReport
{
public:
    virtual ~CepReport() = default;
    // Shows the rows of `Q_Cep` in their order and returns when the preview closes.
    virtual void Preview(Query *Q_Cep) = 0;
};
