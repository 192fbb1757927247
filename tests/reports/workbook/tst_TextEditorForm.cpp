// The rich-text editor window, offscreen: new texts and opened files in the three formats (DOS
// text checked against iconv's cp866 bytes), Save As with the extension added, failed and
// damaged files, the closing question, formatting actions, pages for the preview and printing
// (read back by pdftotext), and the slots the main window calls by name.
#include "reports/workbook/tWorkbookFixture.h"

#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "platform/sheetview/uPreviewForm.h"
#include "reports/workbook/uRtfText.h"
#include "reports/workbook/uTextEditorForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

#include <memory>

using namespace tWorkbook;

namespace {

// Each test makes its editor windows here directly, with no main window behind them. Dialogs are
// replaced by the form's static hooks, and test files live in the HandOver directory.
class TextEditorTest : public TWorkbookTest
{
protected:
    // The hooks are static, so one left set would still run in the next test, and several of the
    // lambdas hold references to locals of a test that has ended. They are cleared before the base
    // class tears down.
    void TearDown() override
    {
        TTextEditorForm::ChooseSaveFileHook = nullptr;
        TTextEditorForm::PreviewHook = nullptr;
        TTextEditorForm::PrintDialogHook = nullptr;
        TTextEditorForm::PageSetupHook = nullptr;
        TTextEditorForm::FontDialogHook = nullptr;
        TWorkbookTest::TearDown();
    }

    // A window as the main window makes it; filterIndex as the main window's open dialog has it
    // (negative after "Новый").
    std::unique_ptr<TTextEditorForm> NewWindow(const QString& fileName, int filterIndex,
                                               const QString& caption = QStringLiteral("Текст 1"))
    {
        TMDIFormParams params;
        params.Caption = caption;
        // The number makes window names differ within one test: T1, T2 and so on.
        params.WindowName = QStringLiteral("T") + QString::number(++Serial);
        params.FileName = fileName;
        // The tag carries the filter index to the form, which derives its format from it.
        params.Tag = filterIndex;
        auto window = std::make_unique<TTextEditorForm>(params);
        // The unique_ptr owns the window. If closing also deleted it, the pointer would free it a
        // second time, and a test could not ask a closed window whether it is visible.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }

    QString Dir(const QString& name) const { return QDir(HandOver.path()).filePath(name); }

    // Writes over a file of the same name, which lets tests reset a file between passes. The QFile
    // closes on return, so the bytes are on disk before a window opens the path.
    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = Dir(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Gives an empty array for a file that can't be opened as well as for an empty one, so compare
    // with known non-empty bytes where that difference matters.
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // iconv's bytes of a UTF-8 text in a code page (the reference the window's bytes are checked
    // against); empty when iconv is missing.
    static QByteArray Iconv(const QString& text, const char* codePage)
    {
        const QString iconv = QStandardPaths::findExecutable(QStringLiteral("iconv"));
        if (iconv.isEmpty())
            return {};
        QProcess p;
        p.start(iconv, {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QString::fromLatin1(codePage)});
        p.write(text.toUtf8());
        // Closing the channel tells iconv that its input has ended. Without it iconv would go on
        // waiting for more until the ten-second limit.
        p.closeWriteChannel();
        p.waitForFinished(10000);
        return p.readAllStandardOutput();
    }

    void ChooseOnSave(const QString& name, int filterIndex)
    {
        TTextEditorForm::ChooseSaveFileHook = [name, filterIndex](QString& fileName, int& index, const QString&) {
            fileName = name;
            index = filterIndex;
            return true;
        };
    }

    int Serial = 0;
};

// The formats are 1 for rich text, 2 for Windows text and 3 for DOS text; the window tests below
// rely on the same numbers.
TEST_F(TextEditorTest, FormatFollowsTheFilterAndTheExtension)
{
    struct TCase {
        int Filter;
        const char* File;
        int Format;
    };
    // A negative filter means a new text and gives the format alone: -5 gives 3. With a file name,
    // the rtf extension wins over the filter, so 5 with a.rtf gives 1. Other names are DOS text
    // for filter 5 and Windows text for the rest of the filters listed, so 3 with a.txt gives 2.
    const TCase cases[] = {
        {-3, "", 1},        {-4, "", 2},         {-5, "", 3},         {0, "", 1},
        {3, "a.rtf", 1},    {4, "a.txt", 2},     {5, "a.txt", 3},     {5, "a.TXT", 3},
        {1, "a.rtf", 1},    {3, "a.txt", 2},     {5, "a.rtf", 1},     {4, "a.log", 2},
        {5, "a.log", 3},    {2, "a", 2},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TTextEditorForm::FormatOf(c.Filter, QString::fromLatin1(c.File)), c.Format) << c.Filter << " " << c.File;
}

TEST_F(TextEditorTest, NewDosTextIsEmptyMonospacedAndSavesCp866Bytes)
{
    auto window = NewWindow(QString(), -5);
    EXPECT_FALSE(window->LoadFailed);
    EXPECT_EQ(window->Format, 3);
    EXPECT_TRUE(window->Document()->isEmpty());
    EXPECT_EQ(window->Document()->defaultFont().pointSize(), 10);
    // QFontInfo describes the font really found on this machine, not the one asked for. Arial is
    // accepted too, for machines where the choice ends there.
    EXPECT_TRUE(QFontInfo(window->Document()->defaultFont()).fixedPitch()
                || window->Document()->defaultFont().family() == QStringLiteral("Arial"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Текст 1"));
    EXPECT_FALSE(window->Modified);
    EXPECT_FALSE(window->cmdRichEditBold->isEnabled()) << "plain text keeps no formats";

    const QString text = QStringLiteral("Накладная № 5\nИтого: 1 250,50 руб. — «ок»");
    window->ctRichEdit->setPlainText(text);
    EXPECT_TRUE(window->Modified);

    // Save As with a name without extension and the DOS filter: ".txt" is added, the file becomes
    // the window's, the caption shows it with its extension.
    ChooseOnSave(Dir(QStringLiteral("накладная")), 3);
    window->cmdFileSaveAsExecute();
    const QString path = Dir(QStringLiteral("накладная.txt"));
    EXPECT_EQ(window->FileName, path);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("накладная.txt"));
    EXPECT_EQ(window->Format, 3);
    EXPECT_FALSE(window->Modified);
    // The document keeps bare line feeds while the saved file must have CR LF, so the reference
    // text is converted before its bytes are compared.
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // With //TRANSLIT iconv replaces the characters cp866 lacks; without it the conversion would
    // stop with an error at the dash.
    const QByteArray expected = Iconv(crlf, "CP866//TRANSLIT");
    if (expected.isEmpty())
        GTEST_SKIP() << "iconv is not installed";
    // "—" and "«»" are not in cp866: the window writes "?", iconv transliterates; compare the rest.
    const QByteArray got = ReadFile(path);
    // One missing or doubled byte anywhere, the replaced characters included, changes the size, so
    // this covers the tail that the prefix check below leaves out.
    ASSERT_EQ(got.size(), StrToOem(crlf).size());
    const QString plain = QStringLiteral("Накладная № 5\r\nИтого: 1 250,50 руб. ");
    // The prefix ends just before the dash, so a strict conversion can supply it. The bytes are
    // shown as hex on failure because cp866 is not readable as UTF-8.
    EXPECT_TRUE(got.startsWith(Iconv(plain, "CP866"))) << got.toHex().constData();
}

TEST_F(TextEditorTest, OpenedDosAndWindowsTextsAreConvertedInMemory)
{
    // All these characters exist in both code pages, so nothing is lost on the way back. Ё and ё
    // lie outside the main run of letters in both, which a conversion by simple offset would get
    // wrong.
    const QString text = QStringLiteral("Приходный ордер\r\nСумма: 100,00\r\nЁлка ёж");
    const QByteArray dos = Iconv(text, "CP866");
    const QByteArray win = Iconv(text, "CP1251");
    if (dos.isEmpty() || win.isEmpty())
        GTEST_SKIP() << "iconv is not installed";
    const QString dosPath = WriteFile(QStringLiteral("dos.txt"), dos);
    const QString winPath = WriteFile(QStringLiteral("win.txt"), win);
    // Taken after both files are written and before a window opens them, so an extra or a vanished
    // file can only come from opening.
    const QStringList before = QDir(HandOver.path()).entryList(QDir::Files);

    auto dosWindow = NewWindow(dosPath, 5);
    ASSERT_FALSE(dosWindow->LoadFailed);
    EXPECT_EQ(dosWindow->Format, 3);
    EXPECT_EQ(dosWindow->Document()->toPlainText(), QStringLiteral("Приходный ордер\nСумма: 100,00\nЁлка ёж"));
    EXPECT_EQ(dosWindow->windowTitle(), QStringLiteral("dos.txt"));
    EXPECT_FALSE(dosWindow->Modified);
    // No "<name>$" file is made, kept or removed beside the user's file.
    EXPECT_EQ(QDir(HandOver.path()).entryList(QDir::Files), before);

    auto winWindow = NewWindow(winPath, 4);
    ASSERT_FALSE(winWindow->LoadFailed);
    EXPECT_EQ(winWindow->Format, 2);
    EXPECT_EQ(winWindow->Document()->toPlainText(), dosWindow->Document()->toPlainText());

    // A Windows text that starts with the UTF-8 byte order mark is read as UTF-8.
    const QString utf8Path = WriteFile(QStringLiteral("utf8.txt"), "\xEF\xBB\xBF" + text.toUtf8());
    auto utf8Window = NewWindow(utf8Path, 4);
    ASSERT_FALSE(utf8Window->LoadFailed);
    EXPECT_EQ(utf8Window->Document()->toPlainText(), dosWindow->Document()->toPlainText());

    // Saved unchanged, each gives back its own bytes.
    dosWindow->cmdFileSaveExecute();
    winWindow->cmdFileSaveExecute();
    // The windows hold line feeds only, so equal bytes also prove that CR LF was put back on
    // saving.
    EXPECT_EQ(ReadFile(dosPath), dos);
    EXPECT_EQ(ReadFile(winPath), win);
    // Only error messages count here; others would not fail the test.
    EXPECT_TRUE(TakeMessages().filter(QStringLiteral("Ошибка")).isEmpty());
}

// Takes a text through writer, window, save and reader, so a fault on either side of the RTF
// conversion shows up in the final comparison.
TEST_F(TextEditorTest, RichTextOpensEditsAndSavesAsRtf)
{
    QTextDocument source;
    QTextCursor c(&source);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Договор "), QTextCharFormat());
    c.insertText(QStringLiteral("поставки"), bold);
    const QString path = WriteFile(QStringLiteral("договор.rtf"), uRtfText::WriteRtf(source));

    auto window = NewWindow(path, 1);
    ASSERT_FALSE(window->LoadFailed);
    EXPECT_EQ(window->Format, 1);
    EXPECT_EQ(window->Document()->toPlainText(), QStringLiteral("Договор поставки"));
    EXPECT_TRUE(window->cmdRichEditBold->isEnabled());

    // Select "Договор", make it italic and centre the paragraph through the actions.
    QTextCursor sel(window->Document());
    sel.setPosition(0);
    // Positions 0 to 7 cover the seven letters of the first word and leave out the space after it.
    sel.setPosition(7, QTextCursor::KeepAnchor);
    // The actions work on the editor's own cursor, and moving a separate cursor on the document
    // doesn't change that one, so the selection must be handed over.
    window->ctRichEdit->setTextCursor(sel);
    window->cmdRichEditItalic->trigger();
    window->cmdRichEditAlignCenter->trigger();
    EXPECT_TRUE(window->Modified);
    window->cmdFileSaveExecute();
    EXPECT_FALSE(window->Modified);

    QTextDocument back;
    ASSERT_TRUE(uRtfText::ReadRtf(ReadFile(path), back));
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Договор поставки"));
    // The alignment value may also hold vertical flags; the mask leaves the horizontal part to
    // compare.
    EXPECT_EQ(back.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QList<std::pair<QString, QTextCharFormat>> runs;
    for (auto it = back.begin().begin(); !it.atEnd(); ++it)
        runs.append({it.fragment().text(), it.fragment().charFormat()});
    // The space between the words is neither italic nor surely bold, so it may form a run of its
    // own. Hence at least two runs, with only the first and the last looked at.
    ASSERT_GE(runs.size(), 2);
    EXPECT_EQ(runs[0].first, QStringLiteral("Договор"));
    EXPECT_TRUE(runs[0].second.fontItalic());
    EXPECT_EQ(runs.last().first, QStringLiteral("поставки"));
    EXPECT_TRUE(runs.last().second.fontWeight() >= QFont::Bold);
    EXPECT_FALSE(runs.last().second.fontItalic());

    // Bullets on and off, the font dialog's font on the selection.
    window->cmdRichEditBullets->trigger();
    EXPECT_NE(window->ctRichEdit->textCursor().currentList(), nullptr);
    EXPECT_TRUE(window->cmdRichEditBullets->isChecked());
    // The same action takes the paragraph out of its list again, so the test ends this step
    // without bullets.
    window->cmdRichEditBullets->trigger();
    EXPECT_EQ(window->ctRichEdit->textCursor().currentList(), nullptr);
    // Changes the font in place and returns true, as a dialog closed with OK would.
    TTextEditorForm::FontDialogHook = [](QFont& font) {
        font = QFont(QStringLiteral("Liberation Serif"), 16);
        return true;
    };
    window->cmdFontEdit->trigger();
    QTextCursor check(window->Document());
    // A cursor reports the format of the character before it, so position 3 reads the third
    // letter, well inside the selected word.
    check.setPosition(3);
    EXPECT_EQ(check.charFormat().fontPointSize(), 16);
    EXPECT_EQ(check.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
}

TEST_F(TextEditorTest, DamagedAndMutatedFilesAreRefusedWithTheMessage)
{
    // The factory makes windows by class name, so the name must be registered before CreateWindow
    // is called below.
    TTextEditorForm::Register();
    QTextDocument doc;
    QTextCursor c(&doc);
    // Twenty paragraphs with changing weight, slant and colour, plus braces, a backslash and a
    // euro sign, which RTF must escape. A cut or an overwritten byte can thus land in many kinds
    // of construct.
    for (int i = 0; i < 20; ++i) {
        QTextCharFormat f;
        f.setFontWeight(i % 2 ? QFont::Bold : QFont::Normal);
        f.setFontItalic(i % 3 == 0);
        f.setForeground(QColor(i * 10, 0, 0));
        c.insertText(QStringLiteral("Строка %1 {x} \\ € ").arg(i), f);
        c.insertBlock();
    }
    const QByteArray valid = uRtfText::WriteRtf(doc);

    struct TCase {
        QString Name;
        QByteArray Bytes;
        int Filter;
    };
    // The binary samples give their length because they contain zero bytes; without it the array
    // would end at the first zero and the case would test a shorter, harmless text.
    QList<TCase> cases = {
        {QStringLiteral("missing.rtf"), QByteArray(), 3},
        {QStringLiteral("empty.rtf"), QByteArray(""), 3},
        {QStringLiteral("plain.rtf"), QByteArray("Просто текст"), 3},
        {QStringLiteral("cut.rtf"), valid.left(valid.size() / 2), 3},
        {QStringLiteral("garbage.rtf"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11), 3},
        {QStringLiteral("binary.txt"), QByteArray("MZ\x90\0\x03\0\0\0", 8), 4},
        {QStringLiteral("binary-dos.txt"), QByteArray("abc\0def", 7), 5},
    };
    for (const TCase& t : cases) {
        // The missing file is the one case that is never written, so its path leads nowhere.
        const QString path = t.Name == QStringLiteral("missing.rtf") ? Dir(t.Name) : WriteFile(t.Name, t.Bytes);
        TMDIFormParams params;
        params.Caption = t.Name;
        params.FileName = path;
        params.Tag = t.Filter;
        QWidget* w = MDIFormFactory().CreateWindow(QStringLiteral("TTextEditorForm"), params);
        EXPECT_EQ(w, nullptr) << t.Name.toStdString();
        // Deleting null does nothing; this frees the window if one was made against expectation.
        delete w;
        // The whole list is compared, so a second message for the same file would fail as well.
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Ошибка: Не могу открыть файл!")}) << t.Name.toStdString();
    }

    // Mutations of a good file: cut at many places, bytes overwritten. Each one opens or is refused
    // with the message; none crashes or leaves a half-read text behind.
    QRandomGenerator random(29);
    for (int m = 0; m < 60; ++m) {
        QByteArray bytes = valid;
        if (m < 20) {
            // The first twenty passes keep m twentieths of the file: nothing for 0, half for 10.
            // The product is taken in 64 bits so that it can't overflow.
            bytes.truncate(int(qint64(valid.size()) * m / 20));
        } else {
            // Overwrites one to seven bytes: m = 20 gives 1 + 6 = 7, m = 21 gives 1. The length
            // stays the same.
            for (int k = 0; k < 1 + m % 7; ++k)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        }
        // The same bytes are opened under both extensions, so the RTF reader and the plain text
        // reader both meet them.
        for (const char* ext : {"rtf", "txt"}) {
            const QString path = WriteFile(QStringLiteral("mutated.%1").arg(QLatin1String(ext)), bytes);
            // Rich text uses filter 3; plain text takes turns between 4, Windows text, for even m
            // and 5, DOS text, for odd m.
            auto window = NewWindow(path, ext[0] == 'r' ? 3 : 4 + m % 2);
            const QStringList messages = TakeMessages();
            // Either outcome is allowed for overwritten bytes, but it must be complete: a refused
            // file leaves no text, format or name, and an opened one gives no message.
            if (window->LoadFailed) {
                EXPECT_EQ(messages, QStringList{QStringLiteral("Ошибка: Не могу открыть файл!")}) << m;
                EXPECT_TRUE(window->Document()->isEmpty()) << m;
                EXPECT_EQ(window->Format, -1);
                EXPECT_TRUE(window->FileName.isEmpty());
            } else {
                EXPECT_TRUE(messages.isEmpty()) << m;
                EXPECT_EQ(window->FileName, path);
            }
            // A file cut short lacks its end and must be refused. Pass 0 is left out because it is
            // an empty file, which the table above covers.
            if (ext[0] == 'r' && m > 0 && m < 20) {
                EXPECT_TRUE(window->LoadFailed) << "a cut rich text, " << m;
            }
        }
    }
}

TEST_F(TextEditorTest, FailedSaveIsToldAndTheTextStaysChanged)
{
    auto window = NewWindow(QString(), -3);
    window->ctRichEdit->setPlainText(QStringLiteral("Важный текст"));
    // A plain file stands where the path needs a directory, so the save fails whatever rights the
    // user running the test has.
    const QString blocker = WriteFile(QStringLiteral("файл"), "x");
    ChooseOnSave(blocker + QStringLiteral("/внутри.rtf"), 1);
    window->cmdFileSaveAsExecute();
    const QStringList messages = TakeMessages();
    // Stops the test here if there is no message, since the next line reads the first one.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Ошибка: Не удалось сохранить файл "))) << messages[0].toStdString();
    EXPECT_TRUE(window->Modified);
    EXPECT_TRUE(window->FileName.isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Текст 1"));
    EXPECT_EQ(ReadFile(blocker), QByteArray("x"));

    // Closing with Yes: the save fails again and the window stays open.
    {
        // Yes answers the question and OK the error box that follows. The window still has no file
        // name, so saving goes through the same hook to the same impossible path.
        TScriptedMessageBoxes answers({IDYES, IDOK});
        EXPECT_FALSE(window->FormCloseQuery());
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[1].Caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Сохранить изменения?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Текст 1"));
        // The third button is Cancel, so a hasty Enter leaves the window open and the text unsaved
        // but kept.
        EXPECT_EQ(answers.Asked()[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
    }
}

TEST_F(TextEditorTest, ClosingQuestionAndEsc)
{
    const QString path = WriteFile(QStringLiteral("закрыть.txt"), "old");
    struct TCase {
        int Answer;
        bool Closes;
        QByteArray File;
    };
    const TCase cases[] = {{IDCANCEL, false, "old"}, {IDNO, true, "old"}, {IDYES, true, "new text"}};
    for (const TCase& c : cases) {
        // Puts the old content back before each pass, so what one answer saved can't be taken for
        // the result of the next.
        WriteFile(QStringLiteral("закрыть.txt"), "old");
        auto window = NewWindow(path, 4);
        window->show();
        window->ctRichEdit->setPlainText(QStringLiteral("new text"));
        {
            TScriptedMessageBoxes answers({c.Answer});
            // The key goes to the editor, where the focus is while typing, so this also shows that
            // the text field doesn't swallow Esc.
            QTest::keyClick(window->ctRichEdit, Qt::Key_Escape);
            EXPECT_EQ(answers.Asked().size(), 1u);
        }
        EXPECT_EQ(window->isVisible(), !c.Closes) << c.Answer;
        EXPECT_EQ(ReadFile(path), c.File) << c.Answer;
    }
    // Unchanged: no question.
    auto window = NewWindow(path, 4);
    window->show();
    QTest::keyClick(window->ctRichEdit, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(TextEditorTest, PagesForThePreviewFollowThePageSetUp)
{
    auto window = NewWindow(QString(), -3);
    // A4 is 21000 by 29700 hundredths of a millimetre; at 0.01 that makes 210 by 297 pixels, one
    // for each millimetre.
    const QRect rect(0, 0, 210, 297);
    const double s = 0.01;   // preview pixels per hundredth of a millimetre
    // An empty text: a white framed page, no pages.
    QImage image(rect.size(), QImage::Format_RGB32);
    // Grey is neither the paper nor the frame colour, so white and black found later were drawn by
    // RenderPage.
    image.fill(Qt::gray);
    {
        QPainter p(&image);
        EXPECT_EQ(window->RenderPage(&p, rect, s, 1), 0);
    }
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(100, 150), QColor(Qt::white));

    QTextCursor c(window->Document());
    for (int i = 1; i <= 150; ++i) {
        c.insertText(QStringLiteral("Строка номер %1 довольно длинного текста для страниц").arg(i));
        c.insertBlock();
    }
    // Without a painter the call only counts the pages, and the painted call below must return the
    // same number.
    const int portrait = window->RenderPage(nullptr, rect, s, 1);
    EXPECT_GE(portrait, 2);
    image.fill(Qt::gray);
    {
        QPainter p(&image);
        EXPECT_EQ(window->RenderPage(&p, rect, s, 1), portrait);
    }
    // Text is drawn inside the margins only.
    auto darkIn = [&image](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y).lightness() < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(darkIn(QRect(12, 12, 180, 270)));
    // The strips begin two pixels in, past the black frame at the edge, which would count as dark.
    EXPECT_FALSE(darkIn(QRect(2, 2, 7, 290)));
    EXPECT_FALSE(darkIn(QRect(2, 288, 200, 7)));

    // Landscape through the page set-up: fewer lines a page, more pages.
    TTextEditorForm::PageSetupHook = [](QPageLayout& layout) {
        layout.setOrientation(QPageLayout::Landscape);
        return true;
    };
    window->cmdPrintPageSetupExecute();
    EXPECT_TRUE(window->Landscape);
    EXPECT_EQ(window->PageSize, QSize(29700, 21000));
    // The rectangle is turned with the page, 297 by 210, so the scale stays the same and only the
    // layout changes.
    EXPECT_GT(window->RenderPage(nullptr, QRect(0, 0, 297, 210), s, 1), portrait);
    TTextEditorForm::PageSetupHook = [](QPageLayout&) { return false; };
    window->cmdPrintPageSetupExecute();
    EXPECT_TRUE(window->Landscape) << "cancelled set-up changes nothing";
}

TEST_F(TextEditorTest, PrintingWritesEveryPageAndThePreviewPrintsOnItsResult)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    auto window = NewWindow(QString(), -3);
    QTextCursor c(window->Document());
    for (int i = 1; i <= 120; ++i) {
        c.insertText(QStringLiteral("Строка %1").arg(i));
        c.insertBlock();
    }
    c.insertText(QStringLiteral("Последняя строка"));
    const QString pdf = Dir(QStringLiteral("text.pdf"));
    int dialogs = 0;
    // This hook and the preview ones capture locals by reference, so they may run only while this
    // test does. Sending the output to a PDF file lets the test read back what was printed.
    TTextEditorForm::PrintDialogHook = [&](QPrinter& printer) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    int previews = 0;
    TTextEditorForm::PreviewHook = [&](TPreviewSource& source) {
        ++previews;
        EXPECT_EQ(source.SourceKind(), 2);
        EXPECT_EQ(source.PageSizeHundredthsMm(), QSize(21000, 29700));
        // The preview's result decides what follows: 2 closes it without printing, 1 goes on to
        // the print dialog.
        return 2;
    };
    window->cmdPrintPreviewExecute();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(dialogs, 0) << "closing the preview does not print";
    TTextEditorForm::PreviewHook = [&](TPreviewSource&) { return 1; };
    window->cmdPrintPreviewExecute();
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    // The last dash sends the text to standard output, so no second file is needed.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The line end matters: without it the lines numbered 10 to 19 would match too.
    EXPECT_TRUE(text.contains(QStringLiteral("Строка 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Строка 120")));
    EXPECT_TRUE(text.contains(QStringLiteral("Последняя строка")));
    // As many pages as the preview counts for the same page set-up.
    const int pages = int(text.count(QLatin1Char('\f')));
    // 794 by 1123 pixels is A4 at 96 dots per inch, and 794 / 21000 is the matching scale. The
    // page count must agree with the printer's although the resolutions differ.
    EXPECT_EQ(pages, window->RenderPage(nullptr, QRect(0, 0, 794, 1123), 794 / 21000.0, 1));
    EXPECT_GE(pages, 2);

    // A cancelled print dialog prints nothing.
    QFile::remove(pdf);
    TTextEditorForm::PrintDialogHook = [](QPrinter&) { return false; };
    window->cmdPrintExecute();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(TextEditorTest, MenuBarsAndTheMainWindowsSlots)
{
    // The main window passes its tag 800000: the format then comes from its open dialog's
    // filter (none here: a rich text).
    auto window = NewWindow(QString(), 800000);
    EXPECT_EQ(window->Tag(), 800000);
    EXPECT_EQ(window->Format, 1);
    QStringList items;
    // Separators become dashes, so the comparison also fixes the order and the grouping of the
    // items.
    for (QAction* a : window->ctMenuFile->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("Вырезать"), QStringLiteral("Копировать"), QStringLiteral("Вставить"),
                                  QStringLiteral("Отмена"), QStringLiteral("Удалить"), QStringLiteral("-"),
                                  QStringLiteral("По левому краю"), QStringLiteral("По центру"),
                                  QStringLiteral("По правому краю"), QStringLiteral("Список"), QStringLiteral("-"),
                                  QStringLiteral("Жирный"), QStringLiteral("Наклонный"), QStringLiteral("Подчеркнутый"),
                                  QStringLiteral("Зачеркнутый"), QStringLiteral("Шрифт..."), QStringLiteral("-"),
                                  QStringLiteral("Переносить строки")}));
    EXPECT_EQ(window->cmdRichEditBullets->text(), QStringLiteral("Лист"));
    const std::pair<QAction*, const char*> keys[] = {
        {window->cmdEditCut, "Ctrl+X"},      {window->cmdEditCopy, "Ctrl+C"},       {window->cmdEditPaste, "Ctrl+V"},
        {window->cmdEditUndo, "Ctrl+Z"},     {window->cmdRichEditBold, "Ctrl+B"},   {window->cmdRichEditItalic, "Ctrl+I"},
        {window->cmdRichEditUnderline, "Ctrl+U"}, {window->cmdWordWrap, "Ctrl+W"},
    };
    for (const auto& [action, key] : keys)
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(key))) << key;
    // Calls by name are resolved at run time, so a renamed or no longer invokable slot would still
    // compile; this lookup catches it.
    for (const char* slot : {"cmdFileSaveExecute()", "cmdFileSaveAsExecute()", "cmdPrintPreviewExecute()",
                             "cmdPrintExecute()", "cmdPrintPageSetupExecute()"})
        EXPECT_GE(window->metaObject()->indexOfMethod(slot), 0) << slot;
    window->cmdWordWrap->trigger();
    EXPECT_EQ(window->ctRichEdit->lineWrapMode(), QTextEdit::NoWrap);

    // Also called in the damaged files test, so repeated registration in one process has to work.
    TTextEditorForm::Register();
    EXPECT_TRUE(MDIFormFactory().IsRegistered(QStringLiteral("TTextEditorForm")));
    // With no file yet, the dialog must be offered the window's caption as name and the rich text
    // filter. Returning false stands for Cancel.
    TTextEditorForm::ChooseSaveFileHook = [](QString& name, int& index, const QString&) {
        EXPECT_EQ(name, QStringLiteral("Текст 1"));
        EXPECT_EQ(index, 1);
        return false;
    };
    // The window lives in this thread, so the slot runs before the call returns and its effect can
    // be checked at once.
    EXPECT_TRUE(QMetaObject::invokeMethod(window.get(), "cmdFileSaveExecute"));
    EXPECT_TRUE(window->FileName.isEmpty()) << "cancelled Save As";
}

} // namespace
