#pragma once
// The program's application object. Every exception that leaves an event handler reaches one
// place, HandleException (also called by the top of main): it writes the error log entry and
// shows the message; the silent abort (EAbort) is swallowed without a word.

#include <QApplication>

#include <exception>

class TDnApplication : public QApplication
{
    Q_OBJECT
public:
    TDnApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Logs and shows an unhandled exception; returns false for a silent abort.
    static bool HandleException(std::exception_ptr error);
};
