// The complete sample of each format validates against our schema of the format, written from the
// format's description apart from the classes' tables, and reaches every name the schema declares;
// a misspelt name or a value out of its pattern fails the schema.

#include "tTaxXmlFiles.h"

#include "reports/taxformats/uTaxXmlSample.h"
#include "reports/taxformats/uTaxXmlSave.h"

#include "core/util/uTextUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TaxXml;
using namespace tTaxXmlFiles;

class TaxXmlSchemas : public ::testing::TestWithParam<const char*>
{
};

TEST_P(TaxXmlSchemas, SampleValidatesAndReachesEveryDeclaredName)
{
    const TFormatInfo& info = FormatByCode(QString::fromLatin1(GetParam()));
    QTemporaryDir dir;
    auto root = BuildSample(info);
    ASSERT_TRUE(TaxFileProblems(*root).isEmpty()) << TaxFileProblems(*root).join(u'\n').toStdString();
    const QString file = SaveTaxFile(*root, dir.path());
    const TRun valid = Validate(info.FormatId, file);
    ASSERT_EQ(valid.Code, 0) << valid.Err.toStdString();
    const TRun names = NamesCovered(info.FormatId, file);
    EXPECT_EQ(names.Code, 0) << names.Out.toStdString() << names.Err.toStdString();
    EXPECT_EQ(XPathValue(file, {QStringLiteral("НПЮЛ")}, QStringLiteral("ИННЮЛ")), QStringLiteral("7701234567"));

    // The schema is strict: a misspelt attribute, an element name in another case, a requisite out
    // of its pattern and a changed "КНД" each fail it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = Win1251ToStr(f.readAll());
    f.close();
    const std::vector<std::pair<QString, QString>> breaks = {
        {QStringLiteral(" КПП=\""), QStringLiteral(" Кпп=\"")},
        {QStringLiteral("<СвНП"), QStringLiteral("<СвНп")},
        {QStringLiteral("ИННЮЛ=\"7701234567\""), QStringLiteral("ИННЮЛ=\"770123456\"")},
        {QStringLiteral("КНД=\"") + info.Knd, QStringLiteral("КНД=\"1150001")},
    };
    for (const auto& [from, to] : breaks) {
        ASSERT_TRUE(text.contains(from)) << from.toStdString();
        const QString broken = dir.filePath(QStringLiteral("broken.xml"));
        QFile b(broken);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly | QIODevice::Truncate));
        b.write(StrToWin1251(QString(text).replace(from, to)));
        b.close();
        EXPECT_NE(Validate(info.FormatId, broken).Code, 0) << to.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TaxXmlSchemas, ::testing::Values("IMUD", "TRAND", "TRANA", "NDS", "ZEMND", "ZEMA", "PRIB", "PRIB_02", "PRIB_03"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
