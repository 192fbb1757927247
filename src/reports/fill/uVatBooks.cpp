/*
 * Prints the purchase and sales books, their additional sheets and the invoice journal from a
 * sorted report table. A book run keeps its state in TBookWalk: totals and row numbers accumulate
 * in the workbook's values, while the dates of the open sheet decide when StartBookSheet closes
 * one sheet and opens the next. The sort order is therefore part of the logic, as it keeps the
 * rows of a sheet or a journal part together. Values stay in the book from row to row, so those
 * that don't apply to a row are blanked before its section is output.
 */
#include "reports/fill/uVatBooks.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDnF1Book.h"

#include <QHash>

#include <array>

namespace uVatBooks {

// The purchase book is recognized by ReportKey and the register by ObjectKey. A report that isn't
// the purchase book is handled as sales.
const QString kPurchaseBook = QStringLiteral("ОТЧЕТ.КНИГА_ПОКУПОК");
const QString kSalesBook = QStringLiteral("ОТЧЕТ.КНИГА_ПРОДАЖ");
const QString kInvoiceRegister = QStringLiteral("ОТЧЕТ.РЕЕСТР_СЧЕТОВ_ФАКТУР");

// The book's totals and the report-table columns they add up.
const std::pair<const char*, const char*> kBookTotals[] = {
    {"Итог", "_SUM_"},          {"ИтогНДС", "_NDS_"},       {"Итог18", "_SUMFREE18_"}, {"ИтогНДС18", "_SUMNDS18_"},
    {"Итог10", "_SUMFREE10_"},  {"ИтогНДС10", "_SUMNDS10_"}, {"Итог0", "_SUMFREE0_"},   {"Итог20", "_SUMFREED_"},
    {"ИтогНДС20", "_SUMNDSD_"}, {"ИтогОсв", "_SUMFREE_"},
};

QString InvoiceDateText(const cds::Value& v)
{
    return FormatDateText(true, v.toDate());
}

// The state of one walk over the book's rows.
struct TBookWalk
{
    // The three references are filled by position in FillPurchaseSalesBook, so they have to stay
    // first and in this order. They refer to the caller's objects, which must outlive the walk.
    TDNReport& R;
    DnF1Book& Book;
    TDnDataSet& Set;
    bool Newer = false;
    bool Purchase = false;
    QString SheetKind;          // "", "Текущий" or "Корректируемый"
    // Both start as null dates, which means that no sheet is open yet.
    QDate CurrentSheet, CorrectedSheet;
    int SheetCount = 0;
    // Spares a query per row when the same counterparty comes up again. Only those found are kept.
    QHash<int, std::array<QString, 3>> Counterparties;   // id -> name, INN, KPP

    void Put(const QString& name, const cds::Value& v, const QString& mode = QString())
    {
        Book.SetValue(name, v, mode);
    }
    // Keys are plain ASCII, so fromLatin1 is enough; the Cyrillic value names need fromUtf8.
    QString Field(const char* key) const { return LedgerText(Set.GetFieldValue(QString::fromLatin1(key))); }

    void SetTotalsFromRow(bool fromRow)
    {
        // Replaces the totals instead of adding: with the row's own amounts for a brought-forward
        // row, otherwise with zeros.
        for (const auto& [name, field] : kBookTotals)
            Put(QString::fromUtf8(name), fromRow ? Set.GetFieldValue(QString::fromLatin1(field)) : cds::Value(0.0));
    }

    // The sheet of an additional sheet's date: the open sheet closed first, its headers and the
    // brought-forward row.
    void StartBookSheet(int rowType, const QDate& previous)
    {
        // The closing sections of the previous sheet print its totals, so they must go out before
        // the totals are replaced below. A zero date means this is the first sheet and there is
        // nothing to close.
        if (!IsZeroDate(previous)) {
            Book.OutputSection(QStringLiteral("Итог"));
            Book.OutputSection(QStringLiteral("Подвал"));
            Book.AddPageBreak();
        }
        ++SheetCount;
        // Set before the headings are output, so that they can show the new number.
        Put(QStringLiteral("Номер_лист"), cds::Value(SheetCount));
        const QStringList headers = Newer ? QStringList{QStringLiteral("ЗаголовокДЛ"), QStringLiteral("Заголовок2"),
                                                        QStringLiteral("ЗаголовокДЛ2")}
                                          : QStringList{QStringLiteral("Заголовок_1"), QStringLiteral("Заголовок_2дл"),
                                                        QStringLiteral("Заголовок_3"), QStringLiteral("Заголовок_4дл")};
        for (const QString& s : headers)
            Book.OutputSection(s);
        Book.OutputSection(QStringLiteral("Шапка"));
        // Row numbers start again on every sheet; the first row adds 1 and prints 1.
        Put(QStringLiteral("Номер_п_п"), cds::Value(0));
        // A brought-forward row of 1000 makes the opening line show 1000, and rows of 200 and 50
        // then close the sheet at 1250. Without such a row a "Корректируемый" sheet starts from
        // zero, while a "Текущий" one carries on from the totals of the sheet before it.
        if (rowType == 0)
            SetTotalsFromRow(true);
        else if (SheetKind == QStringLiteral("Корректируемый"))
            SetTotalsFromRow(false);
        Book.OutputSection(QStringLiteral("Начало"));
    }

    // Name, INN and KPP of a counterparty, or of the report's legal entity for 0.
    void SetCounterpartyValues(int id)
    {
        if (id == 0) {
            // Without a parameter set the id is 0.
            const int url = R.DataSet2 ? R.DataSet2->GetFieldValue(QStringLiteral("_IDURL_")).toInt() : 0;
            Put(QStringLiteral("Контрагент"), cds::Value(LegalEntityText(url, QStringLiteral("_DESCRPRNT_"))));
            Put(QStringLiteral("ИНН"), cds::Value(LegalEntityText(url, QStringLiteral("_INN_"))));
            Put(QStringLiteral("КПП"), cds::Value(LegalEntityText(url, QStringLiteral("_KPP_"))));
            return;
        }
        auto it = Counterparties.find(id);
        if (it == Counterparties.end()) {
            // The query is narrowed to one id before it is opened, so the whole reference isn't
            // read.
            TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), -1);
            set.AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
            std::array<QString, 3> found;
            bool ok = set.IsReady && set.Open() && set.RecordCount() > 0;
            if (ok) {
                set.First();
                found = {LedgerText(set.GetFieldValue(QStringLiteral("_DESCRPRNT_"))),
                         LedgerText(set.GetFieldValue(QStringLiteral("_INN_"))),
                         LedgerText(set.GetFieldValue(QStringLiteral("_KPP_")))};
            }
            // A failed lookup isn't cached either, so the next row with this id asks again.
            if (!ok)
                return;   // not found: the three values keep what they had
            it = Counterparties.insert(id, found);
        }
        Put(QStringLiteral("Контрагент"), cds::Value((*it)[0]));
        Put(QStringLiteral("ИНН"), cds::Value((*it)[1]));
        Put(QStringLiteral("КПП"), cds::Value((*it)[2]));
    }

    QString LegalEntityText(int id, const QString& field)
    {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), -1);
        set.AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
        // An unavailable, unopened or empty set gives empty text, so for the legal entity the
        // three values are cleared and don't keep the previous row's.
        if (!set.IsReady || !set.Open() || set.RecordCount() == 0)
            return {};
        set.First();
        return LedgerText(set.GetFieldValue(field));
    }

    // The invoice details of the older layout.
    void SetInvoiceValues()
    {
        // An invoice of one kind fills only some of these six. Without the blanking, an ordinary
        // invoice after a correction would print the correction's number and date.
        for (const char* name : {"НомерСФ", "ДатаСФ", "НомерИзменения", "ДатаИзменения", "НомерКорректировки", "ДатаКорректировки"})
            Put(QString::fromUtf8(name), cds::Value(QString()));
        const bool reversal = Field("_ISSTORNO_") == QStringLiteral("1");
        // A reversal names the report's own legal entity in place of the counterparty; passing 0
        // asks for that.
        SetCounterpartyValues(reversal ? 0 : Set.GetFieldValue(QStringLiteral("_IDKAG_")).toInt());
        // Fills a number and its date together, so that the two can't come from different
        // documents.
        const auto number = [this](const char* numberKey, const char* dateKey, const char* numberName, const char* dateName) {
            Put(QString::fromUtf8(numberName), cds::Value(Field(numberKey)));
            Put(QString::fromUtf8(dateName), cds::Value(InvoiceDateText(Set.GetFieldValue(QString::fromLatin1(dateKey)))));
        };
        // Kind 0 is numbered by the side of the book. Kinds 1 and 2 show _NUMCOR_ as the invoice
        // and add the number of the change or the correction. Any other kind leaves all six blank.
        switch (Set.GetFieldValue(QStringLiteral("_SFTYPE_")).toInt()) {
        case 0:
            if (Purchase)
                number("_SFPNUM_", "_SFPDATE_", "НомерСФ", "ДатаСФ");
            else
                number("_SFNUM_", "_SFDATE_", "НомерСФ", "ДатаСФ");
            break;
        case 1:
            number("_NUMCOR_", "_DATECOR_", "НомерСФ", "ДатаСФ");
            number("_NUMISM_", "_DATEISM_", "НомерИзменения", "ДатаИзменения");
            break;
        case 2:
            number("_NUMCOR_", "_DATECOR_", "НомерСФ", "ДатаСФ");
            // the correction's own number is on the side of the book, a reversal's on the other
            if (Purchase != reversal)
                number("_SFPNUM_", "_SFPDATE_", "НомерКорректировки", "ДатаКорректировки");
            else
                number("_SFNUM_", "_SFDATE_", "НомерКорректировки", "ДатаКорректировки");
            break;
        default:
            break;
        }
    }
};

}  // namespace uVatBooks

using namespace uVatBooks;

void FillPurchaseSalesBook(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    TBookWalk w{r, book, set};
    // A report not created as the register of invoices prints the book.
    const bool asRegister = r.ObjectKey == kInvoiceRegister;
    w.Purchase = r.ReportKey == kPurchaseBook;
    w.SheetKind = r.ReportText2.trimmed();
    // Any sheet kind means additional sheets. Their headings depend on the sheet, so they are
    // output by StartBookSheet during the walk and not before it.
    const bool additional = !w.SheetKind.isEmpty();
    const bool byPurchaseDate = r.DataSet2 && LedgerText(r.DataSet2->GetFieldValue(QStringLiteral("_SORTBP_"))) == QStringLiteral("1");
    // The template's own sections tell the layout: only the newer one has ЗаголовокР.
    w.Newer = book.SectionExists(QStringLiteral("ЗаголовокР"));
    w.Put(QStringLiteral("Номер_п_п"), cds::Value(0));
    // The rows below are added in the "+" mode, so the totals need a zero to start from.
    w.SetTotalsFromRow(false);

    if (w.Newer) {
        // One template serves both the book and the register: the columns of the one not being
        // printed are removed before any section is output. This is done for purchases only.
        if (w.Purchase)
            book.DeleteColumnSection(QString(), asRegister ? QStringLiteral("Книга") : QStringLiteral("Реестр"));
        if (!additional) {
            book.OutputSection(QStringLiteral("Заголовок1"));
            book.OutputSection(asRegister ? QStringLiteral("ЗаголовокР") : QStringLiteral("ЗаголовокК"));
            book.OutputSection(QStringLiteral("Заголовок2"));
            book.OutputSection(QStringLiteral("Заголовок3"));
            book.OutputSection(QStringLiteral("Шапка"), false, true);
        }
    } else if (!additional) {
        for (const char* s : {"Заголовок_1", "Заголовок_2", "Заголовок_3", "Заголовок_4"})
            book.OutputSection(QString::fromUtf8(s));
        book.OutputSection(QStringLiteral("Шапка"), false, true);
    }

    // The sales book of the main kind sorts by "_ITEMDATE_;SFNUM_". A purchase book by purchase
    // date with "Текущий" sheets sorts by "_DLDATE_;TYPE_;SFPDATE_;SFPNUM_". The underscore is put
    // in front of the finished list, so it falls on whichever key comes first.
    QString keys = w.Purchase && byPurchaseDate ? QStringLiteral("SFPDATE_") : QStringLiteral("ITEMDATE_");
    keys += w.Purchase ? QStringLiteral(";SFPNUM_") : QStringLiteral(";SFNUM_");
    if (additional) {
        // The sheet's date goes in front of TYPE_ and TYPE_ in front of the rest: rows of a sheet
        // stay together and the brought-forward row "0" leads them, which is how StartBookSheet
        // gets to see it.
        keys = QStringLiteral("TYPE_;") + keys;
        if (w.SheetKind == QStringLiteral("Текущий"))
            keys = QStringLiteral("DLDATE_;") + keys;
        else if (w.SheetKind == QStringLiteral("Корректируемый"))
            keys = QStringLiteral("OFDATE_;") + keys;
    }
    StartLedgerWalk(r, QLatin1Char('_') + keys);

    while (NextLedgerRow(r)) {
        // only "0" marks the brought-forward row; any other value (an empty one too) is a row of the book
        const int type = w.Field("_TYPE_") == QStringLiteral("0") ? 0 : 1;
        if (w.SheetKind == QStringLiteral("Текущий")) {
            const QDate date = set.GetFieldValue(QStringLiteral("_DLDATE_")).toDate();
            // Two zero dates count as equal even if they are stored differently, so rows without a
            // date don't open a sheet of their own at the start.
            if (date != w.CurrentSheet && !(IsZeroDate(date) && IsZeroDate(w.CurrentSheet))) {
                // The old date is passed on before it is overwritten, since StartBookSheet decides
                // by it whether a sheet has to be closed.
                w.StartBookSheet(type, w.CurrentSheet);
                w.CurrentSheet = date;
            }
        } else if (w.SheetKind == QStringLiteral("Корректируемый")) {
            // The same rule as above, with the date of the corrected period's field and its own
            // open-sheet date.
            const QDate date = set.GetFieldValue(QStringLiteral("_OFDATE_")).toDate();
            if (date != w.CorrectedSheet && !(IsZeroDate(date) && IsZeroDate(w.CorrectedSheet))) {
                w.StartBookSheet(type, w.CorrectedSheet);
                w.CorrectedSheet = date;
            }
        }
        // the brought-forward row of a sheet is not listed
        if (additional && type == 0)
            continue;
        // The number and the totals are raised before the row is output, so a row that shows them
        // includes itself.
        w.Put(QStringLiteral("Номер_п_п"), cds::Value(1), QStringLiteral("+"));
        for (const auto& [name, field] : kBookTotals)
            w.Put(QString::fromUtf8(name), set.GetFieldValue(QString::fromLatin1(field)), QStringLiteral("+"));
        // Only the older layout takes the invoice details from these values, so the newer one is
        // also spared the counterparty queries.
        if (!w.Newer)
            w.SetInvoiceValues();
        book.OutputSection(QStringLiteral("Таблица"));
    }
    if (r.Broken)
        return;
    // StartBookSheet closes a sheet only when another follows, so the last one, or the single main
    // book, is closed here.
    book.OutputSection(QStringLiteral("Итог"));
    r.SetSignatures(r.DataSet2 ? r.DataSet2->GetFieldValue(QStringLiteral("_IDURL_")).toInt() : 0);
    book.OutputSection(QStringLiteral("Подвал"));
}

void FillInvoiceJournal(TDNReport& r)
{
    if (!r.Book || !r.MainDataSet)
        return;
    DnF1Book& book = *r.Book;
    TDnDataSet& set = *r.MainDataSet;
    const QString rouble = QStringLiteral("Российский рубль, 643");
    const bool currencies = ShellServices()->GeneralOption(QStringLiteral("_ISCUR_")).trimmed() == QStringLiteral("1");
    // Without currency accounting the text is the same for the whole journal and is set once,
    // before the title.
    if (!currencies)
        book.SetValue(QStringLiteral("Валюта"), cds::Value(rouble));
    book.OutputSection(QStringLiteral("Заголовок"));
    // The part comes first in the order: each change of it outputs a heading, so scattered rows
    // would repeat headings.
    StartLedgerWalk(r, QStringLiteral("_TYPE_;ITEMDATE_"));
    // 0 means no part yet, which keeps the separator from being output ahead of the first part.
    // Rows whose type reads as 0 at the start get no heading.
    int part = 0;
    int number = 0;
    QHash<int, QString> currencyTexts;
    const auto put = [&book](const char* name, const cds::Value& v) { book.SetValue(QString::fromUtf8(name), v); };
    while (NextLedgerRow(r)) {
        const int type = LedgerText(set.GetFieldValue(QStringLiteral("_TYPE_"))).toInt();
        if (type != part) {
            if (part != 0)
                book.OutputSection(QStringLiteral("Разделитель"));
            part = type;
            book.OutputSection(QStringLiteral("Шапка_") + QString::number(part));
            // Numbering starts again in each part.
            number = 0;
        }
        put("Номер_п_п", cds::Value(++number));
        // Blanked for every row, because the code below fills only those that apply: a zero amount
        // prints as an empty cell, not as 0.
        for (const char* name : {"НомерИзменения", "ДатаИзменения", "НомерКорректировки", "ДатаКорректировки", "Сумма", "НДС",
                                 "СуммаУвеличение", "СуммаУменьшение", "НДСУменьшение", "НДСУвеличение"})
            put(name, cds::Value(QString()));
        if (currencies) {
            const int id = set.GetFieldValue(QStringLiteral("_IDCUR_")).toInt();
            auto it = currencyTexts.constFind(id);
            // The text is kept under the id whatever the lookup gave, so a currency that isn't
            // found is asked for once and printed as the rouble.
            if (it == currencyTexts.constEnd()) {
                TDnDataSet cur(nullptr, QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), -1);
                cur.AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
                QString text = rouble;
                // Id 0 takes the rouble text without opening the reference.
                if (id != 0 && cur.IsReady && cur.Open() && cur.RecordCount() > 0) {
                    cur.First();
                    const QString code = LedgerText(cur.GetFieldValue(QStringLiteral("_CODEOKEI_")));
                    // These two codes print the fixed rouble text; any other currency prints as
                    // its name, a comma and its code.
                    if (code != QStringLiteral("383") && code != QStringLiteral("810"))
                        text = LedgerText(cur.GetFieldValue(QStringLiteral("_DESCR_"))) + QStringLiteral(", ") + code;
                }
                it = currencyTexts.insert(id, text);
            }
            put("Валюта", cds::Value(*it));
        }
        for (const auto& [name, field] : {std::pair{"Сумма", "_SUM_"}, std::pair{"НДС", "_NDS_"}}) {
            const cds::Value v = set.GetFieldValue(QString::fromLatin1(field));
            if (v.toDouble() != 0)
                put(name, v);
        }
        const int kind = set.GetFieldValue(QStringLiteral("_SFTYPE_")).toInt();
        // Both kinds below use the same number and date fields; the kind decides only under which
        // names they are printed.
        const cds::Value changeNumber(LedgerText(set.GetFieldValue(QStringLiteral("_NUMISM_"))));
        const cds::Value changeDate(InvoiceDateText(set.GetFieldValue(QStringLiteral("_DATEISM_"))));
        if (kind == 1) {
            put("НомерИзменения", changeNumber);
            put("ДатаИзменения", changeDate);
        } else if (kind == 2) {
            const double sum = set.GetFieldValue(QStringLiteral("_SUMCOR_")).toDouble();
            const double vat = set.GetFieldValue(QStringLiteral("_NDSCOR_")).toDouble();
            // The sign of each amount picks its column, and the amount is printed without it. A
            // sum of 120 with VAT of -20 fills СуммаУвеличение with 120 and НДСУменьшение with 20.
            // Zero counts as an increase and prints 0.
            put(sum >= 0 ? "СуммаУвеличение" : "СуммаУменьшение", cds::Value(sum >= 0 ? sum : -sum));
            put(vat >= 0 ? "НДСУвеличение" : "НДСУменьшение", cds::Value(vat >= 0 ? vat : -vat));
            put("НомерКорректировки", changeNumber);
            put("ДатаКорректировки", changeDate);
        }
        book.OutputSection(QStringLiteral("Таблица"));
    }
    if (r.Broken)
        return;
    // The signature values are set before the footer, the section that follows them.
    r.SetSignatures(r.DataSet2 ? r.DataSet2->GetFieldValue(QStringLiteral("_IDURL_")).toInt() : 0);
    book.OutputSection(QStringLiteral("Подвал"));
}

void RegisterVatBooks()
{
    // The list joins the sections of both layouts with the two column sections, Книга and Реестр,
    // that DeleteColumnSection removes.
    TDNReport::RegisterFillRoutine(
        QStringLiteral("FillPurchaseSalesBook"), FillPurchaseSalesBook,
        {QStringLiteral("Заголовок1"), QStringLiteral("ЗаголовокК"), QStringLiteral("ЗаголовокР"), QStringLiteral("Заголовок2"),
         QStringLiteral("Заголовок3"), QStringLiteral("ЗаголовокДЛ"), QStringLiteral("ЗаголовокДЛ2"), QStringLiteral("Шапка"),
         QStringLiteral("Начало"), QStringLiteral("Таблица"), QStringLiteral("Итог"), QStringLiteral("Подвал"),
         QStringLiteral("Книга"), QStringLiteral("Реестр"), QStringLiteral("Заголовок_1"), QStringLiteral("Заголовок_2"),
         QStringLiteral("Заголовок_3"), QStringLiteral("Заголовок_4"), QStringLiteral("Заголовок_2дл"),
         QStringLiteral("Заголовок_4дл")});
    QStringList journalSections = {QStringLiteral("Заголовок"), QStringLiteral("Разделитель"), QStringLiteral("Таблица"),
                                   QStringLiteral("Подвал")};
    // The journal builds its heading names from the part number, so the nine single-digit parts
    // are declared.
    for (int part = 1; part <= 9; ++part)
        journalSections << QStringLiteral("Шапка_") + QString::number(part);
    TDNReport::RegisterFillRoutine(QStringLiteral("FillInvoiceJournal"), FillInvoiceJournal, journalSections);
    // Shared by the books and the journal. Номер_п_п has to stay first, because the books list it
    // themselves and drop it from here with mid(1).
    const QStringList common = {QStringLiteral("Номер_п_п"), QStringLiteral("Директор"), QStringLiteral("Бухгалтер"),
                                QStringLiteral("ИП"), QStringLiteral("Реквизит"), QStringLiteral("Период"),
                                QStringLiteral("НомерСФ"), QStringLiteral("ДатаСФ"), QStringLiteral("НомерИзменения"),
                                QStringLiteral("ДатаИзменения")};
    TDNReport::RegisterPrintValues(
        {kPurchaseBook, kSalesBook},
        QStringList{QStringLiteral("Номер_п_п"), QStringLiteral("Номер_лист"), QStringLiteral("Итог"), QStringLiteral("ИтогНДС"),
                    QStringLiteral("Итог18"), QStringLiteral("ИтогНДС18"), QStringLiteral("Итог10"), QStringLiteral("ИтогНДС10"),
                    QStringLiteral("Итог0"), QStringLiteral("Итог20"), QStringLiteral("ИтогНДС20"), QStringLiteral("ИтогОсв")}
            + common.mid(1)
            + QStringList{QStringLiteral("НомерКорректировки"), QStringLiteral("ДатаКорректировки"), QStringLiteral("Контрагент"),
                          QStringLiteral("ИНН"), QStringLiteral("КПП")});
    TDNReport::RegisterPrintValues(
        {QStringLiteral("ОТЧЕТ.ЖУРНАЛ_СФ")},
        common
            + QStringList{QStringLiteral("Валюта"), QStringLiteral("НомерКорректировки"), QStringLiteral("ДатаКорректировки"),
                          QStringLiteral("Сумма"), QStringLiteral("НДС"), QStringLiteral("СуммаУвеличение"),
                          QStringLiteral("СуммаУменьшение"), QStringLiteral("НДСУменьшение"), QStringLiteral("НДСУвеличение")});
}
