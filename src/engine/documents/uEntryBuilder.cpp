/*
 * Turns a document into bookkeeping entries by running entry templates over its headers, rows and
 * extra rows. Build moves the shared pointers Header, Row and Extra and picks templates by level;
 * MakeEntryFromTemplate then works out description, amounts, accounts and kinds for the current
 * position and passes the result to a sink. The resolving methods read those pointers, so they
 * depend on Build having set them. The memory sink adds up amounts whose keys agree. Sides left
 * without an account are gathered in Shortfalls, which fail the build once the templates have run.
 */
#include "engine/documents/uEntryBuilder.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/util/uAmounts.h"

#include <exception>

namespace uEntryBuilder {

// The side codes: data set (0 header, 1 row, 2 extra row) and column family.
struct TSideCode
{
    // UTF-8 text, compared in full with the template's side code.
    const char* Code;
    int Source;
    // Becomes the middle of the column names, as in IDACC + KS + _.
    const char* Family;
};

// The code thus picks both record and columns: "КСчТЧ" reads the account from IDACCKS_ of the
// current row and its analytics from IDANL1KS_ to IDANL5KS_. A code missing here gives a side no
// document account.
const TSideCode kSideCodes[] = {
    {"СчЗЧ", 0, "BS"},  {"КСчЗЧ", 0, "KS"}, {"ДСчЗЧ", 0, "DS"}, {"НСчЗЧ", 0, "XS"}, {"НуСчЗЧ", 0, "NS"},
    {"СчТЧ", 1, "BS"},  {"КСчТЧ", 1, "KS"}, {"ДСчТЧ", 1, "DS"}, {"НСчТЧ", 1, "XS"}, {"НуСчТЧ", 1, "NS"},
    {"ЗСчТЧ", 1, "ZT"}, {"ЗНуСчТЧ", 1, "NZT"}, {"СчДЧ", 2, "BS"}, {"КСчДЧ", 2, "KS"}, {"ДСчДЧ", 2, "DS"},
};

QString FlagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The suffix s chooses the side, so one reader serves both: "DT_" reads IDACCDT_ and "CT_" reads
// IDACCCT_. Analytics count from 0 in the array and from 1 in the columns.
TEntryTemplateSide ReadSide(const TEntryRecord& r, const QString& s)
{
    TEntryTemplateSide side;
    side.FixedAccount = r.Id(QStringLiteral("IDACC") + s);
    for (int n = 0; n < 5; ++n)
        side.FixedAnalytics[n] = r.Id(QStringLiteral("IDANL%1").arg(n + 1) + s);
    side.TakeFromDocument = r.Flag(QStringLiteral("ISFRAME") + s);
    side.SideCode = r.Text(QStringLiteral("SHACC") + s);
    side.ToNpr = r.Flag(QStringLiteral("ISTONPR") + s);
    side.CounterpartyAndContract = r.Flag(QStringLiteral("ISKDP") + s);
    side.MapToTax = r.Flag(QStringLiteral("ISGETNU") + s);
    side.Kind = r.Text(QStringLiteral("VIDUCH") + s);
    side.KindFromTaxRules = r.Flag(QStringLiteral("ISGETVU") + s);
    side.TakeOtherFinancing = r.Flag(QStringLiteral("ISGETIF") + s);
    return side;
}

// Rounds a running sum to the decimals the column keeps (factor 100 or 10000).
qint64 AddRounded(qint64 sum, double amount, int factor)
{
    // Rounding happens at each addition, so the number of parts can matter. From 10.00, adding
    // 0.126 twice with factor 100 gives 10.13 and then 10.26, whereas one rounding at the end
    // would give 10.25.
    return MoneyOf(RoundByFactor(factor, MoneyToDouble(sum) + amount));
}

}  // namespace uEntryBuilder

using namespace uEntryBuilder;

TEntryTemplate TEntryTemplate::FromRecord(const TEntryRecord& r)
{
    TEntryTemplate t;
    t.Id = r.Id(QStringLiteral("ID_"));
    // An empty mark counts as not deleted; any other text than "0" counts as deleted, and Build
    // skips the template.
    t.Deleted = r.Text(QStringLiteral("DEL_")) != QLatin1String("0") && !r.Text(QStringLiteral("DEL_")).isEmpty();
    t.Level = r.Text(QStringLiteral("ISLOCAL_"));
    // Read through Get instead of Text, with null turned into an empty formula.
    t.Algorithm = r.Get(QStringLiteral("ALGORITM_")).isNull() ? QString() : r.Get(QStringLiteral("ALGORITM_")).toString();
    t.Description = r.Text(QStringLiteral("DESCR_"));
    t.OnlyWithoutRows = r.Flag(QStringLiteral("ISNOTGRID_"));
    t.TaxOnly = r.Flag(QStringLiteral("ISNU_"));
    t.Pbu18 = r.Flag(QStringLiteral("ISPBU18_"));
    t.Sno = r.Id(QStringLiteral("SNO_"));
    t.After = r.Flag(QStringLiteral("ISAFTER_"));
    t.CorrespondentSector = r.Flag(QStringLiteral("ISCORUA_"));
    t.GridLink = r.Flag(QStringLiteral("ISGRID_"));
    t.Debit = ReadSide(r, QStringLiteral("DT_"));
    t.Credit = ReadSide(r, QStringLiteral("CT_"));
    return t;
}

// Two results merge into one entry just when they agree in these columns. Amounts, the entry
// number and the input date and time are left out, as they differ between results that belong
// together. Dropping a column would merge entries that differ in it; a column added here also has
// to be set in MakeEntryFromTemplate.
const QStringList& EntryKeyColumns()
{
    static const QStringList columns = {
        QStringLiteral("CONNECT_"),   QStringLiteral("DOCDATE_"),  QStringLiteral("DOCTIME_"),  QStringLiteral("DOCNUM_"),
        QStringLiteral("IDCODE_"),    QStringLiteral("IDURL_"),    QStringLiteral("IDUA_"),     QStringLiteral("IDCUR_"),
        QStringLiteral("IDACCOPER_"), QStringLiteral("IDDOCPRNT_"), QStringLiteral("IDGRID_"),  QStringLiteral("IFIN_"),
        QStringLiteral("OSNOVAN_"),   QStringLiteral("DESCR_"),    QStringLiteral("IDJE_"),     QStringLiteral("ISAFTER_"),
        QStringLiteral("DEL_"),       QStringLiteral("ISHAND_"),   QStringLiteral("ISPOST_"),   QStringLiteral("VIDUCHDT_"),
        QStringLiteral("VIDUCHCT_"),  QStringLiteral("IDKOSGU_"),  QStringLiteral("IDACCDT_"),  QStringLiteral("IDANL1DT_"),
        QStringLiteral("IDANL2DT_"),  QStringLiteral("IDANL3DT_"), QStringLiteral("IDANL4DT_"), QStringLiteral("IDANL5DT_"),
        QStringLiteral("IDACCCT_"),   QStringLiteral("IDANL1CT_"), QStringLiteral("IDANL2CT_"), QStringLiteral("IDANL3CT_"),
        QStringLiteral("IDANL4CT_"),  QStringLiteral("IDANL5CT_"),
    };
    return columns;
}

// Builds a comparable text from the key columns, with values brought to one form so that mere
// differences of storage do not split an entry.
QString EntryKeyText(const TEntryRecord& values)
{
    QString key;
    for (const QString& column : EntryKeyColumns()) {
        const cds::Value v = values.Get(column);
        QString text;
        // Dates lose their time part. Numbers are written with up to 15 significant digits, so 5
        // and 5.0 both give "5". Other text is trimmed and put in upper case. Null stays empty and
        // thus differs from 0.
        if (v.kind() == cds::Value::Kind::Date || v.kind() == cds::Value::Kind::DateTime)
            text = v.toDate().toString(Qt::ISODate);
        else if (v.isNumber())
            text = QString::number(v.toDouble(), 'g', 15);
        else if (!v.isNull())
            text = v.toString().trimmed().toUpper();
        key += text;
        // The separator keeps neighbouring values apart: without it "1" and "23" would read the
        // same as "12" and "3".
        key += QChar(0x1F);
    }
    return key;
}

// The first result with a given key creates an entry, and later ones add their amounts to it.
// Opposite amounts do not remove an entry: 100 and then -100 leave it with sum 0.
bool TMemoryEntrySink::AddEntry(const TEntryRecord& key, const QString& description, double sum, double sumCur,
                                double quantity, int& counter, const QDate& today, const QString& time)
{
    const QString text = EntryKeyText(key);
    auto found = Index.constFind(text);
    int at = 0;
    if (found == Index.constEnd()) {
        TBuiltEntry e;
        e.Values = key;
        // The counter moves for new entries and not for merged amounts, so the numbers run on
        // without gaps.
        e.Npp = ++counter;
        e.Values.Set(QStringLiteral("NPP_"), cds::Value(e.Npp));
        e.Values.Set(QStringLiteral("INPDATE_"), cds::Value(today));
        e.Values.Set(QStringLiteral("INPTIME_"), cds::Value(time));
        e.Values.Set(QStringLiteral("DESCR_"), cds::Value(description));
        at = int(Entries.size());
        Entries.push_back(std::move(e));
        // The index keeps a position rather than a pointer, because Entries may move its elements
        // as it grows.
        Index.insert(text, at);
    } else {
        at = found.value();
    }
    TBuiltEntry& e = Entries[std::size_t(at)];
    // Sums keep two decimals and quantities four, hence the different factors.
    e.Sum = AddRounded(e.Sum, sum, 100);
    e.SumCur = AddRounded(e.SumCur, sumCur, 100);
    e.Quantity = AddRounded(e.Quantity, quantity, 10000);
    // Counts calls, merged ones included, not entries.
    ++Changes;
    return true;
}

// Attempts are counted even when they fail. A failed save leaves Changes as it was, so the work
// still shows as pending.
bool TMemoryEntrySink::Save()
{
    ++Saves;
    if (FailSave)
        return false;
    Changes = 0;
    return true;
}

TEntryBuilder::TEntryBuilder(TEntryBuildServices& services, const TEntryBuildDocument& document,
                             const std::vector<TEntryTemplate>& templates)
    : S(services), D(document), Templates(templates)
{
}

// Finds the record and column family for a side code. The result can be null in two ways: an
// unknown code also leaves the family empty, while a known code with no current record fills the
// family. The source is written for known codes alone.
const TEntryRecord* TEntryBuilder::SideRecord(const QString& code, QString& family, int* source) const
{
    for (const TSideCode& c : kSideCodes) {
        if (code == QString::fromUtf8(c.Code)) {
            family = QString::fromLatin1(c.Family);
            if (source)
                *source = c.Source;
            return c.Source == 0 ? Header : (c.Source == 1 ? Row : Extra);
        }
    }
    family.clear();
    return nullptr;
}

// Works out account and analytics of one side from the template's fixed values and the current
// record. The caller judges by side.Account being 0 rather than by the result, since the account
// can still be cleared after the early returns. When empty is given, it describes the document
// column that should have held the account.
bool TEntryBuilder::ResolveEntrySide(const TEntryTemplate& t, bool isDebit, TEntrySideValue& side, TEntryShortfall* empty)
{
    const TEntryTemplateSide& ts = isDebit ? t.Debit : t.Credit;
    side = TEntrySideValue();
    if (empty)
        *empty = TEntryShortfall();
    const QString journalIFin = D.Journal.Text(QStringLiteral("IFIN_"));
    int fixed = ts.FixedAccount;
    if (fixed != 0) {
        // Accounts without Element are refused later in MakeEntryFromTemplate, so a fixed one is
        // exchanged here for the account of the journal's financing source.
        const TEntryChartAccount* acc = S.Account(fixed);
        if (acc && !acc->Element)
            fixed = S.AccountForFinancingSource(fixed, journalIFin);
    }
    QString family;
    int source = 0;
    const TEntryRecord* record = SideRecord(ts.SideCode, family, &source);
    const QString column = QStringLiteral("IDACC") + family + QLatin1Char('_');
    const int sideAccount = record && !family.isEmpty() ? record->Id(column) : 0;
    // Tested before the shortfall is noted, so that a side left out on purpose is not reported as
    // an empty column.
    if (SideNotMade(ts))
        return false;
    // The side takes its account from a column the document has and leaves empty.
    if (sideAccount == 0 && (fixed == 0 || ts.TakeFromDocument) && empty && record && !family.isEmpty() && record->Has(column)) {
        empty->Template = t.Description;
        empty->Debit = isDebit;
        empty->Source = source;
        // A header has no row number to report.
        empty->Npp = source == 0 ? QString() : record->Text(QStringLiteral("NPP_"));
        empty->Column = column;
    }
    if (fixed == 0 && sideAccount == 0)
        return false;
    // The fixed account wins unless the template asks for the document's. With fixed 50 and
    // document account 70 the side gets 50, or 70 under TakeFromDocument; under that flag an empty
    // document column gives 0 even though a fixed account exists.
    side.Account = fixed != 0 && !ts.TakeFromDocument ? fixed : sideAccount;
    const TEntryChartAccount* account = S.Account(side.Account);
    const TEntryChartAccount* sideAcc = sideAccount != side.Account ? S.Account(sideAccount) : nullptr;
    for (int n = 1; n <= 5; ++n) {
        // Fixed analytics count where the template names a fixed account; a zero among them is
        // still filled from the document below.
        int value = ts.FixedAccount != 0 ? ts.FixedAnalytics[n - 1] : 0;
        if (value == 0) {
            // When the side uses the document's own account, positions match one to one. Otherwise
            // the value is sought by kind: if the account wants kind 8 at position 1 and the
            // document's account has kind 8 at position 3, the value comes from IDANL3. With no
            // matching kind level stays 0 and the analytic empty.
            int level = n;
            if (sideAccount != side.Account) {
                level = 0;
                const int kindN = account ? account->Kinds[n - 1] : 0;
                if (kindN != 0 && sideAcc) {
                    for (int k = 0; k < 5; ++k) {
                        if (sideAcc->Kinds[k] == kindN) {
                            level = k + 1;
                            break;
                        }
                    }
                }
            }
            if (level >= 1 && level <= 5 && record)
                value = record->Id(QStringLiteral("IDANL%1").arg(level) + family + QLatin1Char('_'));
        }
        side.Analytics[n - 1] = value;
    }
    if (S.BudgetMode()) {
        // A default found here replaces the analytic at its position, even one taken from the
        // template or the document.
        int position = 0, kosgu = 0;
        S.DefaultKOSGUForAccount(side.Account, isDebit, position, kosgu);
        if (position >= 1 && position <= 5 && kosgu != 0)
            side.Analytics[position - 1] = kosgu;
    }
    // Has to follow the filling of the analytics, because the first three of them choose the
    // account.
    if (ts.ToNpr && account)
        side.Account = S.NprAccount(account->Code, side.Analytics[0], side.Analytics[1], side.Analytics[2]);
    if (ts.CounterpartyAndContract) {
        int counterparty = 0, contract = 0;
        // The row is asked first and the header when the row gives neither value. A row with
        // counterparty 12 and contract 0 therefore stops the search, and the contract stays 0.
        if (RowsHave(QStringLiteral("IDKAGIN_")) && RowsHave(QStringLiteral("IDDOGIN_")) && Row) {
            counterparty = Row->Id(QStringLiteral("IDKAGIN_"));
            contract = Row->Id(QStringLiteral("IDDOGIN_"));
        }
        if (counterparty == 0 && contract == 0 && Header && Header->Has(QStringLiteral("IDKAG_")) &&
            Header->Has(QStringLiteral("IDDOG_"))) {
            counterparty = Header->Id(QStringLiteral("IDKAG_"));
            contract = Header->Id(QStringLiteral("IDDOG_"));
        }
        if (side.Account != 0) {
            // The positions are looked up for the account as it stands now, after a possible
            // replacement above. A position outside 1 to 5 means there is nowhere to put the
            // value.
            const int kagAt = counterparty != 0 ? S.BookPosition(side.Account, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")) : 0;
            if (kagAt >= 1 && kagAt <= 5)
                side.Analytics[kagAt - 1] = counterparty;
            const int dogAt = contract != 0 ? S.BookPosition(side.Account, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")) : 0;
            if (dogAt >= 1 && dogAt <= 5)
                side.Analytics[dogAt - 1] = contract;
        }
        // With neither value known the account is cleared, which MakeEntryFromTemplate reads as a
        // missing side, although the result here is still true.
        if (counterparty == 0 && contract == 0)
            side.Account = 0;
    }
    return true;
}

// Tells whether the document's own marks or settings rule the side out; any one condition is
// enough. ResolveEntrySide then returns with account 0 and no shortfall.
bool TEntryBuilder::SideNotMade(const TEntryTemplateSide& ts) const
{
    // Applies to this one side code, while the tests below apply to both sides of the document
    // kinds they name.
    if (ts.SideCode == QStringLiteral("НСчЗЧ") && Header && Header->Has(QStringLiteral("ISMAKEENT_")) &&
        Header->Flag(QStringLiteral("ISMAKEENT_")))
        return true;
    const QString kind = D.Kind;
    if ((kind == QStringLiteral("СФ_ПОЛУЧЕННЫЙ") || kind == QStringLiteral("СФ_ВЫДАННЫЙ")) && Header &&
        Header->Flag(QStringLiteral("ISMAKEENT_")))
        return true;
    // Here the mark sits on the row, so it leaves out the entries of that row while other rows go
    // on.
    if ((kind.startsWith(QStringLiteral("КНИГА_ПОКУПОК")) || kind.startsWith(QStringLiteral("КНИГА_ПРОДАЖ")) ||
         kind == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ")) &&
        Row && Row->Flag(QStringLiteral("ISMAKEENT_")))
        return true;
    // A program-wide option, hence it covers whole documents of this kind.
    return kind == QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ") && S.GeneralOption(QStringLiteral("_ISENTINPP_")) == QLatin1String("1");
}

// Moves the flagged side to the financing source of the opposite one, so both accounts must be
// resolved before. If both sides carry the flag, the debit is the one adapted. An empty source on
// the opposite side changes nothing.
void TEntryBuilder::AlignFinancingSources(const TEntryTemplate& t, TEntrySideValue& debit, TEntrySideValue& credit)
{
    if (t.Debit.TakeOtherFinancing) {
        const QString src = S.AccountFinancingSource(credit.Account);
        if (!src.isEmpty() && src != S.AccountFinancingSource(debit.Account))
            debit.Account = S.AccountForFinancingSource(debit.Account, src);
    } else if (t.Credit.TakeOtherFinancing) {
        const QString src = S.AccountFinancingSource(debit.Account);
        if (!src.isEmpty() && src != S.AccountFinancingSource(credit.Account))
            credit.Account = S.AccountForFinancingSource(credit.Account, src);
    }
}

// Maps the sides to tax accounts where the template asks for it, then picks a kind for each side
// that still has an account. In budget mode the kinds stay empty and no mapping is done.
void TEntryBuilder::ResolveEntryAccountingKinds(const TEntryTemplate& t, TEntrySideValue& debit,
                                                TEntrySideValue& credit, QString& kindDebit, QString& kindCredit)
{
    kindDebit.clear();
    kindCredit.clear();
    if (S.BudgetMode())
        return;
    const int legalEntity = D.Journal.Id(QStringLiteral("IDURL_"));
    // A side that cannot be mapped is reset to account 0. The debit goes first, so the credit is
    // mapped against the debit as this step left it.
    if (t.Debit.MapToTax && !S.MapToTaxAccount(debit, legalEntity, credit))
        debit = TEntrySideValue();
    if (t.Credit.MapToTax && !S.MapToTaxAccount(credit, legalEntity, debit))
        credit = TEntrySideValue();
    QString dt, ct;
    if (t.Level == QLatin1String("1") && Row) {
        // The kinds of the sides of a row win over the row's one kind: rows that keep both (the
        // month close writes a tax write-off whose sides differ in kind) post each side as given.
        if (RowsHave(QStringLiteral("VIDUCHBS_")) && RowsHave(QStringLiteral("VIDUCHKS_"))) {
            // Codes outside these two families get no kind of their own from the row.
            auto byCode = [this](const QString& code) {
                if (code == QStringLiteral("СчЗЧ") || code == QStringLiteral("СчТЧ"))
                    return Row->Text(QStringLiteral("VIDUCHBS_"));
                if (code == QStringLiteral("КСчЗЧ") || code == QStringLiteral("КСчТЧ"))
                    return Row->Text(QStringLiteral("VIDUCHKS_"));
                return QString();
            };
            dt = byCode(t.Debit.SideCode);
            ct = byCode(t.Credit.SideCode);
        }
        // The row's single kind is used when neither side had one. If one side has a kind, the
        // other stays empty and does not borrow it.
        if (dt.isEmpty() && ct.isEmpty() && RowsHave(QStringLiteral("VIDUCH_")))
            dt = ct = Row->Text(QStringLiteral("VIDUCH_"));
    }
    // Level "0" takes the journal's kind; so does any other level that found nothing on the row.
    if (t.Level == QLatin1String("0") || (dt.isEmpty() && ct.isEmpty()))
        dt = ct = D.Journal.Text(QStringLiteral("VIDUCH_"));
    // The template's own kind comes first and the fallback fills an empty one. With
    // KindFromTaxRules the rules replace the fallback: they fill an empty kind and turn "ВР" into
    // "ПР", but leave other template kinds alone.
    auto kindOf = [this](const TEntryTemplateSide& ts, const TEntrySideValue& side, const QString& fallback) {
        QString kind = ts.Kind;
        if (ts.KindFromTaxRules) {
            const QString k = S.TaxAccountingKind(side);
            if (kind.isEmpty() || (kind == QStringLiteral("ВР") && k == QStringLiteral("ПР")))
                kind = k;
        } else if (kind.isEmpty()) {
            kind = fallback;
        }
        // "--" in the template asks for no kind at all, whereas an empty kind asks for the
        // fallback.
        if (kind == QLatin1String("--"))
            kind.clear();
        return kind;
    };
    if (debit.Account != 0)
        kindDebit = kindOf(t.Debit, debit, dt);
    if (credit.Account != 0)
        kindCredit = kindOf(t.Credit, credit, ct);
}

// Judged from the debit side's code alone. The record's DS account has to be off-balance and carry
// КОСГУ as its second analytic; otherwise the result is 0.
int TEntryBuilder::EntryKOSGU(const TEntryTemplate& t)
{
    const QString code = t.Debit.SideCode;
    const TEntryRecord* record = nullptr;
    if (code == QStringLiteral("СчЗЧ") || code == QStringLiteral("КСчЗЧ"))
        record = Header;
    else if (code == QStringLiteral("СчТЧ") || code == QStringLiteral("КСчТЧ"))
        record = Row;
    if (!record)
        return 0;
    const TEntryChartAccount* a = S.Account(record->Id(QStringLiteral("IDACCDS_")));
    // The test for 0 keeps an account without a second analytic from matching when the id of the
    // КОСГУ kind is itself 0.
    if (!a || !a->OffBalance || a->Kinds[1] == 0 || a->Kinds[1] != S.KosguKindId())
        return 0;
    return record->Id(QStringLiteral("IDANL2DS_"));
}

// Gathers what the template's formulas may refer to at the current position. The result holds
// pointers to the current records and callbacks into this builder, so it must be used before Build
// moves on.
TFormulaSources TEntryBuilder::FormulaSources(const QString& level) const
{
    TFormulaSources src;
    src.DocumentKind = D.Kind;
    src.TemplateLevel = level;
    src.Journal = &D.Journal;
    src.Header = Header;
    src.Row = Row;
    src.Extra = Extra;
    src.RowsHaveVidUch = RowsHave(QStringLiteral("VIDUCH_"));
    src.RowsHaveIdVNom = RowsHave(QStringLiteral("IDVNOM_"));
    const int legalEntity = D.Journal.Id(QStringLiteral("IDURL_"));
    // Flags go into the formulas as text, hence words instead of bool values.
    auto logical = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // A missing row or column reads as false, so a formula can name the flag for any document
    // kind.
    auto rowFlag = [&](const char* column) {
        const QString c = QString::fromLatin1(column);
        return logical(Row && RowsHave(c) && Row->Flag(c));
    };
    src.Flags.insert(QStringLiteral("КРЕДИТ."), rowFlag("ISCREDIT_"));
    src.Flags.insert(QStringLiteral("ВЭКСПЛ."), rowFlag("ISINEXPL_"));
    src.Flags.insert(QStringLiteral("ПРОВАМТМ."), rowFlag("ISENTAMM_"));
    src.Flags.insert(QStringLiteral("РУСП."), logical(S.LegalEntityOption(legalEntity, QStringLiteral("_ISRUSP_")) == QLatin1String("1")));
    // "0" stands in when the document kind has no operation types, the lookup fails or a type is
    // blank.
    QString type = QStringLiteral("0"), extraType = QStringLiteral("0");
    if ((D.Kind == QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА") || D.Kind == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ")) && Row) {
        QString a, b;
        if (S.TableOperationTypes(Row->Id(QStringLiteral("IDPOPER_")), a, b)) {
            type = a.trimmed().isEmpty() ? QStringLiteral("0") : a.trimmed();
            extraType = b.trimmed().isEmpty() ? QStringLiteral("0") : b.trimmed();
        }
    }
    src.Flags.insert(QStringLiteral("ТИПОПЕР."), type);
    src.Flags.insert(QStringLiteral("ТИПОПЕРДОП."), extraType);
    const QString rowType = Row && RowsHave(QStringLiteral("TYPEOPER_")) ? Row->Text(QStringLiteral("TYPEOPER_")) : QString();
    // Spreads one column over several flags, at most one of them true: row type "2" makes
    // "ТИПОПЕР02." true and the others false.
    for (const char* n : {"0", "1", "2", "3", "5"})
        src.Flags.insert(QStringLiteral("ТИПОПЕР0%1.").arg(QLatin1String(n)),
                         logical(Row && RowsHave(QStringLiteral("TYPEOPER_")) && rowType == QLatin1String(n)));
    src.Flags.insert(QStringLiteral("ВТЧ.НДС."), logical(D.Journal.Flag(QStringLiteral("ISVTCNDS_"))));
    src.Flags.insert(QStringLiteral("ВСЕБ.НДС."),
                     logical(Header && Header->Has(QStringLiteral("ISNDSSEB_")) && Header->Flag(QStringLiteral("ISNDSSEB_"))));
    src.UsnVatIssued = S.LegalEntityOption(legalEntity, QStringLiteral("_ISUSNVNDS_")) == QLatin1String("1");
    src.UsnAdvanceIncome = S.LegalEntityOption(legalEntity, QStringLiteral("_ISUSNAV_")) == QLatin1String("1");
    // An unknown account gives an empty code.
    src.AccountCode = [this](int id) {
        const TEntryChartAccount* a = S.Account(id);
        return a ? a->Code : QString();
    };
    src.NomenclatureKind = [this](int id) { return S.NomenclatureKind(id); };
    return src;
}

// Makes at most one entry from a template at the current position. False means that nothing was
// added; Build goes on with the next template, and a missing account reaches it through
// Shortfalls. The cheap tests on the template come first, then amounts, sides, links and the key.
bool TEntryBuilder::MakeEntryFromTemplate(const TEntryTemplate& t, TEntrySink& sink)
{
    const int legalEntity = D.Journal.Id(QStringLiteral("IDURL_"));
    if (D.HasRows && !D.Rows.empty() && t.OnlyWithoutRows)
        return false;
    if (t.TaxOnly && !S.TaxAccounting())
        return false;
    // Here and in the next test an option switches the template off just when it reads "0"; any
    // other value, an empty one included, lets it pass.
    if (t.Pbu18 && S.LegalEntityOption(legalEntity, QStringLiteral("_ISPBU18_")) == QLatin1String("0"))
        return false;
    if ((t.Sno == 1 && S.LegalEntityOption(legalEntity, QStringLiteral("_ISRNOOB_")) == QLatin1String("0")) ||
        (t.Sno == 2 && S.LegalEntityOption(legalEntity, QStringLiteral("_ISRNOUSN_")) == QLatin1String("0")))
        return false;

    // Description by document kind.
    QString description = t.Description;
    const QString kind = D.Kind;
    auto nonEmpty = [](const TEntryRecord* r, const char* column) {
        return r ? r->Text(QString::fromLatin1(column)) : QString();
    };
    // From here a document kind may replace the template's description, with empty sources passed
    // over. A row of level "1" can still override the outcome further down.
    if (kind == QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР") || kind == QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР")) {
        if (!nonEmpty(Header, "OSNOVAN_").isEmpty())
            description = nonEmpty(Header, "OSNOVAN_");
    } else if (kind == QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА")) {
        if (!nonEmpty(Row, "PLDOCPRIH_").isEmpty())
            description = QLatin1Char('[') + nonEmpty(Row, "PLDOCPRIH_") + QLatin1Char(']');
    } else if (kind == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ")) {
        // The first filled text wins, in the order row, header, journal, and then the template's
        // own description.
        if (!nonEmpty(Row, "SVDOCCOMM_").isEmpty())
            description = nonEmpty(Row, "SVDOCCOMM_");
        else if (!nonEmpty(Header, "NAZN_").isEmpty())
            description = nonEmpty(Header, "NAZN_");
        else if (!D.Journal.Text(QStringLiteral("DOCDESCR_")).isEmpty())
            description = D.Journal.Text(QStringLiteral("DOCDESCR_"));
    } else if (kind == QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ")) {
        if (!t.OnlyWithoutRows && !nonEmpty(Row, "DESCR_").isEmpty())
            description = nonEmpty(Row, "DESCR_");
        else if (!D.Journal.Text(QStringLiteral("DOCDESCR_")).isEmpty())
            description = D.Journal.Text(QStringLiteral("DOCDESCR_"));
    } else if (kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") || kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")) {
        const int item = Row ? Row->Id(QStringLiteral("IDNOM_")) : 0;
        if (D.Service && !t.OnlyWithoutRows && item != 0) {
            const QString name = S.NomenclatureDescription(item);
            // A null name leaves the description untouched, without a trailing space.
            if (!name.isNull())
                description = description + QLatin1Char(' ') + name.trimmed();
        }
    }

    // Amounts.
    const TFormulaSources sources = FormulaSources(t.Level);
    const TFormulaTexts texts = PrepareFormulaTexts(sources, t.Algorithm, D.Rate, D.DefaultCurrency);
    double amount = 0, curAmount = 0, quantity = 0;
    // A formula that cannot be evaluated skips the template and adds no shortfall.
    if (!S.Evaluate(texts.Amount, amount) || !S.Evaluate(texts.Currency, curAmount))
        return false;
    // Templates of other levels, such as "2", keep quantity 0.
    if (t.Level == QLatin1String("0") || t.Level == QLatin1String("1")) {
        if (!S.Evaluate(texts.Quantity, quantity))
            return false;
    }
    // Signs are turned before anything is summed, so a reversal reduces entries with the same key.
    if (D.Storno) {
        amount = -amount;
        curAmount = -curAmount;
        quantity = -quantity;
    }
    // Two kinds of run share this code. An afterOnly run takes just the templates marked After,
    // with full amounts. A normal run takes them if allowed, as placeholders: with amount 500,
    // quantity 3 and _ISAFTEREN_ not "1" the amount drops to 0, and the quantity survives when
    // _ISCOLENTR_ is "1".
    if (FAfterOnly && !t.After)
        return false;
    if (!FAfterOnly && t.After) {
        if (!FAllowAfter)
            return false;
        if (S.GeneralOption(QStringLiteral("_ISAFTEREN_")) != QLatin1String("1"))
            amount = curAmount = 0;
        if (S.GeneralOption(QStringLiteral("_ISCOLENTR_")) != QLatin1String("1") && amount == 0 && curAmount == 0)
            quantity = 0;
    }

    // Sides.
    TEntrySideValue debit, credit;
    TEntryShortfall debitEmpty, creditEmpty;
    // The order matters: both sides are resolved, then their financing sources are aligned, and
    // the kinds come last because they depend on the final accounts.
    ResolveEntrySide(t, true, debit, &debitEmpty);
    ResolveEntrySide(t, false, credit, &creditEmpty);
    AlignFinancingSources(t, debit, credit);
    QString kindDebit, kindCredit;
    ResolveEntryAccountingKinds(t, debit, credit, kindDebit, kindCredit);
    const TEntryChartAccount* dt = debit.Account != 0 ? S.Account(debit.Account) : nullptr;
    const TEntryChartAccount* ct = credit.Account != 0 ? S.Account(credit.Account) : nullptr;
    // A kind is kept just on accounts with tax accounting. Left elsewhere, it would split entries,
    // as the kinds are part of the key.
    if (!dt || !dt->TaxAccounting)
        kindDebit.clear();
    if (!ct || !ct->TaxAccounting)
        kindCredit.clear();
    // An entry with an amount that a side taken from the document leaves without its account is
    // not dropped in silence: the build names it and fails.
    if ((debit.Account == 0 || credit.Account == 0) && (amount != 0 || curAmount != 0) &&
        !S.IsOffBalanceEntry(debit.Account, credit.Account)) {
        // If neither empty side has a recorded column, the size stays the same and the plain
        // checks below decide instead, dropping the entry without failing the build.
        const std::size_t before = Shortfalls.size();
        if (debit.Account == 0 && !debitEmpty.Column.isEmpty())
            Shortfalls.push_back(debitEmpty);
        if (credit.Account == 0 && !creditEmpty.Column.isEmpty())
            Shortfalls.push_back(creditEmpty);
        if (Shortfalls.size() != before)
            return false;
    }
    if (debit.Account == 0 && credit.Account == 0)
        return false;
    if ((dt && !dt->Element) || (ct && !ct->Element))
        return false;
    // A single side is acceptable for an off-balance entry alone.
    if ((debit.Account == 0 || credit.Account == 0) && !S.IsOffBalanceEntry(debit.Account, credit.Account))
        return false;
    // With both amounts zero, an entry is still made for its quantity if one of the accounts keeps
    // quantities. Quantity 4 with amount 0 passes on such an account and is dropped on others.
    const bool quantityAccount = amount == 0 && ((dt && dt->Quantity) || (ct && ct->Quantity));
    if (!(amount != 0 || curAmount != 0 || (quantityAccount && quantity != 0)))
        return false;

    // Sector and row links.
    int sector = t.CorrespondentSector && Header ? Header->Id(QStringLiteral("IDCORUA_")) : D.Journal.Id(QStringLiteral("IDUA_"));
    int parentLink = 0, gridLink = 0;
    if (t.Level == QLatin1String("1") && D.HasRows && Row) {
        if (kind == QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА") && Row->Id(QStringLiteral("IDUA_")) != 0)
            sector = Row->Id(QStringLiteral("IDUA_"));
        // A description on the row takes precedence over the one chosen by document kind above.
        if (RowsHave(QStringLiteral("DESCR_")) && !Row->Text(QStringLiteral("DESCR_")).isEmpty())
            description = Row->Text(QStringLiteral("DESCR_"));
        if (RowsHave(QStringLiteral("IDDOCPRNT_")))
            parentLink = Row->Id(QStringLiteral("IDDOCPRNT_"));
        // Rows that lack an IDGRID_ column are linked by their own id.
        if (t.GridLink)
            gridLink = RowsHave(QStringLiteral("IDGRID_")) ? Row->Id(QStringLiteral("IDGRID_")) : Row->Id(QStringLiteral("ID_"));
    }

    // Budget mode: source of finance and КОСГУ.
    QString ifin;
    int kosgu = 0;
    if (S.BudgetMode()) {
        const int aux = S.AuxiliaryAccountId();
        // The debit account gives the source of finance unless it is missing or is the auxiliary
        // account; then the credit is tried under the same terms. The journal's value fills in
        // when neither gives one.
        const TEntryChartAccount* source = nullptr;
        if (debit.Account != 0 && debit.Account != aux)
            source = dt;
        else if (credit.Account != 0 && credit.Account != aux)
            source = ct;
        ifin = source ? source->IFin.trimmed() : QString();
        if (ifin.isEmpty())
            ifin = D.Journal.Text(QStringLiteral("IFIN_"));
        kosgu = EntryKOSGU(t);
    }

    // Sets the columns listed in EntryKeyColumns. What is put in here decides which results merge:
    // different row links, for instance, keep the entries of two rows apart even when their
    // accounts agree.
    TEntryRecord key;
    const TEntryRecord& j = D.Journal;
    key.Set(QStringLiteral("CONNECT_"), cds::Value(j.Id(QStringLiteral("ID_"))));
    key.Set(QStringLiteral("DOCDATE_"), j.Get(QStringLiteral("DOCDATE_")));
    key.Set(QStringLiteral("DOCTIME_"), cds::Value(j.Text(QStringLiteral("DOCTIME_"))));
    key.Set(QStringLiteral("DOCNUM_"), cds::Value(j.Text(QStringLiteral("DOCNUM_"))));
    key.Set(QStringLiteral("IDCODE_"), cds::Value(j.Id(QStringLiteral("IDCODE_"))));
    key.Set(QStringLiteral("IDURL_"), cds::Value(legalEntity));
    key.Set(QStringLiteral("IDUA_"), cds::Value(sector));
    key.Set(QStringLiteral("IDCUR_"), cds::Value(j.Id(QStringLiteral("IDCUR_"))));
    key.Set(QStringLiteral("IDACCOPER_"), cds::Value(j.Id(QStringLiteral("IDACCOPER_"))));
    key.Set(QStringLiteral("IDDOCPRNT_"), cds::Value(parentLink));
    key.Set(QStringLiteral("IDGRID_"), cds::Value(gridLink));
    key.Set(QStringLiteral("IFIN_"), cds::Value(ifin));
    key.Set(QStringLiteral("OSNOVAN_"), cds::Value(QString()));
    key.Set(QStringLiteral("DESCR_"), cds::Value(description));
    // The credit account's value has priority, and the debit's serves when there is no credit
    // account.
    key.Set(QStringLiteral("IDJE_"), cds::Value(ct ? ct->IdJe : (dt ? dt->IdJe : 0)));
    key.Set(QStringLiteral("ISAFTER_"), cds::Value(FlagText(t.After)));
    key.Set(QStringLiteral("DEL_"), cds::Value(QStringLiteral("0")));
    // This "0" is what makes TEntries::PrepareForm show a generated entry read-only in edit mode.
    key.Set(QStringLiteral("ISHAND_"), cds::Value(QStringLiteral("0")));
    key.Set(QStringLiteral("ISPOST_"), cds::Value(QStringLiteral("0")));
    key.Set(QStringLiteral("VIDUCHDT_"), cds::Value(kindDebit));
    key.Set(QStringLiteral("VIDUCHCT_"), cds::Value(kindCredit));
    key.Set(QStringLiteral("IDKOSGU_"), cds::Value(kosgu));
    key.Set(QStringLiteral("IDACCDT_"), cds::Value(debit.Account));
    key.Set(QStringLiteral("IDACCCT_"), cds::Value(credit.Account));
    for (int n = 0; n < 5; ++n) {
        key.Set(QStringLiteral("IDANL%1DT_").arg(n + 1), cds::Value(debit.Analytics[n]));
        key.Set(QStringLiteral("IDANL%1CT_").arg(n + 1), cds::Value(credit.Analytics[n]));
    }
    // FCounter is passed so that the sink can advance it for new entries; numbering thus runs on
    // across the levels of one build.
    return sink.AddEntry(key, description, amount, curAmount, quantity, FCounter, S.Today(), S.TimeText());
}

// Runs the templates in three passes: level "0" for the headers, "1" for the rows, "2" for the
// extra rows. Entries are therefore numbered in that order. False comes from a failed save, a
// shortfall or a standard exception, and portions saved before that are left for the caller to
// roll back.
bool TEntryBuilder::Build(TEntrySink& sink, bool afterOnly, bool allowAfter)
{
    FAfterOnly = afterOnly;
    FAllowAfter = allowAfter;
    FCounter = 0;
    // The counter and the shortfalls are cleared so that a builder can be run again without old
    // results failing the new run.
    Shortfalls.clear();
    try {
        if (D.OperationFound) {
            // Header templates may still refer to row columns; they see the first row and the
            // first extra row.
            const TEntryRecord* firstRow = D.HasRows && !D.Rows.empty() ? &D.Rows.front() : nullptr;
            const TEntryRecord* firstExtra = D.HasExtra && !D.Extra.empty() ? &D.Extra.front() : nullptr;
            for (const TEntryRecord& header : D.Headers) {
                Header = &header;
                Row = firstRow;
                Extra = firstExtra;
                for (const TEntryTemplate& t : Templates) {
                    if (t.Level == QLatin1String("0") && !t.Deleted)
                        MakeEntryFromTemplate(t, sink);
                }
            }
            // The remaining passes work with the first header, whichever one the loop above ended
            // on.
            Header = D.Headers.empty() ? nullptr : &D.Headers.front();
            if (D.HasRows) {
                if (Status)
                    Status(QStringLiteral("[Проводки] Выполнено: 0%"));
                const std::size_t n = D.Rows.size();
                // With this option set, the credit rows of a bank statement make no entries.
                const bool skipCredit = D.Kind == QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА") &&
                                        S.GeneralOption(QStringLiteral("_ISENTINBV_")) == QLatin1String("1");
                for (std::size_t k = 0; k < n; ++k) {
                    // Counts the row about to be worked on: with 4 rows the first shows 25% and
                    // the last 100%.
                    if (Status)
                        Status(QStringLiteral("[Проводки] Выполнено: %1%").arg(int(double(k + 1) / double(n) * 100)));
                    const TEntryRecord& row = D.Rows[k];
                    if (skipCredit && row.Flag(QStringLiteral("ISCREDIT_")))
                        continue;
                    Row = &row;
                    for (const TEntryTemplate& t : Templates) {
                        if (t.Level == QLatin1String("1") && !t.Deleted)
                            MakeEntryFromTemplate(t, sink);
                    }
                    // A portion that cannot be written fails the whole build, so that nothing
                    // is posted with entries missing.
                    if (sink.PendingChanges() > PortionSize && !sink.Save()) {
                        if (Status)
                            Status(QString());
                        return false;
                    }
                }
                if (Status)
                    Status(QString());
            }
            if (D.HasExtra) {
                // Templates of extra rows see the last row of the document, in contrast to the
                // header pass.
                Row = D.HasRows && !D.Rows.empty() ? &D.Rows.back() : nullptr;
                for (const TEntryRecord& extra : D.Extra) {
                    Extra = &extra;
                    for (const TEntryTemplate& t : Templates) {
                        if (t.Level == QLatin1String("2") && !t.Deleted)
                            MakeEntryFromTemplate(t, sink);
                    }
                }
            }
        }
        // Entries left unmade fail the build: posting rolls back what was written.
        if (!Shortfalls.empty())
            return false;
        // Saves the last portion. It runs even when no operation was found, so an empty build
        // succeeds if the sink's save does.
        return sink.Save();
    } catch (const std::exception&) {
        return false;
    }
}
