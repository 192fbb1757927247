#pragma once
// TR2020RepForm: the parameter form of the VAT books ("ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ") and of the
// registers of invoices ("ОТЧЕТ.РЕЕСТР_СЧЕТОВ_ФАКТУР"), in book or register mode by the report it is
// made for. It reads no totals: a run walks the posted documents of the period and legal entity in
// the journal of documents and writes the report table, one row per row of a book document (the
// rows of one supplier's invoice merged in the purchase book; with the additional sheets, a total
// row per tax period in a second pass) or one row per document with its amounts by VAT rate (the
// registers and the invoice journal). The element key of the report then picks the purchase book,
// the sales book or the invoice journal for the fill step.
//
// The documents are selected by dates bound as values; the journal of documents and the document
// being read are freed on every way out of a run.

#include "reports/workbook/uCustomReportForm.h"

#include <QDate>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TDocument;
class TJournalDoc;

class TR2020RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2020RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2020RepForm() override;

    // ---- controls ----
    QFrame* ctPanelBook = nullptr;
    QGroupBox* ctRadioGroupBook = nullptr;        // " Вариант отчета ": purchase 0, sales 1
    QGroupBox* ctRadioGroupVariant = nullptr;     // " Вид отчета ": 0..3
    QFrame* ctPanelDLOptions = nullptr;
    QComboBox* ctComboBoxOptions = nullptr;       // "Текущий", "Корректируемый"
    QGroupBox* ctRadioGroupReestr = nullptr;      // register mode: received 0, issued 1, journal 2
    QFrame* ctPanelKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    QFrame* ctPanelSort = nullptr;
    QCheckBox* ctDBCheckBoxSort = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void cmdGetReportClick() override;
    void cmdGetReportExecute();

    // ---- the choices (radio groups) ----
    int BookIndex() const;
    void SetBookIndex(int index);
    int VariantIndex() const;
    void SetVariantIndex(int index);
    int ReestrIndex() const;
    void SetReestrIndex(int index);
    bool BookMode() const { return FBookMode; }

    // ---- tax periods (monthly or, for a legal entity with _ISKPPKV_, quarterly) ----
    QDate TaxPeriodStart(const QDate& d) const;
    QDate TaxPeriodEnd(const QDate& d) const;
    void RememberPeriod(const QDate& d);
    bool Quarterly = false;
    QStringList Periods;   // tax-period ends as "dd.mm.yyyy", sorted

    // ---- the run's pieces ----
    // Whether the current journal record of the run belongs to the register; its row type then
    // in FRowType (1 issued, 2 received).
    bool IsRegisterDocument(TDnDataSet& journal);

private:
    bool FBookMode = true;
    QDate FBegin, FEnd, FFirstSheetEnd;
    int FLegalEntity = 0, FCounterparty = 0;
    bool FAdditional = false, FOrdinary = true, FAdvance = true;
    QString FOption;
    int FJournalId = 0, FSheetKindId = 0, FRowType = 0;
    std::unique_ptr<TJournalDoc> FJournal;

    // Selects the documents of the dates on the date column (bound values; an invalid date is not given).
    bool OpenJournal(const QDate& begin, const QDate& end, const QString& extraTerm);
    void AddDocument(int kindId, int documentId, bool firstPass);
    void AddBookRows(TDocument& d);
    void AddPeriodTotalRows(TDocument& d);
    bool AddCorrectedPeriods();
    void AddInvoiceRegisterRow(TDocument& d);
    void AddInvoiceJournalRow(TDocument& d);
    // Adds a book row's amounts to the current row of the report table.
    void AddRowAmounts(TDnDataSet& row);
    int IdOfKind(const QString& table, const QString& kind);
};
