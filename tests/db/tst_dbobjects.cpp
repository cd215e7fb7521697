/*
 * Checks a PostgreSQL database that offers Oracle-style names such as DUAL, NVL and SYS_CONTEXT by
 * running SQL as its login users and comparing what comes back. One TestDatabase serves the whole
 * run, so rows that one test writes are there for tests declared later. Statements under test
 * mostly go through value() or failureOf() on a login connection, while m_db->exec() prepares rows
 * and reads them back. Several _data slots supply SQL text rather than values, which the test
 * function then runs. Tests that change session settings use connection names of their own.
 */
#include "testdatabase.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The database objects the module calls by name (package functions, checks, formatting, the
// error messages, session state, permissions) and the demo data the screens rely on, reached
// as the database users do.
class tst_DbObjects : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs initTestCase first, cleanupTestCase last and the other slots in the order
    // declared here. Moving a slot changes what later ones find: permissionFlags deletes
    // AUXILIAR's rows, and monitoringKeepsCodesWithoutWords adds a row that demoData then counts.
    void initTestCase();
    void cleanupTestCase();
    void cnpj_data();
    void cnpj();
    void formatting_data();
    void formatting();
    void errorMessage_data();
    void errorMessage();
    void errorMessageOfNothing();
    void companyOfSession();
    void permissionFlags_data();
    void permissionFlags();
    void distance_data();
    void distance();
    void userAndContext();
    void nlsParameters();
    void integrationLog();
    void accountingInconsistencies();
    void blockHistoryKeepsMilliseconds();
    void readOnlyTablesRefuseChanges();
    void monitoringKeepsCodesWithoutWords();
    void demoData_data();
    void demoData();
    void sequencesFollowDemoKeys();

private:
    // One value of a statement run on `db` with positional binds; fails the test on error.
    QVariant value(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});
    // Runs a statement that must fail and returns the error text as Qt reports it.
    QString failureOf(const QSqlDatabase &db, const QString &sql);
    // Callers share the connection name "c". Tests that set the company or the date style pick
    // other names, which keeps those settings away from this connection.
    QSqlDatabase koval() { return m_db->connect(QStringLiteral("c"), QStringLiteral("KOVAL")); }

    // Empty until initTestCase fills it; nothing may use it after cleanupTestCase.
    std::unique_ptr<TestDatabase> m_db;
};

// Binds go to the ? marks in list order, and the result is the first column of the first row;
// further rows go unread. isNull() on the result is true both for an SQL NULL and for no row at
// all, so a caller cannot tell the two apart.
QVariant tst_DbObjects::value(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(db);
    // qFatal ends the whole program, so callers get a result only from a statement that ran. The
    // QVERIFY family expands to a plain return, which does not fit a function returning QVariant.
    if (!q.prepare(sql))
        qFatal("prepare failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        qFatal("statement failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    // An INSERT or DELETE has no row to step to, so it ends in the invalid QVariant, which callers
    // ignore.
    return q.next() ? q.value(0) : QVariant();
}

// A statement that unexpectedly succeeds stops the program, as its changes would already be in the
// shared database. The text is returned untouched: errorMessage hands it to the translating
// function and readOnlyTablesRefuseChanges searches it.
QString tst_DbObjects::failureOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        qFatal("statement should have failed: %s", qPrintable(sql));
    return q.lastError().text();
}

void tst_DbObjects::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
}

void tst_DbObjects::cleanupTestCase()
{
    m_db.reset();
}

void tst_DbObjects::cnpj_data()
{
    // QVariant rather than QString, so that the last row can pass an SQL NULL distinct from the
    // empty string.
    QTest::addColumn<QVariant>("cnpj");
    QTest::addColumn<QString>("expected");
    // The digits 112223330001 times the weights 5 4 3 2 9 8 7 6 5 4 3 2 add up to 102; the
    // remainder by 11 is 3, and 11 - 3 gives the first check digit 8. With the 8 appended and the
    // weights starting at 6, the sum is 120, the remainder 10 and the second digit 1.
    QTest::newRow("valid with punctuation") << QVariant("11.222.333/0001-81") << "S";
    QTest::newRow("valid digits only") << QVariant("11222333000181") << "S";
    QTest::newRow("valid with blanks") << QVariant(" 11 222 333 0001 81 ") << "S";
    // These two rows alter one correct digit each, so a check that looked at just one of them
    // would let a row through.
    QTest::newRow("first check digit wrong") << QVariant("11.222.333/0001-91") << "N";
    QTest::newRow("second check digit wrong") << QVariant("11.222.333/0001-82") << "N";
    // The length must be 14 once punctuation is dropped. Nothing is padded here, unlike in
    // formata_cnpj, which puts a zero before 13 digits.
    QTest::newRow("13 digits") << QVariant("1122233300018") << "N";
    QTest::newRow("15 digits") << QVariant("112223330001810") << "N";
    QTest::newRow("all equal") << QVariant("11.111.111/1111-11") << "N";
    // Zeros need a rule of their own: the weighted sum is 0, which yields check digits 0 and 0, so
    // the arithmetic alone would accept this number.
    QTest::newRow("all zeros") << QVariant("00000000000000") << "N";
    // Fails on the arithmetic: the sum is 522, the remainder 5, and the first check digit would be
    // 6 and not 9.
    QTest::newRow("mask placeholder") << QVariant("99.999.999/9999-99") << "N";
    // A letter counts as its ASCII code minus 48, so A is 17 and E is 21. For 12ABC34501DE the sum
    // is 459, the remainder 8 and the first digit 3; with the 3 appended the sum is 424, the
    // remainder 6 and the second digit 5.
    QTest::newRow("alphanumeric valid") << QVariant("12.ABC.345/01DE-35") << "S";
    // Letters must be raised to upper case before their values are taken, as a lower-case a would
    // count as 49 instead of 17.
    QTest::newRow("alphanumeric lower case") << QVariant("12abc34501de35") << "S";
    QTest::newRow("alphanumeric wrong digit") << QVariant("12.ABC.345/01DE-36") << "N";
    // Letters may stand in the first twelve places; the two check digits must be numeric.
    QTest::newRow("letter in check digits") << QVariant("12.ABC.345/01DE-3A") << "N";
    QTest::newRow("alphanumeric too short") << QVariant("12.ABC.345/01D-35") << "N";
    QTest::newRow("CPF instead") << QVariant("123.456.789-09") << "N";
    // Empty and NULL input both answer N and not NULL, so the result can be compared with S
    // directly.
    QTest::newRow("empty") << QVariant("") << "N";
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << "N";
}

void tst_DbObjects::cnpj()
{
    QFETCH(QVariant, cnpj);
    QFETCH(QString, expected);
    QCOMPARE(value(koval(), "select koval_mat.cnpj(?) valido from dual", {cnpj}).toString(),
             expected);
}

void tst_DbObjects::formatting_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("expected");
    // A null that still has the type QString, used both as bound input and as the expected answer.
    const QVariant null(QMetaType(QMetaType::QString));
    QTest::newRow("digits of a CPF")
        << "koval.so_numero" << QVariant("123.456.789-09") << QVariant("12345678909");
    // When filtering leaves nothing the answer is NULL and not an empty string, as on Oracle,
    // where the two are the same.
    QTest::newRow("no digits") << "koval.so_numero" << QVariant("abc-./") << null;
    QTest::newRow("digits of null") << "koval.so_numero" << null << null;
    QTest::newRow("CPF") << "koval.formata_cpf" << QVariant("12345678909")
                         << QVariant("123.456.789-09");
    // Existing punctuation is replaced, not doubled, so a number that is already formatted can be
    // passed again.
    QTest::newRow("CPF formatted again")
        << "koval.formata_cpf" << QVariant("123.456.789-09") << QVariant("123.456.789-09");
    // Padded on the left to 11 digits: 1234 becomes 00000001234, which the mask splits into
    // 000.000.012-34.
    QTest::newRow("short CPF") << "koval.formata_cpf" << QVariant("1234")
                               << QVariant("000.000.012-34");
    // A number too long for the mask comes back as it was, so no digit is cut off.
    QTest::newRow("CPF too long") << "koval.formata_cpf" << QVariant("123456789012")
                                  << QVariant("123456789012");
    QTest::newRow("CNPJ") << "koval.formata_cnpj" << QVariant("11222333000181")
                          << QVariant("11.222.333/0001-81");
    // Padded to 01222333000181 and formatted although its check digits do not fit: the sum is 97,
    // the remainder 9 and the first digit would be 2. Formatting does not validate.
    QTest::newRow("short CNPJ") << "koval.formata_cnpj" << QVariant("1222333000181")
                                << QVariant("01.222.333/0001-81");
    // Letters are kept and raised to upper case, so the digits-only filter of so_numero would not
    // do for a CNPJ.
    QTest::newRow("alphanumeric CNPJ")
        << "koval.formata_cnpj" << QVariant("12abc34501de35") << QVariant("12.ABC.345/01DE-35");
    QTest::newRow("CNPJ too long")
        << "koval.formata_cnpj" << QVariant("112223330001810") << QVariant("112223330001810");
    QTest::newRow("CNPJ of null") << "koval.formata_cnpj" << null << null;
}

void tst_DbObjects::formatting()
{
    QFETCH(QString, function);
    QFETCH(QVariant, input);
    QFETCH(QVariant, expected);
    // The function name goes in through arg() because an SQL identifier cannot be a bound
    // parameter; the input is bound.
    const QVariant got =
        value(koval(), QStringLiteral("select %1(?) from dual").arg(function), {input});
    // Compared first because toString() turns NULL into an empty string, so the text comparison
    // alone could not tell them apart.
    QCOMPARE(got.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(got.toString(), expected.toString());
}

void tst_DbObjects::errorMessage_data()
{
    // Either a statement that fails for real as KOVAL, or a raw text (Oracle's, as the same
    // function serves an Oracle host).
    QTest::addColumn<QString>("statement");
    // Used as it stands when statement is empty; otherwise errorMessage overwrites it with the
    // error the statement produced.
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    // These three texts are expected for the PostgreSQL failure and for the matching Oracle text,
    // so the wording does not depend on the server.
    const QString unique = "Registro já cadastrado! Já existe um registro com estes dados.";
    const QString children = "Registro possui dependências e não pode ser excluído ou alterado.";
    const QString parent = "Registro relacionado não encontrado! Verifique os códigos informados.";
    // Relies on this CEP being in the demo data already; otherwise the insert would not break the
    // unique rule.
    QTest::newRow("unique")
        << "insert into koval_fin.cep (cep, codigo_cidade) values ('68500-970', 1)"
        << "" << unique;
    // The CEP must be one the demo lacks and the city code one that no city has, so that the
    // missing parent is what fails.
    QTest::newRow("missing parent")
        << "insert into koval_fin.cep (cep, codigo_cidade) values ('00000-001', 999999)"
        << "" << parent;
    // Some row has to refer to city 1, or the delete would go through and failureOf would stop the
    // program.
    QTest::newRow("row in use") << "delete from koval_fin.cidade where id_cidade = 1"
                                << "" << children;
    // PostgreSQL names the first required column that was left out, so a new required column
    // placed before DESCRICAO would change this text. As the insert fails, 900001 does not raise
    // the highest key that sequencesFollowDemoKeys compares with.
    QTest::newRow("not null") << "insert into koval_pec.propriedade_rural (id_propriedade_rural, "
                                 "id_entidade) values (900001, 1)"
                              << ""
                              << "O campo DESCRICAO é obrigatório e não foi informado.";
    // The name has the form PostgreSQL gives an unnamed column check, table_column_check, in upper
    // case. Naming the constraint differently in the schema changes the expected text.
    QTest::newRow("check") << "update koval_pec.propriedade_rural set tipo_estabelecimento = 'X' "
                              "where id_propriedade_rural = 1"
                           << ""
                           << "Valor inválido! O registro não atende à regra "
                              "PROPRIEDADE_RURAL_TIPO_ESTABELECIMENTO_CHECK.";
    // One character over the limit. PostgreSQL's error quotes the type with its length, so
    // widening the column changes both the 61 and the 60 here.
    QTest::newRow("too long")
        << "update koval_pec.propriedade_rural set endereco = repeat('x', 61) where "
           "id_propriedade_rural = 1"
        << ""
        << "Texto maior que o permitido! O campo aceita no máximo 60 caracteres.";
    QTest::newRow("no privilege") << "update koval.permissao_usuario set no_delete = 0"
                                  << ""
                                  << "Usuário sem permissão para realizar esta operação.";
    QTest::newRow("Oracle unique")
        << ""
        << "ORA-00001: unique constraint (KOVAL_FIN.PK_CEP) violated" << unique;
    QTest::newRow("Oracle parent key")
        << ""
        << "ORA-02291: integrity constraint (KOVAL_FIN.FK_CEP_CIDADE) violated - parent key not "
           "found"
        << parent;
    QTest::newRow("Oracle child record")
        << ""
        << "ORA-02292: integrity constraint (KOVAL_FIN.FK_CEP_CIDADE) violated - child record found"
        << children;
    // Of the quoted schema, table and column, just the last part goes into the message.
    QTest::newRow("Oracle not null")
        << ""
        << "ORA-01400: cannot insert NULL into (\"KOVAL_PEC\".\"PROPRIEDADE_RURAL\".\"BAIRRO\")"
        << "O campo BAIRRO é obrigatório e não foi informado.";
    // Here the name keeps its schema prefix, as Oracle writes it, while the PostgreSQL row above
    // expects the bare constraint name.
    QTest::newRow("Oracle check")
        << ""
        << "ORA-02290: check constraint (KOVAL_PEC.CK_TIPO_ROCADA) violated"
        << "Valor inválido! O registro não atende à regra KOVAL_PEC.CK_TIPO_ROCADA.";
    // Oracle reserves ORA-20000 to ORA-20999 for errors raised by application code, whose text is
    // written for the user. The number is removed, and so is the ORA-06512 call-stack line after
    // the line break.
    QTest::newRow("Oracle application error")
        << ""
        << "ORA-20001: Ordem de compra já faturada.\nORA-06512: at line 4"
        << "Ordem de compra já faturada.";
    // Text that fits no pattern passes through unchanged, so an unforeseen error still reaches the
    // user in full.
    QTest::newRow("unmatched text") << ""
                                    << "Access violation at address 0040A1B2"
                                    << "Access violation at address 0040A1B2";
}

void tst_DbObjects::errorMessage()
{
    QFETCH(QString, statement);
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    // No transaction is open, so the failed statement leaves the connection ready for the next
    // query. Inside a transaction PostgreSQL would refuse further statements until a rollback.
    if (!statement.isEmpty())
        raw = failureOf(koval(), statement);
    QCOMPARE(value(koval(), "select koval.pkg_erro__mensagem_erro(?) mensagem from dual", {raw})
                 .toString(),
             expected);
}

void tst_DbObjects::errorMessageOfNothing()
{
    QVERIFY(value(koval(), "select koval.pkg_erro__mensagem_erro(?) from dual",
                  {QVariant(QMetaType(QMetaType::QString))})
                .isNull());
    QVERIFY(
        value(koval(), "select koval.pkg_erro__mensagem_erro('') from dual").toString().isEmpty());
    // A broken pattern in the table is skipped, not fatal.
    m_db->exec(
        "insert into koval.mensagem_erro (id, ordem, padrao, mensagem) values (900, 1, '(', 'x')");
    // An unclosed '(' is an error in a regular expression, and the lookup has to get past it to
    // the entry for ORA-00001. The bare x shows that this entry does not need a constraint name.
    QCOMPARE(
        value(koval(), "select koval.pkg_erro__mensagem_erro('ORA-00001: x') from dual").toString(),
        QStringLiteral("Registro já cadastrado! Já existe um registro com estes dados."));
    m_db->exec("delete from koval.mensagem_erro where id = 900");
}

void tst_DbObjects::companyOfSession()
{
    // Two names give two sessions of the same user, which shows that the company is tied to the
    // session and not to the login. No other test uses these names, so both start without a
    // company.
    QSqlDatabase a = m_db->connect(QStringLiteral("empresa_a"), QStringLiteral("KOVAL"));
    QSqlDatabase b = m_db->connect(QStringLiteral("empresa_b"), QStringLiteral("KOVAL"));
    const QString get = QStringLiteral("select koval.pkg_koval__get_empresa() EMPRESA from dual");
    QVERIFY(value(a, get).isNull());

    // Runs outside a transaction, so the 2 is committed at once and is what the rollback further
    // down returns to.
    value(a, "select koval.pkg_koval__set_empresa(?)", {2.0});
    QCOMPARE(value(a, get).toInt(), 2);
    QVERIFY2(value(b, get).isNull(), "the company belongs to one session");

    // Like any package state, a change made in a transaction that is rolled back is undone.
    QVERIFY(a.transaction());
    value(a, "select koval.pkg_koval__set_empresa(3)");
    QCOMPARE(value(a, get).toInt(), 3);
    QVERIFY(a.rollback());
    QCOMPARE(value(a, get).toInt(), 2);
}

void tst_DbObjects::permissionFlags_data()
{
    QTest::addColumn<QString>("user");
    // SQL run ahead of the login; it may hold several statements separated by semicolons.
    QTest::addColumn<QString>("before");
    // In the order insert, update, delete; 1 forbids the operation.
    QTest::addColumn<QList<int>>("flags");
    // A null expects either no employee row or a NULL in its column.
    QTest::addColumn<QVariant>("mayBlock");
    QTest::newRow("KOVAL") << "KOVAL"
                           << "" << QList<int>{0, 0, 0} << QVariant(1);
    QTest::newRow("COMPRADOR") << "COMPRADOR"
                               << "" << QList<int>{0, 0, 0} << QVariant(0);
    QTest::newRow("AUXILIAR") << "AUXILIAR"
                              << "" << QList<int>{0, 0, 1} << QVariant(0);
    QTest::newRow("CONSULTA") << "CONSULTA"
                              << "" << QList<int>{1, 1, 1} << QVariant();
    // Has to stay after the AUXILIAR row, because it deletes the permission and employee rows
    // which that one reads and does not put them back. Without a permission row the flags read 0,
    // so nothing is forbidden.
    QTest::newRow("user without rows")
        << "AUXILIAR"
        << "delete from koval.permissao_usuario where username = 'AUXILIAR';"
           "delete from koval_rh.funcionario where username = 'AUXILIAR'"
        << QList<int>{0, 0, 0} << QVariant();
}

void tst_DbObjects::permissionFlags()
{
    QFETCH(QString, user);
    QFETCH(QString, before);
    QFETCH(QList<int>, flags);
    QFETCH(QVariant, mayBlock);
    if (!before.isEmpty())
        m_db->exec(before);
    QSqlDatabase db = m_db->connect("perm_" + user, user);
    QSqlQuery q(db);
    // NVL turns a missing flag into 0, so a NULL from the package functions reads the same as a
    // stored 0.
    QVERIFY2(q.exec("SELECT NVL(koval.pkg_koval__get_no_insert(),0) NO_INSERT, "
                    "NVL(koval.pkg_koval__get_no_update(),0) NO_UPDATE, "
                    "NVL(koval.pkg_koval__get_no_delete(),0) NO_DELETE from DUAL"),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    // The outer parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE((QList<int>{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()}), flags);

    // USER is the login name, so the connection reads the row of the user under test.
    const QVariant block = value(
        db, "SELECT PERMITE_BLOQUEAR_PROPRIEDADE FROM koval_rh.funcionario WHERE username = USER");
    QCOMPARE(block.isNull(), mayBlock.isNull());
    if (!mayBlock.isNull())
        QCOMPARE(block.toInt(), mayBlock.toInt());
}

void tst_DbObjects::distance_data()
{
    // Properties are picked by what the demo holds, so the rows survive changes to it.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("company");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    // The lowest property with a distance for company 1. It stays SQL text that distance()
    // evaluates, so the id is worked out when the test runs.
    const QString withRow =
        "(select min(id_propriedade_rural) from koval_pec.propriedade_rural_distancia "
        "where codigo_empresa = 1)";
    // The property may have distances for other companies; the function must not fall back on
    // those.
    const QString withoutRow =
        "(select min(p.id_propriedade_rural) from koval_pec.propriedade_rural p "
        "where not exists (select 1 from koval_pec.propriedade_rural_distancia d "
        "where d.id_propriedade_rural = p.id_propriedade_rural and d.codigo_empresa = 1))";
    // Reads the distance straight from the table, as the yardstick for the function; %1 takes the
    // column name.
    const QString row =
        "(select %1 from koval_pec.propriedade_rural_distancia where codigo_empresa = 1 "
        "and id_propriedade_rural = " +
        withRow + ")";
    QTest::newRow("paved") << withRow << QVariant(1) << "A" << row.arg("distancia_asfalto");
    QTest::newRow("dirt road") << withRow << QVariant(1) << "T" << row.arg("distancia_terra");
    QTest::newRow("kind in lower case")
        << withRow << QVariant(1) << "t" << row.arg("distancia_terra");
    // For a missing row, an unknown kind or a null company the function answers 0 and not NULL.
    QTest::newRow("no row for the company") << withoutRow << QVariant(1) << "A"
                                            << "0";
    QTest::newRow("unknown kind") << withRow << QVariant(1) << "X"
                                  << "0";
    QTest::newRow("no company") << withRow << QVariant(QMetaType(QMetaType::Double)) << "A"
                                << "0";
}

void tst_DbObjects::distance()
{
    QFETCH(QString, property);
    QFETCH(QVariant, company);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    // min() over no rows is NULL, which becomes 0 here, so the next check stops the test when the
    // demo has no fitting property.
    const qlonglong id = m_db->exec("select " + property).toLongLong();
    QVERIFY(id > 0);
    const double want = m_db->exec("select " + expected).toDouble();
    const QVariant got =
        value(koval(),
              "select koval_pec.pkg_propriedade_rural_distanc__distancia_propriedade_rural("
              "?, ?, ?) from dual",
              {id, company, kind});
    QVERIFY(!got.isNull());
    QCOMPARE(got.toDouble(), want);
    // Keeps the rows that read a stored distance from passing by comparing 0 with 0.
    if (expected != "0")
        QVERIFY(want > 0);
}

void tst_DbObjects::userAndContext()
{
    QSqlDatabase db = koval();
    QCOMPARE(value(db, "select user \"USER\" from dual").toString(), QStringLiteral("KOVAL"));
    QCOMPARE(value(db, "select sys_context('USERENV', 'SESSION_USER') from dual").toString(),
             QStringLiteral("KOVAL"));
    // Namespace and parameter are given in lower case here, so the lookup must not depend on case.
    QCOMPARE(value(db, "select sys_context('userenv', 'current_user') from dual").toString(),
             QStringLiteral("KOVAL"));
    QCOMPARE(value(db, "select UPPER(SUBSTR(SYS_CONTEXT('USERENV', 'DB_NAME'),1,100)) from dual")
                 .toString(),
             m_db->name().toUpper());
    QCOMPARE(value(db, "select sys_context('USERENV', 'HOST') from dual").toString(),
             QStringLiteral("localhost"));
    // The value depends on the machine, so it is enough that there is one.
    QVERIFY(!value(db, "select sys_context('USERENV', 'OS_USER') from dual").toString().isEmpty());
    QVERIFY(value(db, "select sys_context('USERENV', 'LANGUAGE') from dual")
                .toString()
                .startsWith("BRAZILIAN"));
    // An unknown parameter or namespace must give NULL; an SQL error would end the program in
    // value().
    QVERIFY(value(db, "select sys_context('USERENV', 'NOTHING') from dual").isNull());
    QVERIFY(value(db, "select sys_context('OTHER', 'DB_NAME') from dual").isNull());
    // The client description sent to the postal-code service, as written there.
    const QString info =
        value(db, "SELECT 'SR:'||SYS_CONTEXT('USERENV', 'SERVER_HOST')||' CL:'||"
                  "SYS_CONTEXT('USERENV', 'HOST')||' DB:'||SYS_CONTEXT('USERENV', 'DB_NAME')||"
                  "' U:'||SYS_CONTEXT('USERENV', 'OS_USER')||' UC:'||"
                  "SYS_CONTEXT('USERENV', 'SESSION_USER') INFO FROM DUAL")
            .toString();
    // The operating-system user in the middle varies, so the text is checked at both ends. A NULL
    // in any part would make the whole concatenation NULL and info empty, which fails here.
    QVERIFY2(info.startsWith("SR:localhost CL:localhost DB:" + m_db->name()) &&
                 info.endsWith(" UC:KOVAL"),
             qPrintable(info));
}

void tst_DbObjects::nlsParameters()
{
    QSqlDatabase db = m_db->connect(QStringLiteral("nls"), QStringLiteral("KOVAL"));
    // Starts from month-first order, so the function has to change the setting for the test to
    // pass. The false makes it last for the session rather than the transaction.
    value(db, "select set_config('DateStyle', 'ISO, MDY', false)");
    value(db, "SELECT KOVAL.SET_NLS_PARAMETERS()");
    QCOMPARE(value(db, "select current_setting('DateStyle')").toString(),
             QStringLiteral("ISO, DMY"));
    // Day first reads 4 May; under the MDY set above, the same text would be 5 April.
    QCOMPARE(value(db, "select '04/05/2023'::pg_catalog.date").toDate(), QDate(2023, 5, 4));
}

void tst_DbObjects::integrationLog()
{
    QSqlDatabase db = koval();
    // The log may already hold rows, so the test compares the increase and not the total.
    const int before = m_db->exec("select count(*) from koval_mat.integracao_log").toInt();
    // Named and untyped, as the client binds them.
    const QString call =
        QStringLiteral("SELECT koval_mat.pkg_integracao_log__inserir_log(:p_id_integracao_recurso, "
                       ":p_identificador, "
                       ":p_chave, :p_situacao, :p_jsonenvio, :p_jsonretorno, :p_mensagemretorno, "
                       ":p_resolve_pendencia, "
                       ":p_id_morvantaapi_contingencia)");
    QSqlQuery q(db);
    QVERIFY(q.prepare(call));
    q.bindValue(":p_id_integracao_recurso", 5.0);
    q.bindValue(":p_identificador", "Ordem Compra Gado - 0");
    q.bindValue(":p_chave", "idSolicitacao: 7001");
    q.bindValue(":p_situacao", "Executada");
    q.bindValue(":p_jsonenvio", "{\"car\":\"PA-1504208-X\"}");
    q.bindValue(":p_jsonretorno", "[{\"id\":\"7001\"}]");
    q.bindValue(":p_mensagemretorno", "Operação realizada com sucesso!");
    q.bindValue(":p_resolve_pendencia", 0);
    q.bindValue(":p_id_morvantaapi_contingencia", 0);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));

    // A failed authentication is logged before any resource is known: number 0, no answer.
    q.bindValue(":p_id_integracao_recurso", 0.0);
    q.bindValue(":p_identificador", "OC - 0");
    q.bindValue(":p_chave", "OC 0");
    q.bindValue(":p_situacao", "Falha na Execução");
    // Parameters that are not bound again keep their values from the first call, such as the sent
    // JSON and the return message. The answer must therefore be set to null explicitly, or the
    // first one would be logged again.
    q.bindValue(":p_jsonretorno", QVariant(QMetaType(QMetaType::QString)));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));

    QCOMPARE(m_db->exec("select count(*) from koval_mat.integracao_log").toInt(), before + 2);
    // usuario and data_hora are not among the arguments, so the database side has to fill them. A
    // NULL in any joined column would make the whole string NULL and fail the comparison.
    QCOMPARE(
        m_db->exec(
                "select id_integracao_recurso || '|' || identificador || '|' || situacao || '|' || "
                "json_retorno || '|' || usuario || '|' || (data_hora is not null) "
                "from koval_mat.integracao_log where chave = 'idSolicitacao: 7001'")
            .toString(),
        QStringLiteral("5|Ordem Compra Gado - 0|Executada|[{\"id\":\"7001\"}]|KOVAL|true"));
    QCOMPARE(m_db->exec("select count(*) from koval_mat.integracao_log where chave = 'OC 0' "
                        "and id_integracao_recurso = 0 and json_retorno is null")
                 .toInt(),
             1);
}

void tst_DbObjects::accountingInconsistencies()
{
    // KOVAL has rows in companies 1 and 2 and COMPRADOR has one in company 1, which lets the test
    // tell the filter by user from the filter by company.
    m_db->exec("insert into koval_fis.inconsistencia_contabil_pendente "
               "(usuario, codigo_empresa, data, chave, especie, documento, descricao_erro) values "
               "('KOVAL', 1, '2025-03-01', 'NF 1', 'NFE', '1', 'Conta contábil não informada'), "
               "('KOVAL', 2, '2025-03-01', 'NF 2', 'NFE', '2', 'Centro de custo inativo'), "
               "('COMPRADOR', 1, '2025-03-01', 'NF 3', 'NFE', '3', 'Histórico padrão ausente')");
    QSqlDatabase db = m_db->connect(QStringLiteral("contabil"), QStringLiteral("KOVAL"));
    const QString listed = "select count(*) from koval_fis.inconsistencia_contabilizacao";

    // Without a current company every pending row of the user is listed.
    value(db, "SELECT koval_fis.pkg_inconsistencia_contabil__grava_inconsistencia()");
    QCOMPARE(value(db, listed).toInt(), 2);
    // Empties the listing before the next fill, so that what is read afterwards comes from that
    // call alone.
    value(db, "DELETE FROM KOVAL_FIS.INCONSISTENCIA_CONTABILIZACAO");

    // With company 1 set, NF 2 drops out. NF 3 is in the same company but belongs to another user,
    // so NF 1 is left.
    value(db, "select koval.pkg_koval__set_empresa(1)");
    value(db, "SELECT koval_fis.pkg_inconsistencia_contabil__grava_inconsistencia()");
    QCOMPARE(
        value(db,
              "select chave || '|' || descricao_erro from koval_fis.inconsistencia_contabilizacao")
            .toString(),
        QStringLiteral("NF 1|Conta contábil não informada"));

    // Clears the user's pending rows in both companies: NF 2 goes too, although company 1 is
    // current. The listing is a separate table and is emptied by its own DELETE.
    value(db, "SELECT koval_fis.pkg_inconsistencia_contabil__zera_inconsistencia()");
    value(db, "DELETE FROM KOVAL_FIS.INCONSISTENCIA_CONTABILIZACAO");
    QCOMPARE(value(db, listed).toInt(), 0);
    QCOMPARE(
        m_db->exec(
                "select string_agg(usuario, ',') from koval_fis.inconsistencia_contabil_pendente")
            .toString(),
        QStringLiteral("COMPRADOR"));
}

void tst_DbObjects::blockHistoryKeepsMilliseconds()
{
    // Two actions within one second: both are kept and the newest decides, and the moment
    // comes back as it went in.
    QSqlDatabase db = koval();
    // A property without history, so the two rows inserted below are all it has and the newest
    // cannot come from the demo.
    const qlonglong property =
        m_db->exec("select min(id_propriedade_rural) from koval_pec.propriedade_rural p where not "
                   "exists "
                   "(select 1 from koval_pec.historico_bloqueio_propriedade h "
                   "where h.id_propriedade_rural = p.id_propriedade_rural)")
            .toLongLong();
    // Blocked at 10:20:30.120 and released 250 ms later at 10:20:30.370. Cut to whole seconds both
    // would be 10:20:30, with no newest one.
    const QDateTime blocked(QDate(2025, 6, 2), QTime(10, 20, 30, 120));
    const QDateTime released = blocked.addMSecs(250);
    const QString insert =
        "insert into koval_pec.historico_bloqueio_propriedade "
        "(sequencial_historico_bloqueio, id_propriedade_rural, data, tipo, motivo, usuario) "
        "values (nextval('koval_pec.sq_hist_bloqueio_propriedade'), ?, ?, ?, ?, TRIM(USER))";
    value(db, insert, {property, blocked, "B", "Teste"});
    // The release has no reason, so motivo must accept NULL.
    value(db, insert, {property, released, "D", QVariant(QMetaType(QMetaType::QString))});

    QCOMPARE(value(db,
                   "select max(data) from koval_pec.historico_bloqueio_propriedade "
                   "where id_propriedade_rural = ?",
                   {property})
                 .toDateTime(),
             released);
    // Had the two moments been stored as equal, MAX(DATA) would match both rows and B could come
    // back first.
    QCOMPARE(value(db,
                   "SELECT TIPO FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE "
                   "WHERE ID_PROPRIEDADE_RURAL = ? AND DATA = (SELECT MAX(DATA) "
                   "FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE WHERE ID_PROPRIEDADE_RURAL = ?)",
                   {property, property})
                 .toString(),
             QStringLiteral("D"));
    QCOMPARE(value(db,
                   "select string_agg(distinct usuario, ',') from "
                   "koval_pec.historico_bloqueio_propriedade "
                   "where id_propriedade_rural = ?",
                   {property})
                 .toString(),
             QStringLiteral("KOVAL"));
}

void tst_DbObjects::readOnlyTablesRefuseChanges()
{
    // Who may do what, and where credentials go, is not for the users to change.
    for (const char *sql : {"update koval.permissao_usuario set no_insert = 0",
                            "update koval_rh.funcionario set permite_bloquear_propriedade = 1",
                            "update koval_mat.integracao_api set url = 'https://example.invalid'",
                            "delete from koval_mat.integracao_recurso"}) {
        const QString error = failureOf(koval(), sql);
        // This is PostgreSQL's English wording, so the server has to report its errors in English.
        QVERIFY2(error.contains("permission denied"), qPrintable(error));
    }
    // while the register's own tables and the work tables are writable
    for (const char *sql : {"insert into koval.koval_session values ('*BDE*LANGUAGE', '2', 1)",
                            "delete from koval.koval_session",
                            "insert into koval.clausula_in (chave, numero) values (26, 1)",
                            "delete from koval.clausula_in where chave = 26"}) {
        QSqlQuery q(koval());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
}

void tst_DbObjects::monitoringKeepsCodesWithoutWords()
{
    // The platform may answer a verdict code that has no words; it is stored as it came.
    value(koval(),
          "insert into koval_pec.ordem_compra_monitoramento (id_ordem_compra_monitoramento, "
          "id_propriedade_rural, id_solicitacao, situacao_solicitacao, situacao_monitoramento) "
          "values (nextval('koval_pec.sq_ordem_compra_monitoramento'), 1, '7001', 2, 9)");
    // The count is 1 only if code 9 was neither refused by a constraint nor changed on the way in.
    QCOMPARE(m_db->exec("select count(*) from koval_pec.ordem_compra_monitoramento "
                        "where id_solicitacao = '7001' and situacao_monitoramento = 9")
                 .toInt(),
             1);
}

void tst_DbObjects::demoData_data()
{
    // SQL that gives one row with one boolean, true when the demo holds what the row name says.
    QTest::addColumn<QString>("check");
    QTest::newRow("about forty properties")
        << "select count(*) >= 40 from koval_pec.propriedade_rural";
    QTest::newRow("properties in PA, SP, MT, GO and MS")
        << "select count(distinct c.uf) = 5 from koval_pec.propriedade_rural p "
           "join koval_fin.cep on cep.cep = p.cep join koval_fin.cidade c on c.id_cidade = "
           "cep.codigo_cidade "
           "where c.uf in ('PA', 'SP', 'MT', 'GO', 'MS')";
    QTest::newRow("Pará property with ADEPARA number")
        << "select count(*) > 0 from koval_pec.propriedade_rural p join koval_fin.cep on cep.cep = "
           "p.cep "
           "join koval_fin.cidade c on c.id_cidade = cep.codigo_cidade "
           "where c.uf = 'PA' and p.numero_adepara is not null";
    QTest::newRow("CEP missing from KOVAL_FIN.CEP")
        << "select count(*) > 0 from koval_pec.propriedade_rural p where p.cep is not null "
           "and not exists (select 1 from koval_fin.cep c where c.cep = p.cep)";
    // Matches the city's codigo, whereas the joins above match id_cidade with the same
    // codigo_cidade, so a CEP can have a city by key and none by code.
    QTest::newRow("CEP whose city code does not match")
        << "select count(*) > 0 from koval_fin.cep where not exists "
           "(select 1 from koval_fin.cidade c where c.codigo = cep.codigo_cidade)";
    // Type of the latest block entry, or NULL for a property without history. It refers to the
    // outer alias p, so a check that uses it has to give the property table that name.
    const QString newest =
        "(select h.tipo from koval_pec.historico_bloqueio_propriedade h "
        "where h.id_propriedade_rural = p.id_propriedade_rural order by h.data desc limit 1)";
    QTest::newRow("blocked property")
        << "select count(*) > 0 from koval_pec.propriedade_rural p where " + newest + " = 'B'";
    QTest::newRow("released property")
        << "select count(*) > 0 from koval_pec.propriedade_rural p where " + newest + " = 'D'";
    QTest::newRow("never blocked property")
        << "select count(*) > 0 from koval_pec.propriedade_rural p where " + newest + " is null";
    // substr() counts from 1, so this compares the first eight bytes, the PNG signature. The
    // doubled backslash leaves a single one for the bytea hex notation.
    QTest::newRow("three companies with PNG logos")
        << "select count(*) = 3 from koval_fis.empresa "
           "where substr(logotipo, 1, 8) = '\\x89504e470d0a1a0a'::bytea";
    QTest::newRow("valid company registrations")
        << "select bool_and(koval_mat.cnpj(c) = 'S') from (select cgc c from koval_fis.empresa "
           "union all select cnpj_propriedade from koval_pec.propriedade_rural "
           "where cnpj_propriedade is not null) x";
    QTest::newRow("inactive rancher with properties")
        << "select count(*) > 0 from koval_ven.entidade e join koval_pec.pecuarista pe using "
           "(id_entidade) "
           "where e.ativa = 0 and exists (select 1 from koval_pec.propriedade_rural p "
           "where p.id_entidade = e.id_entidade)";
    QTest::newRow("entity without the rancher role")
        << "select count(*) > 0 from koval_ven.entidade e where not exists "
           "(select 1 from koval_ven.relacionamento_entidade r join koval_ven.tipo_entidade t "
           "using (id_tipo_entidade) where r.id_entidade = e.id_entidade and "
           "t.codigo_tipo_entidade = 5)";
    QTest::newRow("rancher without properties")
        << "select count(*) > 0 from koval_pec.pecuarista pe where not exists "
           "(select 1 from koval_pec.propriedade_rural p where p.id_entidade = pe.id_entidade)";
    QTest::newRow("document without subtype")
        << "select count(*) > 0 from koval_pec.propriedade_rural_documentos where sub_tipo is null";
    QTest::newRow("sent document marked deleted")
        << "select count(*) > 0 from koval_pec.propriedade_rural_documentos "
           "where excluido = 1 and id_integracao > 0";
    QTest::newRow("document with a PDF")
        << "select count(*) > 0 from koval_pec.propriedade_rural_documentos "
           "where substr(arquivo, 1, 5) = '%PDF-'::bytea";
    // The IS NULL test is either true or false, so two distinct values mean that both kinds are
    // present.
    QTest::newRow("monitoring from orders and from the register")
        << "select count(distinct id_ordem_compra_gado is null) = 2 from "
           "koval_pec.ordem_compra_monitoramento";
    // Includes the row added by monitoringKeepsCodesWithoutWords, whose situacao_solicitacao 2 has
    // to be one of the four.
    QTest::newRow("open and answered monitoring")
        << "select count(distinct situacao_solicitacao) = 4 from "
           "koval_pec.ordem_compra_monitoramento";
    QTest::newRow("configuration row") << "select count(*) = 1 and bool_and(codigo_pais_empresa = "
                                          "55 and utiliza_webservice_cep = 1 "
                                          "and validar_cnpj_cpf = 1 and mascara_cnpj = "
                                          "'99.999.999/9999-99;1;_') from koval.config_koval";
    // count(distinct) ignores NULL, so both 0 and 1 must occur. KOVAL and COMPRADOR still supply
    // them after permissionFlags has deleted AUXILIAR's employee row.
    QTest::newRow("employees with and without block right")
        << "select count(distinct permite_bloquear_propriedade) = 2 from koval_rh.funcionario";
    QTest::newRow("purchase parameters of every company")
        << "select count(*) = 3 from koval_pec.parametro_ordem_compra_gado "
           "where niceplanet_codigo_unidade is not null and niceplanet_id_api is not null";
    // The demo talks to a fake on the loopback only; scripts/fake-services sets the port.
    QTest::newRow("SMGEO on the fake server")
        << "select count(*) = 2 and count(distinct url) = 1 and "
           "bool_and(url ~ '^https://127\\.0\\.0\\.1:[0-9]+$') from koval_mat.integracao_api "
           "where nome in ('SMGEO', 'SMGEO_ARQUIVOS')";
    // every resource name the client asks for, through its own lookup
    QTest::newRow("every SMGEO resource")
        << "select count(distinct lower(r.nome_recurso)) = 20 "
           "from koval_mat.integracao_recurso r, koval_mat.integracao_api a, "
           "(select min(p.niceplanet_id_api) niceplanet_id_api "
           "from koval_pec.parametro_ordem_compra_gado p) p "
           "where r.id_integracao_api = a.id_integracao_api "
           "and nvl(a.id_integracao_api_principal, a.id_integracao_api) = p.niceplanet_id_api "
           "and lower(r.nome_recurso) in ('autenticacao', 'pecuarista', 'propriedade', 'vinculos', "
           "'solicitacao', 'solicitacao_consulta', 'monitoramento', 'pecuarista_novo', "
           "'propriedade_nova', 'vinculo_novo', 'gta_nova', 'nfe_nova', 'pecuarista_files_novo', "
           "'propriedade_files_novo', 'pecuarista_editar', 'propriedade_editar', 'vinculo_editar', "
           "'nfe_editar', 'pecuarista_files_editar', 'propriedade_files_editar')";
}

void tst_DbObjects::demoData()
{
    QFETCH(QString, check);
    // A NULL result, such as bool_and over no rows, converts to false, so an empty table fails the
    // check instead of passing it.
    QVERIFY2(value(koval(), check).toBool(), qPrintable(check));
}

void tst_DbObjects::sequencesFollowDemoKeys()
{
    // Pairs each sequence with the highest key in its table. Demo rows bring their own keys, so a
    // sequence left at its start would hand out a key already taken.
    const QList<QPair<QString, QString>> sequences = {
        {"koval_fin.sq_cidade", "select max(id_cidade) from koval_fin.cidade"},
        {"koval_ven.sq_entidade", "select max(id_entidade) from koval_ven.entidade"},
        {"koval_pec.sq_propriedade_rural",
         "select max(id_propriedade_rural) from koval_pec.propriedade_rural"},
        {"koval_pec.sq_propriedade_rural_distancia",
         "select max(id_propriedade_rural_distancia) from koval_pec.propriedade_rural_distancia"},
        {"koval_pec.sq_hist_bloqueio_propriedade",
         "select max(sequencial_historico_bloqueio) from koval_pec.historico_bloqueio_propriedade"},
        {"koval_pec.sq_propriedade_rural_doctos",
         "select max(id_propriedade_rural_doctos) from koval_pec.propriedade_rural_documentos"},
        {"koval_pec.sq_ordem_compra_monitoramento",
         "select max(id_ordem_compra_monitoramento) from koval_pec.ordem_compra_monitoramento"},
        {"koval_pec.sq_ordem_compra_gado",
         "select max(id_ordem_compra_gado) from koval_pec.ordem_compra_gado"},
    };
    for (const auto &[sequence, max] : sequences) {
        // as the module draws keys: NEXTVAL from DUAL, as the database user
        const qlonglong next =
            value(koval(),
                  QStringLiteral("SELECT nextval('%1') SEQUENCIAL FROM DUAL").arg(sequence))
                .toLongLong();
        // Strictly greater, as an equal number would collide with the last row. Drawing uses the
        // number up, which does no harm because gaps in the keys are allowed.
        QVERIFY2(next > m_db->exec(max).toLongLong(), qPrintable(sequence));
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_DbObjects)
#include "tst_dbobjects.moc"
