// The estimate's form offscreen on both storages. An institution (_ORGTYPE_ 1, budget mode) fills
// its estimate from a quarter of entries on 401.20: the rows are the closing debit balances by
// budget code and КОСГУ that hledger computes over the same entries exported by the project's own
// journal export (income codes, КОСГУ of the group "100" and a row without a budget code left
// out, the detail "000" as none, the extra-budgetary account into SUMVB_); it is posted, opened for
// viewing and uploaded. The head organisation (_ORGTYPE_ 0) loads the file written on the other
// storage into its own estimate (Firebird to dBASE and back), read back by isql-fb and
// python3-dbfread; a malformed file leaves its document as it was. The command states of the frame
// follow the organisation type, the document's state and the user's rights.

#include "docforms/interchange/uD2204DocForm.h"
#include "docforms/interchange/uInterchangeFormsRegistration.h"

#include "tCashFormsFixture.h"
#include "tInterchangeFixture.h"

#include "core/data/uSqlText.h"
#include "core/util/uImages.h"
#include "core/util/uTextUtils.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/interchange/uUpLoadDocument.h"
#include "reports/fill/uDNReport.h"
#include "windows/journals/uJournalDocForm.h"
#include "shell/console/uAppConsole.h"
#include "windows/references/uRefChoiceFrame.h"
#include "tScreenshots.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <map>
#include <optional>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using Interchange::TUpLoadDocument;
using tFormsFixture::Press;

namespace {

const QString kEstimate = QStringLiteral("ДИ_ФР_СМЕТА");
const QString kBudgetChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ");
const QString kKbk = QStringLiteral("СПРАВОЧНИК.КБК");
const QString kDetail = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ");

// What one storage's institution made: the file it uploaded and the rows of its estimate.
struct TWritten
{
    QString File;
    QStringList Rows;   // "ППП|ФКР|КЦСР|КВР|КОСГУ|Доп|SUM|SUMVB" by codes
};
QTemporaryDir& Outbox()
{
    static QTemporaryDir dir;
    return dir;
}

// An exchange file of the institution of the code, as its estimate of 15.03.2024 would be written:
// the rows 221 (1505.15 and 300.00), 226 (50.00) and 221 with the detail 001 (40.00).
QString ExchangeFileOf(const QString& code)
{
    QStringList lines{QStringLiteral("ТипФорм=Дебетон+"), QStringLiteral("Версия=") + TUpLoadDocument::OwnVersionText(),
                      QStringLiteral("ВерсФорм=1.00"), QStringLiteral("ДатаИнф=16.03.2024"), QStringLiteral("ОтчДата=15.03.2024"),
                      QStringLiteral("Пользователь=Иванова"), QStringLiteral("КодУчр=") + code, QStringLiteral("&&&")};
    const struct { const char* Kosgu; const char* Detail; const char* Kvr; const char* VB; const char* Sum; } rows[] = {
        {"221", "", "011", "300.00", "1505.15"}, {"226", "", "244", "0.00", "50.00"}, {"221", "001", "011", "0.00", "40.00"}};
    for (const auto& r : rows)
        lines << QStringLiteral("ИДФОРМЫ=2204") << QStringLiteral("КОСГУ=") + QString::fromLatin1(r.Kosgu) << QStringLiteral("ППП=975")
              << QStringLiteral("ДОП_КОСГУ=") + QString::fromLatin1(r.Detail) << QStringLiteral("ФКР=0709")
              << QStringLiteral("КЦСР=4529901") << QStringLiteral("КВР=") + QString::fromLatin1(r.Kvr) << QStringLiteral("###")
              << QStringLiteral("SUMVB=") + QString::fromLatin1(r.VB) << QStringLiteral("СУММА=") + QString::fromLatin1(r.Sum)
              << QStringLiteral("@@@");
    lines << QStringLiteral("$$$");
    const QString path = QDir(Outbox().path()).filePath(QStringLiteral("hand-FR240315.") + code);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(StrToWin1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return path;
}

// The fixture's books and accounts, once per storage.
struct TBooks
{
    int Entity = 0, HeadEntity = 0, Institution = 0;
    int KbkA = 0, KbkB = 0, KbkIncome = 0;
    int K221 = 0, K226 = 0, K131 = 0;
    int Det001 = 0, Det000 = 0;
    int Acc1 = 0, Acc2 = 0, Acc3 = 0, Credit = 0;
    QString Code;   // the institution's reporting code
};

template <bool Dbf>
class EstimateForm : public tCashFormsFixture::TCashFormsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tCashFormsFixture::TCashFormsSuite<Dbf>::SetUp();
        PrepareBooksOnce(this->Host());
        RegisterInterchangeForms();
        SetOrgType(this->Host(), 1);
        TUpLoadDocument::ChooseFolderRoute() = [](const QString&, const QString&, bool* cancelled) {
            *cancelled = false;
            return Outbox().path();
        };
    }
    void TearDown() override
    {
        TUpLoadDocument::ChooseFolderRoute() = nullptr;
        TInterchangeDocForm::OpenFileRoute() = [](QWidget*) { return QString(); };
        SetOrgType(this->Host(), 1);
        tCashFormsFixture::TCashFormsSuite<Dbf>::TearDown();
    }

public:
    static inline std::map<QString, TBooks> BooksOf;
    // The data layer works on this storage's configuration again.
    static void Activate() { EstimateForm::SetUpTestSuite(); }
    tDocumentFixture::TDocumentsDb& Database() { return *this->Db; }

    TBooks& Books()
    {
        TBooks& b = BooksOf[this->Host().Kind];
        if (b.Entity != 0)
            return b;
        auto& host = this->Host();
        // The accounts below belong to the budget chart, which the data layer writes only in budget
        // mode (else into the ordinary chart): made in that mode whichever test asks first.
        std::optional<TBudgetMode> budget;
        if (!host.BudgetModeOn) {
            budget.emplace(host);
            if (!budget->Ok)
                return b;
        }
        b.Code = Dbf ? QStringLiteral("0456") : QStringLiteral("0123");
        b.Entity = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{"CODE_", "Школа"}, {"DESCR_", "Школа"}, {"CODEVSO_", b.Code}, {"ELEMENT_", "1"}});
        b.HeadEntity = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{"CODE_", "Управление"}, {"DESCR_", "Управление образования"}, {"ELEMENT_", "1"}});
        // The head organisation knows each institution as a counterparty coded as the institution's
        // reporting code: the files of both storages are received on either.
        for (const char* code : {"0123", "0456"}) {
            const int id = host.AddRow(kParties, {{"CODE_", QString::fromLatin1(code)}, {"DESCR_", QStringLiteral("Школа ") + code}, {"ELEMENT_", "1"}});
            if (b.Code == QLatin1String(code))
                b.Institution = id;
        }
        const int ppp = Interchange::TCodeBook(kPpp).Find("975"), fkr = Interchange::TCodeBook(kFkr).Find("0709"),
                  kcsr = Interchange::TCodeBook(kKcsr).Find("4529901"), kvr = Interchange::TCodeBook(kKvr).Find("011");
        const int kvr2 = host.AddRow(kKvr, {{"CODE_", "244"}, {"DESCR_", "Прочая закупка"}, {"ELEMENT_", "1"}});
        auto kbk = [&](const char* code, const char* vid, int v) {
            return host.AddRow(kKbk, {{"CODE_", QString::fromLatin1(code)}, {"DESCR_", QString::fromLatin1(code)}, {"VIDKLASS_", QString::fromLatin1(vid)},
                                      {"IDPPP_", ppp}, {"IDRAZDEL_", fkr}, {"IDCELST_", kcsr}, {"IDVIDR_", v}, {"ELEMENT_", "1"}});
        };
        b.KbkA = kbk("97507094529901011", "0", kvr);
        b.KbkB = kbk("97507094529901244", "0", kvr2);
        b.KbkIncome = kbk("97511302995020000", "1", kvr);
        auto kosgu = [&](const char* code, int parent, bool element) {
            return host.AddRow(kEkr, {{"CODE_", QString::fromLatin1(code)}, {"DESCR_", QString::fromLatin1(code)}, {"PARENT_", parent},
                                      {"ELEMENT_", element ? "1" : "0"}});
        };
        b.K221 = CodeOrAdd(host, kEkr, "221", "221");
        b.K226 = CodeOrAdd(host, kEkr, "226", "226");
        const int income = kosgu("100", 0, false);
        const int group = kosgu("130", income, false);
        b.K131 = kosgu("131", group, true);
        b.Det001 = CodeOrAdd(host, kDetail, "001", "Питание");
        b.Det000 = CodeOrAdd(host, kDetail, "000", "Без детализации");
        // 401.20.1 (budget) and 401.20.3 (budget, with the detail of КОСГУ) beside the chart's
        // 401.20.2 (extra-budgetary).
        auto account = [&](int id, const char* code, const char* source, std::initializer_list<QString> books) {
            QVariantMap row{{"ID_", id}, {"CODE_", QString::fromLatin1(code)}, {"DESCR_", QString::fromLatin1(code)},
                            {"PARENT_", host.BudgetAccount(QStringLiteral("401.20"))}, {"LVL_", 3}, {"ELEMENT_", "1"}, {"DEL_", "0"},
                            {"IFIN_", QString::fromUtf8(source)}, {"ACTIVITY_", "1"}};
            int n = 0;
            for (const QString& book : books)
                row.insert(QStringLiteral("IDSC%1_").arg(++n), CatalogueIdOfKey(book));
            EXPECT_EQ(host.AddRow(kBudgetChart, row), id);
            return id;
        };
        b.Acc1 = account(95001, "401.20.1", "БТ", {kKbk, kEkr});
        b.Acc3 = account(95003, "401.20.3", "БТ", {kKbk, kEkr, kDetail});
        b.Acc2 = host.BudgetAccount(QStringLiteral("401.20.2"));
        b.Credit = host.BudgetAccount(QStringLiteral("201.11.2"));
        host.RefreshChartOfAccounts();
        if (TAppConsole* console = AppConsole())
            console->RefreshCachedDataSets();
        return b;
    }

    // hledger's closing balances of 401.20 at the end of March by account and analytics (the
    // levels below the code), in kopecks.
    std::map<QString, qint64> HledgerBalances(int entity, QString* failure)
    {
        const QString journal = QDir(Outbox().path()).filePath(QStringLiteral("entries-%1.journal").arg(this->Host().Kind));
        TLedgerJournalExport exporter;
        exporter.AnalyticsAsAccounts = true;
        if (!exporter.WriteFile(journal)) {
            *failure = exporter.Error;
            return {};
        }
        QProcess p;
        // hledger reads the journal by the locale: UTF-8 whatever the caller's.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("hledger"), {QStringLiteral("-f"), journal, QStringLiteral("balance"), QStringLiteral("^401\\.20\\."),
                                            QStringLiteral("tag:entity=%1").arg(entity), QStringLiteral("-e"), QStringLiteral("2024-04-01"),
                                            QStringLiteral("--flat"), QStringLiteral("-N"), QStringLiteral("-O"), QStringLiteral("csv")});
        p.waitForFinished(60000);
        if (p.exitCode() != 0) {
            *failure = QString::fromUtf8(p.readAllStandardError());
            return {};
        }
        std::map<QString, qint64> out;
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char(','));
            if (f.size() < 2 || f[0] == QLatin1String("\"account\""))
                continue;
            QString amount = f[1];
            amount.remove(QLatin1Char('"')).remove(QStringLiteral("RUB")).remove(QLatin1Char(' '));
            out[f[0].mid(1, f[0].size() - 2)] = qRound64(amount.toDouble() * 100);
        }
        return out;
    }

    // The rows of the estimate as codes: "ППП|ФКР|КЦСР|КВР|КОСГУ|Доп|SUM|SUMVB", sorted.
    static QStringList RowCodes(TDnDataSet* rows)
    {
        auto code = [](const QString& book, const cds::Value& id) {
            const int v = RefIdOf(id);
            if (v == 0)
                return QString();
            TDnDataSet set(nullptr, book, -1);
            set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(v));
            return set.Open() && set.RecordCount() > 0 ? DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_CODE_"))).trimmed()
                                                       : QStringLiteral("?");
        };
        QStringList out;
        cds::ClientDataSet* c = rows->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            out << QStringList{code(kPpp, rows->GetFieldValue("_IDPPP_")), code(kFkr, rows->GetFieldValue("_IDFKR_")),
                               code(kKcsr, rows->GetFieldValue("_IDKCSR_")), code(kKvr, rows->GetFieldValue("_IDKVR_")),
                               code(kEkr, rows->GetFieldValue("_IDKOSGU_")), code(kDetail, rows->GetFieldValue("_IDDKOSGU_")),
                               QString::number(rows->GetFieldValue("_SUM_").toDouble(), 'f', 2),
                               QString::number(rows->GetFieldValue("_SUMVB_").toDouble(), 'f', 2)}
                       .join(QLatin1Char('|'));
        out.sort();
        return out;
    }

    QPointer<TD2204DocForm> NewEstimate(int entity, const QDate& date)
    {
        QPointer<TD2204DocForm> form = this->template NewForm<TD2204DocForm>(kEstimate, entity);
        if (form) {
            SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(date));
            form->ApplicationEvents1Idle();
        }
        return form;
    }
    bool Enabled(TInterchangeDocForm* form, const char* action)
    {
        form->ApplicationEvents1Idle();
        auto* a = form->findChild<QAction*>(QString::fromLatin1(action));
        return a && a->isEnabled();
    }
};

class EstimateExchangeFb : public EstimateForm<false> {};
class EstimateExchangeDbf : public EstimateForm<true> {};

// The other storage's configuration inside a test of this storage: its suite's set-up and tear-down
// run by hand.
template <bool Dbf>
class TOtherSide : public EstimateForm<Dbf>
{
public:
    void TestBody() override {}
    void Begin()
    {
        EstimateForm<Dbf>::Activate();
        this->SetUp();
    }
    void End() { this->TearDown(); }
};
class EstimateFrameFb : public EstimateForm<false> {};
class EstimateFrameDbf : public EstimateForm<true> {};

// The texts of a menu's or tool bar's actions, separators as "-".
QStringList Texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

template <bool Dbf>
void FillPostAndUpload(EstimateForm<Dbf>& t, TWritten& written)
{
    using tInterchangeFixture::TEntry;
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    const TBooks& b = t.Books();
    const std::array<int, 5> none{};
    auto a = [](int x, int y, int z = 0) { return std::array<int, 5>{x, y, z, 0, 0}; };
    PostEntries(b.Entity, QList<TEntry>{
        {QDate(2024, 1, 15), b.Acc1, a(b.KbkA, b.K221), b.Credit, none, 1000.10},
        {QDate(2024, 2, 20), b.Acc1, a(b.KbkA, b.K221), b.Credit, none, 500.05},      // adds into the same row
        {QDate(2024, 3, 10), b.Acc2, a(b.KbkA, b.K221), b.Credit, none, 300.00},      // extra-budgetary: SUMVB_
        {QDate(2024, 3, 11), b.Acc1, a(b.KbkB, b.K226), b.Credit, none, 70.00},
        {QDate(2024, 3, 20), b.Credit, none, b.Acc1, a(b.KbkB, b.K226), 20.00},       // a credit lowers the balance
        {QDate(2024, 3, 12), b.Acc1, a(b.KbkIncome, b.K221), b.Credit, none, 999.00}, // income code: nothing
        {QDate(2024, 3, 13), b.Acc1, a(b.KbkA, b.K131), b.Credit, none, 888.00},      // КОСГУ of the group 100: nothing
        {QDate(2024, 3, 14), b.Acc3, a(b.KbkA, b.K221, b.Det001), b.Credit, none, 40.00},
        {QDate(2024, 3, 14), b.Acc3, a(b.KbkA, b.K221, b.Det000), b.Credit, none, 5.00}, // "000" is no detail
        {QDate(2024, 3, 15), b.Acc1, a(0, b.K221), b.Credit, none, 7.00},             // no budget code: listed
        {QDate(2024, 4, 1), b.Acc1, a(b.KbkA, b.K221), b.Credit, none, 123.00},       // after the month
    });

    // The expected rows from hledger's balances over the exported entries.
    QString failure;
    const std::map<QString, qint64> balances = t.HledgerBalances(b.Entity, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_FALSE(balances.empty());
    std::map<QString, std::pair<qint64, qint64>> expected;
    const QMap<int, QString> kbkParts{{b.KbkA, QStringLiteral("975|0709|4529901|011")}, {b.KbkB, QStringLiteral("975|0709|4529901|244")}};
    const QMap<int, QString> kosguCodes{{b.K221, QStringLiteral("221")}, {b.K226, QStringLiteral("226")}};
    for (const auto& [account, kopecks] : balances) {
        const QStringList parts = account.split(QLatin1Char(':'));
        const int kbk = parts.value(1).toInt(), kosgu = parts.value(2).toInt(), detail = parts.value(3).toInt();
        if (kopecks <= 0 || !kbkParts.contains(kbk) || !kosguCodes.contains(kosgu))
            continue;   // income codes, КОСГУ of the income group and rows without a code add nothing
        const QString key = kbkParts.value(kbk) + '|' + kosguCodes.value(kosgu) + '|' + (detail == b.Det001 ? QStringLiteral("001") : QString());
        (parts[0] == QLatin1String("401.20.2") ? expected[key].second : expected[key].first) += kopecks;
    }
    QStringList want;
    for (const auto& [key, sums] : expected)
        want << key + '|' + QString::number(sums.first / 100.0, 'f', 2) + '|' + QString::number(sums.second / 100.0, 'f', 2);
    want.sort();
    EXPECT_EQ(want, (QStringList{"975|0709|4529901|011|221|001|40.00|0.00", "975|0709|4529901|011|221||1505.15|300.00",
                                 "975|0709|4529901|244|226||50.00|0.00"}))
        << "the fixture's balances as hledger sees them";

    // The institution fills its estimate of 15.03.2024.
    QPointer<TD2204DocForm> form = t.NewEstimate(b.Entity, QDate(2024, 3, 15));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->ctPanelKAG->isHidden()) << "the institution is shown to a head organisation only";
    EXPECT_TRUE(t.Enabled(form, "cmdFill"));
    EXPECT_FALSE(t.Enabled(form, "cmdLoad")) << "an institution does not load";
    EXPECT_FALSE(t.Enabled(form, "cmdUpload")) << "a document being edited is not uploaded";
    QStringList monitor;
    t.Host().MonitorHook = [&monitor](const QString& line) { monitor << line; };
    {
        TScriptedMessageBoxes answers({IDYES});
        ASSERT_TRUE(Press(form, "ctBitBtnFill"));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Заполнить документ на основе бухгалтерских итогов ?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Контроль"));
    }
    ASSERT_TRUE(form);
    EXPECT_EQ(t.RowCodes(form->Document->Rows), want);
    t.Host().MonitorHook = nullptr;
    const QString said = monitor.join('\n');
    EXPECT_TRUE(said.contains(QStringLiteral("Счет 401.20.1: КБК не указан, остаток 7.00 не учтен"))) << said.toStdString();
    for (auto* rows = form->Document->Rows; rows; rows = nullptr)
        for (rows->First(); rows->Fetch();) {
            EXPECT_EQ(tFormsFixture::FormText(rows->GetFieldValue("_ISHAND_")), QStringLiteral("1"));
            EXPECT_EQ(tFormsFixture::FormText(rows->GetFieldValue("_FORMID_")), QStringLiteral("2204"));
        }
    // Written and posted; the form closes.
    {
        TScriptedMessageBoxes answers;
        ASSERT_TRUE(Press(form, "ctBitBtnPost"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!form || !form->isVisible()) << "a posted document's form closes";
    // Opened for viewing: only now it is uploaded.
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.AddCondition(QStringLiteral("(IDURL_ = %1) and (IDCODE_ = %2)").arg(b.Entity).arg(t.Host().KindId(kEstimate)), true);
    ASSERT_TRUE(journal.Open());
    ASSERT_EQ(journal.RecordCount(), 1);
    const int id = RefIdOf(journal.GetFieldValue(QStringLiteral("_ID_")));
    EXPECT_EQ(tFormsFixture::FormText(journal.GetFieldValue(QStringLiteral("_ISPOST_"))), QStringLiteral("1"));
    EXPECT_EQ(journal.GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble(), 1595.15) << "the journal's sum is the rows' SUM_";
    QPointer<TD2204DocForm> view = t.template OpenForm<TD2204DocForm>(new TDocument(nullptr, QString(), id, false, false), domView);
    ASSERT_TRUE(view);
    EXPECT_FALSE(t.Enabled(view, "cmdFill"));
    ASSERT_TRUE(t.Enabled(view, "cmdUpload"));
    const QString file = QDir(Outbox().path()).filePath(QStringLiteral("FR240315.") + b.Code);
    {
        TScriptedMessageBoxes answers({IDOK});
        ASSERT_TRUE(Press(view, "ctBitBtnUpload"));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Документ успешно выгружен!\r\n") + Outbox().path() + QStringLiteral("/FR240315.") + b.Code);
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Выгрузка"));
    }
    // The filled estimate as the user sees it, kept where pictures are asked for.
    if (!ScreenshotFolder().isEmpty()) {
        view->resize(900, 560);
        view->ctPageControl->setCurrentIndex(view->GridPageIndex);
        SaveScreenshot(view, QStringLiteral("estimate-%1.png").arg(t.Host().Kind));
    }
    QProcess check;
    check.start(QStringLiteral("python3"), {QStringLiteral(DN_SOURCE_DIR "/tests/engine/interchange/check_exchange_file.py"), file});
    check.waitForFinished(60000);
    EXPECT_EQ(QString::fromUtf8(check.readAllStandardOutput()).trimmed(), QStringLiteral("ok"));
    written = {file, want};
}

// The head organisation of this storage loads the file the other storage's institution wrote.
template <bool Dbf>
void HeadLoads(EstimateForm<Dbf>& t, const TWritten& written)
{
    ASSERT_FALSE(written.File.isEmpty()) << "the institution wrote no file";
    const TBooks& b = t.Books();
    SetOrgType(t.Host(), 0);
    const QString code = written.File.section(QLatin1Char('.'), -1);
    const int institution = Interchange::TCodeBook(kParties).Find(code);
    ASSERT_GT(institution, 0);
    QPointer<TD2204DocForm> form = t.NewEstimate(b.HeadEntity, QDate(2024, 4, 2));
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->ctPanelKAG->isHidden());
    EXPECT_FALSE(t.Enabled(form, "cmdFill")) << "a head organisation does not fill from its books";
    ASSERT_TRUE(t.Enabled(form, "cmdLoad"));
    form->ctRefChoiceFrameKAG->SyncToID(institution);
    SetValue(form->Document->JournalRecord, "_IDKAG_", cds::Value(institution));
    // Without the right to change the kind the load is refused.
    t.Host().WriteRightHook = [](const QString& key) { return key != kEstimate; };
    EXPECT_FALSE(t.Enabled(form, "cmdLoad"));
    EXPECT_FALSE(t.Enabled(form, "cmdClearTable"));
    t.Host().WriteRightHook = nullptr;
    // A malformed file: nothing loaded, the document as it was written.
    QTemporaryDir bad;
    const QString badFile = QDir(bad.path()).filePath(QStringLiteral("FR240315.") + code);
    {
        QFile f(badFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes;
        QFile good(written.File);
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        bytes = good.readAll();
        bytes.replace(StrToWin1251(QStringLiteral("ИДФОРМЫ=2204\r\n")), StrToWin1251(QStringLiteral("ИДФОРМЫ=2205\r\n")));
        f.write(bytes);
    }
    TInterchangeDocForm::OpenFileRoute() = [badFile](QWidget*) { return badFile; };
    {
        TScriptedMessageBoxes answers({IDOK});
        ASSERT_TRUE(Press(form, "ctBitBtnLoad"));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_TRUE(answers.Asked()[0].Text.startsWith(QStringLiteral("В ходе загрузки произошла ошибка\r\nФайл \"FR240315.") + code +
                                                       QStringLiteral("\", строка 9: В данный документ (2204) невозможно загрузить форму c ID = \"2205\"")))
            << answers.Asked()[0].Text.toStdString();
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Загрузка"));
    }
    EXPECT_EQ(form->Document->Rows->RecordCount(), 0);
    EXPECT_EQ(form->Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 4, 2));
    // The file itself.
    TInterchangeDocForm::OpenFileRoute() = [written](QWidget*) { return written.File; };
    {
        TScriptedMessageBoxes answers({IDOK});
        ASSERT_TRUE(Press(form, "ctBitBtnLoad"));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Документ успешно загружен"));
    }
    ASSERT_TRUE(form);
    EXPECT_EQ(t.RowCodes(form->Document->Rows), written.Rows);
    EXPECT_EQ(form->Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate(), QDate(2024, 3, 15)) << "dated by the file";
    EXPECT_FALSE(form->HasUnwrittenChanges()) << "the loaded document is written";
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    // Read back by isql-fb or python3-dbfread: three rows with the references found by code.
    const QStringList stored = StoredColumns(t.Host(), t.Database(), QStringLiteral("DOCT2204"), id, {"NPP_", "SUM_", "SUMVB_", "IDKOSGU_", "FORMID_"});
    EXPECT_EQ(stored, (QStringList{"1|1505.15|300.00|" + QString::number(b.K221) + "|2204",
                                   "2|50.00|0.00|" + QString::number(b.K226) + "|2204",
                                   "3|40.00|0.00|" + QString::number(b.K221) + "|2204"}))
        << "rows in the order of the file";
}

}  // namespace

// The institution of this storage fills, posts and uploads its estimate; the head organisation of
// the other storage loads the file.
template <bool Dbf>
void InstitutionToHeadOfTheOtherStorage(EstimateForm<Dbf>& t)
{
    TWritten written;
    FillPostAndUpload(t, written);
    if (::testing::Test::HasFatalFailure())
        return;
    struct TBack
    {
        ~TBack() { EstimateForm<Dbf>::Activate(); }
    } back;
    TOtherSide<!Dbf> head;
    head.Begin();
    struct TEnd
    {
        TOtherSide<!Dbf>& Side;
        ~TEnd() { Side.End(); }
    } end{head};
    HeadLoads(head, written);
}

TEST_F(EstimateExchangeFb, AFirebirdInstitutionsEstimateIsLoadedByADbaseHeadOrganisation) { InstitutionToHeadOfTheOtherStorage(*this); }
TEST_F(EstimateExchangeDbf, ADbaseInstitutionsEstimateIsLoadedByAFirebirdHeadOrganisation) { InstitutionToHeadOfTheOtherStorage(*this); }

// The frame's layout, the states of its commands, clearing, loading into a document with rows
// (kept when the user says "Нет"), the report over the document and the messages of a fill
// without a date and of an upload without a code.
template <bool Dbf>
void Frame(EstimateForm<Dbf>& t)
{
    const TBooks& b = t.Books();
    QPointer<TD2204DocForm> form = t.NewEstimate(b.HeadEntity, QDate(2024, 5, 20));
    ASSERT_TRUE(form);
    QMenu* actions = nullptr;
    for (QAction* a : form->ctActionMainMenuBar->actions())
        if (a->menu() && a->text() == QStringLiteral("Действия"))
            actions = a->menu();
    ASSERT_TRUE(actions);
    EXPECT_EQ(Texts(actions->actions()),
              (QStringList{"Записать", "Провести", "Закрыть", "-", "Новая строка", "Изменить", "Копировать строку", "Удалить", "-",
                           "Обновить", "Перенумеровать", "Настроить колонки", "Пересчитать сумму", "-", "Печать документа",
                           "Описание", "-", "Проводки документа", "Бухгалтерская справка"}));
    EXPECT_EQ(Texts(form->ctActionToolBar->actions()),
              (QStringList{"Новая строка", "Изменить", "Копировать строку", "Удалить", "-", "Обновить", "-", "Печать документа",
                           "Бухгалтерская справка", "-", "Провести", "Проводки документа", "-", "Описание"}));
    const struct { const char* Action; const char* Key; const char* Icon; } keys[] = {
        {"cmdWrite", "F2", ""}, {"cmdMakeActions", "F3", "TECHNICAL"}, {"cmdAddElement", "Ins", "ELTINSERT"},
        {"cmdEdit", "F4", "ELTEDIT"}, {"cmdCopy", "F9", "ELTCOPY"}, {"cmdRefresh", "F12", "REFRESH"},
        {"cmdPrintDocument", "F5", "PRINTER"}, {"cmdEntries", "F6", "JURENT"}, {"cmdPrintBuhSpravka", "Ctrl+F5", "PRINTBUHSPR"},
        {"cmdAbout", "", "ABOUT"}};
    for (const auto& k : keys) {
        auto* a = form->findChild<QAction*>(QString::fromLatin1(k.Action));
        ASSERT_TRUE(a) << k.Action;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(k.Key))) << k.Action;
        if (*k.Icon)
            EXPECT_EQ(a->property("ImageIndex").toInt(), ImageIndexByName(QString::fromLatin1(k.Icon))) << k.Action;
    }
    QStringList buttons;
    for (QPushButton* p : form->ctPanelBottom->findChildren<QPushButton*>())
        buttons << p->text();
    EXPECT_EQ(buttons.mid(buttons.indexOf(QStringLiteral("Закрыть")) + 1),
              (QStringList{"Заполнить", "Отчет", "Загрузить", "Выгрузить"}));
    auto* fill = form->findChild<QAction*>(QStringLiteral("cmdFill"));
    EXPECT_EQ(fill->toolTip(), QStringLiteral("Заполнить на основании бухгалтерских итогов"));
    EXPECT_EQ(form->ReportTitle, QStringLiteral("Отчет ДИ ФР смета"));

    // States: "Очистить табличную часть" follows "Провести"; a head organisation loads, an
    // institution fills.
    EXPECT_EQ(t.Enabled(form, "cmdClearTable"), t.Enabled(form, "cmdMakeActions"));
    EXPECT_TRUE(t.Enabled(form, "cmdFill"));
    EXPECT_FALSE(t.Enabled(form, "cmdLoad"));
    SetOrgType(t.Host(), 2);
    QPointer<TD2204DocForm> other = t.NewEstimate(b.HeadEntity, QDate(2024, 5, 20));
    EXPECT_FALSE(t.Enabled(other, "cmdFill")) << "only an institution keeping its books here fills";
    EXPECT_FALSE(t.Enabled(other, "cmdLoad"));
    delete other.data();
    SetOrgType(t.Host(), 0);
    QPointer<TD2204DocForm> head = t.NewEstimate(b.HeadEntity, QDate(2024, 5, 20));
    ASSERT_TRUE(head);
    EXPECT_TRUE(t.Enabled(head, "cmdLoad"));
    EXPECT_FALSE(t.Enabled(head, "cmdFill"));

    // "Новая строка" marks a hand row with the form's code; "Очистить таблицу ?" "Нет" keeps the
    // rows, and a load then adds the file's rows to them.
    SetValue(head->Document->JournalRecord, "_IDKAG_", cds::Value(b.Institution));
    head->cmdAddElementExecute();
    head->Document->Rows->Post();
    EXPECT_EQ(tFormsFixture::FormText(head->Document->Rows->GetFieldValue("_ISHAND_")), QStringLiteral("1"));
    EXPECT_EQ(tFormsFixture::FormText(head->Document->Rows->GetFieldValue("_FORMID_")), QStringLiteral("2204"));
    SetValue(head->Document->Rows, "_SUM_", cds::Value(11.0));
    const QString file = ExchangeFileOf(b.Code);
    {
        TInterchangeDocForm::OpenFileRoute() = [file](QWidget*) { return file; };
        TScriptedMessageBoxes answers({IDNO, IDOK});
        // On the row page nothing is posted, so nothing is loaded either: back to the table.
        EXPECT_FALSE(t.Enabled(head, "cmdLoad"));
        head->ctPageControl->setCurrentIndex(head->GridPageIndex);
        ASSERT_TRUE(Press(head, "ctBitBtnLoad"));
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Очистить таблицу ?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Удалить"));
        EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Документ успешно загружен"));
        EXPECT_EQ(head->Document->Rows->RecordCount(), 4) << "the hand row and the file's three";
        EXPECT_EQ(head->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 1606.15);
    }
    // A form whose load may be interrupted: while the loader reads, the button reads "Прервать";
    // pressing it stops the load, nothing is loaded, and the button is "Загрузить" again.
    {
        head->Interruptible = true;
        auto* button = head->findChild<QPushButton*>(QStringLiteral("ctBitBtnLoad"));
        ASSERT_TRUE(button);
        QStringList captions;
        QTimer::singleShot(0, button, [button, &captions] {
            captions << button->text();
            button->click();
        });
        const int rows = head->Document->Rows->RecordCount();
        TScriptedMessageBoxes answers({IDNO, IDOK});
        ASSERT_TRUE(Press(head, "ctBitBtnLoad"));
        EXPECT_EQ(captions, QStringList{QStringLiteral("Прервать")});
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("В ходе загрузки произошла ошибка\r\nПроцесс прерван пользователем!"));
        EXPECT_EQ(button->text(), QStringLiteral("Загрузить"));
        EXPECT_EQ(head->Document->Rows->RecordCount(), rows);
        head->Interruptible = false;
    }
    // The idle step also ticks inside the load's own event processing: what would change the
    // document stays held, "Загрузить" starts no second load (also once "Прервать" has let go of
    // the reader, which still reads to the end), and the commands come back when the load is over.
    for (const bool interruptible : {false, true}) {
        SCOPED_TRACE(interruptible ? "interruptible" : "plain");
        head->Interruptible = interruptible;
        auto* button = head->findChild<QPushButton*>(QStringLiteral("ctBitBtnLoad"));
        ASSERT_TRUE(button);
        int chosen = 0;
        TInterchangeDocForm::OpenFileRoute() = [file, &chosen](QWidget*) {
            ++chosen;
            return file;
        };
        auto states = [&] {
            head->ApplicationEvents1Idle();
            QStringList s;
            for (const char* name : {"cmdLoad", "cmdClearTable", "cmdWrite", "cmdMakeActions", "cmdGetReport"})
                s << QString::fromLatin1(name) + QLatin1Char('=') + QString::number(head->findChild<QAction*>(QString::fromLatin1(name))->isEnabled());
            s << QStringLiteral("button=%1").arg(button->isEnabled()) << QStringLiteral("may close=%1").arg(head->CanClose);
            return s.join(QLatin1Char(' '));
        };
        QStringList during;
        QTimer::singleShot(0, head, [&] {
            during << states();
            button->click();
            if (interruptible) {
                during << states();
                button->click();
            }
        });
        const int rows = head->Document->Rows->RecordCount();
        TScriptedMessageBoxes answers({IDNO, IDOK});
        ASSERT_TRUE(Press(head, "ctBitBtnLoad"));
        EXPECT_EQ(chosen, 1) << "no second load while the first one runs";
        const QString held = QStringLiteral("cmdClearTable=0 cmdWrite=0 cmdMakeActions=0 cmdGetReport=0");
        if (interruptible)
            EXPECT_EQ(during, (QStringList{QStringLiteral("cmdLoad=1 ") + held + QStringLiteral(" button=1 may close=0"),
                                           QStringLiteral("cmdLoad=0 ") + held + QStringLiteral(" button=0 may close=0")}));
        else
            EXPECT_EQ(during, QStringList{QStringLiteral("cmdLoad=0 ") + held + QStringLiteral(" button=0 may close=0")});
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[1].Text, interruptible ? QStringLiteral("В ходе загрузки произошла ошибка\r\nПроцесс прерван пользователем!")
                                                         : QStringLiteral("Документ успешно загружен"));
        EXPECT_EQ(head->Document->Rows->RecordCount(), interruptible ? rows : rows + 3);
        EXPECT_EQ(button->text(), QStringLiteral("Загрузить"));
        EXPECT_EQ(states(), QStringLiteral("cmdLoad=1 cmdClearTable=1 cmdWrite=0 cmdMakeActions=1 cmdGetReport=1 button=1 may close=1"));
    }
    head->Interruptible = false;
    // "Очистить таблицу ?" "Да": no rows, no sum, written.
    {
        TScriptedMessageBoxes answers({IDYES});
        head->ApplicationEvents1Idle();
        ASSERT_TRUE(head->cmdClearTable->isEnabled());
        head->cmdClearTable->trigger();
    }
    EXPECT_EQ(head->Document->Rows->RecordCount(), 0);
    EXPECT_EQ(head->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 0.0);
    EXPECT_FALSE(head->HasUnwrittenChanges());

    // "Отчет" and "Печать документа": the report of the kind with the institution and the period.
    QStringList reports;
    auto saved = TJournalDocForm::RunReportRoute();
    TJournalDocForm::RunReportRoute() = [&reports](TDNReport& report) {
        reports << report.ReportKey + '|' + report.Title + '|' + QString::number(RefIdOf(report.DataSet2->GetFieldValue("_IDKAG_"))) + '|' +
                       report.DataSet2->GetFieldValue("_BDATE_").toDate().toString("dd.MM.yyyy") + '|' +
                       report.DataSet2->GetFieldValue("_EDATE_").toDate().toString("dd.MM.yyyy");
        return false;
    };
    head->show();
    QApplication::setActiveWindow(head);
    ASSERT_TRUE(Press(head, "ctBitBtnGetReport"));
    head->findChild<QAction*>(QStringLiteral("cmdPrintDocument"))->trigger();
    TJournalDocForm::RunReportRoute() = saved;
    const QString date = head->Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate().toString("dd.MM.yyyy");
    const QString want = QStringLiteral("ОТЧЕТ.ДИ_ФР_СМЕТА|Отчет ДИ ФР смета|") + QString::number(b.Institution) + "|01.01." +
                         date.right(4) + '|' + date;
    EXPECT_EQ(reports, (QStringList{want, want}));

    // A fill without a date; an upload without the institution's code.
    SetOrgType(t.Host(), 1);
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value());
    QApplication::setActiveWindow(form);
    {
        TScriptedMessageBoxes answers({IDYES, IDOK});
        form->cmdFillExecute();
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Заполните дату документа, для автоматического заполнения"));
        EXPECT_EQ(answers.Asked()[1].Caption, QStringLiteral("Контроль"));
    }
    {
        TScriptedMessageBoxes answers({IDOK});
        form->cmdUploadExecute();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text,
                  QStringLiteral("В ходе выгрузки произошла ошибка!\r\nНе заполнен код для выгрузки отчетности в параметрах юридического лица"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Выгрузка"));
    }
}

TEST_F(EstimateFrameFb, CommandsLayoutStatesClearLoadAndReport) { Frame(*this); }
TEST_F(EstimateFrameDbf, CommandsLayoutStatesClearLoadAndReport) { Frame(*this); }
