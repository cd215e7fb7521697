#pragma once

#include <QString>
#include <QStringList>

// The statement rewrites of the browse windows' title-click sort. A browse statement is an
// outer "SELECT * FROM(" around an inner select whose columns carry their captions, so a
// condition and a sort can follow the closing parenthesis; the comment lines below mark
// where they start.
namespace EntryGridSql {

inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// A name as a quoted identifier: in double quotes, inner double quotes doubled.
QString quotedName(const QString &name);

// The sort of the current browse windows: drops the last ORDER BY marker line (not the
// first line of the text) and all after it, adds the WHERE marker when the text has none
// yet, then the ORDER BY marker and `orderByLine`.
QStringList replaceSort(const QStringList &lines, const QString &orderByLine);

// The sort of the older browse window: ascending, or descending when the text already sorts
// ascending by this field; the text is cut before the first ORDER BY marker, or wrapped in
// an outer select when it has none.
QStringList toggleSort(const QStringList &lines, const QString &quotedField);

} // namespace EntryGridSql
