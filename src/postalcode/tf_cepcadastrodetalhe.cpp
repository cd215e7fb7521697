#include "postalcode/tf_cepcadastrodetalhe.h"

#include "framework/pesquisaglobal2.h"
#include "framework/speedbutton.h"
#include "platform/app/guard.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbcontrols.h"
#include "session/routines.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

DbEdit *fieldEdit(const QString &name, DataSource *source, const QString &field, QWidget *parent)
{
    auto *edit = new DbEdit(parent);
    edit->setObjectName(name);
    edit->setDataSource(source);
    edit->setDataField(field);
    return edit;
}

} // namespace

TCF_CepCadastroDetalhe::TCF_CepCadastroDetalhe(DataSource *source, QWidget *parent)
    : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_CepCadastroDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes Cep"));
    resize(520, 190);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    DBEdit1 = fieldEdit(QStringLiteral("DBEdit1"), source, QStringLiteral("CEP"), panel);
    DBEdit1->setFixedWidth(90);
    DBEdit2 = fieldEdit(QStringLiteral("DBEdit2"), source, QStringLiteral("LOGRADOURO"), panel);
    DBEdit2->setMaxLength(150);
    DBEdit3 = fieldEdit(QStringLiteral("DBEdit3"), source, QStringLiteral("CODIGO_CIDADE"), panel);
    DBEdit3->setFixedWidth(90);
    b_cep = new SpeedButton(panel);
    b_cep->setObjectName(QStringLiteral("b_cep"));
    b_cep->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b_cep->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b_cep->setHint(QStringLiteral("Pesquisa a cidade (F3)"));
    DBText1 = new DbText(panel);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setDataSource(source);
    DBText1->setDataField(QStringLiteral("CIDADE"));

    grid->addWidget(caption(QStringLiteral("&Cep"), DBEdit1, panel), 0, 0, Qt::AlignRight);
    grid->addWidget(DBEdit1, 0, 1, Qt::AlignLeft);
    grid->addWidget(caption(QStringLiteral("&Logradouro"), DBEdit2, panel), 1, 0, Qt::AlignRight);
    grid->addWidget(DBEdit2, 1, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("C&idade"), DBEdit3, panel), 2, 0, Qt::AlignRight);
    auto *city = new QHBoxLayout;
    city->setSpacing(4);
    city->addWidget(DBEdit3);
    city->addWidget(b_cep);
    city->addSpacing(6);
    city->addWidget(DBText1, 1);
    grid->addLayout(city, 2, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
    mainLayout()->addWidget(panel, 1);

    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, DBEdit3);
}

TF_CepCadastroDetalhe::TF_CepCadastroDetalhe(DataSource *source, QWidget *parent)
    : TCF_CepCadastroDetalhe(source, parent)
{
    b_cep->OnClick = [this] { b_cepClick(b_cep); };
    DBEdit3->OnExit = [this](QWidget *sender) { DBEdit3Exit(sender); };
    DBEdit3->installEventFilter(this);
}

void TF_CepCadastroDetalhe::FormShow(QObject *Sender)
{
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
}

bool TF_CepCadastroDetalhe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEdit3 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F3) {
            guarded([this, key] { DBEdit3KeyDown(key); });
            return true;
        }
    }
    return TCF_CepCadastroDetalhe::eventFilter(watched, event);
}

void TF_CepCadastroDetalhe::DBEdit3KeyDown(QKeyEvent *Key)
{
    if (Key->key() == Qt::Key_F3)
        b_cepClick(DBEdit3);
}

void TF_CepCadastroDetalhe::b_cepClick(QObject *)
{
    DBEdit3->setFocus(Qt::OtherFocusReason);
    if (!F_PesquisaGlobal2)
        throw Error(QStringLiteral("A pesquisa de cidades não está disponível."));
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("select id_cidade \"Código\", descricao \"Descrição\", uf \"UF\" "
                       "from koval_fin.cidade"),
        1, 2, 1, pgWordSearch);
    if (!codigo.isValid() || codigo.isNull())
        return;
    Query *table = requireMainTable();
    if (!table->isEditing())
        table->edit();
    table->fieldByName(QStringLiteral("CODIGO_CIDADE"))->setValue(codigo.toDouble());
    DBEdit3Exit(DBEdit3);
}

void TF_CepCadastroDetalhe::DBEdit3Exit(QObject *)
{
    Query *table = requireMainTable();
    Field *codigo = table->fieldByName(QStringLiteral("CODIGO_CIDADE"));
    const QVariant cidade =
        BuscaCampo(QStringLiteral("KOVAL_FIN.CIDADE"), QStringLiteral("DESCRICAO"),
                   QStringLiteral("ID_CIDADE"), QString(), codigo->asString());
    Field *nome = table->fieldByName(QStringLiteral("CIDADE"));
    if (nome->value() == cidade || (nome->isNull() && (cidade.isNull() || !cidade.isValid())))
        return;
    if (!table->isEditing())
        table->edit();
    nome->setValue(cidade.isValid() ? cidade : QVariant());
}
