#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace fmt {

// The module's own locale (Brazilian Portuguese, dates day/month/year): how it shows and reads
// numbers and dates whatever locale the host's process runs with. The host's default locale is
// never changed.
const QLocale &moduleLocale();

// Formats a number by a picture such as "##,###,##0.00" or "Total:,0": '0' a digit always
// shown, '#' a digit shown when significant, ',' anywhere asks for thousands separators, the
// first '.' is the decimal point, text in quotes and other characters are copied. Up to
// three sections separated by ';' serve positive, negative and zero values. The separators
// are the locale's.
QString formatFloat(const QString &picture, double value,
                    const QLocale &locale = moduleLocale());

// A number as plain text with the locale's decimal separator and no grouping (12,5 / 12345).
QString plainNumber(double value, const QLocale &locale = moduleLocale());

// Dates as the module shows them (day/month/year); a date-time without a time of day shows
// the date only.
QString dateText(const QDate &date);
QString dateTimeText(const QDateTime &dateTime);

} // namespace fmt
