#pragma once

#include <QString>

class QWidget;

// A one-line question: shows `caption` and `prompt` with `value` as the initial text. True with
// the typed text in `value` when the user confirms; false (value unchanged) when they cancel.
// The dialog's objectName is "InputQuery", so tests find and answer it.
bool InputQuery(const QString &caption, const QString &prompt, QString &value,
                QWidget *parent = nullptr);
