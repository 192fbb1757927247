// Shipping documents of goods and materials: the simple waybill, the unified goods waybill TORG-12
// with its own pages and page totals, and the transport waybill with its second sheet.

#include "reports/printforms/uDocumentPrinting.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/sheetview/uSheetPrint.h"
#include "shell/console/uAppConsole.h"
#include "reports/workbook/uDnF1Book.h"

#include <algorithm>
#include <functional>

namespace {

// Values that restart on each page: FillTorg12 zeroes them for the first page and Torg12NewPage
// for each later one. The running totals of the document, whose names end in "Всего", must stay
// out of this list or they would restart too.
const char* const kTorgPageTotals[] = {"Количество", "СуммаНДС", "СуммаБезНДС", "Сумма", "ВесПоЛисту", "ШтукПоЛисту"};

}  // namespace

// Tells whether the rows' data set has the field behind a row key, so a caller can test an
// optional column before reading it. With no document or no data set the answer is false.
bool TDocumentPrinting::RowsHaveColumn(const QString& key) const
{
    TDnDataSet* rows = Document ? Document->MainDataSet : nullptr;
    // Only the one leading underscore is dropped: "_IDNOMFP_" is looked up as "IDNOMFP_", and a
    // key without it is used as it stands.
    const QString column = key.startsWith(QLatin1Char('_')) ? key.mid(1) : key;
    return rows && rows->ctClientDataSet1 && rows->ctClientDataSet1->FindField(column);
}

// Prints the heading, one "Таблица" section per row and the closing sections; a document without
// rows still gets its heading and closing. Rows come in whatever order the data set currently has,
// as no index is set here.
void TDocumentPrinting::FillWaybill()
{
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const int item = RefIdOf(RowField(QStringLiteral("_IDNOM_")));
            const QString name = CachedElementField(QStringLiteral("MatDataSet"), item, QStringLiteral("_DESCR_"));
            SetValue(QStringLiteral("Код"), cds::Value(CachedElementField(QStringLiteral("MatDataSet"), item, QStringLiteral("_CODE_"))));
            SetValue(QStringLiteral("Номенклатура"), cds::Value(name));
            // The template's own row height is the minimum: a short name keeps it, a long one
            // raises it. With a section of 15 and a measured text of 40 the row gets 40.
            const int height = std::max(Book->MeasureTextHeight(4, 6, name, 1, QStringLiteral("Таблица")),
                                        Book->SectionHeight(QStringLiteral("Таблица")));
            Output(QStringLiteral("Таблица"));
            // The height is set after the section is output, because only then is the new row the
            // current one.
            Book->SetCurrentRowHeight(height);
        }
    }
    Output(QStringLiteral("Итог"));
    Output(QStringLiteral("Подвал"));
}

// Builds the name, address and phone text of one party by reading paths that start with the given
// reference, such as "КОНТРАГЕНТ[ОКПО]". The code comes back through okpo, which is overwritten on
// each call, so the caller must read it only after this returns.
QString TDocumentPrinting::ShippingPartyText(TDnDataSet* set, const QString& reference, const QString& addressKey,
                                             QString& okpo)
{
    okpo = PathText(set, reference + QStringLiteral("[ОКПО]"));
    return PathText(set, reference + QStringLiteral("[НАИМЕНОВАНИЕОФИЦИАЛЬНОЕ]")) + QLatin1Char(' ')
           + PathText(set, reference + QLatin1Char('[') + addressKey + QLatin1Char(']')) + QStringLiteral(" тел: ")
           + PathText(set, reference + QStringLiteral("[АДРЕС(ТЕЛЕФОН)]"));
}

// Ends the current page and opens the next. The page total goes out first, while its values still
// belong to the old page, and they are zeroed at the end. Unless the page is a closing one, room
// for the page total, "Всего" and "Подвал" is held back from Free again.
void TDocumentPrinting::Torg12NewPage(bool closing)
{
    Output(QStringLiteral("ИтогоПоСтранице"));
    Book->AddPageBreak();
    // The number is raised before the page title is output, so that the title shows the new page's
    // number.
    AddValue(QStringLiteral("Страница"), cds::Value(1));
    Output(QStringLiteral("ЗаголовокСтраницы"));
    Output(QStringLiteral("Шапка"));
    FTorg12.Free = FTorg12.PageHeight - FTorg12.PageTitle - FTorg12.Head;
    if (!closing)
        FTorg12.Free -= FTorg12.PageTotal + FTorg12.Total + FTorg12.Footer;
    FTorg12.State = 6;
    FTorg12.FreshPage = true;
    for (const char* name : kTorgPageTotals)
        SetValue(QString::fromUtf8(name), cds::Value(0));
}

// Prints the waybill while tracking in FTorg12 how much height is left on the page. State 6 means
// that the heights of "Всего" and "Подвал" are both held back, 5 that the footer's was given to
// the rows, 4 that both were. All heights come from the template's sections, so the printable area
// has to be calculated first.
void TDocumentPrinting::FillTorg12()
{
    TAppConsole* console = AppConsole();
    Book->CalcPrintableArea();
    FTorg12 = TTorg12Page();
    FTorg12.PageHeight = Book->PrintableHeight;
    FTorg12.PageTitle = Book->SectionHeight(QStringLiteral("ЗаголовокСтраницы"));
    FTorg12.Head = Book->SectionHeight(QStringLiteral("Шапка"));
    FTorg12.PageTotal = Book->SectionHeight(QStringLiteral("ИтогоПоСтранице"));
    FTorg12.Total = Book->SectionHeight(QStringLiteral("Всего"));
    FTorg12.Footer = Book->SectionHeight(QStringLiteral("Подвал"));
    for (const char* name : {"Банк_Поставщик", "Банк_Плательщик", "Банк_Грузоотправитель", "Банк_Грузополучатель"})
        SetValue(QString::fromUtf8(name), cds::Value(QString()));

    // Bank texts: the supplier's own account, the payer's (the counterparty's) account.
    auto bankText = [&](int account, int owner, bool own) {
        QString bank, bik, number, corr, full;
        if (console)
            console->GetBankDetailsText(account, owner, own, bank, bik, number, corr, full);
        // The separator belongs to the bank text itself, so a party without bank details, or a run
        // without a console, leaves no stray "; " behind the party's text.
        return full.trimmed().isEmpty() ? QString() : QStringLiteral("; ") + full.trimmed();
    };
    const int party = RefIdOf(HeaderField(QStringLiteral("_IDKAG_")));
    const QString supplierBank = bankText(RefIdOf(HeaderField(QStringLiteral("_IDLS_"))), 0, true);
    const QString payerBank = party != 0 ? bankText(0, party, false) : QString();
    SetValue(QStringLiteral("Банк_Поставщик"), cds::Value(supplierBank));
    SetValue(QStringLiteral("Банк_Плательщик"), cds::Value(payerBank));

    // Shipper and consignee: named ones, else the organisation and the counterparty.
    auto shippingParty = [&](const char* idKey, const QString& name, const QString& reference, const QString& addressKey,
                             TDnDataSet* otherSet, const QString& otherReference, const QString& otherBank) {
        QString okpo;
        const int id = RefIdOf(HeaderField(QString::fromUtf8(idKey)));
        const bool named = id != 0;
        // A named party is read from the header under its own reference, otherwise from the
        // fallback set and reference. This call also fills okpo, so it has to come before the
        // value below that prints it.
        SetValue(name, cds::Value(ShippingPartyText(named ? Document->Header : otherSet, named ? reference : otherReference,
                                                    addressKey, okpo)));
        SetValue(name + QStringLiteral("_ОКПО"), cds::Value(okpo));
        SetValue(QStringLiteral("Банк_") + name, cds::Value(named ? bankText(0, id, false) : otherBank));
    };
    shippingParty("_IDGRO_", QStringLiteral("Грузоотправитель"), QStringLiteral("ГРУЗООТПРАВИТЕЛЬ"),
                  QStringLiteral("АДРЕСЮРИДИЧЕСКИЙ"), Document->JournalRecord, QStringLiteral("ЮРЛИЦОДОКУМЕНТА"), supplierBank);
    shippingParty("_IDGRP_", QStringLiteral("Грузополучатель"), QStringLiteral("ГРУЗОПОЛУЧАТЕЛЬ"),
                  QStringLiteral("АДРЕСПОЧТОВЫЙ"), Document->Header, QStringLiteral("КОНТРАГЕНТ"), payerBank);

    // The first page carries the document's title instead of "ЗаголовокСтраницы", so its height is
    // taken from the output itself. The party and bank values must be set by now.
    const int titleHeight = Book->OutputSection(QStringLiteral("Заголовок"));
    // For example, a page of 800 with a title of 200, a head of 60, a page total of 20, "Всего" of
    // 20 and a footer of 100 leaves 400 for rows.
    FTorg12.Free = FTorg12.PageHeight - titleHeight - FTorg12.Head - FTorg12.PageTotal - FTorg12.Total - FTorg12.Footer;
    FTorg12.State = 6;
    FTorg12.FreshPage = true;
    Output(QStringLiteral("Шапка"));
    SetValue(QStringLiteral("Номер_пп"), cds::Value(0));
    SetValue(QStringLiteral("Страница"), cds::Value(1));
    for (const char* name : kTorgPageTotals)
        SetValue(QString::fromUtf8(name), cds::Value(0));
    for (const char* name : {"ВесВсего", "ШтукВсего", "КоличествоВсего", "СуммаНДСВсего", "СуммаБезНДСВсего", "СуммаВсего"})
        SetValue(QString::fromUtf8(name), cds::Value(0));

    // A template without "Таблица" skips the fitting of rows to pages, so State stays 6 to the
    // end.
    const bool withTable = Book->SectionExists(QStringLiteral("Таблица"));
    const QString kind = Document->Kind;
    // The column is tested as well as the kind, so that "_IDNOMFP_" is read below only where the
    // rows have it.
    const bool printItem = kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ") && RowsHaveColumn(QStringLiteral("_IDNOMFP_"));
    // The item's id is looked up in this set, so the set has to match the kind of document; kinds
    // not listed use "NomDataSet".
    const QString itemSet = kind == QStringLiteral("РЕАЛИЗАЦИЯ_ОС")   ? QStringLiteral("OSDataSet")
                            : kind == QStringLiteral("ВЫБЫТИЕ_МПЗ") ? QStringLiteral("MatDataSet")
                                                                     : QStringLiteral("NomDataSet");
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        const int count = rows->RecordCount();
        int position = 0;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            ++position;
            int item = RefIdOf(RowField(QStringLiteral("_IDNOM_")));
            // A filled "_IDNOMFP_" replaces the row's item for both the name and the code; zero
            // keeps the ordinary item.
            if (printItem && RefIdOf(RowField(QStringLiteral("_IDNOMFP_"))) != 0)
                item = RefIdOf(RowField(QStringLiteral("_IDNOMFP_")));
            const QString name = CachedElementField(itemSet, item, QStringLiteral("_DESCR_"));
            SetValue(QStringLiteral("Код"), cds::Value(CachedElementField(itemSet, item, QStringLiteral("_CODE_"))));
            SetValue(QStringLiteral("Товар"), cds::Value(name));
            // The row's amount with VAT is its amount without VAT and its VAT, whether the VAT was
            // on top of the price or included in it (the row's own total holds the price's amount).
            const double quantity = RowField(QStringLiteral("_COL_")).toDouble();
            const double vat = RowField(QStringLiteral("_NDS_")).toDouble();
            const double net = RowField(QStringLiteral("_SUMFREE_")).toDouble();
            SetValue(QStringLiteral("СуммаСНДС"), cds::Value(net + vat));
            if (withTable) {
                const int height = std::max(Book->MeasureTextHeight(2, 3, name, 1, QStringLiteral("Таблица")),
                                            Book->SectionHeight(QStringLiteral("Таблица")));
                // Give back the closing sections' space one by one before a new page; a row that
                // does not fit even a fresh page goes on that page all the same.
                while (FTorg12.Free < height && !(FTorg12.State == 4 && FTorg12.FreshPage)) {
                    if (FTorg12.State == 4) {
                        Torg12NewPage(false);
                    } else {
                        // State 6 gives up the footer's height and 5 that of "Всего". With Free
                        // 30, a footer of 50 and rows of 40, Free becomes 80 and State 5; this row
                        // leaves 40, and the next one still fits exactly.
                        FTorg12.Free += FTorg12.State == 6 ? FTorg12.Footer : FTorg12.Total;
                        --FTorg12.State;
                    }
                }
                // If the closing sections' room has been used, the last row moves to a new page,
                // so that "Всего" and "Подвал" do not stand there without any row.
                if (position == count && FTorg12.State != 6)
                    Torg12NewPage(false);
                AddValue(QStringLiteral("Номер_пп"), cds::Value(1));
                Output(QStringLiteral("Таблица"));
                Book->SetCurrentRowHeight(height);
                FTorg12.Free -= height;
                FTorg12.FreshPage = false;
            }
            if (Book->SectionExists(QStringLiteral("Таблица1")))
                Output(QStringLiteral("Таблица1"));
            // The amounts are added only after the row's page is settled. Added earlier, a row
            // that opens a new page would be counted in the old page's total and then wiped by the
            // zeroing.
            AddValue(QStringLiteral("Количество"), cds::Value(quantity));
            AddValue(QStringLiteral("СуммаНДС"), cds::Value(vat));
            // "Сумма" is built in two steps, the VAT here and the net amount below: 20 and 100
            // make 120, the same as the row's "СуммаСНДС".
            AddValue(QStringLiteral("Сумма"), cds::Value(vat));
            AddValue(QStringLiteral("СуммаБезНДС"), cds::Value(net));
            AddValue(QStringLiteral("Сумма"), cds::Value(net));
            AddValue(QStringLiteral("ВесПоЛисту"), RowField(QStringLiteral("_NETTO_")));
            AddValue(QStringLiteral("ВесВсего"), RowField(QStringLiteral("_NETTO_")));
            AddValue(QStringLiteral("ШтукПоЛисту"), RowField(QStringLiteral("_BOX_")));
            AddValue(QStringLiteral("ШтукВсего"), RowField(QStringLiteral("_BOX_")));
            // The whole document's totals of "Всего" (the page totals restart on every page).
            AddValue(QStringLiteral("КоличествоВсего"), cds::Value(quantity));
            AddValue(QStringLiteral("СуммаНДСВсего"), cds::Value(vat));
            AddValue(QStringLiteral("СуммаБезНДСВсего"), cds::Value(net));
            AddValue(QStringLiteral("СуммаВсего"), cds::Value(vat + net));
        }
    }
    // Torg12NewPage prints the page total itself, so it is output directly only when no page is
    // started here. A document without rows takes the direct way and prints zero totals.
    if (FTorg12.State == 4)
        Torg12NewPage(true);
    else
        Output(QStringLiteral("ИтогоПоСтранице"));
    Output(QStringLiteral("Всего"));
    if (FTorg12.State != 6) {
        Book->AddPageBreak();
        AddValue(QStringLiteral("Страница"), cds::Value(1));
        Output(QStringLiteral("ЗаголовокСтраницы"));
    }
    Output(QStringLiteral("Подвал"));
}

// Joins the parts into one line and adds the phone label only when there is a phone. The final
// trim removes the spaces that empty parts leave at the ends, so three empty parts give an empty
// text.
QString TDocumentPrinting::PartyLineText(const QString& name, const QString& address, const QString& phone)
{
    QString text = name + QLatin1Char(' ') + address + QLatin1Char(' ');
    if (!phone.trimmed().isEmpty())
        text += QStringLiteral(" тел: ") + phone.trimmed();
    return text.trimmed();
}

// Sets the party values first, since the sections output afterwards print them, then fills sheet 1
// and, if the workbook has one, sheet 2.
void TDocumentPrinting::FillTransportWaybill()
{
    TAppConsole* console = AppConsole();
    auto partyField = [&](int id, const char* key) {
        return CachedElementField(QStringLiteral("KAGDataSet"), id, QString::fromUtf8(key));
    };
    const int entity = RefIdOf(JournalField(QStringLiteral("_IDURL_")));
    // The id is ignored, as the legal entity is already captured; the parameter is there so that
    // setParty can take this or partyField alike.
    auto entityField = [&](int, const char* key) {
        return console ? TrimmedText(console->LegalEntityOptionByKey(entity, QString::fromUtf8(key))) : QString();
    };
    auto setParty = [&](const QString& name, int id, const std::function<QString(int, const char*)>& field) {
        SetValue(name, cds::Value(PartyLineText(field(id, "_DESCRFULL_"), field(id, "_ADRURL_"), field(id, "_ADR10_"))));
        SetValue(name + QStringLiteral("_ОКПО"), cds::Value(field(id, "_OKPO_")));
    };
    const int shipper = RefIdOf(HeaderField(QStringLiteral("_IDGRO_")));
    if (shipper != 0)
        setParty(QStringLiteral("Грузоотправитель"), shipper, partyField);
    else
        setParty(QStringLiteral("Грузоотправитель"), 0, entityField);
    // Without a consignee of its own, the document goes to its counterparty.
    int consignee = RefIdOf(HeaderField(QStringLiteral("_IDGRP_")));
    if (consignee == 0)
        consignee = RefIdOf(HeaderField(QStringLiteral("_IDKAG_")));
    setParty(QStringLiteral("Грузополучатель"), consignee, partyField);

    Book->SetSheet(1);
    Book->CurrentRow = 0;
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    // Zero means that no table row was printed, and the footer then has no row to take along.
    int lastTableRow = 0;
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        SetValue(QStringLiteral("Номер_пп"), cds::Value(0));
        for (rows->First(); !rows->Eof(); rows->Next()) {
            AddValue(QStringLiteral("Номер_пп"), cds::Value(1));
            Output(QStringLiteral("Таблица"));
            lastTableRow = Book->LastRow();
        }
    }
    // The footer keeps the last table row company: when it starts a new page, so does that row.
    auto pages = [&] { return uSheetPrint::TSheetPrinter(*Book, 1).PageCount(); };
    // Counted before the footer is output, as the comparison below needs the old number. If 2
    // pages become 3, the break is put at the last table row.
    const int before = pages();
    Output(QStringLiteral("Подвал"));
    if (pages() != before && lastTableRow > 0)
        Book->AddRowPageBreak(lastTableRow);
    if (Book->NumSheets() >= 2) {
        Book->SetSheet(2);
        Book->CurrentRow = 0;
        Output(QStringLiteral("Секция_1"));
        // Sheet 1 is made current again, so the book is left on the same sheet whether or not
        // there is a second one.
        Book->SetSheet(1);
    }
}
