#include "framework/reportoutput.h"

#include "platform/app/dialogs.h"
#include "platform/error.h"
#include "platform/report/report.h"
#include "platform/report/reportpainter.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/progress.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QUrl>

namespace reportoutput {
namespace {

// The texts of this unit in the module's language.
QString text(const char *source)
{
    return QCoreApplication::translate("ReportOutput", source);
}

// Writes through a QSaveFile: the target is replaced only by a complete document.
template <class Write> void saveAtomically(const QString &path, Write write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1:\n%2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    write(file); // a throw drops the file unwritten
    if (!file.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1:\n%2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
}

// Without a printer the same pages can go into a PDF file: the file the user chose, or
// empty.
QString pdfInsteadOfPrinter(QWidget *parent, const QString &title)
{
    if (Dialogs::show(Dialogs::Kind::Confirmation, Dialogs::caption(Dialogs::Kind::Confirmation),
                      text(QT_TRANSLATE_NOOP("ReportOutput",
                                             "Nenhuma impressora está instalada neste "
                                             "computador.\r\nDeseja salvar o relatório em um "
                                             "arquivo PDF?")),
                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return {};
    const QString path =
        askSavePath(parent, QStringLiteral("SaveDialogPdf"), pdfFilter(), QStringLiteral("pdf"),
                    title);
    if (path.isEmpty() || !confirmOverwrite(path))
        return {};
    return path;
}

void tellSaved(const QString &path)
{
    Dialogs::information(text(QT_TRANSLATE_NOOP("ReportOutput", "Relatório salvo em %1"))
                             .arg(QDir::toNativeSeparators(path)));
}

bool noPrinter()
{
    return QPrinterInfo::availablePrinters().isEmpty();
}

} // namespace

std::shared_ptr<report::PagedReport> produce(report::Report &report, QWidget *parent)
{
    BusyCursor busy;
    ProgressFeedback progress(text(QT_TRANSLATE_NOOP("ReportOutput", "Gerando o relatório...")),
                              parent);
    report::LayoutOptions options;
    options.progress = progress.callback();
    std::shared_ptr<report::PagedReport> paged = report.paginate(options);
    return paged;
}

void writePdf(report::Report &report, const QString &path, QWidget *parent)
{
    BusyCursor busy;
    ProgressFeedback progress(
        text(QT_TRANSLATE_NOOP("ReportOutput", "Exportando o relatório...")), parent);
    saveAtomically(path, [&](QSaveFile &file) {
        report::PdfSink sink(&file);
        report::LayoutOptions options;
        options.progress = progress.callback();
        report.layout(options, sink);
        if (!sink.finish())
            throw Error(QStringLiteral("Não foi possível gravar o documento PDF."));
    });
}

void writePdf(report::PagedReport &report, const QString &path, QWidget *parent)
{
    BusyCursor busy;
    ProgressFeedback progress(
        text(QT_TRANSLATE_NOOP("ReportOutput", "Exportando o relatório...")), parent);
    saveAtomically(path,
                   [&](QSaveFile &file) { report::writePdf(report, &file, progress.callback()); });
}

bool confirmOverwrite(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    return Dialogs::show(Dialogs::Kind::Warning, Dialogs::caption(Dialogs::Kind::Warning),
                         QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o "
                                        "arquivo existente?"),
                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString askSavePath(QWidget *parent, const QString &objectName, const QString &filter,
                    const QString &suffix, const QString &proposed)
{
    QFileDialog dialog(parent, text(QT_TRANSLATE_NOOP("ReportOutput", "Salvar como")));
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The overwrite question is ours, with the module's text.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void print(report::PagedReport &report, QWidget *parent, bool askPrinter)
{
    const QString title = report.meta().title;
    if (noPrinter()) {
        const QString path = pdfInsteadOfPrinter(parent, title);
        if (!path.isEmpty()) {
            writePdf(report, path, parent);
            tellSaved(path);
        }
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    int from = 0, to = 0;
    if (askPrinter) {
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("PrintDialog1"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        dialog.setMinMax(1, qMax(1, report.pageCount()));
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (printer.printRange() == QPrinter::PageRange) {
            from = printer.fromPage();
            to = printer.toPage();
        }
    }
    BusyCursor busy;
    ProgressFeedback progress(text(QT_TRANSLATE_NOOP("ReportOutput", "Imprimindo...")), parent);
    report::printPages(report, &printer, from, to, progress.callback());
}

void print(report::Report &report, QWidget *parent, bool askPrinter)
{
    if (noPrinter()) {
        const QString path = pdfInsteadOfPrinter(parent, report.definition.title);
        if (!path.isEmpty()) {
            writePdf(report, path, parent);
            tellSaved(path);
        }
        return;
    }
    const std::shared_ptr<report::PagedReport> paged = produce(report, parent);
    print(*paged, parent, askPrinter);
}

QString pdfFilter()
{
    return text(QT_TRANSLATE_NOOP("ReportOutput", "Documentos PDF (*.pdf)"));
}

QString spreadsheetFilter()
{
    return text(QT_TRANSLATE_NOOP("ReportOutput", "Planilhas (*.xlsx)"));
}

bool openDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace reportoutput
