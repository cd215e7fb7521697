#include "framework/preview.h"

#include "framework/reportoutput.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/guard.h"
#include "platform/error.h"
#include "platform/report/report.h"
#include "platform/report/reportviewer.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A caption over its control, as the toolbar shows the page edit and the zoom list.
QWidget *captioned(QWidget *parent, QLabel *label, QWidget *control)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(1);
    layout->addWidget(label);
    layout->addWidget(control);
    return box;
}

QFrame *divider(QWidget *parent)
{
    auto *d = new QFrame(parent);
    d->setFrameShape(QFrame::VLine);
    d->setFrameShadow(QFrame::Sunken);
    return d;
}

} // namespace

TCF_Preview::TCF_Preview(QWidget *parent) : ModuleWindow(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    resize(1000, 760);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel_ToolBar = new QWidget(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    auto *bar = new QHBoxLayout(Panel_ToolBar);
    bar->setContentsMargins(5, 4, 5, 4);
    bar->setSpacing(0);
    QStyle *st = style();
    const auto button = [&](const char *name, const QString &caption, const QString &hint,
                            QStyle::StandardPixmap icon) {
        auto *b = new SpeedButton(Panel_ToolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setCaption(caption);
        b->setHint(hint);
        b->setIcon(st->standardIcon(icon));
        bar->addWidget(b);
        return b;
    };
    B_Sair = button("B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                    QStyle::SP_DialogCloseButton);
    B_Imprime = button("B_Imprime", QStringLiteral("&Imprime"),
                       QStringLiteral("Imprimir o relatório"), QStyle::SP_DialogApplyButton);
    bar->addWidget(divider(Panel_ToolBar));
    SpeedButton3 = button("SpeedButton3", QString(), QStringLiteral("Primeira página"),
                          QStyle::SP_MediaSkipBackward);
    SpeedButton4 = button("SpeedButton4", QString(), QStringLiteral("Página anterior"),
                          QStyle::SP_MediaSeekBackward);
    SpeedButton5 = button("SpeedButton5", QString(), QStringLiteral("Próxima página"),
                          QStyle::SP_MediaSeekForward);
    SpeedButton6 = button("SpeedButton6", QString(), QStringLiteral("Última página"),
                          QStyle::SP_MediaSkipForward);
    for (SpeedButton *b : {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6})
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);

    Label_Paginacao = new QLabel(QStringLiteral("Paginação"), Panel_ToolBar);
    Label_Paginacao->setObjectName(QStringLiteral("Label_Paginacao"));
    NumEdit1 = new QLineEdit(Panel_ToolBar);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setValidator(new QIntValidator(1, 999999, NumEdit1));
    NumEdit1->setAlignment(Qt::AlignRight);
    NumEdit1->setFixedWidth(70);
    bar->addWidget(captioned(Panel_ToolBar, Label_Paginacao, NumEdit1));

    Label_Zoom = new QLabel(QStringLiteral("Zoom"), Panel_ToolBar);
    Label_Zoom->setObjectName(QStringLiteral("Label_Zoom"));
    AdrockComboBox1 = new QComboBox(Panel_ToolBar);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"),
                               QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal"),
                               QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"),
                               QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    AdrockComboBox1->setMinimumWidth(150);
    bar->addWidget(captioned(Panel_ToolBar, Label_Zoom, AdrockComboBox1));
    bar->addStretch(1);
    root->addWidget(Panel_ToolBar);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    root->addWidget(line);

    ppViewer1 = new ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setFocusPolicy(Qt::ClickFocus);
    root->addWidget(ppViewer1, 1);

    L_Status = new QLabel(this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setContentsMargins(8, 3, 8, 3);
    root->addWidget(L_Status);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = addMenuItem(PopupMenu1, "Imprime1", QStringLiteral("Imprime"),
                           {QKeySequence(Qt::CTRL | Qt::Key_P)});
    addMenuSeparator(PopupMenu1, "N1");
    Irparapgina1 = addMenuItem(PopupMenu1, "Irparapgina1", QStringLiteral("Ir para página ..."),
                               {QKeySequence(Qt::CTRL | Qt::Key_G)});
    Zoom1 = addMenuItem(PopupMenu1, "Zoom1", QStringLiteral("Zoom"),
                        {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    addMenuSeparator(PopupMenu1, "N2");
    Sair1 =
        addMenuItem(PopupMenu1, "Sair1", QStringLiteral("Sair"), {QKeySequence(Qt::Key_Escape)});
    setPopupMenu(PopupMenu1);
    setControlMenu(ppViewer1, PopupMenu1);

    setTabOrder(NumEdit1, AdrockComboBox1);
    setInitialControl(NumEdit1);
    retranslate();
}

void TCF_Preview::retranslate()
{
    B_Sair->setCaption(tr("&Sair"));
    B_Sair->setHint(tr("Fechar a janela"));
    B_Imprime->setCaption(tr("&Imprime"));
    B_Imprime->setHint(tr("Imprimir o relatório"));
}

TF_Preview::TF_Preview(QWidget *parent) : TCF_Preview(parent)
{
    B_Sair->OnClick = [this] { B_SairClick(B_Sair); };
    B_Imprime->OnClick = [this] { B_ImprimeClick(B_Imprime); };
    SpeedButton3->OnClick = [this] { ppViewer1->firstPage(); };
    SpeedButton4->OnClick = [this] { ppViewer1->priorPage(); };
    SpeedButton5->OnClick = [this] { ppViewer1->nextPage(); };
    SpeedButton6->OnClick = [this] { ppViewer1->lastPage(); };
    connect(Imprime1, &QAction::triggered, this, [this] { B_Imprime->click(); });
    connect(Irparapgina1, &QAction::triggered, this, [this] { NumEdit1->setFocus(); });
    connect(Zoom1, &QAction::triggered, this, [this] { AdrockComboBox1->setFocus(); });
    connect(Sair1, &QAction::triggered, this, [this] { B_Sair->click(); });
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this] { guarded([this] { AdrockComboBox1Change(); }); });
    connect(NumEdit1, &QLineEdit::returnPressed, this,
            [this] { guarded([this] { NumEdit1Exit(); }); });
    connect(ppViewer1, &ReportViewer::pageChanged, this,
            [this](int page) { NumEdit1->setText(page > 0 ? QString::number(page) : QString()); });
    connect(ppViewer1, &ReportViewer::statusChanged, L_Status, &QLabel::setText);
    NumEdit1->installEventFilter(this);
}

TF_Preview::~TF_Preview() = default;

report::PagedReport *TF_Preview::document() const
{
    return m_document.get();
}

void TF_Preview::Execute(report::Report *Report)
{
    m_report = Report;
    setWindowState(windowState() | Qt::WindowMaximized);
    showModal();
}

void TF_Preview::FormShow(QObject *)
{
    Executed = false;
    AdrockComboBox1->setCurrentIndex(0);
    ppViewer1->setZoom(ReportViewer::ZoomMode::PageWidth);
}

void TF_Preview::render()
{
    // Once only: focus coming back after a failed or cancelled layout does not retry it.
    if (m_rendered || !m_report)
        return;
    m_rendered = true;
    try {
        ppViewer1->setStatus(QStringLiteral("Gerando o relatório..."));
        m_document = reportoutput::produce(*m_report, this);
        ppViewer1->setDocument(m_document);
        Executed = true;
    } catch (...) {
        // A report that could not be produced (or was cancelled) has nothing to show.
        QTimer::singleShot(0, this, [this] { close(); });
        throw;
    }
}

void TF_Preview::NumEdit1Enter()
{
    render();
}

void TF_Preview::NumEdit1Exit()
{
    bool ok = false;
    const int page = NumEdit1->text().toInt(&ok);
    if (ok)
        ppViewer1->gotoPage(page);
    NumEdit1->setText(ppViewer1->currentPage() > 0 ? QString::number(ppViewer1->currentPage())
                                                   : QString());
}

bool TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    ReportViewer *v = ppViewer1;
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_PageUp:
        if (v->atTop() && v->currentPage() > 1) {
            v->priorPage();
            v->scrollToBottom();
        } else {
            v->scrollBySteps(-10);
        }
        return true;
    case Qt::Key_PageDown:
        if (v->atBottom() && v->currentPage() < v->pageCount()) {
            v->nextPage();
            v->scrollToTop();
        } else {
            v->scrollBySteps(10);
        }
        return true;
    case Qt::Key_Home:
        ctrl ? v->firstPage() : v->scrollToTop();
        if (ctrl)
            v->scrollToTop();
        return true;
    case Qt::Key_End:
        ctrl ? v->lastPage() : v->scrollToBottom();
        if (ctrl)
            v->scrollToTop();
        return true;
    case Qt::Key_Up:
        v->scrollBySteps(-1);
        return true;
    case Qt::Key_Down:
        v->scrollBySteps(1);
        return true;
    case Qt::Key_Left:
        v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->value() - v->scrollStep());
        return true;
    case Qt::Key_Right:
        v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->value() + v->scrollStep());
        return true;
    default:
        return false;
    }
}

void TF_Preview::AdrockComboBox1Change()
{
    const int index = AdrockComboBox1->currentIndex();
    if (index == 0) {
        ppViewer1->setZoom(ReportViewer::ZoomMode::PageWidth);
    } else if (index == 1) {
        ppViewer1->setZoom(ReportViewer::ZoomMode::WholePage);
    } else if (index == 2) {
        ppViewer1->setZoom(ReportViewer::ZoomMode::Percent, 100);
    } else {
        QString text = AdrockComboBox1->currentText();
        text.remove(u'%');
        ppViewer1->setZoom(ReportViewer::ZoomMode::Percent, text.toInt());
    }
    NumEdit1->setFocus();
}

void TF_Preview::B_ImprimeClick(QObject *)
{
    render();
    if (m_document)
        reportoutput::print(*m_document, this, true);
}

void TF_Preview::B_SairClick(QObject *)
{
    close();
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NumEdit1) {
        if (event->type() == QEvent::FocusIn) {
            guarded([this] { NumEdit1Enter(); });
        } else if (event->type() == QEvent::FocusOut) {
            guarded([this] { NumEdit1Exit(); });
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            bool used = false;
            guarded([&] { used = NumEdit1KeyDown(key->key(), key->modifiers()); });
            if (used)
                return true;
        }
    }
    return ModuleWindow::eventFilter(watched, event);
}
