/*
 * Decides whether settlements are paid and finds the documents that use the same assets as a given
 * one. RunPaymentControl walks the journal, reads each posted row as a TSettlement and asks
 * TSettlementMarks for its mark, which comes from balances calculated once per group and cached;
 * SettlementPaymentMark answers for a single settlement without the cache. Both end in
 * PaymentMark, where a balance becomes "0" or "1", and the clause functions switch the journal
 * filter on that mark. AnalyseAssetUsageOf puts the result of AssetUsageDocuments to use either as
 * a yes or no check or as a list on screen.
 */
#include "windows/journals/uPaymentControl.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "windows/journals/uItogSumForm.h"
#include "platform/cds/uClientDataSet.h"

#include <QSet>

#include <cmath>

namespace uPaymentControl {

// The clause functions below find these conditions by exact text, so a change of spelling or
// spacing here must also fit the "(ISOPL_=" test in NextPaymentClause.
const QString kClause0 = QStringLiteral("(ISOPL_='0')");
const QString kClause1 = QStringLiteral("(ISOPL_='1')");

QString PcText(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

void PcStatus(const QString& text)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(text);
}

// "<prefix>N%" written when N changes.
void PcProgress(const QString& prefix, int i, int count, int& shown)
{
    // An empty run counts as 100%. With i = 1 and count = 3 the value is 33, and callers start
    // shown at -1 so that the first value gets written.
    const int percent = count > 0 ? int(double(i) / count * 100) : 100;
    if (percent != shown) {
        shown = percent;
        PcStatus(prefix + QString::number(percent) + QLatin1Char('%'));
    }
}

// Changes the current row of the data set only; the caller sends the collected changes on with
// ApplyUpdates.
void PcSetMark(TDnDataSet* set, const QString& mark)
{
    set->Edit();
    set->SetFieldValue(QStringLiteral("_ISOPL_"), cds::Value(mark));
    set->Post();
}

}  // namespace uPaymentControl

using namespace uPaymentControl;

// Balance is debit minus credit. An unknown account gives "0", a zero balance gives "1", and
// otherwise the sign has to suit the activity: with activity "1" a balance of -150 gives "1" and
// +150 gives "0", with activity "2" the reverse. Under another activity a non-zero balance gives
// "0".
QString PaymentMark(bool accountFound, const QString& activity, double balance)
{
    if (!accountFound)
        return QStringLiteral("0");
    // Rounding to whole cents keeps floating-point remainders from counting as a debt: 0.004
    // becomes 0, while 0.01 becomes 1.
    const qint64 cents = qint64(std::llround(balance * 100));
    if (cents == 0)
        return QStringLiteral("1");
    if (activity == QLatin1String("1") && cents < 0)
        return QStringLiteral("1");
    if (activity == QLatin1String("2") && cents > 0)
        return QStringLiteral("1");
    return QStringLiteral("0");
}

namespace uPaymentControl {

bool PcBudget()
{
    TDnDataContext* ctx = DnDataContext();
    return ctx && ctx->BudgetMode();
}

// Gives 0 when there is no data context or the option does not hold a number.
int PcDefaultCurrency()
{
    TDnDataContext* ctx = DnDataContext();
    return ctx ? ctx->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt() : 0;
}

// The totals query of a settlement: its account, source, legal entity, sector and currency, the
// balance at today of amount rows; with the counterparty and contract as analytics (1 and 2, or 3
// and 4 in budget mode) when asked for.
void PcSetQuery(TBookkeepingTotals& totals, const TSettlement& s, bool withAnalytics, bool budget, int defaultCurrency)
{
    // The totals object is used for one settlement after another, so the parameters of the
    // previous query are cleared before new ones are set.
    totals.ClearParams();
    totals.SetAccountById(s.Account);
    const int party = withAnalytics ? s.Party : 0, contract = withAnalytics ? s.Contract : 0;
    // Budget mode moves the counterparty and contract from places 1 and 2 to places 3 and 4;
    // MarkOf reads the result rows by the same layout, so the two must change together.
    if (budget)
        totals.SetAnalytics(0, 0, party, contract, 0);
    else
        totals.SetAnalytics(party, contract, 0, 0, 0);
    totals.SetIFinFilter(s.Source);
    totals.LegalEntityId = s.LegalEntity;
    totals.SectorId = s.Sector;
    // A settlement without a currency is calculated in the default one; the cache key in MarkOf
    // applies the same substitution.
    totals.CurrencyId = s.Currency != 0 ? s.Currency : defaultCurrency;
    totals.TotalsType = QStringLiteral("С");
    totals.PeriodStart = DnZeroDate;
    totals.PeriodEnd = QDate::currentDate();
}

// Reads the current row of the set, so the caller positions it first. References that are not set
// are expected as 0, which RunPaymentControl tests for.
TSettlement PcSettlementOf(TDnDataSet* set)
{
    TSettlement s;
    s.Account = RefIdOf(set->GetFieldValue(QStringLiteral("_IDACCKAG_")));
    s.Party = RefIdOf(set->GetFieldValue(QStringLiteral("_IDKAG_")));
    s.Contract = RefIdOf(set->GetFieldValue(QStringLiteral("_IDDOG_")));
    s.Source = PcText(set->GetFieldValue(QStringLiteral("_IFIN_")));
    s.LegalEntity = RefIdOf(set->GetFieldValue(QStringLiteral("_IDURL_")));
    s.Sector = RefIdOf(set->GetFieldValue(QStringLiteral("_IDUA_")));
    s.Currency = RefIdOf(set->GetFieldValue(QStringLiteral("_IDCUR_")));
    return s;
}

}  // namespace uPaymentControl

// Overwrites the parameters and results of the totals object passed in. The calculation is
// narrowed to the one counterparty and contract, so the sums of the object are already the balance
// wanted.
QString SettlementPaymentMark(TBookkeepingTotals& totals, const TSettlement& settlement)
{
    const TTotalsChartAccount* acc = totals.Chart().Find(settlement.Account);
    if (!acc)
        return PaymentMark(false, QString(), 0);
    PcSetQuery(totals, settlement, true, PcBudget(), PcDefaultCurrency());
    totals.CalculateTotals(true, false);
    return PaymentMark(true, QString::number(acc->Activity), totals.SumSaldoEDt - totals.SumSaldoECt);
}

// Budget mode and the default currency are read once here and hold for the life of the object,
// which keeps the cached groups consistent with each other.
TSettlementMarks::TSettlementMarks()
    : FTotals(std::make_unique<TBookkeepingTotals>(nullptr, false, false)), FBudget(PcBudget()),
      FDefaultCurrency(PcDefaultCurrency())
{
    FTotals->Quiet = true;
}

// Defined here, where TBookkeepingTotals is a complete type, as the unique_ptr needs in order to
// delete it.
TSettlementMarks::~TSettlementMarks() = default;

// Gives the mark from a cached group of balances and calculates the group at its first request.
// Cached balances are not refreshed, so entries posted later call for a new object.
QString TSettlementMarks::MarkOf(const TSettlement& settlement)
{
    const TTotalsChartAccount* acc = FTotals->Chart().Find(settlement.Account);
    if (!acc)
        return PaymentMark(false, QString(), 0);
    const int currency = settlement.Currency != 0 ? settlement.Currency : FDefaultCurrency;
    // The key holds what PcSetQuery filters by, except the counterparty and contract. A hundred
    // documents on one account with equal source, entity, sector and currency thus cost one
    // calculation. A new filter in PcSetQuery must be added to the key too.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(settlement.Account)
                            .arg(settlement.Source)
                            .arg(settlement.LegalEntity)
                            .arg(settlement.Sector)
                            .arg(currency);
    auto group = FGroups.constFind(key);
    if (group == FGroups.constEnd()) {
        // One calculation over every counterparty and contract of the account.
        PcSetQuery(*FTotals, settlement, false, FBudget, FDefaultCurrency);
        FTotals->CalculateTotals(false, false);
        ++FCalculations;
        TBalances balances;
        cds::ClientDataSet* rows = FTotals->MainDataSet->ctClientDataSet1;
        TRegisterFields f;
        if (rows->Active() && f.Bind(rows)) {
            // Positions counted from 0: analytics 3 and 4 in budget mode, 1 and 2 otherwise.
            const int p1 = FBudget ? 2 : 0, p2 = FBudget ? 3 : 1;
            for (rows->First(); !rows->Eof(); rows->Next()) {
                if (f.Type->AsValue().toString().trimmed() != QStringLiteral("С"))
                    continue;
                // Several rows can share a counterparty and contract; the map entry starts at zero
                // and their debit and credit balances are added up separately.
                auto& b = balances[{RefIdOf(f.IdAnl[p1]->AsValue()), RefIdOf(f.IdAnl[p2]->AsValue())}];
                b.first += MoneyOf(f.RSaldoEDt->AsValue());
                b.second += MoneyOf(f.RSaldoECt->AsValue());
            }
        }
        group = FGroups.insert(key, balances);
    }
    // A pair without rows reads as zero debit and credit, hence a zero balance and the mark "1".
    const auto b = group->value({settlement.Party, settlement.Contract});
    return PaymentMark(true, QString::number(acc->Activity), MoneyToDouble(b.first) - MoneyToDouble(b.second));
}

// Brings the payment marks of the journal rows up to date. Rows are rewritten only where the mark
// differs, and one TSettlementMarks serves the whole pass so that its cache is shared by all rows.
void RunPaymentControl(TJournalDoc& journal)
{
    TDnDataSet* set = journal.MainDataSet;
    TSettlementMarks marks;
    cds::ClientDataSet* rows = set->ctClientDataSet1;
    // The id of the current row is remembered because the walk moves the cursor; cleanUp returns
    // to it.
    const int position = set->GetCurrentId(false);
    set->SetControlsEnabled(false);
    // Runs on both the normal and the exception path: it sends the remaining changes, restores the
    // position, switches the controls back on and clears the status text.
    auto cleanUp = [&] {
        if (set->HasChanges())
            set->ApplyUpdates(false);
        if (position > 0)
            set->LocateRecord(QStringLiteral("_ID_"), cds::Value(position), true);
        set->SetControlsEnabled(true);
        PcStatus(QString());
    };
    try {
        const int count = rows->RecordCount();
        int shown = -1;
        int i = 0;
        rows->First();
        while (!rows->Eof()) {
            ++i;
            PcProgress(QStringLiteral("Выполнено - "), i, count, shown);
            const QString mark = PcText(set->GetFieldValue(QStringLiteral("_ISOPL_")));
            // An unposted document cannot count as paid, so its mark goes back to "0" without a
            // calculation.
            if (PcText(set->GetFieldValue(QStringLiteral("_ISPOST_"))) != QLatin1String("1")) {
                if (mark != QLatin1String("0"))
                    PcSetMark(set, QStringLiteral("0"));
            } else {
                const TSettlement settlement = PcSettlementOf(set);
                // A posted row that lacks the account, counterparty or contract keeps the mark it
                // has.
                if (settlement.Account != 0 && settlement.Party != 0 && settlement.Contract != 0) {
                    const QString newMark = marks.MarkOf(settlement);
                    if (mark != newMark)
                        PcSetMark(set, newMark);
                }
            }
            // Changes go out in batches, at the 31st pending one; cleanUp sends the last
            // incomplete batch.
            if (set->ChangeCount() > 30)
                set->ApplyUpdates(false);
            rows->Next();
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

// Strips the payment condition together with one joining "and", so the rest stays a valid filter.
QString WithoutPaymentClause(const QString& filter)
{
    QString f = filter;
    for (const QString& clause : {kClause0, kClause1}) {
        // The order matters: the clause goes first with the "and" after it, then with the one
        // before it, then alone. "(A) and (ISOPL_='0') and (B)" becomes "(A) and (B)" in the first
        // step, and "(A) and (ISOPL_='1')" becomes "(A)" in the second.
        f.replace(clause + QStringLiteral(" and "), QString());
        f.replace(QStringLiteral(" and ") + clause, QString());
        f.replace(clause, QString());
    }
    return f.trimmed();
}

// Steps through three states: no clause gives the clause for "0", that one gives the clause for
// "1", and that one gives an empty string, which means no payment filter.
QString NextPaymentClause(const QString& filter)
{
    if (!filter.contains(QStringLiteral("(ISOPL_=")))
        return kClause0;
    if (filter.contains(kClause0))
        return kClause1;
    return QString();
}

// The text carries its own blanks and brackets, so it can be joined directly to a document number;
// an unknown kind adds nothing.
QString KindCaptionText(int kindId)
{
    TDnDataSet* kinds = DocumentKinds();
    if (!kinds || kindId <= 0 || !kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(kindId), true))
        return QString();
    return QStringLiteral(" (") + PcText(kinds->GetFieldValue(QStringLiteral("_DESCR_"))) + QStringLiteral(") ");
}

namespace uPaymentControl {

// The time decides only on equal dates. Times are compared as text, which needs the same
// zero-padded layout on both sides: "09:30" comes before "10:15".
bool PcIsLater(const QDate& date, const QString& time, const QDate& d, const QString& t)
{
    return date > d || (date == d && time.trimmed() > t.trimmed());
}

}  // namespace uPaymentControl

// Returns the sorted ids of the other documents that moved the assets of this one, each listed
// once. laterExists may be null; otherwise it tells whether one of them is later than the given
// date and time.
QStringList AssetUsageDocuments(int documentId, const QDate& date, const QString& time, bool* laterExists)
{
    bool later = false;
    QStringList documents;
    TDnDataSet turnovers(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
    if (!turnovers.IsReady) {
        if (laterExists)
            *laterExists = false;
        return documents;
    }
    // First pass: the assets the document moved.
    QList<int> assets;
    QSet<int> seen;
    turnovers.AddFieldCondition(QStringLiteral("_IDDOC_"), cds::Value(documentId), QStringLiteral("="),
                                QStringLiteral("and"), true);
    int shown = -1, i = 0;
    const int count = turnovers.RecordCount();
    turnovers.First();
    while (turnovers.Fetch()) {
        PcProgress(QStringLiteral("Первый проход - "), ++i, count, shown);
        const int asset = RefIdOf(turnovers.GetFieldValue(QStringLiteral("_CONNECT_")));
        // An asset moved several times by the document is queried only once in the second pass.
        if (!seen.contains(asset)) {
            seen.insert(asset);
            assets << asset;
        }
    }
    // Second pass: the other documents that moved them.
    shown = -1;
    QSet<QString> listed;
    for (int a = 0; a < assets.size(); ++a) {
        PcProgress(QStringLiteral("Второй проход - "), a + 1, int(assets.size()), shown);
        turnovers.AddCondition(QString(), true);
        turnovers.AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(assets[a]), QStringLiteral("="),
                                    QStringLiteral("and"), true);
        turnovers.First();
        while (turnovers.Fetch()) {
            const int doc = RefIdOf(turnovers.GetFieldValue(QStringLiteral("_IDDOC_")));
            if (doc == 0 || doc == documentId)
                continue;
            // Tested for each movement before the duplicate check, so a document already listed
            // can still set the flag.
            if (PcIsLater(turnovers.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(),
                        PcText(turnovers.GetFieldValue(QStringLiteral("_DOCTIME_"))), date, time))
                later = true;
            // Padding to nine digits makes the text sort follow the numbers: 42 becomes
            // "000000042" and stands before "000000107". The third pass turns the text back with
            // toInt.
            const QString padded = QStringLiteral("%1").arg(doc, 9, 10, QLatin1Char('0'));
            if (!listed.contains(padded)) {
                listed.insert(padded);
                documents << padded;
            }
        }
    }
    documents.sort();
    if (laterExists)
        *laterExists = later;
    return documents;
}

// In warn mode the result says whether the caller may go on with the operation; otherwise the
// documents are shown and the result is true. The current row of the journal is the document
// examined.
bool AnalyseAssetUsageOf(TJournalDoc& journal, bool warnMode)
{
    TDnDataSet* set = journal.MainDataSet;
    const int id = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    const QDate date = set->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    const QString time = PcText(set->GetFieldValue(QStringLiteral("_DOCTIME_")));
    bool later = false;
    const QStringList documents = AssetUsageDocuments(id, date, time, &later);
    if (warnMode) {
        PcStatus(QString());
        // Without later documents the operation goes on and no question is asked.
        if (!later)
            return true;
        const QString text =
            QStringLiteral("Внимание! Имеются документы с более поздней датой (временем) проведения\rв которых "
                           "используются ОС текущего документа. При изменении состояний таких\rОС в текущем "
                           "документе, необходимо будет изменить более поздние документы!\rСписок таких документов "
                           "доступен по горячей клавише F8.") +
            QStringLiteral("\r");
        // Only a user with full rights may choose to continue; others get the message and false.
        if (ReferenceServices()->HasFullRights())
            return ShowMessageBox(text + QStringLiteral("Продолжить операцию несмотря на это?"),
                                  QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) == IDYES;
        ShowMessageBox(text + QStringLiteral("Распроведение документа доступно только Администратору!"),
                       QStringLiteral("Контроль"), MB_ICONERROR);
        return false;
    }
    // Third pass: a line per listed document.
    QStringList lines;
    TDnDataSet records(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    int shown = -1;
    for (int i = 0; i < documents.size() && records.IsReady; ++i) {
        PcProgress(QStringLiteral("Третий проход - "), i + 1, int(documents.size()), shown);
        records.AddCondition(QString(), true);
        records.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(documents[i].toInt()), QStringLiteral("="),
                                  QStringLiteral("and"), true);
        // Movements can name a document that the journal query does not return; such an id gets no
        // line.
        if (records.RecordCount() == 0)
            continue;
        const QDate d = records.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
        const QString t = PcText(records.GetFieldValue(QStringLiteral("_DOCTIME_")));
        // A line holds the number, the kind and, for a later document, a remark, then "=" and the
        // date, in the order of the two column headings passed to ShowItogSum.
        lines << PcText(records.GetFieldValue(QStringLiteral("_DOCNUM_"))) +
                     KindCaptionText(RefIdOf(records.GetFieldValue(QStringLiteral("_IDCODE_")))) +
                     (PcIsLater(d, t, date, time) ? QStringLiteral("- проведен позднее!") : QString()) + QLatin1Char('=') +
                     d.toString(DnShortDateFormat);
    }
    PcStatus(QString());
    if (!lines.isEmpty())
        ShowItogSum(lines, QStringLiteral("Документы использования ОС"), QStringLiteral("Номер документа"),
                    QStringLiteral("Дата документа"), 0, 300);
    else
        ShowMessageBox(QStringLiteral("ОС документа не числяться в других документах!"), QStringLiteral("Контроль"),
                       MB_ICONWARNING);
    return true;
}
