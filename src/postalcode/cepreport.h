#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class Query;

// The postal-code report TF_Relatorio_Cep: A4 portrait, title "Cep", the headings "Cep" and
// "Cidade" between two dotted lines, one line per row of the register's row set with its CEP
// and CIDADE, the page footer of the report base. The unit that builds it registers it here;
// the register's "Imprime" creates one, previews it and frees it.
class CepReport
{
public:
    virtual ~CepReport() = default;
    // Shows the rows of `Q_Cep` in their order and returns when the preview closes.
    virtual void Preview(Query *Q_Cep) = 0;
};

namespace CepReports {

using Factory = std::function<std::unique_ptr<CepReport>(QWidget *owner)>;

void setFactory(Factory factory);
// Throws Error when no report is registered.
std::unique_ptr<CepReport> create(QWidget *owner);

} // namespace CepReports
