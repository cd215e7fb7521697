#include "register/propriedaderuraldetalhedocumentos.h"

#include "framework/speedbutton.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "register/propriedaderuraldetalhe.h"
#include "register/registerwidgets.h"
#include "session/datamodule.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

using namespace registerwidgets;

TCF_PropriedadeRuralDetalheDocumentos::TCF_PropriedadeRuralDetalheDocumentos(
    TF_PropriedadeRuralDetalhe *detail)
    : TF_DetailGrid5(detail)
{
    setObjectName(QStringLiteral("F_PropriedadeRuralDetalheDocumentos"));
    setWindowTitle(QStringLiteral("Documentos Propriedade Rural"));
    resize(560, 300);
    DataSource *row = detail->DS_Documentos;
    Database *db = DataModule_Library ? DataModule_Library->Database1 : nullptr;

    Q_Tipo = new Query(this, db);
    Q_Tipo->setObjectName(QStringLiteral("Q_Tipo"));
    Q_Tipo->setSql({QStringLiteral("SELECT /*PRG# 3398*/ codigo , codigo || '-' || descricao descricao"),
                    QStringLiteral("  FROM KOVAL_PEC.V_TIPO_DOC_PROPRIEDADE_SMGEO"),
                    QStringLiteral(" ORDER BY codigo")});
    DS_Tipo = new DataSource(this, Q_Tipo);
    Q_SubTipo = new Query(this, db);
    Q_SubTipo->setObjectName(QStringLiteral("Q_SubTipo"));
    Q_SubTipo->setSql({QStringLiteral("SELECT /*PRG# 3398*/ codigo , codigo || '-' || descricao descricao"),
                       QStringLiteral("  FROM KOVAL_PEC.V_SUBTIPO_DOC_PROPRIED_SMGEO"),
                       QStringLiteral(" WHERE codigo_tipo = :codigo_tipo"),
                       QStringLiteral(" ORDER BY codigo")});
    DS_SubTipo = new DataSource(this, Q_SubTipo);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    QGridLayout *g = formGrid(Panel1);
    txtID = edit(Panel1, "txtID", row, "ID_PROPRIEDADE_RURAL_DOCTOS", false);
    txtID->setReadOnly(true);
    txtID->setFocusPolicy(Qt::NoFocus);
    txtID->setFixedWidth(100);
    addRow(g, 0, 0, QStringLiteral("Código"), txtID);
    edtDescricao = edit(Panel1, "edtDescricao", row, "DESCRICAO", false);
    addRow(g, 1, 0, QStringLiteral("Descrição"), edtDescricao, 3);
    edtNumero = edit(Panel1, "edtNumero", row, "NUMERO", false);
    addRow(g, 2, 0, QStringLiteral("Número"), edtNumero, 3);
    const auto lookup = [&](const char *name, const char *field, DataSource *list) {
        auto *c = new DbLookupComboBox(Panel1);
        c->setObjectName(QString::fromLatin1(name));
        c->setListSource(list);
        c->setKeyField(QStringLiteral("CODIGO"));
        c->setListField(QStringLiteral("DESCRICAO"));
        c->setDataSource(row);
        c->setDataField(QString::fromLatin1(field));
        return c;
    };
    cmbTipo = lookup("cmbTipo", "TIPO", DS_Tipo);
    addRow(g, 3, 0, QStringLiteral("Tipo"), cmbTipo, 3);
    cmbSubTipo = lookup("cmbSubTipo", "SUB_TIPO", DS_SubTipo);
    addRow(g, 4, 0, QStringLiteral("SubTipo"), cmbSubTipo, 3);
    edtDataValidade = new DbDateEdit(Panel1);
    edtDataValidade->setObjectName(QStringLiteral("edtDataValidade"));
    edtDataValidade->setDataSource(row);
    edtDataValidade->setDataField(QStringLiteral("DATA_VALIDADE"));
    edtDataValidade->setFixedWidth(120);
    addRow(g, 5, 0, QStringLiteral("Data Validade"), edtDataValidade);
    edtArquivo = edit(Panel1, "edtArquivo", row, "NOME_ARQUIVO", false);
    // Only attaching a file changes the stored name.
    edtArquivo->setReadOnly(true);
    btnArquivo = new SpeedButton(Panel1);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    btnArquivo->setHint(QStringLiteral("Anexar arquivo PDF"));
    btnArquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnArquivo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto *file = new QHBoxLayout;
    file->setSpacing(2);
    file->addWidget(edtArquivo, 1);
    file->addWidget(btnArquivo);
    addLabel(g, 6, 0, QStringLiteral("Arquivo"), edtArquivo);
    g->addLayout(file, 6, 1, 1, 3);
    g->setRowStretch(7, 1);
    tabOrder({edtDescricao, edtNumero, cmbTipo, cmbSubTipo, edtDataValidade, edtArquivo});
    mainLayout()->addWidget(Panel1, 1);

    opdArquivo = new QFileDialog(this, QStringLiteral("Anexar arquivo"));
    opdArquivo->setObjectName(QStringLiteral("opdArquivo"));
    opdArquivo->setNameFilter(QStringLiteral("Arquivos pdf (*.pdf)"));
    opdArquivo->setFileMode(QFileDialog::ExistingFile);
    opdArquivo->setAcceptMode(QFileDialog::AcceptOpen);
    opdArquivo->setOption(QFileDialog::DontUseNativeDialog);

    setInitialControl(edtDescricao);
}
