// Printing the register of settlements and the reconciliation act on both storages: the rows a
// fill computed go to the report in memory with the user's filter record, in the form chosen
// (Ф.0504089, ИНВ-17, the free list) or as the act; the printed book is read back cell by cell,
// written as .xls and read by xlrd, rendered as PDF and read by pdftotext; the stored register
// tables stay empty.

#include "engine/settlements/tSettlementsFixture.h"

#include "reports/fill/tLedgerSheets.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "platform/sheetview/uSheetPrint.h"
#include "reports/fill/uCounterpartyRegisters.h"
#include "reports/fill/uDNReport.h"
#include "engine/settlements/uRegisterKAG.h"
#include "engine/settlements/uRegisterKAGSverka.h"
#include "windows/settlements/uSettlementsPrinting.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace tSettlements;

namespace {

// Checks printed settlements from posted entries through to the finished workbook. SetUp posts
// Book(), the engine computes rows with Fill or BuildAct, the filter is saved and reopened as a
// dataset, and both go to PrintRegister or PrintReconciliationAct. The returned report's Book is
// read with BookRows, and the same rows are then expected from XlrdRows, with PdfText as a further
// check where the tool exists. The book environment and ChooseTemplateHook are shared by the whole
// process, so SetUp replaces them and TearDown puts them back. The filter must be saved before it
// is reopened, since printing takes the stored record.
const char* const kTemplates[] = {"ФОРМА_0504089", "ИНВ-17", "РЕГИСТР_КОНТРАГЕНТЫ", "АКТ_СВЕРКИ"};

// Stands in for the user's choice of template. Each code returned here must also be in kTemplates,
// because SetUp copies only those files into the forms folder.
QString TemplateOf(const QString& key)
{
    if (key == QStringLiteral("РЕГИСТР.ФОРМА_0504089"))
        return QStringLiteral("ФОРМА_0504089");
    if (key == QStringLiteral("РЕГИСТР.ФОРМА_ИНВ_17"))
        return QStringLiteral("ИНВ-17");
    if (key == QStringLiteral("РЕГИСТР.АКТ_СВЕРКИ"))
        return QStringLiteral("АКТ_СВЕРКИ");
    // Every other key, РЕГИСТР.КОНТРАГЕНТЫ among them, gets the free list.
    return QStringLiteral("РЕГИСТР_КОНТРАГЕНТЫ");
}

// The text of the sheet printed as PDF (pdftotext); empty when the tool is missing.
QString PdfText(const TF1Book61& book, const QString& folder, int sheet)
{
    // Callers take an empty result as leave to skip their PDF checks, so a machine without the
    // tool still runs the rest.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return {};
    const QString pdf = QDir(folder).filePath(QStringLiteral("print.pdf"));
    uSheetPrint::TSheetPrinter printer(book, sheet);
    // Not empty, so a failed print reaches the callers' text checks and fails them instead of
    // being skipped.
    if (!printer.PrintToPdf(pdf))
        return QStringLiteral("no pdf");
    // The pages kept for the closing note's pictures.
    const QByteArray keep = qgetenv("DN_SCREENSHOT_DIR");
    if (!keep.isEmpty()) {
        // Counts across all tests of the process, because each print is written to the same
        // print.pdf name and the copies need names of their own.
        static int serial = 0;
        QFile::copy(pdf, QString::fromUtf8(keep) + QStringLiteral("/counterparty-print-") + QString::number(++serial)
                             + QStringLiteral(".pdf"));
    }
    QProcess p;
    // The final "-" sends the text to standard output, where it is read below, and -layout keeps
    // the columns side by side.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Counterparty 1 owes 700 on contract 11, the own side owes 500 to counterparty 2 and 200 of tax
// 21; counterparty 3 has settled.
std::vector<TEntry> Book()
{
    // On account 62, counterparty 1 has 1000 debited and 300 credited, leaving 700, and
    // counterparty 3 has 100 against 100, leaving nothing to print. The credit side is 500 on
    // 60.01 plus 200 on 68, so both totals come to 700.
    return {Entry(QDate(2024, 2, 1), Acc62, KD(1, 11), Acc90, {}, 1000, 1),
            Entry(QDate(2024, 2, 10), Acc51, {}, Acc62, KD(1, 11), 300, 2, KindBank),
            Entry(QDate(2024, 2, 12), Acc76, {}, Acc6001, KD(2, 12), 500, 3, KindReceipt),
            Entry(QDate(2024, 3, 1), Acc90, {}, Acc68, {Tax21, 0, 0, 0, 0}, 200, 4),
            Entry(QDate(2024, 3, 2), Acc62, KD(3, 0), Acc90, {}, 100, 5),
            Entry(QDate(2024, 3, 3), Acc51, {}, Acc62, KD(3, 0), 100, 6, KindBank)};
}

}  // namespace

template <class T>
class SettlementsPrinting : public TSettlementsSuite<T::value>
{
protected:
    // Holds the copied templates and also receives print.pdf and the files that XlrdRows works
    // with.
    QTemporaryDir Forms;
    // Its FormsDir callback captures the fixture, so TearDown releases it while the fixture is
    // still alive.
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    std::function<void(const QString&, QString&)> PreviousChoice;
    TScriptedMessageBoxes Unexpected;   // any message box fails the test

    void SetUp() override
    {
        TSettlementsSuite<T::value>::SetUp();
        RegisterCounterpartyRegisters();
        for (const char* code : kTemplates) {
            const QString name = QString::fromUtf8(code) + QStringLiteral(".vts");
            ASSERT_TRUE(QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/") + name, QDir(Forms.path()).filePath(name)));
        }
        TDnF1BookEnvironment e;
        // The slash is added because the temporary folder's path comes without one and the
        // environment is given a folder prefix.
        e.FormsDir = [this] { return Forms.path() + QLatin1Char('/'); };
        // Fixed so that expected cells such as 700.00 do not depend on the locale of the machine.
        e.DecimalSeparator = [] { return QChar(u'.'); };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
        PreviousChoice = TDNReportCustom::ChooseTemplateHook;
        // Answers through the reference parameter, so printing goes on without anyone choosing a
        // template.
        TDNReportCustom::ChooseTemplateHook = [](const QString& key, QString& code) { code = TemplateOf(key); };
        ASSERT_TRUE(this->Db->Post(Book()));
    }
    void TearDown() override
    {
        TDNReportCustom::ChooseTemplateHook = PreviousChoice;
        Environment.reset();
    }
    // The register filled at the end of March with the print form chosen; its filter record saved.
    std::unique_ptr<TRegisterKAG> Filled(const QString& prntType)
    {
        auto reg = std::make_unique<TRegisterKAG>();
        reg->Filter.BDate = QDate(2024, 1, 1);
        reg->Filter.EDate = QDate(2024, 3, 31);
        // Only these three accounts are reported; 51, 76 and 90 appear in Book() just as the other
        // side of an entry.
        reg->Filter.StrAcc = TSettlementFilter::CheckedText({Acc62, Acc6001, Acc68});
        reg->Filter.PrntType = prntType;
        // EXPECT and not ASSERT, since ASSERT can only be used in functions returning void.
        EXPECT_TRUE(reg->Fill()) << reg->LastMessage.toStdString();
        // Printing works from the stored record, so a test that changes Filter afterwards has to
        // save it again before opening the dataset.
        EXPECT_TRUE(reg->Filter.Save(QString::fromUtf8(TRegisterKAG::kFilterTable), reg->UserId));
        return reg;
    }
    // The act of counterparty 1 for the first quarter, built and printed with its filter record as
    // `set` leaves it (own side "ООО Своя"); the act in `act`.
    std::unique_ptr<TDNReport> PrintedAct(const std::function<void(TSettlementFilter&)>& set,
                                          std::unique_ptr<TRegisterKAGSverka>& act)
    {
        // Handed back through the parameter so that the caller can compare the printed rows with
        // act->Lines.
        act = std::make_unique<TRegisterKAGSverka>();
        act->Filter.BDate = QDate(2024, 1, 1);
        act->Filter.EDate = QDate(2024, 3, 31);
        act->Filter.IdKag = 1;
        act->Filter.IdUrl = 1;
        act->Filter.StrAcc = TSettlementFilter::CheckedText({Acc62, Acc6001, Acc68});
        set(act->Filter);
        // `set` has already run, so its changes can override the defaults above and take part in
        // both the build and the saved record.
        EXPECT_TRUE(act->BuildAct()) << act->LastMessage.toStdString();
        EXPECT_TRUE(act->Filter.Save(QString::fromUtf8(TRegisterKAGSverka::kFilterTable), act->UserId));
        // This dataset ends with the function, so callers should use only the report's finished
        // book.
        TDnDataSet filter(nullptr, QString::fromUtf8(TRegisterKAGSverka::kFilterTable));
        EXPECT_TRUE(OpenSettlementFilterRecord(filter, act->Filter.FltrType, act->UserId));
        return PrintReconciliationAct(*act, filter, QStringLiteral("ООО Своя"), QStringLiteral("Контрагент 1"), false);
    }
    void ExpectStoredTablesEmpty()
    {
        // Tests call this last, so rows stored by the fill or by the print would both be noticed.
        for (const char* table : {"РЕГИСТР.КОНТРАГЕНТЫ", "РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА"})
            EXPECT_EQ(this->Db->CountRows(QString::fromUtf8(table)), 0) << table;
    }
};
TYPED_TEST_SUITE(SettlementsPrinting, Storages, StorageNames);

TYPED_TEST(SettlementsPrinting, InventoryFormsListDebtorsAndCreditorsOfTheFilledRows)
{
    struct TCase
    {
        const char* PrntType;
        const char* Key;
        // Ф.0504089 prints the account before the name and ИНВ-17 the name before the account; the
        // amounts are the same in both.
        bool AccountFirst;
    };
    for (const TCase& c : {TCase{"0", "РЕГИСТР.ФОРМА_0504089", true}, TCase{"1", "РЕГИСТР.ФОРМА_ИНВ_17", false}}) {
        SCOPED_TRACE(c.Key);
        auto reg = this->Filled(QString::fromUtf8(c.PrntType));
        TDnDataSet filter(nullptr, QString::fromUtf8(TRegisterKAG::kFilterTable));
        ASSERT_TRUE(OpenSettlementFilterRecord(filter, reg->FltrType, reg->UserId));
        // Still one record on the second pass, although Filled has saved twice by then: saving
        // replaces the user's record and does not add another.
        ASSERT_EQ(filter.RecordCount(), 1);
        auto report = PrintRegister(*reg, filter, false);
        ASSERT_TRUE(report && report->Book);
        EXPECT_EQ(report->ReportKey, QString::fromUtf8(c.Key));
        DnF1Book& book = *report->Book;
        // Debtors are on sheet 1 and creditors on sheet 2, even though both come from one fill.
        ASSERT_EQ(book.NumSheets(), 2);
        // For counterparty 1 this gives "62|Контрагент 1|700.00|700.00|0.00|0.00" with the account
        // first and "Контрагент 1|62|700.00|700.00|0.00|0.00" otherwise. The total line does not
        // go through it, as its account cell is empty in both forms.
        auto line = [&c](const QString& name, const QString& account, const QString& amounts) {
            return (c.AccountFirst ? account + QLatin1Char('|') + name : name + QLatin1Char('|') + account) + QLatin1Char('|')
                   + amounts;
        };
        const QStringList debtors = {line(QStringLiteral("Контрагент 1"), QStringLiteral("62"), QStringLiteral("700.00|700.00|0.00|0.00")),
                                     QStringLiteral("Итого||700.00|700.00|0.00|0.00")};
        // the creditors by account: 60.01 before 68
        const QStringList creditors = {line(QStringLiteral("Контрагент 2"), QStringLiteral("60.01"), QStringLiteral("500.00|500.00|0.00|0.00")),
                                       line(QStringLiteral("НДС"), QStringLiteral("68"), QStringLiteral("200.00|200.00|0.00|0.00")),
                                       QStringLiteral("Итого||700.00|700.00|0.00|0.00")};
        for (int sheet = 1; sheet <= 2; ++sheet) {
            // BookRows takes no sheet number and reads the current sheet, so the sheet is selected
            // first.
            book.SetSheet(sheet);
            const QStringList rows = BookRows(book, 6);
            const QStringList& expected = sheet == 1 ? debtors : creditors;
            // Headings come before the table, so the block is found by its first line. The
            // comparison then covers exactly the expected number of rows, which catches an extra
            // row before the total but leaves the footer out.
            const int at = int(rows.indexOf(expected.first()));
            ASSERT_GE(at, 0) << rows.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(rows.mid(at, expected.size()), expected);
            // Sheets count from 0 here and from 1 in the book. Reusing `at` also requires the
            // saved file to keep the same row positions.
            EXPECT_EQ(XlrdRows(book, this->Forms.path(), 6, sheet - 1).mid(at, expected.size()), expected);
            const QString pdf = PdfText(book, this->Forms.path(), sheet);
            if (!pdf.isEmpty()) {
                EXPECT_TRUE(pdf.contains(sheet == 1 ? QStringLiteral("Контрагент 1") : QStringLiteral("Контрагент 2"))) << pdf.toStdString();
                EXPECT_TRUE(pdf.contains(sheet == 1 ? QStringLiteral("700.00") : QStringLiteral("500.00"))) << pdf.toStdString();
                // Counterparty 3 has a zero balance and must appear on neither sheet.
                EXPECT_FALSE(pdf.contains(QStringLiteral("Контрагент 3")));
            }
        }
    }
    this->ExpectStoredTablesEmpty();
}

TYPED_TEST(SettlementsPrinting, FreeListGroupsByCounterpartyContractAndTax)
{
    // Print form "2" is the free list.
    auto reg = this->Filled(QStringLiteral("2"));
    TDnDataSet filter(nullptr, QString::fromUtf8(TRegisterKAG::kFilterTable));
    ASSERT_TRUE(OpenSettlementFilterRecord(filter, reg->FltrType, reg->UserId));
    ASSERT_EQ(filter.RecordCount(), 1);
    auto report = PrintRegister(*reg, filter, false);
    ASSERT_TRUE(report && report->Book);
    EXPECT_EQ(report->ReportKey, QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"));
    const QStringList rows = BookRows(*report->Book, 5);
    // Each group prints its own subtotal: counterparty, then the indented contract or tax, then
    // the account. The tax entry has no counterparty, so its top line has an empty name but still
    // carries 200. The total is 700 in debit against 500 + 200 in credit.
    const QStringList expected = {
        QStringLiteral("Контрагент 1|||700.00|0.00"),  QStringLiteral("  Договор: Договор 1|||700.00|0.00"),
        QStringLiteral("|62||700.00|0.00"),          QStringLiteral("Контрагент 2|||0.00|500.00"),
        QStringLiteral("  Договор: Договор 2|||0.00|500.00"), QStringLiteral("|60.01||0.00|500.00"),
        QStringLiteral("|||0.00|200.00"),               QStringLiteral("  Налог: НДС|||0.00|200.00"),
        QStringLiteral("|68||0.00|200.00"),             QStringLiteral("Итого|||700.00|700.00")};
    const int at = int(rows.indexOf(expected.first()));
    ASSERT_GE(at, 0) << rows.join(QLatin1Char('\n')).toStdString();
    // No length is given, so the total must be the last row of the sheet.
    EXPECT_EQ(rows.mid(at), expected);
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 5, 0).mid(at), expected);
    const QString pdf = PdfText(*report->Book, this->Forms.path(), 1);
    if (!pdf.isEmpty())
        EXPECT_TRUE(pdf.contains(QStringLiteral("Договор: Договор 2"))) << pdf.toStdString();
    // the filter record is the window's again
    EXPECT_EQ(report->DataSet2, nullptr);
    // Printing borrows the record and must leave it in the caller's dataset.
    EXPECT_EQ(filter.RecordCount(), 1);
    this->ExpectStoredTablesEmpty();
}

TYPED_TEST(SettlementsPrinting, ActPrintsItsLinesAndTheDebtInFavourOfTheCreditor)
{
    std::unique_ptr<TRegisterKAGSverka> act;
    auto report = this->PrintedAct(
        [](TSettlementFilter& f) {
            // Marks the act as agreed, which makes the right half repeat the left.
            f.IsSogl = true;
            f.OtKagFio = QStringLiteral("Петров П.П.");
        },
        act);
    ASSERT_TRUE(report && report->Book);
    // Eight columns, four for each side: number, description, debit and credit.
    const QStringList rows = BookRows(*report->Book, 8);
    const QString text = rows.join(QLatin1Char('\n'));
    // one numbered line per line of the act, the agreed act repeating it on the counterparty's side
    int n = 0;
    for (const TActLine& l : act->Lines) {
        ++n;
        // The printed cell has no trailing blanks, so they are cut here before the texts are
        // compared.
        QString descr = l.Descr;   // printed without its trailing blanks
        while (descr.endsWith(QLatin1Char(' ')))
            descr.chop(1);
        // Opening, turnover and closing lines are numbered along with the documents, so n grows on
        // every line of the act.
        const QString own = QString::number(n) + QLatin1Char('|') + descr + QLatin1Char('|')
                            + QString::number(MoneyToDouble(l.SumDt), 'f', 2) + QLatin1Char('|')
                            + QString::number(MoneyToDouble(l.SumCt), 'f', 2);
        EXPECT_TRUE(rows.contains(own + QLatin1Char('|') + own)) << own.toStdString() << "\n" << text.toStdString();
    }
    // Without this an act with no lines would pass the loop above unnoticed.
    EXPECT_GE(n, 4);   // opening, two documents, turnover, closing
    // The sentence shows 1000 - 300 = 700 with a decimal comma, although the environment's
    // separator is a point: this text does not follow that setting.
    const QString debt = QStringLiteral("На 31.03.2024 г. задолженность в пользу ООО Своя 700,00 руб.");
    // Four bars put the second copy in column 5, the first of the counterparty's half. BookRows
    // leaves out the empty cells after it.
    EXPECT_TRUE(rows.contains(debt + QStringLiteral("||||") + debt)) << text.toStdString();
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 8, 0), rows);
    const QString pdf = PdfText(*report->Book, this->Forms.path(), 1);
    if (!pdf.isEmpty()) {
        EXPECT_TRUE(pdf.contains(QStringLiteral("АКТ СВЕРКИ"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("между ООО Своя и Контрагент 1")));
        EXPECT_TRUE(pdf.contains(QStringLiteral("700,00 руб.")));
        EXPECT_TRUE(pdf.contains(QStringLiteral("(Петров П.П.)")));
    }
    this->ExpectStoredTablesEmpty();
}

// The commission chosen in the register's filter signs ИНВ-17 on its footer's lines (an empty place
// stays a blank line; Ф.0504089 has no footer); the act is signed by the organisation's signer
// chosen on the commission panel, else by the executor, with the place and date of signing.
TYPED_TEST(SettlementsPrinting, CommissionAndSignersOnTheSignatureLines)
{
    struct TCase
    {
        const char* PrntType;
        // Whether this form prints the commission at all; the same signature lines must be present
        // when true and absent when false.
        bool Footer;
    };
    for (const TCase& c : {TCase{"1", true}, TCase{"0", false}}) {
        SCOPED_TRACE(c.PrntType);
        auto reg = this->Filled(QString::fromUtf8(c.PrntType));
        // The first place is the chairman and the others are members; the 0 in the third place is
        // an empty seat between two filled ones.
        reg->Filter.IdLk = {Emp31, Emp32, 0, Emp33};
        // Filled has already saved the filter without a commission, so it is saved again before
        // the record is opened.
        ASSERT_TRUE(reg->Filter.Save(QString::fromUtf8(TRegisterKAG::kFilterTable), reg->UserId));
        TDnDataSet filter(nullptr, QString::fromUtf8(TRegisterKAG::kFilterTable));
        ASSERT_TRUE(OpenSettlementFilterRecord(filter, reg->FltrType, reg->UserId));
        auto report = PrintRegister(*reg, filter, false);
        ASSERT_TRUE(report && report->Book);
        // The signatures are looked for on the creditors' sheet, the second one.
        report->Book->SetSheet(2);
        const QStringList rows = BookRows(*report->Book, 4);
        // Three bars enclose two blank fields, so a title fits in front as the first cell and a
        // name behind as the fourth.
        const QString line = QStringLiteral("|____________|____________|");
        // The empty seat loses its last bar because its name cell is empty and trailing empty
        // cells are not returned. Only the first member line carries the title, so the last
        // signature starts with a bar.
        const QStringList signatures = {QStringLiteral("Председатель комиссии") + line + QStringLiteral("Иванов И.И."),
                                        QStringLiteral("Члены комиссии") + line + QStringLiteral("Сидоров С.С."),
                                        line.chopped(1), line + QStringLiteral("Кузнецов К.К.")};
        for (const QString& s : signatures)
            EXPECT_EQ(rows.contains(s), c.Footer) << s.toStdString() << "\n" << rows.join(QLatin1Char('\n')).toStdString();
        if (c.Footer) {
            EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 4, 1), rows);
            const QString pdf = PdfText(*report->Book, this->Forms.path(), 2);
            if (!pdf.isEmpty())
                for (const char* name : {"Иванов И.И.", "Сидоров С.С.", "Кузнецов К.К."})
                    EXPECT_TRUE(pdf.contains(QString::fromUtf8(name))) << pdf.toStdString();
        }
    }

    struct TActCase
    {
        int Signer;
        QDate SignedOn;
        const char* Place;
        const char* SignerText;   // empty: the executor
        const char* Signing;
    };
    // The second case leaves signer, date and place unset, which tests the fallback to the
    // executor and an empty signing line.
    for (const TActCase& c : {TActCase{Emp32, QDate(2024, 4, 5), "г. Москва", "Сидоров С.С.", "г. Москва, 05.04.2024"},
                              TActCase{0, QDate(), "", "", ""}}) {
        SCOPED_TRACE(c.Signer);
        std::unique_ptr<TRegisterKAGSverka> act;
        auto report = this->PrintedAct(
            [&c](TSettlementFilter& f) {
                // In the act the first place of IdLk is the organisation's signer, where the
                // register has its chairman.
                f.IdLk[0] = c.Signer;
                f.AktDate = c.SignedOn;
                f.AktPlace = QString::fromUtf8(c.Place);
            },
            act);
        ASSERT_TRUE(report && report->Book);
        // Read from the book itself, so the expected name follows whichever executor the print put
        // there.
        const QString executor = report->Book->GetValue(QStringLiteral("Исполнитель")).toString().trimmed();
        const QString signer = *c.SignerText ? QString::fromUtf8(c.SignerText) : executor;
        const QStringList rows = BookRows(*report->Book, 8);
        const QString text = rows.join(QLatin1Char('\n'));
        // The counterparty's bracket stays a blank line because OtKagFio is not set in this test.
        const QString signature = QStringLiteral("____________ (") + signer + QStringLiteral(")||||____________ (_________________)");
        EXPECT_TRUE(rows.contains(signature)) << signature.toStdString() << "\n" << text.toStdString();
        const int mp = int(rows.indexOf(QStringLiteral("М.П.||||М.П.")));
        ASSERT_GE(mp, 0) << text.toStdString();
        // Place and date are expected right under the seal row, joined by a comma. With neither
        // set the text is empty, and value() also gives an empty string if the sheet ends at the
        // seal row.
        EXPECT_EQ(rows.value(mp + 1), QString::fromUtf8(c.Signing));
        if (*c.SignerText) {
            EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 8, 0), rows);
            const QString pdf = PdfText(*report->Book, this->Forms.path(), 1);
            if (!pdf.isEmpty()) {
                EXPECT_TRUE(pdf.contains(QStringLiteral("(Сидоров С.С.)"))) << pdf.toStdString();
                EXPECT_TRUE(pdf.contains(QStringLiteral("г. Москва, 05.04.2024"))) << pdf.toStdString();
            }
        }
    }
    this->ExpectStoredTablesEmpty();
}
