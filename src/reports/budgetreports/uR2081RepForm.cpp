/*
 * Builds a sheet of opening balances, turnovers and closing balances for one account, with a row
 * for each counterparty that is linked to a child. A run checks the parameters, has Totals
 * calculate and roll up the figures, and walks the folded rows. AddParentRow takes each of them,
 * drops those that do not belong and adds the rest into ReportTable, which then feeds the report.
 * The table has to be reopened before the walk, and the report is built only if the walk reached
 * its end.
 */
#include "reports/budgetreports/uR2081RepForm.h"

#include "reports/budgetreports/uBudgetFormControls.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// AddParentRow passes its FindKey values in this same order: zero first, then the counterparty's
// id.
const QString kParentRowKey = QStringLiteral("_IDURL_;IDKAG_");

// The net of a debit and a credit amount put on the larger side.
void PutNet(TDnDataSet& t, const char* debitKey, const char* creditKey, double net)
{
    t.SetFieldValue(QString::fromLatin1(debitKey), cds::Value(net > 0 ? net : 0.0));
    t.SetFieldValue(QString::fromLatin1(creditKey), cds::Value(net > 0 ? 0.0 : -net));
}

double Amount(TDnDataSet& t, const char* key)
{
    return t.GetFieldValue(QString::fromLatin1(key)).toDouble();
}

}  // namespace

const QString TR2081RepForm::NoKbkText = QStringLiteral("000 00000000000000");

TR2081RepForm::TR2081RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

void TR2081RepForm::FormCreate()
{
    ctPanelIFin->hide();
    ctPanelUA->hide();
    ctBitBtnReset->hide();
    ctBitBtnConditions->hide();
    ctRefChoiceFrameAcc = NewPanelChoiceFrame(*this, ctPanelAcc, "ctPanelAcc", "ctRefChoiceFrameAcc", QStringLiteral("Счет:"),
                                              QStringLiteral("IDACC_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true);
    ctRefChoiceFrameAcc->FilterAccountsByCodes({QStringLiteral("205")});
    ctDBCheckBoxDety = new QCheckBox(QStringLiteral("Вывод по детям"), ctPanelAcc);
    ctDBCheckBoxDety->setObjectName(QStringLiteral("ctDBCheckBoxDety"));
    ctPanelAcc->layout()->addWidget(ctDBCheckBoxDety);
    // The box is loaded before its signal is connected, so showing the stored value does not write
    // it back.
    LoadParamCheckBoxes(ParamRecord, {{ctDBCheckBoxDety, QStringLiteral("_ISDETY_")}});
    connect(ctDBCheckBoxDety, &QCheckBox::toggled, this,
            [this] { StoreParamCheckBoxes(ParamRecord, {{ctDBCheckBoxDety, QStringLiteral("_ISDETY_")}}); });

    ctRefChoiceFrameKBK = NewPanelChoiceFrame(*this, ctPanelKBK, "ctPanelKBK", "ctRefChoiceFrameKBK", QStringLiteral("КБК:"),
                                              QStringLiteral("IDKBK_"), QStringLiteral("СПРАВОЧНИК.КБК"));

    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelAcc);
        main->addWidget(ctPanelKBK);
        main->addStretch(1);
    }
    // Looked up once here because AddParentRow needs the id for every folded row.
    FCounterpartiesBookId = ShellServices()->ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
}

// The report button follows the account: without a ready record or a chosen account it is
// disabled. During a run both the flag and the button are left as they are.
void TR2081RepForm::ApplicationEvents1Idle()
{
    if (!Running) {
        HoldReportDisabled = !ParamRecordReady(ParamRecord) || RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_"))) == 0;
        cmdGetReport->setEnabled(!HoldReportDisabled);
    }
    TCustomReportForm::ApplicationEvents1Idle();
}

void TR2081RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2081RepForm::cmdGetReportExecute()
{
    // The account is tested again here, so the run does not depend on the button's state having
    // been refreshed.
    if (!ParamRecordReady(ParamRecord) || RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_"))) == 0)
        return;
    if (IsDateRangeWrong())
        return;
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecord || !ReportTable || !Totals)
        return;
    if (!OpenReportTableAfresh(*ReportTable, kParentRowKey))
        return;
    TDnDataSet& p = *ParamRecord;
    const int kbk = RefIdOf(p.GetFieldValue(QStringLiteral("_IDKBK_")));
    // The record's parameters are applied first and the calls below come after them, so the
    // settings made here have the last word. With no KBK chosen, kbk is 0 and is passed on as
    // such.
    SetTotalsFromParams(*Totals, p);
    Totals->SetIFinFilter(QString());
    Totals->SectorId = 0;
    Totals->SetAccountById(RefIdOf(p.GetFieldValue(QStringLiteral("_IDACC_"))));
    Totals->SetAnalytics(kbk, 0, 0, 0, 0);
    Totals->CalculateTotals(false, false);
    Totals->RollUp(true, true, false, true, true, true, false);
    // Broken and Cancelled are tested before the walk, and its result after it, so a stopped run
    // never reaches BuildReport with partial sums.
    if (Broken || Totals->Cancelled)
        return;
    const bool whole = WalkFoldedRows(*this, Totals->RollUpResult, QStringLiteral("Выполнено - "),
                                      [this](const TRegisterFields& f) { AddParentRow(f); });
    if (!whole || Broken)
        return;
    // The order by name is set only after the walk, because AddParentRow finds its rows by the
    // table's key while they are being filled.
    ReportTable->SetIndexFields(QStringLiteral("_CODEKAG_"));
    Report->ReportText2 = ctRefChoiceFrameAcc->ctDBEdit->text();
    // The KBK edit's text is used only when an element is chosen; otherwise the fixed text of
    // zeros is printed.
    Report->ReportText1 = kbk != 0 ? ctRefChoiceFrameKBK->ctDBEdit->text() : NoKbkText;
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

// Several folded rows may belong to one counterparty, so the first inserts a row and later ones
// add to it. Rows without a usable counterparty are left out silently and do not stop the walk.
void TR2081RepForm::AddParentRow(const TRegisterFields& f)
{
    if (Text(f.Type) == QStringLiteral("К"))
        return;
    // The position of the counterparty among the analytics depends on the account, so it is looked
    // up for each row. Levels run from 1 to 5 while IdAnl counts from 0: level 3 reads IdAnl[2].
    const int level = FindAnalitLevel(Int(f.IdAcc), FCounterpartiesBookId);
    if (level < 1 || level > 5)
        return;
    const int parent = Int(f.IdAnl[size_t(level - 1)]);
    TDnDataContext* context = DnDataContext();
    TDnDataSet* parties = context ? context->CachedDataSet(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")) : nullptr;
    if (parent == 0 || !parties || !parties->LocateRecord(QStringLiteral("_ID_"), cds::Value(parent), true, cds::LocateDefault))
        return;
    // Two conditions must both hold: the type is "5" and the link to a child is not zero.
    if (parties->GetFieldValue(QStringLiteral("_TYPEKAG_")).toString().trimmed() != QStringLiteral("5")
        || RefIdOf(parties->GetFieldValue(QStringLiteral("_IDDETI_"))) == 0)
        return;
    const QString name = parties->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();

    TDnDataSet& t = *ReportTable;
    if (t.FindKey({cds::Value(0), cds::Value(parent)})) {
        t.Edit();
    } else {
        t.Insert();
        t.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(0));
        t.SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(parent));
        t.SetFieldValue(QStringLiteral("_CODEKAG_"), cds::Value(name.isEmpty() ? QStringLiteral("Не определен") : name));
        // The amounts start at zero because the code below reads them back before adding, for new
        // and existing rows alike.
        for (const char* key : {"_BSALDODT_", "_BSALDOCT_", "_OBOROTDT_", "_OBOROTCT_", "_ESALDODT_", "_ESALDOCT_"})
            t.SetFieldValue(QString::fromLatin1(key), cds::Value(0.0));
    }
    // Balances are netted again with every row added. If the row holds debit 100 and the next one
    // brings credit 130, the net is 100 - 0 + (0 - 130) = -30, stored as debit 0 and credit 30.
    // The net is worked out before PutNet overwrites either field.
    PutNet(t, "_BSALDODT_", "_BSALDOCT_",
           Amount(t, "_BSALDODT_") - Amount(t, "_BSALDOCT_") + MoneyToDouble(Money(f.RSaldoBDt) - Money(f.RSaldoBCt)));
    PutNet(t, "_ESALDODT_", "_ESALDOCT_",
           Amount(t, "_ESALDODT_") - Amount(t, "_ESALDOCT_") + MoneyToDouble(Money(f.RSaldoEDt) - Money(f.RSaldoECt)));
    // Turnovers are summed on each side separately and not netted: debit 50 and credit 20 stay as
    // they are.
    t.SetFieldValue(QStringLiteral("_OBOROTDT_"), cds::Value(Amount(t, "_OBOROTDT_") + MoneyToDouble(Money(f.ROborotDt))));
    t.SetFieldValue(QStringLiteral("_OBOROTCT_"), cds::Value(Amount(t, "_OBOROTCT_") + MoneyToDouble(Money(f.ROborotCt))));
    t.Post();
}
