#pragma once
// What the end-to-end form tests share: a business operation with its entry template, a document
// form opened, its header typed and the form written, entries of a document by account codes, the
// totals and hledger's balances over the posted entries, a printed book read back with xlrd, and
// posting or unposting from the journals' windows with the questions answered.

#include "tDocumentFixture.h"
#include "tFormsFixture.h"

#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "docforms/entries/uFormsRegistration.h"
#include "docforms/goods/uGoodsRegistration.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalsRegistration.h"
#include "reports/printforms/uPrintFormsRegistration.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class TCustomDocumentForm;
class TDocFormCommands;
class TScriptedMessageBoxes;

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
        RegisterGoodsForms();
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

// A business operation of the kind with one entry template; a side given by an account code
// ("10.01") is that account, else the side's code ("СчТЧ"). `columns`: the operation's further
// columns (the register it moves, ...). An operation of budget mode while the configuration is in
// it. `level`: the template's ISLOCAL_ ("1" once per row, "0" once for the header). Its id.
int AddOperation(tDocumentsHost::TDocumentsHost& host, const QString& kind, const QString& name, const QVariantMap& columns,
                 const char* formula, const char* debit, const char* credit, const char* level = "1");
// A tax of the book "СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ" (code and name) of the legal entity; its id.
int AddTax(tDocumentsHost::TDocumentsHost& host, const QString& code, int entity);
// Budget mode: the VAT account "303.04.1" of the budget chart, analysed by КБК, КОСГУ, tax and kind of
// payment (made once), and a kind of tax payment "01"; the account's id, the payment's id in `payment`.
int BudgetVatAccount(tDocumentsHost::TDocumentsHost& host, int& payment);
// The printed lines that are among the expected ones (in printed order). An expected line that
// starts with a label (a text with letters) is also found by its label, wherever the label stands
// and however many cells it spans (XlsTestUtil::FromLabel).
QStringList Among(const QStringList& printed, const QStringList& expected);

// The form of the class opened for a new document of the kind (id 0) or for the document of the id.
template <typename Form>
QPointer<Form> OpenDocument(const QString& kind, int id)
{
    auto* doc = new TDocument(nullptr, kind, id, true, false);
    const QWidgetList before = QApplication::topLevelWidgets();
    if (!OpenDocumentForm(doc, id ? domEdit : domNew))
        return nullptr;
    return tFormsFixture::LastOf<Form>(before);
}
// The header every document form types: number, date and the business operation chosen by name.
void TypeDocumentHeader(TCustomDocumentForm* form, const QString& number, const QString& date, const QString& operation);
// Writes the form with its "OK" button and closes it; a question asked since `unexpected` began is
// a failure. The journal record's id; 0, with a failure, when it was not written.
int WriteAndClose(TCustomDocumentForm* form, const TScriptedMessageBoxes& unexpected);

// The account's code without the stored leading blank.
QString Code(int accountId);
// The entries of a document as "debit>credit:sum:state[H]:description" by account codes, sorted;
// state "P" posted, "-" not. With `analyticLevels` each account is followed by the codes of its
// first analytics in brackets ("105.36.2[07501130000000000244/340]", an empty one left empty).
QStringList EntriesOf(int documentId, int analyticLevels = 0);
// The entries as EntriesOf gives them, each side as EntrySide gives it (the analytics by their ids).
QStringList EntriesWithIdsOf(int documentId);
// An entry's side by its account code and the ids of its analytics levels, the empty levels at the
// end left out: "302.34.2(7,12,3051)".
QString EntrySide(const QString& code, const QList<int>& analytics);
// A side of an entry or of a document's record: the account's code and its analytics by level.
struct TPostingSide
{
    QString Code;
    QList<int> Analytics;
};
// A side in the budget chart: the account, its budget code, the КОСГУ the account's group gives
// the side, then the further analytics.
TPostingSide BudgetSide(tDocumentsHost::TDocumentsHost& host, const char* code, bool debit, int kbk, QList<int> rest = {});
// The side "BS" or "KS" of the data set's current record typed: the account and the analytics.
void SetSide(TDnDataSet* set, const char* side, const TPostingSide& s);
// A posted entry as EntriesOf gives it; with `analytics` each side with its analytics.
QString EntryText(bool analytics, const TPostingSide& debit, const TPostingSide& credit, const QString& sum, const QString& description);
// The budget configuration for the life of the object when `budget` is set (none otherwise).
std::unique_ptr<tDocumentFixture::TBudgetMode> BudgetModeIf(bool budget, tDocumentsHost::TDocumentsHost& host);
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
// Balances of accounts by the values of their first `levels` analytics levels (a budget code and
// its КОСГУ article): {account, value 1, ..., value n} -> (sum, quantity), as above.
using TAnalyticsBalances = std::map<std::vector<int>, std::pair<qint64, qint64>>;
// hledger's over the entries written as a journal whose sub-accounts are the side's analytics
// values, one level each ("A<id>:<value 1>:<value 2>").
TAnalyticsBalances HledgerAnalyticsBalances(const QString& folder, const QList<int>& accounts, int levels, QString* error);
// The bookkeeping totals register's.
TAnalyticsBalances RegisterAnalyticsBalances(const QList<int>& accounts, int levels);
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
// Writes the form with "OK"; the document's id (0 when it was not written). The form goes.
int WriteAndClose(TCustomDocumentForm* form);
// Posted from the journal of documents: the entries as given, `whilePosted` run; unposted again:
// none left. With `analytics` the entries are compared with their analytics (EntriesOf).
void PostAndUnpost(int id, const QStringList& entries, const std::function<void()>& whilePosted, bool analytics = false);

// A new document of the kind in its form, with the suite's legal entity, the number, the date
// 20.05.2024 and the business operation (none for 0) typed.
template <typename Form, bool Dbf>
QPointer<Form> NewForm(TEndToEndSuite<Dbf>& t, const QString& kind, const QString& number, int operation)
{
    auto* doc = new TDocument(nullptr, kind, 0, true, false);
    const QWidgetList before = QApplication::topLevelWidgets();
    if (!OpenDocumentForm(doc, domNew))
        return nullptr;
    QPointer<Form> form = tFormsFixture::LastOf<Form>(before);
    if (!form)
        return nullptr;
    TDnDataSet* journal = form->Document->JournalRecord;
    tDocumentFixture::SetValue(journal, "_IDURL_", cds::Value(t.Entity));
    tFormsFixture::Type(form, "ctDBEditDocNum", number);
    tFormsFixture::Type(form, "ctDBEditDocDate", QStringLiteral("20.05.2024"));
    if (operation != 0)
        tDocumentFixture::SetValue(journal, "_IDHOPER_", cds::Value(operation));
    return form;
}

// The form of a stored document opened for editing, its command with the caption triggered with
// the printed form `choice` chosen; the printed sheet's rows read back (PrintedRows).
template <typename Form, bool Dbf>
QStringList PrintFromForm(TEndToEndSuite<Dbf>& t, const QString& kind, int id, const QString& command, const QString& choice)
{
    t.PrintTemplate = choice;
    auto* doc = new TDocument(nullptr, kind, id, true, false);
    const QWidgetList before = QApplication::topLevelWidgets();
    if (!OpenDocumentForm(doc, domEdit))
        return {QStringLiteral("the form did not open")};
    QPointer<Form> form = tFormsFixture::LastOf<Form>(before);
    if (!form)
        return {QStringLiteral("no form of the kind")};
    form->ApplicationEvents1Idle();
    QAction* action = CommandOf(form->Commands.get(), command);
    if (!action)
        return {QStringLiteral("no command ") + command};
    const QStringList rows = PrintedRows(action, t.Forms.path(), choice, t.Offered);
    delete form.data();
    return rows;
}

// The document printed from its form (of the class, with its commands) through the template; the
// printed sheet's rows.
template <typename Form, bool Dbf>
QStringList PrintThroughForm(TEndToEndSuite<Dbf>& t, const QString& kind, int id, const char* templateName)
{
    return PrintFromForm<Form>(t, kind, id, QStringLiteral("Печать документа"), QString::fromUtf8(templateName));
}

}  // namespace tFormsPosting
