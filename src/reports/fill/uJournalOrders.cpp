/*
 * Prints a journal order from a result table. It first fits the report template to the chosen
 * columns and correspondents, then walks the sorted rows, printing lines and keeping totals for
 * five nested analytic levels and the whole report, in roubles and in currency. Turnovers are
 * added to all levels at once, so a closing object only has its own level written and cleared.
 * Balances of successive dates cannot be added up, so the date and document modes take them from
 * an object's first and last rows and pass them upwards at closing. By analytics, total rows of
 * the table supply the totals.
 */
#include "reports/fill/uJournalOrders.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uDnFieldReader.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "reports/fill/uCashJournals.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <QHash>

#include <array>
#include <vector>

namespace uJournalOrders {

const QString kZero = QStringLiteral("0");

// One run of the routine: the choice of columns, the correspondents and the totals it keeps.
class TJournalOrder
{
public:
    // Takes references to the book and DataSet3, so both must be known to exist before the object
    // is made. Run() does not clear the totals at its start, so each run needs a new object.
    explicit TJournalOrder(TDNReport& r) : R(r), Book(*r.Book), Set(*r.DataSet3) {}
    void Run();

private:
    TDNReport& R;
    DnF1Book& Book;
    TDnDataSet& Set;
    // The report table's row read by key; the keys read on every row are taken once.
    using TKey = TDnFieldReader::TKey;
    // Built from Set, so it has to stay declared after it, as members are initialised in the order
    // of declaration. It is mutable because the const readers below go through it.
    mutable TDnFieldReader Row{Set};
    QString Detail;
    // At most one of the first three is true. DateModes takes the balances from the first and last
    // rows of an object, AccountModes adds them up row by row, and Analytics relies on the table's
    // total rows.
    bool DateModes = false, AccountModes = false, Analytics = false, InCur = false;
    bool BSaldoD = false, BSaldoC = false, OborotD = false, OborotC = false, ESaldoD = false, ESaldoC = false;
    bool AcOborD = false, AcOborC = false;
    std::vector<std::pair<QString, QString>> Debit, Credit;   // code, column suffix
    // The remembered balances of the date and document modes: rouble and currency, opening debit,
    // opening credit, closing debit, closing credit; and the first-row markers.
    double Remembered[2][4] = {};
    bool FirstRow[2] = {true, true};
    // The running totals, kept here and written into the book's named values just before a total
    // section is output: per amount (its slot), in roubles and in currency, the grand total (level
    // 0) and the five analytic levels.
    QHash<QString, int> Slots;
    // The reverse of Slots: the name of each slot by its number; its size is the next free number.
    QStringList SlotNames;
    std::vector<std::array<double, 6>> Sums[2];   // by slot, the six levels of each together
    // The slots that have a column in this report; only these are cleared when an object ends.
    std::vector<int> ShownSlots;
    int RowCurrency = 0;   // of the row being added: 0 roubles, 1 currency
    // The open object of each level (1-5), as the book's value "ОбъектN" holds it.
    QString Objects[6];

    bool Flag(const char* key) const
    {
        // Only the text "1" switches a choice on; a blank or any other text leaves it off.
        return LedgerText(R.DataSet2->GetFieldValue(QString::fromLatin1(key))) == QStringLiteral("1");
    }
    QString Field(const QString& key) const { return LedgerText(Row.Value(key)); }
    QString Field(TKey key) const { return LedgerText(Row.Value(key)); }
    double Amount(TKey key) const { return Row.Number(key); }
    TKey Key(const QString& key) const { return Row.Key(key); }
    // The amounts shown (name without the I prefix) under their flags.
    QStringList ShownAmounts() const;
    void Heading();
    void ShapeColumns();
    int Slot(const QString& x);
    void AddToTotals(int slot, double amount, bool add);
    // Writes the totals of a level (0: the grand total) and currency into the book's values.
    void WriteTotals(int level, int currency);
    void ResetObjectTotals(int from);
    void CloseObjectBalances(int n);
    void CloseLevels(int from);
    // The balances of a row of the date and document modes; cur: its "_ISCUR_".
    void RememberBalances(const QString& cur);
    // "_BSALDOD_", "_BSALDOC_", "_ESALDOD_", "_ESALDOC_"
    TKey BalanceKeys[4];
    void SetObject(int n, const QString& code);
};

// The result table's field of an amount: "_BSALDOD_" for the fixed amounts, "_D<suffix>" for a
// correspondent's.
QString AmountField(const QString& x)
{
    // The two kinds of field differ in the trailing underscore: DITOG becomes "_DITOG_", while
    // D12, the debit of suffix 12, becomes "_D12".
    static const QStringList fixed = {QStringLiteral("BSALDOD"), QStringLiteral("BSALDOC"), QStringLiteral("DITOG"),
                                      QStringLiteral("CITOG"),   QStringLiteral("ESALDOD"), QStringLiteral("ESALDOC")};
    return QLatin1Char('_') + x + (fixed.contains(x) ? QStringLiteral("_") : QString());
}

// Serves both the output and the registration of the sections, so that the numbered names agree in
// both.
QString Level(const char* prefix, int n)
{
    return QString::fromUtf8(prefix) + QString::number(n);
}

// The order of this list decides the numbers of the slots, not the order of the columns.
// Correspondents appear only when their side is on, which Run() permits only for a list that is
// not empty.
QStringList TJournalOrder::ShownAmounts() const
{
    QStringList names;
    if (BSaldoD)
        names << QStringLiteral("BSALDOD");
    if (BSaldoC)
        names << QStringLiteral("BSALDOC");
    if (OborotD)
        names << QStringLiteral("DITOG");
    if (OborotC)
        names << QStringLiteral("CITOG");
    if (ESaldoD)
        names << QStringLiteral("ESALDOD");
    if (ESaldoC)
        names << QStringLiteral("ESALDOC");
    if (AcOborC)
        for (const auto& c : Credit)
            names << QStringLiteral("C") + c.second;
    if (AcOborD)
        for (const auto& d : Debit)
            names << QStringLiteral("D") + d.second;
    return names;
}

void TJournalOrder::Heading()
{
    // Emptied first, because both are set below only under a condition: an account missing from
    // the chart leaves the title blank.
    Book.SetValue(QStringLiteral("Счет"), cds::Value(QString()));
    Book.SetValue(QStringLiteral("Фильтр"), cds::Value(QString()));
    const int account = R.DataSet2->GetFieldValue(QStringLiteral("_IDACC_")).toInt();
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    if (account != 0 && chart && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(account), true, 0)
        && chart->GetFieldValue(QStringLiteral("_ID_")).toInt() == account) {
        QString code;
        R.AccountCodeText(LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_"))), code);
        Book.SetValue(QStringLiteral("Счет"), cds::Value(QStringLiteral("Журнал-ордер по субсчету № ") + code + QLatin1Char(' ')
                                                         + LedgerText(chart->GetFieldValue(QStringLiteral("_DESCR_")))));
    }
    if (!R.ReportText1.isEmpty())
        Book.SetValue(QStringLiteral("Фильтр"), cds::Value(R.ReportText1));
}

void TJournalOrder::ShapeColumns()
{
    const QString table = QStringLiteral("Таблица"), start = QStringLiteral("Начало");
    // The first cells of a line depend on the detail: &...& prints a value the code has set, <...>
    // a field of the current table row. The document and posting modes fill three cells, the other
    // modes one.
    if (Detail == QStringLiteral("Счет"))
        Book.SetTemplateCellText(1, 1, QStringLiteral("&СчетОтч&"), table, start);
    else if (Detail == QStringLiteral("Юр. лицо"))
        Book.SetTemplateCellText(1, 1, QStringLiteral("<_CODEURL_>"), table, start);
    else if (Analytics)
        Book.SetTemplateCellText(1, 1, QStringLiteral("<_CODEANL_>"), table, start);
    else if (Detail == QStringLiteral("Дата"))
        Book.SetTemplateCellText(1, 1, QStringLiteral("<_DATE_>"), table, start);
    else if (Detail == QStringLiteral("Месяц"))
        Book.SetTemplateCellText(1, 1, QStringLiteral("{<_DATE_>,Дата,мммм} {<_DATE_>,Дата,гггг}"), table, start);
    else if (Detail == QStringLiteral("Документ") || Detail == QStringLiteral("Проводка")) {
        Book.SetTemplateCellText(1, 1, QStringLiteral("<_DOCDATE_>"), table, start);
        Book.SetTemplateCellText(1, 2, QStringLiteral("<_DOCNUM_>"), table, start);
        Book.SetTemplateCellText(1, 3, QStringLiteral("<_DOCTYPE_>"), table, start);
    }
    // The row sections that a column runs through. Deleting, widening and filling have to cover
    // all of them alike, or the columns of headings, lines and totals would no longer line up.
    QStringList rows = {QStringLiteral("Шапка"), table};
    for (int n = 1; n <= 5; ++n)
        rows << Level("ИтогОбъекта", n);
    rows << QStringLiteral("Итог");
    if (InCur) {
        rows << QStringLiteral("ВТаблица") << QStringLiteral("ВИтог");
        for (int n = 1; n <= 5; ++n)
            rows << Level("ВИтогОбъекта", n);
    }
    const struct
    {
        const char* Section;
        bool On;
        const char* Amount;   // empty for a correspondent group
        const std::vector<std::pair<QString, QString>>* List;
        const char* Side;
    } groups[] = {
        {"СальдоКК", ESaldoC, "ESALDOC", nullptr, ""}, {"СальдоДК", ESaldoD, "ESALDOD", nullptr, ""},
        {"КредитИтог", OborotC, "CITOG", nullptr, ""}, {"Кредит", AcOborC, "", &Credit, "C"},
        {"ДебетИтог", OborotD, "DITOG", nullptr, ""},  {"Дебет", AcOborD, "", &Debit, "D"},
        {"СальдоКН", BSaldoC, "BSALDOC", nullptr, ""}, {"СальдоДН", BSaldoD, "BSALDOD", nullptr, ""},
    };
    for (const auto& g : groups) {
        const QString section = QString::fromUtf8(g.Section);
        // A group that is switched off is removed from each of these rows and needs no
        // placeholders or starting values.
        if (!g.On) {
            for (const QString& row : rows)
                Book.DeleteColumnSection(row, section);
            continue;
        }
        // The cells of one amount X in column c of the group.
        auto write = [&](int c, const QString& placeholder, const QString& x) {
            // For the debit of suffix 12, x is "D12": the line reads the field <_D12>, the grand
            // total the value ID12 and level 3 the value I3D12; in currency the totals are IVD12
            // and I3VD12. WriteTotals() builds the same names, so the two have to change together.
            Book.SetTemplateCellText(1, c, placeholder, table, section);
            Book.SetTemplateCellText(1, c, QLatin1Char('&') + QStringLiteral("I") + x + QLatin1Char('&'), QStringLiteral("Итог"), section);
            Book.SetValue(QStringLiteral("I") + x, cds::Value(0.0));
            for (int n = 1; n <= 5; ++n)
                Book.SetTemplateCellText(1, c, QStringLiteral("&I%1%2&").arg(n).arg(x), Level("ИтогОбъекта", n), section);
            if (!InCur)
                return;
            Book.SetTemplateCellText(1, c, placeholder, QStringLiteral("ВТаблица"), section);
            Book.SetTemplateCellText(1, c, QStringLiteral("&IV") + x + QLatin1Char('&'), QStringLiteral("ВИтог"), section);
            Book.SetValue(QStringLiteral("IV") + x, cds::Value(0.0));
            for (int n = 1; n <= 5; ++n)
                Book.SetTemplateCellText(1, c, QStringLiteral("&I%1V%2&").arg(n).arg(x), Level("ВИтогОбъекта", n), section);
        };
        if (!g.List) {
            const QString x = QString::fromLatin1(g.Amount);
            write(1, QStringLiteral("<_") + x + QStringLiteral("_>"), x);
            continue;
        }
        // The list has at least one entry here, because Run() switches off a side without
        // correspondents.
        R.WidenColumnSection(rows, section, int(g.List->size()));
        int j = 0;
        for (const auto& [code, suffix] : *g.List) {
            const int c = j + 1;
            // The text in the first heading row stays in the group's first column and is blanked
            // in the others; the second heading row names the account of each column.
            if (j > 0)
                Book.SetTemplateCellText(1, c, QString(), QStringLiteral("Шапка"), section);
            QString text;
            R.AccountCodeText(code, text);
            Book.SetTemplateCellText(2, c, text, QStringLiteral("Шапка"), section);
            const QString x = QString::fromLatin1(g.Side) + suffix;
            write(c, QStringLiteral("<_") + x + QLatin1Char('>'), x);
            // The link carries the suffix of the column, which ties the cell to its correspondent.
            Book.SetCellLinkValues(1, c, QStringLiteral("IDACCKS_=") + suffix, table, section);
            ++j;
        }
    }
}

// Gives an amount a number on first use and returns the same number afterwards. Both currencies
// grow together, so a slot is valid in either, and its six levels start at 0. Growing may move the
// contents of Sums, so a reference into it must not be kept across a call.
int TJournalOrder::Slot(const QString& x)
{
    const auto it = Slots.constFind(x);
    if (it != Slots.constEnd())
        return *it;
    const int slot = int(SlotNames.size());
    Slots.insert(x, slot);
    SlotNames << x;
    for (auto& currency : Sums)
        currency.push_back({});
    return slot;
}

// Goes over all six levels, the grand total included: a row of 50 raises levels 0 to 5 by 50 each,
// whether or not they are in use. With add false the amount replaces all six instead. RowCurrency
// must already be set for the row.
void TJournalOrder::AddToTotals(int slot, double amount, bool add)
{
    for (double& level : Sums[RowCurrency][size_t(slot)])
        level = add ? level + amount : amount;
}

void TJournalOrder::WriteTotals(int level, int currency)
{
    // Level 0 in roubles gives "I" and level 2 in currency "I2V", so the amount BSALDOD goes to
    // IBSALDOD or I2VBSALDOD.
    const QString prefix = QStringLiteral("I") + (level > 0 ? QString::number(level) : QString())
                           + (currency ? QStringLiteral("V") : QString());
    for (int slot = 0; slot < SlotNames.size(); ++slot)
        Book.SetValue(prefix + SlotNames[slot], cds::Value(Sums[currency][size_t(slot)][size_t(level)]));
}

void TJournalOrder::ResetObjectTotals(int from)
{
    // Called with a level of 1 or more, so the grand total in level 0 runs on. Both currencies are
    // cleared, whichever the current row has.
    for (int n = from; n <= 5; ++n)
        for (int slot : ShownSlots)
            for (auto& currency : Sums)
                currency[size_t(slot)][size_t(n)] = 0;
}

void TJournalOrder::CloseObjectBalances(int n)
{
    // In the same order as Remembered and BalanceKeys, which are read by the same index.
    static const char* const kBalances[] = {"BSALDOD", "BSALDOC", "ESALDOD", "ESALDOC"};
    for (int cur = 0; cur < (InCur ? 2 : 1); ++cur) {
        for (int k = 0; k < 4; ++k) {
            // Slot() may add a balance that has no column and so move the contents of Sums; the
            // reference therefore has to be taken anew for each balance.
            std::array<double, 6>& levels = Sums[cur][size_t(Slot(QString::fromLatin1(kBalances[k])))];
            // Adds the remembered balance to the object's own level and then that level to the one
            // above. Two objects of level 1 that open at 100 and 40 and close at 150 and 60 leave
            // 140 and 210 in the grand total, given that level 1 is cleared between them.
            levels[size_t(n)] += Remembered[cur][k];
            levels[size_t(n - 1)] += levels[size_t(n)];
        }
    }
    // With these at 0 the outer levels closed next add nothing of their own and keep what was
    // passed up to them. The markers make the next row of each currency the first of a new object.
    for (auto& side : Remembered)
        for (double& v : side)
            v = 0;
    FirstRow[0] = FirstRow[1] = true;
}

void TJournalOrder::SetObject(int n, const QString& code)
{
    // The member is what the next row's code is compared with, the book value is what is printed,
    // so they change together.
    Objects[n] = code;
    Book.SetValue(Level("Объект", n), cds::Value(code));
}

void TJournalOrder::CloseLevels(int from)
{
    // Goes from the innermost level outwards, because balances pass from level n to n - 1 and an
    // inner total is printed before the outer one. Levels without an open object are skipped. The
    // sums are not cleared here; Run() does that afterwards with ResetObjectTotals().
    for (int n = 5; n >= from; --n) {
        if (Objects[n].isEmpty())
            continue;
        // Has to precede WriteTotals(), since in these modes the balances reach the sums only at
        // this point.
        if (DateModes)
            CloseObjectBalances(n);
        WriteTotals(n, 0);
        Book.OutputSection(Level("ИтогОбъекта", n));
        if (InCur) {
            WriteTotals(n, 1);
            Book.OutputSection(Level("ВИтогОбъекта", n));
        }
        // Marks the level as closed, so that the same code under a new parent is opened again.
        SetObject(n, QString());
    }
}

void TJournalOrder::RememberBalances(const QString& cur)
{
    if (cur != kZero && cur != QStringLiteral("1"))
        return;
    const int k = cur == kZero ? 0 : 1;
    // Rows that open at 100, 120 and 90 and close at 120, 90 and 130 give the object 100 and 130:
    // the opening balance is kept from the first row, the closing one is overwritten by each.
    // Roubles and currency have separate markers, so each takes its opening balance from its own
    // first row.
    if (FirstRow[k]) {
        Remembered[k][0] = Amount(BalanceKeys[0]);
        Remembered[k][1] = Amount(BalanceKeys[1]);
        FirstRow[k] = false;
    }
    Remembered[k][2] = Amount(BalanceKeys[2]);
    Remembered[k][3] = Amount(BalanceKeys[3]);
}

void TJournalOrder::Run()
{
    // The detail is compared as text; one that matches none of the names sets no mode and falls
    // through to the order by account.
    Detail = LedgerText(R.DataSet2->GetFieldValue(QStringLiteral("_DETAIL_")));
    Analytics = Detail == QStringLiteral("Аналитика");
    DateModes = Detail == QStringLiteral("Дата") || Detail == QStringLiteral("Месяц") || Detail == QStringLiteral("Документ")
                || Detail == QStringLiteral("Проводка");
    AccountModes = Detail == QStringLiteral("Счет") || Detail == QStringLiteral("Юр. лицо");
    InCur = Flag("_INCUR_");
    BSaldoD = Flag("_ISBSALDOD_");
    BSaldoC = Flag("_ISBSALDOC_");
    OborotD = Flag("_ISOBOROTD_");
    OborotC = Flag("_ISOBOROTC_");
    ESaldoD = Flag("_ISESALDOD_");
    ESaldoC = Flag("_ISESALDOC_");
    if (R.ReportList1)
        Debit = CorrespondentLines(*R.ReportList1);
    if (R.ReportList2)
        Credit = CorrespondentLines(*R.ReportList2);
    // A side without correspondents is off even when its flag is set, as there would be no column
    // to fill for it.
    AcOborD = Flag("_ISACOBORD_") && !Debit.empty();
    AcOborC = Flag("_ISACOBORC_") && !Credit.empty();
    Heading();
    // The template is shaped before the first section is output, so that all lines and totals come
    // from the same set of columns.
    ShapeColumns();
    for (const QString& x : ShownAmounts())
        ShownSlots.push_back(Slot(x));
    // the slots and result-table fields of the amounts a row adds
    const auto slotsOf = [this](const char* side, const std::vector<std::pair<QString, QString>>& list) {
        std::vector<std::pair<int, TKey>> taken;
        for (const auto& entry : list)
            taken.push_back({Slot(QString::fromLatin1(side) + entry.second), Key(QStringLiteral("_") + QString::fromLatin1(side) + entry.second)});
        return taken;
    };
    // Prepared for both sides whether shown or not; the row loop tests AcOborD and AcOborC before
    // it uses them.
    const std::vector<std::pair<int, TKey>> debitSlots = slotsOf("D", Debit), creditSlots = slotsOf("C", Credit);
    // the fields of the shown amounts, which the table's total row decides
    std::vector<std::pair<int, TKey>> shownFields;
    for (int slot : ShownSlots)
        shownFields.push_back({slot, Key(AmountField(SlotNames[slot]))});
    // the balances the account modes add up
    std::vector<std::pair<int, TKey>> accountBalances;
    for (const auto& [on, x] : {std::pair<bool, const char*>{BSaldoD, "BSALDOD"}, {BSaldoC, "BSALDOC"}, {ESaldoD, "ESALDOD"},
                                {ESaldoC, "ESALDOC"}})
        if (on)
            accountBalances.push_back({Slot(QString::fromLatin1(x)), Key(QStringLiteral("_%1_").arg(QString::fromLatin1(x)))});
    // The -1 of a total that is not shown does not reach an index, because the row loop adds under
    // the same flags.
    const int debitTotal = OborotD ? Slot(QStringLiteral("DITOG")) : -1, creditTotal = OborotC ? Slot(QStringLiteral("CITOG")) : -1;
    const TKey debitTotalKey = Key(QStringLiteral("_DITOG_")), creditTotalKey = Key(QStringLiteral("_CITOG_"));
    const TKey curKey = Key(QStringLiteral("_ISCUR_")), noSumKey = Key(QStringLiteral("_ISNOSUM_")), totalKey = Key(QStringLiteral("_ISITOG_"));
    const TKey accountKey = Key(QStringLiteral("_CODEACC_"));
    const char* const balances[] = {"_BSALDOD_", "_BSALDOC_", "_ESALDOD_", "_ESALDOC_"};
    for (int k = 0; k < 4; ++k)
        BalanceKeys[k] = Key(QString::fromLatin1(balances[k]));
    Book.MainDataSet = &Set;
    for (int n = 1; n <= 5; ++n)
        SetObject(n, QString());
    Book.OutputSection(QStringLiteral("Заголовок"));
    Book.OutputSection(QStringLiteral("Шапка"));
    // Only the very first name of an order is written with its leading underscore, so these names
    // carry none and the orders below put it in front.
    const QString levels = QStringLiteral("CODEANL1_;CODEANL2_;CODEANL3_;CODEANL4_;CODEANL5_;");
    QString order;
    // The analytic codes come before the detail so that the rows of an object stand together,
    // which the closing of levels relies on. ISCUR_ comes last, so a currency row follows the
    // rouble row of the same line. By analytics the total flag leads and keeps total rows apart
    // from the lines.
    if (Detail == QStringLiteral("Юр. лицо"))
        order = QLatin1Char('_') + levels + QStringLiteral("IDURL_;ISCUR_");
    else if (Analytics)
        order = QStringLiteral("_ISITOG_;") + levels + QStringLiteral("CODEANL_;ISCUR_");
    else if (Detail == QStringLiteral("Дата") || Detail == QStringLiteral("Месяц"))
        order = QLatin1Char('_') + levels + QStringLiteral("DATE_;ISCUR_");
    else if (Detail == QStringLiteral("Документ"))
        order = QLatin1Char('_') + levels + QStringLiteral("DOCDATE_;IDDOC_;ISCUR_");
    else if (Detail == QStringLiteral("Проводка"))
        order = QLatin1Char('_') + levels + QStringLiteral("DOCDATE_;IDDOC_;NPP_;ISCUR_");
    else
        order = QLatin1Char('_') + levels + QStringLiteral("IDACC_;ISCUR_");
    Set.First();
    Set.SetIndexFields(order);
    R.ProgressCount = 0;
    R.ProgressTotal = Set.RecordCount();
    // By analytics a total row of the table sets the totals of its currency: the amounts of the
    // rows before the last such row are replaced by it and need not be added up. Rows are counted
    // from 1; up to the last total row of roubles and of currency.
    size_t replaced[2] = {0, 0};
    // A 0 left here means that the currency has no total row; positions start at 1, so all its
    // rows are then added.
    if (Analytics) {
        size_t position = 0;
        const QString one = QStringLiteral("1");
        Set.First();
        while (Set.Fetch()) {
            ++position;
            if (!Row.TextIs(totalKey, kZero))
                replaced[Row.TextIs(curKey, one) ? 1 : 0] = position;
        }
    }
    // Counts again from the start in the same order as the first walk, which is what makes the
    // positions comparable.
    size_t position = 0;
    Set.First();
    TKey levelKeys[6];
    for (int l = 1; l <= 5; ++l)
        levelKeys[l] = Key(QStringLiteral("_CODEANL%1_").arg(l));
    const bool accountRows = Detail == QStringLiteral("Счет");
    while (NextLedgerRowOf(R, Set)) {
        ++position;
        // Set before the line is output, because in this mode the first cell prints this value and
        // not a field of the table.
        if (accountRows)
            R.SetCellText(QStringLiteral("СчетОтч"), Field(accountKey), false);
        if (!Analytics)
            for (int l = 1; l <= 5; ++l) {
                const QString code = Field(levelKeys[l]);
                if (code == Objects[l])
                    continue;
                // Closing level l also empties the deeper codes, so the next passes of the loop
                // open those levels anew even if their codes are unchanged. Totals are written
                // first and cleared afterwards, or they would print as 0. All this happens before
                // the row's own amounts are added, so that they fall to the new object.
                if (!Objects[l].isEmpty()) {
                    CloseLevels(l);
                    ResetObjectTotals(l);
                }
                SetObject(l, code);
                Book.OutputSection(Level("Объект", l));
            }
        // A row with any other flag may still be printed but is left out of the sums; the balances
        // remembered below do not depend on it.
        const bool sums = Field(noSumKey) == kZero;
        const QString cur = Field(curKey);
        // Set before the row's first AddToTotals(), which picks the currency by it.
        RowCurrency = cur == QStringLiteral("1") ? 1 : 0;
        // Balances of different accounts or legal entities can be added together, unlike those of
        // successive dates.
        if (AccountModes && sums)
            for (const auto& [slot, field] : accountBalances)
                AddToTotals(slot, Amount(field), true);
        if (DateModes)
            RememberBalances(cur);
        const bool total = Analytics && Field(totalKey) != kZero;
        if (total) {
            // The table's total row decides the totals.
            for (const auto& [slot, field] : shownFields)
                AddToTotals(slot, Amount(field), false);
            // The total row is not printed as a line; its amounts come out with the grand total.
            continue;
        }
        // With the last rouble total at row 9 and the last currency total at row 10, rouble lines
        // count only after row 9 and currency lines only after row 10, so nothing is added that a
        // total row is going to replace.
        if (sums && position >= replaced[RowCurrency]) {
            if (OborotD)
                AddToTotals(debitTotal, Amount(debitTotalKey), true);
            if (OborotC)
                AddToTotals(creditTotal, Amount(creditTotalKey), true);
            if (AcOborD)
                for (const auto& [slot, field] : debitSlots)
                    AddToTotals(slot, Amount(field), true);
            if (AcOborC)
                for (const auto& [slot, field] : creditSlots)
                    AddToTotals(slot, Amount(field), true);
        }
        if (cur == kZero)
            Book.OutputSection(QStringLiteral("Таблица"));
        else if (cur == QStringLiteral("1"))
            Book.OutputSection(QStringLiteral("ВТаблица"));
    }
    // A broken walk prints no totals, as they would cover only part of the rows.
    if (R.Broken)
        return;
    if (!Analytics) {
        // Read before CloseLevels(), which empties the codes. Without groups no level gets closed,
        // and the remembered balances would not reach the grand total; closing level 1 by hand
        // passes them through to level 0.
        const bool noGroup = Objects[1].isEmpty();
        CloseLevels(1);
        if (DateModes && noGroup)
            CloseObjectBalances(1);
    }
    // The grand total is complete only now, after the last objects have passed their balances up.
    WriteTotals(0, 0);
    Book.OutputSection(QStringLiteral("Итог"));
    if (InCur) {
        WriteTotals(0, 1);
        Book.OutputSection(QStringLiteral("ВИтог"));
    }
    Book.OutputSection(QStringLiteral("Подвал"));
}

}  // namespace uJournalOrders

// DataSet2 supplies the choices and DataSet3 the rows; without either of them, or without a book,
// nothing is output.
void FillJournalOrder(TDNReport& r)
{
    if (!r.Book || !r.DataSet3 || !r.DataSet2)
        return;
    uJournalOrders::TJournalOrder(r).Run();
}

// One routine serves four report keys, and the detail among the parameters, not the key, decides
// how the journal is laid out. The list mixes row sections with the column sections that
// ShapeColumns() deletes or widens.
void RegisterJournalOrders()
{
    QStringList sections = {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("ВТаблица"),
                            QStringLiteral("Итог"), QStringLiteral("ВИтог"), QStringLiteral("Подвал"), QStringLiteral("Начало"),
                            QStringLiteral("СальдоДН"), QStringLiteral("СальдоКН"), QStringLiteral("Дебет"), QStringLiteral("ДебетИтог"),
                            QStringLiteral("Кредит"), QStringLiteral("КредитИтог"), QStringLiteral("СальдоДК"), QStringLiteral("СальдоКК")};
    for (int n = 1; n <= 5; ++n)
        sections << uJournalOrders::Level("Объект", n) << uJournalOrders::Level("ИтогОбъекта", n)
                 << uJournalOrders::Level("ВИтогОбъекта", n);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillJournalOrder"), FillJournalOrder, sections);
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_СЧЕТУ"), QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДАТЕ"),
                                    QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДОКУМЕНТУ"), QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_АНАЛИТИКЕ")},
                                   {QStringLiteral("Период"), QStringLiteral("Источник"), QStringLiteral("Фильтр"), QStringLiteral("Счет"),
                                    QStringLiteral("Объект1"), QStringLiteral("Объект2"), QStringLiteral("Объект3"),
                                    QStringLiteral("Объект4"), QStringLiteral("Объект5"), QStringLiteral("Исполнитель"),
                                    QStringLiteral("ИсполнительДолжность")});
}
