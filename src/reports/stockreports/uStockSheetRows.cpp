/*
 * Turns register cards and their movements into sheet rows held in one growing vector. A caller
 * adds a card, passes the returned row index on with that card's movements, runs the table pass
 * once after the last card, and then collects the result. Totals are appended to the same vector
 * during the pass, so cards or turnovers added afterwards would not reach them. Two maps find
 * existing rows and detail lines by key, and rows are only marked deleted, which keeps the stored
 * indexes valid.
 */
#include "reports/stockreports/uStockSheetRows.h"

#include "core/util/uAmounts.h"

#include <QStringList>

const QStringList& StockDetailTexts()
{
    static const QStringList texts = {QStringLiteral("Развернутая ведомость"), QStringLiteral("Количественная ведомость"),
                                      QStringLiteral("В разрезе документов движения"), QStringLiteral("В разрезе корр.счетов"),
                                      QStringLiteral("Сводно по складам, МОЛ")};
    return texts;
}

TStockDetail StockDetailOf(const QString& text)
{
    // The position in the list is cast straight to the enum, so both must keep the same order: "В
    // разрезе корр.счетов" is at index 3 and gives Accounts.
    const int i = StockDetailTexts().indexOf(text.trimmed());
    return i < 0 ? TStockDetail::Expanded : TStockDetail(i);
}

QString StockDetailReportKey(bool balanceMode, TStockDetail detail)
{
    if (balanceMode)
        return QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ");
    switch (detail) {
    case TStockDetail::Quantity:
        return QStringLiteral("ОТЧЕТ.КОЛИЧЕСТВЕННАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ");
    case TStockDetail::Summary:
        return QStringLiteral("ОТЧЕТ.СВОДНАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ");
    // The layouts by document and by corresponding account use the expanded sheet's key too.
    default:
        return QStringLiteral("ОТЧЕТ.РАЗВЕРНУТАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ");
    }
}

const QStringList& StockFilterTexts()
{
    static const QStringList texts = {QStringLiteral("нет"), QStringLiteral("= 0"), QStringLiteral("<> 0"), QStringLiteral("> 0"),
                                      QStringLiteral("< 0")};
    return texts;
}

TStockSheetRows::TStockSheetRows(const TStockSheetOptions& options, const TStockBooks& books) : O(options), B(books) {}

TStockSheetRows::TKey TStockSheetRows::KeyOf(const TStockRow& r)
{
    // The unit cost is compared in whole millionths, so 12.3456781 and 12.3456784 both become
    // 12345678 and share a row. A missing receipt date counts as 0.
    return {r.Warehouse, r.Person,  r.Item, r.Account, r.Kbk, qRound64(r.UnitCost * 1000000.0),
            r.PostDate.isValid() ? r.PostDate.toJulianDay() : 0, r.PostNum, r.Doc, r.AccKs};
}

int TStockSheetRows::InsertRow(TStockRow row)
{
    row.Npp = int(FRows.size()) + 1;
    FRows.push_back(row);
    const int index = int(FRows.size()) - 1;
    // Emplace keeps the first index when the key is already there, which happens with a row per
    // card; the later row is then reachable by its index but not through the map.
    FIndex.emplace(KeyOf(row), index);
    return index;
}

int TStockSheetRows::AddCardRow(const TStockCard& card)
{
    const bool summary = O.Detail == TStockDetail::Summary;
    TStockRow key;
    // A field left at zero or empty here is one the sheet does not split by, so cards differing
    // only in it fall into the same row. The summary keeps the warehouse whatever the option says.
    key.Warehouse = O.KeepWarehouse || summary ? card.Warehouse : 0;
    key.Person = O.KeepPerson ? card.Person : 0;
    if (!summary) {
        key.Item = card.Item;
        key.Account = card.Account;
    }
    key.Kbk = O.KeepKbk ? card.Kbk : 0;
    // The quantity sheet and the summary leave the cost at 0, so cards of different cost merge;
    // the table pass may work out a cost later.
    if (O.Detail != TStockDetail::Quantity && !summary)
        key.UnitCost = card.EUnit;
    if (O.ByDate)
        key.PostDate = card.PostDate;
    if (O.ByNum)
        key.PostNum = card.PostNum.trimmed();

    int index = -1;
    if (!O.ByCard) {
        const auto it = FIndex.find(KeyOf(key));
        if (it != FIndex.end())
            index = it->second;
    }
    if (index < 0) {
        TStockRow r = key;
        r.CodeAccount = B.LookupText(r.Account, QStringLiteral("ACCOUNT"), QStringLiteral("CODE_"));
        r.CodeKbk = B.LookupText(r.Kbk, QStringLiteral("KBK"), QStringLiteral("CODE_"));
        r.CodeWarehouse = B.LookupText(r.Warehouse, QStringLiteral("SCLAD"), QStringLiteral("DESCR_"));
        r.CodePerson = B.LookupText(r.Person, QStringLiteral("MOL"), QStringLiteral("DESCR_"));
        r.GroupName = B.LookupText(card.Group, QStringLiteral("NOM"), QStringLiteral("DESCR_"));
        r.ItemName = B.LookupText(r.Item, QStringLiteral("NOM"), QStringLiteral("DESCR_"));
        r.ItemNumber = B.LookupText(r.Item, QStringLiteral("NOM"), QStringLiteral("CODE_"));
        r.FullNumber = B.FullItemNumber(r.Item);
        r.Card = O.ByCard ? card.Id : 0;
        if (const TStockBooks::TElement* item = B.Item(r.Item))
            r.Unit = item->Unit;
        index = InsertRow(r);
    }
    TStockRow& r = FRows[size_t(index)];
    if (!O.BalanceMode) {
        r.BCol += StockFx(card.BCol);
        r.BSum += StockFx(card.BSum);
    }
    // Each amount is rounded to an integer before it is added, so no binary error builds up: 0.1
    // added three times is 3000, exactly 0.3.
    r.ECol += StockFx(card.ECol);
    r.ESum += StockFx(card.ESum);
    return index;
}

void TStockSheetRows::AddCardTurnovers(int row, const std::vector<TStockMovement>& movements, const QDate& begin, const QDate& end)
{
    const bool byAccount = O.Detail == TStockDetail::Accounts;
    const bool byDocument = O.Detail == TStockDetail::Documents;
    for (const TStockMovement& m : movements) {
        if (m.Doc == 0 && !m.InBt)
            continue;
        // Both ends of the period are included, and an invalid begin or end leaves that side open.
        // A movement without a valid date is skipped even then.
        if (!m.Date.isValid() || (begin.isValid() && m.Date < begin) || (end.isValid() && m.Date > end))
            continue;
        // The sum belongs to one side, chosen by the credit flag, while the quantities arrive in
        // separate debit and credit fields.
        const qint64 debitSum = m.Credit ? 0 : StockFx(m.Sum);
        const qint64 creditSum = m.Credit ? StockFx(m.Sum) : 0;
        TStockRow& r = FRows[size_t(row)];
        r.DCol += StockFx(m.DebCol);
        r.DSum += debitSum;
        r.CCol += StockFx(m.CredCol);
        r.CSum += creditSum;
        if (!byAccount && !byDocument)
            continue;
        const int kind = byAccount ? 1 : 2;
        const auto key = std::make_tuple(r.Npp, kind, byAccount ? m.AccKs : m.Doc);
        auto it = FDetailIndex.find(key);
        if (it == FDetailIndex.end()) {
            // The copy brings the main row's number, which later places the line under it, and its
            // texts. Its amounts must be cleared because the row already holds turnovers, this
            // movement's included.
            TStockRow line = r;
            line.BCol = line.BSum = line.DCol = line.DSum = line.CCol = line.CSum = line.ECol = line.ESum = 0;
            line.Detail = kind;
            if (byAccount) {
                line.AccKs = m.AccKs;
                line.CodeAccKs = B.LookupText(m.AccKs, QStringLiteral("ACCOUNT"), QStringLiteral("CODE_"));
            } else {
                line.Doc = m.Doc;
                line.DocNum = m.DocNum;
                line.DocDate = m.Date;
            }
            FDetails.push_back(line);
            it = FDetailIndex.emplace(key, int(FDetails.size()) - 1).first;
        }
        // Taken only after the possible push_back, which can move the vector's elements.
        TStockRow& line = FDetails[size_t(it->second)];
        line.DCol += StockFx(m.DebCol);
        line.DSum += debitSum;
        line.CCol += StockFx(m.CredCol);
        line.CSum += creditSum;
    }
}

bool TStockSheetRows::Passes(const QString& filter, qint64 b, qint64 d, qint64 c, qint64 e) const
{
    const QString f = filter.trimmed();
    if (f.isEmpty() || f == QStringLiteral("нет"))
        return true;
    if (f == QStringLiteral("> 0"))
        return e > 0;
    if (f == QStringLiteral("< 0"))
        return e < 0;
    // On the turnover sheet one zero among the four amounts is enough here, and one non-zero
    // amount is enough for "<> 0", so 50000, 0, 0, 50000 passes both. The two sign filters look at
    // the end balance alone.
    if (f == QStringLiteral("= 0"))
        return O.BalanceMode ? e == 0 : (b == 0 || d == 0 || c == 0 || e == 0);
    if (f == QStringLiteral("<> 0"))
        return O.BalanceMode ? e != 0 : (b != 0 || d != 0 || c != 0 || e != 0);
    return true;
}

bool TStockSheetRows::PassesQuantityFilter(const TStockRow& r) const
{
    return Passes(O.QuantityFilter, r.BCol, r.DCol, r.CCol, r.ECol);
}

bool TStockSheetRows::PassesSumFilter(const TStockRow& r) const
{
    return Passes(O.SumFilter, r.BSum, r.DSum, r.CSum, r.ESum);
}

bool TStockSheetRows::AddToGroupRows(int row)
{
    // A copy, not a reference, because inserting a total row can reallocate FRows while the source
    // is still being read.
    const TStockRow source = FRows[size_t(row)];
    const int parent = B.ItemParent(source.Item);
    // Group totals stay out of the budget code total, since the rows they sum have already been
    // added to it and would count twice.
    const bool kbkTotal = O.KbkTotals && source.Kind != 2;
    if (parent == 0 && !kbkTotal)
        return false;
    auto addInto = [&](int item, bool kbk) {
        TStockRow key;
        key.Warehouse = source.Warehouse;
        // In the summary the budget code total runs across persons, so the person is dropped from
        // its key.
        key.Person = kbk && O.Detail == TStockDetail::Summary ? 0 : source.Person;
        key.Item = item;
        key.Account = source.Account;
        key.Kbk = source.Kbk;
        int index;
        const auto it = FIndex.find(KeyOf(key));
        if (it != FIndex.end()) {
            index = it->second;
        } else {
            TStockRow t = key;
            t.CodeAccount = source.CodeAccount;
            t.CodeKbk = source.CodeKbk;
            t.CodeWarehouse = source.CodeWarehouse;
            t.CodePerson = key.Person == 0 ? QString() : source.CodePerson;
            if (kbk) {
                t.Kind = 1;
            } else {
                t.Kind = 2;
                if (const TStockBooks::TElement* group = B.Item(item))
                    t.Unit = group->Unit;
                t.ItemName = B.LookupText(item, QStringLiteral("NOM"), QStringLiteral("DESCR_"));
                t.ItemNumber = B.LookupText(item, QStringLiteral("NOM"), QStringLiteral("CODE_"));
                t.FullNumber = B.FullItemNumber(item);
            }
            index = InsertRow(t);
        }
        TStockRow& t = FRows[size_t(index)];
        t.ECol += source.ECol;
        t.ESum += source.ESum;
        if (!O.BalanceMode) {
            t.BCol += source.BCol;
            t.BSum += source.BSum;
            t.DCol += source.DCol;
            t.DSum += source.DSum;
            t.CCol += source.CCol;
            t.CSum += source.CSum;
        }
    };
    if (parent != 0)
        addInto(parent, false);
    // Item -1 keeps the key of a budget code total apart from the rows with an item and from the
    // summary rows, whose item is 0.
    if (kbkTotal)
        addInto(-1, true);
    return parent != 0;
}

bool TStockSheetRows::RunTablePass(const std::function<bool(int, int)>& progress)
{
    // The size is read again at each step because totals are appended during the loop. A group row
    // made for an item is thus visited later and added into its own parent group.
    for (size_t i = 0; i < FRows.size(); ++i) {
        if (progress && !progress(int(i) + 1, int(FRows.size())))
            return false;
        TStockRow& r = FRows[i];
        // A credit of 30.00 for a quantity of 4 gives 7.5. The map still holds the row under its
        // old key with cost 0, so later lookups for that key keep finding it.
        if (!O.BalanceMode && r.UnitCost == 0 && r.CCol != 0)
            r.UnitCost = RoundByFactor(1000000, StockValue(r.CSum) / StockValue(r.CCol));
        // Budget code totals are neither filtered nor added any further.
        if (r.Kind == 1)
            continue;
        if (PassesQuantityFilter(r) && PassesSumFilter(r)) {
            const bool hasParent = AddToGroupRows(int(i));
            // The row is indexed afresh because r may dangle after totals were inserted. Groups
            // that have a parent are hidden as well, while a row without one stays.
            if (O.OnlyGroups && hasParent)
                FRows[i].Deleted = true;
        } else {
            r.Deleted = true;
        }
    }
    return true;
}

bool TStockSheetRows::Result(std::vector<TStockRow>& out, const std::function<bool(int, int)>& progress) const
{
    out.clear();
    std::map<int, std::vector<const TStockRow*>> lines;
    for (const TStockRow& line : FDetails)
        lines[line.Npp].push_back(&line);
    int mains = 0;
    for (const TStockRow& r : FRows) {
        // Deleted rows are counted in the progress too. When it answers false, out keeps the rows
        // copied so far.
        if (progress && !progress(++mains, int(FRows.size())))
            return false;
        if (r.Deleted)
            continue;
        out.push_back(r);
        const auto it = lines.find(r.Npp);
        if (it == lines.end())
            continue;
        for (const TStockRow* line : it->second) {
            TStockRow l = *line;
            // The cost may have been worked out in the table pass, after the line was copied from
            // its row.
            l.UnitCost = r.UnitCost;
            out.push_back(l);
        }
    }
    return true;
}
