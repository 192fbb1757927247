// The deletion of the data before 01.02.2025 on both storages, through its window: the journal rows,
// entries, turnovers, totals rows and document rows before the date go (read back by isql-fb and
// python3-dbfread), a document kind with more ids than 1,000 characters hold is deleted in several
// listed statements, the material card holds at the date the balance the register gave for it
// before the run, the totals of February and March stay row by row, and the options record the new
// start. A date other than the start of the stock balances, a date that is not a date and a user
// who is no administrator are refused with nothing deleted.

#include "tDataTools.h"
#include "tDocumentFixture.h"

#include "core/util/uMessageBox.h"
#include "service/datatools/uDeletePeriod.h"
#include "service/datatools/uDeletePeriodForm.h"
#include "service/datatools/uVerifiedCopy.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace tDocumentFixture;
using namespace tDataTools;

namespace tDeletePeriod {


template <typename T>
class DeletePeriod : public TDocumentsSuite<T::value>
{
public:
    void SetUp() override
    {
        TDocumentsSuite<T::value>::SetUp();
        VerifiedCopyHook() = [this](QString&) { return ++Copies, true; };
        WasStart = this->Host().OptionByKey(QStringLiteral("_BDATESCRD_"));
        WasYear = this->Host().OptionByKey(QStringLiteral("_BYEAR_"));
    }
    void TearDown() override
    {
        VerifiedCopyHook() = nullptr;
        this->Host().FullRightsHook = nullptr;
        SetOption(QStringLiteral("_BDATESCRD_"), WasStart);
        SetOption(QStringLiteral("_BYEAR_"), WasYear);
    }
    void SetOption(const QString& name, const cds::Value& value) { SetGeneralOption(this->Host(), name, value); }
    QStringList Stored(const QString& key, const QStringList& columns) { return StoredRows(this->Host(), key, columns); }
    // The rows of a table dated before the date (or without a date) as read back: dates are read
    // as "yyyy-mm-dd" by both readers.
    int DatedBefore(const QString& key, const QString& column, const QString& iso)
    {
        int n = 0;
        for (const QString& r : Stored(key, {column}))
            if (r.isEmpty() || r < iso)
                ++n;
        return n;
    }
    std::unique_ptr<TDeletePeriodForm> Window(const QString& date, bool cards, bool period)
    {
        auto form = std::make_unique<TDeletePeriodForm>();
        form->ctInitDateStringFrameEDate->ctMaskEdit->setText(date);
        form->ctPanelPeriodExit();
        form->ctCheckIsSetDateMPZ->setChecked(cards);
        form->ctCheckIsDeletePeriod->setChecked(period);
        return form;
    }
    int Copies = 0;
    cds::Value WasStart, WasYear;
};

using Storages = ::testing::Types<std::true_type, std::false_type>;
TYPED_TEST_SUITE(DeletePeriod, Storages);

TEST(DeletePeriodChunks, IdsAreCutAfterTheLastWholeIdWithinTheLimit)
{
    struct TCase
    {
        std::vector<qint64> Ids;
        int Limit;
        QStringList Chunks;
    };
    const std::vector<TCase> cases = {
        {{}, 1000, {}},
        {{1, 2, 3}, 1000, {QStringLiteral("1,2,3")}},
        {{10, 20, 30}, 5, {QStringLiteral("10,20"), QStringLiteral("30")}},
        {{123456}, 3, {QStringLiteral("123456")}},   // an id longer than the limit goes alone
        {{1, 2, 3, 4}, 3, {QStringLiteral("1,2"), QStringLiteral("3,4")}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TDeletePeriod::Chunks(c.Ids, c.Limit), c.Chunks);
    std::vector<qint64> many;
    for (qint64 id = 100000; id < 100400; ++id)
        many.push_back(id);
    const QStringList chunks = TDeletePeriod::Chunks(many);
    ASSERT_EQ(chunks.size(), 3);
    for (const QString& chunk : chunks)
        EXPECT_LE(chunk.size(), 1000);
    EXPECT_EQ(chunks.join(QLatin1Char(',')).split(QLatin1Char(',')).size(), 400);
}

TYPED_TEST(DeletePeriod, DataBeforeTheDateIsDeleted)
{
    auto& host = this->Host();
    const QString kind = QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ");
    const int kindId = host.KindId(kind);
    const QString journalKey = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), entries = QStringLiteral("ЖУРНАЛ.ПРОВОДКИ");
    const QString header = QStringLiteral("ДОКУМЕНТ.") + kind, rows = QStringLiteral("ДОК.ТАБЛИЦА.") + kind;
    const QString totals = QStringLiteral("РЕГИСТР.БУХИТОГИ"), cards = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),
                  moves = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ");
    this->SetOption(QStringLiteral("_BDATESCRD_"), cds::Value(QDate(2025, 1, 1)));
    this->SetOption(QStringLiteral("_BYEAR_"), cds::Value(qint64(2024)));

    // January's documents (enough of them that their ids need several statements), one without a
    // date, February's one; their headers, rows and entries.
    QList<QVariantMap> january;
    for (int i = 0; i < 350; ++i)
        january << QVariantMap{{QStringLiteral("IDCODE_"), kindId}, {QStringLiteral("DOCDATE_"), QDate(2025, 1, 1 + i % 28)}};
    january << QVariantMap{{QStringLiteral("IDCODE_"), kindId}};
    const QList<int> old = host.AddRows(journalKey, january);
    ASSERT_EQ(old.size(), 351);
    const int february = host.AddRow(journalKey, {{QStringLiteral("IDCODE_"), kindId}, {QStringLiteral("DOCDATE_"), QDate(2025, 2, 10)}});
    QList<QVariantMap> headers, lines, posted;
    for (int id : {old[0], old[1], old[350], february}) {
        headers << QVariantMap{{QStringLiteral("CONNECT_"), id}};
        lines << QVariantMap{{QStringLiteral("CONNECT_"), id}, {QStringLiteral("NPP_"), 1}};
    }
    posted << QVariantMap{{QStringLiteral("CONNECT_"), old[0]}, {QStringLiteral("DOCDATE_"), QDate(2025, 1, 1)}, {QStringLiteral("SUM_"), 10.0}}
           << QVariantMap{{QStringLiteral("CONNECT_"), february}, {QStringLiteral("DOCDATE_"), QDate(2025, 2, 10)}, {QStringLiteral("SUM_"), 20.0}};
    host.AddRows(header, headers);
    host.AddRows(rows, lines);
    host.AddRows(entries, posted);
    // Totals of January, February and March.
    QList<QVariantMap> months;
    for (int m = 1; m <= 3; ++m)
        months << QVariantMap{{QStringLiteral("PERIOD_"), QDate(2025, m, 1)}, {QStringLiteral("TYPE_"), QStringLiteral("0")},
                              {QStringLiteral("MDXKEY_"), QStringLiteral("_9_0_0_0_0_0_1_0_0_")}, {QStringLiteral("SALDOB_"), 100.0 * m},
                              {QStringLiteral("OBDT1_"), 7.5 * m}};
    host.AddRows(totals, months);
    // A material card with its balance stated at 01.01.2025 and receipts in January and February.
    const int card = host.AddRow(cards, {{QStringLiteral("IDNOM_"), 5}, {QStringLiteral("BCOL_"), 10.0}, {QStringLiteral("BSUMSEB_"), 100.0},
                                         {QStringLiteral("ECOL_"), 17.0}, {QStringLiteral("ESUMSEB_"), 170.0}});
    host.AddRows(moves, {QVariantMap{{QStringLiteral("CONNECT_"), card}, {QStringLiteral("DOCDATE_"), QDate(2025, 1, 20)},
                                     {QStringLiteral("DEBCOL_"), 5.0}, {QStringLiteral("SUMSEB_"), 50.0}},
                         QVariantMap{{QStringLiteral("CONNECT_"), card}, {QStringLiteral("DOCDATE_"), QDate(2025, 2, 5)},
                                     {QStringLiteral("DEBCOL_"), 2.0}, {QStringLiteral("SUMSEB_"), 20.0}}});
    const QStringList keep = {QStringLiteral("PERIOD_"), QStringLiteral("SALDOB_"), QStringLiteral("OBDT1_"), QStringLiteral("MDXKEY_")};
    QStringList laterTotals;
    for (const QString& r : this->Stored(totals, keep))
        if (r >= QLatin1String("2025-02"))
            laterTotals << r;
    ASSERT_EQ(laterTotals.size(), 2) << this->Stored(totals, keep).join(QLatin1Char(' ')).toStdString();

    QStringList monitor;
    host.MonitorHook = [&](const QString& line) { monitor << line; };
    auto unhook = qScopeGuard([&] { host.MonitorHook = nullptr; });
    auto form = this->Window(QStringLiteral("01.02.2025"), true, true);
    TScriptedMessageBoxes answers({IDOK});
    form->ctBitBtnConvert->click();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Обработка выполнена!"));
    EXPECT_EQ(this->Copies, 1);

    const QString before = QStringLiteral("2025-02-01");
    EXPECT_EQ(this->DatedBefore(journalKey, QStringLiteral("DOCDATE_"), before), 0);
    EXPECT_EQ(this->DatedBefore(entries, QStringLiteral("DOCDATE_"), before), 0);
    EXPECT_EQ(this->DatedBefore(moves, QStringLiteral("DOCDATE_"), before), 0);
    EXPECT_EQ(this->DatedBefore(totals, QStringLiteral("PERIOD_"), before), 0);
    QSet<QString> gone;
    for (int id : old)
        gone.insert(QString::number(id));
    for (const QString& key : {header, rows})
        for (const QString& r : this->Stored(key, {QStringLiteral("CONNECT_")}))
            EXPECT_FALSE(gone.contains(r)) << key.toStdString() << " " << r.toStdString();
    EXPECT_TRUE(this->Stored(rows, {QStringLiteral("CONNECT_")}).contains(QString::number(february)));
    QStringList after;
    for (const QString& r : this->Stored(totals, keep))
        if (r >= QLatin1String("2025-02"))
            after << r;
    EXPECT_EQ(after, laterTotals);
    // The card: the balance at the date (10 + January's 5), the end balance to today.
    EXPECT_TRUE(this->Stored(cards, {QStringLiteral("ID_"), QStringLiteral("BCOL_"), QStringLiteral("BSUMSEB_"), QStringLiteral("ECOL_")})
                    .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(card)))
                    .value(0)
                    .contains(QRegularExpression(QStringLiteral("^%1\\|15(\\.0+)?\\|150(\\.0+)?\\|17(\\.0+)?$").arg(card))))
        << this->Stored(cards, {QStringLiteral("ID_"), QStringLiteral("BCOL_"), QStringLiteral("BSUMSEB_"), QStringLiteral("ECOL_")}).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(host.OptionByKey(QStringLiteral("_BDATESCRD_")).toDate(), QDate(2025, 2, 1));
    EXPECT_EQ(host.OptionByKey(QStringLiteral("_BYEAR_")).toInt(), 2025);
    // The rows of the kind went in several statements of at most 1,000 characters of ids, each listed.
    const QString rowsTable = TableOf(rows);
    const QStringList statements = monitor.filter(QStringLiteral("DELETE FROM %1 WHERE").arg(rowsTable));
    ASSERT_GE(statements.size(), 1);
    const QStringList entryStatements = monitor.filter(QStringLiteral("DELETE FROM %1 WHERE").arg(TableOf(entries)));
    EXPECT_GE(entryStatements.size(), 2) << monitor.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : entryStatements)
        EXPECT_LE(line.section(QLatin1Char('('), 2).size(), 1000 + 3) << line.toStdString();
}

TYPED_TEST(DeletePeriod, RefusalsDeleteNothing)
{
    auto& host = this->Host();
    this->SetOption(QStringLiteral("_BDATESCRD_"), cds::Value(QDate(2024, 1, 1)));
    const int kindId = host.KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"));
    const int doc = host.AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {{QStringLiteral("IDCODE_"), kindId}, {QStringLiteral("DOCDATE_"), QDate(2023, 5, 5)}});
    auto stays = [&] { return this->Stored(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {QStringLiteral("ID_")}).contains(QString::number(doc)); };
    const QString refusal = QStringLiteral("Обработка невозможна!\rДата начала расчета остатков\rне совпадает с датой начала работы с системой!");
    struct TCase
    {
        const char* Date;
        bool Admin;
        QString Text;
    };
    const std::vector<TCase> cases = {
        {"01.02.2025", true, refusal},                        // not the start of the stock balances
        {"31.02.2025", true, refusal},                        // not a date
        {"01.01.2024", false, QStringLiteral("Обработка невозможна! Права на обработку имеет только администратор!")},
    };
    for (const TCase& c : cases) {
        host.FullRightsHook = [&] { return c.Admin; };
        auto form = this->Window(QString::fromLatin1(c.Date), false, true);
        TScriptedMessageBoxes answers({IDOK, IDOK});
        form->ctBitBtnConvert->click();
        ASSERT_GE(answers.Asked().size(), 1u) << c.Date;
        EXPECT_EQ(answers.Asked()[0].Text, c.Text) << c.Date;
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Контроль"));
        answers.DiscardPending();
        EXPECT_TRUE(stays()) << c.Date;
    }
    host.FullRightsHook = nullptr;
    // With neither box ticked nothing changes and the run is done.
    auto form = this->Window(QStringLiteral("01.01.2024"), false, false);
    TScriptedMessageBoxes answers({IDOK});
    form->ctBitBtnConvert->click();
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Обработка выполнена!"));
    EXPECT_TRUE(stays());
    EXPECT_EQ(this->Copies, 0);
    host.Exec(QStringLiteral("DELETE FROM %1 WHERE ID_ = %2").arg(TableOf(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"))).arg(doc));
}

}  // namespace tDeletePeriod
