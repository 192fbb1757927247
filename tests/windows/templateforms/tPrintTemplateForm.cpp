// The print-form template form: the print-form kinds offered by document kind, templates created
// for a document and for a book (read back from the file), a book previewed as a tree (read back by
// its cells and by pdftotext on its PDF), the template opened in design mode with the names its
// owner declares, and the file renamed with the entry's save, refused for codes that are not plain
// file names.

#include "windows/templateforms/tTemplateFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/sheetview/uSheetPrint.h"
#include "platform/workbook/uF1Book.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/mdi/uColumnSetupForm.h"
#include "windows/templateforms/uR0012RefForm.h"
#include "windows/templateforms/uTemplateForms.h"
#include "reports/workbook/uTableEditorForm.h"
#include "reports/workbook/uTemplateFieldPanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tTemplateFormsFixture;

// The lists are compared as QStringList, so order matters as well as content. The form test below
// relies on this: it picks a kind by its position in the combo box, and index 2 of the first case
// must be ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ.
TEST(PrintFormKinds, ByDocumentKind)
{
    // Kind stays a plain UTF-8 literal, so it can be streamed straight into the failure text and
    // converted with fromUtf8 for the call.
    struct Case
    {
        const char* Kind;
        QStringList Kinds;
    } cases[] = {
        {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "РКО_ШКОЛЫ", "ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ"}},
        {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД", {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "РКО_ШКОЛЫ"}},
        {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД", {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "ПКО_ШКОЛЫ"}},
        {"ВЫБЫТИЕ_ТОВАРОВ",
         {"НАКЛАДНАЯ", "АКТ_СПИСАНИЯ", "АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ", "ТРЕБОВАНИЕ_НАКЛАДНАЯ", "СФ_ВЫДАННЫЙ", "СЧЕТ_ВЫДАННЫЙ", "ТОРГ_12",
          "АКТ_ОБ_ОКАЗАНИИ_УСЛУГ", "АКТ_О_ПЕРЕДАЧЕ_ЛИЦЕНЗИИ", "ТТН"}},
        {"ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС", {"ОС-2", "ТРЕБОВАНИЕ_НАКЛАДНАЯ", "ВЕДОМОСТЬ_ВЫДАЧИ"}},
        {"СФ_ВЫДАННЫЙ", {"СФ_ВЫДАННЫЙ", "СФ_КОРРЕКТИРОВАЧНЫЙ"}},
        {"СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ", {"СЧЕТ_ВЫДАННЫЙ"}},
        {"РЕФОРМАЦИЯ_БАЛАНСА", {"ЖУРНАЛ_ПРОВОДОК", "ФОРМА_173"}},
        {"ДОВЕРЕННОСТЬ", {"ДОВЕРЕННОСТЬ"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TR0012RefForm::PrintFormKinds(QString::fromUtf8(c.Kind)), c.Kinds) << c.Kind;
}

// The code becomes the name of a .vts file in the forms directory, so whatever could leave that
// directory or break a file name must be refused.
TEST(PrintTemplateCode, PlainFileNamesOnly)
{
    // Cyrillic letters, a hyphen, an underscore, a dot inside the name and a space inside the name
    // are accepted.
    for (const char* good : {"Doc1", "ОС-2", "ТОРГ_12", "a.b", "Счет 1"})
        EXPECT_TRUE(TR0012RefForm::IsTemplateCode(QString::fromUtf8(good))) << good;
    // The refused codes cover the empty string, separators of both kinds, the two dot names, a
    // colon, wildcards, quotes and other reserved signs, a control character, and a space at
    // either end. "Счет 1" passes above while " x" and "x " fail here, so the position of the
    // space decides.
    for (const char* bad : {"", "a/b", "..\\x", "../x", "..", ".", "C:x", "/etc/passwd", "a*b", "a?b", "a\"b", "a|b", "a<b", " x",
                            "x ", "a\tb"})
        EXPECT_FALSE(TR0012RefForm::IsTemplateCode(QString::fromUtf8(bad))) << bad;
}

class PrintTemplateForm : public TTemplateFormsSuite
{
protected:
    // Every test gets a new fixture object but shares this static flag. It is handed to SetUpRows
    // so that the same ids are not inserted a second time for a later test.
    void SetUp() override
    {
        static bool rows = false;
        // The rows depend on one another: template 3313 points through IDDOC_ at document 3301 and
        // carries a kind which that document offers, and 3311 names its book through IDREF_. Entry
        // 3312 has no book, as the rename test needs nothing but its code.
        SetUpRows({
                QStringLiteral("INSERT INTO SET0004 (ID_, CODE_, DESCR_, ELEMENT_, KIND_) VALUES (3301, 'РКО', 'Расходный ордер', '1', "
                               "'РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР')"),
                QStringLiteral("INSERT INTO SET0004 (ID_, CODE_, DESCR_, ELEMENT_, KIND_) VALUES (3302, 'РКОФ', 'Расходный ордер фонда', '1', "
                               "'РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД')"),
                QStringLiteral("INSERT INTO SET0018 (ID_, CODE_, DESCR_, ELEMENT_, TYPE_, IDREF_) VALUES (3311, 'SprTest', 'Печать теста', '1', "
                               "'Справочник', 3)"),
                QStringLiteral("INSERT INTO SET0018 (ID_, CODE_, DESCR_, ELEMENT_, TYPE_) VALUES (3312, 'Ren1', 'Переименование', '1', "
                               "'Справочник')"),
                QStringLiteral("INSERT INTO SET0018 (ID_, CODE_, DESCR_, ELEMENT_, TYPE_, IDDOC_, KIND_) VALUES (3313, 'RkoT', 'Ордер', '1', "
                               "'Документ', 3301, 'РКО_ШКОЛЫ')"),
            }, rows);
    }

    static QString Forms() { return Config->Dir.path() + QStringLiteral("/forms"); }
    static const QString& Key()
    {
        static const QString key = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ");
        return key;
    }

    // Id 0 opens a new element whose fields the test then fills. The other ids used here are rows
    // inserted by SetUp.
    TR0012RefForm* Open(TReferenceForm*& list, int id) { return OpenElementOf<TR0012RefForm>(Key(), list, id); }

    static void Close(QWidget* form, TReferenceForm* list) { CloseBoth(form, list); }

    // A template written by the code with one cell, for the commands that need a file.
    static void WriteTemplate(const QString& code, const QString& text)
    {
        // The text goes into cell (1, 1), where a test can read it back to tell whose template
        // lies in the file. A template with the same code is replaced without a question, unlike
        // with the form's own command.
        TF1Book61 book;
        book.SetTextRC(1, 1, text);
        book.WriteEx(Forms() + QLatin1Char('/') + code + QStringLiteral(".vts"), F1::FileVTS);
    }

    // The search runs through the whole tree under the main window, so tests take a count before a
    // command and compare it afterwards instead of expecting an absolute number.
    static QList<TTableEditorForm*> Editors() { return Main->findChildren<TTableEditorForm*>(); }
};

// One form is led through a change of owner type and of document. After each record change the
// idle handler is called by hand, because that is where the controls catch up with the record.
TEST_F(PrintTemplateForm, DocumentKindOffersItsPrintFormKinds)
{
    TReferenceForm* list = nullptr;
    TR0012RefForm* form = Open(list, 0);
    ASSERT_NE(form, nullptr);
    SetRecord(form, QStringLiteral("_TYPE_"), cds::Value(QStringLiteral("Документ")));
    form->ApplicationEvents1Idle();
    // isVisibleTo answers whether the control would be visible if the form were shown, so the
    // check does not depend on the form being on screen.
    EXPECT_TRUE(form->ctPanelDoc->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelREP->isVisibleTo(form));
    EXPECT_FALSE(form->ctRefChoiceFrameRef->isVisibleTo(form));
    // With the type set but no document chosen there is nothing to derive the kinds from, and the
    // list must be empty.
    EXPECT_EQ(form->ctDBComboBoxTypeForm->count(), 0);

    // Document 3301 has the kind РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР, which gives three entries. Document
    // 3302, used further down, is the fund's variant and gives two.
    SetRecord(form, QStringLiteral("_IDDOC_"), cds::Value(qint64(3301)));
    form->ApplicationEvents1Idle();
    QStringList shown;
    for (int i = 0; i < form->ctDBComboBoxTypeForm->count(); ++i)
        shown << form->ctDBComboBoxTypeForm->itemText(i);
    EXPECT_EQ(shown, TR0012RefForm::PrintFormKinds(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР")));
    form->ctDBComboBoxTypeForm->setCurrentIndex(2);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal is
    // raised by hand to get the kind written into the record.
    emit form->ctDBComboBoxTypeForm->activated(2);
    EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_KIND_")).toString(),
              QStringLiteral("ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ"));
    SavePicture(form, QStringLiteral("tmplforms-document_kinds"));

    // The fund's order does not offer the statement: the kind is cleared; a kind it offers stays.
    SetRecord(form, QStringLiteral("_IDDOC_"), cds::Value(qint64(3302)));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->ctDBComboBoxTypeForm->count(), 2);
    EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_KIND_")).toString(), QString());
    // Index 1 is РКО_ШКОЛЫ, which both documents offer. Going back to 3301 refills the list with
    // three entries, and the record's kind must survive that and be selected again.
    form->ctDBComboBoxTypeForm->setCurrentIndex(1);
    emit form->ctDBComboBoxTypeForm->activated(1);
    SetRecord(form, QStringLiteral("_IDDOC_"), cds::Value(qint64(3301)));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_KIND_")).toString(), QStringLiteral("РКО_ШКОЛЫ"));
    EXPECT_EQ(form->ctDBComboBoxTypeForm->currentText(), QStringLiteral("РКО_ШКОЛЫ"));

    // The other owners show their own controls.
    SetRecord(form, QStringLiteral("_TYPE_"), cds::Value(QStringLiteral("Отчет")));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctPanelREP->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelDoc->isVisibleTo(form));
    SetRecord(form, QStringLiteral("_TYPE_"), cds::Value(QStringLiteral("Справочник")));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctRefChoiceFrameRef->isVisibleTo(form));
    // An empty type means no owner: the owner controls are gone and there is no template to open.
    SetRecord(form, QStringLiteral("_TYPE_"), cds::Value(QString()));
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctRefChoiceFrameRef->isVisibleTo(form));
    EXPECT_FALSE(form->cmdOpenShablon->isEnabled());
    Close(form, list);
}

// A document's template is created with a bare page, then the command is met by an existing file,
// and last the open command is given a file it can't read.
TEST_F(PrintTemplateForm, DocumentTemplateCreatedAskedAndDamaged)
{
    // A file left by an interrupted run would make the checks for a missing template fail and
    // bring up the replace question at the first creation.
    QFile::remove(Forms() + QStringLiteral("/RkoT.vts"));
    TReferenceForm* list = nullptr;
    TR0012RefForm* form = Open(list, 3313);
    ASSERT_NE(form, nullptr);
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->ctDBComboBoxTypeForm->currentText(), QStringLiteral("РКО_ШКОЛЫ"));
    // No file: nothing to open.
    EXPECT_TRUE(form->FTemplateCode.isEmpty());
    EXPECT_FALSE(form->cmdOpenShablon->isEnabled());

    form->CmdMakeShablonExecute();
    const QString file = Forms() + QStringLiteral("/RkoT.vts");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(form->FTemplateCode, QStringLiteral("RkoT"));
    // The template is read back into a separate book, so the checks see what reached the disk and
    // not what the form holds in memory.
    TF1Book61 book;
    int type = F1::FileVTS;
    book.ReadEx(file, type);
    EXPECT_EQ(book.SheetName(1), QStringLiteral("RkoT"));
    // A document template gets an upright page with no header or footer and zero margins for both.
    // The book template in the next test differs: it has a header with the sheet name and a footer
    // with the page number.
    const TF1PageSetup page = book.GetPageSetup(1);
    EXPECT_EQ(page.PaperSize, 9);
    EXPECT_FALSE(page.Landscape);
    EXPECT_TRUE(page.Header.isEmpty());
    EXPECT_TRUE(page.Footer.isEmpty());
    EXPECT_EQ(page.HeaderMargin, 0.0);
    EXPECT_EQ(page.FooterMargin, 0.0);
    // The three named row ranges belong to templates made for a book; here the name must be
    // missing.
    EXPECT_EQ(book.DefinedName(QStringLiteral("Заголовок")), QString());

    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdOpenShablon->isEnabled());
    // Taken before the damaged file is opened. Nothing between here and the later comparison may
    // open an editor, or the count would no longer prove that the failed open left no window.
    const int before = Editors().size();

    // Asked before the existing template is replaced: "no" keeps it.
    WriteTemplate(QStringLiteral("RkoT"), QStringLiteral("свой"));
    {
        // TMessages supplies the answers in order and collects the texts shown, each as title and
        // text joined by "|". The single answer here is "no".
        TMessages messages({IDNO});
        form->CmdMakeShablonExecute();
        ASSERT_EQ(messages.Shown.size(), 1);
        EXPECT_EQ(messages.Shown.first(), QStringLiteral("Внимание!|Файл шаблона уже существует.\rЕго удаление приведет к потере всех "
                                                         "настроек.\rУдалить файл шаблона?"));
    }
    // The same book object is read into again, so the text found now comes from the file as the
    // refused command left it.
    book.ReadEx(file, type);
    EXPECT_EQ(book.TextRC(1, 1), QStringLiteral("свой"));

    // A damaged template: a message and no window.
    QFile damaged(file);
    // Truncate drops the valid template first; otherwise its tail would remain behind the shorter
    // damaged text.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("<?xml version=\"1.0\"?><broken");
    // Closing flushes the bytes to disk, which must happen before the form opens the same file by
    // name.
    damaged.close();
    {
        TMessages messages;
        form->cmdOpenShablonExecute();
        ASSERT_EQ(messages.Shown.size(), 1);
        EXPECT_TRUE(messages.Shown.first().startsWith(QStringLiteral("Ошибка|Не удалось прочитать файл шаблона"))) << messages.Shown.first().toStdString();
    }
    EXPECT_EQ(Editors().size(), before);
    QFile::remove(file);
    Close(form, list);
}

// The steps build on one another: the sample set's columns are described, the template is
// generated from them, the designer and the preview read that file, and the last step replaces it
// with one that has no columns.
TEST_F(PrintTemplateForm, BookTemplateCreatedPreviewedAsTreeAndPrinted)
{
    QFile::remove(Forms() + QStringLiteral("/SprTest.vts"));
    TReferenceForm* list = nullptr;
    TR0012RefForm* form = Open(list, 3311);
    ASSERT_NE(form, nullptr);
    form->ApplicationEvents1Idle();
    // The sample must exist before its columns can be changed below, since SampleAggregate is
    // where the test gets the data set from.
    ASSERT_TRUE(form->MakeSample(true));
    // The book's columns as the dictionary describes them for tables.
    TDnDataSet* set = qobject_cast<TDnCustomAggregate*>(form->SampleAggregate())->MainDataSet;
    ASSERT_NE(set, nullptr);
    // The items are taken by reference, so the changes land in the data set itself. KIND gets a
    // leading underscore, so CODE_ becomes _CODE_, the name that returns in the placeholder
    // <#_CODE_>.
    for (TStructureTableCollectionItem& item : set->Columns)
        if (item.Field_Name == QLatin1String("CODE_") || item.Field_Name == QLatin1String("DESCR_")) {
            item.KIND = QLatin1Char('_') + item.Field_Name;
            item.Column = item.Field_Name == QLatin1String("CODE_") ? QStringLiteral("Код") : QStringLiteral("Наименование");
            item.IsColumn = QStringLiteral("1");
        }
    // The chooser: the name first, then the code.
    TColumnSetupRunner previous = SetColumnSetupRunner([](TColumnSetupForm& chooser) {
        QListWidget* items = chooser.ctCheckListBoxColumns;
        // Both columns are ticked, and if _DESCR_ isn't on top, the second row is moved to the
        // first place. Returning Accepted stands for the user pressing OK, so no modal window
        // holds up the test.
        for (int i = 0; i < items->count(); ++i)
            items->item(i)->setCheckState(Qt::Checked);
        if (items->count() == 2 && items->item(0)->data(Qt::UserRole).toString() != QStringLiteral("_DESCR_"))
            chooser.MoveItem(1, 0);
        return int(QDialog::Accepted);
    });
    form->CmdMakeShablonExecute();
    // The runner is shared by the whole process, so the former one must be put back or later
    // choosers would run this lambda.
    SetColumnSetupRunner(previous);
    const QString file = Forms() + QStringLiteral("/SprTest.vts");
    ASSERT_TRUE(QFile::exists(file));
    TF1Book61 book;
    int type = F1::FileVTS;
    book.ReadEx(file, type);
    EXPECT_EQ(book.TextRC(1, 1), QStringLiteral("&Заголовок&"));
    // Row 3 holds the column headings and row 5 the placeholders of the repeated section. Both are
    // collected in column order so that their positions can be compared.
    QStringList headings = {book.TextRC(3, 1), book.TextRC(3, 2)};
    QStringList placeholders = {book.TextRC(5, 1), book.TextRC(5, 2)};
    EXPECT_TRUE(headings.contains(QStringLiteral("Код")) && headings.contains(QStringLiteral("Наименование"))) << headings.join(u'|').toStdString();
    EXPECT_TRUE(placeholders.contains(QStringLiteral("<#_CODE_>")) && placeholders.contains(QStringLiteral("<_DESCR_>")))
        << placeholders.join(u'|').toStdString();
    // A heading must stand over its own placeholder: if "Код" is in the second column, both
    // searches have to give 1. The contains checks above rule out two missing texts agreeing at
    // -1.
    EXPECT_EQ(headings.indexOf(QStringLiteral("Код")), placeholders.indexOf(QStringLiteral("<#_CODE_>")));
    // The names cover whole rows on the sheet called after the template code: rows 1 and 2 for the
    // title, row 3 for the headings, row 5 for the section.
    EXPECT_EQ(book.DefinedName(QStringLiteral("Заголовок")), QStringLiteral("SprTest!$1:$2"));
    EXPECT_EQ(book.DefinedName(QStringLiteral("Шапка")), QStringLiteral("SprTest!$3:$3"));
    EXPECT_EQ(book.DefinedName(QStringLiteral("Секция")), QStringLiteral("SprTest!$5:$5"));
    const TF1PageSetup page = book.GetPageSetup(1);
    EXPECT_EQ(page.PaperSize, 9);
    EXPECT_FALSE(page.Landscape);
    EXPECT_EQ(page.Header, QStringLiteral("&R &A"));
    // &P is the page number, so page one prints "Страница 1"; the PDF check below looks for
    // exactly that.
    EXPECT_EQ(page.Footer, QStringLiteral("Страница &P"));

    // Opened in design mode with the names the book declares.
    form->ApplicationEvents1Idle();
    // The idle pass just before this is what enables the command once the file exists; triggering
    // a disabled action would do nothing.
    ASSERT_TRUE(form->cmdOpenShablon->isEnabled());
    int before = Editors().size();
    form->cmdOpenShablon->trigger();
    ASSERT_EQ(Editors().size(), before + 1);
    TTableEditorForm* designer = Editors().last();
    EXPECT_EQ(designer->property("FileName").toString(), file);
    QStringList fields;
    for (int i = 0; i < designer->ctPanelHelp->ctListBoxGrid->count(); ++i)
        fields << designer->ctPanelHelp->ctListBoxGrid->item(i)->text();
    EXPECT_TRUE(fields.contains(QStringLiteral("_CODE_"))) << fields.join(u'|').toStdString();
    designer->close();
    // The queue is run so that the closed designer is gone before the editors are counted again
    // for the preview.
    RunCloseQueue();

    // "Просмотр": the book's rows under the template as a tree, titled by the chosen book.
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->cmdPreview->isEnabled());
    before = Editors().size();
    form->cmdPreviewExecute();
    QList<TTableEditorForm*> editors = Editors();
    ASSERT_EQ(editors.size(), before + 1);
    // This is a reference to the book inside the editor, so every use of it, the PDF included, has
    // to come before the editor is closed.
    TF1Book61& shown = editors.last()->Book();
    QStringList cells;
    // Two cells per row go into one flat list, so cell (r, c) sits at (r - 1) * 2 + c - 1. Cell
    // (1, 1) is index 0, the title, and a smaller index means an earlier row, which is what the
    // group order check rests on.
    for (int r = 1; r <= shown.LastRow(); ++r)
        for (int c = 1; c <= 2; ++c)
            cells << shown.TextRC(r, c).trimmed();
    const QString title = form->ctRefChoiceFrameRef->DisplayText();
    EXPECT_EQ(cells.value(0), title);
    for (const char* name : {"Группа 1", "Группа 1.1", "Элемент А", "Элемент Б", "Элемент В"})
        EXPECT_TRUE(cells.contains(QString::fromUtf8(name))) << name << " in " << cells.join(u'|').toStdString();
    // A group comes before what it holds.
    EXPECT_LT(cells.indexOf(QStringLiteral("Группа 1")), cells.indexOf(QStringLiteral("Элемент А")));
    // The PDF check needs an external tool and is skipped where it isn't installed; the cell
    // checks above hold either way.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
        ASSERT_TRUE(uSheetPrint::TSheetPrinter(shown, 1).PrintToPdf(pdf));
        QProcess p;
        // The "-" sends the text to standard output, and -layout keeps the words of a line
        // together as they stand on the page.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* name : {"Группа 1.1", "Элемент А", "Элемент В", "Страница 1"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name << " in " << text.toStdString();
    }
    editors.last()->close();
    RunCloseQueue();

    // A cancelled chooser: no columns, the three names kept.
    TColumnSetupRunner cancel = SetColumnSetupRunner([](TColumnSetupForm&) { return int(QDialog::Rejected); });
    {
        // The template exists by now, so the command asks first. "Yes" lets it go on to the
        // chooser, which the runner above rejects.
        TMessages messages({IDYES});
        form->CmdMakeShablonExecute();
        EXPECT_EQ(messages.Shown.size(), 1);
    }
    // The variable holds the runner that stood before the rejecting one, so this call restores it.
    SetColumnSetupRunner(cancel);
    // The file was written anew even though the chooser was cancelled: the heading and placeholder
    // rows are empty while the named section remains.
    book.ReadEx(file, type);
    EXPECT_EQ(book.TextRC(3, 1), QString());
    EXPECT_EQ(book.TextRC(5, 1), QString());
    EXPECT_EQ(book.DefinedName(QStringLiteral("Секция")), QStringLiteral("SprTest!$5:$5"));
    QFile::remove(file);
    Close(form, list);
}

// The file name follows CODE_ when the entry is written. The record, the file on disk and
// FTemplateCode have to agree after a successful write and stay as they were after a refused one.
TEST_F(PrintTemplateForm, TemplateRenamedWithTheEntry)
{
    const QString forms = Forms();
    // Leftovers matter here because a write is refused when the target file exists: an old
    // Ren2.vts would block the first rename.
    for (const char* f : {"Ren1", "Ren2", "Ren3", "ren1"})
        QFile::remove(forms + QLatin1Char('/') + QString::fromUtf8(f) + QStringLiteral(".vts"));
    // The file has to be there before the form is opened, since FTemplateCode is checked right
    // after opening, with no idle pass between.
    WriteTemplate(QStringLiteral("Ren1"), QStringLiteral("шаблон"));
    TReferenceForm* list = nullptr;
    TR0012RefForm* form = Open(list, 3312);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FTemplateCode, QStringLiteral("Ren1"));

    // Renamed at the write, and back again.
    form->ctDBEditCode->setText(QStringLiteral("Ren2"));
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_FALSE(QFile::exists(forms + QStringLiteral("/Ren1.vts")));
    EXPECT_TRUE(QFile::exists(forms + QStringLiteral("/Ren2.vts")));
    EXPECT_EQ(Stored(Key(), 3312, QStringLiteral("CODE_")), QStringLiteral("Ren2"));
    form->ctDBEditCode->setText(QStringLiteral("Ren1"));
    // The way back works only if the form took Ren2 as its current template after the first write;
    // otherwise it would look for a Ren1 file that is no longer there.
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_TRUE(QFile::exists(forms + QStringLiteral("/Ren1.vts")));
    EXPECT_FALSE(QFile::exists(forms + QStringLiteral("/Ren2.vts")));

    // Refused with a message, nothing saved and the file kept: a code that is no plain file name,
    // and a code whose file is another template.
    WriteTemplate(QStringLiteral("Ren3"), QStringLiteral("другой"));
    // The first two codes fail as file names. Ren3 is a proper name and gets past that check, but
    // its file is already taken, hence the different message.
    struct Case
    {
        const char* Code;
        const char* Message;
    } cases[] = {{"../Ren9", "Контроль данных|Недопустимое значение реквизита"},
                 {"a:b", "Контроль данных|Недопустимое значение реквизита"},
                 {"Ren3", "Ошибка|Файл шаблона Ren3.vts уже существует."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        // A new collector for each case, so that first() is the message of this code and not of
        // the one before.
        TMessages messages;
        form->ctDBEditCode->setText(QString::fromUtf8(c.Code));
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_FALSE(messages.Shown.isEmpty());
        EXPECT_TRUE(messages.Shown.first().startsWith(QString::fromUtf8(c.Message))) << messages.Shown.first().toStdString();
        // Stored reads the saved entry, so this shows that the refusal came before anything was
        // written, not just that the file stayed.
        EXPECT_EQ(Stored(Key(), 3312, QStringLiteral("CODE_")), QStringLiteral("Ren1"));
        EXPECT_TRUE(QFile::exists(forms + QStringLiteral("/Ren1.vts")));
        EXPECT_EQ(form->FTemplateCode, QStringLiteral("Ren1"));
    }
    // The refused rename to Ren3 must not have overwritten the other template, so its own text is
    // read back.
    TF1Book61 other;
    int type = F1::FileVTS;
    other.ReadEx(forms + QStringLiteral("/Ren3.vts"), type);
    EXPECT_EQ(other.TextRC(1, 1), QStringLiteral("другой"));
    // A template named in another case is found and renamed as well.
    form->ctDBEditCode->setText(QStringLiteral("Ren1"));
    // The file is renamed behind the form's back, so the entry says Ren1 while the directory holds
    // ren1.vts. The next write has to find it regardless of case.
    QFile::rename(forms + QStringLiteral("/Ren1.vts"), forms + QStringLiteral("/ren1.vts"));
    form->ctDBEditCode->setText(QStringLiteral("Ren2"));
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_TRUE(QFile::exists(forms + QStringLiteral("/Ren2.vts")));
    EXPECT_FALSE(QFile::exists(forms + QStringLiteral("/ren1.vts")));
    Close(form, list);
    for (const char* f : {"Ren1", "Ren2", "Ren3"})
        QFile::remove(forms + QLatin1Char('/') + QString::fromUtf8(f) + QStringLiteral(".vts"));
}
