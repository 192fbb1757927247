// Stock movements: the receipt order for materials, the requisition-waybill (materials issued,
// fixed assets put into service, assets moved inside the institution) and the write-off acts.

#include "reports/printforms/uDocumentPrinting.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1Book.h"

// The account comes from the document header, and the same id then resolves both analytics texts,
// so all three values belong to one account. They are set before OutputTitleAndRows, ahead of
// every section this form prints.
void TDocumentPrinting::FillStockReceiptOrder()
{
    const int account = RefIdOf(HeaderField(QStringLiteral("_IDACCKS_")));
    SetValue(QStringLiteral("Счет"), cds::Value(BudgetAccountNumber(account, 0, 0)));
    SetValue(QStringLiteral("КБК"), cds::Value(SubcontoText(account, 1, RefIdOf(HeaderField(QStringLiteral("_IDANL1KS_"))), true)));
    SetValue(QStringLiteral("КОСГУ"), cds::Value(SubcontoText(account, 2, RefIdOf(HeaderField(QStringLiteral("_IDANL2KS_"))), false)));
    OutputTitleAndRows();
    Output(QStringLiteral("Итог"));
    Output(QStringLiteral("Подвал"));
}

// Stops at the first row flagged "1" and leaves the dataset standing on it, so a caller that goes
// on to read rows must start again with First(). With no such row, or no rows at all, it shows the
// message and clears ShowResult itself; the caller only has to return.
bool TDocumentPrinting::HasAssetsPutIntoService()
{
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next())
            if (TrimmedText(RowField(QStringLiteral("_ISINEXPL_"))) == QLatin1String("1"))
                return true;
    }
    ShowMessageBox(QStringLiteral("Документ не имеет ОС вводимых в эксплуатацию"), QStringLiteral("Ошибка"), MB_ICONERROR);
    ShowResult = false;
    return false;
}

// Serves several document kinds with one layout. The kind decides which amount is totalled,
// _SUMSEB_ for materials and _SUM_ for assets put into service, and whether rows are filtered. A
// document of another kind prints all its rows and has no total computed here.
void TDocumentPrinting::FillRequisition()
{
    const QString kind = Document->Kind;
    const bool materials = kind == QStringLiteral("ВЫБЫТИЕ_МПЗ");
    const bool intoService = kind == QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС");
    // AddValue accumulates, so the total has to start from zero before the row loop. For other
    // kinds the value is left untouched.
    if (materials || intoService)
        SetValue(QStringLiteral("СуммаДокумента"), cds::Value(0));
    // The recipient fields are blanked for every kind and filled again only for assets put into
    // service, so the other kinds print them empty.
    for (const char* name : {"На_Склад", "На_МОЛ", "На_МОЛ_Должность"})
        SetValue(QString::fromUtf8(name), cds::Value(QString()));
    // The check stands before the first Output, so a document with nothing to put into service is
    // left without any printed section.
    if (intoService) {
        if (!HasAssetsPutIntoService())
            return;
        SetValue(QStringLiteral("На_Склад"), cds::Value(PathText(Document->Header, QStringLiteral("СКЛАД[НАИМЕНОВАНИЕ]"))));
        SetValue(QStringLiteral("На_МОЛ"),
                 cds::Value(PathText(Document->Header, QStringLiteral("МОЛ[СОТРУДНИК][ФИЗИЧЕСКОЕЛИЦО][Ф.И.О.(СОКР.)]"))));
        SetValue(QStringLiteral("На_МОЛ_Должность"),
                 cds::Value(PathText(Document->Header, QStringLiteral("МОЛ[СОТРУДНИК][ДОЛЖНОСТЬ]"))));
    }
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (intoService) {
                // Skipping comes before both the adding and the printing, so the total covers
                // exactly the rows that appear in the table.
                if (TrimmedText(RowField(QStringLiteral("_ISINEXPL_"))) == QLatin1String("0"))
                    continue;
                AddValue(QStringLiteral("СуммаДокумента"), RowField(QStringLiteral("_SUM_")));
            }
            SetValue(QStringLiteral("Счет"), cds::Value(BudgetAccountNumber(RefIdOf(RowField(QStringLiteral("_IDACCBS_"))), 0, 0)));
            Output(QStringLiteral("Таблица"));
            // Here the amount is added after the row is printed, while for assets it is added
            // before. With rows of 100 and 50, the second materials row is printed while the total
            // is still 100, but the second asset row while it is 150; by the closing section both
            // have reached 150.
            if (materials)
                AddValue(QStringLiteral("СуммаДокумента"), RowField(QStringLiteral("_SUMSEB_")));
        }
    }
    Output(QStringLiteral("Итог"));
    Output(QStringLiteral("Подвал"));
}

// The credit is taken from each row, while the debit comes either once from the header or from
// each row. The print form key and the document kind are tested separately, so totalling at cost
// and the fixed-asset layout can combine.
void TDocumentPrinting::FillWriteOffAct()
{
    const bool atCost = PrintFormKey == QStringLiteral("АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ");
    const bool assets = Document->Kind == QStringLiteral("СПИСАНИЕ_ОС");
    // Reads a reference id from the current row or from the header. With row set to true the
    // result depends on the dataset's position, so such calls belong inside the row loop.
    auto id = [&](bool row, const char* key) {
        return RefIdOf(row ? RowField(QString::fromUtf8(key)) : HeaderField(QString::fromUtf8(key)));
    };
    // The debit per row: outside budget accounting when the business operation says so.
    bool perRow = false;
    // In budget mode the operation is not looked up at all and perRow stays false, so the header
    // debit is used.
    if (!BudgetMode())
        perRow = CachedElementField(QStringLiteral("HOperDataSet"), RefIdOf(JournalField(QStringLiteral("_IDHOPER_"))),
                                    QStringLiteral("_ISCORGVIS_"))
                 == QLatin1String("1");
    SetValue(QStringLiteral("Дата"), cds::Value(DocumentDateText(QStringLiteral("DOCDATE"), false)));
    if (!perRow) {
        const int debit = id(false, "_IDACCKS_");
        SetValue(QStringLiteral("СчетДебета"), cds::Value(BudgetAccountNumber(debit, 0, id(false, "_IDANL2KS_"))));
        SetValue(QStringLiteral("КСБУСчетДебета"),
                 cds::Value(BudgetAccountNumber(debit, id(false, "_IDANL1KS_"), id(false, "_IDANL2KS_"))));
        SetValue(QStringLiteral("КБК"), cds::Value(SubcontoText(debit, 1, id(false, "_IDANL1KS_"), true)));
    }
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, !(assets || TemplateName == QStringLiteral("DOC04050")));
    if (atCost)
        SetValue(QStringLiteral("СуммаДокумента"), cds::Value(0));
    // The row number starts at 0 and is raised before each row is printed, so the first row shows
    // 1.
    SetValue(QStringLiteral("Номер_пп"), cds::Value(0));
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            AddValue(QStringLiteral("Номер_пп"), cds::Value(1));
            const int credit = id(true, "_IDACCBS_");
            SetValue(QStringLiteral("СчетКредита"), cds::Value(BudgetAccountNumber(credit, 0, id(true, "_IDANL2BS_"))));
            SetValue(QStringLiteral("КСБУСчетКредита"),
                     cds::Value(BudgetAccountNumber(credit, id(true, "_IDANL1BS_"), id(true, "_IDANL2BS_"))));
            int account = credit;
            // For fixed assets the row's debit replaces the header's even when perRow is false:
            // the header value serves the sections printed above, then each row sets its own.
            // After the loop the last row's value is still in place for the closing sections.
            if (perRow || assets) {
                account = id(true, "_IDACCKS_");
                SetValue(QStringLiteral("СчетДебета"), cds::Value(BudgetAccountNumber(account, 0, id(true, "_IDANL2KS_"))));
            }
            SetValue(QStringLiteral("КБК"), cds::Value(SubcontoText(account, 1, id(true, "_IDANL1BS_"), true)));
            SetValue(QStringLiteral("НаправлениеРасхода"),
                     cds::Value(RowAnalyticsField(account, QStringLiteral("BS"), QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА"),
                                                  QStringLiteral("_DESCR_"))));
            // Added before the row is printed, so the total already includes the current row.
            if (atCost)
                AddValue(QStringLiteral("СуммаДокумента"), RowField(QStringLiteral("_SUMSEB_")));
            Output(QStringLiteral("Таблица"));
        }
    }
    Output(QStringLiteral("Итог"));
    // For fixed assets the page break puts the closing section on a page of its own, after the
    // totals.
    if (assets)
        Book->AddPageBreak();
    Output(QStringLiteral("Подвал"));
}

// Collects the distinct debit and credit pairs in the order they first occur, for the entries on
// the first sheet of FillIssueSheet. An empty result is reported to the user here and clears
// ShowResult, so false means the caller should just stop.
bool TDocumentPrinting::CollectIssuePairs(QStringList& pairs)
{
    pairs.clear();
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (!IssuedWhenPutIntoService())
                continue;
            QString credit = BudgetAccountNumber(RefIdOf(RowField(QStringLiteral("_IDACCBS_"))),
                                                 RefIdOf(RowField(QStringLiteral("_IDANL1BS_"))), 0);
            // Each ".000" in the credit text becomes ".410"; a number without ".000" passes
            // through unchanged. This has to happen before the pair is built, because pairs are
            // compared as finished text.
            credit.replace(QStringLiteral(".000"), QStringLiteral(".410"));
            const QString debit = BudgetAccountNumber(RefIdOf(RowField(QStringLiteral("_IDACCZT_"))),
                                                      RefIdOf(RowField(QStringLiteral("_IDANL1ZT_"))),
                                                      RefIdOf(RowField(QStringLiteral("_IDANL2ZT_"))));
            // The two numbers travel as one string, which lets contains() drop repeats: three
            // assets with the same accounts give one entry. FillIssueSheet cuts the string at the
            // first "=", so a debit number must not contain that character.
            const QString pair = debit + QLatin1Char('=') + credit;
            if (!pairs.contains(pair))
                pairs << pair;
        }
    }
    if (!pairs.isEmpty())
        return true;
    ShowMessageBox(QStringLiteral("Документ не имеет ОС списываемых при вводе в эксплуатацию"), QStringLiteral("Ошибка"),
                   MB_ICONERROR);
    ShowResult = false;
    return false;
}

// Tests the row the dataset stands on, so the caller must position it first. The entries and the
// issue columns both use this test and therefore cover the same rows. The asset reference is
// consulted only when the row's own flag is "1".
bool TDocumentPrinting::IssuedWhenPutIntoService()
{
    return TrimmedText(RowField(QStringLiteral("_ISINEXPL_"))) == QLatin1String("1")
           && CachedElementField(QStringLiteral("OSDataSet"), RefIdOf(RowField(QStringLiteral("_IDNOM_"))),
                                 QStringLiteral("_AMSPOSOB_"))
                  == QLatin1String("3");
}

// Fills the entries on sheet 1 and, if the template has a second sheet, the issue columns there.
// The pairs are collected first, so a document without suitable assets returns before any sheet is
// touched.
void TDocumentPrinting::FillIssueSheet()
{
    QStringList pairs;
    if (!CollectIssuePairs(pairs))
        return;
    // Sheet 1: the entries.
    Book->SetSheet(1);
    Book->CurrentRow = 0;
    Output(QStringLiteral("Заголовок1"));
    for (const QString& pair : pairs) {
        const qsizetype split = pair.indexOf(QLatin1Char('='));
        SetValue(QStringLiteral("СчетДебета"), cds::Value(pair.left(split)));
        SetValue(QStringLiteral("СчетКредита"), cds::Value(pair.mid(split + 1)));
        Output(QStringLiteral("Таблица1"));
    }
    Output(QStringLiteral("Подвал1"));
    // A template with a single sheet is finished after the entries.
    if (Book->NumSheets() < 2)
        return;
    // Sheet 2: one column per asset issued, blank columns up to the twelfth, then the signature.
    Book->SetSheet(2);
    if (Document->Kind == QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"))
        SetValue(QStringLiteral("На_МОЛ"), cds::Value(PathText(Document->Header, QStringLiteral("МОЛ[НАИМЕНОВАНИЕ]"))));
    // The first row is the sheet's title; the columns go below it.
    Book->CurrentRow = 0;
    if (Book->SectionExists(QStringLiteral("Заголовок2")))
        Output(QStringLiteral("Заголовок2"));
    // Set explicitly, so the columns start at the same row whether or not the template has the
    // title section.
    Book->CurrentRow = 2;
    const QString rowSection = QStringLiteral("Таблица2");
    Book->OutputColumnSection(rowSection, QStringLiteral("Секция_1"), true, false, true);
    // The counter is raised before each use, so the first asset gets column number 3.
    int column = 2;
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (!IssuedWhenPutIntoService())
                continue;
            SetValue(QStringLiteral("Колонка"), cds::Value(++column));
            Book->OutputColumnSection(rowSection, QStringLiteral("Выдано"), true, false, true);
        }
    }
    // Four assets take numbers 3 to 6, blanks fill 7 to 12 and the signature gets 13. With ten
    // assets or more no blanks are added, and the signature simply follows the last asset: eleven
    // assets end at 13 and the signature gets 14.
    while (column < 12) {
        SetValue(QStringLiteral("Колонка"), cds::Value(++column));
        Book->OutputColumnSection(rowSection, QStringLiteral("Пусто"), true, false, true);
    }
    SetValue(QStringLiteral("Колонка"), cds::Value(++column));
    Book->OutputColumnSection(rowSection, QStringLiteral("Роспись"), true, false, true);
    // Returns to the first sheet, so the book is left there just as it is with a one-sheet
    // template.
    Book->SetSheet(1);
}
