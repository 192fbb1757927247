#pragma once
// The control-ratio check between reporting forms, without a screen. A control ratio of the book
// "СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_КОНТР_СООТН" says that a value computed from one form must agree
// with one computed from another (or the same) form. The check evaluates every ratio that applies
// on a set of form values and writes the workbook of template "SET0031": a row per ratio whose
// columns 5 and 6 hold the two sides as spreadsheet formulas, which the template's own cells
// compare.
//
// The values come from one of three sources:
//   journal mode    the calculated workbooks of the journal rows selected for the check;
//   document mode   the table rows of the posted interchange documents "ДИ_ВНО" of a legal entity,
//                   institution (a group: every institution under it) and period, optionally per
//                   institution;
//   given rows      the table rows of two interchange documents just loaded (the interchange
//                   reader).
// Outside journal mode the form named "Фактические расходы" takes its values from the latest
// estimate-execution document "ДИ_ФР_СМЕТА" of each institution.

#include "reports/vno/uVNOFormValues.h"
#include "reports/vno/uVNORatioValues.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class DnF1Book;
class TDnDataSet;
class TReferenceCustom;

struct TVNORatioCheckParams
{
    int IDForm1 = 0, IDForm2 = 0;   // the forms compared (0: none)
    int IDURL = 0;                  // legal entity (0: any)
    int IDKAG = 0;                  // institution or group of institutions (0: all)
    QDate BDate, EDate;             // the period of the documents (null: open)
    TDnDataSet* DataSet1 = nullptr; // given rows of the first and the second document
    TDnDataSet* DataSet2 = nullptr;
    bool WithSameFormRatios = false;
    bool JournalMode = false;
    bool PerInstitution = false;
    const bool* Cancel = nullptr;   // set while the check runs: it stops before the next ratio
};

class TVNORatioCheck
{
public:
    TVNORatioCheck();
    ~TVNORatioCheck();

    // ---- what the check needs of the program ----
    TVNOFormValueSource FormValues;      // journal mode
    QString Executor;                    // the user's name, for "Исполнитель"
    std::function<void(const QString&)> OnStatus;   // the status line ("" clears it)
    std::function<void()> ProcessEvents;            // lets "Отменить" be pressed

    // ---- outcome ----
    // Why no workbook was made: the message for the user (caption "Ошибка"); empty when a
    // message was shown already (the spreadsheet-file checker's).
    QString Error;
    // Lines for the main window's message list (unknown КОСГУ codes, filters that do not parse).
    QStringList Messages;
    // The workbook of the check and the caption of its window.
    std::unique_ptr<DnF1Book> Book;
    QString Caption;
    bool Cancelled = false;
    int Evaluated = 0;   // ratios written

    // Runs the check; false (and no workbook) when there was nothing to check.
    bool Run(const TVNORatioCheckParams& params);

    // The steps of a run.
    bool SelectInterchangeDocuments();
    void SumActualExpenses();
    bool EvaluateRatios(int institution);
    void StartRatioGroup();
    // The formula with every [name] replaced by the sum of its values; empty when the operand
    // cannot be computed (its message is in Messages).
    QString EvaluateRatioFormula(const QString& formula, const QString& filter, int side, int formId,
                                 const QString& ifin, int institution);
    // Journal mode: the workbook rows of a form whose values make the filter expression give 1; an
    // empty set takes row 0 (none).
    QSet<int> RowGroupCondition(const QString& filter, int formId);

    // Column 6 with a third operand: "(" side 2 ")" operator "(" third ")"; empty when one is.
    static QString JoinThirdOperand(const QString& side2, const QString& op, const QString& third);
    // A cell value in a row-group expression: the number as it is, a text as a quoted literal.
    static QString ExpressionOperand(const QString& value);

private:
    struct TGroup
    {
        int Form1 = 0, Form2 = 0, Form3 = 0;
        QString Op;
        bool operator==(const TGroup&) const = default;
    };
    TVNORatioCheckParams P;
    bool FOwnData = true;
    std::unique_ptr<TReferenceCustom> FRatios;
    std::unique_ptr<TDnDataSet> FValueTable;    // journal mode
    TVNORatioValues FValues1, FValues2, FExpenses;
    int FKindVNO = 0, FKindEstimate = 0;
    int FActualForm = -1;
    bool FHasExpenses = false;
    // Per institution: the documents of the institution ("ДИ_ВНО" and "ДИ_ФР_СМЕТА").
    std::map<int, QSet<int>> FDocuments, FEstimates;
    QList<int> FInstitutions;     // in the order of the blocks
    TGroup FGroup;
    bool FGroupStarted = false;
    QHash<QString, cds::Condition> FFilters;    // parsed filters by text
    QSet<QString> FBadFilters;
    QHash<int, QString> FFormNames;
    QStringList FFilterColumns;   // the columns the ratios' filters name (upper case)

    bool Cancelling();
    void Status(const QString& text);
    QString RatioText(const char* column);
    int RatioInt(const char* column);
    QString RatioFormula(int n);
    QString FormName(int id);
    // The parsed filter of a ratio bound to the rows (none for an empty text); false with its
    // message when it does not parse.
    bool Filter(const QString& text, const TVNORatioValues& rows, const cds::Condition*& condition);
    QList<int> InstitutionIds();
    // The posted documents of a kind under the run's conditions, ordered by institution, date,
    // time, number and id: (institution, id) pairs.
    QList<QPair<int, int>> Documents(int kindId, bool withTime);
    int DocumentKindId(const QString& kind);
    void ReadTableRows(const QString& tableKey, const QList<int>& documents, TVNORatioValues& values, bool estimate);
    QStringList FilterColumns();
};

// A description of the institution for the block header: its code, a blank and its name for
// printing (or its name), or "Учреждение не найдено".
QString VNOInstitutionTitle(int institution);

// Whether a control-ratio check runs (it processes messages while it runs): the commands that
// would start another one, or close the window that runs it, refuse meanwhile.
bool VNORatioCheckRunning();

// The journal of reporting forms' "Контроль показателей": the check of the forms selected in the
// journal, shown in a spreadsheet editor window. Installed by the control-ratio window's
// subsystem; empty until then. The journal calls VNOJournalCheck().
std::function<void()>& VNOJournalCheckRoute();
// Runs the route; false when it is not installed or a check is running already.
bool VNOJournalCheck();
