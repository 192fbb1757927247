/*
 * Builds the text lines of two state-contract documents, the information on a contract ("SK" with
 * its "SKR1" to "SKR4" records) and the report on its execution ("IU"). Each of the two builders
 * puts the same three header lines first, so its result starts a file of its own. For the
 * information document the contract's financing is reduced to a list of years, which fixes the
 * order of the columns; the records are then grouped by classification and summed into those
 * columns. Fields are positional, so a value that is missing must still leave an empty field.
 */
#include "reports/bankexport/uStateContractWriter.h"

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uTreasuryOrderWriter.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace BankExport {

namespace {

// The number of year columns in "SK", "SKR1" and "SKR2"; the field count of all three depends on
// it.
const int MaxYears = 9;

// The header of every state-contract file.
QStringList FileHeader(const TExportPayer& payer)
{
    return {QStringLiteral("FK|2008.11||||"),
            PipeRecord({QStringLiteral("FROM"), QString(), QString(), payer.EntityRpbs, payer.EntityFullName}),
            PipeRecord({QStringLiteral("TO"), payer.TreasuryCode, payer.TreasuryName})};
}

// A kind not listed gives an empty name, though "SK" still writes its number: kind 2 gives "02"
// beside an empty name.
QString BudgetName(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("федеральный бюджет");
    case 4:
        return QStringLiteral("бюджет Пенсионного фонда Российской Федерации");
    case 5:
        return QStringLiteral("бюджет Фонда обязательного медицинского страхования Российской Федерации");
    case 6:
        return QStringLiteral("бюджет Фонда социального страхования Российской Федерации");
    default:
        return {};
    }
}

// The third and fourth characters of the financing code, so a code beginning with 2008 gives "08".
// A code too short for them gives an empty string, which then counts as a year like another.
QString YearOf(const TExportFinancing& f)
{
    return f.Code.mid(2, 2);
}

// The years of the contract's financing in the order of its records, each once, at most nine.
QStringList FinancingYears(const TExportStateContract& contract)
{
    QStringList years;
    for (const TExportFinancing& f : contract.Financing) {
        if (years.size() == MaxYears)
            break;
        if (!years.contains(YearOf(f)))
            years << YearOf(f);
    }
    return years;
}

// The sums of a group of records by year, in the order of the years, padded to nine values.
QStringList YearSums(const QStringList& years, const std::vector<const TExportFinancing*>& group)
{
    std::vector<double> sums(size_t(years.size()), 0.0);
    for (const TExportFinancing* f : group) {
        const int at = years.indexOf(YearOf(*f));
        // A record whose year did not fit into the nine has no column and is not summed.
        if (at >= 0)
            sums[size_t(at)] += f->Sum;
    }
    QStringList values;
    for (double sum : sums)
        values << AmountRoubles(sum);
    while (values.size() < MaxYears)
        values << QString();
    return values;
}

// The financing records that pass the filter, grouped by key in the order of the key and the year.
template <typename Key, typename Pass>
std::vector<std::vector<const TExportFinancing*>> Groups(const TExportStateContract& contract, Key key, Pass pass)
{
    std::vector<const TExportFinancing*> records;
    for (const TExportFinancing& f : contract.Financing)
        if (pass(f))
            records.push_back(&f);
    // Grouping below compares a record only with the group before it, so equal keys must already
    // be neighbours. Code breaks ties, which makes the front of a group its record with the lowest
    // code; full ties keep their stored order.
    std::stable_sort(records.begin(), records.end(), [&](const auto* a, const auto* b) {
        return std::make_pair(key(*a), a->Code) < std::make_pair(key(*b), b->Code);
    });
    std::vector<std::vector<const TExportFinancing*>> groups;
    for (const TExportFinancing* f : records) {
        if (groups.empty() || key(*groups.back().front()) != key(*f))
            groups.emplace_back();
        groups.back().push_back(f);
    }
    return groups;
}

// Three decimals at most, without trailing zeros: 1.5 gives "1.5" and 10 gives "10". The fixed
// three decimals matter, since the point then stops the pattern from eating the zeros of a whole
// number.
QString Quantity(double value)
{
    return QString::number(value, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

}  // namespace

bool IsStateContractKind(const QString& kind)
{
    return kind == KindContractInformation || kind == KindContractExecution;
}

// Appends to gaps at most one message per contract, however many of its groups lack a code; the
// lines are returned in either case.
QStringList ContractInformationLines(const TExportPayer& payer, const TExportStateContract& c, QStringList& gaps)
{
    const QStringList years = FinancingYears(c);
    const bool changed = c.Type != 0;
    // Fields 1 to 24, counting the tag. Budget kind 5 is padded to "05" and kind 0 leaves its
    // field empty; the term is written as month and year only. The change basis appears only when
    // the type is not 0.
    QStringList sk = {QStringLiteral("SK"), payer.EntityInn, payer.EntityKpp, payer.TreasuryCode, payer.TreasuryName,
                      QStringLiteral("Российская Федерация"), BudgetName(c.BudgetKind),
                      c.BudgetKind != 0 ? QStringLiteral("%1").arg(c.BudgetKind, 2, 10, QLatin1Char('0')) : QString(),
                      c.OffBudgetKind != 0 ? QString::number(c.OffBudgetKind) : QString(),
                      QString::number(c.PlacingWay.toInt()), DateText(c.AuctionDate), DateText(c.BasisDate),
                      QStringLiteral("№ ") + c.ContractNumber + u',' + c.ContractText, DateText(c.ContractDate),
                      AmountRoubles(c.ContractSum), c.Term.isValid() && !DateText(c.Term).isEmpty()
                                                        ? c.Term.toString(QStringLiteral("MM.yyyy"))
                                                        : QString(),
                      c.ContractCode, QStringLiteral("643"), c.NoticeNumber, QString(), QString(),
                      QString::number(c.Type), QString(), changed ? c.ChangeBasis : QString()};
    // Nine fields whatever the number of years, so the director's name always lands in field 34.
    for (int i = 0; i < MaxYears; ++i)
        sk << (i < years.size() ? years[i] : QString());
    sk << payer.FioDir << DateText(c.Date);
    // The loop bounds are field positions: the date above is field 35 and the change kind below is
    // field 42.
    for (int i = 36; i <= 41; ++i)
        sk << QString();
    sk << (changed ? QString::number(c.ChangeKind.toInt()) : QString()) << QStringLiteral("П");

    QStringList lines = FileHeader(payer);
    lines << PipeRecord(sk);
    bool gap = false;
    const QString budget = QStringLiteral("БТ");
    auto pair = [](const TExportFinancing& f) { return std::make_pair(f.KbkId, f.KosguId); };
    // Financing from the budget source is grouped by the KBK and КОСГУ pair; the loop after it
    // takes everything else, so no record falls into both.
    for (const auto& group : Groups(c, pair, [&](const TExportFinancing& f) { return f.Source == budget; })) {
        const TExportClassLine& line = group.front()->Class;
        gap = gap || !line.KbkFound || !line.KosguFound;
        // The parts of an expense code; incomes and sources of deficit financing have none.
        const QString code = line.KbkFound && line.ClassificationKind == 0 ? TrimText(QString(line.KbkCode).remove(u' '))
                                                                          : QString();
        // With the spaces gone the code is cut by position into 4, 7 and 3 characters; an empty
        // code gives three empty fields.
        QStringList r1 = {QStringLiteral("SKR1"), code.mid(0, 4), code.mid(4, 7), code.mid(11, 3),
                          line.KosguFound ? line.KosguCode : QString()};
        r1 << YearSums(years, group) << (line.KbkFound && line.ClassificationKind > 1 ? QStringLiteral("1") : QString());
        lines << PipeRecord(r1);
    }
    auto kosgu = [](const TExportFinancing& f) { return f.KosguId; };
    // Here КОСГУ alone is the key and the only code written, so a missing KBK is no gap.
    for (const auto& group : Groups(c, kosgu, [&](const TExportFinancing& f) { return f.Source != budget; })) {
        const TExportClassLine& line = group.front()->Class;
        gap = gap || !line.KosguFound;
        QStringList r2 = {QStringLiteral("SKR2"), line.KosguFound ? line.KosguCode : QString()};
        lines << PipeRecord(r2 + YearSums(years, group));
    }
    // Subject lines are numbered from 1 within each contract.
    int number = 0;
    for (const TExportSubjectLine& s : c.Subject)
        lines << PipeRecord({QStringLiteral("SKR3"), QString::number(++number), s.Name, s.ProductCode, s.Unit,
                             AmountRoubles(s.Price), Quantity(s.Quantity), AmountRoubles(s.Sum)});
    lines << PipeRecord({QStringLiteral("SKR4"), QStringLiteral("1"), c.SupplierName, QStringLiteral("Россия"),
                         QStringLiteral("643"), c.SupplierAddress, c.SupplierInn, c.SupplierKpp, QString(), QString()});
    if (gap)
        gaps << ClassificationGapMessage(c.Name);
    return lines;
}

QStringList ContractExecutionLines(const TExportPayer& payer, const TExportStateContract& c)
{
    // A blank confirmation number leaves the field empty instead of a lone "№" sign.
    const QString number = TrimText(c.ConfirmationNumber).isEmpty() ? QString() : QStringLiteral("№ ") + c.ConfirmationNumber;
    QStringList iu = {QStringLiteral("IU"), QString(), DateText(c.Date), payer.EntityFullName, payer.EntityRpbs,
                      payer.EntityInn, payer.EntityKpp, payer.TreasuryCode, payer.TreasuryName, DateText(c.ContractDate),
                      c.ContractCode, QString(), c.RegistryNumber};
    // Both branches must add nine fields, 14 to 22, to keep the name and date below in 23 and 24.
    // For type 0 the execution date comes first; otherwise two empty fields and the paid amount
    // precede it.
    if (c.Type == 0)
        iu << DateText(c.ExecutionDate) << DateText(c.ConfirmationDate) << number << c.ConfirmationText << QString()
           << QString() << QString() << QString() << QString();
    else
        iu << QString() << QString() << AmountRoubles(c.Paid) << DateText(c.ExecutionDate) << DateText(c.ConfirmationDate)
           << number << c.ConfirmationText << u',' + c.Reason << QString();
    iu << payer.FioDir << DateText(c.Date);
    for (int i = 25; i <= 30; ++i)
        iu << QString();
    return FileHeader(payer) << PipeRecord(iu);
}

}  // namespace BankExport
