#include "errors/inconsistencia.h"

#include "errors/tf_erro.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/application.h"
#include "platform/db/datasource.h"
#include "platform/db/displayformat.h"
#include "platform/db/query.h"
#include "platform/ui/gridview.h"
#include "session/datamodule.h"
#include "session/routines.h"

#include <QStyle>
#include <QVBoxLayout>
#include <memory>

TCF_ProcessarContabilizacaoInconsistencia::TCF_ProcessarContabilizacaoInconsistencia(
    QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    resize(900, 420);

    Separator_Imprime = ToolBar1->addDivider(QStringLiteral("Separator_Imprime"));
    B_Imprime = ToolBar1->addButton(QStringLiteral("B_Imprime"), {}, {},
                                    style()->standardIcon(QStyle::SP_DialogApplyButton));

    Q_Inconsistencia =
        new Query(this, DataModule_Library ? DataModule_Library->Database1 : nullptr);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setSql(QStringList{
        QStringLiteral("select i.*,"),
        QStringLiteral("substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("from koval_fis.inconsistencia_contabilizacao i"),
        QStringLiteral("order by i.data,"),
        QStringLiteral("i.especie"),
    });
    DS_Inconsistencia = new DataSource(this, Q_Inconsistencia);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));

    cxGrid1 = new GridView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    const auto column = [](const char *field, const char *caption, int width,
                           Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
        GridViewColumn c;
        c.fieldName = QString::fromUtf8(field);
        c.caption = QString::fromUtf8(caption);
        c.width = width;
        c.alignment = alignment;
        c.headerAlignment = Qt::AlignCenter;
        return c;
    };
    cxGrid1->setColumns({
        column("CODIGO_EMPRESA", "Empresa", 70, Qt::AlignRight | Qt::AlignVCenter),
        column("DATA", "Data", 150),
        column("CHAVE", "Chave", 120),
        column("ESPECIE", "Espécie", 90),
        column("DOCUMENTO", "Documento", 110),
        column("DESCRICAO", "Descrição", 330),
    });
    cxGrid1->setFooterSummary(0, GridSummary{GridSummary::Count, QStringLiteral("Total:,0")});
    cxGrid1->setDataSource(DS_Inconsistencia);
    mainLayout()->addWidget(cxGrid1, 1);
    retranslate();
}

void TCF_ProcessarContabilizacaoInconsistencia::retranslate()
{
    TF_Single_Form5::retranslate();
    setWindowTitle(tr("Inconsistências Contabilização"));
    B_Imprime->setCaption(tr("&Imprime"));
    B_Imprime->setHint(tr("Imprimir o relatório"));
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TCF_ProcessarContabilizacaoInconsistencia(parent)
{
    B_Imprime->OnClick = [this] { B_ImprimeClick(B_Imprime); };
    TF_ProcessarContabilizacaoInconsistencia::FormCreate(this);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *)
{
    sEmpresaContabil = NomeEmpresaPorCodigo(EmpresaAtual());
    const QString day = fmt::dateText(DataHoraServidor().date());
    sPeriodoContabil = day + QStringLiteral(" a ") + day;
    Q_Inconsistencia->open();
}

std::function<void(TF_ProcessarContabilizacaoInconsistencia *)> &
TF_ProcessarContabilizacaoInconsistencia::printer()
{
    static std::function<void(TF_ProcessarContabilizacaoInconsistencia *)> f;
    return f;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    if (printer())
        printer()(this);
}

void installInconsistenciaWindow()
{
    TF_Erro::showInconsistencias() = [] {
        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> window(
            ModuleApplication::instance()->create<TF_ProcessarContabilizacaoInconsistencia>());
        window->Q_Inconsistencia->close();
        window->Q_Inconsistencia->open();
        if (!window->Q_Inconsistencia->isEmpty())
            window->showModal();
    };
}
