#include "reports/ledger/uR2003RepForm.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace uR2003RepForm {

using TotalsFields::Int;
using TotalsFields::Money;

const QString kPairKey = QStringLiteral("_IDACCDT_;IDACCCT_;IDCUR_");

}  // namespace uR2003RepForm

using namespace uR2003RepForm;

TR2003RepForm::TR2003RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

void TR2003RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    ctPanelCur = new QFrame(ctPanelMain);
    ctPanelCur->setObjectName(QStringLiteral("ctPanelCur"));
    auto* cur = new QHBoxLayout(ctPanelCur);
    cur->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameCur = new TRefChoiceFrame(ctPanelCur);
    ctRefChoiceFrameCur->setObjectName(QStringLiteral("ctRefChoiceFrameCur"));
    ctRefChoiceFrameCur->ctLabel->setText(QStringLiteral("Валюта:"));
    ctRefChoiceFrameCur->RefTableKey = QStringLiteral("СПРАВОЧНИК.ВАЛЮТА");
    if (ParamRecordReady(ParamRecord))
        ctRefChoiceFrameCur->SetDataSource(ParamRecord, QStringLiteral("IDCUR_"));
    ctRefChoiceFrameCur->Init();
    cur->addWidget(ctRefChoiceFrameCur);

    ctDBCheckBoxSubSh = new QCheckBox(QStringLiteral("По субсчетам"), ctPanelMain);
    ctDBCheckBoxSubSh->setObjectName(QStringLiteral("ctDBCheckBoxSubSh"));

    ctDBRadioGroupSort = new QGroupBox(QStringLiteral(" Упорядочить отчет "), ctPanelMain);
    ctDBRadioGroupSort->setObjectName(QStringLiteral("ctDBRadioGroupSort"));
    auto* sort = new QVBoxLayout(ctDBRadioGroupSort);
    ctRadioByDebit = new QRadioButton(QStringLiteral("По дебетовым счетам"), ctDBRadioGroupSort);
    ctRadioByDebit->setObjectName(QStringLiteral("ctRadioByDebit"));
    ctRadioByCredit = new QRadioButton(QStringLiteral("По кредитовым счетам"), ctDBRadioGroupSort);
    ctRadioByCredit->setObjectName(QStringLiteral("ctRadioByCredit"));
    sort->addWidget(ctRadioByDebit);
    sort->addWidget(ctRadioByCredit);
    auto* order = new QButtonGroup(ctDBRadioGroupSort);
    order->addButton(ctRadioByDebit);
    order->addButton(ctRadioByCredit);
    if (main) {
        main->addWidget(ctPanelCur);
        main->addWidget(ctDBCheckBoxSubSh);
        main->addWidget(ctDBRadioGroupSort);
        main->addStretch(1);
    }
    // The currency only where currency accounting is kept; no visibility settings for this report.
    ctPanelCur->setVisible(ShellServices()->GeneralOption(QStringLiteral("_ISCUR_")).trimmed() != QStringLiteral("0"));
    ctBitBtnConditions->hide();
    cmdOpenShowRef->setVisible(false);
    LoadSettings();
    connect(ctDBCheckBoxSubSh, &QCheckBox::toggled, this, [this] { StoreSettings(); });
    connect(ctRadioByCredit, &QRadioButton::toggled, this, [this] { StoreSettings(); });
    connect(cmdReset, &QAction::triggered, this, [this] { LoadSettings(); });
}

void TR2003RepForm::LoadSettings()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    LoadParamCheckBoxes(ParamRecord, {{ctDBCheckBoxSubSh, QStringLiteral("_ISSUBSH_")}, {ctRadioByCredit, QStringLiteral("_ISINDEXCT_")}});
    const QSignalBlocker block(ctRadioByDebit);
    ctRadioByDebit->setChecked(!ctRadioByCredit->isChecked());
    ctRefChoiceFrameCur->FieldGetText();
}

void TR2003RepForm::StoreSettings()
{
    StoreParamCheckBoxes(ParamRecord, {{ctDBCheckBoxSubSh, QStringLiteral("_ISSUBSH_")}, {ctRadioByCredit, QStringLiteral("_ISINDEXCT_")}});
}

void TR2003RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2003RepForm::cmdGetReportExecute()
{
    if (IsDateRangeWrong())
        return;
    StoreSettings();
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ParamRecordReady(ParamRecord) || !ReportTable || !Totals)
        return;
    FCurrency = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDCUR_")));
    // The currency's name heads the sheet and picks its columns.
    Report->ReportText2 = FCurrency != 0 ? ctRefChoiceFrameCur->DisplayText().trimmed() : QString();
    FBySubAccounts = ParamFlag(ParamRecord, QStringLiteral("_ISSUBSH_"));

    // The report table afresh, never written to the database.
    if (!OpenReportTableAfresh(*ReportTable, kPairKey))
        return;

    SetTotalsFromParams(*Totals, *ParamRecord);
    Totals->CurrencyId = FCurrency;
    Totals->TotalsType.clear();
    Totals->CalculateTotals(false, true);
    if (Broken || Totals->Cancelled)
        return;

    TDnDataSet* kept = Totals->CollectedEntries;
    if (kept && kept->ctClientDataSet1 && kept->ctClientDataSet1->Active()) {
        FEntries = kept->ctClientDataSet1;
        struct TReset { cds::ClientDataSet*& Entries; ~TReset() { Entries = nullptr; } } reset{FEntries};
        cds::Field* debit = FEntries->FindField(QStringLiteral("IDACCDT_"));
        cds::Field* sum = FEntries->FindField(QStringLiteral("SUM_"));
        cds::Field* sumCur = FEntries->FindField(QStringLiteral("SUMCUR_"));
        const int count = FEntries->RecordCount();
        int number = 0;
        for (FEntries->First(); !FEntries->Eof(); FEntries->Next()) {
            if (!ShowWalkProgress(*this, QStringLiteral("Проводки - "), ++number, count))
                return;
            if (Money(sum) == 0 && Money(sumCur) == 0)
                continue;
            for (int account : PlacementAccounts(*Account, Int(debit), FBySubAccounts))
                AddCreditSide(account);
        }
    }
    if (!TurnNegativeRows())
        return;
    ReportTable->SetIndexFields(ParamFlag(ParamRecord, QStringLiteral("_ISINDEXCT_"))
                                    ? QStringLiteral("_CODEACCCT_;CODEACCDT_;IDCUR_")
                                    : QStringLiteral("_CODEACCDT_;CODEACCCT_;IDCUR_"));
    Report->BuildReport(true);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

void TR2003RepForm::AddCreditSide(int debitId)
{
    Account->SetAccountId(debitId);
    FDebitId = debitId;
    FDebitCode = Account->Code.trimmed();
    FCurrencyInvolved = Account->IsCurrency;
    // An entry on one account pairs the debit side with its own chain.
    const int debit = Int(FEntries->FindField(QStringLiteral("IDACCDT_")));
    const int credit = Int(FEntries->FindField(QStringLiteral("IDACCCT_")));
    const int start = debit != credit ? credit : debitId;
    const QList<int> credits = PlacementAccounts(*Account, start, FBySubAccounts);
    if (!credits.isEmpty()) {
        Account->SetAccountId(start);
        FCurrencyInvolved = FCurrencyInvolved || Account->IsCurrency;
    }
    for (int creditId : credits) {
        Account->SetAccountId(creditId);
        AddPair(creditId, Account->Code.trimmed());
    }
}

void TR2003RepForm::AddPair(int creditId, const QString& creditCode)
{
    AddToPair(creditId, creditCode, 0);
    const int currency = Int(FEntries->FindField(QStringLiteral("IDCUR_")));
    if (currency != 0 && FCurrencyInvolved && FCurrency == 0)
        AddToPair(creditId, creditCode, currency);
}

void TR2003RepForm::AddToPair(int creditId, const QString& creditCode, int currency)
{
    TDnDataSet& t = *ReportTable;
    double sign = 1;
    if (t.FindKey({cds::Value(FDebitId), cds::Value(creditId), cds::Value(currency)})) {
        t.Edit();
    } else if (t.FindKey({cds::Value(creditId), cds::Value(FDebitId), cds::Value(currency)})) {
        t.Edit();
        sign = -1;
    } else {
        t.Insert();
        t.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(FDebitId));
        t.SetFieldValue(QStringLiteral("_CODEACCDT_"), cds::Value(FDebitCode));
        t.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(creditId));
        t.SetFieldValue(QStringLiteral("_CODEACCCT_"), cds::Value(creditCode));
        t.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(currency));
    }
    auto add = [&](const char* key, const char* entryKey) {
        const QString k = QString::fromLatin1(key);
        const TMoney amount = Money(FEntries->FindField(QString::fromLatin1(entryKey)));
        t.SetFieldValue(k, cds::Value(MoneyToDouble(MoneyOf(t.GetFieldValue(k)) + (sign > 0 ? amount : -amount))));
    };
    add("_SUM_", "SUM_");
    if (currency != 0 || FCurrency != 0 || FCurrencyInvolved)
        add("_SUMCUR_", "SUMCUR_");
    t.Post();
}

bool TR2003RepForm::TurnNegativeRows()
{
    TDnDataSet& t = *ReportTable;
    t.SetIndexFields(QString());
    cds::ClientDataSet* rows = t.ctClientDataSet1;
    const int count = rows->RecordCount();
    int number = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Обработка - "), ++number, count))
            return false;
        const TMoney sum = MoneyOf(t.GetFieldValue(QStringLiteral("_SUM_")));
        if (sum >= 0)
            continue;
        const cds::Value debit = t.GetFieldValue(QStringLiteral("_IDACCDT_"));
        const cds::Value debitCode = t.GetFieldValue(QStringLiteral("_CODEACCDT_"));
        t.Edit();
        t.SetFieldValue(QStringLiteral("_IDACCDT_"), t.GetFieldValue(QStringLiteral("_IDACCCT_")));
        t.SetFieldValue(QStringLiteral("_CODEACCDT_"), t.GetFieldValue(QStringLiteral("_CODEACCCT_")));
        t.SetFieldValue(QStringLiteral("_IDACCCT_"), debit);
        t.SetFieldValue(QStringLiteral("_CODEACCCT_"), debitCode);
        t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(-sum)));
        t.SetFieldValue(QStringLiteral("_SUMCUR_"),
                        cds::Value(MoneyToDouble(-MoneyOf(t.GetFieldValue(QStringLiteral("_SUMCUR_"))))));
        t.Post();
    }
    return true;
}
