/*
 * Prints three stock reports by walking a report table and putting out named sections of the
 * workbook, chosen mostly by the row's _TYPE_. Values are set in the book before the section that
 * shows them goes out, so the order of calls matters throughout. The stock card carries a running
 * balance and turnovers from row to row and does no sorting itself, so its rows must come card by
 * card with the opening row first. The issue sheet first reshapes its template to one column per
 * material and only then puts out rows. TBookLookup serves it with records of the reference books.
 */
#include "reports/fill/uStockCards.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "platform/workbook/uF1Book.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDnF1Book.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>

#include <cmath>
#include <functional>
#include <memory>

namespace uStockCards {

// Empty or non-numeric text comes out as 0, which the stock card takes for an opening row and the
// issue sheet for a plain table row.
int Type(TDnDataSet& set)
{
    return LedgerText(set.GetFieldValue(QStringLiteral("_TYPE_"))).toInt();
}

double Number(TDnDataSet& set, const char* key)
{
    return set.GetFieldValue(QString::fromLatin1(key)).toDouble();
}

// The status line of a walk: shown when the whole percentage changes, and the events pumped then so
// that Ctrl+C can arrive.
class TPercentStatus
{
public:
    explicit TPercentStatus(int total) : Total(total) {}
    void Show(int count, const std::function<QString(double)>& text)
    {
        // An empty table has no percentage: the division below needs a positive total.
        if (Total <= 0)
            return;
        const double percent = double(count) / Total * 100;
        // The fraction is cut off, so the text changes about a hundred times however long the
        // table is: of 300 rows, rows 1 and 2 both give 0 and row 3 gives 1.
        const int whole = int(percent);
        if (whole == Shown)
            return;
        Shown = whole;
        if (TDnDataContext* context = DnDataContext())
            context->SetStatusText(text(percent));
        // Event handlers run here in the middle of a walk, so the loops that call Show test
        // r.Broken again before they fetch the next row.
        QCoreApplication::processEvents();
    }

private:
    int Total = 0;
    // No count from zero up gives -1, so the first call shows its text even at 0 percent.
    int Shown = -1;
};

void ShowStatusText(const QString& text)
{
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(text);
}

// The two parts of a "left=right" line of the form's lists.
std::pair<QString, QString> Halves(const QString& line)
{
    // Only the first "=" divides: "10=60=1" gives "10" and "60=1". A line without one is all left
    // half, with an empty right half.
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? std::make_pair(line, QString()) : std::make_pair(line.left(eq), line.mid(eq + 1));
}

}  // namespace uStockCards

using namespace uStockCards;

TBookLookup::TBookLookup(const QString& tableKey, int connectId, bool cached) : Key(tableKey), ConnectId(connectId), Cached(cached) {}

// Defined here, where TDnDataSet is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
TBookLookup::~TBookLookup() = default;

bool TBookLookup::Locate(int id)
{
    // Zero stands for no record and is not looked for. The id is read back after the search, so a
    // cursor standing on another record does not count as found.
    TDnDataSet* set = Set();
    return set && id != 0 && set->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, 0)
           && set->GetFieldValue(QStringLiteral("_ID_")).toInt() == id;
}

QString TBookLookup::Text(const QString& key)
{
    // Reads whatever record the set stands on, so a successful Locate must come first. Without a
    // data set the text is empty.
    TDnDataSet* set = Set();
    return set ? LedgerText(set->GetFieldValue(key)) : QString();
}

bool TBookLookup::HasField(const QString& column)
{
    // Asks the underlying client data set, where the column is named without the leading
    // underscore that GetFieldValue takes: "VALUE_" here, "_VALUE_" there.
    TDnDataSet* set = Set();
    return set && set->ctClientDataSet1 && set->ctClientDataSet1->FindField(column);
}

// Gives the console's copy when there is one, else the book's own reading of the table, else null.
// The console's copy is asked for anew on each call and is not owned here; the connect id plays a
// part only in the own reading.
TDnDataSet* TBookLookup::Set()
{
    if (Cached)
        if (TDnDataContext* ctx = DnDataContext())
            if (TDnDataSet* cached = ctx->CachedDataSet(Key))
                return cached;
    if (!Tried) {
        // Marked before the attempt, so a table that fails to open is tried once and not again at
        // every lookup.
        Tried = true;
        auto set = std::make_unique<TDnDataSet>(nullptr, Key, ConnectId);
        if (set->IsReady && set->Open())
            Own = std::move(set);
    }
    return Own.get();
}


// Walks the rows once, starting a new card whenever its keys change and keeping the balance and
// turnovers between rows. A card's figures are set only by its row of type 0, so that row has to
// come before the card's movements.
void FillStockCard(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    // The parameter set decides the kind of card: "2" selects fixed assets, with their own heading
    // section and two more keys to break on.
    const bool assets = LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_VIDNFA_"))) == QStringLiteral("2");
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    set.First();
    r.ProgressTotal = set.RecordCount();
    r.ProgressCount = 0;
    TPercentStatus status(r.ProgressTotal);
    double quantity = 0, cost = 0;
    // The card's turnovers, summed from its movement rows: the closing row carries the balance only.
    double inQty = 0, inSum = 0, outQty = 0, outSum = 0;
    int card = 0, warehouse = 0, person = 0;
    // Needed because the keys start as zeros: a first row whose ids are all zero would otherwise
    // look like the same card and get no heading.
    bool first = true;
    while (!r.Broken && set.Fetch()) {
        ++r.ProgressCount;
        status.Show(r.ProgressCount, [&r](double percent) { return r.ProgressCaption + QString::number(int(percent)) + QStringLiteral("%"); });
        const int connect = set.GetFieldValue(QStringLiteral("_CONNECT_")).toInt();
        // For other cards the warehouse and the person stay 0 on every row, so only _CONNECT_ can
        // start a new card.
        const int store = assets ? set.GetFieldValue(QStringLiteral("_IDSKLADOS_")).toInt() : 0;
        const int holder = assets ? set.GetFieldValue(QStringLiteral("_IDMOLOS_")).toInt() : 0;
        if (first || connect != card || store != warehouse || holder != person) {
            // The previous card's footer and the page break come before the new heading. The last
            // card has no successor to do this, so its footer is put out after the loop.
            if (!first) {
                book.OutputSection(QStringLiteral("Подвал"));
                book.AddPageBreak();
            }
            first = false;
            // The card's own account, or none when the chart lacks it (never the chart's current row).
            const int account = set.GetFieldValue(QStringLiteral("_IDACC_")).toInt();
            const bool found = chart && account != 0 && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(account), true, 0)
                               && chart->GetFieldValue(QStringLiteral("_ID_")).toInt() == account;
            // The source name and the account text must be in place before the heading section
            // goes out. When the account is not found both are emptied, so the previous card's
            // texts do not stay on.
            r.SetSourceName(found ? LedgerText(chart->GetFieldValue(QStringLiteral("_IFIN_"))) : QString());
            r.SetCellText(QStringLiteral("Счет"), found ? LedgerText(chart->GetFieldValue(QStringLiteral("_CODE_"))) : QString(), false);
            book.OutputSection(assets ? QStringLiteral("Заголовок2") : QStringLiteral("Заголовок"));
            book.OutputSection(QStringLiteral("Шапка"));
            card = connect;
            warehouse = store;
            person = holder;
        }
        switch (Type(set)) {
        case 0:
            book.OutputSection(QStringLiteral("НаНачало"));
            // The opening balance replaces the running figures instead of adding to them, and the
            // turnovers restart, which cuts the card off from the one before.
            quantity = Number(set, "_ECOL_");
            cost = Number(set, "_ESUMSEB_");
            inQty = inSum = outQty = outSum = 0;
            break;
        case 1:
            inQty += Number(set, "_DEBCOL_");
            inSum += Number(set, "_DEBSUM_");
            outQty += Number(set, "_CREDCOL_");
            outSum += Number(set, "_CREDSUM_");
            // The balance moves by receipt less issue. From an opening 10, a receipt of 5 gives 15
            // and an issue of 3 gives 12, while the turnovers stand at 5 and 3.
            quantity += Number(set, "_DEBCOL_") - Number(set, "_CREDCOL_");
            cost += Number(set, "_DEBSUM_") - Number(set, "_CREDSUM_");
            // Set after the sum and before the output, so the line shows the balance as it is
            // after its own movement.
            book.SetValue(QStringLiteral("Количество"), cds::Value(quantity));
            book.SetValue(QStringLiteral("Сумма"), cds::Value(cost));
            book.OutputSection(QStringLiteral("Таблица"));
            break;
        case 2:
            // The closing line takes the turnovers gathered above and leaves the balance alone.
            book.SetValue(QStringLiteral("ПриходКол"), cds::Value(inQty));
            book.SetValue(QStringLiteral("ПриходСумма"), cds::Value(inSum));
            book.SetValue(QStringLiteral("РасходКол"), cds::Value(outQty));
            book.SetValue(QStringLiteral("РасходСумма"), cds::Value(outSum));
            book.OutputSection(QStringLiteral("НаКонец"));
            break;
        default:
            break;
        }
    }
    // A stopped run ends without the footer. A table without rows still gets one, though no
    // heading has gone out.
    if (!r.Broken)
        book.OutputSection(QStringLiteral("Подвал"));
}

// Puts out one section for each row in the order of _NPP_, between a dated heading and a footer
// with the user's name.
void FillPriceList(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet || !r.DataSet2)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    // Clears what an earlier operation left in the status line.
    ShowStatusText(QString());
    const QDate date = r.DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    // The zero date (30.12.1899) is none.
    book.SetValue(QStringLiteral("на_дату"), cds::Value(date.isValid() && date > QDate(1899, 12, 30)
                                                           ? QStringLiteral("на ") + date.toString(QStringLiteral("dd.MM.yyyy"))
                                                           : QString()));
    book.OutputSection(QStringLiteral("Заголовок"));
    book.OutputSection(QStringLiteral("Шапка"));
    // The index is set before First, so that the walk starts at the lowest _NPP_.
    set.SetIndexFields(QStringLiteral("_NPP_"));
    set.First();
    const int total = set.RecordCount();
    TPercentStatus status(total);
    int number = 0;
    while (!r.Broken && set.Fetch()) {
        ++number;
        status.Show(number, [](double percent) {
            // The moment to show is judged by the truncated percentage but the text is rounded: at
            // row 2 of 3, 66.67 counts as 66 and reads 67. The width of 2 pads single digits.
            return QStringLiteral("Печатная форма - %1 %").arg(QString::number(std::round(percent), 'f', 0), 2);
        });
        const int type = Type(set);
        // Type 1 is a category and 7 an item; every other value, with 0 for an empty type among
        // them, is printed as a group.
        book.OutputSection(type == 1 ? QStringLiteral("Категория") : type == 7 ? QStringLiteral("Элемент") : QStringLiteral("Группа"));
    }
    if (r.Broken)
        return;
    QString user;
    // The name is known only when the data context is this kind of console. With another context,
    // or none, the cast gives null and the name stays empty.
    if (auto* console = dynamic_cast<TAppConsoleCustom*>(DnDataContext()))
        user = console->CurrentUserName;
    book.SetValue(QStringLiteral("Исполнитель"), cds::Value(user));
    book.OutputSection(QStringLiteral("Подвал"));
}

// Fills sheet 1 from a list of account pairs and sheet 2 from the third data set. The second part
// edits the template first and puts out the heading and the rows after that, so that they appear
// with all the material columns.
void FillStoresIssueSheet(TDNReport& r)
{
    if (!r.Book)
        return;
    DnF1Book& book = *r.Book;
    const int units = ShellServices() ? ShellServices()->ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ")) : 0;
    // Not cached, so that the table is read with the connect id of the units' enumeration and not
    // taken whole from the console.
    TBookLookup unit(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), units, false);
    TBookLookup material(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), -1, true);

    // The account pairs.
    book.SetSheet(1);
    book.OutputSectionRows(QStringLiteral("Заголовок1"));
    // A missing list counts as an empty one. The conditional makes a temporary list that lives
    // until the loop ends.
    for (const QString& line : r.ReportList2 ? *r.ReportList2 : QStringList()) {
        const auto [debit, credit] = Halves(line);
        book.SetValue(QStringLiteral("СчетДебета"), cds::Value(debit));
        book.SetValue(QStringLiteral("СчетКредита"), cds::Value(credit));
        book.OutputSectionRows(QStringLiteral("Таблица1"));
    }
    book.OutputSectionRows(QStringLiteral("Подвал1"));
    // With a one-sheet template or no third data set the report ends with the account pairs.
    if (book.NumSheets() < 2 || !r.DataSet3)
        return;

    // The table of issues: a column per material.
    TDnDataSet& set = *r.DataSet3;
    // The second sheet is fed from the third data set, so the book is turned to it before anything
    // is put out there.
    book.MainDataSet = &set;
    book.SetSheet(2);
    // The output row starts over for the new sheet.
    book.CurrentRow = 0;
    QStringList materials = r.ReportList1 ? *r.ReportList1 : QStringList();
    // A sheet has so many columns: the materials beyond the last one are left out, and said so.
    int room = F1::MaxCol;
    if (TF1Book61* t = book.Template()) {
        // The template's current sheet is remembered and put back, so measuring sheet 2 leaves the
        // template where it stood.
        const int sheet = t->Sheet();
        t->SetSheet(2);
        // One material column is already in the template, hence the minus one. With a limit of 100
        // columns and 6 in the template the room is 95, and 5 + 95 makes 100.
        room = F1::MaxCol - (t->LastCol() - 1);
        t->SetSheet(sheet);
    }
    if (materials.size() > room) {
        ShowMessageBox(QStringLiteral("Материалов больше, чем столбцов на листе: в ведомость выведены первые %1 из %2.")
                           .arg(room)
                           .arg(materials.size()),
                       QStringLiteral("Внимание"), MB_OK | MB_ICONWARNING);
        // The cut keeps the first materials in the order of the list.
        materials = materials.mid(0, room);
    }
    const int n = int(materials.size());
    const QString head = QStringLiteral("Шапка2");
    const QString column = QStringLiteral("Выдано");
    const QStringList rows = {QStringLiteral("Шапка2"), QStringLiteral("Таблица2"), QStringLiteral("Секция_1"), QStringLiteral("Секция_2"),
                              QStringLiteral("Секция_3")};
    // Row 8 of the heading numbers the columns. Materials get 2 to n + 1 and the signature n + 2:
    // with three materials that is 2, 3, 4 and then 5.
    book.SetTemplateCellText(8, 1, QString::number(n + 2), head, QStringLiteral("Роспись"));
    // The template's own column serves one material; more of them need the section widened in the
    // heading and in all the row sections alike, so that the columns stay in line.
    if (n > 1)
        r.WidenColumnSection(rows, column, n, &book);
    for (int i = 0; i < n; ++i) {
        // A line of the list reads "name=id".
        const auto [nameText, idText] = Halves(materials[i]);
        const int id = idText.trimmed().toInt();
        const int col = i + 1;
        book.SetTemplateCellText(1, col, nameText.trimmed(), head, column);
        // A material missing from the book keeps its name and column; its code and unit rows stay
        // as the template has them.
        if (material.Locate(id)) {
            book.SetTemplateCellText(2, col, material.Text(QStringLiteral("_CODE_")), head, column);
            const int u = material.Text(QStringLiteral("_IDEIZM_")).toInt();
            if (unit.Locate(u)) {
                book.SetTemplateCellText(3, col, unit.Text(QStringLiteral("_CODE_")), head, column);
                // The unit's name: its value where the book keeps one, else its description.
                book.SetTemplateCellText(4, col,
                                         unit.Text(unit.HasField(QStringLiteral("VALUE_")) ? QStringLiteral("_VALUE_")
                                                                                           : QStringLiteral("_DESCR_")),
                                         head, column);
            }
        }
        book.SetTemplateCellText(6, col, QStringLiteral("Выдано"), head, column);
        book.SetTemplateCellText(8, col, QString::number(i + 2), head, column);
        // The field is named after the material's id: for id 17 the cell holds <_F17>. It goes
        // into the row sections only, as mid(1) leaves out the heading.
        const QString field = QStringLiteral("<_F") + QString::number(id) + QLatin1Char('>');
        for (const QString& row : rows.mid(1))
            book.SetTemplateCellText(1, col, field, row, column);
    }
    // Without materials the one template column remains, so its heading texts are blanked.
    if (n == 0)
        for (int row = 1; row <= book.SectionRowCount(head); ++row)
            book.SetTemplateCellText(row, 1, QString(), head, column);
    book.OutputSectionRows(head);
    set.First();
    r.ProgressTotal = set.RecordCount();
    // The count also serves as the printed row number below, so it has to restart here.
    r.ProgressCount = 0;
    // No row's height is asked for: the rows are put out without measuring them.
    while (NextLedgerRowOf(r, set)) {
        book.SetValue(QStringLiteral("Номер_пп"), cds::Value(r.ProgressCount));
        const int type = Type(set);
        // Other types pick their section by number, type 2 giving "Секция_2". The sections
        // registered for this go from 1 to 3.
        book.OutputSectionRows(type == 0 ? QStringLiteral("Таблица2") : QStringLiteral("Секция_") + QString::number(type));
    }
}

// Ties each routine to the name it is registered under, with the sections it uses. The section and
// value names must match those in the routines letter for letter.
void RegisterStockCards()
{
    TDNReport::RegisterFillRoutine(QStringLiteral("FillStockCard"), FillStockCard,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Заголовок2"), QStringLiteral("Шапка"), QStringLiteral("НаНачало"),
                                    QStringLiteral("Таблица"), QStringLiteral("НаКонец"), QStringLiteral("Подвал")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillPriceList"), FillPriceList,
                                   {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Категория"), QStringLiteral("Группа"),
                                    QStringLiteral("Элемент"), QStringLiteral("Подвал")},
                                   {QStringLiteral("на_дату"), QStringLiteral("Исполнитель")});
    TDNReport::RegisterFillRoutine(QStringLiteral("FillStoresIssueSheet"), FillStoresIssueSheet,
                                   {QStringLiteral("Заголовок1"), QStringLiteral("Таблица1"), QStringLiteral("Подвал1"), QStringLiteral("Шапка2"),
                                    QStringLiteral("Таблица2"), QStringLiteral("Секция_1"), QStringLiteral("Секция_2"),
                                    QStringLiteral("Секция_3"), QStringLiteral("Выдано"), QStringLiteral("Роспись")});
    // Print values are listed by report key and not by routine.
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.СКЛАДСКАЯ_КАРТОЧКА")},
                                   {QStringLiteral("Количество"), QStringLiteral("Сумма"), QStringLiteral("ПриходКол"),
                                    QStringLiteral("ПриходСумма"), QStringLiteral("РасходКол"), QStringLiteral("РасходСумма"),
                                    QStringLiteral("Источник"), QStringLiteral("Счет"),
                                    QStringLiteral("Исполнитель"), QStringLiteral("ИсполнительДолжность")});
    TDNReport::RegisterPrintValues({QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ")},
                                   {QStringLiteral("СчетДебета"), QStringLiteral("СчетКредита"), QStringLiteral("Номер_пп"), QStringLiteral("Период")});
}
