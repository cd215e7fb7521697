#include "framework/entrygridwindow.h"

#include "framework/entrygrid_p.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/application.h"
#include "platform/ui/dbgrid.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

DatabaseWaitCursor::DatabaseWaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

DatabaseWaitCursor::~DatabaseWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

EntryGridWindow::EntryGridWindow(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
}

EntryGridWindow::~EntryGridWindow()
{
    if (m_keyPreview)
        qApp->removeEventFilter(this);
}

void EntryGridWindow::setKeyPreview(bool on)
{
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

QWidget *EntryGridWindow::activeControl() const
{
    QWidget *w = QApplication::focusWidget();
    return w && w != this && w->window() == this ? w : nullptr;
}

void EntryGridWindow::selectNextControl()
{
    focusNextChild();
}

void EntryGridWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window brought back from the task bar is not shown again.
    if (event->spontaneous())
        return;
    m_closing = false;
    try {
        formShow();
    } catch (...) {
        ModuleApplication::instance()->handleException(std::current_exception());
        // A window whose opening failed (its permissions or rows not read) does not stay
        // open; closed once the show has finished, also when shown modally.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                reject();
        });
    }
}

void EntryGridWindow::done(int result)
{
    if (!m_closing) {
        m_closing = true;
        guarded([this] { formClose(); });
    }
    QDialog::done(result);
}

bool EntryGridWindow::dispatchKey(QObject *target, QKeyEvent *event)
{
    QChar key;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier))
        key = u'\r';
    else if (!event->text().isEmpty())
        key = event->text().at(0);
    else
        return false;
    guarded([&] { formKeyPress(target, key); });
    // A plain grid steps to its next column on Enter by itself: an Enter the handler left
    // for it has been acted on already.
    if (key == u'\r' && qobject_cast<DbGrid *>(target))
        return true;
    return key.isNull();
}

void EntryGridWindow::keyPressEvent(QKeyEvent *event)
{
    // With key preview on the key was seen on its way in already.
    if (!m_keyPreview && dispatchKey(this, event)) {
        event->accept();
        return;
    }
    // Not QDialog's: Escape does not close a browse window and Enter clicks no button.
    QWidget::keyPressEvent(event);
}

bool EntryGridWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_keyPreview && event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Once per key: the event is offered to the focused widget first.
        if (w && w == QApplication::focusWidget() && (w == this || w->window() == this))
            return dispatchKey(w, static_cast<QKeyEvent *>(event));
        if (w == this && !QApplication::focusWidget())
            return dispatchKey(w, static_cast<QKeyEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}

void EntryGridWindow::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_popupMenu) {
        m_popupMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    QDialog::contextMenuEvent(event);
}

EntryGridCommandWindow::EntryGridCommandWindow(QWidget *parent) : EntryGridWindow(parent) {}

void EntryGridCommandWindow::addRecordButtons(const QStyle *style)
{
    Template_Separator1 = ToolBar1->addSpacer(QStringLiteral("Template_Separator1"), 5);
    B_Novo = ToolBar1->addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                 QStringLiteral("Cria um novo registro"),
                                 style->standardIcon(QStyle::SP_FileIcon));
    B_Altera = ToolBar1->addButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                                   QStringLiteral("Altera o registro corrente"),
                                   style->standardIcon(QStyle::SP_FileDialogDetailedView));
    B_Exclui = ToolBar1->addButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                                   QStringLiteral("Exclui o registro corrente"),
                                   style->standardIcon(QStyle::SP_TrashIcon));
    Template_Separator2 = ToolBar1->addDivider(QStringLiteral("Template_Separator2"));
}

void EntryGridCommandWindow::addClosingButtons(const QStyle *style, const QString &exitHint)
{
    B_Filtro = ToolBar1->addButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"),
                                   QStringLiteral("Filtra os dados"),
                                   style->standardIcon(QStyle::SP_FileDialogListView));
    B_Print = ToolBar1->addButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                                  QStringLiteral("Imprime relatório de conferência"),
                                  EntryGridPrivate::printerIcon());
    Template_Separator3 = ToolBar1->addDivider(QStringLiteral("Template_Separator3"));
    B_Sair = ToolBar1->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), exitHint,
                                 style->standardIcon(QStyle::SP_DialogCloseButton));
}

void EntryGridCommandWindow::buildCommandMenu()
{
    PopupMenu1 = new QMenu(this);
    QMenu *menu = PopupMenu1;
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = EntryGridPrivate::menuItem(menu, "Novo1", QStringLiteral("&Novo"),
                                       {QKeySequence(Qt::Key_Insert)});
    Altera1 = EntryGridPrivate::menuItem(
        menu, "Altera1", QStringLiteral("&Altera"),
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    Exclui1 = EntryGridPrivate::menuItem(menu, "Exclui1", QStringLiteral("&Exclui"),
                                         {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    N1 = EntryGridPrivate::menuSeparator(menu, "N1");
    Filtro1 = EntryGridPrivate::menuItem(menu, "Filtro1", QStringLiteral("&Filtro"),
                                         {QKeySequence(Qt::CTRL | Qt::Key_F)});
    Imprime1 = EntryGridPrivate::menuItem(menu, "Imprime1", QStringLiteral("&Imprime"),
                                          {QKeySequence(Qt::CTRL | Qt::Key_P)});
    N2 = EntryGridPrivate::menuSeparator(menu, "N2");
    Sair1 = EntryGridPrivate::menuItem(menu, "Sair1", QStringLiteral("&Sair"),
                                       {QKeySequence(Qt::ALT | Qt::Key_F4)});
}

void EntryGridCommandWindow::addClientLayout(QVBoxLayout *root)
{
    m_client = new QVBoxLayout;
    m_client->setContentsMargins(0, 0, 0, 0);
    m_client->setSpacing(0);
    root->addLayout(m_client, 1);
}

void EntryGridCommandWindow::wireCommandMenu()
{
    const auto wire = [this](QAction *item, void (EntryGridCommandWindow::*handler)(QObject *)) {
        connect(item, &QAction::triggered, this,
                [this, item, handler] { guarded([&] { (this->*handler)(item); }); });
    };
    wire(Novo1, &EntryGridCommandWindow::Novo1Click);
    wire(Altera1, &EntryGridCommandWindow::Altera1Click);
    wire(Exclui1, &EntryGridCommandWindow::Exclui1Click);
    wire(Filtro1, &EntryGridCommandWindow::Filtro1Click);
    wire(Imprime1, &EntryGridCommandWindow::Imprime1Click);
    wire(Sair1, &EntryGridCommandWindow::Sair1Click);
}

void EntryGridCommandWindow::Novo1Click(QObject *)
{
    EntryGridPrivate::clickButton(B_Novo);
}

void EntryGridCommandWindow::Altera1Click(QObject *)
{
    EntryGridPrivate::clickButton(B_Altera);
}

void EntryGridCommandWindow::Exclui1Click(QObject *)
{
    EntryGridPrivate::clickButton(B_Exclui);
}

void EntryGridCommandWindow::Filtro1Click(QObject *)
{
    EntryGridPrivate::clickButton(B_Filtro);
}

void EntryGridCommandWindow::Imprime1Click(QObject *)
{
    EntryGridPrivate::clickButton(B_Print);
}

void EntryGridCommandWindow::Sair1Click(QObject *)
{
    EntryGridPrivate::clickButton(B_Sair);
}
