/*
 * Fills three printouts into a report book: an estimate, a statement of debts and a draft of
 * limits. Each public routine reads the report's settings from DataSet2 and walks MainDataSet with
 * StartLedgerWalk and NextLedgerRow; the estimate and the debts first choose a layout by
 * ImportedReportKind. Values are put into the book before the section that shows them is output,
 * and per-item columns are made in the template before any heading. Amounts whose column depends
 * on the data are written afterwards into the row at CurrentRow. A break is seen in Broken and
 * leaves out the closing sections.
 */
#include "reports/fill/uImportedReports.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uTextUtils.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <array>
#include <numeric>

namespace uImportedReports {

double ImportedAmount(TDnDataSet& set, const QString& key)
{
    return set.GetFieldValue(key).toDouble();
}

int ImportedNumber(TDnDataSet& set, const char* key)
{
    // The value goes through its text, so an empty field or one that is not a whole number counts
    // as 0.
    return LedgerText(set.GetFieldValue(QString::fromLatin1(key))).toInt();
}

void PutImported(DnF1Book& book, const char* name, const cds::Value& value, const QString& mode = QString())
{
    // Without a mode the value replaces the one held; with "+" it is added to it.
    book.SetValue(QString::fromUtf8(name), value, mode);
}

void OutputImported(DnF1Book& book, const QString& section, bool bold = false)
{
    book.OutputSection(section, bold, false);
}

// The code and print name of a counterparty; false when it is not in the book.
bool FindImportedInstitution(int id, QString& code, QString& printName, QString& name)
{
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), -1);
    // A directory that is not ready or cannot be opened gives the same false as an unknown id. The
    // three output strings are assigned only after a record is found, so on false they keep what
    // the caller passed.
    if (!set.IsReady)
        return false;
    set.AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
    if (!set.Open() || set.RecordCount() == 0)
        return false;
    set.First();
    code = LedgerText(set.GetFieldValue(QStringLiteral("_CODE_")));
    printName = LedgerText(set.GetFieldValue(QStringLiteral("_DESCRPRNT_")));
    name = LedgerText(set.GetFieldValue(QStringLiteral("_DESCR_")));
    return true;
}

// ---- the estimate ----

struct TEstimateSums
{
    // A pair of running sums for one block of the estimate. Show replaces the two values in the
    // book and does not reset the sums; callers do that by assigning an empty struct.
    double Budget = 0, Extra = 0;
    void Add(TDnDataSet& set)
    {
        Budget += ImportedAmount(set, QStringLiteral("_SUMBT_"));
        Extra += ImportedAmount(set, QStringLiteral("_SUMVB_"));
    }
    void Show(DnF1Book& book) const
    {
        PutImported(book, "ИтогБТ", cds::Value(Budget));
        PutImported(book, "ИтогВБ", cds::Value(Extra));
    }
};

// Walks the rows of one part of the estimate; each calls visit. False after a break.
bool WalkEstimatePart(TDNReport& r, int part, const std::function<void()>& visit)
{
    // Each part goes through the whole data set again and picks its rows by type, so the parts
    // come out in the order of the calls, whatever the order of the records.
    StartLedgerWalk(r, QString());
    while (NextLedgerRow(r))
        if (ImportedNumber(*r.MainDataSet, "_TYPE_") == part)
            visit();
    return !r.Broken;
}

void FillEstimateByInstitution(TDNReport& r, DnF1Book& book)
{
    TDnDataSet& set = *r.MainDataSet;
    OutputImported(book, QStringLiteral("Заголовок_1"));
    OutputImported(book, QStringLiteral("Шапка_расходы"));
    // Rows of one institution have to stand together, since a change of id closes the group. The
    // heading is output before the walk and so still shows the caption set by
    // FillImportedEstimate.
    StartLedgerWalk(r, QStringLiteral("_CODEKAG_;IDKAG_;CODEFKR_;CODEKCSR_;CODEKVR_;CODEEKR_;CODEDEKR_"));
    // Returns whether a caption was set. An unknown institution gets «Не определено» if
    // missingTitled is true; otherwise the old value stays and the result is false.
    const auto caption = [&book](int id, bool missingTitled) {
        QString code, printName, name;
        if (FindImportedInstitution(id, code, printName, name))
            PutImported(book, "ПодвУч", cds::Value(code + u' ' + printName));
        else if (missingTitled)
            PutImported(book, "ПодвУч", cds::Value(QStringLiteral("Не определено")));
        else
            return false;
        return true;
    };
    TEstimateSums institution, grand;
    bool first = true;
    int current = 0;
    while (NextLedgerRow(r)) {
        const int id = ImportedNumber(set, "_IDKAG_");
        if (first) {
            first = false;
            current = id;
            // The first group gets its heading only if its institution is found. Later groups get
            // one in either case.
            if (caption(id, false))
                OutputImported(book, QStringLiteral("Группа_6"));
        } else if (id != current) {
            // The old group is closed before the new caption is set. With rows of 100 and 50 for
            // one institution and 30 for the next, «Итог_6» shows 150, then 30, and «Итог_3» shows
            // 180.
            institution.Show(book);
            OutputImported(book, QStringLiteral("Итог_6"));
            grand.Budget += institution.Budget;
            grand.Extra += institution.Extra;
            caption(id, true);
            OutputImported(book, QStringLiteral("Группа_6"));
            institution = {};
            current = id;
        }
        institution.Add(set);
        OutputImported(book, QStringLiteral("Таблица_6"));
    }
    if (r.Broken)
        return;
    // The last group has no following row to close it, so it is closed here. Without rows both
    // totals are output as zero.
    institution.Show(book);
    OutputImported(book, QStringLiteral("Итог_6"));
    grand.Budget += institution.Budget;
    grand.Extra += institution.Extra;
    grand.Show(book);
    OutputImported(book, QStringLiteral("Итог_3"));
}

void FillEstimateAnalysis(TDNReport& r, DnF1Book& book)
{
    TDnDataSet& set = *r.MainDataSet;
    OutputImported(book, QStringLiteral("Заголовок"));
    OutputImported(book, QStringLiteral("Шапка"));
    StartLedgerWalk(r, QStringLiteral("_CODEFKR_;CODEKCSR_;CODEKVR_;CODEEKR_"));
    static const std::array<std::pair<const char*, const char*>, 12> totals = {{
        {"ИтогУБН", "_SUMUBN_"},     {"ИтогЛБО", "_SUMLBO_"},      {"ИтогКР", "_SUMKR_"},        {"ИтогФР", "_SUMBT_"},
        {"НачИтогДЗ", "_SUMBDZ_"},   {"НачИтогДЗП", "_SUMBDZP_"}, {"НачИтогКЗ", "_SUMBKZ_"},   {"НачИтогКЗП", "_SUMBKZP_"},
        {"КонИтогДЗ", "_SUMEDZ_"},   {"КонИтогДЗП", "_SUMEDZP_"}, {"КонИтогКЗ", "_SUMEKZ_"},   {"КонИтогКЗП", "_SUMEKZP_"},
    }};
    // The walk adds to these values, so they are zeroed first; a total left from before would
    // otherwise be carried on.
    for (const auto& [name, column] : totals)
        PutImported(book, name, cds::Value(0.0));
    while (NextLedgerRow(r)) {
        for (const auto& [name, column] : totals)
            PutImported(book, name, cds::Value(ImportedAmount(set, QString::fromLatin1(column))), QStringLiteral("+"));
        OutputImported(book, QStringLiteral("Таблица"));
    }
    if (!r.Broken)
        OutputImported(book, QStringLiteral("Итог"));
}

// Outputs the parts of the estimate one after another, a walk for each; false after a break. Kind
// 2 has two parts more than the other kinds: part 1 before the main block and part 3 after it.
bool FillEstimateParts(TDNReport& r, DnF1Book& book, int kind)
{
    TDnDataSet& set = *r.MainDataSet;
    OutputImported(book, QStringLiteral("Заголовок_") + QString::number(kind));
    OutputImported(book, QStringLiteral("Шапка_расходы"));
    TEstimateSums sums;
    if (kind == 2) {
        OutputImported(book, QStringLiteral("Шапка_1"));
        if (!WalkEstimatePart(r, 1, [&] {
                // In part 1 group 9 marks the detail rows, which are summed; the other groups are
                // headings.
                if (ImportedNumber(set, "_GROUP_") != 9) {
                    OutputImported(book, QStringLiteral("Группа_1"));
                } else {
                    sums.Add(set);
                    OutputImported(book, QStringLiteral("Таблица_1"));
                }
            }))
            return false;
        sums.Show(book);
        OutputImported(book, QStringLiteral("Итог_1"));
        OutputImported(book, QStringLiteral("Шапка_2"));
    }
    // Part 1 has its own total. Its sums are dropped here so that «Итог_2» and «Итог_3» count from
    // part 2 on.
    sums = {};
    if (!WalkEstimatePart(r, 2, [&] {
            // In part 2 the groups 2 and 3 are heading rows and stay out of the sums.
            const int group = ImportedNumber(set, "_GROUP_");
            if (group == 2) {
                OutputImported(book, QStringLiteral("Группа_2"));
            } else if (group == 3) {
                OutputImported(book, QStringLiteral("Подгруппа_2"));
            } else {
                sums.Add(set);
                OutputImported(book, QStringLiteral("Таблица_2"));
            }
        }))
        return false;
    sums.Show(book);
    OutputImported(book, QStringLiteral("Итог_2"));
    // the first row of each of the remaining parts, when the part has one
    const auto firstOfPart = [&](int part, const QString& section, bool add) {
        bool done = false;
        const bool whole = WalkEstimatePart(r, part, [&] {
            // The visitor cannot stop the walk, so the later rows of the part are passed over
            // until its end.
            if (done)
                return;
            done = true;
            if (add)
                sums.Add(set);
            OutputImported(book, section);
        });
        return whole;
    };
    if (kind == 2) {
        OutputImported(book, QStringLiteral("Шапка_3"));
        if (!firstOfPart(3, QStringLiteral("Таблица_3"), true))
            return false;
    }
    // The sums still hold part 2. With 500 there and a part 3 row of 40, kind 2 shows 540 in
    // «Итог_3»; the other kinds show 500 again.
    sums.Show(book);
    OutputImported(book, QStringLiteral("Итог_3"));
    OutputImported(book, QStringLiteral("Шапка_доходы"));
    // The income rows are output without being added to the sums. After a break in part 4 part 5
    // is not walked.
    return firstOfPart(4, QStringLiteral("Таблица_4"), false) && firstOfPart(5, QStringLiteral("Таблица_5"), false);
}

// ---- the debts ----

// The names of the handed-over institutions, ordered by name; each line "<id>=<name>".
QStringList SortedInstitutions(const QStringList& handedOver)
{
    QStringList list = handedOver;
    // Positions are sorted rather than the lines, as CompareByValue takes two positions in the
    // list. The stable sort keeps lines with equal names in the order handed over.
    std::vector<int> order(size_t(list.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&list](int a, int b) { return CompareByValue(list, a, b) < 0; });
    QStringList sorted;
    for (int i : order)
        sorted << list.at(i);
    return sorted;
}

void FillDebtsByInstitution(TDNReport& r, DnF1Book& book)
{
    TDnDataSet& set = *r.MainDataSet;
    const QStringList institutions = SortedInstitutions(r.ExtraNumberList);
    const int n = int(institutions.size());
    QStringList ids;
    for (const QString& line : institutions)
        ids << line.section(u'=', 0, 0).trimmed();
    // The institution columns are made in the template before the heading is output. Their order
    // is that of institutions and ids, and the column numbers below are counted from it.
    CopyColumnSectionPerItem(book, QStringLiteral("СводПодвУч"),
                             {QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Группа")}, n,
                             [&](int i) { PutImported(book, "ПодвУч", cds::Value(institutions.at(i).section(u'=', 1))); });
    StartLedgerWalk(r, QStringLiteral("_CODEEKR_;CODEDEKR_;TYPE_;DESCR_;CODEKAG_"));
    OutputImported(book, QStringLiteral("Заголовок"));
    OutputImported(book, QStringLiteral("Шапка"));
    r.ProgressCount = 0;
    const auto lineSection = [&set] {
        return ImportedNumber(set, "_TYPE_") != 0 ? QStringLiteral("Группа") : QStringLiteral("Таблица");
    };
    // a negative amount goes into the debit column of its pair, any other into the credit column
    const auto write = [&book](int pair, double value) {
        // Pair 0 has columns 3 and 4, pair 1 has 5 and 6. An amount of -250 for the second
        // institution goes with its sign into column 5. Pair n, after the last institution, takes
        // the line's total: with three institutions columns 9 and 10.
        EnterAmount(book, book.CurrentRow, value >= 0 ? 2 * pair + 4 : 2 * pair + 3, value);
    };
    QString lineKey;
    bool first = true;
    double lineTotal = 0;
    while (NextLedgerRow(r)) {
        const QString key = LedgerText(set.GetFieldValue(QStringLiteral("_CODEEKR_")))
                            + LedgerText(set.GetFieldValue(QStringLiteral("_CODEDEKR_")))
                            + LedgerText(set.GetFieldValue(QStringLiteral("_DESCR_")));
        if (first || key != lineKey) {
            // The total belongs to the line at CurrentRow, so it has to be written before the next
            // section moves that row on.
            if (!first)
                write(n, lineTotal);
            first = false;
            lineTotal = 0;
            lineKey = key;
            OutputImported(book, lineSection());
        }
        // The id is compared as text, so the handed-over list has to give it as a plain number. An
        // amount of an institution outside the list is not shown and not in the line's total,
        // though its line has been output.
        const int at = int(ids.indexOf(QString::number(ImportedNumber(set, "_IDKAG_"))));
        if (at < 0)
            continue;
        const double amount = ImportedAmount(set, QStringLiteral("_SUMITOG_"));
        write(at, amount);
        lineTotal += amount;
    }
    // The last line has no following key to trigger its total.
    if (!first && !r.Broken)
        write(n, lineTotal);
}

// The opening and closing balance of a row on one side of the debts; false when the row is left out.
struct TDebtLine
{
    // Presented and Paid are filled in by the caller; DebtLineOnSide sets the balances and may
    // change the other two. A debit balance is held as a negative number.
    double Opening = 0, Presented = 0, Paid = 0, Closing = 0;
};

bool DebtLineOnSide(int side, double j, double s, TDebtLine& l)
{
    // Rounding to hundredths keeps the residue of floating-point sums from deciding the
    // comparisons with zero.
    const auto R = [](double x) { return RoundByFactor(100, x); };
    double& N = l.Opening;
    double& P = l.Presented;
    double& O = l.Paid;
    double& K = l.Closing;
    if (j == 0 && s == 0) {
        // Without opening amounts the year's movement chooses the side: 100 presented and 130 paid
        // close at -30, a debit row. A row that closes at zero is on neither side.
        N = 0;
        K = R(P - O);
        return side == 0 ? K < 0 : K > 0;
    }
    // A row with an opening amount on both sides is shown in both tables.
    if (j != 0 && s != 0) {
        K = R(s - j + P - O);
        if (side == 0) {
            N = -j;
            if (K > 0) {
                P = 0;
                O = j;
                K = 0;
            } else {
                O -= s;
            }
        } else {
            N = s;
            if (K >= 0) {
                P -= s;
            } else {
                P = s;
                O = 0;
                K = 0;
            }
        }
        return true;
    }
    if (j != 0) {   // s = 0: a debit only
        if (side != 0)
            return false;
        // A row with a debit alone stays on the debit side whatever the sign of its closing
        // balance. An opening debit of 200, with 50 presented and 20 paid, gives -200 + 50 - 20 =
        // -170.
        N = -j;
        K = R(N + P - O);
        return true;
    }
    if (side != 1)   // j = 0, s != 0: a credit only
        return false;
    // The mirror case with a positive opening: 200, with 50 presented and 20 paid, closes at 230.
    N = s;
    K = R(N + P - O);
    return true;
}

// Outputs one complete table, heading to footer, for side 0 (debit) or 1 (credit). False after a
// break, which keeps FillImportedDebts from starting the second table.
bool FillDebtSide(TDNReport& r, DnF1Book& book, int side)
{
    TDnDataSet& set = *r.MainDataSet;
    r.ProgressCount = 0;
    r.ProgressCaption = side == 0 ? QStringLiteral("Дебет") : QStringLiteral("Кредит");
    StartLedgerWalk(r, QStringLiteral("_CODEEKR_;CODEDEKR_;TYPE_;DESCR_"));
    SetSubordinateCaption(r, true);
    OutputImported(book, QStringLiteral("Заголовок_") + QString::number(side));
    OutputImported(book, QStringLiteral("Шапка"));
    TDebtLine total;
    const auto show = [&book](const TDebtLine& l, const QString& months) {
        PutImported(book, "Начало", cds::Value(l.Opening));
        PutImported(book, "Оплачено", cds::Value(l.Paid));
        PutImported(book, "Предъявлено", cds::Value(l.Presented));
        PutImported(book, "Конец", cds::Value(l.Closing));
        PutImported(book, "Месяц", cds::Value(months));
    };
    while (NextLedgerRow(r)) {
        TDebtLine line;
        QStringList months;
        for (int m = 1; m <= 12; ++m) {
            const double presented = ImportedAmount(set, QStringLiteral("_SUMP%1_").arg(m));
            const double paid = ImportedAmount(set, QStringLiteral("_SUMO%1_").arg(m));
            line.Presented += presented;
            line.Paid += paid;
            // The debit table lists the months with presented amounts, the credit table those with
            // payments; amounts in January and April give «1,4».
            if ((side == 0 ? presented : paid) != 0)
                months << QString::number(m);
        }
        if (!DebtLineOnSide(side, ImportedAmount(set, QStringLiteral("_SUMJAN1_")), ImportedAmount(set, QStringLiteral("_SUMJANPST_")), line))
            continue;
        // The totals take the line as DebtLineOnSide left it, so they agree with the figures
        // printed, and rows left out do not count.
        total.Opening += line.Opening;
        total.Paid += line.Paid;
        total.Presented += line.Presented;
        total.Closing += line.Closing;
        show(line, months.join(u','));
        OutputImported(book, QStringLiteral("Таблица"));
    }
    if (r.Broken)
        return false;
    show(total, QString());
    OutputImported(book, QStringLiteral("Итого"));
    OutputImported(book, QStringLiteral("Подвал"));
    return true;
}

void FillDebtsByKind(TDNReport& r, DnF1Book& book, int kind)
{
    TDnDataSet& set = *r.MainDataSet;
    const QString k = QString::number(kind);
    // The tail columns belong to kind 1. For the other kinds they are removed from the template
    // before any section is output.
    if (kind != 1)
        book.DeleteColumnSection(QString(), QStringLiteral("ЗадолженностьХвост"));
    StartLedgerWalk(r, QStringLiteral("_CODEEKR_;CODEDEKR_;TYPE_;DESCR_"));
    SetSubordinateCaption(r, true);
    PutImported(book, "Год", cds::Value(ImportedReportYear(r)));
    OutputImported(book, QStringLiteral("Заголовок_") + k);
    OutputImported(book, QStringLiteral("Шапка_") + k);
    if (kind == 1) {
        while (NextLedgerRow(r))
            OutputImported(book, ImportedNumber(set, "_TYPE_") != 0 ? QStringLiteral("Группа_1") : QStringLiteral("Таблица_1"));
    } else {
        double groupDebit = 0, groupCredit = 0, debit = 0, credit = 0;
        bool any = false;
        while (NextLedgerRow(r)) {
            any = true;
            const int type = ImportedNumber(set, "_TYPE_");
            if (type == 0) {
                OutputImported(book, QStringLiteral("Таблица_2"));
                // The row's balance: 100 + 50 - 30 + 20 - 10 - 5 = 125 goes to the credit sums. A
                // negative balance is added with its sign to the debit sums, and zero counts as
                // credit.
                const double b = ImportedAmount(set, QStringLiteral("_SUMJANPST_")) + ImportedAmount(set, QStringLiteral("_SUMJANDEC_"))
                                 - ImportedAmount(set, QStringLiteral("_SUMJAN1_")) + ImportedAmount(set, QStringLiteral("_SUMP1_"))
                                 - ImportedAmount(set, QStringLiteral("_SUMO1_")) - ImportedAmount(set, QStringLiteral("_SUMSPIS_"));
                (b >= 0 ? groupCredit : groupDebit) += b;
                (b >= 0 ? credit : debit) += b;
            } else if (type != 3) {
                // A group row closes the details before it: it shows what was gathered since the
                // last group row and starts the group sums again. The overall sums run on. Rows of
                // type 3 output nothing.
                PutImported(book, "СуммаДебет", cds::Value(groupDebit));
                PutImported(book, "СуммаКредит", cds::Value(groupCredit));
                groupDebit = groupCredit = 0;
                OutputImported(book, QStringLiteral("Группа_2"));
            }
        }
        if (r.Broken)
            return;
        // An empty data set gets no overall total, just the heading and the footer.
        if (any) {
            PutImported(book, "СуммаДебет", cds::Value(debit));
            PutImported(book, "СуммаКредит", cds::Value(credit));
            OutputImported(book, QStringLiteral("Группа_3"));
        }
    }
    if (!r.Broken)
        OutputImported(book, QStringLiteral("Подвал_") + k);
}

// Column of the first correction; correction i has column kFirstCorrection + i.
constexpr int kFirstCorrection = 22;
// Column of the year's value the corrections start from.
constexpr int kYearColumn = 20;

}  // namespace uImportedReports

using namespace uImportedReports;

void SetSubordinateCaption(TDNReport& r, bool withName)
{
    if (!r.Book)
        return;
    // Without DataSet2 the id is 0. If no institution is found the caption is set to an empty
    // text, which also removes one left from before.
    const int id = r.DataSet2 ? LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_IDKAG_"))).toInt() : 0;
    QString code, printName, name;
    QString caption;
    if (FindImportedInstitution(id, code, printName, name))
        caption = QStringLiteral("Подведомственное учреждение: ") + (printName.isEmpty() && withName ? name : printName);
    PutImported(*r.Book, "ПодвУч", cds::Value(caption));
}

void CopyColumnSectionPerItem(DnF1Book& book, const QString& columnSection, const QStringList& rowSections, int count,
                              const std::function<void(int)>& setValues)
{
    // Going from the last item to the first leaves item 0 leftmost, and callers compute columns on
    // that basis. The values are set before each insertion so that the copy can take them up.
    for (int i = count - 1; i >= 0; --i) {
        setValues(i);
        for (const QString& row : rowSections)
            book.InsertColumnSection(row, columnSection, false, true);
    }
    // The pattern columns have served their purpose once the copies exist. With a count of 0 this
    // is all that happens, and the section disappears from the book.
    book.DeleteColumnSection(QString(), columnSection);
}

void EnterAmount(DnF1Book& book, int row, int col, double value)
{
    if (row < 1 || col < 1)
        return;
    QString text = QString::number(value, 'f', 6);
    // Trailing zeros go, then the bare point: 1250.500000 becomes 1250.5 and 100.000000 becomes
    // 100. The test for a point stops the loop there, so the zeros of 100 itself remain.
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    // A tiny negative amount such as -0.0000001 is formatted as -0.000000 and would be left as -0.
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    // The cell is filled as if typed in, so the text has to use the user's decimal separator.
    book.SetEntryRC(row, col, text.replace(u'.', DnF1Book::UserDecimalSeparator()));
}

QString DayNumberText(const QDate& date)
{
    // Writes a date as its count of days from DnZeroDate, the form the correction dates have in
    // ExtraObjectList; DateOfDayNumber turns it back.
    return QString::number(DnZeroDate.daysTo(date));
}

QDate DateOfDayNumber(const QString& text)
{
    bool ok = false;
    const double days = text.trimmed().toDouble(&ok);
    // A fraction of a day is cut off. Text that is not a number, the empty text included, gives an
    // invalid date.
    return ok ? DnZeroDate.addDays(qint64(days)) : QDate();
}

int ImportedReportYear(TDNReport& r)
{
    return r.DataSet2 ? r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate().year() : 0;
}

int ImportedReportKind(TDNReport& r)
{
    // The stored number counts from 0, the layouts from 1: a stored 2 is kind 3. A missing data
    // set or an empty field gives kind 1.
    return (r.DataSet2 ? LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_REPKIND_"))).toInt() : 0) + 1;
}

void FillImportedEstimate(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    const int kind = ImportedReportKind(r);
    r.ProgressCount = 0;
    r.ProgressTotal = r.MainDataSet->RecordCount();
    // Set before the layout is chosen, since the headings may show it. Kind 3 later replaces this
    // value with the caption of each institution.
    SetSubordinateCaption(r, true);
    if (kind == 3)
        FillEstimateByInstitution(r, book);
    else if (kind == 4)
        FillEstimateAnalysis(r, book);
    else
        FillEstimateParts(r, book, kind);
    if (!r.Broken)
        OutputImported(book, QStringLiteral("Подвал"));
}

void FillImportedDebts(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    const int kind = ImportedReportKind(r);
    r.ProgressCount = 0;
    r.ProgressCaption = QStringLiteral("Печатная форма");
    r.ProgressTotal = r.MainDataSet->RecordCount();
    // Kind 4 prints the debit table and then the credit table, the second only if the first ran to
    // its end.
    if (kind == 3)
        FillDebtsByInstitution(r, book);
    else if (kind == 4)
        FillDebtSide(r, book, 0) && FillDebtSide(r, book, 1);
    else
        FillDebtsByKind(r, book, kind);
}

void FillImportedLimitDraft(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    if (r.DataSet2 && LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_ISPRNTBP_"))) == QStringLiteral("1")) {
        PutImported(book, "Годов", cds::Value(int(r.ExtraNumber)));
        PutImported(book, "БазовыйПериод", cds::Value(FormatPeriodText(r.DataSet2->GetFieldValue(QStringLiteral("_BDATEBP_")).toDate(),
                                                                  r.DataSet2->GetFieldValue(QStringLiteral("_EDATEBP_")).toDate())));
    }
    QStringList dates = r.ExtraObjectList;
    // The dates are day numbers in text form and are sorted as text, which is date order as long
    // as they have the same number of digits. The position in this list fixes a correction's
    // column.
    dates.sort();
    CopyColumnSectionPerItem(book, QStringLiteral("Корр"),
                             {QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("БазовыйПериод")},
                             int(dates.size()), [&](int i) {
                                 PutImported(book, "ДатаКорр", cds::Value(DateOfDayNumber(dates.at(i))));
                                 // The number shown over a correction is its column number: 22 for
                                 // the first date, 23 for the second.
                                 PutImported(book, "Номер", cds::Value(i + kFirstCorrection));
                             });
    r.ProgressCount = 0;
    PutImported(book, "Год", cds::Value(ImportedReportYear(r)));
    SetSubordinateCaption(r, true);
    OutputImported(book, QStringLiteral("Заголовок"));
    OutputImported(book, QStringLiteral("Шапка"));
    StartLedgerWalk(r, QString());
    int kindOfLimit = 0;
    while (NextLedgerRow(r)) {
        // A group heading comes with each change of the limit kind. The start value 0 means that
        // leading rows of kind 0 get no heading.
        if (const int k = ImportedNumber(set, "_IDLIMKIND_"); k != kindOfLimit) {
            OutputImported(book, QStringLiteral("Группа"));
            kindOfLimit = k;
        }
        switch (ImportedNumber(set, "_TYPE_")) {
        case 0:
            OutputImported(book, QStringLiteral("БазовыйПериод"));
            break;
        case 1:
            OutputImported(book, QStringLiteral("Таблица"));
            break;
        case 2: {
            // a correction: the year's quantity and amount less the corrected ones, in its date's column
            const QDate date = set.GetFieldValue(QStringLiteral("_DATEKORR_")).toDate();
            // A correction without a usable date has no column to go to and is passed over.
            if (!date.isValid() || IsZeroDate(date))
                break;
            const int at = int(dates.indexOf(DayNumberText(date)));
            // A correction outputs no section of its own; it writes into the two rows last output,
            // so it has to follow the line it corrects.
            const int last = book.CurrentRow;
            if (at < 0 || last < 2)
                break;
            // The upper row holds the quantity, the lower one the amount. With 500 in the year
            // column and a corrected quantity of 450, the cell gets 50.
            EnterAmount(book, last - 1, at + kFirstCorrection,
                        book.NumberRC(last - 1, kYearColumn) - ImportedAmount(set, QStringLiteral("_SUMN1_")));
            EnterAmount(book, last, at + kFirstCorrection, book.NumberRC(last, kYearColumn) - ImportedAmount(set, QStringLiteral("_SUM1_")));
            break;
        }
        default:
            break;
        }
    }
    if (!r.Broken)
        OutputImported(book, QStringLiteral("Подвал"));
}

QStringList ImportedNames(std::initializer_list<const char*> names)
{
    // The names are Cyrillic literals and have to be read as UTF-8.
    QStringList out;
    for (const char* name : names)
        out << QString::fromUtf8(name);
    return out;
}

void RegisterImportedReports()
{
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillImportedEstimate"), FillImportedEstimate,
        ImportedNames({"Заголовок_1", "Заголовок_2", "Шапка_расходы", "Шапка_1", "Группа_1", "Таблица_1", "Итог_1", "Шапка_2", "Группа_2",
               "Подгруппа_2", "Таблица_2", "Итог_2", "Шапка_3", "Таблица_3", "Итог_3", "Шапка_доходы", "Таблица_4", "Таблица_5",
               "Подвал", "Группа_6", "Таблица_6", "Итог_6", "Заголовок", "Шапка", "Таблица", "Итог"}),
        ImportedNames({"ПодвУч", "ИтогБТ", "ИтогВБ", "ИтогУБН", "ИтогЛБО", "ИтогКР", "ИтогФР", "НачИтогДЗ", "НачИтогДЗП", "НачИтогКЗ",
               "НачИтогКЗП", "КонИтогДЗ", "КонИтогДЗП", "КонИтогКЗ", "КонИтогКЗП"}));
    // The section list covers the four layouts together, with the column sections
    // «ЗадолженностьХвост» and «СводПодвУч» among the row sections. «Заголовок_1» serves kind 1
    // and also the credit table of kind 4.
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillImportedDebts"), FillImportedDebts,
        ImportedNames({"Заголовок_1", "Заголовок_2", "Шапка_1", "Шапка_2", "Группа_1", "Таблица_1", "Группа_2", "Таблица_2", "Группа_3",
               "Подвал_1", "Подвал_2", "ЗадолженностьХвост", "Заголовок", "Шапка", "Группа", "Таблица", "СводПодвУч",
               "Заголовок_0", "Итого", "Подвал"}),
        ImportedNames({"ПодвУч", "Год", "СуммаДебет", "СуммаКредит", "Начало", "Оплачено", "Предъявлено", "Конец", "Месяц"}));
    // «Корр» is the column section that is copied for each correction date; the other names are
    // row sections.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillImportedLimitDraft"), FillImportedLimitDraft,
                                   ImportedNames({"Заголовок", "Шапка", "Группа", "БазовыйПериод", "Таблица", "Подвал", "Корр"}),
                                   ImportedNames({"ПодвУч", "Год", "Годов", "БазовыйПериод", "ДатаКорр", "Номер"}));
    // These values are declared by report key, apart from the value lists of the routines above.
    TDNReport::RegisterPrintValues(
        ImportedNames({"ОТЧЕТ.ДИ_ФР_СМЕТА", "ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ", "ОТЧЕТ.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", "ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ",
               "ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ", "ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ", "ОТЧЕТ.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ",
               "ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ", "ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО", "ОТЧЕТ.ДИ_КХ_РАСЧЕТ"}),
        ImportedNames({"Период", "Исполнитель"}));
}
