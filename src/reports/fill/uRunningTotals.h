#pragma once
// Running totals of a fill routine kept as numbers while its rows are walked. Adding to a named
// value of the book reads the value table, adds and writes it back on every row; here a total is
// added up in the routine and written to the book's value only before a section that names it is
// output, and when the walk ends. The book reads the same texts as if every row had added to it:
// each sum is kept to six decimals as the book keeps it, and a total grown too large for a double
// to hold that exactly goes on adding in the book itself.
//
// The template's sections are read for the values they name once; the template is not changed
// while the totals run. A template with link lists in its cells (which may name any value) has
// every total written before every section.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class DnF1Book;

class TRunningTotals
{
public:
    explicit TRunningTotals(DnF1Book& book);
    // Writes the totals not yet written.
    ~TRunningTotals();
    TRunningTotals(const TRunningTotals&) = delete;
    TRunningTotals& operator=(const TRunningTotals&) = delete;

    // The total set to an amount; the book's value is written at once.
    void Set(const QString& name, double amount);
    // An amount added to a total, as DnF1Book::SetValue(name, amount, "+") adds it.
    void Add(const QString& name, double amount) { Add(Ref(name), amount); }
    // A total named once, added to row after row without finding its name.
    struct TRef {
        size_t Place = 0;
    };
    TRef Ref(const QString& name);
    void Add(TRef total, double amount);
    // Outputs a section of the book, the totals it names written first.
    int OutputSection(const QString& section);
    // Writes every total not yet written.
    void WriteAll();

private:
    struct TTotal {
        QString Name;
        double Sum = 0;
        bool Pending = false;   // Sum is not yet the book's value
        bool InBook = false;    // added in the book itself
    };
    // The totals a section names (by their place in FTotals), found among the first Known.
    struct TSection {
        QStringList Names;
        std::vector<size_t> Named;
        size_t Known = 0;
    };
    void Write(TTotal& total);
    const std::vector<size_t>& NamedIn(const QString& section);
    DnF1Book& FBook;
    std::vector<TTotal> FTotals;
    QHash<QString, size_t> FPlaces;   // of the totals in FTotals, by name
    QHash<QString, TSection> FSections;
};
