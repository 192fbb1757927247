/*
 * Works out the money columns of a VAT book line and answers questions about document kinds by
 * their names. DocumentAmounts reads a stored document into plain rows, taking net amounts from
 * fields that depend on the kind, and FromBasis sorts those rows into rate columns, converts and
 * rounds them. Total recomputes the two totals from columns already filled. Apart from the
 * functions given a TDocument, results depend on the arguments alone.
 */
#include "engine/documents/uVatBookLine.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uAmounts.h"
#include "engine/documents/uDocument.h"

#include <QStringList>

namespace VatBookLine {

namespace {

const QString kPurchaseBook = QStringLiteral("КНИГА_ПОКУПОК");

}  // namespace

bool IsPurchaseKind(const QString& kind)
{
    // The prefix is 13 characters long, the length of kPurchaseBook; change both together.
    return kind.left(13) == kPurchaseBook;
}

QString AdvanceFlagCaption(const QString& kind)
{
    static const QStringList advance = {QStringLiteral("КНИГА_ПОКУПОК"), QStringLiteral("КНИГА_ПРОДАЖ"),
                                        QStringLiteral("КНИГА_ПРОДАЖ_ДОП_ЛИСТ")};
    return advance.contains(kind) ? QStringLiteral("Авансовая запись") : QStringLiteral("Сторнировочная запись");
}

bool IsStornoKind(const QString& kind)
{
    return kind == QStringLiteral("КНИГА_ПОКУПОК_СТОРНО") || kind == QStringLiteral("КНИГА_ПРОДАЖ_СТОРНО");
}

bool IsAdditionalSheetKind(const QString& kind)
{
    return kind == QStringLiteral("КНИГА_ПОКУПОК_ДОП_ЛИСТ") || kind == QStringLiteral("КНИГА_ПРОДАЖ_ДОП_ЛИСТ");
}

QStringList BasisKinds(const QString& kind)
{
    if (IsPurchaseKind(kind))
        return {QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ=0"), QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ=1"), QStringLiteral("ПОСТУПЛЕНИЕ_ОС=2"),
                QStringLiteral("СФ_ПОЛУЧЕННЫЙ=3")};
    return {QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ=0"), QStringLiteral("ВЫБЫТИЕ_МПЗ=1"), QStringLiteral("РЕАЛИЗАЦИЯ_ОС=2"),
            QStringLiteral("СФ_ВЫДАННЫЙ=3")};
}

QString RowIconName(bool advanceLine)
{
    return advanceLine ? QStringLiteral("ENTRIESBYHAND") : QStringLiteral("ENTRIES");
}

double VatAt(double amount, double rate)
{
    return RoundByFactor(100, amount * rate / 100);
}

bool RateAllowed(double rate)
{
    // Both comparisons fail for NaN, so it is refused too.
    return rate >= 0 && rate <= 100;
}

void Total(TAmounts& line)
{
    line.Sum = RoundByFactor(100, line.Free18 + line.Free10 + line.FreeOther + line.Free0 + line.Exempt);
    line.Vat = RoundByFactor(100, line.Vat18 + line.Vat10 + line.VatOther);
}

TAmounts FromBasis(const QList<TBasisRow>& rows, bool basisCountsVat, double exchangeRate)
{
    TAmounts a;
    for (const TBasisRow& r : rows) {
        // Rates are compared exactly, so 20 goes to the other-rate columns; rows at 20 and 5 add
        // up there together and OtherRate keeps whichever came last.
        if (r.Rate == 18) {
            a.Free18 += r.Amount;
            a.Vat18 += r.Vat;
        } else if (r.Rate == 10) {
            a.Free10 += r.Amount;
            a.Vat10 += r.Vat;
        } else if (r.Rate == 0) {
            (basisCountsVat && !r.NoVat ? a.Free0 : a.Exempt) += r.Amount;
        } else {
            a.FreeOther += r.Amount;
            a.VatOther += r.Vat;
            a.OtherRate = r.Rate;
        }
    }
    // OtherRate is left out because it is a percentage, not money.
    if (exchangeRate != 0)
        for (double* v : {&a.Free18, &a.Vat18, &a.Free10, &a.Vat10, &a.FreeOther, &a.VatOther, &a.Free0, &a.Exempt})
            *v *= exchangeRate;
    // The totals are taken before the columns are rounded.
    a.Sum = a.Free18 + a.Free10 + a.FreeOther + a.Free0 + a.Exempt;
    a.Vat = a.Vat18 + a.Vat10 + a.VatOther;
    // Two columns of 10.004 become 10.00 each while Sum, taken from 20.008, becomes 20.01; calling
    // Total afterwards would give 20.00.
    for (double* v : {&a.Free18, &a.Vat18, &a.Free10, &a.Vat10, &a.FreeOther, &a.VatOther, &a.Free0, &a.Exempt,
                      &a.OtherRate, &a.Sum, &a.Vat})
        *v = RoundByFactor(100, *v);
    return a;
}

bool IsInvoiceKind(const QString& kind)
{
    return kind.startsWith(QStringLiteral("СФ_"));
}

namespace {

double NumberOf(const cds::Value& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

bool FlagOf(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed() == QLatin1String("1");
}

}  // namespace

double DocumentNetAmount(TDocument& document)
{
    const double sum = NumberOf(document.JournalValue(QStringLiteral("_DOCSUM_")));
    // With _DOCSUM_ 118 and _DOCNDS_ 18 the result is 100 when the flag is set; an invoice keeps
    // 118 whatever the flag.
    if (!IsInvoiceKind(document.Kind) && FlagOf(document.JournalValue(QStringLiteral("_ISVTCNDS_"))))
        return sum - NumberOf(document.JournalValue(QStringLiteral("_DOCNDS_")));
    return sum;
}

TAmounts DocumentAmounts(TDocument& document, bool rowlessAll, bool exemptMarks)
{
    QList<TBasisRow> rows;
    const bool invoice = IsInvoiceKind(document.Kind);
    TDnDataSet* set = document.Rows;
    if (!set || set->RecordCount() == 0) {
        // When neither condition holds, the list stays empty and FromBasis returns zeros in every
        // column.
        if (rowlessAll || invoice)
            rows.append({NumberOf(document.JournalValue(QStringLiteral("_STNDS_"))),
                         rowlessAll ? DocumentNetAmount(document) : NumberOf(document.JournalValue(QStringLiteral("_DOCSUM_"))),
                         NumberOf(document.JournalValue(QStringLiteral("_DOCNDS_"))), false});
    } else {
        const QString amountKey = invoice ? QStringLiteral("_SUM_") : QStringLiteral("_SUMFREE_");
        const bool marks = exemptMarks && set->Columns.FindByName(QStringLiteral("ISNONDS_"));
        cds::ClientDataSet* c = set->ctClientDataSet1;
        // GetFieldValue reads the current row, so the loop moves the document's own cursor; it
        // ends on the first row, not where it stood before.
        for (c->First(); !c->Eof(); c->Next())
            rows.append({NumberOf(set->GetFieldValue(QStringLiteral("_STNDS_"))), NumberOf(set->GetFieldValue(amountKey)),
                         NumberOf(set->GetFieldValue(QStringLiteral("_NDS_"))), marks && FlagOf(set->GetFieldValue(QStringLiteral("_ISNONDS_")))});
        c->First();
    }
    // An empty _CURS_ reads as 0, which FromBasis takes as no conversion.
    return FromBasis(rows, FlagOf(document.JournalValue(QStringLiteral("_ISNDS_"))), NumberOf(document.JournalValue(QStringLiteral("_CURS_"))));
}

}  // namespace VatBookLine
