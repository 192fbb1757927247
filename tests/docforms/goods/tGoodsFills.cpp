// The fills of the goods form: the split of a line of a ";" file, the reading of a windows-1251
// file, "Импорт данных" of a sale of goods offscreen over both storage kinds (the questions, the
// file checked before the rows change, items made once, the invoice number) and "Заполнить" of a
// disposal of materials from the cards of the materials register.

#include "docforms/goods/uD1301DocForm.h"
#include "docforms/entries/uFormsRegistration.h"
#include "docforms/goods/uGoodsFills.h"
#include "docforms/goods/uGoodsImport.h"

#include "tDocumentFixture.h"
#include "docforms/entries/tFormsFixture.h"
#include "docforms/entries/tFormsPosting.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/registers/uRegFormsRegistration.h"
#include "windows/registers/uRegisterForm.h"
#include "docforms/cash/uCashFormKit.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/registers/uRegister.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"

#include "shell/dialogs/uSelectPathDialog.h"
#include "shell/dialogs/uChoiceDialogs.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QToolButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <algorithm>

using namespace tDocumentFixture;
using namespace tFormsFixture;

namespace {

// The file's text written in windows-1251.
void WriteFile(const QString& path, const QString& text)
{
    // A failed assertion here ends this helper alone, because the gtest ASSERT macros just return
    // from the enclosing function. The caller runs on with a missing or empty file, so a failure
    // in this line explains later ones about record counts or messages.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The encoding is looked up by name. QStringEncoder itself always knows the Unicode encodings
    // and Latin-1; a code page such as windows-1251 depends on how Qt was built, so these tests
    // need a Qt with support for more encodings.
    QStringEncoder encode("windows-1251");
    f.write(encode(text));
}

}  // namespace

// A line is accepted only with exactly ten fields: the cases with nine and eleven are refused.
// Within an accepted line the reading is lenient: spaces around the name go, square brackets
// become round, a decimal comma and a decimal point both work, and a quantity of "x" is read as 0
// without refusing the line.
TEST(GoodsImportLine, SplitsTenFieldsAndReadsTheirNumbers)
{
    const struct
    {
        const char* Line;
        bool Ok;
        const char* Name;
        // These are compared with the third, fourth and eighth fields of the line. In the first
        // case the texts 2, 10,5 and 25,2 must come out as 2, 10.5 and 25.2.
        double Col, Price, Full;
    } cases[] = {
        {"А1; Болт [М8] ;2;10,5;21;20;4,2;25,2;ГТД-1;Китай", true, "Болт (М8)", 2, 10.5, 25.2},
        {"А1;Болт;x;10.5;21;20;4.2;25.2;;", true, "Болт", 0, 10.5, 25.2},
        {"А1;Болт;2;10;20;20;4;24;ГТД-1", false, "", 0, 0, 0},
        {"А1;Болт;2;10;20;20;4;24;ГТД-1;Китай;лишнее", false, "", 0, 0, 0},
        {"А1;Болт;2;10;20;20;4;24;ГТД;Китай\r", true, "Болт", 2, 10, 24},
    };
    for (const auto& c : cases) {
        const GoodsImport::TLine l = GoodsImport::ParseLine(QString::fromUtf8(c.Line));
        EXPECT_EQ(l.Ok, c.Ok) << c.Line;
        // For a refused line the flag alone is checked, so the empty name and the zeros written in
        // its case say nothing about what ParseLine leaves in the other fields.
        if (!c.Ok)
            continue;
        EXPECT_EQ(l.Name, QString::fromUtf8(c.Name)) << c.Line;
        EXPECT_DOUBLE_EQ(l.Col, c.Col) << c.Line;
        EXPECT_DOUBLE_EQ(l.Price, c.Price) << c.Line;
        EXPECT_DOUBLE_EQ(l.SumFull, c.Full) << c.Line;
    }
    // The country is the tenth and last field, so this also shows that the final field is kept
    // when no separator follows it.
    EXPECT_EQ(GoodsImport::ParseLine(QStringLiteral("А1;Болт;2;10;20;20;4;24;ГТД;Китай")).Country, QStringLiteral("Китай"));
}

// The three results of ReadLines are told apart here: a text file gives Ok and its lines, a file
// with binary bytes gives NotText, and a path with no file gives Missing. ImportRefusals further
// down checks the message the user sees for the last two.
TEST(GoodsImportFile, ReadsWindows1251AndRefusesWhatIsNotText)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("rows.txt"));
    // The text ends with a line break, yet two lines are expected below: the break after the last
    // row must not yield an empty third line, which would otherwise be counted as a record that
    // cannot be imported.
    WriteFile(text, QStringLiteral("Код;Наименование\r\nА1;Болт;1;1;1;0;0;1;;Россия\r\n"));
    QStringList lines;
    ASSERT_EQ(GoodsImport::ReadLines(text, lines), GoodsImport::TReadResult::Ok);
    ASSERT_EQ(lines.size(), 2);
    // Equality of the last field checks two things at once: the Cyrillic letters survived the trip
    // through windows-1251, and no carriage return of the "\r\n" ending stayed attached to the
    // country.
    EXPECT_EQ(GoodsImport::ParseLine(lines[1]).Country, QStringLiteral("Россия"));

    const QString binary = dir.filePath(QStringLiteral("rows.bin"));
    {
        QFile f(binary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is passed explicitly because the data contains zero bytes. Without it
        // QByteArray would stop at the first zero and the file would hold four bytes instead of
        // seven, losing the zeros.
        f.write(QByteArray("PK\x03\x04\0\0\x01", 7));
    }
    EXPECT_EQ(GoodsImport::ReadLines(binary, lines), GoodsImport::TReadResult::NotText);
    EXPECT_EQ(GoodsImport::ReadLines(dir.filePath(QStringLiteral("none.txt")), lines), GoodsImport::TReadResult::Missing);
}

namespace {

// One fixture serves both storage kinds: the flag goes on to the base suite, and the two aliases
// below fix its value. The scenarios are free function templates taking the fixture by reference,
// with a pair of TEST_F bodies that just pass *this. The helpers must therefore be public, as a
// protected member could not be reached from those functions.
template <bool Dbf>
class GoodsFillsForm : public tFormsPosting::TEndToEndSuite<Dbf>
{
public:
    // The goods form of a new document of the kind.
    QPointer<TD1301DocForm> Open(const QString& kind)
    {
        // The document is deleted here when the form does not open. After a successful opening
        // nothing in this method frees it, and the tests reach it through form->Document.
        auto* doc = new TDocument(nullptr, kind, 0, true, false);
        // The list of windows is taken before the opening, so that LastOf can tell the new form
        // from goods forms already open; some tests hold two at a time.
        const QWidgetList before = QApplication::topLevelWidgets();
        if (!OpenDocumentForm(doc, domNew)) {
            delete doc;
            return nullptr;
        }
        // The result is a QPointer, which turns null once the form is destroyed. That is why a
        // caller can test it after Open and why it does not dangle after CloseForms or an explicit
        // delete.
        return LastOf<TD1301DocForm>(before);
    }
    QPointer<TD1301DocForm> Sale(const QString& path, bool vatIncluded)
    {
        // Prepares a sale of goods ready for import: entity, number, date, VAT mode and path of
        // the import file. A null form is returned as it is, and callers check it with ASSERT_TRUE
        // before touching the document. Tests that import nothing pass an empty path.
        QPointer<TD1301DocForm> form = Open(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));
        if (!form)
            return form;
        SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(this->Entity));
        SetValue(form->Document->JournalRecord, "_DOCNUM_", cds::Value(QStringLiteral("Р-7")));
        SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 8, 1)));
        // The invoice number starts empty so that the import has something to fill. ImportOfRows
        // later expects the document's own number "Р-7" and date 1 August 2024 in the invoice
        // fields.
        SetValue(form->Document->JournalRecord, "_SFNUM_", cds::Value(QString()));
        // The flag is stored as the text "1" or "0", not as a boolean. It decides which amount of
        // the file goes into the rows: the one without VAT or the one with it.
        SetValue(form->Document->JournalRecord, "_ISVTCNDS_", cds::Value(vatIncluded ? QStringLiteral("1") : QStringLiteral("0")));
        // The import takes its path from the document's header, so ImportGrid needs no argument
        // for it.
        SetValue(form->Document->Header, "_PTHIMPORT_", cds::Value(path));
        return form;
    }
    // The items of the nomenclature with the code.
    int ItemsWithCode(const QString& code)
    {
        // The data set is created without a parent, so the unique_ptr is its sole owner and frees
        // it on return.
        std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")));
        set->AddFieldCondition(QStringLiteral("_CODE_"), cds::Value(code));
        // A set that cannot be opened gives -1, which no expected count equals. A storage failure
        // therefore cannot pass for "no such item".
        return set->Open() ? set->RecordCount() : -1;
    }
};
using GoodsFillsFb = GoodsFillsForm<false>;
using GoodsFillsDbf = GoodsFillsForm<true>;

}  // namespace

// Runs the same file through ImportGrid twice on one document, first without and then with VAT
// included. The first run checks the questions, the created item and the invoice fields; the
// second checks that rows are replaced, that no second item appears and that prices are derived
// from the full amount.
template <bool Dbf>
void ImportOfRows(GoodsFillsForm<Dbf>& t)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sale.txt"));
    // The codes end in a letter of the storage kind, so the items counted in one run cannot be
    // those of the other. The apostrophe has to survive being used as a search condition, and the
    // square brackets of the new code have to become round when it is stored.
    const QString known = Dbf ? QStringLiteral("К'1д") : QStringLiteral("К'1ф");
    const QString fresh = Dbf ? QStringLiteral("Н[2]д") : QStringLiteral("Н[2]ф");
    // This item exists before the import, and its id is compared with the first imported row to
    // prove that the row was matched by code and not given a new item.
    const int item = tFormsPosting::AddElement(t.Host(), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), known, QStringLiteral("Гайка"));
    // After the heading come four records: the known code, a new code, a line with three fields,
    // and the new code again with quantity 0. That gives the figures expected in the messages: 4
    // records in the file, 3 imported, 1 not imported. The heading is not counted.
    WriteFile(path, QStringLiteral("Код;Наименование;Кол;Цена;Сумма;Ставка;НДС;Всего;ГТД;Страна\r\n") + known +
                        QStringLiteral(";Гайка;4;2,50;10;20;2;12;ГТД-4;Россия\r\n") + fresh +
                        QStringLiteral(";Шуруп [5 мм];10;1;10;20;2;12;;Китай\r\n") + QStringLiteral("плохая;строка;1\r\n") + fresh +
                        QStringLiteral(";Шуруп [5 мм];0;1;0;20;0;30;;Китай\r\n"));
    QPointer<TD1301DocForm> form = t.Sale(path, false);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    // isHidden tests whether the group itself was hidden. It does not depend on the parent windows
    // being shown, unlike isVisible, so it suits a form opened offscreen.
    EXPECT_FALSE(form->findChild<QGroupBox*>(QStringLiteral("ctGroupBoxImport"))->isHidden());
    {
        // The answers are used up in order: Yes, Yes to the question that states the record count,
        // then OK for the closing summary.
        TScriptedMessageBoxes boxes({IDYES, IDYES, IDOK});
        GoodsFills::ImportGrid(form);
        // This has to be an assertion that stops the test, because the texts are then read by
        // index.
        ASSERT_EQ(boxes.Asked().size(), 3u);
        EXPECT_EQ(boxes.Asked()[1].Text, QStringLiteral("Файл содержит 4 записей.\rИмпортировать записи в документ?"));
        EXPECT_EQ(boxes.Asked()[2].Text,
                  QStringLiteral("Импорт данных произведен!\rИмпортировано 3 записей.\rНе импортировано 1 записей."));
    }
    // The line with three fields adds no row. The count is asserted first, since the checks below
    // walk the rows with First and Next.
    ASSERT_EQ(rows->RecordCount(), 3);
    // The unknown code made one item, at the top level, with round brackets.
    const QString freshStored = QString(fresh).replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    // Two rows of the file carry the new code, yet one item is expected. The second row must find
    // the item the first one made, although the file writes the code with square brackets and the
    // storage holds it with round ones.
    EXPECT_EQ(t.ItemsWithCode(freshStored), 1);
    EXPECT_EQ(t.ItemsWithCode(known), 1);
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    c->First();
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))), item);
    // Without VAT the price and the amount are taken as the file gives them: 2,50 and 10 for a
    // quantity of 4. The last amount of the line, 12, is left aside in this mode.
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 10);
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_GTD_"))), QStringLiteral("ГТД-4"));
    // The value "1" marks the row's item as taken from the book. SelectionFromTheItemFrame shows
    // its effect: with "1" the item frame opens no register window, with "0" it does.
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_FROMREF_"))), QStringLiteral("1"));
    c->Next();
    const int made = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    EXPECT_NE(made, item);
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_NOMNAME_"))), QStringLiteral("Шуруп (5 мм)"));
    c->Next();
    // The third row has quantity 0 but is still imported, and it must refer to the same item as
    // the second row.
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))), made);
    EXPECT_EQ(FormText(form->Document->JournalValue(QStringLiteral("_SFNUM_"))), QStringLiteral("Р-7"));
    EXPECT_EQ(form->Document->JournalValue(QStringLiteral("_SFDATE_")).toDate(), QDate(2024, 8, 1));
    // The journal's sum is the total of the rows without VAT: 10 + 10 + 0 = 20.
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 20);

    // Imported again with VAT included: the amount with VAT, the price from it (0 for no quantity);
    // the rows of the first import are replaced.
    SetValue(form->Document->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
    {
        // One question more than in the first run, where the document had neither rows nor an
        // invoice number. The script needs three Yes answers before the final OK.
        TScriptedMessageBoxes boxes({IDYES, IDYES, IDYES, IDOK});
        GoodsFills::ImportGrid(form);
        EXPECT_EQ(boxes.Asked().size(), 4u);
    }
    // Three rows again and not six: the rows of the first run are gone. The count of items with
    // the new code also stays at one.
    ASSERT_EQ(rows->RecordCount(), 3);
    EXPECT_EQ(t.ItemsWithCode(freshStored), 1);
    c->First();
    // With VAT included the amount is the file's full amount, 12, and the price is worked out from
    // it: 12 / 4 = 3, not the 2,50 written in the file.
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 12);
    c->Last();
    // The last row has a full amount of 30 and quantity 0. The price must be 0, as dividing by the
    // quantity would give no usable number, while the amount of 30 is still kept.
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMED_")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 30);
}
TEST_F(GoodsFillsFb, TheRowsComeFromTheFileWithItemsMadeOnce) { ImportOfRows(*this); }
TEST_F(GoodsFillsDbf, TheRowsComeFromTheFileWithItemsMadeOnce) { ImportOfRows(*this); }

// Covers the ways an import ends before it changes the document: declined, file missing, file not
// text, and nothing in the file but its heading. Every case starts from a document with one row,
// so both a cleared and an extended table would show in the final count.
template <bool Dbf>
void ImportRefusals(GoodsFillsForm<Dbf>& t)
{
    QTemporaryDir dir;
    const QString heading = dir.filePath(QStringLiteral("heading.txt"));
    WriteFile(heading, QStringLiteral("Код;Наименование;Кол;Цена;Сумма;Ставка;НДС;Всего;ГТД;Страна\r\n"));
    const QString binary = dir.filePath(QStringLiteral("rows.xls"));
    {
        QFile f(binary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The eight bytes need an explicit length because the data ends in zeros, which a plain C
        // string would cut off. The extension plays no part in the expected message; a missing
        // file and a file that is not text are told apart by their own texts.
        f.write(QByteArray("\xD0\xCF\x11\xE0\0\0\0\0", 8));
    }
    const struct
    {
        const char* Name;
        QString Path;
        // The answers to be consumed, in order. A case that ends with a message has IDOK as its
        // last answer; the case of the heading alone has a single IDYES, so it ends silently after
        // the first question.
        std::vector<int> Answers;
        // An empty text means that no message is compared for the case.
        const char* Message;
    } cases[] = {
        {"No at the first question", heading, {IDNO}, ""},
        {"a missing file", dir.filePath(QStringLiteral("none.txt")), {IDYES, IDOK}, "Файл импорта не найден!"},
        {"a file that is not text", binary, {IDYES, IDOK}, "Ошибка при загрузке данных!"},
        {"a file of its heading alone asks nothing more", heading, {IDYES}, ""},
    };
    for (const auto& c : cases) {
        QPointer<TD1301DocForm> form = t.Sale(c.Path, false);
        ASSERT_TRUE(form) << c.Name;
        // The amount is the third argument. The values matter little here; what counts is that the
        // document has a row which the import could lose.
        AddRow(*form->Document, 1, 5, 1, 0);
        TScriptedMessageBoxes boxes;
        for (int a : c.Answers)
            boxes.Queue(a);
        GoodsFills::ImportGrid(form);
        // Zero pending answers proves that the import got as far as the case says. An import that
        // stopped earlier would leave an answer in the queue.
        EXPECT_EQ(boxes.Pending(), 0) << c.Name;
        if (*c.Message)
            EXPECT_EQ(boxes.Asked().back().Text, QString::fromUtf8(c.Message)) << c.Name;
        // The rows stay as they were.
        EXPECT_EQ(form->Document->Rows->RecordCount(), 1) << c.Name;
        // The form is closed at the end of each pass, so the next case starts with a new document
        // and not with one touched by the previous case.
        CloseForms();
    }
}
TEST_F(GoodsFillsFb, AFileThatCannotBeImportedChangesNothing) { ImportRefusals(*this); }
TEST_F(GoodsFillsDbf, AFileThatCannotBeImportedChangesNothing) { ImportRefusals(*this); }

// A file in folders under the directory whose whole path has the length.
QString FileOfLength(const QTemporaryDir& dir, int length)
{
    // Builds the path from nested folders because common file systems limit a single name to 255
    // bytes, and Cyrillic letters take two bytes each in UTF-8. The directory's own path must be
    // shorter than the length wanted, or no room is left for the name.
    QString path = dir.path();
    // Each step adds 17 characters and the loop stops within 30 of the goal, which leaves 9 to 25
    // letters for the file name. Example for a length of 120 and a directory of 20 characters: 37,
    // 54, 71, 88, 105, and there it stops since 105 is not below 90.
    while (path.size() < length - 30)
        path += QStringLiteral("/выгрузка_товаров");
    EXPECT_TRUE(QDir().mkpath(path));
    path += QLatin1Char('/');
    // The four subtracted are the characters of ".txt". Continuing the example: 106 characters
    // with the slash, 120 - 106 - 4 = 10 letters, and 106 + 10 + 4 gives 120.
    path += QString(length - path.size() - 4, QChar(0x0444)) + QStringLiteral(".txt");
    // The length is counted in QString characters, not in bytes of the file system. The limit of
    // 254 that ImportFileChosen checks is stated in characters too.
    EXPECT_EQ(path.size(), length);
    WriteFile(path, QStringLiteral("Код;Наименование;Кол;Цена;Сумма;Ставка;НДС;Всего;ГТД;Страна\r\n"));
    return path;
}

// The import file chosen through the picker: a path of a Linux folder tree (120 characters) is
// kept whole and written with the document; one longer than the header keeps (254) is refused.
template <bool Dbf>
void ImportFileChosen(GoodsFillsForm<Dbf>& t)
{
    QTemporaryDir dir;
    const QString fits = FileOfLength(dir, 120);
    const QString tooLong = FileOfLength(dir, 300);
    QPointer<TD1301DocForm> form = t.Sale(QString(), false);
    ASSERT_TRUE(form);
    // Presses the form's path button with a replaced modal runner, so the picker is never shown:
    // the runner sets the file, clicks OK and returns the dialog's result. Capturing the file by
    // reference is sound because click() handles the whole dialog before it returns.
    auto pick = [&form](const QString& file) {
        const TModalRunner previous = SetModalRunner([&file](QDialog& dialog) {
            // The cast is unchecked, so this runner must be active only while the path button is
            // pressed. Another dialog opened in that time would be treated as the path picker.
            auto& picker = static_cast<TSelectPathForm&>(dialog);
            picker.SelectPath(file);
            picker.ctBitBtnOK->click();
            return dialog.result();
        });
        form->findChild<QToolButton*>(QStringLiteral("ctSpeedButtonPathImport"))->click();
        // The previous runner is put back after every pick; otherwise later dialogs would be given
        // to a lambda whose captured file no longer exists.
        SetModalRunner(previous);
    };
    auto* edit = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditPathImport"));
    ASSERT_TRUE(edit);
    {
        TScriptedMessageBoxes boxes;
        pick(fits);
        // A path of 120 characters is accepted without a word to the user.
        EXPECT_TRUE(boxes.Asked().empty());
    }
    EXPECT_EQ(edit->text(), fits);
    {
        TScriptedMessageBoxes boxes({IDOK});
        pick(tooLong);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Слишком длинный текст: не более 254 знаков!"));
    }
    // After the refusal both the edit and the header field still hold the earlier path. The path
    // of 300 characters is neither cut to 254 nor stored in part.
    EXPECT_EQ(edit->text(), fits);
    EXPECT_EQ(FormText(form->Document->Header->GetFieldValue(QStringLiteral("_PTHIMPORT_"))), fits);
    {
        TScriptedMessageBoxes boxes;
        // No answers are queued for the writing, as it is expected to ask nothing.
        ASSERT_TRUE(form->cmdWriteExecute());
    }
    // The id is read after the writing and before CloseForms, which takes away the form and with
    // it the way to the document.
    const int id = RefIdOf(form->Document->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    CloseForms();
    // A second document object is loaded by the id, so the comparison is with what the storage
    // holds and not with values left in the form's memory. A field that cut long text when written
    // would be noticed here.
    TDocument stored(nullptr, QString(), id);
    ASSERT_TRUE(stored.Loaded);
    EXPECT_EQ(FormText(stored.Header->GetFieldValue(QStringLiteral("_PTHIMPORT_"))).toStdString(), fits.toStdString());
}
TEST_F(GoodsFillsFb, AnImportFileOfALongPathIsKeptWhole) { ImportFileChosen(*this); }
TEST_F(GoodsFillsDbf, AnImportFileOfALongPathIsKeptWhole) { ImportFileChosen(*this); }

// "Заполнить" of a disposal of materials: one row per card of the warehouse and person on the
// operation's account with a balance; cards of another account, without a balance or of another
// warehouse give none.
template <bool Dbf>
void FillFromMaterialsRegister(GoodsFillsForm<Dbf>& t)
{
    auto& host = t.Host();
    // The leading space is part of the account's code and must be kept for the search to find it.
    const int stock = AccountIdByCode(QStringLiteral(" 10.01"));
    const int goods = AccountIdByCode(QStringLiteral(" 41.01"));
    // The two accounts have to exist, because the card of the goods account below is there to be
    // left out by its account alone.
    ASSERT_NE(stock, 0);
    ASSERT_NE(goods, 0);
    const QString tag = Dbf ? QStringLiteral("д") : QStringLiteral("ф");
    const int warehouse = t.Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("С") + tag, QStringLiteral("Склад ") + tag);
    const int other = t.Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("Д") + tag, QStringLiteral("Другой ") + tag);
    // The person belongs to the warehouse through OWNER_. The other warehouse has no person of its
    // own, but its card still names this one, so that card differs by the warehouse only.
    const int person = t.Element(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("М") + tag, QStringLiteral("Кладовщик"),
                                 {{QStringLiteral("OWNER_"), warehouse}});
    // The operation is tied to the document kind through OWNER_, and its IDACCFBS_ holds the
    // materials account. This account is what IsOperationAccount accepts below, and so what
    // decides which cards the fill may take.
    const int operation = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("OWNER_"), host.KindId(QStringLiteral("ВЫБЫТИЕ_МПЗ"))},
                                                                          {QStringLiteral("DESCR_"), QStringLiteral("Списание")},
                                                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                          {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                          {QStringLiteral("IDACCFBS_"), stock}});
    auto material = [&](const char* code, const char* name) {
        return t.Element(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QString::fromUtf8(code) + tag, QString::fromUtf8(name));
    };
    const int paint = material("К1", "Краска"), glue = material("К2", "Клей"), nails = material("К3", "Гвозди");
    // Each card has a unit cost of 4 and a total of four times its quantity, so a fill that mixed
    // up the two columns would show: for the first card they are 4 and 20.
    auto addCard = [&](int item, int account, int place, double quantity) {
        return host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),
                           {{QStringLiteral("IDURL_"), t.Entity}, {QStringLiteral("IDSCLAD_"), place}, {QStringLiteral("IDMOL_"), person},
                            {QStringLiteral("IDNOM_"), item}, {QStringLiteral("IDACC_"), account}, {QStringLiteral("DEL_"), QStringLiteral("0")},
                            {QStringLiteral("BCOL_"), quantity}, {QStringLiteral("BSUMSEB_"), quantity * 4},
                            {QStringLiteral("BSUMEDSEB_"), 4.0}, {QStringLiteral("POSTNUM_"), QStringLiteral("П-3")}});
    };
    // Of the four cards just the first meets all the conditions. The next three fail one condition
    // each: no balance, the goods account in place of the materials account, and the other
    // warehouse.
    const int card = addCard(paint, stock, warehouse, 5);
    addCard(glue, stock, warehouse, 0);
    addCard(nails, goods, warehouse, 7);
    addCard(paint, stock, other, 9);

    QPointer<TD1301DocForm> form = t.Open(QStringLiteral("ВЫБЫТИЕ_МПЗ"));
    ASSERT_TRUE(form);
    SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(t.Entity));
    SetValue(form->Document->JournalRecord, "_IDHOPER_", cds::Value(operation));
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 9, 2)));
    SetValue(form->Document->Header, "_IDSCLAD_", cds::Value(warehouse));
    SetValue(form->Document->Header, "_IDMOL_", cds::Value(person));
    // The fill is allowed once the entity, operation, date, warehouse and person are set. These
    // are also the values the cards are picked by, so they have to be in the document before
    // SelectAll runs.
    ASSERT_TRUE(GoodsFills::SelectAllAllowed(form));
    EXPECT_TRUE(GoodsFills::IsOperationAccount(form, stock));
    EXPECT_FALSE(GoodsFills::IsOperationAccount(form, goods));
    if (QAction* write = form->Commands->Action(QStringLiteral("cmdWrite")))
        write->setEnabled(false);
    {
        TScriptedMessageBoxes boxes({IDNO});
        GoodsFills::SelectAll(form);
    }
    // Declining the question must leave the table empty. The same call answered with Yes follows,
    // so the difference lies in the answer alone.
    EXPECT_EQ(form->Document->Rows->RecordCount(), 0);
    {
        TScriptedMessageBoxes boxes({IDYES});
        GoodsFills::SelectAll(form);
    }
    TDnDataSet* rows = form->Document->Rows;
    // One row is expected, so the checks below can read the current record without moving to it
    // first.
    ASSERT_EQ(rows->RecordCount(), 1);
    // The row keeps the id of the card it came from, next to the item, account and delivery number
    // copied from that card.
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))), card);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))), paint);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), stock);
    // The quantity is the card's whole balance, 5, and the cost in the next check is that of one
    // unit, 4, not the total of 20.
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_COL_")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMEDSEB_")).toDouble(), 4);
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_NOMNAME_"))), QStringLiteral("Краска"));
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_POSTNUM_"))), QStringLiteral("П-3"));
}
TEST_F(GoodsFillsFb, FillTakesTheCardsWithABalance) { FillFromMaterialsRegister(*this); }
TEST_F(GoodsFillsDbf, FillTakesTheCardsWithABalance) { FillFromMaterialsRegister(*this); }

// Input on the basis of another document: the counterparty check, the clearing asked, the basis's
// sums, header and rows copied.
template <bool Dbf>
void InputOnBasis(GoodsFillsForm<Dbf>& t)
{
    // Stores a sale of two rows as the basis, then sends the form the message of a chosen basis
    // under four sets of answers. The buyer of the basis is compared with the party of the new
    // sale before anything is copied.
    const QString tag = Dbf ? QStringLiteral("д") : QStringLiteral("ф");
    const int buyer = t.Element(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("П") + tag, QStringLiteral("Покупатель"));
    const int other = t.Element(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("Ч") + tag, QStringLiteral("Чужой"));
    const int warehouse = t.Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("Б") + tag, QStringLiteral("Базовый склад"));
    int basisId = 0;
    {
        // The basis lives in its own block. Its id is all that is needed afterwards, and it is
        // read after ApplyDocument has written the document.
        auto basis = NewDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 10, 1), QStringLiteral("О-1"), t.Entity);
        // The journal's sum agrees with the two rows, 100 + 200 = 300. Both the copied journal
        // value and the total of the copied rows are compared with it further down.
        SetValue(basis->JournalRecord, "_DOCSUM_", cds::Value(300.0));
        SetValue(basis->Header, "_IDKAG_", cds::Value(buyer));
        SetValue(basis->Header, "_IDSCLAD_", cds::Value(warehouse));
        AddRow(*basis, 1, 100, 1, 0);
        AddRow(*basis, 2, 200, 2, 0);
        ASSERT_TRUE(basis->ApplyDocument());
        basisId = RefIdOf(basis->JournalValue(QStringLiteral("_ID_")));
    }
    const struct
    {
        const char* Name;
        int Party;
        std::vector<int> Answers;
        // BasisLeft is the link expected afterwards. It drops to 0 in the case of another
        // counterparty; declining or cancelling leaves the link set while the rows stay as they
        // were.
        int BasisLeft, Rows;
        double Sum;
    } cases[] = {
        {"No changes nothing", buyer, {IDNO}, basisId, 1, 0},
        {"another counterparty is refused and the link removed", other, {IDYES, IDOK}, 0, 1, 0},
        {"Cancel at the clearing changes nothing", buyer, {IDYES, IDCANCEL}, basisId, 1, 0},
        {"the basis replaces the rows", buyer, {IDYES, IDYES}, basisId, 2, 300},
    };
    for (const auto& c : cases) {
        QPointer<TD1301DocForm> form = t.Sale(QString(), false);
        ASSERT_TRUE(form) << c.Name;
        ASSERT_TRUE(form->findChild<TDocChoiceFrame*>(QStringLiteral("ctDocChoiceFrameDocOsn"))) << c.Name;
        SetValue(form->Document->Header, "_IDKAG_", cds::Value(c.Party));
        // The single row gives the copying something to clear, which brings up the second
        // question. In the cases that copy nothing it must still be there.
        AddRow(*form->Document, 1, 5, 1, 0);
        // The link is set before the message is sent, as the handler reads the chosen basis from
        // the document; the event itself carries two zeros.
        SetValue(form->Document->JournalRecord, "_IDDOCOSN_", cds::Value(basisId));
        TScriptedMessageBoxes boxes;
        for (int a : c.Answers)
            boxes.Queue(a);
        // The basis frame's message, as the frame posts it after a choice.
        TDocBasisChosenEvent chosen(0, 0);
        // sendEvent delivers the event at once, so the results can be checked on the next line. It
        // does not take ownership either, which allows an event on the stack; postEvent would need
        // one from the heap.
        QCoreApplication::sendEvent(form, &chosen);
        EXPECT_EQ(boxes.Pending(), 0) << c.Name;
        EXPECT_EQ(RefIdOf(form->Document->JournalValue(QStringLiteral("_IDDOCOSN_"))), c.BasisLeft) << c.Name;
        EXPECT_EQ(form->Document->Rows->RecordCount(), c.Rows) << c.Name;
        EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), c.Sum) << c.Name;
        // True for the last case alone, in which the two rows of the basis have replaced the one
        // added above.
        if (c.Rows == 2) {
            // The new sale was given no warehouse, so this value can only have come from the
            // header of the basis.
            EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDSCLAD_"))), warehouse);
            TDnDataSet* rows = form->Document->Rows;
            double sum = 0;
            for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
                sum += rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
                // A copied row must point to the document it now belongs to. If it kept the link
                // of the basis, it would count as a row of that document.
                EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_CONNECT_")), form->Document->JournalValue(QStringLiteral("_ID_")));
            }
            EXPECT_DOUBLE_EQ(sum, 300);
        }
        CloseForms();
    }
}
TEST_F(GoodsFillsFb, InputOnTheBasisOfADocumentCopiesItsRows) { InputOnBasis(*this); }
TEST_F(GoodsFillsDbf, InputOnTheBasisOfADocumentCopiesItsRows) { InputOnBasis(*this); }

// A bank line gives "ПП: " and the text inside the square brackets, or "ПП: " alone if there are
// none. A cash line gives everything before the round bracket, including the space: "ПКО 5 от
// 01.02.2024 (Касса)" becomes "ПКО 5 от 01.02.2024 ". Other lines give an empty text, which means
// there is no payment to carry over.
TEST(GoodsReconciliation, PaymentTextOfAnActLine)
{
    const struct
    {
        const char* Description;
        const char* Text;
    } cases[] = {
        {"Б.выписка [12 от 03.04.2024] (Банк)", "ПП: 12 от 03.04.2024"},
        {"Б.выписка без номера", "ПП: "},
        {"ПКО 5 от 01.02.2024 (Касса)", "ПКО 5 от 01.02.2024 "},
        {"Накладная 7", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GoodsFills::PaymentText(QString::fromUtf8(c.Description)), QString::fromUtf8(c.Text)) << c.Description;
}

// A payment carried back from the act: the date always, the text for a disposal only; a line
// without a payment text changes nothing.
template <bool Dbf>
void PaymentFromTheAct(GoodsFillsForm<Dbf>& t)
{
    // The sale is tried twice on purpose: first with a line that holds no payment, to see the date
    // still zero, then with a bank line that fills both the date and the text.
    QPointer<TD1301DocForm> sale = t.Sale(QString(), false);
    ASSERT_TRUE(sale);
    EXPECT_TRUE(sale->findChild<QPushButton*>(QStringLiteral("ctBitBtnRegisterKAGSverka")));
    // The date passed is valid, yet nothing may be written: the missing payment text makes the
    // call return false before the header is touched.
    EXPECT_FALSE(GoodsFills::ApplyReconciliationPayment(sale, QStringLiteral("Накладная 7"), QDate(2024, 4, 3)));
    EXPECT_TRUE(IsZeroDate(sale->Document->HeaderValue(QStringLiteral("_OPLDATE_")).toDate()));
    EXPECT_TRUE(GoodsFills::ApplyReconciliationPayment(sale, QStringLiteral("Б.выписка [12 от 03.04.2024]"), QDate(2024, 4, 3)));
    EXPECT_EQ(sale->Document->HeaderValue(QStringLiteral("_OPLDATE_")).toDate(), QDate(2024, 4, 3));
    EXPECT_EQ(FormText(sale->Document->HeaderValue(QStringLiteral("_PDDESCR_"))), QStringLiteral("ПП: 12 от 03.04.2024"));

    QPointer<TD1301DocForm> receipt = t.Open(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"));
    ASSERT_TRUE(receipt);
    // A receipt returns true as well, since its date was set. The result therefore tells that a
    // payment was recognised, not that the text was stored; the text field stays empty for this
    // kind.
    EXPECT_TRUE(GoodsFills::ApplyReconciliationPayment(receipt, QStringLiteral("ПКО 5 (Касса)"), QDate(2024, 5, 6)));
    EXPECT_EQ(receipt->Document->HeaderValue(QStringLiteral("_OPLDATE_")).toDate(), QDate(2024, 5, 6));
    EXPECT_EQ(FormText(receipt->Document->HeaderValue(QStringLiteral("_PDDESCR_"))), QString());
}
TEST_F(GoodsFillsFb, APaymentOfTheActIsCarriedIntoTheHeader) { PaymentFromTheAct(*this); }
TEST_F(GoodsFillsDbf, APaymentOfTheActIsCarriedIntoTheHeader) { PaymentFromTheAct(*this); }

// "Подбор": the materials register opens in its own window in choice mode; the card chosen there
// fills the row (a row without a quantity takes the card's balance); Esc changes nothing; a second
// press uses the same window.
template <bool Dbf>
void PickACard(GoodsFillsForm<Dbf>& t)
{
    // The register windows have to be registered before Selection can open one by its name.
    RegisterRegisterWindows();
    auto& host = t.Host();
    const int stock = AccountIdByCode(QStringLiteral(" 10.01"));
    const QString tag = Dbf ? QStringLiteral("д") : QStringLiteral("ф");
    const int warehouse = t.Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("П") + tag, QStringLiteral("Склад подбора"));
    const int person = t.Element(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("П") + tag, QStringLiteral("Кладовщик"),
                                 {{QStringLiteral("OWNER_"), warehouse}});
    const int paint = t.Element(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("ПК") + tag, QStringLiteral("Краска"));
    // The card holds 6 units in both quantity columns. The row added below has quantity 0, so the
    // choice must bring it to 6.
    const int card = host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),
                                 {{QStringLiteral("IDURL_"), t.Entity}, {QStringLiteral("IDSCLAD_"), warehouse}, {QStringLiteral("IDMOL_"), person},
                                  {QStringLiteral("IDNOM_"), paint}, {QStringLiteral("IDACC_"), stock}, {QStringLiteral("DEL_"), QStringLiteral("0")},
                                  {QStringLiteral("BCOL_"), 6.0}, {QStringLiteral("ECOL_"), 6.0}, {QStringLiteral("ESUMEDSEB_"), 4.0},
                                  {QStringLiteral("POSTNUM_"), QStringLiteral("П-8")}});
    QPointer<TD1301DocForm> form = t.Open(QStringLiteral("ВЫБЫТИЕ_МПЗ"));
    ASSERT_TRUE(form);
    SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(t.Entity));
    SetValue(form->Document->Header, "_IDSCLAD_", cds::Value(warehouse));
    SetValue(form->Document->Header, "_IDMOL_", cds::Value(person));
    AddRow(*form->Document, 1, 0, 0, 0);
    ASSERT_TRUE(GoodsFills::SelectionAllowed(form));
    ASSERT_TRUE(form->findChild<QPushButton*>(QStringLiteral("ctBitBtnSelection")));
    GoodsFills::Selection(form);
    // The window's name is built from the form's own object name and a suffix for the register.
    // Each form thus has its own window, and a second press finds it by this name.
    const QString windowName = form->objectName() + QStringLiteral("_REGISTER_MN01");
    QWidget* window = CashFormKit::WindowNamed(windowName);
    ASSERT_TRUE(window);
    QCoreApplication::processEvents();
    // DN_GOODS_SHOT=<file.png>: the disposal with the register window beside it, as a picture.
    if (const QString shot = qEnvironmentVariable("DN_GOODS_SHOT"); !shot.isEmpty()) {
        form->resize(900, 640);
        window->resize(760, 640);
        // The real widths are used and not the numbers asked for, because a window may refuse to
        // shrink below its minimum. The register is drawn to the right, starting at the form's
        // width.
        QPixmap picture(form->width() + window->width(), 640);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        form->render(&painter);
        window->render(&painter, QPoint(form->width(), 0));
        painter.end();
        EXPECT_TRUE(picture.save(shot));
    }
    TDnDataSet* rows = form->Document->Rows;
    // Esc in the window: the row stays as it was.
    TRegisterChosenEvent cancelled(-1, 0);
    // An id of -1 stands for leaving the window without a choice. The row's card id must stay 0,
    // as it was when the row was added.
    QCoreApplication::sendEvent(form, &cancelled);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))), 0);
    // The card chosen.
    TRegisterChosenEvent chosen(card, 0);
    // The window reports its choice to the form through this event. Sending it directly tests what
    // the form does with the card without a click in the register's grid.
    QCoreApplication::sendEvent(form, &chosen);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))), card);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_"))), paint);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_COL_")).toDouble(), 6);
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_POSTNUM_"))), QStringLiteral("П-8"));
    // A second press: the same window; a row with a quantity keeps it.
    SetValue(rows, "_COL_", cds::Value(2.0));
    // The quantity has just been set to 2. Choosing the same card again must keep it and not
    // overwrite it with the balance of 6.
    GoodsFills::Selection(form);
    // Comparing the pointers shows that the window was reused and not replaced by another of the
    // same name.
    EXPECT_EQ(CashFormKit::WindowNamed(windowName), window);
    QCoreApplication::sendEvent(form, &chosen);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_COL_")).toDouble(), 2);
    // The form closes first; the window stays until it is closed.
    delete form.data();
    QCoreApplication::processEvents();
    // The window has to outlive the form that opened it. Nothing else removes it here, so the test
    // deletes it itself; the QPointer to the form is already null by then.
    ASSERT_TRUE(CashFormKit::WindowNamed(windowName));
    delete CashFormKit::WindowNamed(windowName);
}
TEST_F(GoodsFillsFb, PickingACardFillsTheRow) { PickACard(*this); }
TEST_F(GoodsFillsDbf, PickingACardFillsTheRow) { PickACard(*this); }

// "Подбор" from the item frame of a disposal whose item is not taken from the book (taken from the
// book, the frame's own choice opens no register window): Space and the frame's choice button open
// the register window (the button once more brings the same window),
// handed the document's price kind, currency and rate. A sale of fixed assets offers only the cards
// of state 5.
template <bool Dbf>
void SelectionFromTheItemFrame(GoodsFillsForm<Dbf>& t)
{
    // Checks the same selection as PickACard, but started from the item frame, and adds what the
    // register is handed: price kind, currency and rate. A second part opens the register of fixed
    // assets for a sale of such assets.
    RegisterRegisterWindows();
    auto& host = t.Host();
    const QString tag = Dbf ? QStringLiteral("д") : QStringLiteral("ф");
    const int warehouse = t.Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("ПЦ") + tag, QStringLiteral("Склад цен"));
    const int person = t.Element(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("ПЦ") + tag, QStringLiteral("Кладовщик"),
                                 {{QStringLiteral("OWNER_"), warehouse}});
    // The two prices differ, 10 and 25, so the price shown in the register reveals which price
    // kind was used. The second one is set in the document.
    const int item = t.Element(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("ЦН") + tag, QStringLiteral("Степлер"),
                               {{QStringLiteral("P_SUM1_"), 10.0}, {QStringLiteral("P_SUM2_"), 25.0}, {QStringLiteral("STNDS_"), 0}});
    const int card = host.AddRow(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"),
                                 {{QStringLiteral("IDURL_"), t.Entity}, {QStringLiteral("IDSCLAD_"), warehouse}, {QStringLiteral("IDMOL_"), person},
                                  {QStringLiteral("IDNOM_"), item}, {QStringLiteral("IDACC_"), AccountIdByCode(QStringLiteral(" 41.01"))},
                                  {QStringLiteral("DEL_"), QStringLiteral("0")}, {QStringLiteral("BCOL_"), 3.0}, {QStringLiteral("ECOL_"), 3.0},
                                  {QStringLiteral("ESUMEDSEB_"), 7.0}});
    ASSERT_GT(card, 0);
    TAppConsole* console = AppConsole();
    ASSERT_TRUE(console);
    // The console keeps its price kinds once loaded, so they are loaded here only if no earlier
    // step did so.
    if (console->PriceTypes.isEmpty())
        console->LoadPriceTypes();
    ASSERT_GE(console->PriceTypes.size(), 2);
    // An entry has its id after the equals sign: for a text such as "Name=2" the section from
    // index 1 is "2". An entry without the sign would give an empty section and thus 0. The size
    // check above makes at(1) valid.
    const int wholesale = console->PriceTypes.at(1).section(QLatin1Char('='), 1).trimmed().toInt();

    QPointer<TD1301DocForm> form = t.Open(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));
    ASSERT_TRUE(form);
    SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(t.Entity));
    SetValue(form->Document->Header, "_IDSCLAD_", cds::Value(warehouse));
    SetValue(form->Document->Header, "_IDMOL_", cds::Value(person));
    SetValue(form->Document->Header, "_IDTYPRICE_", cds::Value(wholesale));
    SetValue(form->Document->JournalRecord, "_CURS_", cds::Value(1.0));
    AddRow(*form->Document, 1, 0, 0, 0);
    const QString windowName = form->objectName() + QStringLiteral("_REGISTER_MN02");
    // An item taken from the book: the frame chooses from the book, no register window opens.
    SetValue(form->Document->Rows, "_FROMREF_", cds::Value(QStringLiteral("1")));
    // Both ways into the frame, the Space key and the button, are tried while the item is marked
    // as taken from the book. Neither may create the register window.
    QTest::keyClick(form->ctRefChoiceFrameNom->ctDBEdit, Qt::Key_Space);
    form->ctRefChoiceFrameNom->ctSpeedButton->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(CashFormKit::WindowNamed(windowName));
    // Closes whatever the choice from the book left on the screen, sparing the goods forms. A
    // window left open could otherwise take the next key press or click.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != form && w->isVisible() && !qobject_cast<TD1301DocForm*>(w))
            w->close();
    SetValue(form->Document->Rows, "_FROMREF_", cds::Value(QStringLiteral("0")));
    QTest::keyClick(form->ctRefChoiceFrameNom->ctDBEdit, Qt::Key_Space);
    QCoreApplication::processEvents();
    // The cast gives null both for no window and for a window of another class, so the assertion
    // after it covers the two.
    auto* window = qobject_cast<TRegisterForm*>(CashFormKit::WindowNamed(windowName));
    ASSERT_TRUE(window) << "Space opens the register";
    ASSERT_TRUE(window->Register);
    EXPECT_EQ(window->Register->PriceTypeId, wholesale);
    // The register prices its cards by the document's price kind (the message's parameters).
    EXPECT_EQ(window->Register->IdCur, RefIdOf(form->Document->JournalValue(QStringLiteral("_IDCUR_"))));
    // With a rate of 1 the price needs no conversion, so the 25 of the goods book can be expected
    // unchanged below.
    EXPECT_DOUBLE_EQ(window->Register->Curs, 1);
    // The card's price column: the item of the goods book at the document's price kind (25.00 of the
    // wholesale price; the materials book holds no such item), as the console prices it.
    {
        TDnDataSet* cards = window->Register->MainDataSet;
        // Both sets must stand on the right record before the prices are compared: the card in the
        // register's set, the item in the console's set of goods.
        ASSERT_TRUE(cards->LocateRecord(QStringLiteral("_ID_"), cds::Value(card), true, cds::LocateDefault));
        TDnDataSet* items = console->DataSetByName(QStringLiteral("NomDataSet"));
        ASSERT_TRUE(items && items->LocateRecord(QStringLiteral("_ID_"), cds::Value(item), true, cds::LocateDefault));
        // The console is given the register's own currency, rate and VAT setting. The two results
        // can then differ only if the register priced the card in another way.
        const double consolePrice = console->ItemPrice(items, wholesale, window->Register->IdCur, window->Register->Curs,
                                                       window->Register->VatInPrice, -1, 7, false);
        EXPECT_DOUBLE_EQ(consolePrice, 25);
        EXPECT_DOUBLE_EQ(cards->GetFieldValue(QStringLiteral("_CALC_PR_")).toDouble(), consolePrice);
    }
    // The choice button: the same window, the row filled from the card chosen there.
    form->ctRefChoiceFrameNom->ctSpeedButton->click();
    QCoreApplication::processEvents();
    // The button reuses the window that Space opened, just as a second press of the selection
    // button does in PickACard.
    EXPECT_EQ(CashFormKit::WindowNamed(windowName), window);
    TRegisterChosenEvent chosen(card, 0);
    QCoreApplication::sendEvent(form, &chosen);
    EXPECT_EQ(RefIdOf(form->Document->Rows->GetFieldValue(QStringLiteral("_IDREG_"))), card);
    // The row was added with quantity 0, so it takes the card's 3 units.
    EXPECT_DOUBLE_EQ(form->Document->Rows->GetFieldValue(QStringLiteral("_COL_")).toDouble(), 3);
    delete window;
    delete form.data();

    // A sale of fixed assets: the register of fixed assets offering the cards of state 5 alone.
    const int asset = t.Element(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("ОС") + tag, QStringLiteral("Станок"));
    // The two asset cards differ in their state alone, so the missing one can have been left out
    // for no other reason.
    auto assetCard = [&](const char* state) {
        return host.AddRow(QStringLiteral("РЕГИСТР.ОС"),
                           {{QStringLiteral("IDURL_"), t.Entity}, {QStringLiteral("IDNOM_"), asset}, {QStringLiteral("DEL_"), QStringLiteral("0")},
                            {QStringLiteral("CONDITION_"), QString::fromLatin1(state)}, {QStringLiteral("ECOL_"), 1.0}});
    };
    const int leased = assetCard("5");
    assetCard("2");
    QPointer<TD1301DocForm> sale = t.Open(QStringLiteral("РЕАЛИЗАЦИЯ_ОС"));
    ASSERT_TRUE(sale);
    SetValue(sale->Document->JournalRecord, "_IDURL_", cds::Value(t.Entity));
    AddRow(*sale->Document, 1, 0, 0, 0);
    GoodsFills::Selection(sale);
    QCoreApplication::processEvents();
    auto* assets = qobject_cast<TRegisterForm*>(CashFormKit::WindowNamed(sale->objectName() + QStringLiteral("_REGISTER_OS")));
    ASSERT_TRUE(assets);
    ASSERT_TRUE(assets->Register);
    // The state is handed to the register as a filter. The loop below then checks its effect on
    // the grid, since the value alone would not prove that the cards were filtered.
    EXPECT_EQ(assets->Register->Condition, QStringLiteral("5"));
    QList<int> offered;
    cds::ClientDataSet* c = assets->GridDataSet->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        offered << RefIdOf(c->FieldByName(QStringLiteral("ID_"))->AsValue());
    // The list has to match as a whole: the card of state 5 is offered once and the card of state
    // 2 not at all.
    EXPECT_EQ(offered, QList<int>{leased});
    delete assets;
}
TEST_F(GoodsFillsFb, TheItemFrameChoosesFromTheRegisterWithTheDocumentsPriceKind) { SelectionFromTheItemFrame(*this); }
TEST_F(GoodsFillsDbf, TheItemFrameChoosesFromTheRegisterWithTheDocumentsPriceKind) { SelectionFromTheItemFrame(*this); }

// "Заполнить" in budget mode: the cards of the document's source of finance and, when the header's
// debit account carries a budget code, of that code; each row's budget code at its account's level
// and, at the КОСГУ level, the account's default article of the credit side (the operation is no
// internal movement) in place of the operation's.
template <bool Dbf>
void BudgetFillFromMaterialsRegister(GoodsFillsForm<Dbf>& t)
{
    auto& host = t.Host();
    // The object must live to the end of the function, because the accounts, the fill and the
    // checks below all need budget mode. Ok tells whether the mode could be set up.
    TBudgetMode budget(host);
    ASSERT_TRUE(budget.Ok);
    const int stock = host.BudgetAccount(QStringLiteral("105.36.1"));
    const int expense = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int income = host.BudgetCode(tDocumentsHost::TDocumentsHost::IncomeCode());
    // The operation will carry article 340, while the rows are expected to get 440. Using two
    // different articles makes the replacement visible.
    const int article = host.BudgetArticle(QStringLiteral("340")), credited = host.BudgetArticle(QStringLiteral("440"));
    ASSERT_GT(stock, 0);
    ASSERT_GT(expense, 0);
    // The tag has an extra letter, so the codes of this warehouse and person differ from those
    // made in FillFromMaterialsRegister.
    const QString tag = Dbf ? QStringLiteral("бд") : QStringLiteral("бф");
    const int warehouse = t.Element(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("С") + tag, QStringLiteral("Склад ") + tag);
    const int person = t.Element(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("М") + tag, QStringLiteral("Кладовщик"),
                                 {{QStringLiteral("OWNER_"), warehouse}});
    const int operation = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                      {{QStringLiteral("OWNER_"), host.KindId(QStringLiteral("ВЫБЫТИЕ_МПЗ"))},
                                       {QStringLiteral("DESCR_"), QStringLiteral("Списание (бюджет)")},
                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                       {QStringLiteral("DEL_"), QStringLiteral("0")},
                                       {QStringLiteral("IDACCFBS_"), stock},
                                       {QStringLiteral("IDANL2BS_"), article}});
    const int paper = t.Element(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("Б1") + tag, QStringLiteral("Бумага"));
    // The cards share entity, warehouse, person, item and account. They differ in source of
    // finance, budget code and quantity, which leaves the first two as the reasons for a card to
    // be taken or not.
    auto addCard = [&](const char* source, int code, double quantity) {
        return host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),
                           {{QStringLiteral("IDURL_"), t.Entity}, {QStringLiteral("IDSCLAD_"), warehouse}, {QStringLiteral("IDMOL_"), person},
                            {QStringLiteral("IDNOM_"), paper}, {QStringLiteral("IDACC_"), stock}, {QStringLiteral("DEL_"), QStringLiteral("0")},
                            {QStringLiteral("IFIN_"), QString::fromUtf8(source)}, {QStringLiteral("IDKBK_"), code},
                            {QStringLiteral("BCOL_"), quantity}, {QStringLiteral("BSUMSEB_"), quantity * 2},
                            {QStringLiteral("BSUMEDSEB_"), 2.0}});
    };
    const int ofExpense = addCard("БТ", expense, 4);
    const int ofIncome = addCard("БТ", income, 6);
    // This card has a fitting budget code but another source of finance, so it must be missing in
    // both cases, even when the header names no code.
    addCard("ВБ", expense, 8);
    const struct
    {
        const char* Name;
        int HeaderCode;                       // the header's budget code (0: none)
        QList<std::pair<int, int>> Expected;  // card, the row's budget code
    } cases[] = {
        {"the header's code", expense, {{ofExpense, expense}}},
        {"no code in the header", 0, {{ofExpense, expense}, {ofIncome, income}}},
    };
    for (const auto& c : cases) {
        QPointer<TD1301DocForm> form = t.Open(QStringLiteral("ВЫБЫТИЕ_МПЗ"));
        ASSERT_TRUE(form) << c.Name;
        SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(t.Entity));
        SetValue(form->Document->JournalRecord, "_IDHOPER_", cds::Value(operation));
        SetValue(form->Document->JournalRecord, "_IFIN_", cds::Value(QStringLiteral("БТ")));
        SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 9, 2)));
        SetValue(form->Document->Header, "_IDSCLAD_", cds::Value(warehouse));
        SetValue(form->Document->Header, "_IDMOL_", cds::Value(person));
        SetValue(form->Document->Header, "_IDACCBS_", cds::Value(stock));
        // The code in the header narrows the fill to one card. With 0 there is no narrowing, and
        // both cards of the source "БТ" are taken, each row keeping the code of its own card.
        SetValue(form->Document->Header, "_IDANL1BS_", cds::Value(c.HeaderCode));
        if (QAction* write = form->Commands->Action(QStringLiteral("cmdWrite")))
            write->setEnabled(false);
        {
            TScriptedMessageBoxes boxes({IDYES});
            GoodsFills::SelectAll(form);
        }
        TDnDataSet* rows = form->Document->Rows;
        QList<std::pair<int, int>> filled;
        for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
            filled << std::pair{RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))), RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1BS_")))};
            // The article is expected to be the account's default for the credit side, 440,
            // although the operation names 340.
            EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2BS_"))), credited) << c.Name;
            // The row holds the budget code in two fields, and they must agree: the one at the
            // account's level and the one of the card.
            EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKBK_"))), filled.back().second) << c.Name;
        }
        // The order in which the fill adds rows is not part of the check, so the pairs are sorted
        // by card id. The expected list is written in the order the cards were added, which relies
        // on a later card getting a higher id.
        std::sort(filled.begin(), filled.end());
        EXPECT_EQ(filled, c.Expected) << c.Name;
        CloseForms();
    }
}
TEST_F(GoodsFillsFb, InBudgetModeTheFillTakesTheCardsOfTheSourceAndCode) { BudgetFillFromMaterialsRegister(*this); }
TEST_F(GoodsFillsDbf, InBudgetModeTheFillTakesTheCardsOfTheSourceAndCode) { BudgetFillFromMaterialsRegister(*this); }
