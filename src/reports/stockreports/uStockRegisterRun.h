#pragma once
// The register of materials or goods as a stock report's run reads it: its cards and all its
// movements, opened with their change logs off (the balances worked out into the cards are never
// saved), the movements handed to the register for its balance computation and taken back at the
// end of the run, whatever ends it. And the status line, emptied at the end of a run.

#include "engine/registers/uRegister.h"

#include <QString>

// Stands on the first record of a card in a fixed-asset history opened over all cards, the history
// ordered by card, date, time and id; false when the card has none.
bool FindCardHistory(TDnDataSet& history, int card);

class TStockRegisterRun
{
public:
    // Fails with a message when the register's tables are missing from the configuration.
    explicit TStockRegisterRun(const QString& registerKey);
    ~TStockRegisterRun();
    TStockRegisterRun(const TStockRegisterRun&) = delete;
    TStockRegisterRun& operator=(const TStockRegisterRun&) = delete;

    const QString Key;
    TRegisterOb Moves;
    TRegister Reg;
    TDnDataSet* Cards() const { return Reg.MainDataSet; }
    TDnDataSet* Movements() const { return Moves.MainDataSet; }

    // Opens the cards with the conditions added to them, in the order of their ids.
    void OpenCards();
    // Opens the movements in the order given and hands them to the register.
    void OpenMovements(const QString& order);
};

// Empties the status line when it goes.
struct TStatusLineReset
{
    ~TStatusLineReset();
};
