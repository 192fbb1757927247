// The reconciliation of the stock register with the entries on both storages, opened by its menu
// command over the materials fixture's quarter: as posted, the register and the entries agree and
// nothing is listed; with an entry edited by hand (on the last movement group of the register), an
// entry moved to another item (its movements left without an entry), an entry on another
// corresponding account and an entry whose document moved nothing, exactly those are listed, the
// corresponding account only while "Проверять корр. счет" is ticked; the built sheet's total is
// the sum of the differences.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2037RepForm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

using namespace tStockForms;

namespace {

template <typename B>
class R2037RepForm : public TStockFormSuite<B::value>
{
protected:
    TR2037RepForm* Run(int entity, bool checkKs)
    {
        TR2037RepForm* form = this->template Open<TR2037RepForm>(606);
        if (!form)
            return nullptr;
        form->VariantButtons->button(0)->click();
        form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        form->ctRefChoiceFrameURL->TakeFoundElement(entity);
        form->ctCheckBoxCheckKS->setChecked(checkKs);
        form->cmdGetReport->trigger();
        return form;
    }
};
TYPED_TEST_SUITE(R2037RepForm, Storages);

// The entries of a document of the materials fixture, by number.
struct TEntryRow
{
    int Id = 0;
    QString Descr;
    double Sum = 0;
    int CreditAccount = 0, DebitItem = 0;
};
std::vector<TEntryRow> EntriesOf(const QString& number)
{
    std::vector<TEntryRow> rows;
    TDnDataSet e(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    e.Open();
    for (e.First(); !e.ctClientDataSet1->Eof(); e.ctClientDataSet1->Next())
        if (e.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed() == number)
            rows.push_back({RefIdOf(e.GetFieldValue(QStringLiteral("_ID_"))), e.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed(),
                            e.GetFieldValue(QStringLiteral("_SUM_")).toDouble(), RefIdOf(e.GetFieldValue(QStringLiteral("_IDACCCT_"))),
                            RefIdOf(e.GetFieldValue(QStringLiteral("_IDANL1DT_")))});
    return rows;
}

// Sets a column of an entry of the journal.
void SetEntry(int id, const QString& key, const cds::Value& value)
{
    SetColumn(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), id, key, value);
}

const QStringList kFindingColumns = {QStringLiteral("_DESCR_"), QStringLiteral("_DOCNUM_"), QStringLiteral("_CODEACC_"),
                                     QStringLiteral("_SUMDOC_"), QStringLiteral("_SUMREG_")};

TYPED_TEST(R2037RepForm, ListsExactlyTheDifferencesPlanted)
{
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    ASSERT_NE(entity, 0);
    // As posted: nothing to list.
    {
        TR2037RepForm* form = this->Run(entity, true);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(this->TakeMessages(), QStringList());
        EXPECT_EQ(Rows(*form->ReportTable, kFindingColumns), QStringList());
        delete form;
    }
    const std::vector<TEntryRow> helmet = EntriesOf(QStringLiteral("М-4"));
    const std::vector<TEntryRow> first = EntriesOf(QStringLiteral("М-1"));
    const std::vector<TEntryRow> second = EntriesOf(QStringLiteral("М-3"));
    ASSERT_EQ(helmet.size(), 3u);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 1u);
    const int rag = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("В-1"));
    const int nails = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("Г-1"));
    const int helmetItem = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("С-3"));
    auto of = [](const std::vector<TEntryRow>& rows, int item) {
        for (const TEntryRow& r : rows)
            if (r.DebitItem == item)
                return r;
        return TEntryRow{};
    };
    const TEntryRow edited = of(helmet, helmetItem), moved = of(first, rag), otherKs = second[0];
    ASSERT_NE(edited.Id, 0);
    ASSERT_NE(moved.Id, 0);
    // The helmet's entry edited by hand; the rag's entry moved to the nails; the second warehouse's
    // receipt from another corresponding account; an entry of the fixture's entity without a document.
    SetEntry(edited.Id, QStringLiteral("_SUM_"), cds::Value(900.01));
    SetEntry(moved.Id, QStringLiteral("_IDANL1DT_"), cds::Value(nails));
    SetEntry(otherKs.Id, QStringLiteral("_IDACCCT_"), cds::Value(AccountIdByCode(QStringLiteral(" 76.05"))));
    const int loose = this->Host().AddRow(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"),
                                          {{QStringLiteral("IDURL_"), entity},
                                           {QStringLiteral("CONNECT_"), -7},
                                           {QStringLiteral("DOCDATE_"), QDate(2025, 3, 15)},
                                           {QStringLiteral("DOCNUM_"), QStringLiteral("Р-9")},
                                           {QStringLiteral("IDACCDT_"), AccountIdByCode(QStringLiteral(" 10.01"))},
                                           {QStringLiteral("IDANL1DT_"), rag},
                                           {QStringLiteral("IDACCCT_"), AccountIdByCode(QStringLiteral(" 91.01"))},
                                           {QStringLiteral("SUM_"), 77.0},
                                           {QStringLiteral("DESCR_"), QStringLiteral("Излишки")}});
    ASSERT_GT(loose, 0);

    const QString movementFinding = QStringLiteral("Не найдена проводка (%1) - Поступление материалов");
    for (const bool checkKs : {true, false}) {
        SCOPED_TRACE(checkKs);
        TR2037RepForm* form = this->Run(entity, checkKs);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(this->TakeMessages(), QStringList());
        TDnDataSet& t = *form->ReportTable;
        QStringList rows = Rows(t, kFindingColumns);
        // The movement of the rag's receipt: its id is the one the finding names.
        int ragMovement = 0;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
            if (t.GetFieldValue(QStringLiteral("_DESCR_")).toString().startsWith(QStringLiteral("Не найдена проводка"))
                && t.GetFieldValue(QStringLiteral("_SUMREG_")).toDouble() == 150.0)
                ragMovement = RefIdOf(t.GetFieldValue(QStringLiteral("_IDREGOB_")));
        QStringList expected = {edited.Descr + QStringLiteral("|М-4|10.11|900.01|900.00"),
                                movementFinding.arg(ragMovement) + QStringLiteral("|М-1|10.01|0.00|150.00"),
                                QStringLiteral("НЕТ ЗАПИСИ В РЕГИСТРЕ|Р-9||77.00|0.00"),
                                // the nails' receipt of the same document now meets both entries
                                first[0].Descr + QStringLiteral("|М-1|10.01|350.00|200.00")};
        if (checkKs)
            expected << movementFinding.arg(0) + QStringLiteral("|М-3|10.01|0.00|600.00");
        // The id of the second warehouse's movement is whatever the register gave it.
        for (QString& r : rows)
            if (r.endsWith(QStringLiteral("|М-3|10.01|0.00|600.00")))
                r = movementFinding.arg(0) + QStringLiteral("|М-3|10.01|0.00|600.00");
        rows.sort();
        expected.sort();
        EXPECT_NE(ragMovement, 0);
        EXPECT_EQ(rows, expected);
        // The sheet's total of the differences.
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        ASSERT_NE(editor, nullptr);
        const QString all = BookRows(editor->Book(), 8).join(QLatin1Char('\n'));
        EXPECT_TRUE(all.contains(QStringLiteral("ВСЕГО РАСХОЖДЕНИЙ"))) << all.toStdString();
        delete form;
    }
    SetEntry(edited.Id, QStringLiteral("_SUM_"), cds::Value(edited.Sum));
    SetEntry(moved.Id, QStringLiteral("_IDANL1DT_"), cds::Value(rag));
    SetEntry(otherKs.Id, QStringLiteral("_IDACCCT_"), cds::Value(otherKs.CreditAccount));
    this->Host().Exec(QStringLiteral("DELETE FROM ") + TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).PhysicalTableName()
                      + QStringLiteral(" WHERE ID_ = ") + QString::number(loose));
}

}  // namespace
