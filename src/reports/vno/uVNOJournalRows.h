#pragma once
// The rows of the journal of reporting forms as the journal and the report's window make them: a
// new row of a form for the current period, and a copy of a row with the form data rows of the
// hand-filled forms 125, 725 and 169, written together or not at all. Also the few rules that
// tell the journal how to treat a form by its code.

#include "uVNOFormData.h"

#include <QDate>
#include <QString>
#include <functional>

class TDnDataSet;

struct TVNOJournalRows
{
    int LegalEntity = 0; // of the new row (0: none)
    int Sector = 0;
    QDate Today = QDate::currentDate();
    QString OutputDir;   // the output-forms folder, with its trailing separator
    // Called before the copy is committed (a test makes it fail); false rolls everything back.
    std::function<bool()> BeforeCommit;

    QString Error;          // why nothing was written
    QString CopiedWorkbook; // the source row's filled workbook that was copied, else empty

    // A new row of the form (the form's window would fill it in): the form, today's date, the
    // period from 1 January to the end of the previous month, the legal entity and sector, and
    // the file name "<code>_<id>". Its id, or 0 with Error.
    int Insert(int formId);
    // A copy of a row: every column but the id and the number, then the fields of a new row; the
    // form data rows follow when the source's file name holds "F125", "F725" or "F169R"; all in
    // one transaction. The source's filled workbook, when there is one, is copied to the new
    // name. Its id, or 0 with Error (then nothing was written).
    int Copy(int sourceRowId);

private:
    // The date, the period, the legal entity and the sector of a new row.
    void SetNewRowFields(TDnDataSet& rows) const;
};

// The form data rows ("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ") go with a copy of a row of this file name.
bool VNOCopiesFormData(const QString& fileName);
// "Сформировать отчет" asks before replacing the workbook of a form of this code (all but the
// forms 125 and 169R, whose data the user keeps filling in).
bool VNOAsksBeforeRebuild(const QString& code);
// The spreadsheet editor shows a form's workbook in hand-table mode: forms "F769", and the
// hand-filled forms other than 125 and 169R.
bool VNOHandTableMode(const QString& code, bool handFilled);
// The same after a run, by the form kind of the run: kind "769…", and the hand-filled forms other
// than "125R", "725R" and "169R", whose own layouts are filled in full.
bool VNOHandTableModeOfKind(const QString& kind, bool handFilled);
// The file name of a journal row of a form: "<code>_<id>", empty when the code makes no plain
// file name.
QString VNOJournalFileName(const QString& code, int rowId);
