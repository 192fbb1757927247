// The console's start on configurations that differ from the usual one: a cached table that
// cannot be opened ends the start; the option of selectable nomenclature restricts its cached set;
// the user's look and the suppression of messages reach the message boxes.
#include "tServicesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"

#include <gtest/gtest.h>

namespace tConsoleStart {

using tServicesFixture::TConfiguration;

TEST(ConsoleStart, ACachedTableThatCannotBeOpenedEndsTheStart)
{
    TConfiguration config;
    ASSERT_TRUE(config.Failure.isEmpty()) << config.Failure.toStdString();
    config.Exec({QStringLiteral("DROP TABLE SET0204")});   // МОЛ_НА_СКЛАДАХ
    TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK});
    EXPECT_FALSE(config.Start());
    boxes.DiscardPending();
    // The sets opened before the failing one stay with the console and go with it.
    EXPECT_NE(config.Console->DataSetByName(QStringLiteral("KBKDataSet")), nullptr);
    EXPECT_EQ(config.Console->DataSetByName(QStringLiteral("MOLDataSet")), nullptr);
}

TEST(ConsoleStart, SelectableNomenclatureOnlyWhenTheOptionSaysSo)
{
    TConfiguration config;
    ASSERT_TRUE(config.Failure.isEmpty()) << config.Failure.toStdString();
    config.Exec({QStringLiteral("UPDATE PARM0001 SET ISNMINVIB_='1', ISAU_='1'")});
    ASSERT_TRUE(config.Start());
    EXPECT_TRUE(config.Console->NomenclatureSelectionOnly);
    EXPECT_EQ(config.Console->DataSetByName(QStringLiteral("NomDataSet"))->RecordCount(), 2);
    EXPECT_EQ(config.Console->FixedKosguId, 402);   // the КОСГУ of code "000" for autonomous institutions
}

TEST(ConsoleStart, TheConverterRunsFirstWhenTheCommandLineAsksForIt)
{
    TConfiguration config;
    ASSERT_TRUE(config.Failure.isEmpty()) << config.Failure.toStdString();
    config.Console->Config()->ParamText[2] = QStringLiteral("importdb");
    bool optionsOpen = true;
    config.Console->RunConverterHook = [&](TAppConsole& console) {
        optionsOpen = console.DataSetByName(QStringLiteral("OptionsDataSet")) != nullptr;
    };
    ASSERT_TRUE(config.Start());
    EXPECT_FALSE(optionsOpen);
}

TEST(ConsoleStart, TheUsersLookAndSuppressionReachTheMessageBoxes)
{
    TConfiguration config;
    EXPECT_EQ(config.Console->FormColor(), StandardButtonFaceColor());
    config.Console->SetFormColor(QColor(10, 20, 30));
    EXPECT_EQ(MessageBoxUserColor(), QColor(10, 20, 30));
    config.Console->SetSuppressMessages(true);
    EXPECT_TRUE(MessagesSuppressed());
    EXPECT_EQ(ShowMessageBox(QStringLiteral("?"), QStringLiteral("Вопрос"), 36), IDYES);
    config.Console->SetSuppressMessages(false);
    EXPECT_FALSE(config.Console->SuppressMessages());
    config.Console->SetFormColor(StandardButtonFaceColor());
}

}  // namespace tConsoleStart
