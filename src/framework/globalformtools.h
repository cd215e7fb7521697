#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class DbGrid;
class QWidget;

// The Enter key of the framework's windows, for their key-press handler: in a plain data grid
// the selected column moves one to the right (from the last to the first); a memo keeps the
// Enter for its line break; anywhere else the key is swallowed and the focus moves to the next
// control in tab order. Key is cleared when the key was used up.
void enterKeyPress(QWidget *window, QChar &Key);

// Moves the focus from `from` to the next control of its window that takes the Tab focus.
void focusNextControl(QWidget *from);

// The sort by a clicked title of the detail and plain windows: whatever follows the last
// "/* Clausula ORDER BY */" line (not the first line) is replaced; the "/* Clausula WHERE */"
// marker is appended when no such line was found. `sqlName` is the column as the statement
// knows it.
QStringList sortedByTitle(const QStringList &lines, const QString &sqlName);

// Applies that sort to the grid's query and opens it again, under the database-wait cursor.
void sortGridByTitle(DbGrid *grid, int column);
