#include "framework/entrygrid_p.h"

#include "framework/entrygridsql.h"
#include "framework/speedbutton.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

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
