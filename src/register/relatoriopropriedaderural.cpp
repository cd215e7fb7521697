/*
 * Prints the rural properties, grouped by rancher, at three levels of detail that share one query.
 * sql() yields the columns for all levels, and layout() builds a level's page, whose elements find
 * their values by column name, so an alias in the statement and a field name in the layout must
 * change together. PropertyReports makes the three definitions once and attaches the query to
 * each. A caller runs open() with the range of rancher codes and then takes the wanted report from
 * reportFor(). The logo and the user's name are filled in just before printing.
 */
#include "register/relatoriopropriedaderural.h"

#include "platform/db/query.h"
#include "session/routines.h"

using namespace report;

namespace propertyreport {
namespace {

// A yes/no column as the report prints it.
QString yesNo(const char *column)
{
    // Both %1 marks take the column name, so SILOS becomes "CASE WHEN P.SILOS = 1 THEN 'Sim' ELSE
    // 'Não' END SILOS,". A null fails the test and prints as 'Não'. The line ends in a comma, so
    // another select item has to follow it.
    return QStringLiteral("       CASE WHEN P.%1 = 1 THEN 'Sim' ELSE 'Não' END %1,")
        .arg(QString::fromLatin1(column));
}

const qreal RowHeight = 4.4; // mm, one line of labelled values

TextStyle text(qreal points = 8, bool bold = false)
{
    TextStyle s;
    s.pointSize = points;
    s.bold = bold;
    return s;
}

// Places label-and-value pairs line by line in a band.
class Block
{
public:
    // Keeps a reference to the band and a cursor in mm from the band's top. field() leaves the
    // cursor where it is, so several pairs can share a line until nextLine() is called; memo()
    // moves on by itself. The band must outlive the block.
    explicit Block(Band &band, qreal y = 0) : m_band(band), m_y(y) {}

    qreal y() const { return m_y; }
    void skip(qreal mm) { m_y += mm; }
    void nextLine() { m_y += RowHeight; }

    // A label at `x`, `labelWidth` wide, and the field's value after it.
    Element &field(qreal x, qreal labelWidth, const QString &label, const QString &fieldName,
                   qreal valueWidth, const QString &format = {})
    {
        // Label and value get the same stem after "lb_" and "db_", which keeps the pair
        // recognisable: the field "Distancia KM" gives lb_Distancia_KM and db_Distancia_KM. The
        // data field itself keeps its space, as the query's alias has it.
        m_band.add(Element::label(QStringLiteral("lb_") + name(fieldName),
                                  {x, m_y, labelWidth, RowHeight}, label, text(8, true)));
        Element value =
            Element::dataText(QStringLiteral("db_") + name(fieldName),
                              {x + labelWidth, m_y, valueWidth, RowHeight}, fieldName, text(8));
        value.format = format;
        // Returns the element as stored in the band rather than the local copy, so a caller can
        // still adjust its style.
        return m_band.add(value);
    }

    // A label and a text over as many lines as it needs; what follows moves down with it.
    void memo(qreal labelWidth, const QString &label, const QString &fieldName, qreal width)
    {
        m_band.add(Element::label(QStringLiteral("lb_") + name(fieldName),
                                  {0, m_y, labelWidth, RowHeight}, label, text(8, true)));
        // Here `width` covers label and text together, unlike field(), which takes the value's
        // width alone. With a width of 180 and a label of 32 the text gets 148. It is set 0.45 mm
        // in from the top and the bottom of the line, which leaves a height of 3.5 of the 4.4 mm.
        Element memo = Element::memo(QStringLiteral("db_") + name(fieldName),
                                     {labelWidth, m_y + 0.45, width - labelWidth, RowHeight - 0.9},
                                     fieldName, text(8));
        m_band.add(memo);
        // Counts one line only; the extra lines of a long text are known when it is printed, not
        // here.
        nextLine();
    }

private:
    static QString name(const QString &field)
    {
        // QString::replace changes the string in place, so it works on a copy and the caller's
        // field name stays intact.
        QString n = field;
        return n.replace(u' ', u'_');
    }

    Band &m_band;
    qreal m_y;
};

void pageHeader(ReportDefinition &def, const QString &title)
{
    // The widths below derive from the printable width, so the page setup has to be in the
    // definition before this is called. The same holds for the footer and the detail bands.
    const qreal w = def.page.printableWidth();
    Band &h = def.pageHeader;
    h.name = QStringLiteral("ppHeaderBand1");
    h.height = 25;
    // Left without an image here; the handler set in PropertyReports finds the element by this
    // name and gives it the logo.
    h.add(Element::picture(QStringLiteral("ppImage1"), {0, 0, 42, 16}));
    h.add(Element::label(QStringLiteral("ppTitulo"), {46, 1, w - 46, 9}, title, text(13, true),
                         Qt::AlignRight | Qt::AlignVCenter));
    // A column of the query that depends only on its two parameters, so it reads the same on
    // whichever row the page begins.
    h.add(Element::dataText(QStringLiteral("ppIntervalo"), {0, 17.5, w, 5},
                            QStringLiteral("INTERVALO_PECUARISTA"), text(9, true)));
    h.add(Element::line(QStringLiteral("ppLinhaCabecalho"), {0, 23.5, w, 0}, 0.35));
}

void pageFooter(ReportDefinition &def)
{
    const qreal w = def.page.printableWidth();
    Band &f = def.pageFooter;
    f.name = QStringLiteral("ppFooterBand1");
    f.height = 7;
    f.add(Element::line(QStringLiteral("ppLinhaRodape"), {0, 0.5, w, 0}, 0.35));
    f.add(Element::label(QStringLiteral("ppMorvanta"), {0, 1.5, 40, 5},
                         QStringLiteral("MORVANTA Software"), text(8, true)));
    // Only the caption stands here; before each print it is replaced, through the element's name,
    // by the caption followed by the database user.
    f.add(Element::label(QStringLiteral("ppUsuario"), {42, 1.5, 60, 5}, QStringLiteral("Usuário:"),
                         text(8)));
    // The right-hand items are measured back from the right edge: the print time ends at w - 38,
    // the page caption runs from w - 30 to w - 17, and the page number fills the last 17 mm.
    f.add(Element::label(QStringLiteral("ppEmissaoTitulo"), {w - 80, 1.5, 14, 5},
                         QStringLiteral("Emissão:"), text(8)));
    f.add(Element::system(QStringLiteral("ppEmissao"), {w - 66, 1.5, 28, 5},
                          SystemValue::PrintDateTime, QStringLiteral("dd/MM/yy hh:mm"), text(8)));
    f.add(Element::label(QStringLiteral("ppPaginaTitulo"), {w - 30, 1.5, 13, 5},
                         QStringLiteral("Página:"), text(8)));
    f.add(Element::system(QStringLiteral("ppPagina"), {w - 17, 1.5, 17, 5}, SystemValue::PageNumber,
                          {}, text(8), Qt::AlignRight | Qt::AlignVCenter));
}

Group rancherGroup(qreal width)
{
    Group g;
    g.name = QStringLiteral("ppGroup1");
    // The value is the rancher's code and name joined, so two ranchers of the same name still form
    // two groups. A group breaks where the value changes, which is why the query must deliver a
    // rancher's rows one after another.
    g.field = QStringLiteral("PECUARISTA");
    g.header = Band(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand1"));
    g.header.height = 8;
    // The shaded bar is added before the caption and the name, which lie within its area: it spans
    // 1 to 7 mm, they span 1.5 to 6.5.
    g.header.add(Element::shape(QStringLiteral("ppFundoPecuarista"), {0, 1, width, 6}, 0,
                                QColor(0xe6, 0xe9, 0xed)));
    g.header.add(Element::label(QStringLiteral("ppLbPecuarista"), {1.5, 1.5, 20, 5},
                                QStringLiteral("Pecuarista"), text(9, true)));
    g.header.add(Element::dataText(QStringLiteral("ppPecuarista"), {22, 1.5, width - 23.5, 5},
                                   QStringLiteral("PECUARISTA"), text(9, true)));
    g.footer = Band(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand1"));
    g.footer.height = 3;
    return g;
}

// Fills the column header and a detail band of a single line from one table, so that a caption and
// its values share position, width and alignment. Used for the general level alone.
void generalLines(ReportDefinition &def)
{
    const qreal w = def.page.printableWidth();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    struct Column
    {
        const char *caption;
        const char *field;
        qreal x, width;
        bool right;
    };
    // Positions are in mm, with a gap of 1 or 2 between columns: the name runs from 32 to 110 and
    // the city starts at 112. The last column takes whatever width is left after 171. The field
    // names must equal the query's aliases, accents and spaces included, hence the reading as
    // UTF-8.
    const Column columns[] = {{"Inscrição Produto", "Inscrição Produtor", 0, 30, false},
                              {"Nome", "Nome_Propriedade", 32, 78, false},
                              {"Cidade", "Cidade", 112, 48, false},
                              {"UF", "UF", 162, 8, false},
                              {"Distância KM", "Distancia KM", 171, w - 171, true}};
    Band &ch = def.columnHeader;
    ch.height = 6.5;
    Band &d = def.detail;
    d.height = 4.4;
    for (const Column &c : columns) {
        const QString field = QString::fromUtf8(c.field);
        // The replacement runs on a temporary copy, because `field` is still needed with its
        // spaces as the name of the data column.
        ch.add(Element::label(QStringLiteral("ppCol_") + QString(field).replace(u' ', u'_'),
                              {c.x, 0.5, c.width, 5}, QString::fromUtf8(c.caption), text(8, true),
                              c.right ? right : Qt::AlignLeft | Qt::AlignVCenter));
        Element value = Element::dataText(
            QStringLiteral("db_") + QString(field).replace(u' ', u'_'), {c.x, 0, c.width, 4.4},
            field, text(8), c.right ? right : Qt::AlignLeft | Qt::AlignVCenter);
        // The right-aligned column is the numeric one, so the same flag also selects the format
        // with two decimals.
        if (c.right)
            value.format = QStringLiteral("##,###,##0.00");
        d.add(value);
    }
    ch.add(Element::line(QStringLiteral("ppLinhaColunas"), {0, 6, w, 0}, 0.25));
}

// Lays out one property as a tall detail band, top to bottom, with a single Block whose cursor
// ends as the band's height. The elements' positions follow from the calls before them, so
// inserting or removing a line shifts the rest without further changes.
void propertyBlocks(ReportDefinition &def, bool productionSystem)
{
    const qreal w = def.page.printableWidth();
    const QString km = QStringLiteral("##,###,##0.00");
    Band &d = def.detail;
    Block b(d, 1);
    // General.
    b.field(0, 12, QStringLiteral("Nome:"), QStringLiteral("Nome_Propriedade"), w - 12).style.bold =
        true;
    b.nextLine();
    b.field(0, 17, QStringLiteral("Endereço:"), QStringLiteral("Endereço"), 120);
    // Its value is w - 148 wide because it starts at 140 + 8, so it ends exactly at the right
    // edge. The other pairs that close a line are reckoned in the same way.
    b.field(140, 8, QStringLiteral("Nro:"), QStringLiteral("Número"), w - 148);
    b.nextLine();
    b.field(0, 17, QStringLiteral("Bairro:"), QStringLiteral("Bairro"), w - 17);
    b.nextLine();
    b.field(0, 17, QStringLiteral("Cidade:"), QStringLiteral("Cidade"), 100);
    b.field(120, 8, QStringLiteral("UF:"), QStringLiteral("UF"), 12);
    b.field(142, 9, QStringLiteral("Cep:"), QStringLiteral("CEP"), w - 151);
    b.nextLine();
    b.field(0, 32, QStringLiteral("Inscrição Produtor:"), QStringLiteral("Inscrição Produtor"), 70);
    b.field(120, 16, QStringLiteral("Telefone:"), QStringLiteral("Telefone"), w - 136);
    b.nextLine();
    b.field(0, 32, QStringLiteral("Distância Asfaltada:"), QStringLiteral("Distancia Asfalto"), 25,
            km);
    b.field(66, 27, QStringLiteral("Distância Terra:"), QStringLiteral("Distância Terra"), 25, km);
    b.field(130, 26, QStringLiteral("Distância Total:"), QStringLiteral("Distancia KM"), 25, km);
    b.nextLine();
    // Route and notes.
    b.skip(0.8);
    // No nextLine() follows a memo, since it has moved the cursor already; one more would leave a
    // blank line.
    b.memo(32, QStringLiteral("Roteiro:"), QStringLiteral("Roteiro"), w);
    b.memo(32, QStringLiteral("Observação:"), QStringLiteral("Observação"), w);
    // Complementary.
    b.skip(0.8);
    // Drawn 0.4 mm above the cursor, in the middle of the 0.8 mm just skipped, so the rule touches
    // neither the line before nor the one after.
    d.add(Element::line(QStringLiteral("ppLinhaComplementar"), {0, b.y() - 0.4, w, 0}, 0.15,
                        Qt::DotLine));
    const qreal lw = 37; // labels of the complementary block
    b.field(0, lw, QStringLiteral("Alíquota Desconto:"), QStringLiteral("ALIQUOTA_FUNRURAL"), 30,
            km);
    b.field(100, lw, QStringLiteral("Habilitada U.E.:"), QStringLiteral("HABILITADO_UE"), 20);
    b.nextLine();
    b.field(0, lw, QStringLiteral("NIRF:"), QStringLiteral("NIRF"), 60);
    b.field(100, lw, QStringLiteral("INCRA:"), QStringLiteral("INCRA"), w - 100 - lw);
    b.nextLine();
    b.field(0, lw, QStringLiteral("Área:"), QStringLiteral("AREA_PROPRIEDADE"), 30,
            QStringLiteral("##,###,##0.000"));
    b.field(100, lw, QStringLiteral("Tipo Estabelecimento:"),
            QStringLiteral("TIPO_ESTABELECIMENTO"), w - 100 - lw);
    b.nextLine();
    b.field(0, lw, QStringLiteral("Latitude:"), QStringLiteral("LATITUDE"), 60);
    b.field(100, lw, QStringLiteral("Longitude:"), QStringLiteral("LONGITUDE"), w - 100 - lw);
    b.nextLine();
    b.field(0, lw, QStringLiteral("Município Próximo:"), QStringLiteral("MUNICIPIO_PROXIMO"),
            w - lw);
    b.nextLine();
    b.memo(lw, QStringLiteral("Acesso a Propriedade:"), QStringLiteral("ACESSO_PROPRIEDADE"), w);
    b.field(0, lw, QStringLiteral("Classificação Produtor:"),
            QStringLiteral("CLASSIFICACAO_PRODUTOR"), w - lw);
    b.nextLine();
    b.field(0, lw, QStringLiteral("Cad Ambiental Rural:"), QStringLiteral("NUMERO_CAR"), w - lw);
    b.nextLine();
    b.field(0, lw, QStringLiteral("N. Título Propriedade:"), QStringLiteral("NUMERO_TITULO"),
            w - lw);
    b.nextLine();

    // Only the fullest level prints this part, though the query reads its columns for all of them.
    if (productionSystem) {
        b.skip(0.8);
        d.add(Element::line(QStringLiteral("ppLinhaProducao"), {0, b.y() - 0.4, w, 0}, 0.15,
                            Qt::DotLine));
        d.add(Element::label(QStringLiteral("lbSistemaProducao"), {0, b.y(), 60, RowHeight},
                             QStringLiteral("Sistema de Produção"), text(8, true)));
        b.nextLine();
        struct Item
        {
            const char *caption;
            const char *field;
        };
        // Each inner list is one printed column, read downwards. They may differ in length, here
        // 6, 5 and 5 items, since each is placed with a cursor of its own.
        const QList<QList<Item>> columns{
            {{"Curral de Apartação:", "CURRAL_APARTACAO"},
             {"Embarcadouro:", "EMBARCADOURO"},
             {"Conchos p/ Suplementação:", "CONCHOS"},
             {"Depósito para Insumos:", "INSUMOS"},
             {"Silos:", "SILOS"},
             {"Máquinas e Equipamentos:", "MAQUINAS_EQUIPAMENTO"}},
            {{"Depósito de Dejetos:", "DEJETOS"},
             {"Suinocultura:", "SUINOCULTURA"},
             {"Brete de Contentação:", "BRETE_CONTENTACAO"},
             {"Instalação para Confinamento:", "INSTALACAO_CONFINAMENTO"},
             {"Balança:", "BALANCA"}},
            {{"Farmácia Veterinária:", "FARMACIA_VETERINARIA"},
             {"Fábrica de Ração:", "FABRICA_RACAO"},
             {"Escritório:", "ESCRITORIO"},
             {"Coletores de Lixo:", "COLETORES_LIXO"},
             {"Avicultura:", "AVICULTURA"}}};
        // The three columns start at the same height, and `bottom` keeps the lowest point that any
        // of them reaches. Six lines of 4.4 mm make 26.4 against 22 for five, so the main cursor
        // is then moved on by 26.4.
        const qreal top = b.y();
        const qreal x[] = {0, 68, 138};
        // A value starts at the column's x plus its label width and is 12 mm wide: the first
        // column ends at 0 + 44 + 12 = 56, before the second at 68, and the second at 68 + 48 + 12
        // = 128, before the third at 138.
        const qreal labelWidth[] = {44, 48, 34};
        qreal bottom = top;
        for (int c = 0; c < 3; ++c) {
            // A second Block on the same band: it adds to the same elements but moves only its own
            // cursor, which leaves `b` at the top until the skip after the loop.
            Block column(d, top);
            for (const Item &item : columns.at(c)) {
                column.field(x[c], labelWidth[c], QString::fromUtf8(item.caption),
                             QString::fromLatin1(item.field), 12);
                column.nextLine();
            }
            bottom = qMax(bottom, column.y());
        }
        b.skip(bottom - top);
        b.field(0, 10, QStringLiteral("Cria:"), QStringLiteral("PECUARIA_CRIA"), 12);
        b.field(34, 14, QStringLiteral("Recria:"), QStringLiteral("PECUARIA_RECRIA"), 12);
        b.field(68, 15, QStringLiteral("Engorda:"), QStringLiteral("PECUARIA_ENGORDA"), 12);
        b.field(102, 11, QStringLiteral("Leite:"), QStringLiteral("PECUARIA_LEITE"), 12);
        b.nextLine();
        b.field(0, 36, QStringLiteral("Criação e Alimentação:"),
                QStringLiteral("CRIACAO_ALIMENTACAO"), w - 36);
        b.nextLine();
        b.memo(36, QStringLiteral("Pastagem:"), QStringLiteral("PASTAGEM"), w);
        b.memo(36, QStringLiteral("Tipos de Aguada:"), QStringLiteral("TIPOS_AGUADA"), w);
        b.field(0, 36, QStringLiteral("Tipos de Roçada:"), QStringLiteral("TIPOS_ROCADA"), w - 36);
        b.nextLine();
        b.field(0, 36, QStringLiteral("Destino Animais Mortos:"),
                QStringLiteral("DESTINO_ANIMAL_MORTO"), w - 36);
        b.nextLine();
    }
    // The closing rule lies halfway into this 1.2 mm gap, which keeps one property apart from the
    // next.
    b.skip(1.2);
    d.add(Element::line(QStringLiteral("ppLinhaPropriedade"), {0, b.y() - 0.6, w, 0}, 0.25));
    // Set last, when the cursor has passed all lines, including those of the production system if
    // they are printed.
    d.height = b.y();
}

} // namespace

QStringList sql()
{
    // The total distance is added up in the outer select because the two aliases it uses cannot be
    // referred to in the select that defines them. If either part is null, the sum is null too.
    QStringList s{
        QStringLiteral("SELECT DISTINCT /*PRG# 8439*/ X.*,"),
        QStringLiteral("       X.\"Distancia Asfalto\" + X.\"Distância Terra\" \"Distancia KM\""),
        QStringLiteral("  FROM (SELECT 'Pecuarista :   ' ||"),
        QStringLiteral("               CASE WHEN :PECUARISTA_INICIAL = 0 THEN '< Todos >'"),
        QStringLiteral(
            "               ELSE NVL((SELECT EI.CODIGO_ENTIDADE || ' - ' || EI.NOME || ' até ' ||"),
        QStringLiteral(
            "                                CASE WHEN :PECUARISTA_FINAL = 0 THEN '< Todos >'"),
        QStringLiteral("                                ELSE NVL((SELECT EF.CODIGO_ENTIDADE || ' - "
                       "' || EF.NOME"),
        QStringLiteral("                                            FROM KOVAL_VEN.ENTIDADE EF"),
        QStringLiteral("                                           WHERE EF.CODIGO_ENTIDADE = "
                       ":PECUARISTA_FINAL), '') END"),
        QStringLiteral("                           FROM KOVAL_VEN.ENTIDADE EI"),
        QStringLiteral(
            "                          WHERE EI.CODIGO_ENTIDADE = :PECUARISTA_INICIAL), '') END"),
        QStringLiteral("               INTERVALO_PECUARISTA,"),
        QStringLiteral("               E.CODIGO_ENTIDADE || ' - ' || E.NOME PECUARISTA,"),
        QStringLiteral("               E.CODIGO_ENTIDADE,"),
        QStringLiteral("               E.NOME,"),
        QStringLiteral("               P.ID_PROPRIEDADE_RURAL,"),
        QStringLiteral("               P.ID_ENTIDADE \"Entidade\","),
        QStringLiteral("               P.INSCRICAO_PRODUTOR \"Inscrição Produtor\","),
        QStringLiteral("               P.DESCRICAO \"Nome_Propriedade\","),
        QStringLiteral("               P.CEP \"CEP\","),
        QStringLiteral("               P.ENDERECO \"Endereço\","),
        QStringLiteral("               P.NUMERO \"Número\","),
        QStringLiteral("               P.BAIRRO \"Bairro\","),
        QStringLiteral("               P.TELEFONE \"Telefone\","),
        QStringLiteral("               P.ROTEIRO \"Roteiro\","),
        QStringLiteral("               P.OBSERVACAO \"Observação\","),
        QStringLiteral(
            "               KOVAL_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL("),
        QStringLiteral("                   P.ID_PROPRIEDADE_RURAL, KOVAL.PKG_KOVAL.Get_Empresa, "
                       "'A') \"Distancia Asfalto\","),
        QStringLiteral(
            "               KOVAL_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL("),
        QStringLiteral("                   P.ID_PROPRIEDADE_RURAL, KOVAL.PKG_KOVAL.Get_Empresa, "
                       "'T') \"Distância Terra\","),
        QStringLiteral("               C.DESCRICAO \"Cidade\","),
        QStringLiteral("               C.UF \"UF\","),
        QStringLiteral("               P.ALIQUOTA_FUNRURAL,"),
        QStringLiteral("               E.TIPO_ENTIDADE,"),
        QStringLiteral("               PC.POSSUI_CNPJ,"),
        QStringLiteral("               (SELECT H.TIPO"),
        QStringLiteral("                  FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H"),
        QStringLiteral("                 WHERE H.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL"),
        QStringLiteral("                   AND H.DATA = (SELECT MAX(H2.DATA)"),
        QStringLiteral(
            "                                   FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE H2"),
        QStringLiteral("                                  WHERE H2.ID_PROPRIEDADE_RURAL = "
                       "P.ID_PROPRIEDADE_RURAL))"),
        QStringLiteral("               \"Situacao_Bloqueio\","),
    };
    // Each name serves as the column of P and as the alias the layout asks for. A column added to
    // the production block as a yes/no value must be listed here as well, or it reaches the report
    // without a source.
    for (const char *column : {"HABILITADO_UE",
                               "CURRAL_APARTACAO",
                               "EMBARCADOURO",
                               "CONCHOS",
                               "INSUMOS",
                               "SILOS",
                               "MAQUINAS_EQUIPAMENTO",
                               "DEJETOS",
                               "SUINOCULTURA",
                               "BRETE_CONTENTACAO",
                               "INSTALACAO_CONFINAMENTO",
                               "BALANCA",
                               "FARMACIA_VETERINARIA",
                               "FABRICA_RACAO",
                               "ESCRITORIO",
                               "COLETORES_LIXO",
                               "AVICULTURA",
                               "PECUARIA_CRIA",
                               "PECUARIA_RECRIA",
                               "PECUARIA_ENGORDA",
                               "PECUARIA_LEITE"})
        s << QStringLiteral("        ") + yesNo(column);
    // These codes become words through CASE, and whatever is not listed, null included, takes the
    // ELSE branch: a TIPO_ESTABELECIMENTO other than 'C' prints as 'Confinamento', a TIPOS_ROCADA
    // other than 'M', 'E' or 'H' as 'Outros'. For the dead animals' destination that branch also
    // appends the free text.
    s << QStringList{
        QStringLiteral("               CASE WHEN P.TIPO_ESTABELECIMENTO = 'C' THEN 'Criação' ELSE "
                       "'Confinamento' END"),
        QStringLiteral("               TIPO_ESTABELECIMENTO,"),
        QStringLiteral("               CASE P.CRIACAO_ALIMENTACAO WHEN 'I' THEN 'Intensivo'"),
        QStringLiteral("                                          WHEN 'S' THEN 'Semi-Intensivo'"),
        QStringLiteral(
            "                                          ELSE 'Extensivo' END CRIACAO_ALIMENTACAO,"),
        QStringLiteral("               CASE P.TIPOS_ROCADA WHEN 'M' THEN 'Manual'"),
        QStringLiteral("                                   WHEN 'E' THEN 'Mecânica'"),
        QStringLiteral("                                   WHEN 'H' THEN 'Herbicida'"),
        QStringLiteral("                                   ELSE 'Outros' END TIPOS_ROCADA,"),
        QStringLiteral("               CASE P.DESTINO_ANIMAL_MORTO WHEN 'C' THEN 'Cremação'"),
        QStringLiteral("                                           WHEN 'E' THEN 'Enterramento'"),
        QStringLiteral("                                           ELSE 'Outros' || ' - ' || "
                       "NVL(P.DESTINO_MORTO_OUTROS, '') END"),
        QStringLiteral("               DESTINO_ANIMAL_MORTO,"),
        QStringLiteral(
            "               P.NIRF, P.INCRA, P.AREA_PROPRIEDADE, P.LATITUDE, P.LONGITUDE,"),
        QStringLiteral(
            "               P.MUNICIPIO_PROXIMO, P.ACESSO_PROPRIEDADE, P.CLASSIFICACAO_PRODUTOR,"),
        QStringLiteral(
            "               P.PASTAGEM, P.TIPOS_AGUADA, P.DESTINO_MORTO_OUTROS, P.NUMERO_CAR,"),
        QStringLiteral("               P.NUMERO_TITULO,"),
        QStringLiteral("               'Usuário: ' || TRIM(USER) USUARIO"),
        QStringLiteral("          FROM KOVAL_PEC.PROPRIEDADE_RURAL P"),
        QStringLiteral("          JOIN KOVAL_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE"),
        QStringLiteral("          JOIN KOVAL_PEC.PECUARISTA PC ON PC.ID_ENTIDADE = E.ID_ENTIDADE"),
        QStringLiteral("          LEFT JOIN KOVAL_FIN.CEP CP ON CP.CEP = P.CEP"),
        QStringLiteral("          LEFT JOIN KOVAL_FIN.CIDADE C ON C.ID_CIDADE = CP.CODIGO_CIDADE"),
        QStringLiteral(
            "         WHERE (:PECUARISTA_INICIAL = 0 OR E.CODIGO_ENTIDADE >= :PECUARISTA_INICIAL)"),
        QStringLiteral(
            "           AND (:PECUARISTA_FINAL = 0 OR E.CODIGO_ENTIDADE <= :PECUARISTA_FINAL)"),
        QStringLiteral("         ORDER BY E.NOME, P.DESCRICAO) X"),
        // The groups need each rancher's rows together, which DISTINCT does not keep.
        QStringLiteral(
            " ORDER BY X.NOME, X.CODIGO_ENTIDADE, X.\"Nome_Propriedade\", X.ID_PROPRIEDADE_RURAL"),
    };
    return s;
}

// The last level leaves the switch and shares the final return, so a value outside the enumeration
// gets the full title as well.
QString title(Level level)
{
    switch (level) {
    case GeneralData:
        return QStringLiteral("Propriedades Rurais - Dados Gerais");
    case GeneralAndComplementaryData:
        return QStringLiteral("Propriedades Rurais - Dados Gerais e Complementares");
    case AllInformation:
        break;
    }
    return QStringLiteral("Propriedades Rurais - Todas as Informações");
}

// The general level keeps a rancher's lines together and lets ranchers follow one another on a
// page. The other two start a new page for each rancher and repeat the group header where the
// rancher's properties run over to further pages.
ReportDefinition layout(Level level)
{
    ReportDefinition def;
    def.title = title(level);
    // Has to come before the calls below, since they read the printable width from it.
    def.page = PageSetup::a4(PageSetup::Orientation::Portrait, {6.35, 6.35, 6.35, 11.43});
    pageHeader(def, def.title);
    pageFooter(def);
    Group group = rancherGroup(def.page.printableWidth());
    if (level == GeneralData) {
        group.keepTogether = true;
        generalLines(def);
    } else {
        group.startNewPage = true;
        group.reprintHeader = true;
        propertyBlocks(def, level == AllInformation);
    }
    // Added once its flags are set, because the list takes a copy and later changes to `group`
    // would not reach it.
    def.groups << group;
    return def;
}

} // namespace propertyreport

// The query has no QObject parent because the unique_ptr owns it. The three reports hold its bare
// pointer, and their handlers capture `this`, so both the query and this object must stay in place
// while a report can still print.
PropertyReports::PropertyReports(Database *database)
    : m_query(std::make_unique<Query>(nullptr, database))
{
    using namespace propertyreport;
    m_query->setObjectName(QStringLiteral("q_PropriedadeRural"));
    m_query->setSql(propertyreport::sql());
    for (int i = 0; i < 3; ++i) {
        Report &r = m_reports[i];
        // Index 0 to 2 stands for level 1 to 3; reportFor() undoes the same shift.
        r.definition = layout(Level(i + 1));
        r.setQuery(m_query.get());
        r.beforePrint = [this, i](Report &report) {
            // The flag is set before the logo is fetched, so it is asked for once per report even
            // when there is none. It is kept per report because each definition has a picture
            // element of its own.
            if (!m_logoLoaded[i]) {
                m_logoLoaded[i] = true;
                if (const std::optional<QImage> logo = LogotipoEmpresa())
                    report.definition.element(QStringLiteral("ppImage1"))->image = *logo;
            }
            // Written anew at every print, so it follows the user who is connected at that moment.
            report.definition.element(QStringLiteral("ppUsuario"))->text =
                QStringLiteral("Usuário: ") + UsuarioBanco().trimmed();
        };
    }
}

// Defined here, where Query is a complete type, as the unique_ptr needs in order to delete it.
PropertyReports::~PropertyReports() = default;

// Closes the query first so that the new bounds take effect when it is opened again. As the query
// is shared, this sets the range for all three reports at once; 0 for either bound leaves that
// side open.
void PropertyReports::open(double pecuaristaInicial, double pecuaristaFinal)
{
    m_query->close();
    m_query->paramByName(QStringLiteral("PECUARISTA_INICIAL")).setAsNumber(pecuaristaInicial);
    m_query->paramByName(QStringLiteral("PECUARISTA_FINAL")).setAsNumber(pecuaristaFinal);
    m_query->open();
}

report::Report &PropertyReports::reportFor(propertyreport::Level level)
{
    // Clamps before indexing, so a value out of range still gives a valid report: 0 yields the
    // first and 7 the third. The reference points into this object and is valid as long as it
    // lives.
    return m_reports[qBound(1, int(level), 3) - 1];
}
