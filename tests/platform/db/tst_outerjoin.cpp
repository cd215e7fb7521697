/*
 * Splits Oracle statements into tokens, rewrites their outer joins and compares the joined text
 * with the exact SQL expected, line breaks and comments included. A marked table leaves the FROM
 * list and becomes a LEFT JOIN, with its marked conditions in the ON clause. The other tables come
 * first, linked by CROSS JOIN, and unmarked conditions stay in WHERE. A statement that can't be
 * expressed this way comes back unchanged, markers included. The last test sends a long query
 * through the whole translator.
 */
#include "platform/db/oracletranslate.h"
#include "platform/db/outerjoin.h"
#include "platform/db/sqllexer.h"

#include <QTest>

// Oracle's "(+)" outer joins as PostgreSQL reads them.
class tst_OuterJoin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rewrite_data();
    void rewrite();
    void throughTheTranslator();
};

void tst_OuterJoin::rewrite_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no marker: unchanged")
        << "SELECT A.X FROM T A, U B WHERE A.K = B.K"
        << "SELECT A.X FROM T A, U B WHERE A.K = B.K";
    // The marker stands on the table that may have no match, here B. Its condition was the only
    // one, so the WHERE disappears with it.
    QTest::newRow("one side")
        << "SELECT * FROM T A, U B WHERE A.K = B.K(+)"
        << "SELECT * FROM T A LEFT JOIN U B ON A.K = B.K";
    QTest::newRow("marker on the left, blanks inside and before")
        << "SELECT * FROM T A, U B WHERE B.K ( + ) = A.K"
        << "SELECT * FROM T A LEFT JOIN U B ON B.K = A.K";
    QTest::newRow("several columns of one table")
        << "SELECT * FROM T A, U B WHERE A.K1 = B.K1(+) AND A.K2 = B.K2 (+)"
        << "SELECT * FROM T A LEFT JOIN U B ON A.K1 = B.K1 AND A.K2 = B.K2";
    // The marked constants must go into ON. Left in WHERE they would discard the rows of A that
    // have no B, which the outer join is there to keep.
    QTest::newRow("constants go with their table")
        << "SELECT * FROM T A, U B WHERE A.K = B.K(+) AND B.TIPO(+) = 'B' AND B.N(+) > 0"
        << "SELECT * FROM T A LEFT JOIN U B ON A.K = B.K AND B.TIPO = 'B' AND B.N > 0";
    // V C moves ahead of U B, since unmarked tables are placed before the optional ones. B.Y = 1
    // has no marker and stays in WHERE, although B is an optional table.
    QTest::newRow("mixed with plain conditions, which stay")
        << "SELECT * FROM T A, U B, V C WHERE A.K = B.K(+) AND A.X = :X AND C.K = A.K "
           "AND B.Y = 1"
        << "SELECT * FROM T A CROSS JOIN V C LEFT JOIN U B ON A.K = B.K WHERE A.X = :X AND "
           "C.K = A.K AND B.Y = 1";
    // C hangs on B and B hangs on A, so B has to be joined first, although both the FROM list and
    // the conditions name C before it.
    QTest::newRow("chain, written in any order")
        << "SELECT * FROM T A, V C, U B WHERE B.J = C.J(+) AND A.K = B.K(+)"
        << "SELECT * FROM T A LEFT JOIN U B ON A.K = B.K LEFT JOIN V C ON B.J = C.J";
    // Without an alias a table is known by its bare name: CEP.CODIGO_CIDADE belongs to
    // KOVAL_FIN.CEP.
    QTest::newRow("table without alias, schema-qualified")
        << "SELECT * FROM KOVAL_FIN.CEP, KOVAL_FIN.CIDADE C WHERE CEP.CODIGO_CIDADE = "
           "C.ID_CIDADE (+)"
        << "SELECT * FROM KOVAL_FIN.CEP LEFT JOIN KOVAL_FIN.CIDADE C ON CEP.CODIGO_CIDADE = "
           "C.ID_CIDADE";
    // The ON clause reads both a and b, so both must stand before c. The unmarked a.k = b.k stays
    // behind to filter the cross join.
    QTest::newRow("expression of two tables, letter case of aliases")
        << "select * from t a, u b, w c where nvl(a.k, b.k) = c.k(+) and a.k = b.k"
        << "select * from t a CROSS JOIN u b LEFT JOIN w c ON nvl(a.k, b.k) = c.k WHERE a.k "
           "= b.k";
    // The AND inside BETWEEN doesn't separate conditions; splitting there would tear 1 AND 2
    // apart.
    QTest::newRow("BETWEEN keeps its AND")
        << "SELECT * FROM T A, U B WHERE A.D BETWEEN 1 AND 2 AND A.K = B.K(+)"
        << "SELECT * FROM T A LEFT JOIN U B ON A.K = B.K WHERE A.D BETWEEN 1 AND 2";
    QTest::newRow("ORDER BY after the conditions")
        << "SELECT * FROM T A, U B\nWHERE A.K = B.K(+)\nORDER BY A.X"
        << "SELECT * FROM T A LEFT JOIN U B ON A.K = B.K\nORDER BY A.X";
    // Each select is handled with its own FROM and WHERE, so the closing parenthesis ends the
    // inner one and the outer WHERE keeps its place.
    QTest::newRow("sub-select on its own, outer statement untouched")
        << "SELECT * FROM(SELECT A.X FROM T A, U B WHERE A.K = B.K(+)) WHERE X = 1"
        << "SELECT * FROM(SELECT A.X FROM T A LEFT JOIN U B ON A.K = B.K) WHERE X = 1";
    QTest::newRow("each side of a UNION")
        << "SELECT A.X FROM T A, U B WHERE A.K = B.K(+) UNION ALL SELECT C.X FROM V C"
        << "SELECT A.X FROM T A LEFT JOIN U B ON A.K = B.K UNION ALL SELECT C.X FROM V C";
    // The line break that ended the comment goes away in the rewriting. As a line comment it would
    // swallow the WHERE that now follows, so it becomes a block comment.
    QTest::newRow("line comment inside stays a comment")
        << "SELECT * FROM T A, U B WHERE A.K = B.K(+) -- chave\nAND A.X = 1"
        << "SELECT * FROM T A LEFT JOIN U B ON A.K = B.K /* chave*/ WHERE A.X = 1";
    QTest::newRow("strings and comments are not markers")
        << "SELECT '(+)' FROM T A /* (+) */ WHERE A.X = '(+)'"
        << "SELECT '(+)' FROM T A /* (+) */ WHERE A.X = '(+)'";
    // A condition under OR can't move into ON without changing what the statement returns, so the
    // marker stays.
    QTest::newRow("marker under OR: left for the database to refuse")
        << "SELECT * FROM T A, U B WHERE A.K = B.K(+) OR A.X = 1"
        << "SELECT * FROM T A, U B WHERE A.K = B.K(+) OR A.X = 1";
    QTest::newRow("two tables marked in one condition: left as it is")
        << "SELECT * FROM T A, U B, V C WHERE A.K = B.K(+) + C.K(+)"
        << "SELECT * FROM T A, U B, V C WHERE A.K = B.K(+) + C.K(+)";
    // B would have to be joined before C and C before B, so no order of joins satisfies both.
    QTest::newRow("optional tables that need each other: left as it is")
        << "SELECT * FROM U B, V C WHERE B.K = C.K(+) AND C.J = B.J(+)"
        << "SELECT * FROM U B, V C WHERE B.K = C.K(+) AND C.J = B.J(+)";
}

void tst_OuterJoin::rewrite()
{
    QFETCH(QString, oracle);
    QFETCH(QString, expected);
    // Unchanged statements are compared in full too, so splitting and joining must give back the
    // blanks and comments as they were.
    QCOMPARE(sql::join(sql::rewriteOuterJoins(sql::tokenize(oracle))), expected);
}

// The property list as the register writes it: every (+) goes, the parameters stay.
void tst_OuterJoin::throughTheTranslator()
{
    const QString oracle = QStringLiteral(
        "SELECT * FROM(\n"
        "SELECT /*PRG# 3397*/ DISTINCT E.NOME PECUARISTA, P.ID_PROPRIEDADE_RURAL, C.DESCRICAO "
        "\"Cidade\"\n"
        "FROM KOVAL_PEC.PROPRIEDADE_RURAL P,\n"
        "     KOVAL_FIN.CEP CEP,\n"
        "     KOVAL_FIN.CIDADE C,\n"
        "     KOVAL_VEN.ENTIDADE E,\n"
        "     KOVAL_PEC.PECUARISTA PEC\n"
        "WHERE P.CEP = CEP.CEP(+)\n"
        "AND CEP.CODIGO_CIDADE = C.ID_CIDADE(+)\n"
        "AND P.ID_ENTIDADE = DECODE(:ENTIDADE, 0, P.ID_ENTIDADE, :ENTIDADE)\n"
        "AND E.ID_ENTIDADE = P.ID_ENTIDADE\n"
        "AND E.ID_ENTIDADE = PEC.ID_ENTIDADE (+)\n"
        "ORDER BY E.NOME,P.DESCRICAO\n"
        ")\n"
        "/* Clausula WHERE */");
    const QList<QList<sql::Token>> out =
        sql::translate(sql::tokenize(oracle), sql::Dialect::PostgreSQL);
    // One statement goes in and one must come out; the list allows for a translation into several.
    QCOMPARE(out.size(), 1);
    const QString pg = sql::join(out.first());
    QVERIFY2(!pg.contains(QStringLiteral("(+)")), qPrintable(pg));
    // P and E carry no marker and come first. CEP hangs on P, C on CEP and PEC on E, and the joins
    // follow in that order. In P.CEP = CEP.CEP the same word is a column and a table, so the
    // qualifier decides which table is meant.
    QVERIFY2(pg.contains(QStringLiteral(
                 "FROM KOVAL_PEC.PROPRIEDADE_RURAL P CROSS JOIN KOVAL_VEN.ENTIDADE E LEFT JOIN "
                 "KOVAL_FIN.CEP CEP ON P.CEP = CEP.CEP LEFT JOIN KOVAL_FIN.CIDADE C ON "
                 "CEP.CODIGO_CIDADE = C.ID_CIDADE LEFT JOIN KOVAL_PEC.PECUARISTA PEC ON "
                 "E.ID_ENTIDADE = PEC.ID_ENTIDADE WHERE P.ID_ENTIDADE = DECODE(:ENTIDADE, 0, "
                 "P.ID_ENTIDADE, :ENTIDADE) AND E.ID_ENTIDADE = P.ID_ENTIDADE\nORDER BY")),
             qPrintable(pg));
    // The sub-select in FROM had no alias, and the translator gives it one, placed before the
    // trailing comment.
    QVERIFY2(pg.endsWith(QStringLiteral(") koval_dt1\n/* Clausula WHERE */")), qPrintable(pg));
}

// Plain text functions need no application object, so none is created.
QTEST_APPLESS_MAIN(tst_OuterJoin)
#include "tst_outerjoin.moc"
