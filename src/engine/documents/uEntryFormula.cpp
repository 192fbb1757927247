/*
 * Turns an entry template's formula into up to three plain expressions, for the amount, the
 * currency amount and the quantity, by replacing variable names with numbers and predicates with
 * true or false. PrepareFormulaTexts picks the record for the template's level and passes each
 * text through SubstituteAmountVariables, which leaves account predicates to
 * EvaluateAccountPredicate. Nothing is calculated here: the results are still texts for an
 * evaluator. The work is textual replacement, so the order of replacements matters and an
 * unrecognised name stays in the text. Empty or unreadable record values count as 0.
 */
#include "engine/documents/uEntryFormula.h"

#include <cmath>

namespace uEntryFormula {

// Flags are compared with this exact text, so a flag stored in another spelling does not count as
// set. Both words go in after the formula is upper-cased and therefore stay in lower case.
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");

QString Logical(bool value)
{
    return value ? kTrue : kFalse;
}

// "Quantity or X": the quantity when it is given, else the value.
QString QuantityOr(double quantity, double value)
{
    // Zero means "no quantity given". Any other quantity takes the place of every amount variable,
    // which lets one formula serve for both money and quantity.
    return FormulaNumber(quantity != 0 ? quantity : value);
}

// The side-code predicates with the data set and column they test.
struct TSidePredicate
{
    const char* Name;
    int Source;   // 0 header, 1 row, 2 extra row
    const char* Column;
};

// Several names end in another name of the table: СЧЗЧ is the tail of КСЧЗЧ and НУСЧЗЧ. They have
// to be looked up with FindWhole, since a plain search would hit the longer name.
const TSidePredicate kSidePredicates[] = {
    {"СЧЗЧ", 0, "IDACCBS_"},  {"КСЧЗЧ", 0, "IDACCKS_"},  {"ДСЧЗЧ", 0, "IDACCDS_"},   {"НСЧЗЧ", 0, "IDACCXS_"},
    {"НУСЧЗЧ", 0, "IDACCNS_"}, {"СЧТЧ", 1, "IDACCBS_"},  {"КСЧТЧ", 1, "IDACCKS_"},   {"ДСЧТЧ", 1, "IDACCDS_"},
    {"НСЧТЧ", 1, "IDACCXS_"},  {"НУСЧТЧ", 1, "IDACCNS_"}, {"ЗСЧТЧ", 1, "IDACCZT_"},   {"ЗНУСЧТЧ", 1, "IDACCNZT_"},
    {"СЧДЧ", 2, "IDACCBS_"},   {"КСЧДЧ", 2, "IDACCKS_"},  {"ДСЧДЧ", 2, "IDACCDS_"},
};

// The position of `pattern` in `text` from `from` where it is not the tail of a longer name
// (the character before it is no letter); -1 when there is none.
int FindWhole(const QString& text, const QString& pattern, int from = 0)
{
    int at = int(text.indexOf(pattern, from));
    while (at >= 0) {
        // Only the character before the match is tested. Callers close the pattern on the right
        // themselves by including the =" that follows the name.
        if (at == 0 || !text.at(at - 1).isLetter())
            return at;
        at = int(text.indexOf(pattern, at + 1));
    }
    return -1;
}

}  // namespace uEntryFormula

using namespace uEntryFormula;

double TEntryRecord::Number(const QString& column) const
{
    const cds::Value v = Get(column);
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that is not a number gives 0, the same as a null column, so a missing amount adds
    // nothing to a formula.
    return ok ? d : 0;
}

int TEntryRecord::Id(const QString& column) const
{
    const cds::Value v = Get(column);
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 i = v.toInt(&ok);
    // 0 doubles as "no reference", and the account lookup below relies on that to skip the call
    // for the code.
    return ok ? int(i) : 0;
}

QString TEntryRecord::Text(const QString& column) const
{
    const cds::Value v = Get(column);
    return v.isNull() ? QString() : v.toString().trimmed();
}

QString FormulaNumber(double value)
{
    // Infinity and NaN have no spelling the formula could use, so they become 0. Negative zero
    // also compares equal to 0 and loses its sign here.
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3, not
    // 0.30000000000000004.
    return QString::number(value, 'g', 15);
}

QString EvaluateAccountPredicate(const QString& name, const QString& accountCode, QString text)
{
    const QString head = name + QStringLiteral("=\"");
    const int at = FindWhole(text, head);
    if (at < 0)
        return text;
    const int codeStart = at + int(head.size());
    const int close = int(text.indexOf(QLatin1Char('"'), codeStart));
    if (close < 0)
        return text;   // an unclosed predicate stays, and the formula does not evaluate
    const QString code = text.mid(codeStart, close - codeStart);
    const QString predicate = text.mid(at, close - at + 1);
    // The comparison is exact, with no prefix match: for the account 41.01, СЧЗЧ="41.01" becomes
    // true and СЧЗЧ="41" becomes false.
    const QString value = Logical(code == accountCode);
    // Every occurrence of exactly this predicate, as a whole name.
    int pos = at;
    while (pos >= 0) {
        text.replace(pos, predicate.size(), value);
        // The search resumes behind the inserted word, because the text has changed length and the
        // old offsets no longer hold.
        pos = FindWhole(text, predicate, pos + int(value.size()));
    }
    return text;
}

QString SubstituteAmountVariables(const TFormulaSources& src, const TEntryRecord& d, QString text, bool isRow,
                                  double quantity, double rate, bool inCurrency)
{
    // A row has a single SUM_, which the caller converts through rate. The journal record keeps
    // both amounts in separate columns, so inCurrency matters only when isRow is false.
    const QString sumColumn = isRow ? QStringLiteral("SUM_")
                                    : (inCurrency ? QStringLiteral("DOCSUM_") : QStringLiteral("DOCSUMRUR_"));
    const QString vatColumn = isRow ? QStringLiteral("NDS_")
                                    : (inCurrency ? QStringLiteral("DOCNDS_") : QStringLiteral("DOCNDSRUR_"));
    // Only the sum and the VAT are multiplied by rate; the amounts read through column() below go
    // in as stored.
    const double s = d.Number(sumColumn) * rate;
    const double v = d.Number(vatColumn) * rate;
    // Decides which way VAT is applied. Included, 120 with VAT 20 gives 120 with VAT and 100
    // without; not included, 100 with VAT 20 gives the same pair, 120 and 100.
    const bool vatIncluded = src.Flags.value(QStringLiteral("ВТЧ.НДС.")) == kTrue;
    // Replaces wherever the characters occur, even inside a longer name. The closing dot keeps
    // ТИПОПЕР. from matching in ТИПОПЕРДОП., but nothing guards the left side, so a name that is
    // the tail of another must be put after it.
    auto put = [&text](const QString& name, const QString& value) {
        if (text.contains(name))
            text.replace(name, value);
    };
    auto column = [&](const char* name) { return d.Number(QString::fromLatin1(name)); };

    put(QStringLiteral("ДОК.СУМСНДС."), QuantityOr(quantity, s + (vatIncluded ? 0 : v)));
    put(QStringLiteral("ДОК.СУМБНДС."), QuantityOr(quantity, s - (vatIncluded ? v : 0)));
    put(QStringLiteral("ДОК.СУМ."), QuantityOr(quantity, s));
    put(QStringLiteral("ДОК.НДС."), QuantityOr(quantity, v));
    const bool bt = src.Journal && src.Journal->Text(QStringLiteral("IFIN_")) == QStringLiteral("БТ");
    // This variable is a number, -1 or 0, unlike the flags below, which become true or false.
    put(QStringLiteral("ИФ.БТ."), bt ? QStringLiteral("-1") : QStringLiteral("0"));
    for (const char* flag : {"ВТЧ.НДС.", "КРЕДИТ.", "ТИПОПЕР.", "ТИПОПЕРДОП.", "ТИПОПЕР00.", "ТИПОПЕР01.", "ТИПОПЕР02.",
                             "ТИПОПЕР03.", "ТИПОПЕР05."}) {
        const QString name = QString::fromUtf8(flag);
        // The two operation types default to 0 when absent, while the other flags default to
        // false.
        const bool typeText = name == QStringLiteral("ТИПОПЕР.") || name == QStringLiteral("ТИПОПЕРДОП.");
        put(name, src.Flags.value(name, typeText ? QStringLiteral("0") : kFalse));
    }
    put(QStringLiteral("ВЫДНДС."), Logical(src.UsnVatIssued));
    put(QStringLiteral("АВДОХ."), Logical(src.UsnAdvanceIncome));
    put(QStringLiteral("СЕБ.СУМ."), QuantityOr(quantity, column("SUMSEB_")));
    put(QStringLiteral("СЕБНУ.СУМ."), QuantityOr(quantity, column("SNUSEB_")));
    put(QStringLiteral("ПР.СУМ."), QuantityOr(quantity, column("SUMPR_")));
    put(QStringLiteral("ВР.СУМ."), QuantityOr(quantity, column("SUMVR_")));
    for (const char* flag : {"ВСЕБ.НДС.", "ВЭКСПЛ.", "ПРОВАМТМ."})
        put(QString::fromUtf8(flag), src.Flags.value(QString::fromUtf8(flag), kFalse));
    const QString kind = src.DocumentKind;
    const bool fixCorrection = kind == QStringLiteral("КОРРЕКТИРОВКА_ОС");
    const bool fixSale = kind == QStringLiteral("РЕАЛИЗАЦИЯ_ОС");
    const bool revaluation = kind == QStringLiteral("ПЕРЕОЦЕНКА_ОС");
    put(QStringLiteral("АМ.СУМ."), QuantityOr(quantity, column("SUMAM_")));
    put(QStringLiteral("АММ.СУМ."), QuantityOr(quantity, fixCorrection ? column("SUM_") : column("SUMAMM_")));
    put(QStringLiteral("АММНУ.СУМ."), QuantityOr(quantity, fixCorrection ? column("SUMNU_") : column("SUMNUAMM_")));
    {
        const QString condition = d.Text(QStringLiteral("CONDITION_"));
        const cds::Value date7 = d.Get(QStringLiteral("DOCDATE7_"));
        const bool date7Set = !date7.isNull() && date7.toDate().isValid() && !date7.toString().trimmed().isEmpty();
        // Condition 7 is enough by itself; condition 5 also needs a valid DOCDATE7_. Otherwise the
        // variable is 0 even when a quantity is given.
        const bool written = condition == QLatin1String("7") || (condition == QLatin1String("5") && date7Set);
        put(QStringLiteral("ЗС.СУМ."), written ? QuantityOr(quantity, column("SUMSP_")) : QStringLiteral("0"));
    }
    put(QStringLiteral("СПИС.СУМ."), QuantityOr(quantity, fixSale ? column("SUMSEB_") : column("SUMSP_")));
    put(QStringLiteral("СПИСНУ.СУМ."), QuantityOr(quantity, fixSale ? column("SNUSEB_") : column("SUMNUSP_")));
    put(QStringLiteral("АМНУ.СУМ."), QuantityOr(quantity, fixSale ? column("SUMNAM_") : column("SUMNUAM_")));
    // These names are replaced only for a revaluation. The first two subtract SUM_ or SUMNU_ from
    // the BS column, while the last two subtract the AMB column: SUMBS_ 150 and SUM_ 100 give 50,
    // SUMAM_ 30 and SUMAMB_ 20 give 10.
    if (revaluation) {
        put(QStringLiteral("ПЕР.СУМ."), QuantityOr(quantity, column("SUMBS_") - column("SUM_")));
        put(QStringLiteral("ПЕРНУ.СУМ."), QuantityOr(quantity, column("SUMNUBS_") - column("SUMNU_")));
        put(QStringLiteral("ПЕРАМО.СУМ."), QuantityOr(quantity, column("SUMAM_") - column("SUMAMB_")));
        put(QStringLiteral("ПЕРАМОНУ.СУМ."), QuantityOr(quantity, column("SUMNUAM_") - column("SUMNUAMB_")));
    }
    put(QStringLiteral("МОД.СУМ."), QuantityOr(quantity, column("SUMMOD_")));
    put(QStringLiteral("МОДНУ.СУМ."), QuantityOr(quantity, column("SUMNUMOD_")));
    // Must follow СЕБНУ.СУМ., АММНУ.СУМ., СПИСНУ.СУМ., АМНУ.СУМ. and МОДНУ.СУМ., which all end in
    // this name; placed earlier, it would replace their tails and leave fragments.
    put(QStringLiteral("НУ.СУМ."), QuantityOr(quantity, column("SUMNU_")));
    put(QStringLiteral("КОПСП.СУМ."), QuantityOr(quantity, column("KOPZ_")));
    put(QStringLiteral("ДОП.СУМ."), QuantityOr(quantity, column("SUMDOP_")));
    put(QStringLiteral("КЗКР.СУМ."), QuantityOr(quantity, column("SUMNUKZKR_")));
    put(QStringLiteral("КЗМ.СУМ."), QuantityOr(quantity, column("SUMNUKZM_")));
    put(QStringLiteral("РУСП."), src.Flags.value(QStringLiteral("РУСП."), kFalse));

    // The accounting kind: ВИД.УЧ.="XX".
    {
        const QString head = QStringLiteral("ВИД.УЧ.=\"");
        QString accountingKind;
        // The row's own kind takes precedence at level 1 when the rows have that column; otherwise
        // the journal's kind applies to the whole document.
        if (src.TemplateLevel == QLatin1String("1") && src.RowsHaveVidUch && src.Row)
            accountingKind = src.Row->Text(QStringLiteral("VIDUCH_"));
        else if (src.Journal)
            accountingKind = src.Journal->Text(QStringLiteral("VIDUCH_"));
        int at = int(text.indexOf(head));
        while (at >= 0) {
            const QString chars = text.mid(at + head.size(), 2);
            // Twelve characters are the nine of the head, two of the kind and the closing quote.
            // The minimum keeps the length inside a text that ends early. The inserted word
            // contains no head, so searching again from the start comes to an end.
            text.replace(at, std::min<int>(12, int(text.size()) - at), Logical(chars == accountingKind));
            at = int(text.indexOf(head));
        }
    }
    // The nomenclature kind: ВИД.НОМ.=X, the first one only.
    if (src.TemplateLevel == QLatin1String("1") && src.RowsHaveIdVNom && src.Row) {
        const QString head = QStringLiteral("ВИД.НОМ.=");
        const int at = int(text.indexOf(head));
        // The predicate needs one character after the equals sign; without it the text is left as
        // it is.
        if (at >= 0 && at + head.size() < text.size()) {
            const QString wanted = text.mid(at + head.size(), 1);
            const int kindId = src.Row->Id(QStringLiteral("IDVNOM_"));
            const QString kindOf = src.NomenclatureKind ? src.NomenclatureKind(kindId) : QString();
            // A null kind means the nomenclature kind was not found and gives false, whatever
            // character was asked for.
            text.replace(at, head.size() + 1, Logical(!kindOf.isNull() && kindOf.trimmed() == wanted));
        }
    }
    // The side codes of the document's accounts.
    for (const TSidePredicate& p : kSidePredicates) {
        const QString name = QString::fromUtf8(p.Name);
        // Skips the account code lookup for predicates the formula does not use.
        if (FindWhole(text, name + QStringLiteral("=\"")) < 0)
            continue;
        const TEntryRecord* record = p.Source == 0 ? src.Header : (p.Source == 1 ? src.Row : src.Extra);
        const int account = record ? record->Id(QString::fromLatin1(p.Column)) : 0;
        const QString code = src.AccountCode && account != 0 ? src.AccountCode(account) : QString();
        text = EvaluateAccountPredicate(name, code, text);
    }
    put(QStringLiteral("ТН.СУМ."), QuantityOr(quantity, column("SUMTN_")));
    return text;
}

TFormulaTexts PrepareFormulaTexts(const TFormulaSources& src, const QString& algorithm, double rate,
                                  bool defaultCurrency)
{
    TFormulaTexts t;
    // Makes variable names match in any letter case; codes quoted inside the formula are
    // upper-cased too.
    const QString upper = algorithm.toUpper();
    t.Amount = t.Currency = t.Quantity = upper;
    const QString level = src.TemplateLevel;
    const QString docSum = QStringLiteral("ДОК.СУМ.");
    if (level == QLatin1String("1") || level == QLatin1String("2")) {
        const TEntryRecord empty;
        // The empty record stands in for a missing row, so its amounts read as 0. It must outlive
        // d, which is a reference.
        const TEntryRecord& d = level == QLatin1String("1") ? (src.Row ? *src.Row : empty) : (src.Extra ? *src.Extra : empty);
        const double sum = d.Number(QStringLiteral("SUM_"));
        if (defaultCurrency) {
            t.Currency = QStringLiteral("0");
            // At level 2 this is the only variable filled in, since SubstituteAmountVariables runs
            // for level 1 alone.
            t.Amount.replace(docSum, FormulaNumber(sum));
            if (level == QLatin1String("1"))
                t.Amount = SubstituteAmountVariables(src, d, t.Amount, true, 0, 1, false);
        } else {
            // The row's sum is in the document's currency: 10 at rate 90 puts 900 into the amount
            // text and 10 into the currency text.
            t.Amount.replace(docSum, FormulaNumber(sum * rate));
            t.Currency.replace(docSum, FormulaNumber(sum));
            if (level == QLatin1String("1")) {
                t.Amount = SubstituteAmountVariables(src, d, t.Amount, true, 0, rate, false);
                t.Currency = SubstituteAmountVariables(src, d, t.Currency, true, 0, 1, true);
            }
        }
        if (level == QLatin1String("1")) {
            const double q = d.Number(QStringLiteral("COL_"));
            // With COL_ 3, ДОК.СУМ. becomes 3 here. A zero quantity must bypass the substitution,
            // which would otherwise fill in the money amounts.
            t.Quantity = q != 0 ? SubstituteAmountVariables(src, d, t.Quantity, true, q, 1, false) : QStringLiteral("0");
        } else {
            t.Quantity = QStringLiteral("0");
            t.EvaluateQuantity = false;
        }
        return t;
    }
    const TEntryRecord empty;
    // Every level other than 1 and 2 ends up here and reads the journal record. The rate argument
    // is not used, because the journal has its own column for each currency.
    const TEntryRecord& j = src.Journal ? *src.Journal : empty;
    t.Amount = SubstituteAmountVariables(src, j, t.Amount, false, 0, 1, false);
    t.Currency = defaultCurrency ? QStringLiteral("0") : SubstituteAmountVariables(src, j, t.Currency, false, 0, 1, true);
    const double q = j.Number(QStringLiteral("DOCCOL_"));
    t.Quantity = q != 0 ? SubstituteAmountVariables(src, j, t.Quantity, false, q, 1, false) : QStringLiteral("0");
    return t;
}
