#pragma once

#include <QString>
#include <stdexcept>

// A failure with the text the user is shown.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The silent stop: a check has already told the user why; the action ends without any
// further message and the data stays as it was.
struct Abort
{
};

// The user's text of any exception: our own errors keep their text, others their what().
QString errorMessage(const std::exception &e);
