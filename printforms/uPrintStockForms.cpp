// Stock movements: the receipt order for materials and the requisition-waybill (materials issued,
// fixed assets put into service, assets moved inside the institution).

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
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next())
            Output(QStringLiteral("Таблица"));
    }
    Output(QStringLiteral("Итог"));
    Output(QStringLiteral("Подвал"));
}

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
    if (materials || intoService)
        SetValue(QStringLiteral("СуммаДокумента"), cds::Value(0));
    for (const char* name : {"На_Склад", "На_МОЛ", "На_МОЛ_Должность"})
        SetValue(QString::fromUtf8(name), cds::Value(QString()));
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
                if (TrimmedText(RowField(QStringLiteral("_ISINEXPL_"))) == QLatin1String("0"))
                    continue;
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
