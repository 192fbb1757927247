/*
 * Builds two small dBASE folders, one of stock and one of fixed assets, and what a test needs to
 * run them through TUpgrade and check the outcome. The folders are written on first use and shared
 * by the whole process, so a test that changed them would change the input of the next. A run
 * needs the account ids first; PrepareRegisterRun and RegisterChoices then take them. The expected
 * sums come from Python scripts that read the same files, apart from the C++ transfer.
 * ForgetTransferred takes a run back through the ids kept in the id map.
 */
#include "tRegisterSets.h"

#include "tDosEntries.h"

#include "core/references/uAccount.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace tMigration {

namespace {

// Shared by the current cards (DBMN0010) and the archive (DBAR0010) of the asset folder. The
// Python tuples below give their values in exactly this order, so a column added or moved here
// shifts the rows of both files. SUM1 and SUM3 are the two amounts OldAssetSums adds up.
const char* const kAssetColumns =
    "CODUCH N(4,0); CODMOL N(4,0); BAL_SH C(3); SUB_SH C(3); CT_BAL_IZ C(3); CT_SUB_IZ C(3); ANALIT_IZ C(7); "
    "ANALIT2_IZ C(7); ANALIT3_IZ C(7); PRISP N(1,0); DATEPOST D; DOCPOST C(10); DATEVVOD D; DOCVVOD C(10); "
    "DATEKONS D; DOCKONS C(10); DATEAR D; DOCAR C(10); DATEVIB D; DOCVIB C(10); NORMM N(6,2); NORMG N(6,2); "
    "KOEFUSK N(6,2); AMOR_N L; KOL_VO N(10,0); SUM1 N(15,2); SUM1N N(15,2); SUM3 N(15,2); SUM3N N(15,2); "
    "SUM02 N(15,2); SUMVOS N(15,2); INVNOM C(10); CODGRUP C(4); NAME C(40); NOMZAV C(20); DATEGV D; DOCGV C(20); "
    "CODOKOF C(12); SUMPOST N(15,2)";
// INVNOM ties a kit row to its asset: "Пульт" and "Кабель" belong to card 100.
const char* const kKitColumns = "INVNOM C(10); NAME C(40); DATA D; SUM N(12,2)";

// Overwrites a field of a record (1-based) with bytes that do not read as its type.
QString Damage(const QString& path, int record, const QByteArray& field, const QByteArray& bytes)
{
    // Finds the field by walking the descriptors in the file header and patches its bytes in
    // place; header and record count stay as they are. An empty result means success, otherwise
    // the text says what went wrong.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return QStringLiteral("cannot open ") + path;
    const QByteArray head = f.read(32);
    // Both lengths are stored low byte first: the bytes 33 and 1 give 33 + 256 = 289. Without the
    // quint8 casts a byte above 127 would turn negative where char is signed.
    const int headerLength = quint8(head[8]) | (quint8(head[9]) << 8);
    const int recordLength = quint8(head[10]) | (quint8(head[11]) << 8);
    // Starts at 1 because a record opens with its deletion mark, which has no descriptor. The
    // columns before MCOL_ALL take 3+3+6+4+4+4 bytes, so that field begins at byte 25 of the
    // record.
    int offset = 1;
    for (int pos = 32; pos + 32 <= headerLength; pos += 32) {
        f.seek(pos);
        const QByteArray d = f.read(32);
        // A carriage return ends the descriptors; a header may hold more bytes after it, so its
        // length alone is not a sufficient bound.
        if (d[0] == '\r')
            break;
        // The name is filled up with zero bytes; qstrnlen also copes with one that uses all 11
        // places and has no zero.
        if (QByteArray(d.constData(), int(qstrnlen(d.constData(), 11))) == field) {
            // Record 8 lies seven record lengths behind the header.
            f.seek(qint64(headerLength) + qint64(record - 1) * recordLength + offset);
            // Cut or padded to the width from byte 16 of the descriptor, so the neighbouring
            // fields stay intact: "  ab*" is written as 15 characters into an N(15,3).
            f.write(bytes.left(quint8(d[16])).leftJustified(quint8(d[16]), ' '));
            return {};
        }
        offset += quint8(d[16]);
    }
    return QStringLiteral("no field ") + QString::fromLatin1(field);
}

struct TRegisterSets
{
    // The folder is deleted together with this object, which as a static in RegisterSets lives
    // until the program ends.
    QTemporaryDir Dir;
    // Both paths end with a slash, since the Python scripts append the file name directly. Failure
    // stays empty when all files were written and the damage was done.
    QString Stock, Assets, Failure;
    TRegisterSets()
    {
        Stock = Dir.path() + QStringLiteral("/stock/");
        Assets = Dir.path() + QStringLiteral("/assets/");
        QDir().mkpath(Stock);
        QDir().mkpath(Assets);
        struct TFile
        {
            QString Path;
            const char* Columns;
            QStringList Rows;
        };
        // The balances include codes without a row in the reference tables: item 999, person 9 and
        // warehouse 07. Group 03 names the accounts 99/9 while its balance stands on 10/1. The
        // order of the stock balances matters, as the damage below goes by record number, and a
        // changed amount changes what the two sum scripts return.
        const QList<TFile> files{
            {Stock + QStringLiteral("DBSP0110.DBF"), "NAME C(40); CODE C(4); SEB01 L",
             {QStringLiteral("('Склад основной', '01', False)"), QStringLiteral("('Склад ║ цех', '02', True)")}},
            {Stock + QStringLiteral("DBSP0120.DBF"), "NAME C(40); CODE C(4); SCODE C(4)",
             {QStringLiteral("('Петров П.П.', '1', '01')"), QStringLiteral("('Сидоров С.С.', '2', '02')")}},
            {Stock + QStringLiteral("DBSP0100.DBF"), "NAME C(40); COD C(4); NDS N(5,2); BAL_SH C(3); SUB_SH C(3)",
             {QStringLiteral("('Сырье', '01', 20, '10', '1')"), QStringLiteral("('Спецодежда', '02', 18, '10', '11')"),
              QStringLiteral("('Прочее', '03', 10, '99', '9')")}},
            {Stock + QStringLiteral("DBSP0130.DBF"), "NAME C(40); COD C(6); GCOD C(4); EDIZM C(10)",
             {QStringLiteral("('Доска', '001', '01', 'Шт')"), QStringLiteral("('Гвозди', '002', '01', '')"),
              QStringLiteral("('Халат', '001', '02', 'КГ')"), QStringLiteral("('Краска', '001', '03', ' литр ')")}},
            {Stock + QStringLiteral("DBMN0010.DBF"),
             "BAL_SH C(3); SUB_SH C(3); MCOD C(6); GCOD C(4); SCODE C(4); CODEMOL C(4); MCOL_ALL N(15,3); MSUM_SEB N(15,2); "
             "DATE_P D; ANALIT N(4,0); DATE_E D; EXPL N(4,0); DATE_V D",
             {QStringLiteral("('10', '1', '001', '01', '01', '1', 10, 5.5, datetime.date(2006, 5, 1), 2, None, None, None)"),
              QStringLiteral("('10', '1', '002', '01', '01', '1', 3, None, datetime.date(2006, 6, 1), 0, None, None, None)"),
              QStringLiteral("('10', '1', '001', '01', '02', '2', 0, 7, datetime.date(2006, 6, 1), 0, None, None, None)"),
              QStringLiteral("('10', '11', '001', '02', '02', '2', 1, 2400, datetime.date(2005, 3, 1), 0, datetime.date(2005, 3, 15), 24, datetime.date(2007, 3, 15))"),
              QStringLiteral("('76', '3', '001', '01', '01', '1', 4, 1, datetime.date(2006, 6, 1), 0, None, None, None)"),
              QStringLiteral("('10', '1', '999', '01', '01', '9', 2, 3, datetime.date(2006, 6, 1), 0, None, None, None)"),
              QStringLiteral("('10', '1', '001', '03', '01', '1', 2, 100, datetime.date(2006, 7, 1), 0, None, None, None)"),
              QStringLiteral("('10', '1', '002', '01', '02', '2', 5, 2, datetime.date(2006, 7, 1), 0, None, None, None)"),
              QStringLiteral("('10', '1', '001', '01', '07', '1', 1, 1, datetime.date(2006, 7, 1), 0, None, None, None)")}},
            {Assets + QStringLiteral("DBSP0110.DBF"), "NAME C(40); CODE N(4,0)",
             {QStringLiteral("('Цех 1', 1)"), QStringLiteral("('Заводоуправление', 2)")}},
            {Assets + QStringLiteral("DBSP0120.DBF"), "NAME C(40); CODE N(4,0)",
             {QStringLiteral("('Иванов И.И.', 1)"), QStringLiteral("('Козлов К.К.', 2)")}},
            {Assets + QStringLiteral("DBSP0100.DBF"), "NAME C(40); COD C(4); IDVIDNFA_ N(4,0)",
             {QStringLiteral("('Здания', '01', 3)"), QStringLiteral("('Машины', '02', 5)")}},
            {Assets + QStringLiteral("DBMN0010.DBF"), kAssetColumns,
             {QStringLiteral("(1, 1, '01', '1', '26', '9', '', '', '', 1, datetime.date(2004, 1, 10), 'П-1', datetime.date(2004, 2, 1), 'В-1', "
                             "None, '', None, '', None, '', None, 10, 2, False, 0, 1200, 1200, 300, 250, 0, 0, '100', '01', 'Станок', "
                             "'З-77', datetime.date(2003, 12, 1), 'ПС-1', '12 34 56', 1200)"),
              QStringLiteral("(2, 2, '01', '1', '44', '', '', '', '', 5, None, '', None, '', None, '', None, '', datetime.date(2006, 10, 1), "
                             "'С-5', 1.5, None, 100, True, 2, 500, 500, 500, 500, 10, 600, '101', '', 'Компьютер', '', None, '', '', 500)"),
              QStringLiteral("(1, 2, '03', '', '26', '9', '', '', '', 3, None, '', None, '', None, '', None, '', None, '', None, 20, 1.5, "
                             "False, 1, 80, 80, 8, 8, 0, 0, 'ex-1', '02', 'Старая карточка', '', None, '', '', 80)"),
              QStringLiteral("(9, 1, '01', '1', '26', '9', '', '', '', 1, None, '', None, '', None, '', None, '', None, '', None, 10, 0, "
                             "False, 1, 70, 70, 7, 7, 0, 0, '103', '01', 'Чужой цех', '', None, '', '', 70)"),
              QStringLiteral("(2, 1, '01', '1', '26', '9', '', '', '', 2, None, '', None, '', datetime.date(2006, 1, 1), 'К-1', None, '', "
                             "None, '', None, 5, 0, False, 1, 900, 900, 90, 90, 0, 0, '102', '02', 'Пресс', '', None, '', '', 900)")}},
            {Assets + QStringLiteral("DBMN0180.DBF"), kKitColumns,
             {QStringLiteral("('100', 'Пульт', datetime.date(2004, 1, 10), 50)"), QStringLiteral("('100', 'Кабель', None, 10)"),
              QStringLiteral("('102', 'Чехол', datetime.date(2006, 1, 1), 5)")}},
            {Assets + QStringLiteral("DBAR0010.DBF"), kAssetColumns,
             {QStringLiteral("(1, 1, '01', '1', '26', '9', '', '', '', 6, None, '', None, '', None, '', None, '', datetime.date(2006, 6, 30), "
                             "'А-1', None, 10, 0, False, 1, 300, 300, 300, 300, 0, 0, '200', '01', 'Забор', '', None, '', '', 300)"),
              QStringLiteral("(1, 1, '01', '1', '26', '9', '', '', '', 5, None, '', None, '', None, '', None, '', datetime.date(2006, 5, 30), "
                             "'А-2', None, 10, 0, False, 1, 40, 40, 40, 40, 0, 0, '201', '01', 'Списано', '', None, '', '', 40)")}},
            {Assets + QStringLiteral("DBAR0180.DBF"), kKitColumns,
             {QStringLiteral("('200', 'Калитка', None, 7)"), QStringLiteral("('201', 'Не переносится', None, 1)")}},
        };
        // Stops at the first file that fails, so Failure keeps that error and the later files are
        // not written.
        for (const TFile& f : files) {
            Failure = WriteDbf(f.Path, QString::fromUtf8(f.Columns), f.Rows);
            if (!Failure.isEmpty())
                return;
        }
        // The quantity of the eighth balance does not read.
        Failure = Damage(Stock + QStringLiteral("DBMN0010.DBF"), 8, "MCOL_ALL", "  ab*");
    }
};

TRegisterSets& RegisterSets()
{
    // Built by whichever accessor is called first. A failed build is kept as well and not tried
    // again.
    static TRegisterSets sets;
    return sets;
}

QString PythonOfSets()
{
    // The system interpreter goes first because packages such as python3-dbfread are installed for
    // it; another python3 on the PATH may not see them.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

QStringList RunPython(const QString& script, const QStringList& args)
{
    // With -c the arguments reach the script as sys.argv[1:].
    QProcess p;
    p.start(PythonOfSets(), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(60000);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // An error of the script becomes a line of the result, so a comparison of sums fails with
    // Python's own message in it.
    if (p.exitCode() != 0)
        lines << QStringLiteral("python: ") + QString::fromUtf8(p.readAllStandardError());
    // The scripts print in the order of the old records; sorting frees the expected lists from
    // that order.
    lines.sort();
    return lines;
}

}  // namespace

QString StockFolder()
{
    // Failure covers both folders, so an error in an asset file blanks the stock path too.
    return RegisterSets().Failure.isEmpty() ? RegisterSets().Stock : QString();
}

QString AssetFolder()
{
    return RegisterSets().Failure.isEmpty() ? RegisterSets().Assets : QString();
}

QString RegisterSetsFailure()
{
    // Writes the folders as well when nothing has asked for them yet.
    return RegisterSets().Failure;
}

TRegisterAccounts AddRegisterAccounts(tDocumentsHost::TDocumentsHost& host, bool dbf)
{
    // One slot for each kind of storage, with a zero A101 marking a slot not filled yet. Later
    // calls return the same ids without touching the host, so the ids belong to the storage first
    // passed for that slot. A test with a storage of its own has to call MakeRegisterAccounts.
    static TRegisterAccounts made[2];
    TRegisterAccounts& a = made[dbf ? 1 : 0];
    if (!a.A101)
        a = MakeRegisterAccounts(host);
    return a;
}

QString RegisterAccountsText(const TRegisterAccounts& a)
{
    // RegisterAccountsOf reads by position, so a new field must go to the same place in both lists
    // and the count of 10 there must grow.
    QStringList ids;
    for (int v : {a.A101, a.A10111, a.A10112, a.A411, a.A019, a.A269, a.A268, a.Counterparty, a.Contract, a.Unit})
        ids << QString::number(v);
    return ids.join(QLatin1Char(','));
}

TRegisterAccounts RegisterAccountsOf(const QString& text)
{
    const QStringList v = text.split(QLatin1Char(','));
    TRegisterAccounts a;
    // A text with another number of parts gives all zeros, not a half filled set.
    if (v.size() != 10)
        return a;
    int* fields[] = {&a.A101, &a.A10111, &a.A10112, &a.A411, &a.A019, &a.A269, &a.A268, &a.Counterparty, &a.Contract, &a.Unit};
    for (int i = 0; i < 10; ++i)
        *fields[i] = v[i].toInt();
    return a;
}

TRegisterAccounts MakeRegisterAccounts(tDocumentsHost::TDocumentsHost& host)
{
    TRegisterAccounts a;
    const int kag = KindId(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    // Only 26.8 gets an analytics kind, the counterparties; RegisterChoices accordingly gives its
    // first cost analytics a counterparty. The codes are stored with a leading blank, as " 10.1".
    auto account = [&](const char* code, int sc1) {
        return host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), {{QStringLiteral("CODE_"), QLatin1Char(' ') + QString::fromLatin1(code)},
                                                                     {QStringLiteral("DESCR_"), QStringLiteral("Счет ") + QString::fromLatin1(code)},
                                                                     {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                     {QStringLiteral("IDSC1_"), sc1},
                                                                     {QStringLiteral("DEL_"), QStringLiteral("0")}});
    };
    a.A101 = account("10.1", 0);
    a.A10111 = account("10.11.1", 0);
    a.A10112 = account("10.11.2", 0);
    a.A411 = account("41.1", 0);
    a.A019 = account("01.9", 0);
    a.A269 = account("26.9", 0);
    a.A268 = account("26.8", kag);
    a.Counterparty = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), QStringLiteral("ОСТ")},
                                                                           {QStringLiteral("DESCR_"), QStringLiteral("Ввод остатков")},
                                                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                           {QStringLiteral("DEL_"), QStringLiteral("0")}});
    // Needs the counterparty's id as its owner, so it comes after it.
    a.Contract = host.AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("CODE_"), QStringLiteral("1")},
                                                                    {QStringLiteral("DESCR_"), QStringLiteral("Остатки")},
                                                                    {QStringLiteral("OWNER_"), a.Counterparty},
                                                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                    {QStringLiteral("DEL_"), QStringLiteral("0")}});
    // Units are rows of a table shared by the enumerations; CONNECT_ is what makes a row a unit.
    const int units = CatalogueIdOfKey(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"));
    auto unit = [&](const char* code) {
        return host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), {{QStringLiteral("CODE_"), QString::fromUtf8(code)},
                                                                       {QStringLiteral("DESCR_"), QString::fromUtf8(code)},
                                                                       {QStringLiteral("CONNECT_"), units},
                                                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                       {QStringLiteral("DEL_"), QStringLiteral("0")}});
    };
    // Only the id of "упак" is returned as Unit. "шт." is just put into the table; the old item
    // file spells it "Шт", with a capital and no dot.
    unit("шт.");
    a.Unit = unit("упак");
    // The code has underscores where the old card 100 has blanks, "12 34 56".
    host.AddRow(QStringLiteral("СПРАВОЧНИК.ОКОФ"), {{QStringLiteral("CODE_"), QStringLiteral("12_34_56")},
                                                    {QStringLiteral("DESCR_"), QStringLiteral("Станки")},
                                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                    {QStringLiteral("DEL_"), QStringLiteral("0")}});
    return a;
}

bool PrepareRegisterRun(TUpgrade& up, const TRegisterAccounts& a, const QString& folder, int legalEntity)
{
    // The run covers a single day, the end of 2006, which lies after the DATE_P of every stock
    // balance.
    up.SetSourceFormat(true);
    up.RegFolder = folder;
    up.BeginDate = QDate(2006, 12, 31);
    up.EndDate = QDate(2006, 12, 31);
    up.LegalEntity = legalEntity;
    TDnDataSet* map = up.ChartMap;
    // A filter left on the map could hide the rows looked for below, and they would then be
    // inserted a second time.
    map->SetFilter(QString());
    bool there = false;
    map->First();
    while (map->Fetch())
        there = there || MigrationText(map, QStringLiteral("_OLDACC_")) == QLatin1String("26");
    // The rows are saved together, so finding one with the old account 26 is taken as proof of all
    // five. They are then left as they are, even if the ids in a differ.
    if (there)
        return true;
    // Old accounts such as 76/3 and 44 get no row on purpose of the data: balance 76/3 is the
    // unmapped case.
    auto add = [&](const char* acc, const char* sub, int account, const char* kind) {
        map->Insert();
        map->SetFieldValue(QStringLiteral("_OLDACC_"), cds::Value(QString::fromLatin1(acc)), true);
        map->SetFieldValue(QStringLiteral("_OLDACCSS_"), cds::Value(QString::fromLatin1(sub)), true);
        map->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account), true);
        map->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(QString::fromUtf8(kind)), true);
        map->SetFieldValue(QStringLiteral("_ISTRANSL_"), cds::Value(QStringLiteral("1")), true);
        map->Post();
    };
    add("10", "1", a.A101, "ПН");
    add("10", "11", a.A10111, "ПН");
    add("41", "1", a.A411, "ПН");
    add("01", "1", a.A019, "НП");
    add("26", "9", a.A269, "ПН");
    // Saves the five posted rows in one go; its result is the result of the preparation.
    return map->ApplyUpdates(false);
}

TRegisterChoices RegisterChoices(const TRegisterAccounts& a)
{
    TRegisterChoices c;
    // 10.11.1 is the account PrepareRegisterRun maps 10/11 to, so the stock balance with the price
    // 2400 is the one that meets this choice.
    c.TriggerAccount = a.A10111;
    c.CostAccount = a.A268;
    c.CostAnalytics = {a.Counterparty, 0, 0};
    c.Counterparty = a.Counterparty;
    c.Contract = a.Contract;
    c.Unit = a.Unit;
    return c;
}

// Marks every row a transfer of the test wrote deleted, and forgets the ids.
bool ForgetTransferred(TUpgrade& up)
{
    // The id map is the only record of which rows a transfer made, so it is read first and cleared
    // last. Any failure before that returns false with the map still in place, and a second call
    // finds the same ids.
    TDnDataSet map(nullptr, TUpgrade::IdMapKey);
    if (!map.Open())
        return false;
    QHash<QString, QList<int>> rows;
    map.First();
    while (map.Fetch())
        rows[MigrationText(&map, QStringLiteral("_TABLEKEY_"))] << MigrationInt(&map, QStringLiteral("_NEWID_"));
    // The cards of the asset rows go with them.
    if (rows.contains(QStringLiteral("РЕГИСТР.ОС"))) {
        // The cards are reached through _IDNOM_ of the asset rows, and are collected before
        // anything is marked deleted. They join the same hash, so the loop below handles them like
        // the rest.
        TDnDataSet assets(nullptr, QStringLiteral("РЕГИСТР.ОС"));
        if (!assets.Open())
            return false;
        assets.First();
        while (assets.Fetch())
            if (rows.value(QStringLiteral("РЕГИСТР.ОС")).contains(MigrationInt(&assets, QStringLiteral("_ID_"))))
                rows[QStringLiteral("СПРАВОЧНИК.ОС")] << MigrationInt(&assets, QStringLiteral("_IDNOM_"));
    }
    // With an empty id map this loop does nothing and only the clearing remains. An id no longer
    // found in its table is passed over.
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        TDnDataSet set(nullptr, it.key());
        if (!set.Open())
            return false;
        for (int id : it.value())
            if (set.LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true))
                set.MarkDeleted(QStringLiteral("1"), true);
        // A table where no row was found has nothing to save and is skipped.
        if (set.HasChanges() && !set.ApplyUpdates(false))
            return false;
    }
    return ClearIdMap(up);
}

QStringList OldStockSums(const QStringList& mapped)
{
    // raw=True hands over bytes, so the damaged quantity fails only in num, where its row is
    // skipped; an empty cost counts as 0. Each row is rounded before adding. With "10/1" mapped
    // the first balance gives 10 * 5.5, printed as "001/01/01|10|55.00", and the second
    // "002/01/01|3|0.00". The account comes from the balance itself, not from the item's group.
    static const QString script = QStringLiteral(R"PY(
import sys
from dbfread import DBF
folder = sys.argv[1]; mapped = set(sys.argv[2:])
sums = {}
def num(r, f):
    t = r[f].decode('ascii', 'replace').strip()
    return float(t) if t else 0.0
for r in DBF(folder + 'DBMN0010.DBF', raw=True):
    try:
        q = num(r, 'MCOL_ALL')
        price = num(r, 'MSUM_SEB')
    except ValueError:
        continue
    text = lambda f: r[f].decode('cp866').strip()
    if not q or '%s/%s' % (text('BAL_SH'), text('SUB_SH')) not in mapped:
        continue
    k = '%s/%s/%s' % (text('MCOD'), text('GCOD'), text('SCODE'))
    s = sums.setdefault(k, [0.0, 0.0])
    s[0] += q; s[1] += round(q * price, 2)
for k, (q, c) in sums.items():
    print('%s|%g|%.2f' % (k, q, c))
)PY");
    return RunPython(script, QStringList{StockFolder()} + mapped);
}

QStringList OldAssetSums()
{
    // A card counts only when both its subdivision and its person are known, which drops card 103
    // of subdivision 9. From the archive only state 6 counts, so 200 is in and 201 with state 5 is
    // out. The number is put in upper case: "ex-1" comes out as "EX-1|80.00|8.00".
    static const QString script = QStringLiteral(R"PY(
import sys
from dbfread import DBF
folder = sys.argv[1]
subs = set(int(r['CODE']) for r in DBF(folder + 'DBSP0110.DBF', encoding='cp866'))
mols = set(int(r['CODE']) for r in DBF(folder + 'DBSP0120.DBF', encoding='cp866'))
sums = {}
for name, archive in (('DBMN0010.DBF', False), ('DBAR0010.DBF', True)):
    for r in DBF(folder + name, encoding='cp866'):
        if archive and r['PRISP'] != 6:
            continue
        if r['CODUCH'] not in subs or r['CODMOL'] not in mols:
            continue
        s = sums.setdefault(r['INVNOM'].strip().upper(), [0.0, 0.0])
        s[0] += r['SUM1'] or 0; s[1] += r['SUM3'] or 0
for k, (c, d) in sums.items():
    print('%s|%.2f|%.2f' % (k, c, d))
)PY");
    return RunPython(script, {AssetFolder()});
}

}  // namespace tMigration
