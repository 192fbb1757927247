// "Сформировать отчет" without a window: the protocol row is closed in every case, only a
// complete run replaces the saved workbook, and a tax return's form gets its template's sheets whole.

#include "tVNOFixture.h"

#include "reports/vno/tVNOExportFixture.h"
#include "reports/vno/uVNOBuild.h"
#include "platform/workbook/uF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QDir>
#include <QFile>

using namespace tVNO;

namespace {

// Runs the build of journal row 100 in temporary folders and looks at three results: the return
// value with its error text, the protocol events, and the workbook left in the output folder.
// SetUp stores a form with two variables and two algorithms and puts a file holding "earlier"
// where the build saves, so a test can tell a replaced workbook from a kept one. The Protocol
// callback records its calls in Events and returns 77, which must come back with the closing
// event. Forms and Output refer to members of Folders, so Folders has to be declared before them.
class VNOBuild : public TVNOSuite<false>
{
protected:
    void SetUp() override
    {
        TVNOSuite<false>::SetUp();
        QString error;
        ASSERT_TRUE(Folders.Install(error)) << error.toStdString();
        Build.OutputDir = Output.path();
        Build.BudgetMode = true;
        // The opening event 12 arrives with row 0, and the closing event 13 must bring back the 77
        // returned here. That proves the build closes the row it opened.
        Build.Protocol = [this](int event, int row) {
            Events.push_back({event, row});
            return 77;
        };
        // Needed just to call Prepare, which stores the form's settings. The tests run Build and
        // not this calculation.
        TVNOCalculation calc;
        ASSERT_TRUE(
            Prepare(calc, {},
                    {Var("CASH_E", "Сальдо на конец", "Дебет", Acc201), Var("T_DET", "Оборот", "Дебет", Acc40120,
                                                                            {{"_IDACCKS_", cds::Value(Acc302)},
                                                                             {"_NUMSECT_", S("7")},
                                                                             {"_DETKS_", S("1")},
                                                                             {"_DETACC_", S("1")}})},
                    {Alg("R_CASH", "1", "[CASH_E]"), Alg("R_DET", "2", "[T_DET]")}));
        // The workbook of an earlier run.
        QFile old(Output.filePath(QStringLiteral("F_100.VTS")));
        // The bytes reach the disk when old is destroyed at the end of SetUp, before a test body
        // starts.
        old.open(QIODevice::WriteOnly);
        old.write("earlier");
    }
    // Reads the disk again at each call, so it shows what the last run left. A file that cannot be
    // opened reads as empty.
    QByteArray Saved() const
    {
        QFile f(Output.filePath(QStringLiteral("F_100.VTS")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    TVNOFolders Folders;
    QTemporaryDir& Forms = Folders.Forms;
    QTemporaryDir& Output = Folders.Output;
    TVNOBuild Build;
    std::vector<std::pair<int, int>> Events;
};

TEST_F(VNOBuild, CompleteRunReplacesTheWorkbook)
{
    ASSERT_TRUE(Build.Build(100)) << Build.Error.toStdString();
    EXPECT_EQ(Build.SavedPath, Output.filePath(QStringLiteral("F_100.VTS")));
    EXPECT_NE(Saved(), QByteArray("earlier"));
    // The exact list also rules out a third event or a second opening.
    EXPECT_EQ(Events, (std::vector<std::pair<int, int>>{{12, 0}, {13, 77}}));
    // No temporary or backup file may stay beside the saved workbook.
    EXPECT_EQ(QDir(Output.path()).entryList(QDir::Files), QStringList{QStringLiteral("F_100.VTS")});
}

TEST_F(VNOBuild, StoppedOrFailedRunKeepsTheOldWorkbook)
{
    // Cancelled during the variables.
    Build.OnStatus = [this](const QString& text) {
        // Cancels from inside the run, as soon as the status text announces the variables. Running
        // is tested first because it is a pointer that may be null when a status arrives.
        if (Build.Running && text.startsWith(QStringLiteral("Расчет переменных")))
            Build.Running->Cancelled = true;
    };
    EXPECT_FALSE(Build.Build(100));
    EXPECT_EQ(Build.Error, QStringLiteral("Процесс прерван пользователем!"));
    EXPECT_EQ(Saved(), QByteArray("earlier"));
    EXPECT_EQ(Events, (std::vector<std::pair<int, int>>{{12, 0}, {13, 77}}));

    // A row that is gone.
    Build.OnStatus = nullptr;
    // Cleared before each further run, so the two expected events belong to that run alone.
    Events.clear();
    // SetUp prepared row 100, so 999 names no journal row. The protocol is opened and closed even
    // so.
    EXPECT_FALSE(Build.Build(999));
    EXPECT_TRUE(Build.Error.startsWith(QStringLiteral("Ошибка доступа к отчету!")));
    EXPECT_EQ(Events, (std::vector<std::pair<int, int>>{{12, 0}, {13, 77}}));

    // The template gone.
    Events.clear();
    // This case comes last because the removed template would make any later build in this test
    // fail too.
    QFile::remove(Forms.filePath(QStringLiteral("F121.vts")));
    EXPECT_FALSE(Build.Build(100));
    EXPECT_EQ(Build.Error, QStringLiteral("Отсутствует шаблон отчета"));
    EXPECT_EQ(Saved(), QByteArray("earlier"));
    EXPECT_EQ(Events.size(), 2u);
    // After three runs without a result the old workbook is still the single file in the folder.
    EXPECT_EQ(QDir(Output.path()).entryList(QDir::Files), QStringList{QStringLiteral("F_100.VTS")});
}

TEST_F(VNOBuild, ATaxReturnsFormGetsItsTemplatesSheetsWithEveryTag)
{
    // The accountant fills a tax return's form: its build writes the template's sheets with every
    // tagged cell into the form's workbook (an empty workbook leaves nothing to fill).
    for (const char* name : {"NDS", "PRB"}) {
        SCOPED_TRACE(name);
        const QString code = QString::fromLatin1(name), stored = Forms.filePath(code + QStringLiteral(".vts"));
        // QFile::copy refuses to overwrite, so this also fails if the forms folder already holds a
        // template of that name.
        ASSERT_TRUE(QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/") + code + QStringLiteral(".vts"), stored));
        // Clears the journal and the form tables, so that Prepare meets no rows from SetUp or from
        // the previous round of the loop.
        for (const char* table : {"ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ", "СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ", "СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ",
                                  "СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"})
            ASSERT_TRUE(Db->DeleteRows(QString::fromUtf8(table)));
        TVNOCalculation calc;
        // The form's code has the prefix НАЛ_ while the template's file name has none: НАЛ_NDS is
        // built from NDS.vts.
        ASSERT_TRUE(Prepare(calc, {{"_CODE_", cds::Value(QStringLiteral("НАЛ_") + code)}}, {}));
        ASSERT_TRUE(Build.Build(100)) << Build.Error.toStdString();
        TF1Book61 built, original;
        int type = 0;
        built.ReadEx(Build.SavedPath, type);
        original.ReadEx(stored, type);
        const auto tags = tVNOExportTest::TemplateTags(built);
        EXPECT_EQ(tags, tVNOExportTest::TemplateTags(original));
        // Two workbooks without tags would also compare equal; the lower bound keeps the
        // comparison above meaningful.
        EXPECT_GE(tags.size(), 10);
    }
}

}  // namespace
