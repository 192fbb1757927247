/*
 * Gathers rows of form values from data sets and sums those that pass a selection, working in
 * integer ten-thousandths from the moment a value is read. Loading comes first: the wanted further
 * columns must be given before rows are added, because the first set read fixes the column layout
 * that later rows follow. A filter is then bound to that layout, and each sum passes candidate
 * rows through one shared acceptance test, where an accessor presents a row's further columns to
 * the filter. The integer totals become formula text at the end.
 */
#include "reports/vno/uVNORatioValues.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"

#include <algorithm>
#include <cmath>

// The further columns of one row, as a filter reads them.
class TVNORatioValues::TAccessor : public cds::RowAccessor
{
public:
    explicit TAccessor(const TVNORatioValues& values) : FValues(values) {}
    int Row = 0;
    int ColumnIndex(QStringView name) const override
    {
        for (int i = 0; i < FValues.FColumns.size(); ++i)
            if (name.compare(FValues.FColumns.at(i), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    cds::FieldType ColumnType(int column) const override { return FValues.FTypes[size_t(column)]; }
    cds::Value ColumnValue(int column) const override
    {
        // Finding the cell by multiplication works only because AddRow stores exactly one value
        // per kept column for each row, padding where needed.
        const size_t width = size_t(FValues.FColumns.size());
        return FValues.FExtra[size_t(Row) * width + size_t(column)];
    }

private:
    const TVNORatioValues& FValues;
};

qint64 TVNORatioValues::Fixed(double value)
{
    // Rounds to the nearest ten-thousandth, halves away from zero: 2.34567 becomes 23457. Infinity
    // and NaN count as 0.
    return std::isfinite(value) ? std::llround(value * 10000.0) : 0;
}

QString TVNORatioValues::SumText(qint64 sum)
{
    const bool negative = sum < 0;
    // Adding 1 before negating keeps even the smallest qint64 from overflowing; -32500 goes
    // through 32499 to 32500.
    const quint64 a = negative ? quint64(-(sum + 1)) + 1 : quint64(sum);
    QString text = QString::number(a / 10000);
    if (const quint64 fraction = a % 10000) {
        // The padding to four digits keeps the decimal places right: 10500 leaves fraction 500,
        // padded to "0500" and trimmed to "05", giving "1.05" and not "1.5". The fraction is not
        // zero here, so the trimming stops at a digit.
        QString f = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return negative ? QStringLiteral("(-") + text + QLatin1Char(')') : text;
}

void TVNORatioValues::AddRow(const TRow& row, const std::vector<cds::Value>& extra)
{
    // The index is taken before the row is appended, so it is the row's own position in FRows.
    FByName[row.Name].push_back(int(FRows.size()));
    FRows.push_back(row);
    // Surplus values are dropped and missing ones stored empty, which keeps the row width
    // constant.
    for (int i = 0; i < FColumns.size(); ++i)
        FExtra.push_back(i < int(extra.size()) ? extra[size_t(i)] : cds::Value());
}

void TVNORatioValues::AddRows(TDnDataSet& set, const QString& nameColumn, const QString& sumColumn,
                              const QString& sumVBColumn, const QString& kosguColumn, const QString& numRowColumn)
{
    cds::ClientDataSet* rows = set.ctClientDataSet1;
    if (!rows || !rows->Active())
        return;
    auto field = [rows](const QString& name) -> cds::Field* { return name.isEmpty() ? nullptr : rows->FindField(name); };
    cds::Field* name = field(nameColumn);
    cds::Field* form = field(QStringLiteral("IDFORM_"));
    cds::Field* connect = field(QStringLiteral("CONNECT_"));
    cds::Field* ifin = field(QStringLiteral("IFIN_"));
    cds::Field* sum = field(sumColumn);
    cds::Field* sumVB = field(sumVBColumn);
    cds::Field* kosgu = field(kosguColumn);
    cds::Field* numRow = field(numRowColumn);
    // The further columns: the first set read decides which of the wanted ones the rows have.
    std::vector<cds::Field*> extra;
    // Once rows or columns exist the layout is left alone, since changing it would shift the cells
    // already stored. A later set that lacks a kept column supplies empty values for it.
    if (FRows.empty() && FColumns.isEmpty()) {
        for (const QString& c : FWanted)
            if (cds::Field* f = rows->FindField(c)) {
                FColumns << c;
                FTypes.push_back(f->DataType());
            }
    }
    for (const QString& c : FColumns)
        extra.push_back(rows->FindField(c));
    const int position = rows->RecNo();
    std::vector<cds::Value> values(extra.size());
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TRow r;
        r.Name = name ? name->AsString() : QString();
        // Only trailing blanks go; Sum looks names up exactly, so callers must pass them without
        // such blanks.
        while (r.Name.endsWith(QLatin1Char(' ')))
            r.Name.chop(1);
        r.Form = form ? int(form->AsInteger()) : 0;
        r.Connect = connect ? int(connect->AsInteger()) : 0;
        r.IFin = ifin ? ifin->AsString().trimmed() : QString();
        if (sum) {
            // A text column keeps its text in the row as well; text that is not a number with "."
            // as separator counts as 0 in sums.
            if (sum->DataType() == cds::FieldType::String) {
                bool ok = false;
                r.Text = sum->AsString().trimmed();
                const double v = r.Text.toDouble(&ok);
                r.Sum = ok ? Fixed(v) : 0;
            } else {
                r.Sum = Fixed(sum->AsFloat());
            }
        }
        r.SumVB = sumVB ? Fixed(sumVB->AsFloat()) : 0;
        r.Kosgu = kosgu ? int(kosgu->AsInteger()) : 0;
        r.NumRow = numRow ? numRow->AsString().trimmed().toInt() : 0;
        for (size_t i = 0; i < extra.size(); ++i)
            values[i] = extra[i] ? extra[i]->AsValue() : cds::Value();
        AddRow(r, values);
    }
    if (position > 0)
        rows->SetRecNo(position);
}

bool TVNORatioValues::Bind(cds::Condition& condition, QString& error) const
{
    try {
        TAccessor layout(*this);
        condition.Bind(layout);
        return true;
    } catch (const cds::Error& e) {
        error = e.message();
        return false;
    }
}

bool TVNORatioValues::Accepts(int index, const TSelection& s) const
{
    const TRow& r = FRows[size_t(index)];
    if (s.Form && r.Form != *s.Form)
        return false;
    if (!s.IFin.isEmpty() && r.IFin != s.IFin)
        return false;
    // An unset option accepts any row, while a set that is present but empty rejects them all.
    if (s.NumRows && !s.NumRows->contains(r.NumRow))
        return false;
    if (s.Connects && !s.Connects->contains(r.Connect))
        return false;
    if (s.Kosgu != 0 && r.Kosgu != s.Kosgu)
        return false;
    // The filter runs last, on rows that passed the plain comparisons.
    if (s.Filter && !s.Filter->IsEmpty()) {
        TAccessor row(*this);
        row.Row = index;
        return s.Filter->Evaluate(row);
    }
    return true;
}

qint64 TVNORatioValues::Sum(const QString& name, const TSelection& selection, bool offBudget) const
{
    // An unknown name gives 0, just as a name whose rows are all rejected does.
    const auto found = FByName.constFind(name);
    if (found == FByName.constEnd())
        return 0;
    qint64 total = 0;
    for (int i : *found)
        if (Accepts(i, selection))
            total += offBudget ? FRows[size_t(i)].SumVB : FRows[size_t(i)].Sum;
    return total;
}

qint64 TVNORatioValues::SumAll(const TSelection& selection, bool offBudget) const
{
    qint64 total = 0;
    for (int i = 0; i < int(FRows.size()); ++i)
        if (Accepts(i, selection))
            total += offBudget ? FRows[size_t(i)].SumVB : FRows[size_t(i)].Sum;
    return total;
}

std::vector<int> TVNORatioValues::RowsOfForm(int form) const
{
    std::vector<int> rows;
    for (int i = 0; i < int(FRows.size()); ++i)
        if (FRows[size_t(i)].Form == form)
            rows.push_back(i);
    // Rows with equal numbers keep the order in which they were added.
    std::stable_sort(rows.begin(), rows.end(),
                     [this](int a, int b) { return FRows[size_t(a)].NumRow < FRows[size_t(b)].NumRow; });
    return rows;
}
