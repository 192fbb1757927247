// The stock movement statement on both storages, opened by its menu command: the materials
// fixture's receipts and issues of February and March in the detail modes, worked out by hand (a
// row per movement in the detailed modes, the item's immediate group summing its items, per day
// when by days; the summary split by unit price unless asked not to, with the average price then);
// the demo's goods received in the quarter at cost against hledger's debit turnover of 41; bad
// input; a change of kind clearing the chosen operation; Up and Down doing nothing on the closed
// list of modes.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2035RepForm.h"
#include "reports/stockreports/uStockFormControls.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace tStockForms;

namespace {

template <typename B>
class R2035RepForm : public TStockFormSuite<B::value>
{
protected:
    TR2035RepForm* Form(bool goods, bool issues, const QString& detail, const QString& begin, const QString& end, int entity)
    {
        TR2035RepForm* form = this->template Open<TR2035RepForm>(603);
        if (!form)
            return nullptr;
        form->VariantButtons->button(goods ? 1 : 0)->click();
        form->VidButtons->button(issues ? 1 : 0)->click();
        form->TypCenaButtons->button(0)->click();
        form->ctDBComboBoxOptions->setCurrentText(detail);
        form->ctDBComboBoxAnalis->setCurrentIndex(0);
        for (QCheckBox* box : form->template findChildren<QCheckBox*>())
            box->setChecked(false);
        form->ctDBEditBDate->setText(begin);
        form->ctDBEditEDate->setText(end);
        form->ctRefChoiceFrameURL->TakeFoundElement(entity);
        form->IdleStep();
        return form;
    }

    // A run over the materials fixture's February and March; its rows (number|name|document|day|
    // quantity|sum|sum at cost|unit price) sorted.
    QStringList Materials(bool issues, const QString& detail, const std::function<void(TR2035RepForm*)>& more = {})
    {
        TR2035RepForm* form = Form(false, issues, detail, QStringLiteral("01.02.2025"), QStringLiteral("31.03.2025"),
                                   LegalEntityByCode(QStringLiteral("0090")));
        if (!form)
            return {QStringLiteral("no form")};
        if (more)
            more(form);
        form->cmdGetReport->trigger();
        Key = form->Report->ReportKey;
        Built = !form->Report->LastEditor.isNull();
        QStringList rows;
        TDnDataSet& t = *form->ReportTable;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            const QDate d = t.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
            rows << QStringList{t.GetFieldValue(QStringLiteral("_NOMNOMER_")).toString().trimmed(),
                                t.GetFieldValue(QStringLiteral("_CODENOM_")).toString().trimmed(),
                                t.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed(),
                                d.isValid() && d.year() > 1900 ? d.toString(QStringLiteral("dd.MM")) : QString(),
                                QString::number(t.GetFieldValue(QStringLiteral("_COL_")).toDouble(), 'f', 3),
                                QString::number(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 'f', 2),
                                QString::number(t.GetFieldValue(QStringLiteral("_SUMSC_")).toDouble(), 'f', 2),
                                QString::number(t.GetFieldValue(QStringLiteral("_SUMSEB_")).toDouble(), 'f', 2)}
                        .join(QLatin1Char('|'));
        }
        delete form;
        rows.sort();
        return rows;
    }
    QString Key;
    bool Built = false;
};
TYPED_TEST_SUITE(R2035RepForm, Storages);

}  // namespace

TYPED_TEST(R2035RepForm, MaterialsMovedInFebruaryAndMarchByDetailMode)
{
    const struct
    {
        bool Issues;
        const char* Detail;
        bool SamePrice;
        const char* Key;
        QStringList Rows;
    } cases[] = {
        {false, "По номенклатуре", false, "ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_НОМЕНКЛАТУРЕ",
         {"В-1|Ветошь|М-1|03.02|5.000|150.00|150.00|30.00", "Г-1|Гвозди|М-1|03.02|100.000|200.00|200.00|2.00",
          "Группа М1|Краски|||19.000|2600.00|2600.00|0.00", "Группа М2|Крепеж|||100.000|200.00|200.00|0.00",
          "К-1|Краска белая|М-1|03.02|10.000|1000.00|1000.00|100.00", "К-1|Краска белая|М-3|05.02|5.000|600.00|600.00|120.00",
          "К-2|Краска синяя|М-2|04.02|4.000|1000.00|1000.00|250.00"}},
        {true, "По номенклатуре", false, "ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_НОМЕНКЛАТУРЕ",
         {"Г-1|Гвозди|Т-1|20.02|40.000|80.00|80.00|2.00", "Группа М1|Краски|||4.000|550.00|550.00|0.00",
          "Группа М2|Крепеж|||40.000|80.00|80.00|0.00", "К-1|Краска белая|Т-1|20.02|3.000|300.00|300.00|100.00",
          "К-2|Краска синяя|Т-2|12.03|1.000|250.00|250.00|250.00"}},
        // A group row per day.
        {false, "В разрезе дней", false, "ОТЧЕТ.ВЕДОМОСТЬ.ДВИЖЕНИЯ_ПО_ДАТАМ",
         {"В-1|Ветошь|М-1|03.02|5.000|150.00|150.00|30.00", "Г-1|Гвозди|М-1|03.02|100.000|200.00|200.00|2.00",
          "Группа М1|Краски||03.02|10.000|1000.00|1000.00|0.00", "Группа М1|Краски||04.02|4.000|1000.00|1000.00|0.00",
          "Группа М1|Краски||05.02|5.000|600.00|600.00|0.00", "Группа М2|Крепеж||03.02|100.000|200.00|200.00|0.00",
          "К-1|Краска белая|М-1|03.02|10.000|1000.00|1000.00|100.00", "К-1|Краска белая|М-3|05.02|5.000|600.00|600.00|120.00",
          "К-2|Краска синяя|М-2|04.02|4.000|1000.00|1000.00|250.00"}},
        // The summary: one row per item and unit price, no documents.
        {false, "Сводная", false, "ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_АНАЛИТИКЕ",
         {"В-1|Ветошь|||5.000|150.00|150.00|30.00", "Г-1|Гвозди|||100.000|200.00|200.00|2.00",
          "Группа М1|Краски|||19.000|2600.00|2600.00|0.00", "Группа М2|Крепеж|||100.000|200.00|200.00|0.00",
          "К-1|Краска белая|||10.000|1000.00|1000.00|100.00", "К-1|Краска белая|||5.000|600.00|600.00|120.00",
          "К-2|Краска синяя|||4.000|1000.00|1000.00|250.00"}},
        // The profit analysis of the issues: by unit price and cost, no documents.
        {true, "Анализ прибыли", false, "ОТЧЕТ.АНАЛИЗ_ПРИБЫЛИ",
         {"Г-1|Гвозди|||40.000|80.00|80.00|2.00", "Группа М1|Краски|||4.000|550.00|550.00|0.00",
          "Группа М2|Крепеж|||40.000|80.00|80.00|0.00", "К-1|Краска белая|||3.000|300.00|300.00|100.00",
          "К-2|Краска синяя|||1.000|250.00|250.00|250.00"}},
        // Not split by the price: the average price, and a group with none.
        {false, "Сводная", true, "ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_АНАЛИТИКЕ",
         {"В-1|Ветошь|||5.000|150.00|150.00|30.00", "Г-1|Гвозди|||100.000|200.00|200.00|2.00",
          "Группа М1|Краски|||19.000|2600.00|2600.00|136.84", "Группа М2|Крепеж|||100.000|200.00|200.00|2.00",
          "К-1|Краска белая|||15.000|1600.00|1600.00|106.67", "К-2|Краска синяя|||4.000|1000.00|1000.00|250.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Detail) + (c.Issues ? " расход" : " приход") + (c.SamePrice ? " одна цена" : ""));
        const QStringList rows = this->Materials(c.Issues, QString::fromUtf8(c.Detail), [&c](TR2035RepForm* f) {
            f->ctDBCheckBoxCena->setChecked(c.SamePrice);
        });
        EXPECT_EQ(rows, c.Rows);
        EXPECT_EQ(this->Key, QString::fromUtf8(c.Key));
        EXPECT_TRUE(this->Built);
        EXPECT_EQ(this->TakeMessages(), QStringList());
    }
}

TYPED_TEST(R2035RepForm, DemoGoodsReceivedInTheQuarterAtCostAreHledgersDebitOf41)
{
    TR2035RepForm* form = this->Form(true, false, QStringLiteral("По номенклатуре"), QStringLiteral("01.01.2025"),
                                     QStringLiteral("31.03.2025"), LegalEntityByCode(QStringLiteral("0001")));
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_FALSE(form->Report->LastEditor.isNull());
    EXPECT_EQ(form->Report->ReportText2, QStringLiteral("по приходу номенклатуры"));
    const QList<int> goods = StockAccountIds(StockAccountIdList(0, {QStringLiteral(" 41")}));
    qint64 atCost = 0;
    int items = 0;
    TDnDataSet& t = *form->ReportTable;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        if (t.GetFieldValue(QStringLiteral("_NOMNOMER_")).toString().startsWith(QStringLiteral("Группа ")))
            continue;
        ++items;
        EXPECT_FALSE(t.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed().isEmpty());
        if (goods.contains(t.GetFieldValue(QStringLiteral("_IDACC_")).toInt()))
            atCost += qRound64(t.GetFieldValue(QStringLiteral("_SUMSC_")).toDouble() * 100);
    }
    EXPECT_GT(items, 0);
    QTemporaryDir out;
    const QString journal = ExportJournal(out.path());
    ASSERT_FALSE(journal.isEmpty());
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        QString error;
        EXPECT_EQ(HledgerGoods(journal, QDate(2025, 1, 1), QDate(2025, 4, 1), 1, &error), atCost) << error.toStdString();
    }
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QStringList xls = tReports::XlrdShownRows(editor->Book(), out.path(), 7);
    EXPECT_TRUE(std::any_of(xls.begin(), xls.end(), [](const QString& l) { return l.startsWith(QStringLiteral("Итого")); }))
        << xls.join(QLatin1Char('\n')).toStdString();
    // An item's line: its number under "Код", its name under "Наименование".
    t.First();
    const QString number = t.GetFieldValue(QStringLiteral("_NOMNOMER_")).toString().trimmed();
    const QString name = t.GetFieldValue(QStringLiteral("_CODENOM_")).toString().trimmed();
    EXPECT_TRUE(std::any_of(xls.begin(), xls.end(), [&](const QString& l) {
        return l.startsWith(number + QLatin1Char('|')) && l.section(QLatin1Char('|'), 1, 1).trimmed() == name;
    })) << (number + QLatin1Char('|') + name).toStdString() << "\n" << xls.join(QLatin1Char('\n')).toStdString();

    // Pictures for a reader, when asked: the form in "Анализ прибыли" and the statement it builds.
    if (const QString shot = qEnvironmentVariable("DN_STOCK_MOVEMENT_SCREENSHOT"); !shot.isEmpty() && !TypeParam::value) {
        form->VidButtons->button(1)->click();
        form->ctDBComboBoxOptions->setCurrentText(QStringLiteral("Анализ прибыли"));
        form->IdleStep();
        form->cmdGetReport->trigger();
        form->resize(900, 760);
        QApplication::processEvents();
        form->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-form.png")));
        if (QWidget* built = form->Report->LastEditor.data()) {
            built->resize(1280, 760);
            QApplication::processEvents();
            built->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-statement.png")));
        }
    }
}

TYPED_TEST(R2035RepForm, BadInputAndTheControlsRules)
{
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    TR2035RepForm* form = this->Form(false, false, QStringLiteral("По номенклатуре"), QStringLiteral("01.04.2025"),
                                     QStringLiteral("31.03.2025"), entity);
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_TRUE(form->Report->LastEditor.isNull());
    form->ctDBEditBDate->setText(QStringLiteral("01.02.2025"));
    form->ctDBComboBoxOptions->setCurrentIndex(-1);
    form->IdleStep();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    // Were "Отчет" run all the same, it would say why it builds nothing.
    form->cmdGetReport->setEnabled(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Отчет не сформирован: Не выбрана детализация отчета")});
    EXPECT_TRUE(form->Report->LastEditor.isNull());

    // Up and Down leave the closed list of modes as it is.
    form->ctDBComboBoxOptions->setCurrentIndex(2);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(form->ctDBComboBoxOptions, &press);
        EXPECT_EQ(form->ctDBComboBoxOptions->currentIndex(), 2);
    }

    // A change of kind clears the chosen operation.
    TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
    ASSERT_TRUE(ops.Open());
    const int op = RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
    form->ctRefChoiceFrameHoper->TakeFoundElement(op);
    form->IdleStep();
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDHOPER_"))), op);
    form->VidButtons->button(1)->click();
    EXPECT_EQ(form->DocumentKindText(), QStringLiteral("ВЫБЫТИЕ_МПЗ"));
    form->IdleStep();
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDHOPER_"))), 0);
    form->ctRefChoiceFrameHoper->TakeFoundElement(op);
    form->IdleStep();
    form->VariantButtons->button(1)->click();
    form->IdleStep();
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDHOPER_"))), 0);
    EXPECT_EQ(form->DocumentKindText(), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"));

    // Ctrl+C while the register is read builds nothing.
    form->VariantButtons->button(0)->click();
    form->ctDBComboBoxOptions->setCurrentIndex(0);
    form->IdleStep();
    ASSERT_TRUE(form->cmdGetReport->isEnabled());
    const QString last = this->RunBrokenAt(form, QStringLiteral("Обработка регистра - "));
    EXPECT_TRUE(form->Broken) << last.toStdString();
    EXPECT_TRUE(form->Report->LastEditor.isNull());
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
}

namespace {

// Columns of rows changed for a case and put back whatever the case's outcome.
class TChangedColumns
{
public:
    ~TChangedColumns()
    {
        for (auto it = Saved.rbegin(); it != Saved.rend(); ++it)
            SetColumn(it->Table, it->Id, it->Key, it->Value);
    }
    void Set(const QString& table, int id, const QString& key, const cds::Value& value)
    {
        TDnDataSet set(nullptr, table);
        set.AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
        if (set.Open() && set.RecordCount() == 1)
            Saved.push_back({table, id, key, set.GetFieldValue(key)});
        SetColumn(table, id, key, value);
    }

private:
    struct TSaved
    {
        QString Table;
        int Id;
        QString Key;
        cds::Value Value;
    };
    std::vector<TSaved> Saved;
};

// The ids of a table's rows whose column has the text.
QList<int> IdsWhere(const QString& table, const QString& key, const QString& text)
{
    QList<int> ids;
    TDnDataSet set(nullptr, table);
    if (set.Open())
        for (set.First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            if (set.GetFieldValue(key).toString().trimmed() == text)
                ids << RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    return ids;
}

}  // namespace

// The counterparty of a movement whose register keeps no name is read from its document in the two
// analytic modes only: from the line when the operation holds the corresponding account per line,
// else from the header; the item printed in the document ("Номенклатура документа") stands for the
// register's item only when asked and the operation allows it.
TYPED_TEST(R2035RepForm, CounterpartyAndPrintedItemFromTheDocuments)
{
    TChangedColumns changed;
    const QString movements = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ");
    const QList<int> receipt = IdsWhere(movements, QStringLiteral("_DOCNUM_"), QStringLiteral("М-1"));
    ASSERT_EQ(receipt.size(), 3);
    for (int id : receipt)
        changed.Set(movements, id, QStringLiteral("_KAGNAME_"), cds::Value(QString()));
    const QList<int> operation = IdsWhere(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("_DESCR_"), QStringLiteral("Поступление материалов"));
    ASSERT_EQ(operation.size(), 1);
    const QString operations = QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ");

    // number|document|counterparty of each item row of February's receipts, sorted.
    auto run = [this](const QString& detail, bool printed) {
        TR2035RepForm* form = this->Form(false, false, detail, QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025"),
                                         LegalEntityByCode(QStringLiteral("0090")));
        if (!form)
            return QStringList{QStringLiteral("no form")};
        form->ctDBCheckBoxNomForPrint->setChecked(printed);
        form->cmdGetReport->trigger();
        QStringList rows;
        TDnDataSet& t = *form->ReportTable;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
            if (!t.GetFieldValue(QStringLiteral("_NOMNOMER_")).toString().startsWith(QStringLiteral("Группа ")))
                rows << QStringList{t.GetFieldValue(QStringLiteral("_NOMNOMER_")).toString().trimmed(),
                                    t.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed(),
                                    t.GetFieldValue(QStringLiteral("_KAG_")).toString().trimmed()}
                            .join(QLatin1Char('|'));
        delete form;
        rows.sort();
        return rows;
    };
    // The register keeps no counterparty's name for the receipts but for М-2's, which it keeps.
    const QList<int> second = IdsWhere(movements, QStringLiteral("_DOCNUM_"), QStringLiteral("М-2"));
    ASSERT_EQ(second.size(), 1);
    const QString kept = QStringLiteral("Поставщик по регистру");
    changed.Set(movements, second[0], QStringLiteral("_KAGNAME_"), cds::Value(kept));
    auto received = [&kept](const QString& name) {
        return QStringList{QStringLiteral("В-1|М-1|") + name, QStringLiteral("Г-1|М-1|") + name, QStringLiteral("К-1|М-1|") + name,
                           QStringLiteral("К-1|М-3|") + name, QStringLiteral("К-2|М-2|") + kept};
    };
    // The corresponding account held per line: the line's first analytic, the supplier by code and name.
    const QString supplier = QStringLiteral("090 ") + [] {
        TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
        book.AddCondition(QStringLiteral("ID_ = ") + QString::number(IdByCode(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("090"))), true);
        return book.Open() ? book.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() : QString();
    }();   // as the storage keeps it: a dBASE folder's code page has no «»
    changed.Set(operations, operation[0], QStringLiteral("_ISCORGVIS_"), cds::Value(QStringLiteral("1")));
    for (const char* detail : {"Аналитическая", "В разрезе корр. счетов"}) {
        SCOPED_TRACE(detail);
        EXPECT_EQ(run(QString::fromUtf8(detail), false), received(supplier));
    }
    // Outside the analytic modes an empty name stays empty.
    EXPECT_EQ(run(QStringLiteral("По номенклатуре"), false), received(QString()));
    // Held in the header, which has no corresponding account: none.
    changed.Set(operations, operation[0], QStringLiteral("_ISCORGVIS_"), cds::Value(QStringLiteral("0")));
    EXPECT_EQ(run(QStringLiteral("Аналитическая"), false), received(QString()));

    // The white paint's line of М-1 printed as the rags.
    const int rags = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("В-1"));
    const int white = IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("К-1"));
    int line = 0;
    {
        TDnDataSet lines(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_МПЗ"));
        ASSERT_TRUE(lines.Open());
        for (lines.First(); !lines.ctClientDataSet1->Eof(); lines.ctClientDataSet1->Next()) {
            if (RefIdOf(lines.GetFieldValue(QStringLiteral("_IDNOM_"))) != white)
                continue;
            TDnDataSet m(nullptr, movements);
            m.AddCondition(QStringLiteral("IDDOCITEM_ = ") + QString::number(RefIdOf(lines.GetFieldValue(QStringLiteral("_ID_")))), true);
            m.AddCondition(QStringLiteral("IDDOC_ = ") + QString::number(RefIdOf(lines.GetFieldValue(QStringLiteral("_CONNECT_")))));
            if (m.Open() && m.RecordCount() == 1 && m.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed() == QStringLiteral("М-1"))
                line = RefIdOf(lines.GetFieldValue(QStringLiteral("_ID_")));
        }
    }
    ASSERT_NE(line, 0);
    changed.Set(QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_МПЗ"), line, QStringLiteral("_IDNOMFP_"), cds::Value(rags));
    const QStringList asRegistered = run(QStringLiteral("По номенклатуре"), true);
    EXPECT_EQ(asRegistered, received(QString()));   // the operation does not allow it
    changed.Set(operations, operation[0], QStringLiteral("_ISNOMFP_"), cds::Value(QStringLiteral("1")));
    EXPECT_EQ(run(QStringLiteral("По номенклатуре"), false), asRegistered);   // not asked
    EXPECT_EQ(run(QStringLiteral("По номенклатуре"), true),
              (QStringList{QStringLiteral("В-1|М-1|"), QStringLiteral("В-1|М-1|"), QStringLiteral("Г-1|М-1|"), QStringLiteral("К-1|М-3|"),
                           QStringLiteral("К-2|М-2|") + kept}));
}

// The budget institution's April issues in budget accounting (the accounts by their budget codes):
// without analysis every issue, the gloves moved to the pantry among them; "Без внутреннего
// перемещения" leaves the transfer out, "Только внутреннее перемещение" keeps it alone.
TYPED_TEST(R2035RepForm, InternalTransfersAnalysedInBudgetAccounting)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    auto run = [this](int analysis) {
        TR2035RepForm* form = this->Form(false, true, QStringLiteral("По номенклатуре"), QStringLiteral("01.04.2025"),
                                         QStringLiteral("30.04.2025"), LegalEntityByCode(QStringLiteral("0092")));
        if (!form)
            return QStringList{QStringLiteral("no form")};
        form->ctDBComboBoxAnalis->setCurrentIndex(analysis);
        form->cmdGetReport->trigger();
        QStringList rows;
        TDnDataSet& t = *form->ReportTable;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
            rows << QStringList{t.GetFieldValue(QStringLiteral("_NOMNOMER_")).toString().trimmed(),
                                t.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed(),
                                QString::number(t.GetFieldValue(QStringLiteral("_COL_")).toDouble(), 'f', 3),
                                QString::number(t.GetFieldValue(QStringLiteral("_SUMSC_")).toDouble(), 'f', 2)}
                        .join(QLatin1Char('|'));
        delete form;
        rows.sort();
        return rows;
    };
    const QStringList issued = {QStringLiteral("Б-1|БВ-1|10.000|500.00"), QStringLiteral("Б-1|БВ-2|5.000|250.00"),
                                QStringLiteral("Б-2|БВ-1|4.000|120.00"),  QStringLiteral("Б-2|БВ-2|2.000|60.00"),
                                QStringLiteral("Б-3|БВ-1|6.000|150.00")};
    const QString moved = QStringLiteral("Б-3|БП-2|2.000|50.00");
    EXPECT_EQ(run(0), Sorted(issued + QStringList{moved}));
    EXPECT_EQ(run(1), issued);
    EXPECT_EQ(run(2), QStringList{moved});
    EXPECT_EQ(this->TakeMessages(), QStringList());
}
