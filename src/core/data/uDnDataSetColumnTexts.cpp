// What the columns of analytics, of kinds of analytics and of references show: the element's
// code and name, or the book's name, in place of the identifier the row holds.

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uTextUtils.h"

#include <QRegularExpression>

using namespace DataLayer;

// Goes from an account to a book in two lookups: the account's row in the cached chart gives the
// kind at the position, and the kind's row gives the book's key in KIND_. For position 2 the
// column read is IDSC2_. The key is empty when the account is 0, the position is outside 1 to 5,
// the chart is not cached or not open, or the account has no kind there.
QString TDnDataSet::AnalyticsBookKey(int accountId, int position)
{
    TDnDataContext* ctx = DnDataContext();
    TDnDataSet* chart = ctx ? ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")) : nullptr;
    if (accountId == 0 || position < 1 || position > 5 || !chart || !chart->ctClientDataSet1->Active())
        return {};
    const cds::Value kindId = chart->ctClientDataSet1->Lookup(QStringLiteral("ID_"), {cds::Value(accountId)},
                                                               QStringLiteral("IDSC%1_").arg(position));
    if (kindId.isNull() || kindId.toInt() == 0)
        return {};
    return CatalogueValue(QStringLiteral("ID_"), kindId, QStringLiteral("KIND_")).toString().trimmed();
}

// Null and 0 give an empty text. Any other identifier whose book or row cannot be found is shown
// as its own number, so the cell still tells that something is set.
QString TDnDataSet::ReferenceColumnText(const cds::Field& field)
{
    static const QRegularExpression analytics(QStringLiteral("^IDANL([1-5])([A-Z]{0,2})_$"));
    static const QRegularExpression kind(QStringLiteral("^IDSC([1-5])_$"));
    const QString name = field.FieldName().toUpper();
    const int id = field.IsNull() ? 0 : int(field.AsInteger());
    if (id == 0)
        return {};
    if (kind.match(name).hasMatch())
        return CatalogueValue(QStringLiteral("ID_"), cds::Value(id), QStringLiteral("DESCR_")).toString().trimmed();
    QString bookKey;
    if (const QRegularExpressionMatch m = analytics.match(name); m.hasMatch()) {
        // The book is the one the row's account of the same side keeps at the position.
        const cds::Field* account = ctClientDataSet1->FindField(QStringLiteral("IDACC") + m.captured(2) + QLatin1Char('_'));
        // The letters after the digit name the side: IDANL3BS_ reads the account from IDACCBS_ and
        // asks for position 3, while IDANL3_ reads it from IDACC_.
        bookKey = account && !account->IsNull() ? AnalyticsBookKey(int(account->AsInteger()), m.captured(1).toInt()) : QString();
    } else {
        bookKey = GetFieldProperty(QStringLiteral("TYPETXT"), field.FieldName()).trimmed();
        if (!IsReferenceKind(bookKey))
            return QString::number(id);
    }
    if (bookKey.isEmpty())
        return QString::number(id);
    // The name depends on the book alone, so columns that show the same book share one lookup set.
    const QString lookupName = QStringLiteral("ELEMENT:") + bookKey;
    TDnDataSet* book = FindLookupDataSet(lookupName, bookKey, true);
    if (!book)
        book = AddLookupDataSet(lookupName, bookKey, -1, false, true);
    if (!book || !book->ctClientDataSet1->Active())
        return QString::number(id);
    cds::ClientDataSet* set = book->ctClientDataSet1;
    const cds::Value code = set->FindField(QStringLiteral("CODE_"))
                                ? set->Lookup(QStringLiteral("ID_"), {cds::Value(id)}, QStringLiteral("CODE_"))
                                : cds::Value();
    const cds::Value descr = set->FindField(QStringLiteral("DESCR_"))
                                 ? set->Lookup(QStringLiteral("ID_"), {cds::Value(id)}, QStringLiteral("DESCR_"))
                                 : cds::Value();
    if (code.isNull() && descr.isNull())
        return QString::number(id);
    // The outer trim removes the joining space when the code or the name is empty.
    return (code.toString().trimmed() + QLatin1Char(' ') + descr.toString().trimmed()).trimmed();
}
