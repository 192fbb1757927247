// "Конвертация счетов" on both storage kinds over a correspondence that has a reused id, two old
// accounts mapped to one new account, a deleted account, the credit account 106 recoded by the
// debited fixed-asset account, a material and a nomenclature item whose accounts follow their
// property group, and a payment order. The balances per new account after the run
// equal hledger's balance of the old entries mapped through the correspondence by a script that
// reads the old rows exported before the run; the working chart is read back by isql-fb or
// python3-dbfread and compared with the rows worked out by hand.

#include "tConvFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace tConv;

namespace tConvertAccounts {

const QString kNewChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ");
const QString kChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ");

// Maps the old entries through the correspondence (old code -> new code, the credit account 106
// recoded by the fifth character of a debited 101 account, the debited account of a fixed asset,
// a material or a nomenclature item moved to its property group) and writes them as an hledger
// journal.
const char* const kMapScript = R"(
import sys
pairs = dict(l.rstrip('\n').split(';') for l in open(sys.argv[2], encoding='utf-8') if l.strip())
def new(code):
    best = ''
    for old in pairs:
        if (code == old or code.startswith(old + '.')) and len(old) > len(best):
            best = old
    return pairs[best] + code[len(best):] if best else code
out = open(sys.argv[3], 'w', encoding='utf-8')
for l in open(sys.argv[1], encoding='utf-8'):
    date, dt, ct, s, group = l.rstrip('\n').split(';')
    dt, ct = new(dt), new(ct)
    if group and dt[4] != group:
        dt = dt[:4] + group + dt[5:]
    if dt.startswith('101') and ct.startswith('106') and dt[4] != ct[4]:
        ct = ct[:4] + dt[4] + ct[5:]
    out.write('%s entry\n    a%s  %s\n    a%s\n\n' % (date, dt.strip(), s, ct.strip()))
)";

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString Balance(const QString& journal)
{
    return RunTool(QStringLiteral("hledger"), {QStringLiteral("-f"), journal, QStringLiteral("balance"), QStringLiteral("--flat"),
                                           QStringLiteral("--no-total")});
}

void Write(const QString& path, const QStringList& lines)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

class ConvertAccounts : public TConvSuite
{
protected:
    QHash<int, QString> Codes()
    {
        QHash<int, QString> codes;
        for (const QString& row : Read(kChart, QString(), {"ID_", "CODE_"}))
            codes.insert(row.section(QLatin1Char('|'), 0, 0).toInt(), row.section(QLatin1Char('|'), 1));
        return codes;
    }
    // "date;debit;credit;sum;property group of the debited asset" of every entry, codes from the
    // working chart as it stands.
    QStringList Entries(const QHash<int, QString>& groups)
    {
        const QHash<int, QString> codes = Codes();
        QStringList out;
        for (const QString& row : Read(kEntries, QString(), {"DOCDATE_", "IDACCDT_", "IDACCCT_", "SUM_", "IDANL3DT_"})) {
            const QStringList c = row.split(QLatin1Char('|'));
            out << QStringLiteral("%1;%2;%3;%4;%5").arg(QDate::fromString(c[0], QStringLiteral("dd.MM.yyyy")).toString(Qt::ISODate),
                                                        codes.value(c[1].toInt()), codes.value(c[2].toInt()), c[3], groups.value(c[4].toInt()));
        }
        return out;
    }
};

}  // namespace tConvertAccounts

using namespace tConvertAccounts;

TEST_P(ConvertAccounts, BalancesPerNewAccountEqualTheOldEntriesMappedThroughTheCorrespondence)
{
    // the fixed-asset accounts of the old chart
    for (const char* code : {"101", "101.31", "106", "106.11"})
        AddAccount(QString::fromUtf8(code), QString());
    AddAccount(QStringLiteral("101.31.2"), QStringLiteral("ВБ"), 3);
    AddAccount(QStringLiteral("106.11.2"), QStringLiteral("ВБ"), 2);
    // the stock accounts of the old chart: the material or the nomenclature item third
    for (const char* code : {"105.31", "105.32"})
        AddAccount(QString::fromUtf8(code), QString());
    AddAccount(QStringLiteral("105.31.2"), QStringLiteral("ВБ"), 3, kChart, QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"));
    AddAccount(QStringLiteral("105.32.2"), QStringLiteral("ВБ"), 3, kChart, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    // the new chart
    for (const char* code : {"101", "101.21", "101.31", "105", "105.46", "106", "106.11", "106.21", "106.31", "302", "302.30", "401", "401.20", " 18", " 18.01"})
        AddAccount(QString::fromUtf8(code), QString(), 0, kNewChart);
    for (const char* code : {"101.21.2", "101.31.2"})
        AddAccount(QString::fromUtf8(code), QStringLiteral("ВБ"), 3, kNewChart);   // the fixed asset third
    for (const char* code : {"105.46.2", "106.11.2", "106.21.2", "106.31.2", "302.30.2", "401.20.2", " 18.01.2"})
        AddAccount(QString::fromUtf8(code), QStringLiteral("ВБ"), 2, kNewChart);
    AddAccount(QStringLiteral("105.46.1"), QStringLiteral("БТ"), 2, kNewChart);
    AddAccount(QStringLiteral("302.30.1"), QStringLiteral("БТ"), 2, kNewChart);
    for (const char* code : {"105.21", "105.31", "105.22", "105.32"})
        AddAccount(QString::fromUtf8(code), QString(), 0, kNewChart);
    for (const char* code : {"105.21.2", "105.31.2"})
        AddAccount(QString::fromUtf8(code), QStringLiteral("ВБ"), 3, kNewChart, QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"));
    for (const char* code : {"105.22.2", "105.32.2"})
        AddAccount(QString::fromUtf8(code), QStringLiteral("ВБ"), 3, kNewChart, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    // the correspondence, old code -> new code
    const QList<std::pair<QString, QString>> pairs = {{"105.36", "105.46"}, {"302.31", "302.30"}, {"302.34", "302.30"}, {"109.80", ""},
                                                      {"401.20", "401.20"}, {"101.31", "101.31"}, {"106.11", "106.11"},
                                                      {"105.31", "105.31"}, {"105.32", "105.32"}};
    QStringList map;
    for (const auto& [from, to] : pairs) {
        AddRow(QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ"),
               {{"CODE_", from}, {"ACCSR_", from}, {"IDACCSR_", Acc(from)}, {"ACCDT_", to}, {"IDACCDT_", to.isEmpty() ? 0 : Acc(to, kNewChart)},
                {"ELEMENT_", "1"}, {"DEL_", "0"}});
        if (!to.isEmpty())
            map << from + QLatin1Char(';') + to;
    }
    // a quarter of entries on the old chart
    // a fixed asset of the especially valuable group on an account of another group
    const int asset = AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{"CODE_", "ОС1"}, {"DESCR_", "Станок"}, {"GRUPIMU_", "2"}, {"ELEMENT_", "1"},
                                                             {"DEL_", "0"}, {"IDACCNOM_", Acc("101.31.2")}});
    // a material of the especially valuable group on the account of a sub-account of group 3, and a
    // nomenclature item the same way; a material without a group stays where it is
    const int material = AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{"CODE_", "М1"}, {"DESCR_", "Компьютер"}, {"GRUPIMU_", "2"}, {"ELEMENT_", "1"},
                                                                       {"DEL_", "0"}, {"IDACCNOM_", Acc("105.31.2")}});
    const int plain = AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{"CODE_", "М2"}, {"DESCR_", "Бумага"}, {"ELEMENT_", "1"},
                                                                    {"DEL_", "0"}, {"IDACCNOM_", Acc("105.31.2")}});
    const int item = AddRow(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{"CODE_", "Н1"}, {"DESCR_", "Принтер"}, {"GRUPIMU_", "2"}, {"ELEMENT_", "1"},
                                                                      {"DEL_", "0"}, {"IDACCNOM_", Acc("105.32.2")}});
    const QHash<int, QString> groups = {{asset, QStringLiteral("2")}, {material, QStringLiteral("2")}, {item, QStringLiteral("2")}};
    ASSERT_FALSE(groups.contains(plain));
    struct TEntry { int Month; const char* Dt; const char* Ct; double Sum; int Asset; };
    const TEntry entries[] = {{10, "105.36.1", "302.34.1", 100, 0}, {10, "105.36.2", "302.34.2", 200, 0}, {11, "105.36.2", "302.31.2", 30, 0},
                              {11, "302.31.2", "401.20.2", 50, 0},  {12, "101.31.2", "106.11.2", 70, asset}, {12, "101.31.2", "106.11.2", 5, 0},
                              {12, "302.34.2", "105.36.2", 15.5, 0}, {11, "105.31.2", "302.34.2", 40, material}, {11, "105.31.2", "302.34.2", 8, plain},
                              {12, "105.32.2", "302.31.2", 25, item}};
    QList<QVariantMap> rows;
    for (const TEntry& e : entries)
        rows << QVariantMap{{"DOCDATE_", QDate(2010, e.Month, 5)}, {"IDACCDT_", Acc(QString::fromUtf8(e.Dt))},
                            {"IDACCCT_", Acc(QString::fromUtf8(e.Ct))}, {"SUM_", e.Sum}, {"IDANL3DT_", e.Asset}};
    ASSERT_EQ(Host().AddRows(kEntries, rows).size(), int(std::size(entries)));
    // a payment order from the personal account
    const int header = AddRow(QStringLiteral("ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"),
                              {{"CONNECT_", 4242}, {"IDDOG_", 777}, {"IDACCBS_", Acc("201.11.2")}, {"IDANL1BS_", 11}, {"IDANL5BS_", 15}});
    AddRow(QStringLiteral("ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), {{"CONNECT_", 4242}, {"IDACCBS_", Acc("201.11.2")}, {"IDANL4BS_", 5}});

    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("old.csv")), Entries(groups));
    Write(dir.filePath(QStringLiteral("map.csv")), map);
    RunTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kMapScript), dir.filePath(QStringLiteral("old.csv")),
                                    dir.filePath(QStringLiteral("map.csv")), dir.filePath(QStringLiteral("expected.journal"))});
    const QString expected = Balance(dir.filePath(QStringLiteral("expected.journal")));
    for (const char* moved : {"a302.30.2", "a105.21.2", "a105.22.2"})
        ASSERT_TRUE(expected.contains(QString::fromUtf8(moved))) << moved << expected.toStdString();

    TScriptedMessageBoxes boxes({IDYES});
    auto run = NewRun({0});
    ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
    EXPECT_EQ(run->Results[0], TConvertPSBudjet::TStageResult::Done) << run->Messages.join('\n').toStdString();

    QStringList after;
    for (const QString& e : Entries({})) {
        const QStringList c = e.split(QLatin1Char(';'));
        after << QStringLiteral("%1 entry\n    a%2  %3\n    a%4\n").arg(c[0], c[1].trimmed(), c[3], c[2].trimmed());
    }
    Write(dir.filePath(QStringLiteral("after.journal")), after);
    EXPECT_EQ(Balance(dir.filePath(QStringLiteral("after.journal"))).toStdString(), expected.toStdString());

    // The working chart worked out by hand: the groups and accounts keep their ids under their new
    // codes, 302.34.2 is left without data beside 302.30.2, 109.80 is gone, 106.31.2 and 18.01.2
    // are new rows.
    const QHash<int, QString> codes = Codes();
    EXPECT_EQ(codes.value(Acc("105.36")), QStringLiteral("105.46"));
    EXPECT_EQ(codes.value(Acc("105.36.1")), QStringLiteral("105.46.1"));
    EXPECT_EQ(codes.value(Acc("302.31")), QStringLiteral("302.30"));
    EXPECT_EQ(codes.value(Acc("302.31.2")), QStringLiteral("302.30.2"));
    EXPECT_EQ(codes.value(Acc("302.34.1")), QStringLiteral("302.30.1"));
    EXPECT_FALSE(codes.contains(Acc("109.80")));
    EXPECT_FALSE(codes.contains(Acc("109.80.2")));
    // the sub-account of the second group mapped to 302.30 stands under the group written for it
    EXPECT_EQ(Read(kChart, QStringLiteral("ID_ = %1").arg(Acc("302.34.1")), {"PARENT_"}), QStringList{QString::number(Acc("302.31"))});
    const QString table = Dbf() ? Db->Location() + QStringLiteral("/SET0011.DBF") : QString();
    const QStringList stored = Dbf() ? tDocumentFixture::DbfRows(table, {"CODE_", "IFIN_"})
                                     : tDocumentFixture::IsqlRows(Host(), QStringLiteral("SELECT 'R|' || TRIM(CODE_) || '|' || TRIM(IFIN_) FROM SET0011 ORDER BY ID_"));
    auto has = [&stored](const QString& row) { return std::any_of(stored.begin(), stored.end(), [&](const QString& s) {
        return s.simplified().remove(QLatin1Char(' ')) == row; }); };
    EXPECT_TRUE(has(QStringLiteral("106.31.2|ВБ"))) << stored.join('\n').toStdString();
    EXPECT_TRUE(has(QStringLiteral("18.01.2|ВБ"))) << stored.join('\n').toStdString();
    EXPECT_FALSE(has(QStringLiteral("109.80.2|ВБ")));

    // the payment order: the off-balance side from the personal account's code, the contract
    int offBalance = 0;
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        if (it.value().trimmed() == QStringLiteral("18.01.2"))
            offBalance = it.key();
    ASSERT_NE(offBalance, 0);
    const QString k610 = QString::number(Host().BudgetArticle(QStringLiteral("610")));
    EXPECT_EQ(Read(QStringLiteral("ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("ID_ = %1").arg(header),
                   {"IDACCDS_", "IDANL1DS_", "IDANL4DS_", "IDANL5DS_", "IDANL2BS_", "IDANL4BS_"}),
              QStringList{QStringLiteral("%1|11|15|777|%2|777").arg(offBalance).arg(k610)});
    EXPECT_EQ(Read(QStringLiteral("ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QString(), {"IDACCDS_", "IDANL5DS_", "IDANL2BS_", "IDANL4BS_"}),
              QStringList{QStringLiteral("%1|777|%2|5").arg(offBalance).arg(k610)});
    EXPECT_EQ(boxes.Asked().size(), 1u);
    // the asset's own account follows its group
    int group2 = 0;
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        if (it.value() == QStringLiteral("101.21.2"))
            group2 = it.key();
    ASSERT_NE(group2, 0);
    EXPECT_EQ(Read(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("ID_ = %1").arg(asset), {"IDACCNOM_"}), QStringList{QString::number(group2)});
    // the material and the nomenclature item take the new group of their property group; the
    // material without a group keeps its account
    const QString stock2 = QString::number(codes.key(QStringLiteral("105.21"))), item2 = QString::number(codes.key(QStringLiteral("105.22")));
    EXPECT_NE(stock2, QStringLiteral("0"));
    EXPECT_NE(item2, QStringLiteral("0"));
    EXPECT_EQ(Read(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QString(), {"ID_", "IDACCNOM_"}),
              (QStringList{QStringLiteral("%1|%2").arg(material).arg(stock2), QStringLiteral("%1|%2").arg(plain).arg(Acc("105.31.2"))}));
    EXPECT_EQ(Read(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("ID_ = %1").arg(item), {"IDACCNOM_"}), QStringList{item2});
    EXPECT_EQ(Read(kChart, QStringLiteral("ID_ = %1").arg(codes.key(QStringLiteral("105.21.2"))), {"PARENT_", "IFIN_"}),
              QStringList{stock2 + QStringLiteral("|ВБ")});
}

TEST_P(ConvertAccounts, CorrespondenceRowsWithMissingOrDisagreeingAccountsAreListedAndTheStageGoesOn)
{
    AddAccount(QStringLiteral("105"), QString(), 0, kNewChart);
    AddAccount(QStringLiteral("105.46"), QString(), 0, kNewChart);
    AddAccount(QStringLiteral("105.46.2"), QStringLiteral("ВБ"), 2, kNewChart);
    const QString correspondence = QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ");
    // an old code that disagrees with its id, a new account missing from the new chart, a good row
    AddRow(correspondence, {{"CODE_", "1"}, {"ACCSR_", "302.34"}, {"IDACCSR_", Acc("105.36")}, {"ACCDT_", "105.46"}, {"IDACCDT_", Acc("105.46", kNewChart)}});
    AddRow(correspondence, {{"CODE_", "2"}, {"ACCSR_", "302.31"}, {"IDACCSR_", Acc("302.31")}, {"ACCDT_", "302.30"}, {"IDACCDT_", 777777}});
    AddRow(correspondence, {{"CODE_", "3"}, {"ACCSR_", "105.36"}, {"IDACCSR_", Acc("105.36")}, {"ACCDT_", "105.46"}, {"IDACCDT_", Acc("105.46", kNewChart)}});
    TScriptedMessageBoxes boxes({IDYES});
    auto run = NewRun({0});
    ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
    EXPECT_EQ(run->Results[0], TConvertPSBudjet::TStageResult::Done);
    const QString messages = run->Messages.join('\n');
    EXPECT_TRUE(messages.contains(QStringLiteral("счет 302.34 (ID=%1) не найден в плане счетов").arg(Acc("105.36")))) << messages.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("счет 302.30 (ID=777777) не найден в новом плане счетов"))) << messages.toStdString();
    EXPECT_EQ(Read(kChart, QStringLiteral("ID_ = %1").arg(Acc("105.36")), {"CODE_"}), QStringList{QStringLiteral("105.46")});
    EXPECT_EQ(Read(kChart, QStringLiteral("ID_ = %1").arg(Acc("302.31")), {"CODE_"}), QStringList{QStringLiteral("302.31")});
}

TEST_P(ConvertAccounts, WithTheKbkOptionBudgetAccountsTakeTheActivityOfTheirSourceOfFinance)
{
    for (const char* code : {"105", "105.46"})
        AddAccount(QString::fromUtf8(code), QString(), 0, kNewChart);
    AddAccount(QStringLiteral("105.46.1"), QStringLiteral("БТ"), 2, kNewChart);
    AddAccount(QStringLiteral("105.46.2"), QStringLiteral("ВБ"), 2, kNewChart);
    AddAccount(QStringLiteral("105.46.4"), QStringLiteral("СГ"), 2, kNewChart);
    AddRow(QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ"),
           {{"CODE_", "1"}, {"ACCSR_", "105.36"}, {"IDACCSR_", Acc("105.36")}, {"ACCDT_", "105.46"}, {"IDACCDT_", Acc("105.46", kNewChart)}});
    const QString journal = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ");
    Host().AddRows(journal, {{{"DOCDATE_", QDate(2010, 12, 1)}, {"IFIN_", "БТ"}}, {{"DOCDATE_", QDate(2010, 12, 1)}, {"IFIN_", "ВБ"}}});
    const int asset = AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{"CODE_", "ОС1"}, {"DESCR_", "Станок"}, {"ELEMENT_", "1"}, {"DEL_", "0"}, {"IFIN_", "БТ"}});
    // every КБК of the configuration is of the default activity: one line "СГ="
    TScriptedMessageBoxes boxes({IDYES});
    auto run = NewRun({0});
    run->ConvertIfinByKbk = true;
    ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
    EXPECT_EQ(run->Results[0], TConvertPSBudjet::TStageResult::Done) << run->Messages.join('\n').toStdString();
    EXPECT_EQ(run->Replacement.FinanceSourceKbkList, QStringList{QStringLiteral("СГ=")});
    // the budget account keeps its id under the code of the activity, the other follows the chart
    EXPECT_EQ(Read(kChart, QStringLiteral("ID_ = %1").arg(Acc("105.36.1")), {"CODE_", "IFIN_"}), QStringList{QStringLiteral("105.46.4|СГ")});
    EXPECT_EQ(Read(kChart, QStringLiteral("ID_ = %1").arg(Acc("105.36.2")), {"CODE_", "IFIN_"}), QStringList{QStringLiteral("105.46.2|ВБ")});
    EXPECT_EQ(Read(journal, QString(), {"IFIN_"}), (QStringList{"СГ", "ВБ"}));
    EXPECT_EQ(Read(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("ID_ = %1").arg(asset), {"IFIN_"}), QStringList{"СГ"});
}

TEST_P(ConvertAccounts, WithSeveralKbkSourcesAnOffBalanceAssetGathersItsRowsFromTheSiblingAccounts)
{
    // a КБК of another activity: the list has two lines
    const int kbk = AddRow(QStringLiteral("СПРАВОЧНИК.КБК"), {{"CODE_", "99"}, {"DESCR_", "КБК ВБ"}, {"ELEMENT_", "1"}, {"DEL_", "0"}, {"IFIN_", "ВБ"}});
    // the off-balance group and its accounts, the fixed asset third
    auto offBalance = [&](const QString& code, const QString& source, int parent) {
        const int id = AddRow(kChart, {{"CODE_", code}, {"DESCR_", code}, {"PARENT_", parent}, {"ELEMENT_", source.isEmpty() ? "0" : "1"},
                                       {"DEL_", "0"}, {"IFIN_", source}, {"NOBALANCE_", "1"}, {"ACTIVITY_", "1"},
                                       {"IDSC3_", CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.ОС"))}});
        Added[kChart].insert(code, id);
        return id;
    };
    const int group = offBalance(QStringLiteral(" 21"), QString(), 0);
    const int own = offBalance(QStringLiteral(" 21.1"), QStringLiteral("СГ"), group);
    const int sibling = offBalance(QStringLiteral(" 21.2"), QStringLiteral("ВБ"), group);
    ASSERT_NE(kbk, 0);
    // the asset with a КБК gathers its rows; the one without keeps them where they are
    const int asset = AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{"CODE_", "ОС1"}, {"DESCR_", "Станок"}, {"GRUPIMU_", "1"}, {"ELEMENT_", "1"}, {"DEL_", "0"},
                                                             {"IFIN_", "ВБ"}, {"IDKBK_", kbk}, {"IDACCZB_", own}});
    const int other = AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{"CODE_", "ОС2"}, {"DESCR_", "Стол"}, {"GRUPIMU_", "1"}, {"ELEMENT_", "1"}, {"DEL_", "0"},
                                                             {"IFIN_", "СГ"}, {"IDACCZB_", own}});
    Host().AddRows(kEntries, {{{"DOCDATE_", QDate(2010, 12, 1)}, {"IDACCDT_", sibling}, {"IDANL3DT_", asset}, {"SUM_", 10}, {"IFIN_", "СГ"}},
                              {{"DOCDATE_", QDate(2010, 12, 2)}, {"IDACCDT_", sibling}, {"IDANL3DT_", other}, {"SUM_", 20}, {"IFIN_", "СГ"}}});
    TScriptedMessageBoxes boxes({IDYES});
    auto run = NewRun({0});
    run->ConvertIfinByKbk = true;
    ASSERT_TRUE(run->RunChosen()) << run->Error.toStdString();
    EXPECT_EQ(run->Results[0], TConvertPSBudjet::TStageResult::Done) << run->Messages.join('\n').toStdString();
    ASSERT_EQ(run->Replacement.FinanceSourceKbkList.size(), 2);
    EXPECT_EQ(Read(kEntries, QString(), {"IDACCDT_", "IDANL3DT_", "IFIN_"}),
              (QStringList{QStringLiteral("%1|%2|ВБ").arg(own).arg(asset), QStringLiteral("%1|%2|СГ").arg(sibling).arg(other)}));
}

INSTANTIATE_TEST_SUITE_P(Storages, ConvertAccounts, ::testing::Values("INTERBASE", "DBF"));
