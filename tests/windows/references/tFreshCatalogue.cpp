// Every book of the shipped catalogue opens in its window on a database made fresh from the
// shipped dictionary and seed rows.
#include "tReferencesFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAboutAccountForm.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uAppConfig.h"
#include "shell/console/uDataBaseOperations.h"
#include "shell/console/uWindowServices.h"
#include "core/util/uWindowNames.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

// Builds a database in a temporary directory, then opens the book of each catalogue row in an MDI
// area and checks that its window holds an active data set. The set-up order matters: files are
// copied, a configuration is written and opened, the console connects, the restructure runs, and
// then the data module is created and the catalogue read. Failed books and message boxes are
// gathered in two lists checked at the end, so one broken book does not hide the next. The last
// part follows the chart's description command to a row inserted for the test.
class TFreshConsole : public TAppConsole
{
public:
    using TAppConsole::TAppConsole;
};

}  // namespace

TEST(FreshCatalogue, EveryBookOfTheShippedCatalogueOpensInItsWindow)
{
    // Declared first, so it is destroyed last: the directory is removed after the console and the
    // windows that use files in it are gone.
    QTemporaryDir dir;
    const QString path = dir.path() + QLatin1Char('/');
    const QDir root(dir.path());
    // QFile::copy does not create directories, so "seed" has to exist before the seed rows are
    // copied into it.
    for (const char* sub : {"db", "forms", "out", "settings", "seed", "user"})
        root.mkpath(QString::fromLatin1(sub));
    const QDir dict(QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
    for (const QString& f : dict.entryList({QStringLiteral("*.cds")}, QDir::Files))
        QFile::copy(dict.filePath(f), path + f);
    const QDir seed(QStringLiteral(DN_SOURCE_DIR "/data/seed"));
    for (const QString& f : seed.entryList({QStringLiteral("*.cds")}, QDir::Files))
        QFile::copy(seed.filePath(f), path + QStringLiteral("seed/") + f);
    {
        // A separate config object writes the configuration and is gone before the console's own
        // config opens "IB" from the same directory.
        TAppConfig cfg(dir.path(), {});
        cfg.WriteConfiguration(QStringLiteral("IB"), {QStringLiteral("CFGName=Firebird"), QStringLiteral("CFGDBcType=INTERBASE"),
                                                      QStringLiteral("CFGDBCommon=") + path + QStringLiteral("db"),
                                                      QStringLiteral("CFGForms=") + path + QStringLiteral("forms"),
                                                      QStringLiteral("CFGFormsOut=") + path + QStringLiteral("out"),
                                                      QStringLiteral("CFGIniCommon=") + path + QStringLiteral("settings")});
    }
    auto console = std::make_unique<TFreshConsole>();
    console->SetConfig(std::make_unique<TAppConfig>(dir.path(), QStringList{QStringLiteral("createdb")}));
    ASSERT_TRUE(console->Config()->OpenConfiguration(QStringLiteral("IB")));
    console->Config()->UserDir = path + QStringLiteral("user/");
    console->CurrentUserName = QStringLiteral("Иванов");
    QStringList unexpected;
    // Each box is answered with Yes at once, so no modal window holds up the run, and its text is
    // kept. The lambda refers to the local list, so the previous presenter is put back before the
    // test ends.
    const auto previous = SetMessageBoxPresenter([&unexpected](const TMessageBoxRequest& r) {
        unexpected << r.Caption + QStringLiteral(": ") + r.Text;
        return IDYES;
    });
    ASSERT_TRUE(console->Connect());
    ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
    ASSERT_TRUE(console->DataModuleCreate());
    // Messages of connecting and restructuring are dropped; from here on any box counts as a
    // failure.
    unexpected.clear();

    QMainWindow main;
    main.setObjectName(QStringLiteral("AppConsoleForm"));
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.show();
    TReferenceForm::Register();
    QStringList keys;
    TDnDataSet* catalogue = DataLayer::Catalogue();
    ASSERT_NE(catalogue, nullptr);
    for (catalogue->ctClientDataSet1->First(); !catalogue->ctClientDataSet1->Eof(); catalogue->ctClientDataSet1->Next())
        keys << catalogue->ctClientDataSet1->FieldByName(u"KIND_")->AsString().trimmed();
    ASSERT_GT(keys.size(), 100);
    QStringList failed;
    int opened = 0;
    for (const QString& key : keys) {
        if (key.isEmpty())
            continue;
        // Deleted here just in the two failing branches; after a successful Execute the test
        // leaves the object alone and works with the window it finds by name.
        auto* book = new TReference(nullptr, key);
        if (!book->IsReady()) {
            failed << key + QStringLiteral(" (not ready)");
            delete book;
            continue;
        }
        const QString name = book->WindowName;
        if (!book->Execute(false)) {
            failed << key + QStringLiteral(" (not opened)");
            delete book;
            continue;
        }
        auto* form = qobject_cast<TReferenceForm*>(FindMDIChildHandle(name, false));
        if (!form || !form->Book || !form->Book->MainDataSet->ctClientDataSet1->Active())
            failed << key + QStringLiteral(" (no window)");
        else
            ++opened;
        area->closeAllSubWindows();
        tReferencesFixture::RunCloseQueue();
    }
    // A row with an empty key is skipped and counted nowhere, so it fails this check: 120 rows
    // with one blank key give at most 119.
    EXPECT_EQ(opened + failed.size(), int(keys.size()));

    // The chart's "Описание": the description of the current account's code.
    {
        TDnDataSet about(nullptr, QStringLiteral("СИСТЕМНАЯ.ОПИСАНИЕ_СЧЕТОВ"), -1);
        ASSERT_TRUE(about.IsReady);
        about.AddCondition(QStringLiteral("ID_ = 0"));
        ASSERT_TRUE(about.Open());
        about.Insert();
        about.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("TEST1")));
        about.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Счет для проверки описания")));
        about.Post();
        ASSERT_TRUE(about.ApplyUpdates());
    }
    auto* chart = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    ASSERT_TRUE(chart->Execute(false));
    auto* form = qobject_cast<TReferenceForm*>(FindMDIChildHandle(chart->WindowName, false));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->cmdAboutAction->isEnabled());
    // The code is changed in the current record without Post, so the command has to look up the
    // description by the value being edited.
    form->Book->MainDataSet->Edit();
    form->Book->MainDataSet->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("TEST1")));
    auto* aboutForm = qobject_cast<TAboutAccountForm*>(form->cmdAboutActionExecute());
    ASSERT_NE(aboutForm, nullptr);
    EXPECT_EQ(aboutForm->objectName(), QStringLiteral("AboutAccount"));
    EXPECT_EQ(aboutForm->windowTitle(), QStringLiteral("Описание счета"));
    EXPECT_EQ(aboutForm->ctDBMemoAboutAccount->toPlainText(), QStringLiteral("Счет для проверки описания"));
    EXPECT_EQ(form->cmdAboutActionExecute(), nullptr);   // one such window at a time
    // Dropped before the windows close, so no change is left in the chart that could raise a
    // question and end up in the unexpected list.
    form->Book->MainDataSet->ctClientDataSet1->Cancel();
    area->closeAllSubWindows();
    tReferencesFixture::RunCloseQueue();
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QStringLiteral("\n")).toStdString();
    SetMessageBoxPresenter(previous);
    SetReferenceFormFactory(nullptr);
}
