/*
 * Runs the fixed SQL the NicePlanet client depends on: a PL/SQL block that writes a log record,
 * and lookups of the interface's configuration and of the ids linked to a purchase order or
 * property. The lookups run on m_database and read at most the first row; with no row they return
 * nullopt, false or an empty string. The log works differently: the caller first sets the
 * parameters on the public Q_InsereLog, then calls runInsertLog(), so that object is state shared
 * between calls.
 */
#include "niceplanet/dmmorvantaapi.h"

#include "platform/db/database.h"
#include "platform/db/query.h"

#include <QSqlQuery>

// Does not own the object: tNicePlanetAPI sets it at the end of its constructor and clears it in
// its destructor.
TDMMorvantaAPI *DMMorvantaAPI = nullptr;

namespace {

// Has no WHERE clause, because interfaceApi() appends the one it needs, and that function reads
// the columns by position. host is the whole address; porta is what follows its second colon, so
// a:b:8080, with that colon at position 4, is cut from position 5 and gives 8080.
const QStringList kInterfaceApi{
    QStringLiteral(" SELECT i.url host  "),
    QStringLiteral("       ,SUBSTR(i.url,INSTR(i.url,':',1,2)+1,LENGTH(i.url)) porta "),
    QStringLiteral("       ,i.usuario "),
    QStringLiteral("       ,i.senha "),
    QStringLiteral("       ,i.dominio "),
    QStringLiteral("   FROM koval_mat.integracao_api i "),
};

const QStringList kSmgeoInterfaceExists{
    QStringLiteral(" SELECT a.id_integracao_api "),
    QStringLiteral("   FROM KOVAL_MAT.INTEGRACAO_API A "),
    QStringLiteral("  WHERE Upper(A.NOME) = 'SMGEO'"),
};

// nvl takes the rancher's own number and falls back to the entity's. The length is tested on the
// text as stored, so 000.000.000-00, with 14 characters, is formatted as a CPF and
// 00.000.000/0000-00, with 18, as a CNPJ. The joins demand that the order's owner, the property's
// entity and the rancher be the same entity; otherwise no row comes back.
const QStringList kOwnerCpf{
    QStringLiteral(" Select case when length(nvl(pe.cpf_cnpj,e.cpf_cnpj)) > 14 then "
                   "koval.formata_cnpj(koval.so_numero(nvl(pe.cpf_cnpj,e.cpf_cnpj))) "),
    QStringLiteral("     else koval.formata_cpf(koval.so_numero(nvl(pe.cpf_cnpj,e.cpf_cnpj))) "
                   "end cpf "),
    QStringLiteral("  from koval_pec.ordem_compra_gado o,                              "),
    QStringLiteral("       koval_ven.entidade e ,                                      "),
    QStringLiteral("       koval_pec.propriedade_rural p ,                             "),
    QStringLiteral("       koval_pec.pecuarista pe                                     "),
    QStringLiteral(" where e.id_entidade = p.id_entidade                               "),
    QStringLiteral("   and o.id_entidade_proprietario = e.id_entidade                  "),
    QStringLiteral("   and pe.id_entidade = p.id_entidade                              "),
    QStringLiteral("   and p.numero_car  = :numero_car                                 "),
    QStringLiteral("   and o.id_ordem_compra_gado = :id_ordem_compra_gado              "),
};

// The first half starts from the order's owner, the second from the property. Either may be the
// only one to match, and both may, which gives more than one row. Ranchers without a platform id
// are filtered out in both halves, so a returned row carries an id.
const QStringList kIntegratedRancher{
    QStringLiteral(" SELECT P.ID_INTEGRACAO "),
    QStringLiteral("   FROM KOVAL_PEC.ORDEM_COMPRA_GADO OC, "),
    QStringLiteral("        KOVAL_PEC.PECUARISTA P "),
    QStringLiteral("  WHERE P.ID_INTEGRACAO IS NOT NULL "),
    QStringLiteral("    AND P.ID_ENTIDADE = OC.ID_ENTIDADE_PROPRIETARIO "),
    QStringLiteral("    AND OC.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO "),
    QStringLiteral("  UNION ALL "),
    QStringLiteral(" SELECT P.ID_INTEGRACAO "),
    QStringLiteral("   FROM KOVAL_PEC.PROPRIEDADE_RURAL PR, "),
    QStringLiteral("        KOVAL_PEC.PECUARISTA P "),
    QStringLiteral("  WHERE P.ID_INTEGRACAO IS NOT NULL "),
    QStringLiteral("    AND P.ID_ENTIDADE = PR.ID_ENTIDADE "),
    QStringLiteral("    AND PR.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL  "),
};

// Only the property id must be present; ID_INTEGRACAO_VINCULO may be NULL in a row that is
// returned.
const QStringList kIntegratedProperty{
    QStringLiteral(" SELECT PR.CODIGO_FAZENDA_INTEGRACAO ID_INTEGRACAO, "),
    QStringLiteral("        PR.ID_INTEGRACAO_VINCULO "),
    QStringLiteral("   FROM KOVAL_PEC.ORDEM_COMPRA_GADO OC, "),
    QStringLiteral("        KOVAL_PEC.PROPRIEDADE_RURAL PR "),
    QStringLiteral("  WHERE PR.CODIGO_FAZENDA_INTEGRACAO IS NOT NULL "),
    QStringLiteral("    AND PR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL "),
    QStringLiteral("    AND OC.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO "),
    QStringLiteral("  UNION ALL "),
    QStringLiteral(" SELECT PR.CODIGO_FAZENDA_INTEGRACAO ID_INTEGRACAO, "),
    QStringLiteral("        PR.ID_INTEGRACAO_VINCULO "),
    QStringLiteral("   FROM KOVAL_PEC.PROPRIEDADE_RURAL PR "),
    QStringLiteral("  WHERE PR.CODIGO_FAZENDA_INTEGRACAO IS NOT NULL "),
    QStringLiteral("    AND PR.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL    "),
};

// The two keys the purchase-order lookups are bound to.
SqlParams orderAndProperty(const QString &id_ordem_compra_gado, const QString &id_propriedade_rural)
{
    return SqlParams()
        .number(QStringLiteral("ID_ORDEM_COMPRA_GADO"), id_ordem_compra_gado)
        .number(QStringLiteral("ID_PROPRIEDADE_RURAL"), id_propriedade_rural);
}

} // namespace

// Q_InsereLog is declared before m_database and is therefore initialised first; it is built from
// the parameter because the member has no value yet.
TDMMorvantaAPI::TDMMorvantaAPI(Database *database, QObject *parent)
    : QObject(parent), Q_InsereLog(new Query(this, database)), m_database(database)
{
    setObjectName(QStringLiteral("DMMorvantaAPI"));
    Q_InsereLog->setObjectName(QStringLiteral("Q_InsereLog"));
    // gravarLog() sets these nine parameters by name, so a name changed here has to change there
    // as well.
    Q_InsereLog->setSql(QStringList{
        QStringLiteral("begin"),
        QStringLiteral("  koval_mat.pkg_integracao_log.inserir_log(:p_id_integracao_recurso,"),
        QStringLiteral("                                           :p_identificador,"),
        QStringLiteral("                                           :p_chave,"),
        QStringLiteral("                                           :p_situacao,"),
        QStringLiteral("                                           :p_jsonenvio,"),
        QStringLiteral("                                           :p_jsonretorno,"),
        QStringLiteral("                                           :p_mensagemretorno,"),
        QStringLiteral("                                           :p_resolve_pendencia,"),
        QStringLiteral(
            "                                           :p_id_morvantaapi_contingencia);"),
        QStringLiteral("end;"),
    });
}

TDMMorvantaAPI::~TDMMorvantaAPI() = default;

void TDMMorvantaAPI::runInsertLog()
{
    Query *q = Q_InsereLog;
    if (!q->database())
        throw DatabaseError(QStringLiteral("Q_InsereLog: sem banco de dados"));
    // A block that returns no rows: run as a statement, not opened as a dataset.
    const ParamBinder binder = [q](const QString &name) {
        // Looks the placeholder up by name among the values set on the query, so the order in
        // which the caller set them does not matter.
        const QueryParam &p = q->paramByName(name);
        return bindValue(p.value, p.type, name);
    };
    q->database()->run(q->statement(), binder);
}

std::optional<TDMMorvantaAPI::InterfaceApi> TDMMorvantaAPI::interfaceApi(int idIntegracaoApi) const
{
    QStringList linhas = kInterfaceApi;
    SqlParams params;
    // Key 0 stands for the interface found by its fixed name, which needs no bound value; other
    // keys are bound as a number.
    if (idIntegracaoApi == 0) {
        linhas << QStringLiteral("  WHERE nome = 'SMGEO' ");
    } else {
        linhas << QStringLiteral("  WHERE id_integracao_api = :id_integracao_api");
        params.number(QStringLiteral("id_integracao_api"), idIntegracaoApi);
    }
    QSqlQuery q = m_database->run(linhas.join(u'\n'), params);
    if (!q.next())
        return std::nullopt;
    return InterfaceApi{q.value(0).toString(),
                        q.value(1).isNull() ? QString() : q.value(1).toString(),
                        q.value(2).toString(), q.value(3).toString(), q.value(4).toString()};
}

bool TDMMorvantaAPI::smgeoInterfaceExists() const
{
    return m_database->run(kSmgeoInterfaceExists.join(u'\n')).next();
}

QString TDMMorvantaAPI::ownerCpf(const QString &car, const QString &id_ordem_compra_gado) const
{
    QSqlQuery q =
        m_database->run(kOwnerCpf.join(u'\n'),
                        SqlParams()
                            .text(QStringLiteral("numero_car"), car)
                            .number(QStringLiteral("id_ordem_compra_gado"), id_ordem_compra_gado));
    // No row and a NULL number both come back as an empty string, so the caller cannot tell them
    // apart.
    return q.next() ? q.value(0).toString() : QString();
}

std::optional<QString> TDMMorvantaAPI::integratedRancher(const QString &id_ordem_compra_gado,
                                                         const QString &id_propriedade_rural) const
{
    QSqlQuery q = m_database->run(kIntegratedRancher.join(u'\n'),
                                  orderAndProperty(id_ordem_compra_gado, id_propriedade_rural));
    // No row means that neither half found a rancher with a platform id.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

std::optional<TDMMorvantaAPI::IntegratedProperty>
TDMMorvantaAPI::integratedProperty(const QString &id_ordem_compra_gado,
                                   const QString &id_propriedade_rural) const
{
    QSqlQuery q = m_database->run(kIntegratedProperty.join(u'\n'),
                                  orderAndProperty(id_ordem_compra_gado, id_propriedade_rural));
    if (!q.next())
        return std::nullopt;
    // A NULL link becomes an empty idVinculo beside a filled idPropriedade.
    return IntegratedProperty{q.value(0).toString(), q.value(1).toString()};
}
