#include "framework/entrygrid_p.h"

#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"

#include <QAction>
#include <QMenu>

namespace EntryGridPrivate {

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

} // namespace EntryGridPrivate
