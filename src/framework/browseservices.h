#pragma once

#include "framework/permissions.h"

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class BandedGridView;
class DbGrid;
class GridView;
class Query;
class QWidget;
class UpdateSql;


// What the browse windows need from the criteria filter dialog (TF_FiltroGlobal2).
class FiltroGlobal2Dialog
{
public:
    virtual ~FiltroGlobal2Dialog() = default;
    // The dialog's criteria table (Q_Criterio): conector, campo, operador, valor1, valor2,
    // rows kept only in memory.
    virtual Query *criteria() = 0;
    // Shows the dialog; on OK the dialog rewrites the query's WHERE part between the marker
    // lines, reopens it and sets OK.
    virtual void Filtro(Query *MTable) = 0;
    virtual bool OK() const = 0;
};

// Sets up a criteria table: the five text columns of a select that returns no row, with
// update statements that are only comments, so rows are added, changed and removed in memory
// and never reach the database.
void prepareCriteriaTable(Query *criteria, UpdateSql *update);

// One parameter of the browse query as the expression filter dialog hands it back.
struct FilterParameter
{
    QVariant value;
    QString name;
    ParamType type = ParamType::Unknown;
};

// What the older browse window needs from the expression filter dialog (TF_FiltroGlobal).
class FiltroGlobalDialog
{
public:
    virtual ~FiltroGlobalDialog() = default;
    // The browse statement as first shown (statementText form), set by the caller.
    virtual void setSQL_MAINTABLE(const QString &sql) = 0;
    // The condition memo (MemoWhere).
    virtual QString conditionText() const = 0;
    virtual void setConditionText(const QString &text) = 0;
    virtual QString CONDICAO_EXTRA() const = 0;
    virtual void setCONDICAO_EXTRA(const QString &condition) = 0;
    // The chosen sort list (ListFieldOrderSelect) as comma text.
    virtual QString sortCommaText() const = 0;
    virtual void setSortCommaText(const QString &text) = 0;
    // The new statement; statementText(MainTable) unchanged when the user cancels. With
    // `Oculto` the dialog is not shown; a failing test then ends with Abort.
    virtual QString Filtro(Query *MainTable, bool Oculto) = 0;
    virtual int ParametersCount() const = 0;
    virtual QList<FilterParameter> ParametersValues() const = 0;
};

// The quick listing of a browse grid (TF_Listagem5 and the older TF_Listagem).
class GridListingReport
{
public:
    virtual ~GridListingReport() = default;
    virtual void CriaRelatorio(DbGrid *Grid) = 0;
    // The older listing knows only plain grids and ignores these.
    virtual void CriaRelatorio(GridView *cxGridTV) = 0;
    virtual void CriaRelatorio(BandedGridView *cxGridBDTV) = 0;
    // The title label QRLabel1.
    virtual void setTitle(const QString &title) = 0;
    // Shows the listing on screen and returns when the preview closes.
    virtual void Preview() = 0;
};

// Where the units that build these dialogs and reports register them. The browse windows
// create one for each use and free it afterwards; the owner passed is the browse window, or
// nullptr for an object owned by the application. Without a registered factory the filters
// are the framework's own dialogs (a null factory brings them back).
namespace BrowseServices {

using FiltroGlobal2Factory = std::function<std::unique_ptr<FiltroGlobal2Dialog>(QWidget *owner)>;
using FiltroGlobalFactory = std::function<std::unique_ptr<FiltroGlobalDialog>(QWidget *owner)>;
using ListingFactory = std::function<std::unique_ptr<GridListingReport>(QWidget *owner)>;

void setFiltroGlobal2Factory(FiltroGlobal2Factory factory);
void setFiltroGlobalFactory(FiltroGlobalFactory factory);
void setListagem5Factory(ListingFactory factory);
void setListagemFactory(ListingFactory factory);

// The listings throw Error when nothing is registered.
std::unique_ptr<FiltroGlobal2Dialog> createFiltroGlobal2(QWidget *owner);
std::unique_ptr<FiltroGlobalDialog> createFiltroGlobal(QWidget *owner);
std::unique_ptr<GridListingReport> createListagem5(QWidget *owner);
std::unique_ptr<GridListingReport> createListagem(QWidget *owner);

} // namespace BrowseServices

// A statement's text as the browse windows and the filter dialogs exchange it: every line
// followed by a line break.
QString statementText(const Query *q);

// A list written as comma text and read back: entries with a blank, a comma or a double
// quote are put in double quotes (inner quotes doubled); reading also splits at blanks
// outside quotes and strips the quotes.
QString toCommaText(const QStringList &items);
QStringList fromCommaText(const QString &text);
