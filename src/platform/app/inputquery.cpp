#include "platform/app/inputquery.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>

bool InputQuery(const QString &caption, const QString &prompt, QString &value, QWidget *parent)
{
    QInputDialog dialog(parent ? parent : QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("InputQuery"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    // The buttons in the module's language (the caption and prompt are the caller's).
    dialog.setOkButtonText(QCoreApplication::translate("InputQuery", "OK"));
    dialog.setCancelButtonText(QCoreApplication::translate("InputQuery", "Cancelar"));
    dialog.resize(qMax(dialog.width(), 360), dialog.height());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}
