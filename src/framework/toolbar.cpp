#include "framework/toolbar.h"

#include "framework/speedbutton.h"

#include <QAction>
#include <QChildEvent>
#include <QEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>

ToolBar::ToolBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setFixedHeight(28);
}

SpeedButton *ToolBar::addButton(const QString &name, const QString &caption, const QString &hint,
                                const QIcon &icon)
{
    auto *b = new SpeedButton(this);
    b->setObjectName(name);
    b->setCaption(caption);
    b->setHint(hint);
    if (!icon.isNull())
        b->setIcon(icon);
    append(b);
    return b;
}

QWidget *ToolBar::addSpacer(const QString &name, int w)
{
    auto *s = new QWidget(this);
    s->setObjectName(name);
    s->setFixedSize(w, 26);
    append(s);
    return s;
}

QFrame *ToolBar::addDivider(const QString &name)
{
    auto *d = new QFrame(this);
    d->setObjectName(name);
    d->setFrameShape(QFrame::VLine);
    d->setFrameShadow(QFrame::Sunken);
    d->setFixedSize(8, 26);
    append(d);
    return d;
}

void ToolBar::append(QWidget *control)
{
    control->move(width() + 10000, 1); // after everything placed so far
    control->show();
    arrange();
}

void ToolBar::arrange()
{
    if (m_arranging)
        return;
    m_arranging = true;
    QList<QWidget *> shown;
    const QObjectList &kids = children();
    for (QObject *o : kids) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && !w->isHidden())
            shown << w;
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    int x = 0;
    for (QWidget *w : std::as_const(shown)) {
        w->adjustSize();
        w->move(x, (height() - w->height()) / 2);
        x += w->width();
    }
    m_arranging = false;
}

bool ToolBar::event(QEvent *e)
{
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show)
        arrange();
    return QWidget::event(e);
}

void ToolBar::childEvent(QChildEvent *e)
{
    if (e->added() && e->child()->isWidgetType())
        e->child()->installEventFilter(this);
    QWidget::childEvent(e);
}

bool ToolBar::eventFilter(QObject *watched, QEvent *e)
{
    // A control shown, hidden or moved by code: place everything again, in left-edge order.
    if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent ||
        (e->type() == QEvent::Move && !m_arranging))
        arrange();
    return QWidget::eventFilter(watched, e);
}

ToolBarBand buildToolBarBand(QWidget *parent)
{
    ToolBarBand band;
    band.Panel_ToolBar = new QWidget(parent);
    band.Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    band.Panel_ToolBar->setFixedHeight(37);
    band.Panel_ToolBar->setAutoFillBackground(true);
    QPalette pal = band.Panel_ToolBar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    band.Panel_ToolBar->setPalette(pal);
    auto *v = new QVBoxLayout(band.Panel_ToolBar);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    band.Panel_TopToolBar = new QWidget(band.Panel_ToolBar);
    band.Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    band.Panel_TopToolBar->setFixedHeight(5);
    band.ToolBar1 = new ToolBar(band.Panel_ToolBar);
    band.Bevel_Panel = new QFrame(band.Panel_ToolBar);
    band.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    band.Bevel_Panel->setFrameShape(QFrame::HLine);
    band.Bevel_Panel->setFrameShadow(QFrame::Sunken);
    v->addWidget(band.Panel_TopToolBar);
    v->addWidget(band.ToolBar1);
    v->addStretch(1);
    v->addWidget(band.Bevel_Panel);
    return band;
}

QAction *addMenuItem(QMenu *menu, const char *name, const QString &caption,
                     const QList<QKeySequence> &shortcuts)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcuts(shortcuts);
    return a;
}

QAction *addMenuSeparator(QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
