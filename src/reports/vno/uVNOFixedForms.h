#pragma once
// The fixed text of forms 125, 169 and 725 in a budget-report text file: their rows, kept in the
// form data table "ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ", written as blocks of header lines, key lines, "###",
// sum lines and "@@@", section by section.

#include <QDate>
#include <QString>
#include <QStringList>

struct TVNOFixedFormHeader
{
    int JournalId = 0;       // the journal row whose form rows are written
    QDate ReportDate;        // the journal row's EDATE_
    QDate EditionDate;       // the reporting form's FORMDATE_
    QString TpoCode, KvfCode, PrpCode;
    QString Version;         // "1.10" or "1.11"
};

// The lines of a form ("125", "169" or "725"); none when it has no rows.
QStringList VNOFixedFormLines(const QString& form, const TVNOFixedFormHeader& header);

// The suffix of a form 125 or 725 block by the account number (points removed) of its account with
// its КОСГУ: "_вв" for "30404" in positions 2 to 6 or 240120241 / 240110180, "_вб" for
// 140120241 / 140110180, else "_мб".
QString VNOAccountKindSuffix(const QString& accountNumber);
