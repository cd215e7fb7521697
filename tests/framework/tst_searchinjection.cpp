/*
 * Checks that four search dialogs treat what is typed into them as plain text. initCase stores
 * every hostile word in the name of one entity, and the data table pairs each dialog with each
 * word and the code it must find. search() opens one dialog, pastes the word and hands back the
 * codes found and the shape of the statement. The test compares that shape with the one a harmless
 * word gives in the same dialog, and cleanupTest then checks that the dialogs are closed and the
 * entity count is unchanged.
 */
#include "framework/pesquisaglobal.h"
#include "windowtest.h"
#include "framework/pesquisaglobal2.h"
#include "framework/pesquisaglobal5.h"
#include "framework/pesquisaglobal5report.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "hostiletext.h"
#include "scripteddialogs.h"
#include "searchfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>

// Hostile words typed (or pasted) into every search dialog: the statement keeps its shape, a
// stored name holding the word is found as the literal text it is, and nothing else happens
// to the database.
class tst_SearchInjection : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void typedWordIsALiteral_data();
    void typedWordIsALiteral();

private:
    void initCase() override;
    void cleanupCase() override;
    void initTest() override;
    void cleanupTest() override;
    struct Outcome
    {
        QStringList found; // codes shown, or returned when one row closed the dialog
        QString shape;     // the statement with its text literals blanked
    };
    Outcome search(const QString &dialog, const QString &word);

    SearchFixture m_fx;
    // Rows in the entity table once initCase has added its own; cleanupTest compares the table
    // with it after each data row.
    int m_entities = 0;
    QHash<QString, QString> m_plainShape; // per dialog, of a harmless word
};

namespace {

const QString entidades = QStringLiteral(
    "select codigo_entidade \"Entidade\", nome \"Nome\" from koval_ven.v_entidade");

// Each word is stored in the name of entity 950 + its index and typed in full.
const auto &words = hostile::words();

// As a paste: the whole word arrives at once, control characters included.
void paste(QLineEdit *edit, const QString &word)
{
    edit->setFocus();
    // The dialogs are global objects used again by later rows, so text left from an earlier search
    // is selected here and replaced by the insert.
    edit->selectAll();
    edit->insert(word);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

void tst_SearchInjection::initCase()
{
    m_fx.setUp();
    // The index ties the stored row to its expected result: the word at index 2 gets code 952, and
    // the data function expects "952" for it.
    for (int i = 0; i < words.size(); ++i) {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("host")));
        q.prepare(QStringLiteral("insert into koval_ven.entidade (id_entidade, codigo_entidade, "
                                 "nome, tipo_entidade) values (?, ?, ?, 'J')"));
        q.addBindValue(950 + i);
        q.addBindValue(950 + i);
        // Bound as a value, so the hostile text reaches the table unchanged. The prefix moves the
        // word away from the start of the name, so a match on the beginning alone would not find
        // it.
        q.addBindValue(QStringLiteral("N ") + words.at(i).second);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    m_entities = m_fx.db->exec("select count(*) from koval_ven.entidade").toInt();
}

void tst_SearchInjection::cleanupCase()
{
    m_fx.tearDown();
}

void tst_SearchInjection::initTest()
{
}

void tst_SearchInjection::cleanupTest()
{
    QVERIFY(!F_PesquisaGlobal->isVisible() && !F_PesquisaGlobal2->isVisible() &&
            !F_PesquisaGlobal5->isVisible() && !F_PesquisaGlobal5Report->isVisible());
    // A word that ran as SQL and added or removed entities shows up here, in the row that caused
    // it.
    QCOMPARE(m_fx.db->exec("select count(*) from koval_ven.entidade").toInt(), m_entities);
}

tst_SearchInjection::Outcome tst_SearchInjection::search(const QString &dialog,
                                                         const QString &word)
{
    Outcome r;
    if (dialog == u"PesquisaGlobal") {
        TF_PesquisaGlobal *d = F_PesquisaGlobal;
        d->Query->setSql(entidades + " where upper(nome) like :WordSearch order by 1");
        d->WordSearch = true;
        d->ResultField = 1;
        whileOpen(
            d,
            [&] {
                d->RadioConteudo->setChecked(true);
                paste(d->Word_Search, word);
                r.found = columnTexts(d->DBGrid1, 0);
                r.shape = hostile::shapeOf(d->Query->sqlText());
            },
            [&] { return d->Open(); });
    } else if (dialog == u"PesquisaGlobal2") {
        TF_PesquisaGlobal2 *d = F_PesquisaGlobal2;
        whileOpen(
            d,
            [&] {
                d->RadioMaiuscula->setChecked(true);
                paste(d->Word_Search, word);
                r.found = columnTexts(d->DBGrid1, 0);
                r.shape = hostile::shapeOf(d->Query->sqlText());
            },
            [&] { return d->Open(entidades, 1, 2, 1, pgWordSearch); });
    } else if (dialog == u"PesquisaGlobal5") {
        TF_PesquisaGlobal5 *d = F_PesquisaGlobal5;
        const QVariant v = whileOpen(
            d,
            [&] {
                d->RadioMaiuscula->setChecked(true);
                paste(d->Word_Search, word);
                r.shape = hostile::shapeOf(d->Query->sqlText());
                // This dialog closes by itself when one row matches, and the code then comes from
                // the return value below. Otherwise it is still visible and the grid is read.
                if (d->isVisible())
                    r.found = columnTexts(d->DBGrid1, 0);
            },
            [&] { return d->Open(entidades, 1, 2, 3, pgWordSearch, "Entidade"); });
        if (!v.isNull())
            r.found << v.toString();
    } else {
        TF_PesquisaGlobal5Report *d = F_PesquisaGlobal5Report;
        d->parametrosPesquisa.Sql = entidades + " order by 1";
        d->parametrosPesquisa.DefaultField = 2;
        d->parametrosPesquisa.DefaultOperator = 3;
        const auto list = whileOpen(
            d,
            [&] {
                paste(d->Word_Search, word);
                r.shape = hostile::shapeOf(d->Query->sqlText());
                if (d->isVisible())
                    r.found = columnTexts(d->cxGrid1->table(), 0);
            },
            [&] { return d->Open(); });
        if (list)
            r.found << *list;
    }
    return r;
}

void tst_SearchInjection::typedWordIsALiteral_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("found");
    for (const char *dialog :
         {"PesquisaGlobal", "PesquisaGlobal2", "PesquisaGlobal5", "PesquisaGlobal5Report"}) {
        for (int i = 0; i < words.size(); ++i)
            QTest::addRow("%s: %s", dialog, words.at(i).first)
                << dialog << words.at(i).second << QStringList{QString::number(950 + i)};
        // No stored name holds this text, so the expected list is empty; what counts is that 5000
        // quotes and a comment mark neither cause an error nor change the shape.
        QTest::addRow("%s: very long", dialog)
            << dialog << QString(5000, u'\'') + QStringLiteral("; --") << QStringList{};
    }
}

void tst_SearchInjection::typedWordIsALiteral()
{
    QFETCH(QString, dialog);
    QFETCH(QString, word);
    QFETCH(QStringList, found);
    ScriptedDialogs *dialogs = &WindowTest::dialogs();
    dialogs->clear(); // what this part shows
    // The harmless search runs once per dialog, in the first row that uses it, and its shape is
    // kept for the rows after. It comes after the clear, so a message it causes fails that row
    // too.
    if (!m_plainShape.contains(dialog))
        m_plainShape.insert(dialog, search(dialog, QStringLiteral("OESTE")).shape);
    const Outcome typed = search(dialog, word);
    QVERIFY2(m_fx.errors().isEmpty(), qPrintable(m_fx.errors().join('\n')));
    QVERIFY2(dialogs->texts().isEmpty(), qPrintable(dialogs->texts().join('\n')));
    QCOMPARE(typed.found, found);
    // Two empty shapes would be equal, so without this check a dialog that never built a statement
    // would pass.
    QVERIFY(!m_plainShape.value(dialog).isEmpty());
    QCOMPARE(typed.shape, m_plainShape.value(dialog));
}

QTEST_MAIN(tst_SearchInjection)
#include "tst_searchinjection.moc"
