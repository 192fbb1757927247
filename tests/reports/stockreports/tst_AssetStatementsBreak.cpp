// Ctrl+C pressed while a fixed-asset statement's form walks the cards, on both storages: in each
// pass of the turnover and balance statements, the depreciation and movement statements, the card
// register and the inventory list the run stops, says so once and builds no sheet.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2060RepForm.h"
#include "reports/stockreports/uR2061RepForm.h"
#include "reports/stockreports/uR2062RepForm.h"
#include "reports/stockreports/uR2063RepForm.h"

#include <QCheckBox>

#include <functional>

using namespace tStockForms;

namespace {

// The form of a menu command over the demo's first quarter, every grouping level in.
template <typename TForm>
TCustomReportForm* BreakForm(int command)
{
    TForm* form = OpenReportForm<TForm>(command);
    if (!form)
        return nullptr;
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
    form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(QStringLiteral("0001")));
    if constexpr (requires { form->Levels; })
        for (QCheckBox* box : form->Levels.NoBoxes)
            if (box)   // the depreciation statement builds one level fewer
                box->setChecked(false);
    else
        for (QCheckBox* box : form->template findChildren<QCheckBox*>())
            box->setChecked(false);
    form->IdleStep();
    return form;
}

template <typename B>
class AssetStatementsBreak : public TStockFormSuite<B::value>
{
};
TYPED_TEST_SUITE(AssetStatementsBreak, Storages);

TYPED_TEST(AssetStatementsBreak, CtrlCWhileTheTableIsFilledBuildsNothing)
{
    const struct
    {
        const char* Form;
        int Command;
        const char* Pass;
        std::function<TCustomReportForm*(int)> Open;
    } cases[] = {
        {"TR2062RepForm", 1401, "Сальдо на начало - ", BreakForm<TR2062RepForm>},
        {"TR2062RepForm", 1401, "Сальдо на конец - ", BreakForm<TR2062RepForm>},
        {"TR2062RepForm", 1402, "Сальдо на начало - ", BreakForm<TR2062RepForm>},
        {"TR2063RepForm", 1405, "Сальдо на конец - ", BreakForm<TR2063RepForm>},
        {"TR2061RepForm", 1403, "Сальдо на начало - ", BreakForm<TR2061RepForm>},
        {"TR2060RepForm", 1404, "Обработка регистра - ", BreakForm<TR2060RepForm>},
        {"TR2060RepForm", 1423, "Обработка регистра - ", BreakForm<TR2060RepForm>},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Form) + " " + std::to_string(c.Command) + " " + c.Pass);
        TCustomReportForm* form = c.Open(c.Command);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->cmdGetReport->isEnabled());
        this->ExpectBrokenBuildsNothing(form, QString::fromUtf8(c.Pass));
        delete form;
    }
}

}  // namespace
