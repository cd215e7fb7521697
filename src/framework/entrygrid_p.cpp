#include "framework/entrygrid_p.h"

#include "framework/entrygridsql.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

namespace EntryGridPrivate {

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

QAction *menuItem(QMenu *menu, const char *name, const QString &caption,
                  const QList<QKeySequence> &shortcuts)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcuts(shortcuts);
    return a;
}

QAction *menuSeparator(QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QStringList statementLines(const Query *q)
{
    QStringList lines = q->sqlText().split(u'\n');
    for (QString &l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }
    return lines;
}

QString sortName(Query *q, const QString &fieldName)
{
    if (Field *f = q->findField(fieldName))
        return f->originName();
    return fieldName;
}

QString gridFieldName(DbGrid *grid, int column)
{
    if (Field *f = grid->queryModel()->fieldAt(column))
        return f->fieldName();
    if (column >= 0 && column < grid->columnCount())
        return grid->columns().at(column).fieldName;
    return {};
}

RecordButtons addRecordButtons(ToolBar *bar, const QStyle *style)
{
    RecordButtons b;
    b.Template_Separator1 = bar->addSpacer(QStringLiteral("Template_Separator1"), 5);
    b.B_Novo = bar->addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                              QStringLiteral("Cria um novo registro"),
                              style->standardIcon(QStyle::SP_FileIcon));
    b.B_Altera = bar->addButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                                QStringLiteral("Altera o registro corrente"),
                                style->standardIcon(QStyle::SP_FileDialogDetailedView));
    b.B_Exclui = bar->addButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                                QStringLiteral("Exclui o registro corrente"),
                                style->standardIcon(QStyle::SP_TrashIcon));
    b.Template_Separator2 = bar->addDivider(QStringLiteral("Template_Separator2"));
    return b;
}

ClosingButtons addClosingButtons(ToolBar *bar, const QStyle *style, const QString &exitHint)
{
    ClosingButtons b;
    b.B_Filtro = bar->addButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"),
                                QStringLiteral("Filtra os dados"),
                                style->standardIcon(QStyle::SP_FileDialogListView));
    b.B_Print = bar->addButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                               QStringLiteral("Imprime relatório de conferência"), printerIcon());
    b.Template_Separator3 = bar->addDivider(QStringLiteral("Template_Separator3"));
    b.B_Sair = bar->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), exitHint,
                              style->standardIcon(QStyle::SP_DialogCloseButton));
    return b;
}

CommandMenu buildCommandMenu(QWidget *window)
{
    CommandMenu m;
    m.PopupMenu1 = new QMenu(window);
    QMenu *menu = m.PopupMenu1;
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    m.Novo1 = menuItem(menu, "Novo1", QStringLiteral("&Novo"), {QKeySequence(Qt::Key_Insert)});
    m.Altera1 =
        menuItem(menu, "Altera1", QStringLiteral("&Altera"),
                 {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    m.Exclui1 = menuItem(menu, "Exclui1", QStringLiteral("&Exclui"),
                         {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    m.N1 = menuSeparator(menu, "N1");
    m.Filtro1 =
        menuItem(menu, "Filtro1", QStringLiteral("&Filtro"), {QKeySequence(Qt::CTRL | Qt::Key_F)});
    m.Imprime1 = menuItem(menu, "Imprime1", QStringLiteral("&Imprime"),
                          {QKeySequence(Qt::CTRL | Qt::Key_P)});
    m.N2 = menuSeparator(menu, "N2");
    m.Sair1 =
        menuItem(menu, "Sair1", QStringLiteral("&Sair"), {QKeySequence(Qt::ALT | Qt::Key_F4)});
    return m;
}

QVBoxLayout *addClientLayout(QVBoxLayout *root)
{
    auto *client = new QVBoxLayout;
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    root->addLayout(client, 1);
    return client;
}

void clickButton(SpeedButton *button)
{
    if (button->OnClick)
        button->OnClick();
}

void closeQuietly(Query *mainTable)
{
    try {
        if (mainTable)
            mainTable->close();
    } catch (const std::exception &e) {
        qWarning("MainTable: %s", e.what());
    }
}

SortTarget sortTarget(DbGrid *grid, int column)
{
    DataSource *source = grid ? grid->dataSource() : nullptr;
    Query *q = source ? source->dataSet() : nullptr;
    if (!q)
        return {};
    const QString fieldName = gridFieldName(grid, column);
    if (fieldName.isEmpty())
        return {};
    return {q, EntryGridSql::quotedName(sortName(q, fieldName))};
}

} // namespace EntryGridPrivate
