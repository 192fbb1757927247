// The hand-filled forms from their form data rows through the program's own templates: form 125
// gets a sheet per account and КОСГУ with its four parts, form 169 a creditor and a debtor sheet
// with subtotals per account and КОСГУ; amounts worked out by hand.

#include "tVNOFixture.h"

#include "reports/vno/uVNOBuild.h"
#include "reports/workbook/uTemplateLayout.h"

using namespace tVNO;

namespace {

// The texts of one row of a sheet's cells, left to right.
QStringList Row(const QStringList& cells, int row)
{
    QStringList out;
    for (const QString& c : cells)
        if (c.startsWith(QString::number(row) + QLatin1Char(':')))
            out << c.section(QLatin1Char('='), 1);
    return out;
}

template <class TSuite>
class VNOHandForms : public TSuite
{
protected:
    void SetUp() override
    {
        TSuite::SetUp();
        QString error;
        ASSERT_TRUE(Folders.Install(error)) << error.toStdString();
        for (const char* name : {"F125", "F169R"}) {
            TTemplateLayout layout;
            ASSERT_TRUE(layout.WriteTemplate(QStringLiteral(DN_SOURCE_DIR "/data/templates/src/%1.layout").arg(QLatin1String(name)),
                                             Folders.Forms.filePath(QStringLiteral("%1.vts").arg(QLatin1String(name)))))
                << layout.Error.toStdString();
        }
        Build.OutputDir = Folders.Output.path() + QLatin1Char('/');
        Build.BudgetMode = true;
    }
    // A form data row of journal row 100.
    void Data(const TValues& values)
    {
        static int id = 700;
        TValues row = {{"_ID_", cds::Value(++id)}, {"_CONNECT_", cds::Value(100)}};
        for (const auto& [k, v] : values)
            row[k] = v;
        ASSERT_TRUE(this->Db->InsertRow(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), row));
    }
    std::map<QString, QStringList> Run(const char* code)
    {
        TVNOCalculation calc;
        EXPECT_TRUE(this->Prepare(calc, {{"_CODE_", S(code)}, {"_ISHAND_", S("1")}}, {}, {},
                                  {{"_FILENAME_", S("F_100")}, {"_IFIN_", S("УС")}}));
        EXPECT_TRUE(Build.Build(100)) << Build.Error.toStdString();
        return Cells(Build.SavedPath);
    }
    TVNOFolders Folders;
    TVNOBuild Build;
};
TYPED_TEST_SUITE(VNOHandForms, TVNOStorages);

TYPED_TEST(VNOHandForms, Form125SheetsPerAccountAndKosguInFourParts)
{
    this->Data({{"_IDACCBS_", cds::Value(Acc30211)}, {"_IDKOSGU_", cds::Value(Kosgu211)}, {"_KOREB_", S("01")},
                {"_SUMMDT_", cds::Value(100.0)}, {"_SUMNMDT_", cds::Value(5.0)}});
    this->Data({{"_IDACCBS_", cds::Value(Acc30211)}, {"_IDKOSGU_", cds::Value(Kosgu211)}, {"_KOREB_", S("01")},
                {"_SUMMCT_", cds::Value(40.0)}});
    this->Data({{"_IDACCBS_", cds::Value(Acc30211)}, {"_IDKOSGU_", cds::Value(Kosgu221)}, {"_SUMMDT_", cds::Value(7.0)}});
    this->Data({{"_IDACCBS_", cds::Value(Acc30221)}, {"_IDKOSGU_", cds::Value(Kosgu211)}, {"_SUMNMCT_", cds::Value(3.0)}});
    const auto sheets = this->Run("0503_F125");
    QStringList names;
    for (const auto& [name, cells] : sheets)
        names << name;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names.join(u' ').toStdString(), "30211211 30211221 30221211");
    const QStringList& first = sheets.at(QStringLiteral("30211211"));
    auto row = [&first](int r) { return Row(first, r).join(u'|').toStdString(); };
    EXPECT_EQ(row(4), "Счет бюджетного учета|30211211|Источник|Деятельность по оказанию услуг (работ)");
    // Part 1: each row with its whole amounts (monetary and not), then their totals.
    EXPECT_EQ(row(9), "211|01|105|0");
    EXPECT_EQ(row(10), "211|01|0|40");
    EXPECT_EQ(row(11), "Итого|105|40");
    // Part 2: the two rows of one classification on one line; the total of the monetary amounts.
    EXPECT_EQ(row(16), "211|01|105|40");
    EXPECT_EQ(row(17), "Итого|100|40");
    // Part 3: the monetary amounts; the total of the non-monetary ones.
    EXPECT_EQ(row(22), "211|01|100|40");
    EXPECT_EQ(row(23), "Итого|5|0");
    // Part 4: the non-monetary amounts.
    EXPECT_EQ(row(28), "211|01|5|0");
    EXPECT_EQ(row(29), "Итого|5|0");
    auto other = [&sheets](const char* sheet, int r) {
        return Row(sheets.at(QString::fromUtf8(sheet)), r).join(u'|').toStdString();
    };
    EXPECT_EQ(other("30211221", 9), "221|7|0");
    EXPECT_EQ(other("30221211", 9), "211|0|3");
}

TYPED_TEST(VNOHandForms, Form125KeepsTheKosguOfInternalSettlementsOnOneSheet)
{
    this->Data({{"_IDACCBS_", cds::Value(Acc30404)}, {"_IDKOSGU_", cds::Value(Kosgu211)}, {"_SUMMDT_", cds::Value(10.0)}});
    this->Data({{"_IDACCBS_", cds::Value(Acc30404)}, {"_IDKOSGU_", cds::Value(Kosgu221)}, {"_SUMMCT_", cds::Value(4.0)}});
    const auto sheets = this->Run("0503_F125");
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets.begin()->first, QStringLiteral("30404000"));
    const QStringList& cells = sheets.begin()->second;
    EXPECT_EQ(Row(cells, 9).join(u'|').toStdString(), "211|10|0");
    EXPECT_EQ(Row(cells, 10).join(u'|').toStdString(), "221|0|4");
    EXPECT_EQ(Row(cells, 11).join(u'|').toStdString(), "Итого|10|4");
}

TYPED_TEST(VNOHandForms, Form169CreditorThenDebtorSheetWithSubtotals)
{
    auto debt = [this](const char* part, int account, int kosgu, int year, const char* who, double sum, double overdue) {
        this->Data({{"_FORMID_", S(part)}, {"_IDACCBS_", cds::Value(account)}, {"_IDKOSGU_", cds::Value(kosgu)},
                    {"_YEAR_", cds::Value(year)}, {"_KAGNAME_", S(who)}, {"_REASON_", S("расчеты")},
                    {"_SUMZ_", cds::Value(sum)}, {"_SUMPZ_", cds::Value(overdue)}});
    };
    debt("169_2", Acc30211, Kosgu211, 2023, "Поставщик А", 300.0, 100.0);
    debt("169_2", Acc30211, Kosgu211, 2024, "Поставщик Б", 50.5, 0.0);
    debt("169_2", Acc30221, Kosgu221, 2024, "Поставщик В", 20.0, 20.0);
    const auto sheets = this->Run("0503_F169R");
    ASSERT_EQ(sheets.size(), 2u);
    const QStringList& creditors = sheets.at(QStringLiteral("КРЕДИТОРСКАЯ"));
    auto row = [&creditors](int r) { return Row(creditors, r).join(u'|').toStdString(); };
    EXPECT_EQ(row(1), "СВЕДЕНИЯ ПО КРЕДИТОРСКАЯ ЗАДОЛЖЕННОСТИ");
    EXPECT_EQ(row(7), "30211|211|2023|Поставщик А|300|100|расчеты");
    EXPECT_EQ(row(8), "30211|211|2024|Поставщик Б|50.5|0|расчеты");
    EXPECT_EQ(row(9), "Итого по счету 30211|350.5|100");
    EXPECT_EQ(row(10), "30221|221|2024|Поставщик В|20|20|расчеты");
    EXPECT_EQ(row(11), "Итого по счету 30221|20|20");
    EXPECT_EQ(row(12), "Всего|370.5|120");
    // No debtor rows: the heading, the header, the total and the footer only.
    const QStringList& debtors = sheets.at(QStringLiteral("ДЕБИТОРСКАЯ"));
    EXPECT_EQ(Row(debtors, 7).join(u'|').toStdString(), "Всего|0|0");
}

}  // namespace
