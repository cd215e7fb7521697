#include "errors/tf_erro.h"

#include "errors/inconsistencia.h"
#include "framework/moduleservices.h"
#include "platform/app/guard.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "session/datamodule.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>

namespace {

QPixmap backgroundPicture(const QSize &size)
{
    QPixmap p(size);
    QPainter painter(&p);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0xEE, 0xF3, 0xFB));
    g.setColorAt(0.35, Qt::white);
    g.setColorAt(1, Qt::white);
    painter.fillRect(p.rect(), g);
    painter.setPen(QColor(0x1F, 0x3A, 0x68));
    painter.drawRect(p.rect().adjusted(0, 0, -1, -1));
    return p;
}

} // namespace

TCF_Erro::TCF_Erro(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setFixedSize(479, 208);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setPixmap(backgroundPicture(size()));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(16, 16, 48, 49);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(80, 16, 383, 140);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: navy; "
                                        "font-size: 10pt; }"));
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"));
    SpeedButton1->setGeometry(392, 168, 72, 28);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QString());
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QString());
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Memo1->addAction(Fechar1);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(Memo1->mapToGlobal(pos)); });
    retranslate();
}

void TCF_Erro::retranslate()
{
    setWindowTitle(tr("Mensagem"));
    SpeedButton1->setText(tr("&OK"));
    Copiarinformaestcnicas1->setText(tr("Copiar informações técnicas"));
    Fechar1->setText(tr("Fechar"));
}

void TCF_Erro::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

TF_Erro::TF_Erro(QWidget *parent) : TCF_Erro(parent)
{
    Memo1->installEventFilter(this);
    onSignal(SpeedButton1, &QToolButton::clicked, this, &TF_Erro::SpeedButton1Click);
    onSignal(Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    onSignal(Copiarinformaestcnicas1, &QAction::triggered, this,
             &TF_Erro::Copiarinformaestcnicas1Click);
}

bool TF_Erro::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the message area is the shortcut of "Fechar".
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Fechar1->trigger();
            return true;
        }
    }
    return TCF_Erro::eventFilter(watched, event);
}

void TF_Erro::Translate(QObject *, const std::exception &E)
{
    const QString M = errorMessage(E);
    if (M.contains(QLatin1String("CTB_ONLINE"))) {
        runAccountingPath();
        return;
    }
    sMensagemTecnica = M;
    QString shown;
    try {
        // Without a session there is nothing to translate with; the text says what happened.
        if (!DataModule_Library || dynamic_cast<const ConnectionLostError *>(&E))
            throw Error(M);
        QSqlQuery q = DataModule_Library->Database1->run(
            QStringLiteral("select koval.pkg_erro.mensagem_erro(:1) mensagem from dual"),
            SqlParams().text(QStringLiteral("1"), M));
        if (q.next())
            shown = q.value(0).toString();
    } catch (...) {
        // The translation itself failed (a lost connection, say): the raw text is the
        // best message there is.
        shown = M;
    }
    Memo1->setPlainText(shown);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

void TF_Erro::SpeedButton1Click(QObject *)
{
    done(QDialog::Accepted);
}

QString TF_Erro::technicalInformation() const
{
    return QStringLiteral("****** Mensagem Exibida ******\n") + Memo1->toPlainText() +
           QStringLiteral("\n\n****** Mensagem Técnica ******\n") + sMensagemTecnica +
           QStringLiteral("\n");
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject *)
{
    QGuiApplication::clipboard()->setText(technicalInformation());
}

void TF_Erro::runAccountingPath()
{
    Database *db = DataModule_Library->Database1;
    db->run(QStringLiteral("BEGIN") +
            QStringLiteral("  KOVAL_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
            QStringLiteral("END;"));
    auto clear = [db] {
        db->run(QStringLiteral("BEGIN") +
                QStringLiteral("  KOVAL_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
                QStringLiteral("  DELETE KOVAL_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
                QStringLiteral("END;"));
    };
    try {
        // The window goes before the list is cleared, also when it fails.
        const std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> window =
            services().inconsistencies.make(nullptr);
        window->Q_Inconsistencia->close();
        window->Q_Inconsistencia->open();
        if (!window->Q_Inconsistencia->isEmpty())
            window->showModal();
    } catch (...) {
        clear();
        throw;
    }
    clear();
}
