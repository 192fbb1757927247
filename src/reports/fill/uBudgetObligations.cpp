/*
 * Fills the reports on budget obligations: the execution of limits with totals by code group, the
 * registration journal, the limit card, the control sheet, and the estimate with its execution.
 * Each routine returns without output if the book or the main data set is missing. The usual path
 * is a title and head, a walk over the table with running sums put into the book by name, and a
 * closing section that is left out when the run was interrupted. TLimitExecution carries the
 * nested group totals, while the other routines keep their sums in locals.
 */
#include "reports/fill/uBudgetObligations.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uIncomeExpenseBook.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDnF1Book.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

QString ObligationText(TDnDataSet& set, const char* key)
{
    return LedgerText(set.GetFieldValue(QString::fromLatin1(key)));
}

double ObligationAmount(TDnDataSet& set, const char* key)
{
    return set.GetFieldValue(QString::fromLatin1(key)).toDouble();
}

// Exactly "1" counts as set. Without the parameter data set the flag is off, so callers need no
// check of their own.
bool ObligationFlag(TDNReport& r, const char* key)
{
    return r.DataSet2 && LedgerText(r.DataSet2->GetFieldValue(QString::fromLatin1(key))) == QStringLiteral("1");
}

// ---- execution of limits ----

// The eight amounts of a group level: the total prefix and the report-table column.
const std::array<std::pair<const char*, const char*>, 8> kLimitAmounts = {{
    {"ЛБОГ_", "_SUMLBOG_"}, {"ЛБОМ_", "_SUMLBOM_"}, {"ФинДебет", "_SUMFINDT_"}, {"ФинКредит", "_SUMFINCT_"},
    {"КассовыйРасход", "_SUMCRCT_"}, {"КассовыйВозврат", "_SUMCRDT_"}, {"СуммаБО", "_SUMBO_"}, {"ФинСальдо", "_SALDOFIN_"},
}};
// Levels 1 (grand total) to 5: the suffix of their totals, the value holding the group's code, its column.
const std::array<const char*, 5> kLevelSuffix = {"Итог", "ППП", "ФКР", "КЦСР", "КВР"};
// Runs parallel to kLevelSuffix and is indexed by level - 1. The grand total has no code, so its
// entry is empty and the loops over codes start at level 2.
const std::array<const char*, 5> kLevelColumn = {"", "_CODEPPP_", "_CODEFKR_", "_CODECS_", "_CODEKVR_"};

// Holds the state of one run: by level, the current code, the sums, and whether a group was closed
// inside its parent. Fill drives the walk; Close prints and restarts groups. The caller must have
// checked the book and the main data set, because the constructor dereferences both.
class TLimitExecution
{
public:
    explicit TLimitExecution(TDNReport& r)
        : R(r), Book(*r.Book), Set(*r.MainDataSet), General(r.ReportKey == QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_ОБЩАЯ"))
    {
    }

    void Fill()
    {
        Close(1, false);
        Book.OutputSection(QStringLiteral("Заголовок"));
        Book.OutputSection(Account);
        Book.OutputSection(QStringLiteral("Период"));
        Book.OutputSection(QStringLiteral("Шапка"), false, true);
        StartLedgerWalk(R, QString());
        // The first row's codes are taken as the current ones, then the set is rewound so that the
        // loop meets that row again. It matches its own codes and therefore closes no group before
        // anything was printed.
        if (Set.Fetch(true))
            for (int level = 2; level <= 5; ++level) {
                Codes[size_t(level - 1)] = ObligationText(Set, kLevelColumn[size_t(level - 1)]);
                Put(QString::fromUtf8(kLevelSuffix[size_t(level - 1)]), cds::Value(Codes[size_t(level - 1)]));
            }
        Set.First();
        const bool detailed = ObligationFlag(R, "_ISDETKBK_");
        while (NextLedgerRow(R)) {
            // Finds the outermost level whose code changed. Close then takes over the codes of
            // that level and of those inside it, so the remaining turns find them equal and a row
            // triggers at most one closing. The general form closes from level 2 whichever code
            // changed.
            for (int level = 2; level <= 5; ++level) {
                if (ObligationText(Set, kLevelColumn[size_t(level - 1)]) == Codes[size_t(level - 1)])
                    continue;
                const int closed = General ? 2 : level;
                // Set before Close, which consults it for the level's own total line. As outer
                // levels are compared first, a change found here means that the parent holds at
                // least two groups.
                Flags[size_t(closed - 1)] = true;
                Close(closed, true);
            }
            if (detailed)
                Put(QStringLiteral("ДетализацияКБК"), cds::Value(ObligationText(Set, "_CODEDKBK_")));
            const QString kosgu = ObligationText(Set, "_CODEDKOSG_");
            // A code gets a leading dot, so 226 shows as ".226"; an empty one stays empty instead
            // of leaving a lone dot.
            Put(QStringLiteral("ДетализацияКОСГУ"), cds::Value(kosgu.isEmpty() ? QString() : QStringLiteral(".") + kosgu));
            Book.OutputSection(General ? QStringLiteral("Таблица") + Mode : QStringLiteral("Таблица"));
            // The row is added after it is printed, and to all five levels at once, so closing an
            // inner group takes nothing away from the sums of the outer ones.
            for (size_t a = 0; a < kLimitAmounts.size(); ++a) {
                const double v = ObligationAmount(Set, kLimitAmounts[a].second);
                for (auto& level : Totals)
                    level[a] += v;
            }
        }
        if (R.Broken)
            return;
        Close(1, true);
        Book.OutputSection(QStringLiteral("Подвал"));
    }

private:
    TDNReport& R;
    DnF1Book& Book;
    TDnDataSet& Set;
    const bool General;
    // The kind of account and the form's mode ("Банк" or "Казначейство"); a report opened without its
    // parameter form has neither and prints the bank's.
    const QString Account = R.ReportText2.isEmpty() ? QStringLiteral("Банк") : R.ReportText2;
    const QString Mode = R.ReportText1.isEmpty() ? QStringLiteral("Банк") : R.ReportText1;
    std::array<QString, 5> Codes;                       // the current group's code by level (1 unused)
    std::array<bool, 5> Flags{};                        // a group of the level was closed within its parent
    std::array<std::array<double, 8>, 5> Totals{};      // by level, the eight amounts

    void Put(const QString& name, const cds::Value& value) { Book.SetValue(name, value); }

    void WriteTotals(int level)
    {
        for (size_t a = 0; a < kLimitAmounts.size(); ++a)
            Put(QString::fromUtf8(kLimitAmounts[a].first) + QString::fromUtf8(kLevelSuffix[size_t(level - 1)]),
                cds::Value(Totals[size_t(level - 1)][a]));
    }

    // Closes the levels from 5 down to first: prints the totals asked for, then the level's totals
    // start again. The codes of the closed levels are taken from the row only after every total line
    // is out, so that each line shows the codes of the group it closes.
    void Close(int first, bool output)
    {
        // Inner levels go first, so a group's total line follows the totals of the groups inside
        // it.
        for (int level = 5; level >= first; --level) {
            const size_t l = size_t(level - 1);
            if (output) {
                WriteTotals(level);
                QString section;
                // A lone inner group gets no line, as it would repeat its parent's total. Say the
                // fifth code runs A, B under one fourth-level code and then C under the next: A's
                // total is printed when B comes, B's when the fourth level changes, and C's not at
                // all if the fourth level changes again right after it.
                if (level >= 3 && Flags[l])
                    section = QStringLiteral("Итог") + QString::fromUtf8(kLevelSuffix[l]);
                else if (level == 2)
                    section = General ? QStringLiteral("Итог") + Mode : (Flags[l] ? QStringLiteral("ИтогППП") : QString());
                else if (level == 1)
                    section = General ? QStringLiteral("Всего") + Mode : QStringLiteral("Итог");
                if (!section.isEmpty())
                    Book.OutputSection(section);
            }
            Totals[l].fill(0);
            WriteTotals(level);
            // A new group starts with no closed groups inside it, so the flag of the next inner
            // level is cleared. Level 5 has no inner level.
            if (level < 5)
                Flags[l + 1] = false;
        }
        // Starts at 2 at the least, as the grand total has no code. For an empty table the codes
        // become empty strings instead of being read from a row that is not there.
        for (int level = std::max(first, 2); level <= 5; ++level) {
            const size_t l = size_t(level - 1);
            Codes[l] = Set.RecordCount() > 0 ? ObligationText(Set, kLevelColumn[l]) : QString();
            Put(QString::fromUtf8(kLevelSuffix[l]), cds::Value(Codes[l]));
        }
    }
};

}  // namespace

void FillObligationLimitExecution(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    TLimitExecution(r).Fill();
}

void FillObligationRegistrationJournal(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    const bool budget = ShellServices()->GeneralOption(QStringLiteral("_ISBT_")).trimmed() == QStringLiteral("1");
    const bool byDivision = ObligationFlag(r, "_ISRAZV_");
    book.SetPageHeaderFooter(QStringLiteral("&R&8") + r.ReportText2
                                 + (budget ? QStringLiteral(", Журнал регистрации бюджетных обязательств, лист &P листов &N")
                                           : QStringLiteral(", Журнал регистрации обязательств, лист &P листов &N")),
                             true, false);
    StartLedgerWalk(r, QStringLiteral("_IDPODR_;BDATE_;DOCNUM_"));
    // Reads the first row ahead to learn its division, then rewinds; otherwise that row would
    // count as a change and leave an empty block in front. An empty table gives 0.
    int division = set.Fetch(true) ? set.GetFieldValue(QStringLiteral("_IDPODR_")).toInt() : 0;
    set.First();
    const auto heads = [&book, byDivision] {
        book.OutputSection(QStringLiteral("Заголовок"));
        book.OutputSection(QStringLiteral("Шапка"), false, !byDivision);
    };
    book.OutputSection(budget ? QStringLiteral("Заголовок_К") : QStringLiteral("Заголовок_А"));
    heads();
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    while (NextLedgerRow(r)) {
        const int next = set.GetFieldValue(QStringLiteral("_IDPODR_")).toInt();
        if (next != division) {
            book.OutputSection(QStringLiteral("Подвал"));
            book.AddPageBreak();
            heads();
            division = next;
        }
        // ДатаС is written further down for fully paid rows only, so without this blanking its
        // date could carry over to the rows after them.
        for (const char* name : {"ДатаС", "Примечание", "Остаток"})
            book.SetValue(QString::fromUtf8(name), cds::Value(QString()));
        QString account;
        if (chart && chart->LocateRecord(QStringLiteral("_ID_"), set.GetFieldValue(QStringLiteral("_IDACC_")), true, 0))
            r.FormatBudgetAccountCode(LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_"))), account);
        book.SetValue(QStringLiteral("Счет"), cds::Value(account));
        const double sum = ObligationAmount(set, "_SUM_"), paid = ObligationAmount(set, "_SUMISP_");
        QStringList notes;
        if (paid != 0) {
            QString text;
            // The pieces _PRIM1_ to _PRIM15_ are joined before the split into lines, so a line
            // that runs over from one piece into the next stays whole.
            for (int n = 1; n <= 15; ++n)
                text += set.GetFieldValue(QStringLiteral("_PRIM") + QString::number(n) + QLatin1Char('_')).toString();
            // The pair "\r\n" stands first among the alternatives so that it counts as one break.
            // The split yields at least one element even for an empty text, so notes[0] exists;
            // the line below overwrites the first stored line with the paid sum.
            notes = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
            notes[0] = QStringLiteral("Оплачено ") + FormatNumberPlain(2, false, paid) + QStringLiteral(" руб., в т.ч.");
        }
        // A sum of 1000 with 400 paid adds a line for the remaining 600. Equal amounts give the
        // date from _EDATE_ and no such line. With nothing paid, the remainder is the only note.
        if (sum != paid)
            notes << QStringLiteral("Остаток ") + FormatNumberPlain(2, false, sum - paid) + QStringLiteral(" руб.");
        else
            book.SetValue(QStringLiteral("ДатаС"), cds::Value(set.GetFieldValue(QStringLiteral("_EDATE_")).toDate().toString(QStringLiteral("dd.MM.yyyy"))));
        // the notes in blocks of 45 lines, each block on a row of its own, the rest (perhaps none) once more
        const auto outputNotes = [&book](const QStringList& block) {
            QString note = QStringLiteral("\n");
            for (const QString& line : block)
                note += line + QLatin1Char('\n');
            book.SetValue(QStringLiteral("Примечание"), cds::Value(note));
            book.OutputSection(QStringLiteral("Таблица"));
        };
        // 100 lines give rows of 45, 45 and 10, and 90 lines give 45, 45 and a row without notes.
        // An obligation with no notes still gets its one row.
        qsizetype from = 0;
        for (; from + 45 <= notes.size(); from += 45)
            outputNotes(notes.mid(from, 45));
        outputNotes(notes.mid(from));
    }
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

void FillObligationLimitCard(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    double year = 0, month = 0;
    // The totals are zeroed in the book first, so an empty table still closes with defined sums.
    book.SetValue(QStringLiteral("ИтогоЗаГод"), cds::Value(0.0));
    book.SetValue(QStringLiteral("ИтогоЗаМесяц"), cds::Value(0.0));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    StartLedgerWalk(r, QStringLiteral("_CODEKBK_;CODEACC_;CODEKOSGU_"));
    while (NextLedgerRow(r)) {
        QString account;
        r.FormatBudgetAccountCode(ObligationText(set, "_CODEACC_"), account);
        book.SetValue(QStringLiteral("НомерСчета"), cds::Value(ObligationText(set, "_CODEKBK_") + u'.' + account + u'.' + ObligationText(set, "_CODEKOSGU_")));
        // The sums are put into the book before the row's section, so at that point they already
        // include the row.
        year += ObligationAmount(set, "_SUMG_");
        month += ObligationAmount(set, "_SUMM_");
        book.SetValue(QStringLiteral("ИтогоЗаГод"), cds::Value(year));
        book.SetValue(QStringLiteral("ИтогоЗаМесяц"), cds::Value(month));
        book.OutputSection(QStringLiteral("Таблица"));
    }
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

void FillObligationControlSheet(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"), false, true);
    StartLedgerWalk(r, QStringLiteral("_CODEKBK_;CODEKOSGU_;TYPE_;CODDKOSGU_"));
    int number = 0;
    while (NextLedgerRow(r)) {
        // Rows of types 1, 1, 2, 1 are numbered 1 and 2, then a subtotal is printed and numbering
        // starts again at 1. Another type prints nothing and leaves the number alone.
        switch (ObligationText(set, "_TYPE_").toInt()) {
        case 1:
            book.SetValue(QStringLiteral("Номер_п_п"), cds::Value(++number));
            book.OutputSection(QStringLiteral("Таблица"));
            break;
        case 2:
            number = 0;
            book.OutputSection(QStringLiteral("Итого"));
            break;
        default:
            break;
        }
    }
}

// Prints a titled block with its own total for each run of rows of one type, the type number
// completing the names Титул_ and Итог_. Rows of a type must be adjacent, or it would be opened
// and totalled twice.
void FillEstimate(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    const QDate end = r.DataSet2 ? r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate() : QDate();
    book.SetValue(QStringLiteral("Период"), cds::Value(end.isValid() ? QString::number(end.year()).rightJustified(4, u'0') : QString()));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    int part = 0;
    double total = 0;
    StartLedgerWalk(r, QString());
    while (NextLedgerRow(r)) {
        const int type = ObligationText(set, "_TYPE_").toInt();
        // Part 0 means that no part is open, so the first change prints no total. Types 1, 1, 2
        // give Титул_1, two rows, Итог_1, Титул_2 and one row, with Итог_2 following after the
        // loop.
        if (type != part) {
            if (part != 0)
                book.OutputSection(QStringLiteral("Итог_") + QString::number(part));
            total = 0;
            book.SetValue(QStringLiteral("Итог"), cds::Value(total));
            part = type;
            if (part != 0)
                book.OutputSection(QStringLiteral("Титул_") + QString::number(part));
        }
        book.OutputSection(QStringLiteral("Таблица"));
        total += ObligationAmount(set, "_SUM_");
        book.SetValue(QStringLiteral("Итог"), cds::Value(total));
    }
    if (r.Broken)
        return;
    // The last part has no following row to close it, so its total is printed here.
    if (part != 0)
        book.OutputSection(QStringLiteral("Итог_") + QString::number(part));
    book.OutputSection(QStringLiteral("Подвал"));
}

void FillEstimateExecution(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    const std::array<bool, 4> printed = {ObligationFlag(r, "_ISDOHOD_"), ObligationFlag(r, "_ISRASHOD_"), ObligationFlag(r, "_ISPIF_"), ObligationFlag(r, "_ISVIF_")};
    const std::array<std::pair<const char*, const char*>, 7> amounts = {{{"ИтогСмета", "_SMETA_"}, {"ИтогКасса", "_KASSA_"},
                                                                        {"ИтогДоходы", "_DOHOD_"}, {"ИтогДебиторы", "_DEBETOR_"},
                                                                        {"ИтогКредиторы", "_KREDITOR_"}, {"ИтогЛБО", "_LBO_"},
                                                                        {"ИтогБО", "_BO_"}}};
    std::array<double, 7> totals{};
    int part = 0;
    StartLedgerWalk(r, QString());
    while (NextLedgerRow(r)) {
        const int type = ObligationText(set, "_TYPE_").toInt();
        // Checked before the change of part, so a part that is switched off neither closes the one
        // before nor adds to its sums. The range test must come first, because type - 1 indexes
        // the four flags.
        if (type < 1 || type > 4 || !printed[size_t(type - 1)])
            continue;
        if (type != part) {
            if (part != 0)
                book.OutputSection(QStringLiteral("Итог_") + QString::number(part));
            totals.fill(0);
            for (const auto& [name, column] : amounts)
                book.SetValue(QString::fromUtf8(name), cds::Value(0.0));
            if (type <= book.NumSheets())
                book.SetSheet(type);
            // The row position restarts for the new part. If the book has a sheet with the part's
            // number, the lines above have already switched to it.
            book.CurrentRow = 0;
            book.OutputSection(QStringLiteral("Заголовок_") + QString::number(type));
            book.OutputSection(QStringLiteral("Шапка_") + QString::number(type));
            part = type;
        }
        book.OutputSection(QStringLiteral("Таблица_") + QString::number(part));
        for (size_t i = 0; i < amounts.size(); ++i) {
            totals[i] += TableAmount(set.GetFieldValue(QString::fromLatin1(amounts[i].second)));
            book.SetValue(QString::fromUtf8(amounts[i].first), cds::Value(totals[i]));
        }
    }
    if (r.Broken)
        return;
    if (part != 0)
        book.OutputSection(QStringLiteral("Итог_") + QString::number(part));
    // Runs from the last sheet to the first, because a deletion shifts the numbers of the sheets
    // behind it. With part 2 alone switched on, sheets 4, 3 and 1 go. The count is read anew each
    // time, so one sheet remains even with all flags off. A part that is switched on but had no
    // rows keeps its sheet.
    for (int type = 4; type >= 1; --type)
        if (!printed[size_t(type - 1)] && type <= book.NumSheets() && book.NumSheets() > 1)
            book.DeleteSheets(type, 1);
}

void RegisterBudgetObligations()
{
    QStringList limitValues = {QStringLiteral("ДетализацияКБК"), QStringLiteral("ДетализацияКОСГУ")};
    // Five suffixes with eight amounts give 40 total names; four suffixes also name a group code,
    // and with the two detail values the list has 46. Итог holds no code, so it is not added on
    // its own.
    for (const char* suffix : kLevelSuffix) {
        if (QString::fromUtf8(suffix) != QStringLiteral("Итог"))
            limitValues << QString::fromUtf8(suffix);
        for (const auto& [prefix, column] : kLimitAmounts)
            limitValues << QString::fromUtf8(prefix) + QString::fromUtf8(suffix);
    }
    // Банк and Казначейство are sections of their own, chosen by Account, and also endings after
    // Таблица, Итог and Всего, chosen by Mode. The other form uses plain Таблица and Итог and the
    // level endings.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillObligationLimitExecution"), FillObligationLimitExecution,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Банк"), QStringLiteral("Казначейство"),
                                    QStringLiteral("Период"), QStringLiteral("Шапка"), QStringLiteral("ТаблицаБанк"),
                                    QStringLiteral("ТаблицаКазначейство"), QStringLiteral("ИтогБанк"), QStringLiteral("ИтогКазначейство"),
                                    QStringLiteral("ВсегоБанк"), QStringLiteral("ВсегоКазначейство"), QStringLiteral("Таблица"),
                                    QStringLiteral("ИтогКВР"), QStringLiteral("ИтогКЦСР"), QStringLiteral("ИтогФКР"),
                                    QStringLiteral("ИтогППП"), QStringLiteral("Итог"), QStringLiteral("Подвал")},
                                   limitValues);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillObligationRegistrationJournal"), FillObligationRegistrationJournal,
                                   {QStringLiteral("Заголовок_К"), QStringLiteral("Заголовок_А"), QStringLiteral("Заголовок"),
                                    QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Подвал")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillObligationLimitCard"), FillObligationLimitCard,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Подвал")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillObligationControlSheet"), FillObligationControlSheet,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Итого")});
    QStringList estimateSections = {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Подвал")};
    QStringList executionSections;
    // FillEstimate builds section names from the type it reads, and types 1 to 9 are declared for
    // it here. FillEstimateExecution accepts types 1 to 4, hence its shorter list.
    for (int n = 1; n <= 9; ++n) {
        const QString k = QString::number(n);
        estimateSections << QStringLiteral("Титул_") + k << QStringLiteral("Итог_") + k;
        if (n <= 4)
            executionSections << QStringLiteral("Заголовок_") + k << QStringLiteral("Шапка_") + k << QStringLiteral("Таблица_") + k
                              << QStringLiteral("Итог_") + k;
    }
    TDNReport::RegisterFillRoutine(QStringLiteral("FillEstimate"), FillEstimate, estimateSections);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillEstimateExecution"), FillEstimateExecution, executionSections);
    QStringList limitDeclared = {QStringLiteral("Период"), QStringLiteral("Исполнитель"), QStringLiteral("ППП"), QStringLiteral("ФКР"),
                                 QStringLiteral("КЦСР"), QStringLiteral("КВР"), QStringLiteral("ДетализацияКБК"),
                                 QStringLiteral("ДетализацияКОСГУ")};
    for (const char* prefix : {"ЛБОГ_", "ФинДебет", "ФинКредит", "КассовыйРасход", "КассовыйВозврат", "СуммаБО", "ФинСальдо"})
        for (const char* suffix : {"КВР", "КЦСР", "ФКР", "ППП", "Итог"})
            limitDeclared << QString::fromUtf8(prefix) + QString::fromUtf8(suffix);
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_ОБЩАЯ"), QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_СПЕЦИАЛЬНАЯ")}, limitDeclared);
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ЖУРНАЛ_РЕГИСТРАЦИИ_БО")},
                                   {QStringLiteral("Исполнитель"), QStringLiteral("Счет"), QStringLiteral("ИсполнительДолжность"),
                                    QStringLiteral("ДатаС"), QStringLiteral("Примечание"), QStringLiteral("Остаток")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.КАРТОЧКА_УЧЕТА_ЛБО")},
                                   {QStringLiteral("НомерСчета"), QStringLiteral("ИтогоЗаГод"), QStringLiteral("ИтогоЗаМесяц"),
                                    QStringLiteral("Исполнитель"), QStringLiteral("ИсполнительДолжность")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_КОНТРОЛЯ_БО")}, {QStringLiteral("Номер_п_п")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.СМЕТА")}, {QStringLiteral("Итог"), QStringLiteral("Источник"), QStringLiteral("Период")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.СМЕТА_ИСПОЛНЕНИЕ")},
                                   {QStringLiteral("Источник"), QStringLiteral("ИтогСмета"), QStringLiteral("ИтогКасса"),
                                    QStringLiteral("ИтогДоходы"), QStringLiteral("ИтогДебиторы"), QStringLiteral("ИтогКредиторы"),
                                    QStringLiteral("ИтогЛБО"), QStringLiteral("ИтогБО")});
}
