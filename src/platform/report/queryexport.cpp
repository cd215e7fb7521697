#include "platform/report/queryexport.h"

#include "platform/db/numbers.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/report/spreadsheet.h"

#include <optional>
#include <vector>

namespace {

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}


QDateTime readDate(const QString &text)
{
    for (const char *f : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy",
                          "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

} // namespace

void writeQueryToSpreadsheet(Query *query, const QString &path, const QuerySheetOptions &options)
{
    if (!query || !query->isActive())
        throw Error(QStringLiteral("Não há dados para exportar."));
    const int rows = query->recordCount();
    int columns = query->fieldCount();
    if (options.columns > 0)
        columns = qMin(columns, options.columns);
    const bool byText = options.cells == QuerySheetOptions::Cells::ByText;

    SpreadsheetWriter xls(path, options.sheetName);
    std::vector<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        const QString label = query->field(c)->displayLabel();
        xls.writeHeader(0, c, label);
        widths[c] = int(label.size()) + 3;
    }
    for (int r = 0; r < rows; ++r) {
        if (options.progress && (r & 255) == 0 && !options.progress(r, rows))
            throw Abort();
        for (int c = 0; c < columns; ++c) {
            const Field *f = query->field(c);
            const QVariant v = query->valueAt(r, c);
            if (isNull(v) || f->isBlob())
                continue;
            const QString text = f->displayTextOf(v);
            if (byText) {
                const QString plain = f->textOf(v);
                if (const auto n = num::typed(plain))
                    xls.writeNumber(r + 1, c, *n);
                else if (const QDateTime dt = readDate(plain); dt.isValid())
                    xls.writeDateTime(r + 1, c, dt);
                else
                    xls.writeText(r + 1, c, plain);
                widths[c] = qMax(widths[c], int(plain.size()) + 5);
                continue;
            }
            switch (f->kind()) {
            case FieldKind::Number:
                if (f->isInteger())
                    xls.writeInteger(r + 1, c, qRound64(v.toDouble()));
                else
                    xls.writeNumber(r + 1, c, v.toDouble());
                break;
            case FieldKind::Date:
                xls.writeDate(r + 1, c, v.toDate());
                break;
            case FieldKind::DateTime:
                xls.writeDateTime(r + 1, c, v.toDateTime());
                break;
            default:
                xls.writeText(r + 1, c, text);
                break;
            }
            widths[c] = qMax(widths[c], int(text.size()) + 2);
        }
    }
    for (int c = 0; c < columns; ++c)
        xls.setColumnWidth(c, qMin(widths[c], 80));
    xls.commit();
    if (options.progress)
        options.progress(rows, rows);
}
