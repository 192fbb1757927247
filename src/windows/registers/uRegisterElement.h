#pragma once
// TRegisterElement: one card of the materials or goods register, for its window. Begin and end
// balances and a few attributes are corrected by hand; each write is logged in the user-action
// protocol with the old and new values, and the register list that opened the card shows the new
// values without re-reading.

#include "core/data/uDnCustomAggregate.h"

#include <QPointer>
#include <functional>

class TDnDataSet;
class TJournalProtocol;
class TRegister;

// Runs the step with the session's writing protocol, else with a protocol of its own.
void WithSessionProtocol(const std::function<void(TJournalProtocol*)>& step);

// Sets up a card aggregate over one row (ID_ = cardId) of the register table and reads it; false
// when the table cannot be read.
bool OpenRegisterCard(TCustomAggregate* card, const QString& tableKey, int cardId, bool gridLookups, bool allLookups,
                      const QString& windowName);
// Opens the window class over a register card (1 edit, 2 view), named after the owner list's window
// and the card; false when the card is gone (told to the user) or the window could not be made.
bool ShowRegisterCard(TCustomAggregate* card, TRegister* owner, int mode, const QString& code, const QString& formClass,
                      const QString& caption);
// The register list that opened a card shows the card's row without re-reading (nothing to write).
void MergeIntoRegisterList(TRegister* owner, TDnDataSet* card, int cardId);

class TRegisterElement : public TCustomAggregate
{
    Q_OBJECT
public:
    TRegisterElement(QObject* owner, const QString& tableKey, int cardId, bool gridLookups, bool allLookups);
    ~TRegisterElement() override;

    QPointer<TRegister> OwnerRegister;
    int Mode = 0;
    QString Caption = QStringLiteral("Карточка");

    bool IsGoods() const;
    // Opens the card's window (1 edit, 2 view); false when the card is gone (told to the user) or
    // the window could not be made.
    bool ShowCard(int mode);
    // The valuation method of the card's item for its legal entity.
    QString Method() const;
    // The unit cost of the amount and quantity of a side (begin or end, accounting or tax) when it
    // differs from the stored one and the method recomputes it; false when there is nothing to ask.
    bool UnitCostToAsk(bool begin, bool tax, double& unit);
    // Writes the card: the register list takes the row, the protocol records the change, the card is
    // applied; a failure cancels the card's unsaved changes.
    bool Write();
    void DefinePrintValues(const QString& printFormKey) override { Q_UNUSED(printFormKey); }
};
