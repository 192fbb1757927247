#pragma once
// What the goods document form fills its rows from besides typing: the rows of a text file
// ("Импорт данных", with the group " Файл импорта " of the page "Информация" that keeps the
// file's path). The form installs these in its commands and pages.

class TD1301DocForm;

namespace GoodsFills {

// The group " Файл импорта " on the page "Информация": the header's path (shown, not typed) and
// the button that picks the file; shown for a sale of goods only.
void BuildImportGroup(TD1301DocForm* form);
// The button of the group: the file picker "Файл для импорта" starting at the path kept (or the
// program's folder); a confirmed choice is kept in the header.
void PickImportFile(TD1301DocForm* form);
// "Импорт данных": asked, the file checked before anything changes, the number of its records
// confirmed, then the rows replaced by the file's lines; the closing message counts the lines
// imported and those that were not.
void ImportGrid(TD1301DocForm* form);
// "Импорт данных" is open to a writable sale of goods.
bool ImportAllowed(TD1301DocForm* form);

}  // namespace GoodsFills
