#pragma once

#include <QString>
#include <functional>

class Query;

// Writing a query's rows into a spreadsheet file: the fields' display names in the first row,
// then one row per record, columns sized to their texts.
struct QuerySheetOptions
{
    enum class Cells {
        // Number fields as numbers (whole-number fields as integers), date and date-time
        // fields as dates, anything else as its display text.
        ByFieldKind,
        // Each value's text: a number when it reads as one, else a date when it reads as
        // one, else text.
        ByText,
    };
    QString sheetName = QStringLiteral("Relatório");
    Cells cells = Cells::ByFieldKind;
    int columns = 0; // the first n fields; 0 for all
    // Called now and then with rows done and total; false cancels (Abort, no file written).
    std::function<bool(int, int)> progress;
};

// Throws Error when the file cannot be written; the file is replaced only when complete.
void writeQueryToSpreadsheet(Query *query, const QString &path, const QuerySheetOptions &options);
