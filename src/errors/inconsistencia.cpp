#include "errors/inconsistencia.h"

#include "framework/reportoutput.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/db/datasource.h"
#include "platform/db/displayformat.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/ui/gridview.h"
#include "session/datamodule.h"
#include "session/routines.h"

#include <QStyle>
#include <QVBoxLayout>

namespace {

// A4 with the rows of the window: the company and the period in the header, the description
// in full (it grows over as many lines as it needs).
report::Report *buildReport(Query *rows)
{
    using namespace report;
    auto *r = new Report;
    ReportDefinition &def = r->definition;
    def.title = QStringLiteral("Relação Inconsistências Contabilização");
    def.page = PageSetup::a4(PageSetup::Orientation::Portrait, {6.35, 6.35, 6.35, 19.05});
    const qreal w = def.page.printableWidth();
    TextStyle text;
    text.pointSize = 8;
    TextStyle bold = text;
    bold.bold = true;
    TextStyle title = bold;
    title.pointSize = 13;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

    // Columns: left edge and width in millimetres.
    struct Col
    {
        const char *caption;
        const char *field;
        qreal x, width;
        Qt::Alignment alignment;
    };
    const Col cols[] = {{"Empresa", "CODIGO_EMPRESA", 0, 14, right},
                        {"Data", "DATA", 18, 30, left},
                        {"Chave", "CHAVE", 50, 30, left},
                        {"Espécie", "ESPECIE", 82, 16, left},
                        {"Documento", "DOCUMENTO", 100, 24, left},
                        {"Descrição", "DESCRICAO_ERRO", 126, w - 126, left}};

    Band &header = def.pageHeader;
    header.height = 30;
    header.add(Element::label(QStringLiteral("pplbTitulo"), {0, 0, w, 8}, def.title, title, right));
    header.add(Element::label(QStringLiteral("pplbEmpresaTitulo"), {0, 10, 16, 5},
                              QStringLiteral("Empresa:"), bold));
    header.add(Element::label(QStringLiteral("pplbEmpresa"), {17, 10, w - 17, 5}, {}, text));
    header.add(Element::label(QStringLiteral("pplbPeriodoTitulo"), {0, 15, 16, 5},
                              QStringLiteral("Período:"), bold));
    header.add(Element::label(QStringLiteral("pplbPeriodo"), {17, 15, w - 17, 5}, {}, text));
    header.add(Element::line(QStringLiteral("ppLine1"), {0, 21.5, w, 0}, 0.3));
    for (const Col &c : cols)
        header.add(Element::label(QStringLiteral("pplb") + QString::fromLatin1(c.field),
                                  {c.x, 22.5, c.width, 5}, QString::fromUtf8(c.caption), bold,
                                  c.alignment));
    header.add(Element::line(QStringLiteral("ppLine2"), {0, 28.5, w, 0}, 0.3));

    Band &detail = def.detail;
    detail.height = 4.6;
    for (const Col &c : cols) {
        const QString name = QStringLiteral("ppDB") + QString::fromLatin1(c.field);
        if (QLatin1String(c.field) == QLatin1String("DESCRICAO_ERRO"))
            detail.add(
                Element::memo(name, {c.x, 0.3, c.width, 4}, QString::fromLatin1(c.field), text));
        else
            detail.add(Element::dataText(name, {c.x, 0.3, c.width, 4}, QString::fromLatin1(c.field),
                                         text, c.alignment));
    }

    Band &footer = def.pageFooter;
    footer.height = 8;
    footer.add(Element::line(QStringLiteral("ppLine3"), {0, 0.5, w, 0}, 0.3));
    footer.add(Element::label(QStringLiteral("ppLabelRodape"), {0, 2, 90, 5},
                              QStringLiteral("Koval - Sistemas Corporativos - RB"), text));
    footer.add(Element::label(QStringLiteral("ppLabelEmissao"), {w - 92, 2, 14, 5},
                              QStringLiteral("Emissão:"), text));
    footer.add(Element::system(QStringLiteral("ppSystemVariable1"), {w - 78, 2, 40, 5},
                               SystemValue::PrintDateTime, QStringLiteral("dd/MM/yyyy hh:mm:ss"),
                               text));
    footer.add(Element::label(QStringLiteral("ppLabelPagina"), {w - 20, 2, 9, 5},
                              QStringLiteral("Pag.:"), text));
    footer.add(Element::system(QStringLiteral("ppSystemVariable2"), {w - 11, 2, 11, 5},
                               SystemValue::PageNumber, {}, text, right));
    r->setQuery(rows);
    return r;
}

} // namespace

TCF_ProcessarContabilizacaoInconsistencia::TCF_ProcessarContabilizacaoInconsistencia(
    QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    resize(900, 420);

    Separator_Imprime = ToolBar1->addDivider(QStringLiteral("Separator_Imprime"));
    B_Imprime = ToolBar1->addButton(QStringLiteral("B_Imprime"), {}, {},
                                    style()->standardIcon(QStyle::SP_DialogApplyButton));

    Q_Inconsistencia =
        new Query(this, DataModule_Library ? DataModule_Library->Database1 : nullptr);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setSql(QStringList{
        QStringLiteral("select i.*,"),
        QStringLiteral("substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("from koval_fis.inconsistencia_contabilizacao i"),
        QStringLiteral("order by i.data,"),
        QStringLiteral("i.especie"),
    });
    DS_Inconsistencia = new DataSource(this, Q_Inconsistencia);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));

    cxGrid1 = new GridView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    const auto column = [](const char *field, const char *caption, int width,
                           Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
        GridViewColumn c;
        c.fieldName = QString::fromUtf8(field);
        c.caption = QString::fromUtf8(caption);
        c.width = width;
        c.alignment = alignment;
        c.headerAlignment = Qt::AlignCenter;
        return c;
    };
    cxGrid1->setColumns({
        column("CODIGO_EMPRESA", "Empresa", 70, Qt::AlignRight | Qt::AlignVCenter),
        column("DATA", "Data", 150),
        column("CHAVE", "Chave", 120),
        column("ESPECIE", "Espécie", 90),
        column("DOCUMENTO", "Documento", 110),
        column("DESCRICAO", "Descrição", 330),
    });
    cxGrid1->setFooterSummary(0, GridSummary{GridSummary::Count, QStringLiteral("Total:,0")});
    cxGrid1->setDataSource(DS_Inconsistencia);
    mainLayout()->addWidget(cxGrid1, 1);
    Relatorio = buildReport(Q_Inconsistencia);
    retranslate();
}

TCF_ProcessarContabilizacaoInconsistencia::~TCF_ProcessarContabilizacaoInconsistencia()
{
    delete Relatorio;
}

void TCF_ProcessarContabilizacaoInconsistencia::retranslate()
{
    TF_Single_Form5::retranslate();
    setWindowTitle(tr("Inconsistências Contabilização"));
    B_Imprime->setCaption(tr("&Imprime"));
    B_Imprime->setHint(tr("Imprimir o relatório"));
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TCF_ProcessarContabilizacaoInconsistencia(parent)
{
    B_Imprime->OnClick = [this] { B_ImprimeClick(B_Imprime); };
    TF_ProcessarContabilizacaoInconsistencia::FormCreate(this);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *)
{
    sEmpresaContabil = NomeEmpresaPorCodigo(EmpresaAtual());
    const QString day = fmt::dateText(DataHoraServidor().date());
    sPeriodoContabil = day + QStringLiteral(" a ") + day;
    Q_Inconsistencia->open();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    report::ReportDefinition &def = Relatorio->definition;
    def.pageHeader.element(QStringLiteral("pplbEmpresa"))->text = sEmpresaContabil;
    def.pageHeader.element(QStringLiteral("pplbPeriodo"))->text = sPeriodoContabil;
    reportoutput::print(*Relatorio, this, false);
}
