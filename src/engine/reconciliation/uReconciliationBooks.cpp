/*
 * Reads single facts out of the reference books for a comparison of balances, formats numbers for
 * display, and wraps the writing of document rows. The readers open a short-lived dataset per call
 * and answer a failed opening with an empty value or table, so a caller cannot tell it from a
 * missing element. TElementTexts adds a cache on top of such reads, while WriteDocumentRows takes
 * the rows from a callback and turns an EDnError into a message.
 */
#include "engine/reconciliation/uReconciliationBooks.h"

#include "engine/documents/uDocument.h"
#include "engine/registers/uNUchet.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uExceptions.h"

namespace ReconciliationBooks {

QString Text(const cds::Value& value)
{
    return DataLayer::ValueText(value).trimmed();
}

cds::Value ElementValue(const QString& tableKey, int id, const QString& key)
{
    if (id == 0)
        return cds::Value();
    TDnDataSet book(nullptr, tableKey);
    if (!book.IsReady)
        return cds::Value();
    book.AddCondition(book.IdTerm(QStringLiteral("ID_"), id), true);
    if (!book.Open() || book.RecordCount() == 0)
        return cds::Value();
    return book.GetFieldValue(key);
}

// Positions count from 1, and 0 means the account does not carry that book. For each item group
// the book of items is tried first; the book of kinds is looked up when that fails, and the ByKind
// flag then tells which ids stand at the position.
TReconciliationPositions PositionsOf(const TAccount& account)
{
    TReconciliationPositions p;
    p.Kbk = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КБК"));
    p.Sclad = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"));
    auto item = [&account](const char* book, const char* kinds, int& position, bool& byKind) {
        position = account.SubcontoIndexByKey(QString::fromUtf8(book));
        if (position == 0) {
            position = account.SubcontoIndexByKey(QString::fromUtf8(kinds));
            byKind = position != 0;
        }
    };
    item("СПРАВОЧНИК.НОМЕНКЛАТУРА", "СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ", p.Goods, p.GoodsByKind);
    item("СПРАВОЧНИК.МАТЕРИАЛЫ", "СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ", p.Material, p.MaterialByKind);
    item("СПРАВОЧНИК.ОС", "СПРАВОЧНИК.ВИДЫ_НФА", p.Asset, p.AssetByKind);
    return p;
}

int TaxAccountOf(int accountId)
{
    TNUchet* tax = TNUchet::Current();
    if (!tax || accountId == 0)
        return 0;
    // The account goes into the first of six places; the other places and the second list stay
    // empty.
    const TAccount* mapped = tax->MapToTaxAccount(QList<int>{accountId, 0, 0, 0, 0, 0}, QList<int>{});
    return mapped ? mapped->AccountId : 0;
}

QHash<int, std::array<int, 3>> ItemAccounts(const QString& tableKey)
{
    QHash<int, std::array<int, 3>> result;
    TDnDataSet book(nullptr, tableKey);
    if (!book.IsReady || !book.Open())
        return result;
    cds::ClientDataSet* c = book.ctClientDataSet1;
    const cds::Field* id = c->FindField(QStringLiteral("ID_"));
    const cds::Field* kind = c->FindField(QStringLiteral("IDVIDNOM_"));
    const cds::Field* offBalance = c->FindField(QStringLiteral("IDACCZB_"));
    const cds::Field* depreciation = c->FindField(QStringLiteral("IDACCAM_"));
    // A book without one of these columns yields 0 for it, so the same reader serves books that
    // lack the account columns. The places in the array are fixed: CollectRegister takes the kind
    // at 0, the off-balance account at 1 and the depreciation account at 2.
    auto of = [](const cds::Field* f) { return f ? RefIdOf(f->AsValue()) : 0; };
    for (c->First(); !c->Eof(); c->Next())
        result.insert(of(id), {of(kind), of(offBalance), of(depreciation)});
    return result;
}

QString NumberText(double value)
{
    QString plain = FormatNumberPlain(2, false, RoundByFactor(100, value));
    const bool negative = plain.startsWith(QLatin1Char('-'));
    // The sign is taken off before grouping; otherwise "-123" would have four characters and
    // become "- 123".
    if (negative)
        plain.remove(0, 1);
    const int point = plain.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point);
    // Going from right to left keeps the places still to come unshifted: "1234567" becomes "1234
    // 567" at 4, then "1 234 567" at 1. Stopping above 0 avoids a leading blank for "123".
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    return (negative ? QStringLiteral("-") : QString()) + whole + fraction;
}

bool WriteDocumentRows(TDocument* document, const std::function<bool(TDnDataSet*, int&)>& fill, QString* error, int* written)
{
    if (written)
        *written = 0;
    TDnDataSet* rows = document ? document->Rows : nullptr;
    if (!rows) {
        if (error)
            *error = QStringLiteral("У документа нет табличной части.");
        return false;
    }
    int made = 0;
    try {
        if (!fill(rows, made)) {
            // A callback that returns false must set *error itself, as no message is added here.
            rows->CancelUpdates();
            return false;
        }
        // Thrown inside the try so that a failed write takes the same way back as a row that could
        // not be made.
        if (!rows->ApplyUpdates())
            throw EDnError(QStringLiteral("Строки документа не записаны в базу данных."));
    } catch (const EDnError& e) {
        rows->CancelUpdates();
        if (error)
            *error = e.Message();
        return false;
    }
    if (written)
        *written = made;
    return true;
}

TElementTexts::TText TElementTexts::Of(const QString& tableKey, int id)
{
    const QString key = tableKey + QLatin1Char('#') + QString::number(id);
    auto it = FCache.constFind(key);
    if (it != FCache.constEnd())
        return it.value();
    TText text;
    if (id != 0) {
        TDnDataSet book(nullptr, tableKey);
        if (book.IsReady) {
            book.AddCondition(book.IdTerm(QStringLiteral("ID_"), id), true);
            if (book.Open() && book.RecordCount() > 0) {
                text.Found = true;
                text.Code = Text(book.GetFieldValue(QStringLiteral("_CODE_")));
                text.Descr = Text(book.GetFieldValue(QStringLiteral("_DESCR_")));
            }
        }
    }
    // Elements not found are stored too, so a missing id is not looked up again; a change in the
    // book after the first reading is not seen by this object.
    FCache.insert(key, text);
    return text;
}

}  // namespace ReconciliationBooks
