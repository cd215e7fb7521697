#pragma once

#include "framework/browseservices.h"

#include <QObject>
#include <QStringList>

class Query;
struct DbGridColumn;
struct GridViewColumn;

// Stand-ins for the filter dialogs and the listings, put into the module's services from
// install() to uninstall(): what the user does in them is scripted, and what the browse window
// handed over is recorded.
namespace standins {

void install();
void uninstall();

// The criteria filter dialog.
struct Filtro2
{
    // What the user does, in order: remove every row, add rows (conector, campo, operador,
    // valor1, valor2), then confirm or cancel.
    bool clearRows = false;
    QList<QStringList> addRows;
    bool ok = true;
    bool fail = false; // the dialog fails before showing

    // What was seen.
    int created = 0;
    int alive = 0;
    QObject *owner = nullptr;
    QList<QStringList> rowsAtEntry;
};
Filtro2 &filtro2();

// The expression filter dialog.
struct Filtro
{
    // Its answer: the statement (empty: the query's statement unchanged, as on cancel), the
    // parameters, the memo and sort list as the user left them.
    QString result;
    QList<FilterParameter> parameters;
    QString conditionOut;
    QString sortOut;

    int created = 0;
    int alive = 0;
    QString sqlMainTable, conditionIn, extraIn, sortIn;
    bool oculto = false;
};
Filtro &filtro();

// The listings.
struct Listing
{
    QStringList calls; // "Listagem5:DbGrid:DBGrid1", "title:...", "preview"
    int alive = 0;
};
Listing &listing();

void reset();
DbGridColumn gridColumn(const QString &field, const QString &title, int width,
                        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
GridViewColumn viewColumn(const QString &field);
// The rows of a query, each as its field values in text.
QList<QStringList> rows(Query *q);

} // namespace standins
