/*
 * Checks the text side of the database layer with no connection: finding parameters, deciding
 * whether the first rows can be read separately, turning Oracle statements into PostgreSQL ones,
 * reading SET ROLE, finding marker lines and quoting. Most checks start from tokens, so that
 * colons, keywords and semicolons inside strings, comments and quoted names are left alone. Each
 * _data function fills the rows for the test of the same name, which runs once per row.
 */
#include "platform/db/oracletranslate.h"
#include "platform/db/sqllexer.h"
#include "platform/db/sqltext.h"

#include <QTest>

// The statements an Oracle statement becomes, as text.
static QStringList translated(const QString &oracle, sql::Dialect dialect)
{
    // One Oracle text can give several statements, as a block with two commands does, so each
    // token list is joined into a string of its own.
    QStringList out;
    for (const QList<sql::Token> &statement : sql::translate(sql::tokenize(oracle), dialect))
        out << sql::join(statement);
    return out;
}

class tst_SqlText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void positional_data();
    void positional();
    void parameterNames();
    void firstRowsAlone_data();
    void firstRowsAlone();
    void translate_data();
    void translate();
    void oracleIsIdentity();
    void setRoleRequest_data();
    void setRoleRequest();
    void markerLines_data();
    void markerLines();
    void quoting();
};

void tst_SqlText::positional_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("named") << "select * from t where a = :A and b = :b_2"
                           << "select * from t where a = ? and b = ?" << QStringList{"A", "b_2"};
    QTest::newRow("numbered") << "where key = :1" << "where key = ?" << QStringList{"1"};
    // A name used twice is listed twice, because values are bound by position: the n-th name
    // belongs to the n-th question mark.
    QTest::newRow("name used twice") << ":ENTIDADE = 0 or x = :ENTIDADE"
                                     << "? = 0 or x = ?" << QStringList{"ENTIDADE", "ENTIDADE"};
    // The doubled quote in it''s does not end the literal, so :y is still text and only :z is a
    // parameter.
    QTest::newRow("inside string") << "select ':x', 'it''s :y' from dual where z = :z"
                                   << "select ':x', 'it''s :y' from dual where z = ?"
                                   << QStringList{"z"};
    QTest::newRow("inside quoted identifier") << "select 1 \":no\" from t where a=:a"
                                              << "select 1 \":no\" from t where a=?"
                                              << QStringList{"a"};
    // Each comment leaves one blank, so the words around it cannot run together; with the blanks
    // already there, three stand before the 1. The apostrophe in it's must not open a literal.
    QTest::newRow("comments dropped") << "select /* :no, it's */ 1 -- :nope\nfrom t where a=:a"
                                      << "select   1  \nfrom t where a=?" << QStringList{"a"};
    // A double colon is a cast, so only the single colon before a starts a parameter; the cast
    // after it stays in the text.
    QTest::newRow("cast is not a parameter") << "select x::text from t where a = :a::numeric"
                                             << "select x::text from t where a = ?::numeric"
                                             << QStringList{"a"};
    QTest::newRow("assignment") << "begin x := :v; end;" << "begin x := ?; end;"
                                << QStringList{"v"};
    // The quotes let a parameter name hold blanks and accents, but are not part of the name that
    // is returned.
    QTest::newRow("label with accents and blanks")
        << "update t set inscricao = :\"Inscrição Produtor\" where id = :OLD_ID"
        << "update t set inscricao = ? where id = ?"
        << QStringList{"Inscrição Produtor", "OLD_ID"};
    QTest::newRow("accented name") << "set descricao = :Número" << "set descricao = ?"
                                   << QStringList{"Número"};
    QTest::newRow("time literal untouched") << "select to_char(d, 'hh24:mi:ss') from dual"
                                            << "select to_char(d, 'hh24:mi:ss') from dual"
                                            << QStringList{};
}

void tst_SqlText::positional()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    const sql::PositionalSql p = sql::toPositional(sql::tokenize(sql));
    QCOMPARE(p.text, text);
    QCOMPARE(p.names, names);
}

void tst_SqlText::parameterNames()
{
    // Unlike the positional list, each name comes once, compared without regard to case and in its
    // first spelling: :x falls together with :X.
    QCOMPARE(sql::Statement("a = :X or b = :y or c = :x or d = '::z'").parameterNames(),
             (QStringList{"X", "y"}));
}

void tst_SqlText::firstRowsAlone_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("alone");
    QTest::newRow("ordered") << "select id, nome from t order by nome, id" << true;
    QTest::newRow("the outer select sorts")
        << "SELECT * FROM(\nselect id, nome \"Nome\" from t order by id\n)\n"
           "/* Clausula ORDER BY */\nORDER BY \"Nome\" DESC, id"
        << true;
    // An order in the derived table the outer select reads from is enough, even with a filter
    // outside.
    QTest::newRow("the inner select sorts, the outer filters")
        << "SELECT * FROM(\nselect id, valor from t order by id\n)\nWHERE valor > 95" << true;
    QTest::newRow("no order") << "select id from t where valor > 100" << false;
    // This order belongs to the list for the in condition and says nothing about the order of the
    // result.
    QTest::newRow("order only inside a sub-select")
        << "select id from t where id in (select id from u order by id)" << false;
    // Reading the first rows separately would already take locks.
    QTest::newRow("locking") << "select id from t order by id for update" << false;
    QTest::newRow("into") << "select id into x from t order by id" << false;
    // Each read draws from the sequence, so an extra one for the first rows would use up values.
    QTest::newRow("draws a sequence value") << "select s.nextval, id from t order by id" << false;
    QTest::newRow("distinct") << "select distinct id from t order by id" << false;
    // The outer select looks simple, so the grouping has to be found inside the derived table.
    QTest::newRow("grouped inside the outer select")
        << "SELECT * FROM (select nome, count(*) n from t group by nome order by nome) X" << false;
    QTest::newRow("two statements") << "select id from t order by id; select 1 from dual" << false;
    QTest::newRow("not a select") << "update t set a = 1" << false;
}

// Whether a statement's first rows may be read by a bounded read of their own, before the
// statement itself runs; and that bounded read.
void tst_SqlText::firstRowsAlone()
{
    QFETCH(QString, sql);
    QFETCH(bool, alone);
    const sql::Statement statement(sql);
    QCOMPARE(statement.readsFirstRowsAlone(), alone);
    // For statements that do not qualify, the bounded text is not checked. In the expected text
    // the closing parenthesis stands on a line of its own, so a line comment at the end of the
    // statement could not swallow it. The 51 goes unchanged into LIMIT.
    if (alone)
        QCOMPARE(statement.firstRows(51).text(),
                 QStringLiteral("SELECT * FROM (\n%1\n) FIRST_ROWS LIMIT 51").arg(sql));
}

void tst_SqlText::translate_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QStringList>("postgres");

    // Schema and sequence become one lower-case string argument, while the column alias keeps its
    // case.
    QTest::newRow("nextval") << "SELECT KOVAL_PEC.SQ_PROPRIEDADE_RURAL.NEXTVAL SEQUENCIAL FROM DUAL"
                             << QStringList{"SELECT nextval('koval_pec.sq_propriedade_rural') "
                                            "SEQUENCIAL FROM DUAL"};
    QTest::newRow("nextval without schema") << "select sq_x.nextval from dual"
                                            << QStringList{"select nextval('sq_x') from dual"};
    // Oracle's SYSDATE has whole seconds and no time zone, which LOCALTIMESTAMP(0) matches.
    QTest::newRow("sysdate") << "SELECT SYSDATE \"Data\" FROM DUAL"
                             << QStringList{"SELECT LOCALTIMESTAMP(0) \"Data\" FROM DUAL"};
    QTest::newRow("sysdate in expression") << "where data > sysdate-1"
                                           << QStringList{"where data > LOCALTIMESTAMP(0)-1"};
    // After a dot the word is a column of t and not the system date.
    QTest::newRow("column named like keyword is kept") << "select t.sysdate from t"
                                                       << QStringList{"select t.sysdate from t"};
    // PostgreSQL has no packages, so package and function are joined by two underscores into one
    // function name in the schema. A call without parentheses gets empty ones, or it would be read
    // as a column.
    QTest::newRow("package function without parentheses")
        << "select KOVAL.PKG_KOVAL.Get_Empresa EMPRESA from dual"
        << QStringList{"select koval.pkg_koval__get_empresa() EMPRESA from dual"};
    QTest::newRow("package function with arguments")
        << "select koval_pec.pkg_propriedade_rural_distanc.distancia_propriedade_rural(p.id, "
           "KOVAL.PKG_KOVAL.GET_EMPRESA, 'A') d from p"
        << QStringList{"select koval_pec.pkg_propriedade_rural_distanc__distancia_propriedade_"
                       "rural(p.id, koval.pkg_koval__get_empresa(), 'A') d from p"};
    // Names of two parts hold no package, so they stay as written.
    QTest::newRow("plain schema function untouched")
        << "select koval.so_numero(cgc), koval_mat.cnpj(:c) from dual"
        << QStringList{"select koval.so_numero(cgc), koval_mat.cnpj(:c) from dual"};
    // BEGIN and END go, and the call inside becomes a SELECT that runs the function. The parameter
    // keeps its name, since placeholders are handled separately.
    QTest::newRow("block with one call") << "BEGIN KOVAL.PKG_KOVAL.SET_EMPRESA(:empresa); END;"
                                         << QStringList{"SELECT koval.pkg_koval__set_empresa(:empresa)"};
    QTest::newRow("block with procedure without parentheses")
        << "BEGIN KOVAL.SET_NLS_PARAMETERS; END;"
        << QStringList{"SELECT KOVAL.SET_NLS_PARAMETERS()"};
    // Each command of the block becomes a statement of its own, in the same order, and the DELETE
    // gets the FROM that Oracle lets one leave out.
    QTest::newRow("block with calls and delete")
        << "BEGIN  KOVAL_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
           "KOVAL_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"
        << QStringList{"SELECT koval_fis.pkg_inconsistencia_contabil__zera_inconsistencia()",
                       "DELETE FROM KOVAL_FIS.INCONSISTENCIA_CONTABILIZACAO"};
    QTest::newRow("lower-case block over lines")
        << "begin\n  koval_mat.pkg_integracao_log.inserir_log(:a,\n  :b);\nend;"
        << QStringList{"SELECT koval_mat.pkg_integracao_log__inserir_log(:a,\n  :b)"};
    QTest::newRow("semicolon inside string in block")
        << "BEGIN x.y('a;b'); END;" << QStringList{"SELECT x.y('a;b')"};
    // Oracle has no escape character in LIKE unless one is named, while PostgreSQL takes the
    // backslash; the empty ESCAPE turns that off.
    QTest::newRow("delete without from") << "delete koval.koval_session where name like '*BDE*%'"
                                         << QStringList{"delete FROM koval.koval_session where "
                                                        "name like '*BDE*%' ESCAPE ''"};
    // The ESCAPE goes after the whole pattern: behind the last part of a concatenation, before the
    // parenthesis that closes the condition, and before a comma. A pattern with its own escape
    // gets no second one.
    QTest::newRow("like patterns: expression, parameter, own escape, in parentheses")
        << "select a from t where a like '%' || :w || '%' and b not like :x escape '!' "
           "or (c like upper(:y)) and d like 'z', e"
        << QStringList{"select a from t where a like '%' || :w || '%' ESCAPE '' and b not like :x "
                       "escape '!' or (c like upper(:y) ESCAPE '') and d like 'z' ESCAPE '', e"};
    QTest::newRow("delete from untouched") << "delete from t where a = 1"
                                           << QStringList{"delete from t where a = 1"};
    // The search for FROM has to look past the comment, otherwise a second FROM would be added.
    QTest::newRow("delete with comment") << "delete /*PRG# 3397*/ from t where a = 1"
                                         << QStringList{"delete /*PRG# 3397*/ from t where a = 1"};
    // The password is replaced by NULL in the translated text; setRoleRequest is what reads it
    // from the tokens.
    QTest::newRow("set role: the password never in the text")
        << "SET ROLE KOVAL_USER IDENTIFIED BY segredo"
        << QStringList{"SELECT koval.enable_role('KOVAL_USER', NULL)"};
    QTest::newRow("set role with a quoted name")
        << "set role \"Koval_User\"" << QStringList{"SELECT koval.enable_role('Koval_User', NULL)"};
    QTest::newRow("keywords in strings and comments")
        << "select 'SYSDATE', 'A.B.NEXTVAL' /* SYSDATE koval.pkg_koval.get_empresa */ from dual"
        << QStringList{"select 'SYSDATE', 'A.B.NEXTVAL' /* SYSDATE koval.pkg_koval.get_empresa "
                       "*/ from dual"};
    QTest::newRow("keywords in quoted identifiers") << "select 1 \"SYSDATE\" from dual"
                                                    << QStringList{"select 1 \"SYSDATE\" from dual"};
    QTest::newRow("trailing semicolon dropped") << "select 1 from dual;"
                                                << QStringList{"select 1 from dual"};
    // Oracle accepts a derived table without an alias, while PostgreSQL has traditionally required
    // one. The alias goes right after the parenthesis, before the marker comments, which have to
    // survive.
    QTest::newRow("markers kept, derived table aliased")
        << "SELECT * FROM(select 1 a from dual)\n/* Clausula WHERE */\n/* Clausula ORDER BY */"
        << QStringList{"SELECT * FROM(select 1 a from dual) koval_dt1\n/* Clausula WHERE */\n"
                       "/* Clausula ORDER BY */"};
    QTest::newRow("derived table before where") << "select * from ( select a from t ) where a = 1"
                                                << QStringList{"select * from ( select a from t ) "
                                                               "koval_dt1 where a = 1"};
    // An alias already there is recognised with or without the word as.
    QTest::newRow("derived table with alias kept") << "select * from (select a from t) x, "
                                                      "(select b from u) as y"
                                                   << QStringList{"select * from (select a from t) "
                                                                  "x, (select b from u) as y"};
    // The number goes up within the statement, so two derived tables do not get the same alias.
    QTest::newRow("derived table after comma and join")
        << "select * from t, (select b from u) left join (select c from v) on 1=1 order by 1"
        << QStringList{"select * from t, (select b from u) koval_dt1 left join (select c from v) "
                       "koval_dt2 on 1=1 order by 1"};
    QTest::newRow("subquery in where untouched") << "select a from t where a in (select a from u)"
                                                 << QStringList{"select a from t where a in "
                                                                "(select a from u)"};
    // Numbers are given as the parentheses close, so the inner table is koval_dt1 and the outer
    // one koval_dt2.
    QTest::newRow("nested derived tables") << "select * from (select * from (select 1 a from dual))"
                                           << QStringList{"select * from (select * from (select 1 "
                                                          "a from dual) koval_dt1) koval_dt2"};
    QTest::newRow("union inside derived table")
        << "select * from (select 1 a from dual union select 2 from dual) order by a"
        << QStringList{"select * from (select 1 a from dual union select 2 from dual) koval_dt1 "
                       "order by a"};
    // The parenthesis follows a function name, so it holds arguments and not a derived table.
    QTest::newRow("function call in from list untouched")
        << "select * from table(f(1))" << QStringList{"select * from table(f(1))"};
}

void tst_SqlText::translate()
{
    QFETCH(QString, oracle);
    QFETCH(QStringList, postgres);
    QCOMPARE(translated(oracle, sql::Dialect::PostgreSQL), postgres);
}

void tst_SqlText::oracleIsIdentity()
{
    // The PostgreSQL dialect would unwrap this block and drop its semicolons; for Oracle the text
    // must come back character for character.
    const QString s = "BEGIN KOVAL.PKG_KOVAL.SET_EMPRESA(:empresa); END;";
    QCOMPARE(translated(s, sql::Dialect::Oracle), QStringList{s});
}

void tst_SqlText::setRoleRequest_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("isSetRole");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("password");
    // A doubled quote inside the quoted password stands for one, so the value read is a b"c.
    QTest::newRow("quoted password")
        << "SET ROLE KOVAL_USER IDENTIFIED BY \"a b\"\"c\"" << true << "KOVAL_USER"
        << "a b\"c";
    // Comments, line breaks and the final semicolon are skipped, and the role keeps the case it
    // was typed in.
    QTest::newRow("plain password, comments and lines")
        << "set /* x */ role\n koval_user identified\nby segredo;" << true << "koval_user"
        << "segredo";
    // A role without a password is still a request; the password is then empty.
    QTest::newRow("no password") << "SET ROLE KOVAL_USER" << true << "KOVAL_USER"
                                 << "";
    QTest::newRow("set of something else") << "SET search_path = oracle" << false << ""
                                           << "";
    QTest::newRow("select") << "select 'SET ROLE x IDENTIFIED BY y' from dual" << false << ""
                            << "";
}

void tst_SqlText::setRoleRequest()
{
    QFETCH(QString, sql);
    QFETCH(bool, isSetRole);
    QFETCH(QString, role);
    QFETCH(QString, password);
    const std::optional<sql::RoleRequest> r = sql::setRoleRequest(sql::tokenize(sql));
    QCOMPARE(r.has_value(), isSetRole);
    // Without a request there is nothing to compare, so the empty role and password in those rows
    // only fill the columns.
    if (r) {
        QCOMPARE(r->role, role);
        QCOMPARE(r->password, password);
    }
}

void tst_SqlText::markerLines_data()
{
    QTest::addColumn<QStringList>("lines");
    // The expected value is an index from 0, and -1 means that no line holds the marker.
    QTest::addColumn<int>("last");
    const QString o = sql::OrderByMarker;
    QTest::newRow("a line of its own") << QStringList{"select 1", o, "order by 1"} << 1;
    QTest::newRow("after other text") << QStringList{"x", "where a = 1 " + o, "y"} << 1;
    QTest::newRow("the last one counts") << QStringList{o, "x", "  " + o} << 2;
    QTest::newRow("none") << QStringList{"select 1"} << -1;
    QTest::newRow("inside a typed word")
        << QStringList{"x", o, "WHERE \"Nome\" LIKE '%" + o + "%' "} << 1;
    QTest::newRow("inside a caption") << QStringList{"select 1 \"" + o + "\" from t"} << -1;
    QTest::newRow("inside a line comment") << QStringList{"x -- " + o} << -1;
    QTest::newRow("inside a string over two lines")
        << QStringList{"select 'a", o + "' from t", o} << 2;
}

void tst_SqlText::markerLines()
{
    QFETCH(QStringList, lines);
    QFETCH(int, last);
    // QCOMPARE wants both sides of the same type, hence the conversion from int.
    QCOMPARE(sql::lastMarkerLine(lines, sql::OrderByMarker), qsizetype(last));
}

void tst_SqlText::quoting()
{
    QCOMPARE(sql::quoteIdentifier("Inscrição Produtor"), QString("\"Inscrição Produtor\""));
    // A quote inside the text is doubled, so it cannot end the name or literal early. An empty
    // text still gives a valid literal of two quotes.
    QCOMPARE(sql::quoteIdentifier("a\"b"), QString("\"a\"\"b\""));
    QCOMPARE(sql::quoteLiteral("it's"), QString("'it''s'"));
    QCOMPARE(sql::quoteLiteral(""), QString("''"));
}

// Runs without an application object, which is enough for functions that only work on text.
QTEST_APPLESS_MAIN(tst_SqlText)
#include "tst_sqltext.moc"
