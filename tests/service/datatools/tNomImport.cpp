// The import of the nomenclature book from a ";"-separated file, on both storages, through the
// window offscreen: groups and items as the file's table has them, brackets turned round, codes
// trimmed, lines of other field counts skipped, nothing added twice, the batches of more than 90
// counted in the window, the new items at the VAT rate in force; the book read back by isql-fb and
// python3-dbfread.

#include "tDataTools.h"
#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "service/datatools/uCheckImportNomReferenceForm.h"
#include "service/datatools/uNomImport.h"
#include "shell/dialogs/uDnButton.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tDocumentFixture;
using namespace tDataTools;

namespace tNomImport {

const QString kNom = QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");

// An empty fixture that gives the typed tests a suite name of their own. T::value goes to
// TDocumentsSuite, so each test body runs once per storage, true_type being dBASE.
template <typename T>
class NomImport : public TDocumentsSuite<T::value>
{
};

using Storages = ::testing::Types<std::true_type, std::false_type>;
TYPED_TEST_SUITE(NomImport, Storages);

TYPED_TEST(NomImport, MissingGroupsAndItemsAreAdded)
{
    auto& host = this->Host();
    const QString table = TableOf(kNom);
    int before = 0;
    // The largest id before the test marks the border between existing rows and the test's own.
    // The cleanup deletes above it, and the comparison further down skips what is not above it.
    for (const QString& id : StoredRows(host, kNom, {QStringLiteral("ID_")}))
        before = std::max(before, id.toInt());
    // The guard also runs when an ASSERT leaves the test early, so the next test finds the book as
    // it was. It captures by reference, which works because host, table and before are declared
    // ahead of it and outlive it.
    auto cleanup = qScopeGuard([&] { host.Exec(QStringLiteral("DELETE FROM %1 WHERE ID_ > %2").arg(table).arg(before)); });
    // N02 exists beforehand as a group with another description. The file's " N02 ;Материалы" must
    // match it after trimming, add nothing and leave "Уже есть" in place.
    ASSERT_TRUE(host.AddRow(kNom, {{QStringLiteral("CODE_"), QStringLiteral("N02")}, {QStringLiteral("ELEMENT_"), QStringLiteral("0")},
                                   {QStringLiteral("DESCR_"), QStringLiteral("Уже есть")}, {QStringLiteral("LVL_"), 1}}));
    // Two fields make a group (code, name) and three an item (code, group code, name), so the
    // lines with one and four fields are skipped. For the repeated N100 the first line wins. N99
    // is no group anywhere, so N300 ends up without a parent. These 10 lines and the 200 below
    // give the 210 of the question.
    QStringList lines = {
        QStringLiteral("N01;Инструменты"),
        QStringLiteral("N100;N01;Ключ [гаечный] 12"),
        QStringLiteral("N100;N01;Ключ другой"),
        QStringLiteral(" N02 ;Материалы"),
        QStringLiteral(" N200 ; N02 ;Болт"),
        QStringLiteral("N300;N99;Без группы"),
        QStringLiteral("N300;N99;Без группы"),
        QStringLiteral("одно поле"),
        QStringLiteral("N400;N01;Четыре;поля"),
        QStringLiteral("N03;Много"),
    };
    // Both %1 markers take the same padded number, so the codes run from M000 to M199 and the
    // names from "Деталь 000" to "Деталь 199".
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("M%1;N03;Деталь %1").arg(i, 3, 10, QLatin1Char('0'));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nom.txt"));
    {
        // The block closes the file, and so flushes it, before the window reads it. The text is
        // Windows-1251 with no line break after the last line.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(StrToWin1251(lines.join(QStringLiteral("\r\n"))));
    }
    TCheckImportNomReferenceForm window;
    window.findChild<QLineEdit*>(QStringLiteral("ctEditPathImport"))->setText(file);
    const int storedBefore = int(StoredRows(host, kNom, {QStringLiteral("ID_")}).size());
    {
        // No: nothing written.
        TScriptedMessageBoxes answers({IDNO, IDOK});
        // click() returns after the import has run, so the answers have been used in order: No to
        // the question, OK to the closing message.
        window.findChild<TDnButton*>(QStringLiteral("ctBitBtnImport"))->click();
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Файл содержит 210 записей.\nИмпортировать записи в справочник номенклатуры?"));
        EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Ошибка при импорте справочника!"));
        EXPECT_EQ(int(StoredRows(host, kNom, {QStringLiteral("ID_")}).size()), storedBefore);
    }
    // The same file goes in twice. The first run counts 2 groups + 3 items + 200 details = 205,
    // the second finds every code present and counts 0.
    for (int run = 0; run < 2; ++run) {
        TScriptedMessageBoxes answers({IDYES, IDOK});
        window.findChild<TDnButton*>(QStringLiteral("ctBitBtnImport"))->click();
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Импорт справочника произведен!"));
        // Groups N01 and N03, items N100, N200, N300 and the 200 details; nothing the second time.
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("ctLabelModify"))->text(),
                  QStringLiteral("Изменено: [%1]").arg(run == 0 ? 205 : 0));
        EXPECT_EQ(window.findChild<QListWidget*>(QStringLiteral("ctCheckListBox"))->item(1)->checkState(), Qt::Checked);
    }
    EXPECT_EQ(int(StoredRows(host, kNom, {QStringLiteral("ID_")}).size()), storedBefore + 205);

    QStringList raw = StoredRows(host, kNom, {QStringLiteral("ID_"), QStringLiteral("CODE_"), QStringLiteral("ELEMENT_"), QStringLiteral("LVL_"),
                                              QStringLiteral("PARENT_"), QStringLiteral("DESCR_"), QStringLiteral("STNDS_"), QStringLiteral("IDEIZM_")});
    // Parents are stored as ids, which depend on the storage's contents. This map turns them into
    // codes, and a parent id that belongs to no row becomes an empty text.
    QHash<QString, QString> codes;
    for (const QString& r : raw)
        codes.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1, 1));
    QStringList rows;
    for (const QString& r : raw) {
        QStringList f = r.split(QLatin1Char('|'));
        // && binds tighter than ||: a row is skipped if it is older than the test, or if it is a
        // detail other than M199. The last detail stays in as proof that the final batch was
        // written too.
        if (f[0].toInt() <= before || f[1].startsWith(QLatin1Char('M')) && f[1] != QLatin1String("M199"))
            continue;
        // The two readers may print one value differently, so flags become 1 or 0, and numbers go
        // through double: "22.00" and "22" both give "22".
        f[2] = f[2] == QLatin1String("True") ? QStringLiteral("1") : f[2] == QLatin1String("False") ? QStringLiteral("0") : f[2];
        f[3] = QString::number(f[3].toDouble());
        f[4] = codes.value(f[4]);
        f[6] = QString::number(f[6].toDouble());
        f[7] = QString::number(f[7].toDouble());
        f.removeFirst();
        rows << f.join(QLatin1Char('|'));
    }
    rows.sort();
    // Columns: code, ELEMENT_, level, parent code, description, STNDS_, IDEIZM_. N200 hangs on the
    // N02 that was there before the import.
    QStringList expected = {
        QStringLiteral("M199|1|0|N03|Деталь 199|22|1"),
        QStringLiteral("N01|0|1||Инструменты|22|0"),
        QStringLiteral("N02|0|1||Уже есть|22|0"),
        QStringLiteral("N03|0|1||Много|22|0"),
        QStringLiteral("N100|1|0|N01|Ключ (гаечный) 12|22|1"),
        QStringLiteral("N200|1|0|N02|Болт|22|1"),
        QStringLiteral("N300|1|0||Без группы|22|1"),
    };
    expected.sort();
    EXPECT_EQ(rows, expected);
    // The console's cached nomenclature was read again.
    TDnDataSet* cached = host.DataSetByName(QStringLiteral("NomDataSet"));
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(cached->LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("N200")), true, cds::LocateDefault, true));
}

// Calls the command directly instead of clicking, because the return value is checked as well as
// the messages.
TEST(NomImportFile, RefusedFilesWriteNothing)
{
    QTemporaryDir dir;
    TCheckImportNomReferenceForm window;
    auto* edit = window.findChild<QLineEdit*>(QStringLiteral("ctEditPathImport"));
    edit->setText(dir.filePath(QStringLiteral("missing.txt")));
    {
        TScriptedMessageBoxes answers({IDOK, IDOK});
        EXPECT_FALSE(window.cmdImportNomReferenceExecute());
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Файл импорта не найден!"));
    }
    const QString utf8 = dir.filePath(QStringLiteral("utf8.txt"));
    {
        QFile f(utf8);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The same kind of line in UTF-8 instead of Windows-1251 is refused, with a message that
        // names the file.
        f.write(QStringLiteral("N01;Группа\r\n").toUtf8());
    }
    edit->setText(utf8);
    {
        TScriptedMessageBoxes answers({IDOK, IDOK});
        EXPECT_FALSE(window.cmdImportNomReferenceExecute());
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_TRUE(answers.Asked()[0].Text.contains(utf8));
    }
    // An empty file ends the run with the closing message alone.
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    // The temporary QFile is destroyed at the end of the statement, which leaves a closed file of
    // zero length.
    QFile(empty).open(QIODevice::WriteOnly);
    edit->setText(empty);
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(window.cmdImportNomReferenceExecute());
    // The trailing separator counts as a third, empty field, so "a;b;" is read as an item line and
    // not as a group.
    EXPECT_EQ(TNomImport::SplitLine(QStringLiteral("a;[b];")), (QStringList{QStringLiteral("a"), QStringLiteral("(b)"), QString()}));
}

}  // namespace tNomImport
