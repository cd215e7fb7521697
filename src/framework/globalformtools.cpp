#include "framework/globalformtools.h"

#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextEdit>

namespace {

bool takesTabFocus(const QWidget *w, const QWidget *window)
{
    if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->focusProxy())
        return false;
    if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
        return false;
    // Cell editors and other parts living inside a view are not controls of the window.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(p))
            return false;
    }
    return true;
}

} // namespace

void focusNextControl(QWidget *from)
{
    if (!from)
        return;
    QWidget *window = from->window();
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (takesTabFocus(w, window)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void enterKeyPress(QWidget *window, QChar &Key)
{
    if (Key != u'\r')
        return;
    QWidget *w = QApplication::focusWidget();
    if (!w || w->window() != window)
        return;
    for (QWidget *p = w; p && p != window; p = p->parentWidget()) {
        if (auto *grid = qobject_cast<DbGrid *>(p)) {
            if (p != w)
                return; // in the cell editor: the Enter finishes the cell
            grid->selectNextColumn();
            Key = QChar();
            return;
        }
        if (qobject_cast<QPlainTextEdit *>(p) || qobject_cast<QTextEdit *>(p))
            return;
    }
    Key = QChar();
    focusNextControl(w);
}

QStringList sortedByTitle(const QStringList &lines, const QString &sqlName)
{
    static const QString orderMarker = QStringLiteral("/* Clausula ORDER BY */");
    QStringList out = lines;
    int k = -1;
    for (int i = int(out.size()) - 1; i >= 0; --i) {
        if (out.at(i).contains(orderMarker)) {
            k = i;
            break;
        }
    }
    const bool found = k > 0;
    if (found)
        out = out.mid(0, k);
    else
        out << QStringLiteral("/* Clausula WHERE */");
    QString quoted = sqlName;
    quoted.replace(u'"', QStringLiteral("\"\""));
    out << orderMarker << QStringLiteral("ORDER BY \"%1\"").arg(quoted);
    return out;
}

void sortGridByTitle(DbGrid *grid, int column)
{
    if (!grid || !grid->dataSource() || !grid->dataSource()->dataSet())
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    Query *query = grid->dataSource()->dataSet();
    QString name;
    if (column >= 0 && column < grid->columnCount())
        name = grid->columns().at(column).fieldName;
    else if (const Field *f = grid->queryModel()->fieldAt(column))
        name = f->fieldName();
    if (name.isEmpty())
        return;
    // The result's own spelling of the column (PostgreSQL folds unquoted names to lower case).
    if (const Field *f = query->findField(name))
        name = f->originName();
    query->setSql(sortedByTitle(query->sqlText().split(u'\n'), name));
    query->open();
}
