#pragma once

#include "platform/report/pagemodel.h"

#include <QString>
#include <memory>

class QWidget;

namespace report {
class PagedReport;
class Report;
} // namespace report

// What the report windows do with a report: lay it out, write it to a PDF file, print it,
// open a written file on the desktop. Long work shows progress and can be cancelled (which
// ends in Abort, with no file left half-written).
namespace reportoutput {

// Lays the report out to count its pages, with progress; its pages are laid out again as they
// are wanted.
std::shared_ptr<report::PagedReport> produce(report::Report &report, QWidget *parent);

// Writes the report as a PDF file, each page as it is laid out; the file is replaced only when
// the document is complete.
void writePdf(report::Report &report, const QString &path, QWidget *parent);
void writePdf(report::PagedReport &report, const QString &path, QWidget *parent);

// Asks "O Arquivo informado já existe…" when the file exists; false when the answer is No.
bool confirmOverwrite(const QString &path);

// Asks for a file name to save into (a save dialog named SaveDialogPdf or SaveDialog1);
// empty when cancelled. Its title and the filters below are in the module's language.
QString askSavePath(QWidget *parent, const QString &objectName, const QString &filter,
                    const QString &suffix, const QString &proposed = {});
QString pdfFilter();
QString spreadsheetFilter();

// Prints the pages: with `askPrinter` through the printer dialog (printer, copies, page
// range), else on the default printer. With no printer installed the user is told so and may
// save the same pages as a PDF file instead.
void print(report::PagedReport &report, QWidget *parent, bool askPrinter);
void print(report::Report &report, QWidget *parent, bool askPrinter);

// Opens a file with the desktop's default application for it; false when none could be
// started.
bool openDocument(const QString &path);

} // namespace reportoutput
