#pragma once
// The error every database helper throws. Its message carries the driver's own text;
// what() gives it as UTF-8 so the application-wide handler can show it.

#include <QString>
#include <stdexcept>

class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
