/*
 * Moves the settlement selection between memory and a filter table that is searched by user and
 * register type, and works out which accounts the selection covers. Load and Save find the record
 * through the same condition, and Load calls Save to create a missing one. The checked accounts
 * travel as one string of ids between underscores, which CheckedText builds and AccountChecked
 * searches. AccountList turns either the single chosen account or the checked ones into chart
 * elements, using the settlement accounts book for the candidates and their order.
 */
#include "engine/settlements/uSettlementFilter.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"

#include <algorithm>

namespace {

cds::Field* F(cds::ClientDataSet* c, const char* name)
{
    return c->FindField(QString::fromLatin1(name));
}

int IdOf(cds::ClientDataSet* c, const char* name)
{
    cds::Field* f = F(c, name);
    return f ? RefIdOf(f->AsValue()) : 0;
}

QString TextOf(cds::ClientDataSet* c, const char* name)
{
    cds::Field* f = F(c, name);
    return f ? f->AsValue().toString().trimmed() : QString();
}

QDate DateOf(cds::ClientDataSet* c, const char* name)
{
    cds::Field* f = F(c, name);
    if (!f || f->AsValue().isNull())
        return {};
    const QDate d = f->AsValue().toDate();
    // Dates up to the end of the year 1900 count as not set, so a stored 30.12.1899 comes back as
    // an empty date.
    return d.isValid() && d.year() > 1900 ? d : QDate();
}

void Put(cds::ClientDataSet* c, const char* name, const cds::Value& value)
{
    // A column the table lacks is passed over, which lets filter tables with different sets of
    // columns share one Save.
    if (cds::Field* f = F(c, name))
        f->SetValue(value);
}

cds::Value Flag(bool on)
{
    return cds::Value(on ? QStringLiteral("1") : QStringLiteral("0"));
}

cds::Value DateValue(const QDate& d)
{
    // An invalid date is written as null, which DateOf reads back as an empty date.
    return d.isValid() ? cds::Value(d) : cds::Value();
}

}  // namespace

bool OpenSettlementFilterRecord(TDnDataSet& set, const QString& fltrType, int userId)
{
    // The condition has to be added before opening, as it limits the set to this user's record of
    // the given type.
    if (!set.IsReady)
        return false;
    set.AddCondition(QStringLiteral("(IDUSER_ = %1) and (FLTRTYPE_ = %2)").arg(userId).arg(SqlText::Quote(fltrType)), true);
    return set.Open();
}

bool TSettlementFilter::Load(const QString& tableKey, int userId)
{
    TDnDataSet set(nullptr, tableKey);
    if (!OpenSettlementFilterRecord(set, FltrType, userId))
        return false;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    // With no record yet, the values now in memory are stored as the first one and stay unchanged;
    // the result is then that of Save.
    if (set.RecordCount() == 0)
        return Save(tableKey, userId);
    set.First();
    BDate = DateOf(c, "BDATE_");
    EDate = DateOf(c, "EDATE_");
    ETime = TextOf(c, "ETIME_");
    IdUrl = IdOf(c, "IDURL_");
    IdUa = IdOf(c, "IDUA_");
    IdKbk = IdOf(c, "IDKBK_");
    IdKag = IdOf(c, "IDKAG_");
    IdDog = IdOf(c, "IDDOG_");
    IdCur = IdOf(c, "IDCUR_");
    IdAcc = IdOf(c, "IDACC_");
    IdNalog = IdOf(c, "IDNALOG_");
    IFin = TextOf(c, "IFIN_");
    IsFltrAcc = TextOf(c, "ISFLTRACC_") == QLatin1String("1");
    StrAcc = TextOf(c, "STRACC_");
    // The lone underscore is the form of an empty list, the same as CheckedText gives for no ids.
    if (StrAcc.isEmpty())
        StrAcc = QStringLiteral("_");
    // The four flags are read only if the table has ISCHKACC_; otherwise they keep the values they
    // had in memory.
    if (F(c, "ISCHKACC_")) {
        ChkAcc = TextOf(c, "ISCHKACC_") == QLatin1String("1");
        ChkDog = TextOf(c, "ISCHKDOG_") == QLatin1String("1");
        ChkKbk = TextOf(c, "ISCHKKBK_") == QLatin1String("1");
        ChkUa = TextOf(c, "ISCHKUA_") == QLatin1String("1");
    }
    PrntType = TextOf(c, "PRNTTYPE_");
    if (PrntType.isEmpty())
        PrntType = QStringLiteral("0");
    for (int i = 0; i < 4; ++i)
        IdLk[i] = IdOf(c, QStringLiteral("IDLK%1_").arg(i).toLatin1().constData());
    IsSogl = TextOf(c, "ISSOGL_") == QLatin1String("1");
    IsSvOborot = TextOf(c, "ISSVOBOR_") == QLatin1String("1");
    AktDate = DateOf(c, "AKTDATE_");
    AktPlace = TextOf(c, "AKTPLACE_");
    OtKagFio = TextOf(c, "OTKAGFIO_");
    OtKagDlj = TextOf(c, "OTKAGDLJ_");
    return true;
}

bool TSettlementFilter::Save(const QString& tableKey, int userId) const
{
    TDnDataSet set(nullptr, tableKey);
    if (!OpenSettlementFilterRecord(set, FltrType, userId))
        return false;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    // A list of checked accounts longer than the column holds is refused, never cut short.
    if (const cds::Field* f = F(c, "STRACC_"))
        if (f->DataType() == cds::FieldType::String && f->Size() > 0 && StrAcc.size() > f->Size())
            return false;
    if (set.RecordCount() == 0) {
        if (!set.Insert())
            return false;
        // The two key columns are written only for a new record; an existing one was found by
        // them.
        Put(c, "IDUSER_", cds::Value(userId));
        Put(c, "FLTRTYPE_", cds::Value(FltrType));
    } else {
        set.First();
        if (!set.Edit())
            return false;
    }
    Put(c, "BDATE_", DateValue(BDate));
    Put(c, "EDATE_", DateValue(EDate));
    Put(c, "ETIME_", cds::Value(ETime));
    Put(c, "IDURL_", cds::Value(IdUrl));
    Put(c, "IDUA_", cds::Value(IdUa));
    Put(c, "IDKBK_", cds::Value(IdKbk));
    Put(c, "IDKAG_", cds::Value(IdKag));
    Put(c, "IDDOG_", cds::Value(IdDog));
    Put(c, "IDCUR_", cds::Value(IdCur));
    Put(c, "IDACC_", cds::Value(IdAcc));
    Put(c, "IDNALOG_", cds::Value(IdNalog));
    Put(c, "IFIN_", cds::Value(IFin));
    Put(c, "ISFLTRACC_", Flag(IsFltrAcc));
    Put(c, "STRACC_", cds::Value(StrAcc));
    Put(c, "ISCHKACC_", Flag(ChkAcc));
    Put(c, "ISCHKDOG_", Flag(ChkDog));
    Put(c, "ISCHKKBK_", Flag(ChkKbk));
    Put(c, "ISCHKUA_", Flag(ChkUa));
    Put(c, "PRNTTYPE_", cds::Value(PrntType));
    for (int i = 0; i < 4; ++i)
        Put(c, QStringLiteral("IDLK%1_").arg(i).toLatin1().constData(), cds::Value(IdLk[i]));
    Put(c, "ISSOGL_", Flag(IsSogl));
    Put(c, "ISSVOBOR_", Flag(IsSvOborot));
    Put(c, "AKTDATE_", DateValue(AktDate));
    Put(c, "AKTPLACE_", cds::Value(AktPlace));
    Put(c, "OTKAGFIO_", cds::Value(OtKagFio));
    Put(c, "OTKAGDLJ_", cds::Value(OtKagDlj));
    // Updates are applied only after a successful Post, and failure of either step makes the
    // result false.
    return set.Post() && set.ApplyUpdates();
}

bool TSettlementFilter::AccountChecked(int accountId) const
{
    // The underscores on both sides keep one id from matching inside another: "_12_34_" contains
    // "_12_" but not "_2_".
    return StrAcc.contains(QLatin1Char('_') + QString::number(accountId) + QLatin1Char('_'));
}

QString TSettlementFilter::CheckedText(const QList<int>& accountIds)
{
    // Every id is closed by an underscore that also opens the next, so 12 and 34 give "_12_34_".
    QString text = QStringLiteral("_");
    for (int id : accountIds)
        text += QString::number(id) + QLatin1Char('_');
    return text;
}

QList<QPair<int, QString>> SettlementAccountItems(TSettlementBooks& books)
{
    QList<TSettlementBookItem> items;
    for (const TSettlementBookItem& item : books.Book(QStringLiteral("СПРАВОЧНИК.СЧЕТА_РАСЧЕТОВ")))
        if (item.Element)
            items << item;
    // The book is a hash with no fixed order, so the items are sorted by code as text, and equal
    // codes by id to keep the order repeatable.
    std::sort(items.begin(), items.end(), [](const TSettlementBookItem& a, const TSettlementBookItem& b) {
        return a.Code != b.Code ? a.Code < b.Code : a.Id < b.Id;
    });
    QList<QPair<int, QString>> result;
    // The number in each pair is the account of the row, not the row's own id; the checked list is
    // compared with this number.
    for (const TSettlementBookItem& item : items)
        result << qMakePair(item.Account, (item.Code + QLatin1Char(' ') + item.Descr).trimmed());
    return result;
}

QList<int> TSettlementFilter::AccountList(TSettlementBooks& books, TTotalsChart& chart) const
{
    // The chart is loaded here if the caller has not done it, because groups are expanded through
    // it.
    if (!chart.Loaded())
        chart.Load();
    QList<int> result;
    auto add = [&](int id) {
        if (id == 0)
            return;
        // A group account is replaced by its elements. An element reached twice, say through a
        // checked group and again on its own, is kept once at its first place.
        for (int element : chart.ElementsUnder(id))
            if (!result.contains(element))
                result << element;
    };
    // In single-account mode the checked list is ignored, and a zero account yields an empty
    // result.
    if (IsFltrAcc) {
        add(IdAcc);
        return result;
    }
    // Only accounts present in the settlement accounts book are tested, so a checked id that has
    // left the book adds nothing.
    for (const auto& item : SettlementAccountItems(books))
        if (AccountChecked(item.first))
            add(item.first);
    return result;
}
