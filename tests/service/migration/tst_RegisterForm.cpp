// "Обработать" on the tab "Регистры" of the window, offscreen: the choices of the tab are kept
// with the window's settings, a choice not made stops the run with its name in the error box,
// and the fixed-asset transfer runs from the tab's folder, dates and legal entity.

#include "tDosEntries.h"
#include "tRegisterSets.h"

#include "core/util/uMessageBox.h"
#include "service/migration/uRegisterChoicesPanel.h"
#include "service/migration/uTransferStages.h"
#include "service/migration/uUpgradeForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

std::unique_ptr<TUpgradeForm> NewForm()
{
    auto form = std::make_unique<TUpgradeForm>(nullptr, QStringLiteral("Переход на конфигурацию"), -1, QStringLiteral("UPGRMFORM"),
                                               QStringLiteral("UPGRMFORM"));
    form->Upgrade->OnMessage = [](const QString&) {};
    form->Upgrade->OnStatus = [](const QString&) {};
    return form;
}

void Choose(QComboBox* box, int id)
{
    box->setCurrentIndex(box->findData(id));
}

template <class T>
class RegisterForm : public TMigrationSuite<T::value>
{
protected:
    void SetUp() override
    {
        TMigrationSuite<T::value>::SetUp();
        ASSERT_TRUE(RegisterSetsFailure().isEmpty());
        TransferStages::Register();
        A = AddRegisterAccounts(this->Host(), T::value);
        static int entity[2];
        int& le = entity[T::value ? 1 : 0];
        if (!le)
            le = this->Host().AddLegalEntity(QStringLiteral("Т-"), QString());
        Le = le;
    }
    void TearDown() override
    {
        EXPECT_TRUE(ForgetTransferred(*this->Upgrade));
        TMigrationSuite<T::value>::TearDown();
    }
    TRegisterAccounts A;
    int Le = 0;
};
TYPED_TEST_SUITE(RegisterForm, Storages);

TYPED_TEST(RegisterForm, TheChoicesAreKeptAndTheFixedAssetTransferRunsFromTheTab)
{
    const auto& a = this->A;
    {
        auto form = NewForm();
        TRegisterChoicesPanel* p = form->ctRegChoices;
        ASSERT_TRUE(p);
        // The cost account defaults to " 20".
        EXPECT_EQ(p->ctComboRegCostAcc->currentData().toInt(), TRegisterTransfer::AccountByCode(QStringLiteral("20")));
        Choose(p->ctComboRegTrigger, a.A10111);
        Choose(p->ctComboRegCostAcc, a.A268);
        // Its one analytics (counterparties) is offered; the others are off.
        EXPECT_TRUE(p->ctComboRegCostAnl[0]->isEnabled());
        EXPECT_FALSE(p->ctComboRegCostAnl[1]->isEnabled());
        Choose(p->ctComboRegCostAnl[0], a.Counterparty);
        Choose(p->ctComboRegKagIn, a.Counterparty);
        Choose(p->ctComboRegDogIn, a.Contract);
        Choose(p->ctComboRegUnit, a.Unit);
        EXPECT_EQ(p->Choices().Contract, a.Contract);
    }
    auto form = NewForm();
    TRegisterChoicesPanel* p = form->ctRegChoices;
    const TRegisterChoices kept = p->Choices();
    EXPECT_EQ(kept.TriggerAccount, a.A10111);
    EXPECT_EQ(kept.CostAccount, a.A268);
    EXPECT_EQ(kept.CostAnalytics[0], a.Counterparty);
    EXPECT_EQ(kept.Counterparty, a.Counterparty);
    EXPECT_EQ(kept.Contract, a.Contract);
    EXPECT_EQ(kept.Unit, a.Unit);

    TUpgrade& up = *form->Upgrade;
    ASSERT_TRUE(PrepareRegisterRun(up, a, AssetFolder(), this->Le));
    up.SetSourceFormat(false);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetReg);
    form->ctEditPathReg->setText(AssetFolder());
    form->ctRadioOS->setChecked(true);
    form->ctEditURL->setProperty("Tag", this->Le);
    form->ctMaskEditBDate->setText(QStringLiteral("31.12.06"));
    form->ctMaskEditEDate->setText(QStringLiteral("31.12.06"));
    QAction* process = form->findChild<QAction*>(QStringLiteral("cmdProcess"));
    ASSERT_TRUE(process);

    // Without the cost account: the error names it and nothing is written.
    Choose(p->ctComboRegCostAcc, 0);
    {
        TScriptedMessageBoxes boxes({IDOK});
        process->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Не выбран счет затрат."));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка"));
    }
    EXPECT_TRUE(up.CopiedIds(QStringLiteral("ОС:DBMN0010.DBF")).isEmpty());

    Choose(p->ctComboRegCostAcc, a.A268);
    Choose(p->ctComboRegCostAnl[0], a.Counterparty);
    QStringList messages;
    up.OnMessage = [&](const QString& m) { messages << m; };
    {
        TScriptedMessageBoxes boxes;
        process->trigger();
        EXPECT_TRUE(boxes.Asked().empty());
    }
    // The flag only: the register tab is DOS, the tabs stay.
    EXPECT_TRUE(up.IsDos);
    EXPECT_EQ(up.RegFolder, AssetFolder());
    EXPECT_EQ(up.CopiedIds(QStringLiteral("ОС:DBMN0010.DBF")).size() + up.CopiedIds(QStringLiteral("ОС:DBAR0010.DBF")).size(), 5);
    // Two subdivisions, four persons, two groups, five cards, four kit rows and five register rows.
    EXPECT_TRUE(messages.contains(QStringLiteral("Перенос регистра завершен, записано строк: 22"))) << messages.join('\n').toStdString();
    const QString folder = qEnvironmentVariable("MIGR_SHOTS");
    if (!folder.isEmpty()) {
        form->resize(900, 640);
        form->show();
        QCoreApplication::processEvents();
        form->grab().save(folder + QStringLiteral("/register-tab.png"));
    }
}

}  // namespace
