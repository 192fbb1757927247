#pragma once
// The control ratios' world on the documents configuration (embedded Firebird and a dBASE folder),
// made once per storage: four reporting forms ("Фактические расходы" among them), a group of two
// institutions and one outside it, two КОСГУ articles, a ratio book of a dozen ratios (a reversed
// pair, a third operand with "+" and with "-", a source of finance, a filter, actual expenses with
// a КОСГУ filter, one marked deleted, one of the same form, filters that do not parse, an unknown
// КОСГУ, a row-group filter), posted "ДИ_ВНО" and "ДИ_ФР_СМЕТА" documents written through the
// document engine (with an unposted one, one outside the group and one outside the period), and the
// forms folder with the template SET0031.

#include "tDocumentFixture.h"

#include "platform/workbook/uF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace tVNOCheck {

struct TWorld
{
    int Entity = 0;
    int FormA = 0, FormB = 0, FormC = 0, FormE = 0;
    int Group = 0, I1 = 0, I2 = 0, I3 = 0;
    int Kosgu711 = 0, Kosgu712 = 0;
    // Two unposted documents of one form each, for the check on given rows.
    int GivenA = 0, GivenB = 0;
    QString Failure;
};

// The world of the storage the suite runs on (made at the first call).
const TWorld& World(tDocumentsHost::TDocumentsHost& host);

// A row of the result workbook by the ratio's code (column 1): the texts of columns 5 to 8 and the
// numbers of 5 and 6.
struct TResultRow
{
    int Row = 0;
    QString E, F, G, H;
    double ENumber = 0, FNumber = 0;
    QString EFormula, FFormula;
};
// Every ratio row of the book's first sheet by code, in order (a code met twice gets " (2)").
QMap<QString, TResultRow> ResultRows(const TF1Book61& book, QStringList* order = nullptr);
// The texts of column 1 of every row (the block headers and headings among them).
QStringList FirstColumn(const TF1Book61& book);

// The sums of the posted "ДИ_ВНО" rows of the institutions in March 2024 by "name|form|source",
// as isql-fb (Firebird) or python3-dbfread (dBASE folder) reads the stored rows: ten-thousandths.
QMap<QString, qint64> IndependentSums(tDocumentsHost::TDocumentsHost& host, const QString& kind, const QString& location,
                                      const QList<int>& institutions);
// The sum of the independent sums of a name and form (every source, or one).
double SumOf(const QMap<QString, qint64>& sums, const QString& name, int form, const QString& source = QString());

// The forms folder (the program's templates), the hand-over folder and the output-forms folder of
// a test.
class TFolders
{
public:
    TFolders();
    QTemporaryDir Output, HandOver;

private:
    std::unique_ptr<TDnF1BookEnvironmentScope> FScope;
};

}  // namespace tVNOCheck
