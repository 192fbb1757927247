// Sales documents: the VAT invoice (issued, received, or another sales document printed as an
// invoice), the corrective invoice with the values before and after each corrected line, the bill
// for payment, the act of services rendered and the act of transfer of a licence.

#include "reports/printforms/uDocumentPrinting.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "reports/workbook/uDnF1Book.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// Both tests are needed: a default QDate() fails isValid(), while a date can be valid for Qt and
// still be the zero date that IsZeroDate recognises.
bool IsFilledDate(const QDate& d)
{
    return d.isValid() && !IsZeroDate(d);
}

// Without a data context the answer is false, the same as for an unknown key, so ReadBaseDocument
// then falls back to the header's table.
bool TableKnown(const QString& tableKey)
{
    TDnDataContext* context = DnDataContext();
    return context && context->Dictionary().FindTable(tableKey) != nullptr;
}

}  // namespace

// Works in the order the book is printed: the values of the heading are set first, then the
// heading and caption are output, then the totals are zeroed and grow line by line, and the footer
// comes last with the finished totals. A corrective invoice is refused before anything is set or
// output, because FillCorrectiveInvoice prints those.
void TDocumentPrinting::FillInvoice()
{
    const QString kind = Document->Kind;
    // The prefix covers issued and received invoices alike. It is tested before _ISCORECT_ is
    // read, so that column is asked only of invoices and not of the other sales documents that can
    // be printed here.
    const bool invoiceKind = kind.startsWith(QStringLiteral("СФ_"));
    if (invoiceKind && TrimmedText(HeaderField(QStringLiteral("_ISCORECT_"))) == QLatin1String("1")) {
        ShowMessageBox(QStringLiteral("Данная счет-фактура является корректировочной"), QStringLiteral("Ошибка"),
                       MB_ICONERROR);
        return;
    }
    const bool issued = kind == QStringLiteral("СФ_ВЫДАННЫЙ");
    const bool received = kind == QStringLiteral("СФ_ПОЛУЧЕННЫЙ");
    // Only an issued invoice can count as an advance; for the other kinds the flag is not even
    // read.
    const bool advance = issued && TrimmedText(HeaderField(QStringLiteral("_ISAVANS_"))) == QLatin1String("1");
    // Anything other than "1" counts as goods, so an operation with no service mark, or a path
    // that gives empty text, is treated as a sale of goods.
    const bool goods = PathText(Document->JournalRecord, QStringLiteral("ХОЗОПЕРАЦИЯ[УСЛУГА]")) != QLatin1String("1");
    TAppConsole* console = AppConsole();

    // Another sales document may lack the invoice's columns: they read as not set.
    auto header = [&](const char* key) {
        const QString k = QString::fromLatin1(key);
        // Columns are looked up without the leading underscore of the key: "_PDNUM_" is searched
        // for as "PDNUM_", and only then read by its full key.
        return Document->Header && Document->Header->Columns.FindByName(k.mid(1)) ? HeaderField(k) : cds::Value();
    };
    // Number and date are independent parts. With number 15 and a filled date the text is "№ 15
    // от", the date and "г."; with neither, the value is set to empty text.
    if (Declared(QStringLiteral("ПД"))) {
        QString text;
        const QString number = TrimmedText(header("_PDNUM_"));
        if (!number.isEmpty())
            text = QStringLiteral("№ ") + number;
        // A column that is not set becomes an invalid QDate, which IsFilledDate rejects, so no
        // date part is added.
        const QDate date = header("_PDDATE_").isNull() ? QDate() : header("_PDDATE_").toDate();
        if (IsFilledDate(date))
            text += QStringLiteral(" от ") + ShortDateText(cds::Value(date)) + QStringLiteral(" г.");
        SetValue(QStringLiteral("ПД"), cds::Value(text));
    }

    // Shipper and consignee: a party of the counterparty book by its name for print and its
    // postal address; a party that is not found prints empty.
    auto party = [&](int id) {
        if (id == 0)
            return QString();
        const QString name = CachedElementField(QStringLiteral("KAGDataSet"), id, QStringLiteral("_DESCRPRNT_"));
        const QString address = CachedElementField(QStringLiteral("KAGDataSet"), id, QStringLiteral("_ADRFACT_"));
        // Trimming drops the joining space when the name or the address is empty.
        return (name + QLatin1Char(' ') + address).trimmed();
    };
    const int shipper = RefIdOf(header("_IDGRO_"));
    const int consignee = RefIdOf(header("_IDGRP_"));
    // The consignee depends on goods more strictly than the shipper does. A chosen shipper is
    // printed even for a service or an advance, and only a missing one turns into "он же" or
    // dashes; the consignee is dashes for a service or an advance even if one is chosen.
    if (!received) {
        if (shipper != 0)
            SetValue(QStringLiteral("Грузоотправитель"), cds::Value(party(shipper)));
        else
            SetValue(QStringLiteral("Грузоотправитель"),
                     cds::Value(goods && !advance ? QStringLiteral("он же") : QStringLiteral("---")));
        SetValue(QStringLiteral("Грузополучатель"),
                 cds::Value(goods && !advance ? party(consignee) : QStringLiteral("---")));
    } else if (consignee != 0) {
        SetValue(QStringLiteral("Грузополучатель"), cds::Value(party(consignee)));
    } else {
        // A received invoice without a consignee names the organisation itself, taken from the
        // legal entity of the journal record; without a console both fields are empty and so is
        // the value.
        const int entity = RefIdOf(JournalField(QStringLiteral("_IDURL_")));
        auto field = [&](const char* key) {
            return console ? TrimmedText(console->LegalEntityOptionByKey(entity, QString::fromUtf8(key))) : QString();
        };
        SetValue(QStringLiteral("Грузополучатель"), cds::Value((field("_DESCRPRNT_") + QLatin1Char(' ') + field("_ADRFACT_")).trimmed()));
    }

    // A rate that is empty or zero would turn every converted amount below into zero, so it is
    // replaced by 1, which leaves the amounts as they are.
    double rate = JournalField(QStringLiteral("_CURS_")).toDouble();
    if (rate == 0)
        rate = 1;

    QString currency = QStringLiteral("Наименование валюты: Российский рубль");
    QString currency11 = QStringLiteral("Российский рубль, 643");
    if (Option(QStringLiteral("_ISCUR_")) != QLatin1String("0") && console) {
        QString name, classifierCode, classifierWords, code;
        console->CurrencyInfo(RefIdOf(JournalField(QStringLiteral("_IDCUR_"))), name, classifierCode, classifierWords, code);
        // The rouble texts set above stay in force when the currency has no classifier code or has
        // one of these two codes; any other code replaces both texts together, so that the two
        // values name the same currency.
        if (!classifierCode.isEmpty() && classifierCode != QLatin1String("383") && classifierCode != QLatin1String("810")) {
            currency = QStringLiteral("Наименование валюты: ") + name;
            currency11 = name + QStringLiteral(", ") + classifierCode;
        }
    }
    SetValue(QStringLiteral("Валюта"), cds::Value(currency));
    SetValue(QStringLiteral("Валюта11"), cds::Value(currency11));

    // The test is on the form being printed, not on the document's kind, so the signatures follow
    // the form.
    if (PrintFormKey == QStringLiteral("СФ_ВЫДАННЫЙ"))
        SetSignatures(RefIdOf(JournalField(QStringLiteral("_IDURL_"))));

    // These columns are read with HeaderField directly, without the check for a missing column
    // that header() makes, so the block is limited to invoices.
    if (invoiceKind) {
        const QString revision = HeaderText(QStringLiteral("_ISPRAVNUM_")).trimmed();
        // The column is a flag in the dictionary: "0" is no revision.
        SetValue(QStringLiteral("НомерИзменения"),
                 cds::Value(revision.isEmpty() || revision == QLatin1String("0") ? QStringLiteral("----") : revision));
        SetValue(QStringLiteral("ДатаИзменения"), cds::Value(ShortDateText(HeaderField(QStringLiteral("_ISPAVDATE_")))));
        const QString revised = TrimmedText(HeaderField(QStringLiteral("_ISISPRAV_")));
        // A revised invoice prints the number and date of the document it is based on; any other
        // prints its own from the journal. Both an empty flag and "0" mean not revised.
        if (!revised.isEmpty() && revised != QLatin1String("0")) {
            SetValue(QStringLiteral("Номер"), cds::Value(HeaderText(QStringLiteral("_DOCOSNNUM_")).trimmed()));
            SetValue(QStringLiteral("Дата"), cds::Value(ShortDateText(HeaderField(QStringLiteral("_DOCOSNDAT_")))));
        } else {
            SetValue(QStringLiteral("Номер"), cds::Value(TrimmedText(JournalField(QStringLiteral("_DOCNUM_")))));
            SetValue(QStringLiteral("Дата"), cds::Value(ShortDateText(JournalField(QStringLiteral("_DOCDATE_")))));
        }
    }

    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    // AddValue accumulates, so the totals must start from zero here, before the first line. Doing
    // it after the loop has begun, or leaving a name out, would carry an older value into the
    // sums.
    for (const char* name : {"ЦенаЕдиницы", "СтомостьБезНалога", "Акциз", "СуммаНалога", "ИтогоНалога", "СтомостьСНалога",
                             "ИтогоСНалогом", "СтоимостьВсего"})
        SetValue(QString::fromUtf8(name), cds::Value(0));
    // The lines count as an invoice's own if the document is an issued invoice or the form is the
    // one for received invoices. Their totals are then summed without the rate; otherwise the line
    // values are computed and converted too.
    const bool ownRows = issued || PrintFormKey == QStringLiteral("СФ_ПОЛУЧЕННЫЙ");
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (ownRows) {
                // The totals to pay add up the lines printed.
                AddValue(QStringLiteral("СтоимостьВсего"), RowField(QStringLiteral("_SUM_")));
                AddValue(QStringLiteral("ИтогоНалога"), RowField(QStringLiteral("_NDS_")));
                AddValue(QStringLiteral("ИтогоСНалогом"), RowField(QStringLiteral("_SUMFULL_")));
            } else {
                // Another sales document as an invoice: the line in roubles at the rate.
                SetValue(QStringLiteral("ЦенаЕдиницы"), cds::Value(RowField(QStringLiteral("_SUMEDFREE_")).toDouble() * rate));
                // With a rate of 90, _SUMFREE_ of 100 and _NDS_ of 20, the line gives 9000 without
                // tax and 1800 of tax. СтомостьСНалога is set to 9000 and then raised to 10800, so
                // it restarts on each line, while СтоимостьВсего grows by 9000 and ИтогоСНалогом
                // by 10800.
                const double withoutTax = RowField(QStringLiteral("_SUMFREE_")).toDouble() * rate;
                SetValue(QStringLiteral("СтомостьБезНалога"), cds::Value(withoutTax));
                SetValue(QStringLiteral("СтомостьСНалога"), cds::Value(withoutTax));
                AddValue(QStringLiteral("ИтогоСНалогом"), cds::Value(withoutTax));
                AddValue(QStringLiteral("СтоимостьВсего"), cds::Value(withoutTax));
                const double tax = RowField(QStringLiteral("_NDS_")).toDouble() * rate;
                SetValue(QStringLiteral("СуммаНалога"), cds::Value(tax));
                AddValue(QStringLiteral("СтомостьСНалога"), cds::Value(tax));
                AddValue(QStringLiteral("ИтогоНалога"), cds::Value(tax));
                AddValue(QStringLiteral("ИтогоСНалогом"), cds::Value(tax));
            }
            Output(QStringLiteral("Таблица"));
        }
    } else if (advance) {
        // The advance's one line is the header's: so are the totals to pay.
        SetValue(QStringLiteral("СтоимостьВсего"), header("_SUM_"));
        SetValue(QStringLiteral("ИтогоНалога"), header("_NDS_"));
        SetValue(QStringLiteral("ИтогоСНалогом"), header("_SUMFULL_"));
        Output(QStringLiteral("ТаблицаАванс"));
    }
    Output(QStringLiteral("Подвал"));
}

// Refuses an ordinary invoice and one without a base document before any section is output. After
// that the order matters: ReadBaseDocument has to run before the heading, since it supplies the
// base's number and date, and before the lines, since CorrectionLineValues compares against what
// it stores in FBaseLines.
void TDocumentPrinting::FillCorrectiveInvoice()
{
    if (TrimmedText(HeaderField(QStringLiteral("_ISCORECT_"))) != QLatin1String("1")) {
        ShowMessageBox(QStringLiteral("Данная счет-фактура не является корректировочной"), QStringLiteral("Ошибка"),
                       MB_ICONERROR);
        return;
    }
    // These are the totals of decreases (Б) and increases (В) for columns 5, 8 and 9, for example
    // ИП5Б and ИП5В. The names must match the ones CorrectionColumns builds, because
    // CorrectionLineValues adds to them and needs a zero start.
    for (int n : {5, 8, 9}) {
        SetValue(QStringLiteral("ИП%1Б").arg(n), cds::Value(0));
        SetValue(QStringLiteral("ИП%1В").arg(n), cds::Value(0));
    }
    // Only some of these are filled further down, depending on who the seller is, so all are
    // blanked first and the unused ones print empty.
    for (const char* name : {"ИП", "Реквизит", "Директор", "Бухгалтер"})
        SetValue(QString::fromUtf8(name), cds::Value(QString()));
    const int baseId = RefIdOf(HeaderField(QStringLiteral("_IDDOCOSN_")));
    if (baseId == 0) {
        ShowMessageBox(QStringLiteral("Не выбран документ основание!"), QStringLiteral("Ошибка"), MB_ICONERROR);
        return;
    }

    // The parties: an issued correction is sold by the organisation, a received one bought.
    TAppConsole* console = AppConsole();
    const bool received = Document->Kind == QStringLiteral("СФ_ПОЛУЧЕННЫЙ");
    const int partyId = RefIdOf(HeaderField(QStringLiteral("_IDKAG_")));
    auto partyField = [&](const char* key) {
        return CachedElementField(QStringLiteral("KAGDataSet"), partyId, QString::fromUtf8(key));
    };
    const int entity = RefIdOf(JournalField(QStringLiteral("_IDURL_")));
    auto entityField = [&](const char* key) {
        return console ? TrimmedText(console->LegalEntityOptionByKey(entity, QString::fromUtf8(key))) : QString();
    };
    // A nonzero id is not enough: the party's own _ID_ is read back, and empty text means the book
    // has no such element. The party's side is then left unset instead of being filled with empty
    // brackets and a lone slash.
    const bool partyFound = partyId != 0 && !partyField("_ID_").isEmpty();
    // Taking the field reader as a parameter lets one routine fill either side from the
    // counterparty book or from the legal entity's options. Only the seller gets the name for
    // print in brackets after the full name.
    auto setSide = [&](const QString& role, const std::function<QString(const char*)>& field, bool seller) {
        QString name = field("_DESCRFULL_");
        if (seller)
            name += QStringLiteral(" (") + field("_DESCRPRNT_") + QLatin1Char(')');
        SetValue(role, cds::Value(name));
        SetValue(role + QStringLiteral("_Адрес"), cds::Value(field("_ADRURL_")));
        SetValue(role + QStringLiteral("_ИННКПП"), cds::Value(field("_INN_") + QStringLiteral(" / ") + field("_KPP_")));
    };
    if (!received) {
        if (partyFound)
            setSide(QStringLiteral("Покупатель"), partyField, false);
        setSide(QStringLiteral("Продавец"), entityField, true);
        SetSignatures(entity);
    } else {
        if (partyFound) {
            setSide(QStringLiteral("Продавец"), partyField, true);
            // A Russian INN has 12 digits for an individual and 10 for an organisation. An
            // entrepreneur therefore signs alone under ИП, while an organisation has a director
            // and a chief accountant.
            if (partyField("_INN_").size() == 12) {
                SetValue(QStringLiteral("ИП"), cds::Value(partyField("_FIODIR_")));
                SetValue(QStringLiteral("Реквизит"), cds::Value(QString()));
            } else {
                SetValue(QStringLiteral("Директор"), cds::Value(partyField("_FIODIR_")));
                SetValue(QStringLiteral("Бухгалтер"), cds::Value(partyField("_FIOBUH_")));
            }
        }
        setSide(QStringLiteral("Покупатель"), entityField, false);
    }

    // The base document: its number and date, and its lines.
    ReadBaseDocument(baseId);
    Output(QStringLiteral("Заголовок"));
    Output(QStringLiteral("Шапка"));
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // _OLDID_ holds the id of the base document's line that this line corrects, which is
            // the key of FBaseLines. The values must be set before the table section is output for
            // the same row.
            CorrectionLineValues(RefIdOf(RowField(QStringLiteral("_OLDID_"))));
            Output(QStringLiteral("Таблица"));
        }
    }
    Output(QStringLiteral("Подвал"));
    // The stored lines belong to this one print and are of no use after the footer.
    FBaseLines.clear();
}

namespace {

// The id and those of the named columns the set's table has, as the columns its statement reads.
QStringList ReadColumns(TDnDataSet& set, std::initializer_list<const char*> names)
{
    // ID_ is asked for without a check because the callers locate records by it. The rest are
    // filtered, since document kinds differ in their columns and the statement must not name one
    // the table lacks.
    QStringList columns{QStringLiteral("ID_")};
    for (const char* name : names)
        if (set.Columns.FindByName(QString::fromLatin1(name)))
            columns << QString::fromLatin1(name);
    // FieldList shapes the statement, so this has to run before the set is read. The list is also
    // returned, so the caller can tell which columns it may ask for.
    set.FieldList = columns.join(QLatin1Char(','));
    return columns;
}

}  // namespace

void TDocumentPrinting::ReadBaseDocument(int baseId)
{
    // Only what the corrective lines need of the base is read: the kind, number and date of its
    // journal record and the columns of its lines that the correction compares with (a base of
    // many lines would otherwise be read whole, every column of every line, for six numbers a
    // line).
    FBaseLines.clear();
    // Both fields are reset before the first early return. When the base cannot be read,
    // FBaseLines is left empty and the corrective lines are compared with zeros, not with the
    // lines of an earlier base.
    FBaseIsInvoice = false;
    std::unique_ptr<TDnDataSet> journal(new TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), -1));
    if (!journal->IsReady)
        return;
    ReadColumns(*journal, {"IDCODE_", "DOCNUM_", "DOCDATE_", "SFNUM_", "SFDATE_"});
    if (!journal->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(baseId), QStringLiteral("="), QStringLiteral("and"), true))
        return;
    // The kind as the document itself would know it; a base without one is told as opening it
    // tells it.
    QString kind;
    TDnDataSet* kinds = DocumentKinds();
    // The kind is found through the journal record's _IDCODE_. It stays empty if the list of kinds
    // is absent, the journal has no such record, or the code is not in the list.
    if (kinds && journal->RecordCount() > 0
        && kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDCODE_")))), false,
                               cds::LocateDefault))
        kind = TrimmedText(kinds->GetFieldValue(QStringLiteral("_KIND_")));
    if (kind.isEmpty()) {
        ShowMessageBox(kind, QStringLiteral("Идентификатор документа не определен!"), MB_ICONERROR);
        return;
    }
    // This flag picks the source columns from here on. An invoice is identified by its own
    // document number and date; any other base by the invoice number and date kept in its journal
    // record.
    FBaseIsInvoice = kind.startsWith(QStringLiteral("СФ_"));
    SetValue(QStringLiteral("НомерСФ"), cds::Value(TrimmedText(journal->GetFieldValue(FBaseIsInvoice ? QStringLiteral("_DOCNUM_")
                                                                                                   : QStringLiteral("_SFNUM_")))));
    SetValue(QStringLiteral("ДатаСФ"),
             cds::Value(ShortDateText(journal->GetFieldValue(FBaseIsInvoice ? QStringLiteral("_DOCDATE_") : QStringLiteral("_SFDATE_")))));
    // Its lines; a kind without a table of lines has its header in their place.
    QString linesKey = QStringLiteral("ДОК.ТАБЛИЦА.") + kind;
    // For the kind СФ_ВЫДАННЫЙ the first key tried is ДОК.ТАБЛИЦА.СФ_ВЫДАННЫЙ and the fallback is
    // ДОКУМЕНТ.СФ_ВЫДАННЫЙ.
    if (!TableKnown(linesKey))
        linesKey = QStringLiteral("ДОКУМЕНТ.") + kind;
    std::unique_ptr<TDnDataSet> rows(new TDnDataSet(nullptr, linesKey, baseId));
    if (!rows->IsReady)
        return;
    const QStringList columns = ReadColumns(*rows, {"COL_", "SUMED_", "SUMEDFREE_", "SUM_", "SUMFREE_", "EXCISE_", "NDS_"});
    if (!rows->Open() || rows->RecordCount() == 0)
        return;
    // The compared columns' fields, found once for all the lines (none for a column not read).
    auto fieldOf = [&](const char* key) -> cds::Field* {
        // The short key takes two forms: "COL" becomes "COL_" in the list of columns read and
        // "_COL_" when the field is asked for.
        const QString column = QString::fromLatin1(key) + QLatin1Char('_');
        return columns.contains(column) ? rows->FieldOfKey(QLatin1Char('_') + column) : nullptr;
    };
    cds::Field* const quantity = fieldOf("COL");
    // Price and cost come from different columns by kind: SUMED_ and SUM_ for an invoice,
    // SUMEDFREE_ and SUMFREE_ for other documents. Excise is taken from invoices only and is zero
    // otherwise.
    cds::Field* const price = fieldOf(FBaseIsInvoice ? "SUMED" : "SUMEDFREE");
    cds::Field* const cost = fieldOf(FBaseIsInvoice ? "SUM" : "SUMFREE");
    cds::Field* const excise = FBaseIsInvoice ? fieldOf("EXCISE") : nullptr;
    cds::Field* const tax = fieldOf("NDS");
    cds::Field* const sum = fieldOf("SUM");
    cds::Field* const id = rows->FieldOfKey(QStringLiteral("_ID_"));
    // A null field stands for a column that was not read and counts as zero, so the loop needs no
    // check of its own.
    auto value = [](const cds::Field* field) { return field ? TDnDataSet::FieldValue(*field).toDouble() : 0.0; };
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        TBaseLine line;
        line.Quantity = value(quantity);
        line.Price = value(price);
        line.Cost = value(cost);
        line.Excise = value(excise);
        line.Tax = value(tax);
        line.Total = value(sum) + value(tax);
        // Assigning through the index overwrites, so if an id came up twice the later line would
        // be kept.
        FBaseLines[id ? RefIdOf(TDnDataSet::FieldValue(*id)) : 0] = line;
    }
}

namespace {

// A compared column of the corrective invoice: its number in the form, the line's column of the
// change, and the names of its values (built once: a print sets them on every line).
struct TCorrectionColumn {
    // The number also decides how the column is treated in CorrectionLineValues: below 5 there is
    // no decrease or increase, and 6 has them but no totals.
    int Number = 0;
    // This column of the corrective line holds the difference from the base, not the new value.
    QString ChangeKey;
    // For number 5 these are П5, П5А, П5Б, П5В, ИП5Б and ИП5В, in this order; the list is filled
    // by position, so the fields must keep it.
    QString Before, After, Decrease, Increase, TotalDecrease, TotalIncrease;
};

// The list is built on the first call and shared by all later ones, so callers get a reference
// that stays valid.
const std::vector<TCorrectionColumn>& CorrectionColumns()
{
    static const std::vector<TCorrectionColumn> columns = [] {
        std::vector<TCorrectionColumn> list;
        // The order must match the array befores in CorrectionLineValues, which is indexed in step
        // with this list: quantity, price, cost, excise, tax, total. A column added here needs its
        // entry there, and a zeroed pair of totals in FillCorrectiveInvoice if it is summed.
        for (const auto& [number, key] : {std::pair{3, "_COL_"}, std::pair{4, "_SUMED_"}, std::pair{5, "_SUM_"},
                                          std::pair{6, "_EXCISE_"}, std::pair{8, "_NDS_"}, std::pair{9, "_SUMFULL_"}}) {
            const QString n = QStringLiteral("П") + QString::number(number);
            list.push_back({number, QString::fromLatin1(key), n, n + QStringLiteral("А"), n + QStringLiteral("Б"),
                            n + QStringLiteral("В"), QStringLiteral("И") + n + QStringLiteral("Б"), QStringLiteral("И") + n + QStringLiteral("В")});
        }
        return list;
    }();
    return columns;
}

} // namespace

void TDocumentPrinting::CorrectionLineValues(int baseRowId)
{
    const auto found = FBaseLines.find(baseRowId);
    // A line with no counterpart in the base, such as one newly added by the correction, is
    // compared with zeros: its value before is 0 and its value after equals the change.
    const TBaseLine before = found != FBaseLines.end() ? found->second : TBaseLine{};
    const double befores[] = {before.Quantity, before.Price, before.Cost, before.Excise, before.Tax, before.Total};
    const std::vector<TCorrectionColumn>& columns = CorrectionColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TCorrectionColumn& column = columns[i];
        // With a cost of 1000 before and a change of -200, П5 is 1000, П5А is 800, П5Б is 200, П5В
        // is 0, and ИП5Б grows by 200. Decreases are stored as positive amounts.
        const double change = RowField(column.ChangeKey).toDouble();
        SetValue(column.Before, cds::Value(befores[i]));
        SetValue(column.After, cds::Value(befores[i] + change));
        // Quantity and price, columns 3 and 4, show only the values before and after.
        if (column.Number < 5)
            continue;
        // Б the decrease, В the increase of the line; their totals leave out the excise column.
        const bool decrease = change < 0;
        SetValue(column.Decrease, cds::Value(decrease ? -change : 0.0));
        SetValue(column.Increase, cds::Value(decrease ? 0.0 : change));
        if (column.Number != 6)
            AddValue(decrease ? column.TotalDecrease : column.TotalIncrease, cds::Value(decrease ? -change : change));
    }
}

// Unlike the invoice, every amount here is taken from the line as stored, with no conversion by a
// rate. Bank details and dates go in before the heading, and the sums are complete only when the
// section Итог is output after the loop.
void TDocumentPrinting::FillCustomerBill()
{
    const QString kpp = KPPText(QStringLiteral("ЛИЦЕВОЙСЧЕТ"), QString(), false, true);
    if (!kpp.isEmpty())
        SetValue(QStringLiteral("КПП"), cds::Value(QStringLiteral("КПП ") + kpp));
    SetValue(QStringLiteral("Банк"), cds::Value(BankDetailsText(QStringLiteral("ЛИЦЕВОЙСЧЕТ"))));
    if (TAppConsole* console = AppConsole()) {
        QString bank, bik, account, corr, full;
        const int party = RefIdOf(HeaderField(QStringLiteral("_IDKAG_")));
        // Only the full text of the payer's bank is used; the other outputs are required by the
        // call. Without a party the call is skipped and the value is set to empty text.
        if (party != 0)
            console->GetBankDetailsText(0, party, false, bank, bik, account, corr, full);
        SetValue(QStringLiteral("БанкПлательщика"), cds::Value(full));
    }
    const QDate today = Today();
    // The year is that of the day of printing, not of the document's date, so reprinting a bill in
    // a later year changes this value.
    SetValue(QStringLiteral("ПоследнийДеньГода"),
             cds::Value(QDate(today.year(), 12, 31).toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')));
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    // Checked once before the loop, because lines of some kinds may have no quantity column; the
    // total quantity is then left untouched.
    const bool quantities = RowsHaveColumn(QStringLiteral("COL_"));
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            AddValue(QStringLiteral("Номер_пп"), cds::Value(1));
            // Итого sums the lines without tax, while Всего receives both this amount and the tax
            // below: a line of 100 with 20 of tax adds 100 to the first and 120 to the second.
            AddValue(QStringLiteral("Итого"), RowField(QStringLiteral("_SUMFREE_")));
            AddValue(QStringLiteral("Всего"), RowField(QStringLiteral("_SUMFREE_")));
            if (quantities)
                AddValue(QStringLiteral("ИтогоКолво"), RowField(QStringLiteral("_COL_")));
            AddValue(QStringLiteral("ИтогоНДС"), RowField(QStringLiteral("_NDS_")));
            AddValue(QStringLiteral("Всего"), RowField(QStringLiteral("_NDS_")));
            Output(QStringLiteral("Таблица"));
        }
    }
    Output(QStringLiteral("Итог"));
    Output(QStringLiteral("Подвал"));
}

void TDocumentPrinting::FillServiceAct()
{
    const QDate date = JournalField(QStringLiteral("_DOCDATE_")).toDate();
    // daysInMonth() takes leap years into account, so a February act gets the 28th or the 29th.
    // Without a filled date the value is not set here.
    if (IsFilledDate(date))
        SetValue(QStringLiteral("Последний_день"), cds::Value(QDate(date.year(), date.month(), date.daysInMonth())));
    for (const char* name : {"Номер_пп", "Итого", "ВсегоСНДС", "ВсегоБезНДС", "ВсегоНДС"})
        SetValue(QString::fromUtf8(name), cds::Value(0));
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    const bool vatIncluded = TrimmedText(JournalField(QStringLiteral("_ISVTCNDS_"))) == QLatin1String("1");
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            AddValue(QStringLiteral("Номер_пп"), cds::Value(1));
            AddValue(QStringLiteral("Итого"), RowField(QStringLiteral("_SUM_")));
            AddValue(QStringLiteral("ВсегоСНДС"), RowField(QStringLiteral("_SUM_")));
            AddValue(QStringLiteral("ВсегоНДС"), RowField(QStringLiteral("_NDS_")));
            // With the flag set, _SUM_ already contains the tax: 120 with 20 inside adds 120.
            // Without it, _SUM_ of 100 gets the 20 added, so ВсегоСНДС grows by 120 either way.
            // Adding the tax regardless of the flag would count it twice.
            if (!vatIncluded)
                AddValue(QStringLiteral("ВсегоСНДС"), RowField(QStringLiteral("_NDS_")));
            AddValue(QStringLiteral("ВсегоБезНДС"), RowField(QStringLiteral("_SUMFREE_")));
            Output(QStringLiteral("Таблица"));
        }
    }
    Output(QStringLiteral("Итог"));
    Output(QStringLiteral("Подвал"));
}

void TDocumentPrinting::FillLicenceTransferAct()
{
    const QString contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    int contract = RefIdOf(HeaderField(QStringLiteral("_IDDOG_")));
    const int parent = RefIdOf(cds::Value(ElementField(contracts, contract, QStringLiteral("_PARENT_"))));
    // The act refers to the parent contract if there is one and to the chosen contract itself
    // otherwise. Only one level is climbed, so a parent's own parent is not looked for.
    if (parent != 0)
        contract = parent;
    SetValue(QStringLiteral("ДоговорРодительНомер"), cds::Value(ElementField(contracts, contract, QStringLiteral("_CODE_"))));
    QString date;
    if (contract != 0) {
        std::unique_ptr<TDnDataSet> set(new TDnDataSet(nullptr, contracts, -1));
        // The checks run in order: the condition on the id must be in place before the records are
        // counted, and the date is read only when one matched. Otherwise it stays empty.
        if (set->IsReady
            && set->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(contract), QStringLiteral("="), QStringLiteral("and"), true)
            && set->RecordCount() > 0)
            date = ShortDateText(set->GetFieldValue(QStringLiteral("_DOGDATE_")));
    }
    SetValue(QStringLiteral("ДоговорРодительДата"), cds::Value(date));
    Output(QStringLiteral("Заголовок"));
    Book->OutputSection(QStringLiteral("Шапка"), false, true);
    // The counter and totals are reset after the caption but before the first line, since the loop
    // adds to them.
    SetValue(QStringLiteral("Номер_пп"), cds::Value(0));
    SetValue(QStringLiteral("НДС_Текст"), cds::Value(QString()));
    for (const char* name : {"Количество", "Сумма", "НДС"})
        SetValue(QString::fromUtf8(name), cds::Value(0));
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            AddValue(QStringLiteral("Номер_пп"), cds::Value(1));
            AddValue(QStringLiteral("Количество"), RowField(QStringLiteral("_COL_")));
            AddValue(QStringLiteral("Сумма"), RowField(QStringLiteral("_SUM_")));
            AddValue(QStringLiteral("НДС"), RowField(QStringLiteral("_NDS_")));
            Output(QStringLiteral("Таблица"));
        }
    }
    // The VAT total as the user writes amounts: two decimals, thousand separators and the
    // user's decimal separator.
    const double vat = Book->GetValue(QStringLiteral("НДС")).toDouble();
    // The total is read back from the book, where AddValue gathered it, so this must stay after
    // the loop and before the section Итог is output. Zero tax, which includes a document without
    // lines, gives the text for untaxed sales.
    if (vat != 0) {
        QString amount = FormatNumberGrouped(2, vat);
        // replace() changes every point in the text, so this relies on FormatNumberGrouped using
        // the point only as the decimal mark and not between thousands.
        amount.replace(QLatin1Char('.'), DnF1Book::UserDecimalSeparator());
        const bool included = TrimmedText(JournalField(QStringLiteral("_ISVTCNDS_"))) == QLatin1String("1");
        SetValue(QStringLiteral("НДС_Текст"),
                 cds::Value((included ? QStringLiteral("в т.ч. НДС ") : QStringLiteral("НДС ")) + amount + QStringLiteral(" руб.")));
    } else {
        SetValue(QStringLiteral("НДС_Текст"), cds::Value(QStringLiteral("НДС не облагается")));
    }
    Output(QStringLiteral("Итог"));
    Output(QStringLiteral("Подвал"));
}
