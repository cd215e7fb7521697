#include "framework/entrygridwindow.h"

#include "framework/permissions.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/guard.h"
#include "platform/db/query.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The toolbar's print glyph: the theme's, or a small drawn printer.
QIcon printerIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("document-print"));
    if (!themed.isNull())
        return themed;
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(0x40, 0x40, 0x40));
    g.setBrush(Qt::white);
    g.drawRect(4, 1, 7, 5); // paper in
    g.setBrush(QColor(0xB0, 0xB8, 0xC4));
    g.drawRect(1, 6, 13, 6); // body
    g.setBrush(Qt::white);
    g.drawRect(4, 10, 7, 5); // paper out
    g.setPen(QColor(0x20, 0x90, 0x20));
    g.drawPoint(12, 8);
    return QIcon(p);
}

} // namespace

EntryGridWindow::EntryGridWindow(QWidget *parent) : ModuleWindow(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
}

void EntryGridWindow::addRecordButtons(const QStyle *style)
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

void EntryGridWindow::addClosingButtons(const QStyle *style, const QString &exitHint)
{
    B_Filtro = ToolBar1->addButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"),
                                   QStringLiteral("Filtra os dados"),
                                   style->standardIcon(QStyle::SP_FileDialogListView));
    B_Print =
        ToolBar1->addButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprime relatório de conferência"), printerIcon());
    Template_Separator3 = ToolBar1->addDivider(QStringLiteral("Template_Separator3"));
    B_Sair = ToolBar1->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), exitHint,
                                 style->standardIcon(QStyle::SP_DialogCloseButton));
}

void EntryGridWindow::buildCommandMenu()
{
    PopupMenu1 = new QMenu(this);
    QMenu *menu = PopupMenu1;
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = addMenuItem(menu, "Novo1", QStringLiteral("&Novo"), {QKeySequence(Qt::Key_Insert)});
    Altera1 = addMenuItem(
        menu, "Altera1", QStringLiteral("&Altera"),
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    Exclui1 = addMenuItem(menu, "Exclui1", QStringLiteral("&Exclui"),
                          {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    N1 = addMenuSeparator(menu, "N1");
    Filtro1 = addMenuItem(menu, "Filtro1", QStringLiteral("&Filtro"),
                          {QKeySequence(Qt::CTRL | Qt::Key_F)});
    Imprime1 = addMenuItem(menu, "Imprime1", QStringLiteral("&Imprime"),
                           {QKeySequence(Qt::CTRL | Qt::Key_P)});
    N2 = addMenuSeparator(menu, "N2");
    Sair1 =
        addMenuItem(menu, "Sair1", QStringLiteral("&Sair"), {QKeySequence(Qt::ALT | Qt::Key_F4)});
}

void EntryGridWindow::addClientLayout(QVBoxLayout *root)
{
    m_client = new QVBoxLayout;
    m_client->setContentsMargins(0, 0, 0, 0);
    m_client->setSpacing(0);
    root->addLayout(m_client, 1);
}

void EntryGridWindow::wireCommands()
{
    B_Altera->OnClick = [this] { B_AlteraClick(B_Altera); };
    B_Exclui->OnClick = [this] { B_ExcluiClick(B_Exclui); };
    B_Filtro->OnClick = [this] { B_FiltroClick(B_Filtro); };
    B_Print->OnClick = [this] { B_PrintClick(B_Print); };
    B_Sair->OnClick = [this] { B_SairClick(B_Sair); };
    onSignal(Novo1, &QAction::triggered, this, &EntryGridWindow::Novo1Click);
    onSignal(Altera1, &QAction::triggered, this, &EntryGridWindow::Altera1Click);
    onSignal(Exclui1, &QAction::triggered, this, &EntryGridWindow::Exclui1Click);
    onSignal(Filtro1, &QAction::triggered, this, &EntryGridWindow::Filtro1Click);
    onSignal(Imprime1, &QAction::triggered, this, &EntryGridWindow::Imprime1Click);
    onSignal(Sair1, &QAction::triggered, this, &EntryGridWindow::Sair1Click);
}

void EntryGridWindow::closeQuietly(Query *mainTable)
{
    try {
        if (mainTable)
            mainTable->close();
    } catch (const std::exception &e) {
        qWarning("MainTable: %s", e.what());
    }
}

void EntryGridWindow::readPermissions()
{
    const PermissionFlags flags = readPermissionFlags();
    NO_Insert = flags.NO_Insert;
    NO_Update = flags.NO_Update;
    NO_Delete = flags.NO_Delete;
}

void EntryGridWindow::B_SairClick(QObject *)
{
    close();
}

void EntryGridWindow::B_AlteraClick(QObject *) {}

void EntryGridWindow::B_ExcluiClick(QObject *) {}

void EntryGridWindow::Novo1Click(QObject *)
{
    B_Novo->runClick();
}

void EntryGridWindow::Altera1Click(QObject *)
{
    B_Altera->runClick();
}

void EntryGridWindow::Exclui1Click(QObject *)
{
    B_Exclui->runClick();
}

void EntryGridWindow::Filtro1Click(QObject *)
{
    B_Filtro->runClick();
}

void EntryGridWindow::Imprime1Click(QObject *)
{
    B_Print->runClick();
}

void EntryGridWindow::Sair1Click(QObject *)
{
    B_Sair->runClick();
}
