// The loading of classifiers and the three books of their own formats, on both storages: files
// written here in windows-1251 with every rule of their formats, the books read back by isql-fb and
// python3-dbfread against the rows expected after a first and after a second, unchanged load, the
// monitor lines compared whole, and the window offscreen through its controls.

#include "tSettingsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "platform/dbase/uDbfDatabase.h"
#include "service/settings/uClassifierImport.h"
#include "service/settings/uImportReferens.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

// Googletest finds PrintTo by argument-dependent lookup, so the overload has to stand in the
// namespace of QString itself; the two macros open that namespace when Qt was built with one and
// are empty otherwise. With it a failed comparison of string lists shows readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace tDocumentFixture;

namespace tClassifierImport {

// Every line ends in CR LF, the last one too. The ASSERT inside leaves only this helper, so a test
// goes on after a failed open. The QFile closes as it goes out of scope, which puts the bytes on
// disk before a loader opens the file.
void WriteCp1251(const QString& fileName, const QStringList& lines)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(StrToWin1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// Rows of "id|code|..." with the ids of the named columns replaced by the codes of the same rows,
// (other columns mended by the caller), the id left out; sorted.
QStringList ByCodes(const QStringList& raw, const QList<int>& idColumns, const std::function<void(QStringList&)>& mend = {})
{
    // The map is filled in a pass of its own, so a row may point at one that comes later in the
    // list. It is keyed by id because codes may repeat: the ОКОФ book ends up with two rows coded
    // 777.
    QHash<QString, QString> codes;
    for (const QString& r : raw)
        codes.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1, 1));
    QStringList out;
    for (const QString& r : raw) {
        QStringList f = r.split(QLatin1Char('|'));
        // An id that no row carries, such as the 0 of a row without a parent, turns into an empty
        // string. With the rows "5|01|0" and "7|0101|5" and column 2 named, the second becomes
        // "7|0101|01".
        for (int c : idColumns)
            f[c] = codes.value(f[c]);
        // The mending runs while the id is still field 0, so its indexes are those of the column
        // list given to Stored, one more than the positions in the finished row.
        if (mend)
            mend(f);
        f.removeFirst();
        out << f.join(QLatin1Char('|'));
    }
    // Sorted only now, because the rows came ordered by ids, which are gone from the text; the
    // expected lists are put in the same order.
    out.sort();
    return out;
}

const QString kOkof = QStringLiteral("СПРАВОЧНИК.ОКОФ");
const QString kAm = QStringLiteral("СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ");
const QString kEntries = QStringLiteral("СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ");
const QString kKag = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
const QString kContracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");

// The classifier file: a header with both substitutions and an unknown column, a comment line,
// groups of three levels, an element under each kind of parent, the comma-and-blank separator, a
// double quote inside a field, an element that takes the place of a group, empty fields, two
// reference books (one of them by its depreciation-group words).
QStringList OkofLines()
{
    // Fields 1 to 3 are the codes of the groups, 4 the code of the element, 5 the name. The four
    // names after the first in the header belong to fields 6 to 9. With field 4 empty the line is
    // a group, whose level is the number of group codes filled in: "01","0101","" gives group 0101
    // of level 2 under 01. An element goes under the last group code filled in, or under none when
    // all three are empty, as 902 does.
    return {
        QStringLiteral("\"Код\",\"_IDAGROUP_\",\"_IDOKOF_\",\"_CODEOKOF_\",\"ПолнНаимен\""),
        QStringLiteral("\"//\""),
        QStringLiteral("\"01\",\"\",\"\",\"\",\"Группа 01\",\"\",\"\",\"\",\"\""),
        QStringLiteral("\"01\",\"0101\",\"\",\"\",\"Подгруппа 0101\",\"\",\"\",\"\",\"\""),
        QStringLiteral("\"01\",\"0101\",\"010101\",\"\",\"Третий уровень\",\"\",\"\",\"\",\"\""),
        QStringLiteral("\"01\",\"0101\",\"010101\",\"900\",\"Здания\",\"ПерваяГруппа\",\"\",\"К-900\",\"Здания полностью\""),
        QStringLiteral("\"01\", \"0101\", \"\", \"901\", \"Сооружения\", \"ДесятаяГруппа\", \"900\", \"\", \"\""),
        QStringLiteral("\"\",\"\",\"\",\"902\",\"Прочее \"в\" кавычках\",\"05\",\"\",\"\",\"\""),
        QStringLiteral("\"\",\"\",\"\",\"777\",\"Бывшая папка\",\"\",\"\",\"\",\"\""),
        QStringLiteral("\"02\",\"\",\"\",\"\",\"Группа 02\",\"\",\"\",\"\",\"\""),
        QStringLiteral("\"02\",\"\",\"\",\"903\",\"\",\"ОтдельнаяГруппа\",\"\",\"\",\"\""),
    };
}

template <typename T>
class ClassifierImport : public tSettingsFixture::TSettingsSuite<T::value>
{
public:
    void SetUp() override
    {
        // The base set-up comes first, since the hooks below are placed on the host it provides.
        tSettingsFixture::TSettingsSuite<T::value>::SetUp();
        // The hook keeps the address of this fixture and adds to Lines without clearing it, so a
        // test with several loads clears the list between them.
        this->Host().MonitorHook = [this](const QString& line) { Lines << line; };
        this->Host().ShowMonitorHook = [] {};
        ASSERT_TRUE(Dir.isValid());
    }
    void TearDown() override
    {
        // The monitor hook captured this fixture, so it is taken off before the fixture goes; a
        // host that lived longer would otherwise call into a destroyed object.
        this->Host().MonitorHook = nullptr;
        this->Host().ShowMonitorHook = nullptr;
        // These four books are emptied of every row with an id from 0 up, whether a test seeded it
        // or a load wrote it, so that the next test can compare a whole book.
        for (const QString& key : {kOkof, kAm, kEntries, kContracts})
            this->Host().Exec(QStringLiteral("DELETE FROM ") + Table(key) + QStringLiteral(" WHERE ID_ >= 0"));
        // The book of counterparties is not emptied as a whole: only codes beginning with П go,
        // the letter with which each code in the supplier file begins. New test data for this book
        // has to keep to that prefix.
        this->Host().Exec(QStringLiteral("DELETE FROM ") + Table(kKag) + QStringLiteral(" WHERE CODE_ LIKE 'П%'"));
        tSettingsFixture::TSettingsSuite<T::value>::TearDown();
    }
    // The data set is built without being opened, just to turn the key of a book into the name of
    // its table for plain SQL and for the path of the DBF file.
    static QString Table(const QString& key) { return TDnDataSet(nullptr, key).TableName; }
    // The stored rows, the columns joined by "|", read by the storage's own reader; logical
    // values as 1/0, whole numbers without decimals, dates as yyyy-mm-dd.
    QStringList Stored(const QString& key, const QStringList& columns)
    {
        QStringList rows;
        auto& host = this->Host();
        // True stands for DBF, false for the SQL storage. It is an ordinary if, so both branches
        // are compiled for either type and have to stay valid for both.
        if (T::value) {
            rows = DbfRows(host.DtbsCommon->TablePath(Table(key)), columns);
            for (QString& r : rows) {
                QStringList f = r.split(QLatin1Char('|'));
                // Brings the Python spellings to the form of the SQL branch: "17.0" becomes "17"
                // and "True" becomes "1". The type of the column is not looked at, so a text
                // ending in ".0" would be cut as well; test names should avoid that.
                for (QString& v : f) {
                    if (v == QLatin1String("True"))
                        v = QStringLiteral("1");
                    else if (v == QLatin1String("False"))
                        v = QStringLiteral("0");
                    else if (v.endsWith(QLatin1String(".0")))
                        v.chop(2);
                }
                r = f.join(QLatin1Char('|'));
            }
        } else {
            // In SQL a null joined to a text makes the whole row null, hence the coalesce around
            // each column. A date is built from its parts, month and day padded to two digits, so
            // 15 March 2024 reads 2024-03-15. Other values are trimmed on both sides, which hides
            // the padding of codes: "      12" arrives as "12".
            QStringList cols;
            for (const QString& c : columns)
                cols << (c.endsWith(QLatin1String("DATE_"))
                             ? QStringLiteral("coalesce(extract(year from %1) || '-' || lpad(extract(month from %1), 2, '0') || '-' || "
                                              "lpad(extract(day from %1), 2, '0'), '')").arg(c)
                             : QStringLiteral("coalesce(trim(cast(%1 as varchar(200))), '')").arg(c));
            rows = IsqlRows(host, QStringLiteral("select 'R|' || %1 from %2").arg(cols.join(QStringLiteral(" || '|' || ")), Table(key)));
            for (QString& r : rows)
                if (r.startsWith(QLatin1String("R|")))
                    r = r.mid(2);
        }
        // Neither reader is asked for an order, so the rows are sorted as text. "12|..." therefore
        // comes before "2|...", and an expected list has to be sorted the same way.
        rows.sort();
        return rows;
    }
    // The folder and the files written into it are removed when the fixture is destroyed, so each
    // test starts with an empty one.
    QTemporaryDir Dir;
    QStringList Lines;
};

using Storages = ::testing::Types<std::true_type, std::false_type>;
TYPED_TEST_SUITE(ClassifierImport, Storages);

TYPED_TEST(ClassifierImport, FirstAndUnchangedSecondLoadThroughTheWindow)
{
    auto& host = this->Host();
    // From the id of a depreciation group to its code. The groups are in a book of their own, so
    // ByCodes cannot resolve them from the ОКОФ rows.
    QHash<int, QString> amCodes;
    // The four groups that the file refers to: 01, 10 and 11 by their words, 05 by the plain code.
    for (const char* code : {"01", "05", "10", "11"})
        amCodes.insert(host.AddRow(kAm, {{QStringLiteral("CODE_"), QString::fromLatin1(code)}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                         {QStringLiteral("DESCR_"), QStringLiteral("Группа ") + QString::fromLatin1(code)}}),
                       QString::fromLatin1(code));
    // Each seeded row meets another rule: 777 is a group that the file holds as an element, 555 is
    // missing from the file and has to be marked deleted, 556 is marked already and must bring no
    // monitor line, 901 differs from the file and has to be changed in place.
    auto book = [&](const char* code, const char* element, const char* del, const QString& name) {
        return host.AddRow(kOkof, {{QStringLiteral("CODE_"), QString::fromLatin1(code)}, {QStringLiteral("ELEMENT_"), QString::fromLatin1(element)},
                                   {QStringLiteral("DEL_"), QString::fromLatin1(del)}, {QStringLiteral("DESCR_"), name}});
    };
    ASSERT_TRUE(book("777", "0", "0", QStringLiteral("Было папкой")));
    ASSERT_TRUE(book("555", "1", "0", QStringLiteral("Лишний")));
    ASSERT_TRUE(book("556", "1", "1", QStringLiteral("Удаленный")));
    ASSERT_TRUE(book("901", "1", "0", QStringLiteral("Старое имя")));
    WriteCp1251(this->Dir.filePath(QStringLiteral("okof.txt")), OkofLines());
    // A file of another book in the folder makes a second line; it stays unticked and untouched.
    WriteCp1251(this->Dir.filePath(QStringLiteral("razd.txt")), {QStringLiteral("\"//\"")});

    TImportReferens window(nullptr, QStringLiteral("Импорт справочников"), 0, QStringLiteral("ImportReferens"));
    auto* list = window.findChild<QListWidget*>(QStringLiteral("ctCheckListBoxRef"));
    // A folder without the files: an empty list, "Загрузить" disabled.
    window.findChild<QLineEdit*>(QStringLiteral("ctEditPath"))->setText(this->Dir.filePath(QStringLiteral("нет")));
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(window.findChild<TDnButton*>(QStringLiteral("ctBitBtn"))->isEnabled());
    window.findChild<QLineEdit*>(QStringLiteral("ctEditPath"))->setText(this->Dir.path());
    // One line for each of the two files present. The order is not that of the file names, since
    // razd.txt comes before okof.txt.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Справочник разделов и подразделов"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Справочник ОКОФ"));
    list->item(1)->setCheckState(Qt::Checked);
    // The idle handler is called by hand because no event loop runs here; it brings the state of
    // the button in line with the ticks. Without it click() could meet a disabled button, which
    // ignores it.
    window.ApplicationEvents1Idle();
    ASSERT_TRUE(window.findChild<TDnButton*>(QStringLiteral("ctBitBtn"))->isEnabled());
    window.findChild<TDnButton*>(QStringLiteral("ctBitBtn"))->click();
    // The load takes the tick off its book, which is why the second load further down has to set
    // it again.
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    // The lines follow the order of the file, and the sweep of what the file lacks comes after its
    // last line. A changed field shows the old value, a blank and the new one, so an empty old
    // parent leaves two blanks before 0101. Group 777 is not turned into an element: it is removed
    // and a new element added. The quotes inside the name of 902 are dropped, and an empty value,
    // such as the name of 903, is left out of the line.
    const QStringList expectedLines = {
        QStringLiteral("Справочник ОКОФ"),
        QStringLiteral("Файл \"okof.txt\": колонка \"Наименование_Полное\" не найдена в справочнике \"СПРАВОЧНИК.ОКОФ\" и не загружается."),
        QStringLiteral("Добавлена папка 01 Наименование Группа 01 Уровень 1"),
        QStringLiteral("Добавлена папка 0101 Наименование Подгруппа 0101 Родитель 01 Уровень 2"),
        QStringLiteral("Добавлена папка 010101 Наименование Третий уровень Родитель 0101 Уровень 3"),
        QStringLiteral("Добавлен элемент 900 Наименование Здания Родитель 010101 _IDAGROUP_ ПерваяГруппа _CODEOKOF_ К-900"),
        QStringLiteral("Изменен элемент 901 Наименование Старое имя Сооружения Родитель  0101 _IDAGROUP_  ДесятаяГруппа _IDOKOF_  900"),
        QStringLiteral("Добавлен элемент 902 Наименование Прочее в кавычках _IDAGROUP_ 05"),
        QStringLiteral("Удалена папка 777"),
        QStringLiteral("Добавлен элемент 777 Наименование Бывшая папка"),
        QStringLiteral("Добавлена папка 02 Наименование Группа 02 Уровень 1"),
        QStringLiteral("Добавлен элемент 903 Родитель 02 _IDAGROUP_ ОтдельнаяГруппа"),
        QStringLiteral("Удален элемент 555"),
        QStringLiteral("Анализ завершен"),
    };
    EXPECT_EQ(this->Lines, expectedLines);
    // A picture of the window after the load, when asked for.
    if (const QString folder = qEnvironmentVariable("DN_SCREENSHOT_DIR"); !folder.isEmpty()) {
        window.resize(640, 420);
        window.show();
        EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/ImportReferens.png")));
    }

    // The book as written by hand: code|element|deleted|level|parent's code|name|depreciation
    // group|referenced element|column text.
    auto rows = [&] {
        const QStringList raw = this->Stored(kOkof, {QStringLiteral("ID_"), QStringLiteral("CODE_"), QStringLiteral("ELEMENT_"), QStringLiteral("DEL_"),
                                                    QStringLiteral("LVL_"), QStringLiteral("PARENT_"), QStringLiteral("DESCR_"), QStringLiteral("IDAGROUP_"),
                                                    QStringLiteral("IDOKOF_"), QStringLiteral("CODEOKOF_")});
        // Columns 5 and 8 are PARENT_ and IDOKOF_, both ids of this same book. IDAGROUP_ in column
        // 7 is looked up in amCodes instead; an id of 0 is not in that map and gives an empty
        // field.
        return ByCodes(raw, {5, 8}, [&](QStringList& f) { f[7] = amCodes.value(f[7].toInt()); });
    };
    // Removal sets the deleted mark and keeps the row, so code 777 stands here twice, as the
    // deleted group and as the live element. For 901 the word ДесятаяГруппа has become group 10,
    // and its reference was resolved to element 900, which the file brings one line earlier.
    QStringList expectedRows = {
        QStringLiteral("01|0|0|1||Группа 01|||"),
        QStringLiteral("0101|0|0|2|01|Подгруппа 0101|||"),
        QStringLiteral("010101|0|0|3|0101|Третий уровень|||"),
        QStringLiteral("02|0|0|1||Группа 02|||"),
        QStringLiteral("555|1|1|0||Лишний|||"),
        QStringLiteral("556|1|1|0||Удаленный|||"),
        QStringLiteral("777|0|1|0||Было папкой|||"),
        QStringLiteral("777|1|0|0||Бывшая папка|||"),
        QStringLiteral("900|1|0|0|010101|Здания|01||К-900"),
        QStringLiteral("901|1|0|0|0101|Сооружения|10|900|"),
        QStringLiteral("902|1|0|0||Прочее в кавычках|05||"),
        QStringLiteral("903|1|0|0|02||11||"),
    };
    expectedRows.sort();
    EXPECT_EQ(rows(), expectedRows);

    // The same file again: nothing added, changed or removed.
    this->Lines.clear();
    list->item(1)->setCheckState(Qt::Checked);
    // The command is run directly this time, which also gives its result. Rows 555 and 777 were
    // marked in the first load and are not reported again, while the warning about the header
    // column returns with each load.
    EXPECT_TRUE(window.cmdRefExecute());
    EXPECT_EQ(this->Lines, (QStringList{QStringLiteral("Справочник ОКОФ"),
                                        QStringLiteral("Файл \"okof.txt\": колонка \"Наименование_Полное\" не найдена в справочнике \"СПРАВОЧНИК.ОКОФ\" и не загружается."),
                                        QStringLiteral("Анализ завершен")}));
    EXPECT_EQ(rows(), expectedRows);
}

TYPED_TEST(ClassifierImport, UnreadableLineEndsTheRunWithoutTheSweep)
{
    auto& host = this->Host();
    ASSERT_TRUE(host.AddRow(kOkof, {{QStringLiteral("CODE_"), QStringLiteral("555")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}));
    WriteCp1251(this->Dir.filePath(QStringLiteral("okof.txt")),
                {QStringLiteral("\"Код\""), QStringLiteral("\"01\",\"\",\"\",\"\",\"Группа\""), QStringLiteral("\"01\",\"\",\"\",\"900\"")});
    TClassifierImport loader(host);
    EXPECT_FALSE(loader.LoadBook(*ResolveBook(QStringLiteral("Справочник ОКОФ")), this->Dir.path()));
    EXPECT_TRUE(loader.Error.contains(QStringLiteral("строка 3"))) << loader.Error.toStdString();
    EXPECT_TRUE(loader.Error.contains(QStringLiteral("okof.txt"))) << loader.Error.toStdString();
    // The line before stays written; nothing is marked deleted.
    QStringList kept = {QStringLiteral("01|0"), QStringLiteral("555|0")};
    kept.sort();
    // Row 555 is missing from the file and would be marked deleted by a completed load. Its 0 here
    // shows that the sweep did not run after the failure.
    EXPECT_EQ(this->Stored(kOkof, {QStringLiteral("CODE_"), QStringLiteral("DEL_")}), kept);
}

TYPED_TEST(ClassifierImport, FilesThatAreNotWindows1251TextAreRefused)
{
    const QString name = this->Dir.filePath(QStringLiteral("okof.txt"));
    TClassifierImport loader(this->Host());
    const TImportBook& book = *ResolveBook(QStringLiteral("Справочник ОКОФ"));
    // The first content is a proper classifier in UTF-8, the second is control bytes. The length 4
    // has to be given because the third byte is zero, where a plain C string would end.
    for (const QByteArray& bytes : {QStringLiteral("\"Код\"\r\n\"01\",\"\",\"\",\"\",\"Группа\"\r\n").toUtf8(), QByteArray("\x01\x02\x00\x7f", 4)}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed by hand because f is still in scope while the loader reads; bytes left in its
        // buffer would not be on disk yet.
        f.close();
        EXPECT_FALSE(loader.LoadBook(book, this->Dir.path()));
        EXPECT_TRUE(loader.Error.contains(name)) << loader.Error.toStdString();
    }
    // Checked after both refusals: not even the first group of the UTF-8 file got into the book.
    EXPECT_TRUE(this->Stored(kOkof, {QStringLiteral("CODE_")}).isEmpty());
    QFile::remove(name);
    EXPECT_FALSE(loader.LoadBook(book, this->Dir.path()));
    EXPECT_TRUE(loader.Error.contains(QStringLiteral("не найден")));
}

TYPED_TEST(ClassifierImport, CorrectEntriesTakeTheirIdsFromTheLineNumbers)
{
    auto& host = this->Host();
    TDnDataSet* chart = host.ChartOfAccountsBook->MainDataSet;
    QStringList accounts;
    QHash<QString, QString> accountIds;
    // Takes the first two usable accounts of whatever chart the host has, so the test does not
    // depend on certain codes. Account 00 is passed over, with or without its leading blank,
    // because the file uses it in a role of its own.
    for (chart->ctClientDataSet1->First(); !chart->ctClientDataSet1->Eof() && accounts.size() < 2; chart->ctClientDataSet1->Next()) {
        const QString code = chart->GetFieldValue(QStringLiteral("_CODE_")).toString();
        if (code.trimmed() != QLatin1String("00") && !code.isEmpty()) {
            accounts << code;
            accountIds.insert(chart->GetFieldValue(QStringLiteral("_ID_")).toString(), code);
        }
    }
    ASSERT_EQ(accounts.size(), 2);
    // The off-balance account " 00" that the file's "00" names, made for the test when the chart lacks it.
    int added00 = 0;
    if (!chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral(" 00")), true, cds::LocateDefault, true)) {
        added00 = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), {{QStringLiteral("CODE_"), QStringLiteral(" 00")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                        {QStringLiteral("DESCR_"), QStringLiteral("Вспомогательный")}});
        host.RefreshChartOfAccounts();
        // Taken from the host again, so that the search below works on the refreshed book and not
        // on the data set held before.
        chart = host.ChartOfAccountsBook->MainDataSet;
    }
    // The guard also runs when an ASSERT leaves the test early, and the tear-down does not touch
    // the chart of accounts. When the chart had its own " 00", added00 stays 0 and nothing is
    // deleted.
    auto drop00 = qScopeGuard([&] {
        if (added00) {
            host.Exec(QStringLiteral("DELETE FROM ") + this->Table(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")) + QStringLiteral(" WHERE ID_ = ") + QString::number(added00));
            host.RefreshChartOfAccounts();
        }
    });
    // Puts the cursor on the account, whose id is read in the next step; after a failed search
    // some other row's id would be entered under " 00".
    ASSERT_TRUE(chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral(" 00")), true, cds::LocateDefault, true));
    accountIds.insert(chart->GetFieldValue(QStringLiteral("_ID_")).toString(), QStringLiteral(" 00"));
    // The number of an entry is its place in the file counted from 0: the comment line is 0, the
    // opening balance 1, the transfer 2. The last of these lines names an account the chart lacks
    // and has no description.
    QStringList lines = {QStringLiteral("\"//\""),
                         QStringLiteral("\"00\",\"%1\",\"Ввод остатков\"").arg(accounts[0]),
                         QStringLiteral("\"%1\", \"%2\", \"Перемещение\"").arg(accounts[0], accounts[1]),
                         QStringLiteral("\"%1\",\"НЕТ\"").arg(accounts[1])};
    // Comment lines make no entry but do use up numbers. Filling the file to twelve lines puts the
    // next one at place 12, so its id is 12 although it is only the fourth entry.
    while (lines.size() < 12)
        lines << QStringLiteral("\"//\"");
    lines << QStringLiteral("\"%1\",\"00\",\"Строка 13\"").arg(accounts[1]);
    WriteCp1251(this->Dir.filePath(QStringLiteral("1sbcorr.txt")), lines);
    const TImportBook& book = *ResolveBook(QStringLiteral("Справочник корректных проводок"));
    // The second run must give the same four rows: since the ids come from places in the file, a
    // repeated load meets its own entries and adds none.
    for (int run = 0; run < 2; ++run) {
        TClassifierImport loader(host);
        ASSERT_TRUE(loader.LoadBook(book, this->Dir.path())) << loader.Error.toStdString();
        QStringList rows = this->Stored(kEntries, {QStringLiteral("ID_"), QStringLiteral("CODE_"), QStringLiteral("DEBST_"), QStringLiteral("CREDST_"),
                                                  QStringLiteral("IDDEBET_"), QStringLiteral("IDCREDIT_"), QStringLiteral("DESCR_")});
        for (QString& r : rows) {
            QStringList f = r.split(QLatin1Char('|'));
            // An id that is not in the map stays as it is, so the unknown account "НЕТ" is
            // expected with its text in CREDST_ and 0 in IDCREDIT_. The blank of " 00" is trimmed
            // here and checked separately below.
            f[4] = accountIds.value(f[4], f[4]).trimmed();
            f[5] = accountIds.value(f[5], f[5]).trimmed();
            r = f.join(QLatin1Char('|'));
        }
        QStringList expected = {QStringLiteral("1|1|00|%1|00|%1|Ввод остатков").arg(accounts[0].trimmed()),
                                QStringLiteral("12|12|%1|00|%1|00|Строка 13").arg(accounts[1].trimmed()),
                                QStringLiteral("2|2|%1|%2|%1|%2|Перемещение").arg(accounts[0].trimmed(), accounts[1].trimmed()),
                                QStringLiteral("3|3|%1|НЕТ|%1|0|").arg(accounts[1].trimmed())};
        expected.sort();
        EXPECT_EQ(rows, expected) << "run " << run;
    }
    // The code is the line number right-aligned to eight, "00" is kept as " 00".
    TDnDataSet read(nullptr, kEntries);
    // Read through the program's own data set because the rows above arrive trimmed and cannot
    // show the leading blanks.
    ASSERT_TRUE(read.Open());
    ASSERT_TRUE(read.LocateRecord(QStringLiteral("_ID_"), cds::Value(12), true, cds::LocateDefault, true));
    EXPECT_EQ(read.GetFieldValue(QStringLiteral("_CODE_")).toString(), QStringLiteral("      12"));
    EXPECT_EQ(read.GetFieldValue(QStringLiteral("_CREDST_")).toString(), QStringLiteral(" 00"));
    // The counter passed the ids of the file: the next entry a user makes takes a free one.
    EXPECT_GT(host.NextTableId(read.TableNumber, true), 12);
}

TYPED_TEST(ClassifierImport, SuppliersGoUnderTheirGroups)
{
    auto& host = this->Host();
    WriteCp1251(this->Dir.filePath(QStringLiteral("kaguo.txt")), {
        QStringLiteral("\"//\""),
        QStringLiteral("\"П1\",\"\",\"\",\"\",\"Район 1\",\"\""),
        QStringLiteral("\"П1\",\"П11\",\"\",\"\",\"Поселок 11\",\"\""),
        QStringLiteral("\"П1\",\"П11\",\"\",\"П001\",\"Школа \"\"Ромашка\"\"\",\"7701000001\""),
        QStringLiteral("\"П1\",\"П12\",\"\",\"П002\",\"Детский сад\",\"7701000002\""),
        // A group line whose parent group is missing makes that group, with this line's texts.
        QStringLiteral("\"П2\",\"П21\",\"\",\"\",\"Поселок 21\",\"7702\""),
        // A supplier without any known group is not loaded; five and seven fields are ignored.
        QStringLiteral("\"П9\",\"\",\"\",\"П009\",\"Никто\",\"1\""),
        QStringLiteral("\"П1\",\"\",\"\",\"П005\",\"Пять полей\""),
        QStringLiteral("\"П1\",\"\",\"\",\"П007\",\"Семь полей\",\"1\",\"2\""),
    });
    const TImportBook& book = *ResolveBook(QStringLiteral("Справочник поставщиков (свод отчетов УО)"));
    const QStringList columns = {QStringLiteral("ID_"), QStringLiteral("CODE_"), QStringLiteral("ELEMENT_"), QStringLiteral("LVL_"), QStringLiteral("PARENT_"),
                                 QStringLiteral("DESCR_"), QStringLiteral("DESCRFULL_"), QStringLiteral("DESCRPRNT_"), QStringLiteral("INN_")};
    // The book may hold other counterparties, so only the codes of this test are compared. A
    // parent outside the filtered rows would show as an empty code.
    auto rows = [&] {
        QStringList raw;
        for (const QString& r : this->Stored(kKag, columns))
            if (r.section(QLatin1Char('|'), 1, 1).startsWith(QStringLiteral("П")))
                raw << r;
        return ByCodes(raw, {4});
    };
    // П002 names group П12, which has no line of its own, and so lands under П1, the nearest group
    // known. The line of П21 has made П2 with the name and the number 7702, but not П21 itself.
    // Doubled quotes stay doubled, and one name fills all three name columns.
    const QStringList expected = {
        QStringLiteral("П001|1|0|П11|Школа \"\"Ромашка\"\"|Школа \"\"Ромашка\"\"|Школа \"\"Ромашка\"\"|7701000001"),
        QStringLiteral("П002|1|0|П1|Детский сад|Детский сад|Детский сад|7701000002"),
        QStringLiteral("П1|0|1||Район 1|Район 1|Район 1|"),
        QStringLiteral("П11|0|2|П1|Поселок 11|Поселок 11|Поселок 11|"),
        QStringLiteral("П2|0|1||Поселок 21|Поселок 21|Поселок 21|7702"),
    };
    for (int run = 0; run < 2; ++run) {
        this->Lines.clear();
        TClassifierImport loader(host);
        ASSERT_TRUE(loader.LoadBook(book, this->Dir.path())) << loader.Error.toStdString();
        // The second load finds the group made one level higher and puts the line's own group
        // under it; nothing that exists is added or changed again.
        EXPECT_EQ(this->Lines, QStringList{QStringLiteral("Загружено %1 элементов.").arg(run == 0 ? 5 : 1)});
        QStringList want = expected;
        if (run == 1)
            want << QStringLiteral("П21|0|2|П2|Поселок 21|Поселок 21|Поселок 21|7702");
        want.sort();
        EXPECT_EQ(rows(), want) << "run " << run;
    }
}

TYPED_TEST(ClassifierImport, ContractsKeepTheFileIdsAndRaiseTheCounter)
{
    auto& host = this->Host();
    const QString file = this->Dir.filePath(QStringLiteral("Для_загрузки.csv"));
    // No header here: id, owner, code, name and a date that may be left out. The blanks around Д-1
    // are to be trimmed. The highest id, 5003, is not on the last line, so a counter set from the
    // last line would be too low.
    WriteCp1251(file, {QStringLiteral("5001;17; Д-1 ;Поставка бумаги;15.03.2024"), QStringLiteral("5003;17;Д-3;Без даты"),
                       QStringLiteral("5002;18;Д-2;Аренда;01.02.2024")});
    const TImportBook& book = *ResolveBook(QStringLiteral("Справочник договоров"));
    const QStringList columns = {QStringLiteral("ID_"), QStringLiteral("OWNER_"), QStringLiteral("CODE_"), QStringLiteral("DESCR_"), QStringLiteral("DOGDATE_")};
    const QStringList expected = {QStringLiteral("5001|17|Д-1|Поставка бумаги|2024-03-15"), QStringLiteral("5002|18|Д-2|Аренда|2024-02-01"),
                                  QStringLiteral("5003|17|Д-3|Без даты|")};
    {
        TClassifierImport loader(host);
        ASSERT_TRUE(loader.LoadBook(book, this->Dir.path())) << loader.Error.toStdString();
        EXPECT_EQ(this->Lines, QStringList{QStringLiteral("Загружено 3 элементов.")});
    }
    auto stored = [&] { return this->Stored(kContracts, columns); };
    EXPECT_EQ(stored(), expected);
    // A contract the user types now takes an id past the file's.
    const int next = host.AddRow(kContracts, {{QStringLiteral("CODE_"), QStringLiteral("Д-4")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    EXPECT_GT(next, 5003);
    // Removed again so that the counts below are about the file alone: three contracts now, four
    // after the next load.
    host.Exec(QStringLiteral("DELETE FROM ") + this->Table(kContracts) + QStringLiteral(" WHERE ID_ = ") + QString::number(next));

    // A bad date ends the run naming the file, the line and the field; what came before is kept
    // and a second load skips the contracts already written.
    WriteCp1251(file, {QStringLiteral("5001;17;Д-1;Поставка бумаги;15.03.2024"), QStringLiteral("5004;19;Д-5;Новый"),
                       QStringLiteral("5005;19;Д-6;Кривая дата;31.02.2024"), QStringLiteral("x;19;Д-7;Не дойдет")});
    this->Lines.clear();
    TClassifierImport loader(host);
    EXPECT_FALSE(loader.LoadBook(book, this->Dir.path()));
    EXPECT_TRUE(loader.Error.contains(QStringLiteral("строка 3, поле 5"))) << loader.Error.toStdString();
    EXPECT_TRUE(loader.Error.contains(file)) << loader.Error.toStdString();
    // The count is reported for a failed run as well. It is 1, for contract 5004, since 5001 was
    // skipped; with the three from before that makes four rows.
    EXPECT_EQ(this->Lines, QStringList{QStringLiteral("Загружено 1 элементов.")});
    EXPECT_EQ(stored().size(), 4);
    // An identifier or an owner that is not a number names its field; nothing new is written.
    for (const auto& [line, field] : {std::pair{QStringLiteral("x5;19;Д-8;Имя"), 1}, std::pair{QStringLiteral("5008;?;Д-8;Имя"), 2}}) {
        WriteCp1251(file, {line});
        TClassifierImport again(host);
        EXPECT_FALSE(again.LoadBook(book, this->Dir.path()));
        EXPECT_TRUE(again.Error.contains(QStringLiteral("строка 1, поле %1").arg(field))) << again.Error.toStdString();
    }
    EXPECT_EQ(stored().size(), 4);
}

// A plain test, not a typed one: the functions work on strings and file names, so one run without
// a host serves both storages.
TEST(ClassifierFormat, FieldsAndWords)
{
    EXPECT_EQ(SplitClassifierLine(QStringLiteral("\"a\",\"\", \"c d\",\"\"")), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("c d"), QString()}));
    // Header words are replaced as a whole, and words without a substitute, like "Код", pass
    // through unchanged.
    EXPECT_EQ(EditKindString(QStringLiteral("\"Код\",\"ПолнНаимен\",\"ОГС\"")), QStringLiteral("\"Код\",\"Наименование_Полное\",\"КОСГУ\""));
    EXPECT_EQ(EditAmGroupRef(QStringLiteral("ПятаяГруппа")), QStringLiteral("05"));
    EXPECT_EQ(EditAmGroupRef(QStringLiteral("ОтдельнаяГруппа")), QStringLiteral("11"));
    EXPECT_EQ(EditAmGroupRef(QStringLiteral("07")), QStringLiteral("07"));
    EXPECT_TRUE(IsCommentLine(QStringLiteral("\"//\"")));
    // The comparison is exact: one blank after the closing quote and the line is no longer a
    // comment.
    EXPECT_FALSE(IsCommentLine(QStringLiteral("\"//\" ")));
    QStringList f;
    // Six is the number of fields asked for. The comma inside the name does not split it, and the
    // doubled quotes are returned as they stand.
    EXPECT_TRUE(SplitQuotedFields(QStringLiteral("\"1\",\"2\",\"\",\"x\",\"Имя, \"\"в\"\"\",\"7\""), f, 6));
    EXPECT_EQ(f, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QString(), QStringLiteral("x"), QStringLiteral("Имя, \"\"в\"\""), QStringLiteral("7")}));
    EXPECT_EQ(SplitCorrectEntryLine(QStringLiteral("\"01\", \"02\",\"Текст\"")), (QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("Текст")}));
    // The payroll edition offers the first eight books only.
    QTemporaryDir dir;
    // Opening for writing creates an empty file, and that is enough: a book is offered when its
    // file exists, whatever the content.
    for (const TImportBook& b : ImportBooks()) {
        QFile file(dir.filePath(b.FileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(AvailableBookLines(dir.path(), QString()).size(), 14);
    EXPECT_EQ(AvailableBookLines(dir.path(), QStringLiteral("ЛОРТ")).size(), 8);
}

}  // namespace tClassifierImport
