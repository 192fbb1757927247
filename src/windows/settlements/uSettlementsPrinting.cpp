/*
 * Turns the rows of an already filled register or reconciliation act into a printed book.
 * PrintRegister picks the report key from the filter record and sorts pointers to the rows, while
 * PrintReconciliationAct keeps the lines as they stand; both copy them through Append into a data
 * set opened in memory and hand it to Build. Build runs the report and settles who owns it
 * afterwards: the editor when the book is shown, the caller when it is not. The filter record is
 * only lent to the report for the build.
 */
#include "windows/settlements/uSettlementsPrinting.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/fill/uCounterpartyRegisters.h"
#include "reports/fill/uDNReport.h"
#include "engine/settlements/uRegisterKAG.h"
#include "engine/settlements/uRegisterKAGSverka.h"
#include "reports/workbook/uDnF1Book.h"

#include <algorithm>
#include <tuple>

namespace {

using TFieldValues = std::vector<std::pair<const char*, cds::Value>>;

// Adds one record: Insert opens it, the named columns are set, Post closes it. The keys pass
// through fromLatin1, so column names must stay within Latin-1.
void Append(TDnDataSet& set, const TFieldValues& values)
{
    set.Insert();
    for (const auto& [key, value] : values)
        set.SetFieldValue(QString::fromLatin1(key), value);
    set.Post();
}

cds::Value Money(TMoney v)
{
    return cds::Value(MoneyToDouble(v));
}

// Runs the report of the key over the rows; the filter record is handed back before the report
// is returned or freed.
std::unique_ptr<TDNReport> Build(const QString& key, const QString& title, std::unique_ptr<TDnDataSet> rows,
                                 TDnDataSet& filterRecord, const QString& text1, const QString& text2, bool show)
{
    // The callers pass a null set through when OpenRowsInMemory gave none; the print then ends
    // here with a null result.
    if (!rows)
        return nullptr;
    auto report = std::make_unique<TDNReport>(nullptr, key, title, 0, true);
    // After release() the report holds the rows by raw pointer, and this function no longer
    // deletes them.
    report->MainDataSet = rows.release();
    report->DataSet2 = &filterRecord;
    report->ReportText1 = text1;
    report->ReportText2 = text2;
    const bool built = report->BuildReport(show);
    report->DataSet2 = nullptr;
    // A shown print returns null whether or not it was built, so the caller cannot read success
    // from the result; built matters only on the silent path.
    if (show) {
        // The editor showing the book keeps the report (its owner) for as long as it is open.
        if (report->LastEditor)
            report->setParent(report->LastEditor);
        else
            report.reset();
        // The editor is now the report's Qt parent, so the unique_ptr has to let go; otherwise it
        // would delete the report on return, under the open book.
        if (report)
            (void)report.release();
        return nullptr;
    }
    if (!built)
        return nullptr;
    return report;
}

}  // namespace

// Blanks around the stored type are ignored, so " 1 " selects the same form as "1"; an empty or
// unknown type falls through to the last key.
QString RegisterPrintKey(const QString& prntType)
{
    if (prntType.trimmed() == QStringLiteral("1"))
        return QStringLiteral("РЕГИСТР.ФОРМА_ИНВ_17");
    if (prntType.trimmed() == QStringLiteral("2"))
        return QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ");
    return QStringLiteral("РЕГИСТР.ФОРМА_0504089");
}

std::unique_ptr<TDNReport> PrintRegister(const TRegisterKAG& reg, TDnDataSet& filterRecord, bool show)
{
    const QString key = RegisterPrintKey(filterRecord.GetFieldValue(QStringLiteral("_PRNTTYPE_")).toString());
    // Sorting pointers leaves the register's own row order untouched; reg.Rows must not change
    // until the rows are copied below.
    std::vector<const TKagRow*> rows;
    for (const TKagRow& r : reg.Rows)
        rows.push_back(&r);
    // Both sorts are stable: rows that compare equal keep the register's order, which for the
    // inventories decides the order within one account.
    if (key == QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"))
        std::stable_sort(rows.begin(), rows.end(), [](const TKagRow* a, const TKagRow* b) {
            // std::tie compares column by column: of two rows of one counterparty, contract 3
            // comes before contract 7 whatever their accounts are.
            return std::tie(a->KagDescr, a->IdDog, a->AccDescr, a->IdKbk) < std::tie(b->KagDescr, b->IdDog, b->AccDescr, b->IdKbk);
        });
    else
        std::stable_sort(rows.begin(), rows.end(), [](const TKagRow* a, const TKagRow* b) { return a->AccDescr < b->AccDescr; });
    // The same table key is used for the three forms, so they share the columns filled below; key
    // chooses the report alone.
    std::unique_ptr<TDnDataSet> set = OpenRowsInMemory(QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"));
    if (set)
        for (const TKagRow* r : rows)
            Append(*set, {{"_IDURL_", cds::Value(r->IdUrl)},   {"_IDUA_", cds::Value(r->IdUa)},
                          {"_IDCUR_", cds::Value(r->IdCur)},   {"_IDACC_", cds::Value(r->IdAcc)},
                          {"_IDKBK_", cds::Value(r->IdKbk)},   {"_IDKAG_", cds::Value(r->IdKag)},
                          {"_IDDOG_", cds::Value(r->IdDog)},   {"_IDNALOG_", cds::Value(r->IdNalog)},
                          {"_KAGDESCR_", cds::Value(r->KagDescr)}, {"_ACCDESCR_", cds::Value(r->AccDescr)},
                          {"_IDANL1_", cds::Value(r->Anl[0])}, {"_IDANL2_", cds::Value(r->Anl[1])},
                          {"_IDANL3_", cds::Value(r->Anl[2])}, {"_IDANL4_", cds::Value(r->Anl[3])},
                          {"_IDANL5_", cds::Value(r->Anl[4])}, {"_SUMDT_", Money(r->SumDt)},
                          {"_SUMCT_", Money(r->SumCt)},        {"_SUMPOD_", Money(r->SumPod)},
                          {"_SUMNPOD_", Money(r->SumNPod)},    {"_SUMPROSR_", Money(r->SumProsr)},
                          {"_SUMPAY_", Money(r->SumPay)}});
    return Build(key, reg.Title, std::move(set), filterRecord, QString(), QString(), show);
}

std::unique_ptr<TDNReport> PrintReconciliationAct(const TRegisterKAGSverka& act, TDnDataSet& filterRecord,
                                                  const QString& ownName, const QString& counterpartyName, bool show)
{
    // No sort is made here: the act's lines reach the report in the order of act.Lines.
    std::unique_ptr<TDnDataSet> set = OpenRowsInMemory(QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА"));
    if (set)
        for (const TActLine& l : act.Lines)
            Append(*set, {{"_ENTRDATE_", cds::Value(l.EntrDate)}, {"_ENTRTIME_", cds::Value(l.EntrTime)},
                          {"_IDDOC_", cds::Value(l.IdDoc)},       {"_IDDOG_", cds::Value(l.IdDog)},
                          {"_DESCR_", cds::Value(l.Descr)},       {"_TYPEREC_", cds::Value(QString(l.TypeRec))},
                          {"_SUMDT_", Money(l.SumDt)},            {"_SUMCT_", Money(l.SumCt)},
                          {"_IDENTR_", cds::Value(l.IdEntr)},     {"_SFDESCR_", cds::Value(l.SfDescr)}});
    return Build(QStringLiteral("РЕГИСТР.АКТ_СВЕРКИ"), QStringLiteral("Акт сверки"), std::move(set), filterRecord,
                 ownName, counterpartyName, show);
}
