/*
 * Builds a sheet of opening balances, turnovers and closing balances, one line per combination of
 * КБК, activity code, synthetic account, analytic account and КОСГУ, plus a grand total. The
 * form's check boxes and choices live in the parameter record, and a run reads its filters back
 * from there. The run loads the codes of the classification books, has Totals calculate the
 * period, and folds each accepted totals row into the report table by key. Balances pile up
 * unnetted during that walk, so they are netted only after it ends, and the sheet is built last.
 * The walk shares the form's Account: the test of a row sets it and the placing of the row reads
 * it.
 */
#include "reports/ledger/uR2021RepForm.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace uR2021RepForm {

using TotalsFields::Int;
using TotalsFields::Money;

// The order of these columns is the order in which AddSheetLine and NetLineBalances pass their key
// values to FindKey, so a change here must be made in both.
const QString kLineKey = QStringLiteral("_TYPE_;CODEKBK_;CODEIFIN_;CODEACC_;CODEACCSS_;CODEKOSGU_");

QString Trimmed(const cds::Value& v)
{
    return v.toString().trimmed();
}

}  // namespace uR2021RepForm

using namespace uR2021RepForm;

TR2021RepForm::TR2021RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

// Adds a grid of four rows, one per part of the account code, to the base form's panel. The
// settings are loaded at the end because LoadSettings and PairSwitches dereference every check box
// made here.
void TR2021RepForm::FormCreate()
{
    // The cast gives null when the panel has no vertical box layout; the grid is then still made
    // but not placed in a layout.
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    auto* parts = new QFrame(ctPanelMain);
    parts->setObjectName(QStringLiteral("ctPanelParts"));
    auto* grid = new QGridLayout(parts);
    grid->setContentsMargins(0, 0, 0, 0);
    int column = 0;
    for (const char* caption : {"Разряды ЕПС", "", "Отключить", "Фильтр"})
        grid->addWidget(new QLabel(QString::fromUtf8(caption), parts), 0, column++);
    // Makes a reference choice bound to a column of the parameter record. The book key and the
    // data source are set before Init, and the groups are switched on after it, once Reference can
    // exist.
    auto frame = [&](const char* name, const QString& column, const QString& book) {
        auto* f = new TRefChoiceFrame(parts);
        f->setObjectName(QString::fromLatin1(name));
        f->ctLabel->hide();
        f->RefTableKey = book;
        if (ParamRecordReady(ParamRecord))
            f->SetDataSource(ParamRecord, column);
        f->Init();
        if (f->Reference)
            f->Reference->IncludeGroups(true);
        return f;
    };
    // Each toggle is stored at once and the paired boxes are updated, so the parameter record
    // follows the screen without a separate save.
    auto box = [&](const char* name, const QString& caption = QString()) {
        auto* b = new QCheckBox(caption, parts);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QCheckBox::toggled, this, [this] {
            StoreSettings();
            PairSwitches();
        });
        return b;
    };
    ctRefChoiceFrameKBK = frame("ctRefChoiceFrameKBK", QStringLiteral("IDKBK_"), QStringLiteral("СПРАВОЧНИК.КБК"));
    ctDBCheckBoxNoKBK = box("ctDBCheckBoxNoKBK");
    ctDBCheckBoxFLTRKBK = box("ctDBCheckBoxFLTRKBK");
    // The activity code is chosen here: the base's source panel is hidden.
    ctDBComboBoxIF = new QComboBox(parts);
    ctDBComboBoxIF->setObjectName(QStringLiteral("ctDBComboBoxIF"));
    // The items are copied in the same order because the two combo boxes are kept in step by index
    // alone.
    for (int i = 0; i < ctDBComboBoxIFin->count(); ++i)
        ctDBComboBoxIF->addItem(ctDBComboBoxIFin->itemText(i));
    ctDBComboBoxIF->setCurrentIndex(ctDBComboBoxIFin->currentIndex());
    // Connected after the first index is set, so filling the box does not store anything. The
    // hidden base combo box stays the one that holds the choice, and it is updated before
    // StoreControls runs.
    connect(ctDBComboBoxIF, &QComboBox::currentIndexChanged, this, [this](int index) {
        ctDBComboBoxIFin->setCurrentIndex(index);
        StoreControls();
    });
    ctDBCheckBoxNoIfin = box("ctDBCheckBoxNoIfin");
    ctDBCheckBoxFltIfin = box("ctDBCheckBoxFltIfin");
    ctDBCheckBoxNoKOSGU = box("ctDBCheckBoxNoKOSGU");
    ctRefChoiceFrameAcc = frame("ctRefChoiceFrameAcc", QStringLiteral("IDACC_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    ctDBCheckBoxNoSS = box("ctDBCheckBoxNoSS", QStringLiteral("Не включать данные по аналитическим счетам "));
    ctDBCheckBoxFltAcc = box("ctDBCheckBoxFltAcc");
    // A null Value or Filter leaves that grid cell empty: КОСГУ can be switched off but has no
    // value to filter by.
    const struct
    {
        const char* Caption;
        QWidget* Value;
        QCheckBox* Off;
        QCheckBox* Filter;
    } rows[] = {{"КБК (1-17):", ctRefChoiceFrameKBK, ctDBCheckBoxNoKBK, ctDBCheckBoxFLTRKBK},
                {"Код вида деятельности (18):", ctDBComboBoxIF, ctDBCheckBoxNoIfin, ctDBCheckBoxFltIfin},
                {"Код операции СГУ (24-26):", nullptr, ctDBCheckBoxNoKOSGU, nullptr},
                {"Код счета (19-23):", ctRefChoiceFrameAcc, ctDBCheckBoxNoSS, ctDBCheckBoxFltAcc}};
    // Row 0 holds the column captions.
    int row = 1;
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(r.Caption), parts), row, 0);
        if (r.Value)
            grid->addWidget(r.Value, row, 1);
        grid->addWidget(r.Off, row, 2);
        if (r.Filter)
            grid->addWidget(r.Filter, row, 3);
        ++row;
    }
    if (main) {
        main->addWidget(parts);
        main->addStretch(1);
    }
    ctPanelUA->hide();
    ctPanelIFin->hide();
    ctBitBtnConditions->hide();
    cmdOpenShowRef->setVisible(false);
    LoadSettings();
    connect(cmdReset, &QAction::triggered, this, [this] { LoadSettings(); });
}

// One list pairs the boxes with their columns for both loading and storing, so a new box added
// here is covered in both directions. The boxes must already exist when it is called.
QList<TParamCheckBox> TR2021RepForm::SettingBoxes()
{
    return {{ctDBCheckBoxNoKBK, QStringLiteral("_ISNOKBK_")},     {ctDBCheckBoxFLTRKBK, QStringLiteral("_ISFLTKBK_")},
            {ctDBCheckBoxNoIfin, QStringLiteral("_ISNOIFIN_")},   {ctDBCheckBoxFltIfin, QStringLiteral("_ISFLTIFIN_")},
            {ctDBCheckBoxNoKOSGU, QStringLiteral("_ISNOKOSGU_")}, {ctDBCheckBoxNoSS, QStringLiteral("_ISNOSS_")},
            {ctDBCheckBoxFltAcc, QStringLiteral("_ISFLTACC_")}};
}

void TR2021RepForm::LoadSettings()
{
    LoadParamCheckBoxes(ParamRecord, SettingBoxes());
    if (ParamRecordReady(ParamRecord)) {
        // Without the blocker, setting the index would run the handler that writes back to the
        // base combo box and stores the controls in the middle of loading.
        const QSignalBlocker block(ctDBComboBoxIF);
        ctDBComboBoxIF->setCurrentIndex(ctDBComboBoxIFin->currentIndex());
        ctRefChoiceFrameKBK->FieldGetText();
        ctRefChoiceFrameAcc->FieldGetText();
    }
    PairSwitches();
}

void TR2021RepForm::StoreSettings()
{
    StoreParamCheckBoxes(ParamRecord, SettingBoxes());
}

// A part of the code is either left out of the lines or filtered by, so checking one box of a pair
// disables the other. The account's two boxes are not paired: switching off the analytic accounts
// only shortens the account code, and a filter by account still makes sense.
void TR2021RepForm::PairSwitches()
{
    ctDBCheckBoxNoKBK->setEnabled(!ctDBCheckBoxFLTRKBK->isChecked());
    ctDBCheckBoxFLTRKBK->setEnabled(!ctDBCheckBoxNoKBK->isChecked());
    ctDBCheckBoxNoIfin->setEnabled(!ctDBCheckBoxFltIfin->isChecked());
    ctDBCheckBoxFltIfin->setEnabled(!ctDBCheckBoxNoIfin->isChecked());
}

void TR2021RepForm::ApplicationEvents1Idle()
{
    TCustomReportForm::ApplicationEvents1Idle();
    PairSwitches();
}

void TR2021RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Stores the settings first, since the filters below are read from the parameter record and not
// from the controls. The activity code and account filters are handed to Totals, while the КБК
// filter is applied row by row during the walk.
void TR2021RepForm::cmdGetReportExecute()
{
    if (!ParamRecordReady(ParamRecord) || IsDateRangeWrong())
        return;
    StoreSettings();
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ReportTable || !Totals)
        return;
    // Zero means no filter by КБК, and IsKbkInFilter then accepts every row.
    FKbkFilter = ParamFlag(ParamRecord, QStringLiteral("_ISFLTKBK_")) ? RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDKBK_"))) : 0;
    const QString ifinFilter = ParamFlag(ParamRecord, QStringLiteral("_ISFLTIFIN_")) ? ParamText(ParamRecord, QStringLiteral("_IFIN_")) : QString();
    const int accountFilter = ParamFlag(ParamRecord, QStringLiteral("_ISFLTACC_")) ? RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_"))) : 0;

    // The codes and parents of the classification books.
    for (auto [book, key] : {std::pair{&FKbk, "СПРАВОЧНИК.КБК"}, std::pair{&FKosgu, "СПРАВОЧНИК.КОСГУ"}}) {
        // The maps are members and survive between runs, so each is emptied first; a book that
        // cannot be opened leaves its map empty.
        book->clear();
        TDnDataSet set(nullptr, QString::fromUtf8(key), -1);
        if (!set.IsReady || !set.Open())
            continue;
        for (set.First(); !set.ctClientDataSet1->Eof(); set.Next())
            book->insert(RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))),
                         {Trimmed(set.GetFieldValue(QStringLiteral("_CODE_"))), RefIdOf(set.GetFieldValue(QStringLiteral("_PARENT_")))});
    }

    // The report table afresh, never written to the database.
    if (!OpenReportTableAfresh(*ReportTable, kLineKey))
        return;
    // The filters below are set only when chosen, so one from an earlier run would stay in force
    // without this.
    Totals->ClearParams();
    Totals->LegalEntityId = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDURL_")));
    Totals->PeriodStart = ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    Totals->PeriodEnd = ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    if (!ifinFilter.isEmpty())
        Totals->SetIFinFilter(ifinFilter);
    if (accountFilter != 0)
        Totals->SetAccountById(accountFilter);
    Totals->CalculateTotals(false, false);
    // A broken or cancelled calculation ends the run before its rows are walked.
    if (Broken || Totals->Cancelled)
        return;
    // The account test must come first: it also points Account at the row's account, which
    // AddTotalsRow relies on.
    const bool walked = WalkFoldedRows(*this, Totals->MainDataSet, QStringLiteral("Выполнено - "), [this](const TRegisterFields& f) {
        if (IsAccountCounted(Int(f.IdAcc)) && IsKbkInFilter(Int(f.IdAnl[0])))
            AddTotalsRow(f);
    });
    if (!walked)
        return;
    // Must wait until the walk is over, because several totals rows can fall on one line and its
    // net balance is known only after the last of them.
    NetLineBalances();
    // The legal entity's full name heads the sheet.
    TDnDataSet entities(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), -1);
    // Cleared beforehand so that a failed lookup leaves no name from an earlier run on the sheet.
    Report->ReportText2.clear();
    if (entities.IsReady && entities.Open()
        && entities.LocateRecord(QStringLiteral("_ID_"), ParamRecord->GetFieldValue(QStringLiteral("_IDURL_")), true, 0))
        Report->ReportText2 = Trimmed(entities.GetFieldValue(QStringLiteral("_DESCRFULL_")));
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

// Leaves Account set to the given account as a side effect. Accounts without a code, off-balance,
// technical and tax accounting ones are left out of both the lines and the grand total.
bool TR2021RepForm::IsAccountCounted(int accountId) const
{
    Account->SetAccountId(accountId);
    if (accountId == 0 || Account->Code.trimmed().isEmpty())
        return false;
    return !Account->IsOffBalance && !Account->IsTechnical && !Account->IsTaxAccounting;
}

// Accepts the chosen КБК itself and anything below it, climbing by parent. With filter 5 and a row
// of КБК 12 whose parent is 8, itself under 5, the climb goes 12, 8, 5 and accepts. A row without
// КБК is refused while a filter is set.
bool TR2021RepForm::IsKbkInFilter(int kbkId) const
{
    if (FKbkFilter == 0 || kbkId == FKbkFilter)
        return true;
    // The guard stops the climb after 100 steps, so a loop among the parents cannot hang the run.
    for (int id = kbkId, guard = 0; id != 0 && guard < 100; ++guard) {
        const auto it = FKbk.constFind(id);
        if (it == FKbk.constEnd())
            return false;
        id = it->Parent;
        if (id == FKbkFilter)
            return true;
    }
    return false;
}

// Adds one totals row to the grand total and to its line. A part that is switched off gets an
// empty code, so rows differing only in that part share one key and are summed.
void TR2021RepForm::AddTotalsRow(const TRegisterFields& f)
{
    AddSheetLine(true, {}, {}, QString(), f, true, true);
    const bool noKbk = ParamFlag(ParamRecord, QStringLiteral("_ISNOKBK_"));
    const bool noKosgu = ParamFlag(ParamRecord, QStringLiteral("_ISNOKOSGU_"));
    const int kbk = noKbk ? 0 : Int(f.IdAnl[0]);
    const QString kbkCode = kbk != 0 ? QString(FKbk.value(kbk).Code).remove(QLatin1Char(' ')) : QString();
    // The account's parts (IsAccountCounted has set the form's account to the row's one).
    int account = Account->AccountId;
    const QString code = Account->Code.trimmed();
    const bool kosguTurnoverOnly = Account->TurnoversOnlyBySubconto[1];
    QString ifin, digit;
    if (!ParamFlag(ParamRecord, QStringLiteral("_ISNOIFIN_"))) {
        ifin = Account->FinancingSource.trimmed();
        digit = FinancingSourceDigit(ifin);
        if (digit.isEmpty())
            digit = QStringLiteral("0");
    }
    // The first three characters are the synthetic account; the analytic part takes characters 5
    // and 6 and everything from the 9th on. A code shaped ABC.DE.FGH gives ABC and DEGH.
    const QString synthetic = code.left(3);
    const QString analytic = ParamFlag(ParamRecord, QStringLiteral("_ISNOSS_")) ? QString() : code.mid(4, 2) + code.mid(8);
    if (analytic.isEmpty()) {
        // The chart keeps some codes with a leading blank.
        int syntheticId = AccountIdByCode(synthetic);
        if (syntheticId == 0)
            syntheticId = AccountIdByCode(QLatin1Char(' ') + synthetic);
        // The line now stands for the whole synthetic account, so it refers to that account; if
        // the chart has none, the row's own account is kept.
        if (syntheticId != 0)
            account = syntheticId;
    }
    const int kosgu = noKosgu ? 0 : Int(f.IdAnl[1]);
    const QString kosguCode = kosgu != 0 ? FKosgu.value(kosgu).Code : QString();
    const bool noTurnover = Money(f.ROborotDt) == 0 && Money(f.ROborotCt) == 0;
    // For an account that keeps КОСГУ for turnovers only, a line with КОСГУ carries no balances,
    // so without turnovers it would be all zeros and is not made. A row with a balance of 500 and
    // no turnover thus shows only on the "000" line.
    if (!(kosgu != 0 && kosguTurnoverOnly && noTurnover))
        AddSheetLine(false, {kbkCode, digit, synthetic, analytic, kosguCode}, {kbk, account, kosgu}, ifin, f, true,
                     kosgu == 0 || !kosguTurnoverOnly);
    // The balances of an account kept by КОСГУ for turnovers only go to its "000" line.
    if (!noKosgu && kosguTurnoverOnly)
        AddSheetLine(false, {kbkCode, digit, synthetic, analytic, QStringLiteral("000")}, {kbk, account, 0}, ifin, f,
                     true, true);
}

// Adds the amounts to the line with this key, inserting it if absent. The ids are read only for
// ordinary lines, which is why the grand total may pass empty lists. They are written on insertion
// alone, so a line keeps those of its first row.
void TR2021RepForm::AddSheetLine(bool total, const QStringList& key, const QList<int>& ids, const QString& ifin,
                                 const TRegisterFields& f, bool turnovers, bool balances)
{
    TDnDataSet& t = *ReportTable;
    const QString type = total ? QStringLiteral("1") : QStringLiteral("0");
    const QStringList parts = total ? QStringList{QString(), QStringLiteral("0"), QString(), QString(), QString()} : key;
    std::vector<cds::Value> values = {cds::Value(type)};
    for (const QString& part : parts)
        values.push_back(cds::Value(part));
    if (t.FindKey(values)) {
        t.Edit();
    } else {
        t.Insert();
        t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(type));
        int i = 0;
        for (const char* column : {"_CODEKBK_", "_CODEIFIN_", "_CODEACC_", "_CODEACCSS_", "_CODEKOSGU_"})
            t.SetFieldValue(QString::fromLatin1(column), cds::Value(parts[i++]));
        if (!total) {
            t.SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(ids[0]));
            t.SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(ifin));
            t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(ids[1]));
            t.SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(ids[2]));
        }
    }
    // The sum is made in TMoney and only the result becomes a double for the field.
    auto add = [&t](const char* key, const cds::Field* amount) {
        const QString k = QString::fromLatin1(key);
        t.SetFieldValue(k, cds::Value(MoneyToDouble(MoneyOf(t.GetFieldValue(k)) + Money(amount))));
    };
    if (turnovers) {
        add("_OBOROTDT_", f.ROborotDt);
        add("_OBOROTCT_", f.ROborotCt);
    }
    if (balances) {
        add("_BSALDODT_", f.RSaldoBDt);
        add("_BSALDOCT_", f.RSaldoBCt);
        add("_ESALDODT_", f.RSaldoEDt);
        add("_ESALDOCT_", f.RSaldoECt);
    }
    t.Post();
}

void TR2021RepForm::NetLineBalances()
{
    // The totals keep a balance as debit less credit: each line shows its balance on the side where it
    // stands, and the grand total's balances are the sums of the lines' sides.
    TDnDataSet& t = *ReportTable;
    TMoney sums[4] = {};
    const char* const keys[4] = {"_BSALDODT_", "_BSALDOCT_", "_ESALDODT_", "_ESALDOCT_"};
    auto money = [&t](const char* key) { return MoneyOf(t.GetFieldValue(QString::fromLatin1(key))); };
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        // The grand total is skipped here, as its balances are replaced from the sums below.
        if (Trimmed(t.GetFieldValue(QStringLiteral("_TYPE_"))) != QStringLiteral("0"))
            continue;
        t.Edit();
        for (int side = 0; side < 4; side += 2) {
            // A line with debit 700 and credit 1000 nets to -300, which is shown as debit 0 and
            // credit 300. None of the edited columns belongs to the key, so posting does not move
            // the line during the walk.
            const TMoney net = money(keys[side]) - money(keys[side + 1]);
            t.SetFieldValue(QString::fromLatin1(keys[side]), cds::Value(MoneyToDouble(net > 0 ? net : 0)));
            t.SetFieldValue(QString::fromLatin1(keys[side + 1]), cds::Value(MoneyToDouble(net < 0 ? -net : 0)));
            sums[side] += net > 0 ? net : 0;
            sums[side + 1] += net < 0 ? -net : 0;
        }
        t.Post();
    }
    // The key must match the one AddSheetLine builds for the grand total, including the "0"
    // activity code. The row is absent when no totals row was accepted.
    if (!t.FindKey({cds::Value(QStringLiteral("1")), cds::Value(QString()), cds::Value(QStringLiteral("0")), cds::Value(QString()),
                    cds::Value(QString()), cds::Value(QString())}))
        return;
    t.Edit();
    // Lines netting to debit 500 and credit 300 give a total of 500 and 300, not a single 200. The
    // total's turnovers stay as they were added up.
    for (int i = 0; i < 4; ++i)
        t.SetFieldValue(QString::fromLatin1(keys[i]), cds::Value(MoneyToDouble(sums[i])));
    t.Post();
}
