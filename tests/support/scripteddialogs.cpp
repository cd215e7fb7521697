#include "scripteddialogs.h"

QMessageBox::StandardButton ScriptedDialogs::answer(const Dialogs::Shown &box)
{
    m_shown.append(box);
    if (!m_script.isEmpty())
        return m_script.takeFirst();
    if (box.buttons == QMessageBox::Ok || box.buttons == QMessageBox::NoButton)
        return QMessageBox::Ok; // a plain notice needs no script
    ++m_unexpected;
    for (auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        if (box.buttons.testFlag(b))
            return b;
    }
    return QMessageBox::NoButton;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList t;
    for (const Dialogs::Shown &s : m_shown)
        t << s.text;
    return t;
}

void ScriptedDialogs::clear()
{
    m_script.clear();
    m_shown.clear();
    m_unexpected = 0;
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto d = std::make_unique<ScriptedDialogs>();
    m_dialogs = d.get();
    m_previous = Dialogs::setResponder(std::move(d));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    Dialogs::setResponder(std::move(m_previous));
}
