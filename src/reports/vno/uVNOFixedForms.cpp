/*
 * Writes the stored rows of forms 125, 169 and 725 as text blocks. VNOFixedFormLines has
 * TFixedWriter load the rows of one journal row, prepares tables of line names and column keys for
 * the version, and has the writer add a block for each row that belongs to the section at hand.
 * The writer resolves reference ids and account ids to codes on the way and keeps the codes it has
 * looked up. Load has to succeed before a block is written, because the blocks are built from the
 * rows it copies.
 */
#include "reports/vno/uVNOFixedForms.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"

#include <QHash>

#include <functional>

namespace {

using TRow = QHash<QString, cds::Value>;

struct TLine
{
    QString Name;
    QString Key;   // the column key the value comes from, or the text itself for header lines
};

// Maps a column key to the reference book its ids belong to. Account columns are absent because
// KeyValue sends them to AccountNumber, and a key not listed here makes Code return an empty text.
const QHash<QString, QString>& ReferenceBooks()
{
    static const QHash<QString, QString> books = {
        {QStringLiteral("_IDPPP_"), QStringLiteral("СПРАВОЧНИК.ППП")},
        {QStringLiteral("_IDKORPPP_"), QStringLiteral("СПРАВОЧНИК.ППП")},
        {QStringLiteral("_IDFKR_"), QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЫ")},
        {QStringLiteral("_IDKCSR_"), QStringLiteral("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ")},
        {QStringLiteral("_IDKVR_"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ")},
        {QStringLiteral("_IDKOSGU_"), QStringLiteral("СПРАВОЧНИК.КОСГУ")},
        {QStringLiteral("_IDKORKOGU_"), QStringLiteral("СПРАВОЧНИК.КОСГУ")},
        {QStringLiteral("_IDKD_"), QStringLiteral("СПРАВОЧНИК.КБК")},
        {QStringLiteral("_IDKIF_"), QStringLiteral("СПРАВОЧНИК.КБК")},
        {QStringLiteral("_IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")},
    };
    return books;
}

// Holds the loaded rows, the output lines and the caches for one form. It keeps the header by
// reference, so the header must outlive the writer.
class TFixedWriter
{
public:
    explicit TFixedWriter(const TVNOFixedFormHeader& h) : H(h) {}

    QStringList Out;

    // The rows of the journal row whose FORMID_ holds the form's number, by FORMID_.
    bool Load(const QString& form)
    {
        TDnDataSet set(nullptr, QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"), -1);
        if (!set.IsReady)
            return false;
        // The condition limits the set to one journal row; the index makes the blocks of a section
        // follow the order of ID_.
        set.AddCondition(QStringLiteral("(CONNECT_=") + QString::number(H.JournalId) + QLatin1Char(')'), true);
        set.SetIndexFields(QStringLiteral("_FORMID_;ID_"));
        if (!set.Open())
            return false;
        cds::ClientDataSet* rows = set.ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            TRow row;
            for (int i = 0; i < rows->FieldCount(); ++i) {
                const cds::Field* f = rows->Fields(i);
                // Field names get a leading underscore here, so the column "FORMID_" is found as
                // "_FORMID_"; the key tables below rely on that spelling. The values are copied
                // because the set is gone once Load returns.
                row.insert(QLatin1Char('_') + f->FieldName(), f->AsValue());
            }
            // A coarse filter: "125" lets through "125_1", "125_2" and "125_3", and the section
            // loops later compare the full FORMID_.
            if (row.value(QStringLiteral("_FORMID_")).toString().contains(form))
                Rows << row;
        }
        return !Rows.isEmpty();
    }

    QString Text(const TRow& row, const QString& key) const { return row.value(key).toString().trimmed(); }
    int Id(const TRow& row, const QString& key) const { return int(row.value(key).toInt()); }

    // Turns a reference id into its code, or into its description for "_IDKAG_". An id of 0 or
    // less and a key without a book give an empty text and no lookup.
    QString Code(const QString& key, int id)
    {
        if (id <= 0)
            return QString();
        const QString book = ReferenceBooks().value(key);
        if (book.isEmpty())
            return QString();
        // The key is part of the cache key because the same id means different elements in
        // different books.
        const QString cacheKey = key + QLatin1Char('#') + QString::number(id);
        const auto it = FCodes.constFind(cacheKey);
        if (it != FCodes.constEnd())
            return *it;
        cds::Value v;
        LookupReferenceField(book, key == QLatin1String("_IDKAG_") ? QStringLiteral("_DESCR_") : QStringLiteral("_CODE_"),
                             QStringLiteral("_ID_"), id, true, v);
        // An empty result is stored too, so an id that yields nothing is not looked up again for
        // the next row.
        return FCodes[cacheKey] = v.toString().trimmed();
    }

    // Gives the account's number with the points removed, the form that VNOAccountKindSuffix
    // compares against. An account id of 0 or less gives an empty text.
    QString AccountNumber(int account, int kosgu)
    {
        if (account <= 0)
            return QString();
        QString text;
        FAccount.GetBudgetAccountNumber(account, 0, kosgu, false, text);
        return text.remove(QLatin1Char('.'));
    }

    // Chooses how a key column is written by the beginning of its name: accounts as numbers, other
    // ids as codes, anything else as the stored text. The order of the tests matters, since
    // "_IDACC" also begins with "_ID" and the joined key also begins with "_IDACC".
    QString KeyValue(const TRow& row, const QString& key, bool withJoined)
    {
        // The joined key is no column of the table: it stands for the account number followed
        // directly by the code of "_IDKOSGU_".
        if (withJoined && key == QLatin1String("_IDACCBS__IDKOSGU_"))
            return AccountNumber(Id(row, QStringLiteral("_IDACCBS_")), 0)
                   + Code(QStringLiteral("_IDKOSGU_"), Id(row, QStringLiteral("_IDKOSGU_")));
        if (key.startsWith(QLatin1String("_IDACC")))
            return AccountNumber(Id(row, key), 0);
        if (key.startsWith(QLatin1String("_ID")))
            return Code(key, Id(row, key));
        return Text(row, key);
    }

    static QString Money(double v) { return QString::number(v, 'f', 2); }

    // A date not set (stored as the zero date 30.12.1899) is written empty.
    QString Date(const QDate& d) const
    {
        return d.isValid() && d.year() > 1899 ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }

    // The block of one row (forms 125 and 725).
    void WriteRow(const TRow& row, const QList<TLine>& header, const QList<TLine>& keys, const QList<TLine>& sums,
                  const QString& section)
    {
        // Header lines carry their text in Key, except "ИдФормы", which is worked out for each
        // row: section "125_1" with an account number beginning "130404" gives "125_1_вв".
        for (const TLine& l : header)
            Out << l.Name + QLatin1Char('=') + (l.Name == QStringLiteral("ИдФормы")
                                                    ? section + VNOAccountKindSuffix(AccountNumber(
                                                                    Id(row, QStringLiteral("_IDACCBS_")),
                                                                    Id(row, QStringLiteral("_IDKOSGU_"))))
                                                    : l.Key);
        // A key of one blank marks a line switched off by SwitchKeys, so neither its name nor its
        // value is written.
        for (const TLine& l : keys)
            if (l.Key != QLatin1String(" "))
                Out << l.Name + QLatin1Char('=') + KeyValue(row, l.Key, true);
        Out << QStringLiteral("###");
        for (const TLine& l : sums) {
            // This line sits among the sums but holds a reference id, so it is written as a
            // description, even an empty one.
            if (l.Key == QLatin1String("_IDKAG_")) {
                Out << l.Name + QLatin1Char('=') + Code(l.Key, Id(row, l.Key));
                continue;
            }
            const double v = row.value(l.Key).toDouble();
            // Zero sums get no line here, unlike in form 169, where they appear as "0.00".
            if (v != 0)
                Out << l.Name + QLatin1Char('=') + Money(v);
        }
        Out << QStringLiteral("@@@");
    }

    // The block of one row of form 169.
    void WriteRow169(const TRow& row, const QList<TLine>& header, const QList<TLine>& keys, const QList<TLine>& sums)
    {
        for (const TLine& l : header)
            Out << l.Name + QLatin1Char('=') + l.Key;
        for (const TLine& l : keys)
            if (l.Key != QLatin1String(" "))
                Out << l.Name + QLatin1Char('=') + KeyValue(row, l.Key, false);
        Out << QStringLiteral("###");
        for (const TLine& l : sums) {
            // The leading underscore tells the two kinds of line apart: "_SUMZ_" is an amount
            // written with two decimals, while "YEAR_" is a text read from the column "_YEAR_".
            if (l.Key.startsWith(u'_'))
                Out << l.Name + QLatin1Char('=') + Money(row.value(l.Key).toDouble());
            else
                Out << l.Name + QLatin1Char('=') + Text(row, QLatin1Char('_') + l.Key);
        }
        Out << QStringLiteral("@@@");
    }

    const TVNOFixedFormHeader& H;
    QList<TRow> Rows;

private:
    TAccount FAccount;
    QHash<QString, QString> FCodes;
};

// Replaces keys with a copy of the full table in which the lines named in off are blanked. The
// full table stays untouched and can serve the next section.
void SwitchKeys(QList<TLine>& keys, const QList<TLine>& all, const QStringList& off)
{
    keys = all;
    for (TLine& l : keys)
        if (off.contains(l.Name))
            l.Key = QStringLiteral(" ");
}

// Builds a table from UTF-8 literals, since the line names are Cyrillic and a Latin-1 conversion
// would garble them.
QList<TLine> Lines(std::initializer_list<std::pair<const char*, const char*>> items)
{
    QList<TLine> lines;
    for (const auto& [name, key] : items)
        lines << TLine{QString::fromUtf8(name), QString::fromUtf8(key)};
    return lines;
}

}  // namespace

QString VNOAccountKindSuffix(const QString& n)
{
    // mid(1, 5) skips the first digit, so "130404" and "230404" both match. An empty number
    // matches nothing and ends as "_мб".
    if (n.mid(1, 5) == QLatin1String("30404") || n == QLatin1String("240120241") || n == QLatin1String("240110180"))
        return QStringLiteral("_вв");
    if (n == QLatin1String("140120241") || n == QLatin1String("140110180"))
        return QStringLiteral("_вб");
    return QStringLiteral("_мб");
}

QStringList VNOFixedFormLines(const QString& form, const TVNOFixedFormHeader& h)
{
    TFixedWriter w(h);
    if (!w.Load(form))
        return {};
    const bool v111 = h.Version == QLatin1String("1.11");
    const QString edition = w.Date(h.EditionDate), report = w.Date(h.ReportDate);
    // The lines switched off in each of the three sections: the first keeps "КБКД", the second the
    // three expense lines "РЗПР", "ЦСР" and "ВР", the third "КИФ". Forms 125 and 169 share this
    // table.
    const QStringList bySection[3] = {{QStringLiteral("РЗПР"), QStringLiteral("ЦСР"), QStringLiteral("ВР"), QStringLiteral("КИФ")},
                                      {QStringLiteral("КИФ"), QStringLiteral("КБКД")},
                                      {QStringLiteral("РЗПР"), QStringLiteral("ЦСР"), QStringLiteral("ВР"), QStringLiteral("КБКД")}};
    auto formId = [&](const TRow& r) { return w.Text(r, QStringLiteral("_FORMID_")); };
    if (form == QLatin1String("169")) {
        const QList<TLine> keysAll = Lines({{"ППП", "_IDPPP_"}, {"РЗПР", "_IDFKR_"}, {"ЦСР", "_IDKCSR_"}, {"ВР", "_IDKVR_"},
                                            {"КИФ", "_IDKIF_"}, {"КБКД", "_IDKD_"}, {"КСБУ", "_IDACCBS_"},
                                            {"КОСГУ", "_IDKOSGU_"}, {"ГОД", "_YEAR_"}});
        QList<TLine> sums = Lines({{"П01001002", "_SUMZ_"}, {"П01001003", "_SUMPZ_"}});
        if (v111)
            sums << Lines({{"П01001004", "YEAR_"}, {"П01001005", "KAGNAME_"}, {"П01001006", "REASON_"}});
        // Form 169 has no section in FORMID_, so the filled column decides: "_IDKD_" puts a row in
        // section 1, "_IDKIF_" in section 3, neither of them in section 2. The order has to match
        // bySection.
        const std::function<bool(const TRow&)> conditions[3] = {
            [&](const TRow& r) { return w.Id(r, QStringLiteral("_IDKD_")) != 0; },
            [&](const TRow& r) { return w.Id(r, QStringLiteral("_IDKD_")) == 0 && w.Id(r, QStringLiteral("_IDKIF_")) == 0; },
            [&](const TRow& r) { return w.Id(r, QStringLiteral("_IDKIF_")) != 0; }};
        for (int s = 0; s < 3; ++s) {
            QList<TLine> keys;
            SwitchKeys(keys, keysAll, bySection[s]);
            // FORMID_ tells receivables from payables here, while "ИдФормы" carries the section: a
            // "169_2" row with "_IDKD_" filled is written as "169_1" with "КРЕДИТОРСКАЯ".
            for (const char* part : {"169_1", "169_2"}) {
                const QString kind = QLatin1String(part) == QLatin1String("169_1") ? QStringLiteral("ДЕБИТОРСКАЯ")
                                                                                   : QStringLiteral("КРЕДИТОРСКАЯ");
                const QList<TLine> header = Lines({{"Редакция", ""}, {"КодЕИ", "383"}, {"КолЗнак", "2"}, {"ИдФормы", ""},
                                                   {"КВЗ", ""}, {"ТПО", ""}, {"КВФ", ""}, {"ПРП", ""}, {"ДатаОтчета", ""}});
                QList<TLine> filled = header;
                // Paired with the header lines by position, so a line added to or moved in one
                // list needs the same change in the other.
                const QString values[] = {edition, QStringLiteral("383"), QStringLiteral("2"),
                                          QStringLiteral("169_%1").arg(s + 1), kind, h.TpoCode, h.KvfCode, h.PrpCode, report};
                for (int i = 0; i < filled.size(); ++i)
                    filled[i].Key = values[i];
                for (const TRow& r : w.Rows)
                    if (formId(r) == QLatin1String(part) && conditions[s](r))
                        w.WriteRow169(r, filled, keys, sums);
            }
        }
        return w.Out;
    }
    QList<TLine> sums;
    // Has to come before the sums are added, so that the counterparty line stands first after
    // "###".
    if (v111)
        sums << Lines({{"П01001001", "_IDKAG_"}});
    sums << Lines({{"П01001016", "_SUMMDT_"}, {"П01001017", "_SUMMCT_"}, {"П01001026", "_SUMNMDT_"}, {"П01001027", "_SUMNMCT_"}});
    QList<TLine> header = Lines({{"ИдФормы", ""}, {"Редакция", ""}, {"ДатаОтчета", ""}, {"КодЕИ", "383"}, {"КолЗнак", "2"},
                                 {"ТПО", ""}, {"КВФ", ""}, {"ПРП", ""}});
    // The indexes below are places in the list above, so inserting a header line means renumbering
    // them.
    header[1].Key = edition;
    header[2].Key = report;
    header[5].Key = h.TpoCode;
    header[6].Key = h.KvfCode;
    header[7].Key = h.PrpCode;
    if (form == QLatin1String("725")) {
        QList<TLine> keys = Lines({{"КСБУ", "_IDACCBS_"}, {"КОСГУ", "_IDKOSGU_"}, {"КОРКСБУ", "_IDACCKS_"},
                                   {"КОРКОСГУ", "_IDKORKOGU_"}});
        // Version 1.11 adds a second "КСБУ" line, holding the account number joined with the code.
        if (v111)
            keys << Lines({{"КСБУ", "_IDACCBS__IDKOSGU_"}});
        for (const TRow& r : w.Rows)
            if (formId(r) == QLatin1String("725"))
                w.WriteRow(r, header, keys, sums, QStringLiteral("725"));
        return w.Out;
    }
    const QList<TLine> keysAll = Lines({{"КВНР", "_KVNR_"}, {"КОРППП", "_IDKORPPP_"}, {"КОРОКАТО", "_KOROKATO_"},
                                        {"КОРЭБ", "_KOREB_"}, {"ППП", "_IDPPP_"}, {"РЗПР", "_IDFKR_"}, {"ЦСР", "_IDKCSR_"},
                                        {"ВР", "_IDKVR_"}, {"КБКД", "_IDKD_"}, {"КИФ", "_IDKIF_"}, {"КСБУ", "_IDACCBS_"},
                                        {"КОСГУ", "_IDKOSGU_"}, {"КОРКСБУ", "_IDACCKS_"}, {"КОРКОСГУ", "_IDKORKOGU_"}});
    // FORMID_ names the section directly here, "125_1" to "125_3", so no conditions on the columns
    // are needed as in form 169.
    for (int s = 0; s < 3; ++s) {
        QList<TLine> keys;
        SwitchKeys(keys, keysAll, bySection[s]);
        const QString section = QStringLiteral("125_%1").arg(s + 1);
        for (const TRow& r : w.Rows)
            if (formId(r) == section)
                w.WriteRow(r, header, keys, sums, section);
    }
    return w.Out;
}
