#include "register/propriedaderuraldetalhedocumentos.h"

#include "framework/speedbutton.h"
#include "platform/app/guard.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbcontrols.h"
#include "register/propriedaderuraldetalhe.h"
#include "register/propriedaderuraltables.h"
#include "session/datamodule.h"
#include "session/ui_routines.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

TF_PropriedadeRuralDetalheDocumentos::TF_PropriedadeRuralDetalheDocumentos(
    TF_PropriedadeRuralDetalhe *detail)
    : TCF_PropriedadeRuralDetalheDocumentos(detail)
{
    cmbTipo->OnEnter = [this](QWidget *s) { cmbTipoEnter(s); };
    cmbTipo->OnCloseUp = [this](QWidget *s) { cmbTipoCloseUp(s); };
    cmbTipo->OnExit = [this](QWidget *s) { cmbTipoExit(s); };
    // A type picked with the keyboard, without the list, counts as well.
    connect(cmbTipo, &QComboBox::activated, this, [this] {
        QTimer::singleShot(0, this, [this] { guarded([this] { cmbTipoCloseUp(cmbTipo); }); });
    });
    btnArquivo->OnClick = [this] { btnArquivoClick(btnArquivo); };
}

void TF_PropriedadeRuralDetalheDocumentos::openSubtypes(const QVariant &tipo)
{
    Q_SubTipo->close();
    Q_SubTipo->paramByName(QStringLiteral("codigo_tipo")).setAsNumber(tipo);
    Q_SubTipo->open();
}

void TF_PropriedadeRuralDetalheDocumentos::FormShow(QObject *Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    Query *row = MainTable;
    Field *tipo = row->fieldByName(QStringLiteral("TIPO"));
    oldTipo = tipo->value();
    Q_Tipo->close();
    Q_Tipo->open();
    openSubtypes(tipo->value());
    if (row->state() == DataSetState::Insert) {
        if (!Q_Tipo->isEmpty()) {
            Q_Tipo->first();
            tipo->setValue(Q_Tipo->fieldByName(QStringLiteral("CODIGO"))->value());
            oldTipo = tipo->value();
            openSubtypes(tipo->value());
            setFirstSubtype();
        }
        HabilitaControles(Panel1, true);
        return;
    }
    // Sent to NicePlanet: the document is only looked at.
    const bool sent = row->fieldByName(QStringLiteral("ID_INTEGRACAO"))->asFloat() != 0;
    HabilitaControles(Panel1, !sent);
    cmbTipo->setEnabled(!sent);
    cmbSubTipo->setEnabled(!sent);
}

void TF_PropriedadeRuralDetalheDocumentos::cmbTipoEnter(QObject *)
{
    oldTipo = MainTable->fieldByName(QStringLiteral("TIPO"))->value();
}

void TF_PropriedadeRuralDetalheDocumentos::typeChanged()
{
    Query *row = MainTable;
    if (!row || !row->isEditing())
        return;
    const QVariant tipo = row->fieldByName(QStringLiteral("TIPO"))->value();
    if (tipo.toString() == oldTipo.toString())
        return;
    openSubtypes(tipo);
    setFirstSubtype();
}

void TF_PropriedadeRuralDetalheDocumentos::setFirstSubtype()
{
    // The lowest subtype of the type, 0 when it has none: a new document is never without one.
    Q_SubTipo->first();
    MainTable->fieldByName(QStringLiteral("SUB_TIPO"))
        ->setValue(Q_SubTipo->isEmpty() ? QVariant(0)
                                        : Q_SubTipo->fieldByName(QStringLiteral("CODIGO"))->value());
}

void TF_PropriedadeRuralDetalheDocumentos::cmbTipoCloseUp(QObject *)
{
    typeChanged();
}

void TF_PropriedadeRuralDetalheDocumentos::cmbTipoExit(QObject *)
{
    typeChanged();
    oldTipo = MainTable->fieldByName(QStringLiteral("TIPO"))->value();
}

void TF_PropriedadeRuralDetalheDocumentos::btnArquivoClick(QObject *)
{
    if (opdArquivo->exec() != QDialog::Accepted || opdArquivo->selectedFiles().isEmpty())
        return;
    const QString path = opdArquivo->selectedFiles().constFirst();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()));
    const QByteArray content = file.readAll();
    const QString name = QFileInfo(path).fileName();

    Query *row = MainTable;
    // The row must exist in the database before its file is stored on it.
    if (row->isEditing()) {
        row->post();
        row->edit();
    }
    DataModule_Library->Database1->execute(
        propertytables::documentFileUpdate().join(u'\n'),
        SqlParams()
            .blob(QStringLiteral("ARQUIVO"), content)
            .text(QStringLiteral("NOME_ARQUIVO"), name)
            .number(QStringLiteral("ID_PROPRIEDADE_RURAL_DOCTOS"),
                    row->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL_DOCTOS"))->value()));
    if (!row->isEditing())
        row->edit();
    row->fieldByName(QStringLiteral("NOME_ARQUIVO"))->setValue(name);
    // What the list shows and opens: the file just stored.
    row->fieldByName(QStringLiteral("ARQUIVO"))->setValue(content);
    row->post();
    row->edit();
}
