#pragma once
// The information files of the book "СПРАВОЧНИК.СПРАВОЧНАЯ_ИНФОРМАЦИЯ": the file a row names is
// found (its "..\" standing for the program folder, else looked for in the program folder) and
// shown by the program's own viewers (workbooks, rich and plain texts) or handed to the desktop's
// viewer. A file that is a program (executable, a script, a desktop launcher) is never started:
// whoever may edit that book could otherwise make other users run programs.

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace RefInformationFile {

// The file of a row's stored name; empty when there is none.
QString Resolve(const QString& storedName, const QString& programFolder);

// Whether the file is a program: executable, a script by its extension or its "#!" start, a
// desktop launcher.
bool IsProgram(const QString& path);

// The viewer's type of the file: ".VTS", ".XLS", ".RTF", ".TXT" (dos set for "TXTDOS"), or another
// extension in capitals: the row's type when it has one, else the file's own extension.
QString ViewerType(const QString& rowType, const QString& path, bool* dos);

// The program's viewer of a type (installed by the printing subsystem): the window, or none.
using TViewer = std::function<QWidget*(QWidget* owner, const QString& path, const QString& type, bool dos,
                                       const QString& caption)>;
TViewer& Viewer();

// The desktop's viewer of a file (tests replace it).
std::function<bool(const QUrl&)>& DesktopOpener();

}  // namespace RefInformationFile
