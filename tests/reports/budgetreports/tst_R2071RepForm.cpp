// The purchases register on both storages, opened by its menu command over a world of its own
// (2027, away from the other suites' periods): receipt documents of stock, goods and fixed assets
// and an advance report, with settlement accounts of suppliers and others; supply contracts and
// the payments under them. "Типовая" by hand over the documents (the amount limit, the accountable
// persons, a supplier group, a source of finance); "для Тарена" by hand over the contracts and the
// entries; the built sheets read back through python3-xlrd; the period check and a user break.

#include "tFormWorld.h"
#include "tJournalBalances.h"
#include "tReportRows.h"
#include "tStockSheets.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "reports/budgetreports/uR2071RepForm.h"
#include "reports/workbook/uDNReportCustom.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using tReports::Rows;
using tReports::Sorted;

struct TPurchaseTag;

template <bool Dbf>
class TPurchaseSuite : public tFormWorld::TWorldSuite<Dbf, TPurchaseTag>
{
protected:
    using Base = tFormWorld::TWorldSuite<Dbf, TPurchaseTag>;
    using Base::Account;
    using Base::Book;
    using Base::KindId;
    using Base::World;

    QStringList FormClasses() const override { return {QStringLiteral("TR2071RepForm")}; }

    // A document of the kind: its journal record, header and rows ({item, quantity, price, sum}
    // or, for an advance report, {operation, account, comment, spent}); named in the world.
    int Document(const char* name, const char* kind, const QDate& date, bool posted, int supplier, const char* account,
                 const QString& source, const QList<QVariantMap>& rows)
    {
        const QString k = QString::fromUtf8(kind);
        auto& host = this->Host();
        const int id = host.AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
                                   {{QStringLiteral("IDCODE_"), KindId(kind)}, {QStringLiteral("DOCDATE_"), date},
                                    {QStringLiteral("DOCNUM_"), QString::fromUtf8(name)}, {QStringLiteral("ISPOST_"), posted ? QStringLiteral("1") : QStringLiteral("0")},
                                    {QStringLiteral("IDURL_"), World().Entity}, {QStringLiteral("IFIN_"), source}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
        EXPECT_GT(id, 0) << name;
        host.AddRow(QStringLiteral("ДОКУМЕНТ.") + k, {{QStringLiteral("CONNECT_"), id}, {QStringLiteral("IDKAG_"), supplier},
                                                     {QStringLiteral("IDACCKS_"), World()[account]}});
        for (QVariantMap row : rows) {
            row.insert(QStringLiteral("CONNECT_"), id);
            host.AddRow(QStringLiteral("ДОК.ТАБЛИЦА.") + k, row);
        }
        World().Ids.insert(QString::fromUtf8(name), id);
        return id;
    }

    static QVariantMap Item(int item, double quantity, double price, double sum)
    {
        return {{QStringLiteral("IDNOM_"), item}, {QStringLiteral("COL_"), quantity}, {QStringLiteral("SUMEDFREE_"), price}, {QStringLiteral("SUM_"), sum}};
    }

    QVariantMap Spent(const char* operation, const char* account, const QString& comment, double sum)
    {
        return {{QStringLiteral("TYPEOPER_"), QString::fromUtf8(operation)}, {QStringLiteral("IDACCBS_"), World()[account]},
                {QStringLiteral("SVDOCCOMM_"), comment}, {QStringLiteral("SUMIZR_"), sum}, {QStringLiteral("SUM_"), sum}};
    }

    void Entry(const QDate& date, const char* debit, QList<int> dtAnl, const char* credit, QList<int> ctAnl, double sum)
    {
        QVariantMap v{{QStringLiteral("DOCDATE_"), date},
                      {QStringLiteral("IDACCDT_"), World()[debit]},
                      {QStringLiteral("IDACCCT_"), World()[credit]},
                      {QStringLiteral("SUM_"), sum},
                      {QStringLiteral("DOCNUM_"), QStringLiteral("Р")},
                      {QStringLiteral("CONNECT_"), 9100 + World().Ids.size()},
                      {QStringLiteral("IDCODE_"), KindId("ПОСТУПЛЕНИЕ_МПЗ")},
                      {QStringLiteral("VIDUCHDT_"), QStringLiteral("БУ")},
                      {QStringLiteral("VIDUCHCT_"), QStringLiteral("БУ")}};
        for (int i = 0; i < dtAnl.size(); ++i)
            v.insert(QStringLiteral("IDANL%1DT_").arg(i + 1), dtAnl[i]);
        for (int i = 0; i < ctAnl.size(); ++i)
            v.insert(QStringLiteral("IDANL%1CT_").arg(i + 1), ctAnl[i]);
        this->PostedEntry(v);
        World().Ids.insert(QStringLiteral("entry%1").arg(World().Ids.size()), 0);
    }

    void Contract(const char* name, int owner, const QDate& from, const QDate& until, double sum, double quantity,
                  const QVariantMap& more = {})
    {
        QVariantMap v{{QStringLiteral("CODE_"), QString::fromUtf8(name)}, {QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                      {QStringLiteral("OWNER_"), owner}, {QStringLiteral("IDURL_"), World().Entity},
                      {QStringLiteral("DOGDATE_"), from}, {QStringLiteral("DODATE_"), until}, {QStringLiteral("DOGSUM_"), sum},
                      {QStringLiteral("COL_"), quantity}, {QStringLiteral("COMMENT_"), QStringLiteral("Поставка ") + QString::fromUtf8(name)},
                      {QStringLiteral("ISDOGPOST_"), QStringLiteral("1")}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            v.insert(it.key(), it.value());
        Book(name, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), v);
    }

    void Build() override
    {
        auto& w = World();
        const QString parties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
        const int group = Book("g_sup", parties, {{QStringLiteral("DESCR_"), QStringLiteral("Поставщики канцтоваров")}}, true);
        Book("s_a", parties, {{QStringLiteral("DESCR_"), QStringLiteral("ООО Бумага")}, {QStringLiteral("PARENT_"), group}});
        Book("s_b", parties, {{QStringLiteral("DESCR_"), QStringLiteral("ООО Мебель")}});
        Book("m_paper", QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Бумага А4")}});
        Book("n_desk", QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("DESCR_"), QStringLiteral("Стол офисный")}});
        Book("v_pc", QStringLiteral("СПРАВОЧНИК.ВНА"), {{QStringLiteral("DESCR_"), QStringLiteral("Компьютер")}});
        Account("302.91", 0, {parties, contracts});
        Account("206.91", 0, {parties, contracts});
        Account("208.34", 0, {parties});
        Account("208.20.9", 0, {parties});
        Account("101.91", 0, {});
        Account("201.34", 0, {});
        Account("401.91", 0, {});
        Account("106.91", 0, {});

        const int a = w["s_a"], b = w["s_b"];
        auto d = [](int month, int day) { return QDate(2027, month, day); };
        // Receipts: two rows of paper (one over the limit) and an item the books lack; a desk of
        // exactly the limit; a computer on another source; an unposted receipt; one on a
        // settlement account that is not a supplier's; one on an advance account; one after the
        // period.
        Document("ПМ-1", "ПОСТУПЛЕНИЕ_МПЗ", d(1, 10), true, a, "302.91", QStringLiteral("НП"),
                 {Item(w["m_paper"], 10, 50, 500), Item(w["m_paper"], 8, 250, 2000), Item(999999, 1, 7, 7)});
        Document("ПТ-1", "ПОСТУПЛЕНИЕ_ТОВАРОВ", d(2, 15), true, b, "302.91", QStringLiteral("НП"), {Item(w["n_desk"], 1, 1000, 1000)});
        Document("ПО-1", "ПОСТУПЛЕНИЕ_ОС", d(2, 20), true, a, "302.91", QStringLiteral("ПН"), {Item(w["v_pc"], 1, 3000, 3000)});
        Document("ПМ-2", "ПОСТУПЛЕНИЕ_МПЗ", d(1, 11), false, a, "302.91", QStringLiteral("НП"), {Item(w["m_paper"], 1, 100, 100)});
        Document("ПМ-3", "ПОСТУПЛЕНИЕ_МПЗ", d(1, 12), true, a, "101.91", QStringLiteral("НП"), {Item(w["m_paper"], 1, 111, 111)});
        Document("ПМ-4", "ПОСТУПЛЕНИЕ_МПЗ", d(3, 1), true, b, "208.34", QStringLiteral("НП"), {Item(w["m_paper"], 2, 60, 120)});
        Document("ПМ-5", "ПОСТУПЛЕНИЕ_МПЗ", d(4, 5), true, a, "302.91", QStringLiteral("НП"), {Item(w["m_paper"], 1, 999, 999)});
        // An advance report: bought for cash (operation 1), another operation, a row on an
        // excluded advance account, and a supplier's bill paid by the accountable person (5).
        Document("АО-1", "АВАНСОВЫЙ_ОТЧЕТ", d(3, 10), true, a, "208.34", QStringLiteral("НП"),
                 {Spent("1", "208.34", QStringLiteral("Картриджи за наличные"), 300), Spent("2", "208.34", QStringLiteral("Суточные"), 400),
                  Spent("5", "208.20.9", QStringLiteral("Проезд"), 55), Spent("5", "302.91", QStringLiteral("Счет поставщика"), 70)});

        // Contracts: one concluded before the period and valid into it, one inside it, one that
        // ended before it, one concluded after it, a state contract, an unconfirmed one, one of 0.
        Contract("Д-1", a, QDate(2026, 12, 1), d(1, 15), 1200, 4);
        Contract("Д-2", b, d(2, 10), d(12, 31), 500, 0);
        Contract("Д-старый", a, QDate(2026, 6, 1), QDate(2026, 12, 31), 800, 1);
        Contract("Д-поздний", a, d(4, 1), d(12, 31), 900, 1);
        Contract("Д-ГК", a, d(1, 5), d(12, 31), 700, 1, {{QStringLiteral("GKREESNUM_"), QStringLiteral("0123")}});
        Contract("Д-черновик", b, d(1, 5), d(12, 31), 600, 1, {{QStringLiteral("ISDOGPOST_"), QStringLiteral("0")}});
        Contract("Д-ноль", b, d(1, 5), d(12, 31), 0, 1);

        const int c1 = w["Д-1"], c2 = w["Д-2"], old = w["Д-старый"];
        Entry(d(1, 20), "302.91", {a, c1}, "201.34", {}, 400);        // paid
        Entry(d(1, 21), "401.91", {}, "302.91", {a, c1}, 1200);       // accrued: not a payment
        Entry(d(2, 1), "201.34", {}, "302.91", {a, c1}, 50);          // refunded
        Entry(d(2, 11), "302.91", {b, c2}, "206.91", {b, c2}, 99);    // between settlement accounts
        Entry(d(2, 12), "302.91", {b, c2}, "201.34", {}, 200);        // paid
        Entry(d(2, 13), "302.91", {a, old}, "201.34", {}, 77);        // a contract not listed
        Entry(d(2, 14), "302.91", {b, c2}, "106.91", {}, 33);         // not a payment account
        Entry(d(4, 5), "302.91", {b, c2}, "201.34", {}, 1000);        // after the period
    }

public:
    TR2071RepForm* Form(int type)
    {
        TR2071RepForm* form = this->template Open<TR2071RepForm>(1422, QStringLiteral("01.01.2027"), QStringLiteral("31.03.2027"));
        if (!form)
            return nullptr;
        // What an earlier case left in the parameters: no supplier, source or limits.
        form->TypeFormButtons->button(type)->click();
        form->ctRefChoiceFrameKAG->TakeFoundElement(0);
        form->ctDBComboBoxIFin->setCurrentIndex(0);
        form->ctDBCheckBoxSUM->setChecked(false);
        form->ctDBCheckBoxAvOth->setChecked(false);
        return form;
    }
};

template <typename B>
class R2071RepForm : public TPurchaseSuite<B::value>
{
};
using Storages = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(R2071RepForm, Storages);

const QStringList kLineColumns = {QStringLiteral("_DATEZ_"), QStringLiteral("_DOCNUM_"), QStringLiteral("_IDKAG_"),
                                  QStringLiteral("_NOMDESCR_"), QStringLiteral("_COL_"), QStringLiteral("_SUMED_"), QStringLiteral("_SUM_")};

QStringList Lines(TDnDataSet& t)
{
    return Rows(t, kLineColumns);
}

QStringList XlsText(TR2071RepForm* form)
{
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    if (!editor)
        return {QStringLiteral("no editor")};
    QTemporaryDir out;
    return tReports::XlrdShownRows(editor->Book(), out.path(), 30);
}

// hledger's transactions of the quarter over the exported entries: per contract (the tag a2 of
// the posting on the settlement account 302.91) what went out of or came back to the payment
// account 201.34, in kopecks; empty when hledger is not installed.
std::map<int, qint64> PaidByContract(bool* ran)
{
    std::map<int, qint64> paid;
    *ran = tJournalBalances::Installed(QStringLiteral("hledger"));
    if (!*ran)
        return paid;
    QTemporaryDir out;
    const QString journal = tReports::ExportJournal(out.path());
    QString error;
    const QByteArray json = tJournalBalances::Output(
        QStringLiteral("hledger"), {QStringLiteral("-f"), journal, QStringLiteral("print"), QStringLiteral("302\\.91"), QStringLiteral("-b"),
                                    QStringLiteral("2027-01-01"), QStringLiteral("-e"), QStringLiteral("2027-04-01"), QStringLiteral("-O"), QStringLiteral("json")},
        &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    for (const QJsonValue& t : QJsonDocument::fromJson(json).array()) {
        int contract = 0;
        qint64 cash = 0;
        for (const QJsonValue& v : t.toObject().value(QStringLiteral("tpostings")).toArray()) {
            const QJsonObject posting = v.toObject();
            const QString account = posting.value(QStringLiteral("paccount")).toString();
            if (account.contains(QStringLiteral("302.91"))) {
                for (const QJsonValue& tag : posting.value(QStringLiteral("ptags")).toArray())
                    if (tag.toArray().at(0).toString() == QStringLiteral("a2"))
                        contract = tag.toArray().at(1).toString().toInt();
            } else if (account.contains(QStringLiteral("201.34"))) {
                cash += tJournalBalances::PostingCents(posting);
            }
        }
        paid[contract] -= cash;
    }
    return paid;
}

}  // namespace

TYPED_TEST(R2071RepForm, StandardRegisterOfPostedReceipts)
{
    TR2071RepForm* form = this->Form(0);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ctPanelParam->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelOrder->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelSUM->isVisibleTo(form));
    EXPECT_FALSE(form->ctBitBtnReset->isVisibleTo(form));
    EXPECT_EQ(form->ctDBRadioGroupTypeForm->title(), QStringLiteral(" Тип формы "));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const auto& w = this->World();
    const QString a = QString::number(w["s_a"]), b = QString::number(w["s_b"]);
    // The unposted receipt, the one on a non-supplier account, the one on an advance account,
    // the advance report, the unknown item and the receipt after the period are left out.
    const QStringList expected = {
        QStringLiteral("10.01.2027|ПМ-1|%1|Бумага А4|10.000|50.00|500.00").arg(a),
        QStringLiteral("10.01.2027|ПМ-1|%1|Бумага А4|8.000|250.00|2000.00").arg(a),
        QStringLiteral("15.02.2027|ПТ-1|%1|Стол офисный|1.000|1000.00|1000.00").arg(b),
        QStringLiteral("20.02.2027|ПО-1|%1|Компьютер|1.000|3000.00|3000.00").arg(a),
    };
    EXPECT_EQ(Sorted(Lines(*form->ReportTable)), Sorted(expected));
    EXPECT_EQ(form->Report->ReportKey, TR2071RepForm::StandardKey);

    const QStringList xls = XlsText(form);
    if (!xls.isEmpty()) {
        const QString text = xls.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("Стол офисный"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("6500"))) << text.toStdString();   // the total
        EXPECT_FALSE(text.contains(QStringLiteral("Картриджи"))) << text.toStdString();
    }
}

TYPED_TEST(R2071RepForm, LimitAccountablePersonsSupplierGroupAndSource)
{
    const auto& w = this->World();
    struct TCase
    {
        const char* Name;
        bool BySum, Advance;
        int Supplier;
        QString Source;
        QStringList Expected;   // document number and amount
    };
    const QList<TCase> cases = {
        {"limit 1000: the row of exactly 1000 stays, larger ones go", true, false, 0, QString(),
         {QStringLiteral("ПМ-1|500.00"), QStringLiteral("ПТ-1|1000.00")}},
        {"accountable persons: the advance account receipt and two advance rows", false, true, 0, QString(),
         {QStringLiteral("ПМ-1|500.00"), QStringLiteral("ПМ-1|2000.00"), QStringLiteral("ПТ-1|1000.00"), QStringLiteral("ПО-1|3000.00"),
          QStringLiteral("ПМ-4|120.00"), QStringLiteral("АО-1|300.00"), QStringLiteral("АО-1|70.00")}},
        {"a supplier group takes its members", false, false, w["g_sup"], QString(),
         {QStringLiteral("ПМ-1|500.00"), QStringLiteral("ПМ-1|2000.00"), QStringLiteral("ПО-1|3000.00")}},
        {"one supplier", false, false, w["s_b"], QString(), {QStringLiteral("ПТ-1|1000.00")}},
        {"a source of finance", false, false, 0, QStringLiteral("ПН"), {QStringLiteral("ПО-1|3000.00")}},
        // The source reaches the selection as a bound value: a quote in it selects nothing and
        // breaks nothing.
        {"a source with a quote", false, false, 0, QStringLiteral("П'"), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TR2071RepForm* form = this->Form(0);
        ASSERT_NE(form, nullptr);
        form->ctDBCheckBoxSUM->setChecked(c.BySum);
        form->ctDBCheckBoxAvOth->setChecked(c.Advance);
        form->ApplicationEvents1Idle();
        EXPECT_EQ(form->ctPanelSUM->isVisibleTo(form), c.BySum);
        if (c.BySum) {
            form->ctDBEditMaxSum->setText(QStringLiteral("1000,00"));
            emit form->ctDBEditMaxSum->editingFinished();
        }
        form->ctRefChoiceFrameKAG->TakeFoundElement(c.Supplier);
        if (!c.Source.isEmpty()) {
            if (form->ctDBComboBoxIFin->findText(c.Source) < 0)
                form->ctDBComboBoxIFin->addItem(c.Source);
            const int index = form->ctDBComboBoxIFin->findText(c.Source);
            form->ctDBComboBoxIFin->setCurrentIndex(index);
        }
        form->cmdGetReport->trigger();
        QStringList got;
        for (const QString& row : Lines(*form->ReportTable)) {
            const QStringList cells = row.split(QLatin1Char('|'));
            got << cells[1] + QLatin1Char('|') + cells[6];
        }
        EXPECT_EQ(Sorted(got), Sorted(c.Expected));
        EXPECT_EQ(this->TakeMessages(), QStringList());
        form->close();
        tReports::CloseReportWindows();
    }
}

TYPED_TEST(R2071RepForm, ContractRegisterWithPaymentsOfThePeriod)
{
    TR2071RepForm* form = this->Form(1);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelParam->isVisibleTo(form));
    EXPECT_TRUE(form->ctPanelOrder->isVisibleTo(form));
    EXPECT_EQ(form->ctComboBoxOrder->currentText(), QStringLiteral("Дате договора"));
    const auto& w = this->World();
    const QString a = QString::number(w["s_a"]), b = QString::number(w["s_b"]);
    const QStringList columns = {QStringLiteral("_DATEZ_"), QStringLiteral("_DOCNUM_"), QStringLiteral("_IDKAG_"), QStringLiteral("_NOMDESCR_"),
                                 QStringLiteral("_COL_"), QStringLiteral("_SUMED_"), QStringLiteral("_SUM_"), QStringLiteral("_SUMOPL_")};
    // Paid under Д-1: 400 less the refund of 50; under Д-2: 200 (the entry between settlement
    // accounts, the one on 106 and the one after the period do not count).
    const QString first = QStringLiteral("01.12.2026|Д-1|%1|Поставка Д-1|4.000|300.00|1200.00|350.00").arg(a);
    const QString second = QStringLiteral("10.02.2027|Д-2|%1|Поставка Д-2|0.000|0.00|500.00|200.00").arg(b);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(Rows(*form->ReportTable, columns), (QStringList{first, second}));
    EXPECT_EQ(form->Report->ReportKey, TR2071RepForm::ContractKey);
    bool ran = false;
    const auto paid = PaidByContract(&ran);
    if (ran) {
        EXPECT_EQ(paid.count(w["Д-1"]) ? paid.at(w["Д-1"]) : -1, 35000);
        EXPECT_EQ(paid.count(w["Д-2"]) ? paid.at(w["Д-2"]) : -1, 20000);
    }
    const QStringList xls = XlsText(form);
    if (!xls.isEmpty()) {
        const QString text = xls.join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("Поставка Д-2"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("550"))) << text.toStdString();   // paid in all
        EXPECT_FALSE(text.contains(QStringLiteral("Д-ГК"))) << text.toStdString();
    }

    // Ordered by counterparty, and one supplier only.
    form->ctComboBoxOrder->setCurrentIndex(0);
    form->ctRefChoiceFrameKAG->TakeFoundElement(w["s_b"]);
    form->cmdGetReport->trigger();
    EXPECT_EQ(Rows(*form->ReportTable, columns), QStringList{second});
    // A supplier group takes the contracts of its members.
    form->ctRefChoiceFrameKAG->TakeFoundElement(w["g_sup"]);
    form->cmdGetReport->trigger();
    EXPECT_EQ(Rows(*form->ReportTable, columns), QStringList{first});
}

TYPED_TEST(R2071RepForm, WrongPeriodAndBreakBuildNothing)
{
    TR2071RepForm* form = this->Form(0);
    ASSERT_NE(form, nullptr);
    form->ctDBEditBDate->setText(QStringLiteral("01.05.2027"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    form->close();

    // Ctrl+C while either layout shows its progress.
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        TR2071RepForm* broken = this->Form(type);
        ASSERT_NE(broken, nullptr);
        QMetaObject::invokeMethod(broken->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
        broken->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
        EXPECT_EQ(broken->Report->LastEditor.data(), nullptr);
        broken->close();
        tReports::CloseReportWindows();
    }
}
