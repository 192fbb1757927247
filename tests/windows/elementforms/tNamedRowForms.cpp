// Forms that name their row from what was chosen: the financing line of a state contract (the
// description built before the one write), the subject of a contract (item frame by kind, amount,
// items of other kinds dropped), the correspondence of charts (codes of both accounts), the
// information file (type from the chosen file) and the batch of blanks (series and numbers).

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "windows/elementforms/uNamedRowRefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uSelectPathDialog.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace tReferencesFixture;

// Creates a new element in each of several books, fills it through controls, choice frames or
// directly in the record, writes it and compares the stored row with the name the form should have
// built. NewElement opens the list and the form, and Show binds a choice frame and puts an id into
// both the record and the frame. The expected name is mostly checked in the table, after
// cmdWriteExecute, because the write is where it is completed. Most tests close the form, then the
// list, and then flush, leaving the shared configuration ready for the next one.
class NamedRowForms : public TReferencesSuite
{
protected:
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        // Inserted once for the process, since the configuration and its rows outlast a single
        // test; the subject test chooses 7001 and 7003 by these ids.
        static bool rows = false;
        if (!rows) {
            Config->Exec({QStringLiteral("INSERT INTO SET0201 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (7001, 0, 'М-1', 'Доска', '1')"),
                          QStringLiteral("INSERT INTO SET0202 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (7003, 0, 'Н-1', 'Гвозди', '1')")});
            rows = true;
        }
    }

    // A new element of the book opened from its window.
    TNamedRowRefForm* NewElement(const QString& key, TReferenceForm*& list)
    {
        // The list is handed back so that the caller can close it after the form. Null means that
        // the book did not open or its form is not a TNamedRowRefForm.
        list = OpenBook(key);
        if (!list)
            return nullptr;
        return qobject_cast<TNamedRowRefForm*>(list->OpenElement(4));
    }

    // A choice frame bound to its book (the test dictionary names no book for the column), showing
    // the id in the record.
    static void Show(TNamedRowRefForm* form, const char* frameName, const QString& book, const QString& column, int id)
    {
        auto* frame = form->findChild<TRefChoiceFrame*>(QString::fromLatin1(frameName));
        // A fatal assertion leaves only this helper; the calling test goes on and fails at its
        // later checks.
        ASSERT_NE(frame, nullptr) << frameName;
        // The key comes before Init, which then finds the book already named.
        frame->RefTableKey = book;
        frame->Init();
        TDnDataSet* set = form->FReference->MainDataSet;
        // The id is posted into the record first and then shown in the frame, as after a user's
        // choice. The form is marked by hand, because a change made directly in the dataset does
        // not pass through its controls.
        set->Edit();
        set->SetFieldValue(column, cds::Value(qint64(id)), true);
        set->Post();
        frame->SyncToID(id);
        form->MarkModified();
    }
};

TEST_F(NamedRowForms, AFinancingLineGetsItsDescriptionBeforeItsOneWrite)
{
    TReferenceForm* list = nullptr;
    TNamedRowRefForm* form = NewElement(QStringLiteral("СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА"), list);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormClass, QStringLiteral("TR1017RefForm"));
    // A new line: the first source and the current year, and the write is wanted at once.
    auto* ifin = form->findChild<QComboBox*>(QStringLiteral("ctDBComboBoxIfin"));
    ASSERT_NE(ifin, nullptr);
    EXPECT_EQ(ifin->currentText(), QStringLiteral("БТ"));
    // The code of a financing line is its year, so the default is taken from the clock here too
    // and not written as a constant.
    EXPECT_EQ(form->ctDBEditCode->text(), QString::number(QDate::currentDate().year()));
    EXPECT_TRUE(form->WriteNeeded());
    // A year of other than four characters is reported.
    form->ctDBEditCode->setText(QStringLiteral("24"));
    {
        TScriptedMessageBoxes boxes{IDOK};
        // The check is called apart from the write, so the message about the year is tested alone.
        // "24" has two characters and is refused; "2024" below is the value that gets saved.
        EXPECT_FALSE(form->CheckFinancingYear());
        ASSERT_EQ(boxes.Asked().size(), 1);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Неверно указан год финансирования"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка"));
    }
    form->ctDBEditCode->setText(QStringLiteral("2024"));
    ifin->setCurrentIndex(ifin->findText(QStringLiteral("ВБ")));
    Show(form, "ctRefChoiceFrameKBK", QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("_IDKBK_"), 300);
    Show(form, "ctRefChoiceFrameKOSGU", QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("_IDKOSGU_"), 400);
    // Typed with a comma: the column then reads back as 1500.5, while the description has
    // "1500,50" with two decimals.
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditSum"))->setText(QStringLiteral("1500,50"));
    // One write: one save between one pair of protocol entries, the description in it.
    int logged = 0;
    // The hook counts the calls for the protocol. The expected 2 are the entries around one save;
    // a second save made just to add the description would raise the count.
    Config->Console->LogReferenceEditHook = [&logged](TReferenceCustom*, int) { ++logged; };
    const bool written = form->cmdWriteExecute();
    // Removed before the assertion, since a failed one leaves the test at once and the hook would
    // go on pointing at the local counter.
    Config->Console->LogReferenceEditHook = nullptr;
    ASSERT_TRUE(written);
    EXPECT_EQ(logged, 2);
    const int id = form->FReference->GetCurrentItem(false);
    // The description joins the source "ВБ", the code of the chosen КБК, the code 211 of the
    // chosen КОСГУ and the sum with hyphens; the id columns hold only 300 and the like.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА"), id, QStringLiteral("CODE_,IFIN_,IDKBK_,SUM_,DESCR_")),
              QStringLiteral("2024|ВБ|300|1500.5|ВБ-000 0102 1234567 121-211-1500,50"));
    form->close();
    list->close();
    Flush();
}

TEST_F(NamedRowForms, ASubjectShowsTheItemOfItsKindComputesItsAmountAndDropsOtherItems)
{
    TReferenceForm* list = nullptr;
    TNamedRowRefForm* form = NewElement(QStringLiteral("СПРАВОЧНИК.ПРЕДМЕТ_ГОСКОНТРАКТА"), list);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormClass, QStringLiteral("TR1018RefForm"));
    auto* kind = form->findChild<QGroupBox*>(QStringLiteral("ctDBRadioGroupVidNom"));
    ASSERT_NE(kind, nullptr);
    // The buttons are used by position: the button at index 0 belongs to the frame "0", the one at
    // index 1 to the frame "1".
    const QList<QRadioButton*> kinds = kind->findChildren<QRadioButton*>();
    ASSERT_EQ(kinds.size(), 3);
    // isVisible is true only for a widget whose parents are shown as well, so without this the
    // first frame check would fail.
    form->show();
    // Materials first: only its frame is shown.
    kinds[0]->click();
    EXPECT_TRUE(form->SubjectFrame(QStringLiteral("0"))->isVisible());
    EXPECT_FALSE(form->SubjectFrame(QStringLiteral("1"))->isVisible());
    EXPECT_FALSE(form->SubjectFrame(QStringLiteral("2"))->isVisible());
    Show(form, "ctRefChoiceFrameMAT", QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("_IDMAT_"), 7001);
    // Price 12.5 and quantity 4 give 50 when the quantity is left.
    auto* price = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditCena"));
    auto* count = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditCol"));
    auto* sum = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditSum"));
    price->setText(QStringLiteral("12,5"));
    count->setText(QStringLiteral("4"));
    // setText does not emit editingFinished, so leaving the field is imitated here; 12,5 × 4 = 50
    // appears in the sum.
    emit count->editingFinished();
    EXPECT_EQ(sum->text(), QStringLiteral("50"));
    // Switched to nomenclature: the material is dropped on the write, the name is the item's.
    kinds[1]->click();
    EXPECT_FALSE(form->SubjectFrame(QStringLiteral("0"))->isVisible());
    EXPECT_TRUE(form->SubjectFrame(QStringLiteral("1"))->isVisible());
    Show(form, "ctRefChoiceFrameNOM", QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("_IDNOM_"), 7003);
    // The unit from its enumeration frame: the choice goes into the record and marks the form.
    auto* unit = form->findChild<TEnumChoiceFrame*>(QStringLiteral("ctEnumChoiceFrameEIZM"));
    ASSERT_NE(unit, nullptr);
    // The frame is closed before its key is changed and opened again after it, so that the combo
    // box is filled from the enumeration named here.
    unit->CloseReference();
    unit->TableKey = QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ЦЕН");
    unit->OpenReference();
    // Earlier steps have already marked the form. The flag is cleared so that the check below
    // proves that choosing the unit sets it.
    form->FIsModified = false;
    const int wholesale = unit->ctDBComboBox->findText(QStringLiteral("Оптовая"));
    ASSERT_GE(wholesale, 0);
    unit->ctDBComboBox->setCurrentIndex(wholesale);
    // setCurrentIndex alone does not emit activated, which Qt sends for a user's choice, so the
    // signal is raised by hand.
    emit unit->ctDBComboBox->activated(wholesale);
    EXPECT_TRUE(form->FIsModified);
    EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_IDEIZM_")).toInt(), 1403);
    // The frame's text is kept because the stored description is expected to be the same text,
    // whatever form the frame gives it.
    const QString shown = form->SubjectFrame(QStringLiteral("1"))->ctDBEdit->text().trimmed();
    EXPECT_TRUE(shown.contains(QStringLiteral("Гвозди"))) << shown.toStdString();
    ASSERT_TRUE(form->cmdWriteExecute());
    const int id = form->FReference->GetCurrentItem(false);
    // IDMAT_ is 0 although 7001 was chosen before the switch: the write keeps just the item of the
    // selected kind "1", the nomenclature 7003.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ПРЕДМЕТ_ГОСКОНТРАКТА"), id, QStringLiteral("VIDNOM_,IDMAT_,IDNOM_,IDEIZM_,SUM_,DESCR_")),
              QStringLiteral("1|0|7003|1403|50|") + shown);
    form->close();
    list->close();
    Flush();
}

TEST_F(NamedRowForms, ACorrespondenceOfChartsIsNamedByBothAccountCodes)
{
    TReferenceForm* list = nullptr;
    TNamedRowRefForm* form = NewElement(QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ"), list);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormClass, QStringLiteral("TR2003RefForm"));
    // Code and name are derived from the two accounts, so neither field can be typed into.
    EXPECT_FALSE(form->ctDBEditCode->isEnabled());
    EXPECT_FALSE(form->ctDBEditDescr->isEnabled());
    EXPECT_NE(form->GroupOf(QStringLiteral(" До обновления ")), nullptr);
    EXPECT_NE(form->GroupOf(QStringLiteral(" После обновления ")), nullptr);
    TDnDataSet* set = form->FReference->MainDataSet;
    set->Edit();
    // Account 21 has the code 60.01 and account 41 the code 205.11. The record gets only the ids;
    // the codes in ACCSR_ and ACCDT_ and the name are filled in by the write.
    set->SetFieldValue(QStringLiteral("_IDACCSR_"), cds::Value(qint64(21)), true);
    set->SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(qint64(41)), true);
    set->Post();
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    const int id = form->FReference->GetCurrentItem(false);
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ"), id, QStringLiteral("CODE_,DESCR_,ACCSR_,ACCDT_")),
              QStringLiteral("60.01|60.01 -> 205.11|60.01|205.11"));
    // The list shows the row by its new name.
    EXPECT_EQ(list->Book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed(), QStringLiteral("60.01 -> 205.11"));
    form->close();
    list->close();
    Flush();
}

TEST_F(NamedRowForms, AnInformationFileTakesItsTypeFromTheChosenFile)
{
    // Each case gives a file, the type held before and the type expected. The extension decides
    // without regard to case, but "TXTDOS" stays for a .txt file, and an unknown extension such as
    // .pdf leaves the former type "XLS".
    const struct
    {
        QString File, Type, Expected;
    } cases[] = {
        {"spr.txt", "TXTDOS", "TXTDOS"}, {"spr.TXT", "", "TXT"}, {"form.xls", "TXT", "XLS"},
        {"a.vts", "", "VTS"},             {"b.rtf", "XLS", "RTF"}, {"c.pdf", "XLS", "XLS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TNamedRowRefForm::FileTypeOf(c.File, c.Type), c.Expected) << c.File.toStdString();

    TReferenceForm* list = nullptr;
    TNamedRowRefForm* form = NewElement(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНАЯ_ИНФОРМАЦИЯ"), list);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormClass, QStringLiteral("TR0028RefForm"));
    auto* type = form->findChild<QComboBox*>(QStringLiteral("ctDBComboBoxFileType"));
    ASSERT_NE(type, nullptr);
    // The first entry is empty, so a file can also have no type.
    EXPECT_EQ(type->itemText(0), QString());
    // The picker, answered with a spreadsheet file: name and type go into the form.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Отчет.xls"));
    // Creates an empty file, so the path given to the picker exists; the temporary object closes
    // it at once.
    QFile(file).open(QIODevice::WriteOnly);
    // The runner stands in for the dialog's modal loop: it selects the file, presses OK and
    // returns the dialog's result. The cast is unchecked, so the click below must open a
    // TSelectPathForm and no other dialog.
    const TModalRunner previous = SetModalRunner([&file](QDialog& dialog) {
        auto& picker = static_cast<TSelectPathForm&>(dialog);
        EXPECT_EQ(picker.ctLabelTitle->text(), QStringLiteral("Каталог"));
        picker.SelectPath(file);
        picker.ctBitBtnOK->click();
        return dialog.result();
    });
    form->findChild<QPushButton*>(QStringLiteral("ctSpeedButtonRefDist"))->click();
    // The runner in force before is put back right after the click, as the replaced one refers to
    // the local file name.
    SetModalRunner(previous);
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("ctDBEditileName"))->text(), file);
    EXPECT_EQ(type->currentText(), QStringLiteral("XLS"));
    // The picked file alone makes a write necessary; code and name are typed only afterwards.
    EXPECT_TRUE(form->WriteNeeded());
    form->ctDBEditCode->setText(QStringLiteral("И1"));
    form->ctDBEditDescr->setText(QStringLiteral("Отчет"));
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНАЯ_ИНФОРМАЦИЯ"), form->FReference->GetCurrentItem(false), QStringLiteral("CODE_,FILETYPE_,FILENAME_")),
              QStringLiteral("И1|XLS|") + file);
    form->close();
    list->close();
    Flush();
}

TEST_F(NamedRowForms, ABatchOfBlanksIsNamedBySeriesAndNumbers)
{
    const struct
    {
        // With both numbers the name is "АБ, 000101 - 000200"; without a last number the dash goes
        // too and "ВГ, 7" remains. Leading zeros are kept, so the numbers are handled as text.
        QString Serie, First, Last, Name;
    } cases[] = {{"АБ", "000101", "000200", "АБ, 000101 - 000200"}, {"ВГ", "7", "", "ВГ, 7"}};
    for (const auto& c : cases) {
        // Adds the expected name to a failure's message, which tells the two passes of the loop
        // apart.
        SCOPED_TRACE(c.Name.toStdString());
        TReferenceForm* list = nullptr;
        TNamedRowRefForm* form = NewElement(QStringLiteral("СПРАВОЧНИК.БСО"), list);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->FormClass, QStringLiteral("TR0701RefForm"));
        form->findChild<QLineEdit*>(QStringLiteral("ctDBEditSerie"))->setText(c.Serie);
        form->findChild<QLineEdit*>(QStringLiteral("ctDBEditBNum"))->setText(c.First);
        form->findChild<QLineEdit*>(QStringLiteral("ctDBEditENum"))->setText(c.Last);
        // The fields were filled by code, so the form is marked explicitly before the write.
        form->MarkModified();
        ASSERT_TRUE(form->cmdWriteExecute());
        EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.БСО"), form->FReference->GetCurrentItem(false), QStringLiteral("SERIE_,DESCR_")),
                  c.Serie + QLatin1Char('|') + c.Name);
        form->close();
        list->close();
        Flush();
    }
}

TEST_F(NamedRowForms, ATariffShowsTheMarketPercentsOnlyForItsTypeAndForecastsOnce)
{
    TReferenceForm* list = nullptr;
    TNamedRowRefForm* form = NewElement(QStringLiteral("СПРАВОЧНИК.ТАРИФЫ_КХ"), list);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormClass, QStringLiteral("TR0030RefForm"));
    // Needed for the isVisible checks below, which would be false for both states in a form that
    // is not shown.
    form->show();
    auto* percent = form->findChild<QWidget*>(QStringLiteral("ctGroupBoxPercent"));
    ASSERT_NE(percent, nullptr);
    const QList<QRadioButton*> types = form->findChild<QGroupBox*>(QStringLiteral("ctDBRadioGroupTaxType"))->findChildren<QRadioButton*>();
    ASSERT_EQ(types.size(), 4);
    EXPECT_FALSE(percent->isVisible());
    // The button at index 3 is the market type, stored as TAXTYPE_ 3. Going to 0 and back proves
    // that the group follows the choice both ways and leaves the form on the type that is written.
    types[3]->click();
    EXPECT_TRUE(percent->isVisible());
    types[0]->click();
    EXPECT_FALSE(percent->isVisible());
    types[3]->click();
    // The forecast: current × index while none was entered; an entered one stays.
    auto* exist = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditTaxExist"));
    auto* index = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditProgIndex"));
    auto* forecast = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditTaxProg"));
    exist->setText(QStringLiteral("100"));
    index->setText(QStringLiteral("1,05"));
    // A zero counts as no forecast entered, so leaving the index field computes 100 × 1,05 = 105.
    forecast->setText(QStringLiteral("0"));
    emit index->editingFinished();
    EXPECT_EQ(forecast->text(), QStringLiteral("105"));
    forecast->setText(QStringLiteral("110"));
    // Leaving the current tariff would give 105 again if it were computed, but the entered 110 is
    // not zero and stays.
    emit exist->editingFinished();
    EXPECT_EQ(forecast->text(), QStringLiteral("110"));
    form->ctDBEditCode->setText(QStringLiteral("Т1"));
    form->ctDBEditDescr->setText(QStringLiteral("Электроэнергия"));
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    // TAXDESCR_ was never typed: the text belongs to the chosen type 3 and is saved beside it.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ТАРИФЫ_КХ"), form->FReference->GetCurrentItem(false), QStringLiteral("TAXTYPE_,TAXDESCR_,TAXPROG_")),
              QStringLiteral("3|Рыночный тариф электроэнергии|110"));
    form->close();
    list->close();
    Flush();
}

TEST_F(NamedRowForms, SettingsAreNamedByTheAccountOrWarehouseTheyName)
{
    // The delete in front lets the insert be repeated without a flag such as the one in SetUp.
    Config->Exec({QStringLiteral("DELETE FROM SET0203 WHERE ID_ = 7203"),
                  QStringLiteral("INSERT INTO SET0203 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (7203, 0, 'С-1', 'Основной склад', '1')")});
    // Default analytics: code and name of the chosen account; neither is typed.
    {
        TReferenceForm* list = nullptr;
        TNamedRowRefForm* form = NewElement(QStringLiteral("СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ"), list);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->FormClass, QStringLiteral("TR0024RefForm"));
        EXPECT_FALSE(form->ctDBEditCode->isEnabled());
        EXPECT_FALSE(form->ctDBEditDescr->isEnabled());
        auto* account = form->findChild<TAnalitFrame*>(QStringLiteral("ctAnalitFrameAcc"));
        ASSERT_NE(account, nullptr);
        ASSERT_NE(account->ctAccountFrame, nullptr);
        TDnDataSet* set = form->FReference->MainDataSet;
        set->Edit();
        set->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(qint64(21)), true);
        set->Post();
        ASSERT_TRUE(account->ctAccountFrame->OnChoose);
        // The account is set in the record and the frame's callback is then called in place of a
        // user's choice; it fills the code at once, before any write.
        account->ctAccountFrame->OnChoose(account->ctAccountFrame);
        EXPECT_EQ(form->ctDBEditCode->text(), QStringLiteral("60.01"));
        ASSERT_TRUE(form->cmdWriteExecute());
        EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ"), form->FReference->GetCurrentItem(false), QStringLiteral("CODE_,DESCR_,IDACC_")),
                  QStringLiteral("60.01|Поставщики|21"));
        form->close();
        list->close();
        Flush();
    }
    // The warehouse of a department: code and name of the chosen warehouse.
    {
        TReferenceForm* list = nullptr;
        TNamedRowRefForm* form = NewElement(QStringLiteral("СПРАВОЧНИК.СООТВ_СКЛАДОВ_ПОДРАЗДЕЛЕНИЯМ"), list);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->FormClass, QStringLiteral("TR0612RefForm"));
        // Show only places the id in the record and the frame. The callback called below is what
        // tells the form that a warehouse was chosen.
        Show(form, "ctRefChoiceFrameSclad", QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("_IDSCLD_"), 7203);
        auto* sclad = form->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameSclad"));
        ASSERT_TRUE(sclad->OnChoose);
        sclad->OnChoose(sclad);
        ASSERT_TRUE(form->cmdWriteExecute());
        EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.СООТВ_СКЛАДОВ_ПОДРАЗДЕЛЕНИЯМ"), form->FReference->GetCurrentItem(false),
                         QStringLiteral("CODE_,DESCR_,IDSCLD_")),
                  QStringLiteral("С-1|Основной склад|7203"));
        form->close();
        list->close();
        Flush();
    }
    // An operation's accounts: "old->new", no transit account outside a balance transfer.
    {
        TReferenceForm* list = nullptr;
        TNamedRowRefForm* form = NewElement(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ОПЕРАЦИЙ"), list);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->FormClass, QStringLiteral("TR2004RefForm"));
        ASSERT_NE(form->GroupOf(QStringLiteral(" Транзитный счет ")), nullptr);
        // The group is hidden for a new row, and isHidden reports this without the form being
        // shown.
        EXPECT_TRUE(form->GroupOf(QStringLiteral(" Транзитный счет "))->isHidden());
        TDnDataSet* set = form->FReference->MainDataSet;
        set->Edit();
        set->SetFieldValue(QStringLiteral("_IDACCOLD_"), cds::Value(qint64(21)), true);
        // A transit account is given on purpose: 22 must not appear in the name, which is built
        // from the old account 21 and the new account 41.
        set->SetFieldValue(QStringLiteral("_IDACCTR_"), cds::Value(qint64(22)), true);
        set->SetFieldValue(QStringLiteral("_IDACCNEW_"), cds::Value(qint64(41)), true);
        set->Post();
        form->MarkModified();
        ASSERT_TRUE(form->cmdWriteExecute());
        // The code is that of the old account, and the arrow has no spaces around it, unlike in
        // the correspondence of charts.
        EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ОПЕРАЦИЙ"), form->FReference->GetCurrentItem(false), QStringLiteral("CODE_,DESCR_")),
                  QStringLiteral("60.01|60.01->205.11"));
        form->close();
        list->close();
        Flush();
    }
}
