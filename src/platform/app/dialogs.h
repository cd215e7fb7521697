#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <memory>

// Every message box of the module goes through here, so tests can answer them.
class Dialogs
{
public:
    enum class Kind { Error, Warning, Information, Confirmation };

    struct Shown
    {
        Kind kind;
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    // Answers the boxes instead of the user.
    class Responder
    {
    public:
        virtual ~Responder() = default;
        virtual QMessageBox::StandardButton answer(const Shown &box) = 0;
    };

    // Shows a box and returns the button pressed.
    static QMessageBox::StandardButton show(Kind kind, const QString &caption, const QString &text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton =
                                                QMessageBox::NoButton);
    static void error(const QString &text) { show(Kind::Error, caption(Kind::Error), text); }
    static void warning(const QString &text) { show(Kind::Warning, caption(Kind::Warning), text); }
    static void information(const QString &text)
    {
        show(Kind::Information, caption(Kind::Information), text);
    }
    static QMessageBox::StandardButton confirm(const QString &text,
                                               QMessageBox::StandardButtons buttons =
                                                   QMessageBox::Yes | QMessageBox::No);
    static QString caption(Kind kind);

    // Installs a responder (nullptr returns to real boxes); returns the previous one.
    static std::unique_ptr<Responder> setResponder(std::unique_ptr<Responder> responder);
};
