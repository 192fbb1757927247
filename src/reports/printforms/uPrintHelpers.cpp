// The helpers the fill routines share: currency, totals, dates, amounts, taxpayer numbers, bank
// and Treasury details, account numbers, budget codes and the signature block.

#include "reports/printforms/uDocumentPrinting.h"

#include "core/data/uDataDictionary.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uRowsReadOnce.h"
#include "reports/workbook/uDnF1Book.h"

#include <memory>

namespace {



}  // namespace

// Turns the open document's journal record, header and rows into the texts and values a print form
// shows: amounts, dates, accounts, tax numbers, bank details and signatures. ReadDocumentCurrency
// has to run before AmountText and CurrencyTexts, which take an empty CurrencyCode to mean
// roubles. PrintFormKey steers several helpers, choosing the wording, the columns to read and the
// form values to set. Reference fields come either from the console's shared data sets, whose
// current record a lookup moves, or through ElementField, which does without them. The account and
// element lookups answer a zero id with an empty text.
void TDocumentPrinting::ReadDocumentCurrency()
{
    CurrencyCode.clear();
    // The document's own currency goes first; the console's option is asked only when the journal
    // holds no id.
    CurrencyId = RefIdOf(JournalField(QStringLiteral("_IDCUR_")));
    if (CurrencyId != 0) {
        CurrencyCode = PathText(Document->JournalRecord, QStringLiteral("ВАЛЮТАДОКУМЕНТА[КОД]"));
    } else {
        CurrencyId = RefIdOf(AppConsole() ? AppConsole()->OptionByKey(QStringLiteral("_IDCUR_")) : cds::Value());
        if (CurrencyId != 0)
            CurrencyCode = ElementField(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), CurrencyId, QStringLiteral("_CODE_"));
    }
    // The rouble by any of its codes (the letters or the numeric code of the classifier).
    const QString code = CurrencyCode.trimmed().toUpper();
    // Only the text is cleared: CurrencyId keeps the rouble's id, and the empty code is what
    // AmountText and CurrencyTexts test.
    if (code == QStringLiteral("РУБ") || code == QStringLiteral("RUB") || code == QStringLiteral("643")
        || code == QStringLiteral("810"))
        CurrencyCode.clear();
}

// The four results are cleared first, so without a console the caller gets empty texts and not
// what its variables held before.
void TDocumentPrinting::CurrencyTexts(int currencyId, QString& name, QString& classifierCode, QString& classifierWords,
                                      QString& code)
{
    name.clear();
    classifierCode.clear();
    classifierWords.clear();
    code.clear();
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    console->CurrencyInfo(currencyId, name, classifierCode, classifierWords, code);
    // Both tests are needed: ReadDocumentCurrency also empties the code of a rouble document that
    // has a currency id, and a call with an id keeps the console's texts.
    if (currencyId == 0 && CurrencyCode.isEmpty()) {
        // The default currency is the rouble: measured by the units classifier.
        classifierWords = QStringLiteral("по ОКЕИ");
        classifierCode = QStringLiteral("383");
        code.clear();
    }
}

// The prefix picks the record as well as the columns: DOC reads _DOCSUM_ and _DOCNDS_ of the
// journal record, another prefix the like pair of the main data set, so an empty prefix means
// _SUM_ and _NDS_. Without records the sum is 0.
double TDocumentPrinting::DocumentSum(const QString& prefix)
{
    TDnDataSet* set = prefix == QLatin1String("DOC") ? Document->JournalRecord : Document->MainDataSet;
    if (!set || set->RecordCount() == 0)
        return 0;
    double sum = set->GetFieldValue(QLatin1Char('_') + prefix + QStringLiteral("SUM_")).toDouble();
    // VAT is added just when the flag is exactly 0; an empty flag leaves the sum alone. With the
    // flag at 0, a sum of 1000 and a tax of 200 give 1200.
    if (TrimmedText(JournalField(QStringLiteral("_ISVTCNDS_"))) == QLatin1String("0"))
        sum += set->GetFieldValue(QLatin1Char('_') + prefix + QStringLiteral("NDS_")).toDouble();
    return sum;
}

// The key picks where the date is read: journal, header or current row. An unknown key or an unset
// date leaves the text as it was first set, which is empty except for DECLDATE.
QString TDocumentPrinting::DocumentDateText(const QString& key, bool numeric)
{
    QString text;
    QDate date;
    if (key == QLatin1String("DOCDATE")) {
        date = JournalField(QStringLiteral("_DOCDATE_")).toDate();
        // For these three forms the account's own setting overrides the caller's argument: 0 there
        // asks for the numeric date, and another value, an empty one included, for the other
        // style.
        if (IsOneOf(PrintFormKey, {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "ЗАЯВКА_КРС", "ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ"}))
            numeric = PathText(Document->Header, QStringLiteral("ЛИЦЕВОЙСЧЕТ[ДАТАПРОПИСЬЮ]")) == QLatin1String("0");
    } else if (key == QLatin1String("DECLDATE")) {
        if (HeaderText(QStringLiteral("_ISNALOG_")).trimmed() != QLatin1String("1"))
            return {};
        // A tax payment without a declaration date prints 0, while a payment that is not a tax one
        // prints nothing.
        text = QStringLiteral("0");
        date = HeaderField(QStringLiteral("_DECLDATE_")).toDate();
    } else if (key == QLatin1String("SVDOCDATE")) {
        date = RowField(QStringLiteral("_SVDOCDATE_")).toDate();
    }
    if (date.isValid() && !IsZeroDate(date))
        text = FormatDocumentDate(numeric, date);
    return text;
}

// The decimal point becomes a hyphen, 1234.50 turning into 1234-50, and a foreign currency's code
// follows after a blank. The trim drops that blank for roubles, whose code is empty.
QString TDocumentPrinting::AmountText(bool split, double amount) const
{
    QString text = FormatNumberPlain(2, false, amount);
    text.replace(QLatin1Char('.'), QLatin1Char('-'));
    text = (text + QLatin1Char(' ') + CurrencyCode).trimmed();
    // The split wording is for roubles only: 1234-50 becomes 1234руб.50коп., while another
    // currency keeps the hyphen even when the split is asked for.
    if (split && CurrencyCode.isEmpty()) {
        text.replace(QLatin1Char('-'), QStringLiteral("руб."));
        text += QStringLiteral("коп.");
    }
    return text;
}

// The KPP is printed only when accountKey refers to an account, and then only for a tax payment or
// when ЛИЦЕВОЙСЧЕТ has КППВСЕГДА set to 1. The number itself comes from TaxNumberText, as for the
// INN.
QString TDocumentPrinting::KPPText(const QString& accountKey, const QString& secondKey, bool taxMode, bool own)
{
    TDnDataSet* header = Document->Header;
    if (!header)
        return {};
    {
        // An unresolved key and an empty reference are treated alike: without an account the
        // result is empty, and the 0 set further down must not appear either.
        bool unresolved = false;
        const QString column = DataDictionary::ResolveFieldKey(header->Columns, accountKey, &unresolved);
        if (unresolved || column.isEmpty() || RefIdOf(header->GetFieldValue(QLatin1Char('_') + column)) == 0)
            return {};
    }
    const bool taxPayment = taxMode && HeaderText(QStringLiteral("_ISNALOG_")).trimmed() == QLatin1String("1");
    if (!taxPayment && PathText(header, QStringLiteral("ЛИЦЕВОЙСЧЕТ[КППВСЕГДА]")) != QLatin1String("1"))
        return {};
    QString text = TaxNumberText(QStringLiteral("КПП"), accountKey, secondKey, taxPayment, own);
    // In a tax payment the other party's missing KPP is shown as 0; a missing KPP of the own side
    // stays empty.
    if (text.isEmpty() && !own && taxPayment)
        text = QStringLiteral("0");
    return text;
}

// Unlike KPPText, this asks neither for a filled account nor for a setting, so the INN is printed
// whenever TaxNumberText finds one.
QString TDocumentPrinting::INNText(const QString& accountKey, const QString& secondKey, bool taxMode, bool own)
{
    TDnDataSet* header = Document->Header;
    if (!header)
        return {};
    const bool taxPayment = taxMode && HeaderText(QStringLiteral("_ISNALOG_")).trimmed() == QLatin1String("1");
    return TaxNumberText(QStringLiteral("ИНН"), accountKey, secondKey, taxPayment, own);
}

// Builds paths such as ЛИЦЕВОЙСЧЕТ[ИНН] from a key and the word, and takes the first that is not
// empty. Both callers have checked the header before.
QString TDocumentPrinting::TaxNumberText(const QString& word, const QString& accountKey, const QString& secondKey,
                                         bool taxPayment, bool own)
{
    TDnDataSet* header = Document->Header;
    auto field = [&](const QString& key) { return PathText(header, key + QLatin1Char('[') + word + QLatin1Char(']')); };
    QString text;
    // The own side goes from the particular to the general: the kind of tax in a tax payment, then
    // the account, then the legal entity of the journal record.
    if (own) {
        if (taxPayment)
            text = field(QStringLiteral("ВИДНАЛОГА"));
        if (text.isEmpty())
            text = field(QStringLiteral("ЛИЦЕВОЙСЧЕТ"));
        if (text.isEmpty() && AppConsole())
            text = TrimmedText(AppConsole()->LegalEntityOptionByKey(
                RefIdOf(JournalField(QStringLiteral("_IDURL_"))),
                word == QStringLiteral("КПП") ? QStringLiteral("_KPP_") : QStringLiteral("_INN_")));
    } else {
        // The other party has no such last resort: secondKey is tried when accountKey gives
        // nothing, and an empty secondKey ends the search.
        text = field(accountKey);
        if (text.isEmpty() && !secondKey.isEmpty())
            text = field(secondKey);
    }
    return text;
}

// The code is a position in the list counted from 1, so the order of the texts must not change.
QString TDocumentPrinting::FundsSourceText(const QString& code)
{
    static const char* const texts[] = {
        "средства бюджета",
        "средства от приносящей доход деятельности",
        "средства дополнительного бюджетного финансирования",
        "средства для финансирования мероприятий по оперативно-розыскной деятельности",
        "средства, поступающие во временное распоряжение бюджетных организаций",
        "средства юридического лица",
    };
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    // The length test refuses codes that parse but are not a single digit: 02 reads as 2 and still
    // gives an empty text. The range test keeps n - 1 inside the array.
    return ok && n >= 1 && n <= 6 && code.trimmed().size() == 1 ? QString::fromUtf8(texts[n - 1]) : QString();
}

QString TDocumentPrinting::TaxPeriodText()
{
    if (HeaderText(QStringLiteral("_ISNALOG_")).trimmed() != QLatin1String("1"))
        return {};
    const QString text = HeaderText(QStringLiteral("_PERIODD_")) + QLatin1Char('.') + HeaderText(QStringLiteral("_PERIODM_"))
                         + QLatin1Char('.') + HeaderText(QStringLiteral("_PERIODY_"));
    // With the three parts empty the joined text is just two points, so it is tested without them
    // and printed as 0. One filled part is enough to keep the text, points included.
    QString bare = text;
    bare.remove(QLatin1Char('.'));
    return bare.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

// Reads the account that key refers to, with its bank, the correspondent bank and the Treasury
// body, then does two things: it returns the text for the caller's place and, in some forms, sets
// the number values of that side itself. A form outside the three groups below gets an empty text
// and no values.
QString TDocumentPrinting::BankDetailsText(const QString& key)
{
    TDnDataSet* header = Document->Header;
    if (!header)
        return {};
    {
        // An empty account reference ends here, before a form value is touched, so the values keep
        // what they held.
        bool unresolved = false;
        const QString column = DataDictionary::ResolveFieldKey(header->Columns, key, &unresolved);
        if (unresolved || column.isEmpty() || RefIdOf(header->GetFieldValue(QLatin1Char('_') + column)) == 0)
            return {};
    }
    auto path = [&](const QString& rest) { return PathText(header, key + rest); };
    const bool treasury = RefIdOf(cds::Value(path(QStringLiteral("[КАЗНАЧЕЙСТВО]")))) != 0;
    const QString ownNumber = path(QStringLiteral("[ЛИЦЕВОЙСЧЕТ]"));
    QString account = ownNumber;
    // For a Treasury account the reference's own number is the personal account and is kept apart;
    // account itself is replaced below by ЛИЦЕВОЙСЧЕТВКАЗНАЧЕЙСТВЕ.
    const QString personal = treasury ? ownNumber : QString();
    const bool corr = RefIdOf(cds::Value(path(QStringLiteral("[БАНККОРРЕСПОНДЕНТ]")))) != 0
                      || !path(QStringLiteral("[БАНККОРРЕСПОНДЕНТ][НАИМЕНОВАНИЕ]")).isEmpty();
    QString corrName, corrTown, corrAccount, corrBik;
    if (corr) {
        corrName = path(QStringLiteral("[БАНККОРРЕСПОНДЕНТ][НАИМЕНОВАНИЕ]"));
        corrTown = path(QStringLiteral("[БАНККОРРЕСПОНДЕНТ][МЕСТОНАХОЖДЕНИЕ]"));
        corrAccount = path(QStringLiteral("[БАНККОРРЕСПОНДЕНТ][КОРР.СЧЕТ]"));
        corrBik = path(QStringLiteral("[БАНККОРРЕСПОНДЕНТ][БИК]"));
    }
    const QString bankName = path(QStringLiteral("[БАНК][НАИМЕНОВАНИЕ]"));
    const QString bankTown = path(QStringLiteral("[БАНК][МЕСТОНАХОЖДЕНИЕ]"));
    const QString bankAccount = path(QStringLiteral("[БАНК][КОРР.СЧЕТ]"));
    const QString bankBik = path(QStringLiteral("[БАНК][БИК]"));
    QString treasuryName;
    if (treasury) {
        account = path(QStringLiteral("[ЛИЦЕВОЙСЧЕТВКАЗНАЧЕЙСТВЕ]"));
        treasuryName = path(QStringLiteral("[КАЗНАЧЕЙСТВО][НАИМЕНОВАНИЕОФИЦИАЛЬНОЕ]"));
    }
    QString text, corrOut, bikOut, accountOut;
    // With a correspondent bank, its name, BIK and correspondent account take the bank's places,
    // and the bank's own account becomes the account number unless the Treasury account has to
    // stand there.
    if (corr) {
        text = (corrName + QLatin1Char(' ') + corrTown).trimmed();
        corrOut = corrAccount;
        bikOut = corrBik;
        accountOut = treasury ? account : bankAccount;
    } else {
        text = (bankName + QLatin1Char(' ') + bankTown).trimmed();
        corrOut = bankAccount;
        bikOut = bankBik;
        accountOut = account;
    }
    // A value that the form does not declare is skipped, which lets the forms below share the same
    // calls.
    auto setDeclared = [&](const char* name, const QString& value) {
        const QString n = QString::fromUtf8(name);
        if (Declared(n))
            SetValue(n, cds::Value(value));
    };
    if (IsOneOf(PrintFormKey, {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "ФК_УТОЧНЕНИЕ_ВИДА", "ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ", "АКЦЕПТ", "ЗАЯВКА_КРС",
                             "СВЕДЕНИЯ_О_БО", "ИЗМЕНЕНИЕ_БО", "ФК_ЗАЯВКА_НА_ВОЗВРАТ"})) {
        // In a payment demand the own side is the one to be paid, so the roles turn round:
        // ЛИЦЕВОЙСЧЕТ fills the recipient's values and ЛСКОНТРАГЕНТА the payer's. Another key sets
        // nothing and just gets the text.
        const bool swapped = PrintFormKey == QStringLiteral("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ");
        const bool ownSide = key == QStringLiteral("ЛИЦЕВОЙСЧЕТ");
        const bool partySide = key == QStringLiteral("ЛСКОНТРАГЕНТА");
        if ((ownSide && !swapped) || (partySide && swapped)) {
            setDeclared("СчетПлательщика", accountOut);
            setDeclared("КорСчетБанкаПлательщика", corrOut);
            setDeclared("БИКБанкаПлательщика", bikOut);
        } else if (ownSide || partySide) {
            setDeclared("СчетПолучателя", accountOut);
            if (!swapped)
                setDeclared("ЛСчетПолучателя", personal);
            setDeclared("КорСчетБанкаПолучателя", corrOut);
            setDeclared("БИКБанкаПолучателя", bikOut);
        }
        return text;
    }
    // These forms take the details as one sentence that names the account, its bank and the
    // correspondent bank in turn, so it is built from the values as read and not from the
    // rearranged accountOut and corrOut. A blank correspondent account is left out together with
    // its label.
    if (IsOneOf(PrintFormKey, {"ДОВЕРЕННОСТЬ", "АКТ_ПРИЕМА", "АКТ_ПРИЕМА_ГРУППОВОЙ", "АКТ_ПЕРЕДАЧИ"})) {
        QString line;
        if (treasury)
            line = QStringLiteral("л/с № ") + personal + QStringLiteral(" в ") + treasuryName + QLatin1Char(' ');
        line += QStringLiteral("счет № ") + account + QStringLiteral(" в ") + bankName + QLatin1Char(' ') + bankTown
                + QStringLiteral(", БИК ") + bankBik;
        if (!bankAccount.trimmed().isEmpty())
            line += QStringLiteral(", корр.счет № ") + bankAccount;
        if (corr) {
            line += QStringLiteral(" в ") + corrName + QLatin1Char(' ') + corrTown + QStringLiteral(", БИК ") + corrBik;
            if (!corrAccount.trimmed().isEmpty())
                line += QStringLiteral(", корр.счет № ") + corrAccount;
        }
        return line;
    }
    if (IsOneOf(PrintFormKey, {"СЧЕТ_ВЫДАННЫЙ", "РП_КВИТАНЦИИ"})) {
        SetValue(QStringLiteral("БИК"), cds::Value(bikOut));
        if (PrintFormKey == QStringLiteral("СЧЕТ_ВЫДАННЫЙ")) {
            SetValue(QStringLiteral("Счет"), cds::Value(accountOut));
            SetValue(QStringLiteral("Кор_Счет"), cds::Value(corrOut));
        } else {
            SetValue(QStringLiteral("РССчет"), cds::Value(accountOut));
            SetValue(QStringLiteral("КССчет"), cds::Value(corrOut));
        }
        return text;
    }
    return {};
}

// side is a place on the form, not debit or credit: the form's key turns it into the suffix of the
// columns to read. Side 1 reads _IDACCBS_ in a cash receipt order but _IDACCKS_ in a cash expense
// order. A form and side without a suffix give an empty text.
QString TDocumentPrinting::AccountText(int side, bool withAnalytics, bool fromRows)
{
    TDnDataSet* set = fromRows ? Document->MainDataSet : Document->Header;
    QString suffix;
    const QString& k = PrintFormKey;
    if (side == 1) {
        if (IsOneOf(k, {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "ПКО_ШКОЛЫ", "АКТ_ПРИЕМА", "АКТ_ПЕРЕДАЧИ"}))
            suffix = QStringLiteral("BS_");
        else if (IsOneOf(k, {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "РКО_ШКОЛЫ", "АВАНСОВЫЙ_ОТЧЕТ_70Н", "АВАНСОВЫЙ_ОТЧЕТ_123Н"}))
            suffix = QStringLiteral("KS_");
        else if (k == QStringLiteral("ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ")) {
            // This account comes from the journal record whatever fromRows says, while side 2 of
            // the same form reads the set chosen above.
            suffix = QStringLiteral("OPER_");
            set = Document->JournalRecord;
        }
    } else if (side == 2) {
        if (IsOneOf(k, {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "РКО_ШКОЛЫ", "ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ", "АВАНСОВЫЙ_ОТЧЕТ_70Н",
                      "АВАНСОВЫЙ_ОТЧЕТ_123Н"}))
            suffix = QStringLiteral("BS_");
        else if (IsOneOf(k, {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "ПКО_ШКОЛЫ"}))
            suffix = QStringLiteral("KS_");
    } else if (side == 3) {
        if (IsOneOf(k, {"АВАНСОВЫЙ_ОТЧЕТ_70Н", "АВАНСОВЫЙ_ОТЧЕТ_123Н"}))
            suffix = QStringLiteral("DS_");
    }
    if (suffix.isEmpty() || !set || set->RecordCount() == 0)
        return {};
    // A column the set does not have counts as an empty reference. FindField gets the name without
    // the leading underscore that GetFieldValue takes.
    auto idOf = [&](const QString& key) -> int {
        const QString name = key.mid(1);
        return set->ctClientDataSet1->FindField(name) ? RefIdOf(set->GetFieldValue(key)) : 0;
    };
    const int accountId = idOf(QStringLiteral("_IDACC") + suffix);
    if (withAnalytics) {
        QString text;
        if (accountId != 0 && Document->DocAccount)
            Document->DocAccount->GetBudgetAccountNumber(accountId, idOf(QStringLiteral("_IDANL1") + suffix),
                                                         idOf(QStringLiteral("_IDANL2") + suffix), false, text);
        return text;
    }
    if (accountId == 0)
        return {};
    const QString code = AccountCode(accountId);
    if (code.isEmpty())
        return {};
    if (!BudgetMode())
        return code;
    QString bare = code;
    bare.remove(QLatin1Char('.'));
    if (bare.size() > 3)
        return bare.mid(5, 1) + QLatin1Char('.') + bare.left(5) + bare.mid(6);
    // A code this short holds no such digit, so it comes from the journal's _IFIN_: with digit 2
    // the code 201 prints as 2.201. Without a digit the chart's code stays as it is.
    const QString digit = FinancingDigit(TrimmedText(JournalField(QStringLiteral("_IFIN_"))));
    return digit.isEmpty() ? code : digit + QLatin1Char('.') + bare;
}

// Locating moves the current record of the shared cached chart, so a caller must not count on its
// position across this call.
QString TDocumentPrinting::AccountCode(int accountId)
{
    if (accountId == 0)
        return {};
    TAppConsole* console = AppConsole();
    TDnDataSet* chart = console ? console->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")) : nullptr;
    if (chart && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(accountId), true, cds::LocateDefault))
        return TrimmedText(chart->GetFieldValue(QStringLiteral("_CODE_")));
    // An account added since the chart was cached.
    return ElementField(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), accountId, QStringLiteral("_CODE_"));
}

QString TDocumentPrinting::ZeroLastThree(const QString& text) const
{
    // Outside budget accounting the account text groups as it is.
    if (!BudgetMode())
        return text;
    // 20111510 turns into 20111000. The lower bound of 0 covers texts shorter than three
    // characters, which become just 000.
    return text.left(std::max<qsizetype>(0, text.size() - 3)) + QStringLiteral("000");
}

// The term runs from start to the earliest of the document date and the two limits; an unset limit
// is passed over.
QString TDocumentPrinting::ServiceLifeText(const QDate& start, const QDate& firstLimit, const QDate& secondLimit)
{
    if (!start.isValid() || IsZeroDate(start))
        return {};
    QDate end = JournalField(QStringLiteral("_DOCDATE_")).toDate();
    for (const QDate& limit : {firstLimit, secondLimit})
        if (limit.isValid() && !IsZeroDate(limit) && limit < end)
            end = limit;
    // A null document date sorts before each valid date in Qt, so it ends here as well, with an
    // empty text.
    if (start > end)
        return {};
    return FormatTermYearsMonths(0, start, end);
}

// Looks only in the set the console holds under that name, without the fallback to the table that
// AccountCode has, so an element missing there gives an empty text.
QString TDocumentPrinting::CachedElementField(const QString& setName, int id, const QString& fieldKey)
{
    TAppConsole* console = AppConsole();
    TDnDataSet* set = console ? console->DataSetByName(setName) : nullptr;
    if (!set || id == 0 || !set->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, cds::LocateDefault))
        return {};
    return TrimmedText(set->GetFieldValue(fieldKey));
}

QString TDocumentPrinting::CodeInBook(const QString& setName, int id)
{
    return CachedElementField(setName, id, QStringLiteral("_CODE_"));
}

QString TDocumentPrinting::ElementField(const QString& tableKey, int id, const QString& fieldKey)
{
    if (id == 0)
        return {};
    // A column by its key ("_CODE_"): from the row as the print reads it once.
    if (fieldKey.size() > 2 && fieldKey.startsWith(QLatin1Char('_')) && fieldKey.endsWith(QLatin1Char('_'))) {
        // The row's columns are keyed in upper case without the leading underscore, so _CODE_ is
        // looked up as CODE_. A missing row ends the search, while a missing column goes on to the
        // query below.
        const std::map<QString, QString> row = ReferenceRowById(tableKey, id);
        if (row.empty())
            return {};
        const auto column = row.find(fieldKey.mid(1).toUpper());
        if (column != row.end())
            return column->second.trimmed();
    }
    std::unique_ptr<TDnDataSet> set(new TDnDataSet(nullptr, tableKey, -1));
    if (!set->IsReady
        || !set->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true)
        || set->RecordCount() == 0)
        return {};
    return TrimmedText(set->GetFieldValue(fieldKey));
}

QString TDocumentPrinting::KBKCode(int id)
{
    return CodeInBook(QStringLiteral("KBKDataSet"), id);
}

QString TDocumentPrinting::KOSGUCode(int id)
{
    return CodeInBook(QStringLiteral("KOSGUDataSet"), id);
}

void TDocumentPrinting::SetSignatures(int legalEntity)
{
    // The four are emptied first because only one pair is filled below; the other pair would
    // otherwise keep the text of an earlier call.
    for (const char* name : {"ИП", "Реквизит", "Директор", "Бухгалтер"})
        SetValue(QString::fromUtf8(name), cds::Value(QString()));
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    auto field = [&](const char* key) { return console->LegalEntityOptionByKey(legalEntity, QString::fromUtf8(key)); };
    // A person's INN has 12 digits and an organisation's 10, so the length tells a sole proprietor
    // from an organisation. The same _FIODIR_ option then supplies the proprietor's name.
    if (TrimmedText(field("_INN_")).size() == 12) {
        SetValue(QStringLiteral("ИП"), cds::Value(TrimmedText(field("_FIODIR_"))));
        SetValue(QStringLiteral("Реквизит"), cds::Value(TrimmedText(field("_SVID01_"))));
        const QDate date = field("_SVID02_").toDate();
        // The date is added to the text set just above, so that value has to be set first.
        if (date.isValid() && !IsZeroDate(date))
            AddValue(QStringLiteral("Реквизит"), cds::Value(QStringLiteral(" от ") + date.toString(QStringLiteral("dd.MM.yyyy"))));
    } else {
        SetValue(QStringLiteral("Директор"), cds::Value(TrimmedText(field("_FIODIR_"))));
        SetValue(QStringLiteral("Бухгалтер"), cds::Value(TrimmedText(field("_FIOBUH_"))));
    }
}

QString TDocumentPrinting::SubcontoText(int accountId, int slot, int elementId, bool codeOnly)
{
    QString text;
    // The account's books are made once; a later call for the same account adds none and still reads them.
    if (accountId != 0 && Document && Document->DocAccount) {
        Document->DocAccount->CreateSubcontoReferences(accountId);
        Document->DocAccount->GetSubcontoText(accountId, slot, elementId, false, codeOnly, false, false, 0, text);
    }
    return text;
}

QString TDocumentPrinting::BudgetAccountNumber(int accountId, int kbkElementId, int secondElementId)
{
    QString text;
    if (accountId != 0 && Document && Document->DocAccount)
        Document->DocAccount->GetBudgetAccountNumber(accountId, kbkElementId, secondElementId, false, text);
    return text.trimmed();
}

// Loads the current row's five references into the document's account object and asks it for a
// field by the kind of book, so the caller need not know which slot holds it. The books are made
// first, then the values set, then the field read.
QString TDocumentPrinting::RowAnalyticsField(int accountId, const QString& side, const QString& tableKey,
                                             const QString& fieldKey)
{
    TAccount* account = Document ? Document->DocAccount : nullptr;
    if (!account || accountId == 0)
        return {};
    account->CreateSubcontoReferences(accountId);
    int a[5];
    // With side BS the names run from _IDANL1BS_ to _IDANL5BS_.
    for (int i = 0; i < 5; ++i)
        a[i] = RefIdOf(RowField(QStringLiteral("_IDANL%1%2_").arg(i + 1).arg(side)));
    account->SetSubcontoValues(a[0], a[1], a[2], a[3], a[4]);
    cds::Value v;
    account->GetSubcontoFieldByKind(tableKey, fieldKey, v);
    return v.isNull() ? QString() : v.toString().trimmed();
}

QString ShortDateText(const cds::Value& value)
{
    const QDate d = value.isNull() ? QDate() : value.toDate();
    return d.isValid() && !IsZeroDate(d) ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString FormatNumberGrouped(int decimals, double value)
{
    QString text = FormatNumberPlain(decimals, false, value);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype first = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Blanks go in from the right, so an insertion does not shift the places still to come:
    // 1234567.89 becomes 1 234 567.89. Stopping above first keeps a blank from the start and from
    // behind a minus, so -123456 gives -123 456.
    for (qsizetype at = (point < 0 ? text.size() : point) - 3; at > first; at -= 3)
        text.insert(at, QLatin1Char(' '));
    return text;
}
