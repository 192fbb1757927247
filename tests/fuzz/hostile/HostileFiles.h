#pragma once
// Whole-file reads and writes of the crafted inputs.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace hostile {

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// False when the file cannot be written whole.
inline bool PutFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace hostile
