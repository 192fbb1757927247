// The statement of inventories issued to employees on both storages over the materials fixture's
// April: two issue documents of the first warehouse's first person give three materials to two
// employees; an issue to production and an issue by another person count nothing. The cross table
// (employees down, materials across in alphabetical order, with the total quantity, price and
// amount rows), the materials' columns, the account correspondences and the report rows as worked
// out by hand; a month without documents builds nothing and says so; a material the book lacks gets
// a column of its own captioned with its id; the month and year controls write the whole month; a
// person of another warehouse is cleared.

#include "tBookXls.h"
#include "tStockFormsFixture.h"

#include "tIssueDocuments.h"

#include "reports/stockreports/uR2033RepForm.h"

#include <QComboBox>
#include <QSpinBox>

using namespace tStockForms;

namespace {

template <typename B>
class R2033RepForm : public TStockFormSuite<B::value>
{
protected:
    // The form of the menu command on a month of a legal entity's warehouse and person.
    TR2033RepForm* Form(int month, int year, const char* entity = "0090", const char* warehouse = "11", const char* person = "Антонов")
    {
        TR2033RepForm* form = this->template Open<TR2033RepForm>(605);
        if (!form)
            return nullptr;
        form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(QString::fromLatin1(entity)));
        form->ctEditYear->setValue(year);
        form->ctComboBoxMonth->setCurrentIndex(month - 1);
        form->ctRefChoiceFrameSclad->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QString::fromLatin1(warehouse)));
        form->IdleStep();
        form->ctRefChoiceFrameMOL->TakeFoundElement(Person(QString::fromUtf8(person)));
        form->IdleStep();
        return form;
    }
    static int Person(const QString& name)
    {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"));
        if (!set.Open())
            return 0;
        for (set.First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            if (set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == name)
                return RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
        return 0;
    }
    // The cross table: type|employee|a cell per material column, in its order.
    static QStringList Cross(TR2033RepForm* form)
    {
        QStringList rows;
        TDnDataSet* c = form->CrossTable();
        if (!c)
            return rows;
        for (c->First(); !c->ctClientDataSet1->Eof(); c->ctClientDataSet1->Next()) {
            QStringList cells = {c->GetFieldValue(QStringLiteral("_TYPE_")).toString(), c->GetFieldValue(QStringLiteral("_NAMELK_")).toString().trimmed()};
            for (const QString& m : form->MaterialList())
                cells << QString::number(c->GetFieldValue(QStringLiteral("_F") + m.section(QLatin1Char('='), -1)).toDouble(), 'f', 2);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};
TYPED_TEST_SUITE(R2033RepForm, Storages);

// The ids of a book's rows by their name.
QList<int> IdsOfDescr(const QString& table, const QString& name)
{
    QList<int> ids;
    TDnDataSet set(nullptr, table);
    if (set.Open())
        for (set.First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            if (set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == name)
                ids << RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    return ids;
}

}  // namespace

TYPED_TEST(R2033RepForm, AprilsIssuesToEmployeesAsWorkedOutByHand)
{
    TR2033RepForm* form = this->Form(4, 2025);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate(), QDate(2025, 4, 1));
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate(), QDate(2025, 4, 30));
    ASSERT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_FALSE(form->Report->LastEditor.isNull());
    const int rags = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("В-1"));
    const int nails = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("Г-1"));
    const int white = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("К-1"));
    EXPECT_EQ(form->MaterialList(), (QStringList{QStringLiteral("Ветошь=%1").arg(rags), QStringLiteral("Гвозди=%1").arg(nails),
                                                 QStringLiteral("Краска белая=%1").arg(white)}));
    EXPECT_EQ(form->CorrespondenceList(), QStringList{QStringLiteral("20=10.01")});
    EXPECT_EQ(this->Cross(form), (QStringList{QStringLiteral("0|Дмитриев Олег|1.00|5.00|3.00"), QStringLiteral("0|Егорова Анна|0.00|10.00|0.00"),
                                              QStringLiteral("1||1.00|15.00|3.00"), QStringLiteral("2||30.00|2.00|100.00"),
                                              QStringLiteral("3||30.00|30.00|300.00")}));
    // One report row per material and employee.
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, {QStringLiteral("_NAMELK_"), QStringLiteral("_COL_"), QStringLiteral("_SUM_"),
                                               QStringLiteral("_SUMED_")})),
              (QStringList{QStringLiteral("Дмитриев Олег|1.000|30.00|30.00"), QStringLiteral("Дмитриев Олег|3.000|300.00|100.00"),
                           QStringLiteral("Дмитриев Олег|5.000|10.00|2.00"), QStringLiteral("Егорова Анна|10.000|20.00|2.00")}));
}

TYPED_TEST(R2033RepForm, AMonthWithoutIssuesBuildsNothingAndSaysSo)
{
    TR2033RepForm* form = this->Form(3, 2025);
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Отчет не сформирован: Документы выдачи МПЗ этого МОЛ за месяц не найдены.")});
    EXPECT_TRUE(form->Report->LastEditor.isNull());
}

TYPED_TEST(R2033RepForm, AMaterialTheBookLacksGetsAColumnOfItsOwn)
{
    TDnDataSet lines(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ"));
    lines.AddCondition(QStringLiteral("IDNOM_ = ") + QString::number(IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("В-1"))), true);
    ASSERT_TRUE(lines.Open());
    ASSERT_EQ(lines.RecordCount(), 1);
    const int line = RefIdOf(lines.GetFieldValue(QStringLiteral("_ID_")));
    const cds::Value item = lines.GetFieldValue(QStringLiteral("_IDNOM_"));
    SetColumn(QStringLiteral("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ"), line, QStringLiteral("_IDNOM_"), cds::Value(987654));
    QStringList monitor;
    this->Host().MonitorHook = [&monitor](const QString& l) { monitor << l; };
    TR2033RepForm* form = this->Form(4, 2025);
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    this->Host().MonitorHook = nullptr;
    SetColumn(QStringLiteral("ДОК.ТАБЛИЦА.ВЫБЫТИЕ_МПЗ"), line, QStringLiteral("_IDNOM_"), item);
    ASSERT_FALSE(monitor.isEmpty());
    EXPECT_EQ(monitor.first(), QStringLiteral("Не найден материал с ID = 987654"));
    EXPECT_TRUE(form->MaterialList().contains(QStringLiteral("987654=987654")));
    EXPECT_TRUE(this->Cross(form).contains(QStringLiteral("3||30.00|30.00|300.00"))) << this->Cross(form).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(form->Report->LastEditor.isNull());
}

TYPED_TEST(R2033RepForm, PeriodControlsAndThePersonOfTheWarehouse)
{
    TR2033RepForm* form = this->Form(4, 2025);
    ASSERT_NE(form, nullptr);
    form->ctEditYear->setValue(form->ctEditYear->maximum());
    form->ctComboBoxMonth->setCurrentIndex(11);
    const int year = form->ctEditYear->maximum();
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_BDATE_")).toDate(), QDate(year, 12, 1));
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_EDATE_")).toDate(), QDate(year, 12, 31));
    EXPECT_NE(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDMOL_"))), 0);
    form->ctRefChoiceFrameSclad->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("12")));
    form->IdleStep();
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDMOL_"))), 0);
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    form->ctRefChoiceFrameSclad->TakeFoundElement(0);
    form->IdleStep();
    EXPECT_FALSE(form->ctRefChoiceFrameMOL->isEnabled());
}

// In budget accounting over the budget materials fixture's April: the cross table and the
// correspondences by budget account number with the КБК in front and the КОСГУ behind, as worked
// out by hand; the moved gloves count nothing; both sheets read back by xlrd.
TYPED_TEST(R2033RepForm, InBudgetAccountingTheCorrespondencesCarryTheBudgetCodes)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    TR2033RepForm* form = this->Form(4, 2025, "0092", "31", "Ильин");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_FALSE(form->Report->LastEditor.isNull());
    const int paper = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("Б-1"));
    const int soap = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("Б-2"));
    const int gloves = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("Б-3"));
    EXPECT_EQ(form->MaterialList(), (QStringList{QStringLiteral("Бумага=%1").arg(paper), QStringLiteral("Мыло=%1").arg(soap),
                                                 QStringLiteral("Перчатки=%1").arg(gloves)}));
    EXPECT_EQ(this->Cross(form), (QStringList{QStringLiteral("0|Лебедева Мария|10.00|6.00|0.00"), QStringLiteral("0|Морозов Иван|5.00|0.00|6.00"),
                                              QStringLiteral("1||15.00|6.00|6.00"), QStringLiteral("2||50.00|30.00|25.00"),
                                              QStringLiteral("3||750.00|180.00|150.00")}));
    // КБК (its code without blanks) . the account's budget number . КОСГУ
    const QString kbk = tDocumentsHost::TDocumentsHost::ExpenseCode();
    QString stock, current, overhead;
    TAccount a;
    a.GetBudgetAccountNumber(this->Host().BudgetAccount(QStringLiteral("105.36.2")), 0, 0, false, stock);
    a.GetBudgetAccountNumber(this->Host().BudgetAccount(QStringLiteral("401.20.2")), 0, 0, false, current);
    a.GetBudgetAccountNumber(this->Host().BudgetAccount(QStringLiteral("109.80.2")), 0, 0, false, overhead);
    ASSERT_FALSE(stock.trimmed().isEmpty());
    const QString credit = kbk + QLatin1Char('.') + stock.trimmed() + QStringLiteral(".340");
    EXPECT_EQ(form->CorrespondenceList(), (QStringList{kbk + QLatin1Char('.') + current.trimmed() + QStringLiteral(".272=") + credit,
                                                       kbk + QLatin1Char('.') + overhead.trimmed() + QStringLiteral(".272=") + credit}));

    // The built book: the correspondences on the first sheet, the table of issues on the second.
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    const QStringList pairs = XlrdRows(editor->Book(), out.path(), 4, 0);
    for (const QString& pair : form->CorrespondenceList())
        EXPECT_TRUE(pairs.contains(pair.section(QLatin1Char('='), 0, 0) + QLatin1Char('|') + pair.section(QLatin1Char('='), 1)))
            << pairs.join(QLatin1Char('\n')).toStdString();
    // The material columns in order, the employees' quantities and the total, price and amount rows
    // (xlrd's reading shows two decimals).
    const QStringList issues = XlrdRows(editor->Book(), out.path(), 6, 1);
    EXPECT_EQ(issues.value(0), QStringLiteral("Номер по порядку|Материальные ценности: наименование|Бумага|Мыло|Перчатки|Расписка в получении"));
    EXPECT_EQ(tReports::RowsFrom(issues, QStringLiteral("1|Лебедева Мария|10.00|6.00|0.00")),
              (QStringList{QStringLiteral("1|Лебедева Мария|10.00|6.00|0.00"), QStringLiteral("2|Морозов Иван|5.00|0.00|6.00"),
                           QStringLiteral("|Итого выдано|15.00|6.00|6.00"), QStringLiteral("|Цена|50.00|30.00|25.00"),
                           QStringLiteral("|Сумма|750.00|180.00|150.00")}))
        << issues.join(QLatin1Char('\n')).toStdString();
    delete form;
}

// A month of more issue documents than a Firebird statement takes in a list of values (1,500): the
// documents are read in parts and every line is counted. The fixture's third legal entity, two
// materials given to one employee in each of 1,600 documents.
TYPED_TEST(R2033RepForm, AMonthOfManyDocumentsIsReadInParts)
{
    if (TypeParam::value)
        GTEST_SKIP() << "the limit of a list of values is Firebird's; a dBASE folder reads the same parts";
    auto& host = this->Host();
    constexpr int kDocuments = 1600;
    static const QString failure = [&host] {
        const int entity = LegalEntityByCode(QStringLiteral("0093"));
        const int store = IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("41"));
        const QList<int> people = IdsOfDescr(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("Никитин"));
        const int person = people.isEmpty() ? 0 : people[0];
        const QList<int> giving = IdsOfDescr(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("Выдача материалов на нужды"));
        const QList<int> employee = IdsOfDescr(QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), QStringLiteral("Дмитриев Олег"));
        const int kind = host.KindId(QStringLiteral("ВЫБЫТИЕ_МПЗ"));
        if (entity == 0 || person == 0 || giving.size() != 1 || employee.size() != 1 || kind == 0)
            return QStringLiteral("books");
        // Ids of their own far above the fixture's.
        TIssueDocumentWriter w;
        const int stock = AccountIdByCode(QStringLiteral(" 10.01")), expense = AccountIdByCode(QStringLiteral(" 20"));
        const int white = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("К-1"));
        const int nails = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("Г-1"));
        for (int d = 1; d <= kDocuments; ++d) {
            const int doc = 7000000 + d;
            w.Document(doc, entity, QDate(2025, 6, 1 + d % 30), QStringLiteral("Н-%1").arg(d), kind, giving[0], store, person);
            w.Line(2 * doc, doc, 1, white, employee[0], 1, 2, stock, expense);
            w.Line(2 * doc + 1, doc, 2, nails, employee[0], 3, 2, stock, expense);
        }
        w.Commit();
        return QString();
    }();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    TR2033RepForm* form = this->Form(6, 2025, "0093", "41", "Никитин");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_FALSE(form->Report->LastEditor.isNull());
    // Краска белая 1 and Гвозди 3 in each document: 1,600 and 4,800, at 2 each.
    EXPECT_EQ(this->Cross(form), (QStringList{QStringLiteral("0|Дмитриев Олег|4800.00|1600.00"), QStringLiteral("1||4800.00|1600.00"),
                                              QStringLiteral("2||2.00|2.00"), QStringLiteral("3||9600.00|3200.00")}));
    delete form;
}
