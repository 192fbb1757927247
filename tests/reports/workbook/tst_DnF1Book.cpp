// The template workbook: creation from a template code, the layout copied from the template,
// named values, sections with their rows, formats, pictures and page breaks, sheets and files.
#include "tWorkbookFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

using namespace tWorkbook;
using cds::Value;

namespace {

// The random steps of a test: a xorshift sequence, the same on every machine; next(n) gives
// a whole number below n.
struct TSteps
{
    std::uint64_t Seed;
    int operator()(std::uint64_t n)
    {
        Seed ^= Seed << 13;
        Seed ^= Seed >> 7;
        Seed ^= Seed << 17;
        return int(Seed % n);
    }
};

// A step of a test that changes something and then asks for a name (a named value, a section):
// what it does, the change, the name asked for and what it gives.
struct TChangeStep
{
    const char* what;
    std::function<void()> change;
    const char* name;
    const char* expected;
};

// A template of two sheets and a settings sheet between them: sections on the first sheet.
void BuildTwoSheets(TF1Book61& t)
{
    t.SetNumSheets(3);
    t.SetSheetName(1, QStringLiteral("Счёт"));
    t.SetSheetName(2, QStringLiteral("Настройка"));
    t.SetSheetName(3, QStringLiteral("Приложение"));
    t.SetSheet(1);
    t.SetTextRC(1, 1, QStringLiteral("Заголовок &Организация&"));
    t.SetTextRC(2, 1, QStringLiteral("Строка"));
    t.SetNumberRC(2, 2, 12.5);
    t.SetFormulaRC(2, 3, QStringLiteral("B2*2"));
    t.SetTextRC(3, 1, QStringLiteral("Подвал"));
    t.SetRowHeight(2, 2, 500);
    t.SetColWidthTwips(1, 1, 3000);
    t.SetColWidthTwips(2, 2, 1500);
    t.SetColHidden(4, 4, true);
    t.SetColWidthTwips(5, 5, 700);
    t.SetTextRC(1, 5, QStringLiteral("x"));
    t.AddColPageBreak(3);
    t.SetShowZeroValues(false);
    TF1PageSetup ps = t.GetPageSetup();
    ps.Landscape = true;
    ps.TopMargin = 0.5;
    t.SetPageSetup(ps);
    t.SetSelection(2, 1, 2, 2);
    TF1CellFormat merge;
    merge.SetMergeCells(true);
    merge.SetFontItalic(true);
    t.SetCellFormat(merge);
    t.SetSelection(2, 3, 2, 3);
    t.SetValidation(QString(), QStringLiteral("(IDDOC=&Номер&)"));
    // A picture anchored on the second row, another one below the sections.
    t.AddPicture(QByteArray("png-bytes"), 1.25, 1.5, 2.5, 1.9);
    t.AddPicture(QByteArray("far-away"), 0, 10, 1, 11);
    t.AddRowPageBreak(3);   // between the rows of "Две"
    t.AddRowPageBreak(4);   // just below "Две"
    t.AddRowPageBreak(8);   // further down: not reproduced
    t.SetDefinedName(QStringLiteral("Заголовок"), SectionRef(1, 1, 0, 0, QStringLiteral("Счёт")));
    t.SetDefinedName(QStringLiteral("Две"), SectionRef(2, 3, 0, 0, QStringLiteral("Счёт")));
    t.SetSheet(3);
    t.SetColWidthTwips(1, 1, 4000);
    t.SetTextRC(1, 1, QStringLiteral("Лист приложения"));
    t.SetSheet(1);
}

class DnF1BookTest : public TWorkbookTest
{
};

TEST_F(DnF1BookTest, CreationCopiesTheLayoutWithoutTheSettingsSheet)
{
    WriteTemplate(QStringLiteral("СЧЕТ"), BuildTwoSheets);
    auto book = NewBook(QStringLiteral("СЧЕТ"));
    ASSERT_TRUE(book->Created);
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(book->TableName(), QStringLiteral("СЧЕТ"));
    EXPECT_EQ(book->Template()->TableName(), QStringLiteral("SHСЧЕТ"));
    EXPECT_EQ(book->SettingsSheet, 2);
    ASSERT_EQ(book->NumSheets(), 2);
    EXPECT_EQ(book->SheetName(1), QStringLiteral("Счёт"));
    EXPECT_EQ(book->SheetName(2), QStringLiteral("Приложение"));
    book->SetSheet(1);
    EXPECT_EQ(book->ColWidthTwips(1), 3000);
    EXPECT_EQ(book->ColWidthTwips(2), 1500);
    EXPECT_TRUE(book->ColHidden(4));
    EXPECT_FALSE(book->ColHidden(3));
    EXPECT_EQ(book->NextColPageBreak(0), 3);
    EXPECT_FALSE(book->ShowZeroValues());
    EXPECT_TRUE(book->GetPageSetup().Landscape);
    EXPECT_DOUBLE_EQ(book->GetPageSetup().TopMargin, 0.5);
    EXPECT_EQ(book->LastRow(), 0);
    EXPECT_EQ(book->CurrentRow, 0);
    book->SetSheet(2);
    EXPECT_EQ(book->ColWidthTwips(1), 4000);
    EXPECT_TRUE(book->EntryRC(1, 1).isEmpty());
    EXPECT_FALSE(book->ShowGridLines());
    ASSERT_TRUE(book->LinkTable);
    EXPECT_EQ(book->LinkTable->parent(), &LinkOwner);
    EXPECT_TRUE(book->OwnsValueTable());
}

TEST_F(DnF1BookTest, MissingOrUnsafeTemplateCodesAreRefusedWithOneMessage)
{
    // A file outside the forms folder that a path in the code would reach.
    QDir(Forms.path()).mkpath(QStringLiteral("sub"));
    WriteTemplate(QStringLiteral("sub/ВНУТРИ"), [](TF1Book61& t) { t.SetTextRC(1, 1, QStringLiteral("x")); });
    WriteTemplate(QStringLiteral("../СНАРУЖИ"), [](TF1Book61& t) { t.SetTextRC(1, 1, QStringLiteral("x")); });
    const QString outside = QFileInfo(QDir(Forms.path()).filePath(QStringLiteral("../СНАРУЖИ.vts"))).absoluteFilePath();
    const QString absolute = outside.left(outside.size() - 4);
    for (const QString& code : {QStringLiteral("НЕТ_ТАКОГО"), QStringLiteral("sub/ВНУТРИ"), QStringLiteral("sub\\ВНУТРИ"),
                                QStringLiteral("../СНАРУЖИ"), QStringLiteral(".."), absolute}) {
        auto book = NewBook(code);
        EXPECT_FALSE(book->Created) << code.toStdString();
        const QStringList m = TakeMessages();
        ASSERT_EQ(m.size(), 1) << code.toStdString();
        EXPECT_EQ(m[0], QStringLiteral("Бухгалтерия предприятия 'Дебетон+': Не найден файл шаблона:\r\n") + Forms.path()
                            + u'/' + code + QStringLiteral(".vts"));
        EXPECT_EQ(book->Template()->DefinedNameCount(), 0);
        // Nothing is output from such a book, and nothing breaks.
        EXPECT_EQ(book->OutputSection(QStringLiteral("Две")), 0);
        EXPECT_EQ(TakeMessages().size(), 1);
        book->ReloadTemplate();
        EXPECT_EQ(TakeMessages().size(), 1);
    }
    QFile::remove(outside);
}

TEST_F(DnF1BookTest, ADamagedTemplateGivesTheEnginesMessage)
{
    QFile f(QDir(Forms.path()).filePath(QStringLiteral("ПЛОХОЙ.vts")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><workbook><sheet name=");
    f.close();
    auto book = NewBook(QStringLiteral("ПЛОХОЙ"));
    EXPECT_FALSE(book->Created);
    const QStringList m = TakeMessages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Ошибка: "))) << m[0].toStdString();
}

TEST_F(DnF1BookTest, TemplateNamesDifferingInCaseAreFound)
{
    WriteTemplate(QStringLiteral("prn0001"), [](TF1Book61& t) { t.SetTextRC(1, 1, QStringLiteral("x")); });
    auto book = NewBook(QStringLiteral("PRN0001"));
    EXPECT_TRUE(book->Created);
}

TEST_F(DnF1BookTest, SectionsAreCopiedBelowTheCurrentRowWithEverythingTheyCarry)
{
    WriteTemplate(QStringLiteral("СЧЕТ"), BuildTwoSheets);
    auto book = NewBook(QStringLiteral("СЧЕТ"));
    book->SetValue(QStringLiteral("Организация"), Value(QStringLiteral("ООО Ромашка")));
    book->SetValue(QStringLiteral("Номер"), Value(42));
    EXPECT_EQ(book->OutputSection(QStringLiteral("Заголовок")), 255);
    EXPECT_EQ(book->CurrentRow, 1);
    EXPECT_EQ(book->EntryRC(1, 1), QStringLiteral("Заголовок ООО Ромашка"));
    const int height = book->OutputSection(QStringLiteral("Две"), true, true);
    EXPECT_EQ(height, 500 + 255);
    EXPECT_EQ(book->CurrentRow, 3);
    EXPECT_EQ(book->EntryRC(2, 1), QStringLiteral("Строка"));
    EXPECT_DOUBLE_EQ(book->NumberRC(2, 2), 12.5);
    EXPECT_EQ(book->FormulaRC(2, 3), QStringLiteral("B2*2"));
    EXPECT_DOUBLE_EQ(book->NumberRC(2, 3), 25);
    EXPECT_EQ(book->RowHeight(2), 500);
    EXPECT_TRUE(book->CellFormat(1, 2, 1).Font.Italic);
    EXPECT_TRUE(book->CellFormat(1, 2, 1).Font.Bold);
    EXPECT_TRUE(book->CellFormat(1, 3, 1).Font.Bold);
    EXPECT_FALSE(book->CellFormat(1, 1, 1).Font.Bold);
    book->SetActiveCell(2, 1);
    EXPECT_EQ(book->SelectionBlock(), TF1Range(2, 1, 2, 2));
    EXPECT_EQ(book->GetPageSetup().PrintTitles, QStringLiteral("$2:$3"));
    // The breaks inside and just below the section, moved with it; not the one further down.
    EXPECT_EQ(book->NextRowPageBreak(0), 3);
    EXPECT_EQ(book->NextRowPageBreak(3), 4);
    EXPECT_EQ(book->NextRowPageBreak(4), 0);
    // The picture of the section lands on its output row; the far one is not pasted.
    ASSERT_GE(book->ObjFirstID(), 0);
    EXPECT_EQ(book->ObjNextID(book->ObjFirstID()), -1);
    const TF1DrawingObject* obj = book->ObjData(book->ObjFirstID());
    EXPECT_EQ(obj->Picture, QByteArray("png-bytes"));
    EXPECT_DOUBLE_EQ(obj->Row1, 1.5);
    EXPECT_DOUBLE_EQ(obj->Col1, 1.25);
    // The link list of the cell, filled and written under the output cell's code.
    ASSERT_EQ(book->LinkTable->RecordCount(), 1);
    book->LinkTable->First();
    EXPECT_EQ(book->LinkTable->FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("Счёт|0000000002|0000000003"));
    EXPECT_EQ(book->LinkTable->FieldByName(QStringLiteral("VALUE"))->AsString(), QStringLiteral("IDDOC=42"));

    // Again: a second copy below the first, its picture on its own rows.
    book->OutputSection(QStringLiteral("Две"));
    EXPECT_EQ(book->CurrentRow, 5);
    EXPECT_EQ(book->EntryRC(4, 1), QStringLiteral("Строка"));
    EXPECT_EQ(book->FormulaRC(4, 3), QStringLiteral("B4*2"));
    int pictures = 0;
    double lastRow = 0;
    for (int id = book->ObjFirstID(); id >= 0; id = book->ObjNextID(id), ++pictures)
        lastRow = book->ObjData(id)->Row1;
    EXPECT_EQ(pictures, 2);
    EXPECT_DOUBLE_EQ(lastRow, 3.5);
    EXPECT_FALSE(book->CellFormat(1, 4, 1).Font.Bold);
}

TEST_F(DnF1BookTest, AMissingSectionIsReportedAndNothingIsOutput)
{
    WriteTemplate(QStringLiteral("СЧЕТ"), BuildTwoSheets);
    auto book = NewBook(QStringLiteral("СЧЕТ"));
    EXPECT_EQ(book->OutputSection(QStringLiteral("Итог")), 0);
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Ошибка: Секция \"Итог\" отсутствует!")});
    EXPECT_EQ(book->CurrentRow, 0);
    EXPECT_EQ(book->LastRow(), 0);
    // Names are compared exactly.
    EXPECT_FALSE(book->SectionExists(QStringLiteral("две")));
    EXPECT_TRUE(book->SectionExists(QStringLiteral("Две")));
}

TEST_F(DnF1BookTest, TemplateQueries)
{
    WriteTemplate(QStringLiteral("СЧЕТ"), [](TF1Book61& t) {
        BuildTwoSheets(t);
        t.SetEnableProtection(true);
    });
    auto book = NewBook(QStringLiteral("СЧЕТ"));
    EXPECT_EQ(book->TemplateNameCount(), 2);
    QStringList names;
    for (int i = 1; i <= book->TemplateNameCount(); ++i) {
        QString name;
        book->TemplateNameByIndex(i, name);
        names << name;
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Две"), QStringLiteral("Заголовок")}));
    QString definition;
    book->TemplateNameDefinition(QStringLiteral("Две"), definition);
    EXPECT_EQ(definition, QStringLiteral("Счёт!$2:$3"));
    EXPECT_TRUE(book->IsTemplateProtected());
    EXPECT_EQ(book->SectionRowCount(QStringLiteral("Две")), 2);
    EXPECT_EQ(book->SectionHeight(QStringLiteral("Две")), 500 + 255);
}

TEST_F(DnF1BookTest, ReloadTemplateReadsTheFileAgain)
{
    WriteTemplate(QStringLiteral("СЧЕТ"), BuildTwoSheets);
    auto book = NewBook(QStringLiteral("СЧЕТ"));
    book->SetTemplateCellText(1, 1, QStringLiteral("Изменено"), QStringLiteral("Две"), QString());
    book->OutputSection(QStringLiteral("Две"));
    EXPECT_EQ(book->EntryRC(1, 1), QStringLiteral("Изменено"));
    book->ReloadTemplate();
    book->OutputSection(QStringLiteral("Две"));
    EXPECT_EQ(book->EntryRC(3, 1), QStringLiteral("Строка"));
    EXPECT_TRUE(TakeMessages().isEmpty());
    QFile::remove(QDir(Forms.path()).filePath(QStringLiteral("СЧЕТ.vts")));
    book->ReloadTemplate();
    EXPECT_EQ(TakeMessages().size(), 1);
}

// Sections put out in turn, one of them many times over, come from where the template has them
// at that moment: after the template's sheets swap their names (the sections go with their
// sheets), after a cell of the template is changed, after the template is read again from a file
// that defines the section elsewhere.
TEST_F(DnF1BookTest, SectionsPutOutInTurnComeFromWhereTheTemplateHasThemNow)
{
    const auto build = [](int rowOfFirst) {
        return [rowOfFirst](TF1Book61& t) {
            // the sheet "А" holds the rows "раз-А-1", "раз-А-2", the sheet "Б" "два-Б-1", "два-Б-2"
            t.SetNumSheets(2);
            const QString sheets[2][2] = {{QStringLiteral("А"), QStringLiteral("раз")}, {QStringLiteral("Б"), QStringLiteral("два")}};
            for (int sheet = 1; sheet <= 2; ++sheet) {
                t.SetSheetName(sheet, sheets[sheet - 1][0]);
                t.SetSheet(sheet);
                for (int row = 1; row <= 2; ++row)
                    t.SetTextRC(row, 1, QStringLiteral("%1-%2-%3").arg(sheets[sheet - 1][1], sheets[sheet - 1][0]).arg(row));
            }
            t.SetDefinedName(QStringLiteral("Раз"), SectionRef(rowOfFirst, rowOfFirst, 0, 0, QStringLiteral("А")));
            t.SetDefinedName(QStringLiteral("Два"), SectionRef(1, 1, 0, 0, QStringLiteral("Б")));
            t.SetSheet(1);
        };
    };
    WriteTemplate(QStringLiteral("ПОРЯДОК"), build(1));
    auto book = NewBook(QStringLiteral("ПОРЯДОК"));
    const std::vector<TChangeStep> steps = {
        {"first", [] {}, "Раз", "раз-А-1"},
        {"again", [] {}, "Раз", "раз-А-1"},
        {"the other", [] {}, "Два", "два-Б-1"},
        {"back", [] {}, "Раз", "раз-А-1"},
        {"read again, defined elsewhere",
         [&] {
             WriteTemplate(QStringLiteral("ПОРЯДОК"), build(2));
             book->ReloadTemplate();
         },
         "Раз", "раз-А-2"},
        {"again after reading", [] {}, "Раз", "раз-А-2"},
        {"the other after reading", [] {}, "Два", "два-Б-1"},
        {"sheets' names swapped",
         [&] {
             book->Template()->SetSheetName(1, QStringLiteral("В"));
             book->Template()->SetSheetName(2, QStringLiteral("А"));
             book->Template()->SetSheetName(1, QStringLiteral("Б"));
         },
         "Раз", "раз-А-2"},
        {"the other after the swap", [] {}, "Два", "два-Б-1"},
        {"again after the swap", [] {}, "Два", "два-Б-1"},
        {"a template cell changed",
         [&] { book->SetTemplateCellText(1, 1, QStringLiteral("изменено"), QStringLiteral("Два"), QString()); }, "Два",
         "изменено"},
    };
    for (const TChangeStep& step : steps) {
        step.change();
        book->OutputSectionRows(QString::fromUtf8(step.name));
        EXPECT_EQ(book->EntryRC(book->CurrentRow, 1), QString::fromUtf8(step.expected)) << step.what;
    }
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(DnF1BookTest, FreshBookAndCurrentRowZero)
{
    WriteTemplate(QStringLiteral("СЧЕТ"), BuildTwoSheets);
    auto book = NewBook(QStringLiteral("СЧЕТ"));
    book->CurrentRow = 10;
    book->OutputSection(QStringLiteral("Заголовок"));
    EXPECT_EQ(book->CurrentRow, 11);
    EXPECT_FALSE(book->EntryRC(11, 1).isEmpty());
    book->CurrentRow = 0;
    book->OutputSection(QStringLiteral("Заголовок"));
    EXPECT_EQ(book->CurrentRow, 1);
    book->AddPageBreak();
    EXPECT_EQ(book->NextRowPageBreak(0), 2);
    book->SetCurrentRowHeight(777);
    EXPECT_EQ(book->RowHeight(1), 777);
}

TEST_F(DnF1BookTest, AddSheetInsertsASheetLaidOutLikeATemplateSheet)
{
    WriteTemplate(QStringLiteral("СЧЕТ"), BuildTwoSheets);
    auto book = NewBook(QStringLiteral("СЧЕТ"));
    book->SetSheet(1);
    book->SetPrintTitleRows(2, 3);
    book->AddSheet(3);
    ASSERT_EQ(book->NumSheets(), 3);
    EXPECT_EQ(book->Sheet(), 1);
    EXPECT_EQ(book->ColWidthTwips(1), 4000);
    EXPECT_EQ(book->GetPageSetup(2).PrintTitles, QStringLiteral("$2:$3"));
    EXPECT_EQ(book->SheetName(2), QStringLiteral("Счёт"));
}

TEST_F(DnF1BookTest, BooksWithoutTemplate)
{
    DnF1Book book(nullptr, QString(), nullptr, false, true);
    EXPECT_TRUE(book.Created);
    EXPECT_EQ(book.Template(), nullptr);
    EXPECT_FALSE(book.LinkTable);
    EXPECT_FALSE(book.SectionExists(QStringLiteral("Две")));
    book.SetCellEntry(1, 1, QStringLiteral("12"));
    QString text;
    book.GetCellText(1, 1, text);
    EXPECT_EQ(text, QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(book.NumberRC(1, 1), 12);
    DnF1Book::Cleanup(nullptr);
    DnF1Book::Cleanup(&book);
    EXPECT_TRUE(book.EntryRC(1, 1).isEmpty());
}

TEST_F(DnF1BookTest, SaveToFileChoosesTheFormatByTheEndingAndHandsOverPrivateFiles)
{
    WriteTemplate(QStringLiteral("СЧЕТ"), BuildTwoSheets);
    auto a = NewBook(QStringLiteral("СЧЕТ"));
    auto b = NewBook(QStringLiteral("СЧЕТ"));
    a->OutputSection(QStringLiteral("Две"));
    a->SaveToFile();
    b->SaveToFile();
    ASSERT_FALSE(a->SavedFile().isEmpty());
    EXPECT_NE(a->SavedFile(), b->SavedFile());
    EXPECT_TRUE(a->SavedFile().startsWith(HandOver.path()));
    TF1Book61 read;
    int type = 0;
    read.ReadEx(a->SavedFile(), type);
    EXPECT_EQ(type, int(F1::FileVTS));
    EXPECT_EQ(read.EntryRC(1, 1), QStringLiteral("Строка"));
    for (const QString& name : {QStringLiteral("книга.xls"), QStringLiteral("КНИГА.XLS"), QStringLiteral("книга.vts")}) {
        a->FileName = QDir(HandOver.path()).filePath(name);
        a->SaveToFile();
        QFile f(a->FileName);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(8);
        const bool ole = head == QByteArray::fromHex("d0cf11e0a1b11ae1");
        EXPECT_EQ(ole, name.endsWith(QLatin1String("xls"), Qt::CaseInsensitive)) << name.toStdString();
    }
}

// Texts of every length around the blocks looked over at once, with each of the marks at every
// place (and with none, and with characters next to them in code): a text holds marks exactly
// where one of "<", ">", "&" stands in it, and escaping a value changes exactly those.
TEST(DnF1BookMarks, AMarkIsFoundAtEveryPlaceOfATextOfAnyLength)
{
    const QString plain = QStringLiteral("01.02.2024 Счёт=;%'\"/\\=?");   // ("=", "%", "'", "?" lie beside the marks)
    for (int n = 0; n <= 40; ++n) {
        QString text;
        for (int i = 0; i < n; ++i)
            text += plain[(i * 3 + n) % plain.size()];
        ASSERT_FALSE(DnF1Book::HoldsMarks(text)) << n;
        ASSERT_FALSE(DnF1Book::HoldsEscapedMarks(Value(text))) << n;
        for (int k = 0; k < n; ++k)
            for (const QChar mark : {u'<', u'>', u'&'}) {
                QString marked = text;
                marked[k] = mark;
                ASSERT_TRUE(DnF1Book::HoldsMarks(marked)) << n << ' ' << k;
                ASSERT_TRUE(DnF1Book::HoldsEscapedMarks(Value(marked))) << n << ' ' << k;
                QString escaped = marked;
                escaped[k] = mark == u'>' ? u'\\' : u'/';
                ASSERT_EQ(DnF1Book::EscapeValue(Value(marked)).toString(), escaped) << n << ' ' << k;
            }
    }
    EXPECT_FALSE(DnF1Book::HoldsEscapedMarks(Value(qint64(7))));
    EXPECT_FALSE(DnF1Book::HoldsEscapedMarks(Value()));
}

// ---- named values, with "." and "," as the user's decimal separator ----

class NamedValuesTest : public TWorkbookTest, public ::testing::WithParamInterface<char>
{
protected:
    void SetUp() override
    {
        Separator = QChar::fromLatin1(GetParam());
        TWorkbookTest::SetUp();
    }
    // A template whose section "Ряд" is one row showing a name's placeholder alone, within the
    // text `mixed` (its "%1" the placeholder) and as a formatted value.
    void WriteNamedRow(const QString& code, const QString& name, const QString& mixed)
    {
        WriteTemplate(code, [&](TF1Book61& t) {
            t.SetTextRC(1, 1, u'&' + name + u'&');
            t.SetTextRC(1, 2, mixed.arg(u'&' + name + u'&'));
            t.SetTextRC(1, 3, QStringLiteral("{&%1&,СТРОКА}").arg(name));
            t.SetDefinedName(QStringLiteral("Ряд"), SectionRef(1, 1));
        });
    }
};

TEST_P(NamedValuesTest, ModesAndConversions)
{
    DnF1Book book(nullptr, QString(), nullptr, false, false);
    const QString sep(Separator);
    EXPECT_EQ(book.GetValue(QStringLiteral("нет")).toString(), QString());
    EXPECT_FALSE(book.ValueExists(QStringLiteral("нет")));
    book.SetValue(QStringLiteral("Итог"), Value(0));
    for (int i = 0; i < 10; ++i)
        book.SetValue(QStringLiteral("Итог"), Value(0.1), QStringLiteral("+"));
    EXPECT_EQ(book.GetValue(QStringLiteral("итог")).toString(), QStringLiteral("1"));
    book.SetValue(QStringLiteral("Итог"), Value(0.35), QStringLiteral("-"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Итог")).toString(), QStringLiteral("0") + sep + QStringLiteral("65"));
    book.SetValue(QStringLiteral("Итог"), Value(1.0 / 3), QStringLiteral("+"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Итог")).toString(), QStringLiteral("0") + sep + QStringLiteral("983333"));
    book.SetValue(QStringLiteral("Итог"), Value(2), QStringLiteral("+"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Итог")).toString(), QStringLiteral("2") + sep + QStringLiteral("983333"));
    book.SetValue(QStringLiteral("Треть"), Value(1.0 / 3));
    EXPECT_EQ(book.GetValue(QStringLiteral("Треть")).toString(), QStringLiteral("0") + sep + QStringLiteral("333333"));
    // Whole numbers add as whole numbers; a mode on a new name inserts the value as given.
    book.SetValue(QStringLiteral("Счёт"), Value(5), QStringLiteral("+"));
    book.SetValue(QStringLiteral("Счёт"), Value(7), QStringLiteral("+"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Счёт")).toString(), QStringLiteral("12"));
    book.SetValue(QStringLiteral("Счёт"), Value(20), QStringLiteral("-"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Счёт")).toString(), QStringLiteral("-8"));
    // Texts are joined; any other mode keeps a stored value; an empty stored value is replaced.
    book.SetValue(QStringLiteral("Текст"), Value(QStringLiteral("а")));
    book.SetValue(QStringLiteral("Текст"), Value(QStringLiteral("б")), QStringLiteral("+"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Текст")).toString(), QStringLiteral("аб"));
    book.SetValue(QStringLiteral("Текст"), Value(QStringLiteral("в")), QStringLiteral("*"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Текст")).toString(), QStringLiteral("аб"));
    book.SetValue(QStringLiteral("Пусто"), Value(QString()));
    book.SetValue(QStringLiteral("Пусто"), Value(QStringLiteral("г")), QStringLiteral("*"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Пусто")).toString(), QStringLiteral("г"));
    // By key: the exact name only; another spelling is a new row.
    const int rows = book.ValueTable->RecordCount();
    book.SetValue(QStringLiteral("Текст"), Value(QStringLiteral("аб")), QString(), true);
    EXPECT_EQ(book.ValueTable->RecordCount(), rows);
    book.SetValue(QStringLiteral("текст"), Value(QStringLiteral("новое")), QString(), true);
    EXPECT_EQ(book.ValueTable->RecordCount(), rows + 1);
    // A running total goes on from the text stored under its name, however it got there: set
    // anew, written as a whole number, put into the table directly, or through another spelling.
    book.SetValue(QStringLiteral("Сумма"), Value(0.25), QStringLiteral("+"));
    book.SetValue(QStringLiteral("Сумма"), Value(0.25), QStringLiteral("+"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Сумма")).toString(), QStringLiteral("0") + sep + QStringLiteral("5"));
    book.SetValue(QStringLiteral("Сумма"), Value(10));
    book.SetValue(QStringLiteral("Сумма"), Value(0.5), QStringLiteral("+"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Сумма")).toString(), QStringLiteral("10") + sep + QStringLiteral("5"));
    ASSERT_TRUE(book.ValueExists(QStringLiteral("Сумма")));
    book.ValueTable->Edit();
    book.ValueTable->FieldByName(QStringLiteral("VALUE"))->SetValue(Value(QStringLiteral("100")));
    book.ValueTable->Post();
    book.SetValue(QStringLiteral("Сумма"), Value(0.25), QStringLiteral("+"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Сумма")).toString(), QStringLiteral("100") + sep + QStringLiteral("25"));
    book.SetValue(QStringLiteral("сумма"), Value(1.5));
    book.SetValue(QStringLiteral("Сумма"), Value(0.25), QStringLiteral("-"));
    EXPECT_EQ(book.GetValue(QStringLiteral("Сумма")).toString(), QStringLiteral("1") + sep + QStringLiteral("25"));
    // A stored text that is no number cannot take a sum.
    EXPECT_THROW(book.SetValue(QStringLiteral("Текст"), Value(1.5), QStringLiteral("+")), std::exception);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_P(NamedValuesTest, ValuesLongerThanTheColumnAreCutWithAMessage)
{
    DnF1Book book(nullptr, QString(), nullptr, false, false);
    book.SetValue(QStringLiteral("Длинное"), Value(QString(3005, u'я')));
    EXPECT_EQ(book.GetValue(QStringLiteral("Длинное")).toString().size(), 3000);
    EXPECT_EQ(TakeMessages().size(), 1);
}

// A name is found in any spelling of its letters, and found again row after row, however the
// table's other writers change it between two readings: records added before it or deleted,
// its own record renamed, the table ordered anew, a second spelling of the name added.
TEST_P(NamedValuesTest, NamesAreFoundAgainWhateverElseChangesTheTable)
{
    DnF1Book book(nullptr, QString(), nullptr, false, false);
    cds::ClientDataSet& table = *book.ValueTable;
    auto append = [&table](const QString& name, const QString& value) {
        table.Append();
        table.FieldByName(QStringLiteral("KIND"))->SetValue(Value(name));
        table.FieldByName(QStringLiteral("VALUE"))->SetValue(Value(value));
        table.Post();
    };
    book.SetValue(QStringLiteral("Сумма"), Value(QStringLiteral("1")));
    book.SetValue(QStringLiteral("Яблоко"), Value(QStringLiteral("2")));
    const std::vector<TChangeStep> steps = {
        {"as written", [] {}, "Сумма", "1"},
        {"again", [] {}, "Сумма", "1"},
        {"other letters' case", [] {}, "СУММА", "1"},
        {"a record added before it", [&] { append(QStringLiteral("Аванс"), QStringLiteral("3")); }, "Сумма", "1"},
        {"the next name", [] {}, "Яблоко", "2"},
        {"a record deleted before it", [&] {
             table.Locate(QStringLiteral("KIND"), {Value(QStringLiteral("Аванс"))});
             table.Delete();
         }, "Яблоко", "2"},
        {"its record renamed", [&] {
             table.Locate(QStringLiteral("KIND"), {Value(QStringLiteral("Сумма"))});
             table.Edit();
             table.FieldByName(QStringLiteral("KIND"))->SetValue(Value(QStringLiteral("Итог")));
             table.Post();
         }, "Сумма", ""},
        {"under its new name", [] {}, "Итог", "1"},
        {"the table ordered by value", [&] { table.SetIndexFieldNames(QStringLiteral("VALUE")); }, "Яблоко", "2"},
        {"a second spelling first", [&] { append(QStringLiteral("ИТОГ"), QStringLiteral("0")); }, "итог", "0"},
    };
    for (const TChangeStep& step : steps) {
        step.change();
        EXPECT_EQ(book.GetValue(QString::fromUtf8(step.name)).toString(), QString::fromUtf8(step.expected)) << step.what;
        // The same as the table's own search would find.
        const bool found = table.Locate(QStringLiteral("KIND"), {Value(QString::fromUtf8(step.name))}, cds::LocateCaseInsensitive);
        EXPECT_EQ(found ? table.FieldByName(QStringLiteral("VALUE"))->AsString() : QString(), QString::fromUtf8(step.expected))
            << step.what;
    }
}

// A name set, the table then changed by another hand, and the name set again straight away,
// with nothing read between: the set lands in the name's record wherever the change left it
// (or adds the name where its record went), and every other record keeps its value.
TEST_P(NamedValuesTest, ANameSetAgainRightAfterAnotherHandChangedTheTableLandsInItsRecord)
{
    DnF1Book book(nullptr, QString(), nullptr, false, false);
    cds::ClientDataSet& table = *book.ValueTable;
    const auto append = [&table](const QString& name, const QString& value) {
        table.Append();
        table.FieldByName(QStringLiteral("KIND"))->SetValue(Value(name));
        table.FieldByName(QStringLiteral("VALUE"))->SetValue(Value(value));
        table.Post();
    };
    const auto locate = [&table](const char* name) {
        return table.Locate(QStringLiteral("KIND"), {Value(QString::fromUtf8(name))}, cds::LocateCaseInsensitive);
    };
    // Every record as "name=value", in the order of names.
    const auto records = [&table] {
        QStringList out;
        for (table.First(); !table.Eof(); table.Next())
            out << table.FieldByName(QStringLiteral("KIND"))->AsString() + u'=' + table.FieldByName(QStringLiteral("VALUE"))->AsString();
        out.sort();
        return out.join(u' ');
    };
    const std::vector<TChangeStep> steps = {
        {"nothing", [] {}, "Сумма", "Сумма=1 Яблоко=2"},
        {"a record added before it", [&] { append(QStringLiteral("Аванс"), QStringLiteral("3")); }, "Сумма", "Аванс=3 Сумма=1 Яблоко=2"},
        {"a record deleted before it", [&] {
             locate("Аванс");
             table.Delete();
         }, "Яблоко", "Сумма=1 Яблоко=2"},
        {"its record written by another hand", [&] {
             locate("Яблоко");
             table.Edit();
             table.FieldByName(QStringLiteral("VALUE"))->SetValue(Value(QStringLiteral("9")));
             table.Post();
         }, "Сумма", "Сумма=1 Яблоко=9"},
        {"the table ordered by value", [&] { table.SetIndexFieldNames(QStringLiteral("VALUE")); }, "Яблоко", "Сумма=1 Яблоко=2"},
        {"ordered by name again", [&] { table.SetIndexFieldNames(QStringLiteral("KIND")); }, "Сумма", "Сумма=1 Яблоко=2"},
        {"a record added after the cursor moved", [&] {
             append(QStringLiteral("Ась"), QStringLiteral("4"));
             table.First();
         }, "Яблоко", "Ась=4 Сумма=1 Яблоко=2"},
        {"its record renamed", [&] {
             locate("Сумма");
             table.Edit();
             table.FieldByName(QStringLiteral("KIND"))->SetValue(Value(QStringLiteral("Итог")));
             table.Post();
         }, "Сумма", "Ась=4 Итог=5 Сумма=1 Яблоко=2"},
        {"its record deleted", [&] {
             locate("Яблоко");
             table.Delete();
         }, "Яблоко", "Ась=4 Итог=5 Сумма=1 Яблоко=2"},
        {"the records of other names cleared", [&] {
             for (const char* name : {"Ась", "Итог"})
                 if (locate(name))
                     table.Delete();
         }, "Сумма", "Сумма=1 Яблоко=2"},
    };
    book.SetValue(QStringLiteral("Сумма"), Value(1));
    book.SetValue(QStringLiteral("Яблоко"), Value(QStringLiteral("2")));
    for (const TChangeStep& step : steps) {
        const QString name = QString::fromUtf8(step.name);
        // the name's value given as the kind of value it was first set with
        const Value value = name == QStringLiteral("Сумма") ? Value(1) : Value(QStringLiteral("2"));
        // the name set to another value first, so that the set after the change is a change
        book.SetValue(name, name == QStringLiteral("Сумма") ? Value(5) : Value(QStringLiteral("5")));
        step.change();
        book.SetValue(name, value);
        EXPECT_EQ(table.FieldByName(QStringLiteral("KIND"))->AsString().compare(name, Qt::CaseInsensitive), 0) << step.what;
        EXPECT_EQ(records(), QString::fromUtf8(step.expected)) << step.what;
        EXPECT_EQ(book.GetValue(name).toString(), value.toString()) << step.what;
    }
}

// Values set and read by name in a long mixed sequence: plain sets, running totals, sets by key,
// several spellings of a name, and between them the table changed by other hands (values
// written, records added and deleted, the table ordered by value, filtered by value so that a
// written value takes its record out of sight). After every step each name reads what the
// table's own search finds under it, and a money placeholder of it gives the number format's
// text of that stored text.
TEST_P(NamedValuesTest, MixedSetsAndReadsReadWhatTheTableHolds)
{
    DnF1Book book(nullptr, QString(), nullptr, false, false);
    cds::ClientDataSet& table = *book.ValueTable;
    const QStringList names = {QStringLiteral("П5"),   QStringLiteral("п5"),    QStringLiteral("П5А"),
                               QStringLiteral("ИП5В"), QStringLiteral("Итог"),  QStringLiteral("ИТОГ"),
                               QStringLiteral("Аванс"), QStringLiteral("Яблоко")};
    const std::vector<Value> values = {
        Value(0.0),      Value(-0.0),        Value(0.005),       Value(-0.005),       Value(1.005),
        Value(2.675),    Value(-2.675),      Value(0.1 + 0.2),   Value(1.0 / 3),      Value(-1234567.125),
        Value(1e12 + 0.5), Value(123456789012.345), Value(1e20), Value(-1e-7),        Value(7.0),
        Value(qint64(7)), Value(qint64(-12)), Value(QStringLiteral("7")), Value(QStringLiteral("12,5")),
        Value(QStringLiteral("текст")), Value(QString()), Value()};
    // What the table's own search finds under a name, as text.
    const auto truth = [&table](const QString& name) {
        return table.Locate(QStringLiteral("KIND"), {Value(name)}, cds::LocateCaseInsensitive)
                   ? table.FieldByName(QStringLiteral("VALUE"))->AsValue().toString()
                   : QString();
    };
    // The number format's road from the stored text to the money text ("0" and a message when
    // the text reads no number).
    const auto money = [](const QString& stored) {
        if (stored.isEmpty())
            return QStringLiteral("0");
        bool ok = false;
        const double d = Value(stored.trimmed()).toDouble(&ok);
        return ok && std::isfinite(d) ? cds::FormatNumber(d, QStringLiteral("0.00")) : QStringLiteral("0");
    };
    TSteps next{0x9E3779B97F4A7C15ull};
    bool filtered = false;
    for (int step = 0; step < 3000; ++step) {
        const QString name = names[next(names.size())];
        const Value value = values[next(values.size())];
        QString what;
        switch (next(20)) {
        case 0:
            what = QStringLiteral("written by another hand");
            if (table.Locate(QStringLiteral("KIND"), {Value(name)}, cds::LocateCaseInsensitive)) {
                table.Edit();
                table.FieldByName(QStringLiteral("VALUE"))->SetValue(Value(value.toString()));
                table.Post();
            }
            break;
        case 1:
            what = QStringLiteral("added by another hand");
            table.Append();
            table.FieldByName(QStringLiteral("KIND"))->SetValue(Value(name));
            table.FieldByName(QStringLiteral("VALUE"))->SetValue(Value(value.toString()));
            table.Post();
            break;
        case 2:
            what = QStringLiteral("deleted by another hand");
            if (table.Locate(QStringLiteral("KIND"), {Value(name)}, cds::LocateCaseInsensitive))
                table.Delete();
            break;
        case 3:
            what = QStringLiteral("ordered anew");
            table.SetIndexFieldNames(table.IndexFieldNames() == QLatin1String("KIND") ? QStringLiteral("VALUE")
                                                                                      : QStringLiteral("KIND"));
            break;
        case 4:
            what = QStringLiteral("filter switched");
            filtered = !filtered;
            table.OnFilterRecord = [](const cds::ClientDataSet& t) {
                return t.FieldByName(QStringLiteral("VALUE"))->AsString() != QLatin1String("7");
            };
            table.SetFiltered(filtered);
            break;
        case 5:
            what = QStringLiteral("set by key");
            book.SetValue(name, value, QString(), true);
            break;
        case 6:
        case 7:
        case 8:
            what = QStringLiteral("added to");
            if (value.isNumber()) {
                try {
                    book.SetValue(name, value, next(2) ? QStringLiteral("+") : QStringLiteral("-"));
                } catch (const std::exception&) {
                    what += QStringLiteral(" (refused: a text that reads no number)");
                }
            }
            break;
        default:
            what = QStringLiteral("set");
            book.SetValue(name, value);
            break;
        }
        for (const QString& n : names) {
            const QString stored = truth(n);
            ASSERT_EQ(book.GetValue(n).toString(), stored) << step << ' ' << what.toStdString() << ' ' << n.toStdString();
            ASSERT_EQ(book.ValueExists(n), table.Locate(QStringLiteral("KIND"), {Value(n)}, cds::LocateCaseInsensitive))
                << step << ' ' << n.toStdString();
            const QString placeholder = u'&' + n + QStringLiteral("&,ДЕНЬГИ,0.00");
            ASSERT_EQ(book.FormatValue(placeholder).toString(), money(stored))
                << step << ' ' << what.toStdString() << ' ' << n.toStdString() << " stored " << stored.toStdString();
        }
        TakeMessages();
    }
}

// A book whose value table is written in place and one whose every write goes through the
// table's edit and post (a handler before the post keeps it there) hold the same records, in the
// same order, with the same texts after every step: sets, running totals, sets by key, writes by
// another hand, another order, a filter.
TEST_P(NamedValuesTest, ValuesWrittenInPlaceLeaveTheTableAsEditAndPostWould)
{
    DnF1Book inPlace(nullptr, QString(), nullptr, false, false);
    DnF1Book posted(nullptr, QString(), nullptr, false, false);
    posted.ValueTable->BeforePost = [](cds::ClientDataSet&) {};
    const QStringList names = {QStringLiteral("Сумма"), QStringLiteral("сумма"), QStringLiteral("Итог"),
                               QStringLiteral("Счёт"), QStringLiteral("Яблоко")};
    const std::vector<Value> values = {Value(0.0),  Value(-0.0), Value(0.1),      Value(2.675),
                                       Value(1.0 / 3), Value(qint64(7)), Value(qint64(-12)), Value(QStringLiteral("7")),
                                       Value(QStringLiteral("12,5")), Value(QStringLiteral("текст")), Value(QString()), Value()};
    const QStringList modes = {QString(), QString(), QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*")};
    // The records as they stand, in the table's order, and where its cursor is.
    const auto seen = [](cds::ClientDataSet& t) {
        QString out = QStringLiteral("at %1 of %2:").arg(t.RecNo()).arg(t.RecordCount());
        const int rec = t.RecNo();
        for (t.First(); !t.Eof(); t.Next()) {
            const Value v = t.FieldByName(QStringLiteral("VALUE"))->AsValue();
            out += QStringLiteral(" %1=%2%3").arg(t.FieldByName(QStringLiteral("KIND"))->AsString(), v.isNull() ? QStringLiteral("<null>") : v.toString(),
                                                 QString());
        }
        if (rec > 0)
            t.SetRecNo(rec);
        return out;
    };
    TSteps next{0x2545F4914F6CDD1Dull};
    bool filtered = false;
    for (int step = 0; step < 2000; ++step) {
        const QString name = names[next(names.size())];
        const Value value = values[next(values.size())];
        const QString mode = modes[next(modes.size())];
        const int kind = next(16);
        QString what;
        for (DnF1Book* book : {&inPlace, &posted}) {
            cds::ClientDataSet& table = *book->ValueTable;
            switch (kind) {
            case 0:
                what = QStringLiteral("written by another hand");
                if (table.Locate(QStringLiteral("KIND"), {Value(name)}, cds::LocateCaseInsensitive)) {
                    table.Edit();
                    table.FieldByName(QStringLiteral("VALUE"))->SetValue(Value(value.toString()));
                    table.Post();
                }
                break;
            case 1:
                what = QStringLiteral("ordered anew");
                table.SetIndexFieldNames(table.IndexFieldNames() == QLatin1String("KIND") ? QStringLiteral("VALUE")
                                                                                          : QStringLiteral("KIND"));
                break;
            case 2:
                what = QStringLiteral("filter switched");
                table.OnFilterRecord = [](const cds::ClientDataSet& t) {
                    return t.FieldByName(QStringLiteral("VALUE"))->AsString() != QLatin1String("7");
                };
                table.SetFiltered(!filtered);
                break;
            case 3:
                what = QStringLiteral("set by key");
                book->SetValue(name, value, QString(), true);
                break;
            default:
                what = QStringLiteral("set, mode '") + mode + u'\'';
                try {
                    book->SetValue(name, value, mode);
                } catch (const std::exception&) {
                    what += QStringLiteral(" (refused)");
                }
                break;
            }
        }
        if (kind == 2)
            filtered = !filtered;
        const std::string where = std::to_string(step) + ' ' + what.toStdString() + ' ' + name.toStdString() + ' '
                                  + value.toString().toStdString();
        ASSERT_EQ(inPlace.ValueTable->State(), posted.ValueTable->State()) << where;
        ASSERT_EQ(seen(*inPlace.ValueTable), seen(*posted.ValueTable)) << where;
        for (const QString& n : names) {
            const Value a = inPlace.GetValue(n), b = posted.GetValue(n);
            ASSERT_EQ(int(a.kind()), int(b.kind())) << where << ' ' << n.toStdString();
            ASSERT_EQ(a.toString(), b.toString()) << where << ' ' << n.toStdString();
        }
        TakeMessages();
    }
}

// A whole number set under one name row after row (a row number): every copy of a value taken
// before the next set keeps what it read (a value read back, a row already put out, the text
// kept in its cells), whatever the number of digits, a sign, the same number twice, a text or a
// fraction between, fractions one after another; each set reads back as the number's own text through the book, the table
// and a section put out after it.
TEST_P(NamedValuesTest, WholeNumbersSetRowAfterRowLeaveEarlierCopiesAsTheyWere)
{
    WriteNamedRow(QStringLiteral("РЯДЫ"), QStringLiteral("Номер"), QStringLiteral("№ %1"));
    auto book = NewBook(QStringLiteral("РЯДЫ"));
    const QString sep(Separator);
    std::vector<Value> values;
    for (int i = 1; i <= 12; ++i)
        values.push_back(Value(i));
    for (const qint64 n : {qint64(9), qint64(10), qint64(100), qint64(99), qint64(-5), qint64(0), qint64(0), qint64(123456789012),
                           std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), qint64(7)})
        values.push_back(Value(n));
    values.insert(values.begin() + 5, Value(QStringLiteral("сто")));
    values.insert(values.begin() + 9, Value(2.5));
    values.insert(values.begin() + 14, Value());
    // Fractions one after another, longer and shorter, beyond the plain digits' bounds and zeros.
    for (const double d : {1234.5678, 0.25, -0.5, 123.456789, 1e-6, 1e15, 7.5, 7.5, 0.0, -0.0, -98765.4321})
        values.push_back(Value(d));
    const auto textOf = [&sep](const Value& v) {
        return v.kind() == Value::Kind::Float ? QString(v.toString()).replace(u'.', sep[0]) : v.toString();
    };
    struct THeld {
        Value Read;
        QString Text;
    };
    std::vector<THeld> held;
    std::vector<QString> rows;   // the text of each row put out
    // The formatted value reads the text as a floating-point number: beyond 2^53 it is that
    // number's text, not the stored one (and a fraction below 0.0001 or from 10^15 on its text
    // with an exponent).
    std::vector<QString> formatted;
    for (size_t i = 0; i < values.size(); ++i) {
        const QString expected = textOf(values[i]);
        book->SetValue(QStringLiteral("Номер"), values[i]);
        ASSERT_EQ(book->GetValue(QStringLiteral("Номер")).toString(), expected) << i;
        ASSERT_TRUE(book->ValueTable->Locate(QStringLiteral("KIND"), {Value(QStringLiteral("Номер"))}, cds::LocateCaseInsensitive));
        ASSERT_EQ(book->ValueTable->FieldByName(QStringLiteral("VALUE"))->AsString(), expected) << i;
        // Through the section: a lone placeholder, a mixed text and a formatted value.
        book->OutputSectionRows(QStringLiteral("Ряд"));
        rows.push_back(expected);
        const bool exact = values[i].kind() == Value::Kind::Int ? std::abs(double(values[i].rawInt())) < 9007199254740992.0
                           : values[i].kind() != Value::Kind::Float || values[i].rawFloat() == 0
                                 || (std::abs(values[i].rawFloat()) >= 1e-4 && std::abs(values[i].rawFloat()) < 1e15);
        const int row = book->CurrentRow;
        formatted.push_back(exact ? expected : book->EntryRC(row, 3));
        ASSERT_EQ(book->EntryRC(row, 2), QStringLiteral("№ ") + expected) << i;
        ASSERT_EQ(book->EntryRC(row, 3), formatted.back()) << i;
        if (values[i].kind() == Value::Kind::Int && std::abs(values[i].rawInt()) < 1000000) {
            ASSERT_EQ(book->TypeRC(row, 1), F1::ValueKind::Number) << i;
            ASSERT_EQ(book->NumberRC(row, 1), double(values[i].rawInt())) << i;
        }
        held.push_back({book->GetValue(QStringLiteral("Номер")), expected});
        for (size_t k = 0; k < held.size(); ++k)
            ASSERT_EQ(held[k].Read.toString(), held[k].Text) << "read at " << k << ", now at " << i;
        for (size_t k = 0; k < rows.size(); ++k) {
            ASSERT_EQ(book->EntryRC(row - int(i - k), 2), QStringLiteral("№ ") + rows[k]) << "row " << k << ", now at " << i;
            ASSERT_EQ(book->EntryRC(row - int(i - k), 3), formatted[k]) << "row " << k << ", now at " << i;
        }
    }
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// A text set under one name row after row (a row's date, most rows another one) in a book that
// writes the name's known record straight and in one whose every write goes through the table's
// edit and post (a handler before the post keeps it there): texts set again and again, the same
// text twice, longer and shorter ones, empty and null, Cyrillic with "ё", marks the cells escape,
// a character the one-byte column has no byte for, texts a cell takes as a formula, a total or a
// number, and now and then the record written by another hand. After each set both books read
// the same value, the table holds it, and the section put out then shows the same cells in both
// (a lone placeholder, a mixed text, a formatted value); a plain text shows as it was set. Every
// row put out before keeps what it showed.
TEST_P(NamedValuesTest, TextsSetRowAfterRowShowAsTheyDoThroughTheTablesEditAndPost)
{
    WriteNamedRow(QStringLiteral("ДАТЫ"), QStringLiteral("Дата"), QStringLiteral("от %1 г."));
    auto inPlace = NewBook(QStringLiteral("ДАТЫ"));
    auto posted = NewBook(QStringLiteral("ДАТЫ"));
    posted->ValueTable->BeforePost = [](cds::ClientDataSet&) {};
    const std::vector<Value> values = {
        Value(QStringLiteral("12.03.2024")), Value(QStringLiteral("13.03.2024")), Value(QStringLiteral("12.03.2024")),
        Value(QStringLiteral("12.03.2024")), Value(QStringLiteral("01.12.2024")), Value(QString()),
        Value(QStringLiteral("02.12.2024")), Value(), Value(QStringLiteral("03.12.2024")),
        Value(QStringLiteral("дата поступления не указана")), Value(QStringLiteral("ё")), Value(QStringLiteral("Ёлки, ёжик")),
        Value(QStringLiteral("04.12.2024")), Value(QStringLiteral("<03.12.2024>")), Value(QStringLiteral("a & b")),
        Value(QStringLiteral("x>y")), Value(QStringLiteral("05.12.2024")), Value(QStringLiteral("€ 5 №")),
        Value(QStringLiteral("06.12.2024")), Value(QStringLiteral("=1+2")), Value(QStringLiteral("SUM_1")),
        Value(QStringLiteral("7")), Value(QStringLiteral("12,5")), Value(QString(70, u'д')),
        Value(QStringLiteral("07.12.2024")), Value(QStringLiteral("日付 08.12.2024")), Value(QStringLiteral("09.12.2024")),
        Value(QStringLiteral("  с пробелами  ")), Value(QStringLiteral("09.12.2024")), Value(QStringLiteral("10.12.2024"))};
    const QString name = QStringLiteral("Дата");
    const auto stored = [&name](DnF1Book& book) {
        cds::ClientDataSet& t = *book.ValueTable;
        return t.Locate(QStringLiteral("KIND"), {Value(name)}, cds::LocateCaseInsensitive) ? t.FieldByName(QStringLiteral("VALUE"))->AsValue()
                                                                                             : Value(QStringLiteral("<none>"));
    };
    const auto cells = [](DnF1Book& book, int row) {
        QString out;
        for (int c = 1; c <= 3; ++c)
            out += QStringLiteral("%1:%2|").arg(int(book.TypeRC(row, c))).arg(book.EntryRC(row, c));
        return out;
    };
    std::vector<QString> shown;   // each row's cells as put out
    for (size_t i = 0; i < values.size() * 2; ++i) {
        const Value& value = values[i % values.size()];
        const std::string where = std::to_string(i) + ' ' + value.toString().toStdString();
        if (i % 7 == 6)
            for (DnF1Book* book : {inPlace.get(), posted.get()}) {
                // another hand writes the record (the next set finds it again)
                cds::ClientDataSet& t = *book->ValueTable;
                ASSERT_TRUE(t.Locate(QStringLiteral("KIND"), {Value(name)}, cds::LocateCaseInsensitive));
                t.Edit();
                t.FieldByName(QStringLiteral("VALUE"))->SetValue(Value(QStringLiteral("чужое")));
                t.Post();
            }
        for (DnF1Book* book : {inPlace.get(), posted.get()}) {
            book->SetValue(name, value);
            book->OutputSectionRows(QStringLiteral("Ряд"));
        }
        const Value a = inPlace->GetValue(name), b = posted->GetValue(name);
        ASSERT_EQ(int(a.kind()), int(b.kind())) << where;
        ASSERT_EQ(a.toString(), b.toString()) << where;
        ASSERT_EQ(a.toString(), value.toString()) << where;
        ASSERT_EQ(stored(*inPlace).toString(), stored(*posted).toString()) << where;
        ASSERT_EQ(stored(*inPlace).isNull(), stored(*posted).isNull()) << where;
        const int row = inPlace->CurrentRow;
        ASSERT_EQ(posted->CurrentRow, row) << where;
        shown.push_back(cells(*posted, row));
        ASSERT_EQ(cells(*inPlace, row), shown.back()) << where;
        const QString text = value.toString();
        if (!text.isEmpty() && !text.contains(u'<') && !text.contains(u'>') && !text.contains(u'&') && text.front().isLetter()
            && !text.startsWith(QLatin1String("SUM_")))
            ASSERT_EQ(inPlace->EntryRC(row, 1), text) << where;
        for (size_t k = 0; k < shown.size(); ++k)
            ASSERT_EQ(cells(*inPlace, row - int(i - k)), shown[k]) << "row " << k << ", now at " << where;
    }
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// Values set again and again under names the book found before, while the value table is
// watched: by a handler of its moves, by a view of its signals, by both. Each set tells them what
// the same set tells them where every write goes through the table's edit and post (a handler
// before the post keeps it there): a handler of the moves called once a set, on the name's record;
// the view told the same moves and changes. After each set the table's cursor is on the name's
// record and the record holds the value.
TEST_P(NamedValuesTest, ValuesSetUnderKnownNamesTellWhoWatchesTheTableAsBefore)
{
    enum { Moves = 1, Signals = 2 };
    for (const int watch : {int(Moves), int(Signals), Moves | Signals}) {
        DnF1Book inPlace(nullptr, QString(), nullptr, false, false);
        DnF1Book posted(nullptr, QString(), nullptr, false, false);
        posted.ValueTable->BeforePost = [](cds::ClientDataSet&) {};
        const QStringList names = {QStringLiteral("Номер"), QStringLiteral("Дата"), QStringLiteral("Итог")};
        QObject view;
        QStringList logs[2];
        int n = 0;
        for (DnF1Book* book : {&inPlace, &posted}) {
            for (const QString& name : names)
                book->SetValue(name, Value(QStringLiteral("0")));
            cds::ClientDataSet& table = *book->ValueTable;
            QStringList& log = logs[n++];
            if (watch & Moves)
                table.AfterScroll = [&log](cds::ClientDataSet& t) {
                    log << QStringLiteral("moved to ") + t.FieldByName(QStringLiteral("KIND"))->AsString();
                };
            if (watch & Signals) {
                QObject::connect(&table, &cds::ClientDataSet::CursorMoved, &view, [&log](int row) { log << QStringLiteral("cursor %1").arg(row); });
                QObject::connect(&table, &cds::ClientDataSet::RecordChanged, &view, [&log](int row) { log << QStringLiteral("record %1").arg(row); });
                QObject::connect(&table, &cds::ClientDataSet::DataSetChanged, &view, [&log] { log << QStringLiteral("changed"); });
            }
        }
        const std::vector<Value> values = {Value(1), Value(QStringLiteral("01.02.2024")), Value(2), Value(QStringLiteral("")),
                                           Value(qint64(-30)), Value(QStringLiteral("текст")), Value(2)};
        for (int step = 0; step < 21; ++step) {
            const QString& name = names[step % names.size()];
            const Value& value = values[step % values.size()];
            const std::string where = std::to_string(watch) + ' ' + std::to_string(step) + ' ' + name.toStdString();
            for (QStringList& log : logs)
                log.clear();
            for (DnF1Book* book : {&inPlace, &posted}) {
                book->SetValue(name, value);
                cds::ClientDataSet& table = *book->ValueTable;
                ASSERT_EQ(table.FieldByName(QStringLiteral("KIND"))->AsString(), name) << where;
                ASSERT_EQ(table.FieldByName(QStringLiteral("VALUE"))->AsString(), value.toString()) << where;
            }
            if (watch & Moves)
                ASSERT_EQ(logs[0].count(QStringLiteral("moved to ") + name), 1) << where << ' ' << logs[0].join(u';').toStdString();
            ASSERT_EQ(logs[0], logs[1]) << where << ' ' << logs[0].join(u';').toStdString();
            ASSERT_EQ(inPlace.GetValue(name).toString(), value.toString()) << where;
        }
        TakeMessages();
    }
}

// A name set (so that the book knows its record), the value table then changed by another hand
// (its record written, the table reopened empty or with its records in another order, every
// record deleted, the name's record deleted, the table's controls disabled), and the name set
// again with a value of each kind, twice: a book that writes the known record in place and one
// whose every write goes through the edit and post (a handler before the post keeps it there)
// hold the same records and read the same values, through the value, a formatted placeholder and
// the cells of a section put out; each reads what the table's own search finds under the name.
TEST_P(NamedValuesTest, ANameSetAgainAfterTheTableWasReopenedOrClearedLandsWhereTheTableHasIt)
{
    WriteTemplate(QStringLiteral("ИМЕНА"), [](TF1Book61& t) {
        t.SetTextRC(1, 1, QStringLiteral("&Дата&"));
        t.SetTextRC(1, 2, QStringLiteral("№ &Дата& &Нет&"));
        t.SetTextRC(1, 3, QStringLiteral("{&Дата&,ЧИСЛО,0.00}"));
        t.SetDefinedName(QStringLiteral("Ряд"), SectionRef(1, 1));
    });
    const QString name = QStringLiteral("Дата");
    const auto append = [](cds::ClientDataSet& table, const QString& kind, const QString& value) {
        table.Append();
        table.FieldByName(QStringLiteral("KIND"))->SetValue(Value(kind));
        table.FieldByName(QStringLiteral("VALUE"))->SetValue(Value(value));
        table.Post();
    };
    const auto reopen = [](cds::ClientDataSet& table) {
        table.Close();
        table.CreateDataSet();
        table.SetIndexFieldNames(QStringLiteral("KIND"));
        table.SetLogChanges(false);
    };
    const auto locate = [&name](cds::ClientDataSet& table) {
        return table.Locate(QStringLiteral("KIND"), {Value(name)}, cds::LocateCaseInsensitive);
    };
    struct TChange {
        const char* what;
        std::function<void(cds::ClientDataSet&)> change;
    };
    const std::vector<TChange> changes = {
        {"nothing", [](cds::ClientDataSet&) {}},
        {"its record written by another hand", [&](cds::ClientDataSet& t) {
             ASSERT_TRUE(locate(t));
             t.Edit();
             t.FieldByName(QStringLiteral("VALUE"))->SetValue(Value(QStringLiteral("9")));
             t.Post();
         }},
        {"reopened empty", [&](cds::ClientDataSet& t) { reopen(t); }},
        {"reopened with other records before it", [&](cds::ClientDataSet& t) {
             reopen(t);
             append(t, QStringLiteral("Аванс"), QStringLiteral("3"));
             append(t, QStringLiteral("Ася"), QStringLiteral("4"));
             append(t, name, QStringLiteral("8"));
         }},
        {"every record deleted", [](cds::ClientDataSet& t) {
             while (t.RecordCount() > 0) {
                 t.First();
                 t.Delete();
             }
         }},
        {"its record deleted", [&](cds::ClientDataSet& t) {
             ASSERT_TRUE(locate(t));
             t.Delete();
         }},
        {"a record added before it, the cursor moved", [&](cds::ClientDataSet& t) {
             append(t, QStringLiteral("Аванс"), QStringLiteral("3"));
             t.First();
         }},
        {"its controls disabled", [](cds::ClientDataSet& t) { t.DisableControls(); }},
    };
    const std::vector<Value> values = {Value(QStringLiteral("01.02.2024")), Value(QStringLiteral("текст")), Value(QString()),
                                       Value(), Value(qint64(42)), Value(qint64(-7)), Value(qint64(1234567)),
                                       Value(2.675), Value(0.0), Value(1.0 / 3), Value(QStringLiteral("12,5"))};
    // What a book shows of the name: its value, whether it exists, a formatted placeholder, and
    // the cells of the row it puts out.
    const auto seen = [&name](DnF1Book& book) {
        const Value v = book.GetValue(name);
        const bool exists = book.ValueExists(name);
        const QString money = book.FormatValue(u'&' + name + QStringLiteral("&,ДЕНЬГИ,0.00")).toString();
        book.OutputSectionRows(QStringLiteral("Ряд"));
        const int row = book.CurrentRow;
        QString out = QStringLiteral("%1:%2 exists %3 money %4 |").arg(int(v.kind())).arg(v.toString()).arg(exists).arg(money);
        for (int col = 1; col <= 3; ++col)
            out += QStringLiteral(" %1:%2").arg(int(book.TypeRC(row, col))).arg(book.EntryRC(row, col));
        return out;
    };
    const auto records = [](cds::ClientDataSet& t) {
        QStringList out;
        const int rec = t.RecNo();
        for (t.First(); !t.Eof(); t.Next()) {
            const Value v = t.FieldByName(QStringLiteral("VALUE"))->AsValue();
            out << t.FieldByName(QStringLiteral("KIND"))->AsString() + u'=' + (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        if (rec > 0)
            t.SetRecNo(rec);
        return out.join(u' ');
    };
    for (const TChange& change : changes) {
        for (const Value& first : {Value(qint64(1)), Value(QStringLiteral("старое"))}) {
            for (const Value& value : values) {
                const std::string where = std::string(change.what) + ", first " + first.toString().toStdString() + ", then "
                                          + value.toString().toStdString() + " of kind " + std::to_string(int(value.kind()));
                auto inPlace = NewBook(QStringLiteral("ИМЕНА"));
                auto posted = NewBook(QStringLiteral("ИМЕНА"));
                posted->ValueTable->BeforePost = [](cds::ClientDataSet&) {};
                for (DnF1Book* book : {inPlace.get(), posted.get()}) {
                    book->SetValue(QStringLiteral("Аванс"), Value(QStringLiteral("0")));
                    book->SetValue(name, first);
                    book->SetValue(name, first);
                    ASSERT_EQ(book->GetValue(name).toString(), first.toString()) << where;
                    change.change(*book->ValueTable);
                }
                // set twice: once right after the change, once more with the record known again
                for (const Value& set : {value, first, value}) {
                    for (DnF1Book* book : {inPlace.get(), posted.get()})
                        book->SetValue(name, set);
                    cds::ClientDataSet& table = *inPlace->ValueTable;
                    ASSERT_EQ(records(table), records(*posted->ValueTable)) << where;
                    ASSERT_TRUE(locate(table)) << where;
                    const Value stored = table.FieldByName(QStringLiteral("VALUE"))->AsValue();
                    ASSERT_EQ(inPlace->GetValue(name).toString(), stored.isNull() ? QString() : stored.toString()) << where;
                    ASSERT_EQ(seen(*inPlace), seen(*posted)) << where;
                    ASSERT_EQ(inPlace->GetValue(QStringLiteral("Нет")).toString(), QString()) << where;
                    ASSERT_FALSE(inPlace->ValueExists(QStringLiteral("Нет"))) << where;
                }
                for (DnF1Book* book : {inPlace.get(), posted.get()})
                    if (book->ValueTable->ControlsDisabled())
                        book->ValueTable->EnableControls();
                ASSERT_EQ(records(*inPlace->ValueTable), records(*posted->ValueTable)) << where;
                TakeMessages();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Separators, NamedValuesTest, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

} // namespace

namespace {

// Without a running console (a tool, a test) the book still answers: no forms folder, so no
// template is read; the program's own separator.
TEST(DnF1BookWithoutConsole, NoTemplateIsReadAndNothingBreaks)
{
    TScriptedMessageBoxes boxes({IDOK});
    DnF1Book book(nullptr, QStringLiteral("СЧЕТ"), nullptr, true, false);
    EXPECT_FALSE(book.Created);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Не найден файл шаблона:\r\nСЧЕТ.vts"));
    EXPECT_EQ(DnF1Book::UserDecimalSeparator(), QChar(u'.'));
    book.SetValue(QStringLiteral("Сумма"), Value(2.5));
    EXPECT_EQ(book.GetValue(QStringLiteral("Сумма")).toString(), QStringLiteral("2.5"));
}

} // namespace
