/*
 * Drives document forms and journal windows as a user would and turns what comes out into text
 * lines or maps that a test can compare. Entries are read back from the entries journal as one
 * sorted line per entry, in the shape EntryText builds for the expected side. Analytic balances
 * are worked out twice, by hledger from the exported entries and from the register's monthly
 * turnovers, under the same keys. The usual path is TypeDocumentHeader, WriteAndClose for the id,
 * then PostAndUnpost. New windows are found by comparing the application's window list before and
 * after a command, so that list is shared state.
 */
#include "tFormsPosting.h"

#include "tFormsFixture.h"
#include "tPostingFixture.h"

#include "platform/xls/XlsTestUtil.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "docforms/cash/uCashFormKit.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"
#include "engine/documents/uJournalDoc.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalEntriesForm.h"
#include "platform/sheetview/uSheetWidget.h"
#include "platform/xls/uXlsBinding.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QProcess>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace tFormsFixture;

namespace tFormsPosting {

// The map is taken by value and completed here. The four columns below replace any the caller put
// in it under the same names, the opposite of AddOperation, where the caller's columns win.
int AddElement(tDocumentsHost::TDocumentsHost& host, const QString& table, const QString& code, const QString& name,
               QVariantMap more)
{
    more.insert(QStringLiteral("CODE_"), code);
    more.insert(QStringLiteral("DESCR_"), name);
    more.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
    more.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
    return host.AddRow(table, more);
}

QString Code(int accountId)
{
    // The ordinary chart stores its codes after a blank, so the trim lets both charts' codes
    // compare with plain text in the expected lines.
    return AccountCodeById(accountId).trimmed();
}

namespace {

// The codes of the first `levels` analytics of an entry's side ("07501130000000000244/340"), each
// read from the book the account keeps at that level; empty where the analytic is.
QString AnalyticCodes(cds::ClientDataSet* c, int account, const char* side, int levels)
{
    QStringList codes;
    for (int level = 1; level <= levels; ++level) {
        // The side comes with its underscore, so level 1 and "DT_" read the field IDANL1DT_.
        const int id = RefIdOf(c->FieldByName(QStringLiteral("IDANL%1%2").arg(level).arg(QLatin1String(side)))->AsValue());
        // The account says which book it keeps at this level. That book's KIND_ is the key under
        // which the element's code is looked up.
        const QString book =
            FormText(DataLayer::CatalogueValue(QStringLiteral("ID_"), cds::Value(AccountSubcontoKind(account, level)), QStringLiteral("KIND_")));
        // A level without a value or without a book still adds an empty string, so positions hold:
        // three levels with only the outer two filled give "[a//b]".
        codes << (id == 0 || book.isEmpty() ? QString() : FormText(CashFormKit::BookValue(book, id, QStringLiteral("_CODE_"))));
    }
    return QLatin1Char('[') + codes.join(QLatin1Char('/')) + QLatin1Char(']');
}

}  // namespace

// Zeros at the end are dropped and zeros between values stay, so the place of a value still tells
// its level: code 302.34 with 5,0,7,0,0 gives "302.34(5,0,7)", and with zeros throughout just
// "302.34". Expected and actual lines both pass through here, so a test may leave out the empty
// tail.
QString EntrySide(const QString& code, const QList<int>& analytics)
{
    QStringList values;
    for (int v : analytics)
        values << QString::number(v);
    while (!values.isEmpty() && values.last() == QLatin1String("0"))
        values.removeLast();
    return values.isEmpty() ? code : code + QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

// A side of a budget entry whose second analytic is the account's default КОСГУ for debit or
// credit. The article is put in front of the rest and then the КБК in front of that, so kbk 7,
// article 40 and rest {12} give {7,40,12}. The slot is filled by the lookup but not used here.
TPostingSide BudgetSide(tDocumentsHost::TDocumentsHost& host, const char* code, bool debit, int kbk, QList<int> rest)
{
    int slot = -1, article = 0;
    host.DefaultKOSGUForAccount(host.BudgetAccount(QString::fromLatin1(code)), debit, slot, article);
    EXPECT_NE(article, 0) << "no КОСГУ for " << code;
    rest.prepend(article);
    rest.prepend(kbk);
    return {QString::fromLatin1(code), rest};
}

// Writes an account and its analytics into one side of a row: with side "DT" the fields are
// _IDACCDT_, then _IDANL1DT_ and so on. The account goes first, and levels past the end of the
// analytics list are not written here.
void SetSide(TDnDataSet* set, const char* side, const TPostingSide& s)
{
    // The ordinary chart keeps its codes after a blank, the budget chart as they are.
    int account = AccountIdByCode(QLatin1Char(' ') + s.Code);
    // Zero means the code was not found with the leading blank, so it is tried again without it.
    if (account == 0)
        account = AccountIdByCode(s.Code);
    EXPECT_GT(account, 0) << s.Code.toStdString();
    tDocumentFixture::SetValue(set, QByteArray("_IDACC").append(side).append('_').constData(), cds::Value(account));
    for (int n = 0; n < s.Analytics.size(); ++n)
        tDocumentFixture::SetValue(set, QByteArray("_IDANL").append(QByteArray::number(n + 1)).append(side).append('_').constData(),
                                   cds::Value(s.Analytics[n]));
}

// The expected counterpart of a line from EntryRows. The mark is fixed at "P", so it describes a
// posted entry that was not made by hand, and the sum must be given with two decimals, as in
// "105.36>302.34:100.00:P:Name", because the comparison is by text.
QString EntryText(bool analytics, const TPostingSide& debit, const TPostingSide& credit, const QString& sum, const QString& description)
{
    auto side = [analytics](const TPostingSide& s) { return analytics ? EntrySide(s.Code, s.Analytics) : s.Code; };
    return QStringLiteral("%1>%2:%3:P:%4").arg(side(debit), side(credit), sum, description);
}

// The mode object lives as long as the returned pointer, so the caller has to keep it in a
// variable for the length of the test. Without budget the pointer is null, which lets one test
// body serve both modes.
std::unique_ptr<tDocumentFixture::TBudgetMode> BudgetModeIf(bool budget, tDocumentsHost::TDocumentsHost& host)
{
    return budget ? std::make_unique<tDocumentFixture::TBudgetMode>(host) : nullptr;
}

namespace {

// The entries as EntriesOf and EntriesWithIdsOf give them.
QStringList EntryRows(int documentId, int analyticLevels, bool analytics)
{
    QStringList rows;
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), documentId);
    // The failure comes back as a line of its own, since an empty list would read as a document
    // without entries.
    if (!set.Open())
        return {QStringLiteral("cannot open")};
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        auto v = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n))->AsValue(); };
        // Entries marked deleted do not count, so a document whose entries are all marked reads as
        // having none.
        if (FormText(v("DEL_")) == QLatin1String("1"))
            continue;
        auto side = [&](const char* account, const char* level) {
            const QString code = Code(RefIdOf(v(account)));
            if (!analytics)
                return code;
            // All five levels are read whether or not the account uses them; EntrySide cuts the
            // empty tail.
            QList<int> values;
            for (int n = 1; n <= 5; ++n)
                values << RefIdOf(v(QStringLiteral("IDANL%1%2_").arg(n).arg(QLatin1String(level)).toLatin1().constData()));
            return EntrySide(code, values);
        };
        const int debit = RefIdOf(v("IDACCDT_")), credit = RefIdOf(v("IDACCCT_"));
        QString dt = side("IDACCDT_", "DT"), ct = side("IDACCCT_", "CT");
        // AnalyticCodes adds no underscore to the field name, so the side is passed with it here,
        // while the lambda above takes "DT" and "CT" bare.
        if (analyticLevels > 0) {
            dt += AnalyticCodes(c, debit, "DT_", analyticLevels);
            ct += AnalyticCodes(c, credit, "CT_", analyticLevels);
        }
        // After the sum comes "P" for a posted entry or "-" for one that is not, with "H" joined
        // on when it was made by hand: an unposted manual entry reads
        // "105.36>302.34:100.00:-H:Name".
        rows << QStringLiteral("%1>%2:%3:%4%5:%6")
                    .arg(dt, ct)
                    .arg(v("SUM_").toDouble(), 0, 'f', 2)
                    .arg(FormText(v("ISPOST_")) == QLatin1String("1") ? QStringLiteral("P") : QStringLiteral("-"))
                    .arg(FormText(v("ISHAND_")) == QLatin1String("1") ? QStringLiteral("H") : QString())
                    .arg(FormText(v("DESCR_")));
    }
    // Sorting makes the result independent of the order in which the entries were written. The
    // expected list has to be in the same plain string order, because PostAndUnpost compares
    // without sorting it.
    rows.sort();
    return rows;
}

}  // namespace

QStringList EntriesOf(int documentId, int analyticLevels)
{
    // With zero levels the accounts stand bare; otherwise the codes of that many analytics follow
    // each account in brackets.
    return EntryRows(documentId, analyticLevels, false);
}

QStringList EntriesWithIdsOf(int documentId)
{
    // Here the analytics appear as record ids in parentheses, in the form EntrySide gives the
    // expected lines.
    return EntryRows(documentId, 0, true);
}

// hledger's balance of every account over the posted entries (accounts "A<id>"), ten-thousandths;
// empty with `error` set when hledger cannot be run.
std::map<int, qint64> HledgerBalances(const QString& folder, QString* error)
{
    return tPostingFixture::HledgerBalances(folder, error);
}

// The register's net turnovers restricted to the accounts given.
std::map<int, qint64> Totals(const QList<int>& accounts)
{
    std::map<int, qint64> all = tPostingFixture::RegisterNetTurnovers();
    std::map<int, qint64> result;
    // An account the register has nothing for gets an explicit 0, so the keys are exactly the
    // accounts asked for. The analytics maps below do the reverse and leave zeros out.
    for (int a : accounts)
        result[a] = all.count(a) ? all[a] : 0;
    return result;
}

namespace {

// Zero balances left out.
template <typename Map>
Map WithoutZeros(Map balances)
{
    // A pair goes only when both its halves are zero: money 0 with a quantity left over stays. The
    // loop continues from what erase returns, because the erased iterator is no longer valid.
    for (auto it = balances.begin(); it != balances.end();)
        it = it->second == std::pair<qint64, qint64>{} ? balances.erase(it) : std::next(it);
    return balances;
}

// Folds balances to account and first analytic, adding up whatever deeper levels the keys have.
// Keys must therefore hold at least two numbers. Zeros are removed again after the sum, since +100
// and -100 under different second analytics cancel only here.
TItemBalances ByFirstAnalytic(const TAnalyticsBalances& balances)
{
    TItemBalances result;
    for (const auto& [key, balance] : balances) {
        auto& item = result[{key[0], key[1]}];
        item.first += balance.first;
        item.second += balance.second;
    }
    return WithoutZeros(std::move(result));
}

}  // namespace

// Recalculates the balances outside the program: the entries are written as an hledger journal,
// hledger is run on it, and its CSV is read back into keys of account followed by the analytics.
// All accounts are exported and the wanted ones are picked from the answer. On failure the map is
// empty and the reason is in error, which must point to a string; on success error is left as it
// was.
TAnalyticsBalances HledgerAnalyticsBalances(const QString& folder, const QList<int>& accounts, int levels, QString* error)
{
    QString journal;
    {
        TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        if (!set.Open()) {
            *error = QStringLiteral("the entries cannot be read");
            return {};
        }
        cds::ClientDataSet* c = set.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            auto v = [c](const QString& n) { return c->FieldByName(n)->AsValue(); };
            // Only posted entries that are not marked deleted are exported, as unposted ones are
            // no part of the balances.
            if (FormText(v(QStringLiteral("ISPOST_"))) != QLatin1String("1") || FormText(v(QStringLiteral("DEL_"))) == QLatin1String("1"))
                continue;
            // "A<account>:<first value>:<second value>..."
            auto account = [&v, levels](const QString& side) {
                QString name = QStringLiteral("A%1").arg(RefIdOf(v(QStringLiteral("IDACC%1_").arg(side))));
                // Empty levels are written as 0 rather than left out, so with two levels account
                // 105 and first value 7 become "A105:7:0" and the name always splits back into
                // levels + 1 numbers.
                for (int level = 1; level <= levels; ++level)
                    name += QStringLiteral(":%1").arg(RefIdOf(v(QStringLiteral("IDANL%1%2_").arg(level).arg(side))));
                return name;
            };
            const QString sum = MoneyText(MoneyOf(v(QStringLiteral("SUM_"))), 2);
            const QString quantity = MoneyText(MoneyOf(v(QStringLiteral("COL_"))), 0);
            const QString debit = account(QStringLiteral("DT")), credit = account(QStringLiteral("CT"));
            // The debit account gets the sum and the credit account the same sum negated, so the
            // transaction balances. The %4 mark stands twice and one argument fills both. The run
            // of spaces matters: hledger ends an account name only at two or more spaces.
            journal += QStringLiteral("%1 entry %2\n    %3    %4\n    %5    -%4\n")
                           .arg(v(QStringLiteral("DOCDATE_")).toDate().toString(Qt::ISODate))
                           .arg(RefIdOf(v(QStringLiteral("ID_"))))
                           .arg(debit, sum, credit);
            // Quantities go in as commodity Q on accounts in parentheses, which hledger treats as
            // virtual postings that need not balance. This keeps them apart from the money in the
            // same transaction.
            if (MoneyOf(v(QStringLiteral("COL_"))) != 0)
                journal += QStringLiteral("    (%1)    %2 Q\n    (%3)    -%2 Q\n").arg(debit, quantity, credit);
            journal += QLatin1Char('\n');
        }
    }
    QFile f(folder + QStringLiteral("/items.journal"));
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + f.fileName();
        return {};
    }
    f.write(journal.toUtf8());
    // Closing flushes the text to disk before another process reads it.
    f.close();
    QProcess hledger;
    // The flat list gives full account names instead of a tree, and the bare layout puts the
    // commodity in a column of its own, which the three-cell parsing below relies on.
    hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), f.fileName(), QStringLiteral("balance"), QStringLiteral("--flat"),
                                             QStringLiteral("--layout=bare"), QStringLiteral("-O"), QStringLiteral("csv")});
    // The wait is limited to 60 seconds. An hledger that is not installed also ends up here, as
    // waiting on a process that did not start returns false; the reason then comes from
    // errorString.
    if (!hledger.waitForFinished(60000) || hledger.exitStatus() != QProcess::NormalExit || hledger.exitCode() != 0) {
        *error = QStringLiteral("hledger: ") + QString::fromUtf8(hledger.readAllStandardError()) + hledger.errorString();
        return {};
    }
    TAnalyticsBalances result;
    // "account","commodity","balance"; the accounts listed are the ones posted to, balances exclusive.
    for (const QByteArray& line : hledger.readAllStandardOutput().split('\n')) {
        // The quotes are stripped before splitting at commas, so "A105:7","Q","12" gives three
        // cells. The heading line is skipped because its first cell starts with a small "a", and
        // the empty last line because it has one cell.
        const QStringList cells = QString::fromUtf8(line).remove(QLatin1Char('"')).split(QLatin1Char(','));
        if (cells.size() != 3 || !cells[0].startsWith(QLatin1Char('A')))
            continue;
        const QStringList parts = cells[0].mid(1).split(QLatin1Char(':'));
        std::vector<int> key;
        for (const QString& part : parts)
            key.push_back(part.toInt());
        if (!accounts.contains(key[0]) || int(key.size()) != levels + 1)
            continue;
        // Money and quantity of one account arrive as two lines and meet here in one pair,
        // quantity second.
        auto& balance = result[key];
        (cells[1] == QLatin1String("Q") ? balance.second : balance.first) += MoneyOf(cells[2].toDouble());
    }
    return WithoutZeros(std::move(result));
}

// The register's side of the comparison with HledgerAnalyticsBalances: the same keys, the same
// pair of money and quantity, and zeros left out in the same way, so the two maps can be compared
// directly.
TAnalyticsBalances RegisterAnalyticsBalances(const QList<int>& accounts, int levels)
{
    TAnalyticsBalances result;
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    if (!set.Open())
        return result;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        auto v = [c](const QString& n) { return c->FieldByName(n)->AsValue(); };
        const int account = RefIdOf(v(QStringLiteral("IDACC_")));
        const QString type = v(QStringLiteral("TYPE_")).toString().trimmed();
        // Rows of type "С" feed the money and rows of type "К" the quantity; other types are
        // passed over. Both letters are Cyrillic, and their Latin lookalikes would not match.
        if (!accounts.contains(account) || (type != QStringLiteral("С") && type != QStringLiteral("К")))
            continue;
        // The net is debit less credit turnover over the twelve monthly columns: 100 in OBDT1_ and
        // 30 in OBCT3_ give 70. No opening balance is added.
        qint64 net = 0;
        for (int m = 1; m <= 12; ++m)
            net += MoneyOf(v(QStringLiteral("OBDT%1_").arg(m))) - MoneyOf(v(QStringLiteral("OBCT%1_").arg(m)));
        std::vector<int> key{account};
        for (int level = 1; level <= levels; ++level)
            key.push_back(RefIdOf(v(QStringLiteral("IDANL%1_").arg(level))));
        // Several register rows can share a key when fewer levels are asked for than the rows
        // differ by, so they are added up.
        auto& balance = result[key];
        (type == QStringLiteral("К") ? balance.second : balance.first) += net;
    }
    return WithoutZeros(std::move(result));
}

TItemBalances HledgerItemBalances(const QString& folder, const QList<int>& accounts, QString* error)
{
    return ByFirstAnalytic(HledgerAnalyticsBalances(folder, accounts, 1, error));
}

TItemBalances RegisterItemBalances(const QList<int>& accounts)
{
    return ByFirstAnalytic(RegisterAnalyticsBalances(accounts, 1));
}

// Saves the editor's book as an Excel 97 file and reads it back with Python's xlrd, so the rows
// are what another program finds in the file. Trouble is returned as a single row of text, which
// then shows up in the failed comparison.
QStringList BookRows(TTableEditorForm* editor, const QString& folder, const QString& fileName)
{
    const QString path = QDir(folder).filePath(fileName);
    uXlsBinding::WriteBookFile(*editor->ctF1Book->Book(), path, F1::FileExcel97);
    const QString py = XlsTestUtil::PythonWithXlrd();
    if (py.isEmpty())
        return {QStringLiteral("xlrd missing")};
    // Each sheet row becomes its cells joined by "|", numbers with two decimals and empty cells at
    // the end cut: "Итого", an empty cell and 12.5 give "Итого||12.50". Cells in the middle keep
    // their place.
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    cells = []\n"
        "    for c in range(s.ncols):\n"
        "        v = s.cell_value(r, c)\n"
        "        cells.append(v.strip() if isinstance(v, str) else '%.2f' % v)\n"
        "    while cells and cells[-1] == '': cells.pop()\n"
        "    print('|'.join(cells))\n");
    int rc = -1;
    const QString out = XlsTestUtil::RunPython(py, script, {path}, &rc);
    if (rc != 0)
        return {out};
    // Blank sheet rows print as empty lines and are dropped here, so an index in the result is not
    // a row number of the sheet.
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs a print command and returns the rows of the book it opens. The template name only names the
// saved file, and the offered list only explains a failure when no book appears.
QStringList PrintedRows(QAction* print, const QString& folder, const QString& templateName, const QStringList& offered)
{
    if (!print)
        return {QStringLiteral("no print command")};
    // Listed before the command runs, so that a table editor already open is not taken for the new
    // one.
    const QWidgetList before = QApplication::topLevelWidgets();
    {
        // Message boxes are scripted for the time of the command only; no question is expected,
        // and each one asked is recorded as a failure.
        TScriptedMessageBoxes unexpected;
        print->trigger();
        for (const auto& a : unexpected.Asked())
            ADD_FAILURE() << "asked: " << a.Text.toStdString();
    }
    QPointer<TTableEditorForm> editor = LastOf<TTableEditorForm>(before);
    if (!editor)
        return {QStringLiteral("nothing printed; offered: ") + offered.join(QLatin1Char(';'))};
    const QStringList rows = BookRows(editor, folder, templateName + QStringLiteral(".xls"));
    // The rows are already copied out, so the window can go and does not pile up for later prints.
    delete editor.data();
    return rows;
}

// The journal of documents in its window, on the document's row.
QPointer<TJournalDocForm> JournalOn(int documentId, const QString& journalKey)
{
    auto* journal = new TJournalDoc(nullptr, journalKey, true, false);
    // The journal object is deleted here only when its window did not open.
    if (!journal->ShowForm(false, -1, QString())) {
        delete journal;
        return nullptr;
    }
    // The window is matched by its journal pointer, not just its class, as other journal windows
    // may be open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TJournalDocForm*>(w); f && f->Journal == journal) {
            if (!f->Journal->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(documentId)))
                return nullptr;
            // The idle step is run by hand so that the commands follow the row just made current.
            f->ApplicationEvents1Idle();
            return f;
        }
    return nullptr;
}

// Posts or unposts a document from the journal of documents, every question answered as given.
void PostFromJournal(int documentId, const QList<int>& answers, const QStringList& questions)
{
    // The questions must match in number, order and text, so one that is missing or extra fails
    // the test as well.
    EXPECT_EQ(MakeActionsFromJournal(documentId, answers), questions);
}

// Posts or unposts a document from a journal's window, every question answered as given; the
// questions asked.
QStringList MakeActionsFromJournal(int documentId, const QList<int>& answers, const QString& journalKey)
{
    QPointer<TJournalDocForm> journal = JournalOn(documentId, journalKey);
    if (!journal)
        return {QStringLiteral("the document is not in the journal")};
    // The answers are queued before the command is triggered, because the questions come up while
    // trigger is still running.
    TScriptedMessageBoxes boxes;
    for (int a : answers)
        boxes.Queue(a);
    journal->cmdMakeActions->trigger();
    QStringList asked;
    for (const auto& a : boxes.Asked())
        asked << a.Text;
    // The window may have closed itself by now; the guarded pointer is then null, and deleting
    // null does nothing.
    delete journal.data();
    return asked;
}

// Posts or unposts a manual entry from the journal of entries.
void PostEntryFromJournal(int entryId, const QString& question)
{
    auto* entries = new TJournalEntries(nullptr, -1, true, false);
    TJournalEntriesForm form(entries, QStringLiteral("Журнал проводок"), 0, QStringLiteral("JURENTRIES_0"), QString(), QString(), 0);
    ASSERT_TRUE(form.GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(entryId)));
    form.ApplicationEvents1Idle();
    ASSERT_TRUE(form.cmdMakeActions->isEnabled());
    TScriptedMessageBoxes boxes({IDYES});
    form.cmdMakeActions->trigger();
    // The count is asserted first because the next line reads element 0.
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, question);
}

// Adds a row with "Новая строка" and leaves the row page for the grid.
void NewRow(TCustomDocumentForm* form)
{
    // The page is switched before the idle step, so the command's state is checked with the grid
    // in front.
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->cmdCustomAddElement->isEnabled());
    form->cmdCustomAddElement->trigger();
}

// The caption has to match exactly, and the first match wins. Null means the form offers no such
// command, a case PrintedRows accepts and reports.
QAction* CommandOf(TDocFormCommands* commands, const QString& caption)
{
    for (QAction* a : commands->Actions->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

int AddTax(tDocumentsHost::TDocumentsHost& host, const QString& code, int entity)
{
    return host.AddRow(QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"), {{QStringLiteral("CODE_"), code},
                                                                        {QStringLiteral("DESCR_"), code},
                                                                        {QStringLiteral("OWNER_"), entity},
                                                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                        {QStringLiteral("DEL_"), QStringLiteral("0")}});
}

// Returns the budget VAT account and, through payment, the id of the kind of payment "01".
// Whatever is already there is reused, so calling it again in the same configuration adds nothing.
int BudgetVatAccount(tDocumentsHost::TDocumentsHost& host, int& payment)
{
    const QString payments = QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ");
    // The kind of payment "01" (the tax itself) a new configuration is seeded with; a configuration
    // without it gets one.
    payment = 0;
    {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), CatalogueIdOfKey(payments));
        if (set.Open()) {
            cds::ClientDataSet* c = set.ctClientDataSet1;
            // The test on payment ends the loop at the first "01" found.
            for (c->First(); !c->Eof() && payment == 0; c->Next())
                if (FormText(c->FieldByName(QStringLiteral("CODE_"))->AsValue()).trimmed() == QLatin1String("01"))
                    payment = RefIdOf(c->FieldByName(QStringLiteral("ID_"))->AsValue());
        }
    }
    if (payment == 0)
        payment = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), {{QStringLiteral("CONNECT_"), CatalogueIdOfKey(payments)},
                                                                     {QStringLiteral("CODE_"), QStringLiteral("01")},
                                                                     {QStringLiteral("DESCR_"), QStringLiteral("Налог")},
                                                                     {QStringLiteral("KIND_"), payments},
                                                                     {QStringLiteral("SKIND_"), payments},
                                                                     {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                     {QStringLiteral("LVL_"), 1}});
    // The account is made under a fixed id, which is how a later call recognises it.
    const int account = 90990;
    if (!AccountCodeById(account).isEmpty())
        return account;
    const int made = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"),
                                 {{QStringLiteral("ID_"), account},
                                  {QStringLiteral("CODE_"), QStringLiteral("303.04.1")},
                                  {QStringLiteral("DESCR_"), QStringLiteral("Расчеты по НДС (бюджет)")},
                                  {QStringLiteral("PARENT_"), host.BudgetAccount(QStringLiteral("303.04"))},
                                  {QStringLiteral("LVL_"), 3},
                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                  {QStringLiteral("DEL_"), QStringLiteral("0")},
                                  {QStringLiteral("IFIN_"), QStringLiteral("БТ")},
                                  {QStringLiteral("ACTIVITY_"), QStringLiteral("2")},
                                  {QStringLiteral("IDSC1_"), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КБК"))},
                                  {QStringLiteral("IDSC2_"), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОСГУ"))},
                                  {QStringLiteral("IDSC3_"), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"))},
                                  {QStringLiteral("IDSC4_"), CatalogueIdOfKey(payments)}});
    // The chart is refreshed only after a row was really added; an existing account has returned
    // above.
    if (TAppConsole* console = AppConsole())
        console->RefreshChartOfAccounts();
    return made;
}

// Adds an operation to a kind of document together with its single entry template, which carries
// the formula and both accounts. Returns the operation's id.
int AddOperation(tDocumentsHost::TDocumentsHost& host, const QString& kind, const QString& name, const QVariantMap& columns,
                 const char* formula, const char* debit, const char* credit, const char* level)
{
    QVariantMap entry{{QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                      {QStringLiteral("DEL_"), QStringLiteral("0")},
                      {QStringLiteral("DESCR_"), name},
                      {QStringLiteral("ISLOCAL_"), QString::fromLatin1(level)},
                      {QStringLiteral("ALGORITM_"), QString::fromUtf8(formula)}};
    // A side that starts with a digit is taken as an account code and stored as an id, so "105.36"
    // for debit goes to IDACCDT_. Anything else, an empty text included, is stored as written in
    // SHACCDT_ or SHACCCT_.
    for (auto [side, text] : {std::pair{"DT_", debit}, std::pair{"CT_", credit}}) {
        const QString code = QString::fromUtf8(text);
        if (!code.isEmpty() && code.at(0).isDigit())
            entry.insert(QStringLiteral("IDACC") + QString::fromLatin1(side), AccountIdByCode(QLatin1Char(' ') + code));
        else
            entry.insert(QStringLiteral("SHACC") + QString::fromLatin1(side), code);
    }
    QVariantMap operation{{QStringLiteral("OWNER_"), host.KindId(kind)},
                          {QStringLiteral("DESCR_"), name},
                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                          {QStringLiteral("DEL_"), QStringLiteral("0")},
                          {QStringLiteral("ISBALGVIS_"), QStringLiteral("1")}};
    // An operation of the mode the configuration is in: the forms offer no other.
    if (host.BudgetModeOn)
        operation.insert(QStringLiteral("ISBUDJET_"), QStringLiteral("1"));
    // Inserted last, so the caller's columns replace the defaults above.
    operation.insert(columns);
    const int id = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), operation);
    // The operation has to be added first, as its entry refers to it by id.
    entry.insert(QStringLiteral("OWNER_"), id);
    host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), entry);
    return id;
}

// Picks out the expected lines that were printed, in printed order, so comparing the result with
// the expected list shows what is missing or out of order. A line printed twice is listed twice.
QStringList Among(const QStringList& printed, const QStringList& expected)
{
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    QStringList found;
    for (const QString& line : printed) {
        if (expected.contains(line)) {
            found << line;
            continue;
        }
        for (const QString& e : expected) {
            const QString label = e.section(QLatin1Char('|'), 0, 0);
            // For a printed line that does not match whole, the comparison is tried from the
            // expected line's first cell. That cell must contain a letter, since an empty or
            // purely numeric one is no usable label.
            if (label.contains(letter) && XlsTestUtil::FromLabel({line}, label) == e) {
                found << e;
                break;
            }
        }
    }
    return found;
}

void TypeDocumentHeader(TCustomDocumentForm* form, const QString& number, const QString& date, const QString& operation)
{
    tFormsFixture::Type(form, "ctDBEditDocNum", number);
    tFormsFixture::Type(form, "ctDBEditDocDate", date);
    QComboBox* combo = form->ctEnumChoiceFrameHOper->ctDBComboBox;
    const int index = combo->findText(operation);
    EXPECT_GE(index, 0) << operation.toStdString();
    combo->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt sends only for a user's
    // choice, so it is emitted by hand for the form to react.
    emit combo->activated(index);
    form->ApplicationEvents1Idle();
}

int WriteAndClose(TCustomDocumentForm* form, const TScriptedMessageBoxes& unexpected)
{
    // Pressing the button may destroy the form, and the guarded pointer shows whether it is still
    // there to be read.
    QPointer<TCustomDocumentForm> guard(form);
    if (!tFormsFixture::Press(form, "ctBitBtnOK")) {
        ADD_FAILURE() << "not written";
        return 0;
    }
    // Reported before the guard is checked, so the questions are recorded even when the form is
    // gone.
    for (const auto& a : unexpected.Asked())
        ADD_FAILURE() << "asked: " << a.Text.toStdString();
    if (!guard)
        return 0;
    // The id is read before the form is deleted, because it comes from the form's own document.
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    delete form;
    return id;
}

// Reports nothing itself when the button cannot be pressed: the form stays open and the caller
// sees 0.
int WriteAndClose(TCustomDocumentForm* form)
{
    if (!Press(form, "ctBitBtnOK"))
        return 0;
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    delete form;
    return id;
}

// Takes a written document through posting and unposting. The two question texts differ, so they
// also confirm which state the document was in each time.
void PostAndUnpost(int id, const QStringList& entries, const std::function<void()>& whilePosted, bool analytics)
{
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_TRUE(EntriesOf(id).isEmpty()) << "no entries before posting";
    PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});
    // The lists are joined into one string each, so a mismatch shows all the entries at once.
    EXPECT_EQ((analytics ? EntriesWithIdsOf(id) : EntriesOf(id)).join(QLatin1Char('\n')).toStdString(), entries.join(QLatin1Char('\n')).toStdString());
    // Runs between the two steps because the entries exist only now; checks of balances or printed
    // books belong here.
    whilePosted();
    PostFromJournal(id, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
    EXPECT_TRUE(EntriesOf(id).isEmpty()) << EntriesOf(id).join(QLatin1Char('\n')).toStdString();
}

}  // namespace tFormsPosting
