#include "platform/app/dialogs.h"

#include <QApplication>

namespace {
std::unique_ptr<Dialogs::Responder> &responder()
{
    static std::unique_ptr<Dialogs::Responder> r;
    return r;
}
} // namespace

QString Dialogs::caption(Kind kind)
{
    switch (kind) {
    case Kind::Error:
        return QStringLiteral("Erro");
    case Kind::Warning:
        return QStringLiteral("Atenção");
    case Kind::Information:
        return QStringLiteral("Informação");
    case Kind::Confirmation:
        return QStringLiteral("Confirmação");
    }
    return {};
}

QMessageBox::StandardButton Dialogs::show(Kind kind, const QString &caption, const QString &text,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton)
{
    if (responder())
        return responder()->answer(Shown{kind, caption, text, buttons});
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case Kind::Error:
        icon = QMessageBox::Critical;
        break;
    case Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Kind::Information:
        icon = QMessageBox::Information;
        break;
    case Kind::Confirmation:
        icon = QMessageBox::Question;
        break;
    }
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

QMessageBox::StandardButton Dialogs::confirm(const QString &text,
                                             QMessageBox::StandardButtons buttons)
{
    return show(Kind::Confirmation, caption(Kind::Confirmation), text, buttons);
}

std::unique_ptr<Dialogs::Responder> Dialogs::setResponder(std::unique_ptr<Responder> r)
{
    std::swap(responder(), r);
    return r;
}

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
