// The account analysis's parameter form on both storages, opened by its menu command and driven
// through its controls: the account picked in "Счет:", the options ticked. A small book of suppliers
// gives hand-worked analyses: the balance and turnover rows of the account, one row per
// correspondent, an entry between two sub-accounts on both sides, by sub-accounts, and by the
// correspondent's sub-accounts and the analytics the visibility book shows; "Отчет" waits for an
// account or "Все счета"; a wrong period and a break build nothing; the correspondence rows of a
// seeded book equal hledger's postings tagged with the correspondent.

#include "tLedgerForms.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/ledger/uR2004RepForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace tReports;

namespace {

template <typename B>
class R2004RepForm : public TLedgerFormSuite<B>
{
protected:
    int K1 = 0, K2 = 0, K3 = 0;

    void Reset() { TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА"), QStringLiteral("АНАЛИЗ_СЧЕТА")); }

    // The suppliers' book of the card's tests: goods owed in January, then paid, an advance, an
    // advance moved between the sub-accounts, goods of both.
    void PostSuppliers()
    {
        K1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
        K2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
        K3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
        TTotalsBook book;
        book.Entries = SuppliersEntries(K1, K2, K3);
        ASSERT_NO_FATAL_FAILURE(this->Post(book));
    }

    // The form opened by the menu command "Анализ счета".
    TR2004RepForm* Open()
    {
        RunReportByNumber(nullptr, 201, 0, false);
        return qobject_cast<TR2004RepForm*>(OpenReportForm());
    }

    // The account picked from the find list of "Счет:" (none: empty), the period typed and the
    // options ticked as named.
    void Choose(TR2004RepForm* form, const QString& account, const QDate& begin, const QDate& end, const QStringList& ticked)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctRefChoiceFrameAcc->TakeFoundElement(account.isEmpty() ? 0 : AccountIdByCode(account));
        form->ApplicationEvents1Idle();
        for (QCheckBox* box : {form->ctDBCheckBoxIsSubSh, form->ctDBCheckBoxIsKSubSh, form->ctDBCheckBoxIsAllAccs})
            box->setChecked(ticked.contains(box->objectName()));
        form->ApplicationEvents1Idle();
    }

    TR2004RepForm* Run(const QString& account, const QDate& begin, const QDate& end, const QStringList& ticked = {})
    {
        TR2004RepForm* form = Open();
        if (!form)
            return nullptr;
        Choose(form, account, begin, end, ticked);
        form->cmdGetReport->trigger();
        return form;
    }
};
TYPED_TEST_SUITE(R2004RepForm, LedgerStorages);

}  // namespace

TYPED_TEST(R2004RepForm, BalanceAndCorrespondenceRowsAsTheOptionsSay)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    // The correspondent's sub-accounts and counterparties shown by the visibility book.
    for (const char* code : {"60", "60.01", "60.02"})
        this->AddVisibility(QString::fromLatin1(code), {{"_ISSHOWANL_", "1"}, {"_ISSHOWAN1_", "1"}, {"_ISSHOWSS_", "1"}});
    // By hand. 60 opens with 300 owed to 001 and closes settled; the advance moved from 60.02 to
    // 60.01 is turnover against 60 on both sides. 51 pays 420, an active account's credit balance
    // stands on the debit side as a negative amount.
    const struct
    {
        const char* Name;
        const char* Account;
        QStringList Ticked;
        QString Markers;
        QStringList Rows;
    } cases[] = {
        {"no option", "60", {}, QString(),
         {"1|60||||0.00|300.00", "2|60||41||0.00|120.00", "2|60||51||420.00|0.00", "2|60||60||20.00|20.00", "3|60||||440.00|140.00",
          "4|60||||0.00|0.00"}},
        {"by sub-accounts", "60", {"ctDBCheckBoxIsSubSh"}, QStringLiteral("[1]"),
         {"1|60||||0.00|300.00", "1|60.01||||0.00|300.00", "1|60.02||||0.00|0.00",
          "1|60.01|001 ООО Бумага|||0.00|300.00", "1|60.01|003 ИП Сидоров|||0.00|0.00", "1|60.02|002 АО Техника|||0.00|0.00",
          "1|60|001 ООО Бумага|||0.00|300.00", "1|60|002 АО Техника|||0.00|0.00", "1|60|003 ИП Сидоров|||0.00|0.00",
          "2|60||41||0.00|120.00", "2|60||51||420.00|0.00", "2|60||60||20.00|20.00",
          "2|60|001 ООО Бумага|51||300.00|0.00", "2|60|002 АО Техника|41||0.00|50.00", "2|60|002 АО Техника|51||120.00|0.00",
          "2|60|002 АО Техника|60||0.00|20.00", "2|60|003 ИП Сидоров|41||0.00|70.00", "2|60|003 ИП Сидоров|60||20.00|0.00",
          "3|60|001 ООО Бумага|||300.00|0.00", "3|60|002 АО Техника|||120.00|70.00", "3|60|003 ИП Сидоров|||20.00|70.00",
          "4|60|001 ООО Бумага|||0.00|0.00", "4|60|002 АО Техника|||50.00|0.00", "4|60|003 ИП Сидоров|||0.00|50.00",
          "2|60.01||41||0.00|70.00", "2|60.01||51||300.00|0.00", "2|60.01||60||20.00|0.00",
          "2|60.01|001 ООО Бумага|51||300.00|0.00", "2|60.01|003 ИП Сидоров|41||0.00|70.00", "2|60.01|003 ИП Сидоров|60||20.00|0.00",
          "2|60.02||41||0.00|50.00", "2|60.02||51||120.00|0.00", "2|60.02||60||0.00|20.00",
          "2|60.02|002 АО Техника|41||0.00|50.00", "2|60.02|002 АО Техника|51||120.00|0.00", "2|60.02|002 АО Техника|60||0.00|20.00",
          "3|60||||440.00|140.00", "3|60.01||||320.00|70.00", "3|60.02||||120.00|70.00",
          "3|60.01|001 ООО Бумага|||300.00|0.00", "3|60.01|003 ИП Сидоров|||20.00|70.00", "3|60.02|002 АО Техника|||120.00|70.00",
          "4|60||||0.00|0.00", "4|60.01||||0.00|50.00", "4|60.02||||50.00|0.00",
          "4|60.01|001 ООО Бумага|||0.00|0.00", "4|60.01|003 ИП Сидоров|||0.00|50.00", "4|60.02|002 АО Техника|||50.00|0.00"}},
        {"by the correspondent's sub-accounts and analytics", "51", {"ctDBCheckBoxIsKSubSh"}, QStringLiteral("[2]"),
         {"1|51||||0.00|0.00", "2|51||60||0.00|420.00", "2|51||60|001 ООО Бумага|0.00|300.00", "2|51||60|002 АО Техника|0.00|120.00",
          "2|51||60.01||0.00|300.00", "2|51||60.01|001 ООО Бумага|0.00|300.00", "2|51||60.02||0.00|120.00",
          "2|51||60.02|002 АО Техника|0.00|120.00", "3|51||||0.00|420.00", "4|51||||-420.00|0.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TR2004RepForm* form = this->Run(QString::fromLatin1(c.Account), QDate(2024, 2, 1), QDate(2024, 3, 31), c.Ticked);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        QStringList expected = c.Rows;
        expected.sort();
        EXPECT_EQ(AnalysisRows(*form->ReportTable), expected);
        EXPECT_EQ(form->Report->ReportText2, QString::fromLatin1(c.Account));
        EXPECT_EQ(form->Report->ReportText1, c.Markers);
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(XlrdRows(editor->Book(), this->Forms.path(), 9), BookRows(editor->Book(), 9));
        CloseReportWindows();
    }
}

// A correspondent's analytic level the visibility book shows "only by groups": the rows list the
// groups above each counterparty (from the top group down, each indented by its depth) in place of
// the counterparty; without the flag the counterparties themselves.
TYPED_TEST(R2004RepForm, OnlyGroupsLevelsListTheGroupsAboveTheValue)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    // 001 in "Местные" inside "Поставщики", 002 right in "Поставщики", 003 in no group.
    const int suppliers = this->Counterparty(QStringLiteral("100"), QStringLiteral("Поставщики"), 0, true);
    const int local = this->Counterparty(QStringLiteral("110"), QStringLiteral("Местные"), suppliers, true);
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"), local);
    const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"), suppliers);
    const int k3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
    TTotalsBook book;
    book.Entries = SuppliersEntries(k1, k2, k3);
    book.Entries.push_back(Entry(QDate(2024, 3, 5), QStringLiteral("60.01"), QStringLiteral("51"), 15, k3, 0));
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    for (const char* code : {"60", "60.01", "60.02"})
        this->AddVisibility(QString::fromLatin1(code),
                            {{"_ISSHOWANL_", "1"}, {"_ISSHOWAN1_", "1"}, {"_ISSHOWSS_", "1"}, {"_ISONLYG1_", "1"}});
    TR2004RepForm* form = this->Run(QStringLiteral("51"), QDate(2024, 2, 1), QDate(2024, 3, 31), {"ctDBCheckBoxIsKSubSh"});
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    // By hand: 51 paid 300 to 001 (60.01), 120 to 002 (60.02) and 15 to 003 (60.01, no group).
    QStringList expected = {"1|51||||0.00|0.00", "2|51||60||0.00|435.00", "2|51||60|100 Поставщики|0.00|420.00",
                            "2|51||60|110 Местные|0.00|300.00", "2|51||60.01||0.00|315.00",
                            "2|51||60.01|100 Поставщики|0.00|300.00", "2|51||60.01|110 Местные|0.00|300.00",
                            "2|51||60.02||0.00|120.00", "2|51||60.02|100 Поставщики|0.00|120.00", "3|51||||0.00|435.00",
                            "4|51||||-435.00|0.00"};
    expected.sort();
    EXPECT_EQ(AnalysisRows(*form->ReportTable), expected);
    // Each group indented by its depth in the book beyond the correspondent's own indent.
    QStringList indented;
    TDnDataSet& t = *form->ReportTable;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
        if (t.GetFieldValue(QStringLiteral("_CODEACCK_")).toString().trimmed() == QStringLiteral("60.01")
            && t.GetFieldValue(QStringLiteral("_IDANL1K_")).toInt() != 0)
            indented << t.GetFieldValue(QStringLiteral("_CODEANLK_")).toString().replace(QLatin1Char(' '), QLatin1Char('.'));
    indented.sort();
    EXPECT_EQ(indented, (QStringList{QStringLiteral(".........110.Местные"), QStringLiteral("........100.Поставщики")}));
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(XlrdRows(editor->Book(), this->Forms.path(), 9), BookRows(editor->Book(), 9));
}

// Hand-worked branches: "По валютам" on the currency account, and a level the account keeps for
// turnovers only.
TYPED_TEST(R2004RepForm, CurrencyRowsAndTurnoverOnlyLevels)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int rouble = this->AddElement(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("643"), QStringLiteral("Рубль"));
    const int dollar = this->AddElement(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("840"), QStringLiteral("Доллар США"));
    this->Shell.General[QStringLiteral("_IDCUR_")] = QString::number(rouble);
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
    const int k3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
    TTotalsBook book;
    book.Entries = SuppliersEntries(k1, k2, k3);
    for (const TBookEntry& e : DollarEntries(dollar))
        book.Entries.push_back(e);
    ASSERT_NO_FATAL_FAILURE(this->Post(book));

    // The currency account: every row in all currencies, the dollar rows again with their dollar
    // amounts (an entry's dollars go to its dollar row only). 52 opens with 4400 ($50), takes 9000 ($100) from 51 and 500 roubles from 76, gives
    // 4500 ($50) back to 51.
    TR2004RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("52"), QDate(2024, 2, 1), QDate(2024, 2, 29), {});
    form->ctDBCheckBoxIsCur->setChecked(true);
    form->ApplicationEvents1Idle();
    form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(form->Report->ReportText1, QStringLiteral("[3]"));
    QStringList rows;
    TDnDataSet& t = *form->ReportTable;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        QStringList cells = {t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed(),
                             t.GetFieldValue(QStringLiteral("_IDCUR_")).toInt() == dollar ? QStringLiteral("$") : QString(),
                             t.GetFieldValue(QStringLiteral("_CODEACCK_")).toString().trimmed()};
        for (const char* key : {"_SUMDT_", "_SUMCT_", "_SUMCURDT_", "_SUMCURCT_"})
            cells << QString::number(t.GetFieldValue(QString::fromLatin1(key)).toDouble(), 'f', 2);
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    QStringList expected = {"1|||4400.00|0.00|50.00|0.00", "1|$||4400.00|0.00|50.00|0.00",
                            "2||51|9000.00|4500.00|0.00|0.00", "2|$|51|9000.00|4500.00|100.00|50.00",
                            "2||76|500.00|0.00|0.00|0.00",
                            "3|||9500.00|4500.00|100.00|50.00", "3|$||9000.00|4500.00|100.00|50.00",
                            "4|||9400.00|0.00|100.00|0.00", "4|$||8900.00|0.00|100.00|0.00"};
    expected.sort();
    EXPECT_EQ(rows, expected);
    CloseReportWindows();
    this->Shell.General.erase(QStringLiteral("_IDCUR_"));

    // 60.02 keeps its counterparties for turnovers only: 002's rows have its turnover and no
    // balances (60.02 opens March with 100 and closes with 50), 003 moved nothing there.
    ASSERT_NO_FATAL_FAILURE(this->SetAccountFlag(QStringLiteral("60.02"), QStringLiteral("SC1O_"), true));
    for (const char* code : {"60", "60.01", "60.02"})
        this->AddVisibility(QString::fromLatin1(code), {{"_ISSHOWANL_", "1"}, {"_ISSHOWAN1_", "1"}, {"_ISSHOWSS_", "1"}});
    form = this->Run(QStringLiteral("60.02"), QDate(2024, 3, 1), QDate(2024, 3, 31), {"ctDBCheckBoxIsSubSh"});
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    expected = QStringList{"1|60.02||||100.00|0.00", "1|60.02|002 АО Техника|||0.00|0.00", "2|60.02||41||0.00|50.00",
                           "2|60.02|002 АО Техника|41||0.00|50.00", "3|60.02||||0.00|50.00", "3|60.02|002 АО Техника|||0.00|50.00",
                           "4|60.02||||50.00|0.00", "4|60.02|002 АО Техника|||0.00|0.00"};
    expected.sort();
    EXPECT_EQ(AnalysisRows(*form->ReportTable), expected);
    CloseReportWindows();
    ASSERT_NO_FATAL_FAILURE(this->SetAccountFlag(QStringLiteral("60.02"), QStringLiteral("SC1O_"), false));
}

TYPED_TEST(R2004RepForm, ReportWaitsForAnAccountAndAWrongPeriodOrABreakBuildsNothing)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    TR2004RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QString(), QDate(2024, 2, 1), QDate(2024, 3, 31), {});
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    // All accounts need none.
    this->Choose(form, QString(), QDate(2024, 2, 1), QDate(2024, 3, 31), {"ctDBCheckBoxIsAllAccs"});
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    // "По валютам" only for a currency account.
    this->Choose(form, QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 3, 31), {});
    EXPECT_FALSE(form->ctDBCheckBoxIsCur->isEnabled());
    this->Choose(form, QStringLiteral("52"), QDate(2024, 2, 1), QDate(2024, 3, 31), {});
    EXPECT_TRUE(form->ctDBCheckBoxIsCur->isEnabled());
    // A period ending before it begins.
    this->Choose(form, QStringLiteral("60"), QDate(2024, 3, 31), QDate(2024, 2, 1), {});
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    // Ctrl+C while the run shows its progress.
    this->Choose(form, QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 3, 31), {});
    QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    // The period is kept for the next time.
    form->ctDBEditBDate->setText(QStringLiteral("01.04.2024"));
    form->ctDBEditEDate->setText(QStringLiteral("30.06.2024"));
    form->StoreControls();
    CloseReportWindows();
    form = this->Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctDBEditBDate->text(), QStringLiteral("01.04.2024"));
    EXPECT_EQ(form->ctDBEditEDate->text(), QStringLiteral("30.06.2024"));
}

// The correspondence rows add up every entry the register's rows take and no other, whether the
// entries are read one by one or summed by the database: an advance to 76 and its reversal the
// next day still give 76 its row of noughts, an entry of no amount gives none, an entry not posted
// adds nothing. A register behind its journal (entries marked posted there alone): an entry whose
// counterparty has no row is left out like the rest of its kind; one in the last month whose row
// is there adds to the correspondent, the turnover and the closing balance, as the last month is
// reckoned from its entries.
TYPED_TEST(R2004RepForm, CorrespondenceRowsTakeTheEntriesTheRegisterTakes)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    const QStringList plain = {"1|60||||0.00|300.00", "2|60||41||0.00|120.00", "2|60||51||420.00|0.00",
                               "2|60||60||20.00|20.00", "2|60||76||0.00|0.00",   "3|60||||440.00|140.00",
                               "4|60||||0.00|0.00"};
    const QStringList plainWithMarch = {"1|60||||0.00|300.00", "2|60||41||0.00|120.00", "2|60||51||420.00|0.00",
                                        "2|60||60||20.00|20.00", "2|60||76||30.00|0.00",  "3|60||||470.00|140.00",
                                        "4|60||||30.00|0.00"};
    const QStringList bySubAccounts = {"2|60||76||0.00|0.00", "2|60|001 ООО Бумага|76||0.00|0.00", "2|60.01||76||0.00|0.00",
                                       "2|60.01|001 ООО Бумага|76||0.00|0.00"};
    const QStringList bySubAccountsWithMarch = {"2|60||76||30.00|0.00", "2|60|001 ООО Бумага|76||30.00|0.00",
                                                "2|60.01||76||30.00|0.00", "2|60.01|001 ООО Бумага|76||30.00|0.00"};
    const struct
    {
        const char* Name;
        bool WithoutItsRow;   // 500 to 52 from a counterparty the register has no row of, in February
        bool InTheLastMonth;  // 30 to 76 from 001, in March
        QStringList Ticked;
        QStringList Rows;   // all rows, or with sub-accounts the rows of 52, 76 and 80
    } cases[] = {
        {"register up to date", false, false, {}, plain},
        {"an entry without its row", true, false, {}, plain},
        {"an entry of the last month", false, true, {}, plainWithMarch},
        {"by sub-accounts", false, false, {"ctDBCheckBoxIsSubSh"}, bySubAccounts},
        {"by sub-accounts, an entry of the last month", false, true, {"ctDBCheckBoxIsSubSh"}, bySubAccountsWithMarch},
        {"by sub-accounts, both", true, true, {"ctDBCheckBoxIsSubSh"}, bySubAccountsWithMarch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        this->Reset();
        this->K1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
        this->K2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
        this->K3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
        const int k4 = this->Counterparty(QStringLiteral("004"), QStringLiteral("ООО Новый"));
        for (const char* code : {"60", "60.01", "60.02"})
            this->AddVisibility(QString::fromLatin1(code), {{"_ISSHOWANL_", "1"}, {"_ISSHOWAN1_", "1"}, {"_ISSHOWSS_", "1"}});
        TTotalsBook book;
        book.Entries = SuppliersEntries(this->K1, this->K2, this->K3);
        book.Entries.push_back(Entry(QDate(2024, 2, 12), QStringLiteral("60.01"), QStringLiteral("76"), 40, this->K1));
        book.Entries.push_back(Entry(QDate(2024, 2, 13), QStringLiteral("60.01"), QStringLiteral("76"), -40, this->K1));
        book.Entries.push_back(Entry(QDate(2024, 2, 14), QStringLiteral("60.01"), QStringLiteral("80"), 0, this->K1));
        auto unposted = [](TBookEntry e) {
            e.Posted = false;
            return e;
        };
        book.Entries.push_back(unposted(Entry(QDate(2024, 2, 16), QStringLiteral("60.01"), QStringLiteral("51"), 1000, this->K1)));
        QList<double> behind;
        if (c.WithoutItsRow) {
            book.Entries.push_back(unposted(Entry(QDate(2024, 2, 15), QStringLiteral("60.01"), QStringLiteral("52"), 500, k4)));
            behind << 500;
        }
        if (c.InTheLastMonth) {
            book.Entries.push_back(unposted(Entry(QDate(2024, 3, 20), QStringLiteral("60.01"), QStringLiteral("76"), 30, this->K1)));
            behind << 30;
        }
        ASSERT_NO_FATAL_FAILURE(this->Post(book));
        for (double amount : behind) {
            // Marked posted in the journal alone.
            TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1);
            ASSERT_TRUE(journal.Open());
            ASSERT_TRUE(journal.LocateRecord(QStringLiteral("_SUM_"), cds::Value(amount), true, 0));
            journal.Edit();
            journal.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
            journal.Post();
            ASSERT_TRUE(journal.ApplyUpdates(false));
        }
        TR2004RepForm* form = this->Run(QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 3, 31), c.Ticked);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        QStringList rows = AnalysisRows(*form->ReportTable);
        if (!c.Ticked.isEmpty())
            rows = rows.filter(QRegularExpression(QStringLiteral("^2\\|[^|]*\\|[^|]*\\|(52|76|80)\\|")));
        QStringList expected = c.Rows;
        expected.sort();
        EXPECT_EQ(rows, expected);
        CloseReportWindows();
    }
}

// A seeded year of entries of the suppliers' sub-accounts with others and between themselves,
// exported as the totals tool exports them: the analysis of 60 for a half-year has per
// correspondent's top-level account the debit and credit postings of 60 tagged with that
// correspondent, and the balances and turnover are hledger's.
TYPED_TEST(R2004RepForm, CorrespondenceRowsOfASeededBookEqualHledgersTaggedPostings)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    std::vector<int> counterparties;
    for (int i = 1; i <= 4; ++i)
        counterparties.push_back(this->Counterparty(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Поставщик %1").arg(i)));
    TTotalsBook book;
    QRandomGenerator random(20241219);
    const QStringList accounts = {QStringLiteral("60.01"), QStringLiteral("60.02"), QStringLiteral("51"), QStringLiteral("41"),
                                  QStringLiteral("76")};
    for (int i = 0; i < 300; ++i) {
        const QString own = accounts[random.bounded(2)];
        const QString other = accounts[random.bounded(accounts.size())];
        const bool debit = random.bounded(2) == 0;
        const int k = counterparties[size_t(random.bounded(4))];
        auto anl = [&](const QString& a) { return a.startsWith(QLatin1String("60")) ? k : 0; };
        const double amount = double(1 + random.bounded(2000000)) / 100;
        const QDate date = QDate(2024, 1, 1).addDays(random.bounded(366));
        book.Entries.push_back(debit ? Entry(date, own, other, amount, k, anl(other)) : Entry(date, other, own, amount, anl(other), k));
    }
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const QString file = this->Forms.path() + QStringLiteral("/book.journal");
    TLedgerJournalExport exporter;
    ASSERT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
    const QDate begin(2024, 4, 1), end(2024, 9, 30);
    QString error;
    // hledger's sum over the postings of 60.* (with a correspondent, of its top-level account and
    // below), of one side or both, dated in [from, to).
    auto sum = [&](const QDate& from, const QDate& to, int side, const QString& corr) {
        tJournalBalances::TQuery q;
        q.Begin = from;
        q.End = to;
        q.Side = side;
        if (!corr.isEmpty()) {
            q.Tag = QStringLiteral("corr");
            q.Value = QRegularExpression::escape(corr) + QStringLiteral("(\\..*)?");
        }
        qint64 total = 0;
        for (const auto& [account, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), file, q, &error))
            if (account.startsWith(QLatin1String("60.")))
                total += kopecks;
        return total;
    };
    TR2004RepForm* form = this->Run(QStringLiteral("60"), begin, end);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    TDnDataSet& t = *form->ReportTable;
    auto cents = [&t](const char* key) { return qRound64(t.GetFieldValue(QString::fromLatin1(key)).toDouble() * 100); };
    const QDate after = end.addDays(1);
    int correspondents = 0;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        const int type = t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed().toInt();
        const QString corr = t.GetFieldValue(QStringLiteral("_CODEACCK_")).toString().trimmed();
        SCOPED_TRACE((QString::number(type) + QLatin1Char(' ') + corr).toStdString());
        if (type == 1) {
            EXPECT_EQ(cents("_SUMDT_") - cents("_SUMCT_"), sum(QDate(), begin, 0, QString()));
        } else if (type == 2) {
            ++correspondents;
            EXPECT_EQ(cents("_SUMDT_"), sum(begin, after, 1, corr));
            EXPECT_EQ(cents("_SUMCT_"), -sum(begin, after, -1, corr));
        } else if (type == 3) {
            EXPECT_EQ(cents("_SUMDT_"), sum(begin, after, 1, QString()));
            EXPECT_EQ(cents("_SUMCT_"), -sum(begin, after, -1, QString()));
        } else if (type == 4) {
            EXPECT_EQ(cents("_SUMDT_") - cents("_SUMCT_"), sum(QDate(), after, 0, QString()));
        }
    }
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // 41, 51, 60 and 76.
    EXPECT_EQ(correspondents, 4);
}
