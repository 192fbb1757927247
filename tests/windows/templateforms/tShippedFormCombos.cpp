// The element forms over the shipped dictionary and seed rows (embedded Firebird, the database made
// by the restructuring): every text that a combo box bound to a column writes fits that column, in
// the new element and the new group of every book of the catalogue in every edition; and a
// reporting-form variable is written with each amount kind chosen in "Тип суммы:".

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "platform/cds/uClientDataSet.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uDataBaseOperations.h"
#include "windows/elementforms/uElementForms.h"
#include "windows/templateforms/uR0012RefForm.h"
#include "windows/templateforms/uR0022RefForm.h"
#include "windows/templateforms/uTemplateForms.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

namespace tShippedFormCombos {

const QString kVariableBook = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ");

// The opening of a book from the menu's road and the closing of what a step left open.
struct TBooks : TReferencesSuite
{
    using TReferencesSuite::Flush;
    using TReferencesSuite::OpenBook;
    using TReferencesSuite::Stored;
};

}  // namespace tShippedFormCombos

using namespace tShippedFormCombos;

class ShippedFormCombos : public ::testing::Test
{
protected:
    static std::unique_ptr<TConfiguration> Config;
    static QMainWindow* Main;

    static void SetUpTestSuite()
    {
        Config = std::make_unique<TConfiguration>(QStringLiteral("INTERBASE"), false, true);
        if (!Config->Failure.isEmpty())
            return;
        TScriptedMessageBoxes boxes;
        if (RunDataBaseOperation(*Config->Console, DataBaseOperations::ModeRestructure) != 1 || !Config->Start()) {
            Config->Failure = QStringLiteral("the shipped configuration was not built");
            return;
        }
        Config->Console->FullRightsHook = [] { return true; };
        Main = new QMainWindow;
        Main->setObjectName(QStringLiteral("AppConsoleForm"));
        Main->setCentralWidget(new QMdiArea(Main));
        Main->resize(1000, 700);
        Main->show();
        TReferenceForm::Register();
        TRefElementFactory::Install();
        RegisterElementForms();
        RegisterTemplateForms();
    }
    static void TearDownTestSuite()
    {
        CloseWindows();
        delete Main;
        Main = nullptr;
        SetReferenceFormFactory(nullptr);
        Config.reset();
    }
    // A general option changed in the console's options in memory only.
    static void SetOption(TDnDataSet* options, const QString& key, const QString& value)
    {
        cds::ClientDataSet* set = options->ctClientDataSet1;
        const bool logged = set->LogChanges();
        set->SetLogChanges(false);
        if (options->RecordCount() == 0)
            options->Insert();
        else
            options->Edit();
        options->SetFieldValue(key, cds::Value(value));
        options->Post();
        set->SetLogChanges(logged);
    }
    void SetUp() override { ASSERT_TRUE(Config && Config->Failure.isEmpty()) << (Config ? Config->Failure.toStdString() : std::string()); }
    void TearDown() override { CloseWindows(); }

    // Every window closed, nothing saved: "Закрыть?" is answered yes, any other question no.
    static void CloseWindows()
    {
        if (auto* area = Main ? qobject_cast<QMdiArea*>(Main->centralWidget()) : nullptr) {
            for (QMdiSubWindow* sub : area->subWindowList())
                if (auto* form = qobject_cast<TCustomElementRefForm*>(sub->widget()))
                    form->FIsModified = false;
            const TMessageBoxPresenter previous = SetMessageBoxPresenter(
                [](const TMessageBoxRequest& r) { return r.Text.endsWith(QStringLiteral("Закрыть?")) ? IDYES : IDNO; });
            area->closeAllSubWindows();
            RunCloseQueue();
            SetMessageBoxPresenter(previous);
        }
        TBooks::Flush();
    }
    static int OpenWindows()
    {
        auto* area = Main ? qobject_cast<QMdiArea*>(Main->centralWidget()) : nullptr;
        return area ? int(area->subWindowList().size()) : 0;
    }
};

std::unique_ptr<TConfiguration> ShippedFormCombos::Config;
QMainWindow* ShippedFormCombos::Main = nullptr;

// A combo box writes the text of its item into its column: each text of its list must fit the
// column, or choosing it makes the write fail. The forms of every edition are walked (ordinary
// accounting, budget accounting, the support of clients), each book's new group and new element;
// the print-form kinds that the print template's form offers for a document kind as well.
TEST_F(ShippedFormCombos, EveryTextAComboBoxWritesFitsItsColumn)
{
    QStringList keys;
    TDnDataSet* catalogue = DataLayer::Catalogue();
    ASSERT_NE(catalogue, nullptr);
    cds::ClientDataSet* rows = catalogue->ctClientDataSet1;
    for (rows->First(); !rows->Eof(); rows->Next())
        keys << rows->FieldByName(u"KIND_")->AsString().trimmed();
    rows->First();
    keys.removeDuplicates();
    QStringList combos, overflows;
    auto check = [&overflows](const QString& where, const QStringList& texts, const cds::Field* field) {
        if (field->DataType() == cds::FieldType::String)
            for (const QString& text : texts)
                if (text.size() > field->Size())
                    overflows << QStringLiteral("%1: \"%2\" > %3").arg(where, text).arg(field->Size());
    };
    TDnDataSet* options = Config->Console->DataSetByName(QStringLiteral("OptionsDataSet"));
    ASSERT_NE(options, nullptr);
    struct TEdition
    {
        bool Budget;
        const char* Support;
    };
    for (const TEdition& edition : {TEdition{false, "0"}, TEdition{true, "0"}, TEdition{false, "1"}}) {
        Config->Console->BudgetModeOn = edition.Budget;
        SetOption(options, QStringLiteral("_ISSOPR_"), QString::fromLatin1(edition.Support));
        for (const QString& key : keys) {
            for (const int mode : {3, 4}) {
                TMessages quiet({IDOK, IDOK, IDOK});
                TReferenceForm* list = TBooks::OpenBook(key, [](TReference* book) {
                    if (book->OwnerBookId != 0)
                        book->SetOwnerFilter(1);
                });
                if (!list)
                    break;
                if (auto* form = qobject_cast<TCustomElementRefForm*>(list->OpenElement(mode))) {
                    cds::ClientDataSet* record = form->FReference->MainDataSet->ctClientDataSet1;
                    for (const TCustomElementRefForm::TBinding& b : form->Bindings()) {
                        auto* combo = qobject_cast<QComboBox*>(b.Control);
                        const cds::Field* field = record->FindField(b.Column);
                        if (b.Kind != TCustomElementRefForm::TBindKind::Combo || !combo || !field)
                            continue;
                        combos << key + QLatin1Char('.') + b.Column;
                        QStringList texts;
                        for (int i = 0; i < combo->count(); ++i)
                            texts << combo->itemText(i);
                        check(key + QLatin1Char(' ') + combo->objectName(), texts, field);
                    }
                }
                CloseWindows();
                ASSERT_EQ(OpenWindows(), 0) << key.toStdString();
            }
        }
    }
    Config->Console->BudgetModeOn = false;
    SetOption(options, QStringLiteral("_ISSOPR_"), QStringLiteral("0"));
    // The print template's kind of form, offered by the document kind it is chosen for.
    TDnDataSet templates(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"), -1);
    TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), -1);
    ASSERT_TRUE(templates.Open() && kinds.Open());
    const cds::Field* kindColumn = templates.ctClientDataSet1->FindField(QStringLiteral("KIND_"));
    ASSERT_NE(kindColumn, nullptr);
    ASSERT_GT(kinds.RecordCount(), 0);
    for (cds::ClientDataSet* k = kinds.ctClientDataSet1; !k->Eof(); k->Next()) {
        const QString kind = k->FieldByName(u"KIND_")->AsString().trimmed();
        check(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ ctDBComboBoxTypeForm (%1)").arg(kind), TR0012RefForm::PrintFormKinds(kind), kindColumn);
    }
    combos.removeDuplicates();
    // The walk reached the combo boxes of every edition (the amount kind of the variables among them).
    for (const char* column : {"СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ.TYPE_", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ.IFIN_", "СПРАВОЧНИК.ОС.IFIN_", "СПРАВОЧНИК.ДОГОВОРЫ.DOGTYPE_"})
        EXPECT_TRUE(combos.contains(QString::fromUtf8(column))) << column << "\n" << combos.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(overflows, QStringList()) << overflows.join(QLatin1Char('\n')).toStdString();
}

// A new variable of a reporting form written with each amount kind chosen in its list: the kind is
// stored as the item's text and shown again.
TEST_F(ShippedFormCombos, AVariableIsWrittenWithEachAmountKind)
{
    Config->Exec({QStringLiteral("INSERT INTO SET0020 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (7001, '0503121', 'Отчет о финансовых результатах', '1')")});
    TReferenceForm* list = TBooks::OpenBook(kVariableBook, [](TReference* book) { book->SetOwnerFilter(7001); });
    ASSERT_NE(list, nullptr);
    QPointer<TR0022RefForm> form = qobject_cast<TR0022RefForm*>(list->OpenElement(4));
    ASSERT_TRUE(form);
    form->ctDBEditCode->setText(QStringLiteral("П010"));
    form->MarkModified();
    auto* kind = form->Control<QComboBox>("ctDBComboBoxType");
    ASSERT_NE(kind, nullptr);
    ASSERT_EQ(kind->count(), 3);
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Home);
    for (int i = 0; i < kind->count(); ++i) {
        if (i > 0)
            QTest::keyClick(kind, Qt::Key_Down);
        const QString chosen = kind->itemText(i);
        SCOPED_TRACE(chosen.toStdString());
        ASSERT_EQ(kind->currentText(), chosen);
        TMessages messages;
        form->ctBitBtnOK->click();
        EXPECT_EQ(messages.Shown, QStringList());
        const int id = form->FReference->GetCurrentItem(false);
        ASSERT_GT(id, 0);
        EXPECT_EQ(TBooks::Stored(kVariableBook, id, QStringLiteral("CODE_,TYPE_")), QStringLiteral("П010|") + chosen);
        form->LoadControls();
        EXPECT_EQ(kind->currentText(), chosen);
    }
}
