#pragma once
// The copy of a dBASE data folder as a ZIP archive: the tables, their memo and index files and
// the identifier counters of the folder (no sub-folders), written while every table's writer
// lock is held, so that no workstation saves while the tables are read. The archive is read
// back before it counts: every entry tested and every table's header checked against the
// number of its records.

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace DbfArchive {

// Progress: the file being added, and the share written of the whole (0..1000).
using TProgress = std::function<void(const QString& file, int permille)>;

// Files of the folder that a copy holds: "*.dbf", "*.mdx", "*.id" and the memo files "*.dbt".
QStringList FilesOf(const QString& folder);

// Writes the archive (an existing file of that name is replaced). Throws EDnError with the
// reason; a file left half-written is removed. Returns the record counts of the tables, by
// upper-case file name, as they were when the copy was taken.
std::map<QString, qint64> Write(const QString& folder, const QString& zipPath, const TProgress& progress = {});

// Reads the archive back: every entry whole (its checksum), every table's header sound and its
// records all there; with expected counts also the same tables and record counts. An empty
// text when it is sound, otherwise what is wrong.
QString Verify(const QString& zipPath, const std::map<QString, qint64>* expected = nullptr);

// Unpacks the archive into the folder (created when missing). Only plain file names are
// unpacked; throws EDnError when an entry names anything else or cannot be written.
void Extract(const QString& zipPath, const QString& folder);

// The names of the archive's entries (upper case); empty when it cannot be read.
QStringList Entries(const QString& zipPath);

}  // namespace DbfArchive
