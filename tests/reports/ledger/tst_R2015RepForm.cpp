// The analysis by analytics' parameter form on both storages, opened by its menu command and driven
// through its controls: the account typed into the analytic frame, the switches of level 1, the
// sub-accounts, the correspondent's sub-accounts and analytics, the currency. A small book of
// suppliers (two in a group, one outside it) gives hand-worked analyses: the balance rows at each
// depth, one row per correspondent, the groups above a value, values collapsed to their group, a
// filter of a level not broken down, an entry between two sub-accounts on both sides, the
// correspondent's analytics the visibility book shows, a level kept for turnovers only, one
// currency; each account keeps its own switches while the period is carried; a wrong period, a
// break and bad input build nothing or what the user expects.

#include "tLedgerForms.h"

#include "core/references/uRefValues.h"
#include "reports/ledger/uR2015RepForm.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>

using namespace tReports;

namespace {

// The switches of level 1 and the options as the user leaves them.
struct TSwitches
{
    bool On = true, Filter = false, Groups = false, Collapse = false;
    bool SubAccounts = false, Correspondents = false;
    int FilterValue = 0;
};

template <typename B>
class R2015RepForm : public TLedgerFormSuite<B>
{
protected:
    int Suppliers = 0, K1 = 0, K2 = 0, K3 = 0;

    void Reset()
    {
        TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ"), QStringLiteral("АНАЛИЗ_СЧЕТА_АН"));
    }

    // The suppliers' book: 001 and 002 in the group 100, 003 outside it; goods owed to 001 in
    // January, in February paid, an advance to 002, 20 of it moved to 003 between the sub-accounts,
    // in March goods of 002 and 003.
    void PostSuppliers()
    {
        Suppliers = this->Counterparty(QStringLiteral("100"), QStringLiteral("Поставщики"), 0, true);
        K1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"), Suppliers);
        K2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"), Suppliers);
        K3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
        TTotalsBook book;
        book.Entries = SuppliersEntries(K1, K2, K3);
        ASSERT_NO_FATAL_FAILURE(this->Post(book));
    }

    // The form opened by the menu command "Анализ счета по аналитике".
    TR2015RepForm* Open()
    {
        RunReportByNumber(nullptr, 203, 0, false);
        return qobject_cast<TR2015RepForm*>(OpenReportForm());
    }

    void Choose(TR2015RepForm* form, const QString& account, const QDate& begin, const QDate& end)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctAnalitFrame->TypeAccountCode(account);
        form->ApplicationEvents1Idle();
    }

    void Set(TR2015RepForm* form, const TSwitches& s)
    {
        form->ctAnalitFrame->SetAnalitValue(1, s.FilterValue);
        form->ApplicationEvents1Idle();
        const std::pair<QCheckBox*, bool> boxes[] = {
            {form->ctDBCheckBoxOnAnl[0], s.On},         {form->ctDBCheckBoxIsFilter[0], s.Filter},
            {form->ctDBCheckBoxIsWithGr[0], s.Groups},  {form->ctDBCheckBoxOnlyGr[0], s.Collapse},
            {form->ctDBCheckBoxISSS, s.SubAccounts},    {form->ctDBCheckBoxISKSS, s.Correspondents}};
        for (const auto& [box, on] : boxes)
            if (box->isChecked() != on)
                box->click();
        form->ApplicationEvents1Idle();
    }

    TR2015RepForm* Run(const QString& account, const QDate& begin, const QDate& end, const TSwitches& s = {})
    {
        TR2015RepForm* form = Open();
        if (!form)
            return nullptr;
        Choose(form, account, begin, end);
        Set(form, s);
        form->cmdGetReport->trigger();
        return form;
    }
};
TYPED_TEST_SUITE(R2015RepForm, LedgerStorages);

const QString kK1 = QStringLiteral("001 ООО Бумага"), kK2 = QStringLiteral("002 АО Техника"), kK3 = QStringLiteral("003 ИП Сидоров"),
              kGroup = QStringLiteral("[Группа] 100 Поставщики");

}  // namespace

// By hand, February and March. 60.01 opens with 300 owed to 001 and closes with 50 owed to 003;
// 60.02 closes with 50 advanced to 002: the balances of the values are added, not netted, so 60
// closes with 50 on each side. The advance moved from 60.02 to 60.01 is turnover against 60 on both
// sides of 60.
TYPED_TEST(R2015RepForm, RowsAtEveryDepthAsTheSwitchesSay)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    auto rows = [](std::initializer_list<QString> r) { return QStringList(r); };
    // The rows of 60 common to the cases below: the account as a whole.
    const QStringList account = rows({"1|60||||0.00|300.00", "3|60||||440.00|140.00", "4|60||||50.00|50.00", "2|60||41||0.00|120.00",
                                      "2|60||51||420.00|0.00", "2|60||60||20.00|20.00"});
    // 003's rows, outside the group.
    const QStringList k3 = rows({"1|60|" + kK3 + "|||0.00|0.00", "3|60|" + kK3 + "|||20.00|70.00", "4|60|" + kK3 + "|||0.00|50.00",
                                 "2|60|" + kK3 + "|41||0.00|70.00", "2|60|" + kK3 + "|60||20.00|0.00"});
    const QStringList values = rows({"1|60|" + kK1 + "|||0.00|300.00", "3|60|" + kK1 + "|||300.00|0.00", "4|60|" + kK1 + "|||0.00|0.00",
                                     "2|60|" + kK1 + "|51||300.00|0.00", "1|60|" + kK2 + "|||0.00|0.00", "3|60|" + kK2 + "|||120.00|70.00",
                                     "4|60|" + kK2 + "|||50.00|0.00", "2|60|" + kK2 + "|41||0.00|50.00", "2|60|" + kK2 + "|51||120.00|0.00",
                                     "2|60|" + kK2 + "|60||0.00|20.00"});
    const QStringList group = rows({"1|60|" + kGroup + "|||0.00|300.00", "3|60|" + kGroup + "|||420.00|70.00", "4|60|" + kGroup + "|||50.00|0.00"});
    // The group's correspondence rows when 001 and 002 are collapsed into it.
    const QStringList collapsed = rows({"2|60|" + kGroup + "|41||0.00|50.00", "2|60|" + kGroup + "|51||420.00|0.00",
                                        "2|60|" + kGroup + "|60||0.00|20.00"});
    const struct
    {
        const char* Name;
        TSwitches Switches;
        QStringList Rows;
        QString Caption;
    } cases[] = {
        {"the level broken down", {}, account + values + k3, QString()},
        {"with the groups above each value", {true, false, true}, account + values + k3 + group, QString()},
        {"collapse without groups changes nothing", {true, false, false, true}, account + values + k3, QString()},
        {"collapsed to the groups", {true, false, true, true}, account + group + collapsed + k3, QString()},
        {"not broken down", {false}, account, QString()},
        // The group's suppliers only, and the filter named in the caption: of the moved advance only
        // 002's credit side counts.
        {"filtered by the group, not broken down",
         {false, true, false, false, false, false, -1},
         rows({"1|60||||0.00|300.00", "3|60||||420.00|70.00", "4|60||||50.00|0.00", "2|60||41||0.00|50.00", "2|60||51||420.00|0.00",
               "2|60||60||0.00|20.00"}),
         QStringLiteral("КОНТРАГЕНТЫ: 100 Поставщики")},
        // Broken down, the filter shows in the rows and not in the caption.
        {"filtered by one value, broken down",
         {true, true, false, false, false, false, -3},
         rows({"1|60||||0.00|0.00", "3|60||||20.00|70.00", "4|60||||0.00|50.00", "2|60||41||0.00|70.00", "2|60||60||20.00|0.00"}) + k3,
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSwitches s = c.Switches;
        s.FilterValue = s.FilterValue == -1 ? this->Suppliers : s.FilterValue == -3 ? this->K3 : 0;
        TR2015RepForm* form = this->Run(QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 3, 31), s);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        QStringList expected = c.Rows;
        expected.sort();
        EXPECT_EQ(AnalysisRows(*form->ReportTable), expected);
        EXPECT_EQ(form->Report->ReportText2, QStringLiteral("60"));
        EXPECT_EQ(form->Report->ReportText1, c.Caption);
        // The sheet: the account and the filter in its head; the book written as .xls and read by
        // xlrd holds what the editor shows.
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        ASSERT_NE(editor, nullptr);
        const QStringList book = BookRows(editor->Book(), 5);
        EXPECT_TRUE(book.value(0).startsWith(QStringLiteral("Анализ счета по аналитике 60 "))) << book.value(0).toStdString();
        if (!c.Caption.isEmpty())
            EXPECT_TRUE(book.contains(c.Caption)) << book.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(XlrdRows(editor->Book(), this->Forms.path(), 5), book);
        CloseReportWindows();
    }
}

// By sub-accounts each sub-account gets its own rows beside the account's, and an entry between two
// sub-accounts counts on the debit side of one and the credit side of the other. With the
// correspondent's sub-accounts and analytics, the payments of 51 go to 60 and to each sub-account,
// by the counterparties the visibility book shows; without the book, by accounts only.
TYPED_TEST(R2015RepForm, SubAccountsAndTheCorrespondentsAnalytics)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    TSwitches s;
    s.SubAccounts = true;
    TR2015RepForm* form = this->Run(QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 3, 31), s);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    QStringList subAccount = AnalysisRows(*form->ReportTable).filter(QRegularExpression(QStringLiteral("^\\d\\|60\\.02\\|")));
    QStringList expected = {"1|60.02||||0.00|0.00", "3|60.02||||120.00|70.00", "4|60.02||||50.00|0.00",
                            "2|60.02||41||0.00|50.00", "2|60.02||51||120.00|0.00", "2|60.02||60||0.00|20.00",
                            "1|60.02|" + kK2 + "|||0.00|0.00", "3|60.02|" + kK2 + "|||120.00|70.00", "4|60.02|" + kK2 + "|||50.00|0.00",
                            "2|60.02|" + kK2 + "|41||0.00|50.00", "2|60.02|" + kK2 + "|51||120.00|0.00", "2|60.02|" + kK2 + "|60||0.00|20.00"};
    expected.sort();
    EXPECT_EQ(subAccount, expected);
    EXPECT_TRUE(AnalysisRows(*form->ReportTable).contains(QStringLiteral("2|60.01|") + kK3 + QStringLiteral("|60||20.00|0.00")));
    EXPECT_TRUE(AnalysisRows(*form->ReportTable).contains(QStringLiteral("2|60||60||20.00|20.00")));
    CloseReportWindows();

    s = {};
    s.Correspondents = true;
    form = this->Run(QStringLiteral("51"), QDate(2024, 2, 1), QDate(2024, 3, 31), s);
    ASSERT_NE(form, nullptr);
    // 51 is active: its credit balance stands on the debit side as a negative amount.
    QStringList byAccounts = {"1|51||||0.00|0.00", "2|51||60||0.00|420.00", "2|51||60.01||0.00|300.00", "2|51||60.02||0.00|120.00",
                                    "3|51||||0.00|420.00", "4|51||||-420.00|0.00"};
    byAccounts.sort();
    EXPECT_EQ(AnalysisRows(*form->ReportTable), byAccounts);
    CloseReportWindows();
    for (const char* code : {"60", "60.01", "60.02"})
        this->AddVisibility(QString::fromLatin1(code), {{"_ISSHOWANL_", "1"}, {"_ISSHOWAN1_", "1"}, {"_ISSHOWSS_", "1"}});
    form = this->Run(QStringLiteral("51"), QDate(2024, 2, 1), QDate(2024, 3, 31), s);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    expected = byAccounts + QStringList{"2|51||60|" + kK1 + "|0.00|300.00", "2|51||60|" + kK2 + "|0.00|120.00",
                                        "2|51||60.01|" + kK1 + "|0.00|300.00", "2|51||60.02|" + kK2 + "|0.00|120.00"};
    expected.sort();
    EXPECT_EQ(AnalysisRows(*form->ReportTable), expected);
    // The correspondent's value indented past the account's own levels.
    TDnDataSet& t = *form->ReportTable;
    ASSERT_TRUE(t.LocateRecord(QStringLiteral("_IDANL1K_"), cds::Value(this->K1)));
    EXPECT_EQ(t.GetFieldValue(QStringLiteral("_CODEANLK_")).toString(), QStringLiteral("       ") + kK1);
    ExpectXlsReadBack(*form->Report, this->Forms.path(), 5);
    CloseReportWindows();
    // 60.01 folded into 60 by the book: its payments are 60's, counted once.
    this->AddVisibility(QStringLiteral("60"), {{"_ISSHOWANL_", "1"}, {"_ISSHOWAN1_", "1"}, {"_ISSHOWSS_", "0"}});
    TDnStorage* storage = DnDataContext()->Storage();
    TDnDataSet visibility(nullptr, QStringLiteral("СПРАВОЧНИК.ВИДИМОСТЬ_В_ОТЧЕТАХ"), -1);
    storage->ExecSQL(QStringLiteral("DELETE FROM ") + visibility.TableName + QStringLiteral(" WHERE IDACC_ IN (")
                     + QString::number(AccountIdByCode(QStringLiteral("60.01"))) + QLatin1Char(',')
                     + QString::number(AccountIdByCode(QStringLiteral("60"))) + QStringLiteral(") AND ISSHOWSS_ = '1'"));
    if (storage->InTransaction())
        storage->Commit();
    form = this->Run(QStringLiteral("51"), QDate(2024, 2, 1), QDate(2024, 3, 31), s);
    ASSERT_NE(form, nullptr);
    expected = QStringList{"1|51||||0.00|0.00", "2|51||60||0.00|420.00", "2|51||60|" + kK1 + "|0.00|300.00", "2|51||60|" + kK2 + "|0.00|120.00",
                           "2|51||60.02||0.00|120.00", "2|51||60.02|" + kK2 + "|0.00|120.00", "3|51||||0.00|420.00", "4|51||||-420.00|0.00"};
    expected.sort();
    EXPECT_EQ(AnalysisRows(*form->ReportTable), expected);
}

// A level kept for turnovers only: broken down, its values have their turnover and no balances
// (60.02 opens March with 100 and closes with 50); not broken down, it is summed away.
// In a chosen currency only the rows and entries of that currency count, with their currency amounts.
TYPED_TEST(R2015RepForm, TurnoverOnlyLevelsAndAChosenCurrency)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int rouble = this->AddElement(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("643"), QStringLiteral("Рубль"));
    const int dollar = this->AddElement(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("840"), QStringLiteral("Доллар США"));
    this->Shell.General[QStringLiteral("_IDCUR_")] = QString::number(rouble);
    this->K1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    this->K2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
    this->K3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
    TTotalsBook book;
    book.Entries = SuppliersEntries(this->K1, this->K2, this->K3);
    for (const TBookEntry& e : DollarEntries(dollar))
        book.Entries.push_back(e);
    ASSERT_NO_FATAL_FAILURE(this->Post(book));

    // 52 in dollars: opens with 4400 ($50), takes 9000 ($100) from 51, gives 4500 ($50) back; the 500
    // roubles from 76 are left out. In all currencies the roubles count too, with the dollars.
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "dollars" : "all currencies");
        TR2015RepForm* form = this->Open();
        ASSERT_NE(form, nullptr);
        this->Choose(form, QStringLiteral("52"), QDate(2024, 2, 1), QDate(2024, 2, 29));
        EXPECT_TRUE(form->ctPanelCur->isEnabled());
        form->ctRefChoiceFrameCur->TakeFoundElement(chosen ? dollar : 0);
        form->ApplicationEvents1Idle();
        form->cmdGetReport->trigger();
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        QStringList expected = chosen ? QStringList{"1|52||||4400.00|0.00|50.00|0.00", "2|52||51||9000.00|4500.00|100.00|50.00",
                                                    "3|52||||9000.00|4500.00|100.00|50.00", "4|52||||8900.00|0.00|100.00|0.00"}
                                      : QStringList{"1|52||||4400.00|0.00|50.00|0.00", "2|52||51||9000.00|4500.00|100.00|50.00",
                                                    "2|52||76||500.00|0.00|0.00|0.00", "3|52||||9500.00|4500.00|100.00|50.00",
                                                    "4|52||||9400.00|0.00|100.00|0.00"};
        EXPECT_EQ(AnalysisRows(*form->ReportTable, true), expected);
        CloseReportWindows();
    }
    // Not a currency account: no currency to choose.
    TR2015RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("60.02"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_FALSE(form->ctPanelCur->isEnabled());
    CloseReportWindows();
    this->Shell.General.erase(QStringLiteral("_IDCUR_"));

    ASSERT_NO_FATAL_FAILURE(this->SetAccountFlag(QStringLiteral("60.02"), QStringLiteral("SC1O_"), true));
    TSwitches s;
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "broken down" : "summed away");
        s.On = on;
        form = this->Run(QStringLiteral("60.02"), QDate(2024, 3, 1), QDate(2024, 3, 31), s);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        QStringList expected = {"1|60.02||||100.00|0.00", "2|60.02||41||0.00|50.00", "3|60.02||||0.00|50.00", "4|60.02||||50.00|0.00"};
        if (on)
            expected << "1|60.02|" + kK2 + "|||0.00|0.00" << "2|60.02|" + kK2 + "|41||0.00|50.00"
                     << "3|60.02|" + kK2 + "|||0.00|50.00" << "4|60.02|" + kK2 + "|||0.00|0.00";
        expected.sort();
        EXPECT_EQ(AnalysisRows(*form->ReportTable), expected);
        CloseReportWindows();
    }
    ASSERT_NO_FATAL_FAILURE(this->SetAccountFlag(QStringLiteral("60.02"), QStringLiteral("SC1O_"), false));
}

TYPED_TEST(R2015RepForm, EachAccountKeepsItsSwitchesAndThePeriodIsCarriedAndKept)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    TR2015RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    // Nothing chosen: no run. The settings are the account's: no reset, the visibility book at hand.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    EXPECT_FALSE(form->cmdReset->isVisible());
    EXPECT_TRUE(form->cmdOpenShowRef->isVisible());
    this->Choose(form, QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    // A new record breaks the account down by the level it keeps; the other levels are off.
    EXPECT_TRUE(form->ctDBCheckBoxOnAnl[0]->isChecked());
    EXPECT_TRUE(form->ctPanelAnl[0]->isEnabled());
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(form->ctPanelAnl[size_t(i)]->isEnabled()) << i;
    // Sub-accounts under a group only.
    EXPECT_TRUE(form->ctDBCheckBoxISSS->isEnabled());
    TSwitches s;
    s.Groups = true;
    s.Filter = true;
    s.SubAccounts = true;
    s.FilterValue = this->Suppliers;
    this->Set(form, s);
    // Another account: its own record, the period carried over.
    this->Choose(form, QStringLiteral("51"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    EXPECT_FALSE(form->ctDBCheckBoxOnAnl[0]->isChecked());
    EXPECT_FALSE(form->ctDBCheckBoxIsWithGr[0]->isChecked());
    EXPECT_FALSE(form->ctDBCheckBoxISSS->isEnabled());
    EXPECT_FALSE(form->ctPanelAnl[0]->isEnabled());
    EXPECT_EQ(form->ctDBEditBDate->text(), QStringLiteral("01.02.2024"));
    // Back to 60: its value, its switches; the period as now typed.
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2024"));
    form->ctAnalitFrame->TypeAccountCode(QStringLiteral("60"));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->ctAnalitFrame->AnalitValue(1), this->Suppliers);
    EXPECT_EQ(form->ctAnalitFrame->ctDBEdit[0]->text().trimmed(), QStringLiteral("100 Поставщики"));
    EXPECT_TRUE(form->ctDBCheckBoxOnAnl[0]->isChecked());
    EXPECT_TRUE(form->ctDBCheckBoxIsFilter[0]->isChecked());
    EXPECT_TRUE(form->ctDBCheckBoxIsWithGr[0]->isChecked());
    EXPECT_TRUE(form->ctDBCheckBoxISSS->isChecked());
    EXPECT_EQ(form->ctDBEditBDate->text(), QStringLiteral("01.01.2024"));
    // A wrong period and a break build nothing; the period is kept for the next time.
    EXPECT_NE(this->ExpectNoBookForAWrongPeriodOrABreakAndThePeriodKept(form, [this] { return this->Open(); }), nullptr);
}

// What the user may meet: a period without entries, a counterparty deleted from its book after its
// entries were made, an account without analytics with its level switched on, an account deleted
// from the chart after it was chosen. None of them throws.
TYPED_TEST(R2015RepForm, BadInputGivesTheRowsTheUserExpects)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    // Nothing in the period and no balance: the three rows of the period with zeros.
    TR2015RepForm* form = this->Run(QStringLiteral("80"), QDate(2024, 6, 1), QDate(2024, 6, 30));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(AnalysisRows(*form->ReportTable), (QStringList{"1|80||||0.00|0.00", "3|80||||0.00|0.00", "4|80||||0.00|0.00"}));
    EXPECT_NE(form->Report->LastEditor.data(), nullptr);
    CloseReportWindows();
    // An account without analytics whose record has the switches of a level ticked: they change
    // nothing.
    form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("41"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    for (QCheckBox* box : {form->ctDBCheckBoxOnAnl[0], form->ctDBCheckBoxIsFilter[0], form->ctDBCheckBoxIsWithGr[0], form->ctDBCheckBoxOnlyGr[0]})
        box->setChecked(true);
    form->ApplicationEvents1Idle();
    form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(AnalysisRows(*form->ReportTable), (QStringList{"1|41||||300.00|0.00", "2|41||60||120.00|0.00", "3|41||||120.00|0.00",
                                                             "4|41||||420.00|0.00"}));
    EXPECT_EQ(form->Report->ReportText1, QString());
    CloseReportWindows();
    // 003 deleted from the book: its rows show "не заполнено".
    ASSERT_NO_FATAL_FAILURE(this->DeleteById(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), this->K3));
    form = this->Run(QStringLiteral("60.01"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(AnalysisRows(*form->ReportTable),
              (QStringList{"1|60.01||||20.00|0.00", "1|60.01|не заполнено|||20.00|0.00", "2|60.01||41||0.00|70.00",
                           "2|60.01|не заполнено|41||0.00|70.00", "3|60.01||||0.00|70.00", "3|60.01|не заполнено|||0.00|70.00",
                           "4|60.01||||0.00|50.00", "4|60.01|не заполнено|||0.00|50.00"}));
    CloseReportWindows();
    // The account chosen, then deleted from the chart: nothing is built, nothing thrown, the
    // choice stays.
    form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("76"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    const int chosen = RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
    ASSERT_NE(chosen, 0);
    ASSERT_NO_FATAL_FAILURE(this->DeleteById(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), chosen));
    EXPECT_NO_THROW(form->cmdGetReport->trigger());
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDACC_"))), chosen);
    CloseReportWindows();
    EXPECT_TRUE(this->Db->ReplaceChart(this->Db->Dir.path() + QStringLiteral("/ledger-chart.csv"))) << this->Db->Failure.toStdString();
}
