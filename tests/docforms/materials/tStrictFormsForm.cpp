// The strict-reporting forms document offscreen over the documents configuration (embedded
// Firebird and dBASE): the panels and the commission page by kind, the quantity from the number
// range (texts, not always whole numbers) with the refusal of a range that runs backwards, the sum
// from quantity and price, and what a chosen forms element copies by kind.

#include "docforms/materials/uD2501DocForm.h"
#include "docforms/materials/uMatFormsRegistration.h"

#include "tCashFormsFixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace tCashFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::Type;

TEST(StrictForms, TheQuantityFollowsTheNumberRange)
{
    const struct
    {
        const char *First, *Last;
        std::optional<double> Want;
    } cases[] = {
        {"0001", "0100", 100.0},
        {"5", "", 1.0},
        {"А12", "20", 21.0},                 // not a whole number counts as 0
        {"99999999999999999999", "3", 4.0},  // too long for a whole number: 0 as well
        {"7", "7", 1.0},
        {"20", "10", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TD2501DocForm::RangeQuantity(QString::fromUtf8(c.First), QString::fromUtf8(c.Last)), c.Want)
            << c.First << " " << c.Last;
}

namespace {

template <bool Dbf>
class StrictFormsDoc : public TCashFormsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        TCashFormsSuite<Dbf>::SetUp();
        RegisterMatForms();
    }
};
using StrictFormsFb = StrictFormsDoc<false>;
using StrictFormsDbf = StrictFormsDoc<true>;

double FormsRowValue(TDnDataSet* rows, const char* key)
{
    return rows->GetFieldValue(QString::fromLatin1(key)).toDouble();
}

}  // namespace

template <bool Dbf>
void KindsRangesAndElements(StrictFormsDoc<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("БСО"));
    const int element = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.БСО"),
                                        {{QStringLiteral("DESCR_"), QStringLiteral("Квитанции")}, {QStringLiteral("SERIE_"), QStringLiteral("АБ")},
                                         {QStringLiteral("SUMSEB_"), 2.5}, {QStringLiteral("BNUM_"), QStringLiteral("0001")},
                                         {QStringLiteral("ENUM_"), QStringLiteral("0040")}});
    const struct
    {
        const char* Kind;
        bool Transfer, WriteOff;
        double ColAfterChoice, SumAfterChoice;
    } kinds[] = {{"ПОСТУПЛЕНИЕ_БСО", false, false, 40, 100}, {"ПЕРЕМЕЩЕНИЕ_БСО", true, false, 3, 7.5},
                 {"СПИСАНИЕ_БСО", false, true, 3, 7.5}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.Kind);
        QPointer<TD2501DocForm> form = t.template NewForm<TD2501DocForm>(QString::fromUtf8(k.Kind), entity);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->ctPanelVidBSO->isHidden(), k.Transfer);
        EXPECT_EQ(form->ctPanelNaSclad->isHidden(), !k.Transfer);
        EXPECT_EQ(form->ctPanelEltVidBSO->isHidden(), !k.Transfer);
        EXPECT_EQ(form->ctGroupBoxComment->isHidden(), !k.WriteOff);
        EXPECT_EQ(form->ctGroupBoxKomu->isHidden(), !k.WriteOff);
        EXPECT_EQ(form->ctPageControl->isTabVisible(form->ctPageControl->indexOf(form->ctTabSheetComission)), k.WriteOff);
        EXPECT_FALSE(form->ctPanelDocNalog->isVisibleTo(form));

        TDnDataSet* rows = form->Document->Rows;
        AddRow(*form->Document, 1, 0, 3, 0);
        form->ShowValues();
        // A forms element: series and price; a receipt takes its number range too.
        SetValue(rows, "_IDBSO_", cds::Value(element));
        form->ctRefChoiceFrameBSOExit();
        EXPECT_EQ(tFormsFixture::FormText(rows->GetFieldValue(QStringLiteral("_CODE_"))), QStringLiteral("АБ"));
        EXPECT_DOUBLE_EQ(FormsRowValue(rows, "_SUMSEB_"), 2.5);
        EXPECT_DOUBLE_EQ(FormsRowValue(rows, "_COL_"), k.ColAfterChoice);
        EXPECT_DOUBLE_EQ(FormsRowValue(rows, "_SUM_"), k.SumAfterChoice);

        Type(form, "ctDBEditENum", QStringLiteral("0110"));
        Type(form, "ctDBEditBNum", QStringLiteral("0101"));
        EXPECT_DOUBLE_EQ(FormsRowValue(rows, "_COL_"), 10);
        EXPECT_DOUBLE_EQ(FormsRowValue(rows, "_SUM_"), 25);
        Type(form, "ctDBEditSumSeb", QStringLiteral("3"));
        EXPECT_DOUBLE_EQ(FormsRowValue(rows, "_SUM_"), 30);
        // A range that runs backwards is refused; the quantity stays.
        {
            TScriptedMessageBoxes boxes({IDOK});
            Type(form, "ctDBEditENum", QStringLiteral("0099"));
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Конечный номер бланка меньше начального!"));
        }
        EXPECT_DOUBLE_EQ(FormsRowValue(rows, "_COL_"), 10);
        EXPECT_DOUBLE_EQ(FormsRowValue(rows, "_SUM_"), 30);
        tFormsFixture::CloseForms();
    }
}
TEST_F(StrictFormsFb, EachKindShowsItsPanelsAndKeepsQuantityAndSumInStep) { KindsRangesAndElements(*this); }
TEST_F(StrictFormsDbf, EachKindShowsItsPanelsAndKeepsQuantityAndSumInStep) { KindsRangesAndElements(*this); }
