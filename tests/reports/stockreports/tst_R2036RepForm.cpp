// The book of strict-accountability forms on both storages, opened by its menu command and driven
// through its controls over a small fixture of May 2025 written straight into the strict-forms
// journal: blanks of one kind received by the first person of the workshop's warehouse, twenty of
// them moved to the second person, five of those written off to the cashier, and an unposted
// receipt. Every movement row is checked as worked out by hand: the transfer between two chosen
// places gives the issue, then the receipt; a chosen person keeps only its own side of the transfer;
// a warehouse without documents gives nothing; the unposted receipt is never listed. Without an
// account "Отчет" stays disabled; without the journal the book says so and builds nothing.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uJournalRecords.h"
#include "reports/stockreports/uR2036RepForm.h"
#include "windows/references/uRefChoiceFrame.h"
#include "tBookXls.h"

#include <QCheckBox>

using namespace tStockForms;

namespace {

// Writes a handful of strict-form documents as raw rows, runs the book through its form and
// compares table rows, sheet text and messages with literal strings. Tests get their form from
// Form(), which makes sure the documents exist before opening command 402 and setting the period
// and the legal entity. A test then chooses an account with ChooseAccount, narrows by person or
// warehouse if needed, triggers cmdGetReport and reads ReportTable or LastEditor. The rows outlive
// the form that was opened over them, so the expected lists hold only while the documents are
// written once and a changed catalogue row is put back.
struct TBlanks
{
    int Kind = 0, First = 0, Second = 0;
};

cds::Value V(int id) { return cds::Value(id); }
cds::Value T(const char* text) { return cds::Value(QString::fromUtf8(text)); }

// The fixture, written once per storage; the kind and the two blanks.
TBlanks WriteBlanks()
{
    TBlanks b;
    b.Kind = IdByName(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), QStringLiteral("Квитанции"));
    // The kind doubles as the mark that the fixture is already written. Form() runs in each test,
    // twice in one of them, and a second set of documents would double the expected rows, so here
    // the ids are just looked up.
    if (b.Kind != 0) {
        b.First = IdByName(QStringLiteral("СПРАВОЧНИК.БСО"), QStringLiteral("Квитанция ф.10"));
        b.Second = IdByName(QStringLiteral("СПРАВОЧНИК.БСО"), QStringLiteral("Квитанция ф.11"));
        return b;
    }
    // The values of different enumerations share one book, and _CONNECT_ tells which enumeration a
    // row belongs to. The kind chooser test depends on this link being right.
    const int catalogue = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_БЛАНКОВ_СТР_ОТЧ"));
    b.Kind = AddRow(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"),
                    {{QStringLiteral("_CONNECT_"), V(catalogue)}, {QStringLiteral("_CODE_"), T("01")}, {QStringLiteral("_DESCR_"), T("Квитанции")},
                     {QStringLiteral("_ELEMENT_"), T("1")}, {QStringLiteral("_DEL_"), T("0")}});
    // Takes b by reference and reads b.Kind when called, so the kind's row has to be added first;
    // otherwise the blanks would be owned by id 0.
    auto blank = [&](const char* code, const char* name) {
        return AddRow(QStringLiteral("СПРАВОЧНИК.БСО"), {{QStringLiteral("_OWNER_"), V(b.Kind)}, {QStringLiteral("_CODE_"), T(code)},
                                                        {QStringLiteral("_DESCR_"), T(name)}, {QStringLiteral("_ELEMENT_"), T("1")},
                                                        {QStringLiteral("_DEL_"), T("0")}});
    };
    b.First = blank("10", "Квитанция ф.10");
    b.Second = blank("11", "Квитанция ф.11");
    const int journal = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"), QStringLiteral("ЖУРНАЛ.БСО"));
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    // The leading space is part of the account code. The documents sit on " 10.01" while the tests
    // choose " 10", so the expected rows also show that a group account gathers its subaccounts.
    const int account = AccountIdByCode(QStringLiteral(" 10.01"));
    // The warehouse and both persons are looked up, not created: they must already be in the
    // storage under these names.
    const int store = IdByName(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("Склад цеха"));
    const int p1 = IdByName(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("Антонов"));
    const int p2 = IdByName(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("Борисов"));
    struct TLine
    {
        // Count is given apart from the form numbers and is not worked out from them, so the two
        // must be kept in step by hand: 20 goes with 000001 to 000020. The numbers are text, which
        // keeps their leading zeros.
        int Blank;
        double Count;
        const char *First, *Last, *Serie, *To;
    };
    // Writes one document as a journal row, a header row and its table lines. A zero "to" means no
    // receiving place: both the target warehouse and the target person become 0. Otherwise the
    // target warehouse is the same store, so a transfer changes only the person.
    auto document = [&](const QString& kind, const char* number, const QDate& date, bool posted, int from, int to, const QList<TLine>& lines) {
        const int record = AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
                                  {{QStringLiteral("_CONNECT_"), V(journal)},
                                   {QStringLiteral("_IDCODE_"), V(CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), kind))},
                                   {QStringLiteral("_DOCNUM_"), T(number)}, {QStringLiteral("_DOCDATE_"), cds::Value(date)},
                                   {QStringLiteral("_IDURL_"), V(entity)}, {QStringLiteral("_ISPOST_"), T(posted ? "1" : "0")},
                                   {QStringLiteral("_DEL_"), T("0")}});
        // Header and lines both point through _CONNECT_ at the journal row's id, so that row is
        // added first and the header's own id is not kept.
        AddRow(QStringLiteral("ДОКУМЕНТ.") + kind,
               {{QStringLiteral("_CONNECT_"), V(record)}, {QStringLiteral("_IDACCBS_"), V(account)}, {QStringLiteral("_IDSCLAD_"), V(store)},
                {QStringLiteral("_IDMOL_"), V(from)}, {QStringLiteral("_IDNASCLAD_"), V(to ? store : 0)}, {QStringLiteral("_IDNAMOL_"), V(to)},
                {QStringLiteral("_IDVIDBSO_"), V(b.Kind)}});
        // Incremented before use, so the lines of each document are numbered from 1.
        int npp = 0;
        for (const TLine& l : lines)
            AddRow(QStringLiteral("ДОК.ТАБЛИЦА.") + kind,
                   {{QStringLiteral("_CONNECT_"), V(record)}, {QStringLiteral("_NPP_"), V(++npp)}, {QStringLiteral("_IDVIDBSO_"), V(b.Kind)},
                    {QStringLiteral("_IDBSO_"), V(l.Blank)}, {QStringLiteral("_COL_"), cds::Value(l.Count)}, {QStringLiteral("_BNUM_"), T(l.First)},
                    {QStringLiteral("_ENUM_"), T(l.Last)}, {QStringLiteral("_CODE_"), T(l.Serie)}, {QStringLiteral("_KOMU_"), T(l.To)}});
    };
    document(QStringLiteral("ПОСТУПЛЕНИЕ_БСО"), "Б-1", QDate(2025, 5, 5), true, p1, 0,
             {{b.First, 100, "000001", "000100", "АА", ""}, {b.Second, 50, "000001", "000050", "ББ", ""}});
    document(QStringLiteral("ПЕРЕМЕЩЕНИЕ_БСО"), "Б-2", QDate(2025, 5, 10), true, p1, p2, {{b.First, 20, "000001", "000020", "АА", ""}});
    // The recipient is plain text on the line, not a person's id; the book shows it as the
    // receiving side, "Борисов -> Кассир".
    document(QStringLiteral("СПИСАНИЕ_БСО"), "Б-3", QDate(2025, 5, 20), true, p2, 0, {{b.First, 5, "000001", "000005", "АА", "Кассир"}});
    // Dated inside the tested period, so only its posting mark can keep it out. If it were
    // counted, the second blank would gain a row "Б-4" with 10 pieces.
    document(QStringLiteral("ПОСТУПЛЕНИЕ_БСО"), "Б-4", QDate(2025, 5, 25), false, p1, 0, {{b.Second, 10, "000051", "000060", "ББ", ""}});
    return b;
}

// The order here fixes the order of the fields between the bars in the expected rows: type,
// number, comment, the four receipt columns, then issued count and series.
const QStringList kBookColumns = {QStringLiteral("_TYPE_"),   QStringLiteral("_DOCNUM_"), QStringLiteral("_COMMENT_"),
                                  QStringLiteral("_DTCOL_"),  QStringLiteral("_DTBNUM_"), QStringLiteral("_DTENUM_"),
                                  QStringLiteral("_DTSERIE_"), QStringLiteral("_CTCOL_"), QStringLiteral("_CTSERIE_")};

}  // namespace

// The account of the book chosen in the parameter record: the configuration's chart has no "А03", so
// the documents are kept on a materials account and the book is asked for its group.
void ChooseAccount(TR2036RepForm* form, int account)
{
    TDnDataSet& p = *form->ParamRecord;
    // The record is written directly, not through a control, and posted before the idle step,
    // after which the tests read whether the command is enabled. An account of 0 stands for none
    // chosen.
    p.Edit();
    p.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account), true);
    p.Post();
    form->IdleStep();
}

template <typename B>
class R2036RepForm : public TStockFormSuite<B::value>
{
protected:
    // Returns null when the form does not open, because a fatal gtest assertion cannot be used in
    // a function that returns a value; callers assert on the result.
    TR2036RepForm* Form()
    {
        WriteBlanks();
        TR2036RepForm* form = this->template Open<TR2036RepForm>(402);
        if (!form)
            return nullptr;
        // The period covers all four documents, 5 to 25 May, so none of them is left out by its
        // date.
        form->ctDBEditBDate->setText(QStringLiteral("01.05.2025"));
        form->ctDBEditEDate->setText(QStringLiteral("31.05.2025"));
        form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(QStringLiteral("0090")));
        form->ctDBCheckBoxIsGroup->setChecked(false);
        form->IdleStep();
        return form;
    }
};
TYPED_TEST_SUITE(R2036RepForm, Storages);

TYPED_TEST(R2036RepForm, MovementsOfEachBlankBetweenItsOpeningAndClosingRows)
{
    TR2036RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    ChooseAccount(form, 0);
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    ChooseAccount(form, AccountIdByCode(QStringLiteral(" 10")));
    form->IdleStep();
    // Fatal, so the run is not attempted with a disabled command, which would show up only as a
    // confusing empty table.
    ASSERT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const QStringList rows = AmountRows(*form->ReportTable, kBookColumns);
    // Compared unsorted, so order counts. Each blank has its own block: type 0 opens it, 1 is a
    // movement, 2 closes it. The transfer of 20 takes two rows, issued by one person and then
    // received by the other. The series written as "АА" comes out as "АА N".
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("0||Остаток на 01.05.2025|0.00||||0.00|"),
                        QStringLiteral("1|Б-1|-> Антонов|100.00|000001|000100|АА N|0.00|"),
                        QStringLiteral("1|Б-2|Антонов -> Борисов|0.00||||20.00|АА N"),
                        QStringLiteral("1|Б-2|Антонов -> Борисов|20.00|000001|000020|АА N|0.00|"),
                        QStringLiteral("1|Б-3|Борисов -> Кассир|0.00||||5.00|АА N"),
                        QStringLiteral("2||Итог на 31.05.2025|0.00||||0.00|"),
                        QStringLiteral("0||Остаток на 01.05.2025|0.00||||0.00|"),
                        QStringLiteral("1|Б-1|-> Антонов|50.00|000001|000050|ББ N|0.00|"),
                        QStringLiteral("2||Итог на 31.05.2025|0.00||||0.00|"),
                    }))
        << rows.join(QLatin1Char('\n')).toStdString();
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    // Must stay alive until XlrdRows has returned, since the directory is deleted together with
    // this object.
    QTemporaryDir out;
    const QString text = XlrdRows(editor->Book(), out.path(), 10, 1).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Б-2|Антонов - Борисов|0|| - |20|АА N|000001 - 000020"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Б-1|Антонов|100|АА N|000001 - 000100"))) << text.toStdString();
    // The first blank's totals count the transfer on both sides: received 100 + 20 = 120, issued
    // 20 + 5 = 25.
    EXPECT_TRUE(text.contains(QStringLiteral("Итого|120|||25"))) << text.toStdString();
}

TYPED_TEST(R2036RepForm, AChosenPersonKeepsItsSideOfTheTransferAndAnotherWarehouseNothing)
{
    TR2036RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    ChooseAccount(form, AccountIdByCode(QStringLiteral(" 10")));
    form->ctRefChoiceFrameMOL->TakeFoundElement(IdByName(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("Борисов")));
    form->cmdGetReport->trigger();
    // Of the transfer only the receipt of 20 remains, since the issue belongs to the other person.
    // The second blank never reached this person, so it has no block at all, not even empty
    // opening and closing rows.
    EXPECT_EQ(AmountRows(*form->ReportTable, {QStringLiteral("_TYPE_"), QStringLiteral("_DOCNUM_"), QStringLiteral("_DTCOL_"), QStringLiteral("_CTCOL_")}),
              (QStringList{QStringLiteral("0||0.00|0.00"), QStringLiteral("1|Б-2|20.00|0.00"), QStringLiteral("1|Б-3|0.00|5.00"),
                           QStringLiteral("2||0.00|0.00")}));
    // The first form is not used after this; the second half opens its own over the same
    // documents.
    tReports::CloseReportWindows();

    TR2036RepForm* other = this->Form();
    ASSERT_NE(other, nullptr);
    ChooseAccount(other, AccountIdByCode(QStringLiteral(" 10")));
    // Clears the person explicitly, so that the empty table can be put down to the warehouse
    // alone.
    other->ctRefChoiceFrameMOL->TakeFoundElement(0);
    other->ctRefChoiceFrameSclad->TakeFoundElement(IdByName(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("Склад участка")));
    other->cmdGetReport->trigger();
    // Zero records means that the opening and closing rows are absent too, not just the movements.
    EXPECT_EQ(other->ReportTable->RecordCount(), 0);
    other->ctRefChoiceFrameSclad->TakeFoundElement(0);
}

TYPED_TEST(R2036RepForm, WithoutTheJournalTheBookSaysSoAndCtrlCBuildsNothing)
{
    TR2036RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    ChooseAccount(form, AccountIdByCode(QStringLiteral(" 10")));
    // The journal is still in place here, so this part checks an interruption at the named stage,
    // apart from the missing journal below.
    this->RunBrokenAt(form, QStringLiteral("Анализ документов"));
    EXPECT_TRUE(form->Report->LastEditor.isNull());
    // Taking the messages also empties the list, so the later comparison sees only what the second
    // run said.
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});

    const int journal = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"), QStringLiteral("ЖУРНАЛ.БСО"));
    ASSERT_NE(journal, 0);
    // Only the journal's kind is changed; its row and documents stay. The search by kind then
    // fails, as it would with no journal at all.
    SetColumn(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"), journal, QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ЖУРНАЛ.БСО_СТАРЫЙ")));
    form->cmdGetReport->trigger();
    // Restored before the expectations, so the catalogue is whole again whatever they find; later
    // tests over the same storage need this kind.
    SetColumn(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"), journal, QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ЖУРНАЛ.БСО")));
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Журнал \"ЖУРНАЛ.БСО\" не найден: книга не построена.")});
    EXPECT_TRUE(form->Report->LastEditor.isNull());
}

// "Вид бланка:" offers the kinds of blanks alone, not the values of the other enumerations kept in
// the same book.
TYPED_TEST(R2036RepForm, KindChooserOffersTheKindsOfBlanksAlone)
{
    TR2036RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    const int kind = IdByName(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), QStringLiteral("Квитанции"));
    // Added only when absent, and not removed afterwards, so a repeated run over the same storage
    // does not pile up duplicates.
    int other = IdByName(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), QStringLiteral("Коробка"));
    if (other == 0)
        other = AddRow(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"),
                       {{QStringLiteral("_CONNECT_"), V(CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ")))},
                        {QStringLiteral("_CODE_"), T("99")}, {QStringLiteral("_DESCR_"), T("Коробка")}, {QStringLiteral("_ELEMENT_"), T("1")},
                        {QStringLiteral("_DEL_"), T("0")}});
    ASSERT_NE(kind, 0);
    // A zero id would never be among the filtered rows, so the check that the other value is left
    // out would pass without proving anything.
    ASSERT_NE(other, 0);
    // The chooser's book is limited by the enumeration: the same limit over the book's rows keeps
    // the kind and leaves the other value out.
    TRefChoiceFrame* frame = form->ctRefChoiceFrameVidBSO;
    ASSERT_FALSE(frame->BaseFilter.isEmpty());
    TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"));
    ASSERT_TRUE(book.Open());
    book.SetFilter(frame->BaseFilter, QStringLiteral("and"));
    QList<int> ids;
    for (book.First(); !book.ctClientDataSet1->Eof(); book.Next())
        ids << book.GetFieldValue(QStringLiteral("_ID_")).toInt();
    // Both checks are needed: a filter that let nothing through would satisfy the second alone,
    // and one that let everything through the first alone.
    EXPECT_TRUE(ids.contains(kind));
    EXPECT_FALSE(ids.contains(other));
}
