// The account description window: the row made for an account without a description, the typed
// text written into the descriptions file (read back by python3's XML parser), the hint followed,
// edits kept pending across accounts, the empty hint read-only and the closing question.

#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAboutAccountForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// "code=description" of every row of the descriptions file (SYS0004.cds below the folder).
QStringList StoredDescriptions(const QString& folder)
{
    // Subfolders are searched as well, and the first match is the file that gets read.
    QString file;
    QDirIterator it(folder, {QStringLiteral("SYS0004.cds"), QStringLiteral("Sys0004.cds")}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (it.hasNext())
        file = it.next();
    // EXPECT is used because ASSERT needs a function returning void. An empty path goes on to
    // python3, which then ends with an error and fails the exit code check too.
    EXPECT_FALSE(file.isEmpty()) << "no descriptions file below " << folder.toStdString();
    QProcess p;
    // Python chooses the encoding of piped output from the locale. Fixing it to UTF-8 matches the
    // fromUtf8 below, so Cyrillic text survives under a plain C locale.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    // Attribute names are upper-cased first, so CODE_ and DESCR_ are found in whatever letter case
    // the file has them. A line break inside a description is printed as a backslash and an n,
    // which keeps one row on one output line: code 301.01 with the lines "a" and "b" comes out as
    // 301.01=a\nb.
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
                                                                  "import sys, xml.etree.ElementTree as E\n"
                                                                  "for r in E.parse(sys.argv[1]).iter('ROW'):\n"
                                                                  "    a = {k.upper(): v for k, v in r.attrib.items()}\n"
                                                                  "    print((a.get('CODE_', '').strip() + '=' + a.get('DESCR_', '')).replace('\\n', '\\\\n'))\n"),
                                        file});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The last print ends with a newline, so the split would give an empty last item;
    // SkipEmptyParts drops it. A row with neither code nor text still appears, as "=".
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

// Puts the descriptions file in place before each test and opens and closes the window for it. A
// test that expects a question declares its own scripted boxes around the step that asks.
class AboutAccountForm : public tDocumentFixture::TDocumentsSuite<true>
{
protected:
    // A message box nobody expects fails the test instead of waiting.
    TScriptedMessageBoxes FUnexpected;
    void SetUp() override
    {
        // The base fixture goes first, since the steps below already use its host.
        tDocumentFixture::TDocumentsSuite<true>::SetUp();
        // The descriptions file comes with the program, empty.
        const QString file = QDir(Host().ProgramFolder()).filePath(QStringLiteral("Sys0004.cds"));
        // QFile::copy never overwrites and returns false when the target exists, so a file already
        // in place has to be skipped.
        if (!QFile::exists(file)) {
            ASSERT_TRUE(QFile::copy(tDocumentsHost::DictionaryFolder() + QStringLiteral("/Sys0004.cds"), file));
            // QFile::copy carries the permissions over. A read-only source would leave a copy that
            // the window could not write to.
            QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    TAboutAccountForm* Open()
    {
        // The window has no parent to own it, so each test hands it to Close.
        auto* form = new TAboutAccountForm(nullptr, QStringLiteral("Описание счета"), -1, QStringLiteral("AboutAccount"), QString());
        form->show();
        // Called directly, so the test does not depend on the window system really activating the
        // window.
        form->FormActivate();
        return form;
    }
    static void Close(TAboutAccountForm* form)
    {
        form->close();
        // No event loop runs here, so deletions requested by deleteLater are delivered by hand.
        // The form pointer must not be used after this; the tests assign it again from Open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(AboutAccountForm, MissingDescriptionIsMadeAndWrittenWhenTheUserWrites)
{
    const QString folder = Host().ProgramFolder();
    TAboutAccountForm* form = Open();
    // No account yet: read-only.
    EXPECT_TRUE(form->ctDBMemoAboutAccount->isReadOnly());
    // The account reaches the window through its tooltip, and the idle handler is what takes it
    // up. Each change of account therefore needs both calls, in this order.
    form->setToolTip(QStringLiteral("301.01"));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->AccountCode(), QStringLiteral("301.01"));
    EXPECT_EQ(form->ctDBMemoAboutAccount->toPlainText(), QStringLiteral("По счету 301.01 описание отсутствует!"));
    EXPECT_FALSE(form->ctDBMemoAboutAccount->isReadOnly());
    // The row made for the missing account is itself a change to write, so the action is enabled
    // before anything is typed.
    EXPECT_TRUE(form->cmdWrite->isEnabled());

    // Typed text, then another account: the first edit stays pending, the second row is shown.
    form->ctDBMemoAboutAccount->setPlainText(QStringLiteral("Расчеты с поставщиками\nпо договорам"));
    // setPlainText clears the document's modified flag. Setting it again makes the text count as
    // typed by the user.
    form->ctDBMemoAboutAccount->document()->setModified(true);
    form->setToolTip(QStringLiteral("302.02"));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->ctDBMemoAboutAccount->toPlainText(), QStringLiteral("По счету 302.02 описание отсутствует!"));
    // Back to the first: its typed text.
    form->setToolTip(QStringLiteral("301.01"));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->ctDBMemoAboutAccount->toPlainText(), QStringLiteral("Расчеты с поставщиками\nпо договорам"));
    // One write has to store both accounts, although only 301.01 is on display.
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_FALSE(form->cmdWrite->isEnabled());
    Close(form);

    const QStringList rows = StoredDescriptions(folder);
    EXPECT_TRUE(rows.contains(QStringLiteral("301.01=Расчеты с поставщиками\\nпо договорам"))) << rows.join(QLatin1Char('\n')).toStdString();
    // Nobody typed anything for 302.02, yet its row is stored with the hint as its description.
    EXPECT_TRUE(rows.contains(QStringLiteral("302.02=По счету 302.02 описание отсутствует!"))) << rows.join(QLatin1Char('\n')).toStdString();

    // A new window finds the stored text (letter case of the code aside).
    form = Open();
    form->setToolTip(QStringLiteral("301.01"));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->ctDBMemoAboutAccount->toPlainText(), QStringLiteral("Расчеты с поставщиками\nпо договорам"));
    // The row was found and not made, so there is nothing to write, unlike in the first window.
    EXPECT_FALSE(form->cmdWrite->isEnabled());
    Close(form);
}

TEST_F(AboutAccountForm, ClosingWithUnsavedTextAsks)
{
    const QString folder = Host().ProgramFolder();
    TAboutAccountForm* form = Open();
    form->setToolTip(QStringLiteral("401.10"));
    form->ApplicationEvents1Idle();
    form->ctDBMemoAboutAccount->setPlainText(QStringLiteral("Доходы текущего года"));
    form->ctDBMemoAboutAccount->document()->setModified(true);
    {
        // The answer is No, and the block limits it to the closing, the one step expected to ask.
        TScriptedMessageBoxes boxes{IDNO};
        Close(form);
        // ASSERT stops the test here when nothing was asked, because the lines below read the
        // first entry.
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Сохранить изменения?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Описание счета"));
    }
    // Only the code is compared, so neither the typed text nor the hint may have been stored for
    // 401.10.
    for (const QString& row : StoredDescriptions(folder))
        EXPECT_FALSE(row.startsWith(QStringLiteral("401.10="))) << row.toStdString();
    // The first window is gone and left no row behind, so the same edit starts again from a
    // missing description.
    form = Open();
    form->setToolTip(QStringLiteral("401.10"));
    form->ApplicationEvents1Idle();
    form->ctDBMemoAboutAccount->setPlainText(QStringLiteral("Доходы текущего года"));
    form->ctDBMemoAboutAccount->document()->setModified(true);
    {
        TScriptedMessageBoxes boxes{IDYES};
        Close(form);
    }
    // The test never calls cmdWriteExecute here, so the Yes given on closing is what stores the
    // text.
    EXPECT_TRUE(StoredDescriptions(folder).contains(QStringLiteral("401.10=Доходы текущего года")));
}
