/*
 * Turns journal entries into form data rows in two stages. Collect resolves the account sets and
 * the КБК book, walks the entries once and sums each matching side into the map Rows. Run calls
 * Collect itself, then deletes the earlier rows if asked and inserts one data row for each map
 * entry inside a single write unit. The two stages share Rows and Error, and the positions in
 * TVNOSettlementKey::Ids tie the key built in Collect to the columns written in Run.
 */
#include "uVNOSettlementFill.h"

#include "uVNOFormData.h"
#include "core/data/uWriteUnit.h"

#include "core/data/uDnDataSet.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"

#include <QHash>
#include <QSet>

namespace {

const QString kFillFormData = QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ");

// The element accounts of codes, each with everything under it.
QSet<int> AccountsUnder(const TTotalsChart& chart, std::initializer_list<const char*> codes)
{
    QSet<int> ids;
    for (const char* code : codes) {
        const int id = chart.IdByCode(QString::fromLatin1(code));
        // A code that resolves to 0 is passed over, so this 0 does not enter the set and match
        // entries whose account id reads as 0.
        if (id == 0)
            continue;
        ids.insert(id);
        for (int e : chart.ElementsUnder(id))
            ids.insert(e);
    }
    return ids;
}

// The class decides which part of the form takes an entry; Parts is copied in this order into
// positions 1 to 6 of the row key.
struct TKbk
{
    int Class = 0;
    std::array<int, 6> Parts{}; // ППП, ФКР, КЦСР, КВР, КИФ, КД
};

bool ReadKbk(QHash<int, TKbk>& book)
{
    // The whole book is loaded once into a hash by ID_, so the entry loop needs no query per
    // entry.
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.КБК"));
    if (!set.IsReady)
        return false;
    set.FieldList = QStringLiteral("ID_,VIDKLASS_,IDPPP_,IDRAZDEL_,IDCELST_,IDVIDR_,IDINFIN_,IDOUTFIN_,IDVIDDOH_");
    if (!set.Open())
        return false;
    cds::ClientDataSet* rows = set.ctClientDataSet1;
    auto f = [rows](const char* n) { return rows->FindField(QString::fromLatin1(n)); };
    cds::Field *id = f("ID_"), *klass = f("VIDKLASS_"), *ppp = f("IDPPP_"), *fkr = f("IDRAZDEL_"), *kcsr = f("IDCELST_"),
               *kvr = f("IDVIDR_"), *in = f("IDINFIN_"), *out = f("IDOUTFIN_"), *kd = f("IDVIDDOH_");
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TKbk k;
        k.Class = TotalsFields::Text(klass).toInt();
        // The two source ids share one key column, so they are added: with only one filled, 0 + 57
        // gives 57.
        k.Parts = {TotalsFields::Int(ppp), TotalsFields::Int(fkr), TotalsFields::Int(kcsr), TotalsFields::Int(kvr),
                   TotalsFields::Int(in) + TotalsFields::Int(out), TotalsFields::Int(kd)};
        book.insert(TotalsFields::Int(id), k);
    }
    return true;
}

// A part takes a КБК of its class: income 0, expense 1, sources 3 and above.
bool PartTakes(const QString& part, int klass)
{
    if (part == QLatin1String("125_1"))
        return klass == 0;
    if (part == QLatin1String("125_2"))
        return klass == 1;
    if (part == QLatin1String("125_3"))
        return klass >= 3;
    // A key other than the three above takes every class. Class 2 fits none of the three.
    return true;
}

}  // namespace

const std::array<const char*, 11>& TVNOSettlementFill::KeyColumns()
{
    // Run writes Ids[i] into the column at position i, and Collect fills Ids by fixed numbers, so
    // a change of order here must be made in both places.
    static const std::array<const char*, 11> columns = {"IDKAG_", "IDPPP_",   "IDFKR_",   "IDKCSR_",
                                                        "IDKVR_", "IDKIF_",   "IDKD_",    "IDKOSGU_",
                                                        "IDACCBS_", "IDACCKS_", "IDKORKOGU_"};
    return columns;
}

const std::array<const char*, 4>& TVNOSettlementFill::SumColumns()
{
    // Collect computes the position as 0 for cash or 2 for non-cash, plus 0 for debit or 1 for
    // credit. A non-cash credit is 2 + 1 = 3, SUMNMCT_.
    static const std::array<const char*, 4> columns = {"SUMMDT_", "SUMMCT_", "SUMNMDT_", "SUMNMCT_"};
    return columns;
}

bool TVNOSettlementFill::Collect()
{
    // Cleared before anything can fail, so a second call does not add to the first one's sums and
    // a failed call leaves no old rows.
    Rows.clear();
    TVNOJournalRow row;
    if (!LoadVNOJournalRow(JournalRowId, row)) {
        Error = QStringLiteral("Ошибка доступа к отчету!");
        return false;
    }
    TTotalsChart chart;
    chart.Load();
    const QSet<int> own = AccountsUnder(chart, {"304.04"});
    const QSet<int> result = AccountsUnder(chart, {"401.03"});
    const QSet<int> cash = AccountsUnder(chart, {"201", "210", "304.05"});
    QHash<int, TKbk> kbk;
    if (!ReadKbk(kbk)) {
        Error = QStringLiteral("Не открывается справочник КБК");
        return false;
    }

    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    if (!set.IsReady) {
        Error = QStringLiteral("Не открывается журнал проводок");
        return false;
    }
    set.FieldList = QStringLiteral("ID_,DOCDATE_,ISPOST_,IDURL_,SUM_,IDACCDT_,IDANL1DT_,IDANL2DT_,IDANL3DT_,"
                                   "IDACCCT_,IDANL1CT_,IDANL2CT_,IDANL3CT_");
    // The period and the legal entity go into the selection as values, never as pasted text.
    set.AddFieldCondition(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
    // Both ends of the period are included.
    set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(row.BDate), QStringLiteral(">="));
    set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(row.EDate), QStringLiteral("<="));
    // A journal row with a legal entity of 0 takes the entries of all entities.
    if (row.IdUrl != 0)
        set.AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(qint64(row.IdUrl)));
    if (!set.Open()) {
        Error = QStringLiteral("Не открывается журнал проводок");
        return false;
    }
    cds::ClientDataSet* entries = set.ctClientDataSet1;
    auto f = [entries](const QString& n) { return entries->FindField(n); };
    cds::Field* sum = f(QStringLiteral("SUM_"));
    const std::array<QString, 2> side = {QStringLiteral("DT_"), QStringLiteral("CT_")};
    std::array<cds::Field*, 2> acc{}, anl1{}, anl2{}, anl3{};
    for (size_t s = 0; s < 2; ++s) {
        acc[s] = f(QStringLiteral("IDACC") + side[s]);
        anl1[s] = f(QStringLiteral("IDANL1") + side[s]);
        anl2[s] = f(QStringLiteral("IDANL2") + side[s]);
        anl3[s] = f(QStringLiteral("IDANL3") + side[s]);
    }
    const int total = entries->RecordCount();
    int done = 0, shown = -1;
    for (entries->First(); !entries->Eof(); entries->Next(), ++done) {
        // The status is reported only when the whole percentage changes: with 1000 entries it is
        // called at entries 0, 10, 20 and so on. Starting shown at -1 lets 0% through.
        if (OnStatus && total > 0 && done * 100 / total != shown) {
            shown = done * 100 / total;
            OnStatus(QStringLiteral("Обработка журнала - %1%").arg(shown));
        }
        const TMoney amount = TotalsFields::Money(sum);
        // The debit side first, then the credit side.
        for (size_t s = 0; s < 2; ++s) {
            const size_t o = 1 - s;
            const int account = TotalsFields::Int(acc[s]);
            const int other = TotalsFields::Int(acc[o]);
            // An entry with 304.04 on both sides passes twice, once for each side. For debit
            // 304.04, credit 201, the debit pass adds to SUMMDT_ and the credit pass stops here,
            // because 201 is not an own account.
            if (!own.contains(account) || result.contains(other))
                continue;
            TVNOSettlementKey key;
            const auto k = kbk.constFind(TotalsFields::Int(anl1[s]));
            // With an unknown КБК the six classification ids stay 0.
            if (k != kbk.constEnd()) {
                if (!PartTakes(PartKey, k->Class))
                    continue;
                for (size_t i = 0; i < 6; ++i)
                    key.Ids[1 + i] = k->Parts[i];
            }
            // Counterparty and КОСГУ come from the analytics of the 304.04 side; only the last key
            // value is read from the opposite side.
            key.Ids[0] = TotalsFields::Int(anl3[s]);
            key.Ids[7] = TotalsFields::Int(anl2[s]);
            key.Ids[8] = account;
            key.Ids[9] = other;
            key.Ids[10] = TotalsFields::Int(anl2[o]);
            // Cash columns 0 (debit) and 1 (credit), non-cash 2 and 3.
            Rows[key][(cash.contains(other) ? 0 : 2) + s] += amount;
        }
    }
    // Amounts that cancel within one column, such as 100 and -100, can leave a row of four zeros,
    // which is dropped. A debit of 100 and a credit of 100 sit in different columns and stay.
    for (auto it = Rows.begin(); it != Rows.end();) {
        if (it->second == TVNOSettlementSums{})
            it = Rows.erase(it);
        else
            ++it;
    }
    return true;
}

bool TVNOSettlementFill::Run()
{
    Deleted = 0;
    if (!Collect())
        return false;
    TTotalsChart chart;
    chart.Load();
    const QSet<int> own = AccountsUnder(chart, {"304.04"});

    // From here on there is no early return: each failure goes into ok, so that Finish at the end
    // is reached and closes the unit.
    TWriteUnit unit;
    TDnDataSet data(nullptr, kFillFormData);
    bool ok = !unit.Failed() && data.IsReady;
    if (ok) {
        // Limits the set to this journal row and this part, so the deletion below cannot reach
        // rows of other parts.
        data.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(qint64(JournalRowId)));
        data.AddFieldCondition(QStringLiteral("_FORMID_"), cds::Value(PartKey));
        ok = data.Open();
    }
    // The earlier rows of 304.04 go through the data layer, its rights and its protocol.
    if (ok && ReplaceEarlier) {
        cds::ClientDataSet* rows = data.ctClientDataSet1;
        rows->First();
        while (ok && !rows->Eof()) {
            // Next is called only for a row that is kept. After a deletion the loop relies on the
            // cursor already standing on the following row; another Next would skip it.
            if (own.contains(int(data.GetFieldValue(QStringLiteral("_IDACCBS_")).toInt()))) {
                ok = data.MarkDeleted(QStringLiteral("1"), true);
                ++Deleted;
            } else {
                rows->Next();
            }
        }
    }
    const int total = int(Rows.size());
    int done = 0;
    for (auto it = Rows.begin(); ok && it != Rows.end(); ++it, ++done) {
        if (OnStatus)
            OnStatus(QStringLiteral("Заполнение таблицы - %1%").arg(total ? done * 100 / total : 100));
        ok = data.Insert();
        if (!ok)
            break;
        // The same two values select the rows above, which is how a later run finds these rows to
        // replace them.
        data.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(qint64(JournalRowId)));
        data.SetFieldValue(QStringLiteral("_FORMID_"), cds::Value(PartKey));
        for (size_t i = 0; i < KeyColumns().size(); ++i)
            data.SetFieldValue(QLatin1Char('_') + QLatin1String(KeyColumns()[i]), cds::Value(qint64(it->first.Ids[i])));
        // Sums are held as whole ten-thousandths, 12.5 as 125000, and become doubles only here.
        for (size_t i = 0; i < SumColumns().size(); ++i)
            data.SetFieldValue(QLatin1Char('_') + QLatin1String(SumColumns()[i]), cds::Value(MoneyToDouble(it->second[i])));
        ok = data.Post();
    }
    ok = ok && data.ApplyUpdates(false);
    // A message set earlier is kept; otherwise the records refused by the data layer are listed
    // one to a line.
    if (!ok && Error.isEmpty())
        Error = QStringLiteral("Данные формы не записаны") +
                (data.RefusedRecords.isEmpty() ? QString() : QLatin1Char('\n') + data.RefusedRecords.join(QLatin1Char('\n')));
    // Asked only when every write has succeeded, while the unit is still open.
    if (ok && BeforeCommit && !BeforeCommit()) {
        ok = false;
        Error = QStringLiteral("Данные формы не записаны");
    }
    // An empty text ends the progress display, after success and failure alike.
    if (OnStatus)
        OnStatus(QString());
    // Finish also returns false when the closing itself fails, and then Error may still be empty.
    if (!unit.Finish(ok)) {
        if (Error.isEmpty())
            Error = QStringLiteral("Данные формы не записаны");
        return false;
    }
    return true;
}
