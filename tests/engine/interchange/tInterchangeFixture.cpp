/*
 * Supplies interchange tests with input files and database content, and reads stored document rows
 * back as text the tests can compare. Each folder of files is built at its first call by a python3
 * script and kept in a function-local static, so later calls in the process share it. The
 * functions that fill reference books remember the storage kind they have served and add their
 * rows once per kind. Rows are read back from Firebird through isql or from the DBF files
 * directly, and both paths end in the same "|"-joined form, so one expected value serves both
 * storages.
 */
#include "tInterchangeFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uSqlText.h"
#include "core/util/uFileUtils.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"
#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Format.h"
#include "shell/console/uAppConsole.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace tInterchangeFixture {

// The static pointer is set by a lambda that runs once, and the directory object is not deleted,
// so the path stays valid until the process ends. EXPECT is used because ASSERT needs a function
// returning void; after a failed script the folder is still returned, and tests then meet missing
// files.
QDir FixtureFiles()
{
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        QProcess p;
        p.start(QStringLiteral("python3"), {QStringLiteral(DN_SOURCE_DIR "/tests/engine/interchange/make_treasury_files.py"), d->path()});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return d;
    }();
    return QDir(dir->path());
}

namespace {

// A statement of expenses as our workbook engine writes it: the account written right of its
// merged label, the table with no "всего" and no column-number row, the amounts in cells 4 to 7.
void WriteVtsStatement(const QString& path)
{
    TF1Book61 book;
    book.SetSheetName(1, QStringLiteral("Справка"));
    book.SetTextRC(1, 1, QStringLiteral("Лицевой счет получателя"));
    // The selection covers columns 1 and 2 of row 1, and the merge applies to it. That is why the
    // account text goes to column 3, the first cell right of the merged label.
    book.SetSelection(1, 1, 1, 2);
    TF1CellFormat merged;
    merged.SetMergeCells(true);
    book.SetCellFormat(merged);
    book.SetTextRC(1, 3, QStringLiteral("счет 0312 от 01.01"));
    const char* captions[] = {"ППП", "ФКР", "КЦСР", "КВР", "ЭКР", "1", "2", "3", "Утверждено", "Профинансировано",
                              "Кассовый расход", "Восстановлено"};
    for (int c = 0; c < 12; ++c)
        book.SetTextRC(3, c + 1, QString::fromUtf8(captions[c]));
    const char* codes[] = {"975", "0709", "4529901", "011", "298"};
    // Both data rows carry the same five codes in columns 1 to 5, so they differ only in their
    // amounts.
    for (int r : {4, 5})
        for (int c = 0; c < 5; ++c)
            book.SetTextRC(r, c + 1, QString::fromUtf8(codes[c]));
    // Seven numbers fill columns 6 to 12: 1, 2, 3 fall under the captions "1", "2", "3", and 400.5
    // lands in column 9, under "Утверждено".
    const double first[] = {1, 2, 3, 400.5, 500, 600, 700};
    for (int c = 0; c < 7; ++c)
        book.SetNumberRC(4, 6 + c, first[c]);
    // The second row gives its amounts as text, with a space between thousands and a decimal
    // comma, in columns 9 and 10 only; the other amount cells stay empty.
    book.SetTextRC(5, 9, QStringLiteral("1 000,25"));
    book.SetTextRC(5, 10, QStringLiteral("0,75"));
    book.WriteEx(path, F1::FileVTS);
}

}  // namespace

QDir StatementFiles()
{
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        // The system interpreter is preferred by its full path, so another python3 standing
        // earlier in PATH is not picked up while the system one exists.
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
        QProcess p;
        p.start(python, {QStringLiteral(DN_SOURCE_DIR "/tests/engine/interchange/make_workbook_files.py"), d->path()});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Written after the script has ended, into the same folder, so callers find the workbooks
        // of both writers in one place.
        WriteVtsStatement(QDir(d->path()).filePath(QStringLiteral("statement.vts")));
        return d;
    }();
    return QDir(dir->path());
}

// An empty options table gets its record here; otherwise the current record is edited. Post closes
// the edit and ApplyUpdates sends it on. A failed ASSERT leaves only this function, so the calling
// test goes on unless it checks for the failure itself.
void SetOrgType(tDocumentsHost::TDocumentsHost& host, int type)
{
    TDnDataSet* options = host.DataSetByName(QStringLiteral("OptionsDataSet"));
    ASSERT_TRUE(options);
    if (options->RecordCount() == 0)
        options->Insert();
    else
        options->Edit();
    options->SetFieldValue(QStringLiteral("_ORGTYPE_"), cds::Value(QString::number(type)));
    ASSERT_TRUE(options->Post() && options->ApplyUpdates(false));
}

// Works in two passes: first all entries are written and applied, then each is posted into the
// totals. The second pass walks everything the set holds, so the set has to open without earlier
// entries, or those would be counted in the totals again.
void PostEntries(int entity, const QList<TEntry>& entries)
{
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    set.AddCondition(SqlText::Nothing(), true);
    ASSERT_TRUE(set.Open());
    int npp = 0;
    for (const TEntry& e : entries) {
        set.Insert();
        set.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(e.Date));
        set.SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(QStringLiteral("12:00:00")));
        // Pass 0 writes the debit side and pass 1 the credit side; the field names are put
        // together from the side, such as "_IDACCDT_" for the debit account and "_IDANL5CT_" for
        // the fifth credit analytic.
        for (int s = 0; s < 2; ++s) {
            const QString side = s == 0 ? QStringLiteral("DT_") : QStringLiteral("CT_");
            set.SetFieldValue(QStringLiteral("_IDACC") + side, cds::Value(s == 0 ? e.Debit : e.Credit));
            for (int k = 0; k < 5; ++k)
                set.SetFieldValue(QStringLiteral("_IDANL%1").arg(k + 1) + side, cds::Value((s == 0 ? e.DtAnl : e.CtAnl)[k]));
            set.SetFieldValue(QStringLiteral("_VIDUCH") + side, cds::Value(QStringLiteral("БУ")));
        }
        set.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(e.Sum));
        set.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
        set.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
        set.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
        set.SetFieldValue(QStringLiteral("_ISHAND_"), cds::Value(QStringLiteral("1")));
        // Numbering starts at 1 in every call, so entries from two calls can share a number.
        set.SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        ASSERT_TRUE(set.Post());
    }
    ASSERT_TRUE(set.ApplyUpdates(false));
    TBookkeepingTotals totals;
    totals.Quiet = true;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    // PostEntryRecord is given the whole set, so moving its inner dataset is what chooses the
    // entry to post.
    for (c->First(); !c->Eof(); c->Next())
        ASSERT_TRUE(totals.PostEntryRecord(&set, true)) << totals.LastError.toStdString();
}

// The console's version wins when there is a console and its text is not blank; otherwise the
// built-in version text is used. ExchangeFiles passes this same value to its script, so the files
// and the tests agree on it.
QString OwnProgramVersion()
{
    TAppConsole* console = AppConsole();
    const QString own = console ? console->ProgramVersion.trimmed() : QString();
    return own.isEmpty() ? ProgramVersionText() : own;
}

// The version and both form codes are read at the first call and fixed in the files. The
// configuration must therefore be open by then, and later changes to either do not reach the
// files.
QDir ExchangeFiles()
{
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        // Gives an empty string when the kinds are not there or the kind is not found. It is still
        // passed as an argument, so the script's argument positions do not shift.
        auto code = [](const char* kind) {
            TDnDataSet* kinds = DocumentKinds();
            return kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(QString::fromUtf8(kind)), false, cds::LocateDefault)
                       ? DataLayer::ValueText(kinds->GetFieldValue(QStringLiteral("_CODE_"))).trimmed()
                       : QString();
        };
        QProcess p;
        p.start(QStringLiteral("python3"), {QStringLiteral(DN_SOURCE_DIR "/tests/engine/interchange/make_exchange_files.py"), d->path(),
                                            OwnProgramVersion(), code("ДИ_ФР_СМЕТА"), code("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ")});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return d;
    }();
    return QDir(dir->path());
}

// Both storages are first reduced to raw "|"-joined lines that begin with NPP_, and only then
// normalised and sorted by shared code. For the columns NPP_ and SUM_, "1.0|7.5" and "1|7.50" both
// come out as "1|7.50".
QStringList StoredColumns(tDocumentsHost::TDocumentsHost& host, tDocumentFixture::TDocumentsDb& db, const QString& table, int id,
                          const QStringList& columns)
{
    // Sums with two decimals, other numbers whole, texts as they are.
    auto norm = [](const QString& column, const QString& text) {
        // LS_ is exempt because an account is digits with meaningful leading zeros: 03245000012
        // would turn into 3245000012. Digits in any other column count as a number, so "001"
        // becomes "1", and fractions outside the SUM columns are cut off. "None" is how Python
        // prints a null, and it becomes an empty text to match the COALESCE of the Firebird query.
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok || column == QLatin1String("LS_"))
            return text == QLatin1String("None") ? QString() : text;
        return column.startsWith(QLatin1String("SUM")) ? QString::number(v, 'f', 2) : QString::number(qint64(v));
    };
    QList<QPair<int, QString>> rows;
    QStringList raw;
    if (db.Kind == QLatin1String("INTERBASE")) {
        QStringList parts;
        // In SQL, joining a NULL to a text gives NULL, so without COALESCE one empty column would
        // wipe out the whole row.
        for (const QString& c : columns)
            parts << QStringLiteral("COALESCE(TRIM(CAST(%1 AS VARCHAR(60))), '')").arg(c);
        raw = tDocumentFixture::IsqlRows(host, QStringLiteral("SELECT 'R|' || %1 FROM %2 WHERE CONNECT_ = %3")
                                                   .arg(parts.join(QStringLiteral(" || '|' || ")), table)
                                                   .arg(id));
    } else {
        for (const QString& r : tDocumentFixture::DbfRows(QDir(db.Location()).filePath(table + QStringLiteral(".DBF")),
                                                          QStringList{QStringLiteral("CONNECT_")} + columns))
            if (int(r.section(QLatin1Char('|'), 0, 0).toDouble()) == id)
                raw << r.section(QLatin1Char('|'), 1);
    }
    for (const QString& r : raw) {
        QStringList v = r.split(QLatin1Char('|'));
        // The format is chosen by position, so the pieces must line up with the columns; a "|"
        // inside a stored text would shift those after it.
        for (int i = 0; i < v.size(); ++i)
            v[i] = norm(columns.value(i), v[i].trimmed());
        // The number is kept beside the text so that row 10 sorts after row 2; as plain text it
        // would come before.
        rows << qMakePair(int(v.value(0).toDouble()), v.join(QLatin1Char('|')));
    }
    std::sort(rows.begin(), rows.end());
    QStringList out;
    for (const auto& r : rows)
        out << r.second;
    return out;
}

void PrepareBooksOnce(tDocumentsHost::TDocumentsHost& host)
{
    // Once per storage: the codes the fixture files name; "297" and "976" stay unknown.
    static QSet<QString> prepared;
    // The guard looks at the storage kind alone, so it relies on the run using one database per
    // kind.
    if (prepared.contains(host.Kind))
        return;
    prepared.insert(host.Kind);
    // One book may appear several times with different codes. Book is a reference to the header's
    // constants, which outlive this table.
    const struct { const QString& Book; const char* Code; const char* Name; } codes[] = {
        {kPpp, "975", "Главный распорядитель"}, {kFkr, "0709", "Другие вопросы образования"},
        {kKcsr, "4529901", "Школы"},            {kKvr, "011", "Выполнение функций"},
        {kEkr, "298", "Прочие расходы"},        {kRecipients, "7712345678", "АО Поставщик"},
        // the pieces of the combined code of the receipts statement
        {kPpp, "182", "Налоговая служба"},      {kFkr, "1010", "Налоги на прибыль"},
        {kKcsr, "2010011", "Налог на доходы"},  {kKvr, "000", "Без вида"},
        {kEkr, "110", "Налоговые доходы"}};
    for (const auto& c : codes)
        CodeOrAdd(host, c.Book, c.Code, c.Name);
}

// The lookup takes no host while the insert goes to the given one, so that host must be the
// configuration the data layer currently works on. For a known code the name is ignored and the
// stored one stays. A failed insert is reported, and its non-positive id is still returned.
int CodeOrAdd(tDocumentsHost::TDocumentsHost& host, const QString& book, const char* code, const char* name)
{
    const int known = Interchange::TCodeBook(book).Find(QString::fromUtf8(code));
    if (known > 0)
        return known;
    const int id = host.AddRow(book, {{QStringLiteral("CODE_"), QString::fromUtf8(code)},
                                      {QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                                      {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    EXPECT_GT(id, 0) << book.toStdString() << ' ' << code;
    return id;
}

// The rows are added without looking for existing ones, so the cache by storage kind is what keeps
// a second call from adding them twice. Later calls get a copy of the same ids.
TAppropriationBooks PrepareAppropriationBooks(tDocumentsHost::TDocumentsHost& host)
{
    static QMap<QString, TAppropriationBooks> prepared;
    if (prepared.contains(host.Kind))
        return prepared.value(host.Kind);
    TAppropriationBooks b;
    auto party = [&host](const char* code, const char* name, int parent, bool element) {
        return host.AddRow(kParties, {{"CODE_", QString::fromUtf8(code)}, {"DESCR_", QString::fromUtf8(name)},
                                      {"PARENT_", parent}, {"ELEMENT_", element ? "1" : "0"}});
    };
    b.School5 = party("А101", "Школа № 5", 0, true);
    b.Kindergarten = party("312", "Детский сад № 12", 0, true);
    b.Gymnasium = party("А103", "Гимназия № 7", 0, true);
    // The group is added before the lyceum because its new id is the lyceum's parent; the other
    // parties have parent 0.
    b.Group = party("4529901", "Учреждения образования", 0, false);
    b.Lyceum = party("А104", "Лицей 99", b.Group, true);
    auto account = [&host](int owner, const char* code, const char* number, const char* descr) {
        return host.AddRow(kAccounts, {{"OWNER_", owner}, {"CODE_", QString::fromUtf8(code)}, {"STHET_", QString::fromUtf8(number)},
                                       {"DESCR_", QString::fromUtf8(descr)}, {"ELEMENT_", "1"}});
    };
    // Both accounts have the code "001" and differ by owner and number, so the code alone does not
    // tell them apart.
    EXPECT_GT(account(b.School5, "001", "03245000012", "Бюджетный счет"), 0);
    EXPECT_GT(account(b.Gymnasium, "001", "03245000099", "Бюджетный счет"), 0);
    auto kind = [&host](const char* code, const char* descr) {
        return host.AddRow(QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"), {{"CODE_", QString::fromUtf8(code)}, {"DESCR_", QString::fromUtf8(descr)},
                                                                       {"KIND_", QString::fromUtf8(descr)}, {"ELEMENT_", "1"}});
    };
    b.Heat = kind("1", "ТЕПЛОЭНЕРГИЯ");
    b.Power = kind("2", "ЭЛЕКТРОЭНЕРГИЯ");
    b.Water = kind("3", "ВОДА");
    // The console keeps cached datasets, which have to be reloaded to show the rows just added.
    if (TAppConsole* console = AppConsole())
        console->RefreshCachedDataSets();
    prepared.insert(host.Kind, b);
    return b;
}

TDebtBooks PrepareDebtBooks(tDocumentsHost::TDocumentsHost& host)
{
    static QMap<QString, TDebtBooks> prepared;
    if (prepared.contains(host.Kind))
        return prepared.value(host.Kind);
    const QString details = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ");
    TDebtBooks b;
    // The suppliers are added directly, but the articles and details below go through CodeOrAdd,
    // since another suite may already have added the same code.
    b.Heat = host.AddRow(kParties, {{"CODE_", "Д01"}, {"DESCR_", "ООО \"Теплосеть\""}, {"ELEMENT_", "1"}});
    b.Ivanov = host.AddRow(kParties, {{"CODE_", "Д02"}, {"DESCR_", "ИП Иванов"}, {"ELEMENT_", "1"}});
    b.A223 = CodeOrAdd(host, kEkr, "223", "Коммунальные услуги");
    b.A225 = CodeOrAdd(host, kEkr, "225", "Работы, услуги по содержанию имущества");
    b.D001 = CodeOrAdd(host, details, "001", "Теплоснабжение");
    b.D005 = CodeOrAdd(host, details, "005", "Ремонт");
    if (TAppConsole* console = AppConsole())
        console->RefreshCachedDataSets();
    prepared.insert(host.Kind, b);
    return b;
}

// An empty condition counts the whole table. Open is tried only when the set is ready, and a
// failure is reported under the table's key.
int CountTableRows(const QString& tableKey, const QString& condition)
{
    TDnDataSet set(nullptr, tableKey);
    if (!condition.isEmpty())
        set.AddCondition(condition, true);
    EXPECT_TRUE(set.IsReady && set.Open()) << tableKey.toStdString();
    return set.RecordCount();
}

namespace {

QString Money(const QString& text)
{
    return QString::number(text.toDouble(), 'f', 2);
}

// "12.0" becomes "12", and an empty text becomes "0", so a missing reference and a stored 0
// compare as equal.
QString Whole(const QString& text)
{
    return QString::number(qint64(text.toDouble()));
}

// The row in the compared form from its eleven values (date as d.M.yyyy or empty).
QString RowText(QStringList v)
{
    // The values must come in the order number, payment number, date, account, recipient, sum and
    // five classification ids. Positions 1 to 3 are texts and stay untouched, which keeps the
    // account's leading zeros.
    v[0] = Whole(v[0]);
    for (int i : {4, 6, 7, 8, 9, 10})
        v[i] = Whole(v[i]);
    v[5] = Money(v[5]);
    return v.join(QLatin1Char('|'));
}

}  // namespace

// Both branches bring a row to the same eleven values before RowText formats them, so the date and
// the nulls have to be matched separately for each storage.
QStringList StoredPaymentRowsOf(tDocumentsHost::TDocumentsHost& host, tDocumentFixture::TDocumentsDb& db, int id)
{
    QList<QPair<int, QString>> rows;
    if (db.Kind == QLatin1String("INTERBASE")) {
        // EXTRACT gives numbers without leading zeros, so 5 March 2024 reads "5.3.2024", the same
        // as the d.M.yyyy form of the other branch. A null date makes the whole expression null,
        // and COALESCE turns it into an empty text.
        const QString date = QStringLiteral("COALESCE(EXTRACT(DAY FROM PDATE_) || '.' || EXTRACT(MONTH FROM PDATE_) || '.' || "
                                            "EXTRACT(YEAR FROM PDATE_), '')");
        for (const QString& r : tDocumentFixture::IsqlRows(
                 host, QStringLiteral("SELECT 'R|' || NPP_ || '|' || COALESCE(TRIM(PNUM_), '') || '|' || %1 || '|' || "
                                      "COALESCE(TRIM(LS_), '') || '|' || COALESCE(IDPOLUCH_, 0) || '|' || COALESCE(SUM_, 0) || '|' || "
                                      "COALESCE(IDPPP_, 0) || '|' || COALESCE(IDFKR_, 0) || '|' || COALESCE(IDKCSR_, 0) || '|' || "
                                      "COALESCE(IDKVR_, 0) || '|' || COALESCE(IDEKR_, 0) FROM DOCT2202 WHERE CONNECT_ = %2")
                           .arg(date)
                           .arg(id)))
            rows << qMakePair(int(r.section(QLatin1Char('|'), 0, 0).toDouble()), RowText(r.split(QLatin1Char('|'))));
    } else {
        const QString file = QDir(db.Location()).filePath(QStringLiteral("DOCT2202.DBF"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        // The first byte of a DBF file tells its format. Checking it here gives an unsupported
        // table its own message, whatever the reader then returns.
        const char level = f.read(1).at(0);
        f.close();
        EXPECT_NE(level, 0x04) << "python3-dbfread reads dBASE tables up to level 4";
        for (const QString& r : tDocumentFixture::DbfRows(file, {"CONNECT_", "NPP_", "PNUM_", "PDATE_", "LS_", "IDPOLUCH_", "SUM_",
                                                                 "IDPPP_", "IDFKR_", "IDKCSR_", "IDKVR_", "IDEKR_"})) {
            QStringList v = r.split(QLatin1Char('|'));
            // Twelve pieces are CONNECT_ and the eleven values; a row that splits differently is
            // passed over, as are the rows of other documents.
            if (v.size() != 12 || int(v[0].toDouble()) != id)
                continue;
            // With CONNECT_ gone the indexes match those RowText expects: 2 is the date and 4 the
            // recipient.
            v.removeFirst();
            // A null date arrives as text that does not parse, and the invalid QDate then becomes
            // an empty string, as in the Firebird branch.
            const QDate d = QDate::fromString(v[2], QStringLiteral("yyyy-MM-dd"));
            v[2] = d.isValid() ? d.toString(QStringLiteral("d.M.yyyy")) : QString();
            if (v[4] == QLatin1String("None"))
                v[4] = QStringLiteral("0");
            rows << qMakePair(int(v[0].toDouble()), RowText(v));
        }
    }
    // Sorts by row number as an integer, since neither source is asked for an order.
    std::sort(rows.begin(), rows.end());
    QStringList out;
    for (const auto& r : rows)
        out << r.second;
    return out;
}

}  // namespace tInterchangeFixture
