// The template language: formatted values of every type, fields of the owner's data sets by
// prefix and through references, named values, indentation by tree level, totals, formulas,
// arithmetic cells, escaping and link lists; with "." and "," as the user's decimal separator.
#include "tWorkbookFixture.h"

#include "core/util/uTextUtils.h"
#include "platform/cds/uClientDataSet.h"

#include <cmath>
#include <functional>
#include <optional>

using namespace tWorkbook;
using cds::Value;

namespace {

class LanguageTest : public TDataTest, public ::testing::WithParamInterface<char>
{
protected:
    void SetUp() override
    {
        Separator = QChar::fromLatin1(GetParam());
        TDataTest::SetUp();
    }
    QString Sep() const { return QString(Separator); }
    // A template of one section "Строка" on row 1: the texts from column 1 on, each column given
    // the number format named for it (the others keep the default); "Все" names the texts' columns
    // (a column section for PutAndCompare).
    void WriteRowTemplate(const QString& code, const QStringList& texts, const std::vector<std::pair<int, QString>>& formats)
    {
        WriteTemplate(code, [&](TF1Book61& t) {
            for (int c = 1; c <= int(texts.size()); ++c)
                t.SetTextRC(1, c, texts[c - 1]);
            for (const auto& [col, format] : formats) {
                t.SetSelection(1, col, 1, col);
                t.SetNumberFormat(format);
            }
            t.SetDefinedName(QStringLiteral("Строка"), SectionRef(1, 1));
            t.SetDefinedName(QStringLiteral("Все"), SectionRef(1, 1, 1, int(texts.size())));
        });
    }
    // Two books of one template over the document, for PutAndCompare: the first filled by its plans.
    std::pair<std::unique_ptr<DnF1Book>, std::unique_ptr<DnF1Book>> PlannedAndByCell(const QString& code)
    {
        auto planned = NewBook(code, Document.get());
        auto byCell = NewBook(code, Document.get());
        EXPECT_TRUE(planned->Created);
        EXPECT_TRUE(byCell->Created);
        Document->MainDataSet->First();
        return {std::move(planned), std::move(byCell)};
    }
    // The section "Строка" put out on the next row of two books of one template, the one by its
    // plan, the other filled cell by cell as a column section "Все" is; then cells 1..cols of the
    // row compared: their kinds, numbers (with their signs), entries, their columns' widths and
    // the row's height.
    void PutAndCompare(DnF1Book& planned, DnF1Book& byCell, int cols, const QString& what)
    {
        planned.OutputSectionRows(QStringLiteral("Строка"));
        const int row = byCell.CurrentRow + 1;
        byCell.CurrentRow = row;
        byCell.OutputColumnSection(QStringLiteral("Строка"), QStringLiteral("Все"), true, false, false);
        ASSERT_EQ(planned.CurrentRow, row) << what.toStdString();
        for (int c = 1; c <= cols; ++c) {
            const std::string where = QStringLiteral("%1 in column %2").arg(what).arg(c).toStdString();
            EXPECT_EQ(planned.TypeRC(row, c), byCell.TypeRC(row, c)) << where;
            EXPECT_EQ(std::signbit(planned.NumberRC(row, c)), std::signbit(byCell.NumberRC(row, c))) << where;
            EXPECT_EQ(planned.NumberRC(row, c), byCell.NumberRC(row, c)) << where;
            EXPECT_EQ(planned.EntryRC(row, c), byCell.EntryRC(row, c)) << where;
            EXPECT_EQ(planned.ColWidthTwips(c), byCell.ColWidthTwips(c)) << where;
        }
        EXPECT_EQ(planned.RowHeight(row), byCell.RowHeight(row)) << what.toStdString();
    }
    // A book over the document owner, without a template.
    std::unique_ptr<DnF1Book> Bare(TDnCustomAggregate* owner = nullptr)
    {
        return std::make_unique<DnF1Book>(nullptr, QString(), owner, true, false);
    }
    QString Format(DnF1Book& book, const QString& inside) { return DnF1Book::ValueText(book.FormatValue(inside)); }
    // The cells 1..cols of an output row against their template texts substituted and typed into
    // cells of the template's formats.
    void ExpectAsTyped(DnF1Book& book, int row, int cols, const QString& what)
    {
        TF1Book61 typed;
        typed.SetSeparators(book.Separators());
        for (int c = 1; c <= cols; ++c) {
            QString text = book.Template()->EntryRC(1, c);
            book.SubstitutePlaceholders(row, c, text);
            typed.SetSelection(1, c, 1, c);
            typed.SetNumberFormat(book.Template()->CellFormat(book.Template()->Sheet(), 1, c).NumberFormat);
            typed.SetEntryRC(1, c, text);
            const std::string where = QStringLiteral("%1 in column %2").arg(what).arg(c).toStdString();
            EXPECT_EQ(book.TypeRC(row, c), typed.TypeRC(1, c)) << where;
            EXPECT_EQ(std::signbit(book.NumberRC(row, c)), std::signbit(typed.NumberRC(1, c))) << where;
            EXPECT_EQ(book.NumberRC(row, c), typed.NumberRC(1, c)) << where;
            EXPECT_EQ(book.EntryRC(row, c), typed.EntryRC(1, c)) << where;
            EXPECT_EQ(book.CellFormat(book.Sheet(), row, c).NumberFormat, typed.CellFormat(1, 1, c).NumberFormat) << where;
        }
    }
};

TEST_P(LanguageTest, MoneyFormats)
{
    auto book = Bare(Document.get());
    book->SetValue(QStringLiteral("С"), Value(1234.5));
    book->SetValue(QStringLiteral("Ноль"), Value(0));
    struct Case { QString inside, currency, expected; };
    const std::vector<Case> cases = {
        {QStringLiteral("&С&,ДЕНЬГИ,0.00"), QString(), QStringLiteral("1234.50")},
        {QStringLiteral("&С&,ДЕНЬГИ,0.00"), QStringLiteral("руб."), QStringLiteral("1234.50 руб.")},
        {QStringLiteral("&С&,ДЕНЬГИ,"), QString(), QStringLiteral("1234.50")},
        {QStringLiteral("&С&,ДЕНЬГИ,0-00"), QString(), QStringLiteral("1234-50")},
        {QStringLiteral("&С&,ДЕНЬГИ,0-00р"), QString(), QStringLiteral("1234-50 руб.")},
        {QStringLiteral("&С&,ДЕНЬГИ,РУБ.КОП."), QString(), QStringLiteral("1234 руб. 50 коп.")},
        {QStringLiteral("&С&,ДЕНЬГИ,РУБ.КОП."), QStringLiteral("USD"), QStringLiteral("1234-50 USD")},
        {QStringLiteral("&С&,ДЕНЬГИ,КОП."), QString(), QStringLiteral("50")},
        {QStringLiteral("&С&,ДЕНЬГИ,РУБ."), QString(), QStringLiteral("1234")},
        {QStringLiteral("&С&,ДЕНЬГИ,ПРОПИСЬ"), QString(), QStringLiteral("Одна тысяча двести тридцать четыре рубля 50 копеек")},
        {QStringLiteral("&С&,ДЕНЬГИ,ПРОПИСЬР"), QString(), QStringLiteral("Одна тысяча двести тридцать четыре рубля 50 копеек")},
        {QStringLiteral("&С&,ДЕНЬГИ,ПРОПИСЬРУБ"), QString(), QStringLiteral("Одна тысяча двести тридцать четыре")},
        {QStringLiteral("&С&,ДЕНЬГИ,XYZ"), QString(), QStringLiteral("0")},
        {QStringLiteral("&Ноль&,ДЕНЬГИ,0-00,-"), QString(), QStringLiteral("-")},
        {QStringLiteral("&Нет&,ДЕНЬГИ,0-00"), QString(), QStringLiteral("0")},
        {QStringLiteral(" & С & , ДЕНЬГИ , 0.00 "), QString(), QStringLiteral("1234.50")},
    };
    for (const auto& c : cases) {
        book->CurrencyText = c.currency;
        EXPECT_EQ(Format(*book, c.inside), c.expected) << c.inside.toStdString();
    }
    EXPECT_TRUE(TakeMessages().isEmpty());
    // Without FORMAT a money value is a fault of the template: its message, and 0.
    EXPECT_EQ(Format(*book, QStringLiteral("&С&,ДЕНЬГИ")), QStringLiteral("0"));
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Ошибка: Неверно заданы параметры \\&С&/\\ДЕНЬГИ/")});
}

TEST_P(LanguageTest, PaymentDocumentsInWholeRoubles)
{
    auto book = Bare(Document.get());
    EXPECT_TRUE(book->WithoutKopecks);
    EXPECT_EQ(book->OwnerKey, QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
    EXPECT_EQ(Format(*book, QStringLiteral("<H._SUM_>,ДЕНЬГИ,0-00")), QStringLiteral("1500="));
    EXPECT_EQ(Format(*book, QStringLiteral("<H._SUM_>,ДЕНЬГИ,ПРОПИСЬ")), QStringLiteral("Одна тысяча пятьсот рублей"));
    // Another kind of document keeps its kopecks.
    Document->ObjectKey = QStringLiteral("СЧЕТ");
    auto other = Bare(Document.get());
    EXPECT_FALSE(other->WithoutKopecks);
    EXPECT_EQ(Format(*other, QStringLiteral("<H._SUM_>,ДЕНЬГИ,0-00")), QStringLiteral("1500-00"));
}

TEST_P(LanguageTest, NumberFormats)
{
    auto book = Bare();
    book->SetValue(QStringLiteral("Н"), Value(12.5));
    book->SetValue(QStringLiteral("Ноль"), Value(0));
    book->SetValue(QStringLiteral("Много"), Value(1234567.891));
    EXPECT_EQ(Format(*book, QStringLiteral("&Н&,ЧИСЛО,0=00")), QStringLiteral("12=50"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Н&,ЧИСЛО,0-00")), QStringLiteral("12-50"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Н&,ЧИСЛО,0=-00")), QStringLiteral("12-50"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Н&,ЧИСЛО")), QStringLiteral("12") + Sep() + QStringLiteral("50"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Н&,ЧИСЛО,")), QStringLiteral("12") + Sep() + QStringLiteral("50"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Н&,ЧИСЛО,0.000")), QStringLiteral("12.500"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Н&,ЧИСЛО,ПРОПИСЬ")), QStringLiteral("Двенадцать целых пять десятых"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Ноль&,ЧИСЛО")), QStringLiteral("0"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Ноль&,ЧИСЛОНОЛЬ")), QStringLiteral("0") + Sep() + QStringLiteral("00"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Ноль&,ЧИСЛО,0.00,пусто")), QStringLiteral("пусто"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Много&,ЧИСЛО,0.00")), QStringLiteral("1234567.89"));
    EXPECT_TRUE(TakeMessages().isEmpty());
    // A text that is no number: the message, and the default as it stood.
    book->SetValue(QStringLiteral("Слово"), Value(QStringLiteral("двенадцать")));
    EXPECT_EQ(Format(*book, QStringLiteral("&Слово&,ЧИСЛО,0.00,?")), QStringLiteral("?"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Слово&,ДЕНЬГИ,0.00")), QStringLiteral("0"));
    EXPECT_EQ(TakeMessages(), (QStringList{QStringLiteral("Ошибка: Неверно заданы параметры \\&Слово&/\\ЧИСЛО/\\0.00/\\?/"),
                                           QStringLiteral("Ошибка: Неверно заданы параметры \\&Слово&/\\ДЕНЬГИ/\\0.00/")}));
}

TEST_P(LanguageTest, DateFormats)
{
    auto book = Bare();
    book->SetValue(QStringLiteral("Д"), Value(QDate(2024, 3, 5)));
    book->SetValue(QStringLiteral("Т"), Value(QStringLiteral("05.11.2023")));
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("ДД"), QStringLiteral("05")},
        {QStringLiteral("ММ"), QStringLiteral("03")},
        {QStringLiteral("ММММ"), QStringLiteral("Март")},
        {QStringLiteral("МММММ"), QStringLiteral("марта")},
        {QStringLiteral("ГГ"), QStringLiteral("24")},
        {QStringLiteral("ГГГГ"), QStringLiteral("2024")},
        {QStringLiteral("ММММ.ГГГГ"), QStringLiteral("марта 2024")},
        {QStringLiteral("МММММ.ГГГГ"), QStringLiteral("Март 2024")},
        {QStringLiteral("ММ.ГГГГ"), QStringLiteral("03.2024")},
        {QStringLiteral("ММММ.ГГГГГ"), QStringLiteral("Март 2024 г.")},
        {QStringLiteral("ДД.ММ.ГГ"), QStringLiteral("05.03.24")},
        {QStringLiteral("ДД.ММ.ГГГГ"), QStringLiteral("05.03.2024")},
        {QStringLiteral("ДД.ММ.ГГГГГ"), QStringLiteral("05.03.2024 г.")},
        {QStringLiteral("ДД.ММММ.ГГГГ"), QStringLiteral("05 марта 2024")},
        {QStringLiteral("ДД.ММММ.ГГГГГ"), QStringLiteral("05 марта 2024 г.")},
        {QStringLiteral("1ММММКВ"), QStringLiteral("Январь")},
        {QStringLiteral("2ММММКВ"), QStringLiteral("Февраль")},
        {QStringLiteral("3ММММКВ"), QStringLiteral("Март")},
        {QStringLiteral("ЧТОТО"), QString()},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(Format(*book, QStringLiteral("&Д&,ДАТА,") + format), expected) << format.toStdString();
    EXPECT_EQ(Format(*book, QStringLiteral("&Д&,ДАТА")), QStringLiteral("05.03.2024"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Т&,ДАТА,ММММ")), QStringLiteral("Ноябрь"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Нет&,ДАТА,ДД,нет даты")), QStringLiteral("нетдаты"));
    EXPECT_TRUE(TakeMessages().isEmpty());
    book->SetValue(QStringLiteral("Плохо"), Value(QStringLiteral("вчера")));
    EXPECT_EQ(Format(*book, QStringLiteral("&Плохо&,ДАТА,ДД,?")), QStringLiteral("?"));
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Ошибка: Неверно заданы параметры \\&Плохо&/\\ДАТА/\\ДД/\\?/")});
}

TEST_P(LanguageTest, StringsNumbersAndTooFewParts)
{
    auto book = Bare(Document.get());
    book->SetValue(QStringLiteral("Текст"), Value(QStringLiteral("  слово  ")));
    EXPECT_EQ(Format(*book, QStringLiteral("&Текст&,СТРОКА")), QStringLiteral("слово"));
    EXPECT_EQ(Format(*book, QStringLiteral("<H._DOCNUM_>,НОМЕР")), QStringLiteral("123"));
    book->SetValue(QStringLiteral("Ном"), Value(QStringLiteral("   0 7")));
    EXPECT_EQ(Format(*book, QStringLiteral("&Ном&,НОМЕР")), QStringLiteral("7"));
    EXPECT_EQ(Format(*book, QStringLiteral("&Текст&,НЕИЗВЕСТНО,x,умолч")), QStringLiteral("умолч"));
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(Format(*book, QStringLiteral("<_DOCDATE_>")), QString());
    EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Ошибка: Недостаточно параметров в \\<_DOCDATE_>/")});
}

TEST_P(LanguageTest, FieldsByPrefixThroughReferencesWithEscaping)
{
    auto book = Bare(Document.get());
    auto fill = [&](QString text) {
        book->SubstitutePlaceholders(1, 1, text);
        return text;
    };
    EXPECT_EQ(fill(QStringLiteral("<_DESCR_>")), QStringLiteral("Бумага"));
    EXPECT_EQ(fill(QStringLiteral("<G._DESCR_>")), QStringLiteral("Бумага"));
    EXPECT_EQ(fill(QStringLiteral("<КОНТРАГЕНТ>")), QStringLiteral("ООО \"Ромашка\""));
    EXPECT_EQ(fill(QStringLiteral("<КОНТРАГЕНТ[ГОРОД]>")), QStringLiteral("Москва"));
    EXPECT_EQ(fill(QStringLiteral("<H.КОНТРАГЕНТ[ГОРОД]>")), QStringLiteral("Нижний /Новгород\\ / К"));
    EXPECT_EQ(fill(QStringLiteral("<H.КОНТРАГЕНТ[ИНН]>")), QStringLiteral("5200000002"));
    EXPECT_EQ(fill(QStringLiteral("№<H._DOCNUM_> от <H.ДАТА>")), QStringLiteral("№000123 от 05.03.2024"));
    EXPECT_EQ(fill(QStringLiteral("<H._SUM_>")), QStringLiteral("1500"));
    EXPECT_EQ(fill(QStringLiteral("<J._DESCR_>")), QStringLiteral("Платёжное поручение №123"));
    EXPECT_EQ(fill(QStringLiteral("<O.ТЕКСТ>")), QStringLiteral("Дополнительно"));
    EXPECT_EQ(fill(QStringLiteral("<H.НАЗНАЧЕНИЕ>")), QStringLiteral("Оплата по счёту №5 /срочно\\"));
    EXPECT_TRUE(TakeMessages().isEmpty());
    // The price of the second row: a float in the user's notation.
    Document->MainDataSet->Fetch();
    Document->MainDataSet->Fetch();
    EXPECT_EQ(fill(QStringLiteral("<_PRICE_>")), QStringLiteral("0") + Sep() + QStringLiteral("1"));
    // An unknown key: the data set's message and an empty value.
    EXPECT_EQ(fill(QStringLiteral("[<НЕТКЛЮЧА>]")), QStringLiteral("[]"));
    EXPECT_EQ(TakeMessages().size(), 1);
    // The report owner: its table only; a book of another owner has no header.
    auto report = Bare(Report.get());
    EXPECT_EQ(report->OwnerKey, QStringLiteral("ОТЧЕТ.ТЕСТ"));
    EXPECT_EQ(report->DataSet2, nullptr);
    QString t = QStringLiteral("<СТАТЬЯ>|<H._DOCNUM_>|");
    report->SubstitutePlaceholders(1, 1, t);
    EXPECT_EQ(t, QStringLiteral("Аренда||"));
}

// A field read row after row follows the book's sets: the same key over another set in its
// place, or over a row of another value, reads that set and that row.
TEST_P(LanguageTest, FieldsFollowTheSetsOfTheBook)
{
    auto book = Bare(Document.get());
    auto fill = [&](QString text) {
        book->SubstitutePlaceholders(1, 1, text);
        return text;
    };
    TDnDataSet* rows = book->MainDataSet;
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(book->DataSet3, nullptr);
    rows->First();
    EXPECT_EQ(fill(QStringLiteral("<_DESCR_>")), QStringLiteral("Бумага"));
    rows->Fetch();
    rows->Fetch();
    EXPECT_EQ(fill(QStringLiteral("<_DESCR_>")), QStringLiteral("Ручка = синяя"));
    book->MainDataSet = book->DataSet3;
    EXPECT_EQ(fill(QStringLiteral("<_DESCR_>")), QStringLiteral("Платёжное поручение №123"));
    book->MainDataSet = rows;
    rows->First();
    EXPECT_EQ(fill(QStringLiteral("<_DESCR_>|<J._DESCR_>")), QStringLiteral("Бумага|Платёжное поручение №123"));
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_P(LanguageTest, NamedValuesAndIndentation)
{
    auto book = Bare(Document.get());
    EXPECT_FALSE(book->OwnsValueTable());
    EXPECT_EQ(book->ValueTable, Document->PrintValues);
    book->SetValue(QStringLiteral("Руководитель"), Value(QStringLiteral("Петров & сыновья")));
    book->TreeLevel = 2;
    auto fill = [&](QString text) {
        book->SubstitutePlaceholders(1, 1, text);
        return text;
    };
    EXPECT_EQ(fill(QStringLiteral("&Руководитель&")), QStringLiteral("Петров / сыновья"));
    EXPECT_EQ(fill(QStringLiteral("&#руководитель&")), QStringLiteral("    Петров / сыновья"));
    EXPECT_EQ(fill(QStringLiteral("<#_DESCR_>")), QStringLiteral("  Бумага"));
    EXPECT_EQ(fill(QStringLiteral("<_DESCR_>")), QStringLiteral("Бумага"));
    EXPECT_EQ(fill(QStringLiteral("&Нет&-&&-")), QStringLiteral("-&&-"));
    EXPECT_EQ(fill(QStringLiteral("a & b")), QStringLiteral("a & b"));
    EXPECT_EQ(fill(QStringLiteral("a > b < c")), QStringLiteral("a > b < c"));
    EXPECT_EQ(fill(QStringLiteral("<#>")), QStringLiteral("<#>"));
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_P(LanguageTest, PassesEndWithoutLooping)
{
    auto book = Bare(Document.get());
    const QStringList nasty = {QStringLiteral("}{<_DESCR_>,СТРОКА}"), QStringLiteral("}}{&a&"), QStringLiteral("{<}"),
                               QStringLiteral("{&}"), QStringLiteral("{< >,x}"), QStringLiteral("{<<<>>>}"),
                               QStringLiteral("&&&&&&"), QStringLiteral("<<>>"), QStringLiteral("{{{<_DESCR_>,СТРОКА}}}")};
    for (QString text : nasty) {
        book->SubstitutePlaceholders(1, 1, text);
        EXPECT_LE(TakeMessages().size(), 1) << text.toStdString();
    }
    QString text = QStringLiteral("}{<_DESCR_>,СТРОКА}");
    book->SubstitutePlaceholders(1, 1, text);
    EXPECT_EQ(text, QStringLiteral("}{Бумага,СТРОКА}"));
    EXPECT_EQ(TakeMessages().size(), 1);
}

// A cell of a section is split into its parts once and built from them on every row: whatever
// its shape, the text, the answer, the messages and the centring are those of the passes over the
// template's text, on one data row and on the next (the cell's fields then known by their place).
TEST_P(LanguageTest, PlannedCellsGiveWhatThePassesGive)
{
    auto book = Bare(Document.get());
    book->SetValue(QStringLiteral("Характеристика"), Value(QStringLiteral("красная")));
    book->SetValue(QStringLiteral("Пусто"), Value(QString()));
    book->SetValue(QStringLiteral("Сумма"), Value(1234.5));
    book->SetValue(QStringLiteral("Ноль"), Value(0));
    book->SetValue(QStringLiteral("Скобка"), Value(QStringLiteral("a{b}c")));
    book->SetValue(QStringLiteral("Закрыта"), Value(QStringLiteral("x}")));
    book->SetValue(QStringLiteral("Фирма"), Value(QStringLiteral("Петров & сыновья")));
    book->TreeLevel = 2;
    struct Case { QString text; bool split; };
    const std::vector<Case> cases = {
        {QStringLiteral("Итого:"), false},                                         // fixed text
        {QStringLiteral("<_DESCR_> &Характеристика&"), true},                      // field and named value
        {QStringLiteral("№<H._DOCNUM_> от <H.ДАТА>"), true},                         // fields and texts
        {QStringLiteral("<#_DESCR_>, <_DESCR_>; <_DESCR_>"), true},                  // repeated, indented
        {QStringLiteral("&#Характеристика& / &Пусто& / &Характеристика&"), true},    // named values, one empty
        {QStringLiteral("[&Пусто&][&Нет&]<_PRICE_>"), true},                         // empty and unknown values
        {QStringLiteral("{&Сумма&,ДЕНЬГИ,0.00} всего"), true},                       // formatted value
        {QStringLiteral("{<H.ДАТА>,ДАТА,ДД.ММММ.ГГГГ} г. {&Сумма&,ЧИСЛО,0-00} <_DESCR_>"), true},
        {QStringLiteral("{&Ноль&,ДЕНЬГИ,0-00,-}"), true},                            // a lone dash: centred
        {QStringLiteral("{&Ноль&,ДЕНЬГИ,0-00,-}{&Пусто&,СТРОКА}"), true},
        {QStringLiteral("{&Ноль&,ДЕНЬГИ,0-00,-}<_DESCR_>"), true},
        {QStringLiteral("{&Сумма&,ДЕНЬГИ}"), true},                                  // a faulty one: its message
        {QStringLiteral("{&Скобка&,СТРОКА} {&Сумма&,ЧИСЛО,0.00} <_DESCR_>"), true},  // a value with braces
        {QStringLiteral("{&Закрыта&,СТРОКА}{&Сумма&,ЧИСЛО,0.00}"), true},
        {QStringLiteral("#(<_PRICE_>+&Сумма&)*2"), true},                            // arithmetic
        {QStringLiteral("&Фирма&: <H.КОНТРАГЕНТ[ГОРОД]>"), true},                    // escaped values
        {QStringLiteral("[<НЕТКЛЮЧА>] <_DESCR_>"), true},                            // a key the set lacks
        {QStringLiteral("&Характеристика&-&Пусто&Характеристика&Сумма&"), false},    // a text between reads as a name
        {QStringLiteral("&Характеристика&&Сумма&"), true},
        {QStringLiteral("a > b <_DESCR_>"), false},                                  // stray and malformed marks
        {QStringLiteral("<_DESCR_> }"), false},
        {QStringLiteral("{<_DESCR_>,СТРОКА"), false},
        {QStringLiteral("}{<_DESCR_>,СТРОКА}"), false},
        {QStringLiteral("{{<_DESCR_>,СТРОКА}}"), false},
        {QStringLiteral("<>x<_DESCR_>"), false},
        {QStringLiteral("< ><_DESCR_>"), false},
        {QStringLiteral("<#> <_DESCR_>"), false},
        {QStringLiteral("&&x"), false},
        {QStringLiteral("a & b"), false},
        {QStringLiteral("<_DESCR_ &Характеристика&>"), false},
        {QStringLiteral("&Характеристика <_DESCR_>&"), false},
        {QStringLiteral("{<}"), false},
        {QStringLiteral("{< >,x}<_DESCR_>"), true},
        {QStringLiteral("{x}<_DESCR_>"), false},
    };
    std::vector<TSectionCell> cells;
    for (const Case& c : cases)
        cells.push_back(TSectionCell::Of(1, c.text, false));
    TDnDataSet* rows = Document->MainDataSet;
    rows->First();
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const std::string where = cases[i].text.toStdString() + (pass ? " (next row)" : "");
            EXPECT_EQ(cells[i].Parts != nullptr, cases[i].split) << where;
            const int row = int(i) * 2 + 1;
            QString passes = cases[i].text;
            const bool replaced = cells[i].What != TSectionCell::Kind::Literal && book->SubstitutePlaceholders(row, 1, passes);
            const QStringList passMessages = TakeMessages();
            QString planned;
            EXPECT_EQ(book->SubstituteCell(row + 1, 1, cells[i], planned), replaced) << where;
            EXPECT_EQ(planned, passes) << where;
            EXPECT_EQ(TakeMessages(), passMessages) << where;
            book->SetActiveCell(row, 1);
            const int align = book->HAlign();
            book->SetActiveCell(row + 1, 1);
            EXPECT_EQ(book->HAlign(), align) << where;
        }
        rows->Fetch();
        rows->Fetch();
    }
    // The dash centres its cell: the comparison above is not of two cells left alone.
    book->SetActiveCell(17, 1);
    EXPECT_EQ(book->HAlign(), int(F1::HAlignCenter));
}

// A cell of fields and named values is built from the texts the row holds: whatever the stored
// text (blanks at either end, empty, null, escaped marks, "#", "=", "{"), each placeholder at the
// start, in the middle and at the end, twice in one cell, indented, next to numbers and dates, the
// planned cell gives the passes' text; a few are written out as the text they must give.
TEST_P(LanguageTest, PlannedTextsOfFieldsAndNamedValuesGiveWhatThePassesGive)
{
    auto book = Bare(Document.get());
    book->TreeLevel = 1;
    book->SetValue(QStringLiteral("Сумма"), Value(1234.5));
    book->SetValue(QStringLiteral("Пусто"), Value(QString()));
    book->SetValue(QStringLiteral("Решетка"), Value(QStringLiteral("#=1")));
    book->SetValue(QStringLiteral("Метки"), Value(QStringLiteral("<&>")));
    const QStringList templates = {
        QStringLiteral("<_DESCR_> &Характеристика&"),
        QStringLiteral("№ <_DESCR_>, шт"),
        QStringLiteral("итог: <_DESCR_>"),
        QStringLiteral("<_DESCR_><_DESCR_>"),
        QStringLiteral("<#_DESCR_>|&#Пусто&|&#Решетка&"),
        QStringLiteral("&Сумма& = <_PRICE_> на <H.ДАТА>: <_DESCR_>"),
        QStringLiteral("&Метки&<_DESCR_>"),
    };
    std::vector<TSectionCell> cells;
    for (const QString& text : templates) {
        cells.push_back(TSectionCell::Of(1, text, false));
        ASSERT_NE(cells.back().Parts, nullptr) << text.toStdString();
    }
    TDnDataSet* rows = Document->MainDataSet;
    rows->First();
    const std::vector<std::optional<QString>> stored = {
        QStringLiteral("Склад  "), QStringLiteral("  Склад"), QStringLiteral("a<b>&c"), QStringLiteral("=1+2"),
        QStringLiteral("#"),       QStringLiteral("{x}"),     QStringLiteral("   "),    QString(),
        std::nullopt,              QStringLiteral("Склад"),
    };
    for (const auto& one : stored) {
        rows->Edit();
        if (one)
            rows->ctClientDataSet1->FieldByName(QStringLiteral("DESCR_"))->SetValue(Value(*one));
        else
            rows->ctClientDataSet1->FieldByName(QStringLiteral("DESCR_"))->Clear();
        rows->Post();
        for (int level : {0, 2}) {
            book->TreeLevel = level;
            for (size_t i = 0; i < cells.size(); ++i) {
                const std::string where = templates[int(i)].toStdString() + " of " + (one ? *one : QStringLiteral("null")).toStdString()
                                          + " at level " + std::to_string(level);
                QString passes = templates[int(i)];
                EXPECT_TRUE(book->SubstitutePlaceholders(1, 1, passes)) << where;
                QString planned;
                EXPECT_TRUE(book->SubstituteCell(2, 1, cells[i], planned)) << where;
                EXPECT_EQ(planned, passes) << where;
            }
        }
    }
    // The texts themselves, for the last stored text and the one with marks.
    book->TreeLevel = 2;
    const auto plannedText = [&](const QString& text) {
        QString planned;
        book->SubstituteCell(2, 1, TSectionCell::Of(1, text, false), planned);
        return planned;
    };
    EXPECT_EQ(plannedText(QStringLiteral("<_DESCR_> &Характеристика&")), QStringLiteral("Склад "));
    EXPECT_EQ(plannedText(QStringLiteral("<#_DESCR_>|&#Пусто&|&#Решетка&")), QStringLiteral("  Склад|    |    #=1"));
    EXPECT_EQ(plannedText(QStringLiteral("&Метки&<_DESCR_>")), QStringLiteral("//\\Склад"));
    rows->Edit();
    rows->ctClientDataSet1->FieldByName(QStringLiteral("DESCR_"))->SetValue(Value(QStringLiteral("a<b>&c  ")));
    rows->Post();
    EXPECT_EQ(plannedText(QStringLiteral("№ <_DESCR_>, шт")), QStringLiteral("№ a/b\\/c, шт"));
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// A date is written as its value writes it, whether it comes as a date or as a date-time at
// midnight: the first and the last day of the four-digit years, the day before the Gregorian
// reform's first leap rule matters, the spreadsheet's day zero, and days the short format does
// not write in four digits (year 10000, years before Christ).
TEST(TemplateLanguage, DatesWrittenAsTheirValuesWriteThem)
{
    constexpr qint64 msPerDay = 86400000;
    const QDate days[] = {QDate(1, 1, 1),     QDate(1582, 10, 15), QDate(1600, 2, 29), QDate(1899, 12, 30),
                          QDate(1970, 1, 1),  QDate(2024, 3, 5),   QDate(9999, 12, 31), QDate(10000, 1, 1),
                          QDate(-44, 3, 15)};
    for (const QDate& day : days) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        const qint64 jd = day.toJulianDay();
        EXPECT_EQ(DnF1Book::ValueText(Value::fromJulianDay(jd)), Value::fromJulianDay(jd).toString());
        EXPECT_EQ(DnF1Book::ValueText(Value::fromDateTimeMs(jd * msPerDay)), Value::fromJulianDay(jd).toString());
        // Another time of the day keeps its time.
        const Value noon = Value::fromDateTimeMs(jd * msPerDay + msPerDay / 2);
        EXPECT_EQ(DnF1Book::ValueText(noon), noon.toString());
    }
}

TEST(TemplateLanguage, ArithmeticTexts)
{
    EXPECT_TRUE(DnF1Book::IsArithmeticText(QStringLiteral("#(2+3)*4")));
    EXPECT_TRUE(DnF1Book::IsArithmeticText(QStringLiteral("#(1,5-0.5)/2")));
    EXPECT_FALSE(DnF1Book::IsArithmeticText(QStringLiteral("#(+)")));
    EXPECT_FALSE(DnF1Book::IsArithmeticText(QStringLiteral("#(2+x)")));
    EXPECT_EQ(DnF1Book::EscapeValue(Value(QStringLiteral("<a&b>"))).toString(), QStringLiteral("/a/b\\"));
    EXPECT_EQ(DnF1Book::EscapeValue(Value(12.5)).toDouble(), 12.5);
}

// A template whose one row holds every kind of cell.
void BuildRow(TF1Book61& t)
{
    t.SetTextRC(1, 1, QStringLiteral("<#_DESCR_>"));
    t.SetTextRC(1, 2, QStringLiteral("<_QTY_>"));
    t.SetTextRC(1, 3, QStringLiteral("{<_SUM_>,ЧИСЛО}"));
    t.SetTextRC(1, 4, QStringLiteral("SUM_<_SUM_>"));
    t.SetFormulaRC(1, 5, QStringLiteral("B1*2"));
    t.SetTextRC(1, 6, QStringLiteral("#(2+3)*4"));
    t.SetTextRC(1, 7, QStringLiteral("#(2+3)*4"));
    t.SetTextRC(1, 8, QStringLiteral("#(1/0)"));
    t.SetTextRC(1, 9, QStringLiteral("<H.ДАТА>"));
    t.SetTextRC(1, 10, QStringLiteral("&Формула&"));
    t.SetTextRC(1, 11, QStringLiteral("{<_SUM_>,ДЕНЬГИ,0-00,-}"));
    t.SetSelection(1, 2, 1, 3);
    t.SetNumberFormat(QStringLiteral("0.000"));
    t.SetSelection(1, 6, 1, 6);
    t.SetNumberFormat(QStringLiteral("0"));
    t.SetSelection(1, 8, 1, 8);
    t.SetNumberFormat(QStringLiteral("0.00"));
    t.SetTextRC(1, 12, QStringLiteral("<H.НАЗНАЧЕНИЕ> <H.НАЗНАЧЕНИЕ>"));
    t.SetSelection(1, 12, 1, 12);
    t.SetWordWrap(true);
    t.SetColWidthTwips(12, 12, 1200);
    t.SetSelection(1, 1, 1, 11);
    t.SetValidation(QString(), QString());
    t.SetSelection(1, 1, 1, 1);
    t.SetValidation(QStringLiteral("IDREF="), QStringLiteral("(ID=<_ID_>|Имя=<_DESCR_>|Итог=&Формула&|Нет=&Нет&)"));
    t.SetDefinedName(QStringLiteral("Таблица"), SectionRef(1, 1));
}

TEST_P(LanguageTest, RowsFilledCellByCell)
{
    WriteTemplate(QStringLiteral("СТРОКИ"), BuildRow);
    auto book = NewBook(QStringLiteral("СТРОКИ"), Document.get());
    ASSERT_TRUE(book->Created);
    book->SetValue(QStringLiteral("Формула"), Value(QStringLiteral("=SUM(1|2)")));
    book->TreeLevel = 1;
    TDnDataSet* rows = Document->MainDataSet;
    rows->First();
    while (rows->Fetch())
        book->OutputSection(QStringLiteral("Таблица"));
    ASSERT_EQ(book->CurrentRow, 3);
    EXPECT_EQ(book->EntryRC(1, 1), QStringLiteral(" Бумага"));
    EXPECT_EQ(book->TypeRC(1, 2), F1::ValueKind::Number);
    EXPECT_DOUBLE_EQ(book->NumberRC(1, 2), 2);
    EXPECT_DOUBLE_EQ(book->NumberRC(2, 3), 1);
    EXPECT_EQ(book->TypeRC(1, 3), F1::ValueKind::Number);
    EXPECT_DOUBLE_EQ(book->NumberRC(1, 3), 501);
    EXPECT_TRUE(book->EntryRC(1, 4).isEmpty());
    EXPECT_EQ(book->FormulaRC(2, 5), QStringLiteral("B2*2"));
    EXPECT_DOUBLE_EQ(book->NumberRC(2, 5), 20);
    EXPECT_DOUBLE_EQ(book->NumberRC(1, 6), 20);
    EXPECT_EQ(book->EntryRC(1, 7), QStringLiteral("#(2+3)*4"));   // a text cell stays as it is
    EXPECT_EQ(book->EntryRC(1, 8), QStringLiteral("#(1/0)"));     // refused by the evaluator
    EXPECT_EQ(book->EntryRC(1, 9), QStringLiteral("05.03.2024"));
    EXPECT_EQ(book->TypeRC(1, 9), F1::ValueKind::Number);
    // Data that begins with "=" never becomes a formula.
    EXPECT_TRUE(book->FormulaRC(1, 10).isEmpty());
    EXPECT_EQ(book->TypeRC(1, 10), F1::ValueKind::Text);
    EXPECT_EQ(book->EntryRC(1, 10), QStringLiteral("=SUM(1|2)"));
    EXPECT_EQ(book->EntryRC(3, 1), QStringLiteral(" =1+2"));
    EXPECT_EQ(book->EntryRC(3, 11), QStringLiteral("-"));
    // The last cell written is left active, as writing it made it.
    EXPECT_EQ(book->Row(), 3);
    EXPECT_EQ(book->Col(), 12);
    book->SetActiveCell(3, 11);
    EXPECT_EQ(book->HAlign(), int(F1::HAlignCenter));
    // The wrapped purpose made its row higher than one line.
    EXPECT_GT(book->RowHeight(1), 255);
    // One evaluator message for the division by zero on each row.
    const QStringList m = TakeMessages();
    EXPECT_EQ(m.size(), 3) << m.join(u'\n').toStdString();
    // The link lists: one row per output cell with a list, values escaped for the list.
    ASSERT_EQ(book->LinkTable->RecordCount(), 3);
    book->LinkTable->First();
    EXPECT_EQ(book->LinkTable->FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("Лист1|0000000001|0000000001"));
    EXPECT_EQ(book->LinkTable->FieldByName(QStringLiteral("VALUE"))->AsString(),
              QStringLiteral("ID=1|Имя=Бумага|Итог=%3DSUM%281%7C2%29|Нет="));
    book->LinkTable->Next();
    const auto entries = SplitLinkList(book->LinkTable->FieldByName(QStringLiteral("VALUE"))->AsString());
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[1].second, QStringLiteral("Ручка = синяя"));
    EXPECT_EQ(entries[2].second, QStringLiteral("=SUM(1|2)"));
    // A lone "&" ends the named-value pass; the list is stored as it stands then.
    book->SetTemplateCellText(1, 1, QStringLiteral("x"), QStringLiteral("Таблица"), QString());
    book->Template()->SetActiveCell(1, 1);
    book->Template()->SetValidation(QString(), QStringLiteral("(A=<_ID_>|B=&Формула& & 1)"));
    book->OutputSection(QStringLiteral("Таблица"));
    book->LinkTable->Last();
    EXPECT_EQ(book->LinkTable->FieldByName(QStringLiteral("VALUE"))->AsString(), QStringLiteral("A=3|B=%3DSUM%281%7C2%29 & 1"));
}

// A number read by a table's usual cell lands in the sheet exactly as typing its text would put
// it there: the same kind, the same number to the last bit, the same entry; a text cell keeps
// the text, an indented one the blanks.
TEST_P(LanguageTest, FieldNumbersLandAsTheirTypedText)
{
    WriteTemplate(QStringLiteral("ЧИСЛА"), [](TF1Book61& t) {
        const QStringList texts = {QStringLiteral("<_QTY_>"), QStringLiteral("<_QTY_>"), QStringLiteral("<_QTY_>"),
                                   QStringLiteral("<#_QTY_>"), QStringLiteral("<_ID_>"), QStringLiteral("<_DESCR_>"),
                                   QStringLiteral("<_QTY_>")};
        for (int c = 1; c <= int(texts.size()); ++c)
            t.SetTextRC(1, c, texts[c - 1]);
        t.SetSelection(1, 2, 1, 2);
        t.SetNumberFormat(QStringLiteral("@"));
        t.SetSelection(1, 3, 1, 3);
        t.SetNumberFormat(QStringLiteral("0.00"));
        // A wrapped cell measures the number's text for its row's height.
        t.SetSelection(1, 7, 1, 7);
        t.SetWordWrap(true);
        t.SetDefinedName(QStringLiteral("Строка"), SectionRef(1, 1));
    });
    auto book = NewBook(QStringLiteral("ЧИСЛА"), Document.get());
    ASSERT_TRUE(book->Created);
    book->TreeLevel = 2;
    TDnDataSet* rows = Document->MainDataSet;
    rows->First();
    // No number (a null field) reads as zero.
    const std::vector<std::optional<double>> numbers = {0.1 + 0.2, -0.0, -1234.125, 0.0, 98765.432, 1e-3, std::nullopt};
    for (const std::optional<double> number : numbers) {
        rows->Edit();
        if (number)
            rows->SetFieldValue(QStringLiteral("_QTY_"), Value(*number));
        else
            rows->ctClientDataSet1->FieldByName(QStringLiteral("QTY_"))->Clear();
        rows->Post();
        ASSERT_EQ(rows->ctClientDataSet1->FieldByName(QStringLiteral("QTY_"))->IsNull(), !number);
        book->OutputSection(QStringLiteral("Строка"));
        const int row = book->CurrentRow;
        // The same texts typed into cells of the same formats.
        TF1Book61 typed;
        typed.SetSeparators(book->Separators());
        for (int c = 1; c <= 7; ++c) {
            QString text = book->Template()->EntryRC(1, c);
            book->SubstitutePlaceholders(row, c, text);
            typed.SetSelection(1, c, 1, c);
            typed.SetNumberFormat(book->CellFormat(book->Sheet(), row, c).NumberFormat);
            typed.SetEntryRC(1, c, text);
            const QString what = number ? QString::number(*number) : QStringLiteral("null");
            const std::string where = QStringLiteral("%1 in column %2").arg(what).arg(c).toStdString();
            EXPECT_EQ(book->TypeRC(row, c), typed.TypeRC(1, c)) << where;
            EXPECT_EQ(std::signbit(book->NumberRC(row, c)), std::signbit(typed.NumberRC(1, c))) << where;
            EXPECT_EQ(book->NumberRC(row, c), typed.NumberRC(1, c)) << where;
            EXPECT_EQ(book->EntryRC(row, c), typed.EntryRC(1, c)) << where;
        }
        EXPECT_EQ(book->TypeRC(row, 1), F1::ValueKind::Number);
        EXPECT_EQ(book->TypeRC(row, 2), F1::ValueKind::Text);
        if (!number)
            EXPECT_EQ(book->NumberRC(row, 1), 0.0);
    }
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// A number field of a planned row, written straight into the cell its copied row holds, lands as
// the same template row filled cell by cell as a column section lands: the values and their
// entries, a text format keeping the number's text, the merged block measured across its columns
// and every column widened as far, row after row of wider and narrower numbers.
TEST_P(LanguageTest, PlannedNumbersLandAsTheRowFilledCellByCell)
{
    WriteTemplate(QStringLiteral("ЧИСЛА_ШИРИНА"), [](TF1Book61& t) {
        for (int c = 1; c <= 6; ++c)
            if (c != 3)
                t.SetTextRC(1, c, QStringLiteral("<_QTY_>"));
        t.SetColWidthTwips(1, 6, 300);
        t.SetSelection(1, 1, 1, 4);
        t.SetNumberFormat(QStringLiteral("# ##0.00"));
        t.SetSelection(1, 2, 1, 3);
        TF1CellFormat merged;
        merged.SetMergeCells(true);
        t.SetCellFormat(merged);
        t.SetSelection(1, 5, 1, 5);
        t.SetNumberFormat(QStringLiteral("@"));
        t.SetSelection(1, 6, 1, 6);
        t.SetNumberFormat(QStringLiteral("0.000"));
        t.SetDefinedName(QStringLiteral("Строка"), SectionRef(1, 1));
        t.SetDefinedName(QStringLiteral("Все"), SectionRef(1, 1, 1, 6));
    });
    auto [planned, byCell] = PlannedAndByCell(QStringLiteral("ЧИСЛА_ШИРИНА"));
    ASSERT_TRUE(planned->Created && byCell->Created);
    TDnDataSet* rows = Document->MainDataSet;
    const double numbers[] = {12.5, 98765432.125, -0.0, 7, -98765.432, 0, 1e-3};
    int row = 0;
    for (const double number : numbers) {
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_QTY_"), Value(number));
        rows->Post();
        PutAndCompare(*planned, *byCell, 6, QString::number(number));
        ++row;
        ASSERT_EQ(planned->CurrentRow, row);
        EXPECT_EQ(planned->TypeRC(row, 1), F1::ValueKind::Number);
        EXPECT_EQ(planned->TypeRC(row, 5), F1::ValueKind::Text);
    }
    // The widest number widened its columns past the template's width.
    EXPECT_GT(planned->ColWidthTwips(1), 300);
    EXPECT_GT(planned->ColWidthTwips(2) + planned->ColWidthTwips(3), 600);
    EXPECT_EQ(planned->SaveToVts(), byCell->SaveToVts());
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// A text field of a planned row, written straight into the cell its copied row holds, lands as the
// same template row filled cell by cell: in a cell of the general format, of the text format, a
// wrapped one made as high as its text, a number format's cell widened to the text and a merged
// block of a number format measured across its columns; texts with marks, totals marks, texts
// typing reads as a number or a date, "=" texts, blanks and a null, row after row.
TEST_P(LanguageTest, PlannedTextsLandAsTheRowFilledCellByCell)
{
    WriteTemplate(QStringLiteral("ТЕКСТЫ_ШИРИНА"), [](TF1Book61& t) {
        for (int c = 1; c <= 6; ++c)
            if (c != 6)
                t.SetTextRC(1, c, QStringLiteral("<_DESCR_>"));
        t.SetColWidthTwips(1, 6, 400);
        t.SetSelection(1, 2, 1, 2);
        t.SetNumberFormat(QStringLiteral("@"));
        t.SetSelection(1, 3, 1, 3);
        t.SetWordWrap(true);
        t.SetSelection(1, 4, 1, 6);
        t.SetNumberFormat(QStringLiteral("# ##0.00"));
        t.SetSelection(1, 5, 1, 6);
        TF1CellFormat merged;
        merged.SetMergeCells(true);
        t.SetCellFormat(merged);
        t.SetDefinedName(QStringLiteral("Строка"), SectionRef(1, 1));
        t.SetDefinedName(QStringLiteral("Все"), SectionRef(1, 1, 1, 6));
    });
    auto [planned, byCell] = PlannedAndByCell(QStringLiteral("ТЕКСТЫ_ШИРИНА"));
    ASSERT_TRUE(planned->Created && byCell->Created);
    TDnDataSet* rows = Document->MainDataSet;
    const std::vector<std::optional<QString>> texts = {
        QStringLiteral("Склад"),
        QStringLiteral("Материалы на складе готовой продукции второго цеха, счёт 10.01 и далее"),
        QStringLiteral("0"),
        QStringLiteral("12 "),
        QStringLiteral("05.03.2024"),
        QStringLiteral("=1+2"),
        QStringLiteral("a<b>&c"),
        QStringLiteral("SUM_1"),
        QStringLiteral("   "),
        std::nullopt,
        QStringLiteral("Бумага офисная"),
    };
    for (const std::optional<QString>& text : texts) {
        rows->Edit();
        if (text)
            rows->ctClientDataSet1->FieldByName(QStringLiteral("DESCR_"))->SetValue(Value(*text));
        else
            rows->ctClientDataSet1->FieldByName(QStringLiteral("DESCR_"))->Clear();
        rows->Post();
        PutAndCompare(*planned, *byCell, 6, text ? u'"' + *text + u'"' : QStringLiteral("null"));
    }
    // The long text widened the number format's column and made the wrapped row higher.
    EXPECT_GT(planned->ColWidthTwips(4), 400);
    EXPECT_GT(planned->RowHeight(2), planned->RowHeight(1));
    EXPECT_EQ(planned->SaveToVts(), byCell->SaveToVts());
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// The fields of a planned row follow the book's sets from row to row as a row filled cell by cell
// follows them: the next record, another set of the same table put in the main slot and then the
// first one again, a set closed and opened again, a set opened on fields of other types, a field
// gone, and the user's decimal separator changed between two rows; the numbers, texts and widths
// land as the cells filled one by one put them.
TEST_P(LanguageTest, PlannedFieldsFollowTheSetsFromRowToRow)
{
    WriteRowTemplate(QStringLiteral("ПОЛЯ_НАБОРОВ"),
                     {QStringLiteral("<_QTY_>"), QStringLiteral("<_DESCR_>"), QStringLiteral("<J._DESCR_>"),
                      QStringLiteral("<_PRICE_>"), QStringLiteral("<_QTY_> шт")},
                     {{4, QStringLiteral("0.00")}});
    auto [planned, byCell] = PlannedAndByCell(QStringLiteral("ПОЛЯ_НАБОРОВ"));
    ASSERT_TRUE(planned->Created && byCell->Created);
    TDnDataSet* rows = Document->MainDataSet;
    // A second set over the same table, on its last record.
    auto* other = new TDnDataSet(Document.get(), QStringLiteral("ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
    ASSERT_TRUE(other->Open());
    other->Last();
    const auto mainSet = [&](TDnDataSet* set) {
        planned->MainDataSet = set;
        byCell->MainDataSet = set;
    };
    // The main set's client data set opened anew on the fields given, with one record.
    const auto reopen = [&](const cds::FieldDefs& defs, const std::vector<Value>& values) {
        cds::ClientDataSet* data = rows->ctClientDataSet1;
        data->Close();
        data->ClearFields();
        data->SetFieldDefs(defs);
        data->CreateDataSet();
        data->Append();
        for (size_t i = 0; i < values.size(); ++i)
            data->Fields(int(i))->SetValue(values[i]);
        data->Post();
        data->First();
    };
    using cds::FieldType;
    struct TChange {
        const char* What;
        std::function<void()> Make;
        QString Descr;   // the text the row's second cell shows then
    };
    const std::vector<TChange> changes = {
        {"the first record", [] {}, QStringLiteral("Бумага")},
        {"the next record", [&] { rows->Next(); }, QStringLiteral("Ручка = синяя")},
        {"another set in the slot", [&] { mainSet(other); }, QStringLiteral("=1+2")},
        {"the first set again", [&] { mainSet(rows); }, QStringLiteral("Ручка = синяя")},
        {"the set opened again",
         [&] {
             ASSERT_TRUE(rows->Open());
             rows->First();
         },
         QStringLiteral("Бумага")},
        {"the separator changed", [&] { UseSeparator(Separator == u'.' ? u',' : u'.'); }, QStringLiteral("Бумага")},
        {"the separator back", [&] { UseSeparator(QChar::fromLatin1(GetParam())); }, QStringLiteral("Бумага")},
        {"fields of other types",
         [&] {
             reopen({{QStringLiteral("ID_"), FieldType::Integer}, {QStringLiteral("DESCR_"), FieldType::Float},
                     {QStringLiteral("QTY_"), FieldType::String, 20}, {QStringLiteral("PRICE_"), FieldType::Float},
                     {QStringLiteral("SUM_"), FieldType::Float}, {QStringLiteral("IDKAG_"), FieldType::Integer}},
                    {Value(9), Value(12.5), Value(QStringLiteral("много")), Value(3.25), Value(0.5), Value(20)});
         },
         QStringLiteral("12") + Sep() + QStringLiteral("5")},
        {"fields in another order",
         [&] {
             reopen({{QStringLiteral("PRICE_"), FieldType::Float}, {QStringLiteral("QTY_"), FieldType::Float},
                     {QStringLiteral("IDKAG_"), FieldType::Integer}, {QStringLiteral("SUM_"), FieldType::Float},
                     {QStringLiteral("ID_"), FieldType::Integer}, {QStringLiteral("DESCR_"), FieldType::String, 40}},
                    {Value(7.75), Value(4.0), Value(21), Value(31.0), Value(8), Value(QStringLiteral("Скрепки"))});
         },
         QStringLiteral("Скрепки")},
        {"a field gone",
         [&] {
             reopen({{QStringLiteral("ID_"), FieldType::Integer}, {QStringLiteral("DESCR_"), FieldType::String, 40},
                     {QStringLiteral("PRICE_"), FieldType::Float}, {QStringLiteral("SUM_"), FieldType::Float},
                     {QStringLiteral("IDKAG_"), FieldType::Integer}},
                    {Value(6), Value(QStringLiteral("Клей")), Value(1.5), Value(1.5), Value(20)});
         },
         QStringLiteral("Клей")},
    };
    for (const TChange& change : changes) {
        change.Make();
        PutAndCompare(*planned, *byCell, 5, QLatin1String(change.What));
        const int row = planned->CurrentRow;
        EXPECT_EQ(planned->EntryRC(row, 2), change.Descr) << change.What;
        EXPECT_EQ(planned->EntryRC(row, 3), QStringLiteral("Платёжное поручение №123")) << change.What;
    }
    EXPECT_EQ(planned->SaveToVts(), byCell->SaveToVts());
    TakeMessages();
}

// A text field read by a table's usual cell lands as its value's text would: without its
// trailing blanks, its marks escaped, a totals mark leaving the cell empty, a text that reads as
// a number entered as one, a leading "=" kept as text; a cell of the text format keeps every
// text as it is, a wrapped cell as a plain one.
TEST_P(LanguageTest, FieldTextsLandAsTheirValuesText)
{
    WriteTemplate(QStringLiteral("ТЕКСТЫ"), [](TF1Book61& t) {
        for (int c = 1; c <= 3; ++c)
            t.SetTextRC(1, c, QStringLiteral("<_DESCR_>"));
        t.SetSelection(1, 2, 1, 2);
        t.SetNumberFormat(QStringLiteral("@"));
        t.SetSelection(1, 3, 1, 3);
        t.SetWordWrap(true);
        t.SetDefinedName(QStringLiteral("Строка"), SectionRef(1, 1));
    });
    auto book = NewBook(QStringLiteral("ТЕКСТЫ"), Document.get());
    ASSERT_TRUE(book->Created);
    TDnDataSet* rows = Document->MainDataSet;
    rows->First();
    struct TCase {
        std::optional<QString> Stored;
        QString Plain;     // the entry of a cell of the general format
        QString AsText;    // ... and of the text format
        bool Number;       // whether the general cell holds a number
    };
    const std::vector<TCase> cases = {
        {QStringLiteral("Склад  "), QStringLiteral("Склад"), QStringLiteral("Склад"), false},
        {QStringLiteral("  Склад"), QStringLiteral("  Склад"), QStringLiteral("  Склад"), false},
        {QStringLiteral("a<b>&c"), QStringLiteral("a/b\\/c"), QStringLiteral("a/b\\/c"), false},
        {QStringLiteral("=1+2"), QStringLiteral("=1+2"), QStringLiteral("=1+2"), false},
        {QStringLiteral("12 "), QStringLiteral("12"), QStringLiteral("12"), true},
        {QStringLiteral("SUM_1"), QString(), QString(), false},
        {QStringLiteral("   "), QString(), QString(), false},
        {std::nullopt, QString(), QString(), false},
        {QStringLiteral("Склад"), QStringLiteral("Склад"), QStringLiteral("Склад"), false},
    };
    for (const TCase& one : cases) {
        rows->Edit();
        if (one.Stored)
            rows->ctClientDataSet1->FieldByName(QStringLiteral("DESCR_"))->SetValue(Value(*one.Stored));
        else
            rows->ctClientDataSet1->FieldByName(QStringLiteral("DESCR_"))->Clear();
        rows->Post();
        book->OutputSection(QStringLiteral("Строка"));
        const int row = book->CurrentRow;
        const std::string where = (one.Stored ? *one.Stored : QStringLiteral("null")).toStdString();
        for (const int c : {1, 3}) {
            EXPECT_EQ(book->EntryRC(row, c), one.Plain) << where << " in column " << c;
            if (!one.Plain.isEmpty())
                EXPECT_EQ(book->TypeRC(row, c), one.Number ? F1::ValueKind::Number : F1::ValueKind::Text) << where;
        }
        EXPECT_EQ(book->EntryRC(row, 2), one.AsText) << where;
        if (!one.AsText.isEmpty())
            EXPECT_EQ(book->TypeRC(row, 2), F1::ValueKind::Text) << where;
    }
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// A text field's totals and arithmetic marks are found whatever letters the text begins with:
// a totals mark of either kind leaves the cell empty, a text only beginning like one (or with
// the mark's letter in another alphabet) lands as it is, in a cell of the general format and of
// the text format alike.
TEST_P(LanguageTest, FieldTextsKeepOrDropTheirMarksByTheirBeginnings)
{
    WriteTemplate(QStringLiteral("ТЕКСТЫ_МЕТКИ"), [](TF1Book61& t) {
        for (int c = 1; c <= 2; ++c)
            t.SetTextRC(1, c, QStringLiteral("<_DESCR_>"));
        t.SetSelection(1, 2, 1, 2);
        t.SetNumberFormat(QStringLiteral("@"));
        t.SetDefinedName(QStringLiteral("Строка"), SectionRef(1, 1));
    });
    auto book = NewBook(QStringLiteral("ТЕКСТЫ_МЕТКИ"), Document.get());
    ASSERT_TRUE(book->Created);
    TDnDataSet* rows = Document->MainDataSet;
    rows->First();
    struct TCase {
        QString Stored;
        QString Entry;   // of both cells
    };
    const std::vector<TCase> cases = {
        {QStringLiteral("ITOG_12"), QString()},
        {QStringLiteral("SUM_Сумма"), QString()},
        {QStringLiteral("ИТОГ_1"), QStringLiteral("ИТОГ_1")},
        {QStringLiteral("ITOG"), QStringLiteral("ITOG")},
        {QStringLiteral("SUMMA"), QStringLiteral("SUMMA")},
        {QStringLiteral("ISUM_1"), QStringLiteral("ISUM_1")},
        {QStringLiteral("S"), QStringLiteral("S")},
        {QStringLiteral("#1 Склад"), QStringLiteral("#1 Склад")},
        {QStringLiteral("#(Склад)"), QStringLiteral("#(Склад)")},
    };
    for (const TCase& one : cases) {
        rows->Edit();
        rows->ctClientDataSet1->FieldByName(QStringLiteral("DESCR_"))->SetValue(Value(one.Stored));
        rows->Post();
        book->OutputSection(QStringLiteral("Строка"));
        const int row = book->CurrentRow;
        for (const int c : {1, 2}) {
            EXPECT_EQ(book->EntryRC(row, c), one.Entry) << one.Stored.toStdString() << " in column " << c;
            if (!one.Entry.isEmpty())
                EXPECT_EQ(book->TypeRC(row, c), F1::ValueKind::Text) << one.Stored.toStdString() << " in column " << c;
        }
    }
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// A named value the book stored as a number (whole or floating-point, set plainly or as a
// running total, or written over by another hand) lands as typing its text would put it, in
// cells of every format, indented and within a text.
TEST_P(LanguageTest, NamedNumbersLandAsTheirTypedText)
{
    WriteRowTemplate(QStringLiteral("ИМЕНА"),
                     {QStringLiteral("&В&"), QStringLiteral("&В&"), QStringLiteral("&В&"), QStringLiteral("&#В&"), QStringLiteral("&В& шт")},
                     {{2, QStringLiteral("@")}, {3, QStringLiteral("0.00")}});
    auto book = NewBook(QStringLiteral("ИМЕНА"), Document.get());
    ASSERT_TRUE(book->Created);
    book->TreeLevel = 1;
    const auto otherHand = [&book](const QString& text) {
        cds::ClientDataSet* table = book->ValueTable;
        ASSERT_TRUE(table->Locate(QStringLiteral("KIND"), {Value(QStringLiteral("В"))}, cds::LocateCaseInsensitive));
        table->Edit();
        table->FieldByName(QStringLiteral("VALUE"))->SetValue(Value(text));
        table->Post();
    };
    struct TCase {
        Value Set;
        QString Mode;
        QString Written;   // written over by another hand after the set (empty: not)
    };
    const std::vector<TCase> cases = {
        {Value(12), {}, {}},          {Value(0), {}, {}},          {Value(-7), {}, {}},
        {Value(qint64(123456789012)), {}, {}},
        {Value(0.1 + 0.2), {}, {}},   {Value(-0.0), {}, {}},       {Value(-1234.125), {}, {}},
        {Value(5), QStringLiteral("+"), {}},                       {Value(2.5), QStringLiteral("-"), {}},
        {Value(3), {}, QStringLiteral("05.03.2024")},              {Value(4), {}, QStringLiteral("1") + Sep() + QStringLiteral("5")},
        {Value(1.5), {}, QStringLiteral("слово")},
    };
    for (const TCase& c : cases) {
        book->SetValue(QStringLiteral("В"), c.Set, c.Mode);
        if (!c.Written.isEmpty())
            otherHand(c.Written);
        book->OutputSection(QStringLiteral("Строка"));
        ExpectAsTyped(*book, book->CurrentRow, 5, QStringLiteral("%1 (%2)").arg(c.Set.toString(), c.Mode));
    }
    EXPECT_EQ(book->TypeRC(1, 1), F1::ValueKind::Number);
    EXPECT_EQ(book->TypeRC(1, 2), F1::ValueKind::Text);
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// A text a fill writes lands as typing it would put it: whatever could be read as a number, a
// date, a time, a percentage or a truth value is read so, anything else is kept as its text; a
// cell formatted "@" keeps every text. A value's "<", ">" and "&" are escaped as the passes escape
// them, also where the name is set again and read where the book wrote it.
TEST_P(LanguageTest, FilledTextsLandAsTheirTypedText)
{
    WriteTemplate(QStringLiteral("ТЕКСТЫ"), [](TF1Book61& t) {
        t.SetTextRC(1, 1, QStringLiteral("&В&"));
        t.SetTextRC(1, 2, QStringLiteral("&В&"));
        t.SetTextRC(1, 3, QStringLiteral("<_ID_>&В&"));
        t.SetSelection(1, 2, 1, 2);
        t.SetNumberFormat(QStringLiteral("@"));
        t.SetDefinedName(QStringLiteral("Строка"), SectionRef(1, 1));
    });
    auto book = NewBook(QStringLiteral("ТЕКСТЫ"), Document.get());
    ASSERT_TRUE(book->Created);
    Document->MainDataSet->First();
    const QStringList values = {
        QStringLiteral("Бумага"), QStringLiteral("12abc"), QStringLiteral("TRUE"), QStringLiteral("false"),
        QStringLiteral("True!"), QStringLiteral("'123"), QStringLiteral("1 234,5"), QStringLiteral("1,234.5"),
        QStringLiteral("-0.25"), QStringLiteral("1e5"), QStringLiteral("2E-3"), QStringLiteral("e"), QStringLiteral("15%"),
        QStringLiteral("%"), QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("="), QStringLiteral(":"),
        QStringLiteral("05.03.2024"), QStringLiteral("5.3.24 10:30"), QStringLiteral("31.02.2024"), QStringLiteral("12:30"),
        QStringLiteral("1\u00A0234,5"), QStringLiteral("\u0661\u0662"), QStringLiteral("№ 5"), QStringLiteral("  7  "),
        QStringLiteral("Ёлка 2024"), QStringLiteral("Петров & сыновья"), QStringLiteral("a<b>&c"), QStringLiteral("<1>"),
        QStringLiteral("&В&"), QStringLiteral("Счёт 10.01 <основной>"),
    };
    for (const QString& value : values) {
        book->SetValue(QStringLiteral("В"), Value(value));
        book->OutputSection(QStringLiteral("Строка"));
        ExpectAsTyped(*book, book->CurrentRow, 3, u'"' + value + u'"');
    }
    EXPECT_EQ(book->TypeRC(1, 1), F1::ValueKind::Text);
    EXPECT_EQ(book->TypeRC(3, 1), F1::ValueKind::Bool);
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// Rows put out without fitting land their texts as typing them would, as fitted rows do: a cell of
// the general format reads a number, a date, a percentage or a truth value as typing reads it,
// one formatted "@" keeps the text, from a named value and from a field alike, the cells side by
// side in both orders.
TEST_P(LanguageTest, TextsOfRowsPutOutWithoutFittingLandAsTheirTypedText)
{
    WriteRowTemplate(QStringLiteral("ТЕКСТЫ_БЕЗ_ПОДБОРА"),
                     {QStringLiteral("&В&"), QStringLiteral("&В&"), QStringLiteral("<_DESCR_>"), QStringLiteral("<_DESCR_>"),
                      QStringLiteral("&В&")},
                     {{2, QStringLiteral("@")}, {3, QStringLiteral("@")}});
    auto book = NewBook(QStringLiteral("ТЕКСТЫ_БЕЗ_ПОДБОРА"), Document.get());
    ASSERT_TRUE(book->Created);
    TDnDataSet* rows = Document->MainDataSet;
    rows->First();
    const QStringList values = {QStringLiteral("000123"), QStringLiteral("1,5"),        QStringLiteral("1.5"),
                                QStringLiteral("05.03.2024"), QStringLiteral("TRUE"),
                                QStringLiteral("'7"),     QStringLiteral("15%"),        QStringLiteral("Материал 000123"),
                                QStringLiteral("-0.25"),  QStringLiteral("")};
    for (const bool fit : {false, true})
        for (const QString& value : values) {
            book->SetValue(QStringLiteral("В"), Value(value));
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("_DESCR_"), Value(value));
            rows->Post();
            book->OutputSection(QStringLiteral("Строка"), false, false, false, fit);
            ExpectAsTyped(*book, book->CurrentRow, 5, QStringLiteral("\"%1\", fitted %2").arg(value).arg(fit));
        }
    EXPECT_TRUE(TakeMessages().isEmpty());
}

// Cells of fields and named values land row after row as the same template row filled cell by
// cell: texts longer and shorter than the row's before and past the room the book keeps for them,
// marks escaped, null and empty fields, named values changed between rows, Cyrillic, texts that
// begin as a total's mark or an arithmetic text or read as a number, each placeholder repeated and
// indented, the values read in the passes' order and out of it; a wrapped cell's text measured
// for its row's height as that row's.
TEST_P(LanguageTest, MixedCellsLandAsTheRowFilledCellByCell)
{
    const QStringList texts = {
        QStringLiteral("<_DESCR_> &Характеристика&"),
        QStringLiteral("&Характеристика& <_DESCR_>"),
        QStringLiteral("<_DESCR_>/<#_DESCR_>/&#Характеристика&/&Характеристика&"),
        QStringLiteral("<_DESCR_>&Пусто&"),
        QStringLiteral("<_ID_>-<_DESCR_>"),
        QStringLiteral("&Длинный& <_DESCR_>|<_DESCR_>"),
        QStringLiteral("<_DESCR_>&Длинный&<_DESCR_>"),
        QStringLiteral("<_DESCR_> &Характеристика&"),   // wrapped in a narrow column: measured
    };
    // Which of them are built in one go from their first part to their last.
    const bool inReadOrder[] = {true, false, true, true, true, false, true, true};
    for (int c = 0; c < int(texts.size()); ++c) {
        const TSectionCell cell = TSectionCell::Of(c + 1, texts[c], false);
        ASSERT_NE(cell.Parts, nullptr) << texts[c].toStdString();
        EXPECT_EQ(cell.Parts->InReadOrder, inReadOrder[c]) << texts[c].toStdString();
    }
    EXPECT_FALSE(TSectionCell::Of(1, QStringLiteral("{&Сумма&,ЧИСЛО,0.00} <_DESCR_>"), false).Parts->InReadOrder);
    WriteTemplate(QStringLiteral("СМЕШАННЫЕ"), [&](TF1Book61& t) {
        for (int c = 1; c <= int(texts.size()); ++c)
            t.SetTextRC(1, c, texts[c - 1]);
        t.SetSelection(1, 2, 1, 2);
        t.SetNumberFormat(QStringLiteral("@"));
        t.SetSelection(1, 8, 1, 8);
        t.SetWordWrap(true);
        t.SetColWidthTwips(8, 8, 600);
        t.SetDefinedName(QStringLiteral("Строка"), SectionRef(1, 1));
        t.SetDefinedName(QStringLiteral("Все"), SectionRef(1, 1, 1, int(texts.size())));
    });
    auto planned = NewBook(QStringLiteral("СМЕШАННЫЕ"), Document.get());
    auto byCell = NewBook(QStringLiteral("СМЕШАННЫЕ"), Document.get());
    ASSERT_TRUE(planned->Created);
    ASSERT_TRUE(byCell->Created);
    const QString longText = QString(300, QChar(u'Я'));
    for (DnF1Book* book : {planned.get(), byCell.get()}) {
        book->TreeLevel = 1;
        book->SetValue(QStringLiteral("Пусто"), Value(QString()));
    }
    struct Row { std::optional<QString> descr; QString feature; bool longOne; };
    const std::vector<Row> table = {
        {QStringLiteral("Материал 000123"), QString(), false},
        {QStringLiteral("Материал 000123 длиннее прежнего"), QStringLiteral("красная"), true},
        {QStringLiteral("М"), QString(), true},
        {QStringLiteral("a<b>&c"), QStringLiteral("x&y <z>"), false},
        {QStringLiteral("Петров & сыновья <ООО>"), QStringLiteral("a<b>&c d<e>&f"), true},
        {std::nullopt, QStringLiteral("синяя"), true},
        {QString(), QString(), false},
        {QStringLiteral("SUM_1"), QString(), false},
        {QStringLiteral("ITOG_2"), QStringLiteral("ITOG_"), false},
        {QStringLiteral("#(1+2)"), QString(), false},
        {QStringLiteral("12"), QString(), false},
        {QStringLiteral("=1+2"), QStringLiteral("#"), false},
        {QStringLiteral("Ёлка «2024»"), QStringLiteral("Ёж"), true},
        {QStringLiteral("  Склад  "), QStringLiteral(" "), false},
    };
    TDnDataSet* rows = Document->MainDataSet;
    rows->First();
    int row = 0;
    for (const Row& one : table) {
        rows->Edit();
        if (one.descr)
            rows->SetFieldValue(QStringLiteral("_DESCR_"), Value(*one.descr));
        else
            rows->ctClientDataSet1->FieldByName(QStringLiteral("DESCR_"))->Clear();
        rows->Post();
        for (DnF1Book* book : {planned.get(), byCell.get()}) {
            book->SetValue(QStringLiteral("Характеристика"), Value(one.feature));
            book->SetValue(QStringLiteral("Длинный"), Value(one.longOne ? longText : QString()));
        }
        planned->OutputSectionRows(QStringLiteral("Строка"));
        ++row;
        byCell->CurrentRow = row;
        byCell->OutputColumnSection(QStringLiteral("Строка"), QStringLiteral("Все"), true, false, false);
        ASSERT_EQ(planned->CurrentRow, row);
        for (int c = 1; c <= int(texts.size()); ++c) {
            const std::string where = QStringLiteral("\"%1\" in column %2").arg(one.descr.value_or(QStringLiteral("null"))).arg(c).toStdString();
            EXPECT_EQ(planned->TypeRC(row, c), byCell->TypeRC(row, c)) << where;
            EXPECT_EQ(planned->NumberRC(row, c), byCell->NumberRC(row, c)) << where;
            EXPECT_EQ(planned->EntryRC(row, c), byCell->EntryRC(row, c)) << where;
        }
        EXPECT_EQ(planned->RowHeight(row), byCell->RowHeight(row)) << row;
    }
    // A long text wrapped in its narrow column made its row higher than one line.
    EXPECT_GT(planned->RowHeight(2), 255);
    // A few of the texts themselves.
    EXPECT_EQ(planned->EntryRC(1, 1), QStringLiteral("Материал 000123 "));
    EXPECT_EQ(planned->EntryRC(2, 2), QStringLiteral("красная Материал 000123 длиннее прежнего"));
    EXPECT_EQ(planned->EntryRC(2, 6), longText + QStringLiteral(" Материал 000123 длиннее прежнего|Материал 000123 длиннее прежнего"));
    EXPECT_EQ(planned->EntryRC(3, 7), QStringLiteral("М") + longText + QStringLiteral("М"));
    EXPECT_EQ(planned->EntryRC(4, 2), QStringLiteral("x/y /z\\ a/b\\/c"));
    EXPECT_EQ(planned->EntryRC(5, 1), QStringLiteral("Петров / сыновья /ООО\\ a/b\\/c d/e\\/f"));
    EXPECT_EQ(planned->EntryRC(13, 3), QStringLiteral("Ёлка «2024»/ Ёлка «2024»/  Ёж/Ёж"));
    EXPECT_EQ(planned->TypeRC(11, 4), F1::ValueKind::Number);
    EXPECT_TRUE(planned->EntryRC(8, 4).isEmpty());
    EXPECT_EQ(planned->SaveToVts(), byCell->SaveToVts());
    EXPECT_EQ(TakeMessages(), QStringList());
}

// A book emptied between two fills numbers its formats anew: a number lands as its cell's format
// takes it now (a text format keeps the text, a number format the number), whatever the same
// format id stood for in the fill before.
TEST_P(LanguageTest, FormatsNumberedAnewAfterTheBookIsEmptiedTakeNumbersAsTheyStandNow)
{
    WriteRowTemplate(QStringLiteral("ФОРМАТЫ"), {QStringLiteral("&В&"), QStringLiteral("&В&")},
                     {{1, QStringLiteral("@")}, {2, QStringLiteral("0.00")}});
    auto book = NewBook(QStringLiteral("ФОРМАТЫ"), Document.get());
    ASSERT_TRUE(book->Created);
    // The second time the number format is the book's first, the text format comes after it.
    for (const bool emptied : {false, true}) {
        if (emptied) {
            book->InitializeControl();
            book->SetSelection(1, 5, 1, 5);
            book->SetNumberFormat(QStringLiteral("0.00"));
        }
        for (const Value& v : {Value(5), Value(2.5)}) {
            book->SetValue(QStringLiteral("В"), v);
            book->OutputSection(QStringLiteral("Строка"));
            const int row = book->CurrentRow;
            ExpectAsTyped(*book, row, 2, QStringLiteral("%1, emptied %2").arg(v.toString()).arg(emptied));
            EXPECT_EQ(book->TypeRC(row, 1), F1::ValueKind::Text) << emptied;
            EXPECT_EQ(book->TypeRC(row, 2), F1::ValueKind::Number) << emptied;
        }
    }
    EXPECT_TRUE(TakeMessages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Separators, LanguageTest, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

} // namespace
