// The dictionary shipped with the program, read through the data layer.
#include "DataFixture.h"
#include "core/data/uDataDictionary.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class ShippedDictionary : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dict = new TDataDictionary;
        QString error;
        loaded = dict->LoadFromFolder(QStringLiteral(DN_SOURCE_DIR "/data/dictionary/"), &error);
        loadError = error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dict;
        dict = nullptr;
    }
    static TDataDictionary* dict;
    static bool loaded;
    static std::string loadError;
};

TDataDictionary* ShippedDictionary::dict = nullptr;
bool ShippedDictionary::loaded = false;
std::string ShippedDictionary::loadError;

TEST_F(ShippedDictionary, LoadsWithItsCounters)
{
    ASSERT_TRUE(loaded) << loadError;
    EXPECT_GT(dict->Tables().size(), 100);
    EXPECT_GT(dict->TablesTag, 0);
    EXPECT_GT(dict->ColumnsTag, 0);
    EXPECT_GT(dict->IndexesTag, 0);
}

TEST_F(ShippedDictionary, EveryKeyResolvesToAStorageAndEveryReferenceToATable)
{
    ASSERT_TRUE(loaded) << loadError;
    TStorageSwitches sw;
    sw.DatabaseKind = QStringLiteral("INTERBASE");
    sw.ProgramFolder = QStringLiteral("/p/");
    QStringList unknownReferences;
    for (const auto& t : dict->Tables()) {
        const QString key = DataDictionary::SubstituteTableKey(t.KIND_, false);
        const TDictTableRow* row = dict->FindTable(key);
        ASSERT_NE(row, nullptr) << t.KIND_.toStdString();
        const auto storage = DataDictionary::ResolveStorage(key, *row, sw);
        EXPECT_TRUE(storage.StorageKind == QLatin1String("CDS") || storage.StorageKind == QLatin1String("INTERBASE"));
        for (const auto& col : dict->BuildDescriptions(row->ID_, true)) {
            bool unresolved = false;
            if (!col.KIND.trimmed().isEmpty())
                EXPECT_FALSE(DataDictionary::ResolveFieldKey(dict->BuildDescriptions(row->ID_, true), col.KIND, &unresolved).isEmpty());
            // Enumerations live in a shared table that the reference-book catalogue names.
            if (!col.TypeTXT.trimmed().isEmpty() && !col.TypeTXT.startsWith(QStringLiteral("ПЕРЕЧИСЛЕНИЕ."))
                && !dict->FindTable(DataDictionary::SubstituteTableKey(col.TypeTXT.trimmed(), false)))
                unknownReferences << t.KIND_ + QLatin1Char('.') + col.Field_Name + QStringLiteral(" -> ") + col.TypeTXT;
        }
    }
    EXPECT_TRUE(unknownReferences.isEmpty()) << unknownReferences.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ShippedDictionary, EveryTableMakesADataSetWithItsFieldObjects)
{
    ASSERT_TRUE(loaded) << loadError;
    DataFixture::TTestContext ctx;
    ctx.Dict = *dict;
    DataFixture::TContextScope scope(&ctx);
    auto boxes = DataFixture::NewMessageBoxes();
    QStringList failures;
    for (const auto& t : dict->Tables()) {
        TDnDataSet set(nullptr, t.KIND_, -1, false, false);
        if (!set.IsReady) {
            failures << t.KIND_ + QStringLiteral(": not ready");
            continue;
        }
        try {
            set.CreateFields();
        } catch (const cds::Error& e) {
            failures << t.KIND_ + QStringLiteral(": ") + e.message();
            continue;
        }
        int dataFields = 0;
        for (const auto& col : set.Columns)
            if (!col.Field_Name.startsWith(QStringLiteral("CALC_")) && set.ctClientDataSet1->FindField(col.Field_Name))
                ++dataFields;
        if (dataFields == 0 && !set.Columns.isEmpty())
            failures << t.KIND_ + QStringLiteral(": no field objects");
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace
