/*
 * Drives the property detail window's monitoring button through real clicks and checks the outcome
 * in four places: the boxes shown, the grid, the database rows and the requests the fake platform
 * received. initTest() starts the platform before it sets up the fixture, because the database
 * must be told the address the platform got. Inside onDetailPage() a test first arms the answers
 * to the coming modal windows, then clicks, since the click does not return until those windows
 * are closed. newest() reads the property's list straight from the database, so that a test can
 * compare before and after without relying on what the grid shows.
 */
#include "registerfixture.h"

#include "desktopstandin.h"
#include "fakeservice.h"
#include "framework/speedbutton.h"
#include "platform/app/settings.h"
#include "platform/db/query.h"
#include "platform/net/httpexchange.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridview.h"
#include "register/prioridademonitoramento.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"
#include "session/ui_routines.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>

namespace {

const QString kPassword = QStringLiteral("senha-de-teste-smgeo");
const QString kSucesso = QStringLiteral("Operação realizada com sucesso!");
const QString kSemCar = QStringLiteral("Monitoramento Propriedade Rural - CAR não Informado");
const QString kConsultar = QStringLiteral("Consultar Monitoramento");
const QString kSolicitar = QStringLiteral("Solicitar Monitoramento");

// The newest monitoring request of a property as the database holds it.
struct Newest
{
    // Counts the property's requests, while the remaining members describe only the one with the
    // highest key.
    int rows = 0;
    qlonglong key = 0;
    // These are null both for a database null and for a property without requests; rows == 0 tells
    // the second case from the first.
    QVariant state, id, message, monitoring, verdict, concluded, biome, link;
};

} // namespace

// The NicePlanet button of the property detail window against the fake SMGEO platform and the
// database: new requests through the priority dialog, consultations of the open request, what
// is written into the property's list of requests, and the button's hint afterwards.
class tst_NicePlanetButton : public WindowTest
{
    Q_OBJECT
private Q_SLOTS:
    void clicks_data();
    void clicks();
    void requestAnsweredOverClicks();
    void propertiesOfTheDialog_data();
    void propertiesOfTheDialog();
    void newPropertySavedFirst();
    void failedWriteReachesTheUser();

private:
    void initCase() override;
    void initTest() override;
    void cleanupTest() override;
    // Opens property `key` of rancher `code` (a new one for 0) on the monitoring page and runs
    // `inside` there.
    // Answers the priority dialog the next click opens: priority item, remark, and Solicitar
    // (or Cancelar). Sets `shown` once it ran.
    void answerPriority(int item, const QString &remark, bool confirm, bool *shown = nullptr);
    // Makes the database's open requests known to the fake platform, as the demo does.
    void seedOpenRequests();
    QJsonObject post(const QString &path, const QByteArray &body);
    QJsonArray wire();
    Newest newest(int property);
    QString shownSituation() const;
    // Fetched anew at each use and called only from code that runs inside an onDetailPage()
    // lambda, directly or through shownSituation().
    TF_PropriedadeRuralDetalhe *detail() const { return f.browse()->F_PropriedadeRuralDetalhe; }

    RegisterFixture f;
    QTemporaryDir m_tls;
    std::unique_ptr<FakeService> m_server;
    DesktopStandIn m_desktop;
};

void tst_NicePlanetButton::initCase()
{
    QVERIFY(m_tls.isValid());
    // The temporary directory is still empty here. ca.pem can appear in it only after initTest()
    // has handed the directory to startSmgeo(), so the setting holds just a path that does not
    // change between tests.
    modulesettings::setOverride(QStringLiteral("network/extra_ca_file"),
                                m_tls.filePath(QStringLiteral("ca.pem")));
}

void tst_NicePlanetButton::initTest()
{
    // A fresh platform per test, as the database is: what one test asked leaves no trace.
    m_server = std::make_unique<FakeService>();
    // The database row written below needs base(), so the platform has to be up first. A failed
    // start leaves the method here, before the fixture is set up.
    QVERIFY2(m_server->startSmgeo(m_tls.path(), kPassword,
                             {"--user", "integracao@koval.com.br", "--domain", "koval"}),
             "fake-smgeo did not start");
    f.setUp();
    // Points the application at this test's platform and gives it the password the platform was
    // started with. It comes after setUp(), as the statement needs the fixture's database.
    f.sql(QStringLiteral("update koval_mat.integracao_api set url = '%1', senha = '%2'")
              .arg(m_server->base(), kPassword));
    // m_desktop belongs to the test object and outlives a single test, so links opened by an
    // earlier one have to be dropped before opened.size() can be checked.
    m_desktop.opened.clear();
    // Qt keeps URL handlers for the whole process. From here until cleanupTest() https links go to
    // m_desktop instead of a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_desktop, "open");
}

void tst_NicePlanetButton::cleanupTest()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The "slow" row of clicks() shortens this time-out to one second. Resetting it here rather
    // than at the end of that row also covers a row that fails midway.
    modulesettings::setOverride(QStringLiteral("network/timeout_seconds"), QVariant());
    // Undoes initTest() in reverse: the fixture goes while the platform still answers, and the
    // platform goes last.
    f.tearDown();
    m_server.reset();
}

// Sends JSON to the fake platform over the application's own HTTP code. A failed exchange only
// logs a warning, and an answer that is not a JSON object comes back as an empty object, so a
// caller that depends on the call must check the result, as seedOpenRequests() does with "added".
QJsonObject tst_NicePlanetButton::post(const QString &path, const QByteArray &body)
{
    net::HttpRequest r;
    r.method = "POST";
    r.url = QUrl(m_server->url(path));
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    r.body = body;
    const net::HttpResponse answer = net::exchange(r);
    if (!answer.ok)
        qWarning("%s: %s", qPrintable(path), qPrintable(answer.error));
    return QJsonDocument::fromJson(answer.body).object();
}

QJsonArray tst_NicePlanetButton::wire()
{
    return m_server->requests();
}

void tst_NicePlanetButton::seedOpenRequests()
{
    QFile sql(qEnvironmentVariable("KOVAL_SOURCE_DIR") +
              QStringLiteral("/tools/fake-smgeo/open-requests.sql"));
    QVERIFY(sql.open(QIODevice::ReadOnly));
    // The script's statement returns the open requests as one JSON text, which is posted on
    // unchanged. The size check separates a database with other contents from a platform that did
    // not accept the entries.
    const QString requests = f.sql(QString::fromUtf8(sql.readAll())).toString();
    // The demo's open requests: property 7's, property 12's and one of a purchase order.
    QCOMPARE(QJsonDocument::fromJson(requests.toUtf8()).array().size(), 3);
    QCOMPARE(post(QStringLiteral("/__solicitacoes"), requests.toUtf8()).value("added").toInt(), 3);
}

// Runs two queries over the same from and where clauses: one for the count, one for the row with
// the highest key. For a property without requests it returns rows 0, key 0 and null values.
Newest tst_NicePlanetButton::newest(int property)
{
    Newest n;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("KOVAL")));
    // A request belongs to a property either directly or through its purchase order, and the
    // order's property wins when both are set. The left join keeps requests that have no order.
    const QString rows =
        QStringLiteral(
            "from koval_pec.ordem_compra_monitoramento m left join koval_pec.ordem_compra_gado o "
            "on o.id_ordem_compra_gado = m.id_ordem_compra_gado "
            "where coalesce(o.id_propriedade_rural, m.id_propriedade_rural) = %1")
            .arg(property);
    q.exec(QStringLiteral("select count(*) ") + rows);
    q.next();
    n.rows = q.value(0).toInt();
    // "order by 1" sorts by the first selected column, the request's key, so newest means the
    // highest key and not the latest date. The select list must stay in the order of the members
    // of Newest, which are filled by position below.
    q.exec(QStringLiteral("select m.id_ordem_compra_monitoramento, m.situacao_solicitacao, "
                          "m.id_solicitacao, m.mensagem, m.id_monitoramento, "
                          "m.situacao_monitoramento, m.data_conclusao, m.bioma, "
                          "m.link_pdf_resultado ") +
           rows + QStringLiteral(" order by 1 desc limit 1"));
    // The braces replace the whole struct, so the count already read is passed in again as the
    // first value.
    if (q.next())
        n = {n.rows,     q.value(0).toLongLong(),
             q.value(1), q.value(2),
             q.value(3), q.value(4),
             q.value(5), q.value(6),
             q.value(7), q.value(8)};
    return n;
}

// The request situation of the list's first (newest) row, as the grid shows it.
QString tst_NicePlanetButton::shownSituation() const
{
    GridView *grid = detail()->cxGridMonitoramento;
    return grid->table()
        ->model()
        ->index(0, grid->columnIndex(QStringLiteral("DESCRICAO_SOLICITACAO")))
        .data()
        .toString();
}

// Arms the answer and returns at once; the dialog is filled in later, during the click. It
// therefore has to be called before the click, and shown must point to something that still exists
// when the dialog opens.
void tst_NicePlanetButton::answerPriority(int item, const QString &remark, bool confirm,
                                          bool *shown)
{
    // Captures by value because this method has returned by the time the dialog opens; remark is
    // copied although it came in as a reference.
    RegisterFixture::whenModal(
        [=](QWidget *window) {
            auto *dialog = qobject_cast<TF_OrdemCompraDetalhePrioridadeMonitoramento *>(window);
            QVERIFY(dialog);
            RegisterFixture::activate(dialog);
            QCOMPARE(dialog->priorityItem(), 0); // "Normal" each time it opens
            QVERIFY(dialog->edtObservacao->toPlainText().isEmpty());
            QTest::mouseClick(dialog->rdgPrioridadeItens->button(item), Qt::LeftButton);
            // The keys are sent to the edit itself, which gets the focus first because the click
            // above went to the priority button.
            dialog->edtObservacao->setFocus();
            RegisterFixture::keys(dialog->edtObservacao, remark);
            RegisterFixture::grab(dialog, QStringLiteral("prioridade_monitoramento"));
            if (shown)
                *shown = true;
            (confirm ? dialog->btnSolicitar : dialog->B_Sair)->click();
        },
        "TF_OrdemCompraDetalhePrioridadeMonitoramento");
}

// Each row describes one click and the state it must leave behind. clicks() fetches the columns by
// these names, so a renamed column has to be changed in both places.
void tst_NicePlanetButton::clicks_data()
{
    QTest::addColumn<QString>("code"); // the rancher
    QTest::addColumn<int>("property");
    QTest::addColumn<QString>("prepare"); // a statement run first, if any
    QTest::addColumn<QString>("mode");    // of the fake platform
    QTest::addColumn<QString>("dialog");  // "" none, "solicitar" or "cancelar"
    QTest::addColumn<int>("kind");        // of the box shown; -1 none
    QTest::addColumn<QString>("message"); // its text; "" any
    QTest::addColumn<int>("added");       // rows added to the list
    QTest::addColumn<QVariant>("state");  // code of the newest row; invalid: null
    QTest::addColumn<QString>("id");      // "new" a new platform id, "same", or "none"
    QTest::addColumn<QString>("stored");  // the newest row's message; "" null
    QTest::addColumn<bool>("verdict");    // the monitoring's verdict written
    // The button's hint after the click. In these rows code 2 in the newest request goes with
    // kSolicitar, and codes 0, 1 and 3 go with kConsultar.
    QTest::addColumn<QString>("hint");

    const int info = int(Dialogs::Kind::Information);
    const int warning = int(Dialogs::Kind::Warning);
    const QString none;
    QTest::newRow("no request: the dialog, a new request")
        << "110" << 19 << none << "normal"
        << "solicitar" << info << kSucesso << 1 << QVariant(0) << "new"
        << "" << false << kConsultar;
    QTest::newRow("newest answered (2): the dialog, a new request")
        << "101" << 1 << none << "normal"
        << "solicitar" << info << kSucesso << 1 << QVariant(0) << "new"
        << "" << false << kConsultar;
    // The request fails for want of a CAR number, yet it still adds a row: the text of the warning
    // is stored as its message, with code 3 and no platform id.
    QTest::newRow("newest insufficient (3) and no CAR: a failed request recorded")
        << "107" << 17 << none << "normal"
        << "solicitar" << warning << kSemCar << 1 << QVariant(3) << "none" << kSemCar << false
        << kConsultar;
    QTest::newRow("refused by the platform: recorded with code 3")
        << "101" << 37 << none << "normal"
        << "solicitar" << warning
        << "Propriedade sem cadastro ativo no SMGEO. Solicitação não registrada." << 1
        << QVariant(3) << "none"
        << "Propriedade sem cadastro ativo no SMGEO. Solicitação não registrada." << false
        << kConsultar;
    // The expected values are those the newest row had before the click: still code 2, the same
    // id, message and verdict, and no box.
    QTest::newRow("cancel writes nothing")
        << "101" << 1 << none << "normal"
        << "cancelar" << -1 << none << 0 << QVariant(2) << "same" << kSucesso << true << kSolicitar;
    QTest::newRow("open (0): consulted without the dialog, code, id and message only")
        << "106" << 7 << none << "normal"
        << "" << warning << "Monitoramento não localizado!" << 0 << QVariant(1) << "same"
        << "Monitoramento não localizado!" << false << kConsultar;
    // The request keeps its key and id while its code goes from 1 to 2. The stored message must be
    // null afterwards, even though the box reports success.
    QTest::newRow("in analysis (1): answered (2), the verdict written")
        << "103" << 12 << none << "normal"
        << "" << info << kSucesso << 0 << QVariant(2) << "same"
        << "" << true << kSolicitar;
    // prepare blanks the code and the id of request 3. The click then asks the platform without
    // opening the dialog, and the id it gets must land in that same row: added is 0, so clicks()
    // also compares the key.
    QTest::newRow("empty code, no id: a new request into the same row")
        << "106" << 7
        << "update koval_pec.ordem_compra_monitoramento set situacao_solicitacao = null, "
           "id_solicitacao = null where id_ordem_compra_monitoramento = 3"
        << "normal"
        << "" << info << kSucesso << 0 << QVariant(0) << "new"
        << "" << false << kConsultar;
    // The text of the box is left open here; what counts is that code 0, the id and the stored
    // message survive the failed exchange.
    QTest::newRow("platform unreachable: the consultation changes nothing")
        << "106" << 7 << none << "drop"
        << "" << warning << "" << 0 << QVariant(0) << "same" << kSucesso << false << kConsultar;
    // The time-out is set to 1 for this mode, and the expected text repeats that number. Changing
    // one means changing the other.
    QTest::newRow("platform silent past the time-out: nothing changes")
        << "106" << 7 << none << "slow"
        << "" << warning << "~Tempo de espera esgotado (1 s)" << 0 << QVariant(0) << "same"
        << kSucesso << false << kConsultar;
}

void tst_NicePlanetButton::clicks()
{
    QFETCH(QString, code);
    QFETCH(int, property);
    QFETCH(QString, prepare);
    QFETCH(QString, mode);
    QFETCH(QString, dialog);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(int, added);
    QFETCH(QVariant, state);
    QFETCH(QString, id);
    QFETCH(QString, stored);
    QFETCH(bool, verdict);
    QFETCH(QString, hint);

    // Seeding comes before the mode is switched below, so it is not subject to a row that makes
    // the platform drop or delay its answers.
    seedOpenRequests();
    if (!prepare.isEmpty())
        f.sql(prepare);
    // A silent platform holds the window only until the exchange's time-out.
    if (mode == QLatin1String("slow"))
        modulesettings::setOverride(QStringLiteral("network/timeout_seconds"), 1);
    // This post and the seeding go to the same server as the application's requests. The cancelled
    // row expects wire() to be empty all the same, so requests() must not list these set-up calls.
    post(QStringLiteral("/__control"),
         QJsonDocument(QJsonObject{{"mode", mode}, {"delay", 5}}).toJson());
    // Taken after prepare has run, so that the comparisons below measure the click alone and not
    // the preparation.
    const Newest before = newest(property);

    // A failing QCOMPARE in the lambda leaves only the lambda, so the database checks after this
    // call can still run and report.
    f.onDetailPage(code, property, &TF_PropriedadeRuralDetalhe::tabHistoricoMonitoramento, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        bool dialogShown = false;
        if (!dialog.isEmpty())
            answerPriority(0, QString(), dialog == QLatin1String("solicitar"), &dialogShown);
        // The expected box is announced before the click, because the click blocks until the box
        // has been answered.
        if (kind >= 0)
            f.dialogs().expect(QMessageBox::Ok);
        d->btnIntegracaoNicePlanet->click();
        // The dialog runs inside click(), so the flag is final by now. A row that names a dialog
        // fails here if none was opened.
        QCOMPARE(dialogShown, !dialog.isEmpty());
        QCOMPARE(f.errors(), QStringList());
        const QList<Dialogs::Shown> &shown = f.dialogs().shown();
        QCOMPARE(shown.size(), kind >= 0 ? 1 : 0);
        if (kind >= 0) {
            QCOMPARE(int(shown.first().kind), kind);
            // A leading "~" asks for the rest of the text to be contained in the box's text; any
            // other non-empty message must match exactly, and an empty one accepts whatever is
            // shown.
            if (message.startsWith(u'~'))
                QVERIFY2(shown.first().text.contains(message.mid(1)),
                         qPrintable(shown.first().text));
            else if (!message.isEmpty())
                QCOMPARE(shown.first().text, message);
        }
        // What the user sees afterwards: the list read again, the hint for the next click.
        QCOMPARE(d->btnIntegracaoNicePlanet->hint(), hint);
        QCOMPARE(d->Q_Monitoramento->recordCount(), before.rows + added);
        // Indexed by the request's code: a row that expects state 3, for example, must show "Dados
        // Insuficientes" in the grid.
        const QStringList words{"Em Aberto", "Em Análise", "Respondida", "Dados Insuficientes"};
        QCOMPARE(shownSituation(), state.isValid() ? words.value(state.toInt()) : QString());
    });

    const Newest after = newest(property);
    QCOMPARE(after.rows, before.rows + added);
    // With no row added the newest key must stay the same, which proves that an existing request
    // was updated and not replaced by another.
    if (added == 0)
        QCOMPARE(after.key, before.key);
    QCOMPARE(after.state.isNull(), !state.isValid());
    if (state.isValid())
        QCOMPARE(after.state.toInt(), state.toInt());
    if (id == QLatin1String("new")) {
        QVERIFY2(after.id.toLongLong() > 0, qPrintable(after.id.toString()));
        // For the row that blanked the id beforehand, before.id is null, so any number from the
        // platform counts as new.
        QVERIFY(after.id != before.id);
    } else if (id == QLatin1String("same")) {
        QCOMPARE(after.id, before.id);
    } else {
        QVERIFY(after.id.isNull());
    }
    // toString() turns a null into an empty text, so the comparison on the next line could not
    // tell the two apart; this one demands a real null where the table has "".
    QCOMPARE(after.message.isNull(), stored.isEmpty());
    QCOMPARE(after.message.toString(), stored);
    QCOMPARE(!after.monitoring.isNull(), verdict);
    QCOMPARE(!after.biome.isNull(), verdict);
    // Checks the contents only where this click wrote the verdict. The cancelled row also expects
    // a verdict, but its request had one before the click, so it is left out.
    if (verdict && added == 0 && before.monitoring.isNull()) {
        QCOMPARE(after.verdict.toInt(), 1); // "Liberado"
        QVERIFY(!after.concluded.isNull());
        QVERIFY(
            after.link.toString().startsWith(m_server->base() + QStringLiteral("/relatorios/")));
    }
    // A cancelled request never reaches the platform.
    if (dialog == QLatin1String("cancelar"))
        QCOMPARE(wire().size(), 0);
}

// Follows one request from an empty list to its result document with three clicks: the first asks,
// the second finds it under analysis, the third gets the verdict. The list holds a single row
// throughout, as consultations update the request they are about.
void tst_NicePlanetButton::requestAnsweredOverClicks()
{
    f.onDetailPage(QStringLiteral("110"), 19, &TF_PropriedadeRuralDetalhe::tabHistoricoMonitoramento, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        QCOMPARE(d->Q_Monitoramento->recordCount(), 0);
        QCOMPARE(d->btnIntegracaoNicePlanet->hint(), kSolicitar);
        RegisterFixture::grab(d, QStringLiteral("monitoramento_antes"));

        // Item 1 is chosen instead of the preset 0, so that the value checked on the wire below
        // can only come from the dialog.
        answerPriority(1, QStringLiteral("Lote de dezembro, 120 cabeças"), true);
        f.dialogs().expect(QMessageBox::Ok);
        d->btnIntegracaoNicePlanet->click();
        QCOMPARE(shownSituation(), QStringLiteral("Em Aberto"));
        RegisterFixture::grab(d, QStringLiteral("monitoramento_solicitado"));

        // Each consultation moves the request on: under analysis (no verdict yet), answered.
        const QStringList situations{QStringLiteral("Em Análise"), QStringLiteral("Respondida")};
        const QStringList messages{QStringLiteral("Monitoramento não localizado!"), kSucesso};
        for (int i = 0; i < 2; ++i) {
            // Forgets the boxes of the previous click, so that texts() holds just the one this
            // consultation shows.
            f.dialogs().clear();
            f.dialogs().expect(QMessageBox::Ok);
            d->btnIntegracaoNicePlanet->click();
            QCOMPARE(f.dialogs().texts(), QStringList{messages[i]});
            QCOMPARE(shownSituation(), situations[i]);
            QCOMPARE(d->Q_Monitoramento->recordCount(), 1);
        }
        QCOMPARE(d->btnIntegracaoNicePlanet->hint(), kSolicitar);
        GridView *grid = d->cxGridMonitoramento;
        QCOMPARE(grid->table()
                     ->model()
                     ->index(0, grid->columnIndex(QStringLiteral("DESCRICAO_MONITORAMENTO")))
                     .data()
                     .toString(),
                 QStringLiteral("Liberado"));
        RegisterFixture::grab(d, QStringLiteral("monitoramento_respondido"));

        // The result document opens with one click on its link.
        const QModelIndex link = grid->table()->model()->index(
            0, grid->columnIndex(QStringLiteral("LINK_PDF_RESULTADO")));
        // The column may lie outside the visible part of the grid, where a click at the centre of
        // its rectangle would miss the viewport.
        grid->table()->scrollTo(link);
        QTest::mouseClick(grid->table()->viewport(), Qt::LeftButton, {},
                          grid->table()->visualRect(link).center());
        QCOMPARE(m_desktop.opened.size(), 1);
        QVERIFY(m_desktop.opened.first().toString().startsWith(m_server->base() + "/relatorios/"));
    });

    // The priority and the remark went with the request.
    QJsonObject sent;
    for (const QJsonValue &r : wire())
        if (r["method"].toString() == "POST" && r["path"].toString() == "/api/v1/solicitacao")
            sent = QJsonDocument::fromJson(r["body"].toString().toUtf8()).object();
    // The button's number travels as text: item 1 in the dialog becomes "1" in the request.
    QCOMPARE(sent.value("prioridade").toString(), QStringLiteral("1"));
    QCOMPARE(sent.value("observacoes").toString(), QStringLiteral("Lote de dezembro, 120 cabeças"));
    QCOMPARE(sent.value("unidade_origem").toString(), QStringLiteral("KOV-MAB"));
    const Newest row = newest(19);
    QCOMPARE(row.state.toInt(), 2);
    QCOMPARE(row.verdict.toInt(), 1);
    QCOMPARE(f.sql("select usuario_solicitacao from koval_pec.ordem_compra_monitoramento "
                   "where id_propriedade_rural = 19")
                 .toString(),
             QStringLiteral("KOVAL"));
}

// The selection panel is expected only from two listed properties on. With a single one it stays
// hidden, although the combo box still holds that property.
void tst_NicePlanetButton::propertiesOfTheDialog_data()
{
    QTest::addColumn<QList<int>>("listed"); // keys under list 26 of KOVAL.CLAUSULA_IN
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("first");

    QTest::newRow("none listed") << QList<int>{} << false << QString();
    QTest::newRow("one listed") << QList<int>{7} << false << "FAZENDA BOA VISTA DO XINGU";
    QTest::newRow("two listed") << QList<int>{7, 12} << true << "FAZENDA BOA VISTA DO XINGU";
}

void tst_NicePlanetButton::propertiesOfTheDialog()
{
    QFETCH(QList<int>, listed);
    QFETCH(bool, panel);
    QFETCH(QString, first);
    // The dialog takes its properties from this list and not from the window it is opened from:
    // the page shows property 19, while 7 and 12 are what the combo box must offer.
    for (int key : listed)
        f.sql(QStringLiteral("insert into koval.clausula_in (chave, numero) values (26, %1)")
                  .arg(key));
    // An entry under a different list number. It must not reach the dialog, whose count is
    // compared with the keys of list 26 alone.
    f.sql(QStringLiteral("insert into koval.clausula_in (chave, numero) values (25, 1)"));

    f.onDetailPage(QStringLiteral("110"), 19, &TF_PropriedadeRuralDetalhe::tabHistoricoMonitoramento, [&] {
        RegisterFixture::whenModal(
            [&](QWidget *window) {
                auto *dialog = static_cast<TF_OrdemCompraDetalhePrioridadeMonitoramento *>(window);
                // Closed whatever the checks below find.
                const auto cancel =
                    qScopeGuard([dialog] { QTest::keyClick(dialog, Qt::Key_Escape); });
                RegisterFixture::activate(dialog);
                QCOMPARE(dialog->windowTitle(),
                         QStringLiteral("Prioridade Solicitação Monitoramento"));
                QCOMPARE(dialog->pnlPropriedade->isVisible(), panel);
                QCOMPARE(dialog->cmbPropriedade->count(), int(listed.size()));
                QCOMPARE(dialog->cmbPropriedade->currentText(), first);
                // Solicitar, then Cancelar, from the left.
                QCOMPARE(dialog->btnSolicitar->caption(), QStringLiteral("&Solicitar"));
                QCOMPARE(dialog->B_Sair->caption(), QStringLiteral("&Cancelar"));
                QVERIFY(dialog->btnSolicitar->x() < dialog->B_Sair->x());
                if (panel)
                    RegisterFixture::grab(dialog,
                                          QStringLiteral("prioridade_monitoramento_propriedades"));
                QTest::keyClick(dialog, Qt::Key_Escape);
            },
            "TF_OrdemCompraDetalhePrioridadeMonitoramento");
        // Escape counts as a cancel: no box follows and no request is recorded.
        detail()->btnIntegracaoNicePlanet->click();
        QCOMPARE(f.dialogs().shown().size(), 0);
        QCOMPARE(detail()->Q_Monitoramento->recordCount(), 0);
    });
}

// Clicks twice on a property that is not yet in the database. The first click fails in the save
// and must leave neither property nor request behind; the second, with a distance added, must
// store both.
void tst_NicePlanetButton::newPropertySavedFirst()
{
    f.sql("update koval.config_koval set utiliza_webservice_cep = 0"); // local postal codes
    f.onDetailPage(QStringLiteral("101"), 0, &TF_PropriedadeRuralDetalhe::tabHistoricoMonitoramento, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        // The new record has its key before it is saved, which lets the queries below look for the
        // property while it is still absent.
        const int property =
            f.browse()->MainTable->fieldByName("ID_PROPRIEDADE_RURAL")->asInteger();
        RegisterFixture::fillNewProperty(d, QStringLiteral("fazenda do monitoramento"));
        d->PageControl1->setCurrentWidget(d->TabSheet3);
        // With a CAR number present the request gets as far as the platform, which refuses it.
        // Without one it would end in the kSemCar failure instead.
        RegisterFixture::type(d->edtNumeroCAR,
                              QStringLiteral("PA-1504208-0123456789ABCDEF0123456789ABCDEF"));
        RegisterFixture::tab();
        d->PageControl1->setCurrentWidget(d->tabHistoricoMonitoramento);
        const QString stored = QStringLiteral("select count(*) from koval_pec.propriedade_rural "
                                              "where id_propriedade_rural = %1")
                                   .arg(property);

        // Saved as "Grava" saves it: without a distance it is not, and nothing is asked of the
        // platform.
        f.dialogs().expect(QMessageBox::Ok);
        // No answer to the priority dialog is armed for this click, since the refused save has to
        // stop it before the dialog opens.
        d->btnIntegracaoNicePlanet->click();
        QCOMPARE(f.dialogs().texts(),
                 QStringList{"É necessário informar a distância da propriedade rural"});
        QCOMPARE(f.count(stored), 0);
        QCOMPARE(newest(property).rows, 0);
        // Drops the box about the distance, so that texts() after the second click holds only the
        // platform's refusal.
        f.clearShown();
        RegisterFixture::addDistance(d, QStringLiteral("1"), QStringLiteral("30"),
                                     QStringLiteral("4"));
        d->PageControl1->setCurrentWidget(d->tabHistoricoMonitoramento);

        // Not known to the platform yet: the failed request is recorded for the property, which
        // is in the database before it.
        answerPriority(0, QString(), true);
        f.dialogs().expect(QMessageBox::Ok);
        d->btnIntegracaoNicePlanet->click();
        QCOMPARE(f.errors(), QStringList());
        QCOMPARE(f.dialogs().texts(),
                 QStringList{"Propriedade Rural não encontrado para este domínio!"});
        QCOMPARE(f.count(stored), 1);
        const Newest row = newest(property);
        QCOMPARE(row.rows, 1);
        QCOMPARE(row.state.toInt(), 3);
        QCOMPARE(shownSituation(), QStringLiteral("Dados Insuficientes"));
    });
}

// Lets the platform accept the request and the database refuse to store it. The user must see both
// outcomes, and the window must not keep the row that was never written.
void tst_NicePlanetButton::failedWriteReachesTheUser()
{
    f.sql(QStringLiteral(
        "create function koval_pec.recusa_monitoramento() returns trigger language plpgsql as "
        "$$ begin raise exception 'gravação recusada pelo teste'; end $$"));
    // Fires on inserts only, so it hits the recording of a new request. The function has to exist
    // before the trigger can name it.
    f.sql(QStringLiteral(
        "create trigger recusa before insert on koval_pec.ordem_compra_monitoramento "
        "for each row execute function koval_pec.recusa_monitoramento()"));
    f.onDetailPage(QStringLiteral("110"), 19, &TF_PropriedadeRuralDetalhe::tabHistoricoMonitoramento, [&] {
        TF_PropriedadeRuralDetalhe *d = detail();
        answerPriority(0, QString(), true);
        f.dialogs().expect(QMessageBox::Ok);
        // Announces the database error in addition to the box. The success box still appears
        // because it reports the platform's answer, which the refused insert does not change.
        f.expectError(QStringLiteral("gravação recusada pelo teste"));
        d->btnIntegracaoNicePlanet->click();
        QCOMPARE(f.dialogs().texts(), QStringList{kSucesso});
        QCOMPARE(f.errors().size(), 1);
        QVERIFY2(f.errors().first().contains("gravação recusada pelo teste"),
                 qPrintable(f.errors().first()));
        // The list shows what the database holds, and the hint follows it.
        QCOMPARE(d->Q_Monitoramento->recordCount(), 0);
        // A refused row left pending in the dataset could be sent again by a later save, so the
        // dataset must hold no unsaved changes.
        QVERIFY(!d->Q_Monitoramento->updatesPending());
        QCOMPARE(d->btnIntegracaoNicePlanet->hint(), kSolicitar);
    });
    // Read from the table itself, as confirmation that the empty grid matches what was stored.
    QCOMPARE(newest(19).rows, 0);
}

QTEST_MAIN(tst_NicePlanetButton)
#include "tst_niceplanetbutton.moc"
