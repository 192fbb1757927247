#pragma once
// What the end-to-end form tests share: entries of a document by account codes, the totals and
// hledger's balances over the posted entries, a printed book read back with xlrd, and posting or
// unposting from the journals' windows with the questions answered.

#include "tDocumentFixture.h"
#include "tFormsFixture.h"

#include "forms/uFormsRegistration.h"
#include "journals/uJournalDocForm.h"
#include "journals/uJournalsRegistration.h"
#include "printforms/uPrintFormsRegistration.h"
#include "workbook/uDnF1BookEnvironment.h"
#include "workbook/uTableEditorForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <map>
#include <memory>

class QAction;
class TCustomDocumentForm;
class TDocFormCommands;

namespace tFormsPosting {

// An element of a book of elements (code, name, more columns); its id.
int AddElement(tDocumentsHost::TDocumentsHost& host, const QString& table, const QString& code, const QString& name,
               QVariantMap more = {});

// A suite of a storage kind with the document forms, the journals' windows and the editor of
// printed books registered, rights not asked, a legal entity of its own, the printed forms'
// templates in a forms folder of the test's own, and the choice of a printed form answering the
// template in PrintTemplate (the lines offered are kept in Offered).
template <bool Dbf>
class TEndToEndSuite : public tDocumentFixture::TDocumentsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tDocumentFixture::TDocumentsSuite<Dbf>::SetUp();
        RegisterDocumentForms();
        RegisterEntryForms();
        RegisterJournalWindows();
        TJournalDocForm::Register();
        TTableEditorForm::Register();
        InstallDocumentPrinting();
        auto& host = this->Host();
        host.ReadRightHook = nullptr;
        host.WriteRightHook = nullptr;
        host.FullRightsHook = nullptr;
        static int entity = 0;
        if (!entity)
            entity = host.AddLegalEntity(QStringLiteral("СК-"), QString());
        Entity = entity;
        host.DefaultLegalEntityId = Entity;
        const QDir templates(QStringLiteral(DN_SOURCE_DIR "/data/templates"));
        for (const QString& name : templates.entryList({QStringLiteral("*.vts")}, QDir::Files))
            QFile::copy(templates.filePath(name), Forms.filePath(name));
        TDnF1BookEnvironment e;
        const QString forms = Forms.path();
        e.FormsDir = [forms] { return forms + QLatin1Char('/'); };
        e.DecimalSeparator = [] { return QChar(u'.'); };
        e.HandOverDir = [forms] { return forms; };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
        // The choice answers the value of the line ("name=code").
        host.ChooseValueHook = [this](const QStringList& lines, const QString&, int) {
            Offered = lines;
            for (const QString& line : lines)
                if (line.section(QLatin1Char('='), -1) == PrintTemplate)
                    return PrintTemplate;
            return QString();
        };
    }
    void TearDown() override
    {
        tFormsFixture::CloseForms();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TTableEditorForm*>(w) || qobject_cast<TJournalDocForm*>(w))
                delete w;
        Environment.reset();
        this->Host().ChooseValueHook = nullptr;
    }

public:
    int Entity = 0;
    QTemporaryDir Forms;
    QString PrintTemplate;
    QStringList Offered;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;

    int Element(const QString& table, const QString& code, const QString& name, QVariantMap more = {})
    {
        return AddElement(this->Host(), table, code, name, std::move(more));
    }
};

// The lines of a printed sheet that are among the wanted ones, in the sheet's order.
QStringList LinesAmong(const QStringList& sheet, const QStringList& wanted);
// The account's code without the stored leading blank.
QString Code(int accountId);
// The entries of a document as "debit>credit:sum:state[H]:description" by account codes, sorted;
// state "P" posted, "-" not.
QStringList EntriesOf(int documentId);
// hledger's balance of every account over the posted entries (accounts "A<id>"), ten-thousandths;
// empty with `error` set when hledger cannot be run.
std::map<int, qint64> HledgerBalances(const QString& folder, QString* error);
// The register's net turnovers restricted to the accounts given.
std::map<int, qint64> Totals(const QList<int>& accounts);
// Balances of accounts by the value of their first analytics level (an item on a stock account):
// (account, value) -> (sum, quantity), ten-thousandths, debit positive; zero balances left out.
using TItemBalances = std::map<std::pair<int, int>, std::pair<qint64, qint64>>;
// hledger's balances of the accounts over the posted entries written as a journal of their own:
// each side's first analytics value a sub-account ("A<id>:<value>"), the entry's quantity a
// commodity "Q" on both sides; empty with `error` set when hledger cannot be run.
TItemBalances HledgerItemBalances(const QString& folder, const QList<int>& accounts, QString* error);
// The bookkeeping totals register's net turnovers of the accounts by their first analytics value,
// amounts and quantities.
TItemBalances RegisterItemBalances(const QList<int>& accounts);
// The first sheet of the editor window's book as rows of cells joined by "|", read by xlrd from
// the .xls written into the folder under the file name.
QStringList BookRows(TTableEditorForm* editor, const QString& folder, const QString& fileName);
// Triggers a print command (no question may be asked) and reads back, as BookRows does, the
// first sheet of the editor window it opens, which is then closed; a line saying so, with the
// templates offered, when nothing was printed.
QStringList PrintedRows(QAction* print, const QString& folder, const QString& templateName, const QStringList& offered);
// The journal of documents (or the journal of the key) in its window, on the document's row.
QPointer<TJournalDocForm> JournalOn(int documentId, const QString& journalKey = QString());
// Posts or unposts a document from the journal of documents, every question answered as given.
void PostFromJournal(int documentId, const QList<int>& answers, const QStringList& questions);
// Posts or unposts a document from the journal of documents (or the journal of the key), every
// question answered as given; the questions asked.
QStringList MakeActionsFromJournal(int documentId, const QList<int>& answers, const QString& journalKey = QString());
// Posts or unposts a manual entry from the journal of entries.
void PostEntryFromJournal(int entryId, const QString& question);
// Adds a row with "Новая строка" and leaves the row page for the grid.
void NewRow(TCustomDocumentForm* form);
// The form's command with the caption.
QAction* CommandOf(TDocFormCommands* commands, const QString& caption);

}  // namespace tFormsPosting
