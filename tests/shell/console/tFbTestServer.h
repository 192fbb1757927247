#pragma once
// A Firebird server of its own for a test: a temporary root with its own firebird.conf (a
// private port on 127.0.0.1) and security database holding the installation's account; started
// on Start, stopped with the object.

#include <QProcess>
#include <QTemporaryDir>

namespace tFbTestServer {

class TFbTestServer
{
public:
    TFbTestServer() = default;
    ~TFbTestServer();
    // False with the reason when the server could not be set up.
    bool Start(QString* error);
    void Stop();
    // The name of a database file in the server's folder as a client gives it.
    QString DatabaseName(const QString& fileName) const;
    int Port() const { return FPort; }

private:
    QTemporaryDir FDir;
    QProcess FServer;
    int FPort = 0;
    QProcessEnvironment Environment() const;
};

}  // namespace tFbTestServer
