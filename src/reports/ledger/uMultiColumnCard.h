#pragma once
// What the parameter forms of the multi-column cards (forms 0504054 and 0512026) share: the row
// "Детализация:" of a line per entry or per date bound to DETAIL_ of the parameter record (a record
// without it starts by entry), and the card's two captions: the account ("level 1/working number.level
// 2", the levels' texts when they filter the card) and the filter values of levels 3 to 5.

#include <QPointer>
#include <QString>

class QComboBox;
class QFrame;
class TAccount;
class TAnalitFilter;
class TAnalitFrame;
class TCustomReportForm;
class TDnDataSet;
class TDNReportCustom;

extern const QString kCardByEntry;   // "Проводка"
extern const QString kCardByDate;    // "Дата"

// The row with its combo ("ctDBComboBoxDetail"), the settings stored by `store` when it changes.
QFrame* NewCardDetailRow(TCustomReportForm& form, QComboBox*& combo);
// The combo shown from the record; a record without a mode of these two gets "Проводка".
void LoadCardDetail(TDnDataSet* record, QComboBox* combo);
void StoreCardDetail(TDnDataSet* record, QComboBox* combo);
bool CardDetailChosen(QComboBox* combo);

void BuildCardCaptions(TAccount& account, int accountId, TAnalitFrame& frame, const TAnalitFilter& filter, QString& accountText,
                       QString& filterText);

// The totals of the card's account over the record's period, legal entity and sector (no source of
// finance) with the entries kept; false when the run was broken.
bool CalculateCardTotals(TCustomReportForm& form, int account);

// The report's column lists lent to it for a build, taken back when the run ends however it ends.
struct TLentCardLists
{
    QPointer<TDNReportCustom> Report;
    ~TLentCardLists();
};
