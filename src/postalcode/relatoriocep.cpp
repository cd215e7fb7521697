#include "postalcode/relatoriocep.h"

using namespace report;

namespace {

TextStyle style(qreal points, bool bold = false)
{
    TextStyle s;
    s.pointSize = points;
    s.bold = bold;
    return s;
}

constexpr qreal CepWidth = 30;   // mm: "00000-000" with room to spare
constexpr qreal CityLeft = 32;   // mm

} // namespace

TF_Relatorio_Cep::TF_Relatorio_Cep()
{
    setTitle(QStringLiteral("Cep"));
    const qreal width = bandWidth();
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

    Band &header = ColumnHeaderBand1();
    header.name = QStringLiteral("ColumnHeaderBand1");
    // Clear of the page header's rule above it.
    header.height = 10;
    header.add(Element::line(QStringLiteral("QRShape1"), {0, 2, width, 0}, 0.25, Qt::DotLine));
    header.add(Element::label(QStringLiteral("QRLabel2"), {0, 3, CepWidth, 5},
                              QStringLiteral("Cep"), style(10, true), left));
    header.add(Element::label(QStringLiteral("QRLabel3"), {CityLeft, 3, width - CityLeft, 5},
                              QStringLiteral("Cidade"), style(10, true), left));
    header.add(Element::line(QStringLiteral("QRShape3"), {0, 8.8, width, 0}, 0.25, Qt::DotLine));

    Band &detail = DetailBand1();
    detail.name = QStringLiteral("DetailBand1");
    detail.height = 5;
    detail.add(Element::dataText(QStringLiteral("QRDBText1"), {0, 0, CepWidth, 5},
                                 QStringLiteral("CEP"), style(10), left));
    detail.add(Element::dataText(QStringLiteral("QRDBText2"), {CityLeft, 0, width - CityLeft, 5},
                                 QStringLiteral("CIDADE"), style(10), left));
}

void TF_Relatorio_Cep::Preview(Query *Q_Cep)
{
    QuickRep1.setQuery(Q_Cep);
    previewReport();
}
