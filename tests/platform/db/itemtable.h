#pragma once

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/updatesql.h"
#include "testdatabase.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <memory>

// The tests of the dataset's units on a small table of their own: three items (ids 1 to 3,
// values 10.5, 20 and 30, which must not go below 0), a connection attached to the test's
// database as KOVAL, and MainTable, a cached query over the items with its update statements.
struct ItemTable
{
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<Database> conn;
    std::unique_ptr<UpdateSql> upd;
    std::unique_ptr<Query> query;

    static void setLocale() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void setUp()
    {
        db = std::make_unique<TestDatabase>();
        db->exec(QStringLiteral(
            "create table t_item (id numeric(10) primary key, nome varchar(40) not null, "
            "valor numeric(12,2) check (valor >= 0), cep varchar(9), criado timestamp, dia date, "
            "nota text, foto bytea)"));
        db->exec(QStringLiteral(
            "insert into t_item values (1, 'PRIMEIRO', 10.5, '01310-100', '2024-01-02 03:04:05', "
            "'2024-01-02', 'linha 1', null), (2, 'SEGUNDO', 20, null, null, null, null, null), "
            "(3, 'TERCEIRO', 30, null, null, null, null, null)"));
        db->exec(QStringLiteral("grant all on t_item to \"KOVAL\""));
        db->connect(QStringLiteral("host"), QStringLiteral("KOVAL"));
        conn = std::make_unique<Database>();
        conn->attach(QStringLiteral("host"));
        makeQuery();
    }

    void tearDown()
    {
        query.reset();
        upd.reset();
        conn.reset();
        db.reset();
    }

    Query *makeQuery()
    {
        upd = std::make_unique<UpdateSql>();
        upd->setInsertSql({"insert into t_item (id, nome, valor, cep, criado, dia, nota, foto)",
                           "values (:ID, :\"Nome Item\", :VALOR, :CEP, :CRIADO, :DIA, :NOTA, :FOTO)"});
        upd->setModifySql({"update t_item set id = :ID, nome = :\"Nome Item\", valor = :valor,",
                           "cep = :CEP, criado = :CRIADO, dia = :DIA, nota = :NOTA, foto = :FOTO",
                           "where id = :OLD_ID"});
        upd->setDeleteSql({"delete from t_item where id = :OLD_ID"});
        query = std::make_unique<Query>(nullptr, conn.get());
        query->setObjectName(QStringLiteral("MainTable"));
        query->setSql({"select id, nome \"Nome Item\", valor, cep, criado, dia, nota, foto",
                       "from t_item order by id"});
        query->setUpdateObject(upd.get());
        return query.get();
    }

    QVariant value(const QString &sql) { return db->exec(sql); }

    // t_list: 35 rows whose names tie in sevens, so only the key makes the order total.
    void makeList()
    {
        db->exec(QStringLiteral("create table t_list as select g as id, 'N' || (g % 7) as nome, "
                                "g * 10 as valor from generate_series(1, 35) g"));
        db->exec(QStringLiteral("alter table t_list add primary key (id)"));
        db->exec(QStringLiteral("grant all on t_list to \"KOVAL\""));
    }

    // The rows of a plain read of `sql`, as text.
    QList<QStringList> plainRows(const QString &sql)
    {
        QSqlQuery q = conn->run(sql);
        QList<QStringList> rows;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.record().count(); ++c)
                row << q.value(c).toString();
            rows << row;
        }
        return rows;
    }

    // The rows of a dataset read by navigation, as text.
    static QList<QStringList> queryRows(Query &q)
    {
        QList<QStringList> rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList row;
            for (Field *f : q.fields())
                row << f->value().toString();
            rows << row;
        }
        return rows;
    }
};
