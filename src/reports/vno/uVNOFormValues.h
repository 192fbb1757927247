#pragma once
// The values of the calculated reporting forms selected for the control check: every row of the
// journal of reporting forms marked for the check (ISCHECK_ "1") and not marked deleted, whatever a
// journal window shows, in the journal's order. Each row's workbook "<output-forms folder>
// <FILENAME_>.VTS" is read once through the cell-tag reader into the work table "РАБОЧАЯ.ВЫГРУЗКА"
// (NUMROW_, KIND_, VALUE_, IDFORM_, IFIN_), whose rows live in memory only, for the check.

#include <QChar>
#include <QString>

#include <functional>
#include <memory>

class TDnDataSet;

struct TVNOFormValueSource
{
    QString OutputDir;                  // the output-forms folder, with its trailing separator
    QChar DecimalSeparator = u'.';      // the user's (workbooks show numbers with it)
    // The spreadsheet-file checker: false when it refuses the file (it has told the user why).
    // Empty: every file is accepted.
    std::function<bool(const QString& path)> CheckSheetFile;
};

// The work table "РАБОЧАЯ.ВЫГРУЗКА" opened empty, its rows never written to the database; none
// when it cannot be opened.
std::unique_ptr<TDnDataSet> OpenVNOValueTable();

// The workbook of a journal row: "<folder><file name>.VTS"; empty unless the file name is a bare
// name (no separator, no "..", no drive, not absolute).
QString VNOWorkbookPath(const QString& outputDir, const QString& fileName);

// Appends the values of every selected form to the table. False when no form is selected ("Не
// выбраны формы для контроля"), a workbook is missing ("Файл <path> не существует!"), cannot be
// read, or is refused by the checker (its own message, error left empty); the rows read so far
// stay. On success the table is ordered by form and row.
bool LoadCheckedFormValues(TDnDataSet& values, const TVNOFormValueSource& source, QString& error);
