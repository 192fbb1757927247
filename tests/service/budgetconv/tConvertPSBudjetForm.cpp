// The conversion window offscreen, driven by the object names of its controls: the stage items
// and boxes in their order, the autonomous institutions' box by the option, the documents' date
// panel, a run that ticks the items of the stages done, and a date that is no date refused.

#include "tConvFixture.h"

#include "service/budgetconv/uConvertPSBudjetForm.h"
#include "service/datatools/uVerifiedCopy.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"
#include "tScreenshots.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

using namespace tConv;

namespace tConvertPSBudjetForm {

class ConvertForm : public TConvSuite
{
protected:
    void SetUp() override
    {
        TConvSuite::SetUp();
        VerifiedCopyHook() = [this](QString&) {
            ++Copies;
            return true;
        };
    }
    void TearDown() override
    {
        VerifiedCopyHook() = nullptr;
        TConvSuite::TearDown();
    }
    int Copies = 0;

    static QStringList Ticked(TConvertPSBudjetForm& form)
    {
        QStringList out;
        for (int i = 0; i < form.ctCheckListBox->count(); ++i)
            if (form.ctCheckListBox->item(i)->checkState() == Qt::Checked)
                out << form.ctCheckListBox->item(i)->text();
        return out;
    }
};

}  // namespace tConvertPSBudjetForm

using namespace tConvertPSBudjetForm;

TEST_P(ConvertForm, TheStagesBoxesAndTheDocumentsDateStandAsTheWindowPromises)
{
    TConvertPSBudjetForm form;
    ASSERT_EQ(form.ctCheckListBox->count(), 8);
    EXPECT_EQ(form.ctCheckListBox->item(0)->text(), QStringLiteral("Конвертация счетов"));
    EXPECT_EQ(form.ctCheckListBox->item(7)->text(), QStringLiteral("Перевод ОС в особо ценные"));
    const QStringList names = {"ctCheckIsAccount",      "ctCheckBoxConvertHOper", "ctCheckBoxConvertKOSGU", "ctCheckBoxSetZeroSaldo",
                               "ctCheckBoxCreateDocOS", "ctCheckBoxCreateDocMat", "ctCheckBoxSetNewIFin",  "ctCheckBoxCorrectOS"};
    int lastY = -1;
    form.show();
    for (const QString& name : names) {
        auto* box = form.findChild<QCheckBox*>(name);
        ASSERT_TRUE(box) << name.toStdString();
        EXPECT_FALSE(box->isChecked());
        EXPECT_GT(box->y(), lastY) << name.toStdString();
        lastY = box->y();
    }
    auto* group = form.findChild<QGroupBox*>(QStringLiteral("ctGroupBoxParam"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title(), QStringLiteral(" Настройки параметров перехода "));
    ASSERT_TRUE(group->findChild<QCheckBox*>(QStringLiteral("ctCheckBoxConvertIfin")));
    // not an autonomous institution
    EXPECT_FALSE(form.ctCheckBoxConvertKOSGU->isEnabled());
    EXPECT_EQ(form.ctCheckBoxConvertKOSGU->text(), QStringLiteral("Для автономных учреждений заменять оборотные КОСГУ на \"000\""));
    EXPECT_EQ(form.ctCheckBoxSetNewIFin->text(), QStringLiteral("Замена ИФ  в документах ввода остатков"));
    // the documents' date: today, shown while a document box is ticked
    EXPECT_FALSE(form.ctPanelPeriod->isVisible());
    EXPECT_EQ(form.ctInitDateStringFrameBDate->Date(), QDate::currentDate());
    form.ctCheckBoxCreateDocOS->setChecked(true);
    EXPECT_TRUE(form.ctPanelPeriod->isVisible());
    EXPECT_GT(form.ctPanelPeriod->y(), 0);
    form.ctCheckBoxCreateDocOS->setChecked(false);
    EXPECT_FALSE(form.ctPanelPeriod->isVisible());
}

TEST_P(ConvertForm, ARunTicksTheStagesDoneAndEndsWithItsMessage)
{
    TScriptedMessageBoxes boxes({IDOK, IDYES, IDOK, IDOK});
    TConvertPSBudjetForm form;
    form.show();
    // nothing chosen: every item unticked, the ending message
    form.ctBitBtnConvert->click();
    EXPECT_TRUE(Ticked(form).isEmpty());
    ASSERT_GE(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Обработка закончена"));
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Информация"));
    form.ctCheckBoxConvertHOper->setChecked(true);
    form.ctCheckBoxSetZeroSaldo->setChecked(true);
    form.ctInitDateStringFrameBDate->ctMaskEdit->setText(QStringLiteral("13.01.2011"));
    form.ctBitBtnConvert->click();
    EXPECT_EQ(Copies, 1);
    EXPECT_EQ(Ticked(form), (QStringList{"Замена операций в журнале документов", "Сброс сальдо на начало года"}));
    ASSERT_EQ(boxes.Asked().size(), 3u);
    EXPECT_TRUE(boxes.Asked()[1].Text.contains(QStringLiteral("01.01.2011")));
    EXPECT_EQ(boxes.Asked()[2].Text, QStringLiteral("Обработка закончена"));
    // a date that is no date is refused before anything runs
    form.ctInitDateStringFrameBDate->ctMaskEdit->setText(QStringLiteral("31.02.2011"));
    form.ctBitBtnConvert->click();
    ASSERT_EQ(boxes.Asked().size(), 4u);
    EXPECT_TRUE(boxes.Asked()[3].Text.startsWith(QStringLiteral("Дата документов указана неверно"))) << boxes.Asked()[3].Text.toStdString();
    EXPECT_EQ(Copies, 1);
    EXPECT_TRUE(form.ctBitBtnClose->isEnabled());
}

// Six stages chosen at once with the documents' date shown: the accounts' warning and the balances'
// question answered, each stage runs in its order and its item is ticked; the window is kept as a
// picture where one is asked for.
TEST_P(ConvertForm, SixStagesRunInOneGoAndEachItemIsTicked)
{
    TScriptedMessageBoxes boxes({IDYES, IDYES, IDOK});
    TConvertPSBudjetForm form;
    form.show();
    for (QCheckBox* box : {form.ctCheckIsAccount, form.ctCheckBoxConvertHOper, form.ctCheckBoxSetZeroSaldo, form.ctCheckBoxCreateDocOS,
                           form.ctCheckBoxCreateDocMat, form.ctCheckBoxCorrectOS})
        box->setChecked(true);
    EXPECT_TRUE(form.ctPanelPeriod->isVisible());
    form.ctInitDateStringFrameBDate->ctMaskEdit->setText(QStringLiteral("01.01.2012"));
    form.ctBitBtnConvert->click();
    EXPECT_EQ(Copies, 1);
    EXPECT_EQ(Ticked(form), (QStringList{"Конвертация счетов", "Замена операций в журнале документов", "Сброс сальдо на начало года",
                                         "Создание документов по вводу остатков ОС", "Создание документов по вводу остатков материалов",
                                         "Перевод ОС в особо ценные"}));
    ASSERT_EQ(boxes.Asked().size(), 3u);
    EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("не имеют соответствия в новом плане счетов"))) << boxes.Asked()[0].Text.toStdString();
    EXPECT_TRUE(boxes.Asked()[1].Text.contains(QStringLiteral("01.01.2012"))) << boxes.Asked()[1].Text.toStdString();
    EXPECT_EQ(boxes.Asked()[2].Text, QStringLiteral("Обработка закончена"));
    EXPECT_TRUE(form.ctPanelPeriod->isVisible());
    EXPECT_TRUE(form.ctBitBtnClose->isEnabled());
    SaveCaptionedScreenshot(&form, QStringLiteral("budgetconv-six-stages-%1.png").arg(QString::fromLatin1(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Storages, ConvertForm, ::testing::Values("INTERBASE", "DBF"));
