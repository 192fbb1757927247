// Rules of the reference books, images and window names that need no database: automatic codes,
// form codes, sources of financing, the table of cached data sets, the image library, window names.
#include "core/references/uAccount.h"
#include "core/references/uCachedDataSets.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uImages.h"
#include "core/util/uWindowNames.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tReferencesPure {

// Only the digits at the end of a code are counted up, and their leading zeros are kept: "007"
// becomes "008" and "A-09" becomes "A-10". A carry past the width makes the code longer, "Б99" to
// "Б100", and a code without final digits gets a 0 appended. The twenty-digit case lies beyond a
// signed 64-bit integer.
TEST(ReferenceCodes, NextCodeKeepsTheWidthOfItsDigits)
{
    struct TCase { const char* Max; const char* Next; };
    const TCase cases[] = {
        {"", "0"}, {"007", "008"}, {"99", "100"}, {"АБВ", "АБВ0"}, {"Б15", "Б16"}, {"Б99", "Б100"},
        {"A-09", "A-10"}, {"0", "1"}, {"12345678901234567890", "12345678901234567891"}, {"9", "10"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IncrementCode(QString::fromUtf8(c.Max)), QString::fromUtf8(c.Next)) << c.Max;
}

// Some keys begin with another key, and the longer one must still get its own code:
// СПРАВОЧНИК.ПЛАН_СЧЕТОВ gives R0002, but with _НОВЫЙ_БТ added it gives R2002. An unknown key
// gives an empty code, not an error.
TEST(ReferenceCodes, FormCodeByTableKeyTheLastMatchWins)
{
    struct TCase { const char* Key; const char* Code; };
    const TCase cases[] = {
        {"СТРУКТУРА.БД", "S0001"},
        {"СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "R0002"},
        {"СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ", "R0002"},
        {"СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ", "R2002"},
        {"СПРАВОЧНИК.КОНТРАГЕНТЫ", "R0501"},
        {"СПРАВОЧНИК.НАСТРОЙКА_ОПЕРАЦИЙ", "R2004"},
        {"СПРАВОЧНИК.НЕИЗВЕСТНЫЙ", ""},
        {"СПРАВОЧНИК.КОНТРАГЕНТЫ_ДОП", "R0599"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ReferenceFormCode(QString::fromUtf8(c.Key)), QString::fromUtf8(c.Code)) << c.Key;
}

// Several letter pairs share a digit, as ПД and ВБ share 2. A pair of digits that starts with 0
// gives its second digit, so "09" is 9, while "10", unknown letters and an empty source give an
// empty text.
TEST(ReferenceCodes, DigitsOfSourcesOfFinancing)
{
    struct TCase { const char* Source; const char* Digit; };
    const TCase cases[] = {{"БТ", "1"}, {"ПД", "2"}, {"ВБ", "2"}, {"ВР", "3"}, {"СГ", "4"}, {"НО", "4"},
                           {"СИ", "5"}, {"БИ", "6"}, {"МС", "7"}, {"00", "0"}, {"09", "9"}, {"ЦС", ""},
                           {"", ""}, {"10", ""}};
    for (const TCase& c : cases)
        EXPECT_EQ(FinancingSourceDigit(QString::fromUtf8(c.Source)), QString::fromUtf8(c.Digit)) << c.Source;
}

TEST(CachedDataSets, OneTableServesTheConsoleAndTheLookups)
{
    // The exact count must be changed together with the table whenever a set is added or removed.
    EXPECT_EQ(CachedDataSetDefs().size(), 24u);
    EXPECT_EQ(CachedDataSetDefs().front().Name, QStringLiteral("OptionsDataSet"));
    const TCachedDataSetDef* rates = FindCachedDataSetDef(QStringLiteral("П_РЕКВИЗИТЫ.ВАЛЮТА"));
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(rates->Name, QStringLiteral("CurCursDataSet"));
    // A key that the table does not hold gives a null pointer, so callers have to check the result
    // before using it.
    EXPECT_EQ(FindCachedDataSetDef(QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ")), nullptr);
    EXPECT_EQ(FindCachedDataSetDef(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА")), nullptr);
    // Every shared lookup names a set that the console keeps.
    for (const char* key : {"СПРАВОЧНИК.НОМЕНКЛАТУРА", "СПРАВОЧНИК.МАТЕРИАЛЫ", "СПРАВОЧНИК.ОС", "СПРАВОЧНИК.КОНТРАГЕНТЫ"}) {
        const QString name = SharedLookupDataSetName(QString::fromUtf8(key));
        ASSERT_NE(FindCachedDataSetDef(name), nullptr) << key;
        // Both functions must agree on the name, or a lookup would ask for a different set than
        // the one kept for its key.
        EXPECT_EQ(CachedCopyName(QString::fromUtf8(key)), name);
    }
    // These references have no shared set, which is reported as an empty name.
    for (const char* key : {"СПРАВОЧНИК.КАРТОЧКИ_РАСЧЕТА", "СПРАВОЧНИК.ФИЗ_ЛИЦА", "СПРАВОЧНИК.ШТАТНОЕ_РАСПИСАНИЕ",
                            "СПРАВОЧНИК.КБК"})
        EXPECT_TRUE(SharedLookupDataSetName(QString::fromUtf8(key)).isEmpty()) << key;
    // Here the key itself is the name of the shared set.
    EXPECT_EQ(SharedLookupDataSetName(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
}

// The list of icon names and the library path outlive a single test, so they are reset after each
// one. Otherwise the check that expects no list yet would depend on the order of the tests.
class Images : public ::testing::Test
{
protected:
    void TearDown() override
    {
        FreeIconNameList();
        SetGraphicsLibraryPath(QStringLiteral(":/graphics"));
    }
};

TEST_F(Images, TheLibraryHasEveryNamedIconAndDefaultFirst)
{
    EXPECT_EQ(ImageIndexByName(QStringLiteral("REFERENCE")), 0);   // no list yet
    TAppImageList list;
    FillImageListFromGraphics(list);
    ASSERT_NE(IconNameList(), nullptr);
    EXPECT_EQ(IconNameList()->first(), QStringLiteral("DEFAULT"));
    EXPECT_EQ(list.Count(), IconNameList()->size());
    EXPECT_EQ(list.Count(), 172);
    // The index must be above 0, because 0 is also the answer for a name that was not found.
    for (const char* name : {"REFERENCE", "Z_RPT_TURV", "DOC_POST", "ABOUT"})
        EXPECT_GT(ImageIndexByName(QString::fromLatin1(name)), 0) << name;
    // Index 0 stands for DEFAULT itself, for a name in the wrong case and for an unknown name
    // alike; a caller cannot tell these apart by the index.
    EXPECT_EQ(ImageIndexByName(QStringLiteral("DEFAULT")), 0);
    EXPECT_EQ(ImageIndexByName(QStringLiteral("reference")), 0);
    EXPECT_EQ(ImageIndexByName(QStringLiteral("NOSUCH")), 0);
    EXPECT_EQ(list.Images.at(1).size(), QSize(16, 16));
    const QImage first = list.Images.at(1).toImage();
    int drawn = 0;   // the icon's strokes: pixels that are not transparent
    for (int x = 0; x < first.width(); ++x)
        for (int y = 0; y < first.height(); ++y)
            drawn += first.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    // A pixmap of the right size could still be blank, so some pixels must really have been drawn.
    EXPECT_GT(drawn, 10);
    for (const char* name : {"TRAFFICRED", "TRAFFICGREEN", "LOGOTYPE", "ENTRANCEB"})
        EXPECT_FALSE(LoadGraphicsImage(QString::fromLatin1(name), false).isNull()) << name;
    EXPECT_TRUE(LoadGraphicsImage(QStringLiteral("NOSUCH"), false).isNull());
    EXPECT_FALSE(LoadGraphicsImage(QStringLiteral("FIND"), true).isNull());
}

TEST_F(Images, DefaultMovesToTheFrontAndASecondFillKeepsIndexes)
{
    QTemporaryDir dir;
    // QFile::copy does not create folders, so the icons folder has to exist before the copies are
    // made.
    QDir(dir.path()).mkpath(QStringLiteral("icons"));
    // One picture serves under three names, since only the names and their order matter here.
    for (const char* name : {"ALPHA", "BETA", "DEFAULT"}) {
        QFile::copy(QStringLiteral(":/graphics/icons/FIND.svg"),
                    dir.path() + QStringLiteral("/icons/") + QString::fromLatin1(name) + QStringLiteral(".svg"));
    }
    SetGraphicsLibraryPath(dir.path());
    TAppImageList list;
    FillImageListFromGraphics(list);
    // DEFAULT changes places with the first name instead of pushing the others back: from ALPHA,
    // BETA, DEFAULT this gives DEFAULT, BETA, ALPHA, and BETA keeps index 1.
    EXPECT_EQ(*IconNameList(), (QStringList{QStringLiteral("DEFAULT"), QStringLiteral("BETA"), QStringLiteral("ALPHA")}));
    const int beta = ImageIndexByName(QStringLiteral("BETA"));
    // Filling the same list again appends three more pictures, which makes six, but a name still
    // leads to its first index.
    FillImageListFromGraphics(list);
    EXPECT_EQ(ImageIndexByName(QStringLiteral("BETA")), beta);
    EXPECT_EQ(list.Count(), 6);
    SetGraphicsLibraryPath(dir.path() + QStringLiteral("/none"));
    TAppImageList empty;
    // The old names are dropped first, so that the 0 for BETA below does not depend on what the
    // earlier fills left behind.
    FreeIconNameList();
    FillImageListFromGraphics(empty);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(ImageIndexByName(QStringLiteral("BETA")), 0);
}

// A part made of blanks is left out together with its underscore, but blanks around a real part
// stay: " A " gives " A _". With no usable part the name is empty.
TEST(WindowNames, NonBlankPartsEachFollowedByAnUnderscore)
{
    EXPECT_EQ(MakeWindowName(QStringLiteral("REF"), QStringLiteral("12")), QStringLiteral("REF_12_"));
    EXPECT_EQ(MakeWindowName(QStringLiteral("  "), QStringLiteral("7"), QString(), QStringLiteral("X")), QStringLiteral("7_X_"));
    EXPECT_EQ(MakeWindowName(QStringLiteral(" A "), QStringLiteral("B")), QStringLiteral(" A _B_"));
    EXPECT_EQ(MakeWindowName(QString()), QString());
}

// ActivateOpenWindow returns the name for a new window, or an empty text when a window of that
// name was open and has been brought forward. A caller should create a window only when it gets a
// name back.
TEST(WindowNames, AnOpenWindowIsBroughtToTheFrontInsteadOfASecondOne)
{
    EXPECT_EQ(ActivateOpenWindow(QStringLiteral("REF"), QStringLiteral("12"), QString(), QString()), QStringLiteral("REF_12_"));
    QMainWindow main;
    main.setObjectName(QStringLiteral("AppConsoleForm"));
    // Qt parents own these objects: the area belongs to the main window and the form passes to its
    // subwindow, so nothing is deleted by hand.
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("REF_12_"));
    // ActiveMDIChildTag is expected to return this property further down.
    form->setProperty("Tag", 1);
    QMdiSubWindow* sub = area->addSubWindow(form);
    sub->show();
    // Minimised on purpose, so that the later check can show that activation restores the window.
    sub->showMinimized();
    EXPECT_TRUE(IsMDIChildOpen(QStringLiteral("REF_12_")));
    EXPECT_FALSE(IsMDIChildOpen(QStringLiteral("REF_1")));
    // With true the beginning of a name is enough, so REF_1 finds REF_12_; with false the whole
    // name must match.
    EXPECT_EQ(FindMDIChildHandle(QStringLiteral("REF_1"), true), form);
    EXPECT_EQ(FindMDIChildHandle(QStringLiteral("REF_1"), false), nullptr);
    // A last argument of blanks counts as not given, so the name is built from the parts and finds
    // the open window.
    EXPECT_EQ(ActivateOpenWindow(QStringLiteral("REF"), QStringLiteral("12"), QString(), QString(), QStringLiteral("   ")),
              QString());
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(ActiveMDIChildTag(), 1);
    // A name given in the last argument is used as it stands, and comes back because no such
    // window is open.
    EXPECT_EQ(ActivateOpenWindow(QString(), QString(), QString(), QString(), QStringLiteral("REF_13_")), QStringLiteral("REF_13_"));
    EXPECT_TRUE(CloseMDIChild(QStringLiteral("REF_12_")));
    EXPECT_FALSE(CloseMDIChild(QStringLiteral("REF_12_x")));
}

TEST(WindowNames, FormPositionsAreKeptInTheSettingsTable)
{
    cds::ClientDataSet table;
    table.SetFieldDefs({{QStringLiteral("FORMNAME_"), cds::FieldType::String, 128},
                        {QStringLiteral("FORMPOSITION_"), cds::FieldType::String, 128}});
    table.CreateDataSet();
    SetFormSettingsTable(&table);
    QWidget window;
    window.setGeometry(20, 10, 640, 480);  // inside the screen, so it comes back where it was
    SaveFormPosition(QString(), &window);
    // A form without a name leaves no record.
    EXPECT_EQ(table.RecordCount(), 0);
    SaveFormPosition(QStringLiteral("MAIN"), &window);
    ASSERT_EQ(table.RecordCount(), 1);
    const QString text = table.FieldByName(QStringLiteral("FORMPOSITION_"))->AsString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Top="))) << text.toStdString();
    // Only the size is checked as numbers in the text; the place is checked below by restoring it.
    EXPECT_TRUE(text.contains(QStringLiteral("][Height=480][Width=640]"))) << text.toStdString();
    {
        QWidget again;
        ASSERT_TRUE(RestoreFormPosition(QStringLiteral("MAIN"), &again, false));
        EXPECT_EQ(again.size(), window.size());
        EXPECT_EQ(again.pos(), window.pos());
    }

    // A Height of -1 in a case means that the window must keep the 222 it was given before the
    // call.
    struct TCase { const char* Stored; bool Allow; bool Result; int Height; };
    // Stored values of -1 count as no position, so nothing is applied and the result is false. A
    // missing Height is read as 0, yet the rest is still applied.
    const TCase cases[] = {
        {"[Top=5][Left=6][Height=300][Width=400]", false, true, 300},
        {"[Top=-1][Left=-1][Height=-1][Width=-1]", false, false, -1},
        {"[Top=5][Left=6][Width=400]", false, true, 0},
    };
    for (const TCase& c : cases) {
        QWidget w;
        w.resize(111, 222);
        // The one record saved under MAIN is rewritten for each case; its form name is untouched,
        // so the search still finds it.
        table.Edit();
        table.FieldByName(QStringLiteral("FORMPOSITION_"))->SetValue(cds::Value(QString::fromLatin1(c.Stored)));
        table.Post();
        EXPECT_EQ(RestoreFormPosition(QStringLiteral("MAIN"), &w, c.Allow), c.Result) << c.Stored;
        if (c.Height >= 0)
            EXPECT_EQ(w.height(), c.Height) << c.Stored;
        else
            EXPECT_EQ(w.height(), 222) << c.Stored;   // keeps its design size
    }
    EXPECT_FALSE(RestoreFormPosition(QStringLiteral("OTHER"), &window, true));
    // The table is a local object, so the shared pointer to it is cleared before it goes out of
    // scope.
    SetFormSettingsTable(nullptr);
}

}  // namespace tReferencesPure
