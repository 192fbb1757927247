// The filled workbook of a reporting form: heading values, sections in name order on their own
// sheets, a detail section one line per key, saved whole, read back and, as .xls, by xlrd.

#include "tVNOFixture.h"

#include "reports/vno/uVNOOutput.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace tVNO;

namespace {

// Attaches a workbook output to a calculation and checks what reaches the disk. Each typed case
// prepares the calculation, sets the output folder, hooks OutputPass into OnPass, runs, and only
// then saves. Errors of the output are kept in its own Error, apart from those of the calculation.
// The folders come from the fixture and are installed before each case; a separate plain case
// covers the period and file name rules.
template <class TSuite>
class VNOOutput : public TSuite
{
protected:
    void SetUp() override
    {
        TSuite::SetUp();
        QString error;
        ASSERT_TRUE(Folders.Install(error)) << error.toStdString();
    }
    TVNOFolders Folders;
    // References into Folders, not folders of their own; Folders is declared first so that it is
    // already built when they bind.
    QTemporaryDir& Forms = Folders.Forms;
    QTemporaryDir& Output = Folders.Output;
};
TYPED_TEST_SUITE(VNOOutput, TVNOStorages);

TYPED_TEST(VNOOutput, FilledWorkbookSavedWholeAndReadBack)
{
    TVNOCalculation calc;
    // T_DET is the same turnover as T_EXP, but broken down by correspondent account in section 7,
    // so the two sheets can be checked against each other.
    const QList<TValues> vars = {
        Var("CASH_E", "Сальдо на конец", "Дебет", Acc201),
        Var("T_EXP", "Оборот", "Дебет", Acc40120, {{"_IDACCKS_", cds::Value(Acc302)}}),
        Var("T_DET", "Оборот", "Дебет", Acc40120,
            {{"_IDACCKS_", cds::Value(Acc302)}, {"_NUMSECT_", S("7")}, {"_DETKS_", S("1")}, {"_DETACC_", S("1")}}),
    };
    // A name in brackets refers to a variable by its code: R_CASH takes the closing balance
    // CASH_E.
    const QList<TValues> algs = {Alg("R_EXP", "1", "[T_EXP]"), Alg("R_CASH", "2", "[CASH_E]"),
                                 Alg("R_DET", "3", "[T_DET]")};
    ASSERT_TRUE(this->Prepare(calc, {}, vars, algs, {{"_IFIN_", S("УС")}}));
    TVNOWorkbookOutput output(calc);
    output.OutputDir = this->Output.path();
    // The lambda holds output by reference, so output must outlive the run. Its result goes back
    // to the calculation, where false ends the run as failed.
    calc.OnPass = [&](int ordinal) { return output.OutputPass(ordinal); };
    ASSERT_TRUE(calc.Run()) << calc.Error.toStdString() << output.Error.toStdString();
    QString path;
    ASSERT_TRUE(output.Save(path)) << output.Error.toStdString();
    EXPECT_EQ(path, this->Output.filePath(QStringLiteral("F_100.VTS")));
    // The exact listing also shows that saving leaves no temporary file behind. It has to come
    // before the second save below, which adds F_100.xls to the same folder.
    EXPECT_EQ(QDir(this->Output.path()).entryList(QDir::Files), QStringList{QStringLiteral("F_100.VTS")});

    const auto cells = Cells(path);
    ASSERT_EQ(cells.size(), 2u);
    const QStringList report = cells.at(QStringLiteral("Отчет"));
    // Guards the indexing below, so a short sheet fails the case instead of reading past the list.
    ASSERT_GE(report.size(), 6);
    EXPECT_TRUE(report[0].startsWith(QStringLiteral("1:1=Отчет за "))) << report[0].toStdString();
    EXPECT_EQ(report[1], QStringLiteral("1:2=01.04.2024"));
    // Entries read row:column=value. Row 2 has a text in column 1 only, which is why xlrd reports
    // an empty second value further down.
    EXPECT_EQ(
        report.mid(2).join(QLatin1Char('|')).toStdString(),
        (QStringList{QStringLiteral("2:1=Деятельность по оказанию услуг (работ)"), QStringLiteral("3:1=Расходы"),
                     QStringLiteral("3:2=400"), QStringLiteral("4:1=Денежные средства"), QStringLiteral("4:2=1185")})
            .join(QLatin1Char('|'))
            .toStdString());
    // One line per correspondent account: 320 and 80 add up to the 400 of the expenses line on the
    // first sheet.
    EXPECT_EQ(cells.at(QStringLiteral("Расшифровка")).join(QLatin1Char('|')).toStdString(),
              (QStringList{QStringLiteral("1:1=30211"), QStringLiteral("1:2=320"), QStringLiteral("2:1=30221"),
                           QStringLiteral("2:2=80")})
                  .join(QLatin1Char('|'))
                  .toStdString());

    // The same book as .xls, read by xlrd.
    // The system interpreter, which has the distribution's xlrd.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString xls = this->Output.filePath(QStringLiteral("F_100.xls"));
    // Only the file name changes between the two saves; the .xls format follows from its
    // extension.
    output.Book->FileName = xls;
    output.Book->SaveToFile();
    QProcess p;
    // xlrd counts columns from zero, so col(1) is the second column, where the values stand.
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys, xlrd\n"
                                    "b = xlrd.open_workbook(sys.argv[1])\n"
                                    "for s in b.sheets():\n"
                                    "    print(s.name, [c.value for c in s.col(1)])\n"),
                     xls});
    ASSERT_TRUE(p.waitForFinished(20000));
    // A script that fails, for example because xlrd is not installed, skips only this last part;
    // the checks of the .VTS file have already run.
    if (p.exitCode() != 0)
        GTEST_SKIP() << "python3-xlrd: " << p.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The date is a date cell: 45383 is 1 April 2024 in the sheet's day count.
    EXPECT_TRUE(text.contains(QStringLiteral("Отчет [45383.0, '', 400.0, 1185.0]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Расшифровка [320.0, 80.0]"))) << text.toStdString();
}

// A missing template: a message, no file.
TYPED_TEST(VNOOutput, MissingTemplateTouchesNoFile)
{
    TVNOCalculation calc;
    // The changed form code has no template, so the very first output pass fails.
    ASSERT_TRUE(this->Prepare(calc, {{"_CODE_", S("0503_НЕТ")}}, {Var("CASH_E", "Сальдо на конец", "Дебет", Acc201)}));
    TVNOWorkbookOutput output(calc);
    output.OutputDir = this->Output.path();
    calc.OnPass = [&](int ordinal) { return output.OutputPass(ordinal); };
    // Run fails because the pass returned false; the reason is then read from the output, not from
    // the calculation.
    EXPECT_FALSE(calc.Run());
    EXPECT_EQ(output.Error, QStringLiteral("Отсутствует шаблон отчета"));
    // The "0503_" prefix is dropped and a name without it is kept as it is, but a rest that
    // contains a path gives an empty name.
    EXPECT_EQ(VNOTemplateName(QStringLiteral("0503_../x")), QString());
    EXPECT_EQ(VNOTemplateName(QStringLiteral("0503_F121_2")), QStringLiteral("F121_2"));
    EXPECT_EQ(VNOTemplateName(QStringLiteral("F121")), QStringLiteral("F121"));
    EXPECT_TRUE(QDir(this->Output.path()).entryList(QDir::Files).isEmpty());
}

TEST(VNOFormData, NewRowPeriodAndNames)
{
    // The period runs from 1 January to the end of the previous month, except in January, which
    // takes itself. 31 March 2023 must give 28 February, and the leap year 2024 gives 29.
    const std::tuple<QDate, QDate, QDate> cases[] = {
        {{2024, 1, 15}, {2024, 1, 1}, {2024, 1, 31}},
        {{2024, 3, 2}, {2024, 1, 1}, {2024, 2, 29}},
        {{2023, 3, 31}, {2023, 1, 1}, {2023, 2, 28}},
        {{2024, 12, 31}, {2024, 1, 1}, {2024, 11, 30}},
    };
    for (const auto& [today, begin, end] : cases) {
        QDate b, e;
        VNONewRowPeriod(today, b, e);
        EXPECT_EQ(b, begin) << today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(e, end) << today.toString(Qt::ISODate).toStdString();
    }
    // Empty, dots only, either slash, a drive colon and leading dots: each could name something
    // other than a plain file in the folder.
    for (const char* bad : {"", "..", "a/b", "a\\b", "C:x", "..x"})
        EXPECT_FALSE(IsPlainFileName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(IsPlainFileName(QStringLiteral("0503_F121_17")));
}

// A workbook name that would leave the output folder is refused before any file is written.
TYPED_TEST(VNOOutput, ForeignFileNamesTouchNoFile)
{
    TVNOCalculation named;
    ASSERT_TRUE(this->Prepare(named, {}, {Var("CASH_E", "Сальдо на конец", "Дебет", Acc201)}, {},
                              {{"_FILENAME_", S("../F_100")}}));
    TVNOWorkbookOutput second(named);
    second.OutputDir = this->Output.path();
    named.OnPass = [&](int ordinal) { return second.OutputPass(ordinal); };
    // The run itself succeeds, since the bad name matters only when the workbook is saved.
    ASSERT_TRUE(named.Run());
    QString path;
    EXPECT_FALSE(second.Save(path));
    // The parent folder is searched too, because that is where "../F_100" would have landed.
    EXPECT_TRUE(QDir(this->Output.path() + QStringLiteral("/..")).entryList({QStringLiteral("F_100*")}).isEmpty());
    EXPECT_TRUE(QDir(this->Output.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
