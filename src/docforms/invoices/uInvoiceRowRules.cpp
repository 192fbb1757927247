/*
 * Keeps the amounts of an invoice row in step by comparing the row with FValues, the last values
 * seen. Signals from the client data set lead to RecordChanged, which looks for the one column
 * that differs, or to Resync, which only takes a new snapshot. Apply and Write call each other
 * down the chain until a column outside Columns is written. FWriting keeps the signals of those
 * writes from starting the same rule a second time.
 */
#include "docforms/invoices/uInvoiceRowRules.h"

#include "engine/documents/uDocument.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"

#include <QStringList>

namespace {

const QString kCol = QStringLiteral("_COL_");
const QString kSumEd = QStringLiteral("_SUMED_");
const QString kSum = QStringLiteral("_SUM_");
const QString kStNds = QStringLiteral("_STNDS_");
const QString kNds = QStringLiteral("_NDS_");

}  // namespace

TInvoiceRowRules::TInvoiceRowRules(TDocument* document, QObject* parent) : QObject(parent), FDocument(document)
{
    FRows = document ? document->Rows : nullptr;
    // Without rows nothing is connected, and FDocument is used only where FRows is set, so it is
    // not null there.
    if (!FRows)
        return;
    cds::ClientDataSet* c = FRows->ctClientDataSet1;
    connect(c, &cds::ClientDataSet::RecordChanged, this, [this] { RecordChanged(); });
    connect(c, &cds::ClientDataSet::CursorMoved, this, [this] { Resync(); });
    connect(c, &cds::ClientDataSet::DataSetChanged, this, [this] { Resync(); });
    Resync();
}

const QStringList& TInvoiceRowRules::Columns()
{
    static const QStringList columns = {kCol, kSumEd, kSum, kStNds, kNds};
    return columns;
}

// Does not check FRows; its callers do so first.
double TInvoiceRowRules::Value(const QString& key) const
{
    return FRows->GetFieldValue(key).toDouble();
}

void TInvoiceRowRules::Resync()
{
    if (!FRows)
        return;
    const cds::DataSetState state = FRows->ctClientDataSet1->State();
    FSession = state == cds::DataSetState::Insert ? 2 : state == cds::DataSetState::Edit ? 1 : 0;
    // An empty row set gives zeros, so no field is read when there is no current record.
    const bool any = FSession != 0 || FRows->RecordCount() > 0;
    for (const QString& key : Columns())
        FValues.insert(key, any ? Value(key) : 0.0);
}

void TInvoiceRowRules::RecordChanged()
{
    if (!FRows || FWriting > 0)
        return;
    const cds::DataSetState state = FRows->ctClientDataSet1->State();
    if (state == cds::DataSetState::Browse) {
        Resync();
        return;
    }
    // A new row starts from nothing; a stored row from the values it had before its edit.
    const int session = state == cds::DataSetState::Insert ? 2 : 1;
    if (session != FSession) {
        FSession = session;
        if (session == 2)
            for (const QString& key : Columns())
                FValues.insert(key, 0.0);
    }
    QString changed;
    int count = 0;
    for (const QString& key : Columns())
        if (Value(key) != FValues.value(key)) {
            changed = key;
            ++count;
        }
    // Zero differences means a column outside the chain changed; several mean there is no single
    // rule to run.
    if (count != 1) {
        for (const QString& key : Columns())
            FValues.insert(key, Value(key));
        return;
    }
    FValues.insert(changed, Value(changed));
    Apply(changed);
}

void TInvoiceRowRules::Write(const QString& key, const cds::Value& value)
{
    if (!FRows)
        return;
    ++FWriting;
    FRows->SetFieldValue(key, value);
    --FWriting;
    // The writer runs the rule itself, changed value or not (and with the views held still).
    if (Columns().contains(key) && FRows->ctClientDataSet1->State() != cds::DataSetState::Browse) {
        FValues.insert(key, Value(key));
        Apply(key);
    }
}

void TInvoiceRowRules::Apply(const QString& key)
{
    if (!FRows || FRows->ctClientDataSet1->State() == cds::DataSetState::Browse)
        return;
    if (key == kCol || key == kSumEd) {
        // With quantity 3, price 100, no row rate and a document rate of 20, this write carries
        // through to VAT 0 and total 300. The rate written next runs the chain again and gives VAT
        // 60 and total 360.
        Write(kSum, cds::Value(Value(kSumEd) * Value(kCol)));
        // A row without a rate takes the document's, unless it is marked as bearing no VAT.
        if (Value(kStNds) == 0 && FRows->GetFieldValue(QStringLiteral("_ISNONDS_")).toString().trimmed() != QStringLiteral("1"))
            Write(kStNds, FDocument->JournalValue(kStNds));
    } else if (key == kSum || key == kStNds) {
        if (Value(kStNds) != 0)
            Write(QStringLiteral("_ISNONDS_"), cds::Value(QStringLiteral("0")));
        // The VAT is added on top of the amount, never taken out of it.
        Write(kNds, cds::Value(Value(kSum) * Value(kStNds) / 100));
    } else if (key == kNds) {
        Write(QStringLiteral("_SUMFULL_"), cds::Value(Value(kSum) + Value(kNds)));
    }
}
