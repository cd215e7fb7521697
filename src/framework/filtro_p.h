#pragma once

#include <QDate>
#include <QString>
#include <optional>

class Field;
class Query;
class UpdateSql;

// How the filter dialogs write a value the user typed for a column of the browse query. A
// typed value only ever becomes a literal: a text in quotes (inner quotes doubled), a date
// through TO_DATE, or a number that was read as a number.
namespace filterinput {

enum class ColumnKind { Text, Date, Number };
// The kind of a column of the browse query; a column that is not there counts as text.
ColumnKind columnKind(const Field *field);

// A day typed as day/month/year (two-digit years fall within fifty years of today).
std::optional<QDate> parseDate(const QString &text);
// TO_DATE('dd/mm/yyyy','DD/MM/YYYY') of a typed day; nothing when it is not a day.
std::optional<QString> dateLiteral(const QString &text);
// A typed number written the way SQL reads it (a decimal comma becomes a point); nothing
// when it is not a number.
std::optional<QString> numberLiteral(const QString &text);

// Sets up a criteria table (the browse window's and the filter dialog's): the five text
// columns of a select that returns no row, with update statements that are only comments, so
// rows are added, changed and removed in memory and never reach the database.
void prepareCriteriaTable(Query *criteria, UpdateSql *update);

// The message of a day that cannot be read; the dialogs word its second line differently.
QString invalidDateMessage(const QString &styleWord);

} // namespace filterinput
