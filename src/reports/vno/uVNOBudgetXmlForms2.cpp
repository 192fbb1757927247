/*
 * Writes four budget report forms as nested groups of keys and resources, taking cell texts by tag
 * from the envelope values and passing them to the report writer. Each body has the same frame: a
 * head, row groups that hold one inner group per detail row followed by the totals, and a trailer
 * with the same reference as the head. The writer is shared by all steps, so the order of calls
 * fixes the nesting, and every opened group needs its close before the next sibling starts. Tags
 * are put together from a section prefix and a column number, so loop bounds and tag pieces must
 * change together.
 */
#include "reports/vno/uVNOBudgetXmlForms2.h"

#include "reports/vno/uVNOBudgetXml.h"
#include "reports/vno/uVNOBudgetXmlForms1.h"

#include <QSet>

// ---- 0503769 ----

void WriteVNOEnvelope769(const TVNOEnvelopeValues& values, TVNOReportWriter& w)
{
    const QString ref = QStringLiteral("Б0503769_2013");
    // Both sides share one layout; the letter Д or К in front of the tags decides which cells are
    // read. A side is written only when its list 01001 has rows, so this body adds no report
    // group, one or two.
    for (const QString x : {QStringLiteral("Д"), QStringLiteral("К")}) {
        if (values.RowList(x + QStringLiteral("01001"), true).isEmpty())
            continue;
        const bool debtor = x == QStringLiteral("Д");
        w.Head(ref, QStringLiteral("0503769"));
        w.KvdKey(w.Kvd());
        w.CatalogKey(QStringLiteral("budget/liability/kind"), debtor ? QStringLiteral("ДЕБИТОРСКАЯ") : QStringLiteral("КРЕДИТОРСКАЯ"),
                     debtor ? QStringLiteral("Дебиторская задолженность") : QStringLiteral("Кредиторская задолженность"), QString());
        // For side Д and part 10 the row list is Д01001, its cells are Д01002 to Д01005, the
        // totals are Д11002 to Д11005 and the group is стр010. The accrual index starts from 1
        // again in each part.
        for (const char* part : {"10", "11", "12"}) {
            const QString p = QString::fromLatin1(part), rowRef = QStringLiteral("стр0") + p;
            const QString listTag = x + u'0' + p + QStringLiteral("01");
            w.OpenRowGroup(rowRef);
            int position = 0;
            for (int r : values.RowList(listTag, true)) {
                w.OpenGroup();
                w.AccrualIndex(++position);
                w.AccountKey(VNOAccountCellAccount(values.At(listTag, r), false), listTag);
                for (int n = 2; n <= 5; ++n) {
                    const QString tag = x + u'0' + p + u'0' + QString::number(n);
                    QString v;
                    // A cell that is not found leaves out its resource instead of writing a zero;
                    // the totals below follow the same rule through FindFirst.
                    if (values.Find(tag, r, &v))
                        w.NumberResource(VNOColumnName(n), rowRef, v, tag);
                }
                w.CloseGroup();
            }
            for (int n = 2; n <= 5; ++n) {
                const QString tag = x + u'1' + p + u'0' + QString::number(n);
                QString v;
                if (values.FindFirst(tag, &v))
                    w.NumberResource(VNOColumnName(n), rowRef, v, tag);
            }
            w.CloseGroup();
        }
        // Overdue debts, with the year of each.
        const QString row = QStringLiteral("стр000"), listTag = x + QStringLiteral("00001"), yearTag = x + QStringLiteral("00003");
        const QList<int> rows = values.RowList(listTag, true);
        // The years are collected in order of first appearance before any row is written, because
        // the place in this list becomes the year's catalogue code below. Rows with 2015, 2013 and
        // 2015 give the list 2015, 2013.
        QStringList years;
        for (int r : rows) {
            QString y;
            if (values.Find(yearTag, r, &y) && !years.contains(y))
                years << y;
        }
        w.OpenRowGroup(row);
        int position = 0;
        for (int r : rows) {
            w.OpenGroup();
            w.AccrualIndex(++position);
            w.AccountKey(VNOAccountCellAccount(values.At(listTag, r), false), listTag);
            QString y;
            // The code is the year's place counted from 1 and padded to 20 digits: with the list
            // 2015, 2013 a row of 2013 gets nineteen zeros and a 2. indexOf finds every year,
            // since the same rows and tag filled the list. A row without a year gets no year key.
            if (values.Find(yearTag, r, &y))
                w.CatalogKey(VNOBudgetXmlNames().GYear, QStringLiteral("%1").arg(years.indexOf(y) + 1, 20, 10, QLatin1Char('0')), y,
                             yearTag);
            w.CatalogKey(QStringLiteral("budget/contracting-parties"), values.At(x + QStringLiteral("00004"), r),
                         values.At(x + QStringLiteral("00005"), r), x + QStringLiteral("00004, ") + x + QStringLiteral("00005"));
            w.NumberResource(QStringLiteral("р2гр2"), row, values.At(x + QStringLiteral("00002"), r), x + QStringLiteral("00002"));
            w.TextResource(QStringLiteral("р2гр6"), row, values.At(x + QStringLiteral("00006"), r), x + QStringLiteral("00006"));
            w.CloseGroup();
        }
        QString total;
        if (values.FindFirst(x + QStringLiteral("И00002"), &total))
            w.NumberResource(QStringLiteral("р2гр2"), row, total, x + QStringLiteral("И00002"));
        // The total text is the element's content, escaped like any other text.
        if (values.FindFirst(x + QStringLiteral("И00006"), &total))
            w.TextResource(QStringLiteral("р2гр6"), row, total, x + QStringLiteral("И00006"));
        w.CloseGroup();
        w.Trailer(ref, true);
    }
}

// ---- 0503773 ----

namespace {

// Pads to at least three digits, so 10 becomes 010. The width is a minimum: 6231 keeps its four
// digits, and its cells are П0162313 to П0162315.
QString RowCode(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

void CombinedActivityKey(const TVNOEnvelopeForm& form, TVNOReportWriter& w)
{
    w.CatalogKey(QStringLiteral("budget/combined-activity-kind"), VNOCombinedActivityKind(form.Ifin, false),
                 VNOCombinedActivityKind(form.Ifin, true), QString());
}

// "стрАктив" and "стрПассив": a group per account of the side's list, then its totals.
void WriteBalanceSide(const TVNOEnvelopeValues& values, TVNOReportWriter& w, const QString& row, const QString& side)
{
    // For side 1 the account list is П02101, its cells are П02102 to П02105 and the total is
    // П02001. The total has the side digit at the end rather than in the middle, so the tag lambda
    // cannot build it.
    const QString list = QStringLiteral("П02") + side + QStringLiteral("01");
    auto tag = [&](int n) { return QStringLiteral("П02") + side + u'0' + QString::number(n); };
    const QList<int> rows = values.RowList(list, true);
    w.OpenRowGroup(row);
    // An empty list still produces the row: a zero amount and three empty texts stand where the
    // totals would be, and no detail group is opened.
    if (rows.isEmpty()) {
        w.NumberResource(QStringLiteral("р2гр2"), row, QStringLiteral("0"), QString());
        for (int n = 3; n <= 5; ++n)
            w.TextResource(QStringLiteral("р2гр") + QString::number(n), row, QString(), QString());
        w.CloseGroup();
        return;
    }
    // Totals of the text columns 3 to 5, kept at index n - 3. The texts of all rows are run
    // together in list order with no separator, so "a" and "b" give "ab".
    QStringList joined(3);
    int position = 0;
    for (int r : rows) {
        const QString cell = values.At(list, r);
        w.OpenGroup();
        w.AccrualIndex(++position);
        w.KvdKey(VNOAccountCellKvd(cell));
        w.AccountKey(VNOAccountCellAccount(cell, false), list);
        w.NumberResource(QStringLiteral("р2гр2"), row, values.At(tag(2), r), tag(2));
        for (int n = 3; n <= 5; ++n) {
            const QString text = values.At(tag(n), r);
            w.TextResource(QStringLiteral("р2гр") + QString::number(n), row, text, tag(n));
            joined[n - 3] += text;
        }
        w.CloseGroup();
    }
    const QString total = QStringLiteral("П020") + u'0' + side;
    w.NumberResource(QStringLiteral("р2гр2"), row, values.First(total), total);
    for (int n = 3; n <= 5; ++n)
        w.TextResource(QStringLiteral("р2гр") + QString::number(n), row, joined.at(n - 3), tag(n));
    w.CloseGroup();
}

}  // namespace

void WriteVNOEnvelope773(const TVNOEnvelopeForm& form, const TVNOEnvelopeValues& values, TVNOReportWriter& w)
{
    // This order is the order of the rows in the output and does not always follow the numbers:
    // 337 and 338 stand before 335 and 336. A new row goes in at its place among its neighbours,
    // and into starts or ends as well if it becomes the first or last of its block.
    static const int sequence[] = {10,  11,  12,  13,  14,  20,  21,  22,  23,  24,  30,  31,  32,  33,  34,  40,  41,  42,  43,
                                   50,  51,  52,  53,  60,  61,  62,  63,  70,  80,  81,  90,  91,  92,  93,  94,  100, 101, 102,
                                   103, 104, 140, 150, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 210, 211, 212, 213, 230,
                                   260, 290, 291, 292, 310, 320, 330, 331, 333, 337, 338, 335, 336, 370, 371, 372, 373, 400, 410,
                                   470, 471, 472, 474, 490, 510, 511, 512, 513, 514, 515, 516, 530, 531, 532, 533, 534, 536, 600,
                                   610, 620, 623, 624, 625, 6231, 690, 900};
    // A number in starts opens an extra enclosing group and its partner in ends closes it, so the
    // two sets must stay paired, with each end after its start in the sequence. Block 330 runs
    // through 331, 333, 337, 338 and 335 and closes after 336.
    static const QSet<int> starts = {10, 20, 30, 40, 50, 60, 90, 100, 170, 210, 290, 330, 370, 470, 510, 530, 620};
    static const QSet<int> ends = {14, 24, 34, 43, 53, 63, 94, 104, 179, 213, 292, 336, 373, 474, 516, 536, 6231};
    const QString ref = QStringLiteral("Б0503773_1");
    w.Head(ref, QStringLiteral("0503773"));
    CombinedActivityKey(form, w);
    for (int number : sequence) {
        const QString c = RowCode(number), row = QStringLiteral("стр") + c;
        if (number == 610) {
            // Row 610 carries the numbers of the cells of row 620.
            w.OpenRowGroup(row, c);
            for (int n = 3; n <= 5; ++n) {
                const QString tag = QStringLiteral("П01620") + QString::number(n);
                w.NumberResource(VNOColumnName(n), row, values.First(tag), tag);
            }
            w.CloseGroup();
            continue;
        }
        // One entry of the sequence yields two rows, 690 and 800. No cell is read for them:
        // columns 3 and 4 are nil and column 5 is a constant zero.
        if (number == 690) {
            for (const QString& code : {QStringLiteral("690"), QStringLiteral("800")}) {
                const QString r = QStringLiteral("стр") + code;
                w.OpenRowGroup(r, code);
                w.NilResource(VNOColumnName(3), r);
                w.NilResource(VNOColumnName(4), r);
                w.NumberResource(VNOColumnName(5), r, QStringLiteral("0"), QString());
                w.CloseGroup();
            }
            continue;
        }
        // The first row of a block opens two groups with the same name: the outer one encloses the
        // block, the inner one holds the row's own cells. For 10 that puts стр010 around стр010 to
        // стр014.
        if (starts.contains(number))
            w.OpenRowGroup(row, c);
        w.OpenRowGroup(row, c);
        for (int n = 3; n <= 5; ++n) {
            const QString tag = QStringLiteral("П01") + c + QString::number(n);
            w.NumberResource(VNOColumnName(n), row, values.First(tag), tag);
        }
        w.CloseGroup();
        if (ends.contains(number))
            w.CloseGroup();
    }
    WriteBalanceSide(values, w, QStringLiteral("стрАктив"), QStringLiteral("1"));
    WriteBalanceSide(values, w, QStringLiteral("стрПассив"), QStringLiteral("2"));
    w.Trailer(ref);
}

// ---- 0503779 ----

void WriteVNOEnvelope779(const TVNOEnvelopeForm& form, const TVNOEnvelopeValues& values, TVNOReportWriter& w)
{
    const QString ref = QStringLiteral("Б0503779_1");
    w.Head(ref, QStringLiteral("0503779"));
    CombinedActivityKey(form, w);
    w.NilKey(QStringLiteral("budget/payment-token"));
    // Each entry drives one account section through the same loop. The column numbers 3 to 6 are
    // appended to Cells and Totals, which gives П0103 and ИП0103 for the first column of стр010.
    const struct { const char *Row, *List, *Account, *Cells, *Totals; } parts[] = {
        {"стр010", "ЛицевойСчет1", "201.20", "П010", "ИП010"},
        {"стр200", "ЛицевойСчет2", "201.10", "П020", "ИП020"},
    };
    for (const auto& part : parts) {
        const QString row = QString::fromUtf8(part.Row), list = QString::fromUtf8(part.List);
        w.OpenRowGroup(row);
        for (int r : values.RowList(list, false)) {
            const QString account = values.At(list, r);
            // A row without an account is dropped, as the account is the key of its detail group.
            // The totals come from their own tags and are not reduced by it.
            if (account.isEmpty())
                continue;
            w.OpenGroup();
            w.ClassifierKey(QStringLiteral("budget/bank-accounts"), QStringLiteral("budg:ЛицевойСчет"), account, list);
            w.AccountKey(QString::fromLatin1(part.Account), QString());
            for (int n = 3; n <= 6; ++n) {
                const QString tag = QString::fromUtf8(part.Cells) + QString::number(n);
                w.NumberResource(VNOColumnName(n), row, values.At(tag, r), tag);
            }
            w.CloseGroup();
        }
        for (int n = 3; n <= 6; ++n) {
            const QString tag = QString::fromUtf8(part.Totals) + QString::number(n);
            w.NumberResource(VNOColumnName(n), row, values.First(tag), tag);
        }
        w.CloseGroup();
    }
    const QString row300 = QStringLiteral("стр300");
    auto number = [&](const QString& tag) {
        const QString v = values.First(tag).trimmed();
        return v.isEmpty() ? QStringLiteral("0") : v;
    };
    const QString a = number(QStringLiteral("П0303")), b = number(QStringLiteral("П0305"));
    w.OpenRowGroup(row300);
    // The detail group needs both columns to differ from the text "0", while the totals after it
    // are written in any case. With П0303 at 500 and П0305 blank, b has become "0" and only the
    // totals appear.
    if (a != QLatin1String("0") && b != QLatin1String("0")) {
        w.OpenGroup();
        w.NilKey(QStringLiteral("budget/bank-accounts"));
        w.CatalogKey(QStringLiteral("currency"), QStringLiteral("643"), QStringLiteral("RUB"), QString());
        w.AccountKey(QStringLiteral("201.30"), QString());
        w.NumberResource(VNOColumnName(3), row300, a, QStringLiteral("П0303"));
        w.NumberResource(VNOColumnName(5), row300, b, QStringLiteral("П0305"));
        w.CloseGroup();
    }
    w.NumberResource(VNOColumnName(3), row300, a, QStringLiteral("П0303"));
    w.NumberResource(VNOColumnName(5), row300, b, QStringLiteral("П0305"));
    w.CloseGroup();
    const QString row000 = QStringLiteral("стр000");
    w.OpenRowGroup(row000);
    for (int n = 3; n <= 6; ++n) {
        const QString tag = QStringLiteral("ИП040") + QString::number(n);
        w.NumberResource(VNOColumnName(n), row000, values.First(tag), tag);
    }
    w.CloseGroup();
    w.Trailer(ref);
}

// ---- 0521298 ----

void WriteVNOEnvelope298(const TVNOEnvelopeValues& values, TVNOReportWriter& w)
{
    // The position in each array fixes the tag: entry 0 belongs to column 1 here and to column 2
    // in section2. Inserting or moving a name shifts the later ones to other cells, and the loop
    // bounds 13 and 7 must follow the array lengths.
    static const char* section1[] = {"НаНачалоГода",     "БюджетНачалоГода", "ВнебюджетНачалоГода", "ПоступленияЗаГод",
                                     "БюджетПоступило",  "ВнебюджетПоступило", "ИтогоЗаГод",        "Всего",
                                     "БюджетВсего",      "ВнебюджетВсего",   "НеИсполненоВсего",    "БюджетНеИсполнено",
                                     "ВнебюджетНеИсполнено"};
    static const char* section2[] = {"ВсегоКоличество", "ВсегоСумма", "БюджетКоличество", "БюджетСумма", "ВнебюджетКоличество",
                                     "ВнебюджетСумма"};
    const QString ref = QStringLiteral("Ф0521298");
    w.Head(ref, QStringLiteral("0521298"));
    const QString part1 = QStringLiteral("Раздел1"), part2 = QStringLiteral("Раздел2");
    w.OpenRowGroup(part1);
    for (int n = 1; n <= 13; ++n) {
        const QString name = QString::fromUtf8(section1[n - 1]);
        const QString tag = QStringLiteral("П0101%1").arg(n, 2, 10, QLatin1Char('0'));
        w.ResourceCoded(name, part1 + u'_' + name, values.First(tag), true, tag);
    }
    w.CloseGroup();
    w.OpenRowGroup(part2);
    const QString kosgu = QStringLiteral("КОСГУ");
    for (int r : values.RowList(kosgu, false)) {
        const QString code = values.At(kosgu, r);
        if (code.isEmpty())
            continue;
        w.OpenGroup();
        w.ClassifierKey(QStringLiteral("budget/classification/kosgu"), QStringLiteral("budg:КОСГУ2009"), code, kosgu);
        for (int n = 2; n <= 7; ++n) {
            // Detail rows use the prefix П02020 and the totals below П02010, so ВсегоКоличество is
            // read from П020202 in a row and from П020102 in the totals.
            const QString name = QString::fromUtf8(section2[n - 2]), tag = QStringLiteral("П02020") + QString::number(n);
            w.ResourceCoded(name, part2 + u'_' + name, values.At(tag, r), true, tag);
        }
        w.CloseGroup();
    }
    for (int n = 2; n <= 7; ++n) {
        const QString name = QString::fromUtf8(section2[n - 2]), tag = QStringLiteral("П02010") + QString::number(n);
        w.ResourceCoded(name, part2 + u'_' + name, values.First(tag), true, tag);
    }
    w.CloseGroup();
    w.Trailer(ref);
}
