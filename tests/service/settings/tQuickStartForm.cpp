// The quick-start page on both storages: contents and page views, links naming an object opening
// its help page, the text size stored in the user's record (read back by isql-fb / python3-dbfread)
// and written into the style sheet, "Показывать при запуске", the ten-entry history, printing to
// PDF (read with pdftotext), "Найти", "Просмотр кода" and a missing pages folder.

#include "tSettingsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "reports/workbook/uTextEditorForm.h"
#include "service/settings/uQuickStartForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The pages come from the source tree, from the folder beside the dictionary folder, so the path
// holds only while the two stay siblings.
QString SourceFolder()
{
    return tDocumentsHost::DictionaryFolder() + QStringLiteral("/../quickstart");
}

}  // namespace

TEST(QuickStartRules, SizesStyleSheetAndObjectKeys)
{
    // The position here is the item number in the size box, from the largest text to the smallest.
    // The last item, the smallest text, goes by "larger", so the keywords can't be put in order by
    // their meaning.
    const char* const keywords[] = {"xx-large", "x-large", "large", "medium", "larger"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TQuickStartForm::SizeKeyword(i), QString::fromLatin1(keywords[i]));
        EXPECT_EQ(TQuickStartForm::SizeItem(QString::fromLatin1(keywords[i])), i);
    }
    // Unknown input falls back to the middle: item 7 gives "large", and an unknown keyword gives
    // 2, the item of "large".
    EXPECT_EQ(TQuickStartForm::SizeKeyword(7), QStringLiteral("large"));
    EXPECT_EQ(TQuickStartForm::SizeItem(QStringLiteral("smaller")), 2);
    const QStringList lines = TQuickStartForm::StyleSheetText(QStringLiteral("larger"), QStringLiteral("Arial"))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("A:link {")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("A:visited {")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("A:hover {")));
    EXPECT_EQ(lines[3], QStringLiteral("font, body, table{ font-size:larger; font-family:Arial;background-color:#ffffE9;}"));
    // Links and the keys expected from them: a document loses its "ДОКУМЕНТ." part, the other
    // kinds keep theirs, percent-encoding is undone, and a file address gives an empty key.
    const struct
    {
        const char* Address;
        const char* Key;
    } keys[] = {{"dn:СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ"},
                {"dn:ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"},
                {"dn:%D0%96%D0%A3%D0%A0%D0%9D%D0%90%D0%9B.%D0%94%D0%9E%D0%9A", "ЖУРНАЛ.ДОК"},   // percent-encoded
                {"file:///opt/QuickStart/a10.html", ""}};
    for (const auto& k : keys)
        EXPECT_EQ(TQuickStartForm::ObjectKeyOf(QString::fromUtf8(k.Address)), QString::fromUtf8(k.Key)) << k.Address;
}

template <bool Dbf>
class QuickStartOn : public tSettingsFixture::TSettingsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tSettingsFixture::TSettingsSuite<Dbf>::SetUp();
        // The base class depends on Dbf, so its members are found only through this->.
        auto& host = this->Host();
        // The tests work on a copy under the program folder, where ShowQuickStart finds the pages
        // too; the last test deletes that copy and the sources stay whole.
        Pages = QDir(host.ProgramFolder()).filePath(QStringLiteral("QuickStart"));
        QDir().mkpath(Pages);
        for (const QString& f : QDir(SourceFolder()).entryList(QDir::Files))
            QFile::copy(QDir(SourceFolder()).filePath(f), QDir(Pages).filePath(f));
        // No QSSIZE_ is given, so the form has to choose the size itself, while SHQSTART_ "1"
        // makes the box start ticked.
        User = this->UseNewUser({{QStringLiteral("DESCR_"), QStringLiteral("Новичок")}, {QStringLiteral("SHQSTART_"), QStringLiteral("1")}});
        Helped.clear();
        // Records the help context numbers. The lambda holds this, so it must not outlive the
        // fixture.
        TQuickStartForm::HelpHook = [this](int context) { Helped << context; };
    }
    void TearDown() override
    {
        tSettingsFixture::TSettingsSuite<Dbf>::TearDown();
        // The hooks are static and would carry over into the next test, still pointing at this
        // fixture and at a finished test's locals.
        TQuickStartForm::HelpHook = nullptr;
        TQuickStartForm::PrintDialogHook = nullptr;
    }
    TQuickStartForm* Open()
    {
        return new TQuickStartForm(nullptr, QStringLiteral("Быстрое освоение 'Дебетон +'"), -1, QStringLiteral("QuickStartForm"), Pages);
    }
    // No event loop runs between the steps of a test, so a deletion put off by closing is
    // delivered here by hand. Don't use the pointer after this call.
    static void Close(QWidget* form)
    {
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The user's stored QSSIZE_ and SHQSTART_, "size|show".
    QString StoredUserOptions()
    {
        QStringList rows;
        // Both queries are read as id|size|show. In SQL a NULL joined with || makes the whole row
        // NULL, hence the COALESCE around each option.
        if (Dbf)
            rows = tDocumentFixture::DbfRows(this->Db->Location() + QStringLiteral("/SET0003.DBF"),
                                             {QStringLiteral("ID_"), QStringLiteral("QSSIZE_"), QStringLiteral("SHQSTART_")});
        else
            rows = tDocumentFixture::IsqlRows(this->Host(), QStringLiteral("SELECT 'R|' || ID_ || '|' || TRIM(COALESCE(QSSIZE_, '')) || '|' || "
                                                                           "TRIM(COALESCE(SHQSTART_, '')) FROM SET0003"));
        // The id is compared as a number, so 12 and 12.0 both match user 12. The row "12|larger|0"
        // then gives "larger|0".
        for (const QString& r : rows)
            if (r.section(QLatin1Char('|'), 0, 0).toDouble() == User)
                return r.section(QLatin1Char('|'), 1).trimmed();
        // Differs from "|", which a user with both options empty would give.
        return QStringLiteral("<none>");
    }
    QString Pages;
    int User = 0;
    QList<int> Helped;
};

using Storages = ::testing::Types<std::false_type, std::true_type>;
// Typed tests are listed by type, not by bool, so this wrapper turns std::false_type and
// std::true_type into the Dbf argument.
template <typename T>
class QuickStart : public QuickStartOn<T::value>
{
};
TYPED_TEST_SUITE(QuickStart, Storages);

TYPED_TEST(QuickStart, ContentsPagesAndObjectLinks)
{
    // Ties the chart's key to help context 4321, the number that HelpHook must receive when the
    // link is followed.
    this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН"),
                        {{QStringLiteral("KIND_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")}, {QStringLiteral("HELPCONT_"), 4321}});
    TQuickStartForm* form = this->Open();
    const QUrl index = QUrl::fromLocalFile(QDir(this->Pages).filePath(QStringLiteral("index.html")));
    // On opening, the contents stand on the left and the first page on the right, before any link
    // is followed.
    EXPECT_EQ(form->ctWBLeft->source(), index);
    EXPECT_EQ(form->ctWBRight->source().fileName(), QStringLiteral("a10.html"));
    EXPECT_TRUE(form->ctWBRight->toPlainText().contains(QStringLiteral("Начало работы")));
    EXPECT_TRUE(form->ctCheckBoxShowOnStart->isChecked());
    // A link of the contents loads the page on the right; the contents stay.
    emit form->ctWBLeft->anchorClicked(QUrl(QStringLiteral("a30.html")));
    EXPECT_EQ(form->ctWBLeft->source(), index);
    EXPECT_EQ(form->ctWBRight->source().fileName(), QStringLiteral("a30.html"));
    EXPECT_EQ(form->ctStatusBar->text(), form->ctWBRight->source().toString());
    // A link naming the chart opens its help page; the page stays.
    emit form->ctWBRight->anchorClicked(QUrl(QStringLiteral("dn:СПРАВОЧНИК.ПЛАН_СЧЕТОВ")));
    EXPECT_EQ(this->Helped, QList<int>{4321});
    EXPECT_EQ(form->ctWBRight->source().fileName(), QStringLiteral("a30.html"));
    // An object without a help page: said in the status line, nothing opened.
    emit form->ctWBRight->anchorClicked(QUrl(QStringLiteral("dn:СПРАВОЧНИК.КОНТРАГЕНТЫ")));
    // The size is still 1, from the chart's link, so this link did not reach the hook.
    EXPECT_EQ(this->Helped.size(), 1);
    EXPECT_TRUE(form->ctStatusBar->text().contains(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")));
    // "Найти" from the cursor on, wrapping round.
    EXPECT_TRUE(form->FindText(QStringLiteral("план счетов")));
    // The second search starts after the first match and must succeed even if it has to wrap. The
    // third shows that wrapping ends when there is no match.
    EXPECT_TRUE(form->FindText(QStringLiteral("план счетов")));
    EXPECT_FALSE(form->FindText(QStringLiteral("нет такого текста")));
    // "Просмотр кода": the page's HTML in the text window.
    form->cmdShowSource->trigger();
    // The command returns no pointer, so the new window is picked out of the top-level widgets by
    // its type and object name.
    TTextEditorForm* source = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* editor = qobject_cast<TTextEditorForm*>(w); editor && editor->objectName() == QStringLiteral("QuickStartSource"))
            source = editor;
    ASSERT_NE(source, nullptr);
    // The tag itself is found in the plain text, so the markup is shown as written and not
    // rendered.
    EXPECT_TRUE(source->Document()->toPlainText().contains(QStringLiteral("<a href=\"dn:СПРАВОЧНИК.ПЛАН_СЧЕТОВ\">")));
    this->Close(source);
    this->Close(form);
}

TYPED_TEST(QuickStart, SizeAndShowOnStartAreTheUsers)
{
    TQuickStartForm* form = this->Open();
    // The user has no stored size, so this is the default, item 2.
    EXPECT_EQ(form->ctComboBoxFontSize->currentText(), QStringLiteral("Средний"));
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it as well.
    form->ctComboBoxFontSize->setCurrentIndex(4);
    emit form->ctComboBoxFontSize->activated(4);
    // click() acts as the user does, toggling the box and sending its signals; here it goes from
    // ticked to clear.
    form->ctCheckBoxShowOnStart->click();
    EXPECT_FALSE(form->ctCheckBoxShowOnStart->isChecked());
    QFile css(TQuickStartForm::StyleSheetFile());
    ASSERT_TRUE(css.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(css.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("font, body, table{ font-size:larger;")));
    // "Крупный" shows larger text than "Средний".
    form->ctComboBoxFontSize->setCurrentIndex(2);
    emit form->ctComboBoxFontSize->activated(2);
    // Only the order of the two sizes is checked, not their values. pointSize() gives -1 for a
    // font set in pixels, so the comparison needs sizes set in points.
    const int middle = form->ctWBRight->document()->defaultFont().pointSize();
    form->ctComboBoxFontSize->setCurrentIndex(1);
    emit form->ctComboBoxFontSize->activated(1);
    EXPECT_GT(form->ctWBRight->document()->defaultFont().pointSize(), middle);
    // Back to the last item, so that the value stored at closing is "larger" and not that of item
    // 1.
    form->ctComboBoxFontSize->setCurrentIndex(4);
    emit form->ctComboBoxFontSize->activated(4);
    this->Close(form);
    // Read after closing, so the check holds whether the form saves at each change or only at the
    // end.
    EXPECT_EQ(this->StoredUserOptions(), QStringLiteral("larger|0"));
    // Reopened: "Самый мелкий" again, the box as stored.
    form = this->Open();
    EXPECT_EQ(form->ctComboBoxFontSize->currentText(), QStringLiteral("Самый мелкий"));
    EXPECT_FALSE(form->ctCheckBoxShowOnStart->isChecked());
    this->Close(form);
}

TYPED_TEST(QuickStart, HistoryPrintAndMissingPages)
{
    TQuickStartForm* form = this->Open();
    QStringList visited;
    // Six pages taken in turn: i = 0 gives a10, i = 5 gives a60, i = 6 gives a10 again and i = 10
    // gives a50.
    for (int i = 0; i < 11; ++i) {
        const QString page = QStringLiteral("a%1.html").arg(10 + 10 * (i % 6));
        form->ctWBRightBeforeNavigate2(QUrl::fromLocalFile(QDir(this->Pages).filePath(page)));
        visited << form->ctComboBoxURL->currentText();
    }
    // Only six different pages were visited, so ten entries mean that a page seen again gets an
    // entry of its own.
    ASSERT_EQ(form->ctComboBoxURL->count(), 10);
    // Once ten are kept, each new address goes to the top and the others move down one place, the
    // last dropping out: the tenth and eleventh on top, the page shown at opening next.
    EXPECT_EQ(form->ctComboBoxURL->itemText(0), visited.at(10));
    // The opening page and visits 0 to 8 fill the ten places. Visit 9 goes on top and pushes out
    // visit 8, then visit 10 pushes out visit 7, which leaves visit 6 in the last place.
    EXPECT_EQ(form->ctComboBoxURL->itemText(1), visited.at(9));
    EXPECT_TRUE(form->ctComboBoxURL->itemText(2).endsWith(QStringLiteral("a10.html")));
    EXPECT_EQ(form->ctComboBoxURL->itemText(9), visited.at(6));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    // Stands in for the print dialog: it directs the printer to a file and returns true, as if the
    // user had agreed. It holds pdf by reference, so printing must happen while this test's locals
    // live.
    TQuickStartForm::PrintDialogHook = [&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    // Moves to the page whose text is looked for in the PDF below.
    form->ctWBRightBeforeNavigate2(QUrl::fromLocalFile(QDir(this->Pages).filePath(QStringLiteral("a60.html"))));
    form->cmdPrint->trigger();
    QProcess text;
    // The "-" sends the text to standard output. The wait also fails if pdftotext can't be
    // started, so the tool must be installed.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Сохранность данных"))) << printed.toStdString();
    // Open() gives its form the same object name as the command does, so this one has to be gone
    // before the search below.
    this->Close(form);

    // The command opens the window on the installed pages.
    ShowQuickStart(QStringLiteral("QuickStart.dll"));
    TQuickStartForm* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* q = qobject_cast<TQuickStartForm*>(w); q && q->objectName() == QStringLiteral("QuickStartForm"))
            opened = q;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("Быстрое освоение 'Дебетон +'"));
    // Compared as QDir, so a different spelling of the same folder does not matter.
    EXPECT_EQ(QDir(opened->PagesFolder), QDir(this->Pages));
    this->Close(opened);

    // Without the pages folder the command says so.
    QDir(this->Pages).removeRecursively();
    // The scripted answer has to be in place before the command runs, as the message box would
    // otherwise wait for a user.
    TScriptedMessageBoxes boxes{IDOK};
    ShowQuickStart(QStringLiteral("QuickStart.dll"));
    // Exactly one box is expected, and the assertion guards the [0] below.
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QStringLiteral("Страницы быстрого освоения программы не установлены")));
}
