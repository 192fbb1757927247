#pragma once
// The journal of entries: the business object behind every list of accounting entries ("ЖУРНАЛ.
// ПРОВОДКИ"), all of them or those of one document; the drill-down from a report figure narrows
// it by a link; document posting applies a document's entries to the bookkeeping totals through
// it (PostEntriesToTotals).

#include "core/data/uDnCustomAggregate.h"
#include "engine/documents/uEntryFormula.h"

#include <QString>
#include <QStringList>
#include <array>

class TAccount;
class TAppConsole;

class TJournalEntries : public TCustomAggregate
{
    Q_OBJECT
public:
    // documentId -1: all entries; otherwise the entries of that document (0: of no document).
    TJournalEntries(QObject* owner, int documentId, bool gridLookups = false, bool allLookups = false);
    ~TJournalEntries() override;

    int& DocumentId = ConnectId;
    QString SaveFormName = QStringLiteral("JURENTRIES");
    QString Caption = QStringLiteral("Журнал проводок");
    TAccount* Account = nullptr;
    int LegalEntityId = -1;
    int SectorId = -1;
    bool LinkFiltered = false;
    QString DebitAccounts, CreditAccounts;
    std::array<QString, 5> DebitAnalytics, CreditAnalytics;
    // The record filter of the link (none before ApplyLinkFilter).
    enum class TLinkFilter { None, AnySide, BySide };
    TLinkFilter LinkFilter = TLinkFilter::None;

    // The named values the journal's print templates may use, by template code.
    void DefinePrintValues(const QString& printFormKey) override;
    static QStringList PrintValueNames(const QString& templateCode);

    // Opens the list window; false when not loaded, already open (brought to the front), refused
    // by the rights, or the window is not available.
    bool ShowForm(const QString& captionSuffix = QString());
    // Narrows the journal to the entries behind a report figure ("NAME=value" lines). Values are
    // read as integers and dates and bound into the condition; a value that does not read gives
    // a message and no filter (false).
    bool ApplyLinkFilter(const QStringList& lines);
    // The record filters of the link over one entry.
    bool LinkFilterAnySide(const TEntryRecord& entry) const;
    bool LinkFilterBySide(const TEntryRecord& entry) const;
    // The link's filter over the current record of the main data set (true without a link).
    bool AdmitsCurrent();

    // The id list of an account of the chart: an element itself, a group every element under it,
    // restricted to the source of finance when one is given.
    static QString AccountIdList(int accountId, const QString& source);
};

// Applies the entries of the journal's document to the bookkeeping totals (post) or takes them
// back, then marks them posted, or removes the automatic ones and unposts the manual ones, by
// statements inside the running posting transaction. Only entries not yet in the target state
// move the totals; afterOnly restricts everything to after-entries. False when a side or a
// closing statement failed.
bool PostEntriesToTotals(TJournalEntries* journal, bool post, bool afterOnly);
// Deletes the entries typed by hand of the journal's document (unposted already), inside the
// running posting transaction, when the user unposting it has them deleted too.
bool DeleteManualEntries(TJournalEntries* journal, bool afterOnly);

// "[12]": an id as it stands in an id list; an id belongs to a list when this occurs in it.
QString IdListItem(int id);
bool IdListHas(const QString& list, int id);
// An entry's record read from the current row of a data set.
TEntryRecord EntryRecordOf(TDnDataSet* set);

namespace uJournalEntries {
// The id list of an analytics value at a position of the account: every element under it when it is
// a group of that position's book (groups included), then the value itself; empty for 0.
QString AnalyticsIdList(TAccount* account, int position, int value);
}  // namespace uJournalEntries

// Makes the journal of entries what the main window's command and the drill-down links of reports
// open (called once at the program's start).
void InstallJournalEntries(TAppConsole& console);
