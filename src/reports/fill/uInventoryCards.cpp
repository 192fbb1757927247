/*
 * Fills two kinds of fixed-asset card by writing named values into the report's workbook and
 * outputting sections that use them. The single-asset routine reads its parameters, the history
 * and the register first and outputs nothing until the register has been walked to its end; the
 * lines of cost changes and the places follow. The group routine outputs while it reads: a running
 * amount and quantity pass from row to row, and a change of group closes one card and opens the
 * next. Values stay in the book between sections, so both routines empty them before filling, and
 * the order of writing and output matters.
 */
#include "reports/fill/uInventoryCards.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uStockCards.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/workbook/uDnF1Book.h"

#include <QDate>

#include <array>
#include <map>
#include <vector>

namespace uInventoryCards {

// Gives an empty string for an invalid date and for anything up to 30.12.1899, the zero day of OLE
// dates, so that an unset date shows as a blank and callers can test for it with isEmpty(). The
// days are added after that test: 31.12.2006 with addDays of 1 gives "01.01.2007".
QString DateText(const cds::Value& value, int addDays = 0)
{
    const QDate date = value.toDate();
    return date.isValid() && date > QDate(1899, 12, 30) ? date.addDays(addDays).toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Stores an empty text and not a 0, which would be shown as a figure.
void Empty(DnF1Book& book, const QString& name)
{
    book.SetValue(name, cds::Value(QString()));
}

// The values of one line of the card.
void ClearLineValues(DnF1Book& book)
{
    // The names are narrow Cyrillic literals, so they go through fromUtf8; fromLatin1 would turn
    // each byte into a letter of its own and address another name.
    for (const char* name : {"ПоступилоДата", "ПоступилоКол", "ПоступилоСумма", "ВыбылоДата", "ВыбылоКол", "ВыбылоСумма", "ОстатокКол",
                             "ОстатокСумма"})
        Empty(book, QString::fromUtf8(name));
}

// The revaluations of a group.
void ClearRevaluationValues(DnF1Book& book)
{
    for (int n = 0; n <= 3; ++n) {
        Empty(book, QStringLiteral("ДатаПер%1").arg(n));
        Empty(book, QStringLiteral("СуммаПер%1").arg(n));
    }
}

// The depreciation norms (per cent of the cost a month and a year) and amounts of a useful life in
// months; a useful life of 0 leaves all four empty.
void SetDepreciationNorms(DnF1Book& book, int months, double cost)
{
    // Divides only when the useful life is not 0. For 60 months and a cost of 120000 the norms
    // come to 1.67 and 20 per cent and the amounts to 2000 a month and 24000 a year. A cost of 0
    // with a known useful life gives amounts of 0, not blanks.
    auto put = [&book, months](const char* name, double value) {
        book.SetValue(QString::fromUtf8(name), months != 0 ? cds::Value(value / months) : cds::Value(QString()));
    };
    put("НормаМесяц", 100.0);
    put("НормаГод", 1200.0);
    put("СуммаМесяц", cost);
    put("СуммаГод", cost * 12);
}

// "Счет" of a card: the budget classification code, the account in the budget form and ".000" when the
// code is in its book, else the account alone (empty for an account missing from the chart). With
// sourceFromAccount the source of financing is the account's.
void SetCardAccount(TDNReport& r, TBookLookup& codes, int accountId, int kbkId, bool sourceFromAccount)
{
    // The id of the row found is compared with the one asked for, so a search that ends on another
    // row counts as a missing account.
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    const bool account = chart && accountId != 0 && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(accountId), true, 0)
                         && chart->GetFieldValue(QStringLiteral("_ID_")).toInt() == accountId;
    QString code;
    // A missing account passes an empty text, so the code of whatever row the chart stands on is
    // not borrowed.
    r.FormatBudgetAccountCode(account ? LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_"))) : QString(), code);
    if (codes.Locate(kbkId))
        code = codes.Text(QStringLiteral("_CODE_")) + QLatin1Char('.') + code + QStringLiteral(".000");
    r.Book->SetValue(QStringLiteral("Счет"), cds::Value(code));
    // The chart still stands on the account located above, so its source can be read without a
    // second search.
    if (sourceFromAccount)
        r.SetSourceName(account ? LedgerText(chart->GetFieldValue(QStringLiteral("_IFIN_"))) : QString());
}

// The components of the asset: one line each ("; Сумма - ", "; Кол-во - " when given), joined by line
// breaks into pieces of at most 1000 characters that end at a line: "Комплектация", then
// "Комплектация1", "Комплектация2", ...
void SetComponentsValues(DnF1Book& book, int asset)
{
    // The plain name and the numbered ones are emptied before any of the returns below, so an
    // asset without components does not keep the texts of an earlier one. The loop ends at the
    // first number the book does not know, so the numbers have to run without a gap.
    const QString name = QStringLiteral("Комплектация");
    Empty(book, name);
    for (int n = 1; n <= 100 && book.ValueExists(name + QString::number(n)); ++n)
        Empty(book, name + QString::number(n));
    if (asset == 0)
        return;
    TDnDataSet parts(nullptr, QStringLiteral("СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС"), -1);
    if (!parts.IsReady)
        return;
    // Added before Open(), so that only the components belonging to this asset are read.
    parts.AddOwnerCondition(asset);
    if (!parts.Open())
        return;
    QStringList pieces;
    QString text;
    const QString lineBreak = QStringLiteral("\r\n");
    parts.SetIndexFields(QStringLiteral("_ID_"));   // in the order of entry
    parts.First();
    while (parts.Fetch()) {
        QString line = LedgerText(parts.GetFieldValue(QStringLiteral("_DESCR_")));
        if (const double sum = parts.GetFieldValue(QStringLiteral("_SUM_")).toDouble(); sum != 0)
            line += QStringLiteral("; Сумма - ") + cds::FormatNumber(sum, QStringLiteral("#,##0.00"));
        if (const double count = parts.GetFieldValue(QStringLiteral("_COL_")).toDouble(); count != 0)
            line += QStringLiteral("; Кол-во - ") + cds::FormatNumber(count, QStringLiteral("#,##0.0000"));
        // The line break counts towards the limit: 990 characters held, 2 for the break and 8 new
        // ones make 1000 and still fit, while 9 new ones start another piece. The test for an
        // empty text keeps an empty piece from being stored when the very first line is too long
        // by itself.
        if (!text.isEmpty() && text.size() + lineBreak.size() + line.size() > 1000) {
            pieces << text;
            text.clear();
        }
        text += (text.isEmpty() ? QString() : lineBreak) + line;
    }
    // The loop stores a piece only when the next line would overflow it, so the last piece is
    // still held here.
    if (!text.isEmpty())
        pieces << text;
    for (int n = 0; n < pieces.size(); ++n)
        book.SetValue(n == 0 ? name : name + QString::number(n), cds::Value(pieces.at(n)));
}

// Tests the pointer, the client set inside it and then its state, so a null set simply counts as
// closed.
bool IsOpen(const TDnDataSet* set)
{
    return set && set->ctClientDataSet1 && set->ctClientDataSet1->Active();
}

// A set the parameter form left closed is opened with the rows of the value in the column.
bool OpenRestricted(TDnDataSet& set, const QString& key, int value)
{
    // An open set is taken as it is, without the condition, and may hold rows of other keys; a
    // caller that needs a single key has to compare it itself, as the walk over the places does.
    if (IsOpen(&set))
        return true;
    set.AddFieldCondition(key, cds::Value(value));
    return set.Open();
}

// A history row of the asset as the parameter form writes it.
struct THistoryRow
{
    // The document's own date; the shift to the following day is made only when a revaluation is
    // shown.
    QDate Date;
    double Sum = 0;
    double Depreciation = 0;
};
// The history rows by register row and kind (1 modernisation, 2 major repair, 3 revaluation), by date.
using THistory = std::map<std::pair<int, int>, std::vector<THistoryRow>>;

// The index by register row, kind and date is what puts each vector in date order, since the map
// sorts its keys and not the rows behind a key. A kind that is not a number becomes 0, which
// SetHistoryValues() does not look up.
THistory ReadHistory(TDnDataSet& set)
{
    THistory history;
    set.SetIndexFields(QStringLiteral("_CONNECT_;TYPE_;DOCDATE_"));
    set.First();
    while (set.Fetch())
        history[{set.GetFieldValue(QStringLiteral("_CONNECT_")).toInt(), LedgerText(set.GetFieldValue(QStringLiteral("_TYPE_"))).toInt()}]
            .push_back({set.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(), set.GetFieldValue(QStringLiteral("_SUM_")).toDouble(),
                        set.GetFieldValue(QStringLiteral("_SUMAM_")).toDouble()});
    return history;
}

// The modernisations and major repairs (six of each, the earliest) and revaluations (three) of a
// register row; a revaluation is shown on the day after its document.
void SetHistoryValues(DnF1Book& book, const THistory& history, int registerRow)
{
    // Returns a copy, empty when the register row has no history of that kind, so the loops below
    // need no separate test.
    auto rowsOf = [&](int kind) {
        const auto it = history.find({registerRow, kind});
        return it == history.end() ? std::vector<THistoryRow>() : it->second;
    };
    for (const auto& [kind, date, sum] : {std::tuple{1, "ДатаМод", "СуммаМод"}, std::tuple{2, "ДатаКР", "СуммаКР"}}) {
        const std::vector<THistoryRow> rows = rowsOf(kind);
        // Writes as many as were found, up to six: of eight modernisations the two latest are left
        // out. Values beyond the number found are not touched, so the card relies on
        // FillInventoryCard() having emptied them beforehand.
        for (int n = 1; n <= 6 && n <= int(rows.size()); ++n) {
            book.SetValue(QString::fromUtf8(date) + QString::number(n), cds::Value(DateText(cds::Value(rows[size_t(n - 1)].Date))));
            book.SetValue(QString::fromUtf8(sum) + QString::number(n), cds::Value(rows[size_t(n - 1)].Sum));
        }
    }
    const std::vector<THistoryRow> revaluations = rowsOf(3);
    for (int n = 1; n <= 3 && n <= int(revaluations.size()); ++n) {
        const THistoryRow& row = revaluations[size_t(n - 1)];
        const QString k = QString::number(n);
        // A document of 31.12.2006 is shown as 01.01.2007. One history row fills two entries under
        // the same number, the change of cost and the change of depreciation, each with its own
        // caption.
        book.SetValue(QStringLiteral("ДатаПер") + k, cds::Value(DateText(cds::Value(row.Date), 1)));
        book.SetValue(QStringLiteral("СуммаПерВ") + k, cds::Value(row.Sum));
        book.SetValue(QStringLiteral("СуммаПерА") + k, cds::Value(row.Depreciation));
        book.SetValue(QStringLiteral("ЖурналВ") + k, cds::Value(QStringLiteral("бал.стоимость")));
        book.SetValue(QStringLiteral("ЖурналА") + k, cds::Value(QStringLiteral("амортизация")));
    }
}

// A line of the cost's changes from the turnover row of the asset's last modernisation or
// revaluation: the cost after it, the norms of its useful life and a note; nothing without that row.
void OutputMovementLine(TDNReport& r, qint64 turnoverId, bool revaluation)
{
    // The set is not opened here, so a closed one gives no line. FillInventoryCard() may open it
    // for the places, but only after both calls of this function.
    if (turnoverId == 0 || !IsOpen(r.DataSet4))
        return;
    TDnDataSet& t = *r.DataSet4;
    // The search takes an int, but the id found is compared with the full 64-bit number, so an id
    // cut short by the cast cannot bring in another row.
    if (!t.LocateRecord(QStringLiteral("_ID_"), cds::Value(int(turnoverId)), true, 0) || t.GetFieldValue(QStringLiteral("_ID_")).toInt() != turnoverId)
        return;
    DnF1Book& book = *r.Book;
    const double replacement = t.GetFieldValue(QStringLiteral("_SUMVS_")).toDouble();
    // The replacement cost comes first and _SUMBS_ stands in for it only at 0: amounts of 0 and
    // 50000 give 50000.
    const double cost = replacement != 0 ? replacement : t.GetFieldValue(QStringLiteral("_SUMBS_")).toDouble();
    book.SetValue(QStringLiteral("Стоимость"), cds::Value(cost));
    // With a useful life of 0 the call is skipped, because it would blank the norms; the line then
    // keeps those already in the book.
    if (const int months = t.GetFieldValue(QStringLiteral("_SROKPI_")).toInt(); months != 0)
        SetDepreciationNorms(book, months, cost);
    const QDate date = t.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    // Stays empty for a revaluation whose document is not dated 2006, as the fixed wordings below
    // belong to that year. It is written to the book even when empty, so the note of the line
    // before is not repeated.
    QString note;
    if (!revaluation)
        note = QStringLiteral("Модернизация, доработка ") + LedgerText(t.GetFieldValue(QStringLiteral("_DOCNUM_"))) + QStringLiteral(" от ")
               + DateText(cds::Value(date));
    else if (date.year() == 2006)
        note = (LedgerText(t.GetFieldValue(QStringLiteral("_MARKER_"))) == QStringLiteral("1")
                    ? QStringLiteral("Переоценка по состоянию на 01.01.2003 коэффициент ")
                    : QStringLiteral("Переоценка по состоянию на 01.01.2007 коэффициент "))
               // the product to 15 significant digits: 1.5 × 1.2 is "1.8", not its binary neighbour
               + QString::number(t.GetFieldValue(QStringLiteral("_KOEFF1_")).toDouble() * t.GetFieldValue(QStringLiteral("_KOEFF2_")).toDouble(), 'g', 15);
    book.SetValue(QStringLiteral("Примечание"), cds::Value(note));
    book.OutputSection(QStringLiteral("Движение"));
}

}  // namespace uInventoryCards

using namespace uInventoryCards;

// Gathers values over the register rows and outputs after the last one, so where several rows set
// the same value the later row wins. A missing book or one of the three required sets ends the
// routine before anything is changed; DataSet4 may be null, which costs only the lines of cost
// changes and the places.
void FillInventoryCard(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2 || !r.DataSet3)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& params = *r.DataSet2;
    SetComponentsValues(book, params.GetFieldValue(QStringLiteral("_IDNOM_")).toInt());
    // Much of what follows is written only under a condition, so a card without a disposal, for
    // example, would otherwise keep whatever date the book held.
    for (const char* name : {"ДатаПоступления", "СрокЭксплуатации", "ПоследнееНачисление", "НормаМесяц", "НормаГод", "СуммаМесяц", "СуммаГод",
                             "ДатаВыбытия", "НомерВыбытия", "Начало", "АМ_На_начало", "Стоимость", "Стоимость_Тек", "Примечание"})
        Empty(book, QString::fromUtf8(name));
    for (int n = 1; n <= 12; ++n)
        for (const char* name : {"ДатаПерем", "АктПерем", "МестоПерем", "МолПерем"})
            Empty(book, QString::fromUtf8(name) + QString::number(n));
    for (int n = 1; n <= 6; ++n)
        for (const char* name : {"ДатаМод", "СуммаМод", "ДатаКР", "СуммаКР"})
            Empty(book, QString::fromUtf8(name) + QString::number(n));
    for (int n = 1; n <= 3; ++n)
        for (const char* name : {"ДатаПер", "ЖурналВ", "СуммаПерВ", "СуммаПерА", "ЖурналА"})
            Empty(book, QString::fromUtf8(name) + QString::number(n));

    const QDate reportDate = params.GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    // The end of the term of service: the report date, until a disposal found in the register
    // replaces it.
    QDate endDate = reportDate;
    const THistory history = ReadHistory(*r.MainDataSet);
    // The depreciation written off before the year of the report, with the year's start.
    if (const double before = params.GetFieldValue(QStringLiteral("_BSUMAM_")).toDouble(); before != 0) {
        // A report date of 15.03.2024 gives "01.01.2024". Both values stay blank when the amount
        // is 0.
        book.SetValue(QStringLiteral("Начало"), cds::Value(QStringLiteral("01.01.") + QString::number(reportDate.year())));
        book.SetValue(QStringLiteral("АМ_На_начало"), cds::Value(before));
    }
    TBookLookup assets(QStringLiteral("СПРАВОЧНИК.ОС"), -1, true);
    TBookLookup codes(QStringLiteral("СПРАВОЧНИК.КБК"), -1, true);
    TDnDataSet& reg = *r.DataSet3;
    // A register that cannot be opened ends the card before any section is output.
    if (!OpenRestricted(reg, QStringLiteral("_IDNOM_"), params.GetFieldValue(QStringLiteral("_IDNOM_")).toInt()))
        return;
    reg.First();
    r.ProgressTotal = reg.RecordCount();
    int lastRow = 0;
    while (NextLedgerRowOf(r, reg)) {
        // Kept beyond the loop, because the places are looked up for the last register row read.
        lastRow = reg.GetFieldValue(QStringLiteral("_ID_")).toInt();
        r.SetSourceName(LedgerText(reg.GetFieldValue(QStringLiteral("_IFIN_"))));
        SetCardAccount(r, codes, reg.GetFieldValue(QStringLiteral("_IDACC_")).toInt(), reg.GetFieldValue(QStringLiteral("_IDKBK_")).toInt(), false);
        // The receipt date is taken only from a row that has both a cost and a usable date, so a
        // later row without them leaves the date already found.
        const double bookValue = reg.GetFieldValue(QStringLiteral("_SUMBS_")).toDouble();
        if (const QString receipt = DateText(reg.GetFieldValue(QStringLiteral("_DOCDATE0_"))); bookValue != 0 && !receipt.isEmpty())
            book.SetValue(QStringLiteral("ДатаПоступления"), cds::Value(receipt));
        // Two kinds of disposal; the second one read wins.
        for (const auto& [dateKey, numberKey] : {std::pair{"_DOCDATE5_", "_DOCCODE5_"}, std::pair{"_DOCDATE7_", "_DOCCODE7_"}}) {
            const QDate disposal = reg.GetFieldValue(QString::fromUtf8(dateKey)).toDate();
            if (DateText(cds::Value(disposal)).isEmpty())
                continue;
            // Has to be settled before the term of service is worked out below: an asset
            // commissioned on 10.01.2020 and disposed of on 10.07.2022 is counted up to the second
            // date and not up to the report date.
            endDate = disposal;
            book.SetValue(QStringLiteral("ДатаВыбытия"), cds::Value(DateText(cds::Value(disposal))));
            book.SetValue(QStringLiteral("НомерВыбытия"), cds::Value(LedgerText(reg.GetFieldValue(QString::fromUtf8(numberKey)))));
        }
        const double replacement = reg.GetFieldValue(QStringLiteral("_SUMVS_")).toDouble();
        book.SetValue(QStringLiteral("Стоимость_Тек"), cds::Value(replacement != 0 ? replacement : bookValue));
        const QDate commissioned = reg.GetFieldValue(QStringLiteral("_DOCDATE1_")).toDate();
        // DateText() serves as the test for a usable date, since validity alone would let the zero
        // day through.
        const bool inService = !DateText(cds::Value(commissioned)).isEmpty();
        if (inService)
            book.SetValue(QStringLiteral("СрокЭксплуатации"), cds::Value(FormatTermYearsMonths(0, commissioned, endDate)));
        // The cost, the norms and the last month of depreciation from the asset's book (an asset
        // missing from it shows none of them).
        if (assets.Locate(reg.GetFieldValue(QStringLiteral("_IDNOM_")).toInt())) {
            const int months = assets.Text(QStringLiteral("_SROKPI_")).toInt();
            const double cost = assets.Text(QStringLiteral("_SUMPS_")).toDouble();
            const QString method = assets.Text(QStringLiteral("_AMSPOSOB_"));
            book.SetValue(QStringLiteral("Стоимость"), cds::Value(cost));
            // Method "2" gets a fixed text and no norms, method "3" gets neither, and any other
            // method, an empty one included, gets norms when the useful life is not 0.
            if (method == QStringLiteral("2")) {
                book.SetValue(QStringLiteral("ПоследнееНачисление"), cds::Value(QStringLiteral("100 % при вводе в эксплуатацию")));
            } else if (method != QStringLiteral("3") && months != 0) {
                SetDepreciationNorms(book, months, cost);
                // Without a commissioning date the norms are still shown, but the last month stays
                // blank, as there is nothing to count it from.
                if (inService) {
                    const QDate last = commissioned.addMonths(months + 1);
                    book.SetValue(QStringLiteral("ПоследнееНачисление"),
                                  cds::Value(MonthName(last.month(), true) + QLatin1Char(' ') + QString::number(last.year()) + QStringLiteral(" г.")));
                }
            }
        }
        SetHistoryValues(book, history, lastRow);
    }
    // Nothing has been output up to here, so a broken walk leaves no half-filled card.
    if (r.Broken)
        return;
    // The heading must come out before the lines of cost changes, which overwrite the cost, the
    // norms and the note in the same book values.
    book.OutputSection(QStringLiteral("Заголовок"));
    OutputMovementLine(r, r.ExtraNumber, false);
    OutputMovementLine(r, r.ExtraObjectNumber, true);
    book.OutputSection(QStringLiteral("Заголовок_2"));
    // The other form of the card ends here, without places, blank lines and footer.
    if (r.ReportKey != QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504031"))
        return;
    // The places of the asset up to the report date: a line for each change of responsible person or
    // place, the first one its taking on; the block has room for eleven lines at least.
    int places = 0;
    if (TDnDataSet* turnovers = r.DataSet4; turnovers && OpenRestricted(*turnovers, QStringLiteral("_CONNECT_"), lastRow)) {
        // A set that was already open may hold turnovers of other register rows, so the walk
        // filters by _CONNECT_ as well. The order by date within a register row is what allows it
        // to stop at the first turnover after the report date.
        turnovers->SetIndexFields(QStringLiteral("_CONNECT_;DOCDATE_"));
        turnovers->First();
        // Ids of -1 differ even from a person and place of 0, so the first turnover counts as a
        // change. The pairs (5, 2), (5, 2), (7, 2) give one "Прием" and one "Перемещение".
        std::pair<int, int> previous{-1, -1};
        while (!r.Broken && turnovers->Fetch()) {
            if (turnovers->GetFieldValue(QStringLiteral("_CONNECT_")).toInt() != lastRow)
                continue;
            if (turnovers->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate() > reportDate)
                break;
            const std::pair<int, int> place{turnovers->GetFieldValue(QStringLiteral("_IDMOL_")).toInt(),
                                            turnovers->GetFieldValue(QStringLiteral("_IDSCLAD_")).toInt()};
            if (place == previous)
                continue;
            previous = place;
            book.OutputSection(++places == 1 ? QStringLiteral("Прием") : QStringLiteral("Перемещение"));
        }
    }
    if (r.Broken)
        return;
    // Fills the block up to eleven lines: after 3 places n runs from 3 to 10 and adds eight, with
    // no places it adds all eleven, and from 11 places on it adds none.
    for (int n = places; n <= 10; ++n)
        book.OutputSection(QStringLiteral("ВР_Пусто"));
    book.OutputSection(QStringLiteral("Подвал"));
}

// The useful life and the method come from the parameter row and its asset and hold for all
// groups, while the amount, the quantity and the count of revaluations start again with each
// group.
void FillGroupInventoryCard(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    TBookLookup assets(QStringLiteral("СПРАВОЧНИК.ОС"), -1, true);
    TBookLookup codes(QStringLiteral("СПРАВОЧНИК.КБК"), -1, true);
    ClearLineValues(book);
    ClearRevaluationValues(book);
    const int asset = r.DataSet2->GetFieldValue(QStringLiteral("_IDNOM_")).toInt();
    book.SetValue(QStringLiteral("ПоследнееНачисление"),
                  cds::Value(assets.Locate(asset) && assets.Text(QStringLiteral("_AMSPOSOB_")) == QStringLiteral("2")
                                 ? QStringLiteral("100 % при вводе в эксплуатацию")
                                 : QString()));
    // The norms from the useful life; the monthly and yearly amounts from the group's amount (none for a
    // useful life of 0 months).
    const int months = r.DataSet2->GetFieldValue(QStringLiteral("_SROKPI_")).toInt();
    // No balance has been read yet, so the amounts start at 0 while the norms already have their
    // final values.
    SetDepreciationNorms(book, months, 0);
    double sum = 0, quantity = 0;
    int revaluations = 0;
    bool first = true;
    // Legal entity, account, budget classification code, place and responsible person, in this
    // order; the card's account is taken from elements 1 and 2, and the footer depends on element
    // 4.
    std::array<int, 5> group{};
    StartLedgerWalk(r, QStringLiteral("_IDURL_;IDACC_;IDSCLAD_;IDMOL_;MARKER_;DOCDATE_;TYPE_"));
    while (NextLedgerRow(r)) {
        const std::array<int, 5> rowGroup = {RefIdOf(set.GetFieldValue(QStringLiteral("_IDURL_"))), RefIdOf(set.GetFieldValue(QStringLiteral("_IDACC_"))),
                                             RefIdOf(set.GetFieldValue(QStringLiteral("_IDKBK_"))), RefIdOf(set.GetFieldValue(QStringLiteral("_IDSCLAD_"))),
                                             RefIdOf(set.GetFieldValue(QStringLiteral("_IDMOL_")))};
        const int type = LedgerText(set.GetFieldValue(QStringLiteral("_TYPE_"))).toInt();
        // A new group closes the previous one and starts its amounts and revaluations again.
        if (first || rowGroup != group) {
            // On the first row there is no card to close. A group whose responsible person is 0
            // gets neither footer nor page break, and the same test guards the footer after the
            // loop.
            if (!first && group[4] != 0) {
                book.OutputSection(QStringLiteral("Подвал"));
                book.AddPageBreak();
            }
            first = false;
            group = rowGroup;
            sum = quantity = 0;
            revaluations = 0;
            ClearRevaluationValues(book);
            SetDepreciationNorms(book, months, 0);
            SetCardAccount(r, codes, group[1], group[2], true);
            ClearLineValues(book);
            // A row of type -2 only lends its date to the heading and makes no line of its own.
            // The line values are emptied just before, so the heading does not show the last line
            // of the previous group.
            if (type == -2)
                book.SetValue(QStringLiteral("ПоступилоДата"), cds::Value(DateText(set.GetFieldValue(QStringLiteral("_DOCDATE_")))));
            book.OutputSection(QStringLiteral("Заголовок"));
        }
        const double rowSum = set.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        const double rowQuantity = set.GetFieldValue(QStringLiteral("_COL_")).toDouble();
        const QString date = DateText(set.GetFieldValue(QStringLiteral("_DOCDATE_")));
        if (type == 0) {
            // The form has room for three revaluations of a group; the date shown is the day after the document.
            if (++revaluations <= 3) {
                book.SetValue(QStringLiteral("ДатаПер%1").arg(revaluations),
                              cds::Value(DateText(set.GetFieldValue(QStringLiteral("_DOCDATE_")), 1)));
                book.SetValue(QStringLiteral("СуммаПер%1").arg(revaluations), cds::Value(rowSum));
            }
            continue;
        }
        // Lets only types 1 to 4 through, so the last branch below is reached by type 3 alone.
        if (type != 1 && type != 4 && type != 2 && type != 3)
            continue;
        ClearLineValues(book);
        if (type == 1 || type == 4) {
            // A balance replaces the running figures, a receipt adds to them and a disposal takes
            // away. A balance of 1000 for 10 pieces, a receipt of 200 for 2 and a disposal of 300
            // for 3 show 1000 and 10, then 1200 and 12, then 900 and 9.
            sum = rowSum;
            quantity = rowQuantity;
            book.SetValue(QStringLiteral("ПоступилоДата"), cds::Value(date));
        } else if (type == 2) {
            sum += rowSum;
            quantity += rowQuantity;
            book.SetValue(QStringLiteral("ПоступилоДата"), cds::Value(date));
            book.SetValue(QStringLiteral("ПоступилоКол"), cds::Value(rowQuantity));
            book.SetValue(QStringLiteral("ПоступилоСумма"), cds::Value(rowSum));
        } else {
            sum -= rowSum;
            quantity -= rowQuantity;
            book.SetValue(QStringLiteral("ВыбылоДата"), cds::Value(date));
            book.SetValue(QStringLiteral("ВыбылоКол"), cds::Value(rowQuantity));
            book.SetValue(QStringLiteral("ВыбылоСумма"), cds::Value(rowSum));
        }
        book.SetValue(QStringLiteral("ОстатокКол"), cds::Value(quantity));
        book.SetValue(QStringLiteral("ОстатокСумма"), cds::Value(sum));
        // Stands after the change of the amount and before the output, so each line shows
        // depreciation on its own balance: 900 over 60 months is 15 a month and 180 a year.
        SetDepreciationNorms(book, months, sum);
        book.OutputSection(QStringLiteral("Таблица"));
    }
    // Closes the last group, which no following row closes. Without any rows first is still true
    // and nothing is output.
    if (!r.Broken && !first && group[4] != 0)
        book.OutputSection(QStringLiteral("Подвал"));
}

// Ties each routine's name to its function, sections and values. The names are plain text, so they
// have to match those used in the two fill routines letter for letter.
void RegisterInventoryCards()
{
    QStringList cardValues = {QStringLiteral("Стоимость_Тек")};
    for (int n = 1; n <= 3; ++n)
        cardValues << QStringLiteral("Комплектация%1").arg(n);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillInventoryCard"), FillInventoryCard,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Движение"), QStringLiteral("Заголовок_2"), QStringLiteral("Прием"),
                                    QStringLiteral("Перемещение"), QStringLiteral("ВР_Пусто"), QStringLiteral("Подвал")},
                                   cardValues);
    QStringList card;
    for (const char* name : {"Источник", "Счет", "ДатаПоступления", "СрокЭксплуатации", "Стоимость", "НормаМесяц", "НормаГод", "СуммаМесяц",
                             "СуммаГод", "ПоследнееНачисление", "Комплектация", "ДатаВыбытия", "НомерВыбытия", "Примечание", "АМ_На_начало",
                             "Начало"})
        card << QString::fromUtf8(name);
    for (int n = 1; n <= 6; ++n)
        card << QStringLiteral("ДатаМод%1").arg(n) << QStringLiteral("СуммаМод%1").arg(n);
    for (int n = 1; n <= 3; ++n)
        card << QStringLiteral("ДатаПер%1").arg(n) << QStringLiteral("ЖурналВ%1").arg(n) << QStringLiteral("СуммаПерВ%1").arg(n)
             << QStringLiteral("ЖурналА%1").arg(n) << QStringLiteral("СуммаПерА%1").arg(n);
    for (int n = 1; n <= 6; ++n)
        card << QStringLiteral("ДатаКР%1").arg(n) << QStringLiteral("СуммаКР%1").arg(n);
    card << QStringLiteral("Исполнитель") << QStringLiteral("ИсполнительДолжность");
    // FillInventoryCard() compares the report key with the second of these to decide whether the
    // places are output, so the two spellings must stay alike.
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0511106"), QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504031")}, card);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillGroupInventoryCard"), FillGroupInventoryCard,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Таблица"), QStringLiteral("Подвал")});
    QStringList group;
    for (const char* name : {"Источник", "Счет", "ДатаПоступления", "СрокЭксплуатации", "Стоимость", "НормаМесяц", "НормаГод", "СуммаМесяц",
                             "СуммаГод", "ПоследнееНачисление", "ДатаВыбытия", "НомерВыбытия", "ПоступилоДата", "ПоступилоКол",
                             "ПоступилоСумма", "ВыбылоДата", "ВыбылоКол", "ВыбылоСумма", "ОстатокКол", "ОстатокСумма", "ДатаПер1", "СуммаПер1",
                             "ДатаПер2", "СуммаПер2", "ДатаПер3", "СуммаПер3", "Исполнитель", "ИсполнительДолжность"})
        group << QString::fromUtf8(name);
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504032")}, group);
}
