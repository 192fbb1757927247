// Payment orders, payment requests and acceptances, and the Treasury and bank forms: the
// clarification notice, the refund application, the application for cash expense, the cash
// deposit announcement and the power of attorney.

#include "reports/printforms/uDocumentPrinting.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "reports/workbook/uDnF1Book.h"

#include <memory>
#include <vector>

namespace {



}  // namespace

// Fills the variables of a bank form from the current document and outputs the sections of its
// template from top to bottom. The methods share the workbook, the document header and the cursor
// of the document's main data set. Values have to be set before the Output call that prints them,
// so a table loop places the cursor, sets the row's values and outputs the section. RowField reads
// wherever the cursor stands, which is why row loops begin with First(). The payment order method
// serves several form keys and chooses between a layout with one header section and a layout with
// a classification table.
void TDocumentPrinting::FillPaymentOrder()
{
    const QString& key = PrintFormKey;
    const bool request = key == QStringLiteral("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ");
    const bool order = key == QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ");
    const bool crs = key == QStringLiteral("ЗАЯВКА_КРС");
    auto set = [&](const char* name, const QString& value) { SetValue(QString::fromUtf8(name), cds::Value(value)); };
    // The check guards only the write. The value is an argument, so it has already been computed
    // when Declared is asked; texts that should not be built for a template without the variable
    // need an explicit if around the call, as with the bank details below.
    auto setDeclared = [&](const char* name, const QString& value) {
        if (Declared(QString::fromUtf8(name)))
            set(name, value);
    };
    auto field = [&](const char* k) { return HeaderText(QString::fromUtf8(k)).trimmed(); };
    if (Declared(QStringLiteral("ВидПлатежа"))) {
        const QString how = field("_VIDPL_");
        set("ВидПлатежа", how == QLatin1String("0")   ? QStringLiteral("Электронно")
                          : how == QLatin1String("1") ? QStringLiteral("Почтой")
                          : how == QLatin1String("2") ? QStringLiteral("Телеграфом")
                                                      : QString());
    }
    // The two sides swap for a payment request. There the document's own account, ЛИЦЕВОЙСЧЕТ,
    // receives the money and the counterparty's account pays, while in the other forms the own
    // account is the payer. A change to one branch usually needs its mirror image in the other.
    if (request) {
        if (Declared(QStringLiteral("БанкПолучатель")))
            set("БанкПолучатель", BankDetailsText(QStringLiteral("ЛИЦЕВОЙСЧЕТ")));
        if (Declared(QStringLiteral("БанкПлательщик")))
            set("БанкПлательщик", BankDetailsText(QStringLiteral("ЛСКОНТРАГЕНТА")));
    } else {
        if (Declared(QStringLiteral("БанкПлательщик")))
            set("БанкПлательщик", BankDetailsText(QStringLiteral("ЛИЦЕВОЙСЧЕТ")));
        if (Declared(QStringLiteral("БанкПолучатель")))
            set("БанкПолучатель", BankDetailsText(QStringLiteral("ЛСКОНТРАГЕНТА")));
    }
    if (order || crs) {
        // The purpose is stored in three header fields and joined without trimming or separators,
        // so a blank at the end of one part still divides two words. Only the dollar signs are
        // dropped from the joined text.
        QString purpose = HeaderText(QStringLiteral("_NAZNPL01_")) + HeaderText(QStringLiteral("_NAZNPL02_"))
                          + HeaderText(QStringLiteral("_NAZNPL03_"));
        purpose.remove(QLatin1Char('$'));
        set("НазначениеПлатежа", purpose);
        setDeclared("ДатаДекларации", DocumentDateText(QStringLiteral("DECLDATE"), true));
        setDeclared("НалоговыйПериод", TaxPeriodText());
    }
    if (request) {
        // Acceptance changes both variables together. With it the term is printed as a whole
        // number, for example 4.6 becomes 5; without it the term is blank and the payment
        // conditions follow on a second line under the words "Без акцепта".
        const bool accept = field("_ACCEPT_") == QLatin1String("1");
        setDeclared("УсловияОплаты", accept ? QStringLiteral("С акцептом")
                                              : QStringLiteral("Без акцепта\n") + HeaderText(QStringLiteral("_USLOPL_")).trimmed());
        setDeclared("СрокАкцепта", accept ? QString::number(qRound64(HeaderField(QStringLiteral("_ACCEPTSR_")).toDouble()))
                                           : QString());
    }
    // The payer's classification of a record: the header or the current row.
    auto classification = [&](bool fromRow) {
        // Zero stands for "no reference" in the tests below. The same field names are read from
        // the row or from the header, so one set of rules serves documents with and without rows.
        auto id = [&](const char* k) {
            const QString name = QString::fromUtf8(k);
            return RefIdOf(fromRow ? RowField(name) : HeaderField(name));
        };
        auto text = [&](const char* k) {
            const QString name = QString::fromUtf8(k);
            return TrimmedText(fromRow ? RowField(name) : HeaderField(name));
        };
        // The _BS_ analytics are the default, and each is replaced on its own by its _DS_
        // counterpart when the _DS_ account and that analytic are both filled. With _IDACCDS_ = 5,
        // _IDANL1DS_ = 0 and _IDANL2DS_ = 17, the КБК still comes from _IDANL1BS_ while the КОСГУ
        // comes from id 17.
        int kbk = id("_IDANL1BS_");
        int kosgu = id("_IDANL2BS_");
        if (id("_IDACCDS_") != 0 && id("_IDANL1DS_") != 0)
            kbk = id("_IDANL1DS_");
        if (id("_IDACCDS_") != 0 && id("_IDANL2DS_") != 0)
            kosgu = id("_IDANL2DS_");
        set("КБКПлательщика", KBKCode(kbk));
        set("КОСГУПлательщика", KOSGUCode(kosgu));
        // The additional classification goes in brackets before the note: "12" and "аренда" give
        // "(12) аренда". The final trim removes the blank that would be left after the bracket
        // when there is no note.
        const QString extra = text("_ADDKLASSP_");
        set("Примечание", ((extra.isEmpty() ? QString() : QLatin1Char('(') + extra + QStringLiteral(") ")) + text("_NOTE_"))
                              .trimmed());
    };
    auto advance = [&]() {
        // The payment counts as an advance when the code of the header's _IDACCKS_ account begins
        // with 206. Any other code, an empty one included, prints "Нет".
        const QString code = AccountCode(RefIdOf(HeaderField(QStringLiteral("_IDACCKS_"))));
        set("Аванс", code.startsWith(QStringLiteral("206")) ? QStringLiteral("Да") : QStringLiteral("Нет"));
    };
    const QString uin = field("_UIN_");
    const QString basis = field("_VIDOSN_");
    // The presence of the section "Подвал" in the template tells the two payment order layouts
    // apart. An order without it takes this branch together with the other form keys, and the
    // branch ends in its own return, so nothing after it runs for them.
    if (!order || !Book->SectionExists(QStringLiteral("Подвал"))) {
        if (crs) {
            // Both document slots are blanked first because the branches below fill only some of
            // these variables. Without this a slot that is not used could show a value left in the
            // book.
            for (const char* name : {"ВидДокумента", "ВидДокумента1", "ДатаДокумента0", "ДатаДокумента1", "НомерДокумента",
                                     "НомерДокумента1"})
                set(name, QString());
            // The form has two slots for supporting documents. A УИН wins over the basis code and
            // takes the first slot; codes 1, 2 and 7 go to the second, codes 3 to 6 to the first,
            // and other codes put a dash in the first.
            QString kind, kind1;
            if (!uin.isEmpty())
                kind = QStringLiteral("УИН");
            else if (basis == QLatin1String("1") || basis == QLatin1String("2") || basis == QLatin1String("7"))
                kind1 = SupportingDocumentKind(basis);
            else if (basis == QLatin1String("3") || basis == QLatin1String("4") || basis == QLatin1String("5")
                     || basis == QLatin1String("6"))
                kind = SupportingDocumentKind(basis);
            else
                kind = QStringLiteral("-");
            set("ВидДокумента", kind);
            set("ВидДокумента1", kind1);
            set("ИсточникСредств", FundsSourceText(field("_KODISTKBK_")));
            // Number and date follow the slot chosen above. The last branch uses the first slot,
            // so the second is still free there and can take the contract. A dash also ends up in
            // that branch, as does a code whose description came back empty.
            if (kind == QStringLiteral("УИН")) {
                set("НомерДокумента", uin);
            } else if (!kind1.isEmpty()) {
                set("НомерДокумента1", field("_NOMOSN_"));
                set("ДатаДокумента1", ShortDateText(HeaderField(QStringLiteral("_DATEOSN_"))));
            } else {
                set("НомерДокумента", field("_NOMOSN_"));
                set("ДатаДокумента0", ShortDateText(HeaderField(QStringLiteral("_DATEOSN_"))));
                // The linked contract is described in the second slot only if the header refers to
                // one. A filled register number, ГКНОМЕРВРЕЕСТРЕ, makes it a state contract;
                // otherwise it is printed as an ordinary one.
                if (RefIdOf(HeaderField(QStringLiteral("_IDDOG_"))) != 0) {
                    const bool state = !PathText(Document->Header, QStringLiteral("ДОГОВОРКОНТРАГЕНТА[ГКНОМЕРВРЕЕСТРЕ]")).isEmpty();
                    set("ВидДокумента1", state ? QStringLiteral("государственный контракт") : QStringLiteral("договор"));
                    set("НомерДокумента1", PathText(Document->Header, QStringLiteral("ДОГОВОРКОНТРАГЕНТА[КОД]")));
                    const QString date = PathText(Document->Header, QStringLiteral("ДОГОВОРКОНТРАГЕНТА[ДАТАДОГОВОРА]"));
                    // The date arrives as text in either of two notations. The first ten
                    // characters are tried as dd.MM.yyyy and then as ISO, so "2024-03-05T00:00:00"
                    // prints as 05.03.2024. If neither fits, or the result is a zero date, the
                    // text is printed as it came.
                    const QDate d = QDate::fromString(date.left(10), QStringLiteral("dd.MM.yyyy")).isValid()
                                        ? QDate::fromString(date.left(10), QStringLiteral("dd.MM.yyyy"))
                                        : QDate::fromString(date.left(10), Qt::ISODate);
                    set("ДатаДокумента1", d.isValid() && !IsZeroDate(d) ? d.toString(QStringLiteral("dd.MM.yyyy")) : date);
                }
            }
            advance();
            // This layout has room for one classification, so only the first row is used even when
            // the document has more. A document without rows takes it from the header.
            if (HasRows()) {
                Document->MainDataSet->ctClientDataSet1->First();
                classification(true);
            } else {
                classification(false);
            }
        }
        Output(QStringLiteral("Заголовок"), !order);
        // Of the keys that reach this point, only the acceptance prints more than the header
        // section: one of two bodies and then the footer.
        if (key == QStringLiteral("АКЦЕПТ")) {
            Output(field("_ISACCEPT_") != QLatin1String("0") ? QStringLiteral("Отказ") : QStringLiteral("Акцепт"));
            Output(QStringLiteral("Подвал"));
        }
        return;
    }
    // The newer layout of the payment order: the classification lines in a table.
    set("ВидДокумента", !uin.isEmpty() ? QStringLiteral("УИН")
                        : !SupportingDocumentKind(basis).isEmpty() ? SupportingDocumentKind(basis)
                                                                    : QStringLiteral("-"));
    set("ИсточникСредств", FundsSourceText(field("_KODISTKBK_")));
    advance();
    Output(QStringLiteral("Заголовок"));
    // The extra section for a second supporting document depends on a linked contract, and it is
    // left out when the basis code is 1, 2 or 8. It has to come between the two header sections.
    if (basis != QLatin1String("1") && basis != QLatin1String("2") && basis != QLatin1String("8")
        && RefIdOf(HeaderField(QStringLiteral("_IDDOG_"))) != 0)
        Output(QStringLiteral("Док_Осн_2"));
    Output(QStringLiteral("Заголовок_2"));
    // The table has two row sections: ТаблицаЗ prints one line taken from the header, ТаблицаТ one
    // line per row. In the loop classification() comes before Output, since it overwrites the same
    // variables for each row.
    if (!HasRows()) {
        classification(false);
        Output(QStringLiteral("ТаблицаЗ"));
    } else {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            classification(true);
            Output(QStringLiteral("ТаблицаТ"));
        }
    }
    Output(QStringLiteral("Подвал"));
}

// Prints the notice in two tables, first the rows marked as original and then the corrected ones.
// The debit flag decides the header section, which party's details are used and whether a passport
// is looked up. Both tables are driven by lists of row positions, because the print order differs
// from the order in the data set.
void TDocumentPrinting::FillPaymentClarification()
{
    const bool debit = HeaderText(QStringLiteral("_ISDEBET_")).trimmed() == QLatin1String("1");
    const QString side = debit ? QStringLiteral("_Д") : QStringLiteral("_К");
    auto set = [&](const char* name, const QString& value) { SetValue(QString::fromUtf8(name), cds::Value(value)); };
    if (debit) {
        set("БанкПолучатель", BankDetailsText(QStringLiteral("ЛСКОНТРАГЕНТА")));
        QString passport;
        TAppConsole* console = AppConsole();
        const int party = RefIdOf(HeaderField(QStringLiteral("_IDKAG_")));
        if (console && party != 0) {
            // The passport is reached in two steps: the counterparty by its id, then, only for
            // type 4, the person it refers to. Any failed step, such as a set that is not ready,
            // no record or a zero id, leaves the passport text empty, and the empty text is still
            // written to the book.
            std::unique_ptr<TDnDataSet> parties(new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), -1));
            if (parties->IsReady
                && parties->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(party), QStringLiteral("="),
                                              QStringLiteral("and"), true)
                && parties->RecordCount() > 0 && RefIdOf(parties->GetFieldValue(QStringLiteral("_TYPEKAG_"))) == 4) {
                const int person = RefIdOf(parties->GetFieldValue(QStringLiteral("_IDFIZL_")));
                std::unique_ptr<TDnDataSet> people(new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА"), -1));
                if (person != 0 && people->IsReady
                    && people->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(person), QStringLiteral("="),
                                                 QStringLiteral("and"), true)
                    && people->RecordCount() > 0) {
                    // Series and number come first, and the issue part is added only if the issuer
                    // or the date is known, for example "1234 567890 выдан 01.02.2010 г. ОВД".
                    // With nothing filled the text is one blank, which the trim below reduces to
                    // empty.
                    QString text = TrimmedText(people->GetFieldValue(QStringLiteral("_ULSER_"))) + QLatin1Char(' ')
                                   + TrimmedText(people->GetFieldValue(QStringLiteral("_ULNOM_")));
                    const QString issuer = TrimmedText(people->GetFieldValue(QStringLiteral("_ULUVD_")));
                    const QString date = ShortDateText(people->GetFieldValue(QStringLiteral("_ULDATE_")));
                    if (!issuer.isEmpty() || !date.isEmpty()) {
                        text += QStringLiteral(" выдан ");
                        if (!date.isEmpty())
                            text += date + QStringLiteral(" г. ");
                        text += issuer;
                    }
                    passport = text.trimmed();
                }
            }
        }
        set("Паспорт", passport);
    } else {
        set("БанкПлательщик", BankDetailsText(QStringLiteral("ЛИЦЕВОЙСЧЕТ")));
    }
    Output(QStringLiteral("Заголовок") + side);
    Output(QStringLiteral("Шапка_1"));
    // From here to the block text, the same flag picks matching names: the legal entity's for a
    // debit notice, the counterparty's otherwise. The first two are variables already in the book,
    // the next three are header fields that may be blank, and the block is read by path from the
    // account.
    const QString value = debit ? QStringLiteral("ИННЮрлица") : QStringLiteral("ИННКонтрагента");
    const QString kppValue = debit ? QStringLiteral("КППЮрлица") : QStringLiteral("КППКонтрагента");
    const QString inn = HeaderText(debit ? QStringLiteral("_INNUL_") : QStringLiteral("_INNKAG_")).trimmed();
    const QString kpp = HeaderText(debit ? QStringLiteral("_KPPUL_") : QStringLiteral("_KPPKAG_")).trimmed();
    const QString name = HeaderText(debit ? QStringLiteral("_NAMKUL_") : QStringLiteral("_NAMKAG_")).trimmed();
    const QString block = PathText(Document->Header, debit ? QStringLiteral("ЛИЦЕВОЙСЧЕТ[БЛОКПОЛУЧАТЕЛЯ]")
                                                           : QStringLiteral("ЛСКОНТРАГЕНТА[БЛОКПОЛУЧАТЕЛЯ]"));
    auto valueText = [&](const QString& n) { return Book->GetValue(n).toString(); };
    // The rows of one payment in an order: (order key, position).
    std::vector<std::pair<QString, int>> first, corrected;
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        int pos = 0;
        for (rows->First(); !rows->Eof(); rows->Next(), ++pos) {
            const QString old = TrimmedText(RowField(QStringLiteral("_NPPOLD_")));
            // Original rows are ordered by _NPP_, padded with zeros to nine digits so that
            // comparing text gives numeric order: 2 becomes 000000002 and sorts before 000000010.
            // Corrected rows use the text of _NPPOLD_ as their key.
            if (old == QStringLiteral("ИСХ"))
                first.emplace_back(QStringLiteral("%1").arg(RowField(QStringLiteral("_NPP_")).toInt(), 9, 10, QLatin1Char('0')), pos);
            else
                corrected.emplace_back(old, pos);
        }
    }
    // Pairs compare by key and then by position, so rows with the same key stay in data set order.
    std::stable_sort(first.begin(), first.end());
    std::stable_sort(corrected.begin(), corrected.end());
    // A stored position is the number of steps from the first row, so it holds only while the
    // order of the data set stays as it was when the lists were built. Nothing between the two
    // loops may re-sort or filter the rows.
    auto moveTo = [&](int pos) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        rows->First();
        for (int i = 0; i < pos; ++i)
            rows->Next();
    };
    // In the original rows the header's ИНН, КПП and name take precedence. Blank ones fall back to
    // the book's value for the same party or, for the name, to the recipient block.
    for (const auto& row : first) {
        moveTo(row.second);
        set("ИННПолучателя", inn.isEmpty() ? valueText(value) : inn);
        set("КПППолучателя", kpp.isEmpty() ? valueText(kppValue) : kpp);
        set("Получатель", name.isEmpty() ? block : name);
        Output(QStringLiteral("Таблица_1"));
    }
    Output(QStringLiteral("Шапка_2"));
    // In the corrected rows the header fields act only as switches. If the header has its own ИНН
    // or КПП, the book's value is printed here as the correction; if not, the cell stays blank.
    // The name is the recipient block in either case.
    for (const auto& row : corrected) {
        moveTo(row.second);
        set("ИННПолучателя", inn.isEmpty() ? QString() : valueText(value));
        set("КПППолучателя", kpp.isEmpty() ? QString() : valueText(kppValue));
        set("Получатель", block);
        const double sum = RowField(QStringLiteral("_SUM_")).toDouble();
        // A zero sum is written as empty text so that the cell prints blank instead of 0.
        SetValue(QStringLiteral("Сумма"), sum != 0 ? cds::Value(sum) : cds::Value(QString()));
        Output(QStringLiteral("Таблица_2"));
    }
    Output(QStringLiteral("Подвал"));
}

// The form consists of one section, so the method sets its variables and outputs once without
// walking any rows. The codes 0, 1 and 2 for the manner of payment mean the same as in the payment
// order, and an unknown code prints blank.
void TDocumentPrinting::FillRefundApplication()
{
    const QString how = HeaderText(QStringLiteral("_VIDPL_")).trimmed();
    SetValue(QStringLiteral("ВидПлатежа"), cds::Value(how == QLatin1String("1")   ? QStringLiteral("Почтой")
                                                      : how == QLatin1String("2") ? QStringLiteral("Телеграфом")
                                                      : how == QLatin1String("0") ? QStringLiteral("Электронно")
                                                                                  : QString()));
    SetValue(QStringLiteral("БанкПолучатель"), cds::Value(BankDetailsText(QStringLiteral("ЛСКОНТРАГЕНТА"))));
    SetValue(QStringLiteral("ВидДокумента"), cds::Value(SupportingDocumentKind(HeaderText(QStringLiteral("_VIDOSN_")))));
    SetValue(QStringLiteral("ИсточникСредств"), cds::Value(FundsSourceText(HeaderText(QStringLiteral("_KODISTKBK_")))));
    Output(QStringLiteral("Заголовок"));
}

// The template decides the layout. With the section Заголовок_1 the rows are walked twice, once
// for totals by cash symbol and once for the classification lines; without it they are walked
// once, with the КБК cut into its parts.
void TDocumentPrinting::FillTreasuryCashApplication()
{
    std::unique_ptr<TDnDataSet> details(new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"), -1));
    // The result of opening is kept so that a reference that could not be opened gives blank
    // detail codes and does not stop the form. A zero id or one that is not found also gives an
    // empty code.
    const bool detailsOpen = details->IsReady && details->Open();
    auto detailCode = [&](int id) -> QString {
        if (!detailsOpen || id == 0 || !details->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true, cds::LocateDefault))
            return {};
        return TrimmedText(details->GetFieldValue(QStringLiteral("_CODE_")));
    };
    auto analytic = [&](int account, int slot, int element, bool codeOnly) {
        return SubcontoText(account, slot, element, codeOnly);
    };
    auto rowId = [&](const char* k) { return RefIdOf(RowField(QString::fromUtf8(k))); };
    auto kbkText = [&]() {
        QString t = analytic(rowId("_IDACCBS_"), 1, rowId("_IDANL1BS_"), true);
        // Blanks are removed because the second layout cuts this code by character position, and a
        // single blank would shift the parts after it.
        t.remove(QLatin1Char(' '));
        return t;
    };
    auto set = [&](const char* name, const cds::Value& value) { SetValue(QString::fromUtf8(name), value); };
    Output(QStringLiteral("Заголовок"));
    cds::ClientDataSet* rows = HasRows() ? Document->MainDataSet->ctClientDataSet1 : nullptr;
    if (Book->SectionExists(QStringLiteral("Заголовок_1"))) {
        std::vector<std::pair<QString, double>> symbols;
        if (rows)
            for (rows->First(); !rows->Eof(); rows->Next()) {
                const QString symbol = TrimmedText(RowField(QStringLiteral("_CHECKKAS_")));
                // Sums are grouped by cash symbol in the order the symbols first appear. Rows 32:
                // 100, 53: 40 and 32: 25 give two lines, 32 with 125 and 53 with 40. The running
                // sum is rounded again after each addition, and rows without a symbol form a group
                // of their own.
                auto it = std::find_if(symbols.begin(), symbols.end(), [&](const auto& s) { return s.first == symbol; });
                const double sum = RowField(QStringLiteral("_SUM_")).toDouble();
                if (it == symbols.end())
                    symbols.emplace_back(symbol, RoundByFactor(10000, sum));
                else
                    it->second = RoundByFactor(10000, it->second + sum);
            }
        int n = 0;
        for (const auto& s : symbols) {
            set("Символ", cds::Value(s.first));
            set("Сумма", cds::Value(s.second));
            set("НПП", cds::Value(++n));
            Output(QStringLiteral("Таблица"));
        }
        Output(QStringLiteral("Заголовок_1"));
        if (rows)
            for (rows->First(); !rows->Eof(); rows->Next()) {
                set("КБК", cds::Value(kbkText()));
                // The КОСГУ comes from the second analytic of the _DS_ account only when both the
                // account and the analytic are filled; otherwise the _BS_ pair is used. Account
                // and analytic must come from the same side.
                const bool third = rowId("_IDACCDS_") != 0 && rowId("_IDANL2DS_") != 0;
                set("КОСГУ", cds::Value(third ? analytic(rowId("_IDACCDS_"), 2, rowId("_IDANL2DS_"), false)
                                              : analytic(rowId("_IDACCBS_"), 2, rowId("_IDANL2BS_"), false)));
                set("ИсточникСредств", cds::Value(FundsSourceText(TrimmedText(RowField(QStringLiteral("_KODIST_"))))));
                const QString extra = TrimmedText(RowField(QStringLiteral("_ADDKLASS_")));
                set("Примечание", cds::Value(((extra.isEmpty() ? QString() : QLatin1Char('(') + extra + QStringLiteral(") "))
                                              + TrimmedText(RowField(QStringLiteral("_NOTE_"))))
                                                 .trimmed()));
                QString detail = detailCode(rowId("_IDDOPCODE_"));
                // The copy without zeros serves only as a test. A code such as "000" becomes empty
                // and prints blank, while "010" leaves "1" and is printed in full.
                QString bare = detail;
                bare.remove(QLatin1Char('0'));
                set("ДорКОСГУ", cds::Value(bare.trimmed().isEmpty() ? QString() : detail));
                Output(QStringLiteral("Таблица_1"));
            }
        Output(QStringLiteral("Подвал"));
        return;
    }
    // In this layout the financing source recorded in the journal picks the side for the КОСГУ in
    // all rows: БТ takes the _BS_ account, any other source the _DS_ account.
    const bool budgetSource = TrimmedText(JournalField(QStringLiteral("_IFIN_"))) == QStringLiteral("БТ");
    if (rows)
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // The code is cut into 3, 4, 7 and 3 characters: "00107020110059244" gives 001, 0702,
            // 0110059 and 244. For a shorter code mid() returns what is left or an empty string,
            // so the later cells print blank.
            const QString kbk = kbkText();
            set("Администратор", cds::Value(kbk.mid(0, 3)));
            set("Раздел", cds::Value(kbk.mid(3, 4)));
            set("ЦелеваяСтатья", cds::Value(kbk.mid(7, 7)));
            set("ВидРасходов", cds::Value(kbk.mid(14, 3)));
            set("КОСГУ", cds::Value(!budgetSource ? analytic(rowId("_IDACCDS_"), 2, rowId("_IDANL2DS_"), false)
                                                  : analytic(rowId("_IDACCBS_"), 2, rowId("_IDANL2BS_"), false)));
            const QString detail = detailCode(rowId("_IDDOPCODE_"));
            // The record is located a second time because an empty detail code does not tell a
            // missing record from one with a blank code. A record that exists selects the section
            // with the detail column, whatever its code.
            if (rowId("_IDDOPCODE_") != 0 && detailsOpen
                && details->LocateRecord(QStringLiteral("_ID_"), cds::Value(rowId("_IDDOPCODE_")), true, cds::LocateDefault)) {
                set("ДорКОСГУ", cds::Value(detail));
                Output(QStringLiteral("Таблица_1"));
            } else {
                Output(QStringLiteral("Таблица"));
            }
        }
    Output(QStringLiteral("Подвал"));
}

// Fills numbered pairs of cash symbol and amount, from the rows or, if there are none, from the
// header with the document's total as the amount, and then outputs a single section.
void TDocumentPrinting::FillCashDepositAnnouncement()
{
    // A zero amount prints blank. Other amounts are followed by a run of equals signs that fills
    // the rest of the cell.
    auto amountText = [](double v) {
        return v == 0 ? QString() : FormatNumberPlain(2, false, v) + QStringLiteral("============");
    };
    // The pairs are blanked before filling, so those the document does not use print empty and do
    // not show what the book held before.
    for (int i = 1; i <= 4; ++i) {
        SetValue(QStringLiteral("Символ%1").arg(i), cds::Value(QString()));
        SetValue(QStringLiteral("Сумма%1").arg(i), cds::Value(QString()));
    }
    if (!HasRows()) {
        const QString symbol = HeaderText(QStringLiteral("_SIMVOL_")).trimmed();
        if (!symbol.isEmpty()) {
            SetValue(QStringLiteral("Символ1"), cds::Value(symbol));
            SetValue(QStringLiteral("Сумма1"), cds::Value(amountText(DocumentSum(QStringLiteral("DOC")))));
        }
    } else {
        int n = 0;
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const QString symbol = TrimmedText(RowField(QStringLiteral("_SIMVOL_")));
            // The counter advances only after this test, so a row without a symbol leaves no gap:
            // symbols 02, blank and 32 fill pairs 1 and 2.
            if (symbol.isEmpty())
                continue;
            ++n;
            SetValue(QStringLiteral("Символ%1").arg(n), cds::Value(symbol));
            SetValue(QStringLiteral("Сумма%1").arg(n), cds::Value(amountText(RowField(QStringLiteral("_SUM_")).toDouble())));
        }
    }
    Output(QStringLiteral("Заголовок"));
}

// Prints a header, one line per row and a footer. One switch, whether another organisation pays,
// controls both the payer's text and the bank account, so the two describe the same party.
void TDocumentPrinting::FillPowerOfAttorney()
{
    const cds::Value otherValue = HeaderField(QStringLiteral("_ISOTHERPL_"));
    const QString other = TrimmedText(otherValue);
    // Both an empty field and "0" mean that the document's own legal entity pays.
    const bool otherPayer = !other.isEmpty() && other != QLatin1String("0");
    if (Declared(QStringLiteral("Плательщик"))) {
        QString text;
        if (otherPayer) {
            // Another payer is read by path from the document header. The own entity is read from
            // the console's options by the legal entity in the journal record; without a console
            // the text stays empty and is still written.
            text = PathText(Document->Header, QStringLiteral("ПЛАТЕЛЬЩИК[НАИМЕНОВАНИЕОФИЦИАЛЬНОЕ]")) + QLatin1Char(' ')
                   + PathText(Document->Header, QStringLiteral("ПЛАТЕЛЬЩИК[АДРЕСЮРИДИЧЕСКИЙ]"));
        } else if (TAppConsole* console = AppConsole()) {
            const int entity = RefIdOf(JournalField(QStringLiteral("_IDURL_")));
            text = TrimmedText(console->LegalEntityOptionByKey(entity, QStringLiteral("_DESCRPRNT_"))) + QLatin1Char(' ')
                   + TrimmedText(console->LegalEntityOptionByKey(entity, QStringLiteral("_ADRURL_")));
        }
        SetValue(QStringLiteral("Плательщик"), cds::Value(text));
    }
    if (Declared(QStringLiteral("Банк")))
        SetValue(QStringLiteral("Банк"), cds::Value(BankDetailsText(otherPayer ? QStringLiteral("ЛСПЛАТЕЛЬЩИКА")
                                                                            : QStringLiteral("ЛИЦЕВОЙСЧЕТ"))));
    Output(QStringLiteral("Заголовок"));
    if (HasRows()) {
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        // The loop sets no variables itself. Moving the cursor is all that happens between the
        // outputs.
        for (rows->First(); !rows->Eof(); rows->Next())
            Output(QStringLiteral("Таблица"));
    }
    Output(QStringLiteral("Подвал"));
}
