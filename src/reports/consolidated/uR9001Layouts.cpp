// The layouts of the consolidated report of subordinate units: form 125 (a sheet per account and
// КОСГУ, four parts) and form 169 (four sheets of debts). The sectioned layout of every other form
// and the routines the layouts share are in uR9001Report.cpp.

#include "reports/consolidated/uR9001Report.h"

#include "reports/workbook/uDnF1Book.h"

#include "core/data/uDnDataSet.h"

#include <QSet>

namespace Consolidated {

namespace {

// The values of PARAMNAME_ that form 125 counts: 016 and 026 as debit, 017 and 027 as credit.
const QString k016 = QStringLiteral("П01001016"), k026 = QStringLiteral("П01001026"), k017 = QStringLiteral("П01001017"),
              k027 = QStringLiteral("П01001027");

QStringList Split(const char* columns)
{
    // Reads the text as Latin-1, so it suits column names only. Cyrillic names in this code go
    // through fromUtf8.
    return QString::fromLatin1(columns).split(QLatin1Char(';'));
}

QString Amount(double value)
{
    return QString::number(value, 'f', 2);
}

}  // namespace

// ---- form 125 ----

void TReport9001::BuildF125Book()
{
    // The pairs of account and КОСГУ in the order of the row keys, first occurrence kept.
    std::vector<int> all;
    for (int r = 0; r < Rows.Count(); ++r)
        all.push_back(r);
    const std::vector<int> byKey = Ordered(all, {QStringLiteral("PARAMKEY_")});
    QList<QPair<int, int>> pairs;
    for (int r : byKey) {
        const QPair<int, int> pair(Rows.Id(r, QStringLiteral("IDACCBS_")), Rows.Id(r, QStringLiteral("IDKOSGU_")));
        if (!pairs.contains(pair))
            pairs << pair;
    }
    if (pairs.isEmpty()) {
        // Without rows a single sheet is still printed, with zero totals.
        OutputF125Sheet(-1, -1, all);
        return;
    }
    QSet<QString> titles;
    for (int i = 0; i < pairs.size(); ++i) {
        const auto [account, kosgu] = pairs[i];
        if (i > 0) {
            // A new sheet laid out like the template before the others: the sheets end up in the
            // reverse order of the pairs.
            Book->SetSheet(1);
            Book->AddSheet(0);
            Book->SetSheet(1);
            // The book still holds the row reached on the previous sheet, so it is set back before
            // the new sheet's sections are output.
            Book->CurrentRow = 0;
        }
        QString title = AccountNumber(account, 0);
        const QString code = Code(QStringLiteral("СПРАВОЧНИК.КОСГУ"), kosgu);
        if (!code.isEmpty())
            title += (title.isEmpty() ? QString() : QStringLiteral(" ")) + code;
        if (!title.isEmpty()) {
            QString unique = title;
            // Sheet names in a workbook must differ. If "A" is taken the next sheet becomes "A
            // (2)", then "A (3)". The value printed on the sheet keeps the plain title without the
            // number.
            for (int n = 2; titles.contains(unique); ++n)
                unique = title + QStringLiteral(" (%1)").arg(n);
            titles.insert(unique);
            Book->SetSheetName(1, unique);
            Book->SetValue(QStringLiteral("Счет"), cds::Value(title));
        }
        // Rows are passed in their original order, since each part sorts them by its own keys.
        std::vector<int> rows;
        for (int r : all)
            if (Rows.Id(r, QStringLiteral("IDACCBS_")) == account && Rows.Id(r, QStringLiteral("IDKOSGU_")) == kosgu)
                rows.push_back(r);
        OutputF125Sheet(account, kosgu, rows);
        // With three pairs this shows 33, 66 and 100, as the division is whole.
        Status(QStringLiteral("Печатная форма - %1%").arg(int((i + 1) * 100 / pairs.size())));
    }
}

void TReport9001::OutputF125Sheet(int account, int kosgu, const std::vector<int>& rows)
{
    Q_UNUSED(account);
    Q_UNUSED(kosgu);
    Book->OutputSection(QStringLiteral("Секция_01"), false, false, false, true);
    // Starts each sheet from zero, so amounts set for the sheet before are not carried into it.
    for (const char* name : {"СуммаДТ", "СуммаКТ", "ИтогДТ", "ИтогКТ"})
        Book->SetValue(QString::fromUtf8(name), cds::Value(QStringLiteral("0")));
    double d16 = 0, d26 = 0, k17 = 0, k27 = 0;
    // The four sums are taken over the sheet's rows directly and not from the printed groups. Rows
    // with another PARAMNAME_ add to none of them.
    for (int r : rows) {
        const QString name = Rows.Text(r, QStringLiteral("PARAMNAME_"));
        const double sum = Rows.Num(r, QStringLiteral("SUM_"));
        d16 += name == k016 ? sum : 0;
        d26 += name == k026 ? sum : 0;
        k17 += name == k017 ? sum : 0;
        k27 += name == k027 ? sum : 0;
    }
    // Part 1, unit by unit.
    OutputF125Part(rows,
                   Split("CONNECT_;IDPPP_;IDFKR_;IDKCSR_;IDKVR_;IDKOSGU_;IDKAG_;IDKD_;IDKIF_;IDKORPPP_;KOROKATO_;KOREB_;IDACCBS_;"
                         "IDACCKS_;IDKORKOGU_;KVNR_"),
                   true, QStringLiteral("Секция_02"), {k016, k026}, {k017, k027});
    // Totals are set just before the section that prints them. With 016 at 100 and 026 at 40, the
    // debit total is 140 here, 100 before Секция_05 and 40 before Секция_07.
    Book->SetValue(QStringLiteral("ИтогДТ"), cds::Value(Amount(d16 + d26)));
    Book->SetValue(QStringLiteral("ИтогКТ"), cds::Value(Amount(k17 + k27)));
    Book->OutputSection(QStringLiteral("Секция_03"), false, false, false, true);
    // Part 2, all units together.
    OutputF125Part(rows, Split("IDPPP_;IDFKR_;IDKCSR_;IDKVR_;IDKOSGU_;IDKD_;IDKIF_;IDKORPPP_;KOROKATO_;KOREB_;IDACCBS_;CONNECT_"), false,
                   QStringLiteral("Секция_04"), {k016, k026}, {k017, k027});
    // From here on the totals belong to the part that follows the section: 016/017 before part 3,
    // and 026/027 before part 4.
    Book->SetValue(QStringLiteral("ИтогДТ"), cds::Value(Amount(d16)));
    Book->SetValue(QStringLiteral("ИтогКТ"), cds::Value(Amount(k17)));
    Book->OutputSection(QStringLiteral("Секция_05"), false, false, false, true);
    // Parts 3 and 4: the amounts of 016/017, then of 026/027.
    const QStringList index =
        Split("IDPPP_;IDFKR_;IDKCSR_;IDKVR_;IDKOSGU_;IDKD_;IDKIF_;IDKORPPP_;KOROKATO_;KOREB_;IDACCBS_;IDACCKS_;IDKORKOGU_;CONNECT_");
    // OutputF125Part prints a line for each group, even one whose names are in neither list.
    // Without this filter, groups holding only 026 or 027 would appear in part 3 with zero
    // amounts.
    auto only = [&](const QString& a, const QString& b) {
        std::vector<int> out;
        for (int r : rows)
            if (Rows.Text(r, QStringLiteral("PARAMNAME_")) == a || Rows.Text(r, QStringLiteral("PARAMNAME_")) == b)
                out.push_back(r);
        return out;
    };
    OutputF125Part(only(k016, k017), index, false, QStringLiteral("Секция_06"), {k016}, {k017});
    Book->SetValue(QStringLiteral("ИтогДТ"), cds::Value(Amount(d26)));
    Book->SetValue(QStringLiteral("ИтогКТ"), cds::Value(Amount(k27)));
    Book->OutputSection(QStringLiteral("Секция_07"), false, false, false, true);
    OutputF125Part(only(k026, k027), index, false, QStringLiteral("Секция_08"), {k026}, {k027});
    Book->OutputSection(QStringLiteral("Секция_09"), false, false, false, true);
}

void TReport9001::OutputF125Part(const std::vector<int>& rows, const QStringList& keys, bool withUnit, const QString& section,
                                 const QStringList& debit, const QStringList& credit)
{
    // Sorted by the same keys that RowKey joins, so equal rows are neighbours and a change of key
    // ends a group.
    const std::vector<int> ordered = Ordered(rows, keys);
    double dt = 0, kt = 0;
    // Prints the group just finished and restarts the sums. The texts come from its last row, so a
    // column that is not among the keys shows that row's value.
    auto flush = [&](int last) {
        Book->SetValue(QStringLiteral("СуммаДТ"), cds::Value(Amount(dt)));
        Book->SetValue(QStringLiteral("СуммаКТ"), cds::Value(Amount(kt)));
        OutputF125GroupRow(last, section);
        dt = kt = 0;
    };
    QString current;
    for (size_t i = 0; i < ordered.size(); ++i) {
        const int r = ordered[i];
        // Part 1 alone passes withUnit as true.
        const QString key = RowKey(r, keys, withUnit);
        // The test on i keeps the empty starting key from being taken for a finished group. For
        // keys A, A, B, group A is printed when B is met.
        if (i > 0 && key != current)
            flush(ordered[i - 1]);
        current = key;
        const QString name = Rows.Text(r, QStringLiteral("PARAMNAME_"));
        if (debit.contains(name))
            dt += Rows.Num(r, QStringLiteral("SUM_"));
        else if (credit.contains(name))
            kt += Rows.Num(r, QStringLiteral("SUM_"));
    }
    // The last group has no change of key after it and is printed here. An empty list prints
    // nothing.
    if (!ordered.empty())
        flush(ordered.back());
}

void TReport9001::OutputF125GroupRow(int row, const QString& section)
{
    // The section's value names that are kinds of the rows' columns, with those columns.
    if (!FMappedNames.contains(section)) {
        // This creates the entry at once, so a section without matching names is also remembered
        // and not looked up again.
        QList<QPair<QString, QString>>& mapped = FMappedNames[section];
        QStringList names;
        Book->ListSectionValueNames(section, names);
        // Serves only to read the column descriptions, which are matched by KIND with the value
        // names of the section.
        TDnDataSet table(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ВНО"), -1);
        for (const QString& name : names)
            for (const auto& column : table.Columns)
                if (!column.KIND.trimmed().isEmpty() && column.KIND.trimmed() == name) {
                    mapped << qMakePair(name, column.Field_Name.trimmed());
                    // Remembers the column's TYPETXT property, which is handed to Code below as
                    // the book in which to find the row's id.
                    FColumnBooks.insert(column.Field_Name.trimmed(), table.GetFieldProperty(QStringLiteral("TYPETXT"), column.Field_Name.trimmed()));
                    // The first column of that kind wins.
                    break;
                }
    }
    for (const auto& [name, field] : FMappedNames.value(section)) {
        QString value;
        // The tests run from the narrowest to the widest: IDKAG_ and the IDACC columns also begin
        // with ID and would otherwise be printed through Code.
        if (field == QLatin1String("IDKAG_")) {
            // The unit is taken from the document the row belongs to, while IDKAG_ itself is the
            // counterparty of the row.
            const int unit = UnitOfDocument(Rows.Id(row, QStringLiteral("CONNECT_")));
            if (!PrintName(unit).isEmpty())
                Book->SetValue(QStringLiteral("ПодвУч"), cds::Value(PrintName(unit)));
            value = Descr(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), Rows.Id(row, field));
        } else if (field.startsWith(QLatin1String("IDACC"))) {
            value = AccountNumber(Rows.Id(row, field), 0);
        } else if (field.startsWith(QLatin1String("ID"))) {
            value = Code(FColumnBooks.value(field), Rows.Id(row, field));
        } else {
            value = Rows.Text(row, field);
        }
        Book->SetValue(name, cds::Value(value));
    }
    Book->OutputSection(section, false, false, false, true);
    // Back to zero after printing, so a section output before the next group does not repeat these
    // amounts.
    Book->SetValue(QStringLiteral("СуммаДТ"), cds::Value(QStringLiteral("0")));
    Book->SetValue(QStringLiteral("СуммаКТ"), cds::Value(QStringLiteral("0")));
}

// ---- form 169 ----

void TReport9001::BuildF169Book()
{
    // The layout starts from the template's first sheet alone.
    if (Book->NumSheets() > 1)
        Book->DeleteSheets(2, Book->NumSheets() - 1);
    // Activity, Sheet and Debt are printed, while Ifin and Kvz select the rows. Kvz must be in
    // upper case, because KVZ_ is converted to upper case before the comparison.
    const struct { const char* Activity; const char* Sheet; const char* Debt; const char* Ifin; const char* Kvz; } kinds[] = {
        {"Приносящая доход", "Внебюджет деб.", "Дебиторская", "ВБ", "ДЕБИТОРСКАЯ"},
        {"Приносящая доход", "Внебюджет кред.", "Кредиторская", "ВБ", "КРЕДИТОРСКАЯ"},
        {"Бюджетная", "Бюджет деб.", "Дебиторская", "БТ", "ДЕБИТОРСКАЯ"},
        {"Бюджетная", "Бюджет кред.", "Кредиторская", "БТ", "КРЕДИТОРСКАЯ"}};
    bool first = true;
    for (const auto& k : kinds) {
        // The first kind uses the template's own sheet. Each later one is added before the others,
        // so the book ends up in reverse order, with "Бюджет кред." in front.
        if (!first) {
            Book->SetSheet(1);
            Book->AddSheet(0);
        }
        first = false;
        Book->SetSheet(1);
        Book->CurrentRow = 0;
        Book->SetSheetName(1, QString::fromUtf8(k.Sheet));
        Book->SetValue(QStringLiteral("ВидДеятельности"), cds::Value(QString::fromUtf8(k.Activity)));
        Book->SetValue(QStringLiteral("ВидЗадолженности"), cds::Value(QString::fromUtf8(k.Debt)));
        OutputF169DebtKind(QString::fromUtf8(k.Ifin), QString::fromUtf8(k.Kvz));
    }
}

void TReport9001::OutputF169DebtKind(const QString& ifin, const QString& kvz)
{
    // Clears the unit name left by the sheet before.
    Book->SetValue(QStringLiteral("ПодвУч"), cds::Value(QString()));
    // The totals of the sheet start from 0 on each sheet.
    F169Total = 0;
    // These are members and not locals because OutputF169Rows may run once per unit, and the
    // totals have to grow across those calls.
    F169Overdue = 0;
    Book->SetValue(QStringLiteral("20"), cds::Value(QStringLiteral("0")));
    Book->SetValue(QStringLiteral("СуммаПросрЗад"), cds::Value(QStringLiteral("0")));
    Book->OutputSection(QStringLiteral("Секция_001"), false, false, false, true);
    std::vector<int> kind;
    for (int r = 0; r < Rows.Count(); ++r)
        if (Rows.Text(r, QStringLiteral("IFIN_")) == ifin && Rows.Text(r, QStringLiteral("KVZ_")).toUpper() == kvz)
            kind.push_back(r);
    if (Params.ByUnit) {
        // Each unit is sorted and subtotalled on its own, so the same account can have a line
        // under several units.
        for (const auto& [unit, own] : RowsByUnit(kind))
            OutputF169Rows(own, unit);
    } else if (!kind.empty()) {
        // Unit 0 is only a filler here: the unit's line is printed only when ByUnit is set.
        OutputF169Rows(kind, 0);
    }
    // The closing sections are output even when the sheet has no rows, with the totals still at 0.
    Book->OutputSection(QStringLiteral("Секция_020"), false, false, false, true);
    Book->OutputSection(QStringLiteral("Секция_021"), false, false, false, true);
}

void TReport9001::OutputF169Rows(const std::vector<int>& rows, int unit)
{
    // Account and КОСГУ must stay first: the loop closes an account as soon as either changes, so
    // another order would split one account into several lines.
    const QStringList index = Split("IDACCBS_;IDKOSGU_;IDPPP_;IDFKR_;IDKCSR_;IDKVR_;IDKAG_;YEAR_;IDKD_;IDKIF_");
    const std::vector<int> ordered = Ordered(rows, index);
    auto set = [this](const char* name, double value) { Book->SetValue(QString::fromUtf8(name), cds::Value(Amount(value))); };
    if (Params.ByUnit && !PrintName(unit).isEmpty()) {
        // The unit's line in bold with its debt and its overdue debt.
        double all = 0, overdue = 0;
        // The condition picks the variable to add to: "2" in PARAMNAME_ goes to the overdue sum,
        // any other value to the debt.
        for (int r : ordered)
            (Rows.Text(r, QStringLiteral("PARAMNAME_")) == QLatin1String("2") ? overdue : all) += Rows.Num(r, QStringLiteral("SUM_"));
        Book->SetValue(QStringLiteral("ПодвУч"), cds::Value(PrintName(unit)));
        set("Итог1", all);
        set("Итог2", overdue);
        Book->OutputSection(QStringLiteral("Секция_002"), true, false, false, true);
        // Emptied again so the unit's name and sums do not show in the lines below.
        Book->SetValue(QStringLiteral("ПодвУч"), cds::Value(QString()));
        set("Итог1", 0);
        set("Итог2", 0);
    }
    // Must come before front(), which is undefined on an empty vector.
    if (ordered.empty())
        return;
    int account = Rows.Id(ordered.front(), QStringLiteral("IDACCBS_")), kosgu = Rows.Id(ordered.front(), QStringLiteral("IDKOSGU_"));
    // Two levels of sums run side by side: one pair for the current group and one for the current
    // account, each reset when its own line is printed.
    double group = 0, groupOverdue = 0, accountDebt = 0, accountOverdue = 0;
    auto groupLine = [&](int last) {
        const int party = Rows.Id(last, QStringLiteral("IDKAG_"));
        // A row without a counterparty prints an empty name.
        Book->SetValue(QStringLiteral("Аналитика3"), cds::Value(party != 0 ? Descr(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), party) : QString()));
        Book->SetValue(QStringLiteral("Причина"), cds::Value(Rows.Text(last, QStringLiteral("PARAMVAL_"))));
        Book->SetValue(QStringLiteral("Год"), cds::Value(Rows.Text(last, QStringLiteral("YEAR_"))));
        set("03", group);
        set("ПросрЗад", groupOverdue);
        OutputLine(last, QStringLiteral("Секция_003"), {});
        group = groupOverdue = 0;
    };
    auto accountLine = [&] {
        // Uses the account and КОСГУ of the rows already summed, so it has to run before the loop
        // replaces them.
        Book->SetValue(QStringLiteral("Счет"), cds::Value(AccountNumber(account, kosgu)));
        set("04", accountDebt);
        set("05", accountOverdue);
        Book->OutputSection(QStringLiteral("Секция_004"), false, false, false, true);
        // Adds the finished account to the sheet's totals and sets them again at once, so
        // whichever account comes last leaves the full totals for the closing sections.
        F169Total += accountDebt;
        F169Overdue += accountOverdue;
        set("20", F169Total);
        set("СуммаПросрЗад", F169Overdue);
        accountDebt = accountOverdue = 0;
    };
    QString current;
    for (size_t i = 0; i < ordered.size(); ++i) {
        const int r = ordered[i];
        const QString key = RowKey(r, index, false);
        // Account and КОСГУ are part of the key, so the last group of an account is printed here
        // before the account's own line.
        if (i > 0 && key != current)
            groupLine(ordered[i - 1]);
        current = key;
        if (Rows.Id(r, QStringLiteral("IDACCBS_")) != account || Rows.Id(r, QStringLiteral("IDKOSGU_")) != kosgu) {
            accountLine();
            account = Rows.Id(r, QStringLiteral("IDACCBS_"));
            kosgu = Rows.Id(r, QStringLiteral("IDKOSGU_"));
        }
        const double sum = Rows.Num(r, QStringLiteral("SUM_"));
        // Debt and overdue debt are kept apart: rows of 100 and of 30 with "2" print as 100 and
        // 30, not as 130.
        if (Rows.Text(r, QStringLiteral("PARAMNAME_")) == QLatin1String("2")) {
            groupOverdue += sum;
            accountOverdue += sum;
        } else {
            group += sum;
            accountDebt += sum;
        }
    }
    // Nothing follows the last row to close its group and account, so both are printed here, the
    // group first as in the loop.
    groupLine(ordered.back());
    accountLine();
}

}  // namespace Consolidated
