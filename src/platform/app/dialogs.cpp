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
