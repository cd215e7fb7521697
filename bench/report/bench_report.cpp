// The report engine against its floors, in one run:
//  - the "Todas as Informações" property report of about N pages (one property a page; 2,000
//    and 20,000 by default), written to PDF and shown in the preview, each size in a process
//    of its own so that its peak memory is its own: pages per second against painting the
//    same number of pages of plain text to a PDF with QPdfWriter alone, the peak memory, and
//    in the preview the time to the first page and to other pages;
//  - a query of M rows (100,000 by default) exported to a spreadsheet the way the export
//    window does it, in rows per second, against writing the same values with libxlsxwriter
//    alone.
//   bench_report [properties] [--pages N,N,...|all] [--rows M]
// `properties` is the volume of the database (100,000 by default); it is built on first use as
// "koval_bench_N", shared with bench_dataset. Needs the cluster: scripts/pg-local start.
#include "benchsupport.h"
#include "framework/preview.h"
#include "framework/reportoutput.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/report/queryexport.h"
#include "platform/report/report.h"
#include "platform/report/reportviewer.h"
#include "register/relatoriopropriedaderural.h"
#include "session/datamodule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <xlsxwriter.h>


namespace {

QTextStream out(stdout);

double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

// The floor of the PDF: `pages` pages filled with lines of plain text in the report's font.
double plainTextPdf(int pages, const QString &path)
{
    QElapsedTimer t;
    t.start();
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QPdfWriter writer(&file);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(qRound(8 * 1200 / 72.0));
    p.setFont(font);
    const QString line = QStringLiteral("FAZENDA SANTA LUZIA 12345 - RODOVIA BR-155, KM 8, LOTE 3 "
                                        "- MARABÁ PA 68500-970 - 1.234,50 Sim Não");
    for (int n = 0; n < pages; ++n) {
        if (n > 0)
            writer.newPage();
        for (int l = 0; l < 60; ++l)
            p.drawText(QPointF(300, 600 + l * 205), line);
    }
    p.end();
    file.close();
    return seconds(t);
}

// The floor of the spreadsheet: the same cells with libxlsxwriter alone, in the same mode.
double plainSpreadsheet(Query *q, const QString &path)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    QByteArray tmp = QFile::encodeName(QDir::tempPath());
    options.tmpdir = tmp.data();
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Relatório");
    lxw_format *integer = workbook_add_format(wb);
    format_set_num_format(integer, "0");
    const int rows = q->recordCount();
    const int cols = q->fieldCount();
    for (int c = 0; c < cols; ++c)
        worksheet_write_string(ws, 0, c, q->field(c)->displayLabel().toUtf8().constData(), nullptr);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QVariant v = q->valueAt(r, c);
            if (v.isNull())
                continue;
            const Field *f = q->field(c);
            if (f->kind() == FieldKind::Number)
                worksheet_write_number(ws, r + 1, c, v.toDouble(),
                                       f->isInteger() ? integer : nullptr);
            else
                worksheet_write_string(ws, r + 1, c, v.toString().toUtf8().constData(), nullptr);
        }
    }
    workbook_close(wb);
    return seconds(t);
}

const char *const kExport =
    "select p.id_propriedade_rural \"Código\", e.nome \"Pecuarista\", p.descricao \"Nome\", "
    "p.inscricao_produtor \"Inscrição Produtor\", p.cep \"CEP\", p.endereco \"Endereço\", "
    "p.bairro \"Bairro\", c.descricao \"Cidade\", c.uf \"UF\", p.aliquota_funrural \"Alíquota\", "
    "p.area_propriedade \"Área\", p.numero_car \"CAR\" "
    "from koval_pec.propriedade_rural p "
    "join koval_ven.entidade e on e.id_entidade = p.id_entidade "
    "left join koval_fin.cep cep on cep.cep = p.cep "
    "left join koval_fin.cidade c on c.id_cidade = cep.codigo_cidade "
    "order by p.id_propriedade_rural limit %1";

// One report in this process: "pdf" or "preview", over the ranchers whose properties make about
// `pages` pages (0: every rancher). Prints one line of results for the driver.
int oneReport(const QString &kind, int properties, int pages)
{
    QSqlDatabase db = bench::connection(QStringLiteral("report"), bench::volumeDatabase(properties),
                                        QStringLiteral("KOVAL"));
    if (!db.open()) {
        out << db.lastError().text() << Qt::endl;
        return 1;
    }
    // The rancher codes up to which the properties make the pages asked for, and how many
    // properties that is.
    double lastCode = 0;
    int rows = 0;
    {
        QSqlQuery q(db);
        q.exec(pages > 0 ? QStringLiteral(
                               "select codigo_entidade, n from (select e.codigo_entidade, "
                               "sum(count(*)) over (order by e.codigo_entidade) n from "
                               "koval_pec.propriedade_rural p join koval_ven.entidade e on "
                               "e.id_entidade = p.id_entidade join koval_pec.pecuarista pc on "
                               "pc.id_entidade = e.id_entidade group by e.codigo_entidade) x "
                               "where n >= %1 order by n limit 1")
                               .arg(pages)
                         : QStringLiteral("select 0, count(*) from koval_pec.propriedade_rural p "
                                          "join koval_pec.pecuarista pc on pc.id_entidade = "
                                          "p.id_entidade"));
        if (q.next()) {
            lastCode = q.value(0).toDouble();
            rows = q.value(1).toInt();
        }
    }
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("report"));
    DataModule_Library->SetEmpresa(1);
    PropertyReports reports(DataModule_Library->Database1);
    report::Report &report = reports.reportFor(propertyreport::AllInformation);
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    reports.open(0, lastCode);
    // The rows are read by the report: the PDF as it writes, the preview into a file of its
    // own before its first page. Their time is in the report's.
    const double read = seconds(t);
    bench::resetPeakRss();
    const long rssRead = bench::currentRssKb();

    int made = 0;
    double shown = 0, last = 0, middle = 0, first = 0, done = 0;
    qint64 bytes = 0;
    if (kind == QLatin1String("pdf")) {
        const QString pdf = dir.filePath(QStringLiteral("propriedades.pdf"));
        t.restart();
        reportoutput::writePdf(report, pdf, nullptr);
        done = seconds(t);
        bytes = QFileInfo(pdf).size();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(-1);
        for (const QByteArray &line : info.readAllStandardOutput().split('\n'))
            if (line.startsWith("Pages:"))
                made = line.mid(6).trimmed().toInt();
    } else {
        // The preview as the user has it: the first page on screen, then the last, one in the
        // middle and the first again, each painted.
        TF_Preview preview;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!preview.Executed)
                return;
            poll.stop();
            ReportViewer *v = preview.ppViewer1;
            v->viewport()->grab(); // painted, whether or not the window is exposed yet
            shown = seconds(t);
            made = v->pageCount();
            const auto timed = [&](int page) {
                QElapsedTimer step;
                step.start();
                v->gotoPage(page);
                v->viewport()->grab();
                return step.nsecsElapsed() / 1e6;
            };
            last = timed(made);
            middle = timed(made / 2);
            first = timed(1);
            preview.close();
        });
        poll.start();
        t.restart();
        preview.Execute(&report);
        done = seconds(t);
    }
    const long peak = bench::peakRssKb();
    const double floor = kind == QLatin1String("pdf")
                             ? plainTextPdf(qMax(made, 1), dir.filePath(QStringLiteral("texto.pdf")))
                             : 0;
    out << QStringLiteral("RESULT %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12\n")
               .arg(kind)
               .arg(rows)
               .arg(made)
               .arg(read, 0, 'f', 3)
               .arg(done, 0, 'f', 3)
               .arg(floor, 0, 'f', 3)
               .arg(rssRead)
               .arg(peak)
               .arg(bytes)
               .arg(shown, 0, 'f', 3)
               .arg(last, 0, 'f', 1)
               .arg(QStringLiteral("%1 %2").arg(middle, 0, 'f', 1).arg(first, 0, 'f', 1));
    out.flush();
    delete DataModule_Library;
    DataModule_Library = nullptr;
    return 0;
}

struct Result
{
    QString kind;
    int rows = 0, pages = 0;
    double read = 0, done = 0, floor = 0;
    long rssRead = 0, peak = 0;
    qint64 bytes = 0;
    double shown = 0, last = 0, middle = 0, first = 0;
};

bool runOne(const QString &kind, int properties, int pages, Result &r)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--one"), kind, QString::number(properties), QString::number(pages)});
    p.waitForFinished(-1);
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT ")) {
            if (!line.isEmpty())
                out << line << Qt::endl;
            continue;
        }
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 14)
            return false;
        r.kind = QString::fromLatin1(f[1]);
        r.rows = f[2].toInt();
        r.pages = f[3].toInt();
        r.read = f[4].toDouble();
        r.done = f[5].toDouble();
        r.floor = f[6].toDouble();
        r.rssRead = f[7].toLong();
        r.peak = f[8].toLong();
        r.bytes = f[9].toLongLong();
        r.shown = f[10].toDouble();
        r.last = f[11].toDouble();
        r.middle = f[12].toDouble();
        r.first = f[13].toDouble();
        return p.exitCode() == 0;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    bench::useCheckoutSettings();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--one"))
        return oneReport(args.value(1), args.value(2).toInt(), args.value(3).toInt());

    int properties = 100000;
    int rows = 100000;
    QList<int> sizes{2000, 20000};
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--pages") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString &n : args.at(++i).split(u','))
                sizes << (n == QLatin1String("all") ? 0 : n.toInt());
        } else if (args.at(i) == QLatin1String("--rows") && i + 1 < args.size()) {
            rows = args.at(++i).toInt();
        } else {
            properties = bench::volumeArgument(args.at(i), properties,
                                               "bench_report [PROPERTIES] [--pages N,N|all] "
                                               "[--rows N]");
            if (properties == 0)
                return 2;
        }
    }
    rows = qMin(rows, properties);

    bench::useCluster();
    QSqlDatabase db = bench::connection(QStringLiteral("export"), bench::volumeDatabase(properties),
                                        QStringLiteral("KOVAL"));
    if (!bench::openOrBuild(db, [&] {
            return bench::buildVolume(db.databaseName(), false, qMax(1, properties / 5), properties);
        }))
        return 1;

    // The report, each size and way in a process of its own.
    QList<Result> results;
    for (const QString &kind : {QStringLiteral("pdf"), QStringLiteral("preview")})
        for (int pages : sizes) {
            Result r;
            if (!runOne(kind, properties, pages, r)) {
                out << "the " << kind << " of " << pages << " pages failed" << Qt::endl;
                return 1;
            }
            results << r;
        }
    out << QStringLiteral("report \"Todas as Informações\" over %1 properties (each in a process "
                          "of its own):\n")
               .arg(properties);
    for (const Result &r : results) {
        const bool pdf = r.kind == QLatin1String("pdf");
        out << QStringLiteral("  %1 %2 pages (%3 properties, %4 in %5 s): ")
                   .arg(r.kind, -7)
                   .arg(r.pages, 6)
                   .arg(r.rows)
                   .arg(QStringLiteral("opened"))
                   .arg(r.read, 0, 'f', 1);
        if (pdf)
            out << QStringLiteral("%1 s = %2 pages/s; floor, plain text pages to PDF: %3 pages/s; "
                                  "ratio %4; %5 MB of PDF\n")
                       .arg(r.done, 0, 'f', 1)
                       .arg(r.pages / r.done, 0, 'f', 1)
                       .arg(r.pages / r.floor, 0, 'f', 1)
                       .arg(r.done / r.floor, 0, 'f', 2)
                       .arg(r.bytes / 1048576.0, 0, 'f', 1);
        else
            out << QStringLiteral("the first page on screen after %1 s, then the last page in "
                                  "%2 ms, the middle one in %3 ms, the first in %4 ms\n")
                       .arg(r.shown, 0, 'f', 1)
                       .arg(r.last, 0, 'f', 1)
                       .arg(r.middle, 0, 'f', 1)
                       .arg(r.first, 0, 'f', 1);
        out << QStringLiteral("      peak memory %1 MB (%2: %3 MB; the report's own: %4 MB)\n")
                   .arg(r.peak / 1024.0, 0, 'f', 1)
                   .arg(QStringLiteral("opened"))
                   .arg(r.rssRead / 1024.0, 0, 'f', 1)
                   .arg((r.peak - r.rssRead) / 1024.0, 0, 'f', 1);
    }
    for (const QString &kind : {QStringLiteral("pdf"), QStringLiteral("preview")}) {
        QList<const Result *> of;
        for (const Result &r : results)
            if (r.kind == kind)
                of << &r;
        if (of.size() > 1)
            out << QStringLiteral("  %1: peak memory of %2 pages / %3 pages: %4 (goal <= 1.2)\n")
                       .arg(kind)
                       .arg(of.last()->pages)
                       .arg(of.first()->pages)
                       .arg(double(of.last()->peak) / of.first()->peak, 0, 'f', 2);
    }

    // The spreadsheet.
    Database exportDb;
    exportDb.attach(QStringLiteral("export"));
    Query q(nullptr, &exportDb);
    q.setSql(QString::fromUtf8(kExport).arg(rows));
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    q.open();
    const int count = q.recordCount();
    const double readRows = seconds(t);
    double ours = 1e9, floor = 1e9;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        QuerySheetOptions options;
        writeQueryToSpreadsheet(&q, dir.filePath(QStringLiteral("planilha.xlsx")), options);
        ours = qMin(ours, seconds(t));
        floor = qMin(floor, plainSpreadsheet(&q, dir.filePath(QStringLiteral("floor.xlsx"))));
    }
    out << QStringLiteral("spreadsheet: %1 rows x %2 columns (best of 3; the query read in %3 s)\n")
               .arg(count)
               .arg(q.fieldCount())
               .arg(readRows, 0, 'f', 2);
    out << QStringLiteral("  export: %1 s = %2 rows/s\n")
               .arg(ours, 0, 'f', 2)
               .arg(count / ours, 0, 'f', 0);
    out << QStringLiteral("  floor, libxlsxwriter alone: %1 s = %2 rows/s; ratio %3 (goal <= 2)\n")
               .arg(floor, 0, 'f', 2)
               .arg(count / floor, 0, 'f', 0)
               .arg(ours / floor, 0, 'f', 2);
    return 0;
}
