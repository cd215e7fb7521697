// The report engine against its floors, in one run:
//  - the "Todas as Informações" property report of N properties (10,000 by default) written
//    to PDF, in pages per second, against painting the same number of pages of plain text
//    to a PDF with QPdfWriter alone;
//  - a query of M rows (100,000 by default) exported to a spreadsheet the way the export
//    window does it, in rows per second, against writing the same values with libxlsxwriter
//    alone.
// Builds its databases "koval_bench_report_N" in the private cluster on first use.
#include "benchsupport.h"
#include "framework/reportoutput.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/report/queryexport.h"
#include "platform/report/report.h"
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
#include <QTemporaryDir>
#include <QTextStream>
#include <xlsxwriter.h>


namespace {

QTextStream out(stdout);

// A database with `properties` generated properties, opened as the connection `name` with the
// role enabled, as the host does.
bool openDatabase(const QString &connection, int properties)
{
    const QString name = QStringLiteral("koval_bench_report_%1").arg(properties);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(qEnvironmentVariable("PGHOST"));
    db.setPort(qEnvironmentVariableIntValue("PGPORT"));
    db.setUserName(QStringLiteral("KOVAL"));
    db.setDatabaseName(name);
    if (!db.open()) {
        out << "building " << name << " with " << properties << " properties..." << Qt::endl;
        if (!bench::buildVolume(name, false, qMax(1, properties / 5), properties)) {
            out << "could not build the database (is the cluster running? scripts/pg-local start)"
                << Qt::endl;
            return false;
        }
        if (!db.open()) {
            out << db.lastError().text() << Qt::endl;
            return false;
        }
    }
    const QString refused = bench::enableRole(db);
    if (!refused.isEmpty())
        out << refused << Qt::endl;
    return refused.isEmpty();
}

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
    "order by p.id_propriedade_rural";

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    bench::useCheckoutSettings();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const int properties = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    const int rows = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 100000;
    QTemporaryDir dir;

    // The report.
    if (!openDatabase(QStringLiteral("report"), properties))
        return 1;
    DataModule_Library = new TDataModule_Library;
    DataModule_Library->Database1->attach(QStringLiteral("report"));
    DataModule_Library->SetEmpresa(1);
    RelatoriosPropriedadeRural reports(DataModule_Library->Database1);
    QElapsedTimer t;
    t.start();
    reports.abrir(0, 0);
    const int read = reports.q_PropriedadeRural()->recordCount();
    const double query = seconds(t);
    const QString pdf = dir.filePath(QStringLiteral("propriedades.pdf"));
    t.restart();
    ReportOutput::writePdf(reports.relatorio(RelatorioPropriedadeRural::TodasInformacoes), pdf,
                           nullptr);
    const double report = seconds(t);
    // Pages of the document just written, read from the model of the same report.
    t.restart();
    const int pages =
        reports.relatorio(RelatorioPropriedadeRural::TodasInformacoes).layout().pageCount();
    const double layoutOnly = seconds(t);
    const double floorPdf = plainTextPdf(pages, dir.filePath(QStringLiteral("texto.pdf")));
    out << QStringLiteral("report \"Todas as Informações\": %1 properties, %2 pages, %3 MB\n")
               .arg(read)
               .arg(pages)
               .arg(QFileInfo(pdf).size() / 1048576.0, 0, 'f', 1);
    out << QStringLiteral("  query read: %1 s\n").arg(query, 0, 'f', 2);
    out << QStringLiteral("  layout and PDF: %1 s = %2 pages/s (layout alone %3 s)\n")
               .arg(report, 0, 'f', 2)
               .arg(pages / report, 0, 'f', 1)
               .arg(layoutOnly, 0, 'f', 2);
    out << QStringLiteral(
               "  floor, plain text pages to PDF: %1 s = %2 pages/s; ratio %3 (goal <= 2)\n")
               .arg(floorPdf, 0, 'f', 2)
               .arg(pages / floorPdf, 0, 'f', 1)
               .arg(report / floorPdf, 0, 'f', 2);

    // The spreadsheet.
    if (!openDatabase(QStringLiteral("export"), rows))
        return 1;
    Database exportDb;
    exportDb.attach(QStringLiteral("export"));
    Query q(nullptr, &exportDb);
    q.setSql(QString::fromUtf8(kExport));
    t.restart();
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
    delete DataModule_Library;
    DataModule_Library = nullptr;
    return 0;
}
