// A report in the spreadsheet window of the main window on a computer without a printer: the
// main window's "Печать", "Параметры страницы" and "Просмотр" are open to it, and "Печать" writes
// the report's pages into the PDF file the user names (offered after the window's caption),
// read back by poppler.
#include "reports/workbook/tMainWindowScope.h"
#include "reports/workbook/tWorkbookFixture.h"

#include "core/util/uWindowNames.h"
#include "shell/mainwindow/uShellServices.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace tWorkbook;
using cds::Value;

namespace {

// The program's services with the folders of the test and no printer.
class TNoPrinterServices : public TShellServices
{
public:
    QString Folder;
    QString ProgramFolder() override { return Folder; }
    QString UserFolder() override { return Folder; }
    QString GeneralOption(const QString&) override { return QStringLiteral("1"); }
    bool PrinterAvailable() override { return false; }
};

// The text pdftotext reads from a PDF (layout kept).
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ReportWindowPrinting : public TDataTest
{
protected:
    void SetUp() override
    {
        TDataTest::SetUp();
        Services.Folder = HandOver.path();
        PreviousServices = SetShellServices(&Services);
        Window = std::make_unique<TMainWindowScope>();
    }
    void TearDown() override
    {
        Window.reset();
        SetShellServices(PreviousServices);
        TDataTest::TearDown();
    }

    TNoPrinterServices Services;
    TShellServices* PreviousServices = nullptr;
    std::unique_ptr<TMainWindowScope> Window;
};

}  // namespace

TEST_F(ReportWindowPrinting, ReportWindowPrintsIntoAPdfFileThroughTheFileMenu)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: printing goes through the print dialog";
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    WriteTemplate(QStringLiteral("REПЕЧАТЬ"), [](TF1Book61& t) {
        t.SetTextRC(1, 1, QStringLiteral("<СТАТЬЯ>"));
        t.SetTextRC(1, 2, QStringLiteral("{<_SUM_>,ДЕНЬГИ,0.00,-}"));
        t.SetTextRC(2, 1, QStringLiteral("Всего: &Всего&"));
        t.SetDefinedName(QStringLiteral("Строка"), SectionRef(1, 1));
        t.SetDefinedName(QStringLiteral("Итог"), SectionRef(2, 2));
    });
    auto book = NewBook(QStringLiteral("REПЕЧАТЬ"), Report.get());
    ASSERT_TRUE(book->Created);
    book->SetValue(QStringLiteral("Всего"), Value(0));
    for (Report->MainDataSet->First(); Report->MainDataSet->Fetch();) {
        book->OutputSection(QStringLiteral("Строка"));
        book->SetValue(QStringLiteral("Всего"), Report->MainDataSet->GetFieldValue(QStringLiteral("_SUM_")), QStringLiteral("+"));
    }
    book->OutputSection(QStringLiteral("Итог"));

    // The report's window, made and filled as a report shows its book.
    TMDIFormParams params;
    params.Owner = Report.get();
    params.Caption = QStringLiteral("Расходы: аренда/связь");
    params.WindowName = QStringLiteral("B71");
    params.SaveFormName = QStringLiteral("TableEditorForm");
    auto* report = qobject_cast<TTableEditorForm*>(MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params));
    ASSERT_TRUE(report);
    report->ShowBook(*book);
    ASSERT_EQ(ActiveMDIChildTag(), 900000);

    Window->Main->UpdateFileCommands();
    for (const char* command : {"cmdPrint", "cmdPagePrintSetup", "cmdFilePreview"})
        ASSERT_TRUE(Window->FileCommand(command)->isEnabled()) << command;

    QString offered;
    const QString pdf = QDir(HandOver.path()).filePath(QStringLiteral("расходы.pdf"));
    TTableEditorForm::ChooseSaveFileHook = [&offered, pdf](QString& name, int&, const QString&) {
        offered = name;
        name = pdf;
        return true;
    };
    Window->FileCommand("cmdPrint")->trigger();
    EXPECT_EQ(offered, QStringLiteral("Расходы_ аренда_связь.pdf"));
    EXPECT_TRUE(TakeMessages().isEmpty());
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString text = PdfText(pdf);
    for (const QString& shown : {QStringLiteral("Аренда"), QStringLiteral("Связь"), QStringLiteral("Всего: 1234") + QString(Separator) + QStringLiteral("5")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
}
