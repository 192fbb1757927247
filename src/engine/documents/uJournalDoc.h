#pragma once
// The journal of documents: a view of the journal records in "ЖУРНАЛ.ДОКУМЕНТЫ", either of one
// journal (the documents whose kinds belong to it) or of all of them (the general journal). It
// names its window, checks the user's rights, opens its list window, lets another form choose a
// document and serves as the list of all documents for the code that walks them.

#include "core/data/uDnCustomAggregate.h"

#include <QDate>
#include <QString>
#include <functional>

class TAccount;

class TJournalDoc : public TCustomAggregate
{
    Q_OBJECT
public:
    // journalKey: "ЖУРНАЛ.КАССА" and the like; empty for the general journal.
    TJournalDoc(QObject* owner, const QString& journalKey, bool gridLookups = false, bool allLookups = false);
    ~TJournalDoc() override;

    QString JournalKey;
    QString Caption;
    QString SaveFormName;
    int KindFilter = -1;
    int LegalEntityFilter = -1;
    int SectorFilter = -1;
    bool Chosen = false;
    int PositionId = -1;
    // Account properties the documents created by this journal share.
    TAccount* Account = nullptr;

    void DataModuleCreate();
    // Opens the list window (choice mode waits for the user's choice); see the window's unit.
    bool ShowForm(bool choiceMode, int positionId, const QString& extraCaption);
    void DefinePrintValues(const QString& printFormKey) override;
    // The named values of the register of documents' print forms ("JURDOC10", "JURDOC11").
    static QStringList PrintValueNames(const QString& printFormKey);
    // The user's journal period as the caption shows it: "<с 01.01.2009 по 31.12.2009>" or empty.
    static QString PeriodSuffix(const QDate& start, const QDate& end);
    // The rights key: the journal key, "ЖУРНАЛ.ОБЩИЙ" for the general journal.
    QString RightsKey() const;

    // The window of the journal: created by the window's unit once it registers itself; until
    // then the journal answers that its window is not available.
    using TWindowFactory = std::function<QObject*(TJournalDoc& journal, const QString& caption)>;
    static void SetWindowFactory(TWindowFactory factory);
    // Registers the journal with the main window's object runner (the journal commands of the menu).
    static void Register();
};
