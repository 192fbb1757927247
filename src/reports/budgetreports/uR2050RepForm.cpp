/*
 * Fills a table of budget execution amounts for one personal account, or for the accounts of its
 * kind, and hands it to the report. cmdGetReportExecute fixes the run's settings in fields, has
 * Totals compute turnovers and collect entries for a fixed set of accounts, and then runs numbered
 * steps over them. AddAccountTurnovers reads the totals, AddCorrespondenceEntries the entries by
 * debit and credit pair. Both drop rows of other personal accounts, open a table row through
 * LocateClassificationRow, change it with Add and post it. A break in a step leaves the report
 * unbuilt.
 */
#include "reports/budgetreports/uR2050RepForm.h"

#include "reports/budgetreports/uBudgetAccountLists.h"
#include "reports/budgetreports/uBudgetFormControls.h"
#include "reports/budgetreports/uTaxRegisterForm.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Serves as the index of the report table and as the list of its code columns.
// LocateClassificationRow puts its seven codes in this same order, so a change here needs the
// matching change there.
const QString kCodesKey = QStringLiteral("_CODEPPP_;CODEFKR_;CODECS_;CODEKVR_;CODEDKBK_;CODEEKR_;CODEDKOSG_");
const QString kPersonalAccounts = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ");
const QString kKosguDetails = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ");
const QString kBudgetSource = QStringLiteral("БТ");
const QStringList kAmountColumns = {QStringLiteral("_SUMLBOG_"),  QStringLiteral("_SUMLBOM_"), QStringLiteral("_SUMFINDT_"),
                                    QStringLiteral("_SUMFINCT_"), QStringLiteral("_SUMCRDT_"), QStringLiteral("_SUMCRCT_"),
                                    QStringLiteral("_SUMBO_"),    QStringLiteral("_SALDOFIN_")};

QString PairText(int entity, int account)
{
    return QStringLiteral("[%1][%2]").arg(entity).arg(account);
}

// The account lists of the steps: the accounts of the totals steps, and the debit and credit
// accounts of the entries steps.
QStringList TurnoverCodes(int kind)
{
    // The kinds are the step numbers cmdGetReportExecute passes to AddAccountTurnovers; the same
    // numbers mean other steps in PairStep. A kind added here must also join the list of accounts
    // read there, or the totals are calculated without its accounts.
    switch (kind) {
    case 1: return {QStringLiteral("304.05")};
    case 3: return {QStringLiteral("А18"), QStringLiteral(" 18")};
    case 4: return {QStringLiteral("СОФ.ОФ")};
    case 5: return {QStringLiteral("СМТ.РВ")};
    default: return {};
    }
}

QString TurnoverProgress(int kind)
{
    return kind == 4 ? QStringLiteral("Финансирование") : kind == 5 ? QStringLiteral("План") : QStringLiteral("Кассовый расход");
}

struct TPairStep
{
    QStringList Debit, Credit;
    // Both pointers refer to string literals, which outlive the struct. Column is later read as
    // Latin-1 and Progress as UTF-8, so Cyrillic text fits the second and not the first.
    const char* Column;
    const char* Progress;
};

TPairStep PairStep(int kind)
{
    const QStringList funds = {QStringLiteral("201.01"), QStringLiteral("201.10"), QStringLiteral("201.20")};
    const QStringList received = {QStringLiteral("501.15.1"), QStringLiteral("501.25.1"), QStringLiteral("501.35.1")};
    const QStringList limits = {QStringLiteral("501.13.1"), QStringLiteral("501.23.1"), QStringLiteral("501.33.1")};
    switch (kind) {
    case 1: return {received, limits, "_SUMLBOG_", "План"};
    case 2: return {limits, {QStringLiteral("502")}, "_SUMBO_", "БО"};
    case 3: return {funds, {QStringLiteral("304.04")}, "_SUMFINDT_", "Финансирование"};
    case 4: return {{QStringLiteral("304.04")}, funds, "_SUMFINCT_", "Финансирование"};
    default: return {{QStringLiteral("504.12.2")}, {QStringLiteral("502.12.2")}, "_SUMBO_", "БО"};
    }
}

}  // namespace

const QString TR2050RepForm::GeneralKey = QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_ОБЩАЯ");
const QString TR2050RepForm::SpecialKey = QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_СПЕЦИАЛЬНАЯ");

TR2050RepForm::TR2050RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

// Defined here because the header merely declares TBookCodes, and unique_ptr needs the complete
// type to delete it.
TR2050RepForm::~TR2050RepForm() = default;

void TR2050RepForm::FormCreate()
{
    ctBitBtnConditions->hide();
    // Starting value for the comparison in ApplicationEvents1Idle. Left at 0, it would make the
    // first idle call see a change of legal entity and clear an account already stored in the
    // parameters.
    FEntity = ParamRecordReady(ParamRecord) ? RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDURL_"))) : 0;

    ctPanelLSUL = new QFrame(ctPanelMain);
    ctPanelLSUL->setObjectName(QStringLiteral("ctPanelLSUL"));
    auto* lsul = new QHBoxLayout(ctPanelLSUL);
    lsul->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameLS = NewPanelChoiceFrame(*this, ctPanelLS, "ctPanelLS", "ctRefChoiceFrameLS", QStringLiteral("Л/счет:"),
                                             QStringLiteral("IDLS_"), kPersonalAccounts, false, ctPanelLSUL);
    FollowEntityOwner(*this, ctRefChoiceFrameLS);
    ctPanelNoUL = new QFrame(ctPanelLSUL);
    ctPanelNoUL->setObjectName(QStringLiteral("ctPanelNoUL"));
    auto* noUl = new QHBoxLayout(ctPanelNoUL);
    noUl->setContentsMargins(0, 0, 0, 0);
    ctDBCheckBoxNoUL = new QCheckBox(QStringLiteral("без учета ЮЛ"), ctPanelNoUL);
    ctDBCheckBoxNoUL->setObjectName(QStringLiteral("ctDBCheckBoxNoUL"));
    noUl->addWidget(ctDBCheckBoxNoUL);
    lsul->addWidget(ctPanelLS, 1);
    lsul->addWidget(ctPanelNoUL);

    ctGroupBoxDeteil = new QGroupBox(QStringLiteral(" Детализация "), ctPanelMain);
    ctGroupBoxDeteil->setObjectName(QStringLiteral("ctGroupBoxDeteil"));
    auto* detail = new QHBoxLayout(ctGroupBoxDeteil);
    ctDBCheckBoxDKBK = new QCheckBox(QStringLiteral("по КБК"), ctGroupBoxDeteil);
    ctDBCheckBoxDKBK->setObjectName(QStringLiteral("ctDBCheckBoxDKBK"));
    ctDBCheckBoxDKOSGU = new QCheckBox(QStringLiteral("по КОСГУ"), ctGroupBoxDeteil);
    ctDBCheckBoxDKOSGU->setObjectName(QStringLiteral("ctDBCheckBoxDKOSGU"));
    detail->addWidget(ctDBCheckBoxDKBK);
    detail->addWidget(ctDBCheckBoxDKOSGU);
    const QList<TParamCheckBox> boxes{{ctDBCheckBoxNoUL, QStringLiteral("_ISNOUL_")},
                                      {ctDBCheckBoxDKBK, QStringLiteral("_ISDETKBK_")},
                                      {ctDBCheckBoxDKOSGU, QStringLiteral("_ISDETKOSG_")}};
    // Loaded before the signals are connected, so that loading does not write back. Afterwards a
    // toggle of one box stores the three together.
    LoadParamCheckBoxes(ParamRecord, boxes);
    for (const TParamCheckBox& b : boxes)
        connect(b.Box, &QAbstractButton::toggled, this, [this, boxes] { StoreParamCheckBoxes(ParamRecord, boxes); });

    TypeFormButtons = NewParamRadioGroup(*this, ctDBRadioGroup, "ctDBRadioGroup", QStringLiteral(" Тип формы "),
                                         {QStringLiteral("Типовая"), QStringLiteral("Не типовая")}, QStringLiteral("_TYPEFORM_"), {});
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelLSUL);
        main->addWidget(ctGroupBoxDeteil);
        main->addWidget(ctDBRadioGroup);
        main->addStretch(1);
    }
}

void TR2050RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    if (!ParamRecordReady(ParamRecord))
        return;
    // Another legal entity: the personal account chosen for the former one is let go.
    const int entity = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDURL_")));
    if (entity != FEntity && RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDLS_"))) != 0) {
        ParamRecord->Edit();
        ParamRecord->SetFieldValue(QStringLiteral("_IDLS_"), cds::Value(0));
        ParamRecord->Post();
        ctRefChoiceFrameLS->SyncToID(0);
    }
    FEntity = entity;
}

void TR2050RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Opens the chosen account's record and resolves its kind to a name in the enumeration. No
// account, no record or no kind gives false, and the run then reads the accounts outside the
// budget source.
bool TR2050RepForm::DetectBudgetAccount()
{
    const int chosen = ParamRecordReady(ParamRecord) ? RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDLS_"))) : 0;
    if (chosen == 0)
        return false;
    TDnDataSet account(nullptr, kPersonalAccounts);
    account.AddCondition(account.IdTerm(QStringLiteral("ID_"), chosen), true);
    if (!account.Open() || account.RecordCount() == 0)
        return false;
    const int kind = RefIdOf(account.GetFieldValue(QStringLiteral("_IDVIDLS_")));
    if (kind == 0 && RefIdOf(account.GetFieldValue(QStringLiteral("_IDKAZN_"))) == 0)
        return false;
    const int kindsBook = ShellServices()->ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_Л_СЧ_КАЗНАЧЕЙСТВА"));
    TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), kindsBook > 0 ? kindsBook : -1);
    if (kindsBook <= 0 || kind == 0 || !kinds.IsReady || !kinds.Open()
        || !kinds.LocateRecord(QStringLiteral("_ID_"), cds::Value(kind), true, cds::LocateDefault))
        return false;
    // The kind is recognised by its name, not its id; letter case and outer blanks do not matter,
    // but renaming it in the catalogue changes the result.
    const QString name = kinds.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed().toUpper();
    return name == QStringLiteral("СЧЕТ РАСПОРЯДИТЕЛЯ") || name == QStringLiteral("СЧЕТ БЮДЖЕТОПОЛУЧАТЕЛЯ");
}

// Fills the set both sorts of step test their rows against; an empty set rejects them all. FEntity
// must already hold the legal entity of the run, since it is half of the pair stored for a single
// account.
void TR2050RepForm::CollectAllowedAccounts()
{
    FAllowed.clear();
    TDnDataSet& p = *ParamRecord;
    const int chosen = RefIdOf(p.GetFieldValue(QStringLiteral("_IDLS_")));
    // No personal account: nothing is counted.
    if (chosen == 0)
        return;
    if (!ParamFlag(ParamRecord, QStringLiteral("_ISNOUL_"))) {
        FAllowed.insert(PairText(FEntity, chosen));
        return;
    }
    TDnDataSet accounts(nullptr, kPersonalAccounts);
    if (!accounts.IsReady || !accounts.Open())
        return;
    // Accounts sharing the chosen account's kind are let in, each paired with its own owner. A
    // chosen account of kind 4 thus brings in the kind 4 accounts of other legal entities too.
    int kind = 0;
    if (accounts.LocateRecord(QStringLiteral("_ID_"), cds::Value(chosen), true, cds::LocateDefault))
        kind = RefIdOf(accounts.GetFieldValue(QStringLiteral("_IDVIDLS_")));
    for (accounts.First(); !accounts.ctClientDataSet1->Eof(); accounts.Next())
        if (RefIdOf(accounts.GetFieldValue(QStringLiteral("_IDVIDLS_"))) == kind)
            FAllowed.insert(PairText(RefIdOf(accounts.GetFieldValue(QStringLiteral("_OWNER_"))),
                                     RefIdOf(accounts.GetFieldValue(QStringLiteral("_ID_")))));
}

bool TR2050RepForm::IsAllowedAccount(int entity, int account) const
{
    return FAllowed.contains(PairText(entity, account));
}

QList<int> TR2050RepForm::CollectAccountIds(const QStringList& codes)
{
    // Every code is read, an element or a group; a code missing from the chart drops only itself.
    QList<int> ids;
    TTotalsChart& chart = Totals->Chart();
    for (const QString& code : codes) {
        const int id = chart.IdByCode(code);
        const TTotalsChartAccount* account = chart.Find(id);
        if (!account)
            continue;
        // An element named by its own code is taken whatever its financing source; the source test
        // below applies to elements found under a group.
        if (account->Element) {
            if (!ids.contains(id))
                ids << id;
            continue;
        }
        for (int element : chart.ElementsUnder(id)) {
            const TTotalsChartAccount* a = chart.Find(element);
            // With FBudget true an element of source "БТ" passes, with FBudget false an element of
            // another source, so FBudget must be set before the call. Duplicates are kept out
            // because an id listed twice would have its turnovers added twice.
            if (a && a->Element && (a->IFin.trimmed() == kBudgetSource) == FBudget && !ids.contains(element))
                ids << element;
        }
    }
    return ids;
}

// Callers treat 0 as "no such analytic on this account"; another result becomes the number in an
// IDANL column name.
int TR2050RepForm::AnalyticLevelOfKind(int account, int kind)
{
    return ChartAnalyticLevel(Totals->Chart(), account, kind);
}

void TR2050RepForm::cmdGetReportExecute()
{
    if (!StartBudgetRun(*this, true, true))
        return;
    TDnDataSet& p = *ParamRecord;
    if (!OpenReportTableAfresh(*ReportTable, kCodesKey))
        return;
    FFormType = ParamText(ParamRecord, QStringLiteral("_TYPEFORM_"));
    if (FFormType.isEmpty())
        FFormType = QStringLiteral("0");
    FDetailKbk = ParamFlag(ParamRecord, QStringLiteral("_ISDETKBK_"));
    FDetailKind = ParamFlag(ParamRecord, QStringLiteral("_ISDETKOSG_")) ? ShellServices()->ReferenceIdByKind(kKosguDetails) : 0;
    // The order counts: CollectAllowedAccounts pairs the account with FEntity, and
    // CollectAccountIds, called further down, filters by FBudget.
    FEntity = RefIdOf(p.GetFieldValue(QStringLiteral("_IDURL_")));
    FBudget = DetectBudgetAccount();
    CollectAllowedAccounts();
    FEnd = p.GetFieldValue(QStringLiteral("_EDATE_")).toDate();

    TBookkeepingTotals& totals = *Totals;
    totals.ClearParams();
    // With the flag on, the allowed accounts may belong to several legal entities, so the totals
    // are not limited to one and IsAllowedAccount sifts the rows later.
    if (!ParamFlag(ParamRecord, QStringLiteral("_ISNOUL_")))
        totals.LegalEntityId = FEntity;
    totals.SectorId = RefIdOf(p.GetFieldValue(QStringLiteral("_IDUA_")));
    totals.PeriodStart = p.GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    totals.PeriodEnd = FEnd;
    if (FBudget)
        totals.IFinFilter = kBudgetSource;
    // The totals and the entries of the accounts the steps read, and of no other.
    QList<int> read;
    for (int kind : {1, 3, 4, 5})
        read << CollectAccountIds(TurnoverCodes(kind));
    for (int kind = 1; kind <= 5; ++kind)
        read << CollectAccountIds(PairStep(kind).Debit) << CollectAccountIds(PairStep(kind).Credit);
    // The lists overlap: 304.04 and the funds accounts serve entry kinds 3 and 4 alike.
    // std::unique drops equal neighbours, hence the sort first.
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    totals.ExtraCondition = QStringLiteral(" and ") + IdInCondition(QStringLiteral("IDACC_"), read);
    totals.CalculateTotals(false, true);
    totals.ExtraCondition.clear();
    if (Broken || totals.Cancelled)
        return;

    // LocateClassificationRow dereferences FCodes, so it must exist from here until the reset
    // after the last step. A new object per run starts without the codes looked up in an earlier
    // one.
    FCodes = std::make_unique<TBookCodes>();
    bool whole = true;
    // Once a step fails, whole stays false, and the "whole &&" in the calls below keeps the
    // following steps from starting. Broken is looked at after a step as well.
    auto run = [&](bool ok) { whole = whole && ok && !Broken; };
    if (FBudget) {
        run(AddAccountTurnovers(1));
        run(whole && AddAccountTurnovers(4));
        run(whole && AddCorrespondenceEntries(1));
        if (FFormType == QStringLiteral("0"))
            run(whole && AddCorrespondenceEntries(2));
    } else {
        // In a pair, true runs a turnovers step and false an entries step of that kind. They share
        // columns: turnovers 1 and 3 raise _SUMCRDT_ and entries 3 lower it.
        for (const auto& [turnovers, kind] : {std::pair{true, 1}, {true, 5}, {false, 3}, {false, 4}, {true, 3}, {true, 4}, {false, 5}})
            run(whole && (turnovers ? AddAccountTurnovers(kind) : AddCorrespondenceEntries(kind)));
    }
    FCodes.reset();
    // A break builds nothing: the rows are not whole.
    if (!whole)
        return;
    int treasury = 0;
    {
        TDnDataSet account(nullptr, kPersonalAccounts);
        const int chosen = RefIdOf(p.GetFieldValue(QStringLiteral("_IDLS_")));
        account.AddCondition(account.IdTerm(QStringLiteral("ID_"), chosen), true);
        if (chosen != 0 && account.Open() && account.RecordCount() > 0)
            treasury = RefIdOf(account.GetFieldValue(QStringLiteral("_IDKAZN_")));
    }
    // The two texts can differ: ReportText2 follows the treasury in the account's record,
    // ReportText1 the result of DetectBudgetAccount. An account with a treasury that fails that
    // test gives "Казначейство" here and "Банк" below.
    Report->ReportText2 = treasury != 0 ? QStringLiteral("Казначейство") : QStringLiteral("Банк");
    Report->ReportText1 = FBudget ? QStringLiteral("Казначейство") : QStringLiteral("Банк");
    Report->ReportKey = FFormType != QStringLiteral("0") ? SpecialKey : GeneralKey;
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

// Adds the turnovers of the step's accounts to the report table. False means that the walk was
// stopped; an absent or closed totals set counts as done with nothing to add.
bool TR2050RepForm::AddAccountTurnovers(int kind)
{
    TDnDataSet* rows = Totals->MainDataSet;
    const QList<int> accounts = CollectAccountIds(TurnoverCodes(kind));
    if (!rows || !rows->ctClientDataSet1 || !rows->ctClientDataSet1->Active())
        return true;
    cds::ClientDataSet* r = rows->ctClientDataSet1;
    // The index keeps the rows of an account together, so FindKey reaches them and the loop can
    // end at the first row of another account.
    r->SetIndexFieldNames(QStringLiteral("IDACC_"));
    const int personalAccounts = ShellServices()->ReferenceIdByKind(kPersonalAccounts);
    const QString month = QString::number(FEnd.month());
    int number = 0;
    for (int account : accounts) {
        if (!ShowWalkProgress(*this, TurnoverProgress(kind) + QStringLiteral(" - "), ++number, accounts.size()))
            return false;
        // An account without personal accounts among its analytics cannot be tied to the allowed
        // ones and is passed over. Level 3, for example, makes the loop read IDANL3_.
        const int level = AnalyticLevelOfKind(account, personalAccounts);
        if (level == 0)
            continue;
        const int detailLevel = AnalyticLevelOfKind(account, FDetailKind);
        if (!r->FindKey({cds::Value(account)}))
            continue;
        for (; !r->Eof() && EntryIdOf(r, QStringLiteral("IDACC_")) == account; r->Next()) {
            const double dt = EntryAmountOf(r, QStringLiteral("ROBOROTDT_")), ct = EntryAmountOf(r, QStringLiteral("ROBOROTCT_"));
            if (dt == 0 && ct == 0)
                continue;
            if (!IsAllowedAccount(EntryIdOf(r, QStringLiteral("IDURL_")), EntryIdOf(r, QStringLiteral("IDANL%1_").arg(level))))
                continue;
            const int detail = detailLevel != 0 ? EntryIdOf(r, QStringLiteral("IDANL%1_").arg(detailLevel)) : 0;
            const double openingDt = EntryAmountOf(r, QStringLiteral("RSALDOBDT_"));
            // The month number has no leading zero: a period ending in March reads OBDT3_ and
            // OBCT3_.
            const double monthDt = EntryAmountOf(r, QStringLiteral("OBDT") + month + QLatin1Char('_'));
            const double monthCt = EntryAmountOf(r, QStringLiteral("OBCT") + month + QLatin1Char('_'));
            const int kbk = EntryIdOf(r, QStringLiteral("IDANL1_")), kosgu = EntryIdOf(r, QStringLiteral("IDANL2_"));
            // The row is found by its codes on the report table: the rows set keeps its place.
            LocateClassificationRow(kbk, kosgu, detail);
            if (kind == 4) {
                Add("_SUMFINDT_", dt);
                Add("_SALDOFIN_", openingDt);
            } else if (kind == 5) {
                // The plan grows on the credit side: ct 500 and dt 120 add 380 to the limits.
                Add("_SUMLBOG_", ct - dt);
                Add("_SUMLBOM_", monthCt - monthDt);
            } else {
                // Reached by kinds 1 and 3. With dt 100 and ct 30, _SUMCRDT_ gains 100; _SUMCRCT_
                // gains -70 in form type "0" and 30 in another type.
                Add("_SUMCRDT_", dt);
                Add("_SUMCRCT_", FFormType != QStringLiteral("0") ? ct : ct - dt);
            }
            ReportTable->Post();
        }
    }
    return true;
}

// Tries each debit account of the step with each credit account, so two debits and three credits
// make six progress steps. The index on both accounts keeps the entries of a pair together.
bool TR2050RepForm::AddCorrespondenceEntries(int kind)
{
    const TPairStep step = PairStep(kind);
    const QList<int> debit = CollectAccountIds(step.Debit), credit = CollectAccountIds(step.Credit);
    TDnDataSet* kept = Totals->CollectedEntries;
    if (!kept || !kept->ctClientDataSet1 || !kept->ctClientDataSet1->Active())
        return true;
    cds::ClientDataSet* e = kept->ctClientDataSet1;
    e->SetIndexFieldNames(QStringLiteral("IDACCDT_;IDACCCT_"));
    const int personalAccounts = ShellServices()->ReferenceIdByKind(kPersonalAccounts);
    const int total = debit.size() * credit.size();
    int number = 0;
    for (int d : debit) {
        for (int c : credit) {
            if (!ShowWalkProgress(*this, QString::fromUtf8(step.Progress) + QStringLiteral(" - "), ++number, total))
                return false;
            // The personal account is looked for on the debit side first, then on the credit side,
            // and a pair with neither is skipped. A missing detail level does not skip the pair;
            // the detail is then 0.
            QString accountColumn;
            if (const int level = AnalyticLevelOfKind(d, personalAccounts); level != 0)
                accountColumn = QStringLiteral("IDANL%1DT_").arg(level);
            else if (const int levelCt = AnalyticLevelOfKind(c, personalAccounts); levelCt != 0)
                accountColumn = QStringLiteral("IDANL%1CT_").arg(levelCt);
            else
                continue;
            QString detailColumn;
            if (const int n = AnalyticLevelOfKind(d, FDetailKind); n != 0)
                detailColumn = QStringLiteral("IDANL%1DT_").arg(n);
            else if (const int m = AnalyticLevelOfKind(c, FDetailKind); m != 0)
                detailColumn = QStringLiteral("IDANL%1CT_").arg(m);
            if (!e->FindKey({cds::Value(d), cds::Value(c)}))
                continue;
            for (; !e->Eof() && EntryIdOf(e, QStringLiteral("IDACCDT_")) == d && EntryIdOf(e, QStringLiteral("IDACCCT_")) == c; e->Next()) {
                if (!IsAllowedAccount(EntryIdOf(e, QStringLiteral("IDURL_")), EntryIdOf(e, accountColumn)))
                    continue;
                const int detail = detailColumn.isEmpty() ? 0 : EntryIdOf(e, detailColumn);
                // Account 304.04 stands on the credit in kind 3 and on the debit in kind 4, so
                // both take the classification from its side. The other kinds take it from the
                // debit.
                const QString side = kind == 3 ? QStringLiteral("CT_") : QStringLiteral("DT_");
                const double sum = EntryAmountOf(e, QStringLiteral("SUM_"));
                const QDate date = e->FindField(QStringLiteral("DOCDATE_"))->AsValue().toDate();
                LocateClassificationRow(EntryIdOf(e, QStringLiteral("IDANL1") + side), EntryIdOf(e, QStringLiteral("IDANL2") + side), detail);
                Add(step.Column, sum);
                // The year is compared too, as a longer period could hold the same month of an
                // earlier year.
                if (kind == 1 && date.year() == FEnd.year() && date.month() == FEnd.month())
                    Add("_SUMLBOM_", sum);
                // An entry of 100 adds 100 to _SUMFINDT_ and takes 100 off _SUMCRDT_, the column
                // the turnovers steps fill.
                if (kind == 3)
                    Add("_SUMCRDT_", -sum);
                if (kind == 4) {
                    // An entry of 40 adds 40 to _SUMFINCT_ and takes 40 off _SUMCRCT_; form type
                    // "1" also takes 40 off _SUMFINDT_, which leaves that column net.
                    Add("_SUMCRCT_", -sum);
                    if (FFormType == QStringLiteral("1"))
                        Add("_SUMFINDT_", -sum);
                }
                ReportTable->Post();
            }
        }
    }
    return true;
}

// Turns the ids into codes and opens the row with those codes, leaving the table in edit or insert
// state for the caller to Add and Post. The key holds codes, not ids, so classifications that come
// to the same codes share a row.
void TR2050RepForm::LocateClassificationRow(int kbk, int kosgu, int detail)
{
    const QString unknown = QStringLiteral("?");
    // A code that cannot be resolved stays "?", so its amounts are still counted in a row of their
    // own. The extra and detail codes start empty, as they are absent when no detail is asked for.
    QString ppp = unknown, section = unknown, article = unknown, expense = unknown, kosguCode = unknown, extra, detailCode;
    if (FCodes->Contains(QStringLiteral("СПРАВОЧНИК.КОСГУ"), kosgu))
        kosguCode = FCodes->Code(QStringLiteral("СПРАВОЧНИК.КОСГУ"), kosgu);
    if (detail != 0 && FCodes->Contains(kKosguDetails, detail)) {
        detailCode = FCodes->Code(kKosguDetails, detail);
        if (detailCode == QStringLiteral("000"))
            detailCode.clear();
    }
    if (FCodes->Contains(QStringLiteral("СПРАВОЧНИК.КБК"), kbk)) {
        const TBookCodes::TKbkParts parts = FCodes->KbkParts(kbk);
        // Without this detail the extra code stays empty, and classifications that differ in it
        // alone fall into one row.
        if (FDetailKbk)
            extra = parts.ExtraCode;
        auto code = [this](const char* book, int id, QString& target) {
            if (FCodes->Contains(QString::fromUtf8(book), id))
                target = FCodes->Code(QString::fromUtf8(book), id);
        };
        code("СПРАВОЧНИК.ППП", parts.Ppp, ppp);
        if (FCodes->KbkClass(kbk) == 0) {
            code("СПРАВОЧНИК.ПОДРАЗДЕЛЫ", parts.Section, section);
            code("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", parts.Article, article);
            code("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", parts.ExpenseKind, expense);
        }
    }
    TDnDataSet& t = *ReportTable;
    const QStringList codes{ppp, section, article, expense, extra, kosguCode, detailCode};
    std::vector<cds::Value> key;
    for (const QString& c : codes)
        key.emplace_back(c);
    if (t.FindKey(key)) {
        t.Edit();
        return;
    }
    t.Insert();
    // Dropping the first underscore lets the split give "CODEPPP_", "CODEFKR_" and so on; the loop
    // puts it back to form "_CODEPPP_", "_CODEFKR_".
    const QStringList columns = kCodesKey.mid(1).split(QLatin1Char(';'));
    for (int i = 0; i < columns.size(); ++i)
        t.SetFieldValue(QLatin1Char('_') + columns[i], cds::Value(codes[i]));
    for (const QString& amount : kAmountColumns)
        t.SetFieldValue(amount, cds::Value(0.0));
}

// Works on the current row, which LocateClassificationRow must have opened. Rounding to kopecks at
// each addition keeps floating-point residue from building up over many entries.
void TR2050RepForm::Add(const char* column, double amount)
{
    const QString key = QString::fromLatin1(column);
    ReportTable->SetFieldValue(key, cds::Value(KopeckRounded(ReportTable->GetFieldValue(key).toDouble() + amount)));
}
