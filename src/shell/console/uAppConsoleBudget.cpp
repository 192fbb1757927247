// The console's services for budget classification (КБК, КОСГУ), currencies, stock valuation and
// prices.
#include "shell/console/uAppConsole.h"
#include "core/references/uRefValues.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uReference.h"
#include "core/util/uAmounts.h"

namespace uAppConsoleBudget {


// Text that does not parse counts as 0, so the price and rate arithmetic below needs no checks of
// its own. The caller cannot tell a missing number from a stored zero.
double NumberOf(const cds::Value& value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? v : 0;
}

// A field read only when the table has the column; the empty value otherwise (the price columns
// of a price type that the table does not keep).
cds::Value SafeField(TDnDataSet* set, const QString& key)
{
    // Field keys carry a leading underscore that the table's columns lack: "_IDCUR_" is looked up
    // as the column "IDCUR_", while GetFieldValue still gets the key as it was passed.
    QString column = key;
    if (column.startsWith(QLatin1Char('_')))
        column.remove(0, 1);
    if (!set || !set->ctClientDataSet1->FindField(column))
        return {};
    return set->GetFieldValue(key);
}

// Trimming matters because the callers compare flags with exactly "1" and put codes between
// brackets; padding blanks would break both. A missing column gives empty text, so a flag that the
// table lacks reads as off.
QString TextOf(TDnDataSet* set, const QString& key)
{
    return SafeField(set, key).toString().trimmed();
}

// The dot belongs to the prefix: "101.34" is an exception, "1010" is not. Both KOSGU methods below
// relax their rules for these accounts, but only while FixedKosguId is 0.
bool CodeIsException(const QString& code)
{
    const QString c = code.trimmed();
    return c.startsWith(QLatin1String("101.")) || c.startsWith(QLatin1String("102.")) || c.startsWith(QLatin1String("105."));
}

} // namespace uAppConsoleBudget

using uAppConsoleBudget::SafeField;
using uAppConsoleBudget::TextOf;

// Success leaves the shared chart data set standing on the account, and the callers then read its
// fields straight from there. Any later call moves that cursor, so whatever is needed from one
// account must be read before the next is located. Account 0, a missing book and a closed data set
// all give false.
bool TAppConsole::LocateChartAccount(int accountId) const
{
    if (!ChartOfAccountsBook || !ChartOfAccountsBook->MainDataSet || accountId == 0)
        return false;
    TDnDataSet* chart = ChartOfAccountsBook->MainDataSet;
    return chart->ctClientDataSet1->Active()
           && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(accountId), false, cds::LocateDefault);
}

// The settings are kept by parent account, not by the account itself. Outside budget mode
// everything is allowed; inside it, an account, settings row or KBK record that cannot be found
// means a refusal.
bool TAppConsole::IsKBKAllowedForAccount(int accountId, int kbkId)
{
    if (!BudgetModeOn)
        return true;
    if (!LocateChartAccount(accountId))
        return false;
    TDnDataSet* chart = ChartOfAccountsBook->MainDataSet;
    const int parent = RefIdOf(chart->GetFieldValue(QStringLiteral("_PARENT_")));
    const QString source = TextOf(chart, QStringLiteral("_IFIN_"));
    TDnDataSet* settings = DataSetByName(QStringLiteral("NKOSGUDataSet"));
    if (!settings || !settings->LocateRecord(QStringLiteral("_IDACC_"), cds::Value(parent), true))
        return false;
    // The infix picks which group of four flag columns applies. With KosguBySource on and source
    // "ВБ", the first flag read is "_ISPDFKR_"; with it off, or with another source, it is
    // "_ISBTFKR_".
    QString p = QStringLiteral("BT");
    if (KosguBySource) {
        if (source == QStringLiteral("ВБ"))
            p = QStringLiteral("PD");
        else if (source == QStringLiteral("ВР"))
            p = QStringLiteral("CS");
    }
    QString kinds;
    const char* names[] = {"FKR_", "KD_", "KIVF_", "KIVNF_"};
    // Each flag that is set adds its index in brackets, so FKR_ and KIVF_ together give "[0][2]".
    // The order of names is therefore fixed: the index is what _VIDKLASS_ of the KBK record is
    // compared with.
    for (int i = 0; i < 4; ++i)
        if (TextOf(settings, QStringLiteral("_IS") + p + QString::fromLatin1(names[i])) == QLatin1String("1"))
            kinds += QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
    TDnDataSet* kbk = DataSetByName(QStringLiteral("KBKDataSet"));
    if (!kbk || !kbk->LocateRecord(QStringLiteral("_ID_"), cds::Value(kbkId), true))
        return false;
    // The brackets make the match exact: kind "2" is found in "[0][2]", and an empty kind becomes
    // "[]", which the list cannot contain.
    return kinds.contains(QLatin1Char('[') + TextOf(kbk, QStringLiteral("_VIDKLASS_")) + QLatin1Char(']'));
}

// The slot is both input and output. On entry, -1 switches off the special treatment of exception
// accounts; on return it holds the account's analytics slot for KOSGU, or 0 if there is none. A
// default KOSGU is looked up only when that slot is 2.
void TAppConsole::DefaultKOSGUForAccount(int accountId, bool debitSide, int& slot, int& kosguId)
{
    // Read before the next line overwrites the slot, since the caller's request is carried in its
    // old value.
    const bool exception = slot != -1;
    slot = 0;
    kosguId = 0;
    if (!BudgetModeOn || !LocateChartAccount(accountId))
        return;
    TDnDataSet* chart = ChartOfAccountsBook->MainDataSet;
    const int kosguRef = ReferenceIdByName(QStringLiteral("KOSGURefID"));
    // The first matching slot of the five wins. A chart without one of the _IDSC columns is
    // tolerated through SafeField.
    for (int n = 1; n <= 5; ++n)
        if (RefIdOf(SafeField(chart, QStringLiteral("_IDSC") + QString::number(n) + QLatin1Char('_'))) == kosguRef) {
            slot = n;
            break;
        }
    if (slot != 2)
        return;
    // Taken while the chart still stands on the account.
    const QString code = chart->GetFieldValue(QStringLiteral("_CODE_")).toString();
    TDnDataSet* settings = DataSetByName(QStringLiteral("NKOSGUDataSet"));
    if (settings && settings->LocateRecord(QStringLiteral("_IDACC_"), chart->GetFieldValue(QStringLiteral("_PARENT_")), true)) {
        kosguId = RefIdOf(SafeField(settings, debitSide ? QStringLiteral("_IDDTKOSGU_") : QStringLiteral("_IDCTKOSGU_")));
        // The fixed KOSGU replaces a default that exists but does not create one: a side whose
        // setting is 0 stays without a default.
        if (kosguId != 0 && FixedKosguId != 0)
            kosguId = FixedKosguId;
    }
    // Exception accounts get no default even if the settings name one, because
    // IsKOSGUAllowedForAccount accepts either side's KOSGU for them.
    if (exception && FixedKosguId == 0 && uAppConsoleBudget::CodeIsException(code))
        kosguId = 0;
}

// The checks go from strict to loose: exception accounts accept the KOSGU of either side, a side
// with its own setting accepts just that one, and a side without a setting falls back to the list
// of codes. The default is filled only in the second case, so that the caller can offer it when
// the answer is false.
bool TAppConsole::IsKOSGUAllowedForAccount(int accountId, bool debitSide, int kosguId, int& defaultKosgu)
{
    defaultKosgu = 0;
    if (!BudgetModeOn)
        return true;
    if (!LocateChartAccount(accountId))
        return false;
    TDnDataSet* chart = ChartOfAccountsBook->MainDataSet;
    const QString code = chart->GetFieldValue(QStringLiteral("_CODE_")).toString();
    TDnDataSet* settings = DataSetByName(QStringLiteral("NKOSGUDataSet"));
    if (!settings || !settings->LocateRecord(QStringLiteral("_IDACC_"), chart->GetFieldValue(QStringLiteral("_PARENT_")), true))
        return false;
    int dt = RefIdOf(SafeField(settings, QStringLiteral("_IDDTKOSGU_")));
    int ct = RefIdOf(SafeField(settings, QStringLiteral("_IDCTKOSGU_")));
    // Same rule as in DefaultKOSGUForAccount: the fixed KOSGU takes the place of settings that are
    // filled and leaves empty ones at 0, so those still reach the list below.
    if (FixedKosguId != 0) {
        if (dt != 0)
            dt = FixedKosguId;
        if (ct != 0)
            ct = FixedKosguId;
    }
    if (FixedKosguId == 0 && uAppConsoleBudget::CodeIsException(code))
        return dt == kosguId || ct == kosguId;
    if (debitSide && dt != 0) {
        defaultKosgu = dt;
        return dt == kosguId;
    }
    if (!debitSide && ct != 0) {
        defaultKosgu = ct;
        return ct == kosguId;
    }
    // The list is split over two columns and is joined before the search. It holds codes, not ids,
    // so the KOSGU record has to be located first; code "310" is searched as "[310]" and does not
    // match "[3101]".
    const QString list = TextOf(settings, QStringLiteral("_KOSGULIST_")) + TextOf(settings, QStringLiteral("_KOSGULST2_"));
    TDnDataSet* kosgu = DataSetByName(QStringLiteral("KOSGUDataSet"));
    if (!kosgu || !kosgu->LocateRecord(QStringLiteral("_ID_"), cds::Value(kosguId), true))
        return false;
    return list.contains(QLatin1Char('[') + TextOf(kosgu, QStringLiteral("_CODE_")) + QLatin1Char(']'));
}

// The suffix selects one side or group of account columns in the record: for slot 1 the pair is
// "_IDACC" plus suffix and "_IDANL1" plus suffix. Only slots that the chart defines for the
// account must be filled; an unknown account counts as not filled.
bool TAppConsole::AreAccountAnalyticsFilled(TDnDataSet* record, const QString& suffix)
{
    const int account = RefIdOf(record->GetFieldValue(QStringLiteral("_IDACC") + suffix));
    if (!LocateChartAccount(account))
        return false;
    TDnDataSet* chart = ChartOfAccountsBook->MainDataSet;
    for (int n = 1; n <= 5; ++n) {
        const QString digit = QString::number(n);
        if (RefIdOf(SafeField(chart, QStringLiteral("_IDSC") + digit + QLatin1Char('_'))) != 0
            && RefIdOf(record->GetFieldValue(QStringLiteral("_IDANL") + digit + suffix)) == 0)
            return false;
    }
    return true;
}

// Gives the rate on the date, or else the latest one before it, and 0 when there is neither. The
// base currency, passed as 0 or by its own id, gives 1, or 0 if the caller wants to recognise it
// that way.
double TAppConsole::CurrencyRate(int currencyId, bool zeroForDefault, const QDate& date)
{
    if (currencyId == 0 || currencyId == RefIdOf(OptionByKey(QStringLiteral("_IDCUR_"))))
        return zeroForDefault ? 0 : 1;
    TDnDataSet* rates = DataSetByName(QStringLiteral("CurCursDataSet"));
    if (!rates || !rates->ctClientDataSet1->Active())
        return 0;
    auto rateOfRow = [rates] {
        return uAppConsoleBudget::NumberOf(rates->GetFieldValue(QStringLiteral("_CURS_")))
               * uAppConsoleBudget::NumberOf(rates->GetFieldValue(QStringLiteral("_KRATN_")));
    };
    // The key values follow the data set's index, currency first and then date. An exact hit
    // avoids the filter altogether, which is why the filter below can use a strict "less than".
    if (rates->FindKey({cds::Value(currencyId), cds::Value(date)}))
        return rateOfRow();
    const QString previous = rates->Filter;
    // The date is written as the condition language reads it: quoted "dd.MM.yyyy".
    rates->SetFilter(QStringLiteral("(IDCUR_=") + QString::number(currencyId) + QStringLiteral(") and (CURSDATE_ < ")
                     + SqlText::Value(cds::Value(date)) + QLatin1Char(')'));
    double rate = 0;
    if (rates->RecordCount() > 0) {
        // The last row is the latest rate only because the rows are ordered by date within the one
        // currency left by the filter.
        rates->Last();
        rate = rateOfRow();
    }
    // The data set is shared, so other users must find their own filter again.
    rates->SetFilter(previous);
    return rate;
}

// The outputs are cleared first, so every early return leaves them empty rather than holding a
// previous currency's values.
void TAppConsole::CurrencyInfo(int currencyId, QString& name, QString& classifierCode, QString& classifierWords, QString& code)
{
    name.clear();
    classifierCode.clear();
    classifierWords.clear();
    code.clear();
    const int id = currencyId != 0 ? currencyId : RefIdOf(OptionByKey(QStringLiteral("_IDCUR_")));
    if (id == 0)
        return;
    std::unique_ptr<TReference> book(new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ВАЛЮТА")));
    if (!book->IsReady()
        || !book->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true)
        || book->MainDataSet->RecordCount() == 0)
        return;
    book->First();
    const QString storedCode = book->GetFieldValue(QStringLiteral("_CODE_")).toString();
    // Only the rouble taken as the default, with currencyId 0, goes to the other branch and is
    // described as a unit of measure. The same rouble asked for by its id is described as a
    // currency, and only this branch fills the code.
    if (storedCode.toUpper() != QStringLiteral("РУБ") || currencyId != 0) {
        code = storedCode;
        name = book->GetFieldValue(QStringLiteral("_DESCR_")).toString();
        classifierWords = QStringLiteral("по ОКВ");
        classifierCode = TextOf(book->MainDataSet, QStringLiteral("_CODEOKEI_"));
    } else {
        name = storedCode;
        classifierWords = QStringLiteral("по ОКЕИ");
        classifierCode = QStringLiteral("383");
    }
}

void TAppConsole::AccountFinancingSource(int accountId, QString& source)
{
    source.clear();
    if (BudgetModeOn && LocateChartAccount(accountId))
        source = TextOf(ChartOfAccountsBook->MainDataSet, QStringLiteral("_IFIN_"));
}

int TAppConsole::AccountForFinancingSourceId(int accountId, const QString& source)
{
    return FindAccountForSource(ChartOfAccountsBook ? ChartOfAccountsBook->MainDataSet : nullptr, accountId, source);
}

// The legal entity's option decides unless it is "0", which hands the choice to the kind of the
// item. If the item or its kind cannot be found, the result stays "0".
void TAppConsole::WriteOffMethod(int legalEntityId, int itemId, bool goods, QString& method)
{
    method = LegalEntityOptionByKey(legalEntityId, goods ? QStringLiteral("_METODTOV_") : QStringLiteral("_METODTMC_"))
                 .toString()
                 .trimmed();
    if (method != QLatin1String("0"))
        return;
    TDnDataSet* items = DataSetByName(goods ? QStringLiteral("NomDataSet") : QStringLiteral("MatDataSet"));
    TDnDataSet* kinds = DataSetByName(goods ? QStringLiteral("VNomDataSet") : QStringLiteral("VMatDataSet"));
    if (!items || !kinds || !items->LocateRecord(QStringLiteral("_ID_"), cds::Value(itemId), true))
        return;
    if (!kinds->LocateRecord(QStringLiteral("_ID_"), SafeField(items, QStringLiteral("_IDVIDNOM_")), true))
        return;
    method = TextOf(kinds, QStringLiteral("_METODSPIS_"));
    // An empty setting of the kind is returned as "0", so the caller sees one value for "not
    // chosen" on this path.
    if (method.isEmpty())
        method = QStringLiteral("0");
}

// Slots count from 1 to 5, matching the digits in the column names, so 0 is free to mean that the
// account is unknown or has no such kind.
int TAppConsole::AccountSubcontoSlot(int accountId, int kindId)
{
    if (!LocateChartAccount(accountId))
        return 0;
    for (int n = 1; n <= 5; ++n)
        if (RefIdOf(SafeField(ChartOfAccountsBook->MainDataSet, QStringLiteral("_IDSC") + QString::number(n) + QLatin1Char('_')))
            == kindId)
            return n;
    return 0;
}

void TAppConsole::LegalEntityPPP(int legalEntityId, QString& code, QString& fullName)
{
    code.clear();
    fullName.clear();
    const int ppp = RefIdOf(LegalEntityOptionByKey(legalEntityId, QStringLiteral("_IDPPP_")));
    std::unique_ptr<TReference> book(new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ППП")));
    if (!book->IsReady()
        || !book->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(ppp), QStringLiteral("="), QStringLiteral("and"), true)
        || book->MainDataSet->RecordCount() == 0)
        return;
    book->First();
    code = book->GetFieldValue(QStringLiteral("_CODE_")).toString();
    fullName = TextOf(book->MainDataSet, QStringLiteral("_FULLDESCR_"));
}

// Each entry reads "name = id", and its place in the list is the number used in the price column
// names. PriceTypeSuffixText depends on both, so the list must keep one entry per type in the
// order 1 to 6.
void TAppConsole::LoadPriceTypes()
{
    static const QStringList defaults = {
        QStringLiteral("Базовая = 1"), QStringLiteral("Мелкооптовая = 2"), QStringLiteral("Оптовая = 3"),
        QStringLiteral("Розничная = 4"), QStringLiteral("Специальная 1 = 5"), QStringLiteral("Специальная 2 = 6")};
    PriceTypes.clear();
    try {
        std::unique_ptr<TReference> book(new TReference(nullptr, QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ЦЕН")));
        if (book->IsReady()) {
            book->SetIndexFields(QStringLiteral("_CODE_"));
            if (book->Open()) {
                for (int i = 1; i <= 6; ++i) {
                    // For i = 3, a row with _VALUE_ "3" and id 17 becomes "name = 17" in third
                    // place. A missing row takes the built-in entry, so the later types do not
                    // move up.
                    if (book->MainDataSet->LocateRecord(QStringLiteral("_VALUE_"), cds::Value(QString::number(i)), true))
                        PriceTypes << book->GetFieldValue(QStringLiteral("_DESCR_")).toString() + QStringLiteral(" = ")
                                          + QString::number(RefIdOf(book->GetFieldValue(QStringLiteral("_ID_"))));
                    else
                        PriceTypes << defaults.at(i - 1);
                }
            }
        }
    } catch (const std::exception&) {
        // A list cut short by an error is thrown away whole; the built-in list then replaces it.
        PriceTypes.clear();
    }
    if (PriceTypes.isEmpty())
        PriceTypes = defaults;
}

// One off-balance side is enough. Each flag is read right after its own account is located,
// because both lookups move the same cursor. An account that is not found does not count as
// off-balance.
bool TAppConsole::IsOffBalanceEntry(int debitAccountId, int creditAccountId)
{
    if (LocateChartAccount(debitAccountId)
        && TextOf(ChartOfAccountsBook->MainDataSet, QStringLiteral("_NOBALANCE_")) == QLatin1String("1"))
        return true;
    return LocateChartAccount(creditAccountId)
           && TextOf(ChartOfAccountsBook->MainDataSet, QStringLiteral("_NOBALANCE_")) == QLatin1String("1");
}

// With id 17 in the third entry the suffix is "3_", so the price column becomes "_P_SUM3_". An id
// that is not listed falls back to the first type, "1_".
void TAppConsole::PriceTypeSuffixText(int priceTypeId, QString& suffix) const
{
    int position = 1;
    for (int i = 0; i < PriceTypes.size(); ++i) {
        const QString value = PriceTypes.at(i).section(QLatin1Char('='), 1).trimmed();
        bool ok = false;
        // The ok flag is needed because toInt gives 0 for text that is no number, which would
        // otherwise match a price type id of 0.
        if (value.toInt(&ok) == priceTypeId && ok) {
            position = i + 1;
            break;
        }
    }
    suffix = QString::number(position) + QLatin1Char('_');
}

QString TAppConsole::PriceTypeSuffix(int priceTypeId)
{
    QString suffix;
    PriceTypeSuffixText(priceTypeId, suffix);
    return suffix;
}

// Returns what an amount in the first currency is multiplied by to get the second. If the target
// has rate 90 and the other side is the base, the factor is 90 from target to base and 1/90 the
// other way. Currency 0 means the base.
double TAppConsole::CurrencyFactor(int from, int to, int targetCurrencyId, double rate) const
{
    const int base = RefIdOf(OptionByKey(QStringLiteral("_IDCUR_")));
    const int a = from == 0 ? base : from;
    const int b = to == 0 ? base : to;
    if (a == b)
        return 1;
    const int target = targetCurrencyId == 0 ? base : targetCurrencyId;
    // The rate of a currency in base-currency units: the caller's for the target currency, the
    // latest known rate for any other foreign currency.
    auto rateOf = [&](int currency) {
        // The base is tested first, so the caller's rate is ignored when the target is the base
        // currency itself.
        if (currency == base)
            return 1.0;
        if (currency == target)
            return rate;
        return const_cast<TAppConsole*>(this)->CurrencyRate(currency, false, QDate::currentDate());
    };
    const double rateA = rateOf(a);
    const double rateB = rateOf(b);
    // An unknown rate gives factor 0 and hence a price of 0, instead of a division by zero.
    if (rateA == 0 || rateB == 0)
        return 0;
    return rateA / rateB;
}

// The type's own stored price is used if it is not 0; otherwise one is worked out from the cost or
// the first type's price plus a margin. Either way the price is then in the type's currency and
// VAT mode, and the last steps turn it into those the caller asked for.
double TAppConsole::ItemPriceOf(TDnDataSet* item, int priceTypeId, int targetCurrencyId, double rate, bool withVat,
                                double vatRate, double cost, bool useCost)
{
    // A VAT rate of -1 asks for the item's own rate; 0 is a real rate and is kept.
    if (vatRate == -1)
        vatRate = uAppConsoleBudget::NumberOf(SafeField(item, QStringLiteral("_STNDS_")));
    // The cost is returned without any VAT or currency conversion, so it must already be in the
    // form the caller wants.
    if (useCost && priceTypeId == 0)
        return RoundByFactor(100000, cost);
    const QString n = PriceTypeSuffix(priceTypeId);
    auto number = [item](const QString& key) { return uAppConsoleBudget::NumberOf(SafeField(item, key)); };
    auto flag = [item](const QString& key) { return TextOf(item, key) == QLatin1String("1"); };
    const bool typeVat = flag(QStringLiteral("_P_NDSVTC") + n);
    const int typeCurrency = RefIdOf(SafeField(item, QStringLiteral("_IDP_CUR") + n));
    double price = number(QStringLiteral("_P_SUM") + n);
    if (price == 0) {
        const double margin = number(QStringLiteral("_P_MARG") + n);
        // A margin of 25 on 200 gives 200 * 125 / 100 = 250. The flag _P_ONSC chooses the cost as
        // the starting amount in place of the first type's price.
        price = (flag(QStringLiteral("_P_ONSC") + n) ? cost : number(QStringLiteral("_P_SUM1_"))) * (100 + margin) / 100;
        const bool baseVat = flag(QStringLiteral("_P_NDSVTC1_"));
        // The derived amount follows the first type's VAT mode. At 20 percent, 120 with VAT
        // becomes 120 * 100 / 120 = 100 for a type without it, and 100 becomes 120 the other way;
        // equal modes need no change.
        if (baseVat && !typeVat)
            price *= 100 / (100 + vatRate);
        else if (!baseVat && typeVat)
            price *= (100 + vatRate) / 100;
        // Brings the derived amount from the first type's currency to this type's, so that the
        // steps after this block can treat it like a stored price.
        price *= CurrencyFactor(RefIdOf(SafeField(item, QStringLiteral("_IDP_CUR1_"))), typeCurrency, targetCurrencyId, rate);
    }
    if (typeVat && !withVat)
        price *= 100 / (100 + vatRate);
    else if (!typeVat && withVat)
        price *= (100 + vatRate) / 100;
    price *= CurrencyFactor(typeCurrency, targetCurrencyId, targetCurrencyId, rate);
    return RoundByFactor(100000, price);
}
