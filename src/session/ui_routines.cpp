#include "session/ui_routines.h"

#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridview.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

bool RegistroAlterado(Query *query)
{
    if (!query || !query->isActive() || query->currentRow() < 0)
        return false;
    for (Field *f : query->fields()) {
        if (f->isBlob()) {
            if (query->isBlobModified(f))
                return true;
            continue;
        }
        if (query->state() == DataSetState::Edit) {
            if (f->textOf(f->value()) != f->textOf(f->oldValue()))
                return true;
        } else if (query->state() == DataSetState::Insert) {
            if (!f->isNull())
                return true;
        }
    }
    return false;
}

namespace {

// Widgets whose inner children are their own parts, not controls of the window.
bool isLeafControl(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const GridView *>(w);
}

// A plain radio group: a group box whose controls are radio buttons (a group box holding
// anything else is a panel).
bool isRadioGroup(const QWidget *w)
{
    if (!qobject_cast<const QGroupBox *>(w))
        return false;
    const QList<QWidget *> items = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return !items.isEmpty() && std::all_of(items.begin(), items.end(), [](const QWidget *item) {
        return qobject_cast<const QRadioButton *>(item) != nullptr;
    });
}

} // namespace

void HabilitaControles(QWidget *container, bool enable)
{
    if (!container)
        return;
    const QList<QWidget *> children =
        container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        if (w->isWindow())
            continue;
        if (!isLeafControl(w) && !w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
            HabilitaControles(w, enable);

        auto *line = qobject_cast<QLineEdit *>(w);
        if (qobject_cast<DbDateEdit *>(w)) {
            w->setEnabled(enable); // a date edit, though typed like a masked line
        } else if (line && (qobject_cast<DbEdit *>(w) || line->inputMask().isEmpty())) {
            line->setReadOnly(!enable);
        } else if (line || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)) {
            w->setEnabled(enable);
        } else if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w) ||
                   qobject_cast<DbRadioGroup *>(w) || isRadioGroup(w) ||
                   qobject_cast<QCheckBox *>(w) ||
                   qobject_cast<QDateTimeEdit *>(w) || qobject_cast<DbLookupComboBox *>(w) ||
                   qobject_cast<GridView *>(w)) {
            w->setEnabled(enable);
        }
    }
}

void OrdenaBotoesToolBar(QWidget *toolBar)
{
    if (!toolBar)
        return;
    QList<QWidget *> controls;
    for (QWidget *w : toolBar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow())
            controls << w;
    const int n = int(controls.size());
    // A toolbar that places its controls again on every move (ToolBar) would settle a tie
    // between a moved control and one not moved yet by creation order: the tagged controls
    // first go past the end, in tag order, so that no tie is left.
    for (int tag = 0; tag < n; ++tag) {
        for (QWidget *w : std::as_const(controls)) {
            if (w->property("tag").toInt() != tag)
                continue;
            if (w->isVisibleTo(toolBar))
                w->move(1000000 + tag, w->y());
            break;
        }
    }
    int x = 0;
    for (int tag = 0; tag < n; ++tag) {
        for (QWidget *w : std::as_const(controls)) {
            if (w->property("tag").toInt() != tag)
                continue;
            if (w->isVisibleTo(toolBar)) {
                w->move(x, w->y());
                x += w->width();
            }
            break;
        }
    }
}
