// The debts document's form offscreen on both storages: what each organisation type offers (the
// institution panel, the hint, the correspondences label, "Заполнить" and "Загрузить"), the
// January box, the row formulas typed into the row page, "Заполнить" of an institution working
// with another program (the balance transfer only, no question), the correspondences text as
// "dk.txt" in the user's folder, and a loaded counterparty added to the book once per INN, only
// with the right to change the book.

#include "docforms/interchange/uD2205DocForm.h"
#include "docforms/interchange/uD2206DocForm.h"
#include "docforms/interchange/uD2207DocForm.h"
#include "docforms/interchange/uInterchangeFormsRegistration.h"

#include "tCashFormsFixture.h"
#include "tInterchangeFixture.h"

#include "core/util/uMessageBox.h"
#include "engine/interchange/uDebtsFill.h"
#include "core/references/uReference.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;

namespace {

template <bool Dbf>
class DebtsForm : public tCashFormsFixture::TCashFormsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tCashFormsFixture::TCashFormsSuite<Dbf>::SetUp();
        PrepareBooksOnce(this->Host());
        RegisterInterchangeForms();
    }
    void TearDown() override
    {
        SetOrgType(this->Host(), 1);
        tCashFormsFixture::TCashFormsSuite<Dbf>::TearDown();
    }

public:
    QPointer<TD2205DocForm> NewDebts(int type, const QDate& date)
    {
        SetOrgType(this->Host(), type);
        QPointer<TD2205DocForm> form = this->template NewForm<TD2205DocForm>(kDebts, this->Entity(QStringLiteral("Долги")));
        if (form) {
            SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(date));
            form->ApplicationEvents1Idle();
        }
        return form;
    }
    static bool Enabled(TInterchangeDocForm* form, const char* action)
    {
        form->ApplicationEvents1Idle();
        auto* a = form->findChild<QAction*>(QString::fromLatin1(action));
        return a && a->isEnabled();
    }
    // The owner the row's contract frame offers contracts of, once the frame is entered (or, with
    // `button`, once its choice button is pressed); -1 when the frame has no book.
    static int OfferedContractsOwner(TRefChoiceFrame* dog, bool button)
    {
        if (!dog->Reference)
            return -1;
        dog->Reference->SetOwnerFilter(0);
        if (button) {
            emit dog->ctSpeedButton->pressed();
        } else {
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(dog->ctDBEdit, &in);
        }
        return dog->Reference->OwnerId;
    }
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        edit->setModified(true);
        emit edit->editingFinished();
    }
};

using DebtsFormFb = DebtsForm<false>;
using DebtsFormDbf = DebtsForm<true>;

template <bool Dbf>
void WhatEachTypeOffers(DebtsForm<Dbf>& t)
{
    const struct
    {
        int Type;
        bool Panel, List, Fill, Load;
        const char* Hint;
    } cases[] = {
        {0, true, false, true, true, "Подсказка: Для автоматического заполнения документа на основе бухгалтерских итогов нажмите кнопку \"Заполнить\""},
        {1, false, true, true, false, "Подсказка: Для переноса сальдо с прошлых месяцов по контрагентам нажмите кнопку \"Заполнить\""},
        {2, false, false, true, false, "Подсказка: Для автоматического заполнения документа на основе бухгалтерских итогов нажмите кнопку \"Заполнить\""},
        {3, false, false, false, false, "Подсказка: Для автоматического заполнения документа на основе бухгалтерских итогов нажмите кнопку \"Заполнить\""},
    };
    for (const auto& c : cases) {
        QPointer<TD2205DocForm> form = t.NewDebts(c.Type, QDate(2024, 2, 29));
        ASSERT_TRUE(form) << c.Type;
        EXPECT_EQ(form->ctPanelKAG && !form->ctPanelKAG->isHidden(), c.Panel) << c.Type;
        EXPECT_EQ(!form->ctLabelGetAccList->isHidden(), c.List) << c.Type;
        EXPECT_EQ(t.Enabled(form, "cmdFill"), c.Fill) << c.Type;
        EXPECT_EQ(t.Enabled(form, "cmdLoad"), c.Load) << c.Type;
        EXPECT_EQ(form->ctLabelHint->text(), QString::fromUtf8(c.Hint)) << c.Type;
        QStringList buttons;
        for (QPushButton* p : form->ctPanelBottom->template findChildren<QPushButton*>())
            buttons << p->text();
        EXPECT_EQ(buttons.mid(buttons.indexOf(QStringLiteral("Закрыть")) + 1), (QStringList{"Заполнить", "Отчет", "Загрузить", "Выгрузить"}));
        delete form.data();
    }
}

template <bool Dbf>
void RowPage(DebtsForm<Dbf>& t)
{
    QPointer<TD2205DocForm> form = t.NewDebts(1, QDate(2024, 1, 20));
    ASSERT_TRUE(form);
    form->cmdAddElementExecute();
    form->Document->Rows->Post();
    EXPECT_EQ(tFormsFixture::FormText(form->Document->Rows->GetFieldValue("_FORMID_")), QStringLiteral("2205"));
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctGroupBoxJanuary->isHidden()) << "a January document shows the box";
    EXPECT_TRUE(form->ctGroupBoxKag->isHidden()) << "a hand row has no loaded counterparty";
    // The formulas as the user types.
    t.Type(form->ctDBEditJanPst, "100");
    t.Type(form->ctDBEditJanDec, "50");
    t.Type(form->ctDBEditJan1, "30");
    t.Type(form->ctDBEditPre, "40");
    t.Type(form->ctDBEditOpl, "10");
    t.Type(form->ctDBEditSpis, "5");
    EXPECT_DOUBLE_EQ(form->Document->Rows->GetFieldValue("_SALDOB_").toDouble(), 120.0);
    EXPECT_DOUBLE_EQ(form->Document->Rows->GetFieldValue("_SUM_").toDouble(), 145.0);
    // Another month hides it, whatever January sums are stored.
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 3, 15)));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctGroupBoxJanuary->isHidden());

    // An institution working with another program: "Заполнить" asks nothing and renews the sums.
    SetOrgType(t.Host(), 2);
    QPointer<TD2205DocForm> other = t.NewDebts(2, QDate(2024, 3, 15));
    other->cmdAddElementExecute();
    other->Document->Rows->SetFieldValue("_SUMMESPRE_", cds::Value(7.5));
    other->Document->Rows->Post();
    // Its progress goes to the status line; meanwhile the window cannot close, the fill, posting
    // and the grid are held, and a second press (the status line lets it through) does nothing.
    QStringList status;
    bool heldMeanwhile = true;
    const bool couldClose = other->CanClose;
    t.Host().StatusPanelHook = [&](int panel, const QString& text) {
        if (panel != 1)
            return;
        status << text;
        if (!text.isEmpty() && status.size() < 10) {
            heldMeanwhile = heldMeanwhile && !other->cmdFill->isEnabled() && !other->CanClose && !other->ctDBGrid->isEnabled();
            other->cmdFillExecute();
        }
    };
    other->cmdFillExecute();
    t.Host().StatusPanelHook = nullptr;
    EXPECT_DOUBLE_EQ(other->Document->Rows->GetFieldValue("_SUM_").toDouble(), 7.5);
    EXPECT_EQ(status, (QStringList{"Сальдо на конец - 100%", "", ""})) << status.join('\n').toStdString();
    EXPECT_TRUE(heldMeanwhile);
    EXPECT_EQ(other->CanClose, couldClose);
    EXPECT_TRUE(other->ctDBGrid->isEnabled());

    // The correspondences text in the user's folder.
    const QString file = form->ctLabelGetAccListClick();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.startsWith(AppConsole()->UserFolder()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), Interchange::DebtsCorrespondencesText().toUtf8());
}

template <bool Dbf>
void AddToBook(DebtsForm<Dbf>& t)
{
    QPointer<TD2205DocForm> form = t.NewDebts(0, QDate(2024, 2, 29));
    ASSERT_TRUE(form);
    const QString inn = Dbf ? QStringLiteral("5500000011") : QStringLiteral("5500000012");
    for (int npp : {1, 2}) {
        TDnDataSet* rows = form->Document->Rows;
        rows->Insert();
        rows->SetFieldValue("_CONNECT_", cds::Value(form->Document->ConnectId));
        rows->SetFieldValue("_NPP_", cds::Value(npp));
        rows->SetFieldValue("_ISHAND_", cds::Value(QStringLiteral("0")));
        rows->SetFieldValue("_CODEKAG_", cds::Value(inn));
        rows->SetFieldValue("_DESCRKAG_", cds::Value(QStringLiteral("ООО Поставка")));
        rows->Post();
    }
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    // Without the right to change the book nothing is offered.
    t.Host().WriteRightHook = [](const QString& key) { return key != QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"); };
    EXPECT_FALSE(t.Enabled(form, "cmdAddKag"));
    t.Host().WriteRightHook = nullptr;
    EXPECT_TRUE(t.Enabled(form, "cmdAddKag"));
    EXPECT_FALSE(form->ctGroupBoxKag->isHidden());
    const int before = CountTableRows(kParties, QString());
    form->Document->Rows->First();
    form->cmdAddKagExecute();
    const int first = RefIdOf(form->Document->Rows->GetFieldValue("_IDKAG_"));
    EXPECT_NE(first, 0);
    form->Document->Rows->Next();
    form->cmdAddKagExecute();
    EXPECT_EQ(RefIdOf(form->Document->Rows->GetFieldValue("_IDKAG_")), first) << "the same INN links the same counterparty";
    EXPECT_EQ(CountTableRows(kParties, QString()), before + 1);
}

// The utilities form: the typed chain from units and tariff to the current debt, the total-debt
// box, "Заполнить" without a question, and a loaded supplier added with its contract.
template <bool Dbf>
void Utilities(DebtsForm<Dbf>& t)
{
    SetOrgType(t.Host(), 0);
    QPointer<TD2207DocForm> form = t.template NewForm<TD2207DocForm>(QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), t.Entity(QStringLiteral("Коммуналка")));
    ASSERT_TRUE(form);
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 3, 10)));
    EXPECT_TRUE(form->Interruptible);
    EXPECT_TRUE(form->UploadFailureSuffix.isEmpty());
    EXPECT_TRUE(form->ctEditTotalDebt->text().isEmpty()) << "an empty table shows no total";
    TDnDataSet* rows = form->Document->Rows;
    rows->Insert();
    rows->SetFieldValue("_CONNECT_", cds::Value(form->Document->ConnectId));
    rows->SetFieldValue("_NPP_", cds::Value(1));
    rows->SetFieldValue("_ISHAND_", cds::Value(QStringLiteral("0")));
    rows->SetFieldValue("_CODEKAG_", cds::Value(Dbf ? QStringLiteral("6600000021") : QStringLiteral("6600000022")));
    rows->SetFieldValue("_DESCRKAG_", cds::Value(QStringLiteral("Водоканал")));
    rows->SetFieldValue("_CODEDOG_", cds::Value(QStringLiteral("17-В")));
    rows->Post();
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    t.Type(form->SumEdits.value("SUMTAX_"), "5");
    t.Type(form->SumEdits.value("SUMFNAT_"), "20");
    t.Type(form->SumEdits.value("SUMJAN_"), "7");
    t.Type(form->SumEdits.value("SUMOCURM_"), "30");
    t.Type(form->SumEdits.value("SUMZPAST_"), "1.5");
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMFRUB_").toDouble(), 100);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMP_").toDouble(), 100);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMZCUR_").toDouble(), 77);
    EXPECT_EQ(form->ctEditTotalDebt->text(), QStringLiteral("78.50"));
    // "Заполнить" asks nothing (no debts document this month: the sums stay, _DOCSUM_ is summed).
    form->cmdFillExecute();
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 77);
    // The loaded supplier and its contract.
    EXPECT_TRUE(t.Enabled(form, "cmdAddKag"));
    EXPECT_FALSE(form->ctGroupBoxKag->isHidden()) << "a loaded row shows its supplier and contract";
    form->cmdAddKagExecute();
    const int kag = RefIdOf(rows->GetFieldValue("_IDKAG_"));
    const int dog = RefIdOf(rows->GetFieldValue("_IDDOG_"));
    ASSERT_NE(kag, 0);
    ASSERT_NE(dog, 0);
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                             QStringLiteral("ID_ = %1 and OWNER_ = %2 and DESCR_ = 'Договор №17-В'").arg(dog).arg(kag)), 1);
    EXPECT_FALSE(t.Enabled(form, "cmdAddKag")) << "the row has its supplier now";
}

// The proposed limits: the type of limits on the journal record, a month's amount from its
// quantity and the tariff in kopecks (7 × 1.23 = 8.61), November's amount is no quantity, the
// quarter and year totals, and a loaded supplier without contract number added alone.
template <bool Dbf>
void Limits(DebtsForm<Dbf>& t)
{
    SetOrgType(t.Host(), 1);
    QPointer<TD2206DocForm> form = t.template NewForm<TD2206DocForm>(QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"), t.Entity(QStringLiteral("Лимиты")));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("ctLabelLimitsHint"))) << "an institution sees the hint";
    form->LimitButtons->button(1)->click();
    EXPECT_EQ(form->Document->JournalValue(QStringLiteral("_IDDOCOSN_")).toInt(), 1);
    TDnDataSet* rows = form->Document->Rows;
    rows->Insert();
    rows->SetFieldValue("_CONNECT_", cds::Value(form->Document->ConnectId));
    rows->SetFieldValue("_NPP_", cds::Value(1));
    rows->SetFieldValue("_ISHAND_", cds::Value(QStringLiteral("0")));
    rows->SetFieldValue("_CODEKAG_", cds::Value(Dbf ? QStringLiteral("7700000031") : QStringLiteral("7700000032")));
    rows->SetFieldValue("_DESCRKAG_", cds::Value(QStringLiteral("Энергосбыт")));
    rows->Post();
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    t.Type(form->SumEdits.value("SUMTAX_"), "1.23");
    t.Type(form->SumEdits.value("SUMNJAN_"), "7");
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMJAN_").toDouble(), 8.61);
    t.Type(form->SumEdits.value("SUMNFEB_"), "1");
    t.Type(form->SumEdits.value("SUMNNOV_"), "2");
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMNOV_").toDouble(), 2.46);
    t.Type(form->SumEdits.value("SUMNOV_"), "5");
    EXPECT_DOUBLE_EQ(rows->GetFieldValue("_SUMNNOV_").toDouble(), 2) << "November's amount touches nothing else";
    EXPECT_EQ(form->QuarterTotals[0]->text(), QStringLiteral("9.84"));
    EXPECT_EQ(form->QuarterTotals[1]->text(), QStringLiteral("8.00"));
    EXPECT_EQ(form->QuarterTotals[6]->text(), QStringLiteral("5.00"));
    EXPECT_EQ(form->QuarterTotals[8]->text(), QStringLiteral("14.84"));
    EXPECT_EQ(form->QuarterTotals[9]->text(), QStringLiteral("10.00"));
    const int contracts = CountTableRows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QString());
    EXPECT_EQ(t.OfferedContractsOwner(form->ctRefChoiceFrameDOG, false), -99) << "no supplier, no contracts offered";
    EXPECT_TRUE(t.Enabled(form, "cmdAddKag"));
    form->cmdAddKagExecute();
    EXPECT_NE(RefIdOf(rows->GetFieldValue("_IDKAG_")), 0);
    EXPECT_EQ(t.OfferedContractsOwner(form->ctRefChoiceFrameDOG, false), RefIdOf(rows->GetFieldValue("_IDKAG_")))
        << "the supplier's contracts only";
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QString()), contracts) << "no contract number, no contract";
}

// A supplier and its contract are written together: when the contract is refused, the new
// supplier goes back with it and the row stays without both; the next try adds both.
template <bool Dbf>
void ContractRefused(DebtsForm<Dbf>& t)
{
    SetOrgType(t.Host(), 0);
    QPointer<TD2207DocForm> form = t.template NewForm<TD2207DocForm>(QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), t.Entity(QStringLiteral("Коммуналка")));
    ASSERT_TRUE(form);
    const QString inn = Dbf ? QStringLiteral("6600000041") : QStringLiteral("6600000042");
    TDnDataSet* rows = form->Document->Rows;
    rows->Insert();
    rows->SetFieldValue("_CONNECT_", cds::Value(form->Document->ConnectId));
    rows->SetFieldValue("_NPP_", cds::Value(1));
    rows->SetFieldValue("_ISHAND_", cds::Value(QStringLiteral("0")));
    rows->SetFieldValue("_CODEKAG_", cds::Value(inn));
    rows->SetFieldValue("_DESCRKAG_", cds::Value(QStringLiteral("Теплосеть")));
    rows->SetFieldValue("_CODEDOG_", cds::Value(QStringLiteral("5-Т")));
    rows->Post();
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    const QString supplier = QStringLiteral("INN_ = '%1'").arg(inn);
    const QString contract = QStringLiteral("DESCR_ = 'Договор №5-Т'");
    const int suppliers = CountTableRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QString());
    {
        int written = 0;
        TInterchangeDocForm::ContractWriteCheck() = [&written](int id) {
            written = id;
            return false;
        };
        TScriptedMessageBoxes boxes;
        boxes.Queue(IDOK);
        boxes.Queue(IDOK);
        form->cmdAddKagExecute();
        TInterchangeDocForm::ContractWriteCheck() = nullptr;
        EXPECT_NE(written, 0) << "the contract reached the storage before it was refused";
        ASSERT_EQ(boxes.Asked().size(), 2u);
        EXPECT_EQ(boxes.Asked().front().Text.toStdString(), "Договор не удалось записать в справочник, контрагент не добавлен");
        EXPECT_EQ(boxes.Asked().back().Text.toStdString(), "Не удалось записать изменения!") << "the console's rollback";
    }
    EXPECT_FALSE(DnDataContext()->InTransaction());
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), supplier), 0) << "the new supplier went back";
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QString()), suppliers);
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), contract), 0);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue("_IDKAG_")), 0);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue("_IDDOG_")), 0);
    EXPECT_TRUE(t.Enabled(form, "cmdAddKag")) << "the row can be tried again";
    EXPECT_EQ(t.OfferedContractsOwner(form->ctRefChoiceFrameDOG, true), -99) << "no supplier, no contracts offered";
    form->cmdAddKagExecute();
    const int kag = RefIdOf(rows->GetFieldValue("_IDKAG_"));
    ASSERT_NE(kag, 0);
    EXPECT_EQ(t.OfferedContractsOwner(form->ctRefChoiceFrameDOG, true), kag) << "the supplier's contracts only";
    EXPECT_EQ(t.OfferedContractsOwner(form->ctRefChoiceFrameDOG, false), kag);
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), supplier), 1);
    EXPECT_EQ(CountTableRows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), contract + QStringLiteral(" and OWNER_ = %1").arg(kag)), 1);
}

}  // namespace

TEST_F(DebtsFormFb, ProposedLimitsMonthsQuartersAndSupplier) { Limits(*this); }
TEST_F(DebtsFormDbf, ProposedLimitsMonthsQuartersAndSupplier) { Limits(*this); }
TEST_F(DebtsFormFb, UtilitiesFormulasTotalDebtAndSupplierWithContract) { Utilities(*this); }
TEST_F(DebtsFormDbf, UtilitiesFormulasTotalDebtAndSupplierWithContract) { Utilities(*this); }
TEST_F(DebtsFormFb, WhatEachOrganisationTypeOffers) { WhatEachTypeOffers(*this); }
TEST_F(DebtsFormDbf, WhatEachOrganisationTypeOffers) { WhatEachTypeOffers(*this); }
TEST_F(DebtsFormFb, RowPageFormulasBalanceTransferAndCorrespondences) { RowPage(*this); }
TEST_F(DebtsFormDbf, RowPageFormulasBalanceTransferAndCorrespondences) { RowPage(*this); }
TEST_F(DebtsFormFb, ALoadedCounterpartyIsAddedOncePerInn) { AddToBook(*this); }
TEST_F(DebtsFormDbf, ALoadedCounterpartyIsAddedOncePerInn) { AddToBook(*this); }
TEST_F(DebtsFormFb, ARefusedContractTakesTheNewSupplierBack) { ContractRefused(*this); }
TEST_F(DebtsFormDbf, ARefusedContractTakesTheNewSupplierBack) { ContractRefused(*this); }
