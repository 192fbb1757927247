#pragma once
// What the bank document forms share: the purpose text kept in the header's three parts, the
// settlement account of the chosen counterparty and the radio groups bound to a one-character column.

#include <QList>
#include <QPair>
#include <QString>

class QButtonGroup;
class QEvent;
class QObject;
class TCustomDocumentForm;
class QGroupBox;
class QPlainTextEdit;
class QWidget;
class TDnDataSet;
class TRefChoiceFrame;

namespace BankFormKit {

// The memo text of the header's NAZNPL01_..NAZNPL03_ (line breaks as the memo shows them).
QString LoadPurpose(TDnDataSet* header);
// The memo text into the three parts when it differs from what they hold (edit, set, post); true
// when written.
bool StorePurpose(TDnDataSet* header, const QString& memoText);
// The memo's text at most 750 characters long and 6 lines high; the second is true when a line had
// to go.
QPair<bool, bool> LimitMemo(QPlainTextEdit* memo);

// Leaving the counterparty: an account of that counterparty stays; any other (or none) gives way to
// the counterparty's default account. True when the account changed.
bool KeepPartyAccount(TDnDataSet* header, const QString& partyKey, const QString& accountKey, TRefChoiceFrame* accountFrame);

// The focus in the party frames of a bank form: entering the party's accounts or the own accounts
// narrows them to the party's or the legal entity's; leaving the party keeps or replaces its account
// (KeepPartyAccount on the header's IDKAG_ and IDKAGLS_). True when the account changed.
bool FollowPartyFrames(TCustomDocumentForm* form, QEvent* e, QObject* watched, TRefChoiceFrame* party,
                       TRefChoiceFrame* partyAccount, TRefChoiceFrame* ownAccount);

// A radio group of items stored as the given values in a column of the set.
QGroupBox* AddRadioGroup(QWidget* parent, const char* name, const QString& caption, int columns,
                         const QList<QPair<QString, QString>>& items, QButtonGroup** buttons);
void BindRadioGroup(QButtonGroup* buttons, const QList<QPair<QString, QString>>& items, TDnDataSet* set,
                    const QString& key, bool* modified);
void ShowRadioGroup(QButtonGroup* buttons, const QList<QPair<QString, QString>>& items, TDnDataSet* set, const QString& key);

}  // namespace BankFormKit
