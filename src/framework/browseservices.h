#pragma once

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QVariant>

class BandedGridView;
class DbGrid;
class GridView;
class Query;

// What the browse windows need from the criteria filter dialog (TF_FiltroGlobal2).
class CriteriaFilterDialog
{
public:
    virtual ~CriteriaFilterDialog() = default;
    // The dialog's criteria table (Q_Criterio): conector, campo, operador, valor1, valor2,
    // rows kept only in memory.
    virtual Query *criteria() = 0;
    // Shows the dialog; on OK the dialog rewrites the query's WHERE part between the marker
    // lines, reopens it and sets OK.
    virtual void Filtro(Query *MTable) = 0;
    virtual bool OK() const = 0;
};

// One parameter of the browse query as the expression filter dialog hands it back.
struct FilterParameter
{
    QVariant value;
    QString name;
    ParamType type = ParamType::Unknown;
};

// What the older browse window needs from the expression filter dialog (TF_FiltroGlobal).
class ExpressionFilterDialog
{
public:
    virtual ~ExpressionFilterDialog() = default;
    // The browse statement as first shown (sql::statementText form), set by the caller.
    virtual void setSQL_MAINTABLE(const QString &sql) = 0;
    // The condition memo (MemoWhere).
    virtual QString conditionText() const = 0;
    virtual void setConditionText(const QString &text) = 0;
    virtual QString CONDICAO_EXTRA() const = 0;
    virtual void setCONDICAO_EXTRA(const QString &condition) = 0;
    // The chosen sort list (ListFieldOrderSelect) as comma text.
    virtual QString sortCommaText() const = 0;
    virtual void setSortCommaText(const QString &text) = 0;
    // The new statement; the statement text of MainTable unchanged when the user cancels. With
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
