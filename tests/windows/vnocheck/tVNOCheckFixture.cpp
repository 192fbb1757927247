/*
 * Writes the stored rows the ratio tests compare, and reads both the result sheets and the stored
 * sums back for them. World builds the data on the first request for a storage kind and afterwards
 * hands out the same ids; inside it, the reference rows come first because ratios and documents
 * refer to their ids. The expected sums are made by outside tools from the stored tables, so an
 * error in the check itself cannot hide in them. They travel as whole ten-thousandths under
 * name|form|source keys until SumOf turns them into a double.
 */
#include "tVNOCheckFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "platform/cds/uClientDataSet.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <map>

using namespace tDocumentFixture;

namespace tVNOCheck {

namespace {

const QString kRatios = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_КОНТР_СООТН");
// Both ends count as inside the period. The INTERBASE query spells the same two dates as text, so
// a change here has to be made there too.
const QDate kMarch1(2024, 3, 1), kMarch31(2024, 3, 31);

// One row of a ДИ_ВНО document. The ratios pick it up by form and name, and Source lands in IFIN_,
// which the source-of-finance ratios select on.
struct TLine
{
    int Form;
    const char* Name;
    double Sum;
    const char* Source;
};
// One row of an estimate, the origin of actual expenses. SumVB goes to its own column and stays
// out of the sums expected for [СуммаБТ].
struct TEstimateLine
{
    int Kosgu;
    double Sum, SumVB;
};

// Returns the id of the written document, or 0 when the new document did not load; MakeWorld
// counts 0 as failure. The rows are filled in before the write. Whether the document counts as
// posted is decided by the posted argument through _ISPOST_, despite the name of the function
// called at the end.
int WriteDocument(const QString& kind, int entity, int institution, const QDate& date, const QString& number, bool posted,
                  const std::function<void(TDocument&)>& fill)
{
    auto doc = NewDocument(kind, date, number, entity);
    if (!doc->Loaded)
        return 0;
    fill(*doc);
    return WritePostedDocument(*doc,
                               {{QStringLiteral("_IDKAG_"), cds::Value(institution)},
                                {QStringLiteral("_ISPOST_"), cds::Value(posted ? QStringLiteral("1") : QStringLiteral("0"))}},
                               {{QStringLiteral("_IDKAG_"), cds::Value(institution)}});
}

// _CONNECT_ ties the row to its document, and IndependentSums joins on that same column. The given
// values are set last, so an entry for _NPP_ or _CONNECT_ would replace the one set here.
void AppendRow(TDocument& doc, int npp, const std::map<QString, cds::Value>& values)
{
    TDnDataSet* rows = doc.Rows;
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc.ConnectId));
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
    for (const auto& [k, v] : values)
        rows->SetFieldValue(k, v);
    rows->Post();
}

int Vno(int entity, int institution, const QDate& date, const char* number, bool posted, const QList<TLine>& lines)
{
    return WriteDocument(QStringLiteral("ДИ_ВНО"), entity, institution, date, QString::fromUtf8(number), posted,
                         [&](TDocument& doc) {
                             int npp = 0;
                             for (const TLine& l : lines)
                                 AppendRow(doc, ++npp,
                                           {{QStringLiteral("_IDFORM_"), cds::Value(l.Form)},
                                            {QStringLiteral("_PARAMNAME_"), cds::Value(QString::fromUtf8(l.Name))},
                                            {QStringLiteral("_SUM_"), cds::Value(l.Sum)},
                                            {QStringLiteral("_IFIN_"), cds::Value(QString::fromUtf8(l.Source))}});
                         });
}

// Estimates are written as posted without exception, unlike Vno, where the caller chooses.
int Estimate(int entity, int institution, const QDate& date, const char* number, const QList<TEstimateLine>& lines)
{
    return WriteDocument(QStringLiteral("ДИ_ФР_СМЕТА"), entity, institution, date, QString::fromUtf8(number), true,
                         [&](TDocument& doc) {
                             int npp = 0;
                             for (const TEstimateLine& l : lines)
                                 AppendRow(doc, ++npp,
                                           {{QStringLiteral("_IDKOSGU_"), cds::Value(l.Kosgu)},
                                            {QStringLiteral("_SUM_"), cds::Value(l.Sum)},
                                            {QStringLiteral("_SUMVB_"), cds::Value(l.SumVB)}});
                         });
}

// On failure the world comes back with Failure filled and perhaps only some ids set, so callers
// must look at Failure before using them.
TWorld MakeWorld(tDocumentsHost::TDocumentsHost& host)
{
    TWorld w;
    TScriptedMessageBoxes boxes;
    w.Entity = host.AddLegalEntity(QString(), QString());
    const QString forms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ");
    auto form = [&](const char* code, const char* name) {
        return host.AddRow(forms, {{"CODE_", QString::fromUtf8(code)}, {"DESCR_", QString::fromUtf8(name)},
                                   {"ELEMENT_", "1"}, {"DEL_", "0"}});
    };
    w.FormA = form("КС_А", "Баланс учреждения");
    w.FormB = form("КС_Б", "Отчет об исполнении сметы");
    w.FormC = form("КС_В", "Справка по заимствованиям");
    w.FormE = form("КС_Е", "Фактические расходы");
    const QString parties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    // The group is a row with ELEMENT_ 0. Both schools name it in PARENT_ while the gymnasium has
    // 0 there, so choosing the group must bring in the schools and leave the gymnasium out.
    w.Group = host.AddRow(parties, {{"CODE_", "990"}, {"DESCR_", "Подведомственные учреждения"}, {"ELEMENT_", "0"},
                                    {"DEL_", "0"}, {"PARENT_", 0}});
    auto party = [&](const char* code, const char* name, int parent) {
        return host.AddRow(parties, {{"CODE_", QString::fromUtf8(code)}, {"DESCR_", QString::fromUtf8(name)},
                                     {"DESCRPRNT_", QStringLiteral("МОУ ") + QString::fromUtf8(name)},
                                     {"ELEMENT_", "1"}, {"DEL_", "0"}, {"PARENT_", parent}});
    };
    // School 2 is added before school 1 on purpose of the order test: result blocks must follow
    // the codes 991, 992, which the order of insertion would not give.
    w.I2 = party("992", "Школа № 2", w.Group);
    w.I1 = party("991", "Школа № 1", w.Group);
    w.I3 = party("993", "Гимназия", 0);
    const QString kosgu = QStringLiteral("СПРАВОЧНИК.КОСГУ");
    w.Kosgu711 = host.AddRow(kosgu, {{"CODE_", "711"}, {"DESCR_", "Оплата труда"}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
    w.Kosgu712 = host.AddRow(kosgu, {{"CODE_", "712"}, {"DESCR_", "Услуги связи"}, {"ELEMENT_", "1"}, {"DEL_", "0"}});

    // The ratios, in code order.
    auto ratio = [&](const char* code, int f1, int f2, const char* formula1, const char* formula2, QVariantMap more) {
        more.insert("CODE_", QString::fromUtf8(code));
        more.insert("DESCR_", QStringLiteral("Соотношение ") + QString::fromUtf8(code));
        more.insert("DESCR1_", QStringLiteral("Левая часть ") + QString::fromUtf8(code));
        more.insert("DESCR2_", QStringLiteral("Правая часть ") + QString::fromUtf8(code));
        more.insert("IDFORM1_", f1);
        more.insert("IDFORM2_", f2);
        more.insert("FORMULA1_", QString::fromUtf8(formula1));
        more.insert("FORMULA2_", QString::fromUtf8(formula2));
        // Only DEL_ can be preset through the extra fields, as ratio 08 does; the other columns
        // set here overwrite whatever the caller passed.
        if (!more.contains("DEL_"))
            more.insert("DEL_", "0");
        more.insert("ELEMENT_", "1");
        more.insert("PARENT_", 0);
        return host.AddRow(kRatios, more);
    };
    // Over the group this one holds: Стр010 is 100.10 + 5.05 + 50 = 155.15, with Стр020 of 20 it
    // makes 175.15, and Стр100 is 125.15 + 50 = 175.15.
    bool ok = ratio("01", w.FormA, w.FormB, "[Стр010]+[Стр020]", "[Стр100]", {});
    // The call stands before "&& ok" so that each ratio is still written after an earlier one
    // failed. Here the forms are swapped, and 175.15 against 155.15 does not hold.
    ok = ratio("02", w.FormB, w.FormA, "[Стр100]", "[Стр010]", {}) && ok;
    // The third operand adds form C's 3.5 to the right side, 175.15 + 3.5 = 178.65; ratio 04
    // subtracts it and gets 171.65.
    ok = ratio("03", w.FormA, w.FormB, "[Стр010]", "[Стр100]",
               {{"ZNAK_", "+"}, {"IDFORM3_", w.FormC}, {"FORMULA3_", "[Стр900]"}}) && ok;
    ok = ratio("04", w.FormA, w.FormB, "[Стр020]", "[Стр100]",
               {{"ZNAK_", "-"}, {"IDFORM3_", w.FormC}, {"FORMULA3_", "[Стр900]"}}) && ok;
    // Source БТ alone leaves 100.10 + 50 = 150.10 on the left; the filter of ratio 06 leaves only
    // the 5.05 of ВБ.
    ok = ratio("05", w.FormA, w.FormB, "[Стр010]", "[Стр100]", {{"ISIFIN1_", "1"}, {"IFIN_", "БТ"}}) && ok;
    ok = ratio("06", w.FormA, w.FormB, "[Стр010]", "[Стр100]", {{"FILTER1_", "IFIN_ = 'ВБ'"}}) && ok;
    ok = ratio("07", w.FormA, w.FormE, "[Стр020]", "[СуммаБТ]", {{"FILTER2_", "КОСГУ=711"}}) && ok;
    ok = ratio("08", w.FormA, w.FormB, "[Стр010]", "[Стр100]", {{"DEL_", "1"}}) && ok;
    ok = ratio("09", w.FormA, w.FormA, "[Стр010]", "[Стр010]", {}) && ok;
    // The column does not exist, so the filter is refused and the left operand stays empty. Ratio
    // 11 does the same to the right side with a КОСГУ code that is not among the rows added above.
    ok = ratio("10", w.FormA, w.FormB, "[Стр010]", "[Стр100]", {{"FILTER1_", "NOCOLUMN_ = 1"}}) && ok;
    ok = ratio("11", w.FormA, w.FormE, "[Стр020]", "[СуммаБТ]", {{"FILTER2_", "КОСГУ=999"}}) && ok;
    // Division by zero makes the right cell show an error. The [Код] filter suits only the
    // journal's workbooks, which have a code column; on documents it is reported as a wrong
    // condition.
    ok = ratio("12", w.FormA, w.FormB, "[Стр010]", "[Стр100]/0", {{"FILTER1_", "[Код]=100"}}) && ok;
    if (!ok || !w.FormE || !w.I3 || !w.Kosgu712) {
        w.Failure = QStringLiteral("the books are not written");
        return w;
    }

    // The documents of March 2024 (and their neighbours that must not count).
    ok = Vno(w.Entity, w.I1, QDate(2024, 3, 10), "В1", true,
             {{w.FormA, "Стр010", 100.10, "БТ"},
              {w.FormA, "Стр010", 5.05, "ВБ"},
              {w.FormA, "Стр020", 20, "БТ"},
              {w.FormB, "Стр100", 125.15, "БТ"},
              {w.FormC, "Стр900", 3.5, "БТ"}}) != 0;
    // Each school also balances alone in ratio 01, which the per-institution run relies on: 105.15
    // + 20 = 125.15 for school 1, and 50 = 50 here.
    ok = Vno(w.Entity, w.I2, QDate(2024, 3, 15), "В2", true, {{w.FormA, "Стр010", 50, "БТ"}, {w.FormB, "Стр100", 50, "БТ"}}) && ok;
    // Three neighbours that must stay out of the March sums of the group: this one is not posted,
    // the next belongs to the gymnasium, and the third is dated 2 April. Their amounts would
    // visibly shift Стр010 if they were counted.
    ok = Vno(w.Entity, w.I1, QDate(2024, 3, 12), "В3", false, {{w.FormA, "Стр010", 1000, "БТ"}}) && ok;
    ok = Vno(w.Entity, w.I3, QDate(2024, 3, 12), "В4", true, {{w.FormA, "Стр010", 7, "БТ"}}) && ok;
    ok = Vno(w.Entity, w.I1, QDate(2024, 4, 2), "В5", true, {{w.FormA, "Стр010", 9, "БТ"}}) && ok;
    // Superseded by the estimate of 20 March: the latest one per institution counts, so КОСГУ 711
    // gives 70 + 15.25 = 85.25 and the 999 must not appear. The 30 under 712 falls to the filter
    // of ratio 07.
    ok = Estimate(w.Entity, w.I1, QDate(2024, 3, 1), "С1", {{w.Kosgu711, 999, 1}}) && ok;
    ok = Estimate(w.Entity, w.I1, QDate(2024, 3, 20), "С2", {{w.Kosgu711, 70, 5}, {w.Kosgu712, 30, 0}}) && ok;
    ok = Estimate(w.Entity, w.I2, QDate(2024, 3, 20), "С3", {{w.Kosgu711, 15.25, 0}}) && ok;
    // Handed to the check directly as loaded documents. They lie in March and belong to school 1,
    // so they are left unposted to keep them out of the stored sums. Ratio 01 holds on them: 10 +
    // 2.5 = 12.5.
    w.GivenA = Vno(w.Entity, w.I1, QDate(2024, 3, 25), "Д1", false, {{w.FormA, "Стр010", 10, "БТ"}, {w.FormA, "Стр020", 2.5, "БТ"}});
    w.GivenB = Vno(w.Entity, w.I1, QDate(2024, 3, 25), "Д2", false, {{w.FormB, "Стр100", 12.5, "БТ"}});
    if (!ok || !w.GivenA || !w.GivenB)
        w.Failure = QStringLiteral("the documents are not written");
    boxes.DiscardPending();
    return w;
}

// Tries the upper-case extension first, since file names may be case-sensitive. The lower-case
// path is returned without a look at whether it exists.
QString DbfFile(const QString& folder, const QString& table)
{
    const QString upper = folder + QLatin1Char('/') + table + QStringLiteral(".DBF");
    return QFile::exists(upper) ? upper : folder + QLatin1Char('/') + table.toLower() + QStringLiteral(".dbf");
}

}  // namespace

const TWorld& World(tDocumentsHost::TDocumentsHost& host)
{
    // The cache outlives the single tests, so a failed build is kept as well and is not tried
    // again. The returned reference stays valid when the other storage's world is added, because
    // std::map does not move its elements.
    static std::map<QString, TWorld> worlds;
    auto found = worlds.find(host.Kind);
    if (found == worlds.end())
        found = worlds.emplace(host.Kind, MakeWorld(host)).first;
    return found->second;
}

// Headings and institution lines are passed over, as they have no formula in column 7. The map
// sorts by code, so a test of the sequence on the sheet needs the order list.
QMap<QString, TResultRow> ResultRows(const TF1Book61& book, QStringList* order)
{
    QMap<QString, TResultRow> rows;
    const TF1Sheet& sheet = book.SheetData(1);
    for (int r = 1; r <= sheet.LastRow(); ++r) {
        QString code = book.DisplayText(1, r, 1).trimmed();
        // A ratio row: its code, and a comparison formula in column 7.
        if (code.isEmpty() || book.FormulaText(1, r, 7).isEmpty())
            continue;
        // A per-institution result repeats the codes in each block. The suffix tells two blocks
        // apart, as many as the group has schools with documents; a third would land on the same
        // key.
        if (rows.contains(code))
            code += QStringLiteral(" (2)");
        TResultRow row;
        row.Row = r;
        row.E = book.DisplayText(1, r, 5);
        row.F = book.DisplayText(1, r, 6);
        row.G = book.DisplayText(1, r, 7);
        row.H = book.DisplayText(1, r, 8);
        row.ENumber = book.CellValue(1, r, 5).Number;
        row.FNumber = book.CellValue(1, r, 6).Number;
        // The operands as they were put together, such as (175.15)+(3.5), where the number of the
        // same cell is 178.65.
        row.EFormula = book.FormulaText(1, r, 5);
        row.FFormula = book.FormulaText(1, r, 6);
        rows.insert(code, row);
        if (order)
            *order << code;
    }
    return rows;
}

// Blank cells are skipped, so a position in the list gives the order of the texts and not their
// sheet row.
QStringList FirstColumn(const TF1Book61& book)
{
    QStringList texts;
    for (int r = 1; r <= book.SheetData(1).LastRow(); ++r) {
        const QString t = book.DisplayText(1, r, 1).trimmed();
        if (!t.isEmpty())
            texts << t;
    }
    return texts;
}

// Sums the posted ДИ_ВНО rows of March per name, form and source, in ten-thousandths. The list of
// institutions must not be empty, or the SQL would end up with an empty IN list. Only the physical
// table names and the id of the document kind come from the program.
QMap<QString, qint64> IndependentSums(tDocumentsHost::TDocumentsHost& host, const QString& kind, const QString& location,
                                      const QList<int>& institutions)
{
    const QString journal = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).PhysicalTableName();
    const QString rows = TDnDataSet(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ВНО")).PhysicalTableName();
    const int code = host.KindId(QStringLiteral("ДИ_ВНО"));
    QMap<QString, qint64> sums;
    QStringList ids;
    for (int i : institutions)
        ids << QString::number(i);
    if (kind == QLatin1String("INTERBASE")) {
        // COALESCE is needed because a NULL source would turn the whole joined line into NULL. The
        // loop below accepts lines of exactly four parts: name, form, source and sum.
        const QString select =
            QStringLiteral("SELECT 'R|' || TRIM(t.PARAMNAME_) || '|' || t.IDFORM_ || '|' || COALESCE(TRIM(t.IFIN_), '') || '|' || "
                           "SUM(t.SUM_) FROM %1 t JOIN %2 j ON j.ID_ = t.CONNECT_ "
                           "WHERE j.IDCODE_ = %3 AND j.ISPOST_ = '1' AND j.IDKAG_ IN (%4) "
                           "AND j.DOCDATE_ BETWEEN '2024-03-01' AND '2024-03-31' "
                           "GROUP BY t.PARAMNAME_, t.IDFORM_, t.IFIN_")
                .arg(rows, journal)
                .arg(code)
                .arg(ids.join(QLatin1Char(',')));
        for (const QString& line : IsqlRows(host, select)) {
            const QStringList p = line.split(QLatin1Char('|'));
            // Rounding to whole ten-thousandths, 155.15 to 1551500, keeps the later additions
            // exact.
            if (p.size() == 4)
                sums[p[0] + QLatin1Char('|') + p[1] + QLatin1Char('|') + p[2]] += std::llround(p[3].trimmed().toDouble() * 10000);
        }
        return sums;
    }
    // dBASE: the journal's posted documents of the period and institutions, then their rows.
    QSet<QString> documents;
    for (const QString& line : DbfRows(DbfFile(location, journal), {"ID_", "IDCODE_", "ISPOST_", "IDKAG_", "DOCDATE_"})) {
        const QStringList p = line.split(QLatin1Char('|'));
        // Numbers may arrive with a fraction, so ids go through double and int before they are
        // compared as text: 12.0 becomes 12. The posted flag is accepted as True or as 1.
        if (p.size() < 5 || p[1].toDouble() != code || !(p[2] == QLatin1String("True") || p[2] == QLatin1String("1"))
            || !ids.contains(QString::number(int(p[3].toDouble()))))
            continue;
        // A date that does not parse is invalid, compares below 1 March and so drops out.
        const QDate date = QDate::fromString(p[4], QStringLiteral("yyyy-MM-dd"));
        if (date >= kMarch1 && date <= kMarch31)
            documents.insert(QString::number(int(p[0].toDouble())));
    }
    for (const QString& line : DbfRows(DbfFile(location, rows), {"CONNECT_", "PARAMNAME_", "IDFORM_", "IFIN_", "SUM_"})) {
        const QStringList p = line.split(QLatin1Char('|'));
        if (p.size() < 5 || !documents.contains(QString::number(int(p[0].toDouble()))))
            continue;
        // The key must have the same shape as in the INTERBASE branch, with the form as a plain
        // whole number, or SumOf would not find it.
        sums[p[1] + QLatin1Char('|') + QString::number(int(p[2].toDouble())) + QLatin1Char('|') + p[3]] +=
            std::llround(p[4].toDouble() * 10000);
    }
    return sums;
}

// An empty source adds up all sources, and no match gives 0. The bar closing the prefix keeps form
// 1 from also taking the rows of form 12.
double SumOf(const QMap<QString, qint64>& sums, const QString& name, int form, const QString& source)
{
    qint64 total = 0;
    const QString prefix = name + QLatin1Char('|') + QString::number(form) + QLatin1Char('|');
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        if (it.key().startsWith(prefix) && (source.isEmpty() || it.key().mid(prefix.size()) == source))
            total += it.value();
    return double(total) / 10000.0;
}

// The decimal point is fixed because the tests compare formula texts such as 175.15 literally. The
// hand-over path is copied into its lambda, which therefore does not depend on this object.
TFolders::TFolders()
{
    TDnF1BookEnvironment e;
    e.FormsDir = [] { return QStringLiteral(DN_SOURCE_DIR "/data/templates/"); };
    e.DecimalSeparator = [] { return QChar(u'.'); };
    const QString handOver = HandOver.path();
    e.HandOverDir = [handOver] { return handOver + QLatin1Char('/'); };
    FScope = std::make_unique<TDnF1BookEnvironmentScope>(e);
}

}  // namespace tVNOCheck
