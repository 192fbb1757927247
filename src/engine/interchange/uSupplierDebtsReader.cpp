/*
 * Reads suppliers' debts from the first sheet of a workbook and creates one document for each
 * month that received rows. ReadSupplierDebts first checks the book, the write right and the year,
 * then walks the sheet once: an article line sets the article and detail for the supplier lines
 * under it, and each supplier line is spread over twelve months with a running balance.
 * Counterparties are resolved through a name table that PartiesByName builds beforehand, with a
 * question to the user when that fails. Rows wait in a map keyed by month, and documents are
 * created only after the walk, in month order.
 */
#include "engine/interchange/uSupplierDebtsReader.h"
#include "engine/interchange/uLoadDocument.h"
#include "engine/interchange/uWorkbookCells.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "platform/workbook/uF1Book.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>

#include <map>

namespace Interchange {

namespace {

const QString kDebts = QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ");
const QString kArticles = QStringLiteral("СПРАВОЧНИК.КОСГУ");
const QString kDetails = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ");
// The first row of the sheet's data.
constexpr int kFirstRow = 6;

// The counterparty of a name in the cached counterparties (0 when none).
int PartyByName(const QHash<QString, int>& parties, const QString& name)
{
    return parties.value(name, 0);
}

// Reads the cached dataset once, so that each supplier line costs a hash lookup instead of a scan.
// Names are trimmed and matched exactly, including case; of several equal names the first one met
// wins. Without a data context or an active dataset the table is empty and no name resolves.
QHash<QString, int> PartiesByName()
{
    QHash<QString, int> out;
    TDnDataSet* parties = DnDataContext() ? DnDataContext()->CachedDataSet(QStringLiteral("KAGDataSet")) : nullptr;
    if (!parties || !parties->ctClientDataSet1->Active())
        return out;
    cds::ClientDataSet* c = parties->ctClientDataSet1;
    // The scan moves the cursor of a dataset that is shared through the cache, so its position is
    // saved here and put back at the end.
    const cds::Bookmark mark = c->GetBookmark();
    for (c->First(); !c->Eof(); c->Next()) {
        const QString name = DataLayer::ValueText(parties->GetFieldValue(QStringLiteral("_DESCR_"))).trimmed();
        if (!name.isEmpty() && !out.contains(name))
            out.insert(name, RefIdOf(parties->GetFieldValue(QStringLiteral("_ID_"))));
    }
    if (c->BookmarkValid(mark))
        c->GotoBookmark(mark);
    return out;
}

// The year of the month documents: asked, proposing the current one; 0 when cancelled.
int AskYear()
{
    const int now = QDate::currentDate().year();
    QStringList years;
    // The current year comes first, then the five before it, and the next year last.
    for (int y = now; y >= now - 5; --y)
        years << QStringLiteral("%1=%1").arg(y);
    years << QStringLiteral("%1=%1").arg(now + 1);
    TReferenceServices* services = ReferenceServices();
    // With no services to ask through, the current year is taken without a question.
    if (!services)
        return now;
    return services->ChooseValueFromList(years, QStringLiteral("Год документов задолженности")).toInt();
}

// One supplier's figures for one month. J1, J2 and J3 come from sheet columns 3 to 5 and are
// filled for January only; Before and After are the balance around that month's Presented and
// Paid.
struct TMonthRow {
    int Article = 0, Detail = 0, Party = 0;
    double J1 = 0, J2 = 0, J3 = 0, Before = 0, Presented = 0, Paid = 0, After = 0;
};

}  // namespace

// The article must be equal and the rest must contain the fragment in the same case: "223" with "
// теплоснабжение" gives "001". The first matching entry wins, so a 225 line naming both "ремонт"
// and "прочие" gets "005".
QString ArticleDetailCode(const QString& article, const QString& rest)
{
    static const char* const details[][3] = {{"223", "тепло", "001"},  {"223", "электроэ", "002"}, {"223", "вода", "003"},
                                             {"225", "ремонт", "005"}, {"225", "прочие", "004"}};
    for (const auto& d : details)
        if (article == QLatin1String(d[0]) && rest.contains(QString::fromUtf8(d[1])))
            return QString::fromLatin1(d[2]);
    return QString();
}

// Only the two leading characters are exchanged, so "ЧП Маяк" becomes "ИП Маяк" and the same
// letters further on stay.
QString SupplierName(const QString& text)
{
    QString name = text.trimmed();
    if (name.startsWith(QStringLiteral("ЧП")))
        name.replace(0, 2, QStringLiteral("ИП"));
    return name;
}

bool ReadSupplierDebts(TLoadDocument& loader)
{
    if (!loader.Workbook) {
        loader.LastError = QStringLiteral("Файл не прочитан");
        return false;
    }
    // Checked before anything is asked or read. When there are no reference services, the check is
    // passed over.
    if (ReferenceServices() && !ReferenceServices()->HasWriteRight(kDebts)) {
        loader.LastError = QStringLiteral("Вы не имеете прав изменения информации!");
        return false;
    }
    // A year already set in the loader suppresses the question. A cancelled choice arrives as 0
    // and is caught by the range test below.
    const int year = loader.DocumentsYear > 0 ? loader.DocumentsYear : AskYear();
    if (year < 1900 || year > 9999) {
        loader.LastError = QStringLiteral("Загрузка отменена: не выбран год документов");
        return false;
    }
    TF1Book61& book = *loader.Workbook;
    book.SetSheet(1);
    TWorkbookCells cells(book);
    const QString sheet = book.SheetName(1);
    const QHash<QString, int> parties = PartiesByName();
    TCodeBook* articles = loader.Book(kArticles);
    TCodeBook* details = loader.Book(kDetails);

    // ---- the whole sheet is read first ----
    std::map<int, std::vector<TMonthRow>> months;
    int article = 0, detail = 0;
    bool asking = true;
    const int lastRow = cells.MaxRow();
    for (int r = kFirstRow; r <= lastRow; ++r) {
        if (!loader.ProgressOf(r - kFirstRow, lastRow - kFirstRow + 1))
            return false;
        const QString text = cells.ValueText(r, 1).trimmed();
        if (text.contains(QStringLiteral("Статья"))) {
            // "Статья 223 теплоснабжение" leaves "223 теплоснабжение": the first three characters
            // are the article code, and the remainder goes to ArticleDetailCode.
            const QString rest = QString(text).remove(QStringLiteral("Статья")).trimmed();
            const QString code = rest.left(3);
            article = articles->Valid ? articles->Find(code) : 0;
            if (article == 0)
                loader.LineMessage(r, QStringLiteral("лист \"%1\": статья \"%2\" не найдена в справочнике \"%3\"").arg(sheet, code, kArticles));
            // Cleared before the lookup, so that the detail of the previous article does not carry
            // over to suppliers under this one.
            detail = 0;
            const QString detailCode = ArticleDetailCode(code, rest.mid(3));
            if (!detailCode.isEmpty() && details->Valid)
                detail = details->Find(detailCode);
            continue;
        }
        // Total lines, however their case is written.
        const QString upper = text.toUpper();
        if (text.isEmpty() || upper.contains(QStringLiteral("ИТОГ")) || upper.contains(QStringLiteral("И Т О Г")) ||
            upper.contains(QStringLiteral("В С Е Г О")))
            continue;
        const QString name = SupplierName(text);
        int party = PartyByName(parties, name);
        // A name without a legal form is tried again in quotes behind each form, so that Маяк can
        // match ООО "Маяк" and then ЗАО "Маяк". A name that already starts with one of them is
        // looked up only as written.
        if (party == 0 && !name.startsWith(QStringLiteral("ЗАО")) && !name.startsWith(QStringLiteral("ООО"))) {
            party = PartyByName(parties, QStringLiteral("ООО \"") + name + QLatin1Char('"'));
            if (party == 0)
                party = PartyByName(parties, QStringLiteral("ЗАО \"") + name + QLatin1Char('"'));
        }
        // Limits the question to one per supplier line, whereas asking covers the whole sheet.
        bool asked = false;
        // A cell that is not a number is reported and counts as 0, so one bad amount does not lose
        // the supplier's other months.
        auto value = [&](int col) {
            bool ok = false;
            const double v = cells.Amount(r, col, &ok);
            if (!ok)
                loader.LineMessage(r, QStringLiteral("лист \"%1\", графа %2: сумма \"%3\" не является числом, взят 0")
                                          .arg(sheet)
                                          .arg(col)
                                          .arg(cells.Text(r, col).trimmed()));
            return ok ? v : 0.0;
        };
        double balance = 0;
        for (int m = 1; m <= 12; ++m) {
            TMonthRow row;
            if (m == 1) {
                row.J1 = value(3);
                row.J2 = value(4);
                row.J3 = value(5);
                // Opening values of 100, 50 and 30 give a balance of 120. If January then presents
                // 40 and pays 60, its After is 100, which is also February's Before.
                balance = row.J1 + row.J2 - row.J3;
            }
            // Each month takes two columns: January 6 and 7, December 28 and 29.
            row.Presented = value(2 * m + 4);
            row.Paid = value(2 * m + 5);
            // A month without movement gets no row even when a balance is outstanding; the balance
            // passes on unchanged. January is also kept when only its opening values are filled.
            if (row.J1 == 0 && row.J2 == 0 && row.J3 == 0 && row.Presented == 0 && row.Paid == 0)
                continue;
            // Reached only for a month with amounts, so suppliers with none raise no question.
            // Cancel stops further questions but not the load, and rows left without a
            // counterparty are kept with 0. A choice made here also holds for the supplier's later
            // months.
            if (party == 0 && asking && !asked) {
                asked = true;
                const int answer = ShowMessageBox(QStringLiteral("Контрагент \"") + name + QStringLiteral("\" не найден, найти вручную?"),
                                                  QStringLiteral("Не найден контрагент"), MB_YESNOCANCEL | MB_ICONQUESTION);
                if (answer == IDCANCEL)
                    asking = false;
                else if (answer == IDYES)
                    party = TLoadDocument::ChooseCounterparty(QStringLiteral(" \"") + name + QLatin1Char('"'), 0);
            }
            row.Article = article;
            row.Detail = detail;
            row.Party = party;
            row.Before = balance;
            balance += row.Presented - row.Paid;
            row.After = balance;
            months[m].push_back(row);
        }
    }
    // Until this point no document has been created, so stopping here leaves none behind.
    if (!loader.ProgressOf(1, 1))
        return false;
    if (months.empty()) {
        loader.LastError = QStringLiteral("Файл \"%1\", лист \"%2\": в нем нет сумм задолженности, документы не созданы")
                               .arg(QFileInfo(loader.FileName).fileName(), sheet);
        return false;
    }

    // ---- one document per month that has amounts ----
    for (const auto& [m, rows] : months) {
        // The last day of the month: stepping to the first of the next month and back one day
        // gives 28 or 29 for February without a table.
        const QDate date = QDate(year, m, 1).addMonths(1).addDays(-1);
        TDocument* doc = loader.CreateInterchangeDocument(kDebts, QString(), date, 0);
        if (!doc || !doc->Rows) {
            loader.LastError = QStringLiteral("Не удалось создать документ вида \"%1\"").arg(kDebts);
            return false;
        }
        loader.TargetDocument = doc;
        TDnDataSet* r = doc->Rows;
        const int connect = RefIdOf(doc->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
        const bool hasSaldo = loader.RowsHave(QStringLiteral("SALDOB_"));
        // Each document is new, so its numbering starts at 1.
        int npp = 1;
        for (const TMonthRow& row : rows) {
            if (!r->Insert()) {
                loader.LastError = QStringLiteral("Строку документа не удалось добавить");
                return false;
            }
            r->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(connect));
            r->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp++));
            r->SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(row.Article));
            r->SetFieldValue(QStringLiteral("_IDDKOSGU_"), cds::Value(row.Detail));
            r->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(row.Party));
            // The three opening values are written to the January document alone.
            if (m == 1) {
                r->SetFieldValue(QStringLiteral("_SUMJANPST_"), cds::Value(row.J1));
                r->SetFieldValue(QStringLiteral("_SUMJANDEC_"), cds::Value(row.J2));
                r->SetFieldValue(QStringLiteral("_SUMJAN1_"), cds::Value(row.J3));
            }
            if (hasSaldo)
                r->SetFieldValue(QStringLiteral("_SALDOB_"), cds::Value(row.Before));
            r->SetFieldValue(QStringLiteral("_SUMMESPRE_"), cds::Value(row.Presented));
            r->SetFieldValue(QStringLiteral("_SUMMESOPL_"), cds::Value(row.Paid));
            // The balance after the month is stored here, not the month's turnover.
            r->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(row.After));
            r->SetFieldValue(QStringLiteral("_FORMID_"), cds::Value(QStringLiteral("2205")));
            if (!r->Post()) {
                loader.LastError = QStringLiteral("Строку документа не удалось записать");
                return false;
            }
        }
    }
    // Several documents may have been made, so none of them is left as the loader's target.
    loader.TargetDocument = nullptr;
    loader.OpenAfterLoad = true;
    return true;
}

}  // namespace Interchange
