#include "register/propriedaderuraltables.h"

#include <algorithm>

namespace propertytables {

namespace {

const char *const kPrg3397 = "/*PRG# 3397*/";

QString param(const char *label)
{
    const QString l = QString::fromUtf8(label);
    const bool plain = std::all_of(l.begin(), l.end(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
    });
    return plain ? u':' + l : QStringLiteral(":\"%1\"").arg(l);
}

// "a, b, c" over lines of at most a few items, each line indented.
QStringList listLines(const QStringList &items, const QString &indent)
{
    QStringList lines;
    for (int i = 0; i < items.size(); ++i)
        lines << indent + items.at(i) + (i + 1 < items.size() ? QStringLiteral(",") : QString());
    return lines;
}

const char *const kMonitoringColumns[] = {
    "ID_ORDEM_COMPRA_MONITORAMENTO", "ID_ORDEM_COMPRA_GADO", "ID_PROPRIEDADE_RURAL",
    "ID_SOLICITACAO", "DATA_SOLICITACAO", "DATA_CONCLUSAO", "SITUACAO_SOLICITACAO",
    "USUARIO_SOLICITACAO", "ID_MONITORAMENTO", "SITUACAO_MONITORAMENTO", "MENSAGEM", "BIOMA",
    "LATITUDE", "LONGITUDE", "COORDENADAS_ALTERADAS", "PARECER", "TIPO_MONITORAMENTO",
    "DATA_MONITORAMENTO", "ANOTACOES", "STATUS", "LATITUDE_DECIMAL", "LONGITUDE_DECIMAL",
    "ID_SMBA", "COMERCIALIZACAO", "DATA_CADASTRO_PARTIDA", "USUARIO_ALTERACAO_PERTIDA",
    "BLOCKCHAINHASH", "ANALISE_CARTOGRAFICA_COMPL", "ANALISE_CARTOGRAFICA_PARECER",
    "LINK_PDF_RESULTADO"};

// The monitoring list's columns of one of its two sets.
QStringList monitoringSelect(const QString &from, const QString &where1, const QString &where2)
{
    QStringList cols;
    for (const char *c : kMonitoringColumns)
        cols << QStringLiteral("M.") + QString::fromLatin1(c);
    cols << QStringLiteral("CASE M.SITUACAO_SOLICITACAO WHEN 0 THEN 'Em Aberto' WHEN 1 THEN "
                           "'Em Análise' WHEN 2 THEN 'Respondida' WHEN 3 THEN 'Dados "
                           "Insuficientes' END DESCRICAO_SOLICITACAO")
         << QStringLiteral("CASE M.SITUACAO_MONITORAMENTO WHEN 0 THEN 'Em Aberto' WHEN 1 THEN "
                           "'Liberado' WHEN 2 THEN 'Alerta' WHEN 3 THEN 'Bloqueado' END "
                           "DESCRICAO_MONITORAMENTO");
    QStringList lines{QStringLiteral("SELECT /*PRG# 3398*/")};
    lines << listLines(cols, QStringLiteral("       ")) << QStringLiteral("  FROM ") + from
          << QStringLiteral(" WHERE ") + where1 << QStringLiteral("   AND ") + where2;
    return lines;
}

} // namespace

const QList<Column> &columns()
{
    static const QList<Column> cols{
        {"ID_PROPRIEDADE_RURAL", "ID_PROPRIEDADE_RURAL"},
        {"ID_ENTIDADE", "Entidade"},
        {"INSCRICAO_PRODUTOR", "Inscrição Produtor"},
        {"DESCRICAO", "Nome"},
        {"CEP", "CEP"},
        {"ENDERECO", "Endereço"},
        {"NUMERO", "Número"},
        {"BAIRRO", "Bairro"},
        {"TELEFONE", "Telefone"},
        {"ROTEIRO", "Roteiro"},
        {"OBSERVACAO", "Observação"},
        {"ALIQUOTA_FUNRURAL", "ALIQUOTA_FUNRURAL"},
        {"HABILITADO_UE", "HABILITADO_UE"},
        {"NIRF", "NIRF"},
        {"INCRA", "INCRA"},
        {"AREA_PROPRIEDADE", "AREA_PROPRIEDADE"},
        {"TIPO_ESTABELECIMENTO", "TIPO_ESTABELECIMENTO"},
        {"LATITUDE", "LATITUDE"},
        {"LONGITUDE", "LONGITUDE"},
        {"MUNICIPIO_PROXIMO", "MUNICIPIO_PROXIMO"},
        {"ACESSO_PROPRIEDADE", "ACESSO_PROPRIEDADE"},
        {"CLASSIFICACAO_PRODUTOR", "CLASSIFICACAO_PRODUTOR"},
        {"CURRAL_APARTACAO", "CURRAL_APARTACAO"},
        {"EMBARCADOURO", "EMBARCADOURO"},
        {"CONCHOS", "CONCHOS"},
        {"INSUMOS", "INSUMOS"},
        {"SILOS", "SILOS"},
        {"MAQUINAS_EQUIPAMENTO", "MAQUINAS_EQUIPAMENTO"},
        {"DEJETOS", "DEJETOS"},
        {"SUINOCULTURA", "SUINOCULTURA"},
        {"BRETE_CONTENTACAO", "BRETE_CONTENTACAO"},
        {"INSTALACAO_CONFINAMENTO", "INSTALACAO_CONFINAMENTO"},
        {"BALANCA", "BALANCA"},
        {"FARMACIA_VETERINARIA", "FARMACIA_VETERINARIA"},
        {"FABRICA_RACAO", "FABRICA_RACAO"},
        {"ESCRITORIO", "ESCRITORIO"},
        {"COLETORES_LIXO", "COLETORES_LIXO"},
        {"AVICULTURA", "AVICULTURA"},
        {"PECUARIA_CRIA", "PECUARIA_CRIA"},
        {"PECUARIA_RECRIA", "PECUARIA_RECRIA"},
        {"PECUARIA_ENGORDA", "PECUARIA_ENGORDA"},
        {"PECUARIA_LEITE", "PECUARIA_LEITE"},
        {"CRIACAO_ALIMENTACAO", "CRIACAO_ALIMENTACAO"},
        {"PASTAGEM", "PASTAGEM"},
        {"TIPOS_AGUADA", "TIPOS_AGUADA"},
        {"TIPOS_ROCADA", "TIPOS_ROCADA"},
        {"DESTINO_ANIMAL_MORTO", "DESTINO_ANIMAL_MORTO"},
        {"DESTINO_MORTO_OUTROS", "DESTINO_MORTO_OUTROS"},
        {"NUMERO_CAR", "NUMERO_CAR"},
        {"NUMERO_TITULO", "NUMERO_TITULO"},
        {"CNPJ_PROPRIEDADE", "CNPJ_PROPRIEDADE"},
        {"CAEPF", "CAEPF"},
        {"NUMERO_ADEPARA", "NUMERO_ADEPARA"},
        {"NUMERO_INSCRICAO_FUNDEPEC", "NUMERO_INSCRICAO_FUNDEPEC"},
        {"CCIR", "CCIR"},
        {"NUMERO_MATRICULA", "NUMERO_MATRICULA"},
    };
    return cols;
}

QStringList propertyList()
{
    const auto quoted = [](const char *label) { return QStringLiteral("\"%1\"").arg(QString::fromUtf8(label)); };
    QStringList cols{QStringLiteral("E.NOME PECUARISTA"), QStringLiteral("P.ID_PROPRIEDADE_RURAL")};
    const QList<Column> &all = columns();
    // Up to OBSERVACAO the columns carry their captions; the derived values follow them.
    int i = 1;
    for (; QLatin1String(all.at(i).name) != QLatin1String("ALIQUOTA_FUNRURAL"); ++i)
        cols << QStringLiteral("P.%1 %2").arg(QLatin1String(all.at(i).name), quoted(all.at(i).label));
    cols << QStringLiteral("C.DESCRICAO \"Cidade\"") << QStringLiteral("C.UF \"UF\"")
         << QStringLiteral("NVL(D.DISTANCIA_ASFALTO, 0) + NVL(D.DISTANCIA_TERRA, 0) \"Distancia KM\"")
         << QStringLiteral("P.ALIQUOTA_FUNRURAL") << QStringLiteral("E.TIPO_ENTIDADE")
         << QStringLiteral("PEC.POSSUI_CNPJ")
         << QStringLiteral("(SELECT HB.TIPO FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE HB "
                           "WHERE HB.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL AND HB.DATA = "
                           "(SELECT MAX(HM.DATA) FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE HM "
                           "WHERE HM.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL)) "
                           "\"Situacao_Bloqueio\"");
    for (++i; i < all.size(); ++i)
        cols << QStringLiteral("P.") + QLatin1String(all.at(i).name);

    // Every join is on a unique key and the property's key is listed, so the rows are distinct
    // without DISTINCT, which would sort the whole result before the first row. The distance
    // (paved plus dirt for the session's company, 0 without a row) is a join, not two package
    // calls per row. Without DISTINCT and with the key breaking ties, the server can send the
    // first rows ordered by rancher name before it has read the rest.
    QStringList lines{QStringLiteral("SELECT * FROM("), QStringLiteral("SELECT /*PRG# 3397*/")};
    lines << listLines(cols, QStringLiteral("       "))
          << QStringLiteral("  FROM KOVAL_PEC.PROPRIEDADE_RURAL P,")
          << QStringLiteral("       KOVAL_FIN.CEP CEP,") << QStringLiteral("       KOVAL_FIN.CIDADE C,")
          << QStringLiteral("       KOVAL_VEN.ENTIDADE E,")
          << QStringLiteral("       KOVAL_PEC.PECUARISTA PEC,")
          << QStringLiteral("       KOVAL_PEC.PROPRIEDADE_RURAL_DISTANCIA D")
          << QStringLiteral("WHERE P.CEP = CEP.CEP(+)")
          << QStringLiteral("AND CEP.CODIGO_CIDADE = C.ID_CIDADE(+)")
          // Code 0 lists every rancher; written so that the planner sees it (a DECODE hides
          // that every row matches, and it then plans for a few hundred).
          << QStringLiteral("AND (:ENTIDADE = 0 OR P.ID_ENTIDADE = :ENTIDADE)")
          << QStringLiteral("AND E.ID_ENTIDADE = P.ID_ENTIDADE")
          << QStringLiteral("AND E.ID_ENTIDADE = PEC.ID_ENTIDADE (+)")
          << QStringLiteral("AND P.ID_PROPRIEDADE_RURAL = D.ID_PROPRIEDADE_RURAL (+)")
          << QStringLiteral("AND D.CODIGO_EMPRESA (+) = KOVAL.PKG_KOVAL.GET_EMPRESA")
          // One rancher's properties share the rancher's name, so for a rancher the name drops
          // out of the sort: the planner then reads the rows in order from the index on rancher
          // and description, and the first screen of a large rancher needs no sort of all its
          // rows. The order is the same either way.
          << QStringLiteral("ORDER BY CASE WHEN :ENTIDADE = 0 THEN E.NOME END,P.DESCRICAO,"
                            "P.ID_PROPRIEDADE_RURAL")
          << QStringLiteral(")");
    return lines;
}

QStringList propertyInsert()
{
    QStringList names, values;
    for (const Column &c : columns()) {
        names << QString::fromLatin1(c.name);
        values << param(c.label);
    }
    QStringList lines{QStringLiteral("insert into %1 KOVAL_PEC.PROPRIEDADE_RURAL").arg(QLatin1String(kPrg3397)),
                      QStringLiteral("  (")};
    lines << listLines(names, QStringLiteral("   ")) << QStringLiteral("  )")
          << QStringLiteral("values") << QStringLiteral("  (")
          << listLines(values, QStringLiteral("   ")) << QStringLiteral("  )");
    return lines;
}

QStringList propertyModify()
{
    QStringList sets;
    for (const Column &c : columns()) {
        const QLatin1String name(c.name);
        if (name == QLatin1String("ID_PROPRIEDADE_RURAL") || name == QLatin1String("ID_ENTIDADE"))
            continue;
        sets << QStringLiteral("%1 = %2").arg(name, param(c.label));
    }
    QStringList lines{QStringLiteral("update %1 KOVAL_PEC.PROPRIEDADE_RURAL").arg(QLatin1String(kPrg3397)),
                      QStringLiteral("set")};
    lines << listLines(sets, QStringLiteral("  ")) << QStringLiteral("where")
          << QStringLiteral("  ID_PROPRIEDADE_RURAL = :OLD_ID_PROPRIEDADE_RURAL");
    return lines;
}

QStringList propertyDelete()
{
    return {QStringLiteral("delete from %1 KOVAL_PEC.PROPRIEDADE_RURAL").arg(QLatin1String(kPrg3397)),
            QStringLiteral("where"),
            QStringLiteral("  ID_PROPRIEDADE_RURAL = :OLD_ID_PROPRIEDADE_RURAL")};
}

QStringList propertyLock()
{
    QStringList cols;
    for (const Column &c : columns())
        cols << QStringLiteral("%1 \"%2\"").arg(QLatin1String(c.name), QString::fromUtf8(c.label));
    QStringList lines{QStringLiteral("select %1").arg(QLatin1String(kPrg3397))};
    lines << listLines(cols, QStringLiteral("  "))
          << QStringLiteral("from KOVAL_PEC.PROPRIEDADE_RURAL") << QStringLiteral("where")
          << QStringLiteral("  ID_PROPRIEDADE_RURAL = :OLD_ID_PROPRIEDADE_RURAL")
          << QStringLiteral("for update");
    return lines;
}

QStringList blockHistory()
{
    return {QStringLiteral("SELECT /*PRG# 3397*/ hb.*"),
            QStringLiteral(",decode(hb.tipo,'D','Desbloqueada','Bloqueada') Descricao_Tipo"),
            QStringLiteral("FROM koval_pec.historico_bloqueio_propriedade hb"),
            QStringLiteral("WHERE hb.Id_Propriedade_Rural = :id_propriedade_rural"),
            QStringLiteral("ORDER BY hb.data desc")};
}

QStringList blockHistoryInsert()
{
    return {QStringLiteral("insert into KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE"),
            QStringLiteral("  (SEQUENCIAL_HISTORICO_BLOQUEIO, ID_PROPRIEDADE_RURAL, DATA, TIPO, "
                           "MOTIVO, USUARIO)"),
            QStringLiteral("values"),
            QStringLiteral("  (:SEQUENCIAL_HISTORICO_BLOQUEIO, :ID_PROPRIEDADE_RURAL, :DATA, :TIPO, "
                           ":MOTIVO, TRIM(USER))")};
}

QStringList blockHistoryModify()
{
    return {QStringLiteral("update KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE"),
            QStringLiteral("set"),
            QStringLiteral("  SEQUENCIAL_HISTORICO_BLOQUEIO = :SEQUENCIAL_HISTORICO_BLOQUEIO,"),
            QStringLiteral("  ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL,"),
            QStringLiteral("  DATA = :DATA,"), QStringLiteral("  TIPO = :TIPO,"),
            QStringLiteral("  MOTIVO = :MOTIVO,"), QStringLiteral("  USUARIO = :USUARIO"),
            QStringLiteral("where"),
            QStringLiteral("  SEQUENCIAL_HISTORICO_BLOQUEIO = :OLD_SEQUENCIAL_HISTORICO_BLOQUEIO")};
}

QStringList blockHistoryDelete()
{
    return {QStringLiteral("delete from KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE"),
            QStringLiteral("where"),
            QStringLiteral("  SEQUENCIAL_HISTORICO_BLOQUEIO = :OLD_SEQUENCIAL_HISTORICO_BLOQUEIO")};
}

QStringList currentBlock()
{
    return {QStringLiteral("SELECT /*PRG# 3397*/ TIPO"),
            QStringLiteral("FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE"),
            QStringLiteral("WHERE ID_PROPRIEDADE_RURAL = :id_propriedade_rural"),
            QStringLiteral("AND DATA = (SELECT MAX(DATA)"),
            QStringLiteral("FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE"),
            QStringLiteral("WHERE ID_PROPRIEDADE_RURAL =:id_propriedade_rural)")};
}

QStringList distances()
{
    return {QStringLiteral("SELECT * FROM("),
            QStringLiteral("SELECT /*PRG# 3398*/ D.ID_PROPRIEDADE_RURAL_DISTANCIA,"),
            QStringLiteral("       D.ID_PROPRIEDADE_RURAL,"),
            QStringLiteral("       D.CODIGO_EMPRESA,"),
            QStringLiteral("       E.RAZAO_SOCIAL,"),
            QStringLiteral("       D.DISTANCIA_ASFALTO,"),
            QStringLiteral("       D.DISTANCIA_TERRA,"),
            QStringLiteral("       D.DISTANCIA_TERRA + D.DISTANCIA_ASFALTO DISTANCIA_TOTAL"),
            QStringLiteral("  FROM KOVAL_PEC.PROPRIEDADE_RURAL_DISTANCIA D,"),
            QStringLiteral("       KOVAL_FIS.EMPRESA E"),
            QStringLiteral(" WHERE D.CODIGO_EMPRESA = E.CODIGO_EMPRESA(+)"),
            QStringLiteral("   AND D.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL"),
            QStringLiteral(")"),
            QStringLiteral("/* Clausula WHERE */"),
            QStringLiteral("/* Clausula ORDER BY */"),
            QStringLiteral("ORDER BY CODIGO_EMPRESA")};
}

QStringList distanceInsert()
{
    return {QStringLiteral("insert into KOVAL_PEC.PROPRIEDADE_RURAL_DISTANCIA"),
            QStringLiteral("  (ID_PROPRIEDADE_RURAL_DISTANCIA, ID_PROPRIEDADE_RURAL, CODIGO_EMPRESA, "
                           "DISTANCIA_ASFALTO, DISTANCIA_TERRA)"),
            QStringLiteral("values"),
            QStringLiteral("  (:ID_PROPRIEDADE_RURAL_DISTANCIA, :ID_PROPRIEDADE_RURAL, :CODIGO_EMPRESA, "
                           ":DISTANCIA_ASFALTO, :DISTANCIA_TERRA)")};
}

QStringList distanceModify()
{
    return {QStringLiteral("update KOVAL_PEC.PROPRIEDADE_RURAL_DISTANCIA"),
            QStringLiteral("set"),
            QStringLiteral("  ID_PROPRIEDADE_RURAL_DISTANCIA = :ID_PROPRIEDADE_RURAL_DISTANCIA,"),
            QStringLiteral("  ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL,"),
            QStringLiteral("  CODIGO_EMPRESA = :CODIGO_EMPRESA,"),
            QStringLiteral("  DISTANCIA_ASFALTO = :DISTANCIA_ASFALTO,"),
            QStringLiteral("  DISTANCIA_TERRA = :DISTANCIA_TERRA"),
            QStringLiteral("where"),
            QStringLiteral("  ID_PROPRIEDADE_RURAL_DISTANCIA = :OLD_ID_PROPRIEDADE_RURAL_DISTANCIA")};
}

QStringList distanceDelete()
{
    return {QStringLiteral("delete from KOVAL_PEC.PROPRIEDADE_RURAL_DISTANCIA"),
            QStringLiteral("where"),
            QStringLiteral("  ID_PROPRIEDADE_RURAL_DISTANCIA = :OLD_ID_PROPRIEDADE_RURAL_DISTANCIA")};
}

QStringList distanceLock()
{
    return {
        QStringLiteral(
            "select ID_PROPRIEDADE_RURAL_DISTANCIA, ID_PROPRIEDADE_RURAL, CODIGO_EMPRESA,"),
        QStringLiteral("  DISTANCIA_ASFALTO, DISTANCIA_TERRA"),
        QStringLiteral("from KOVAL_PEC.PROPRIEDADE_RURAL_DISTANCIA"),
        QStringLiteral("where"),
        QStringLiteral("  ID_PROPRIEDADE_RURAL_DISTANCIA = :OLD_ID_PROPRIEDADE_RURAL_DISTANCIA"),
        QStringLiteral("for update")};
}

QStringList documents()
{
    return {QStringLiteral("SELECT /*PRG# 3398*/ D.*,"),
            QStringLiteral("       T.CODIGO || ' - ' || T.DESCRICAO DESCRICAO_TIPO,"),
            QStringLiteral("       CASE WHEN S.CODIGO IS NOT NULL"),
            QStringLiteral("            THEN S.CODIGO || ' - ' || S.DESCRICAO END DESCRICAO_SUBTIPO"),
            QStringLiteral("  FROM KOVAL_PEC.PROPRIEDADE_RURAL_DOCUMENTOS D"),
            QStringLiteral("  JOIN KOVAL_PEC.V_TIPO_DOC_PROPRIEDADE_SMGEO T ON D.TIPO = T.CODIGO"),
            // A document of a type without subtypes (0) or stored without one is listed too.
            QStringLiteral("  LEFT JOIN KOVAL_PEC.V_SUBTIPO_DOC_PROPRIED_SMGEO S ON D.SUB_TIPO = S.CODIGO"),
            QStringLiteral(" WHERE D.EXCLUIDO = 0"),
            QStringLiteral("   AND D.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL"),
            QStringLiteral(" ORDER BY D.ID_PROPRIEDADE_RURAL_DOCTOS")};
}

QStringList documentInsert()
{
    return {QStringLiteral("insert into KOVAL_PEC.PROPRIEDADE_RURAL_DOCUMENTOS"),
            QStringLiteral("  (ID_PROPRIEDADE_RURAL_DOCTOS, ID_PROPRIEDADE_RURAL, DESCRICAO, TIPO, "
                           "SUB_TIPO, NUMERO, DATA_VALIDADE, URL_RETORNO_NICEPLANET, ID_INTEGRACAO, "
                           "EXCLUIDO)"),
            QStringLiteral("values"),
            QStringLiteral("  (:ID_PROPRIEDADE_RURAL_DOCTOS, :ID_PROPRIEDADE_RURAL, :DESCRICAO, :TIPO, "
                           ":SUB_TIPO, :NUMERO, :DATA_VALIDADE, :URL_RETORNO_NICEPLANET, "
                           ":ID_INTEGRACAO, :EXCLUIDO)")};
}

QStringList documentModify()
{
    return {QStringLiteral("update KOVAL_PEC.PROPRIEDADE_RURAL_DOCUMENTOS"),
            QStringLiteral("set"),
            QStringLiteral("  DESCRICAO = :DESCRICAO,"), QStringLiteral("  TIPO = :TIPO,"),
            QStringLiteral("  SUB_TIPO = :SUB_TIPO,"),
            QStringLiteral("  DATA_VALIDADE = :DATA_VALIDADE,"),
            QStringLiteral("  NUMERO = :NUMERO,"), QStringLiteral("  EXCLUIDO = :EXCLUIDO"),
            QStringLiteral("where"),
            QStringLiteral("  ID_PROPRIEDADE_RURAL_DOCTOS = :OLD_ID_PROPRIEDADE_RURAL_DOCTOS")};
}

QStringList documentDelete()
{
    return {QStringLiteral("delete from KOVAL_PEC.PROPRIEDADE_RURAL_DOCUMENTOS"),
            QStringLiteral("where"),
            QStringLiteral("  ID_PROPRIEDADE_RURAL_DOCTOS = :OLD_ID_PROPRIEDADE_RURAL_DOCTOS")};
}

QStringList documentFileUpdate()
{
    return {QStringLiteral("UPDATE KOVAL_PEC.PROPRIEDADE_RURAL_DOCUMENTOS SET ARQUIVO = :ARQUIVO , "
                           "NOME_ARQUIVO = :NOME_ARQUIVO  "),
            QStringLiteral("  WHERE ID_PROPRIEDADE_RURAL_DOCTOS = :ID_PROPRIEDADE_RURAL_DOCTOS ")};
}

QStringList monitoring()
{
    QStringList lines = monitoringSelect(
        QStringLiteral("KOVAL_PEC.ORDEM_COMPRA_MONITORAMENTO M, KOVAL_PEC.ORDEM_COMPRA_GADO O"),
        QStringLiteral("M.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO"),
        QStringLiteral("O.ID_PROPRIEDADE_RURAL = :id_propriedade_rural"));
    // The two sets never share a row: one has a purchase order, the other none.
    lines << QStringLiteral("UNION ALL")
          << monitoringSelect(QStringLiteral("KOVAL_PEC.ORDEM_COMPRA_MONITORAMENTO M"),
                              QStringLiteral("M.ID_ORDEM_COMPRA_GADO IS NULL"),
                              QStringLiteral("M.ID_PROPRIEDADE_RURAL = :id_propriedade_rural"))
          << QStringLiteral("ORDER BY ID_ORDEM_COMPRA_MONITORAMENTO DESC");
    return lines;
}

QStringList monitoringInsert()
{
    QStringList names, values;
    for (const char *c : kMonitoringColumns) {
        names << QString::fromLatin1(c);
        values << u':' + QString::fromLatin1(c);
    }
    QStringList lines{QStringLiteral("insert into KOVAL_PEC.ORDEM_COMPRA_MONITORAMENTO"),
                      QStringLiteral("  (")};
    lines << listLines(names, QStringLiteral("   ")) << QStringLiteral("  )")
          << QStringLiteral("values") << QStringLiteral("  (")
          << listLines(values, QStringLiteral("   ")) << QStringLiteral("  )");
    return lines;
}

QStringList monitoringModify()
{
    QStringList sets;
    for (const char *c : kMonitoringColumns) {
        if (QLatin1String(c) == QLatin1String("ID_PROPRIEDADE_RURAL"))
            continue;
        sets << QStringLiteral("%1 = :%1").arg(QLatin1String(c));
    }
    QStringList lines{QStringLiteral("update KOVAL_PEC.ORDEM_COMPRA_MONITORAMENTO"),
                      QStringLiteral("set")};
    lines << listLines(sets, QStringLiteral("  ")) << QStringLiteral("where")
          << QStringLiteral("  ID_ORDEM_COMPRA_MONITORAMENTO = :OLD_ID_ORDEM_COMPRA_MONITORAMENTO");
    return lines;
}

QStringList monitoringDelete()
{
    return {QStringLiteral("delete from KOVAL_PEC.ORDEM_COMPRA_MONITORAMENTO"),
            QStringLiteral("where"),
            QStringLiteral("  ID_ORDEM_COMPRA_MONITORAMENTO = :OLD_ID_ORDEM_COMPRA_MONITORAMENTO")};
}

} // namespace propertytables
