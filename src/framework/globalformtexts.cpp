#include "framework/globalformtexts.h"

#include "framework/speedbutton.h"
#include "session/datamodule.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace {

// A component of `window` by name; windows it owns (dialogs, editors) keep their own names.
QObject *component(QObject *parent, const QString &name)
{
    const QObjectList &children = parent->children();
    for (QObject *child : children) {
        if (child->isWidgetType() && static_cast<QWidget *>(child)->isWindow() &&
            !qobject_cast<QMenu *>(child))
            continue;
        if (child->objectName() == name)
            return child;
        if (QObject *found = component(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

FormTexts::FormTexts(QWidget *window, const QString &objectName, const QList<Entry> &entries)
    : QObject(window), m_window(window), m_entries(entries)
{
    setObjectName(objectName);
    int language = 1;
    if (DataModule_Library && DataModule_Library->siLangDispatcher_Main) {
        language = DataModule_Library->siLangDispatcher_Main->activeLanguage();
        connect(DataModule_Library->siLangDispatcher_Main, &LanguageDispatcher::languageChanged,
                this, &FormTexts::apply);
    }
    apply(language);
}

void FormTexts::add(const QList<Entry> &entries)
{
    m_entries << entries;
    apply(m_language);
}

QString FormTexts::pick(const Entry &e) const
{
    switch (m_language) {
    case 2:
        return e.es;
    case 3:
        return e.en;
    default:
        return e.pt;
    }
}

void FormTexts::apply(int language)
{
    m_language = language;
    if (!m_window)
        return;
    for (const Entry &e : std::as_const(m_entries)) {
        if (e.kind == Message)
            continue;
        const QString value = pick(e);
        QObject *o =
            e.name == m_window->objectName() ? m_window.data() : component(m_window, e.name);
        if (!o)
            continue;
        if (auto *a = qobject_cast<QAction *>(o)) {
            e.kind == Caption ? a->setText(value) : a->setToolTip(value);
        } else if (auto *b = qobject_cast<SpeedButton *>(o)) {
            e.kind == Caption ? b->setCaption(value) : b->setHint(value);
        } else if (auto *w = qobject_cast<QWidget *>(o)) {
            if (e.kind == Hint)
                w->setToolTip(value);
            else if (w->isWindow())
                w->setWindowTitle(value);
            else if (auto *ab = qobject_cast<QAbstractButton *>(w))
                ab->setText(value);
            else if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(value);
        }
    }
}

QString FormTexts::text(const QString &key) const
{
    for (const Entry &e : m_entries) {
        if (e.kind == Message && e.name == key)
            return pick(e);
    }
    return key;
}
