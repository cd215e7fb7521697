#pragma once

#include <QString>
#include <QVariant>

// The order of text in lists, as a Brazilian reads them and as the database sorts (an ICU
// collation for pt-BR at the secondary level): accented letters and Ç beside their plain
// letters, case ignored; texts that differ only in case keep the order of their characters,
// so the order is the same on every run.
namespace collation {

int compareText(const QString &a, const QString &b);

// Two values of one column: text as above, numbers and dates by value; an empty (NULL) value
// after every other, as the database puts it in an ascending sort.
int compareValues(const QVariant &a, const QVariant &b);

} // namespace collation
