#pragma once
// The journal of documents window over the documents configuration: stored documents of a legal
// entity of the test's own, the window opened through its journal aggregate, found by its name.

#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "engine/documents/uJournalDoc.h"
#include "windows/journals/uJournalDocForm.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>

namespace tJournalDocFixture {

using tDocumentFixture::TDocumentsSuite;

inline const QString kGoods = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ");
inline const QString kPayment = QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ");

struct TStoredDoc
{
    QString Kind = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ");
    QString Number;
    QDate Date = QDate(2024, 3, 5);
    int Entity = 0;
    int Sector = 0;
    double Sum = 100;
    double Vat = 0;
    QString Posted = QStringLiteral("0");
    QString Deleted = QStringLiteral("0");
    QString IncludesVat = QStringLiteral("1");
    int Party = 0, Contract = 0, Account = 0;
    QString Paid = QStringLiteral("0");
    QString Info;
};

template <bool Dbf>
class TJournalSuite : public TDocumentsSuite<Dbf>
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    TAppConsole& Console() { return this->Host(); }
    // A legal entity of its own (and refreshes the console's copy of the book).
    int NewEntity(const QString& prefix);
    int NewSector(const QString& name);
    // A stored document with one row; its journal record id.
    int Store(const TStoredDoc& doc);
    // Opens the journal of the key in its window; the window, or none.
    QPointer<TJournalDocForm> Open(const QString& key = QString());
    // The ids of the window's listed rows, in list order.
    static QList<int> ListedIds(TJournalDocForm* form);
    // A stored journal record's column (empty when the record is gone).
    QString Stored(int id, const QString& column);
    // The users book row the console reads the user's options from, with these values.
    void SetUserOptions(const QVariantMap& values);

private:
    std::unique_ptr<TDnDataSet> FUser;
};

void CloseJournalWindows();

// What the totals dialog showed while an action ran (no dialog: Shown false).
struct TShownList
{
    bool Shown = false;
    QString Caption;
    QStringList Titles;
    QStringList Lines;          // "first column=second column"
    int ExtraFirstColumn = 0;   // the first column's width beyond its default
};
TShownList ShownItogLines(const std::function<void()>& action);

// An account of the chart by its code.
int AccountId(const QString& code);
// The title the journal's kind list gives a kind of document ("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ").
QString KindTitleOf(TAppConsole& console, const QString& kind);
// The journal window lists the kind of that title, as a choice in its kind list does.
void SelectKind(TJournalDocForm* form, const QString& title);
// One entry posted into the totals register (and stored among the entries): debit or credit side
// of the account with the counterparty and contract, the other side on account 51.
void PostEntry(int entity, int account, int party, int contract, bool debit, double sum, int sector = 0);
// The same with the five analytics of the side given.
void PostEntryWith(int entity, int account, const std::array<int, 5>& analytics, bool debit, double sum, int sector = 0);

}  // namespace tJournalDocFixture
