#pragma once
// The two kinds of failure of the whole program.
//
// EDnError carries a Russian message that reaches the user through the program's general error
// handling (the application's notify override and the top of main show it in a message box and
// write the error log). EAbort is the "silent abort": it unwinds the current operation and the
// general error handling swallows it without any message. EAbort deliberately does not derive
// from EDnError, so a handler of EDnError never eats a silent abort by mistake.

#include <QString>
#include <QByteArray>
#include <exception>

class EDnError : public std::exception
{
public:
    explicit EDnError(QString message);
    ~EDnError() override;

    // The text shown to the user.
    const QString& Message() const noexcept { return FMessage; }
    // The same text in UTF-8, for std::exception users and logs.
    const char* what() const noexcept override;

private:
    QString FMessage;
    QByteArray FUtf8;
};

class EAbort : public std::exception
{
public:
    EAbort() = default;
    const char* what() const noexcept override;
};

// Throws the silent abort.
[[noreturn]] void Abort();
