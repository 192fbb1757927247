// Writes the seed corpus of the fuzz targets into the source tree: small valid files made by
// the program itself, and the inputs that once broke a reader. Run by hand after a format
// changes (--gtest_also_run_disabled_tests --gtest_filter=*WriteSeedCorpus*); the files are
// committed. Inputs found by fuzzing are added beside them under names of their own.
#include "fuzz/hostile/HostileDbf.h"
#include "fuzz/hostile/HostileText.h"
#include "fuzz/hostile/HostileXls.h"
#include "fuzz/targets/FuzzTargets.h"
#include "platform/cds/uCdsFile.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/workbook/uF1Book.h"
#include "platform/xls/uXlsBinding.h"
#include "platform/xls/uXlsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fuzz;

namespace {

void Seed(const char* target, const QString& name, const QByteArray& bytes)
{
    const QString dir = QStringLiteral(DN_SOURCE_DIR "/tests/fuzz/corpus/") + QLatin1String(target);
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SeedCds(QTemporaryDir& tmp)
{
    cds::DataPacket p;
    p.fields = {{"ID_", cds::FieldType::Integer}, {"CODE_", cds::FieldType::String, 10}, {"SUM_", cds::FieldType::Float},
                {"DOCDATE_", cds::FieldType::Date}, {"STAMP_", cds::FieldType::DateTime}, {"ACTIVE_", cds::FieldType::Boolean},
                {"NOTE_", cds::FieldType::Memo}};
    p.rows = {{cds::Value(1), cds::Value(QStringLiteral("01 & <a>")), cds::Value(12.5), cds::Value(QDate(2008, 1, 31)),
               cds::Value(QDateTime(QDate(2008, 1, 31), QTime(10, 30, 1, 5))), cds::Value(true), cds::Value(QStringLiteral("Ёлка\r\nвторая"))},
              {cds::Value(-3), cds::Value(), cds::Value(-0.01), cds::Value(), cds::Value(), cds::Value(false), cds::Value()}};
    const QString path = tmp.filePath(QStringLiteral("a.cds"));
    cds::WriteDataPacket(path, p);
    const QByteArray good = Bytes(path);
    Seed("cds", QStringLiteral("seed-rows.cds"), good);
    cds::DataPacket empty;
    empty.fields = {{"ID_", cds::FieldType::Integer}};
    cds::WriteDataPacket(path, empty);
    Seed("cds", QStringLiteral("seed-empty.cds"), Bytes(path));
    Seed("cds", QStringLiteral("seed-older-types.cds"),
         "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"A\" fieldtype=\"i4\"/><FIELD attrname=\"B\" fieldtype=\"string\" WIDTH=\"5\"/>"
         "<FIELD attrname=\"C\" fieldtype=\"fixed\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
         "<ROW RowState=\"4\" A=\"1\" B=\"x\" C=\"1.5\"/><ROW RowState=\"2\" A=\"2\"/></ROWDATA></DATAPACKET>");
    // Once converted to a 64-bit integer before it was refused.
    Seed("cds", QStringLiteral("failed-integer-4.4e65.cds"), QByteArray(good).replace("ID_=\"1\"", "ID_=\"4.4e65\""));
}

void FillBook(TF1Book61& book)
{
    book.SetTableName(QStringLiteral("ОТЧЕТ"));
    book.SetSheetName(1, QStringLiteral("Лист1"));
    book.SetTextRC(1, 1, QStringLiteral("Заголовок & <скобки>"));
    book.SetNumberRC(2, 1, 0.1);
    book.SetNumberRC(2, 2, -1234567.125);
    book.SetFormulaRC(3, 1, QStringLiteral("SUM(A2:B2)*2"));
    book.SetEntryRC(4, 1, QStringLiteral("TRUE"));
    TF1CellFormat f;
    f.SetFontName(QStringLiteral("Arial"));
    f.SetWordWrap(true);
    f.SetNumberFormat(QStringLiteral("#,##0.00"));
    book.SetCellFormat(f);
    book.SetRowHeight(1, 510);
    book.SetColWidthTwips(2, 2, 2000);
    book.SetDefinedName(QStringLiteral("Шапка"), QStringLiteral("$1:$2"));
    book.AddRowPageBreak(20);
    const int combo = book.AddComboBox({QStringLiteral("руб."), QStringLiteral("тыс. руб.")}, 0, 0, 2, 1);
    book.SetObjName(combo, QStringLiteral("ctComboBox"));
    book.InsertSheets(2, 1);
    book.SetSheetName(2, QStringLiteral("Второй"));
}

void SeedBooks()
{
    TF1Book61 book;
    FillBook(book);
    const QByteArray vts = book.SaveToVts();
    Seed("vts", QStringLiteral("seed-book.vts"), vts);
    TF1Book61 plain;
    Seed("vts", QStringLiteral("seed-empty.vts"), plain.SaveToVts());
    // Once loaded as id 0 and saved as id="0", which was then refused.
    QByteArray noId = vts;
    noId.replace("<object id=\"1\" ", "<object ");
    Seed("vts", QStringLiteral("failed-object-without-id.vts"), noId);

    const uXlsBook::TXlsWorkbook xls = uXlsBinding::BookToXls(book);
    Seed("xls", QStringLiteral("seed-biff8.xls"), uXlsFile::WriteXls(xls, true));
    Seed("xls", QStringLiteral("seed-biff5.xls"), uXlsFile::WriteXls(xls, false));
    // A text the XML writer could not encode: the saved book was unreadable.
    TF1Book61 lone;
    lone.SetTextRC(1, 1, QStringLiteral("a") + QChar(char16_t(0xD800)) + QStringLiteral("b"));
    lone.SetTextRC(2, 1, QStringLiteral("после"));
    Seed("xls", QStringLiteral("failed-lone-surrogate-biff8.xls"), uXlsFile::WriteXls(uXlsBinding::BookToXls(lone), true));
}

QByteArray Patch(QByteArray b, int at, const QByteArray& with)
{
    b.replace(at, with.size(), with);
    return b;
}

QByteArray Le32(uint32_t v)
{
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(b, 4);
}
QByteArray Le16(int v)
{
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    return QByteArray(b, 2);
}

void SeedDbf(QTemporaryDir& tmp)
{
    using namespace dbase;
    for (const TDbfLevel level : {TDbfLevel::dBase4, TDbfLevel::dBase7}) {
        const bool l7 = level == TDbfLevel::dBase7;
        const QString dir = tmp.filePath(l7 ? QStringLiteral("l7") : QStringLiteral("l4"));
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/T.DBF");
        std::vector<TDbfFieldDef> fields = {TDbfFieldDef::Char("CODE_", 8), TDbfFieldDef::Numeric("CNT_", 9, 0),
                                            TDbfFieldDef::Numeric("SUM_", 12, 2), TDbfFieldDef::Date("DOCDATE_"),
                                            TDbfFieldDef::Logical("FLAG_"), TDbfFieldDef::Memo("NOTE_")};
        if (l7) {
            fields.push_back({QStringLiteral("ID_"), 'I', 4, 0, 0});
            fields.push_back({QStringLiteral("RATE_"), 'O', 8, 0, 0});
            fields.push_back({QStringLiteral("STAMP_"), '@', 8, 0, 0});
        }
        TDbfTable::Create(path, fields, level);
        TDbfTable t(path);
        t.Open({true});
        {
            TDbfTransaction tr(t);
            tr.Append({{0, QStringLiteral("Ёлка")}, {1, 12}, {2, 3.5}, {3, QDate(2008, 1, 1)}, {4, true}, {5, QStringLiteral("примечание")}});
            tr.Append({{0, QStringLiteral("b")}, {1, -7}});
            if (l7)
                tr.Update(2, {{6, 42}, {7, 1.25}, {8, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))}});
            tr.Commit();
        }
        t.AddIndex(QStringLiteral("CODE_"), QStringLiteral("CODE_"), false, false);
        t.AddIndex(QStringLiteral("KEY_"), QStringLiteral("DTOS(DOCDATE_)+STR(CNT_,9,0)"), true, false);
        t.Close();
        const QByteArray dbf = Bytes(path), dbt = Bytes(dir + QStringLiteral("/T.DBT")), mdx = Bytes(dir + QStringLiteral("/T.MDX"));
        const QString lv = l7 ? QStringLiteral("l7") : QStringLiteral("l4");
        Seed("dbf", QStringLiteral("seed-%1.dbf").arg(lv), JoinParts({dbf, dbt, mdx}));
        Seed("dbf", QStringLiteral("seed-%1-no-index.dbf").arg(lv), JoinParts({dbf, dbt}));
        const int prefix = l7 ? 68 : 32, desc = l7 ? 48 : 32, lenAt = l7 ? 33 : 16;
        const int header = prefix + desc * int(fields.size()) + 1;
        const int recLen = t.RecordLength();
        auto fieldLen = [&](int field, int from, int to) {
            QByteArray b = Patch(dbf, prefix + desc * field + lenAt, QByteArray(1, char(to)));
            const int rec = recLen - from + to;
            return Patch(b, 10, Le16(rec));
        };
        // Once appended 4-8 bytes past the record buffer.
        if (!l7) {
            Seed("dbf", QStringLiteral("failed-l4-date-length-1.dbf"), JoinParts({fieldLen(3, 8, 1), dbt}));
        } else {
            Seed("dbf", QStringLiteral("failed-l7-integer-length-1.dbf"), JoinParts({fieldLen(6, 4, 1), dbt}));
            Seed("dbf", QStringLiteral("failed-l7-double-length-2.dbf"), JoinParts({fieldLen(7, 8, 2), dbt}));
            Seed("dbf", QStringLiteral("failed-l7-timestamp-length-3.dbf"), JoinParts({fieldLen(8, 8, 3), dbt}));
        }
        if (l7)
            continue;
        // Once undefined conversions: 1e308 into an integer, a memo block of 1e10.
        const int rec2 = header + recLen;
        Seed("dbf", QStringLiteral("failed-l4-integer-1e308.dbf"), JoinParts({Patch(dbf, rec2 + 9, "    1e308"), dbt}));
        Seed("dbf", QStringLiteral("failed-l4-memo-block-1e10.dbf"), JoinParts({Patch(dbf, rec2 + 1 + 8 + 9 + 12 + 8 + 1, "      1e10"), dbt}));
        // Once overflowed a signed integer while parsing (a numeric field of 30 digits).
        {
            std::vector<TDbfFieldDef> wide = {TDbfFieldDef::Numeric("BIG_", 20, 0)};
            const QString wp = dir + QStringLiteral("/W.DBF");
            TDbfTable::Create(wp, wide, level);
            TDbfTable w(wp);
            w.Open({true});
            {
                TDbfTransaction tr(w);
                tr.Append({{0, 1}});
                tr.Commit();
            }
            w.Close();
            QByteArray b = Bytes(wp);
            b = Patch(b, 32 + 16, QByteArray(1, char(30)));
            b = Patch(b, 10, Le16(31));
            b = b.left(32 + 32 + 1) + " 123456789012345678901234567890\x1A";
            Seed("dbf", QStringLiteral("failed-l4-numeric-30-digits.dbf"), b);
        }
        // Once made the next save write at 2 TiB.
        Seed("dbf", QStringLiteral("failed-l4-memo-next-free-2e32.dbf"), JoinParts({dbf, Patch(dbt, 0, Le32(0xFFFFFFF0u))}));
    }
}

void SeedTexts()
{
    // config.ini is in windows-1251; a UTF-8 one (written by hand) is read as well as it can be.
    Seed("ini", QStringLiteral("seed-utf8.ini"),
         QStringLiteral("; конфигурации\r\n[Конфигурации]\r\nДемо=demo\r\n\r\n[demo]\r\nПуть=/data/demo\r\nТип=1\r\nВерсия=$1F\r\nФлаг=0x10\r\n"
                        "Кавычки=\"  с пробелами  \"\r\n")
             .toUtf8());
    Seed("ini", QStringLiteral("seed-cp1251.ini"), QByteArray("[\xCA\xEE\xED\xF4\xE8\xE3]\nKEY = \xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\n# x\n[EMPTY]\n"));
    const char* const formulas[] = {"SUM(A1:C3)*2-1", "IF(A1>0,\"да\",\"нет\")&TEXT(B2,\"0.00\")", "'Лист 2'!$A$1+Шапка",
                                    "ROUND(AVERAGE(A:A),2)", "-(-(1.5E+10))/0", "#REF!+1", "=A1<>B1"};
    int i = 0;
    for (const char* f : formulas)
        Seed("formula", QStringLiteral("seed-%1.txt").arg(++i, 2, 10, QLatin1Char('0')), QByteArray(f));
    const char* const conditions[] = {"ID_ = 5 and CODE_ = '  01'", "(DOCDATE_ >= '01.01.2008') or not ACTIVE_ = 1",
                                      "CODE_ like '%0_' and NOTE_ is not null", "ID_ not in (1, 2, 3) and SUM_ < -1.5",
                                      "CODE_ starting with 'Ё' or STAMP_ > '15.03.2008 10:00:00'"};
    i = 0;
    for (const char* c : conditions)
        Seed("condition", QStringLiteral("seed-%1.txt").arg(++i, 2, 10, QLatin1Char('0')), QByteArray(c));
    // Once overflowed the stack of the parser.
    Seed("condition", QStringLiteral("failed-11500-brackets.txt"), QByteArray(11500, '(') + "ID_ = 5" + QByteArray(11500, ')'));
    Seed("condition", QStringLiteral("failed-50000-nots.txt"), QByteArray("NOT ").repeated(50000) + "ID_ = 5");
}

// The small forms of the crafted inputs of tests/fuzz/hostile, which the unit tests make at
// the sizes that once broke a reader.
void SeedHostile(QTemporaryDir& tmp)
{
    // Once overflowed the stack when the table's index was used (at 30,000 levels or terms).
    struct TIndexCase
    {
        const char* Name;
        QString Expression;
    };
    const TIndexCase indexes[] = {{"failed-index-300-brackets.dbf", hostile::NestedBrackets(300)},
                                  {"failed-index-300-calls.dbf", hostile::NestedCalls(300)},
                                  {"failed-index-3000-terms.dbf", hostile::ChainedTerms(3000)}};
    for (const TIndexCase& c : indexes) {
        const QString dir = tmp.filePath(QString::fromLatin1(c.Name));
        QDir().mkpath(dir);
        hostile::WriteDbfWithIndexExpression(dir, c.Expression);
        Seed("dbf", QString::fromLatin1(c.Name),
             JoinParts({Bytes(dir + QStringLiteral("/T.DBF")), QByteArray(), Bytes(dir + QStringLiteral("/T.MDX"))}));
    }
    // Once read the memo again for every record (100,000 records naming one memo of 1 MiB).
    {
        const QString dir = tmp.filePath(QStringLiteral("memo"));
        QDir().mkpath(dir);
        hostile::WriteDbfSharingOneMemo(dir, 200, 4096);
        Seed("dbf", QStringLiteral("failed-200-records-one-memo.dbf"),
             JoinParts({Bytes(dir + QStringLiteral("/S.DBF")), Bytes(dir + QStringLiteral("/S.DBT"))}));
    }
    // Once took 4 GB of memory (sectors of 64 KiB, 128 KiB long) before it was refused.
    Seed("xls", QStringLiteral("failed-directory-loop-4k-sectors.xls"), hostile::CompoundDirectoryLoop(12, 8192));
    // Once rebuilt the index of merged areas after each one (30,000 + 30,000 took 20 s).
    Seed("xls", QStringLiteral("failed-300-overlapping-merges.xls"), uXlsFile::WriteXls(hostile::OverlappingMerges(300), true));
    // Once searched every field for each field and each value (40,000 fields took 12 s).
    Seed("cds", QStringLiteral("failed-500-fields-reversed.cds"), hostile::CdsManyFields(500));
    Seed("cds", QStringLiteral("failed-field-described-twice.cds"), hostile::CdsManyFields(3, true));
    // Once searched every literal for each literal (100,000 took 14 s).
    Seed("formula", QStringLiteral("failed-2000-literals.txt"), hostile::FormulaOfLiterals(2000).toUtf8());
    Seed("formula", QStringLiteral("failed-300-brackets.txt"), "=" + QByteArray(300, '(') + "1" + QByteArray(300, ')'));
    // Once read and split the whole file for every key read.
    Seed("ini", QStringLiteral("failed-500-keys.ini"), hostile::IniOfKeys(500));
}

} // namespace

TEST(FuzzSeeds, DISABLED_WriteSeedCorpus)
{
    QTemporaryDir tmp;
    SeedCds(tmp);
    SeedBooks();
    SeedDbf(tmp);
    SeedTexts();
    SeedHostile(tmp);
}

// Writes only the crafted inputs (the seeds of the valid files stay as they were written).
TEST(FuzzSeeds, DISABLED_WriteHostileCorpus)
{
    QTemporaryDir tmp;
    SeedHostile(tmp);
}
