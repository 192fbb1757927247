#pragma once
// OLE2 compound documents (the container of Excel 5/95/97 workbooks): reading one named
// stream and writing a document of named streams.

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <utility>
#include <vector>

namespace uCompoundFile {

// A compound document that cannot be read: the text is the user's message.
class ECompoundFileError : public std::runtime_error {
public:
    explicit ECompoundFileError(const QString& text)
        : std::runtime_error(text.toStdString()), Text(text) {}
    QString Text;
};

// True when the data start with the compound document signature.
bool IsCompoundFile(const QByteArray& data);

// The streams of a document: names of the top-level streams and their contents.
class TCompoundReader {
public:
    explicit TCompoundReader(const QByteArray& data);   // throws ECompoundFileError
    QStringList StreamNames() const;
    bool HasStream(const QString& name) const;           // case ignored
    QByteArray ReadStream(const QString& name) const;    // throws when absent or damaged

private:
    struct Entry {
        QString Name;
        int Type = 0;
        quint32 Start = 0;
        quint64 Size = 0;
    };
    QByteArray ReadChain(quint32 start, quint64 size, bool mini) const;
    QByteArray Sector(quint32 index) const;
    QByteArray Data;
    int SectorShift = 9;
    int MiniShift = 6;
    quint32 MiniCutoff = 4096;
    std::vector<quint32> Fat;
    std::vector<quint32> MiniFat;
    std::vector<Entry> Entries;
    QByteArray MiniStream;
};

// Writes a document holding the given streams at the top level.
QByteArray WriteCompoundFile(const std::vector<std::pair<QString, QByteArray>>& streams);

} // namespace uCompoundFile
