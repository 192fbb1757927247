// Stock movements: the receipt order for materials, the requisition-waybill (materials issued,
// fixed assets put into service, assets moved inside the institution) and the write-off acts.

#include "printforms/uDocumentPrinting.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "workbook/uDnF1Book.h"

void TDocumentPrinting::FillStockReceiptOrder()
{
    const int account = RefIdOf(HeaderField(QStringLiteral("_IDACCKS_")));
    SetValue(QStringLiteral("Счет"), cds::Value(BudgetAccountNumber(account, 0, 0)));
    SetValue(QStringLiteral("КБК"), cds::Value(SubcontoText(account, 1, RefIdOf(HeaderField(QStringLiteral("_IDANL1KS_"))), true)));
    SetValue(QStringLiteral("КОСГУ"), cds::Value(SubcontoText(account, 2, RefIdOf(HeaderField(QStringLiteral("_IDANL2KS_"))), false)));
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    // A document without rows still gets the heading, header, total and footer sections.
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next())
            Output(QStringLiteral("Таблица"));
    }
    Output(QStringLiteral("Итог"));
    Output(QStringLiteral("Подвал"));
}

// The answer comes twice: as the return value and, when no row is marked "1", as ShowResult set to
// false after the message. The scan leaves the cursor on the row it stopped at, so a caller that
// walks the rows afterwards has to start with First.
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

void TDocumentPrinting::FillRequisition()
{
    const QString kind = Document->Kind;
    const bool materials = kind == QStringLiteral("ВЫБЫТИЕ_МПЗ");
    const bool intoService = kind == QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС");
    // The sum starts at zero just for the two kinds that add to it below. For another kind this
    // method leaves the value alone.
    if (materials || intoService)
        SetValue(QStringLiteral("СуммаДокумента"), cds::Value(0));
    // The three receiver values are blanked for every kind and filled from the header only for
    // assets put into service, so the other kinds print them empty.
    for (const char* name : {"На_Склад", "На_МОЛ", "На_МОЛ_Должность"})
        SetValue(QString::fromUtf8(name), cds::Value(QString()));
    if (intoService) {
        // This check precedes the first Output, so a document with nothing to put into service
        // produces no section at all.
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
                // A row marked "0" is left out of both the table and the sum.
                if (TrimmedText(RowField(QStringLiteral("_ISINEXPL_"))) == QLatin1String("0"))
                    continue;
                // Here the sum grows before the row is output and is taken from _SUM_. Materials
                // add _SUMSEB_ after their row. Two rows of 100 and 50 give 150 at the total
                // either way.
                AddValue(QStringLiteral("СуммаДокумента"), RowField(QStringLiteral("_SUM_")));
            }
            SetValue(QStringLiteral("Счет"), cds::Value(BudgetAccountNumber(RefIdOf(RowField(QStringLiteral("_IDACCBS_"))), 0, 0)));
            Output(QStringLiteral("Таблица"));
            if (materials)
                AddValue(QStringLiteral("СуммаДокумента"), RowField(QStringLiteral("_SUMSEB_")));
        }
    }
    Output(QStringLiteral("Итог"));
    Output(QStringLiteral("Подвал"));
}

void TDocumentPrinting::FillWriteOffAct()
{
    const bool atCost = PrintFormKey == QStringLiteral("АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ");
    const bool assets = Document->Kind == QStringLiteral("СПИСАНИЕ_ОС");
    // Reads an id from the current row or from the header, so the debit and credit code below can
    // use the same column names for both.
    auto id = [&](bool row, const char* key) {
        return RefIdOf(row ? RowField(QString::fromUtf8(key)) : HeaderField(QString::fromUtf8(key)));
    };
    // The debit per row: outside budget accounting when the business operation says so.
    bool perRow = false;
    // In budget mode the business operation is not looked up and perRow stays false.
    if (!BudgetMode())
        perRow = CachedElementField(QStringLiteral("HOperDataSet"), RefIdOf(JournalField(QStringLiteral("_IDHOPER_"))),
                                    QStringLiteral("_ISCORGVIS_"))
                 == QLatin1String("1");
    SetValue(QStringLiteral("Дата"), cds::Value(DocumentDateText(QStringLiteral("DOCDATE"), false)));
    // With one debit for the whole act its values come from the header and are set before the
    // heading goes out. With perRow they are left to the row loop.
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
    // The row number starts at 0 and gains 1 before each row is output, so three rows print as 1,
    // 2, 3.
    SetValue(QStringLiteral("Номер_пп"), cds::Value(0));
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            AddValue(QStringLiteral("Номер_пп"), cds::Value(1));
            const int credit = id(true, "_IDACCBS_");
            SetValue(QStringLiteral("СчетКредита"), cds::Value(BudgetAccountNumber(credit, 0, id(true, "_IDANL2BS_"))));
            SetValue(QStringLiteral("КСБУСчетКредита"),
                     cds::Value(BudgetAccountNumber(credit, id(true, "_IDANL1BS_"), id(true, "_IDANL2BS_"))));
            // The account that supplies the analytics of the row is the credit one, unless the
            // debit is taken per row or fixed assets are written off. In those two cases the row's
            // own debit also replaces the СчетДебета value set from the header.
            int account = credit;
            if (perRow || assets) {
                account = id(true, "_IDACCKS_");
                SetValue(QStringLiteral("СчетДебета"), cds::Value(BudgetAccountNumber(account, 0, id(true, "_IDANL2KS_"))));
            }
            SetValue(QStringLiteral("КБК"), cds::Value(SubcontoText(account, 1, id(true, "_IDANL1BS_"), true)));
            SetValue(QStringLiteral("НаправлениеРасхода"),
                     cds::Value(RowAnalyticsField(account, QStringLiteral("BS"), QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ДВИЖЕНИЙ_НФА"),
                                                  QStringLiteral("_DESCR_"))));
            // This condition has to match the one that zeroes the sum before the loop, otherwise
            // the total would start from whatever value was left there.
            if (atCost)
                AddValue(QStringLiteral("СуммаДокумента"), RowField(QStringLiteral("_SUMSEB_")));
            Output(QStringLiteral("Таблица"));
        }
    }
    Output(QStringLiteral("Итог"));
    // For fixed assets the footer begins on a new page, after the total.
    if (assets)
        Book->AddPageBreak();
    Output(QStringLiteral("Подвал"));
}
