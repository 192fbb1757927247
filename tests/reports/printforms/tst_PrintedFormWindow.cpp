// A printed form in its window on a computer without a printer: the cash receipt order printed
// from its document opens in the spreadsheet window of the main window; the main window's
// "Файлы" commands "Печать", "Параметры страницы" and "Просмотр" act on it: the page set-up
// turned to landscape, the preview's "Печать" and the menu's "Печать" write the pages into the
// PDF file the user names, read back by poppler. The window's tool bars give every command a
// button of its own.
#include "tPrintFixture.h"

#include "platform/sheetview/uDnF1PageSetupDlgForm.h"
#include "platform/sheetview/uPreviewForm.h"
#include "reports/workbook/tMainWindowScope.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <functional>

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

namespace {

// Runs a command of the main window; the modal dialog of the class it opens is handed to answer.
// False when no such dialog came up.
template <class Dialog>
bool AnswerDialog(QAction* command, const std::function<void(Dialog&)>& answer)
{
    bool seen = false;
    QTimer::singleShot(0, [&seen, &answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            seen = true;
            answer(*dialog);
        } else if (QWidget* other = QApplication::activeModalWidget()) {
            other->close();
        }
    });
    command->trigger();
    return seen;
}

// Every command of the window's visible tool bars has a button of its own on its bar, and no two
// buttons share a pixel.
void ExpectButtonsApart(TTableEditorForm& window)
{
    QList<QRect> places;
    QStringList names;
    for (QToolBar* bar : window.ControlBar1->findChildren<QToolBar*>()) {
        if (!bar->isVisibleTo(&window))
            continue;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            QWidget* button = bar->widgetForAction(a);
            EXPECT_TRUE(button && button->isVisibleTo(bar)) << a->objectName().toStdString() << " has no button on its bar";
            if (!button)
                continue;
            places << QRect(button->mapTo(&window, QPoint(0, 0)), button->size());
            names << a->objectName();
        }
    }
    ASSERT_FALSE(places.isEmpty());
    for (int i = 0; i < places.size(); ++i)
        for (int j = i + 1; j < places.size(); ++j)
            EXPECT_FALSE(places[i].intersects(places[j])) << names[i].toStdString() << " and " << names[j].toStdString();
}

}  // namespace

class PrintedFormWindow : public TPrintSuite<false>
{
protected:
    void SetUp() override
    {
        TPrintSuite<false>::SetUp();
        // The window opens as the program opens it, not caught by the fixture.
        FixtureHook = TDocumentPrinting::SetShowHook({});
        Window = std::make_unique<tWorkbook::TMainWindowScope>();
    }
    void TearDown() override
    {
        Window.reset();
        TDocumentPrinting::SetShowHook(FixtureHook);
        TPrintSuite<false>::TearDown();
    }

    QAction* FileCommand(const char* name) const { return Window->FileCommand(name); }

    TDocumentPrinting::TShowHook FixtureHook;
    std::unique_ptr<tWorkbook::TMainWindowScope> Window;
};

TEST_F(PrintedFormWindow, CashReceiptOrderPrintsPreviewsAndSetsUpItsPagesWithoutAPrinter)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: printing goes through the print dialog";
    auto doc = NewDocument(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), QDate(2024, 3, 5), QStringLiteral("45"), EntityId);
    SetValue(doc->JournalRecord, "_DOCSUM_", Value(2500.0));
    const int id = Write(*doc);
    Choice = QStringLiteral("ПКО");
    ASSERT_TRUE(Print(id, QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР")).Shown) << TakeMessages().join('\n').toStdString();
    QMdiSubWindow* sub = Window->Main->ctMdiArea->activeSubWindow();
    ASSERT_TRUE(sub);
    auto* window = qobject_cast<TTableEditorForm*>(sub->widget());
    ASSERT_TRUE(window);

    ExpectButtonsApart(*window);
    // The main window's idle step: the print commands follow the active book window.
    Window->Main->UpdateFileCommands();
    for (const char* command : {"cmdPrint", "cmdPagePrintSetup", "cmdFilePreview"}) {
        ASSERT_TRUE(FileCommand(command)) << command;
        ASSERT_TRUE(FileCommand(command)->isEnabled()) << command;
    }

    // "Параметры страницы": landscape, applied.
    EXPECT_TRUE(AnswerDialog<TDnF1PageSetupDlgForm>(FileCommand("cmdPagePrintSetup"), [](TDnF1PageSetupDlgForm& dialog) {
        dialog.ctRadioOrientLandscape->click();
        dialog.ctBitBtnOk->click();
    }));
    EXPECT_TRUE(window->Book().GetPageSetup().Landscape);

    // The PDF file the user names; the name offered is the window's caption.
    QStringList offered;
    QString target;
    TTableEditorForm::ChooseSaveFileHook = [&offered, &target](QString& name, int&, const QString&) {
        offered << name;
        name = target;
        return true;
    };
    // "Просмотр": its "Печать" prints.
    target = QDir(Out()).filePath(QStringLiteral("preview-pko"));
    QString previewTitle;
    EXPECT_TRUE(AnswerDialog<TPreviewForm>(FileCommand("cmdFilePreview"), [&previewTitle](TPreviewForm& preview) {
        previewTitle = preview.windowTitle();
        preview.cmdPrint->trigger();
    }));
    EXPECT_TRUE(previewTitle.endsWith(QStringLiteral(" - Страница 1 из 1"))) << previewTitle.toStdString();
    // "Печать" of the menu.
    target = QDir(Out()).filePath(QStringLiteral("menu-pko.pdf"));
    FileCommand("cmdPrint")->trigger();
    EXPECT_EQ(offered, QStringList(2, QStringLiteral("Приходный кассовый ордер.pdf")));
    EXPECT_TRUE(TakeMessages().isEmpty());

    for (const char* file : {"preview-pko.pdf", "menu-pko.pdf"}) {
        SCOPED_TRACE(file);
        const QString pdf = QDir(Out()).filePath(QString::fromLatin1(file));
        ASSERT_TRUE(QFileInfo::exists(pdf));
        const QString text = PdfText(pdf);
        for (const char* shown : {"ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР", "45", "2500.00"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
        // A4 turned: wider than high.
        EXPECT_TRUE(PdfInfo(pdf).contains(QStringLiteral("Page size: 842 x 595 pts (A4)"))) << PdfInfo(pdf).toStdString();
    }
}
