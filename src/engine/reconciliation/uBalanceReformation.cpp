/*
 * Fills the rows of a balance reformation document from the settings of its operation, in one of
 * two ways. FillBalances carries account balances through transit accounts to new accounts;
 * FillStorno reverses the year's posted entries and enters them again on the new accounts. Both
 * start with LoadSettings, since FindSetting, SubAccount and the analytics mapping work on the
 * chart and settings it loads. Balances or entries are matched to a setting, the accounts and
 * analytics of the new rows are worked out, and the rows are written inside a callback given to
 * WriteDocumentRows.
 */
#include "engine/reconciliation/uBalanceReformation.h"

#include "engine/reconciliation/uReconciliationBooks.h"

#include "engine/documents/uDocument.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "shell/console/uAppConsole.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>

namespace {

using ReconciliationBooks::Text;

// The twelve accounts and analytics of a row: debit account and analytics, credit account and analytics.
using TRowKey = std::array<int, 12>;

// Slots 0 and 6 hold the accounts, 1-5 and 7-11 the analytics. Debit and credit are not
// interchangeable: the same two accounts swapped make another key.
TRowKey KeyOf(const TReformationSide& debit, const TReformationSide& credit)
{
    TRowKey key{};
    key[0] = debit.Account;
    key[6] = credit.Account;
    for (size_t i = 0; i < 5; ++i) {
        key[1 + i] = debit.Analytics[i];
        key[7 + i] = credit.Analytics[i];
    }
    return key;
}

// Totals of one pair of sides, kept signed: a reversal adds a negative amount and a new entry a
// positive one, so they can cancel out within a key.
struct TSums
{
    TMoney Sum = 0, Col = 0;
    int Row = -1;   // the record of an existing row, -1 for a new one
};

// The caller keeps the last percent in shown and starts it at -1, so that 0% is reported too.
// Records that do not change the whole percent cost nothing more than the comparison.
void ShowProgress(const std::function<void(const QString&)>& progress, const QString& caption, int number, int count,
                  int& shown)
{
    // The fraction is cut off: record 3 of 8 gives 37. An empty set counts as complete, which also
    // avoids a division by zero.
    const int percent = count <= 0 ? 100 : int(double(number) / count * 100);
    if (percent == shown)
        return;
    shown = percent;
    if (progress)
        progress(caption + QString::number(percent) + QLatin1Char('%'));
    // Pending events are handled here, in the middle of the caller's loop, so other handlers of
    // the program may run before the fill ends.
    QCoreApplication::processEvents();
}

}  // namespace

TBalanceReformation::TBalanceReformation(TDocument* document) : Document(document) {}

QString TBalanceReformation::EmptySettingsMessage()
{
    return QStringLiteral("Не заполнен настроечный справочник!");
}

// The source of finance recorded for the account in the chart; empty when the chart does not have
// the account.
QString TBalanceReformation::SourceOf(int account) const
{
    const TTotalsChartAccount* a = FChart.Find(account);
    return a ? a->IFin.trimmed() : QString();
}

// Used for messages: an account absent from the chart is shown by its id, so the user still gets
// something to search for.
QString TBalanceReformation::CodeOf(int account) const
{
    const TTotalsChartAccount* a = FChart.Find(account);
    return a ? a->Code.trimmed() : QString::number(account);
}

bool TBalanceReformation::InChart(int account) const
{
    return account != 0 && FChart.Find(account) != nullptr;
}

// Finds the account that stands for a given one under a source of finance. 0 means there is none,
// and the callers treat that as a balance or entry that can't be moved.
int TBalanceReformation::SubAccount(int account, const QString& source) const
{
    TAppConsole* console = AppConsole();
    if (!console || !InChart(account))
        return 0;
    const int found = console->AccountForFinancingSourceId(account, source);
    // The account found must be an account of the source (not the group itself).
    const TTotalsChartAccount* a = FChart.Find(found);
    return a && a->Element ? found : 0;
}

bool TBalanceReformation::LoadSettings(QString* error)
{
    // Messages belong to one fill, so those of the previous run go together with its settings.
    Settings.clear();
    Messages.clear();
    FChart.Load();
    TAppConsole* console = AppConsole();
    // With a kind of 0 the КОСГУ branches of the mapping are skipped, and such analytics are
    // treated like the others.
    FKosguKind = console ? console->ReferenceIdByName(QStringLiteral("KOSGURefID")) : 0;
    // Without an operation no settings are read, and the method ends with the message about the
    // empty settings book.
    const int operation = Document ? RefIdOf(Document->JournalValue(QStringLiteral("_IDHOPER_"))) : 0;
    if (operation != 0) {
        TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ОПЕРАЦИЙ"));
        if (book.IsReady) {
            book.AddCondition(book.IdTerm(QStringLiteral("OWNER_"), operation), true);
            if (book.Open()) {
                cds::ClientDataSet* c = book.ctClientDataSet1;
                for (c->First(); !c->Eof(); c->Next()) {
                    // Rows marked as deleted stay in the book but must not take part in the
                    // matching.
                    if (RefFlagOf(book.GetFieldValue(QStringLiteral("_DEL_"))))
                        continue;
                    auto id = [&book](const QString& key) { return RefIdOf(book.GetFieldValue(key)); };
                    TReformationSetting s;
                    s.Id = id(QStringLiteral("_ID_"));
                    s.OldAccount = id(QStringLiteral("_IDACCOLD_"));
                    s.NewAccount = id(QStringLiteral("_IDACCNEW_"));
                    s.TransitAccount = id(QStringLiteral("_IDACCTR_"));
                    for (int i = 0; i < 5; ++i) {
                        s.Old[size_t(i)] = id(QStringLiteral("_IDANL%1OLD_").arg(i + 1));
                        s.New[size_t(i)] = id(QStringLiteral("_IDANL%1NEW_").arg(i + 1));
                        s.Transit[size_t(i)] = id(QStringLiteral("_IDANL%1TR_").arg(i + 1));
                    }
                    Settings << s;
                }
            }
        }
    }
    // The sort has to be stable: FindSetting takes the first match, so among settings of one old
    // account the order in which they were read decides.
    std::stable_sort(Settings.begin(), Settings.end(),
                     [](const TReformationSetting& a, const TReformationSetting& b) { return a.OldAccount < b.OldAccount; });
    if (Settings.isEmpty()) {
        if (error)
            *error = EmptySettingsMessage();
        return false;
    }
    return true;
}

// Looks for a setting of the account itself, then of its parent and so on upwards, so a setting
// made for a group serves the accounts below it unless a nearer one matches. The pointer returned
// leads into Settings and holds only until that list is changed.
const TReformationSetting* TBalanceReformation::FindSetting(int account, const std::array<int, 5>& analytics) const
{
    for (int a = account; a != 0;) {
        const TTotalsChartAccount* acc = FChart.Find(a);
        if (!acc)
            break;
        for (const TReformationSetting& s : Settings) {
            if (s.OldAccount != a)
                continue;
            bool match = true;
            // A zero in the setting accepts any value, a non-zero one must be equal: {0, 7, 0, 0,
            // 0} matches {3, 7, 0, 0, 0} but not {3, 8, 0, 0, 0}. The first match wins even when a
            // later setting is narrower.
            for (size_t i = 0; i < 5 && match; ++i)
                match = s.Old[i] == 0 || s.Old[i] == analytics[i];
            if (match)
                return &s;
        }
        // An account that is its own parent ends the climb; without this the loop would never
        // finish.
        if (acc->ParentId == a)
            break;
        a = acc->ParentId;
    }
    return nullptr;
}

// Each slot the account uses is filled from the first source that applies: the given value, then
// the default for КОСГУ, then the analytics of the same kind in from. A slot without a kind stays
// 0 even if a value is given for it.
std::array<int, 5> TBalanceReformation::MapAnalytics(int account, bool debitSide, const std::array<int, 5>& given,
                                                     const TReformationSide& from)
{
    std::array<int, 5> result{};
    const TTotalsChartAccount* a = FChart.Find(account);
    if (!a)
        return result;
    const TTotalsChartAccount* source = FChart.Find(from.Account);
    TAppConsole* console = AppConsole();
    for (size_t i = 0; i < 5; ++i) {
        const int kind = a->Kinds[i];
        if (kind == 0)
            continue;
        if (given[i] != 0) {
            result[i] = given[i];
        } else if (FKosguKind != 0 && kind == FKosguKind) {
            // The default of the side, with no account of the exception left without one.
            int slot = -1, article = 0;
            if (console)
                console->DefaultKOSGUForAccount(account, debitSide, slot, article);
            // Slots are counted from 1 in the console's answer, so article is used at i = 1 only
            // when slot is 2. With no default, or one for another slot, the analytics stay 0 and
            // are not copied from the source account.
            result[i] = slot == int(i) + 1 ? article : 0;
        } else if (source) {
            // Analytics are matched by kind and not by position: a kind kept in slot 3 of the
            // source account may land in slot 1 here.
            for (size_t j = 0; j < 5; ++j)
                if (source->Kinds[j] == kind) {
                    result[i] = from.Analytics[j];
                    break;
                }
        }
    }
    return result;
}

// Differs from MapAnalytics in two ways: КОСГУ takes no default but is copied by kind like the
// rest, and the given values are kept even in slots the new account does not use. If either
// account is missing from the chart, the given values are returned unchanged.
std::array<int, 5> TBalanceReformation::MapStornoAnalytics(int newAccount, const TReformationSide& side,
                                                           const std::array<int, 5>& given)
{
    std::array<int, 5> result = given;
    const TTotalsChartAccount* a = FChart.Find(newAccount);
    const TTotalsChartAccount* own = FChart.Find(side.Account);
    if (!a || !own)
        return result;
    for (size_t i = 0; i < 5; ++i) {
        if (a->Kinds[i] == 0 || result[i] != 0)
            continue;
        for (size_t j = 0; j < 5; ++j)
            if (own->Kinds[j] == a->Kinds[i]) {
                result[i] = side.Analytics[j];
                break;
            }
    }
    return result;
}

// A non-zero balance with a matching setting yields up to two rows: old account against transit,
// then transit against the new account. A balance for which an account is missing is reported in
// Messages and left out, and the fill goes on with the next one.
bool TBalanceReformation::FillBalances(QString* error, int* written)
{
    if (!LoadSettings(error))
        return false;
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    TBookkeepingTotals totals;
    totals.ClearParams();
    totals.Quiet = true;
    totals.TotalsType = QStringLiteral("С");
    totals.LegalEntityId = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    // The totals are those of January of the document's year, whatever its month: a document of 15
    // March 2024 takes 1 to 31 January 2024.
    totals.PeriodStart = QDate(date.year(), 1, 1);
    totals.PeriodEnd = QDate(date.year(), 1, 31);
    totals.CalculateTotals(false, false);
    TDnDataSet* balances = totals.MainDataSet;
    if (!balances || !balances->ctClientDataSet1->Active()) {
        if (error)
            *error = QStringLiteral("Бухгалтерские итоги не прочитаны.");
        return false;
    }
    cds::ClientDataSet* c = balances->ctClientDataSet1;
    TRegisterFields f;
    // The fields are bound once and then give the values of whichever record the loop below stands
    // on.
    if (!f.Bind(c)) {
        if (error)
            *error = QStringLiteral("Бухгалтерские итоги не прочитаны.");
        return false;
    }
    const int id = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));
    return ReconciliationBooks::WriteDocumentRows(
        Document,
        [&](TDnDataSet* rows, int& made) {
            int npp = Document->NextRowNpp();
            // Adds and posts one row. A failure throws instead of returning, which ends the loop
            // at once rather than leaving a gap in the rows.
            auto append = [&](const TReformationSide& debit, const TReformationSide& credit, TMoney sum, const QString& kind) {
                if (!rows->Insert())
                    throw EDnError(QStringLiteral("Строка документа не добавлена."));
                rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
                rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp++));
                rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(debit.Account));
                rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(credit.Account));
                for (int i = 0; i < 5; ++i) {
                    rows->SetFieldValue(QStringLiteral("_IDANL%1BS_").arg(i + 1), cds::Value(debit.Analytics[size_t(i)]));
                    rows->SetFieldValue(QStringLiteral("_IDANL%1KS_").arg(i + 1), cds::Value(credit.Analytics[size_t(i)]));
                }
                // Both sides get the same kind of accounting; an empty one leaves the two fields
                // as Insert made them.
                if (!kind.isEmpty()) {
                    rows->SetFieldValue(QStringLiteral("_VIDUCHBS_"), cds::Value(kind));
                    rows->SetFieldValue(QStringLiteral("_VIDUCHKS_"), cds::Value(kind));
                }
                rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(sum)));
                if (!rows->Post())
                    throw EDnError(QStringLiteral("Строка документа не записана."));
                ++made;
            };
            const int count = c->RecordCount();
            int number = 0, shown = -1;
            for (c->First(); !c->Eof(); c->Next()) {
                ShowProgress(Progress, QStringLiteral("[БИ] Выполнено - "), ++number, count, shown);
                // The two sides are netted, so the sign tells the side: debit 700 and credit 200
                // give a debit balance of 500. Equal sides give 0 and nothing to move.
                const TMoney b = TotalsFields::Money(f.RSaldoBDt) - TotalsFields::Money(f.RSaldoBCt);
                if (b == 0)
                    continue;
                TReformationSide row;
                row.Account = TotalsFields::Int(f.IdAcc);
                for (size_t i = 0; i < 5; ++i)
                    row.Analytics[i] = TotalsFields::Int(f.IdAnl[i]);
                const TReformationSetting* s = FindSetting(row.Account, row.Analytics);
                if (!s)
                    continue;
                const QString kind = TotalsFields::Text(f.VidUch);
                const QString source = SourceOf(row.Account);
                // The new account and its source; the two transit accounts.
                int newAccount = 0;
                // The source changes only when the setting names a plain account; under a group
                // the balance stays with its own source.
                QString newSource = source;
                bool newMissing = false;
                // A setting without a new account is valid: newAccount stays 0, newMissing stays
                // false, and the balance is only closed to the transit account.
                if (s->NewAccount != 0) {
                    const TTotalsChartAccount* n = FChart.Find(s->NewAccount);
                    if (!n) {
                        newMissing = true;
                    } else if (!n->Element) {
                        // A group can't take entries itself, so its account for the balance's
                        // source is used.
                        newAccount = SubAccount(s->NewAccount, source);
                        newMissing = newAccount == 0;
                    } else {
                        newAccount = s->NewAccount;
                        newSource = n->IFin.trimmed();
                    }
                }
                int transit1 = 0, transit2 = 0;
                if (const TTotalsChartAccount* t = FChart.Find(s->TransitAccount)) {
                    if (!t->Element) {
                        transit1 = SubAccount(s->TransitAccount, source);
                        // The second transit account is looked up from the first one, by the
                        // source of the new account. The two differ when the balance passes from
                        // one source of finance to another.
                        transit2 = transit1 == 0 ? 0 : SubAccount(transit1, newSource);
                    } else {
                        // A plain transit account serves both rows, whatever the sources are.
                        transit1 = transit2 = s->TransitAccount;
                    }
                }
                // The second transit account matters only if there is a second row. Both checks
                // come before the first append, so a balance is never closed without reaching its
                // new account.
                if (transit1 == 0 || (newAccount != 0 && transit2 == 0)) {
                    Messages << QStringLiteral("Реформация баланса: сальдо счета %1 (%2) не перенесено - нет транзитного счета "
                                               "настройки в плане счетов.")
                                    .arg(CodeOf(row.Account), FormatNumberPlain(2, false, MoneyToDouble(b)));
                    continue;
                }
                if (newMissing) {
                    Messages << QStringLiteral("Реформация баланса: сальдо счета %1 (%2) не перенесено - нет нового счета "
                                               "настройки в плане счетов%3.")
                                    .arg(CodeOf(row.Account), FormatNumberPlain(2, false, MoneyToDouble(b)),
                                         source.isEmpty() ? QString() : QStringLiteral(" для источника финансирования ") + source);
                    continue;
                }
                // A debit balance of 500 gives debit transit, credit old 500, then debit new,
                // credit transit 500. For a credit balance the sides are swapped; the sum itself
                // is positive in both cases.
                const bool debitBalance = b > 0;
                const TMoney sum = debitBalance ? b : -b;
                // The old account keeps the balance's analytics but its КОСГУ, which takes the default.
                std::array<int, 5> oldGiven = row.Analytics;
                if (const TTotalsChartAccount* a = FChart.Find(row.Account))
                    for (size_t i = 0; i < 5; ++i)
                        if (FKosguKind != 0 && a->Kinds[i] == FKosguKind) {
                            // A cleared value makes MapAnalytics take the default; left in place,
                            // it would count as given and win over it.
                            oldGiven[i] = 0;
                            break;
                        }
                // The old account is closed from the side opposite to its balance, so a debit
                // balance asks for the credit default, hence the negation.
                const TReformationSide old{row.Account, MapAnalytics(row.Account, !debitBalance, oldGiven, row)};
                const TReformationSide transitIn{transit1, MapAnalytics(transit1, debitBalance, s->Transit, row)};
                if (debitBalance)
                    append(transitIn, old, sum, kind);
                else
                    append(old, transitIn, sum, kind);
                if (newAccount == 0)
                    continue;
                const TReformationSide target{newAccount, MapAnalytics(newAccount, debitBalance, s->New, row)};
                // In the second row the transit account stands on the other side than in the
                // first, so its КОСГУ default is asked for that side.
                const TReformationSide transitOut{transit2, MapAnalytics(transit2, !debitBalance, s->Transit, row)};
                if (debitBalance)
                    append(target, transitOut, sum, kind);
                else
                    append(transitOut, target, sum, kind);
            }
            return true;
        },
        error, written);
}

// For each entry that a setting touches, the old accounts get the amount with a minus and the new
// accounts get it with a plus. The amounts are first gathered by accounts and analytics, so many
// entries can end in one row, and only then written.
bool TBalanceReformation::FillStorno(QString* error, int* written)
{
    if (!LoadSettings(error))
        return false;
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    if (!entries.IsReady) {
        if (error)
            *error = QStringLiteral("Журнал проводок не открывается.");
        return false;
    }
    entries.FieldList = QStringLiteral("ID_,IDACCDT_,IDANL1DT_,IDANL2DT_,IDANL3DT_,IDANL4DT_,IDANL5DT_,IDACCCT_,IDANL1CT_,IDANL2CT_,"
                                       "IDANL3CT_,IDANL4CT_,IDANL5CT_,SUM_,COL_");
    // Only entries marked as posted, of the document's own IDURL_ and IDUA_, are taken.
    entries.AddCondition(entries.TextTerm(QStringLiteral("ISPOST_"), QStringLiteral("1")), true);
    entries.AddCondition(entries.IdTerm(QStringLiteral("IDURL_"), RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")))));
    entries.AddCondition(entries.IdTerm(QStringLiteral("IDUA_"), RefIdOf(Document->JournalValue(QStringLiteral("_IDUA_")))));
    entries.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(QDate(date.year(), 1, 1)), QStringLiteral(">="));
    // The period runs to the end of the document's month and not to its date: 15 May gives 1
    // January to 31 May.
    entries.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(LastDayOfMonth(date)), QStringLiteral("<="));
    if (!entries.Open()) {
        if (error)
            *error = QStringLiteral("Журнал проводок не открывается.");
        return false;
    }
    cds::ClientDataSet* e = entries.ctClientDataSet1;
    auto field = [e](const QString& name) { return e->FindField(name); };
    struct TSideFields
    {
        cds::Field* Account;
        std::array<cds::Field*, 5> Anl;
    };
    TSideFields sides[2];
    // Index 0 is the debit and 1 the credit side, here and in own, moved and has.
    for (int s = 0; s < 2; ++s) {
        const QString suffix = s == 0 ? QStringLiteral("DT_") : QStringLiteral("CT_");
        sides[s].Account = field(QStringLiteral("IDACC") + suffix);
        for (int i = 0; i < 5; ++i)
            sides[s].Anl[size_t(i)] = field(QStringLiteral("IDANL%1").arg(i + 1) + suffix);
    }
    cds::Field* fSum = field(QStringLiteral("SUM_"));
    cds::Field* fCol = field(QStringLiteral("COL_"));

    std::map<TRowKey, TSums> sums;
    const int count = e->RecordCount();
    int number = 0, shown = -1;
    for (e->First(); !e->Eof(); e->Next()) {
        ShowProgress(Progress, QStringLiteral("Выполнено - "), ++number, count, shown);
        TReformationSide own[2], moved[2];
        for (int s = 0; s < 2; ++s) {
            own[s].Account = TotalsFields::Int(sides[s].Account);
            for (size_t i = 0; i < 5; ++i)
                own[s].Analytics[i] = TotalsFields::Int(sides[s].Anl[i]);
            // A side without a setting keeps its own account and analytics unless the second pass
            // below moves it.
            moved[s] = own[s];
        }
        QString n;           // the entry's new source of finance
        QString s;           // the source of the last side found in the chart
        bool has[2] = {false, false};
        bool lost = false;
        for (int k = 0; k < 2; ++k) {
            // The credit side comes second, so its source replaces that of the debit side when
            // both accounts are in the chart.
            if (InChart(own[k].Account))
                s = SourceOf(own[k].Account);
            const TReformationSetting* setting = FindSetting(own[k].Account, own[k].Analytics);
            if (!setting)
                continue;
            has[k] = true;
            const QString sideSource = SourceOf(own[k].Account);
            int target = 0;
            if (const TTotalsChartAccount* a = FChart.Find(setting->NewAccount)) {
                if (!a->Element) {
                    target = SubAccount(setting->NewAccount, sideSource);
                    // Under a group the side keeps its source, and that becomes the source of the
                    // whole entry.
                    n = sideSource;
                } else if (n.isEmpty() || a->IFin.trimmed() == n) {
                    target = setting->NewAccount;
                    n = a->IFin.trimmed();
                }
            }
            moved[k].Account = target;
            moved[k].Analytics = target ? MapStornoAnalytics(target, own[k], setting->New) : std::array<int, 5>{};
            // Here a setting must lead to a usable new account; FillBalances, in contrast, lets
            // one without a new account just close the balance.
            if (target == 0 && own[k].Account != 0)
                lost = true;
        }
        if (!has[0] && !has[1])
            continue;
        // A side without a setting follows the other one: when the entry's new source n differs
        // from s, its account is replaced by the one for n, so both sides end under one source.
        // With equal sources it stays where it is. This needs the final n and s, hence a pass of
        // its own.
        for (int k = 0; k < 2 && !lost; ++k) {
            if (has[k] || own[k].Account == 0 || n == s)
                continue;
            const int target = SubAccount(own[k].Account, n);
            moved[k].Account = target;
            moved[k].Analytics = target ? MapStornoAnalytics(target, own[k], {}) : std::array<int, 5>{};
            if (target == 0)
                lost = true;
        }
        // A lost entry adds neither its reversal nor its new form; a reversal alone would remove
        // the amount from the old accounts without entering it anywhere.
        if (lost)
            continue;
        const TMoney sum = TotalsFields::Money(fSum), col = TotalsFields::Money(fCol);
        // An entry of 100 adds -100 under its own key and +100 under the new one. If both keys are
        // the same, the total is unchanged.
        TSums& reversal = sums[KeyOf(own[0], own[1])];
        reversal.Sum -= sum;
        reversal.Col -= col;
        TSums& entry = sums[KeyOf(moved[0], moved[1])];
        entry.Sum += sum;
        entry.Col += col;
    }

    const int id = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));
    return ReconciliationBooks::WriteDocumentRows(
        Document,
        [&](TDnDataSet* rows, int& made) {
            cds::ClientDataSet* r = rows->ctClientDataSet1;
            // Rows kept from before take the sums of their accounts and analytics.
            auto rowKey = [rows]() {
                // The layout must be that of KeyOf, or the rows already in the document would not
                // be found by the keys of sums.
                TRowKey key{};
                key[0] = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_")));
                key[6] = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCKS_")));
                for (int i = 0; i < 5; ++i) {
                    key[size_t(1 + i)] = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL%1BS_").arg(i + 1)));
                    key[size_t(7 + i)] = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL%1KS_").arg(i + 1)));
                }
                return key;
            };
            std::map<TRowKey, cds::Bookmark> existing;
            // If two rows share a key, emplace keeps the first, and that row alone takes the new
            // amount.
            if (r->Active())
                for (r->First(); !r->Eof(); r->Next())
                    existing.emplace(rowKey(), r->GetBookmark());
            int npp = Document->NextRowNpp();
            // The map runs in key order, so new rows are numbered by debit account id first, then
            // by its analytics.
            for (const auto& [key, v] : sums) {
                // Amounts that cancelled out make no row; a row is still needed when only one of
                // the two totals is 0.
                if (v.Sum == 0 && v.Col == 0)
                    continue;
                auto found = existing.find(key);
                if (found != existing.end()) {
                    r->GotoBookmark(found->second);
                    if (!rows->Edit())
                        throw EDnError(QStringLiteral("Строка документа не изменена."));
                    // The total is added to what the row holds and does not replace it: 40 in the
                    // row and -100 here leave -60. The adding is done in TMoney, and only the
                    // result is turned into a double.
                    rows->SetFieldValue(QStringLiteral("_SUM_"),
                                        cds::Value(MoneyToDouble(MoneyOf(rows->GetFieldValue(QStringLiteral("_SUM_"))) + v.Sum)));
                    rows->SetFieldValue(QStringLiteral("_COL_"),
                                        cds::Value(MoneyToDouble(MoneyOf(rows->GetFieldValue(QStringLiteral("_COL_"))) + v.Col)));
                } else {
                    if (!rows->Insert())
                        throw EDnError(QStringLiteral("Строка документа не добавлена."));
                    rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
                    // The number advances only for added rows; a changed row keeps the one it has.
                    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp++));
                    rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(key[0]));
                    rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(key[6]));
                    for (int i = 0; i < 5; ++i) {
                        rows->SetFieldValue(QStringLiteral("_IDANL%1BS_").arg(i + 1), cds::Value(key[size_t(1 + i)]));
                        rows->SetFieldValue(QStringLiteral("_IDANL%1KS_").arg(i + 1), cds::Value(key[size_t(7 + i)]));
                    }
                    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(v.Sum)));
                    rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(MoneyToDouble(v.Col)));
                }
                if (!rows->Post())
                    throw EDnError(QStringLiteral("Строка документа не записана."));
                // Changed and added rows are counted alike.
                ++made;
            }
            return true;
        },
        error, written);
}
