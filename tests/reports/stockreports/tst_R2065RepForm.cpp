// The inventory card's form on both storages, opened by the menu command "Инвентарная карточка" and
// driven through its controls over the demo organisation's server (180,000.00 taken into service on
// 24.01.2025, depreciated to 5,000.00 on 28.02 and 10,000.00 on 31.03). The server's history gains a
// modernisation (15.04.2025, +20,000.00, useful life 48), a transfer to another person (01.06.2025),
// a revaluation (20.12.2025, +20,000.00 and +2,000.00 of depreciation, coefficient 1.1), a partial
// write-off (10.01.2026, −10,000.00) and a depreciation dated on the card date 15.01.2026 that the
// card ignores. Kept one by one the card on 15.01.2026 lists the modernisation, the revaluation and
// the write-off with their differences and the depreciation before the year; kept by groups the card
// of 2025 holds the balances, the receipt, the transfer, the revaluation and the depreciation of each
// person's group. A change of asset switches the panels and resets the dates; no asset, a wrong
// period and Ctrl+C build nothing.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2065RepForm.h"
#include "reports/stockreports/uStockFormControls.h"
#include "reports/ledger/uParamCheckBoxes.h"

#include <QLineEdit>

using namespace tStockForms;

namespace {

const QString kHistory = QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ");

int ServerId() { return IdByCode(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("0001")); }

// An operation of a document kind, added once; its id.
int OperationOf(const QString& kind)
{
    TDnDataSet docs(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    int owner = 0;
    if (docs.Open())
        for (docs.First(); !docs.ctClientDataSet1->Eof(); docs.Next())
            if (docs.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed() == kind)
                owner = RefIdOf(docs.GetFieldValue(QStringLiteral("_ID_")));
    const QString descr = QStringLiteral("Карточка: ") + kind;
    TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
    if (!ops.Open())
        return 0;
    for (ops.First(); !ops.ctClientDataSet1->Eof(); ops.Next())
        if (ops.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == descr)
            return RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
    ops.Insert();
    ops.SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(owner));
    ops.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(descr));
    ops.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
    ops.Post();
    ops.ApplyUpdates(false);
    return RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
}

// Records added to the server's card history, each a copy of its latest record with the columns
// given; removed again at the end of the test.
class TServerHistory
{
public:
    ~TServerHistory()
    {
        for (int id : FAdded) {
            TDnDataSet e(nullptr, kHistory);
            e.AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
            if (e.Open() && e.RecordCount() == 1)
                e.DeleteSelection();
        }
    }
    void Add(const QDate& date, const QList<std::pair<QString, cds::Value>>& columns)
    {
        const int server = ServerId();
        TDnDataSet h(nullptr, kHistory);
        ASSERT_TRUE(h.Open());
        QHash<QString, cds::Value> last;
        QDate lastDate;
        for (h.First(); !h.ctClientDataSet1->Eof(); h.Next()) {
            if (RefIdOf(h.GetFieldValue(QStringLiteral("_IDNOM_"))) != server)
                continue;
            const QDate d = h.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
            if (lastDate.isValid() && d < lastDate)
                continue;
            lastDate = d;
            last.clear();
            for (int i = 0; i < h.ctClientDataSet1->FieldCount(); ++i) {
                const QString name = h.ctClientDataSet1->Fields(i)->FieldName();
                last.insert(name, h.GetFieldValue(QLatin1Char('_') + name));
            }
        }
        ASSERT_FALSE(last.isEmpty());
        h.Insert();
        for (auto it = last.cbegin(); it != last.cend(); ++it)
            if (it.key() != QStringLiteral("ID_"))
                h.SetFieldValue(QLatin1Char('_') + it.key(), it.value());
        h.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
        for (const auto& [key, value] : columns)
            h.SetFieldValue(key, value);
        h.Post();
        ASSERT_TRUE(h.ApplyUpdates(false));
        FAdded << RefIdOf(h.GetFieldValue(QStringLiteral("_ID_")));
    }

private:
    QList<int> FAdded;
};

// The year of the server's modernisation, transfer, revaluation and write-off; the person it goes to.
int AddServerYear(TServerHistory& history)
{
    const int belov = DemoPersons().second;
    const int modernisation = OperationOf(QStringLiteral("МОДЕРНИЗАЦИЯ_ОС"));
    const int revaluation = OperationOf(QStringLiteral("ПЕРЕОЦЕНКА_ОС"));
    const int writeOff = OperationOf(QStringLiteral("СПИСАНИЕ_ОС"));
    const int transfer = OperationOf(QStringLiteral("ПЕРЕМЕЩЕНИЕ_ОС"));
    auto v = [](double x) { return cds::Value(x); };
    auto t = [](const char* x) { return cds::Value(QString::fromUtf8(x)); };
    history.Add(QDate(2025, 4, 15), {{QStringLiteral("_SUMBS_"), v(200000)}, {QStringLiteral("_SROKPI_"), cds::Value(48)},
                                     {QStringLiteral("_IDHOPER_"), cds::Value(modernisation)}, {QStringLiteral("_DOCNUM_"), t("М-7")}});
    history.Add(QDate(2025, 6, 1), {{QStringLiteral("_IDMOL_"), cds::Value(belov)}, {QStringLiteral("_IDHOPER_"), cds::Value(transfer)},
                                    {QStringLiteral("_DOCNUM_"), t("П-3")}});
    history.Add(QDate(2025, 12, 20), {{QStringLiteral("_SUMBS_"), v(220000)}, {QStringLiteral("_SUMAM_"), v(12000)},
                                      {QStringLiteral("_IDHOPER_"), cds::Value(revaluation)}, {QStringLiteral("_DOCNUM_"), t("ПО-1")},
                                      {QStringLiteral("_MARKER_"), t("1")}, {QStringLiteral("_KOEFF1_"), v(1.1)}, {QStringLiteral("_KOEFF2_"), v(1)}});
    history.Add(QDate(2026, 1, 10), {{QStringLiteral("_SUMBS_"), v(210000)}, {QStringLiteral("_IDHOPER_"), cds::Value(writeOff)},
                                     {QStringLiteral("_DOCNUM_"), t("С-2")}});
    history.Add(QDate(2026, 1, 15), {{QStringLiteral("_SUMAM_"), v(13000)}, {QStringLiteral("_SROKPI_"), cds::Value(60)}});
    return belov;
}

template <typename B>
class R2065RepForm : public TStockFormSuite<B::value>
{
protected:
    TR2065RepForm* Form(int asset)
    {
        TR2065RepForm* form = this->template Open<TR2065RepForm>(1407);
        if (!form)
            return nullptr;
        form->ctRefChoiceFrameNom->TakeFoundElement(asset);
        form->IdleStep();
        return form;
    }
};
TYPED_TEST_SUITE(R2065RepForm, Storages);

TYPED_TEST(R2065RepForm, CardKeptOneByOneListsItsChangesBeforeTheDate)
{
    TServerHistory history;
    AddServerYear(history);
    TR2065RepForm* form = this->Form(ServerId());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->GroupAccounting());
    EXPECT_TRUE(form->ctPanelPeriod->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelDate->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelIFin->isVisibleTo(form));
    // The asset chosen resets the date to today.
    EXPECT_EQ(StockDate(*form->ParamRecord, "_BDATE_"), QDate::currentDate());

    // Before any change: the depreciation of March, nothing before the year, the asset's useful life.
    form->ctDBEditPeriod->setText(QStringLiteral("01.04.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504031"));
    EXPECT_EQ(AmountRows(*form->ReportTable, {QStringLiteral("_TYPE_")}), QStringList());
    TDnDataSet& p = *form->ParamRecord;
    EXPECT_EQ(StockNumber(p, "_SUMAM_"), 10000);
    EXPECT_EQ(StockNumber(p, "_BSUMAM_"), 0);
    EXPECT_EQ(StockDate(p, "_EDATEAM_"), QDate(2025, 3, 31));
    EXPECT_EQ(StockId(p, "_SROKPI_"), 36);

    // On 15.01.2026 the three changes before it, each the difference to the record before; the
    // depreciation of the card date itself does not count.
    form->ctDBEditPeriod->setText(QStringLiteral("15.01.2026"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const QStringList columns = {QStringLiteral("_TYPE_"), QStringLiteral("_DOCDATE_"), QStringLiteral("_DOCNUM_"), QStringLiteral("_SUM_"),
                                 QStringLiteral("_SUMAM_"), QStringLiteral("_MARKER_"), QStringLiteral("_KOEFF1_")};
    // Dates as the storage gives them, without a time.
    QStringList cardRows = AmountRows(*form->ReportTable, columns);
    cardRows.replaceInStrings(QStringLiteral(" 00:00:00|"), QStringLiteral("|"));
    EXPECT_EQ(Sorted(cardRows),
              Sorted({QStringLiteral("1|15.04.2025|М-7|20000.00|0.00||0.00"), QStringLiteral("3|20.12.2025|ПО-1|20000.00|2000.00|1|1.10"),
                      QStringLiteral("1|10.01.2026|С-2|-10000.00|0.00||0.00")}))
        << cardRows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(StockNumber(p, "_SUMAM_"), 12000);
    EXPECT_EQ(StockNumber(p, "_BSUMAM_"), 12000);
    EXPECT_EQ(StockDate(p, "_EDATEAM_"), QDate(2025, 12, 20));
    // The useful life of the last record before the date.
    EXPECT_EQ(StockId(p, "_SROKPI_"), 48);

    // The built card shows the value restored to the date and the depreciation before its year.
    QTemporaryDir out;
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 200).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("210000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12000"))) << text.toStdString();
    // The report keeps its own card sets after the run.
    EXPECT_NE(form->Report->DataSet3, nullptr);
}

TYPED_TEST(R2065RepForm, CardKeptByGroupsHoldsEachPersonsGroup)
{
    TServerHistory history;
    const int belov = AddServerYear(history);
    const int orlov = DemoPersons().first;
    const int server = ServerId();
    SetColumn(QStringLiteral("СПРАВОЧНИК.ОС"), server, QStringLiteral("_ISCOLUT_"), cds::Value(QStringLiteral("1")));
    struct TBack
    {
        int Id;
        ~TBack() { SetColumn(QStringLiteral("СПРАВОЧНИК.ОС"), Id, QStringLiteral("_ISCOLUT_"), cds::Value(QStringLiteral("0"))); }
    } back{server};
    TR2065RepForm* form = this->Form(server);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->GroupAccounting());
    EXPECT_TRUE(form->ctPanelDate->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelPeriod->isVisibleTo(form));
    EXPECT_EQ(StockDate(*form->ParamRecord, "_BDATE_"), QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(StockDate(*form->ParamRecord, "_EDATE_"), QDate::currentDate());

    form->ctDBEditBDate->setText(QStringLiteral("01.02.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("31.12.2025"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504032"));
    QStringList rows;
    TDnDataSet& t = *form->ReportTable;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        const int person = StockId(t, "_IDMOL_");
        rows << QStringList{person == orlov ? QStringLiteral("Орлов") : person == belov ? QStringLiteral("Белов") : QString::number(person),
                            StockText(t, "_TYPE_"), t.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(Qt::ISODate),
                            QString::number(StockNumber(t, "_COL_"), 'f', 0), QString::number(StockNumber(t, "_SUM_"), 'f', 2),
                            QString::number(StockNumber(t, "_SUMAM_"), 'f', 2), StockText(t, "_MARKER_")}
                    .join(QLatin1Char('|'));
    }
    const QStringList expected = {
        QStringLiteral("Орлов|1|2025-02-01|1|180000.00|0.00|1"),  QStringLiteral("Орлов|-2|2025-03-31|0|0.00|10000.00|"),
        QStringLiteral("Орлов|2|2025-04-15|0|20000.00|0.00|1"),   QStringLiteral("Орлов|3|2025-06-01|1|200000.00|0.00|1"),
        QStringLiteral("Орлов|4|2025-12-31|0|0.00|0.00|1"),       QStringLiteral("Белов|1|2025-02-01|0|0.00|0.00|1"),
        QStringLiteral("Белов|2|2025-06-01|1|200000.00|0.00|1"),  QStringLiteral("Белов|0|2025-12-20|0|20000.00|0.00|"),
        QStringLiteral("Белов|4|2025-12-31|1|220000.00|0.00|1")};
    EXPECT_EQ(Sorted(rows), Sorted(expected)) << rows.join(QLatin1Char('\n')).toStdString();
    QTemporaryDir out;
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 60).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("220000"))) << text.toStdString();

    // A period ending before it begins builds nothing.
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2026"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
}

TYPED_TEST(R2065RepForm, NoAssetGivesAnEmptyCardAndCtrlCBuildsNothing)
{
    TR2065RepForm* form = this->Form(0);
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(AmountRows(*form->ReportTable, {QStringLiteral("_TYPE_")}), QStringList());

    // The same asset again keeps the dates entered; another one resets them.
    form->ctRefChoiceFrameNom->TakeFoundElement(ServerId());
    form->IdleStep();
    form->ctDBEditPeriod->setText(QStringLiteral("01.04.2025"));
    form->IdleStep();
    EXPECT_EQ(ParamText(form->ParamRecord, QStringLiteral("_BDATE_")).isEmpty(), false);
    form->StoreControls();
    EXPECT_EQ(StockDate(*form->ParamRecord, "_BDATE_"), QDate(2025, 4, 1));
    form->ctRefChoiceFrameNom->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("0002")));
    form->IdleStep();
    EXPECT_EQ(StockDate(*form->ParamRecord, "_BDATE_"), QDate::currentDate());
    EXPECT_EQ(StockNumber(*form->ParamRecord, "_SUMAM_"), 0);

    // Ctrl+C during the walk of the register: nothing built.
    form->ctRefChoiceFrameNom->TakeFoundElement(ServerId());
    form->IdleStep();
    form->Report->LastEditor.clear();
    this->RunBrokenAt(form, QStringLiteral("Обработка регистра"));
    EXPECT_TRUE(form->Report->LastEditor.isNull());
    this->TakeMessages();
}

}  // namespace
