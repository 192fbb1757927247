#pragma once
// What the goods document form fills its rows from besides typing: the rows of a text file
// ("Импорт данных", with the group " Файл импорта " of the page "Информация" that keeps the
// file's path) and the cards of the materials register with a balance ("Заполнить" of a disposal
// of materials). The form installs these in its commands and pages.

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

// "Заполнить" of a disposal of materials: written first when it may be, asked, then one row per
// card of the warehouse and person whose account is the operation's and that has a balance at the
// document's date, each row written at once; the fill stops at the first row it cannot write.
void SelectAll(TD1301DocForm* form);
// "Заполнить" is open to a writable disposal of materials.
bool SelectAllAllowed(TD1301DocForm* form);
// The account is one of the operation's stock accounts (the list of codes, else the one account),
// or lies in the group of one.
bool IsOperationAccount(TD1301DocForm* form, int accountId);

// The basis-document frame "Док.основание:" of the header (the journal record's IDDOCOSN_),
// offering the kind's basis; a document chosen there is offered for input (BasisChosen).
void BuildBasisFrame(TD1301DocForm* form);
// Input on the basis of the document chosen: asked; a basis of another counterparty is refused
// and its link removed; a basis whose accounts the form's frames refuse changes nothing; the
// rows are cleared when the user agrees (Cancel changes nothing); then the basis's journal sums,
// header and rows are copied. The rows cleared leave the database with the document's write.
void BasisChosen(TD1301DocForm* form);

// "Акт сверки": the reconciliation act with the counterparty from 1 January of the document's
// year to today, in its own window; a document line sent back from it ("В документ") carries its
// payment into the header (ApplyReconciliationPayment). The button joins the bottom panel.
void BuildReconciliationButton(TD1301DocForm* form);
void OpenReconciliationAct(TD1301DocForm* form);
// The payment named by a line of the act: "ПП: " and what stands between the first "[" and "]"
// for a bank statement ("Б.выписка"), else the text before the first "(" (empty without one).
QString PaymentText(const QString& description);
// A payment of the act into the header: the payment date, and for disposals the payment text;
// nothing when the text is empty or the rows are read-only. True when the header changed.
bool ApplyReconciliationPayment(TD1301DocForm* form, const QString& description, const QDate& date);

// "Подбор" (F8, button "Подбор"): the stock register of the kind in its own window in choice mode,
// restricted to the document's legal entity, warehouse, person, item group, item and price kind; a
// second press brings the window forward with fresh parameters. The card chosen there fills the
// current row (CardChosen); Esc changes nothing. Form and window close in either order.
void BuildSelection(TD1301DocForm* form);
void Selection(TD1301DocForm* form);
// The answer of the register window: the card's id, -1 when the user left with Esc.
void CardChosen(TD1301DocForm* form, int cardId);
// "Подбор" is open to a writable disposal with a current row.
bool SelectionAllowed(TD1301DocForm* form);

}  // namespace GoodsFills
