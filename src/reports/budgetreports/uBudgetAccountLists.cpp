/*
 * Gives the budget reports their lookups over the chart of accounts and the classification books,
 * and small helpers for reading and adding up rows. A list of codes is first resolved to account
 * ids, with the unknown codes set aside; the lists then feed both the message about missing
 * accounts and the query condition. Books and analytic levels are kept in the object that looked
 * them up, so later changes in the data are not seen during its lifetime.
 */
#include "reports/budgetreports/uBudgetAccountLists.h"

#include "reports/budgetreports/uTaxRegisterForm.h"
#include "reports/workbook/uCustomReportForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"

#include <cmath>

TBudgetAccountList BudgetAccountList(const QStringList& codes)
{
    TBudgetAccountList list;
    // Without a chart every code is reported as missing instead of the call failing.
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    for (const QString& code : codes) {
        // The code exactly as written: " 18.01" and "А18.01" are other accounts than "18.01".
        if (!chart || !chart->MainDataSet
            || !chart->MainDataSet->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, cds::LocateDefault)) {
            list.Missing << code;
            continue;
        }
        // Ids is a set, so an account reached through two of the codes is held once.
        for (int id : ChartIdsByCodes({code}))
            list.Ids.insert(id);
    }
    return list;
}

bool SayMissingAccounts(const QString& title, const QList<const TBudgetAccountList*>& lists)
{
    QStringList missing;
    // A code missing from several lists is named once, in the order in which it is first met.
    for (const TBudgetAccountList* list : lists)
        for (const QString& code : list->Missing)
            if (!missing.contains(code))
                missing << code;
    for (const QString& code : missing)
        TTaxRegisterForm::AddMessageLine(title + QStringLiteral(": счет \"") + code
                                         + QStringLiteral("\" отсутствует в плане счетов, его проводки в отчет не вошли."));
    return missing.isEmpty();
}

QString AccountsCondition(const QList<const TBudgetAccountList*>& lists)
{
    QList<int> ids;
    for (const TBudgetAccountList* list : lists)
        for (int id : list->Ids)
            ids << id;
    // A QSet has no fixed order; sorting gives the same condition text for the same accounts. An
    // account in two lists is repeated, which does not change what an "in" list selects.
    std::sort(ids.begin(), ids.end());
    return IdInCondition(QStringLiteral("IDACC_"), ids);
}

int DocumentKindIdOf(const QString& kind)
{
    TDnDataContext* context = DnDataContext();
    TDnDataSet* kinds = context ? context->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ")) : nullptr;
    if (!kinds || !kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind), true, cds::LocateDefault))
        return 0;
    return RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
}

const TBookCodes::TBook& TBookCodes::Book(const QString& key)
{
    auto it = FBooks.find(key);
    if (it != FBooks.end())
        return *it;
    // The entry is created before the book is opened, so a book that fails to open stays empty and
    // is not tried again. Adding another book may move the entries, so the returned reference must
    // be used before the next call for a different key.
    TBook& book = FBooks[key];
    TDnDataSet set(nullptr, key);
    if (!set.IsReady || !set.Open())
        return book;
    // Only this book has its class and part columns read; for the others those two tables stay
    // empty.
    const bool classes = key == QStringLiteral("СПРАВОЧНИК.КБК");
    for (set.First(); !set.ctClientDataSet1->Eof(); set.Next()) {
        const int id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
        const QString code = set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
        book.Codes.insert(id, code);
        // The first row with a code keeps it: if ids 7 and 12 both have "244", IdByCode returns 7,
        // while Code returns "244" for either.
        if (!book.Ids.contains(code))
            book.Ids.insert(code, id);
        if (!classes)
            continue;
        book.Classes.insert(id, set.GetFieldValue(QStringLiteral("_VIDKLASS_")).toString().trimmed().toInt());
        TKbkParts parts;
        parts.Ppp = RefIdOf(set.GetFieldValue(QStringLiteral("_IDPPP_")));
        parts.Section = RefIdOf(set.GetFieldValue(QStringLiteral("_IDRAZDEL_")));
        parts.Article = RefIdOf(set.GetFieldValue(QStringLiteral("_IDCELST_")));
        parts.ExpenseKind = RefIdOf(set.GetFieldValue(QStringLiteral("_IDVIDR_")));
        parts.ExtraCode = set.GetFieldValue(QStringLiteral("_DOPCODE_")).toString().trimmed();
        book.Parts.insert(id, parts);
    }
    return book;
}

QString TBookCodes::Code(const QString& book, int id)
{
    // An id of 0 is answered without loading the book.
    return id == 0 ? QString() : Book(book).Codes.value(id);
}

int TBookCodes::IdByCode(const QString& book, const QString& code)
{
    return Book(book).Ids.value(code, 0);
}

QString TBookCodes::PrintedKbkCode(int kbkId)
{
    QString code = Code(QStringLiteral("СПРАВОЧНИК.КБК"), kbkId);
    // Blanks go first. In the other order the blank added for each ";" would be replaced again,
    // and "1;2" would end as "1,, 2". As written, "1 2;3" becomes "1, 2, 3".
    code.replace(QLatin1Char(' '), QStringLiteral(", "));
    code.replace(QLatin1Char(';'), QStringLiteral(", "));
    return code;
}

int TBookCodes::KbkClass(int kbkId)
{
    const TBook& book = Book(QStringLiteral("СПРАВОЧНИК.КБК"));
    // 0 is a real class, so an unknown code needs -1 to be told apart from it.
    return kbkId != 0 && book.Classes.contains(kbkId) ? book.Classes.value(kbkId) : -1;
}

int TAnalyticLevels::Of(int accountId, int bookId)
{
    if (accountId == 0 || bookId == 0)
        return 0;
    // The account fills the upper 32 bits and the book the lower: 5 and 3 give 21474836483. The
    // unsigned cast keeps a negative book id from spreading into the account's half.
    const qint64 key = (qint64(accountId) << 32) | quint32(bookId);
    auto it = FLevels.constFind(key);
    if (it != FLevels.constEnd())
        return *it;
    const int level = FForm.FindAnalitLevel(accountId, bookId);
    // A level of 0 is kept as well, so a pair without a level is not searched for again.
    FLevels.insert(key, level);
    return level;
}

void AddToEstimateRow(TDnDataSet& t, int type, int kbk, int kosgu, const QString& column, double amount, const QStringList& amountColumns)
{
    // The key values follow the order of the table's index: type, КБК, КОСГУ. The type is searched
    // for and stored as text.
    if (t.FindKey({cds::Value(QString::number(type)), cds::Value(kbk), cds::Value(kosgu)})) {
        t.Edit();
    } else {
        t.Insert();
        t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QString::number(type)));
        t.SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(kbk));
        t.SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(kosgu));
        // A new row gets zeros in all its amount columns, not only in the one being added to.
        for (const QString& key : amountColumns)
            t.SetFieldValue(key, cds::Value(0.0));
    }
    // Rounded at every addition, not once at the end: 1200.50 + 99.504 is stored as 1300.00, and
    // the 0.004 is not carried on.
    t.SetFieldValue(column, cds::Value(std::round((t.GetFieldValue(column).toDouble() + amount) * 100) / 100));
    t.Post();
}

int EntryIdOf(const cds::ClientDataSet* entries, const QString& column)
{
    const cds::Field* f = entries ? entries->FindField(column) : nullptr;
    return f ? TotalsFields::Int(f) : 0;
}

double EntryAmountOf(const cds::ClientDataSet* entries, const QString& column)
{
    // A missing set or column counts as 0, so the caller cannot tell it from a zero amount.
    const cds::Field* f = entries ? entries->FindField(column) : nullptr;
    return f ? MoneyToDouble(TotalsFields::Money(f)) : 0.0;
}

double KopeckRounded(double value)
{
    // A half kopeck is rounded away from zero: -0.125 gives -0.13.
    return std::round(value * 100) / 100;
}

int ChartAnalyticLevel(TTotalsChart& chart, int accountId, int bookId)
{
    // A book id of 0 is ruled out first, since it would match a slot that holds 0.
    const TTotalsChartAccount* a = bookId != 0 ? chart.Find(accountId) : nullptr;
    if (!a)
        return 0;
    for (int n = 1; n <= 5; ++n)
        if (a->Kinds[n - 1] == bookId)
            return n;
    return 0;
}

namespace BudgetRow {

int IntOf(TDnDataSet& set, const char* key)
{
    return RefIdOf(set.GetFieldValue(QString::fromLatin1(key)));
}

QString TextOf(TDnDataSet& set, const char* key)
{
    return set.GetFieldValue(QString::fromLatin1(key)).toString().trimmed();
}

double AmountOf(TDnDataSet& set, const char* key)
{
    return set.GetFieldValue(QString::fromLatin1(key)).toDouble();
}

int Percent(int done, int total)
{
    // The product is taken in 64 bits because 30000000 * 100 would overflow an int. The fraction
    // is cut off, so 2 of 3 gives 66 and 100 appears only when all is done.
    return total > 0 ? int(qint64(done) * 100 / total) : 100;
}

}  // namespace BudgetRow
