/*
 * Turns the entries and balances of one account into a card with an amount column per value of one
 * analytic kind. A run first writes typed work lines into ReportTable from the entries and then
 * from the folded balance rows, and both steps collect the values they meet in FColumns. The
 * sorted list then defines the card table, the work lines are gathered into it by type and by
 * entry or date, and the rows the layout needs are added before the report is built. Line types
 * order the card: 11 and 12 opening balances, 20 and 30 debit entries and turnover, 40 and 50 the
 * credit ones, 61 and 62 closing balances. A work line finds its column by the name "F" plus the
 * value id, so a value has to go through AddColumn before the card table is created.
 */
#include "reports/ledger/uR2019RepForm.h"

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uMultiColumnCard.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace uR2019RepForm {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

const QString kCardKey = QStringLiteral("ОТЧ.ТАБЛИЦА.КАРТОЧКА_0504054");

// A balance sum's name: "BD", "BC", "ED" or "EC" and the value id; its line type.
QString BalanceLineType(const QString& name)
{
    // Just the first two letters are looked up, so "BD42" gives "11" and "EC7" gives "62". The
    // first digit also tells AnalyseBalances which date the line gets: 1 for the start of the
    // period, otherwise the end.
    static const QHash<QString, QString> types = {
        {QStringLiteral("BD"), QStringLiteral("11")}, {QStringLiteral("BC"), QStringLiteral("12")},
        {QStringLiteral("ED"), QStringLiteral("61")}, {QStringLiteral("EC"), QStringLiteral("62")}};
    return types.value(name.left(2));
}

}  // namespace uR2019RepForm

using namespace uR2019RepForm;

TR2019RepForm::TR2019RepForm(const TMDIFormParams& params, QWidget* parent) : TMultiColumnCardForm(params, parent)
{
    AddAnalitFilterColumn(FOptionsRow, QStringLiteral("ctPanelDetail"), QStringLiteral("ctDBCheckBoxIsDetail"), ctPanelDetail,
                          ctDBCheckBoxIsDetail, [this] { StoreSettings(); }, QStringLiteral("Развернуть"));
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout()))
        main->addStretch(1);
    // Level n sits at index n - 1 in the box arrays, so the loop covers indexes 1 to 4 and leaves
    // out level 1. The pairs are in FBoxes before LoadSettings runs below.
    for (int n = 2; n <= 5; ++n) {
        FBoxes.push_back({ctDBCheckBoxIsDetail[size_t(n - 1)], ParamLevelKey("ISDETAIL", n)});
        FResetOnAccount << ParamLevelKey("ISDETAIL", n);
    }
    LoadSettings();
    FormShow();
}

// Called straight from the constructor, after the settings are loaded. Both columns of boxes are
// placed by the same analytic frame, which keeps a detail box in line with the filter box of its
// level.
void TR2019RepForm::FormShow()
{
    PlaceAnalitFilterPanels(*ctAnalitFrame, ctPanelFltr);
    PlaceAnalitFilterPanels(*ctAnalitFrame, ctPanelDetail);
    // The first level is never the detail level: its row keeps its place.
    ctDBCheckBoxIsDetail[0]->hide();
}

void TR2019RepForm::ApplicationEvents1Idle()
{
    if (ParamRecordReady(ParamRecord) && !Running) {
        SyncAccount();
        // At most one detail level: a box is open while its level is kept and no other is ticked.
        int ticked = 0;
        // Keeps the lowest ticked level: with 3 and 5 both ticked the result is 3, and box 5 is
        // then disabled. The run picks its level in the same order, lowest first.
        for (int n = 2; n <= 5; ++n)
            if (ctDBCheckBoxIsDetail[size_t(n - 1)]->isChecked())
                ticked = ticked == 0 ? n : ticked;
        // The enabled state of the filter box shows whether the level is open for the account;
        // whether that box is ticked plays no part here.
        for (int n = 2; n <= 5; ++n)
            ctDBCheckBoxIsDetail[size_t(n - 1)]->setEnabled(ctDBCheckBoxFltr[size_t(n - 1)]->isEnabled()
                                                            && (ticked == 0 || ticked == n));
        // The level 2 box is shown for a chosen off-balance account and hidden for the others.
        ctDBCheckBoxIsDetail[1]->setVisible(Account->AccountId != 0 && Account->IsOffBalance);
        // The report stays closed without an account, without a ticked level, or while
        // DetailChosen refuses. The flag is set before the base handler is called at the end.
        HoldReportDisabled = ChosenParamAccount(*this) == 0 || ticked == 0 || !DetailChosen();
        cmdGetReport->setEnabled(!HoldReportDisabled);
    }
    TCustomReportForm::ApplicationEvents1Idle();
}

bool TR2019RepForm::Refuses() const
{
    // The code is tested by substring. The variants with a leading space need the space right
    // before the digits, so a code holding just "117" does not pass through them.
    const QString code = Account->Code;
    // Off-balance accounts only of the budget's receipts and disposals of funds; groups never.
    return !Account->IsElement || Account->IsTechnical || IsTaxAccountingAccount(Account->AccountId)
           || (Account->IsOffBalance && !code.contains(QStringLiteral("А17")) && !code.contains(QStringLiteral("А18"))
               && !code.contains(QStringLiteral(" 17")) && !code.contains(QStringLiteral(" 18")));
}

std::array<int, 5> TR2019RepForm::KindsOf(int accountId)
{
    const TTotalsChartAccount* account = Totals->Chart().Find(accountId);
    return account ? account->Kinds : std::array<int, 5>{};
}

// Finds the level at which this account keeps the detail kind. Accounts under the chosen one may
// keep it at another level, so the level ticked on the form can't be used for their values. With
// FKind 7 and kinds {3, 0, 7, 0, 0} the result is 3; the first match wins, and 0 means the account
// lacks the kind. The test of FKind against 0 keeps an empty level from matching.
int TR2019RepForm::DetailLevelOf(int accountId)
{
    const std::array<int, 5> kinds = KindsOf(accountId);
    for (int j = 1; j <= 5; ++j)
        if (FKind != 0 && kinds[size_t(j - 1)] == FKind)
            return j;
    return 0;
}

// Registers a value as a card column once, however many entries and balances carry it; FColumnIds
// serves as the set of ids already seen.
void TR2019RepForm::AddColumn(int value)
{
    if (FColumnIds.contains(value))
        return;
    FColumnIds.insert(value, true);
    QString text;
    Account->GetSubcontoText(-1, FLevel, value, false, false, false, false, 0, text);
    // A value deleted from its book since the entry was made.
    if (text.trimmed().isEmpty())
        text = QStringLiteral("не заполнено");
    // The item has the form "text=id". Equals signs are taken out of the text so that the id can
    // be cut off after the sign: the text "А=Б" with id 42 is stored as "АБ=42".
    FColumns << text.trimmed().remove(QLatin1Char('=')) + QLatin1Char('=') + QString::number(value);
}

void TR2019RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2019RepForm::cmdGetReportExecute()
{
    // An account deleted from the chart since it was chosen gives nothing.
    if (!BeginCardRun([] {}))
        return;
    // The level is read from the parameter record and not from the boxes, and the lowest flagged
    // level wins. Without a flagged level, or with a level that has no kind, the run ends before
    // any table is prepared.
    FLevel = 0;
    for (int n = 2; n <= 5 && FLevel == 0; ++n)
        if (ParamFlag(ParamRecord, ParamLevelKey("ISDETAIL", n)))
            FLevel = n;
    FKind = FLevel != 0 ? Account->GetSubcontoKind(FLevel) : 0;
    if (FKind == 0)
        return;
    FStart = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    FEnd = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    Account->CreateSubcontoReferences(FChosen);
    // The work lines' types are two characters.
    const cds::FieldDefs work = {{QStringLiteral("TYPE_"), cds::FieldType::String, 2}};
    // The index matches the detail chosen: lines of one type stand together, ordered by entry id
    // or by date.
    if (!PrepareCardRun(work, FByEntry ? QStringLiteral("TYPE_;IDENT_") : QStringLiteral("TYPE_;DATE_")))
        return;
    // The form can run many times, so columns and balances of the previous run must go first.
    // Otherwise old values would come back as columns and FBalances would add to old sums.
    FColumns.clear();
    FColumnIds.clear();
    FBalances.clear();
    if (!AnalyseEntries() || !AnalyseBalances())
        return;
    // The items start with the value's text, so this orders the columns by text, ignoring case. It
    // has to come before CreateCardTable, which creates the fields in list order.
    FColumns.sort(Qt::CaseInsensitive);
    CreateCardTable();
    // A line per type and entry or date; its total in ITOG_ and in the form's "Сумма" column.
    const bool filled = FillCardTable(
        [this](TDnDataSet& t) {
            const QString type = t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed();
            StartTextLine(type, t.GetFieldValue(QStringLiteral("_DATE_")).toDate());
            // Just entry lines, debit "20" and credit "40", carry the journal code, description
            // and id, and only in the detail by entry; in the detail by date one line can cover
            // several entries.
            if (FByEntry && (type == QStringLiteral("20") || type == QStringLiteral("40"))) {
                WriteClippedText(*FCard, QStringLiteral("_CODEJE_"), t.GetFieldValue(QStringLiteral("_CODEJE_")).toString().trimmed());
                WriteClippedText(*FCard, QStringLiteral("_DESCR_"), t.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed());
                FCard->SetFieldValue(QStringLiteral("_IDENT_"), t.GetFieldValue(QStringLiteral("_IDENT_")));
            }
        },
        [](const QString&) { return QStringList{QStringLiteral("ITOG_"), QStringLiteral("SUM_")}; });
    if (!filled)
        return;
    // Must follow the filling, since it looks for the types the card still lacks. It leaves the
    // card indexed by TYPE_ alone, hence the index with the date set again before the build.
    AddMissingRows();
    FCard->ctClientDataSet1->SetIndexFieldNames(QStringLiteral("TYPE_;DATE_"));
    BuildCard(&FColumns, nullptr);
}

// Writes up to four work lines for an entry: an entry line and a turnover line for each side that
// lies under the chosen account. An entry between two accounts under it therefore shows in both
// the debit and the credit part.
bool TR2019RepForm::AnalyseEntries()
{
    TTotalsChart& chart = Totals->Chart();
    return WalkKeptEntries(*this, *Totals, QStringLiteral("Анализ проводок - "), [&](cds::ClientDataSet* entries) {
        auto field = [entries](const QString& name) { return entries->FindField(name); };
        const TMoney sum = Money(field(QStringLiteral("SUM_")));
        if (sum == 0)
            return;
        const int debitAccount = Int(field(QStringLiteral("IDACCDT_"))), creditAccount = Int(field(QStringLiteral("IDACCCT_")));
        int journal = 0;
        QString journalCode;
        GetEntryJournal(debitAccount, creditAccount, journal, journalCode);
        const QDate date = field(QStringLiteral("DOCDATE_"))->AsValue().toDate();
        const int id = Int(field(QStringLiteral("ID_")));
        const QString descr = Text(field(QStringLiteral("DESCR_")));
        for (const bool credit : {false, true}) {
            const QString side = credit ? QStringLiteral("CT_") : QStringLiteral("DT_");
            const int account = credit ? creditAccount : debitAccount;
            if (!chart.IsUnder(account, FChosen))
                continue;
            // The analytic fields are named by level and side, such as "IDANL3DT_" for level 3 of
            // the debit.
            std::array<int, 5> values{};
            for (int n = 1; n <= 5; ++n)
                values[size_t(n - 1)] = Int(field(QStringLiteral("IDANL%1").arg(n) + side));
            const int position = DetailLevelOf(account);
            // A side without the detail kind has no column to go to and is left out. The filter
            // compares by kind for the same reason as DetailLevelOf: levels differ between
            // accounts.
            if (position == 0 || !FFilter.PassesByKinds(KindsOf(account), values))
                continue;
            const int value = values[size_t(position - 1)];
            AddColumn(value);
            // A debit of 100 with value 42 gives a "20" line on the entry's date and a "30" line
            // on FEnd, both in column F42. Turnover lines share one date and carry no entry id, so
            // they gather into a single line per type.
            AddWorkLine(credit ? QStringLiteral("40") : QStringLiteral("20"), date, value, sum, id, descr, journalCode);
            AddWorkLine(credit ? QStringLiteral("50") : QStringLiteral("30"), FEnd, value, sum);
        }
    });
}

// Adds the opening and closing balances up by value first and writes the work lines afterwards, so
// a value spread over several folded rows gives one line per balance type.
bool TR2019RepForm::AnalyseBalances()
{
    const bool walked = WalkFoldedRows(*this, Totals->MainDataSet, QStringLiteral("Анализ сальдо - "), [&](const TRegisterFields& f) {
        const int account = Int(f.IdAcc);
        std::array<int, 5> values{};
        for (int i = 0; i < 5; ++i)
            values[size_t(i)] = Int(f.IdAnl[size_t(i)]);
        const int position = DetailLevelOf(account);
        if (position == 0 || !FFilter.PassesByKinds(KindsOf(account), values))
            return;
        const int value = values[size_t(position - 1)];
        double openingDt = MoneyToDouble(Money(f.RSaldoBDt)), openingCt = MoneyToDouble(Money(f.RSaldoBCt));
        double closingDt = MoneyToDouble(Money(f.RSaldoEDt)), closingCt = MoneyToDouble(Money(f.RSaldoECt));
        // The debit and credit of a balance are collapsed within each row, before the rows are
        // summed by value. Opening and closing balances are handled apart.
        Account->CollapseBalance(openingDt, openingCt);
        Account->CollapseBalance(closingDt, closingCt);
        const std::pair<const char*, double> sums[] = {{"BD", openingDt}, {"BC", openingCt}, {"ED", closingDt}, {"EC", closingCt}};
        // The map key joins the balance name and the value id: an opening debit of value 42 is
        // added under "BD42", and the loop below reads the id back from the third character on.
        for (const auto& [name, amount] : sums)
            if (amount != 0)
                FBalances[QString::fromLatin1(name) + QString::number(value)] += MoneyOf(amount);
    });
    if (!walked)
        return false;
    for (const auto& [name, amount] : FBalances) {
        // Amounts of several rows can cancel out; such a sum adds neither a line nor a column.
        if (amount == 0)
            continue;
        const int value = name.mid(2).toInt();
        AddColumn(value);
        const QString type = BalanceLineType(name);
        AddWorkLine(type, type.startsWith(QLatin1Char('1')) ? FStart : FEnd, value, amount);
    }
    return true;
}

// Writes one work line. The field name stored in _FNAME_ must equal the name CreateCardTable gives
// the value's column, "F42" for 42. Entry id, description and journal are stored just in the
// detail by entry and for a nonzero id, so turnovers and balances leave them unset.
void TR2019RepForm::AddWorkLine(const QString& type, const QDate& date, int value, qint64 sum, int entry, const QString& descr,
                                const QString& journal)
{
    TDnDataSet& t = *ReportTable;
    t.Insert();
    t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(type));
    t.SetFieldValue(QStringLiteral("_DATE_"), cds::Value(date));
    t.SetFieldValue(QStringLiteral("_FNAME_"), cds::Value(QStringLiteral("F") + QString::number(value)));
    t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(sum)));
    if (FByEntry && entry != 0) {
        t.SetFieldValue(QStringLiteral("_IDENT_"), cds::Value(entry));
        WriteClippedText(t, QStringLiteral("_DESCR_"), descr);
        WriteClippedText(t, QStringLiteral("_CODEJE_"), journal);
    }
    t.Post();
}

// Defines the fixed fields, then an amount field per item of FColumns, then the two totals. The
// list must be complete and sorted by now, because later values would have no field.
void TR2019RepForm::CreateCardTable()
{
    cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::String, 2},
                           {QStringLiteral("DATE_"), cds::FieldType::Date},
                           {QStringLiteral("CODEJE_"), cds::FieldType::String, 20},
                           {QStringLiteral("DESCR_"), cds::FieldType::String, 200}};
    for (int n = 1; n <= 5; ++n)
        defs.push_back({QStringLiteral("IDANL%1_").arg(n), cds::FieldType::Integer});
    defs.push_back({QStringLiteral("IDENT_"), cds::FieldType::Integer});
    // The part after the last equals sign is the id, so "АБ=42" becomes the field F42.
    for (const QString& column : FColumns)
        defs.push_back({QStringLiteral("F") + column.section(QLatin1Char('='), -1), cds::FieldType::Float, 0, 2});
    defs.push_back({QStringLiteral("ITOG_"), cds::FieldType::Float, 0, 2});
    // The line's amount of the form's "Сумма" column: its total.
    defs.push_back({QStringLiteral("SUM_"), cds::FieldType::Float, 0, 2});
    TMultiColumnCardForm::CreateCardTable(kCardKey, defs);
}

// The account is shown as it stands in the account box. Entry types "20" and "40" have no fixed
// text and give an empty string.
QString TR2019RepForm::LineText(const QString& type) const
{
    const QString account = ctAnalitFrame->ctAccountFrame->ctDBEdit->text().trimmed();
    const QString start = FStart.toString(QStringLiteral("dd.MM.yyyy")), end = FEnd.toString(QStringLiteral("dd.MM.yyyy"));
    if (type == QStringLiteral("11"))
        return QStringLiteral("Остаток по дебету счета ") + account + QStringLiteral(" на ") + start + QStringLiteral(" г.");
    if (type == QStringLiteral("12"))
        return QStringLiteral("Остаток по кредиту счета ") + account + QStringLiteral(" на ") + start + QStringLiteral(" г.");
    if (type == QStringLiteral("30"))
        return QStringLiteral("Итого оборотов по дебету счета ") + account;
    if (type == QStringLiteral("50"))
        return QStringLiteral("Итого оборотов по кредиту счета ") + account;
    if (type == QStringLiteral("61"))
        return QStringLiteral("Остаток по дебету счета ") + account + QStringLiteral(" на ") + end + QStringLiteral(" г.");
    if (type == QStringLiteral("62"))
        return QStringLiteral("Остаток по кредиту счета ") + account + QStringLiteral(" на ") + end + QStringLiteral(" г.");
    return QString();
}

// Opens the card line and leaves it unposted, so that the caller can add fields; AddMissingRows
// posts it itself.
void TR2019RepForm::StartTextLine(const QString& type, const QDate& date)
{
    StartCardLine(cds::Value(type), date);
    if (type != QStringLiteral("20") && type != QStringLiteral("40"))
        WriteClippedText(*FCard, QStringLiteral("_DESCR_"), LineText(type));
}

// Makes sure the card has both turnover lines and at least one opening and one closing balance
// line, even for a period without movement. The added lines carry no amounts.
void TR2019RepForm::AddMissingRows()
{
    cds::ClientDataSet* set = FCard->ctClientDataSet1;
    // The search below passes one key value, so the index has to be TYPE_ alone.
    set->SetIndexFieldNames(QStringLiteral("TYPE_"));
    auto has = [set](const char* type) { return set->FindKey({cds::Value(QString::fromLatin1(type))}); };
    auto add = [this](const QString& type, const QDate& date) {
        StartTextLine(type, date);
        FCard->Post();
    };
    const bool passive = Account->Activity == 2;
    if (!has("30"))
        add(QStringLiteral("30"), FEnd);
    if (!has("50"))
        add(QStringLiteral("50"), FEnd);
    // An account with activity 2 gets its empty balance on the credit side ("12", and "62" below),
    // other accounts on the debit side. One existing line of either side is enough to add nothing.
    if (!has("11") && !has("12"))
        add(passive ? QStringLiteral("12") : QStringLiteral("11"), FStart);
    if (!has("61") && !has("62"))
        add(passive ? QStringLiteral("62") : QStringLiteral("61"), FEnd);
}
