/*
 * Writes the bodies of several budget report forms as report groups through TVNOReportWriter: a
 * head, the keys, nested row groups with their resources, then a trailer. Most bodies take their
 * cells from TVNOEnvelopeValues, either by tag and row number or by walking the whole table; the
 * 725 body reads a database table and reference books instead. The walking bodies open and close
 * groups when the row code changes, so the values must already be in table order. Each group
 * opened has to be closed before the trailer, because the writer only tracks depth. Data faults
 * leave as EVNOExportError.
 */
#include "reports/vno/uVNOBudgetXmlForms1.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/vno/uVNOBudgetXml.h"
#include "reports/vno/uVNOTextExport.h"

#include <QHash>
#include <QSet>

#include <algorithm>

// The first character of an account cell is the activity kind; an empty cell gives an empty text.
QString VNOAccountCellKvd(const QString& cell)
{
    return cell.left(1);
}

// Skips the leading kind character, takes three characters as the account and puts a dot before
// the rest. "120531000" gives "205.31000" with wholeRest and "205.31" without it. The length is
// not checked: a cell that is too short still gets its dot.
QString VNOAccountCellAccount(const QString& cell, bool wholeRest)
{
    return cell.mid(1, 3) + u'.' + (wholeRest ? cell.mid(4) : cell.mid(4, 2));
}

// Turns a double into plain decimal text, never in exponent form. Fifteen significant digits hide
// binary noise, so 0.1 + 0.2 gives "0.3".
QString VNOGeneralNumber(double value)
{
    QString text = QString::number(value, 'g', 15);
    // The general format switches to an exponent for very small and very large values. 0.00001
    // comes as "1e-05", is reformatted as "0.000010000000000" and trimmed to "0.00001"; 1e15 loses
    // all its decimals and then the bare point.
    if (text.contains(u'e')) {
        text = QString::number(value, 'f', 15);
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
    }
    // A tiny negative such as -1e-20 is trimmed down to "-0", which is written as plain zero.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// The number is not padded, so a tag's "02" becomes "гр2"; comparisons with column names elsewhere
// rely on this form.
QString VNOColumnName(int n)
{
    return QStringLiteral("гр") + QString::number(n);
}

namespace {

// Pads to two digits, the way the working table's tags spell a column: 4 gives "04", 11 stays
// "11".
QString Two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The column number of a tag, from its characters at [from, from + 2).
int ColumnNumber(const QString& tag, int from)
{
    bool ok = false;
    const int n = tag.mid(from, 2).toInt(&ok);
    // A tag that ends before the column position yields an empty piece, which fails the conversion
    // too, so short tags are reported here as well.
    if (!ok)
        throw EVNOExportError(QStringLiteral("номер графы в теге «") + tag + QStringLiteral("» не является числом"));
    return n;
}

}  // namespace

// ---- 0503710 ----

void WriteVNOEnvelope710(const TVNOEnvelopeValues& values, TVNOReportWriter& w)
{
    const QString account = QStringLiteral("Счет"), kosgu = QStringLiteral("КОСГУ"), row = QStringLiteral("стр000");
    // Rows whose account cell is present but empty are kept; only the presence of the tag counts.
    const QList<int> rows = values.RowList(account, false);
    // Leaving before the head means a form without account rows adds no report group at all.
    if (rows.isEmpty())
        return;
    const QString ref = QStringLiteral("Б0503710");
    w.Head(ref, QStringLiteral("0503710"));
    w.OpenRowGroup(row);
    for (int r : rows) {
        const QString a = values.At(account, r);
        w.OpenGroup();
        w.KvdKey(VNOAccountCellKvd(a));
        w.AccountKey(VNOAccountCellAccount(a, true), account);
        QString k;
        // Find is used rather than At to tell an absent cell from an empty one: only an absent
        // cell becomes "000", an empty one is passed on as it is.
        if (!values.Find(kosgu, r, &k))
            k = QStringLiteral("000");
        w.ClassifierKey(QStringLiteral("budget/classification/kosgu"), QStringLiteral("budg:КОСГУ2009"), k, kosgu);
        for (int n = 2; n <= 13; ++n)
            w.NumberResource(VNOColumnName(n), row, values.At(VNOColumnName(n), r), VNOColumnName(n));
        w.CloseGroup();
    }
    // The totals go straight into the outer row group, after the account groups, with the same
    // column names and row reference. Each comes from its own tag, "ИПгр2" to "ИПгр13", and is not
    // summed here.
    for (int n = 2; n <= 13; ++n) {
        const QString total = QStringLiteral("ИПгр") + QString::number(n);
        w.NumberResource(VNOColumnName(n), row, values.First(total), total);
    }
    w.CloseGroup();
    w.Trailer(ref);
}

// ---- 0503725 ----

namespace {

// One stored 725 line. The references are row ids, not codes; they are turned into codes or
// requisites only while writing.
struct T725Row
{
    int Account = 0, Kosgu = 0, Kag = 0, CorrAccount = 0, CorrKosgu = 0;
    double Debit = 0, Credit = 0;
};

// Requisites of a counterparty. Found stays false for a missing row, which lets the cache remember
// failed searches too.
struct TKag
{
    bool Found = false;
    QString Inn, DescrFull, Descr;
};

TKag Counterparty(int id)
{
    TKag k;
    const std::unique_ptr<TDnDataSet> row = VNOOpenRowById(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), id);
    if (!row)
        return k;
    TDnDataSet& set = *row;
    k.Found = true;
    k.Inn = set.GetFieldValue(QStringLiteral("_INN_")).toString().trimmed();
    k.DescrFull = set.GetFieldValue(QStringLiteral("_DESCRFULL_")).toString().trimmed();
    k.Descr = set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    return k;
}

// Reads the journal's 725 lines, sorted for the writer. A journal id of zero or less, a table that
// does not open or a missing column gives an empty list, and then no report is written.
QList<T725Row> Rows725(int journalId)
{
    QList<T725Row> rows;
    TDnDataSet set(nullptr, QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), -1);
    if (!set.IsReady || journalId <= 0)
        return rows;
    set.AddCondition(QStringLiteral("CONNECT_=") + QString::number(journalId), true);
    set.SetIndexFields(QStringLiteral("_ID_"));
    if (!set.Open())
        return rows;
    cds::ClientDataSet* data = set.ctClientDataSet1;
    auto field = [&](const char* name) { return data->FindField(QString::fromLatin1(name)); };
    cds::Field *formId = field("FORMID_"), *acc = field("IDACCBS_"), *kosgu = field("IDKOSGU_"), *kag = field("IDKAG_"),
               *corr = field("IDACCKS_"), *corrKosgu = field("IDKORKOGU_"), *dt = field("SUMMDT_"), *ct = field("SUMMCT_");
    if (!formId || !acc || !kosgu || !kag || !corr || !corrKosgu || !dt || !ct)
        return rows;
    for (data->First(); !data->Eof(); data->Next()) {
        // The condition selects by journal only, so lines belonging to other forms are dropped
        // here.
        if (formId->AsString().trimmed() != QLatin1String("725"))
            continue;
        T725Row r;
        r.Account = int(acc->AsValue().toInt());
        r.Kosgu = int(kosgu->AsValue().toInt());
        r.Kag = int(kag->AsValue().toInt());
        r.CorrAccount = int(corr->AsValue().toInt());
        r.CorrKosgu = int(corrKosgu->AsValue().toInt());
        r.Debit = dt->AsValue().toDouble();
        r.Credit = ct->AsValue().toDouble();
        rows << r;
    }
    // The writer starts a new report whenever the account changes, so equal accounts must be
    // adjacent: 7, 5, 7 becomes 5, 7, 7 and gives two reports instead of three. The order is by
    // id, not by code, and the stable sort keeps the reading order of lines with equal keys.
    std::stable_sort(rows.begin(), rows.end(), [](const T725Row& a, const T725Row& b) {
        return a.Account != b.Account ? a.Account < b.Account : a.Kosgu < b.Kosgu;
    });
    return rows;
}

// Looks a code up once per id and keeps the result, even an empty one, in the caller's cache. An
// id of zero or less means no reference and gives an empty text without a lookup.
QString KosguCode(int id, QHash<int, QString>& cache)
{
    if (id <= 0)
        return QString();
    const auto it = cache.constFind(id);
    if (it != cache.constEnd())
        return *it;
    cds::Value code;
    LookupReferenceField(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("_CODE_"), QStringLiteral("_ID_"), id, true, code);
    return cache[id] = code.toString().trimmed();
}

// An unset account id gives an empty code without asking the reference book.
QString AccountCode(int id)
{
    return id > 0 ? AccountCodeById(id).trimmed() : QString();
}

}  // namespace

void WriteVNOEnvelope725(const TVNOEnvelopeForm& form, TVNOReportWriter& w, const TVNOEnvelopeServices& services)
{
    const QList<T725Row> rows = Rows725(form.JournalId);
    if (rows.isEmpty())
        return;
    const QString ref = QStringLiteral("Б0503725"), row = QStringLiteral("стр000");
    const QString kvd = w.Kvd();
    QHash<int, TKag> kags;
    QHash<int, QString> kosgu;
    bool open = false;
    int account = 0;
    // Finishes the current account's report. The two nil resources belong to the row group itself,
    // so they must be written before it is closed, and the trailer must come after it.
    auto close = [&]() {
        w.NilResource(QStringLiteral("гр6"), row);
        w.NilResource(QStringLiteral("гр7"), row);
        w.CloseGroup();
        w.Trailer(ref);
    };
    for (const T725Row& r : rows) {
        // The open flag is needed besides the comparison: account starts at 0, so a first line
        // with account id 0 would otherwise be written without a head.
        if (!open || r.Account != account) {
            if (open)
                close();
            w.Head(ref, QStringLiteral("0503725"));
            w.KvdKey(kvd);
            w.AccountKey(AccountCode(r.Account), QStringLiteral("счет"));
            w.OpenRowGroup(row);
            open = true;
            account = r.Account;
        }
        // Counterparties that were not found are cached as well, so each id is searched for once
        // per form, although the message below appears for every line that uses it.
        auto kag = kags.constFind(r.Kag);
        if (kag == kags.constEnd())
            kag = kags.insert(r.Kag, Counterparty(r.Kag));
        // The check comes after the account's head has been written, so skipping the line leaves
        // the open report intact and the next line continues in it.
        if (!kag->Found) {
            // An empty function would throw when called, so the message is optional while the
            // skipping is not.
            if (services.Message)
                services.Message(QStringLiteral("Выгрузка форм внешней отчетности"),
                                 QStringLiteral("Не найден контрагент с ID = ") + QString::number(r.Kag)
                                     + QStringLiteral(", строка не выгружена!"));
            continue;
        }
        const QString context = QStringLiteral("контрагент ") + QString::number(r.Kag);
        w.OpenGroup();
        w.OpenKey(QStringLiteral("budget/intraadm-corr"));
        w.Out.Open(QStringLiteral("<value xsi:type=\"budg:Контрагент\">"));
        w.Out.Line(QStringLiteral("<budg:ИНН>") + VNOXmlText(kag->Inn, context) + QStringLiteral("</budg:ИНН>"));
        w.Out.Line(QStringLiteral("<budg:Наименование>") + VNOXmlText(kag->DescrFull, context) + QStringLiteral("</budg:Наименование>"));
        w.Out.Line(QStringLiteral("<budg:СокращенноеНаименование>") + VNOXmlText(kag->Descr, context)
                   + QStringLiteral("</budg:СокращенноеНаименование>"));
        w.Out.Close(QStringLiteral("value"));
        w.CloseKey();
        w.NilKey(QStringLiteral("gov/autonomic/business-plan/expense-clause"));
        w.AccountKey(AccountCode(r.CorrAccount), QStringLiteral("корреспондирующий счет"), QStringLiteral("budget/account/corresponding"));
        w.ClassifierKey(QStringLiteral("gov/autonomic/business-plan/expense-clause/corresponding"), QStringLiteral("budg:КОСГУ2009"),
                        KosguCode(r.CorrKosgu, kosgu), QStringLiteral("КОСГУ"));
        // The amounts are doubles here, not texts from the working table, hence the conversion
        // that keeps exponents out of the XML.
        w.NumberResource(QStringLiteral("гр6"), row, VNOGeneralNumber(r.Debit), QString());
        w.NumberResource(QStringLiteral("гр7"), row, VNOGeneralNumber(r.Credit), QString());
        w.CloseGroup();
    }
    // A change of account closes only the previous report; the last one is closed here.
    if (open)
        close();
}

// ---- 0503730 ----

namespace {

// Row codes that open a section and row codes that are the last in one. Rows between them match
// neither set and stay in the section already open.
struct TSections
{
    QSet<QString> Starts, Ends;
};

// Builds the codes with three digits so that they equal the ones cut from the tags: 10 becomes
// "стр010".
TSections Sections(std::initializer_list<int> starts, std::initializer_list<int> ends)
{
    TSections s;
    for (int n : starts)
        s.Starts << QStringLiteral("стр%1").arg(n, 3, 10, QLatin1Char('0'));
    for (int n : ends)
        s.Ends << QStringLiteral("стр%1").arg(n, 3, 10, QLatin1Char('0'));
    return s;
}

// Writes one report from the tags that begin with prefix. A section is an extra group around its
// rows, carrying the row reference of its first row. The walk relies on table order to keep the
// cells of one row code together.
void WriteSectionedPart(const TVNOEnvelopeValues& values, TVNOReportWriter& w, const QString& ref, const QString& prefix,
                        bool balance, const TSections& sections)
{
    // The head is not conditional: with no matching tags the report consists of its head and
    // trailer.
    w.Head(ref, QStringLiteral("0503730"));
    QString open;
    bool rowOpen = false, sectionOpen = false;
    for (const TVNOEnvelopeValues::TRow& r : values.Rows()) {
        if (!r.Kind.startsWith(prefix))
            continue;
        // After the two-character prefix come the row code and a two-digit column. A
        // seven-character tag has a three-character code: "П101003" gives "стр010" and "гр3". A
        // longer balance tag has a four-character code, which moves the column one place:
        // "П1010103" gives "стр0101" and "гр3".
        const bool seven = !balance || r.Kind.size() == 7;
        const QString rowCode = QStringLiteral("стр") + r.Kind.mid(2, seven ? 3 : 4);
        const QString column = VNOColumnName(ColumnNumber(r.Kind, seven ? 5 : 6));
        if (!rowOpen || rowCode != open) {
            if (rowOpen) {
                w.CloseGroup();
                // The row just finished is tested, not the new one, so the end row itself still
                // lies inside its section. The row group is closed first because it is nested in
                // the section.
                if (sectionOpen && sections.Ends.contains(open)) {
                    w.CloseGroup();
                    sectionOpen = false;
                }
            }
            // The first row of a section opens two groups with the same reference: the outer one
            // for the section, the inner one for the row's own cells.
            if (sections.Starts.contains(rowCode)) {
                w.OpenRowGroup(rowCode);
                sectionOpen = true;
            }
            w.OpenRowGroup(rowCode);
            open = rowCode;
            rowOpen = true;
        }
        // Values are numbers except column 2 of the part that is not the balance, which is text.
        // The resource code joins row and column, as in "стр010_гр3".
        w.ResourceCoded(column, rowCode + u'_' + column, r.Value, balance || column != QStringLiteral("гр2"), r.Kind);
    }
    if (rowOpen)
        w.CloseGroup();
    // An end row takes effect only when another row follows, so a section holding the last row is
    // still open at this point.
    if (sectionOpen)
        w.CloseGroup();
    w.Trailer(ref);
}

}  // namespace

// Writes two reports with separate references from one table, telling them apart by tag prefix. In
// the balance, row 10 opens a section that row 14 ends, and row 20 opens the next.
void WriteVNOEnvelope730(const TVNOEnvelopeValues& values, TVNOReportWriter& w)
{
    static const TSections balance = Sections({10, 20, 30, 40, 50, 60, 80, 90, 100, 170, 210, 290, 330, 370, 470, 510, 530, 620},
                                              {14, 24, 34, 43, 53, 63, 81, 94, 104, 179, 213, 292, 338, 373, 474, 516, 536, 625});
    static const TSections reference = Sections({10, 20, 30, 40, 50, 70, 100, 120, 170, 180, 200, 210, 220, 230, 240, 250, 260},
                                                {15, 29, 39, 49, 59, 72, 105, 122, 173, 182, 209, 213, 229, 232, 249, 259, 269});
    WriteSectionedPart(values, w, QStringLiteral("Б0503730"), QStringLiteral("П1"), true, balance);
    WriteSectionedPart(values, w, QStringLiteral("Б0503730_Справка"), QStringLiteral("П2"), false, reference);
}

// ---- 0503738 ----

void WriteVNOEnvelope738(const TVNOEnvelopeValues& values, TVNOReportWriter& w)
{
    const QString kosgu = QStringLiteral("КОСГУ"), row = QStringLiteral("стр200");
    // Each row with the tag gives a group, even when its code is empty; without such rows no
    // report is started.
    const QList<int> rows = values.RowList(kosgu, false);
    if (rows.isEmpty())
        return;
    const QString ref = QStringLiteral("Б0503738");
    w.Head(ref, QStringLiteral("0503738"));
    w.KvdKey(w.Kvd());
    w.OpenRowGroup(row, QStringLiteral("200"));
    QString joined;
    for (int r : rows) {
        w.OpenGroup();
        w.ClassifierKey(QStringLiteral("gov/autonomic/business-plan/expense-clause"), QStringLiteral("budg:КОСГУ2009"),
                        values.At(kosgu, r), kosgu);
        // An absent cell is "0" (a number) or an empty text, never the value read before it.
        for (int n : {1, 4, 5, 6, 7, 8, 9, 10, 11}) {
            // Columns 2 and 3 are not in the list and are never written for this form.
            const QString text = values.At(Two(n), r);
            if (n == 1) {
                w.TextResource(VNOColumnName(n), row, text, Two(n));
                joined += text;
            } else {
                w.NumberResource(VNOColumnName(n), row, text, Two(n));
            }
        }
        w.CloseGroup();
    }
    // Column 1 has no stored total: the row group gets the texts of all its rows run together
    // without a separator, so "a" and "b" give "ab".
    w.TextResource(VNOColumnName(1), row, joined, Two(1));
    // Totals are looked up by tag alone, "И04" to "И11", and written after the detail groups but
    // still inside the row group.
    for (int n = 4; n <= 11; ++n)
        w.NumberResource(VNOColumnName(n), row, values.First(u'И' + Two(n)), u'И' + Two(n));
    w.CloseGroup();
    w.Trailer(ref);
}

// ---- 0503766 ----

void WriteVNOEnvelope766(const TVNOEnvelopeValues& values, TVNOReportWriter& w)
{
    const QString row = QStringLiteral("стр000"), ref = QStringLiteral("Б0503766");
    // Here rows with an empty "П01" are left out, unlike the row lists of 710 and 738. The head is
    // written regardless, so a form without rows still gives a report with its totals row.
    const QList<int> rows = values.RowList(QStringLiteral("П01"), true);
    w.Head(ref, QStringLiteral("0503766"));
    w.OpenRowGroup(row);
    QString joined3, joined6;
    int position = 0;
    for (int r : rows) {
        w.OpenGroup();
        // The index counts written rows, not table rows: if rows 1 and 3 are kept, they get 1 and
        // 2.
        w.AccrualIndex(++position);
        w.CatalogKey(QStringLiteral("budget/КЦСБИ"), values.At(QStringLiteral("П02"), r), values.At(QStringLiteral("П01"), r),
                     QStringLiteral("П01, П02"));
        const QString t3 = values.At(QStringLiteral("П03"), r), t6 = values.At(QStringLiteral("П06"), r);
        w.TextResource(VNOColumnName(3), row, t3, QStringLiteral("П03"));
        w.NumberResource(VNOColumnName(4), row, values.At(QStringLiteral("П04"), r), QStringLiteral("П04"));
        w.NumberResource(VNOColumnName(5), row, values.At(QStringLiteral("П05"), r), QStringLiteral("П05"));
        w.TextResource(VNOColumnName(6), row, t6, QStringLiteral("П06"));
        joined3 += t3;
        joined6 += t6;
        w.CloseGroup();
    }
    // Text columns 3 and 6 are totalled by joining the rows' texts in table order; the numeric
    // columns 4 and 5 take their stored totals from "И04" and "И05".
    w.TextResource(VNOColumnName(3), row, joined3, QStringLiteral("П03"));
    w.NumberResource(VNOColumnName(4), row, values.First(QStringLiteral("И04")), QStringLiteral("И04"));
    w.NumberResource(VNOColumnName(5), row, values.First(QStringLiteral("И05")), QStringLiteral("И05"));
    w.TextResource(VNOColumnName(6), row, joined6, QStringLiteral("П06"));
    w.CloseGroup();
    w.Trailer(ref);
}

// ---- 0503768 ----

void WriteVNOEnvelope768(const TVNOEnvelopeValues& values, TVNOReportWriter& w)
{
    const QString ref = QStringLiteral("Б0503768");
    w.Head(ref, QStringLiteral("0503768"));
    w.KvdKey(w.Kvd());
    QString open;
    bool isOpen = false;
    for (const TVNOEnvelopeValues::TRow& r : values.Rows()) {
        // Characters 2 to 4 of the tag are the row code and the next two the column. No prefix is
        // checked, so every row of the table is written, and a tag without a number in the column
        // place ends the form with an error.
        const QString rowCode = QStringLiteral("стр") + r.Kind.mid(2, 3);
        const QString column = VNOColumnName(ColumnNumber(r.Kind, 5));
        // A new row code closes the previous group before opening its own; the groups are siblings
        // here, with no sections around them.
        if (!isOpen || rowCode != open) {
            if (isOpen)
                w.CloseGroup();
            w.OpenRowGroup(rowCode);
            open = rowCode;
            isOpen = true;
        }
        // Column 1 is written as text and the others as numbers. The comparison works because the
        // column name has lost the tag's leading zero.
        w.ResourceCoded(column, rowCode + u'_' + column, r.Value, column != QStringLiteral("гр1"), r.Kind);
    }
    if (isOpen)
        w.CloseGroup();
    w.Trailer(ref);
}
