#pragma once
// What the Treasury document forms share: drop-down lists that store the chosen item's text, the
// refusal of a typed number outside its range (the old value kept), the element of the budget
// obligations book found or made and brought in line with its document (both under the user's
// write right on the book), the basis document opened for a fill, the copy of named columns, the
// command table of a request without rows.

#include "docforms/base/uDocFormCommands.h"

#include "platform/cds/uCdsTypes.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;
class TCustomDocumentForm;
class TDnDataSet;
class TDocChoiceFrame;
class TDocument;

namespace TreasuryFormKit {

// A drop-down list of fixed items that stores the chosen item's text in a column.
QComboBox* AddTextCombo(QWidget* parent, QFormLayout* layout, const char* name, const QString& caption, const QStringList& items);
void BindTextCombo(QComboBox* combo, TDnDataSet* set, const QString& key, bool* modified);
void ShowTextCombo(QComboBox* combo, TDnDataSet* set, const QString& key);

// A number typed into the edit that `allowed` refuses is not written: the message, and the edit
// shows the column's value again. Connect before the edit is bound.
void RefuseOutOfRange(TCustomDocumentForm* form, QLineEdit* edit, std::function<bool(double)> allowed, const QString& message);
// A number typed beyond the range of the decimal column the edit is bound to is not written: the
// message, and the edit shows the column's value again. Connect before the edit is bound; columns
// of other types are left to the edit.
void GuardColumnRange(TCustomDocumentForm* form, QLineEdit* edit, TDnDataSet* set, const QString& key);

// The element of the budget obligations book an obligation names.
struct TObligationElement
{
    int Owner = 0;
    QString Code;
    QDate Date;
    QString Comment;
    int Counterparty = 0, Contract = 0;
};
// The element of the owner with the code and date (looked up as stored, then trimmed); made when
// there is none and the user may change the book. Its id, 0 when none was found or made.
int FindOrMakeObligation(const TObligationElement& element);

// What the element of an obligation must agree with after its document was written.
struct TObligationState
{
    QString Code;  // empty: the element keeps its code
    QDate Date;
    int Kbk = 0, Kosgu = 0, Owner = 0, Document = 0, Counterparty = 0, Contract = 0;
    double Sum = 0;
};
// The element changed where it differs from the state (when the user may change the book); true
// when it was written.
bool BringObligationInLine(int elementId, const TObligationState& state);
// The credit budget code and КОСГУ of the first row (lowest number); 0 without rows.
void FirstRowCodes(TDnDataSet* rows, int& kbk, int& kosgu);

// Every row of the set deleted in memory (the write deletes them in the database).
void DeleteAllRows(TDnDataSet* rows);
// The document of the id with its rows data set; none when it cannot be opened or has none.
std::unique_ptr<TDocument> OpenBasis(int documentId);
// The basis the journal names ("_IDDOCOSN_") once the user agrees to fill the document from it
// ("Ввести информацию по документу?"; declining shows it in the frame); 0 without one or an answer.
int BasisToFillFrom(TCustomDocumentForm* form, TDocChoiceFrame* frame);
// A basis that does not fit the document: the message ("Режим ввода на основании"), the journal's
// basis cleared and the frame emptied.
void RefuseBasis(TDnDataSet* journal, TDocChoiceFrame* frame, const QString& message);
// The columns of the source's current record that the target has, into the target's current
// record (edit, set, post).
void CopyColumns(TDnDataSet* target, TDnDataSet* source, std::initializer_list<const char*> keys);

// The commands of a request without rows: "Записать", "Провести", "Закрыть", "Обновить", "Печать
// документа", "Описание".
QList<TDocFormCommand> RequestCommands(TCustomDocumentForm* form);

}  // namespace TreasuryFormKit
