#pragma once
// The rows a reporting form is computed from: the form, its variables and
// algorithms, the journal row of the filled form. They are read once at the
// start of a run; the working values of a run (variable and algorithm results)
// live here and are never written back.

#include "engine/accounting/totals/uBookkeepingTotals.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

// Kinds of a variable's amount and the four sides.
namespace VNOText {
inline const QString Turnover()
{
    return QStringLiteral("Оборот");
}
inline const QString OpeningBalance()
{
    return QStringLiteral("Сальдо на начало");
}
inline const QString ClosingBalance()
{
    return QStringLiteral("Сальдо на конец");
}
inline const QString Debit()
{
    return QStringLiteral("Дебет");
}
inline const QString Credit()
{
    return QStringLiteral("Кредит");
}
inline const QString DebitLessCredit()
{
    return QStringLiteral("Дебет - Кредит");
}
inline const QString CreditLessDebit()
{
    return QStringLiteral("Кредит - Дебет");
}
} // namespace VNOText

// A variable of a reporting form ("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ").
struct TVNOVariable
{
    int Id = 0;
    QString Code, Type, Parametr, IFin;
    int NumSect = 0;
    int DopDate = 0; // period shift: 0 none, 1 day, 2 month, 3 quarter, 4 year
    int AccBs = 0, AccKs = 0;
    std::array<int, 5> AnlBs{}, AnlKs{};
    int IdUrl = 0, IdUa = 0, IdKosgu = 0;
    bool DetAcc = false, DetKs = false, DetAccKs = false;
    std::array<bool, 5> DetAnl{}, DetAnlKs{};
    int ColsKbk = 0;
    bool NoFkr = false, NoKd = false, NoKivf = false, NoKivnf = false;
    bool AdvOpt = false;
    QString SS, Kosgu, ExclIFin, KS;
    bool ExclSS = false, ExclKosgu = false, ExclKS = false, ExclAllKS = false;
    bool IsValSum = false, IsChkKsKbk = false;
    std::array<QString, 5> DopAnl;

    // The value of the run (amounts in ten-thousandths).
    TMoney Itog = 0;

    // A turnover with a correspondent account, a correspondent detail or the
    // additional settings is summed from the posted entries; every other variable
    // comes from the totals.
    bool FromEntries() const;
    bool IsTurnover() const;
};

// An algorithm of a reporting form ("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ").
struct TVNOAlgorithm
{
    int Id = 0;
    QString Code, Index, Text, Condition;
    bool IsSum = false, IsNonOl = false, IsAnaliz = false;
    int NumSect = 0;
    double Itog = 0;
};

// The form's own row ("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ").
struct TVNOFormRow
{
    int Id = 0;
    QString Code, Descr, SrcAcc, DstAcc;
    bool IsHand = false, Use00 = false, IsIFin = false;
};

// A filled form ("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ").
struct TVNOJournalRow
{
    int Id = 0, IdForm = 0, IdUrl = 0, IdUa = 0;
    QString FileName, IFin;
    QDate BDate, EDate;
    bool IsByYear = false;
    double Delta = 0;
};

// Reads the form and its live variables (by code) and algorithms (by order,
// then code); false with the reason when the form is not there or a book cannot
// be read.
bool LoadVNOForm(int formId, TVNOFormRow& form, QList<TVNOVariable>& variables, QList<TVNOAlgorithm>& algorithms,
                 QString& error);
// Reads the form's own row; false with the reason when it is not there.
bool LoadVNOFormRow(int formId, TVNOFormRow& form, QString& error);
// Reads a journal row; false when it is gone.
bool LoadVNOJournalRow(int rowId, TVNOJournalRow& row);

// The period of a new journal row made on `today`: from 1 January to the end of the previous month,
// or to 31 January for a row made in January.
void VNONewRowPeriod(const QDate& today, QDate& begin, QDate& end);

// The template name of a form code: the text after its first "_" (at most 100
// characters), or the whole code. Empty when that is no plain file name (a
// separator, "..", a drive).
QString VNOTemplateName(const QString& code);
// True for a name that can be a file inside a folder: no separator, no "..", no
// drive, not empty.
bool IsPlainFileName(const QString& name);
