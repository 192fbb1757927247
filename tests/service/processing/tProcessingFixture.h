#pragma once
// What the processing tests share: a suite over the documents configuration of a storage kind with
// rights not asked and a legal entity of its own, documents of the typical operation written and
// posted in code, their state and entries read back, and the save dialog of the windows answered.

#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"

#include "service/processing/uProcessingForm.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

struct TRegisterFields;

namespace tProcessingFixture {

constexpr const char* kKind = "ТИПОВАЯ_ОПЕРАЦИЯ";

template <bool Dbf>
class TProcessingSuite : public tDocumentFixture::TDocumentsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tDocumentFixture::TDocumentsSuite<Dbf>::SetUp();
        auto& host = this->Host();
        host.ReadRightHook = nullptr;
        host.WriteRightHook = nullptr;
        host.FullRightsHook = nullptr;
        static int entity = 0;
        if (!entity)
            entity = host.AddLegalEntity(QStringLiteral("ПР-"), QString());
        Entity = entity;
        host.DefaultLegalEntityId = Entity;
    }
    void TearDown() override { TProcessingForm::ChooseSaveFileHook = nullptr; }

    // A general option of the configuration, written.
    void SetOption(const QString& name, const cds::Value& value)
    {
        TDnDataSet* options = this->Host().DataSetByName(QStringLiteral("OptionsDataSet"));
        ASSERT_TRUE(options && options->RecordCount() > 0);
        options->Edit();
        options->SetFieldValue(name, value);
        options->Post();
        options->ApplyUpdates(false);
    }
    // The range of the bookkeeping totals (a date not valid: not given).
    void SetRange(const QDate& b, const QDate& e)
    {
        SetOption(QStringLiteral("_BDATEITOG_"), b.isValid() ? cds::Value(b) : cds::Value());
        SetOption(QStringLiteral("_EDATEITOG_"), e.isValid() ? cds::Value(e) : cds::Value());
    }

public:
    int Entity = 0;
};

// A row of a document: its sum and the codes of its debit and credit accounts ("10.01").
struct TRow
{
    double Sum = 0;
    const char* Debit = "";
    const char* Credit = "";
};

// The id of an account by its code.
int Account(const char* code);
// A written (not posted) document of the typical operation with the operation, number, date and
// rows; its journal id (0, with a failure, when it was not written).
int WriteDocument(int entity, int operation, const QString& number, const QDate& date, const QList<TRow>& rows);
// Posts or unposts a stored document; true when done.
bool PostDocument(int id, bool post);
// Marks a document's journal record for deletion (or takes the mark back).
void MarkDocument(int id, bool marked);
// "ISPOST_|DEL_" of a journal record, "" when there is none.
QString JournalState(int id);
// The entries of a document: "debit>credit:sum:P|-[H]", sorted.
QStringList EntriesOf(int documentId);
// A manual entry of a document (not posted); its id.
int AddManualEntry(int documentId, int entity, const char* debit, const char* credit, double sum);
// The number of rows of a table (by key) whose column has the value.
int CountRows(const QString& tableKey, const QString& column, qint64 value);
// The totals register against hledger over the posted entries: an empty text when they agree,
// else what differs.
QString TotalsAgainstHledger(const QString& folder);
// Save dialogs answer the file in the folder (its name kept) and remember where they started.
struct TSaveDialogs
{
    explicit TSaveDialogs(const QString& folder);
    ~TSaveDialogs();
    QString StartedIn;
    int Asked = 0;
};
// Runs `step` on every row of the bookkeeping totals register of the year.
void EachRow(int year, const std::function<void(const TRegisterFields&)>& step);
// A register row as text: (with its id) key, type, currency, opening balance and turnovers.
QString RowText(const TRegisterFields& f, bool withId);
// Every register row of the year, empty ones included, with its id; sorted.
QStringList AllRows(int year);
// Spoils the stored amount rows of an account in the year: the month's debit turnover and the
// opening balance of its first row gain an amount.
void Spoil(int account, int year, int month, double amount);
// Clicks a window's "Выполнить" with the message boxes answered in turn; the texts asked (a box
// without text by its caption in angle brackets).
QStringList RunAnswering(TProcessingForm& form, std::initializer_list<int> answers);
// A file's text read back as iconv reads windows-1251.
QString IconvText(const QString& file);

}  // namespace tProcessingFixture
