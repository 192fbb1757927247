// "Обработать" on the tab "План счетов" of the window, offscreen, over the DOS set: a missing copy
// rule stops the run before anything is copied and offers the rule, then the whole run copies the
// analytics, transfers the balances and turnovers with the counters in the status bar, posts the
// documents and tells the user.

#include "tDosEntries.h"

#include "core/util/uMessageBox.h"
#include "service/migration/uDosTransfer.h"
#include "service/migration/uTransferStages.h"
#include "service/migration/uUpgradeForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

template <class T>
class TransferForm : public TMigrationSuite<T::value>
{
protected:
    void SetUp() override
    {
        TMigrationSuite<T::value>::SetUp();
        ASSERT_TRUE(DosEntriesFailure().isEmpty());
        TransferStages::Register();
        static int entity[2], opening[2];
        int& le = entity[T::value ? 1 : 0];
        if (!le) {
            opening[T::value ? 1 : 0] = OpeningAccount();
            le = this->Host().AddLegalEntity(QStringLiteral("Ф-"), QString());
            this->Host().AddRowEntryOperation(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QStringLiteral("Типовая операция"),
                                              QStringLiteral("ДОК.СУМ."));
        }
        LegalEntity = le;
        Opening = opening[T::value ? 1 : 0];
    }
    void TearDown() override
    {
        TDosTransfer::BeforeIdsHook() = nullptr;
        EXPECT_TRUE(ClearIdMap(*this->Upgrade));
        TMigrationSuite<T::value>::TearDown();
    }
    int LegalEntity = 0, Opening = 0;
};
TYPED_TEST_SUITE(TransferForm, Storages);

TYPED_TEST(TransferForm, ADosRunStopsOnAMissingRuleThenTransfersAndPostsWithItsCounters)
{
    auto form = std::make_unique<TUpgradeForm>(nullptr, QStringLiteral("Переход на конфигурацию"), -1, QStringLiteral("UPGRMFORM"),
                                               QStringLiteral("UPGRMFORM"));
    TUpgrade& up = *form->Upgrade;
    up.OnMessage = [](const QString&) {};
    up.OnStatus = [](const QString&) {};
    form->SetSourceFormat(true);
    form->SetOldDataFolder(DosEntriesFolder());
    ASSERT_TRUE(PrepareDosRun(up, this->Accounts, this->LegalEntity));
    form->ctEditURL->setProperty("Tag", this->LegalEntity);
    form->ctMaskEditBDate->setText(QStringLiteral("01.01.06"));
    form->ctMaskEditEDate->setText(QStringLiteral("31.03.06"));
    for (const auto& [name, box] : form->SettingBoxes())
        box->setChecked(name != QLatin1String("MAKEENTRIESNU"));
    form->ctPageControl->setCurrentIndex(0);
    QAction* process = form->findChild<QAction*>(QStringLiteral("cmdProcess"));
    ASSERT_TRUE(process);

    // No rule for the counterparties: the error, "No", nothing copied.
    {
        TScriptedMessageBoxes boxes({IDNO});
        process->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QStringLiteral("Не задано правило копирования для:")));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка"));
    }
    EXPECT_TRUE(TransferredDocuments(this->LegalEntity).isEmpty());
    EXPECT_EQ(up.CopiedId(QStringLiteral("DBBS0020.DBF"), 1), 0);
    EXPECT_TRUE(form->isEnabled());

    // With the rule: the books, the documents (the status bar counting while they are written),
    // the posting and the closing message.
    ASSERT_TRUE(SaveDosRule(up));
    QStringList seen;
    TDosTransfer::BeforeIdsHook() = [&] {
        auto* total = form->ctStatusBar->findChild<QLabel*>(QStringLiteral("ctStatusPanel0"));
        seen << (form->ctStatusBar->isVisibleTo(form.get()) ? QStringLiteral("shown ") : QStringLiteral("hidden ")) + total->text();
        const QString folder = qEnvironmentVariable("MIGR_SHOTS");
        if (!folder.isEmpty() && seen.size() == 3) {
            form->resize(1100, 520);
            form->show();
            QCoreApplication::processEvents();
            form->grab().save(folder + QStringLiteral("/dos-transfer.png"));
        }
    };
    {
        TScriptedMessageBoxes boxes({IDOK});
        process->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Проводки(сальдо) скопированы"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Информация"));
    }
    EXPECT_EQ(seen, QStringList(5, QStringLiteral("shown 4")));
    EXPECT_FALSE(form->ctStatusBar->isVisibleTo(form.get()));
    EXPECT_EQ(form->ctStatusBar->findChild<QLabel*>(QStringLiteral("ctStatusPanel1"))->text(), QStringLiteral("6"));
    const int p12 = up.CopiedId(QStringLiteral("DBBS0020.DBF"), 1);
    const int p7 = up.CopiedId(QStringLiteral("DBBS0020.DBF"), 2);
    ASSERT_NE(p12, 0);
    QStringList expected = ExpectedDosDocuments(this->Accounts.A921, this->Accounts.A935, p12, p7, QStringLiteral("92.1"), this->Opening);
    // Posted, but for the document whose entry has no credit account.
    for (QString& line : expected)
        if (!line.startsWith(QLatin1Char(' '))) {
            line.replace(QStringLiteral("|П-"), QStringLiteral("|Ф-"));
            if (!line.startsWith(QStringLiteral("06.02")))
                line.replace(QStringLiteral("|0|le"), QStringLiteral("|1|le"));
        }
    EXPECT_EQ(TransferredDocuments(this->LegalEntity), expected);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(up.ChartMap->RecordCount(), 2);
}

}  // namespace
