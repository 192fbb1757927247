#pragma once
// Printing from the reference-book window and the list windows. A book prints through its print
// template of kind "REF" (sections "Заголовок", "Шапка" and one "Секция" per row, walked as a tree);
// the grid of a list window prints its shown columns and rows. Either way the workbook opens in
// the spreadsheet editor under the window's caption.

class DnF1Book;
class QString;
class QWidget;
class TCustomMDIGridForm;
class TReferenceForm;

namespace ReferencePrint {

// Installs the two printing commands (once at the start of the program).
void Register();

// The book of the window through its template; the editor window, or none (no template chosen).
QWidget* PrintBook(TReferenceForm* form);

// An information file in the program's viewer of its type (".VTS"/".XLS" the spreadsheet editor,
// ".RTF"/".TXT" the text editor, dos for MS-DOS text); other types open nothing.
QWidget* ShowInformationFile(QWidget* owner, const QString& path, const QString& type, bool dos, const QString& caption);

// The grid of a list window: the caption, the column titles, then the rows' shown texts.
DnF1Book* BuildGridBook(TCustomMDIGridForm* form);
QWidget* PrintGrid(TCustomMDIGridForm* form);

}  // namespace ReferencePrint
