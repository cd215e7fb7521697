#pragma once

#include <QString>
#include <QStringList>

// Pieces of statement text that forms put together at run time. The marker comments say where
// a condition and a sort go in a statement kept as a list of lines; each form keeps its own
// rule of what goes where, and all find the marker lines by the same rule.
namespace sql {

inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// A name as a quoted identifier: in double quotes, inner double quotes doubled.
QString quoteIdentifier(const QString &name);
// A text literal: in single quotes, inner single quotes doubled, so a value can never end it.
QString quoteLiteral(const QString &value);

// A marker line is one where the marker stands as a comment of the statement, alone or after
// other text; the marker's text inside a string literal or a quoted name (a typed word, a
// caption) is no marker.
//
// The index of the last marker line, -1 when there is none.
qsizetype lastMarkerLine(const QStringList &lines, const QString &marker);
// Where the first marker comment starts in `text`, -1 when there is none.
qsizetype markerPosition(const QString &text, const QString &marker);

// A statement's text as lines: split at line breaks, without a trailing carriage return.
QStringList lines(const QString &text);
// A statement's lines as the browse windows and the filter dialogs exchange them: every line
// followed by a line break.
QString statementText(const QStringList &lines);

// A list written as comma text and read back: entries with a blank, a comma or a double
// quote are put in double quotes (inner quotes doubled, as a quoted name); reading also splits
// at blanks outside quotes and strips the quotes.
QString toCommaText(const QStringList &items);
QStringList fromCommaText(const QString &text);

} // namespace sql
