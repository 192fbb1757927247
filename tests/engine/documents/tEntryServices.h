/*
 * Answers the entry builder's questions from public tables that a test fills in, so each test
 * states only the data it depends on. The tables are read at the moment of each call, and a change
 * between two builds takes effect at once. A lookup that finds nothing gives a neutral answer: 0,
 * an empty string, a null account, or the account that was asked about. The checks of financing
 * source and of off-balance entries go through Account, so they see only what was put into Chart.
 */
#pragma once
// Building services over a chart held in the test: accounts by id, options by key, the console's
// evaluator, and tax-accounting rules given as tables.

#include "engine/documents/uEntryBuilder.h"

#include <QHash>
#include <map>

namespace tEntryServices {

class TTestServices : public TEntryBuildServices
{
public:
    QHash<int, TEntryChartAccount> Chart;
    QHash<QString, QString> Options;                 // general options
    QHash<QString, QString> EntityOptions;           // options of every legal entity
    bool Budget = false;
    bool Tax = false;
    int KosguKind = 0;
    int Auxiliary = 0;
    QHash<QString, int> AccountBySource;             // "<account>/<source>" -> account
    QHash<int, int> DefaultKosguPosition, DefaultKosgu;
    QHash<int, QHash<QString, int>> BookPositions;   // account -> table key -> position
    QHash<int, int> Npr;                              // account -> its НПР account
    QHash<int, TEntrySideValue> TaxMap;               // account -> mapped side (absent: no rule)
    QHash<int, QString> TaxKinds;                     // account -> kind of the tax rules
    QHash<int, QString> NomKinds, NomNames;
    int Evaluations = 0;

    // Adds an account of the chart; returns its id.
    int Add(int id, const QString& code, std::array<int, 5> kinds = {}, bool element = true)
    {
        TEntryChartAccount a;
        a.Id = id;
        a.Code = code;
        a.Kinds = kinds;
        a.Element = element;
        // Derived from the id yet different from it, so a mix-up of the two shows: account 4 gets
        // 104. An id added twice replaces the earlier account.
        a.IdJe = 100 + id;
        Chart.insert(id, a);
        return id;
    }

    const TEntryChartAccount* Account(int id) override
    {
        auto it = Chart.constFind(id);
        // The pointer leads into Chart itself, so it must not be kept across a later Add, which
        // may move the stored accounts.
        return it == Chart.constEnd() ? nullptr : &it.value();
    }
    bool Evaluate(const QString& text, double& value) override;
    QString GeneralOption(const QString& key) override { return Options.value(key); }
    QString LegalEntityOption(int, const QString& key) override { return EntityOptions.value(key); }
    bool BudgetMode() override { return Budget; }
    bool TaxAccounting() override { return Tax; }
    int AccountForFinancingSource(int accountId, const QString& source) override
    {
        // Without an entry for the pair the account stays as it is: account 10 with source "2"
        // looks up "10/2" and, if that is absent, gives 10.
        return AccountBySource.value(QStringLiteral("%1/%2").arg(accountId).arg(source), accountId);
    }
    QString AccountFinancingSource(int accountId) override
    {
        const TEntryChartAccount* a = Account(accountId);
        // The source is told in budget mode only; otherwise, or for an unknown account, it is
        // empty.
        return Budget && a ? a->IFin : QString();
    }
    void DefaultKOSGUForAccount(int accountId, bool, int& position, int& kosguId) override
    {
        position = DefaultKosguPosition.value(accountId);
        kosguId = DefaultKosgu.value(accountId);
    }
    int KosguKindId() override { return KosguKind; }
    int AuxiliaryAccountId() override { return Auxiliary; }
    bool IsOffBalanceEntry(int debit, int credit) override
    {
        const TEntryChartAccount* d = Account(debit);
        const TEntryChartAccount* c = Account(credit);
        // One off-balance side is enough; an id missing from the chart does not count as
        // off-balance.
        return (d && d->OffBalance) || (c && c->OffBalance);
    }
    int BookPosition(int accountId, const QString& tableKey) override { return BookPositions.value(accountId).value(tableKey); }
    int NprAccount(const QString& code, int, int, int) override
    {
        // The first account with this code ends the search, even if it has no entry in Npr and
        // gives 0. The hash has no fixed order, so codes need to be unique.
        for (const TEntryChartAccount& a : Chart)
            if (a.Code == code)
                return Npr.value(a.Id);
        return 0;
    }
    bool MapToTaxAccount(TEntrySideValue& side, int, const TEntrySideValue&) override
    {
        // Checked first so that a missing rule leaves the side untouched; a rule found replaces
        // the whole side, not just its account.
        if (!TaxMap.contains(side.Account))
            return false;
        side = TaxMap.value(side.Account);
        return true;
    }
    QString TaxAccountingKind(const TEntrySideValue& side) override { return TaxKinds.value(side.Account); }
    QString NomenclatureKind(int id) override { return NomKinds.contains(id) ? NomKinds.value(id) : QString(); }
    QString NomenclatureDescription(int id) override { return NomNames.contains(id) ? NomNames.value(id) : QString(); }
    bool TableOperationTypes(int, QString&, QString&) override { return false; }
    // A fixed day and time keep results that depend on them the same on every run.
    QDate Today() override { return QDate(2024, 5, 6); }
    QString TimeText() override { return QStringLiteral("09:05:00"); }
};

// A record from "COLUMN=value" pairs; values that read as integers become integers.
TEntryRecord Rec(std::initializer_list<std::pair<const char*, cds::Value>> values);

}  // namespace tEntryServices
