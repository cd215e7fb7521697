#pragma once

#include "framework/detailgrid5.h"

#include <QVariant>

class DataSource;
class DbDateEdit;
class DbEdit;
class DbLookupComboBox;
class QFileDialog;
class Query;
class SpeedButton;
class TF_PropriedadeRuralDetalhe;

// Layout of the document editor: one document of the detail window's document list.
class TCF_PropriedadeRuralDetalheDocumentos : public TF_DetailGrid5
{
    Q_OBJECT
public:
    explicit TCF_PropriedadeRuralDetalheDocumentos(TF_PropriedadeRuralDetalhe *detail);

    QWidget *Panel1; // the controls, locked together for a document sent to NicePlanet
    DbEdit *txtID;
    DbEdit *edtDescricao;
    DbEdit *edtNumero;
    DbLookupComboBox *cmbTipo;
    DbLookupComboBox *cmbSubTipo;
    DbDateEdit *edtDataValidade;
    DbEdit *edtArquivo;
    SpeedButton *btnArquivo;
    QFileDialog *opdArquivo;

    Query *Q_Tipo;
    DataSource *DS_Tipo;
    Query *Q_SubTipo;
    DataSource *DS_SubTipo;
};

// The document editor: description, number, type and subtype, expiry date and the attached
// PDF of a property's document. A document already sent to NicePlanet opens locked.
class TF_PropriedadeRuralDetalheDocumentos : public TCF_PropriedadeRuralDetalheDocumentos
{
    Q_OBJECT
public:
    explicit TF_PropriedadeRuralDetalheDocumentos(TF_PropriedadeRuralDetalhe *detail);

    void FormShow(QObject *Sender) override;
    virtual void cmbTipoEnter(QObject *Sender);
    virtual void cmbTipoCloseUp(QObject *Sender);
    virtual void cmbTipoExit(QObject *Sender);
    virtual void btnArquivoClick(QObject *Sender);

    // The type as it was when the type field was entered or the window shown.
    QVariant oldTipo;

private:
    // A new type brings its own subtypes; the subtype becomes the first of them.
    void typeChanged();
    void openSubtypes(const QVariant &tipo);
    // SUB_TIPO := the lowest subtype of the type open in Q_SubTipo, 0 when it has none.
    void setFirstSubtype();
};
