// Printing from the reference-book window: the counterparties through their template (the user's
// filter kept, the folders the list shows beside the rows left out, the window's caption as the
// title) and the grid of a list window with its shown columns and rows; each workbook is written as
// .xls and read back with python3-xlrd.
#include "tReferencesFixture.h"
#include "platform/xls/XlsTestUtil.h"

#include "core/util/uTextUtils.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/xls/uXlsBinding.h"
#include "windows/refprint/uReferencePrint.h"
#include "shell/mdi/uDnDBGrid.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTableEditorForm.h"
#include "reports/workbook/uTextEditorForm.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tReferencesFixture;

namespace {

// The non-empty cells of the first sheet, row by row: "cell|cell|..." (rows without a cell left out).
QStringList XlsRows(const TF1Book61& book)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("book.xls"));
    uXlsBinding::RegisterFileFormats();
    book.WriteEx(file, F1::FileExcel97);
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    cells = [str(s.cell_value(r, c)) for c in range(s.ncols)]\n"
        "    while cells and cells[-1] == '':\n"
        "        cells.pop()\n"
        "    if cells:\n"
        "        print('|'.join(cells))\n");
    const QString python = XlsTestUtil::PythonWithXlrd();
    EXPECT_FALSE(python.isEmpty()) << "python3-xlrd is missing";
    int rc = -1;
    const QString out = XlsTestUtil::RunPython(python, script, {file}, &rc);
    EXPECT_EQ(rc, 0) << out.toStdString();
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class ReferencePrinting : public TReferencesSuite
{
protected:
    static void SetUpTestSuite()
    {
        TReferencesSuite::SetUpTestSuite();
        TTableEditorForm::Register();
        TTextEditorForm::Register();
    }
};

}  // namespace

TEST_F(ReferencePrinting, ABookPrintsThroughItsTemplateWithTheUsersFilterAndWithoutTheFoldersBeside)
{
    // The shipped template of the book, written from its source into the forms folder, and its row
    // of the print-form catalogue.
    TTemplateLayout layout;
    ASSERT_TRUE(layout.WriteTemplate(QStringLiteral(DN_SOURCE_DIR "/data/templates/src/СПР_КОНТРАГЕНТЫ.layout"),
                                     Config->Dir.path() + QStringLiteral("/forms/СПР_КОНТРАГЕНТЫ.vts")))
        << layout.Error.toStdString();
    Config->Exec({QStringLiteral("INSERT INTO SET0018 (ID_, CODE_, DESCR_, ELEMENT_, DEL_, KIND_, IDREF_, ISTURNOFF_) "
                                 "VALUES (1, 'СПР_КОНТРАГЕНТЫ', 'Список контрагентов', '1', '0', 'СПРАВОЧНИК.КОНТРАГЕНТЫ', %1, '0')")
                      .arg(tServicesFixture::BookKag),
                  QStringLiteral("INSERT INTO SET0066 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) VALUES (1080, 0, '80', 'Бюджетные', '0', 1)"),
                  QStringLiteral("INSERT INTO SET0066 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, INN_) VALUES (1081, 1080, '81', 'Школа № 1', '1', '7701000081')"),
                  QStringLiteral("INSERT INTO SET0066 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, INN_) VALUES (1082, 1080, '82', 'Школа № 2', '1', '7701000082')"),
                  QStringLiteral("UPDATE SET0066 SET INN_ = '7710000001' WHERE ID_ = 1001")});
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ASSERT_NE(form, nullptr);
    form->cmdListMode->setChecked(true);
    form->cmdListModeExecute();

    // The whole book: the folder bold before its elements, the title the window's caption.
    auto* editor = qobject_cast<TTableEditorForm*>(ReferencePrint::PrintBook(form));
    ASSERT_NE(editor, nullptr);
    QStringList rows = XlsRows(editor->Book());
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows[0], form->windowTitle());
    EXPECT_EQ(rows[1], QStringLiteral("Код|Наименование|ИНН"));
    EXPECT_TRUE(rows.contains(QStringLiteral("2|Поставщик|7710000001"))) << rows.join(u'\n').toStdString();
    const int folder = int(rows.indexOf(QStringLiteral("80|Бюджетные")));
    ASSERT_GT(folder, 1) << rows.join(u'\n').toStdString();
    EXPECT_EQ(rows.mid(folder + 1, 2), (QStringList{QStringLiteral("81|Школа № 1|7701000081"), QStringLiteral("82|Школа № 2|7701000082")}));
    // The printed book in the spreadsheet window, as a picture when DN_SCREENSHOT_DIR names a folder.
    if (const QString pictures = qEnvironmentVariable("DN_SCREENSHOT_DIR"); !pictures.isEmpty()) {
        QWidget* frame = editor->parentWidget() ? editor->parentWidget() : editor;
        frame->resize(760, 420);
        QApplication::processEvents();
        EXPECT_TRUE(frame->grab().save(pictures + QStringLiteral("/printed_book.png")));
    }
    editor->close();
    Flush();

    // A user filter in group mode keeps every folder visible in the list; the printout holds only
    // the rows that meet it.
    form->cmdListMode->setChecked(false);
    form->cmdListModeExecute();
    form->Book->MainDataSet->SetFilter(QStringLiteral("(element_ = '0') or ((INN_='7701000082'))"), QStringLiteral("and"));
    editor = qobject_cast<TTableEditorForm*>(ReferencePrint::PrintBook(form));
    ASSERT_NE(editor, nullptr);
    rows = XlsRows(editor->Book());
    EXPECT_EQ(rows, (QStringList{form->windowTitle(), QStringLiteral("Код|Наименование|ИНН"), QStringLiteral("82|Школа № 2|7701000082")}));
    EXPECT_EQ(editor->windowTitle(), form->windowTitle());
    editor->close();
    Flush();

    // A book without a template of its own prints through the common form "Set0000"; a template
    // whose file is not in the forms folder gives the workbook's message and nothing is printed.
    struct TCase
    {
        QString Key;
        QString Message;      // the beginning of the one message; empty: printed
        QStringList Rows;     // the rows after the title and the header
    };
    const QList<TCase> cases = {
        {QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("Не найден файл шаблона"), {}},
        {QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("Не найден файл шаблона"), {}},
        {QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QString(),
         {QStringLiteral("EUR|Евро"), QStringLiteral("USD|Доллар США"), QStringLiteral("РУБ|Российский рубль")}},
    };
    TReferenceForm* other = nullptr;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key.toStdString() + " " + c.Message.toStdString());
        if (c.Message.isEmpty())
            ASSERT_TRUE(layout.WriteTemplate(QStringLiteral(DN_SOURCE_DIR "/data/templates/src/Set0000.layout"),
                                             Config->Dir.path() + QStringLiteral("/forms/Set0000.vts")))
                << layout.Error.toStdString();
        other = OpenBook(c.Key);
        ASSERT_NE(other, nullptr);
        QStringList shown;
        const auto previous = SetMessageBoxPresenter([&shown](const TMessageBoxRequest& r) {
            shown << r.Text;
            return IDOK;
        });
        auto* printed = qobject_cast<TTableEditorForm*>(ReferencePrint::PrintBook(other));
        SetMessageBoxPresenter(previous);
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
            ASSERT_NE(printed, nullptr);
            EXPECT_EQ(XlsRows(printed->Book()),
                      QStringList({other->windowTitle(), QStringLiteral("Код|Наименование")}) + c.Rows);
            printed->close();
        } else {
            EXPECT_EQ(printed, nullptr);
            ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
            EXPECT_TRUE(shown[0].startsWith(c.Message)) << shown[0].toStdString();
        }
        if (&c != &cases.last()) {
            other->close();
            Flush();
        }
    }
    other->close();
    form->close();
    Flush();
}

TEST_F(ReferencePrinting, TheGridPrintsItsShownColumnsAndRows)
{
    TReferenceForm* form = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(form, nullptr);
    form->cmdListMode->setChecked(true);
    form->cmdListModeExecute();
    ASSERT_EQ(form->ctDBGrid->ColumnCount(), 2);
    // The grid command of the window reaches the printing installed at the start.
    ReferencePrint::Register();
    form->Book->MainDataSet->SetFilter(QStringLiteral("(CODE_ starting with '00')"), QStringLiteral("and"));
    std::unique_ptr<DnF1Book> book(ReferencePrint::BuildGridBook(form));
    ASSERT_NE(book, nullptr);
    const QStringList rows = XlsRows(*book);
    QStringList expected{form->windowTitle(), form->ctDBGrid->ColumnTitle(1) + QLatin1Char('|') + form->ctDBGrid->ColumnTitle(2)};
    expected << QStringLiteral("007|Элемент А") << QStringLiteral("008|Элемент Б") << QStringLiteral("009|Элемент В");
    EXPECT_EQ(rows, expected);
    DnF1Book::Cleanup(book.get());
    book.reset();
    // Through the window's command: the spreadsheet editor opens under the window's caption.
    form->cmdPrintGrid->trigger();
    Flush();
    TTableEditorForm* editor = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* e = qobject_cast<TTableEditorForm*>(w))
            editor = e;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), form->windowTitle());
    EXPECT_EQ(XlsRows(editor->Book()), expected);
    editor->close();
    form->close();
    Flush();
}

TEST_F(ReferencePrinting, InformationFilesOpenInTheProgramsViewersByTheirType)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("Памятка.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(StrToWin1251(QStringLiteral("Порядок работы")));   // a Windows text
    }
    const QString book = dir.filePath(QStringLiteral("Форма.vts"));
    TTemplateLayout layout;
    ASSERT_TRUE(layout.WriteTemplate(QStringLiteral(DN_SOURCE_DIR "/data/templates/src/Set0000.layout"), book));
    QWidget owner;
    auto* textWindow = qobject_cast<TTextEditorForm*>(ReferencePrint::ShowInformationFile(&owner, text, QStringLiteral(".TXT"), false, QStringLiteral("Памятка")));
    ASSERT_NE(textWindow, nullptr);
    EXPECT_TRUE(textWindow->windowTitle().startsWith(QStringLiteral("Памятка"))) << textWindow->windowTitle().toStdString();
    EXPECT_EQ(textWindow->ctRichEdit->toPlainText(), QStringLiteral("Порядок работы"));
    textWindow->close();
    auto* sheet = qobject_cast<TTableEditorForm*>(ReferencePrint::ShowInformationFile(&owner, book, QStringLiteral(".VTS"), false, QStringLiteral("Форма")));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Book().EntryRC(1, 1), QStringLiteral("&Заголовок&"));
    sheet->close();
    // Another type opens nothing.
    EXPECT_EQ(ReferencePrint::ShowInformationFile(&owner, text, QStringLiteral(".PDF"), false, QStringLiteral("Памятка")), nullptr);
    Flush();
}
