// The registers of business operations on both storages, opened by their menu commands over the
// fixture's February: property receipts with their returns and the conditions' filter stored as
// ids, property disposals on "НПВ" and on the accounts of the ticked conditions, cash receipts and
// disposals classified by the cash-flow tables, wages classified by the wage-expense table and
// direct costs by report type and expense-kind group; every register's rows worked out by hand,
// its total equal to hledger's turnover of the same accounts over the exported entries. The
// window's place kept under the code of its key's print template, apart for each key.

#include "tTaxRegisterFixture.h"

#include "reports/budgetreports/uR7001RepForm.h"
#include "reports/workbook/uCellDrillDown.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"

#include <QComboBox>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

using namespace tTaxForms;

namespace {

template <typename B>
class R7001RepForm : public TTaxFormSuite<B::value>
{
protected:
    TR7001RepForm* Run(int command)
    {
        TR7001RepForm* form = this->template Open<TR7001RepForm>(command);
        if (form)
            form->cmdGetReport->trigger();
        return form;
    }

    QString KindName()
    {
        TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
        kinds.Open();
        kinds.LocateRecord(QStringLiteral("_ID_"), cds::Value(this->World()["kind"]), true, cds::LocateDefault);
        return kinds.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    }

    // hledger's turnover over the fixture's February, of the fixture's legal entity.
    qint64 Hledger(const QStringList& codes, const QString& kind, int side)
    {
        if (!tJournalBalances::Installed(QStringLiteral("hledger")))
            return Unchecked;
        QTemporaryDir out;
        const QString journal = ExportJournal(out.path());
        EXPECT_FALSE(journal.isEmpty());
        QString error;
        const qint64 sum = HledgerTurnover(journal, codes, kind, side, QDate(2025, 2, 1), QDate(2025, 3, 1), &error, this->World().Entity);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return sum;
    }
    static constexpr qint64 Unchecked = std::numeric_limits<qint64>::min();

    // Ticks the lines of a check list whose ids are given, unticks the others.
    static void Tick(QListWidget* list, const QList<int>& ids)
    {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(ids.contains(list->item(i)->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }

    // The stored parameter rows (key|conditions filter) as the independent readers see them:
    // isql-fb on the database file, python3-dbfread on the dBASE table.
    QStringList IndependentParamRows()
    {
        if (this->Db->Kind == QLatin1String("INTERBASE"))
            return tDocumentFixture::IsqlRows(this->Host(), QStringLiteral("SELECT 'R|' || TRIM(REPKIND_) || '|' || COALESCE(TRIM(FLTRUPV_), '') "
                                                                           "FROM REPH7001 ORDER BY REPKIND_"));
        const QString file = QDir(this->Db->Location()).filePath(QStringLiteral("REPH7001.DBF"));
        QStringList rows = tDocumentFixture::DbfRows(file, {QStringLiteral("REPKIND_"), QStringLiteral("FLTRUPV_")});
        for (QString& r : rows)
            r = r.section(QLatin1Char('|'), 0, 0).trimmed() + QLatin1Char('|') + r.section(QLatin1Char('|'), 1).trimmed();
        rows.sort();
        return rows;
    }

    // The stored rows of the parameter set with the report key.
    static int StoredRows(const QString& key)
    {
        TDnDataSet p(nullptr, QStringLiteral("ОТЧЕТ.НР_ХОЗОПЕРАЦИИ"));
        p.AddCondition(QStringLiteral("REPKIND_ = ") + SqlText::Quote(key), true);
        return p.Open() ? p.RecordCount() : -1;
    }
};
TYPED_TEST_SUITE(R7001RepForm, Storages);

TYPED_TEST(R7001RepForm, PropertyReceiptsKeepReturnsWithTheirSignsAndTheTicksAsIds)
{
    const TTaxWorld& w = this->World();
    const QString kind = this->KindName();
    const QString buy = QString::number(w["u_buy"]), loan = QString::number(w["u_loan"]), unfit = QString::number(w["u_unfit"]);
    TR7001RepForm* form = this->Run(201);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelUPV->isHidden());
    EXPECT_TRUE(form->ctPanelGVR->isHidden());
    EXPECT_TRUE(form->ctCheckListBoxUPV->isHidden());
    EXPECT_EQ(form->ctCheckListBoxUPV->count(), 3);
    const QStringList all = {
        QStringLiteral("03.02.2025|") + buy + QStringLiteral("|ООО Поставщик(Договор 7)|") + kind + QStringLiteral("|Краска|2.000|100.00|IDDOC|9001"),
        QStringLiteral("10.02.2025|") + buy + QStringLiteral("|ООО Поставщик()|") + kind + QStringLiteral("|Краска|-1.000|-40.00|IDDOC|9002"),
        QStringLiteral("12.02.2025|") + loan + QStringLiteral("|ООО Поставщик(Договор 7)|") + kind + QStringLiteral("|Краска|1.000|70.00|IDDOC|9004"),
        QStringLiteral("15.02.2025|") + unfit + QStringLiteral("|ООО Поставщик(Договор 7)|") + kind + QStringLiteral("|Краска|-1.000|-30.00|IDDOC|9006")};
    EXPECT_EQ(Rows(*form->ReportTable, kPropertyColumns), all);
    const qint64 total = SumColumn(*form->ReportTable);
    EXPECT_EQ(total, 10000);
    if (const qint64 h = this->Hledger({QStringLiteral("НПВ")}, QStringLiteral("НУ"), 0); h != this->Unchecked)
        EXPECT_EQ(-h, total);
    // The built sheet read back: the rows' amounts and the total.
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    const QStringList xls = tReports::XlrdShownRows(editor->Book(), out.path(), 7);
    for (const QString& amount : {QStringLiteral("100.00"), QStringLiteral("-40.00"), QStringLiteral("70.00"), QStringLiteral("-30.00")})
        EXPECT_TRUE(std::any_of(xls.begin(), xls.end(), [&](const QString& l) { return l.endsWith(QLatin1Char('|') + amount); }))
            << amount.toStdString() << "\n" << xls.join(QLatin1Char('\n')).toStdString();

    // Each row's cells carry its document's link, and a double click opens that document.
    TF1Book61& book = editor->Book();
    QStringList links;
    int returnRow = 0;
    for (int row = 1; row <= book.LastRow(); ++row) {
        book.SetSelection(row, 2, row, 2);
        QString rule, text;
        book.GetValidation(rule, text);
        if (rule == QStringLiteral("IDDOC"))
            links << text;
        if (text == QStringLiteral("9002"))
            returnRow = row;
    }
    EXPECT_EQ(links, (QStringList{QStringLiteral("9001"), QStringLiteral("9002"), QStringLiteral("9004"), QStringLiteral("9006")}));
    ASSERT_NE(returnRow, 0);
    TAppConsole* console = AppConsole();
    ASSERT_NE(console, nullptr);
    int opened = 0;
    const auto previous = console->OpenDocumentHook;
    console->OpenDocumentHook = [&opened](int id, int) { opened = id; };
    TCellDrillDown drill(book);
    book.SetSelection(returnRow, 2, returnRow, 2);
    EXPECT_TRUE(drill.DoubleClick(returnRow, 2, false));
    console->OpenDocumentHook = previous;
    EXPECT_EQ(opened, 9002);

    // Only the purchase ticked: stored as its id; the loan and the disposal's return drop out.
    form->ctDnButtonUPV->click();
    EXPECT_FALSE(form->ctCheckListBoxUPV->isHidden());
    this->Tick(form->ctCheckListBoxUPV, {w["u_buy"]});
    form->cmdGetReport->trigger();
    EXPECT_EQ(Rows(*form->ReportTable, kPropertyColumns), (QStringList{all[0], all[1]}));
    EXPECT_EQ(form->ParamText(QStringLiteral("_FLTRUPV_")), buy);
    delete form;
    EXPECT_EQ(this->StoredRows(QStringLiteral("ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ИМУЩЕСТВА")), 1);
    const QStringList stored = this->IndependentParamRows();
    EXPECT_EQ(stored.filter(QStringLiteral("ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ИМУЩЕСТВА|")),
              QStringList{QStringLiteral("ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ИМУЩЕСТВА|") + buy}) << stored.join(QLatin1Char('\n')).toStdString();

    // Opened again: the stored tick; every line ticked is stored empty.
    form = this->template Open<TR7001RepForm>(201);
    ASSERT_NE(form, nullptr);
    QList<int> ticked;
    for (int i = 0; i < form->ctCheckListBoxUPV->count(); ++i)
        if (form->ctCheckListBoxUPV->item(i)->checkState() == Qt::Checked)
            ticked << form->ctCheckListBoxUPV->item(i)->data(Qt::UserRole).toInt();
    EXPECT_EQ(ticked, QList<int>{w["u_buy"]});
    this->Tick(form->ctCheckListBoxUPV, {w["u_buy"], w["u_loan"], w["u_unfit"]});
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ParamText(QStringLiteral("_FLTRUPV_")), QString());
    EXPECT_EQ(Rows(*form->ReportTable, kPropertyColumns), all);
    delete form;
    EXPECT_EQ(this->StoredRows(QStringLiteral("ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ИМУЩЕСТВА")), 1);
}

TYPED_TEST(R7001RepForm, PropertyDisposalsOnNpvAndOnTheAccountsOfTickedConditions)
{
    const TTaxWorld& w = this->World();
    const QString kind = this->KindName();
    const QString buy = QString::number(w["u_buy"]), unfit = QString::number(w["u_unfit"]);
    TR7001RepForm* form = this->Run(202);
    ASSERT_NE(form, nullptr);
    const QStringList all = {
        QStringLiteral("10.02.2025|") + buy + QStringLiteral("|В-1 от 10.02.2025|") + kind + QStringLiteral("|Краска|1.000|40.00|IDDOC|9002"),
        QStringLiteral("15.02.2025|") + unfit + QStringLiteral("|Р-1 от 15.02.2025|") + kind + QStringLiteral("|Краска|1.000|30.00|IDDOC|9006"),
        QStringLiteral("16.02.2025|") + unfit + QStringLiteral("|Р-2 от 16.02.2025|") + kind + QStringLiteral("|Краска|1.000|25.00|IDDOC|9007")};
    EXPECT_EQ(Rows(*form->ReportTable, kPropertyColumns), all);
    EXPECT_EQ(form->ChosenDisposalAccounts(), (QList<int>{AccountIdByCode(QStringLiteral("Н99.01")), AccountIdByCode(QStringLiteral("Н58.03"))}));
    // The write-off unticked: its account leaves the selection and "НПВ" keeps only the purchase.
    this->Tick(form->ctCheckListBoxUPV, {w["u_buy"], w["u_loan"]});
    form->cmdGetReport->trigger();
    EXPECT_EQ(Rows(*form->ReportTable, kPropertyColumns), QStringList{all[0]});
    EXPECT_EQ(form->ChosenDisposalAccounts(), QList<int>{AccountIdByCode(QStringLiteral("Н58.03"))});
    this->Tick(form->ctCheckListBoxUPV, {w["u_buy"], w["u_loan"], w["u_unfit"]});
    form->cmdGetReport->trigger();
    EXPECT_EQ(Rows(*form->ReportTable, kPropertyColumns), all);
}

// The window's layout is kept under the code of its report key's print template: a register moved
// and resized is found so when its command opens it again, and the other key of the same form,
// with a template of its own, keeps a layout of its own.
TYPED_TEST(R7001RepForm, WindowLayoutKeptUnderTheCodeOfTheKeysTemplate)
{
    // The user's layouts, as the console installs them (a parameter form has no grid, so its
    // place is all it keeps).
    cds::ClientDataSet layouts;
    layouts.SetFieldDefs({{QStringLiteral("FORMNAME_"), cds::FieldType::String, 128}, {QStringLiteral("FORMPOSITION_"), cds::FieldType::String, 128}});
    layouts.CreateDataSet();
    layouts.SetIndexFieldNames(QStringLiteral("FORMNAME_"));
    SetFormSettingsTable(&layouts);
    struct TUninstall
    {
        ~TUninstall() { SetFormSettingsTable(nullptr); }
    } uninstall;
    auto frameOf = [](QWidget* form) -> QWidget* { return qobject_cast<QMdiSubWindow*>(form->parentWidget()) ? form->parentWidget() : form; };
    // The register of the command opened, placed anew when a place is given, and closed as the
    // user closes it; the place it opened in.
    auto openPlaceClose = [&](int command, const QString& code, const QRect& place = QRect()) {
        QPointer<TR7001RepForm> form = this->template Open<TR7001RepForm>(command);
        EXPECT_FALSE(form.isNull()) << command;
        if (!form)
            return QRect();
        EXPECT_EQ(form->SettingsName, code);
        const QRect opened = frameOf(form)->geometry();
        if (place.isValid())
            frameOf(form)->setGeometry(place);
        form->close();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(form.isNull()) << command;
        delete form.data();
        return opened;
    };
    const QString receipts = QStringLiteral("НР_ПОСТУПЛЕНИЕ_ИМУЩ"), disposals = QStringLiteral("НР_ВЫБЫТИЕ_ИМУЩЕСТВА");
    const QRect moved(30, 20, 700, 520), other(50, 40, 640, 450);
    openPlaceClose(201, receipts, moved);
    // The second key of the form opens in the place of a form with no layout, not in the first's.
    const QRect fresh = openPlaceClose(202, disposals, other);
    EXPECT_NE(fresh, moved);
    EXPECT_EQ(fresh.topLeft(), QPoint(10, 10));
    // Each key opened again as it was left.
    EXPECT_EQ(openPlaceClose(201, receipts), moved);
    EXPECT_EQ(openPlaceClose(202, disposals), other);
    EXPECT_EQ(openPlaceClose(201, receipts), moved);

    // The layouts kept: one per template code, nothing under the form's own name.
    QStringList kept;
    for (layouts.First(); !layouts.Eof(); layouts.Next())
        kept << layouts.FieldByName(u"FORMNAME_")->AsString().trimmed() + QLatin1Char('|') + layouts.FieldByName(u"FORMPOSITION_")->AsString();
    kept.sort();
    EXPECT_EQ(kept, (QStringList{disposals + QStringLiteral("|[Top=40][Left=50][Height=450][Width=640]"),
                                 receipts + QStringLiteral("|[Top=20][Left=30][Height=520][Width=700]")}));
}

const QStringList kCashColumns = {QStringLiteral("_DATE_"), QStringLiteral("_REASON_"), QStringLiteral("_VIDRASDOH_"), QStringLiteral("_OBJREASON_"),
                                  QStringLiteral("_SUM_"), QStringLiteral("_FORMVALUE_")};

TYPED_TEST(R7001RepForm, CashIsClassifiedByTheCashFlowTables)
{
    const QString kind = this->KindName();
    const QString on = QStringLiteral(" на основании: ") + kind + QStringLiteral(" №");
    const QString paid = QStringLiteral("В счет оплаты за ранее переданное имущество, работы, услуги, права");
    const QString inner = QStringLiteral("Внутреннее перемещение (из кассы в банк и т.п.)");
    TR7001RepForm* form = this->Run(203);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctPanelUPV->isHidden());
    EXPECT_EQ(form->Classification.size(), 13u);
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, kCashColumns)),
              Sorted({QStringLiteral("05.02.2025|ООО Поставщик, Договор 7, Оплата") + on + QStringLiteral("ПКО-1|") + paid + QStringLiteral("||500.00|9101"),
                      QStringLiteral("06.02.2025|Из банка") + on + QStringLiteral("ПКО-2|") + inner + QStringLiteral("||300.00|9102"),
                      QStringLiteral("07.02.2025|Продажа") + on + QStringLiteral("В-5|") + paid + QStringLiteral("||200.00|9103"),
                      QStringLiteral("08.02.2025|Штраф") + on + QStringLiteral("В-6|Иные условия, не связанные с движением задолженности||100.00|9104"),
                      QStringLiteral("09.02.2025|Возврат подотчета") + on + QStringLiteral("ПКО-3|Иные условия, связанные с движением задолженности||20.00|9105"),
                      QStringLiteral("09.02.2025|ООО Поставщик, Договор 7, Прочее") + on
                          + QStringLiteral("ПКО-4|Иные условия, не связанные с движением задолженности||10.00|9106")}));
    const qint64 receipts = SumColumn(*form->ReportTable);
    EXPECT_EQ(receipts, 113000);
    const QStringList cash = {QStringLiteral("50"), QStringLiteral("51"), QStringLiteral("52"), QStringLiteral("55")};
    if (const qint64 h = this->Hledger(cash, QString(), 1); h != this->Unchecked)
        EXPECT_EQ(h, receipts);
    delete form;

    form = this->Run(204);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Classification.size(), 16u);
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, kCashColumns)),
              Sorted({QStringLiteral("06.02.2025|Из банка") + on + QStringLiteral("ПКО-2|") + inner + QStringLiteral("||300.00|9102"),
                      QStringLiteral("14.02.2025|ООО Поставщик, Договор 7, Страховка") + on
                          + QStringLiteral("РКО-1||Имущественное и личное страхование|80.00|9107")}));
    if (const qint64 h = this->Hledger(cash, QString(), -1); h != this->Unchecked)
        EXPECT_EQ(-h, SumColumn(*form->ReportTable));
}

TYPED_TEST(R7001RepForm, WagesAreClassifiedByTheWageExpenseTable)
{
    const TTaxWorld& w = this->World();
    TR7001RepForm* form = this->Run(205);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Classification.size(), 29u);
    const QString emp = QString::number(w["emp"]);
    // The kind of accrual from the credit's analytic that keeps it (deferred wages only here).
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_IDSOTR_"), QStringLiteral("_VIDRASDOH_"),
                                               QStringLiteral("_OBJDESCR_"), QStringLiteral("_SUM_"), QStringLiteral("_FORMVALUE_")})),
              Sorted({QStringLiteral("20.02.2025|") + emp + QStringLiteral("||Транспортные расходы|1000.00|9201"),
                      QStringLiteral("20.02.2025|") + emp + QStringLiteral("||Косвенные расходыМатериальные расходы|2000.00|9201"),
                      QStringLiteral("28.02.2025|") + emp + QStringLiteral("|Оплата отпусков|Без расходов|60.00|9203")}));
    // Credited to "Н70" other than into "Н97.01", and credited from "Н97.01".
    if (const qint64 h70 = this->Hledger({QStringLiteral("Н70")}, QStringLiteral("НУ"), -1); h70 != this->Unchecked) {
        const qint64 out97 = this->Hledger({QStringLiteral("Н97.01")}, QStringLiteral("НУ"), -1);
        const qint64 in97 = this->Hledger({QStringLiteral("Н97.01")}, QStringLiteral("НУ"), 1);
        EXPECT_EQ(-h70 - out97 - in97, SumColumn(*form->ReportTable));
    }
}

const QStringList kDirectColumns = {QStringLiteral("_DATE_"), QStringLiteral("_VIDRASDOH_"), QStringLiteral("_DESCR_"), QStringLiteral("_SUM_")};

TYPED_TEST(R7001RepForm, DirectCostsByReportTypeAndTickedGroups)
{
    const TTaxWorld& w = this->World();
    TR7001RepForm* form = this->template Open<TR7001RepForm>(206);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelRepType->isHidden());
    EXPECT_FALSE(form->ctPanelGVR->isHidden());
    EXPECT_TRUE(form->ctPanelUPV->isHidden());
    const QString own = QStringLiteral("22.02.2025|Материальные расходы|Сырье в производство|400.00");
    const QString vacation = QStringLiteral("28.02.2025|Расходы на оплату труда|Отпускные|60.00");
    const QString shared = QStringLiteral("27.02.2025|Транспортные расходы|Распределение|150.00");
    const QString general = QStringLiteral("23.02.2025|Материальные расходы|Сырье цеху|90.00");
    struct TCase
    {
        int Type;
        QList<int> Groups;
        QStringList Rows;
    };
    QList<int> every;
    for (int i = 0; i < form->ctCheckListBoxGVR->count(); ++i)
        every << form->ctCheckListBoxGVR->item(i)->data(Qt::UserRole).toInt();
    EXPECT_EQ(every.size(), 11);
    const TCase cases[] = {
        {0, every, {own, vacation}},
        {1, every, {own, shared, vacation}},
        {2, every, {general}},
        {0, {w["g_mat"]}, {own}},
        {1, {w["g_mat"], w["g_tr"]}, {own, shared}},
        {2, {w["g_tr"]}, {}},
        // a group without cost items selects nothing
        {1, {w["g_empty"]}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Type);
        form->ctComboBoxRepType->setCurrentIndex(c.Type);
        this->Tick(form->ctCheckListBoxGVR, c.Groups);
        form->cmdGetReport->trigger();
        EXPECT_EQ(form->ParamId(QStringLiteral("_REPTYPE_")), c.Type);
        EXPECT_EQ(Rows(*form->ReportTable, kDirectColumns), c.Rows);
        if (c.Type == 1 && c.Groups == every)
            if (const qint64 h = this->Hledger({QStringLiteral("Н20.01")}, QStringLiteral("НУ"), 1); h != this->Unchecked)
                EXPECT_EQ(h, SumColumn(*form->ReportTable));
    }
    delete form;
    // A stored filter with a part that is no id: the part is left out with a line, never pasted
    // into the selection.
    {
        TDnDataSet p(nullptr, QStringLiteral("ОТЧЕТ.НР_ХОЗОПЕРАЦИИ"));
        p.AddCondition(QStringLiteral("REPKIND_ = ") + SqlText::Quote(QStringLiteral("ОТЧЕТ.НР_ПРЯМЫЕ_РАСХОДЫ_ПРОИЗВОДСТВА")), true);
        ASSERT_TRUE(p.Open());
        ASSERT_EQ(p.RecordCount(), 1);
        p.Edit();
        p.SetFieldValue(QStringLiteral("_FLTRGVR_"), cds::Value(QStringLiteral("0)or(1=1,") + QString::number(w["g_mat"])));
        p.SetFieldValue(QStringLiteral("_REPTYPE_"), cds::Value(0));
        p.Post();
        ASSERT_TRUE(p.ApplyUpdates(false));
    }
    form = this->template Open<TR7001RepForm>(206);
    ASSERT_NE(form, nullptr);
    // the stored filter is run as stored, not through the check list
    form->ctPanelGVR->hide();
    this->TakeMessages();
    QStringList lines;
    TAppConsole* console = AppConsole();
    ASSERT_NE(console, nullptr);
    const auto previous = console->MonitorHook;
    console->MonitorHook = [&lines](const QString& line) { lines << line; };
    form->cmdGetReport->trigger();
    console->MonitorHook = previous;
    EXPECT_EQ(Rows(*form->ReportTable, kDirectColumns), QStringList{own});
    EXPECT_EQ(lines.filter(QStringLiteral("\"0)or(1=1\" не является кодом элемента и пропущено")).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(R7001RepForm, CtrlCStopsEveryRegisterAndBuildsNothing)
{
    for (int command : {201, 202, 203, 204, 205, 206}) {
        SCOPED_TRACE(command);
        this->ExpectBroken(this->template Open<TR7001RepForm>(command));
    }
}

TEST(TaxRegisterIds, StoredListsAreReadAsWholeNumbersOnly)
{
    struct TCase
    {
        const char* Text;
        QList<int> Ids;
        QStringList Rejected;
    };
    const TCase cases[] = {
        {"", {}, {}},
        {"12,5,7", {12, 5, 7}, {}},
        {" 3 , 4 ", {3, 4}, {}},
        {"1)or(1=1", {}, {QStringLiteral("1)or(1=1")}},
        {"2,x,-4,007", {2}, {QStringLiteral("x"), QStringLiteral("-4"), QStringLiteral("007")}},
    };
    for (const TCase& c : cases) {
        QStringList rejected;
        EXPECT_EQ(ParseIdList(QString::fromUtf8(c.Text), &rejected), c.Ids) << c.Text;
        EXPECT_EQ(rejected, c.Rejected) << c.Text;
    }
    EXPECT_EQ(IdInCondition(QStringLiteral("IDACC_"), {}), QStringLiteral("(1=0)"));
    EXPECT_EQ(IdInCondition(QStringLiteral("IDACC_"), {4, 9}), QStringLiteral("(IDACC_ in (4,9))"));
    EXPECT_EQ(AverageMonthsBetween(QDate(2025, 1, 1), QDate(2025, 12, 31)), 11);
    EXPECT_EQ(AverageMonthsBetween(QDate(2026, 1, 1), QDate(2025, 1, 1)), 11);
}

TEST(TaxClassification, CashRowsByAccountKindAndCounterparty)
{
    // Accounts by code: 50, 51 cash; 62.01 -> 10; 91.01 -> 20; the kinds by name.
    const QHash<QString, int> ids = {{QStringLiteral(" 62.01"), 10}, {QStringLiteral(" 91.01"), 20}, {QStringLiteral(" 76.01"), 30},
                                     {QStringLiteral(" 91.02"), 40}};
    auto accounts = [&ids](const QStringList& codes) {
        QList<int> list;
        for (const QString& c : codes)
            if (ids.contains(c))
                list << ids.value(c);
        return list;
    };
    auto kinds = [](const QString& kind) { return kind == QStringLiteral("ДИР_ОТ_ВЫБЫТИЯ_НМА") ? 7 : 0; };
    const TVRDDSTable in = CashReceiptTable({51, 50}, accounts, kinds);
    struct TCase
    {
        int Account, Kind;
        bool Counterparty;
        int Row;
    };
    const TCase cases[] = {
        {10, 0, true, 0},     // a payment for property
        {50, 0, false, 5},    // cash to cash, whichever comes first in the list
        {51, 0, false, 5},
        {20, 7, false, 7},    // other income of a kind the table names
        {20, 9, false, 11},   // of a kind it does not name
        {20, 0, false, 11},   // kinds the book lacks never fit: rows 6, 8, 9, 10 are passed over
        {99, 0, false, 12},   // no row, no counterparty
        {99, 0, true, 11},    // no row, a counterparty
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FindCashFlowRow(in, c.Account, c.Kind, c.Counterparty), c.Row) << c.Account << " " << c.Kind;
    const TVRDDSTable out = CashDisposalTable({50}, accounts, kinds);
    EXPECT_EQ(FindCashFlowRow(out, 30, 0, true), 0);
    EXPECT_EQ(out[0].Extra, QStringLiteral("Имущественное и личное страхование"));
    EXPECT_EQ(FindCashFlowRow(out, 40, 0, false), 14);
    EXPECT_EQ(FindCashFlowRow(out, 99, 0, false), 15);
    EXPECT_EQ(FindCashFlowRow(out, 99, 0, true), 14);
}

}  // namespace

namespace {

// The direct-cost register's form with the expense-group check list open, and the register built:
// the list shows every group with its tick, and the built sheet is there to see. With DN_SHOTS set
// to a folder the two windows are written there as pictures.
TYPED_TEST(R7001RepForm, TheDirectCostFormShowsItsGroupListAndTheBuiltSheet)
{
    TR7001RepForm* form = this->template Open<TR7001RepForm>(206);
    ASSERT_NE(form, nullptr);
    form->resize(520, 560);
    form->ctDnButtonGVR->click();
    EXPECT_FALSE(form->ctCheckListBoxGVR->isHidden());
    for (int i = 0; i < form->ctCheckListBoxGVR->count(); ++i)
        form->ctCheckListBoxGVR->item(i)->setCheckState(Qt::Checked);
    form->ctComboBoxRepType->setCurrentIndex(1);
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ParamText(QStringLiteral("_FLTRGVR_")), QString());
    EXPECT_EQ(form->ReportTable->RecordCount(), 3);
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    if (const QString shots = qEnvironmentVariable("DN_SHOTS"); !shots.isEmpty()) {
        form->grab().save(QDir(shots).filePath(QStringLiteral("direct-costs-form.png")));
        editor->resize(900, 500);
        editor->grab().save(QDir(shots).filePath(QStringLiteral("direct-costs-sheet.png")));
    }
}

}  // namespace
