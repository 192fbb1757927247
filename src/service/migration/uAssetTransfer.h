#pragma once
// The fixed-asset transfer of the tab "Регистры": the subdivisions ("DBSP0110.DBF") with their
// responsible persons ("DBSP0120.DBF"), the cards of the assets with their groups ("DBSP0100.DBF")
// and kit ("DBMN0180.DBF", "DBAR0180.DBF"), one register row per asset row of "DBMN0010.DBF" and
// per archived row in state 6 of "DBAR0010.DBF", and one state history row per register row dated
// the day before the start date. An asset row is written in one transaction with its register row,
// its history row, its card's totals, its kit and the ids of the old rows it brought over.

#include "service/migration/uRegisterTransfer.h"

class TAssetTransfer : public TRegisterTransfer
{
public:
    using TRegisterTransfer::TRegisterTransfer;
    bool Run() override;

    static const QStringList& Files();
    // The state of an old asset row (prisp): -1 when it maps to none.
    static int ConditionOf(int prisp);
    // The text of a state in the history of a card.
    static QString ConditionText(int condition);
    // The useful life in months of an annual depreciation rate and a coefficient (0 when none).
    static int UsefulLife(double annualRate, double coefficient);

private:
    bool CheckChoices();
    bool CopySubdivisions();
    bool TransferTable(const QString& file, const QString& kitFile, bool archive);
    bool TransferRow(TOldTable& t, TOldTable& kit);
    int GroupCard(const QString& code, QList<TDnDataSet*>& sets);

    struct TTax
    {
        int Account = 0;
        std::array<int, 5> Analytics{};
    };
    TTax TaxOf(const std::array<int, 6>& key) const;
    TTax FCostTax;
    int FDepreciationAccount = 0, FDepreciationTax = 0, FUnmappedAccount = 0;
    QHash<QString, int> FCards;          // by inventory number in upper case
    QHash<QString, int> FPersons;        // "<subdivision>|<code>"
    QHash<QString, int> FClassifier;     // by code in upper case
    QHash<QString, uint32_t> FSubdivisions, FOldPersons, FGroups;
    QHash<QString, QList<uint32_t>> FKitRows;   // of the kit table being read, by inventory number
    std::unique_ptr<TDnDataSet> FRegister, FHistory, FCardsSet, FKit, FPersonSet;
};
