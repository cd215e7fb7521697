#pragma once

#include <QString>
#include <QStringList>

// The statements by which the register reads and writes its tables: the property row with its
// captioned columns, and the rows of distances, block history, documents and monitoring
// requests of a property. Each is a list of lines, as the queries and update objects take them.
namespace propertytables {

// A stored column of KOVAL_PEC.PROPRIEDADE_RURAL and the label it has in the property row.
struct Column
{
    const char *name;
    const char *label;
};
// The 56 written columns, ID_PROPRIEDADE_RURAL to NUMERO_MATRICULA, in table order.
const QList<Column> &columns();

// The properties of the rancher :ENTIDADE (its ID_ENTIDADE; 0 lists every rancher's), ordered
// by rancher and property name, as an outer select over captioned columns.
QStringList propertyList();
QStringList propertyInsert();
QStringList propertyModify();
QStringList propertyDelete();
// Reads and locks the stored property (:OLD_ID_PROPRIEDADE_RURAL) with its written columns
// under their labels, to compare with the row as read before it is overwritten.
QStringList propertyLock();

// Block history of :id_propriedade_rural, newest first, and its writes (the user is the
// connection's, whatever the row holds).
QStringList blockHistory();
QStringList blockHistoryInsert();
QStringList blockHistoryModify();
QStringList blockHistoryDelete();
// The current block type of :id_propriedade_rural.
QStringList currentBlock();

// Distances of :ID_PROPRIEDADE_RURAL with their total and the company's name.
QStringList distances();
QStringList distanceInsert();
QStringList distanceModify();
QStringList distanceDelete();
// Reads and locks the stored distance (:OLD_ID_PROPRIEDADE_RURAL_DISTANCIA) to compare it with
// the row as read.
QStringList distanceLock();

// Active documents of :ID_PROPRIEDADE_RURAL with the captions of their type and subtype.
QStringList documents();
QStringList documentInsert();
QStringList documentModify();
QStringList documentDelete();
// Stores the attached file (:ARQUIVO, :NOME_ARQUIVO) of :ID_PROPRIEDADE_RURAL_DOCTOS.
QStringList documentFileUpdate();

// Monitoring requests of :id_propriedade_rural (its own and those of its purchase orders),
// newest first.
QStringList monitoring();
QStringList monitoringInsert();
QStringList monitoringModify();
QStringList monitoringDelete();

} // namespace propertytables
