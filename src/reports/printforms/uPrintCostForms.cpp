// The cost documents of production: the work in progress (what of the production account's
// balance stays in production, by sub-account and analytics) and the cost of output (the
// production account written off into the output, one line per product and cost key with its
// quantity, sum and unit cost). The totals are added in kopecks.

#include "reports/printforms/uDocumentPrinting.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"

namespace uPrintCostForms {

// "43 Готовая продукция": the account's code and name as the chart has them.
QString AccountCodeAndName(TDocumentPrinting& p, int accountId)
{
    const QString code = p.AccountCode(accountId);
    if (code.isEmpty())
        return {};
    const QString name = TDocumentPrinting::ElementField(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), accountId,
                                                         QStringLiteral("_DESCR_"));
    return name.isEmpty() ? code : code + QLatin1Char(' ') + name;
}

// The texts of the analytics filled on one side of the current row ("BS", "KS"), joined.
QString RowAnalyticsText(TDocumentPrinting& p, const QString& side)
{
    const int account = RefIdOf(p.RowField(QStringLiteral("_IDACC%1_").arg(side)));
    if (account == 0)
        return {};
    QStringList texts;
    for (int slot = 1; slot <= 5; ++slot) {
        const int element = RefIdOf(p.RowField(QStringLiteral("_IDANL%1%2_").arg(slot).arg(side)));
        if (element == 0)
            continue;
        const QString text = p.SubcontoText(account, slot, element, false).trimmed();
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(QStringLiteral(", "));
}

QString OutputKindText(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("Продукция");
    case 1:
        return QStringLiteral("Полуфабрикат");
    case 2:
        return QStringLiteral("Работа, услуга");
    default:
        return {};
    }
}

}  // namespace uPrintCostForms

void TDocumentPrinting::FillWorkInProgress()
{
    using namespace uPrintCostForms;
    SetValue(QStringLiteral("СчетНП"), cds::Value(AccountCodeAndName(*this, RefIdOf(HeaderField(QStringLiteral("_IDACCNP_"))))));
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    TMoney onAccount = 0, inProgress = 0;
    if (HasRows()) {
        Document->MainDataSet->SetIndexFields(QStringLiteral("_NPP_"));
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            SetValue(QStringLiteral("Счет"), cds::Value(AccountCode(RefIdOf(RowField(QStringLiteral("_IDACCBS_"))))));
            SetValue(QStringLiteral("Аналитика"), cds::Value(RowAnalyticsText(*this, QStringLiteral("BS"))));
            onAccount += MoneyOf(RowField(QStringLiteral("_SUMFULL_")));
            inProgress += MoneyOf(RowField(QStringLiteral("_SUM_")));
            Output(QStringLiteral("Таблица"));
        }
    }
    SetValue(QStringLiteral("ИтогоНаСчете"), cds::Value(MoneyToDouble(onAccount)));
    SetValue(QStringLiteral("ИтогоСумма"), cds::Value(MoneyToDouble(inProgress)));
    Output(QStringLiteral("Подвал"));
}

void TDocumentPrinting::FillCostOfOutput()
{
    using namespace uPrintCostForms;
    SetValue(QStringLiteral("Тип"), cds::Value(OutputKindText(HeaderField(QStringLiteral("_KIND_")).toInt())));
    SetValue(QStringLiteral("СчетДебета"), cds::Value(AccountCodeAndName(*this, RefIdOf(HeaderField(QStringLiteral("_IDACCBS_"))))));
    SetValue(QStringLiteral("СчетКредита"), cds::Value(AccountCodeAndName(*this, RefIdOf(HeaderField(QStringLiteral("_IDACCKS_"))))));
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    TMoney total = 0;
    double quantity = 0;
    if (HasRows()) {
        Document->MainDataSet->SetIndexFields(QStringLiteral("_NPP_"));
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const double sum = RowField(QStringLiteral("_SUM_")).toDouble();
            const double count = RowField(QStringLiteral("_COL_")).toDouble();
            QString kind = TrimmedText(RowField(QStringLiteral("_VIDUCHKS_")));
            SetValue(QStringLiteral("Продукция"), cds::Value(RowAnalyticsText(*this, QStringLiteral("BS"))));
            SetValue(QStringLiteral("Затраты"), cds::Value(RowAnalyticsText(*this, QStringLiteral("KS"))));
            SetValue(QStringLiteral("ВидУчета"), cds::Value(kind.isEmpty() ? QStringLiteral("БУ") : kind));
            // The unit cost of a line without a quantity is left empty rather than infinite.
            SetValue(QStringLiteral("ЦенаЕдиницы"), count == 0 ? cds::Value() : cds::Value(RoundByFactor(100, sum / count)));
            total += MoneyOf(sum);
            quantity += count;
            Output(QStringLiteral("Таблица"));
        }
    }
    SetValue(QStringLiteral("ИтогоКоличество"), cds::Value(RoundByFactor(10000, quantity)));
    SetValue(QStringLiteral("ИтогоСумма"), cds::Value(MoneyToDouble(total)));
    Output(QStringLiteral("Подвал"));
}
