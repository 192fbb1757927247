#include "reports/fill/uIncomeExpenseBook.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "core/util/uTextUtils.h"
#include "platform/cds/uCdsTypes.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <QHash>

#include <array>
#include <cmath>

namespace {

const QString kLineBreak = QStringLiteral("\n");

void ShowBookStatus(const QString& text)
{
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(text);
}

// Opens the directory anew on each call. A directory that fails to open and an unknown id both
// give an empty string, so callers cannot tell them apart.
QString BookLegalEntityField(int id, const QString& field)
{
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), -1);
    set.AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
    if (!set.IsReady || !set.Open() || set.RecordCount() == 0)
        return {};
    set.First();
    return LedgerText(set.GetFieldValue(field));
}

// The quarter totals' captions by quarter number.
const std::array<std::pair<const char*, const char*>, 4> kQuarterCaptions = {{
    {"Итого за I квартал", ""},
    {"Итого за II квартал", "Итого за полугодие"},
    {"Итого за III квартал", "Итого за 9 месяцев"},
    {"Итого за IV квартал", "Итого за год"},
}};

// Keeps references to the report and the workbook, so the workbook must exist before construction
// and both must outlive the object.
class TIncomeExpenseBook
{
public:
    explicit TIncomeExpenseBook(TDNReport& r) : R(r), Book(*r.Book) {}

    void Fill()
    {
        TDnDataSet* params = R.DataSet2;
        LegalEntity = params ? params->GetFieldValue(QStringLiteral("_IDURL_")).toInt() : 0;
        const QDate end = params ? params->GetFieldValue(QStringLiteral("_EDATE_")).toDate() : QDate();
        // The last month of the quarter gives its number: 15 May leads to 30 June, and 6 / 3 = 2.
        // Without a usable end date the fourth quarter is taken.
        const int quarter = end.isValid() && !IsZeroDate(end) ? LastDayOfQuarter(end).month() / 3 : 4;
        const bool byYear = params && LedgerText(params->GetFieldValue(QStringLiteral("_ISBYEAR_"))) == QStringLiteral("1");
        // Operations are printed from this quarter on; earlier ones still count in the totals from
        // the start of the year.
        FirstQuarter = byYear ? 1 : quarter;
        Narrow = R.ReportKey == QStringLiteral("ОТЧЕТ.КУДИР") && params
                 && LedgerText(params->GetFieldValue(QStringLiteral("_VIDFORM_"))) == QStringLiteral("Не включать в бланк отчета");
        // the newer edition declares no values, so the engine set no period: the book's headings need it
        if (!Book.ValueExists(QStringLiteral("Период")))
            Book.SetValue(QStringLiteral("Период"), cds::Value(R.PeriodText));
        // The sheet the coming part will take, and the sheet to leave active. With the mask
        // "10110" part 1 takes sheet 1, the sheet of part 2 is deleted at position 2, and parts 3
        // and 4 then take sheets 2 and 3.
        int next = 1;
        int shown = 1;
        const bool hasFourth = Book.SectionExists(QStringLiteral("Заголовок_4"));
        for (int part = 1; part <= 5; ++part) {
            // Beyond the end of the mask this yields an empty string, which is not "0", so a part
            // the mask does not reach is printed.
            const bool print = R.ReportText2.mid(part - 1, 1) != QStringLiteral("0");
            if (part == 5 && !hasFourth)
                break;   // the template has no fourth section: nothing to print or delete
            if (!print) {
                // Deleting moves the later sheets down by one, so the position is not advanced.
                // The count check keeps at least one sheet in the workbook.
                if (next <= Book.NumSheets() && Book.NumSheets() > 1)
                    Book.DeleteSheets(next, 1);
                continue;
            }
            if (next > Book.NumSheets())
                continue;   // the template has no sheet left for this part
            Book.SetSheet(next);
            Book.CurrentRow = 0;
            ++next;
            bool moved = false;
            switch (part) {
            case 1: moved = FillTitle(); break;
            case 2: moved = FillSectionOne(); break;
            case 3: moved = FillSectionTwo(); break;
            case 4: moved = FillClosingPart(QStringLiteral(": Раздел 3"), QStringLiteral("Заголовок3")); break;
            case 5: moved = FillClosingPart(QStringLiteral(": Раздел 4"), QStringLiteral("Заголовок_4")); break;
            }
            if (R.Broken)
                return;   // what is filled stays; the rest keeps its template layout
            if (moved)
                shown = Book.Sheet();
        }
        Book.SetSheet(shown);
    }

private:
    TDNReport& R;
    DnF1Book& Book;
    int LegalEntity = 0;
    int FirstQuarter = 1;
    bool Narrow = false;

    void Put(const char* name, const cds::Value& value) { Book.SetValue(QString::fromUtf8(name), value); }

    bool FillTitle()
    {
        if (R.Broken)
            return false;
        ShowBookStatus(R.ProgressCaption + QStringLiteral(": Титульный лист"));
        Put("Редакция", cds::Value(Narrow ? QStringLiteral("(в ред. Приказа Минфина РФ от 27.11.2006 N 152н)") : QString()));
        // Only a stored "0" gives the income object; an entity that was not found yields an empty
        // type and so prints income reduced by expenses.
        Put("Тип_УСН", cds::Value(BookLegalEntityField(LegalEntity, QStringLiteral("_USNTYPE_")) == QStringLiteral("0")
                                      ? QStringLiteral("Доходы")
                                      : QStringLiteral("Доходы, уменьшенные на величину расходов")));
        const QString inn = BookLegalEntityField(LegalEntity, QStringLiteral("_INN_"));
        // Twelve characters mean a sole proprietor's number, which has no КПП beside it. Otherwise
        // the number is padded to the same width: 7701234567 becomes 007701234567. Both branches
        // set all three values, so nothing is left over from the other case.
        if (inn.size() == 12) {
            Put("ИНН_ЧП", cds::Value(inn));
            Put("ИНН", cds::Value(QString()));
            Put("КПП", cds::Value(QString()));
        } else {
            // a legal entity without a taxpayer number prints none (never a row of zeros)
            Put("ИНН", cds::Value(inn.isEmpty() ? QString() : PadLeft(inn, 12, QStringLiteral("0"))));
            Put("КПП", cds::Value(BookLegalEntityField(LegalEntity, QStringLiteral("_KPP_"))));
            Put("ИНН_ЧП", cds::Value(QString()));
        }
        Put("Счета", cds::Value(LegalEntityAccountsText(LegalEntity)));
        Book.OutputSection(QStringLiteral("Заголовок"));
        return false;
    }

    // Prints operations and quarter totals in one pass. The quarter amounts come ready in rows
    // with _ITOG_ = 1, and the code adds up only the running year figures from them. Without a
    // data set the sheet ends after its headings and still returns true.
    bool FillSectionOne()
    {
        Put("Номер_п_п", cds::Value(QStringLiteral("0")));
        std::array<double, 4> year{};   // income, income for the tax, expenses, expenses for the tax
        const std::array<const char*, 4> yearNames = {"Доходы_За_Год", "ДоходыНУ_За_Год", "Расходы_За_Год", "РасходыНУ_За_Год"};
        const std::array<const char*, 4> yearFields = {"_DOHOD_", "_DOHODNU_", "_RASHOD_", "_RASHODNU_"};
        for (const char* name : yearNames)
            Put(name, cds::Value(0.0));
        // The columns go before the first section is output, so that headings, rows and totals
        // come out with the same columns.
        if (Narrow)
            for (const char* section : {"Заголовок1", "Шапка1", "Таблица1", "Таблица_НДС", "Итог1", "Итог_Период"})
                for (const char* column : {"Секция_2", "Секция_1"})
                    Book.DeleteColumnSection(QString::fromUtf8(section), QString::fromUtf8(column));
        Book.OutputSection(QStringLiteral("Заголовок1"));
        Book.OutputSection(QStringLiteral("Шапка1"), false, true);
        if (!R.MainDataSet)
            return true;
        TDnDataSet& set = *R.MainDataSet;
        bool pageBreak = false;
        int number = 0;
        const QString caption = R.ProgressCaption;
        R.ProgressCaption = caption + QStringLiteral(": Раздел 1");
        R.ProgressCount = 0;
        // Within a quarter the total row must follow the operations, and the quarters must rise,
        // or the running year figures would be wrong when printed.
        StartLedgerWalk(R, QStringLiteral("_KVARTAL_;ITOG_;DOCDATE_;DOCNUM_;IDGRID_"));
        const auto field = [&set](const char* key) { return TableAmount(set.GetFieldValue(QString::fromLatin1(key))); };
        while (NextLedgerRow(R)) {
            // Values stay in the workbook from one section to the next, so without this reset an
            // operation's amounts would still stand at the following row.
            for (const char* name : {"Доходы", "ДоходыНУ", "Расходы", "РасходыНУ", "РасходыНДС"})
                Put(name, cds::Value(QStringLiteral("0")));
            // The break due after a quarter's total is made only when another row follows, so the
            // last total is not followed by an empty page.
            if (pageBreak) {
                Book.AddPageBreak();
                pageBreak = false;
            }
            const int quarter = set.GetFieldValue(QStringLiteral("_KVARTAL_")).toInt();
            if (set.GetFieldValue(QStringLiteral("_ITOG_")).toInt() == 1) {
                // Added before the quarter is tested, so unprinted quarters count too: with
                // quarter totals of 100, 50 and 70 and printing from the third, the year figure
                // reaches 220.
                for (size_t i = 0; i < year.size(); ++i) {
                    year[i] += field(yearFields[i]);
                    Put(yearNames[i], cds::Value(year[i]));
                }
                if (quarter < FirstQuarter)
                    continue;
                if (quarter >= 1 && quarter <= 4) {
                    Put("ИтогКвартал", cds::Value(QString::fromUtf8(kQuarterCaptions[size_t(quarter - 1)].first)));
                    Put("ИтогПериод", cds::Value(QString::fromUtf8(kQuarterCaptions[size_t(quarter - 1)].second)));
                }
                Book.OutputSection(QStringLiteral("Итог1"));
                // In the first quarter the period from the start of the year equals the quarter,
                // so its total would only repeat the line above.
                if (quarter != 1)
                    Book.OutputSection(QStringLiteral("Итог_Период"));
                if (quarter == 4)
                    Book.OutputSection(QStringLiteral("Справка"));
                pageBreak = true;
                continue;
            }
            if (quarter < FirstQuarter)
                continue;
            Put("Номер_п_п", cds::Value(++number));
            const QString first = TrimText(set.GetFieldValue(QStringLiteral("_DOCDESCR_")).toString().left(250));
            // The first part was cut to 250 characters and trimmed; padding it back restores a
            // blank lost at the joint, so the two parts do not run together. With an empty second
            // part the outer trim removes the padding.
            Put("Содержание_Операции",
                cds::Value(TrimText(first.leftJustified(250, QLatin1Char(' ')) + set.GetFieldValue(QStringLiteral("_DOCDESCR1_")).toString())));
            const double income = field("_DOHOD_"), incomeForTax = field("_DOHODNU_");
            const double expenses = field("_RASHOD_"), expensesForTax = field("_RASHODNU_"), vat = field("_NDS_");
            Put("Доходы", cds::Value(IncomeCellText(income, incomeForTax, field("_DOHODENVD_"))));
            Put("ДоходыНУ", cds::Value(incomeForTax));
            // the VAT within the expenses, prorated when more is taken into account for the tax
            const bool whole = expenses >= expensesForTax;
            // With expenses of 590, 1180 taken for the tax and VAT of 180 the share is 180 * 590 /
            // 1180 = 90, so the two expense cells get 500 and 1000. The inner test avoids a
            // division by zero.
            const double vatShare = whole ? vat : (expensesForTax != 0 ? vat * expenses / expensesForTax : 0.0);
            Put("Расходы", cds::Value(expenses == 0 ? 0.0 : expenses - vatShare));
            Put("РасходыНУ", cds::Value(expensesForTax - vat));
            Book.OutputSection(QStringLiteral("Таблица1"));
            if (vat != 0) {
                Put("РасходыНДС", cds::Value(vatShare));
                Book.OutputSection(QStringLiteral("Таблица_НДС"));
            }
        }
        // Restored so that the next part adds its suffix to the plain caption.
        R.ProgressCaption = caption;
        return !R.Broken;
    }

    // Prints the rows of the third data set and adds up six amounts. Without that set the totals
    // come out as zeros; after a break they are not printed at all.
    bool FillSectionTwo()
    {
        const std::array<const char*, 6> names = {"ПервоначальнаяСтоимость", "ОстаточнаяСтоимость", "РасходыЗаКвартал",
                                                  "РасходыЗаОтчетныйПериод", "РасходыПредыдущихПериодов", "ПодлежитСписанию"};
        const std::array<const char*, 6> fields = {"_SUMPS_", "_SUMOST_", "_SUMKV_", "_SUMPER_", "_SUMBPER_", "_SUMNOT_"};
        std::array<double, 6> totals{};
        for (const char* name : names)
            Put(name, cds::Value(0.0));
        Put("Период", cds::Value(R.ReportText1));
        Book.OutputSection(QStringLiteral("Заголовок2"));
        Book.OutputSection(QStringLiteral("Шапка2"));
        if (!R.DataSet3) {
            Book.OutputSection(QStringLiteral("Итог2"));
            return false;
        }
        TDnDataSet& set = *R.DataSet3;
        const QString caption = R.ProgressCaption;
        R.ProgressCaption = caption + QStringLiteral(": Раздел 2");
        // The progress counter doubles as the row number below, so it must start from zero.
        R.ProgressCount = 0;
        set.First();
        R.ProgressTotal = set.RecordCount();
        while (NextLedgerRowOf(R, set)) {
            for (size_t i = 0; i < names.size(); ++i) {
                totals[i] += TableAmount(set.GetFieldValue(QString::fromLatin1(fields[i])));
                // These values hold the totals so far, not the row's own amounts, and are ready
                // for the closing section after the last row.
                Put(names[i], cds::Value(totals[i]));
            }
            Put("Номер_п_п", cds::Value(R.ProgressCount));
            Book.OutputSection(QStringLiteral("Таблица2"));
        }
        R.ProgressCaption = caption;
        if (R.Broken)
            return false;
        Book.OutputSection(QStringLiteral("Итог2"));
        return true;
    }

    bool FillClosingPart(const QString& status, const QString& section)
    {
        if (R.Broken)
            return false;
        ShowBookStatus(R.ProgressCaption + status);
        Put("Период", cds::Value(R.ReportText1));
        Book.OutputSection(section);
        return false;
    }
};

}  // namespace

// Ordinary and non-breaking blanks are dropped and a comma becomes a point, so "1 000,50" is
// parsed as 1000.50. Text that is still not a number gives 0.
double TableAmount(const cds::Value& value)
{
    if (value.kind() != cds::Value::Kind::Text)
        return value.toDouble();
    QString text = value.toString().trimmed();
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toDouble();
}

QString BookAmountText(double value)
{
    QString text = QString::number(std::fabs(value), 'f', 2);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = text.left(point);
    // Blanks go in from the right, so the positions still to come do not shift: 1234567 becomes
    // "1234 567" at position 4, then "1 234 567" at position 1.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(' '));
    // The sign follows the rounded amount, so -0.004 prints as a plain zero without a minus.
    const bool negative = std::round(value * 100) != 0 && value < 0;
    return (negative ? QStringLiteral("-") : QString()) + whole + DnF1Book::UserDecimalSeparator() + text.mid(point + 1);
}

QString IncomeCellText(double income, double incomeForTax, double imputedIncome)
{
    const double e = imputedIncome, d = income;
    if (e == 0)
        return BookAmountText(d);
    const QString imputed = QStringLiteral("(ЕНВД)");
    // With no income, 500 imputed and -500 for the tax, the three lines are "- 500,00", "500,00"
    // and "(ЕНВД)", given a comma as the separator.
    if (d == 0 && (incomeForTax < 0 || e < 0))
        return QStringLiteral("- ") + BookAmountText(e) + kLineBreak + BookAmountText(e) + kLineBreak + imputed;
    // Income of 500 that is all imputed gives "500,00" and "(ЕНВД)"; income of 1500 with 500
    // imputed goes on to the last line and names the part separately.
    if (d == e)
        return BookAmountText(d) + kLineBreak + imputed;
    return BookAmountText(d) + kLineBreak + QStringLiteral("в т.ч. ЕНВД") + kLineBreak + BookAmountText(e);
}

QString LegalEntityAccountsText(int legalEntityId)
{
    TDnDataSet accounts(nullptr, QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), -1);
    accounts.AddCondition(QStringLiteral("OWNER_ = ") + QString::number(legalEntityId), true);
    if (!accounts.IsReady || !accounts.Open())
        return {};
    // Brings repeats of an account at one bank next to each other, which the comparison with the
    // previous row relies on.
    accounts.SetIndexFields(QStringLiteral("_IDBANK_;STHET_"));
    QHash<int, QString> banks;   // bank id -> its name; empty when missing
    // Remembers the banks already looked up, missing ones included, so each is queried once. A
    // string of one zero character marks a missing bank and keeps it apart from a bank whose name
    // is empty.
    const auto bankName = [&banks](int id, bool& found) {
        auto it = banks.find(id);
        if (it == banks.end()) {
            TDnDataSet bank(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"), -1);
            bank.AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
            QString name;
            bool ok = bank.IsReady && bank.Open() && bank.RecordCount() > 0;
            if (ok) {
                bank.First();
                name = LedgerText(bank.GetFieldValue(QStringLiteral("_DESCR_")));
            }
            it = banks.insert(id, ok ? name : QString(QChar(0)));
        }
        found = *it != QString(QChar(0));
        return *it;
    };
    QString text, lastNumber;
    int lastBank = -1;
    accounts.First();
    while (accounts.Fetch()) {
        const QString number = LedgerText(accounts.GetFieldValue(QStringLiteral("_STHET_")));
        const int bank = accounts.GetFieldValue(QStringLiteral("_IDBANK_")).toInt();
        if (bank == lastBank && number == lastNumber)
            continue;
        bool found = false;
        const QString name = bankName(bank, found);
        if (!found)
            continue;
        lastBank = bank;
        lastNumber = number;
        if (!text.isEmpty())
            text += QStringLiteral("; ");
        text += QStringLiteral("N ") + number + QStringLiteral(" в ") + name;
    }
    return text;
}

// The workbook test must stay ahead of the object, whose constructor dereferences the pointer.
// Missing data sets are handled inside.
void FillIncomeExpenseBook(TDNReport& r)
{
    if (!r.Book)
        return;
    TIncomeExpenseBook(r).Fill();
}

static QStringList BookValueNames();

// The section list also names Секция_1 and Секция_2, column sections that the narrow form deletes.
void RegisterIncomeExpenseBook()
{
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillIncomeExpenseBook"), FillIncomeExpenseBook,
        {QStringLiteral("Заголовок"), QStringLiteral("Заголовок1"), QStringLiteral("Шапка1"), QStringLiteral("Таблица1"),
         QStringLiteral("Таблица_НДС"), QStringLiteral("Итог1"), QStringLiteral("Итог_Период"), QStringLiteral("Справка"),
         QStringLiteral("Секция_1"), QStringLiteral("Секция_2"), QStringLiteral("Заголовок2"), QStringLiteral("Шапка2"),
         QStringLiteral("Таблица2"), QStringLiteral("Итог2"), QStringLiteral("Заголовок3"), QStringLiteral("Заголовок_4")},
        BookValueNames());
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.КУДИР")}, BookValueNames());
}

// The values of the book: the older edition declares them, the newer one sets them as it goes.
static QStringList BookValueNames()
{
    // Holds the names the fillers set through Put; both registrations take their values from this
    // one list.
    return {QStringLiteral("Период"), QStringLiteral("Тип_УСН"), QStringLiteral("ИНН"), QStringLiteral("КПП"), QStringLiteral("ИНН_ЧП"),
         QStringLiteral("Номер_п_п"), QStringLiteral("Содержание_Операции"), QStringLiteral("Доходы"), QStringLiteral("ДоходыНУ"),
         QStringLiteral("Расходы"), QStringLiteral("РасходыНУ"), QStringLiteral("РасходыНДС"), QStringLiteral("ИтогКвартал"),
         QStringLiteral("ИтогПериод"), QStringLiteral("Редакция"), QStringLiteral("Счета"), QStringLiteral("Доходы_За_Год"),
         QStringLiteral("ДоходыНУ_За_Год"), QStringLiteral("Расходы_За_Год"), QStringLiteral("РасходыНУ_За_Год"),
         QStringLiteral("ПервоначальнаяСтоимость"), QStringLiteral("ОстаточнаяСтоимость"), QStringLiteral("РасходыЗаКвартал"),
         QStringLiteral("РасходыЗаОтчетныйПериод"), QStringLiteral("РасходыПредыдущихПериодов"), QStringLiteral("ПодлежитСписанию")};
}
