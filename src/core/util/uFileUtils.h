#pragma once
// Files: creating and appending the program's text files (windows-1251, CR LF), comparing files,
// their versions, sizes and times, listing folders.

#include <QDateTime>
#include <QString>
#include <QStringList>

// Asks "Заменить существующий файл?" when the file exists (No keeps it and gives false), then
// creates or empties it; a failure shows "Ошибка при работе с диском!" and gives false.
bool ConfirmAndCreateFile(const QString& fileName);

// Appends the text and CR LF (AppendLineToFile) or the text alone (AppendTextToFile) in
// windows-1251, creating the file when missing. A failure raises EDnError.
void AppendLineToFile(const QString& fileName, const QString& text);
void AppendTextToFile(const QString& fileName, const QString& text);

// The four-part version of a program file ("0.1.0.0"), with " (dd.MM.yyyy)" of the file's date
// when asked; an empty name means the running program. A file without a version gives "1.0.0.0".
//
// Linux programs carry no version resource: every program built with the core library embeds a
// version record (a marker text followed by the build's version) that this routine finds in the
// file; the running program's own version is the build's version itself.
QString GetFileVersionText(bool withDate, const QString& fileName = QString());
// The version as the build defines it, in four parts.
QString ProgramVersionText();

// Equal sizes and equal bytes. A file that cannot be opened raises EDnError.
bool FilesAreEqual(const QString& fileName, const QString& otherFileName);
// The size of the first file (by name) that matches a name with wildcards (* and ?); -1 for none.
qint64 GetFileSizeByName(const QString& fileName);
// The last-write time in local time to the two seconds of the old file-date format; a file that
// cannot be read raises EDnError.
QDateTime GetFileDateTime(const QString& fileName);
// The last-write time as the file system keeps it (UTC); a null QDateTime when the file does not
// exist or cannot be read.
QDateTime GetFileWriteTimeUtc(const QString& fileName);
// Adds to the list every entry of the folder that matches the mask with its full path, and
// searches matching subfolders in turn (a file path is added itself). Symbolic links to folders
// are listed but not entered, so a link loop cannot recurse forever.
void ListFilesRecursive(QStringList& list, const QString& path, const QString& mask);
// Appends the path separator "/" to a path that is not empty and does not end with it.
QString AddTrailingBackslash(const QString& path);

// Whether a file name matches a wildcard mask, case-insensitively; "*.*" matches every name.
bool MatchesFileMask(const QString& name, const QString& mask);

// Reads a text file of the program's code page as lines (CR LF or LF, a final end-of-file mark
// dropped). A file that is missing, cannot be read, or is not windows-1251 text (valid UTF-8 with
// Cyrillic letters, or binary data) gives false with a message naming it in error; nothing is read.
bool ReadWin1251Lines(const QString& fileName, QStringList& lines, QString& error);
