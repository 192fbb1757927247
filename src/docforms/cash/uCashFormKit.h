#pragma once
// What the cash-desk forms build alike: labelled edits and reference frames bound to a column (a
// frame whose column the table lacks is disabled), the panel of the row page, the command table of
// a document with sums (the standard commands, "Пересчитать сумму", printing, the description,
// entries and the accounting certificate), the per-row VAT pass of "Пересчитать сумму", the side
// marks of the account frames and small value helpers.

#include "docforms/base/uDocFormCommands.h"

#include "platform/cds/uCdsTypes.h"

#include <QString>

#include <memory>

class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;
class TCustomDocumentForm;
class TDnDataSet;
class TAnalitFrame;
class TDocument;
class TRegisterKAG;
class TRefChoiceFrame;

namespace CashFormKit {

// The value as trimmed text; a flag ticked ("1").
QString Text(const cds::Value& v);
bool Flag(const cds::Value& v);
bool HasColumn(TDnDataSet* set, const QString& column);
// Edit, set (only a different value), post; nothing on a read-only set.
void WriteValue(TDnDataSet* set, const QString& key, const cds::Value& value);

QLineEdit* AddEdit(QWidget* parent, QFormLayout* layout, const char* name, const QString& caption);
// A reference frame on the column of the set (the book from the column, else the given one).
TRefChoiceFrame* AddRefFrame(QWidget* parent, QFormLayout* layout, const char* name, const QString& caption,
                             TDnDataSet* set, const QString& column, const QString& bookKey = QString());

// The command table of a cash-desk document: the standard table, "Пересчитать сумму" (per-row VAT,
// then the totals), then printing under the caption given, the description, the entries and the
// accounting certificate; extra commands go between the sums and printing.
QList<TDocFormCommand> DocumentCommands(TCustomDocumentForm* form, const QList<TDocFormCommand>& extra = {},
                                        const QString& printCaption = QString());
// Every row's VAT recalculated (fill-when-empty off), then the document's totals.
void RecalcRowsVatAndTotals(TCustomDocumentForm* form);
// The side marks of the header and row account frames: debit side "1"/"0", credit the other.
void SetSideMarks(TCustomDocumentForm* form, bool debitIsDebit, bool headerToo);
// The idle step of a cash form after the base's: the commands follow their base commands, and the
// row VAT edit (when given) is typed only while the operation does not count the VAT.
void FollowIdle(TCustomDocumentForm* form, TDocFormCommands* commands, QLineEdit* rowVat);
// The document's legal entity keeps the simplified-tax records (ISRNOUSN_ "1").
bool SimplifiedTaxEntity(TCustomDocumentForm* form);
// A new row of such a legal entity starts as "Принимаемые" ("ПН"), where the rows have VIDUCH_.
void TakeSimplifiedTaxKind(TCustomDocumentForm* form);
// Leaving the row sum or VAT edit recomputes the row's VAT.
void RecalcRowVatOnLeaving(TCustomDocumentForm* form, const QList<QLineEdit*>& edits, bool fillWhenEmpty);

// The sums a document takes from its basis document: each only while its own is zero, adjusted by
// the two VAT-included marks and converted by the two rates (a zero rate is skipped), to hundredths.
struct TBasisSums
{
    double Sum = 0, Count = 0, Vat = 0;
};
TBasisSums BasisSums(const TBasisSums& own, bool ownVatIncluded, double ownRate, const TBasisSums& basis,
                     bool basisVatIncluded, double basisRate);
// The journal record's sum, quantity and VAT taken from the basis document's journal record by
// BasisSums (edit, set, post).
void TakeBasisJournalSums(TDnDataSet* journal, TDocument* basis);
// The refusal of a basis of another counterparty.
QString CounterpartyMismatchText();

// One record of a book by its id (none when the book or the element is missing), and one value of
// it (an empty value then).
std::unique_ptr<TDnDataSet> BookElement(const QString& tableKey, int id);
cds::Value BookValue(const QString& tableKey, int id, const QString& key);

// A button of the bottom panel at the place given, and a command of the form's own (menu group 4,
// not on the tool bar).
QPushButton* AddBottomButton(TCustomDocumentForm* form, const char* name, const QString& caption, int at);
TDocFormCommand OwnCommand(const char* name, const QString& caption, std::function<void()> handler);

// The window of the name (an MDI child of the main window, else a top-level window), and a window
// brought to the front.
QWidget* WindowNamed(const QString& name);
void BringForward(QWidget* window);

// What the settlements register and the reconciliation act of a cash or bank document are opened
// for: the direction of the money, the counterparty, the counterparty's account, the amount and the
// credit frame whose budget code and contract narrow the choice.
struct TSettlementsQuery
{
    bool Outgoing = false;
    int Party = 0;
    int Account = 0;
    double Amount = 0;
    TAnalitFrame* CreditFrame = nullptr;
    // The register's settings name and filter type when the caller's differ from a cash
    // document's (empty: "REGISTER_KAG_SELECTION_RASHOD"/"_PRIHOD" and "2"/"1" by direction).
    QString SaveFormName;
    QString FltrType;
};
// "Расчеты": the register of settlements in choice mode for the form (the form's window name with
// "_REGISTER_KAG"; an open one comes to the front); the link keeps it for the records it sends back.
void OpenSettlementsRegister(TCustomDocumentForm* form, TRegisterLink<TRegisterKAG>& link, const TSettlementsQuery& query);
// "Акт сверки": the reconciliation act from 1 January of the document's year to today.
void OpenReconciliationAct(TCustomDocumentForm* form, const TSettlementsQuery& query);

}  // namespace CashFormKit
