#pragma once
// TRegisterOSElement: one card of the fixed-asset register, for its window. The card is shown as it
// stood at an actuality date (the last state record of its history up to that date laid over it);
// writing a changed card first records the new state as a dated record of the history, then writes
// the card. A snapshot of the card as loaded tells whether anything changed.

#include "core/data/uDnCustomAggregate.h"

#include <QDate>
#include <QPointer>

class TDnDataSet;
class TRegister;

class TRegisterOSElement : public TCustomAggregate
{
    Q_OBJECT
public:
    TRegisterOSElement(QObject* owner, const QString& tableKey, int cardId, bool gridLookups, bool allLookups);
    ~TRegisterOSElement() override;

    QPointer<TRegister> OwnerRegister;
    int Mode = 0;
    QString Caption = QStringLiteral("Карточка");
    // The card as loaded for the current actuality date; never written.
    TDnDataSet* Snapshot = nullptr;

    // Opens the card's window (1 edit, 2 view); false when the card is gone (told to the user) or
    // the window could not be made.
    bool ShowCard(int mode);
    // copy = false: re-reads the snapshot from the database; true: takes the card's current row.
    void SyncCardSnapshot(bool copy);
    // Lays the card's last state record dated up to the date over the card (in memory, not a change
    // to write). A card without a state record up to the date keeps its stored attributes; false then.
    bool LoadCardStateAtDate(const QDate& date);
    // Whether the card's row differs from the snapshot.
    bool DiffersFromSnapshot() const;
    // Writes a state record dated at the date when the card differs from its snapshot and the user
    // agrees; false means the card's changes are to be dropped.
    bool SaveCardHistory(const QDate& date);
    // Writes the card as of the actuality date: the state record, the register list's row, the card.
    // Refused or failed writes drop the card's unsaved changes. The snapshot is re-read afterwards.
    bool Write(const QDate& date);
    void DefinePrintValues(const QString& printFormKey) override { Q_UNUSED(printFormKey); }
};
