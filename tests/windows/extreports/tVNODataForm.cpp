// The data window of a hand-filled form offscreen, opened by "Данные" of the form's window, on both
// storages: its caption and columns per part, one window per part, rows added, copied, deleted and
// cleared, a chosen counterparty's codes, and "Заполнить 304.04" with its question.

#include "tExtReportsFixture.h"

#include "reports/vno/uVNOSettlementFill.h"
#include "windows/extreports/uVNODataForm.h"

using namespace tVNO;

namespace {

template <class TSuite>
class VNODataForm : public R2130RepForm<TSuite>
{
protected:
    void SetUp() override
    {
        R2130RepForm<TSuite>::SetUp();
        ASSERT_TRUE(this->Db->WriteForm({{"_ID_", cds::Value(21)}, {"_CODE_", S("0503_F125")}, {"_ISHAND_", S("1")},
                                         {"_DESCR_", S("Справка по консолидируемым расчетам")}},
                                        {}, {}));
        ASSERT_TRUE(this->Db->WriteJournalRow(300, 21, {{"_FORMPART_", cds::Value(2)}, {"_IFIN_", S("БТ")},
                                                        {"_BDATE_", cds::Value(QDate(2024, 4, 1))},
                                                        {"_EDATE_", cds::Value(QDate(2024, 4, 30))}}));
    }
    TVNODataForm* OpenData(TR2130RepForm* form)
    {
        this->Action(form, "cmdShowDataForm")->trigger();
        return qobject_cast<TVNODataForm*>(form->DataWindow.data());
    }
    int StoredCount()
    {
        return int(this->Db->Rows(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), {"ID", "CONNECT", "FORMID"})
                       .filter(QStringLiteral("CONNECT=300 FORMID=125_2"))
                       .size());
    }
    QStringList Columns(TVNODataForm* data)
    {
        QStringList out;
        for (const TGridColumn& c : data->ctDBGrid->Columns())
            out << c.FieldName;
        return out;
    }
};
TYPED_TEST_SUITE(VNODataForm, TVNOStorages);

TYPED_TEST(VNODataForm, OpensOnceForThePartWithItsColumns)
{
    TR2130RepForm* form = this->OpenRow(300);
    ASSERT_NE(form, nullptr);
    TVNODataForm* data = this->OpenData(form);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->FormPartKey, QStringLiteral("125_2"));
    EXPECT_EQ(data->windowTitle(),
              QStringLiteral("Данные формы \"") + form->windowTitle() + QStringLiteral(" (Расходы)\" бюджетная деятельность"));
    EXPECT_EQ(data->SaveFormName, QStringLiteral("VNODATAFORM"));
    // The expense part hides the income and source codes.
    const QStringList columns = this->Columns(data);
    for (const char* shown : {"SUMMDT_", "SUMNMCT_", "IDACCKS_", "IDFKR_", "IDDESCR_IDFKR_", "KOROKATO_"})
        EXPECT_TRUE(columns.contains(QString::fromLatin1(shown))) << shown << " in " << columns.join(QLatin1Char(',')).toStdString();
    for (const char* hidden : {"IDKD_", "IDDESCR_IDKD_", "IDKIF_", "SUMZ_", "KAGNAME_", "CONNECT_"})
        EXPECT_FALSE(columns.contains(QString::fromLatin1(hidden))) << hidden;
    data->ApplicationEvents1Idle();
    EXPECT_TRUE(data->cmdAdd30404->isEnabled());
    // A second "Данные" brings the same window to the front.
    EXPECT_EQ(this->OpenData(form), data);
}

TYPED_TEST(VNODataForm, PartColumnsOfEachForm)
{
    const QStringList fields = {QStringLiteral("ID_"),          QStringLiteral("IDCODE_IDKD_"), QStringLiteral("IDCODE_IDFKR_"),
                                QStringLiteral("IDCODE_IDKIF_"), QStringLiteral("SUMMDT_"),     QStringLiteral("SUMZ_"),
                                QStringLiteral("KAGNAME_"),      QStringLiteral("KVNR_")};
    struct TCase
    {
        const char* Part;
        const char* Shown;
    };
    for (const TCase& c : {TCase{"125_1", "IDCODE_IDKD_,SUMMDT_,KVNR_"}, TCase{"125_2", "IDCODE_IDFKR_,SUMMDT_,KVNR_"},
                           TCase{"125_3", "IDCODE_IDKIF_,SUMMDT_,KVNR_"}, TCase{"7xx", "ID_,IDCODE_IDKD_,IDCODE_IDFKR_,IDCODE_IDKIF_,SUMMDT_,SUMZ_,KAGNAME_,KVNR_"},
                           TCase{"169_1", "IDCODE_IDKD_,IDCODE_IDFKR_,IDCODE_IDKIF_,SUMZ_,KAGNAME_"},
                           TCase{"725", "SUMMDT_,KVNR_"}})
        EXPECT_EQ(TVNODataForm::PartColumns(QString::fromLatin1(c.Part), fields).join(QLatin1Char(',')),
                  QString::fromLatin1(c.Shown))
            << c.Part;
}

TYPED_TEST(VNODataForm, RowsAreAddedCopiedDeletedAndCleared)
{
    TR2130RepForm* form = this->OpenRow(300);
    ASSERT_NE(form, nullptr);
    TVNODataForm* data = this->OpenData(form);
    ASSERT_NE(data, nullptr);
    data->cmdAddElement->trigger();
    data->DataRows->SetFieldValue(QStringLiteral("_SUMMDT_"), cds::Value(12.5));
    data->DataRows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(0));
    data->DataRows->Post();
    data->cmdCopy->trigger();
    ASSERT_TRUE(data->cmdWriteExecute());
    EXPECT_EQ(this->StoredCount(), 2);
    const QStringList rows = this->Db->Rows(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), {"CONNECT", "FORMID", "SUMMDT"});
    EXPECT_EQ(rows.filter(QStringLiteral("CONNECT=300 FORMID=125_2 SUMMDT=12.5")).size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
    data->cmdDelete->trigger();
    data->ApplicationEvents1Idle(); // as the window's idle pass does
    data->cmdWrite->trigger();
    EXPECT_EQ(this->StoredCount(), 1);
    // "Нет" keeps the rows, "Да" clears the table.
    this->Boxes.Queue(IDNO);
    data->cmdClear->trigger();
    EXPECT_EQ(this->StoredCount(), 1);
    this->Boxes.Queue(IDYES);
    data->cmdClear->trigger();
    EXPECT_EQ(this->StoredCount(), 0);
    EXPECT_EQ(this->AskedTexts(), "Предупреждение: Удалить все данные из таблицы?\nПредупреждение: Удалить все данные из таблицы?");
}

TYPED_TEST(VNODataForm, ChosenCounterpartyBringsItsCodes)
{
    ASSERT_TRUE(this->Db->InsertRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                    {{"_ID_", cds::Value(77)}, {"_CODE_", S("77")}, {"_DESCR_", S("Управление")},
                                     {"_DESCRPRNT_", S("Управление образования")}, {"_OKPO_", S("12345678")},
                                     {"_OKATO_", S("45000000")}, {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}}));
    TR2130RepForm* form = this->OpenRow(300);
    ASSERT_NE(form, nullptr);
    TVNODataForm* data = this->OpenData(form);
    ASSERT_NE(data, nullptr);
    data->cmdAddElement->trigger();
    data->DataRows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(77));
    data->TakeCounterparty(0);
    ASSERT_TRUE(data->cmdWriteExecute());
    EXPECT_EQ(this->Db->Rows(QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), {"IDKAG", "KVNR", "KOROKATO"}),
              QStringList({QStringLiteral("IDKAG=77 KVNR=12345678 KOROKATO=45000000")}));
    // Form 169 takes the print name.
    data->FormPartKey = QStringLiteral("169_1");
    data->DataRows->Edit();
    data->DataRows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(0));
    data->DataRows->Post();
    data->DataRows->Edit();
    data->DataRows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(77));
    data->DataRows->Post();
    data->TakeCounterparty(0);
    EXPECT_EQ(data->DataRows->GetFieldValue(QStringLiteral("_KAGNAME_")).toString().trimmed(),
              QStringLiteral("Управление образования"));
}

TYPED_TEST(VNODataForm, Fill30404AsksBeforeReplacingTheRows)
{
    TR2130RepForm* form = this->OpenRow(300);
    ASSERT_NE(form, nullptr);
    TVNODataForm* data = this->OpenData(form);
    ASSERT_NE(data, nullptr);
    // An empty table is filled without a question: the five rows of the expense part.
    data->ApplicationEvents1Idle();
    ASSERT_TRUE(data->cmdAdd30404->isEnabled());
    data->cmdAdd30404->trigger();
    EXPECT_EQ(this->AskedTexts(), "");
    EXPECT_EQ(this->StoredCount(), 5);
    EXPECT_EQ(data->DataRows->RecordCount(), 5);
    // "Да" replaces them, "Нет" adds the amounts again.
    this->Boxes.Queue(IDYES);
    data->cmdAdd30404->trigger();
    EXPECT_EQ(this->StoredCount(), 5);
    this->Boxes.Queue(IDNO);
    data->cmdAdd30404->trigger();
    EXPECT_EQ(this->StoredCount(), 10);
    ASSERT_EQ(this->Boxes.Asked().size(), 2u);
    EXPECT_EQ(this->Boxes.Asked()[0].Text, QStringLiteral("Удалить данные по счету 304.04?"));
    EXPECT_EQ(this->Boxes.Asked()[0].Caption, data->windowTitle());
}

}  // namespace
