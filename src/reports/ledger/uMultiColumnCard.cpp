#include "reports/ledger/uMultiColumnCard.h"

#include "reports/ledger/uAnalitFilter.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "windows/references/uAnalitFrame.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

const QString kCardByEntry = QStringLiteral("Проводка");
const QString kCardByDate = QStringLiteral("Дата");

QFrame* NewCardDetailRow(TCustomReportForm& form, QComboBox*& combo)
{
    auto* detail = new QFrame(form.ctPanelMain);
    detail->setObjectName(QStringLiteral("ctPanelDetailMode"));
    auto* row = new QHBoxLayout(detail);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Детализация:"), detail));
    combo = new QComboBox(detail);
    combo->setObjectName(QStringLiteral("ctDBComboBoxDetail"));
    combo->addItems({kCardByEntry, kCardByDate});
    QObject::connect(combo, &QComboBox::currentTextChanged, detail,
                     [&form, combo] { StoreCardDetail(form.ParamRecord, combo); });
    row->addWidget(combo, 1);
    return detail;
}

void LoadCardDetail(TDnDataSet* record, QComboBox* combo)
{
    if (!ParamRecordReady(record))
        return;
    QString mode = ParamText(record, QStringLiteral("_DETAIL_"));
    if (mode != kCardByEntry && mode != kCardByDate) {
        mode = kCardByEntry;
        WriteParam(record, QStringLiteral("_DETAIL_"), mode);
        record->Post();
    }
    const QSignalBlocker blocker(combo);
    combo->setCurrentText(mode);
}

void StoreCardDetail(TDnDataSet* record, QComboBox* combo)
{
    if (!ParamRecordReady(record))
        return;
    WriteParam(record, QStringLiteral("_DETAIL_"), combo->currentText());
    if (record->ctClientDataSet1->State() != cds::DataSetState::Browse)
        record->Post();
}

bool CardDetailChosen(QComboBox* combo)
{
    return combo->currentText() == kCardByEntry || combo->currentText() == kCardByDate;
}

void BuildCardCaptions(TAccount& account, int accountId, TAnalitFrame& frame, const TAnalitFilter& filter, QString& accountText,
                       QString& filterText)
{
    auto levelText = [&](int n, const QString& none) {
        return filter.On[size_t(n - 1)] ? frame.ctDBEdit[size_t(n - 1)]->text().trimmed() : none;
    };
    filterText.clear();
    for (int n = 3; n <= 5; ++n) {
        if (!filter.On[size_t(n - 1)])
            continue;
        QString book = DataLayer::CatalogueValue(QStringLiteral("ID_"), cds::Value(account.GetSubcontoKind(n)), QStringLiteral("KIND_"))
                           .toString()
                           .trimmed();
        book.remove(QStringLiteral("СПРАВОЧНИК."));
        cds::Value descr, code;
        account.GetSubcontoField(n, filter.Value[size_t(n - 1)], QStringLiteral("_DESCR_"), true, descr);
        account.GetSubcontoField(n, filter.Value[size_t(n - 1)], QStringLiteral("_CODE_"), true, code);
        filterText += book + QLatin1Char('|') + descr.toString().trimmed() + QLatin1Char('|') + code.toString().trimmed() + QStringLiteral("|%");
    }
    QString number;
    account.GetBudgetAccountNumber(accountId, 0, 0, false, number);
    accountText = levelText(1, QStringLiteral("000.00000000000000")) + QLatin1Char('/') + number.trimmed() + QLatin1Char('.')
                  + levelText(2, QStringLiteral("000"));
}

bool CalculateCardTotals(TCustomReportForm& form, int account)
{
    SetTotalsFromParams(*form.Totals, *form.ParamRecord);
    form.Totals->SetIFinFilter(QString());
    form.Totals->SetAccountById(account);
    form.Totals->CalculateTotals(false, true);
    return !form.Broken && !form.Totals->Cancelled;
}

TLentCardLists::~TLentCardLists()
{
    if (Report) {
        Report->ReportList1 = nullptr;
        Report->ReportList2 = nullptr;
    }
}
