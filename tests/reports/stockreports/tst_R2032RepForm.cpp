// The price list on both storages, opened by its menu command over the materials fixture's
// three-level tree (Материалы цеха > Краски > the paints, > Крепеж > the nails; Спецодежда with
// its items; Ветошь at the top): groups before their items by code, items indented three blanks per
// level, a group only when something below it is listed; the price of the chosen type; items kept
// out of the price list; the quantity filter over the register up to the date; the date of today at
// every opening; the nomenclature types kept as a bit set when the form closes; Ctrl+C.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2032RepForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

using namespace tStockForms;

namespace {

template <typename B>
class R2032RepForm : public TStockFormSuite<B::value>
{
protected:
    void SetUp() override
    {
        TStockFormSuite<B::value>::SetUp();
        const QString book = QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
        for (const auto& [code, price] : {std::pair{"К-1", 110.0}, {"К-2", 260.0}, {"Г-1", 3.5}, {"В-1", 0.0}, {"С-1", 700.0},
                                          {"С-2", 55.0}, {"С-3", 1200.0}}) {
            const int id = IdByCode(book, QString::fromUtf8(code));
            SetColumn(book, id, QStringLiteral("_P_SUM1_"), cds::Value(price));
            SetColumn(book, id, QStringLiteral("_P_SUM6_"), cds::Value(price * 2));
            SetColumn(book, id, QStringLiteral("_NOINPLIST_"), cds::Value(QStringLiteral("0")));
        }
    }

    TR2032RepForm* Form()
    {
        TR2032RepForm* form = this->template Open<TR2032RepForm>(604);
        if (!form)
            return nullptr;
        form->RepTypeButtons->button(1)->click();
        form->ctDBCheckBoxUseRegister->setChecked(false);
        form->ctDBComboBoxCost->setCurrentIndex(0);
        form->ctDBComboBoxCount->setCurrentIndex(0);
        form->ctDBComboBoxCostType->setCurrentIndex(0);
        form->ctRefChoiceFrameURL->TakeFoundElement(0);
        return form;
    }

    // type|description|code|price, in the order of the positions.
    QStringList Run(TR2032RepForm* form)
    {
        form->cmdGetReport->trigger();
        Built = !form->Report->LastEditor.isNull();
        QStringList rows;
        TDnDataSet& t = *form->ReportTable;
        int last = 0;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            const int npp = t.GetFieldValue(QStringLiteral("_NPP_")).toInt();
            EXPECT_GT(npp, last);
            last = npp;
            rows << QStringList{t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed(),
                                t.GetFieldValue(QStringLiteral("_DESCR_")).toString().remove(QRegularExpression(QStringLiteral("\\s+$"))),
                                t.GetFieldValue(QStringLiteral("_NN_")).toString().trimmed(),
                                QString::number(t.GetFieldValue(QStringLiteral("_COST_")).toDouble(), 'f', 2)}
                        .join(QLatin1Char('|'));
        }
        return rows;
    }
    bool Built = false;
};
TYPED_TEST_SUITE(R2032RepForm, Storages);

const QString kWorkshop = QStringLiteral("1|Материалы цеха||0.00");
const QString kPaintsGroup = QStringLiteral("2|Краски||0.00");
const QString kWhite = QStringLiteral("7|   Краска белая|К-1|110.00");
const QString kBlue = QStringLiteral("7|   Краска синяя|К-2|260.00");
const QString kFasteners = QStringLiteral("2|Крепеж||0.00");
const QString kNails = QStringLiteral("7|   Гвозди|Г-1|3.50");
const QString kClothes = QStringLiteral("1|Спецодежда||0.00");
const QString kCoat = QStringLiteral("7|Халат рабочий|С-1|700.00");
const QString kMittens = QStringLiteral("7|Рукавицы|С-2|55.00");
const QString kHelmet = QStringLiteral("7|Каска|С-3|1200.00");
const QString kRags = QStringLiteral("7|Ветошь|В-1|0.00");
// The budget institution's materials, without a group and without prices.
const QString kPaper = QStringLiteral("7|Бумага|Б-1|0.00");
const QString kSoap = QStringLiteral("7|Мыло|Б-2|0.00");
const QString kGloves = QStringLiteral("7|Перчатки|Б-3|0.00");
// The demo organisation's two materials, at the top of the book.
const QString kBoxes = QStringLiteral("7|Коробка упаковочная|М-001|0.00");
const QString kTape = QStringLiteral("7|Лента упаковочная|М-002|0.00");

}  // namespace

TYPED_TEST(R2032RepForm, TheTreeInOrderWithTheChosenPrices)
{
    TR2032RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctDBEditEDate->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(this->Run(form), (QStringList{kWorkshop, kPaintsGroup, kWhite, kBlue, kFasteners, kNails, kClothes, kCoat, kMittens, kHelmet,
                                            kPaper, kSoap, kGloves, kRags, kBoxes, kTape}));
    EXPECT_TRUE(this->Built);
    EXPECT_EQ(this->TakeMessages(), QStringList());
    // The built list read back as .xls: a category line and an item line with its position.
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    const QStringList xls = tReports::XlrdShownRows(editor->Book(), out.path(), 4);
    EXPECT_TRUE(xls.contains(QStringLiteral("Материалы цеха"))) << xls.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(xls.contains(QStringLiteral("4|К-1|   Краска белая|110.00"))) << xls.join(QLatin1Char('\n')).toStdString();

    // "Специальная 2" is the sixth price.
    form->ctDBComboBoxCostType->setCurrentIndex(5);
    const QStringList special = this->Run(form);
    ASSERT_EQ(special.size(), 16);
    EXPECT_EQ(special[2], QStringLiteral("7|   Краска белая|К-1|220.00"));
    form->ctDBComboBoxCostType->setCurrentIndex(0);

    // A price filter: the nails' group goes with its only item.
    form->ctDBComboBoxCost->setCurrentIndex(3);   // "> 0"
    EXPECT_EQ(this->Run(form), (QStringList{kWorkshop, kPaintsGroup, kWhite, kBlue, kFasteners, kNails, kClothes, kCoat, kMittens, kHelmet}));
    form->ctDBComboBoxCost->setCurrentIndex(0);
    SetColumn(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("Г-1")),
              QStringLiteral("_NOINPLIST_"), cds::Value(QStringLiteral("1")));
    EXPECT_EQ(this->Run(form), (QStringList{kWorkshop, kPaintsGroup, kWhite, kBlue, kClothes, kCoat, kMittens, kHelmet, kPaper, kSoap, kGloves,
                                            kRags, kBoxes, kTape}));

    // A chosen group lists itself and what lies below it.
    form->ctRefChoiceFrameMAT->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("М")));
    EXPECT_EQ(this->Run(form), (QStringList{kWorkshop, kPaintsGroup, kWhite, kBlue}));
    form->ctRefChoiceFrameMAT->TakeFoundElement(0);
}

TYPED_TEST(R2032RepForm, TheQuantityFilterReadsTheRegisterUpToTheDate)
{
    TR2032RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(QStringLiteral("0090")));
    form->ctDBEditEDate->setText(QStringLiteral("01.02.2025"));
    form->ctDBComboBoxCount->setCurrentIndex(3);   // "> 0"
    // Without "Использовать регистр" the quantity filter does not apply.
    EXPECT_EQ(this->Run(form).size(), 16);
    form->ctDBCheckBoxUseRegister->setChecked(true);
    // On the first of February only the working clothes received in January are held.
    EXPECT_EQ(this->Run(form), (QStringList{kClothes, kCoat, kMittens, kHelmet}));
    // "= 0": the items with cards but nothing held; an item without a card is left out.
    form->ctDBComboBoxCount->setCurrentIndex(1);
    EXPECT_EQ(this->Run(form), (QStringList{kWorkshop, kPaintsGroup, kWhite, kBlue, kFasteners, kNails, kRags}));
    form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
    form->ctDBComboBoxCount->setCurrentIndex(3);
    EXPECT_EQ(this->Run(form), (QStringList{kWorkshop, kPaintsGroup, kWhite, kBlue, kFasteners, kNails, kClothes, kCoat, kMittens, kHelmet, kRags}));
}

TYPED_TEST(R2032RepForm, TypesAreKeptOnCloseAndTodayAtEveryOpening)
{
    TR2032RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    form->RepTypeButtons->button(0)->click();
    EXPECT_TRUE(form->ctGroupBoxNomTypes->isVisibleTo(form));
    EXPECT_EQ(form->ctGroupBoxNomTypes->title(), QStringLiteral("Типы номенклатуры"));
    EXPECT_EQ(form->AccountCodes().size(), 5);
    for (int i = 0; i < form->ctCheckListBoxNomTypes->count(); ++i)
        form->ctCheckListBoxNomTypes->item(i)->setCheckState(i == 0 || i == 4 ? Qt::Checked : Qt::Unchecked);
    form->ctDBEditEDate->setText(QStringLiteral("01.01.2020"));
    form->cmdGetReport->trigger();
    form->close();
    QCoreApplication::processEvents();
    TR2032RepForm* again = this->template Open<TR2032RepForm>(604);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ParamRecord->GetFieldValue(QStringLiteral("_NOMKIND_")).toInt(), 17);
    EXPECT_EQ(again->TickedTypes(), 17);
    EXPECT_EQ(again->ctDBEditEDate->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_FALSE(again->Materials());
    for (int i = 0; i < again->ctCheckListBoxNomTypes->count(); ++i)
        again->ctCheckListBoxNomTypes->item(i)->setCheckState(Qt::Unchecked);
    again->FormClose();
}

TYPED_TEST(R2032RepForm, CtrlCInTheTreeWalkBuildsNothing)
{
    TR2032RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    this->RunBrokenAt(form, QStringLiteral("Обработка данных - "));
    EXPECT_TRUE(form->Broken);
    EXPECT_TRUE(form->Report->LastEditor.isNull());
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
}
