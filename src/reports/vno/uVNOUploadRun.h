#pragma once
// The export of the reporting forms marked in the journal, without a screen: the requisites of
// every legal entity concerned are checked first, then the marked rows are walked grouped by legal
// entity and form, each one getting a protocol line ("ОК - …" or "ОШИБКА - …"); the text formats
// "1.10" and "1.11" write one budget-report file per legal entity; with the tax format "5" a form
// whose workbook name names a tax return is written as that return too (uXMLFormat5.h). The export window shows the
// protocol, the files and the progress; the run itself never changes the journal.

#include "reports/vno/uVNOBudgetXml.h"
#include "reports/vno/uVNOExportValues.h"
#include "reports/vno/uVNOTextExport.h"

#include <QChar>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDnDataSet;
class TF1Book61;

// A row of the journal of reporting forms.
struct TVNOUploadRow
{
    int Id = 0;
    bool IsOut = false;
    bool Deleted = false;
    int UrlId = 0;
    int FormId = 0;
    QString Ifin;
    QString FileName;
    QDate BDate;
    QDate EDate;
    QDate FormDate;
    QString FormTime;
    int PrpId = 0, KvfId = 0, TpoId = 0;
};

// A legal entity's requisites.
struct TVNOLegalEntity
{
    bool Found = false;
    QString Inn, Kpp, Okpo, CodeVso, MnsCode, Descr;
    QString AccountantName, AccountantPost;   // FIOBUH_, DLJBUH_
};

// A reporting form of the forms book.
struct TVNOFormInfo
{
    QString Descr;
    QString Code;
    QDate EditionDate;   // FORMDATE_
};

class TVNOUploadRun
{
public:
    // ---- what the run is told ----
    QString OutputFolder;             // where the files go
    QString FormsDir;                 // the .shb templates
    QString FormsOutDir;              // the filled workbooks
    QString BudgetFormat = QStringLiteral("1.11");  // "1.10", "1.11", "2.00"
    QString TaxFormat = QStringLiteral("3");        // "3", "5"
    QChar DecimalSeparator = u'.';
    QDate Today = QDate::currentDate();
    QList<TVNOUploadRow> Rows;
    std::function<TVNOLegalEntity(int id)> LegalEntity;
    std::function<TVNOFormInfo(int id)> Form;
    // The requisites the "2.00" envelope head carries; the stored ones by default.
    std::function<TVNOEnvelopeEntity(int id)> EnvelopeEntity;
    // The codes of the IDPRP_, IDKVF_, IDTPO_ elements (column name, id); empty by default.
    std::function<QString(const QString& column, int id)> ElementCode;
    // The spreadsheet-file checker (it tells the user why it refuses); empty: every file passes.
    std::function<bool(const QString& path)> CheckSheetFile;
    // A message box: caption, text, warning (else information or, with the caption "Ошибка", error).
    std::function<void(const QString& caption, const QString& text)> Message;
    // Progress: the form being exported ("" at the end); its sheet and row.
    std::function<void(const QString& form)> FormStarted;
    // Progress within the form's workbook: its sheet, row and the share walked (0..100).
    std::function<void(int sheet, int row, int percent)> RowStarted;

    // ---- what the run gives ----
    QStringList Protocol;
    QStringList Files;
    bool Incomplete = false;
    bool Exported = false;   // at least one form got its "ОК"
    QString Failure;         // the text of the fault that ended the run

    // The requisites check: the first fault's message, or "" when every row passes.
    QString CheckRequisites(QStringList* keys = nullptr) const;
    // The whole run; false when the check refused it, nothing was marked or a fault ended it.
    bool Run();

    // The rows in the order of the run: by legal entity, then form, stable otherwise.
    QList<TVNOUploadRow> OrderedRows() const;
    // The text file of a legal entity.
    QString TextFileName(const TVNOLegalEntity& entity) const;
    // The "2.00" envelope of a row: its legal entity's short name and its period.
    QString EnvelopeFileName(const TVNOUploadRow& row) const;

private:
    void ExportRow(const TVNOUploadRow& row, const QHash<QString, int>& keyCounts);
    void ExportTaxReturn(const TVNOUploadRow& row, const TVNOLegalEntity& entity, const TVNOFormInfo& form, const QString& head);
    void SwitchTextFile(const TVNOLegalEntity& entity, const TVNOUploadRow& row);
    void CloseTextFile();
    void ExportEnvelopeRow(const TVNOUploadRow& row, const QString& head, bool workbookRead);
    void CloseEnvelopes();
    QString DateText(const TVNOUploadRow& row) const { return row.EDate.toString(QStringLiteral("dd.MM.yyyy")); }

    TVNOTextFile FText;
    std::unique_ptr<TVNOBudgetEnvelopes> FEnvelopes;
    std::unique_ptr<TF1Book61> FBook;
    QStringList FSheetNames, FSheetRowCounts;
    int FExportedFormCount = 0;
};

// The stored requisites of a legal entity (СПРАВОЧНИК.ЮРЛИЦА), the name and code of a reporting
// form (СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ), and the code of the element a journal column
// (IDPRP_, IDKVF_, IDTPO_) refers to; the run uses them unless it is given its own.
TVNOLegalEntity VNOStoredLegalEntity(int id);
TVNOFormInfo VNOStoredForm(int id);
QString VNOStoredElementCode(const QString& column, int id);
// The rows of the journal of reporting forms as the data set holds them.
QList<TVNOUploadRow> VNOUploadRowsOf(TDnDataSet& journal);

// The part of a workbook name between its first and its last "_" (the form code), "" when there
// are fewer than two.
QString VNOFormCodeOfFileName(const QString& fileName);
