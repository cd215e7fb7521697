#include "framework/listagem.h"

#include "framework/preview.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "session/routines.h"

#include <memory>

using namespace report;

namespace {

const QStringList FooterRight{QStringLiteral("QRLabel5"), QStringLiteral("QRSysData1"),
                              QStringLiteral("QRLabel6"), QStringLiteral("QRSysData2")};
const QStringList Rules{QStringLiteral("QRShape2"), QStringLiteral("ShapeRodape"),
                        QStringLiteral("ColumnRule")};

constexpr qreal ColumnGap = 1.5; // mm between two columns

TextStyle style(qreal points, bool bold = false)
{
    TextStyle s;
    s.pointSize = points;
    s.bold = bold;
    return s;
}

} // namespace

TF_Relatorio_Default5::TF_Relatorio_Default5()
{
    ReportDefinition &def = QuickRep1.definition;
    def.title = QStringLiteral("Visualização");
    def.page = PageSetup::a4(PageSetup::Orientation::Portrait, {10, 10, 10, 10});
    const qreal width = def.page.printableWidth();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    Band &header = def.pageHeader;
    header.name = QStringLiteral("QRBand2");
    header.height = 20;
    header.add(Element::picture(QStringLiteral("QRImage1"), {0, 1, 45, 16}));
    header.add(Element::label(QStringLiteral("QRLabel1"), {50, 3, width - 50, 10},
                              QStringLiteral("Título do Relatório"), style(14, true), right));
    header.add(Element::line(QStringLiteral("QRShape2"), {0, 19, width, 0}, 0.3));

    Band &footer = def.pageFooter;
    footer.name = QStringLiteral("QRBand4");
    footer.height = 8;
    footer.add(Element::line(QStringLiteral("ShapeRodape"), {0, 0.5, width, 0}, 0.3));
    footer.add(Element::label(QStringLiteral("QRLabel4"), {0, 2, 80, 5},
                              QStringLiteral(" KOVAL - Sistemas Corporativos"), style(8)));
    footer.add(Element::label(QStringLiteral("QRLabel5"), {width - 95, 2, 16, 5},
                              QStringLiteral("Emissão:"), style(8)));
    footer.add(Element::system(QStringLiteral("QRSysData1"), {width - 79, 2, 42, 5},
                               SystemValue::PrintDateTime, QStringLiteral("dd/MM/yyyy hh:mm:ss"),
                               style(8)));
    footer.add(Element::label(QStringLiteral("QRLabel6"), {width - 33, 2, 14, 5},
                              QStringLiteral("Página:"), style(8)));
    footer.add(Element::system(QStringLiteral("QRSysData2"), {width - 19, 2, 19, 5},
                               SystemValue::PageNumber, {}, style(8), right));

    QuickRep1.beforePrint = [this](Report &) { loadLogo(); };
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

QString TF_Relatorio_Default5::title() const
{
    const Element *e = QuickRep1.definition.pageHeader.element(QStringLiteral("QRLabel1"));
    return e ? e->text : QString();
}

void TF_Relatorio_Default5::setTitle(const QString &title)
{
    if (Element *e = element(QStringLiteral("QRLabel1")))
        e->text = title;
}

bool TF_Relatorio_Default5::isLandscape() const
{
    return QuickRep1.definition.page.orientation == PageSetup::Orientation::Landscape;
}

void TF_Relatorio_Default5::turnLandscape()
{
    if (isLandscape())
        return;
    ReportDefinition &def = QuickRep1.definition;
    const qreal before = def.page.printableWidth();
    def.page.orientation = PageSetup::Orientation::Landscape;
    const qreal gain = def.page.printableWidth() - before;
    for (const QString &name : FooterRight)
        if (Element *e = element(name))
            e->rect.translate(gain, 0);
    if (Element *title = element(QStringLiteral("QRLabel1")))
        title->rect.setRight(title->rect.right() + gain);
    for (const QString &name : Rules)
        if (Element *rule = element(name))
            rule->rect.setRight(rule->rect.right() + gain);
}

void TF_Relatorio_Default5::loadLogo()
{
    Element *image = element(QStringLiteral("QRImage1"));
    if (m_logoLoaded || !image || !image->visible)
        return;
    m_logoLoaded = true;
    if (const std::optional<QImage> logo = LogotipoEmpresa())
        image->image = *logo;
}

void TF_Relatorio_Default5::previewReport()
{
    std::unique_ptr<TF_Preview> preview(new TF_Preview);
    preview->Execute(&QuickRep1);
}

TF_Listagem5::TF_Listagem5()
{
    // A taller header without its rule; the footer in 10 points.
    QRBand2().height = 66 * MmPerPixel;
    element(QStringLiteral("QRShape2"))->visible = false;
    for (const char *name : {"QRLabel4", "QRLabel5", "QRSysData1", "QRLabel6", "QRSysData2"})
        element(QString::fromLatin1(name))->style.pointSize = 10;
    QRBand4().height = 9;
    const qreal width = bandWidth();
    element(QStringLiteral("QRLabel5"))->rect = {width - 100, 2.5, 18, 5.5};
    element(QStringLiteral("QRSysData1"))->rect = {width - 82, 2.5, 44, 5.5};
    element(QStringLiteral("QRLabel6"))->rect = {width - 35, 2.5, 16, 5.5};
    element(QStringLiteral("QRSysData2"))->rect = {width - 19, 2.5, 19, 5.5};

    ColumnHeaderBand1().name = QStringLiteral("ColumnHeaderBand1");
    ColumnHeaderBand1().height = 7;
    ColumnHeaderBand1().add(Element::line(QStringLiteral("ColumnRule"), {0, 6.2, width, 0}, 0.3));
    DetailBand1().name = QStringLiteral("DetailBand1");
    DetailBand1().height = 4.6;
}

void TF_Listagem5::addColumns(Query *dataSet, const QList<Column> &columns)
{
    if (!dataSet)
        return;
    QuickRep1.setQuery(dataSet);
    qreal x = 0;
    for (const Column &c : columns) {
        const qreal width = qMax(1, c.width) * MmPerPixel;
        if (x + width > bandWidth() && !isLandscape())
            turnLandscape();
        if (x + width > bandWidth())
            continue; // does not fit even on a landscape page
        const QString name = QStringLiteral("Col%1_").arg(DetailBand1().elements.size());
        ColumnHeaderBand1().add(Element::label(name + QStringLiteral("Titulo"),
                                               {x, 0.5, width, 5.5}, c.title, style(8, true),
                                               c.titleAlignment));
        DetailBand1().add(Element::dataText(name + QStringLiteral("Valor"), {x, 0, width, 4.6},
                                            c.field, style(8), c.alignment));
        x += width + ColumnGap;
    }
}

QStringList TF_Listagem5::columnTitles() const
{
    QStringList titles;
    for (const Element &e : QuickRep1.definition.columnHeader.elements)
        if (e.kind == Element::Kind::Label)
            titles << e.text;
    return titles;
}

namespace {

Query *dataSetOf(DataSource *source)
{
    return source ? source->dataSet() : nullptr;
}

bool isNumeric(Query *q, const QString &field)
{
    const Field *f = q ? q->findField(field) : nullptr;
    return f && f->kind() == FieldKind::Number;
}

// Numbers, texts and dates go right in the toolkit views' listing; memos and blobs left.
bool toolkitRight(Query *q, const QString &field)
{
    const Field *f = q ? q->findField(field) : nullptr;
    return f && f->kind() != FieldKind::LongText && f->kind() != FieldKind::Blob;
}

QString titleOf(Query *q, const QString &field, const QString &title)
{
    if (!title.isEmpty())
        return title;
    const Field *f = q ? q->findField(field) : nullptr;
    return f ? f->displayLabel() : field;
}

QList<TF_Listagem5::Column> viewColumns(GridView *view, Query *q)
{
    QList<TF_Listagem5::Column> columns;
    for (int i = 0; i < view->columnCount(); ++i) {
        const GridViewColumn &c = view->column(i);
        if (!c.visible)
            continue;
        const Qt::Alignment a = toolkitRight(q, c.fieldName) ? Qt::AlignRight : Qt::AlignLeft;
        const int width =
            view->table()->columnWidth(i) > 0 ? view->table()->columnWidth(i) : c.width;
        columns << TF_Listagem5::Column{c.fieldName, titleOf(q, c.fieldName, c.caption), width,
                                        a | Qt::AlignVCenter, a | Qt::AlignVCenter};
    }
    return columns;
}

int gridColumnWidth(DbGrid *grid, int i)
{
    const int shown = grid->isColumnHidden(i) ? 0 : grid->columnWidth(i);
    return shown > 0 ? shown : (grid->columns().at(i).width > 0 ? grid->columns().at(i).width : 64);
}

} // namespace

void TF_Listagem5::CriaRelatorio(DbGrid *Grid)
{
    Query *q = dataSetOf(Grid->dataSource());
    if (!q)
        return;
    QList<Column> columns;
    const QList<DbGridColumn> gridColumns = Grid->columns();
    for (int i = 0; i < gridColumns.size(); ++i) {
        const DbGridColumn &c = gridColumns.at(i);
        const Qt::Alignment a = isNumeric(q, c.fieldName) ? Qt::AlignRight : Qt::AlignLeft;
        columns << Column{c.fieldName, titleOf(q, c.fieldName, c.title), gridColumnWidth(Grid, i),
                          a | Qt::AlignVCenter, a | Qt::AlignVCenter};
    }
    addColumns(q, columns);
}

void TF_Listagem5::CriaRelatorio(GridView *cxGridTV)
{
    Query *q = dataSetOf(cxGridTV->dataSource());
    if (q)
        addColumns(q, viewColumns(cxGridTV, q));
}

void TF_Listagem5::CriaRelatorio(BandedGridView *cxGridBDTV)
{
    CriaRelatorio(static_cast<GridView *>(cxGridBDTV));
}

void TF_Listagem::CriaRelatorio(DbGrid *Grid)
{
    Query *q = dataSetOf(Grid->dataSource());
    if (!q)
        return;
    QList<Column> columns;
    const QList<DbGridColumn> gridColumns = Grid->columns();
    for (int i = 0; i < gridColumns.size(); ++i) {
        const DbGridColumn &c = gridColumns.at(i);
        if (!c.visible)
            continue;
        const Qt::Alignment h = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter;
        columns << Column{c.fieldName, titleOf(q, c.fieldName, c.title), gridColumnWidth(Grid, i),
                          (c.titleAlignment & h) | Qt::AlignVCenter,
                          (c.alignment & h) | Qt::AlignVCenter};
    }
    addColumns(q, columns);
}
