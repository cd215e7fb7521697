#pragma once

#include "framework/listagem.h"
#include "postalcode/cepreport.h"

// The postal-code report: the rows of the register, each with its CEP and city, under the
// headings "Cep" and "Cidade" between two dotted rules, on the listings' page layout.
class TF_Relatorio_Cep : public TF_Relatorio_Default, public CepReport
{
public:
    TF_Relatorio_Cep();

    void Preview(Query *Q_Cep) override;
};
