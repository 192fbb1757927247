/*
 * Recomputes the end quantity of the cards of a register list for a chosen day and stores it in
 * the list's _FCOL_ field. FillActualQuantity first has ComputeQuantities fill a hash of card id
 * to quantity from a second TRegister, then walks the list's rows and writes the matching value
 * into each. The rows of the list are not changed until the whole computation has succeeded.
 */
#include "windows/registers/uRegisterActualQuantity.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "platform/cds/uClientDataSet.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"

#include <QHash>
#include <memory>

// Padded and short forms are both accepted: "5.3.2024" is read as 5 March 2024. A text that fits
// neither pattern, or an impossible day such as 31.02.2024, gives an invalid QDate.
QDate ParseActualQuantityDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    return d;
}

namespace {

QString Percent(const QString& prefix, int n, int total)
{
    // The 64-bit product keeps n * 100 from overflowing; the integer division cuts the remainder,
    // so 2 of 3 gives 66%. A total of 0 gives 0% instead of a division by zero.
    return prefix + QString::number(total > 0 ? qint64(n) * 100 / total : 0) + QLatin1Char('%');
}

// The end quantities at the end of the day of the cards the list selects, by card id.
bool ComputeQuantities(TRegister* list, const QDate& day, const std::function<void(const QString&)>& say,
                       QHash<int, double>& result)
{
    TRegister reg(nullptr, false, false, list->RegisterKey);
    if (!reg.Valid)
        return false;
    reg.Services = list->Services;
    reg.StartBalanceDate = list->StartBalanceDate;
    reg.AddCondition(list->MainDataSet->Condition, true);
    std::unique_ptr<TRegisterOb> moves, history;
    if (reg.IsAssets()) {
        moves = std::make_unique<TRegisterOSOb>(nullptr, false, false, -1, list->RegisterKey);
        history = std::make_unique<TRegisterOSOb>(nullptr, false, false, -1, list->RegisterKey);
        if (!history->MainDataSet->Open())
            return false;
        reg.Movements = moves->MainDataSet;
        reg.History = history->MainDataSet;
    } else {
        moves = std::make_unique<TRegisterOb>(nullptr, false, false, -1, list->RegisterKey);
        if (!moves->MainDataSet->Open())
            return false;
        moves->MainDataSet->SetIndexFields(QStringLiteral("_CONNECT_"));
        reg.Movements = moves->MainDataSet;
    }
    TDnDataSet* cards = reg.MainDataSet;
    if (!cards->Open())
        return false;
    cards->SetIndexFields(QStringLiteral("_ID_"));
    cards->SetFilter(list->MainDataSet->Filter);
    cards->ctClientDataSet1->SetLogChanges(false);
    cds::ClientDataSet* c = cards->ctClientDataSet1;
    const int total = c->RecordCount();
    int n = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        ++n;
        say(Percent(QStringLiteral("Пересчет регистра - "), n, total));
        if (reg.IsAssets()) {
            reg.RestoreCardState(day, QString(), true);
        } else {
            reg.FindCardMovements(true);
            reg.CalcCardBalances(true, false, QDate(), day);
        }
        result.insert(RefIdOf(cards->GetFieldValue(QStringLiteral("_ID_"))),
                      cards->GetFieldValue(QStringLiteral("_ECOL_")).toDouble());
    }
    return true;
}

} // namespace

bool FillActualQuantity(TRegister* list, const QDate& date, const std::function<void(const QString&)>& status)
{
    auto say = [&status](const QString& text) {
        if (status)
            status(text);
    };
    TDnDataSet* rows = list->MainDataSet;
    if (!rows || !rows->ctClientDataSet1->Active())
        return false;
    QHash<int, double> quantities;
    // For 01.03.2024 the balances run through 29.02.2024. The date must be valid, since it is not
    // checked here.
    const bool computed = ComputeQuantities(list, date.addDays(-1), say, quantities);
    say(QString());
    if (!computed)
        return false;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    const bool readOnly = c->ReadOnly();
    c->SetReadOnly(false);
    rows->SetControlsEnabled(false);
    bool ok = true;
    const int total = c->RecordCount();
    int n = 0;
    for (c->First(); ok && !c->Eof(); c->Next()) {
        ++n;
        say(Percent(QStringLiteral("Заполнение - "), n, total));
        const int id = RefIdOf(rows->GetFieldValue(QStringLiteral("_ID_")));
        rows->Edit();
        // A card of the list that is not in the hash gets 0, not its former value.
        rows->SetFieldValue(QStringLiteral("_FCOL_"), cds::Value(quantities.value(id, 0.0)));
        rows->Post();
        // The count must exceed the limit of 60: with nothing pending beforehand and one change
        // per row, 130 rows go out as 61, 61 and a last 8 after the loop. A failed batch ends the
        // loop.
        if (rows->ChangeCount() > ActualQuantityBatch)
            ok = rows->ApplyUpdates();
    }
    if (ok)
        ok = rows->ApplyUpdates();
    // The controls and the read-only flag are put back whether or not the writing succeeded.
    rows->SetControlsEnabled(true);
    c->SetReadOnly(readOnly);
    if (ok) {
        rows->Refresh();
        rows->First();
    } else {
        rows->CancelUpdates();
    }
    say(QString());
    return ok;
}
