#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>

// Writes one sheet of an Office Open XML workbook (.xlsx), row by row. The workbook is built
// in a temporary file beside the target and only replaces the target on commit(); an object
// destroyed without commit() leaves the target as it was and no file behind.
class SpreadsheetWriter
{
public:
    // Throws Error when the folder cannot be written.
    SpreadsheetWriter(const QString &path, const QString &sheetName);
    ~SpreadsheetWriter();
    SpreadsheetWriter(const SpreadsheetWriter &) = delete;
    SpreadsheetWriter &operator=(const SpreadsheetWriter &) = delete;

    // Rows must be written in order (a row may be left out); columns in any order.
    void writeHeader(int row, int column, const QString &text); // bold text
    void writeText(int row, int column, const QString &text);
    void writeNumber(int row, int column, double value);
    void writeInteger(int row, int column, qint64 value);
    void writeDateTime(int row, int column, const QDateTime &value);
    void writeDate(int row, int column, const QDate &value);
    // Width in characters of the default font.
    void setColumnWidth(int column, double width);

    // Writes the workbook and puts it in place; throws Error on failure.
    void commit();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
