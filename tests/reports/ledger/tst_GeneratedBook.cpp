// The sheet by account, the summary of entries, the analysis by analytics and the sheet by budget
// account number over a book that
// scripts/gen_totals_book.py generates (analytics in groups, currencies, quantities, stornos, tax
// accounting entries; the budget chart kept by classification code and КОСГУ), on both storages: every
// row of each report equals the sums of the postings hledger registers in the generator's journal
// for the same accounts, analytic values, tags and commodity, to the kopeck (quantities to the fourth
// place).

#include "tLedgerForms.h"

#include "core/references/uRefValues.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/ledger/uR2002RepForm.h"
#include "reports/ledger/uR2003RepForm.h"
#include "reports/ledger/uR2015RepForm.h"
#include "reports/ledger/uR2021RepForm.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <array>
#include <map>
#include <vector>

using namespace tReports;
using tJournalBalances::TBalances;

namespace {

// The period of the runs and the four measures of an account in it: opening and closing balance
// (debit less credit), debit and credit turnover.
const QDate kBegin(2024, 4, 1), kEnd(2024, 9, 30);
using TFigures = std::array<qint64, 4>;

// The generator's journal names an account "A<code>:<a1>-<a2>-<a3>-<a4>-<a5>".
struct TJournalAccount
{
    QString Code;
    std::array<int, 5> Values{};
};

TJournalAccount Parsed(const QString& name)
{
    TJournalAccount a;
    a.Code = name.section(QLatin1Char(':'), 0, 0).mid(1);
    const QStringList values = name.section(QLatin1Char(':'), 1).split(QLatin1Char('-'));
    for (int i = 0; i < 5 && i < values.size(); ++i)
        a.Values[size_t(i)] = values[i].toInt();
    return a;
}

// Postings in units per account of the journal and per correspondent.
using TPostings = std::map<std::pair<QString, QString>, qint64>;

// A posting as hledger's register lists it: its account, date, side and correspondent tags, and its
// amount in units.
struct TRegistered
{
    QString Account;
    QDate Date;
    QString Side, Corr;
    qint64 Units = 0;
};

// hledger's register in JSON of the journal's postings up to the end of the period in one commodity
// (of the entries in one currency when given), the amounts in units of `scale` per unit.
std::vector<TRegistered> Registered(const QString& file, const QString& commodity, int scale, int currency, QString* error)
{
    QStringList args{QStringLiteral("-f"), file, QStringLiteral("register"), QStringLiteral("-O"), QStringLiteral("json"),
                     QStringLiteral("-e"), kEnd.addDays(1).toString(Qt::ISODate),
                     QStringLiteral("cur:^%1$").arg(QRegularExpression::escape(commodity))};
    if (currency != 0)
        args << QStringLiteral("tag:cur=^%1$").arg(currency);
    const QByteArray output = tJournalBalances::Output(QStringLiteral("hledger"), args, error);
    if (!error->isEmpty())
        return {};
    QJsonParseError parsed;
    const QJsonDocument rows = QJsonDocument::fromJson(output, &parsed);
    if (parsed.error != QJsonParseError::NoError || !rows.isArray()) {
        *error = QStringLiteral("hledger: ") + parsed.errorString();
        return {};
    }
    std::vector<TRegistered> postings;
    QDate date;
    // A row: the entry's date (on its first posting only), second date, description, the posting,
    // the running total.
    for (const QJsonValue& value : rows.array()) {
        const QJsonArray row = value.toArray();
        if (!row.at(0).isNull())
            date = QDate::fromString(row.at(0).toString(), Qt::ISODate);
        const QJsonObject posting = row.at(3).toObject();
        TRegistered r;
        r.Account = posting.value(QStringLiteral("paccount")).toString();
        r.Date = date;
        for (const QJsonValue& tag : posting.value(QStringLiteral("ptags")).toArray()) {
            const QString name = tag.toArray().at(0).toString();
            if (name == QLatin1String("side"))
                r.Side = tag.toArray().at(1).toString();
            else if (name == QLatin1String("corr"))
                r.Corr = tag.toArray().at(1).toString();
        }
        for (const QJsonValue& amount : posting.value(QStringLiteral("pamount")).toArray()) {
            const QJsonObject a = amount.toObject();
            if (a.value(QStringLiteral("acommodity")).toString() != commodity)
                continue;
            const QJsonObject quantity = a.value(QStringLiteral("aquantity")).toObject();
            qint64 units = qint64(quantity.value(QStringLiteral("decimalMantissa")).toDouble()) * scale;
            for (int places = quantity.value(QStringLiteral("decimalPlaces")).toInt(); places > 0; --places)
                units /= 10;
            r.Units += units;
        }
        postings.push_back(r);
    }
    return postings;
}

// hledger's registers, kept for the whole run by the journal's contents and the question: the tests
// of a book and the suites of both storages generate the same journal and ask the same.
std::map<QString, std::vector<TRegistered>>& KeptRegisters()
{
    static std::map<QString, std::vector<TRegistered>> kept;
    return kept;
}

// The commercial book: 30 accounts in three groups, a third of them kept by counterparty, half of
// those by КОСГУ at the second level.
QStringList CommercialBook()
{
    return {QStringLiteral("--entries"), QStringLiteral("1500"), QStringLiteral("--accounts"), QStringLiteral("30"), QStringLiteral("--kinds"),
            QString::number(kCounterparties), QStringLiteral("--kind2"), QString::number(kKosgu)};
}

template <typename B>
class GeneratedBook : public TLedgerFormSuite<B>
{
protected:
    void TearDown() override
    {
        // The suite's own chart back for the next test.
        if (FReplaced)
            this->Db->ReplaceChart(this->Db->Dir.path() + QStringLiteral("/ledger-chart.csv"));
        TLedgerFormSuite<B>::TearDown();
    }

    // The book generated with the arguments, its analytic values written into their books (ids as the
    // generator numbers them), its chart in place of the suite's and its entries posted. False (and the
    // test skipped) when python3 or hledger is missing.
    bool Load(const QString& reportKey, const QString& templateCode, const QStringList& args)
    {
        this->Reset(reportKey, templateCode);
        if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            return false;
        FDir = this->Forms.path() + QStringLiteral("/book");
        QProcess p;
        p.start(QStringLiteral("python3"), QStringList{QStringLiteral(DN_SOURCE_DIR "/scripts/gen_totals_book.py"), QStringLiteral("--seed"),
                                                       QStringLiteral("77"), QStringLiteral("--first-year"), QStringLiteral("2024"),
                                                       QStringLiteral("--years"), QStringLiteral("1"), QStringLiteral("--single-entity"),
                                                       QStringLiteral("--out"), FDir}
                                               + args);
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        {
            QFile journal(FDir + QStringLiteral("/book.journal"));
            EXPECT_TRUE(journal.open(QIODevice::ReadOnly));
            FJournal = QString::fromLatin1(QCryptographicHash::hash(journal.readAll(), QCryptographicHash::Sha1).toHex());
        }
        const std::map<int, QString> books = {{kCounterparties, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")},
                                              {kKbk, QStringLiteral("СПРАВОЧНИК.КБК")},
                                              {kKosgu, QStringLiteral("СПРАВОЧНИК.КОСГУ")}};
        QFile values(FDir + QStringLiteral("/analytics.csv"));
        EXPECT_TRUE(values.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(values.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList f = SplitCsvLine(lines[i]);
            const int id = f[1].toInt();
            this->Db->AddRow(books.at(f[0].toInt()), {{QStringLiteral("_ID_"), cds::Value(id)},
                                                      {QStringLiteral("_CODE_"), cds::Value(f[2])},
                                                      {QStringLiteral("_DESCR_"), cds::Value(f[3])},
                                                      {QStringLiteral("_PARENT_"), cds::Value(f[4].toInt())},
                                                      {QStringLiteral("_ELEMENT_"), cds::Value(f[5] == QStringLiteral("1") ? QStringLiteral("0") : QStringLiteral("1"))},
                                                      {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}});
            FParent[f[0].toInt()][id] = f[4].toInt();
        }
        const QString chart = FDir + QStringLiteral("/chart.csv");
        FReplaced = true;
        EXPECT_TRUE(this->Db->ReplaceChart(chart)) << this->Db->Failure.toStdString();
        TTotalsBook book;
        EXPECT_TRUE(book.ReadChart(chart) && book.ReadEntries(FDir + QStringLiteral("/entries.csv"))) << book.Error.toStdString();
        for (const TBookAccount& a : book.Accounts)
            FChart[a.Code] = a;
        this->Post(book, chart);
        return true;
    }

    // hledger's register of the journal up to the end of the period in one commodity (of the entries
    // in one currency when given); asked once per journal and question.
    const std::vector<TRegistered>& Register(const QString& commodity, int scale, int currency)
    {
        const QString key = QStringLiteral("%1 %2 %3 %4").arg(FJournal, commodity).arg(scale).arg(currency);
        auto kept = KeptRegisters().find(key);
        if (kept == KeptRegisters().end()) {
            QString error;
            std::vector<TRegistered> postings = Registered(FDir + QStringLiteral("/book.journal"), commodity, scale, currency, &error);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            if (!error.isEmpty()) {
                static const std::vector<TRegistered> none;
                return none;
            }
            kept = KeptRegisters().emplace(key, std::move(postings)).first;
        }
        return kept->second;
    }

    // hledger's four measures of the period per account of the journal, in one commodity (and of
    // the entries in one currency when given): the side of a posting by its tag, a storno being a
    // negative turnover of its side.
    std::map<QString, TFigures> Figures(const QString& commodity, int scale = 100, int currency = 0)
    {
        std::map<QString, TFigures> figures;
        for (const TRegistered& r : Register(commodity, scale, currency)) {
            TFigures& f = figures[r.Account];
            if (r.Date < kBegin)
                f[0] += r.Units;
            else if (r.Side == QLatin1String("dt"))
                f[1] += r.Units;
            else if (r.Side == QLatin1String("ct"))
                f[2] -= r.Units;
            f[3] += r.Units;
        }
        return figures;
    }

    // hledger's postings of the period per account and correspondent (element accounts), in one
    // commodity (and of the entries in one currency when given).
    TPostings Postings(const QString& commodity, int currency = 0)
    {
        TPostings postings;
        for (const TRegistered& r : Register(commodity, 100, currency)) {
            const auto correspondent = FChart.find(r.Corr);
            if (r.Date >= kBegin && correspondent != FChart.end() && !correspondent->second.Group)
                postings[{Parsed(r.Account).Code, r.Corr}] += r.Units;
        }
        return postings;
    }

    // The account and its parents up to the top of the chart.
    QStringList Chain(const QString& code)
    {
        QStringList codes{code};
        while (!FChart[codes.last()].Parent.isEmpty())
            codes << FChart[codes.last()].Parent;
        return codes;
    }

    // The pairs of the summary of entries from hledger's postings: each account of the debit side's
    // chain (its top only without sub-accounts) with each of the credit side's, the postings between
    // them less the reverse.
    std::map<std::pair<QString, QString>, qint64> SummaryPairs(const std::map<std::pair<QString, QString>, qint64>& postings,
                                                               bool bySubAccounts)
    {
        std::map<std::pair<QString, QString>, qint64> pairs;
        for (const auto& [pair, kopecks] : postings) {
            const QStringList debit = Chain(pair.first), credit = Chain(pair.second);
            for (const QString& d : bySubAccounts ? debit : QStringList{debit.last()})
                for (const QString& c : bySubAccounts ? credit : QStringList{credit.last()})
                    if (!debit.contains(c) && !credit.contains(d))
                        pairs[{d, c}] += kopecks;
        }
        return pairs;
    }

    // "Отчет" of the summary of entries over the period, by sub-accounts or not, in a currency (0: none
    // chosen), opened by its menu command.
    TR2003RepForm* RunSummary(bool bySubAccounts, int currency = 0)
    {
        RunReportByNumber(nullptr, 1203, 0, false);
        auto* form = qobject_cast<TR2003RepForm*>(OpenReportForm());
        if (!form)
            return nullptr;
        form->ctDBEditBDate->setText(kBegin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(kEnd.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBCheckBoxSubSh->setChecked(bySubAccounts);
        form->ctRadioByDebit->setChecked(true);
        if (currency != 0)
            form->ctRefChoiceFrameCur->TakeFoundElement(currency);
        form->cmdGetReport->trigger();
        return form;
    }

    // The value and every group above it.
    bool IsIn(int kind, int value, int group)
    {
        for (int v = value, guard = 0; v != 0 && guard < 10; v = FParent[kind][v], ++guard)
            if (v == group)
                return true;
        return false;
    }

    QString FDir;
    // The generated journal's digest: the key of the references kept for it.
    QString FJournal;
    bool FReplaced = false;
    std::map<QString, TBookAccount> FChart;
    std::map<int, std::map<int, int>> FParent;
};
TYPED_TEST_SUITE(GeneratedBook, LedgerStorages);

// A row's four measures in units: opening and closing balance netted, debit and credit turnover.
TFigures RowFigures(TDnDataSet& t, int scale = 100)
{
    auto units = [&t, scale](const char* key) { return qRound64(t.GetFieldValue(QString::fromLatin1(key)).toDouble() * scale); };
    return {units("_BSALDODT_") - units("_BSALDOCT_"), units("_OBOROTDT_"), units("_OBOROTCT_"), units("_ESALDODT_") - units("_ESALDOCT_")};
}

QString Text(const TFigures& f)
{
    return QStringLiteral("%1 %2 %3 %4").arg(f[0]).arg(f[1]).arg(f[2]).arg(f[3]);
}

}  // namespace

// The sheet by account of each generated account kept by counterparty, by groups, with amounts and
// quantities and with the currency accounting on: the total, the rows per counterparty and per group
// of them, the quantity rows and the rows of each currency.
TYPED_TEST(GeneratedBook, SheetByAccountRowsEqualHledgerPerValueGroupCommodityAndCurrency)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    if (!this->Load(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ"), QStringLiteral("ОСВ_СЧЕТ"),
                    CommercialBook()))
        GTEST_SKIP() << "python3 or hledger is not installed";
    ASSERT_FALSE(this->HasFailure());
    this->Shell.General[QStringLiteral("_IDCUR_")] = QStringLiteral("1");
    // hledger's figures per commodity: roubles, quantities, the currencies' own amounts and the
    // roubles of the entries in each currency.
    const auto roubles = this->Figures(QStringLiteral("RUB"));
    const auto quantities = this->Figures(QStringLiteral("QTY"), 10000);
    std::map<int, std::map<QString, TFigures>> currencyAmounts, currencyRoubles;
    for (int currency : {3, 4}) {
        currencyAmounts[currency] = this->Figures(QStringLiteral("CUR") + QChar(u'@' + currency));
        currencyRoubles[currency] = this->Figures(QStringLiteral("RUB"), 100, currency);
    }
    int accounts = 0, valueRows = 0, groupRows = 0, quantityRows = 0, currencyRows = 0;
    for (const auto& [code, account] : this->FChart) {
        if (account.Kinds[0] != kCounterparties)
            continue;
        SCOPED_TRACE(code.toStdString());
        ++accounts;
        TR2002RepForm* form = nullptr;
        {
            RunReportByNumber(nullptr, 204, 0, false);
            form = qobject_cast<TR2002RepForm*>(OpenReportForm());
            ASSERT_NE(form, nullptr);
            form->ctDBEditBDate->setText(kBegin.toString(QStringLiteral("dd.MM.yyyy")));
            form->ctDBEditEDate->setText(kEnd.toString(QStringLiteral("dd.MM.yyyy")));
            form->ctAnalitFrame->TypeAccountCode(code);
            form->ApplicationEvents1Idle();
            for (int level = 0; level < 5; ++level) {
                form->ctDBCheckBoxIsNoSubc[size_t(level)]->setChecked(level > 0);
                form->ctDBCheckBoxIsGr[size_t(level)]->setChecked(level == 0);
            }
            form->ctDBCheckBoxSum->setChecked(true);
            form->ctDBCheckBoxCol->setChecked(true);
            form->ApplicationEvents1Idle();
            form->cmdGetReport->trigger();
        }
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        TDnDataSet& t = *form->ReportTable;
        ASSERT_GT(t.RecordCount(), 0);
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            const int value = RefIdOf(t.GetFieldValue(QStringLiteral("_IDANL1_")));
            const int currency = t.GetFieldValue(QStringLiteral("_IDCUR_")).toInt();
            const QString kind = t.GetFieldValue(QStringLiteral("_ISCUR_")).toString().trimmed();
            const bool quantity = kind == QStringLiteral("2");
            const std::map<QString, TFigures>& engine = quantity ? quantities
                                                        : kind == QStringLiteral("1") ? currencyAmounts[currency]
                                                        : currency != 0              ? currencyRoubles[currency]
                                                                                     : roubles;
            TFigures want{};
            for (const auto& [name, figures] : engine) {
                const TJournalAccount a = Parsed(name);
                if (a.Code == code && (value == 0 || this->IsIn(kCounterparties, a.Values[0], value)))
                    for (size_t i = 0; i < 4; ++i)
                        want[i] += figures[i];
            }
            SCOPED_TRACE(QStringLiteral("value %1, currency %2, kind %3").arg(value).arg(currency).arg(kind).toStdString());
            EXPECT_EQ(Text(RowFigures(t, quantity ? 10000 : 100)), Text(want));
            valueRows += value > 0 && value <= 5;
            groupRows += value > 5;
            quantityRows += quantity;
            currencyRows += currency != 0;
        }
        CloseReportWindows();
    }
    // Every branch was reached by the book.
    EXPECT_GT(accounts, 3);
    EXPECT_GT(valueRows, 10);
    EXPECT_GT(groupRows, 3);
    EXPECT_GT(quantityRows, 0);
    EXPECT_GT(currencyRows, 0);
    this->Shell.General.erase(QStringLiteral("_IDCUR_"));
}

// The analysis by analytics of each generated account kept by counterparty (half of them by КОСГУ
// at the second level, some of those for turnovers only), every level broken down with the groups
// above each value, in roubles and in the currencies' own amounts: every row of the balances and
// turnover equals hledger's figures of the journal's accounts of the row's values and groups, and
// every correspondence row the postings of those accounts tagged with a correspondent under the
// row's top-level account, each side apart, to the kopeck.
TYPED_TEST(GeneratedBook, AnalysisByAnalyticsRowsEqualHledgerPerValueGroupAndCorrespondent)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    if (!this->Load(QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ"), QStringLiteral("АНАЛИЗ_СЧЕТА_АН"), CommercialBook()))
        GTEST_SKIP() << "python3 or hledger is not installed";
    ASSERT_FALSE(this->HasFailure());
    this->Shell.General[QStringLiteral("_IDCUR_")] = QStringLiteral("1");
    // hledger's postings up to the end of the period: roubles, and the amounts of both currencies
    // (the analysis adds the currency amounts of an account up whatever their currency).
    struct TSource
    {
        const std::vector<TRegistered>* Postings;
        bool Currency;
    };
    const std::vector<TSource> sources = {{&this->Register(QStringLiteral("RUB"), 100, 0), false},
                                          {&this->Register(QStringLiteral("CURC"), 100, 0), true},
                                          {&this->Register(QStringLiteral("CURD"), 100, 0), true}};
    const std::array<int, 2> kinds = {kCounterparties, kKosgu};
    int accounts = 0, valueRows = 0, groupRows = 0, deepRows = 0, turnoverOnlyRows = 0, correspondenceRows = 0, currencyRows = 0;
    for (const auto& [code, account] : this->FChart) {
        if (account.Group || account.Kinds[0] != kCounterparties)
            continue;
        SCOPED_TRACE(code.toStdString());
        ++accounts;
        RunReportByNumber(nullptr, 203, 0, false);
        auto* form = qobject_cast<TR2015RepForm*>(OpenReportForm());
        ASSERT_NE(form, nullptr);
        form->ctDBEditBDate->setText(kBegin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(kEnd.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctAnalitFrame->TypeAccountCode(code);
        form->ApplicationEvents1Idle();
        for (int level = 0; level < 2; ++level) {
            form->ctDBCheckBoxOnAnl[size_t(level)]->setChecked(true);
            form->ctDBCheckBoxIsWithGr[size_t(level)]->setChecked(true);
        }
        form->ApplicationEvents1Idle();
        form->cmdGetReport->trigger();
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        const bool turnoverOnly = account.TurnoverOnly.contains(QLatin1Char('2'));
        TDnDataSet& t = *form->ReportTable;
        ASSERT_GT(t.RecordCount(), 0);
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            const int type = t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed().toInt();
            const std::array<int, 2> values = {RefIdOf(t.GetFieldValue(QStringLiteral("_IDANL1_"))),
                                               RefIdOf(t.GetFieldValue(QStringLiteral("_IDANL2_")))};
            const QString corr = t.GetFieldValue(QStringLiteral("_CODEACCK_")).toString().trimmed();
            EXPECT_EQ(t.GetFieldValue(QStringLiteral("_CODEACC_")).toString().trimmed(), code);
            // The measures of hledger's postings of the row's values (and correspondent), per
            // commodity: opening balance, debit and credit turnover, closing balance.
            TFigures roubles{}, amounts{};
            for (const TSource& source : sources) {
                TFigures& f = source.Currency ? amounts : roubles;
                for (const TRegistered& r : *source.Postings) {
                    const TJournalAccount a = Parsed(r.Account);
                    if (a.Code != code)
                        continue;
                    bool in = true;
                    for (size_t n = 0; n < 2; ++n)
                        in = in && (values[n] == 0 || this->IsIn(kinds[n], a.Values[n], values[n]));
                    if (!in || (type == 2 && (r.Date < kBegin || r.Corr.isEmpty() || this->Chain(r.Corr).last() != corr)))
                        continue;
                    if (r.Date < kBegin)
                        f[0] += r.Units;
                    else if (r.Side == QLatin1String("dt"))
                        f[1] += r.Units;
                    else
                        f[2] -= r.Units;
                    f[3] += r.Units;
                }
            }
            auto units = [&t](const char* key) { return qRound64(t.GetFieldValue(QString::fromLatin1(key)).toDouble() * 100); };
            // A row at the depth of a level kept for turnovers only has no balances.
            const bool noBalances = turnoverOnly && values[1] != 0;
            auto measure = [&](const TFigures& f, const char* debit, const char* credit) {
                switch (type) {
                case 1:
                    return QStringLiteral("%1").arg(units(debit) - units(credit)) + QStringLiteral(" ~ %1").arg(noBalances ? 0 : f[0]);
                case 4:
                    return QStringLiteral("%1").arg(units(debit) - units(credit)) + QStringLiteral(" ~ %1").arg(noBalances ? 0 : f[3]);
                default:
                    return QStringLiteral("%1 %2").arg(units(debit)).arg(units(credit)) + QStringLiteral(" ~ %1 %2").arg(f[1]).arg(f[2]);
                }
            };
            SCOPED_TRACE(QStringLiteral("type %1, values %2/%3, correspondent %4").arg(type).arg(values[0]).arg(values[1]).arg(corr).toStdString());
            auto same = [](const QString& pair) { return pair.section(QStringLiteral(" ~ "), 0, 0) == pair.section(QStringLiteral(" ~ "), 1); };
            const QString rouble = measure(roubles, "_SUMDT_", "_SUMCT_"), currency = measure(amounts, "_SUMCURDT_", "_SUMCURCT_");
            EXPECT_TRUE(same(rouble)) << rouble.toStdString();
            EXPECT_TRUE(same(currency)) << currency.toStdString();
            valueRows += values[0] > 0 && values[0] <= 5;
            groupRows += values[0] > 5 || values[1] > 5;
            deepRows += values[1] != 0;
            turnoverOnlyRows += noBalances && type == 3;
            correspondenceRows += type == 2;
            currencyRows += amounts != TFigures{};
        }
        CloseReportWindows();
    }
    // Every branch was reached by the book.
    EXPECT_GT(accounts, 3);
    EXPECT_GT(valueRows, 10);
    EXPECT_GT(groupRows, 3);
    EXPECT_GT(deepRows, 10);
    EXPECT_GT(turnoverOnlyRows, 0);
    EXPECT_GT(correspondenceRows, 20);
    EXPECT_GT(currencyRows, 0);
    this->Shell.General.erase(QStringLiteral("_IDCUR_"));
}

// The summary of entries of the generated book, by top-level accounts and by sub-accounts: each pair
// of accounts equals the postings of the first tagged with the second as correspondent, less the
// reverse, as hledger sums them.
TYPED_TEST(GeneratedBook, SummaryPairsEqualHledgerByCorrespondentTag)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    if (!this->Load(QStringLiteral("ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ"), QStringLiteral("СВОДНЫЕ_ПРОВОДКИ"),
                    CommercialBook()))
        GTEST_SKIP() << "python3 or hledger is not installed";
    ASSERT_FALSE(this->HasFailure());
    const auto postings = this->Postings(QStringLiteral("RUB"));
    for (const bool bySubAccounts : {false, true}) {
        SCOPED_TRACE(bySubAccounts ? "by sub-accounts" : "top-level accounts");
        auto want = this->SummaryPairs(postings, bySubAccounts);
        TR2003RepForm* form = this->RunSummary(bySubAccounts);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        std::map<std::pair<QString, QString>, qint64> sheet;
        TDnDataSet& t = *form->ReportTable;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            // the rows of the pairs over all currencies (a pair on a currency account has one per
            // currency besides)
            if (t.GetFieldValue(QStringLiteral("_IDCUR_")).toInt() != 0)
                continue;
            const QString d = t.GetFieldValue(QStringLiteral("_CODEACCDT_")).toString().trimmed();
            const QString c = t.GetFieldValue(QStringLiteral("_CODEACCCT_")).toString().trimmed();
            const qint64 kopecks = qRound64(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble() * 100);
            EXPECT_GT(kopecks, 0) << d.toStdString() << "/" << c.toStdString();
            // pairs within one chain move nothing between the accounts compared
            if (this->Chain(d).contains(c) || this->Chain(c).contains(d))
                continue;
            sheet[{d, c}] = kopecks;
        }
        int compared = 0;
        for (const auto& [pair, kopecks] : want) {
            if (kopecks <= 0)
                continue;
            ++compared;
            SCOPED_TRACE((pair.first + QLatin1Char('/') + pair.second).toStdString());
            EXPECT_EQ(sheet[pair], kopecks);
        }
        // Nothing more: each pair of the sheet is one of hledger's, on the side of its positive amount.
        for (const auto& [pair, kopecks] : sheet)
            EXPECT_EQ(want[pair], kopecks) << pair.first.toStdString() << "/" << pair.second.toStdString();
        EXPECT_GE(compared, bySubAccounts ? 50 : 3);
        CloseReportWindows();
    }
}

// The summary of entries of the generated book in one of its currencies, by top-level accounts and by
// sub-accounts: only the entries of the chosen currency are summed; each pair's amount equals
// hledger's roubles of the postings tagged with that currency and the correspondent, less the
// reverse, and on a pair of element accounts where a currency account takes part its amount in
// currency equals hledger's currency amounts of that account; the currency's name heads the sheet.
TYPED_TEST(GeneratedBook, SummaryInAChosenCurrencyEqualsHledgerOverItsTag)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    if (!this->Load(QStringLiteral("ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ"), QStringLiteral("СВОДНЫЕ_ПРОВОДКИ"),
                    CommercialBook()))
        GTEST_SKIP() << "python3 or hledger is not installed";
    ASSERT_FALSE(this->HasFailure());
    this->Shell.General[QStringLiteral("_IDCUR_")] = QStringLiteral("1");
    // The generator's currency 3 in the currencies' book.
    const int currency = 3;
    const QString name = QStringLiteral("Доллар США");
    this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), {{QStringLiteral("_ID_"), cds::Value(currency)},
                                                         {QStringLiteral("_CODE_"), cds::Value(QStringLiteral("840"))},
                                                         {QStringLiteral("_DESCR_"), cds::Value(name)},
                                                         {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                                                         {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}});
    const auto roubles = this->Postings(QStringLiteral("RUB"), currency);
    const auto amounts = this->Postings(QStringLiteral("CUR") + QChar(u'@' + currency), currency);
    for (const bool bySubAccounts : {false, true}) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(name, bySubAccounts ? QStringLiteral("by sub-accounts") : QStringLiteral("top-level accounts"))
                         .toStdString());
        auto want = this->SummaryPairs(roubles, bySubAccounts);
        TR2003RepForm* form = this->RunSummary(bySubAccounts, currency);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_TRUE(form->Report->ReportText2.contains(name)) << form->Report->ReportText2.toStdString();
        std::map<std::pair<QString, QString>, std::pair<qint64, qint64>> sheet;
        TDnDataSet& t = *form->ReportTable;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            // one row per pair: the chosen currency is the only one summed
            EXPECT_EQ(t.GetFieldValue(QStringLiteral("_IDCUR_")).toInt(), 0);
            const QString d = t.GetFieldValue(QStringLiteral("_CODEACCDT_")).toString().trimmed();
            const QString c = t.GetFieldValue(QStringLiteral("_CODEACCCT_")).toString().trimmed();
            if (this->Chain(d).contains(c) || this->Chain(c).contains(d))
                continue;
            sheet[{d, c}] = {qRound64(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble() * 100),
                             qRound64(t.GetFieldValue(QStringLiteral("_SUMCUR_")).toDouble() * 100)};
        }
        int compared = 0, inCurrency = 0;
        for (const auto& [pair, kopecks] : want) {
            if (kopecks <= 0)
                continue;
            ++compared;
            EXPECT_EQ(sheet[pair].first, kopecks) << pair.first.toStdString() << "/" << pair.second.toStdString();
        }
        for (const auto& [pair, sums] : sheet) {
            SCOPED_TRACE((pair.first + QLatin1Char('/') + pair.second).toStdString());
            EXPECT_EQ(want[pair], sums.first);
            const TBookAccount &d = this->FChart[pair.first], &c = this->FChart[pair.second];
            if (d.Group || c.Group || !(d.Currency || c.Currency))
                continue;
            // the currency account's own postings with the other as correspondent
            auto at = [&amounts](const QString& a, const QString& b) {
                const auto it = amounts.find({a, b});
                return it == amounts.end() ? qint64(0) : it->second;
            };
            EXPECT_EQ(sums.second, d.Currency ? at(pair.first, pair.second) : -at(pair.second, pair.first));
            ++inCurrency;
        }
        EXPECT_GE(compared, bySubAccounts ? 10 : 2);
        if (bySubAccounts) {
            EXPECT_GT(inCurrency, 0);
            ExpectXlsReadBack(*form->Report, this->Forms.path());
        }
        CloseReportWindows();
    }
    this->Shell.General.erase(QStringLiteral("_IDCUR_"));
}

// The sheet by budget account number of a generated budget book, every part on, with КОСГУ off, and
// filtered by a group of classification codes: each line equals hledger's figures of the accounts of
// its classification code, account and КОСГУ; an account kept by КОСГУ for turnovers only carries
// its balances on the "000" line; the off-balance account is never listed.
TYPED_TEST(GeneratedBook, BudgetSheetLinesEqualHledgerPerCodeAccountAndKosgu)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Shell.Budget = true;
    if (!this->Load(QStringLiteral("ОТЧЕТ.ОСВ_ПО_ЕПС"), QStringLiteral("ОСВ_ЕПС"),
                    {QStringLiteral("--entries"), QStringLiteral("1500"), QStringLiteral("--budget"),
                     QStringLiteral("%1,%2").arg(kKbk).arg(kKosgu)})) {
        this->Shell.Budget = false;
        GTEST_SKIP() << "python3 or hledger is not installed";
    }
    ASSERT_FALSE(this->HasFailure());
    const auto roubles = this->Figures(QStringLiteral("RUB"));
    // The codes of the books as the generator wrote them.
    std::map<int, QString> kbk, kosgu;
    {
        QFile values(this->FDir + QStringLiteral("/analytics.csv"));
        ASSERT_TRUE(values.open(QIODevice::ReadOnly));
        for (const QString& line : QString::fromUtf8(values.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1)) {
            const QStringList f = SplitCsvLine(line);
            (f[0].toInt() == kKbk ? kbk : kosgu)[f[1].toInt()] = f[2];
        }
    }
    const struct
    {
        const char* Name;
        QStringList Ticked;
        int KbkFilter;
    } cases[] = {{"every part", {}, 0},
                 {"КОСГУ off", {QStringLiteral("ctDBCheckBoxNoKOSGU")}, 0},
                 {"the codes of group 6", {QStringLiteral("ctDBCheckBoxFLTRKBK")}, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool noKosgu = c.Ticked.contains(QStringLiteral("ctDBCheckBoxNoKOSGU"));
        // The lines from hledger's accounts: key "kbk|account|analytic|kosgu" -> balances netted on
        // the line, turnovers.
        std::map<QString, TFigures> want;
        TFigures total{};
        for (const auto& [name, figures] : roubles) {
            const TJournalAccount a = Parsed(name);
            const TBookAccount& account = this->FChart[a.Code];
            if (account.OffBalance)
                continue;
            if (c.KbkFilter != 0 && !this->IsIn(kKbk, a.Values[0], c.KbkFilter))
                continue;
            const QString key = QString(kbk[a.Values[0]]).remove(QLatin1Char(' ')) + QLatin1Char('|') + a.Code.left(3)
                                + QLatin1Char('|') + a.Code.mid(4);
            const bool turnoverOnly = account.TurnoverOnly.contains(QLatin1Char('2'));
            TFigures& line = want[key + QLatin1Char('|') + (noKosgu ? QString() : kosgu[a.Values[1]])];
            line[1] += figures[1];
            line[2] += figures[2];
            total[1] += figures[1];
            total[2] += figures[2];
            TFigures& balances = noKosgu || !turnoverOnly ? line : want[key + QStringLiteral("|000")];
            balances[0] += figures[0];
            balances[3] += figures[3];
            if (!noKosgu && turnoverOnly) {
                // the "000" line shows the turnovers too
                balances[1] += figures[1];
                balances[2] += figures[2];
            }
        }
        RunReportByNumber(nullptr, 904, 0, false);
        auto* form = qobject_cast<TR2021RepForm*>(OpenReportForm());
        ASSERT_NE(form, nullptr);
        form->ctDBEditBDate->setText(kBegin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(kEnd.toString(QStringLiteral("dd.MM.yyyy")));
        for (QCheckBox* box : form->findChildren<QCheckBox*>())
            if (box->objectName().startsWith(QStringLiteral("ctDBCheckBox")))
                box->setChecked(c.Ticked.contains(box->objectName()));
        if (c.KbkFilter != 0)
            form->ctRefChoiceFrameKBK->TakeFoundElement(c.KbkFilter);
        form->cmdGetReport->trigger();
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        // Each line's balances on their side; the grand total's the sums of the lines' sides.
        std::map<QString, QString> sheet, expected;
        qint64 sides[4] = {};
        for (auto& [key, f] : want) {
            if (f == TFigures{})
                continue;
            const auto side = [](qint64 net) { return QStringLiteral("%1 %2").arg(std::max<qint64>(net, 0)).arg(std::max<qint64>(-net, 0)); };
            expected[key] = side(f[0]) + QStringLiteral(" %1 %2 ").arg(f[1]).arg(f[2]) + side(f[3]);
            sides[0] += std::max<qint64>(f[0], 0);
            sides[1] += std::max<qint64>(-f[0], 0);
            sides[2] += std::max<qint64>(f[3], 0);
            sides[3] += std::max<qint64>(-f[3], 0);
        }
        expected[QStringLiteral("Итого")] =
            QStringLiteral("%1 %2 %3 %4 %5 %6").arg(sides[0]).arg(sides[1]).arg(total[1]).arg(total[2]).arg(sides[2]).arg(sides[3]);
        TDnDataSet& t = *form->ReportTable;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            auto text = [&t](const char* key) { return t.GetFieldValue(QString::fromLatin1(key)).toString().trimmed(); };
            QStringList amounts;
            for (const char* key : {"_BSALDODT_", "_BSALDOCT_", "_OBOROTDT_", "_OBOROTCT_", "_ESALDODT_", "_ESALDOCT_"})
                amounts << QString::number(qRound64(t.GetFieldValue(QString::fromLatin1(key)).toDouble() * 100));
            const QString key = text("_TYPE_") == QStringLiteral("1")
                                    ? QStringLiteral("Итого")
                                    : QStringList{text("_CODEKBK_"), text("_CODEACC_"), text("_CODEACCSS_"), text("_CODEKOSGU_")}.join(QLatin1Char('|'));
            EXPECT_NE(text("_CODEACC_"), QStringLiteral("17"));
            sheet[key] = amounts.join(QLatin1Char(' '));
        }
        // Lines of a code whose figures are all zero may stand in the sheet: only the others are asked for.
        for (auto it = sheet.begin(); it != sheet.end();)
            it = !expected.count(it->first) && it->second == QStringLiteral("0 0 0 0 0 0") ? sheet.erase(it) : std::next(it);
        EXPECT_EQ(sheet, expected);
        EXPECT_GT(expected.size(), 10u);
        CloseReportWindows();
    }
    this->Shell.Budget = false;
}
