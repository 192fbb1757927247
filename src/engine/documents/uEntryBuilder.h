#pragma once
// Building the entries of a document from the entry templates of its business operation: for each
// template and each record of the template's level (the document, each row of the table part, each
// row of the first extra table) one entry or none; the amounts come from the template's formula
// (uEntryFormula), the accounts and analytics of both sides from the document's side columns or
// the template's fixed accounts. Entries with equal keys are merged and their amounts added.
//
// The builder works on snapshots of the document's records (TEntryRecord) and asks everything it
// needs of the chart, the options and the tax-accounting rules through TEntryBuildServices, so
// that the rules run the same for stored documents and for documents built in code. The built
// entries go to a TEntrySink: in memory, or the rows of a journal of entries written in portions.

#include "engine/documents/uEntryFormula.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// One account of the chart as building needs it.
struct TEntryChartAccount
{
    int Id = 0;
    QString Code;
    bool Element = true;
    bool OffBalance = false;
    bool Quantity = false;
    bool TaxAccounting = false;
    QString IFin;
    int IdJe = 0;
    std::array<int, 5> Kinds{};   // analytic kinds (catalogue ids of the books)
};

// A resolved side: an account and its five analytics.
struct TEntrySideValue
{
    int Account = 0;
    std::array<int, 5> Analytics{};
};

// What building asks of the chart, the options and the tax-accounting rules.
class TEntryBuildServices
{
public:
    virtual ~TEntryBuildServices() = default;
    // The chart row of an account; none when it is not in the chart.
    virtual const TEntryChartAccount* Account(int id) = 0;
    // The console's evaluator: false (after its message) when the text does not evaluate.
    virtual bool Evaluate(const QString& text, double& value) = 0;
    // General option ("_ISNU_", ...) and option of a legal entity, as stored text.
    virtual QString GeneralOption(const QString& key) = 0;
    virtual QString LegalEntityOption(int legalEntityId, const QString& key) = 0;
    virtual bool BudgetMode() = 0;
    virtual bool TaxAccounting() = 0;
    virtual int AccountForFinancingSource(int accountId, const QString& source) = 0;
    virtual QString AccountFinancingSource(int accountId) = 0;
    virtual void DefaultKOSGUForAccount(int accountId, bool debitSide, int& position, int& kosguId) = 0;
    virtual int KosguKindId() = 0;
    virtual int AuxiliaryAccountId() = 0;    // the account stored with the code " 00"
    virtual bool IsOffBalanceEntry(int debitAccountId, int creditAccountId) = 0;
    // The position (1..5) of a reference book's kind among the account's analytics; 0 when none.
    virtual int BookPosition(int accountId, const QString& tableKey) = 0;
    // Tax accounting: the НПР account, the mapping of a side (false: no rule) and the kind.
    virtual int NprAccount(const QString& code, int a1, int a2, int a3) = 0;
    virtual bool MapToTaxAccount(TEntrySideValue& side, int legalEntityId, const TEntrySideValue& correspondent) = 0;
    virtual QString TaxAccountingKind(const TEntrySideValue& side) = 0;
    // Cached books: the _KIND_ of a nomenclature kind (null when absent), the description of a
    // nomenclature item (null when absent), the two operation types of a table operation.
    virtual QString NomenclatureKind(int id) = 0;
    virtual QString NomenclatureDescription(int id) = 0;
    virtual bool TableOperationTypes(int id, QString& type, QString& extraType) = 0;
    virtual QDate Today() = 0;
    virtual QString TimeText() = 0;   // "hh:mm:ss" with the leading zero
};

// One side of an entry template (suffix DT_ or CT_).
struct TEntryTemplateSide
{
    int FixedAccount = 0;
    std::array<int, 5> FixedAnalytics{};
    bool TakeFromDocument = false;   // _ISFRAME
    QString SideCode;                // _SHACC
    bool ToNpr = false;
    bool CounterpartyAndContract = false;   // _ISKDP
    bool MapToTax = false;                  // _ISGETNU
    QString Kind;                           // _VIDUCH
    bool KindFromTaxRules = false;          // _ISGETVU
    bool TakeOtherFinancing = false;        // _ISGETIF
};

// An element of "СПРАВОЧНИК.ПРОВОДКИ".
struct TEntryTemplate
{
    int Id = 0;
    bool Deleted = false;
    QString Level;        // _ISLOCAL_
    QString Algorithm;
    QString Description;
    bool OnlyWithoutRows = false;   // _ISNOTGRID_
    bool TaxOnly = false;           // _ISNU_
    bool Pbu18 = false;
    int Sno = 0;
    bool After = false;
    bool CorrespondentSector = false;   // _ISCORUA_
    bool GridLink = false;              // _ISGRID_
    TEntryTemplateSide Debit, Credit;

    // Reads a template from a record of the reference book.
    static TEntryTemplate FromRecord(const TEntryRecord& record);
};

// A document as building reads it.
struct TEntryBuildDocument
{
    QString Kind;
    TEntryRecord Journal;
    std::vector<TEntryRecord> Headers;   // one for an ordinary document
    bool HasRows = false;
    QStringList RowColumns;              // the columns the rows have
    std::vector<TEntryRecord> Rows;
    bool HasExtra = false;
    std::vector<TEntryRecord> Extra;
    double Rate = 1;
    bool DefaultCurrency = true;
    // The business operation.
    bool OperationFound = false;
    bool Storno = false;
    bool Service = false;   // _ISUSLUGA_
};

// An entry a template would make but for an account the document leaves empty on one of its
// sides: the side, where its account is kept and the column.
struct TEntryShortfall
{
    QString Template;   // the template's description
    bool Debit = true;
    int Source = 0;     // 0 the header, 1 a row of the table part, 2 a row of the first extra table
    QString Npp;        // the row's number
    QString Column;     // the empty account column ("IDACCBS_", ...)
};

// One built entry: the key columns and the accumulated amounts (ten-thousandths).
struct TBuiltEntry
{
    TEntryRecord Values;   // the key columns, NPP_, INPDATE_, INPTIME_
    qint64 Sum = 0, SumCur = 0, Quantity = 0;
    int Npp = 0;
};

// The 34 columns that identify an entry within one build.
const QStringList& EntryKeyColumns();
// The key text of an entry (texts upper-cased).
QString EntryKeyText(const TEntryRecord& values);

// Where built entries go.
class TEntrySink
{
public:
    virtual ~TEntrySink() = default;
    // Adds a new entry or, when one with the same key exists, its amounts to that one.
    virtual bool AddEntry(const TEntryRecord& key, const QString& description, double sum, double sumCur,
                          double quantity, int& counter, const QDate& today, const QString& time) = 0;
    // Pending changes (entries written since the last save).
    virtual int PendingChanges() const = 0;
    virtual bool Save() = 0;
};

// The entries of a build held in memory (tests, previews, the portions of a written journal).
class TMemoryEntrySink : public TEntrySink
{
public:
    std::vector<TBuiltEntry> Entries;
    QHash<QString, int> Index;
    int Changes = 0;
    int Saves = 0;
    bool FailSave = false;

    bool AddEntry(const TEntryRecord& key, const QString& description, double sum, double sumCur, double quantity,
                  int& counter, const QDate& today, const QString& time) override;
    int PendingChanges() const override { return Changes; }
    bool Save() override;
};

class TEntryBuilder
{
public:
    TEntryBuilder(TEntryBuildServices& services, const TEntryBuildDocument& document,
                  const std::vector<TEntryTemplate>& templates);

    // Builds every entry of the document into the sink. False when a save failed (an intermediate
    // one ends the build at once, so that posting rolls back), building raised an error or an
    // entry was left unmade for an empty account of the document (Shortfalls lists them all).
    bool Build(TEntrySink& sink, bool afterOnly, bool allowAfter);
    // One template for the current records; true when an entry was made or merged.
    bool MakeEntryFromTemplate(const TEntryTemplate& t, TEntrySink& sink);

    // The entries of the build that an empty account of the document kept from being made.
    std::vector<TEntryShortfall> Shortfalls;

    // The status texts of the row walk, for whoever shows them.
    std::function<void(const QString&)> Status;
    // The save threshold of the row walk (more than this many pending changes are written).
    int PortionSize = 90;

    // ---- the parts of one entry (Part of the rules of sides) ----
    // `empty`, when given, names the document's account column when the side is left without an
    // account because that column is empty.
    bool ResolveEntrySide(const TEntryTemplate& t, bool isDebit, TEntrySideValue& side, TEntryShortfall* empty = nullptr);
    void AlignFinancingSources(const TEntryTemplate& t, TEntrySideValue& debit, TEntrySideValue& credit);
    void ResolveEntryAccountingKinds(const TEntryTemplate& t, TEntrySideValue& debit, TEntrySideValue& credit,
                                     QString& kindDebit, QString& kindCredit);
    int EntryKOSGU(const TEntryTemplate& t);

    // The current records (set by Build; tests may set them for one template).
    const TEntryRecord* Header = nullptr;
    const TEntryRecord* Row = nullptr;
    const TEntryRecord* Extra = nullptr;

private:
    TEntryBuildServices& S;
    const TEntryBuildDocument& D;
    const std::vector<TEntryTemplate>& Templates;
    bool FAfterOnly = false, FAllowAfter = false;
    int FCounter = 0;

    const TEntryRecord* SideRecord(const QString& code, QString& family, int* source = nullptr) const;
    // The kinds and options under which a side makes no entry, whatever its account.
    bool SideNotMade(const TEntryTemplateSide& ts) const;
    TFormulaSources FormulaSources(const QString& level) const;
    bool RowsHave(const QString& column) const { return D.RowColumns.contains(column); }
};
