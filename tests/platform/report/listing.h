#pragma once

#include "platform/report/reportdefinition.h"
#include "platform/report/reportlayout.h"

#include <QTest>

// What the report tests lay out: a list of ranchers' properties, and the check that two
// layouts drew the same pages.
namespace reporttest {

using namespace report;

inline const QRectF Footer(0, 0, 190, 8);

// A list of ranchers' properties: a page header, column headings, a group per rancher, one
// line per property and a footer with the page number.
inline ReportDefinition listing()
{
    ReportDefinition def;
    def.title = QStringLiteral("Propriedades");
    def.page = PageSetup::a4();
    def.pageHeader.height = 15;
    TextStyle title;
    title.pointSize = 14;
    title.bold = true;
    def.pageHeader.add(Element::label("Titulo", {0, 0, 190, 10}, "Propriedades Rurais", title,
                                      Qt::AlignRight | Qt::AlignVCenter));
    def.pageHeader.add(Element::line("Regua", {0, 13, 190, 0}));
    def.columnHeader.height = 6;
    TextStyle bold;
    bold.bold = true;
    def.columnHeader.add(Element::label("H_Nome", {0, 0, 120, 6}, "Nome", bold));
    def.columnHeader.add(
        Element::label("H_Area", {120, 0, 70, 6}, "Área", bold, Qt::AlignRight | Qt::AlignVCenter));
    Group g;
    g.name = "Pecuarista";
    g.field = "PECUARISTA";
    g.header.kind = BandKind::GroupHeader;
    g.header.height = 8;
    g.header.add(Element::dataText("G_Pecuarista", {0, 1, 190, 6}, "PECUARISTA", bold));
    g.footer.kind = BandKind::GroupFooter;
    g.footer.height = 2;
    g.footer.add(Element::line("G_Linha", {0, 1, 190, 0}));
    def.groups << g;
    def.detail.height = 5;
    def.detail.add(Element::dataText("D_Nome", {0, 0, 120, 5}, "NOME"));
    Element area =
        Element::dataText("D_Area", {120, 0, 70, 5}, "AREA", {}, Qt::AlignRight | Qt::AlignVCenter);
    area.format = "##,###,##0.00";
    def.detail.add(area);
    def.pageFooter.height = Footer.height();
    def.pageFooter.add(Element::line("RodapeLinha", {0, 0, 190, 0}));
    def.pageFooter.add(Element::label("Empresa", {0, 1, 100, 6}, "KOVAL - Sistemas Corporativos"));
    def.pageFooter.add(Element::system("Pagina", {150, 1, 40, 6}, SystemValue::PageNumber, {}, {},
                                       Qt::AlignRight | Qt::AlignVCenter));
    def.pageFooter.element("Pagina")->text = "Página: ";
    return def;
}

// Every item of two pages, as the painter would draw them, side by side.
inline void comparePages(const Page &again, const Page &whole, int page)
{
    QCOMPARE(again.items.size(), whole.items.size());
    for (int i = 0; i < whole.items.size(); ++i) {
        const PageItem &a = again.items.at(i), &w = whole.items.at(i);
        const QString where = QStringLiteral("page %1, item %2 (%3)").arg(page).arg(i).arg(w.name);
        QVERIFY2(a.kind == w.kind && a.text == w.text && a.rect == w.rect && a.origin == w.origin &&
                     a.style == w.style && a.band == w.band && a.row == w.row && a.name == w.name &&
                     a.image == w.image,
                 qPrintable(where + QStringLiteral(": \"%1\" at %2,%3 against \"%4\" at %5,%6")
                                        .arg(a.text)
                                        .arg(a.rect.left())
                                        .arg(a.rect.top())
                                        .arg(w.text)
                                        .arg(w.rect.left())
                                        .arg(w.rect.top())));
    }
}

} // namespace reporttest
