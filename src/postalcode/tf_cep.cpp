#include "postalcode/tf_cep.h"

#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/guard.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/gridview.h"
#include "postalcode/isdmcep.h"
#include "session/datamodule.h"
#include "session/routines.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>

#include <limits>

namespace {

Database &database()
{
    if (!DataModule_Library)
        throw Error(QStringLiteral("Módulo de dados não criado"));
    return *DataModule_Library->Database1;
}

// The service writes a CEP as eight digits; the ERP keeps it with a dash after the fifth.
QString withDash(const QString &cep)
{
    return cep.size() >= 5 ? cep.left(5) + u'-' + cep.mid(5) : cep + u'-';
}

// A CEP of an answer that is going into the local tables: eight digits, or already in the
// local form.
QString checkedCep(const QString &cep)
{
    QString digits = cep.trimmed();
    if (digits.size() == 9 && digits.at(5) == u'-')
        digits.remove(5, 1);
    static const QRegularExpression eight(QStringLiteral("^[0-9]{8}$"));
    if (!eight.match(digits).hasMatch())
        throw Error(
            QStringLiteral("O serviço de CEP respondeu com um CEP inválido: \"%1\"").arg(cep));
    return withDash(digits);
}

// Letters typed into the edit become capitals at once.
void typeCapitals(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

QLineEdit *filterEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    typeCapitals(edit);
    return edit;
}

QLabel *labelFor(QWidget *control, const QString &caption)
{
    auto *label = new QLabel(caption, control->parentWidget());
    label->setBuddy(control);
    return label;
}

const QList<FieldDef> kResultFields{
    {QStringLiteral("Cep"), FieldKind::Text, 20},
    {QStringLiteral("Endereco"), FieldKind::Text, 100},
    {QStringLiteral("Bairro"), FieldKind::Text, 100},
    {QStringLiteral("Municipio"), FieldKind::Text, 100},
    {QStringLiteral("Uf"), FieldKind::Text, 20},
};

} // namespace

TCF_CEP::TCF_CEP(QWidget *parent) : SearchDialogBase(parent)
{
    setObjectName(QStringLiteral("F_CEP"));
    setWindowTitle(QStringLiteral("Pesquisa CEP"));
    resize(860, 480);
    setCentred(true);

    ToolBar2->addDivider(QStringLiteral("ToolButton1"));
    B_Localiza = ToolBar2->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                     QStringLiteral("Localiza o CEP pelo endereço"),
                                     style()->standardIcon(QStyle::SP_FileDialogContentsView));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    EdtUF = filterEdit(QStringLiteral("EdtUF"), 2, Panel1);
    EdtUF->setFixedWidth(44);
    EdtMunicipio = filterEdit(QStringLiteral("EdtMunicipio"), 100, Panel1);
    EdtBairro = filterEdit(QStringLiteral("EdtBairro"), 100, Panel1);
    EdtEndereco = filterEdit(QStringLiteral("EdtEndereco"), 100, Panel1);
    EdtLimite = new QSpinBox(Panel1);
    EdtLimite->setObjectName(QStringLiteral("EdtLimite"));
    EdtLimite->setRange(0, std::numeric_limits<int>::max());
    EdtLimite->setValue(30);
    EdtLimite->setFixedWidth(80);

    // State, municipality and district on the first row; the street under them, with the
    // limit at its end. The first labels share a column so both rows start aligned.
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(8, 8, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(EdtUF);
    first->addSpacing(8);
    first->addWidget(labelFor(EdtMunicipio, QStringLiteral("&Município")));
    first->addWidget(EdtMunicipio, 3);
    first->addSpacing(8);
    first->addWidget(labelFor(EdtBairro, QStringLiteral("&Bairro")));
    first->addWidget(EdtBairro, 2);
    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    second->addWidget(EdtEndereco, 1);
    second->addSpacing(8);
    second->addWidget(labelFor(EdtLimite, QStringLiteral("Limitar ao má&ximo")));
    second->addWidget(EdtLimite);
    grid->addWidget(labelFor(EdtUF, QStringLiteral("&UF")), 0, 0, Qt::AlignRight);
    grid->addLayout(first, 0, 1);
    grid->addWidget(labelFor(EdtEndereco, QStringLiteral("&Endereço")), 1, 0, Qt::AlignRight);
    grid->addLayout(second, 1, 1);

    CDS = new ::Query(this);
    CDS->setObjectName(QStringLiteral("CDS"));
    CDS->createDataSet(kResultFields);
    DS_CDS = new DataSource(this, CDS);
    DS_CDS->setObjectName(QStringLiteral("DS_CDS"));

    cxGrid1DBTableView1 = new GridView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setDataSource(DS_CDS);
    cxGrid1DBTableView1->setColumns({
        {QStringLiteral("Cep"), QStringLiteral("CEP"), 76},
        {QStringLiteral("Endereco"), QStringLiteral("Endereco"), 360},
        {QStringLiteral("Bairro"), QStringLiteral("Bairro"), 160},
        {QStringLiteral("Municipio"), QStringLiteral("Municipio"), 180},
        {QStringLiteral("Uf"), QStringLiteral("UF"), 40},
    });
    cxGrid1DBTableView1->table()->horizontalHeader()->setStretchLastSection(true);

    buildMenus(cxGrid1DBTableView1->table(), Panel1);
    retranslate();
    layOut(Panel1, cxGrid1DBTableView1);

    setTabOrder(EdtUF, EdtMunicipio);
    setTabOrder(EdtMunicipio, EdtBairro);
    setTabOrder(EdtBairro, EdtEndereco);
    setTabOrder(EdtEndereco, EdtLimite);
    setTabOrder(EdtLimite, cxGrid1DBTableView1->table());
}

void TCF_CEP::retranslate()
{
    SearchDialogBase::retranslate();
    setWindowTitle(QStringLiteral("Pesquisa CEP"));
    // The search command reads as its menu item does; its hint is this window's own.
    B_Localiza->setCaption(SearchDialogBase::tr("&Localizar"));
}

TF_CEP::TF_CEP(QWidget *parent) : TCF_CEP(parent)
{
    B_OK->OnClick = [this] { B_OKClick(B_OK); };
    B_Cancela->OnClick = [this] { B_CancelaClick(B_Cancela); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(B_Localiza); };
    onSignal(Pesquisar1, &QAction::triggered, this, &TF_CEP::Pesquisar1Click);
    // Enter in a filter searches, as the filters' own menu says.
    onSignal(Localizar1, &QAction::triggered, this, &TF_CEP::Pesquisar1Click);
    for (QWidget *w : {static_cast<QWidget *>(EdtUF), static_cast<QWidget *>(EdtMunicipio),
                       static_cast<QWidget *>(EdtBairro), static_cast<QWidget *>(EdtEndereco),
                       static_cast<QWidget *>(EdtLimite)})
        runOnEnter(w, [this] { Localizar1->trigger(); });
    cxGrid1DBTableView1->OnDblClick = [this](GridView *) {
        cxGrid1DBTableView1DblClick(cxGrid1DBTableView1);
    };
    cxGrid1DBTableView1->OnColumnHeaderClick = [this](GridView *view, int column) {
        cxGrid1DBTableView1ColumnHeaderClick(view, column);
    };
}

void TF_CEP::Inicializa()
{
    Dados = TDadosCEP();
}

int TF_CEP::Consulta(const QString &pCEP)
{
    QString cep = pCEP;
    if (cep.size() == 9 && cep.at(5) == u'-')
        cep.remove(5, 1);
    m_lastFailure.clear();
    try {
        Inicializa();
        ISDMCep service = postalcode::service();
        Database &db = database();
        const QString pInfo = postalcode::clientDescription(db);
        const QString pHashAut = postalcode::accessCode(db);
        const CepStructArray answer = service.ConsultaCep(pHashAut, cep, pInfo);
        if (answer.isEmpty())
            return -1;
        const CepStruct &first = answer.first();
        Dados.CodigoMunicipio = first.cod_munic;
        Dados.CEP = checkedCep(first.cep);
        Dados.Endereco = first.endereco;
        Dados.UF = first.uf;
        Dados.Municipio = first.nome_munic;
        Dados.Bairro = first.bairro;
        SincronizaTabelas();
        return 0;
    } catch (const std::exception &e) {
        m_lastFailure = errorMessage(e);
    } catch (const Abort &) {
        m_lastFailure = QStringLiteral("Consulta interrompida.");
    } catch (...) {
        m_lastFailure = QStringLiteral("Falha desconhecida.");
    }
    // The caller only says "Falha na Comunicação!"; the cause goes to the log.
    qWarning("Consulta de CEP %s: %s", qPrintable(cep), qPrintable(m_lastFailure));
    return 9;
}

void TF_CEP::SincronizaTabelas()
{
    Database &db = database();
    // Each table is written in a short transaction of its own that holds the table against
    // other writers from the look-up to the insert: two buyers who look the same new city or
    // CEP up at once add it once, and the second finds the first one's row. Readers are not
    // held up, and a city written before a failure of the CEP insert stays.
    {
        TransactionScope tx(db);
        db.execute(QStringLiteral("LOCK TABLE KOVAL_FIN.CIDADE IN EXCLUSIVE MODE"));
        QSqlQuery Q_Cidade =
            db.run(QStringList{QStringLiteral("select id_cidade from koval_fin.cidade"),
                               QStringLiteral("where uf = :uf"),
                               QStringLiteral("  and descricao = :descricao")}
                       .join(u'\n'),
                   SqlParams()
                       .text(QStringLiteral("uf"), Dados.UF)
                       .text(QStringLiteral("descricao"), Dados.Municipio));
        if (Q_Cidade.next())
            Dados.IDCidade = Q_Cidade.value(0).toDouble();
        else
            Dados.IDCidade = 0;
        if (Dados.IDCidade == 0) {
            // Converted before the key is drawn: a code that is no number adds no city.
            bool isNumber = false;
            const qlonglong ibge = Dados.CodigoMunicipio.trimmed().toLongLong(&isNumber);
            if (!isNumber)
                throw Error(QStringLiteral("Código de município inválido na resposta do serviço "
                                           "de CEP: \"%1\"")
                                .arg(Dados.CodigoMunicipio));
            Dados.IDCidade = ProximoSequencial(QStringLiteral("KOVAL_FIN.SQ_CIDADE"));
            db.execute(QStringList{QStringLiteral("insert into koval_fin.cidade (id_cidade, "
                                                  "codigo, descricao, uf, codigo_municipio_ibge)"),
                                   QStringLiteral("values"),
                                   QStringLiteral("(:id_cidade, :codigo, :descricao, :uf, "
                                                  ":codigo_municipio_ibge)")}
                           .join(u'\n'),
                       SqlParams()
                           .number(QStringLiteral("id_cidade"), Dados.IDCidade)
                           .number(QStringLiteral("codigo"), Dados.IDCidade)
                           .text(QStringLiteral("descricao"), Dados.Municipio)
                           .text(QStringLiteral("uf"), Dados.UF)
                           .number(QStringLiteral("codigo_municipio_ibge"), ibge));
        }
        tx.commit();
    }

    TransactionScope tx(db);
    db.execute(QStringLiteral("LOCK TABLE KOVAL_FIN.CEP IN EXCLUSIVE MODE"));
    const QVariant existing = db.scalar(QStringList{QStringLiteral("select cep from koval_fin.cep"),
                                                    QStringLiteral("where cep = :cep")}
                                            .join(u'\n'),
                                        SqlParams().text(QStringLiteral("cep"), Dados.CEP));
    if (existing.isValid()) {
        tx.commit();
        return;
    }
    db.execute(QStringList{QStringLiteral("insert into koval_fin.cep (cep, logradouro, "
                                          "codigo_cidade, bairro)"),
                           QStringLiteral("values"),
                           QStringLiteral("(:cep, :logradouro, :codigo_cidade, :bairro)")}
                   .join(u'\n'),
               SqlParams()
                   .text(QStringLiteral("cep"), Dados.CEP)
                   .text(QStringLiteral("logradouro"), Dados.Endereco)
                   .number(QStringLiteral("codigo_cidade"), Dados.IDCidade)
                   .text(QStringLiteral("bairro"), Dados.Bairro));
    tx.commit();
}

int TF_CEP::Pesquisa()
{
    if (exec() != QDialog::Accepted)
        return -2;
    const QString cep = CDS->isActive() && !CDS->isEmpty()
                            ? CDS->fieldByName(QStringLiteral("Cep"))->asString()
                            : QString();
    return Consulta(cep);
}

void TF_CEP::B_LocalizaClick(QObject *)
{
    ISDMCep service = postalcode::service();
    Database &db = database();
    const QString pInfo = postalcode::clientDescription(db);
    const QString pHashAut = postalcode::accessCode(db);
    const CepStructArray answer = service.ConsultaEndereco(
        pHashAut, EdtEndereco->text().toUpper(), EdtBairro->text().toUpper(),
        EdtMunicipio->text().toUpper(), EdtUF->text().toUpper(), EdtLimite->value(), pInfo);

    CDS->close();
    CDS->createDataSet(kResultFields);
    for (const CepStruct &row : answer) {
        CDS->append();
        CDS->fieldByName(QStringLiteral("Cep"))->setValue(withDash(row.cep));
        CDS->fieldByName(QStringLiteral("Endereco"))->setValue(row.endereco);
        CDS->fieldByName(QStringLiteral("Bairro"))->setValue(row.bairro);
        CDS->fieldByName(QStringLiteral("Municipio"))->setValue(row.nome_munic);
        CDS->fieldByName(QStringLiteral("Uf"))->setValue(row.uf);
        CDS->post();
    }
    sortResults(); // a sort the user chose stays for the next results
    CDS->first();
    cxGrid1DBTableView1->table()->setFocus();
}

void TF_CEP::cxGrid1DBTableView1ColumnHeaderClick(GridView *Sender, int Column)
{
    Sender->setSortOrder(Column, Sender->sortOrder(Column) == ColumnSort::Ascending
                                     ? ColumnSort::Descending
                                     : ColumnSort::Ascending);
    sortResults();
}

void TF_CEP::sortResults()
{
    GridView *view = cxGrid1DBTableView1;
    for (int c = 0; c < view->columnCount(); ++c) {
        const ColumnSort sort = view->sortOrder(c);
        const Field *field = CDS->findField(view->column(c).fieldName);
        if (sort == ColumnSort::None || !field || !CDS->isActive())
            continue;
        CDS->sortRows(field->index(), sort == ColumnSort::Ascending ? Qt::AscendingOrder
                                                                    : Qt::DescendingOrder);
    }
}

void TF_CEP::B_OKClick(QObject *)
{
    accept();
}

void TF_CEP::B_CancelaClick(QObject *)
{
    reject();
}

void TF_CEP::cxGrid1DBTableView1DblClick(QObject *)
{
    B_OK->runClick();
}

void TF_CEP::Pesquisar1Click(QObject *)
{
    B_Localiza->runClick();
}
