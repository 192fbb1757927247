/*
 * Builds a throwaway accounting database in a temporary directory, fills it through the same CSV
 * loader the posting uses, and reads the register back as plain rows for tests to compare. The
 * constructor writes chart.csv once and Post reads that file again on each call, so the host must
 * have opened without a Failure first. Post adds to whatever the journal and register already
 * hold; Clear empties both between scenarios. Stored reads through a new data set each time, so it
 * shows what reached the storage.
 */
#include "tTotalsFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"

#include <QFile>

namespace tTotalsFixture {

namespace {

// Line order fixes the account ids: 50 is second and gets id 2, 51 is last and gets id 9.
// Inserting a line in the middle shifts the Acc constants and the keys spelled out in tests, so
// new accounts belong at the end. The final 2 on 60.01 marks its second analytics as
// turnover-only.
const char* const kChart =
    "code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
    "10,Материалы,,0,1,1,0,0,5,0,0,0,0,\n"
    "50,Касса,,0,1,0,0,0,0,0,0,0,0,\n"
    "52,Валютный счет,,0,1,0,1,0,0,0,0,0,0,\n"
    "60,Поставщики,,1,2,0,0,0,0,0,0,0,0,\n"
    "60.01,Поставщики расчеты,60,0,2,0,0,0,9,3,0,0,0,2\n"
    "60.02,Авансы,60,0,3,0,0,0,9,0,0,0,0,\n"
    "99,Прибыли,,0,3,0,0,0,0,0,0,0,0,\n"
    "70,Пустая группа,,1,2,0,0,0,0,0,0,0,0,\n"
    "51,Расчетный счет,,0,1,0,0,0,0,0,0,0,0,\n";

// The value is unused; initialising it installs the reporter before any test runs, so a scripted
// message box problem fails the current test.
const bool kReporter = [] {
    TScriptedMessageBoxes::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    return true;
}();

}  // namespace

// Produces 23 fields in the order of the header that Post writes, so both must change together.
// With "cur=3 sumcur=50" those two columns are filled and the others keep their defaults. An
// unknown key is silently ignored, and values cannot hold spaces or commas.
QString Entry(const QString& date, const QString& time, const QString& debit, const QString& credit,
              const QString& amount, const QString& extras)
{
    QMap<QString, QString> x;
    for (const QString& part : extras.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        x.insert(part.section(QLatin1Char('='), 0, 0), part.section(QLatin1Char('='), 1));
    auto v = [&x](const char* key, const char* def) { return x.value(QString::fromLatin1(key), QString::fromUtf8(def)); };
    return QStringList{date, time, debit, v("da1", "0"), v("da2", "0"), "0", "0", "0", v("dkind", ""), credit,
                       v("ca1", "0"), v("ca2", "0"), "0", "0", "0", v("ckind", ""), amount, v("sumcur", "0"),
                       v("qty", "0"), v("cur", "0"), v("url", "1"), v("ua", "0"), v("posted", "1")}
        .join(QLatin1Char(','));
}

TTotalsDb::TTotalsDb(const QString& kind) : Kind(kind)
{
    const QString location = Dir.path() + (kind == QLatin1String("DBF") ? QStringLiteral("/dbf") : QStringLiteral("/t.fdb"));
    // Host is declared after Dir, so it is destroyed before the directory holding its files is
    // removed.
    Host = std::make_unique<TTotalsHost>(kind, location, QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
    Failure = OpenWithChart(*Host, Dir.path() + QStringLiteral("/chart.csv"), kChart);
}

QString OpenWithChart(TTotalsHost& host, const QString& chartFile, const char* chart)
{
    // An empty result means success, so a failure without its own error text needs a substitute.
    if (!host.Open(true) || !host.WriteOptions(1, QDate(2024, 12, 31)))
        return host.Error.isEmpty() ? QStringLiteral("options not written") : host.Error;
    QFile f(chartFile);
    f.open(QIODevice::WriteOnly);
    f.write(chart);
    f.close();
    TTotalsBook book;
    if (!book.ReadChart(chartFile) || !book.StoreChart() || !host.Reload())
        return QStringLiteral("chart: ") + book.Error + host.Error;
    return QString();
}

void TTotalsDb::Clear()
{
    TDnStorage* storage = DnDataContext()->Storage();
    // The condition matches every row whose ID_ is not null.
    storage->ExecSQL(QStringLiteral("DELETE FROM REG0001 WHERE ID_ > 0 OR ID_ <= 0"));
    storage->ExecSQL(QStringLiteral("DELETE FROM JURN0002 WHERE ID_ > 0 OR ID_ <= 0"));
    if (storage->InTransaction())
        storage->Commit();
    Host->StatusTexts.clear();
}

bool TTotalsDb::Post(const QStringList& rows, TBookkeepingTotals& totals, const QString& road)
{
    TTotalsBook book;
    const QString chart = Dir.path() + QStringLiteral("/chart.csv");
    const QString entries = Dir.path() + QStringLiteral("/entries.csv");
    QFile f(entries);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("date,time,debit,dt_a1,dt_a2,dt_a3,dt_a4,dt_a5,dt_kind,credit,ct_a1,ct_a2,ct_a3,ct_a4,ct_a5,ct_kind,"
            "amount,amount_cur,quantity,currency,legal_entity,sector,posted\n");
    // Written as UTF-8 because kinds such as НУ are not ASCII.
    f.write(rows.join(QLatin1Char('\n')).toUtf8() + '\n');
    f.close();
    if (!book.ReadChart(chart) || !book.ReadEntries(entries)) {
        ADD_FAILURE() << book.Error.toStdString();
        return false;
    }
    return book.StoreAndPost(totals, road);
}

std::map<QString, TStoredRow> TTotalsDb::Stored()
{
    std::map<QString, TStoredRow> result;
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    // A failed open looks the same as an empty register.
    if (!set.Open())
        return result;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        TStoredRow r;
        auto text = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n))->AsValue().toString().trimmed(); };
        auto num = [c](const char* n) { return RefIdOf(c->FieldByName(QString::fromLatin1(n))->AsValue()); };
        r.MdxKey = text("MDXKEY_");
        r.KeyNoOban = text("KEYNOOBAN_");
        r.Type = text("TYPE_");
        r.IsOborot = text("ISOBOROT_");
        r.Year = c->FieldByName(QStringLiteral("PERIOD_"))->AsValue().toDate().year();
        r.Currency = num("IDCUR_");
        r.Account = num("IDACC_");
        r.Connect = num("CONNECT_");
        for (int i = 0; i < c->FieldCount(); ++i) {
            const cds::Field* fl = c->Fields(i);
            const QString n = fl->FieldName().toUpper();
            if (n == QLatin1String("SALDOB_") || n.startsWith(QLatin1String("OBDT")) || n.startsWith(QLatin1String("OBCT"))
                || n.startsWith(QLatin1String("RSALDO")) || n.startsWith(QLatin1String("ROBOROT")))
                r.Money[n] = MoneyOf(fl->AsValue());
        }
        // A cash row gets the key "_2_0_0_0_0_0_1_0__|2024|С|1". Rows of equal identity would
        // collapse into one here, so duplicates cannot be detected through this map.
        result[QStringLiteral("%1|%2|%3|%4").arg(r.MdxKey).arg(r.Year).arg(r.Type).arg(r.Currency)] = r;
    }
    return result;
}

}  // namespace tTotalsFixture
