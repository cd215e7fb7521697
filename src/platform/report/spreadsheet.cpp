#include "platform/report/spreadsheet.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <xlsxwriter.h>

#include <cstdio>

struct SpreadsheetWriter::Private
{
    QString path;
    QString temporary;
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_format *header = nullptr;
    lxw_format *integer = nullptr;
    lxw_format *dateTime = nullptr;
    lxw_format *date = nullptr;
    QByteArray tmpdir;

    void check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            throw Error(QStringLiteral("Erro ao gravar a planilha: %1")
                            .arg(QString::fromUtf8(lxw_strerror(error))));
    }
};

namespace {

lxw_datetime toLxw(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return lxw_datetime{d.year(), d.month(),  d.day(),
                        t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

} // namespace

SpreadsheetWriter::SpreadsheetWriter(const QString &path, const QString &sheetName)
    : d(std::make_unique<Private>())
{
    d->path = path;
    const QFileInfo target(path);
    // Built beside the target, so the final rename stays on one file system; created by the
    // writer itself, so the file gets the user's usual permissions.
    if (!QFileInfo(target.absolutePath()).isWritable())
        throw Error(QStringLiteral("Não foi possível gravar em %1.")
                        .arg(QDir::toNativeSeparators(target.absolutePath())));
    d->temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                   QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate64(), 0, 36);
    d->tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d->tmpdir.data();
    options.use_zip64 = LXW_TRUE;
    d->workbook = workbook_new_opt(QFile::encodeName(d->temporary).constData(), &options);
    if (!d->workbook) {
        QFile::remove(d->temporary);
        throw Error(QStringLiteral("Não foi possível criar a planilha."));
    }
    d->sheet = workbook_add_worksheet(d->workbook, sheetName.toUtf8().constData());
    d->header = workbook_add_format(d->workbook);
    format_set_bold(d->header);
    d->integer = workbook_add_format(d->workbook);
    format_set_num_format(d->integer, "0");
    d->dateTime = workbook_add_format(d->workbook);
    format_set_num_format(d->dateTime, "dd/mm/yyyy hh:mm:ss");
    d->date = workbook_add_format(d->workbook);
    format_set_num_format(d->date, "dd/mm/yyyy");
}

SpreadsheetWriter::~SpreadsheetWriter()
{
    if (d->workbook)
        lxw_workbook_free(d->workbook);
    if (!d->temporary.isEmpty())
        QFile::remove(d->temporary);
}

void SpreadsheetWriter::writeHeader(int row, int column, const QString &text)
{
    d->check(worksheet_write_string(d->sheet, row, lxw_col_t(column), text.toUtf8().constData(),
                                    d->header));
}

void SpreadsheetWriter::writeText(int row, int column, const QString &text)
{
    if (text.isEmpty())
        return;
    d->check(worksheet_write_string(d->sheet, row, lxw_col_t(column), text.toUtf8().constData(),
                                    nullptr));
}

void SpreadsheetWriter::writeNumber(int row, int column, double value)
{
    d->check(worksheet_write_number(d->sheet, row, lxw_col_t(column), value, nullptr));
}

void SpreadsheetWriter::writeInteger(int row, int column, qint64 value)
{
    d->check(worksheet_write_number(d->sheet, row, lxw_col_t(column), double(value), d->integer));
}

void SpreadsheetWriter::writeDateTime(int row, int column, const QDateTime &value)
{
    lxw_datetime dt = toLxw(value);
    d->check(worksheet_write_datetime(d->sheet, row, lxw_col_t(column), &dt, d->dateTime));
}

void SpreadsheetWriter::writeDate(int row, int column, const QDate &value)
{
    lxw_datetime dt = toLxw(QDateTime(value, QTime(0, 0)));
    d->check(worksheet_write_datetime(d->sheet, row, lxw_col_t(column), &dt, d->date));
}

void SpreadsheetWriter::setColumnWidth(int column, double width)
{
    d->check(worksheet_set_column(d->sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr));
}

void SpreadsheetWriter::commit()
{
    lxw_workbook *workbook = d->workbook;
    d->workbook = nullptr;
    d->check(workbook_close(workbook)); // frees the workbook, also on failure
    if (std::rename(QFile::encodeName(d->temporary).constData(),
                    QFile::encodeName(d->path).constData()) != 0)
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.")
                        .arg(QDir::toNativeSeparators(d->path)));
    d->temporary.clear();
}
