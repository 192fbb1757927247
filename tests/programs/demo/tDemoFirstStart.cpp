// The first start of a fresh installation with the demo sources beside the program: the start
// creates the demo database, the user logs in through the log-in dialog, the main window is shown
// and the fill pDn runs then writes the demo organisation; the journal of documents window then
// lists the quarter, posted, its print command opens a cash receipt order's printed form filled,
// the registers' windows of the menu show the fixed asset's card, the goods' balances and what
// the buyers owe, the bookkeeping totals hold its turnovers and the turnover-balance sheet of the menu
// shows the quarter with balanced totals. The next start leaves the configuration as it is.
// Its journal of entries and the analytics frame of its filter form show the analytic rows the
// chart uses.
//
// DN_DEMO_SHEET_SHOT=<file.png> saves a grab of the main window with the turnover-balance sheet open.
// DN_DEMO_SHOT=<file.png> saves a grab of the main window with the journal of documents open (the
// README's picture).
// DN_DEMO_ACCOUNT_SHOTS=<folder> saves grabs of the main window with the sheet by account of 62.01:
// its parameter form with the level switches (osv-account-form.png) and the built sheet
// (osv-account-built.png).

#include "programs/demo/uDemoBook.h"
#include "programs/subsystems/uSubsystems.h"

#include "tAppFolder.h"
#include "tDemoLedgerBooks.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/journals/uAnaliticFilterForm.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalEntriesForm.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/ledger/uR2001RepForm.h"
#include "reports/ledger/uR2002RepForm.h"
#include "reports/ledger/uR2003RepForm.h"
#include "reports/ledger/uR2004RepForm.h"
#include "reports/ledger/uR2017RepForm.h"
#include "reports/printforms/uPrintFormsRegistration.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/registers/uRegFormsRegistration.h"
#include "windows/registers/uRegisterForm.h"
#include "reports/fill/uReportsRegistration.h"
#include "engine/settlements/uRegisterKAG.h"
#include "windows/settlements/uRegisterKAGForm.h"
#include "windows/settlements/uSettlementsRegistration.h"
#include "engine/registers/uRegister.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uIniFile.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uUsersSelectForm.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/startup/uProgramBlock.h"
#include "shell/startup/uStartup.h"
#include "shell/startup/uUsers.h"
#include "platform/workbook/uF1Book.h"
#include "reports/workbook/uDNReportCustom.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QProcess>
#include <QSet>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

namespace tDemoFirstStart {

using tAppFolder::TProgramFolder;

// The hooks of the subsystems, registered as pDn registers them.
TProgramHooks& ProgramHooks()
{
    static TProgramHooks hooks;
    return hooks;
}

struct TStartResult
{
    bool Started = false;
    bool Filled = false;
    int Listed = 0;     // documents in the journal of documents window
    int Posted = 0;     // of them posted
    int TotalsRows = 0;
    QString Printed;    // the printed form of a cash receipt order, cells joined by "|", rows by new lines
    QStringList Offered; // the printed forms the order offered
    std::vector<double> Assets; // the fixed-asset register window: cards, quantity, cost, depreciation
    std::vector<double> Goods;  // the goods register window: cards, quantity, cost
    std::map<QString, double> Owed; // the register of settlements on 62.01 at the quarter's end: debt by counterparty
    QStringList SheetTotals; // the turnover-balance sheet of the quarter: its total line's six amounts
    int SheetRows = 0;       // its rows of accounts
    int SheetBookRows = 0;   // the rows of the sheet as built
    QString MessageBefore;   // the main window's last message before the sheet was run
    QString MessageAfter;    // and after
    // The summary of entries of the quarter by its menu command, and hledger's pairs over the posted
    // entries: "debit_credit" -> kopecks (pairs of an account with itself left out).
    std::map<QString, qint64> Summary, HledgerSummary;
    // The sheets by account of 60.01 and 62.01 of the quarter by their menu command, and hledger's
    // balances of the account by counterparty and contract over the exported journal: "account/id"
    // and "account/id/id" -> debit turnover, credit turnover, closing balance (debit less credit) in
    // kopecks.
    std::map<QString, std::array<qint64, 3>> AccountSheet, HledgerAccount;
    // The card of 51 for the quarter by its menu command, and hledger's register of 51 over the
    // exported journal: "opening|kopecks", per entry "id|debit|credit|running balance", "closing|kopecks".
    QStringList Card51, HledgerCard51;
    // The analysis of 62.01 for the quarter by its menu command, and hledger's postings of 62.01
    // tagged with each correspondent's top-level account: "correspondent|debit|credit" in kopecks.
    QStringList Analysis, HledgerAnalysis;
    int ChartLevels = -1;    // the deepest analytics level an account of the chart has
    // The analytic rows shown by the journal of entries window (debit and credit lines of its side
    // panel) and by the analytics frame of its analytics filter form.
    std::vector<int> ShownLevels;
    // The chessboard, the turnover books and the VAT books of the quarter by their menu commands,
    // and hledger's numbers.
    tDemoLedgerBooks::TLedgerBooks Books;
    QStringList Errors; // error messages shown
};

// The id of a document kind; 0 when the kinds have no such one.
int DocumentKindId(const QString& kind)
{
    TDnDataSet* kinds = DocumentKinds();
    return kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind), true, cds::LocateDefault)
               ? RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")))
               : 0;
}

// The register window of the menu's register command (104 goods, 105 fixed assets): the sums of
// the columns over the cards it shows, the number of cards first. The window is closed after.
std::vector<double> RegisterWindowSums(int number, const QStringList& columns)
{
    RunRegisterByNumber(nullptr, number, 0);
    TRegisterForm* window = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TRegisterForm*>(w); f && f->Register)
            window = f;
    if (!window)
        return {};
    std::vector<double> sums(size_t(columns.size()) + 1, 0.0);
    TDnDataSet* cards = window->Register->MainDataSet;
    for (cards->ctClientDataSet1->First(); !cards->ctClientDataSet1->Eof(); cards->ctClientDataSet1->Next()) {
        sums[0] += 1;
        for (int i = 0; i < columns.size(); ++i)
            sums[size_t(i) + 1] += cards->GetFieldValue(QLatin1Char('_') + columns[i] + QLatin1Char('_')).toDouble();
    }
    delete window;
    return sums;
}

// The deepest analytics level that an account of the configuration's chart has.
int ChartLevels()
{
    TReference* chart = AppConsole() ? AppConsole()->ChartOfAccounts() : nullptr;
    if (!chart || !chart->MainDataSet)
        return -1;
    TDnDataSet* set = chart->MainDataSet;
    int deepest = 0;
    for (set->ctClientDataSet1->First(); !set->ctClientDataSet1->Eof(); set->ctClientDataSet1->Next())
        for (int n = 1; n <= 5; ++n)
            if (RefIdOf(set->GetFieldValue(QStringLiteral("_IDSC%1_").arg(n))) != 0)
                deepest = std::max(deepest, n);
    return deepest;
}

// The journal of entries by its menu command: the analytics lines its side panel shows on the
// debit and on the credit side, then the analytic rows of the analytics frame of its
// "Установить фильтр субконто" form. The windows are closed after.
std::vector<int> ShownAnalyticLevels(TAppConsoleForm& window)
{
    QAction* command = window.MenuEntry(QStringLiteral("Журналы"), QStringLiteral("cmdJournalEntries"));
    if (!command)
        return {-1};
    command->trigger();
    QPointer<TJournalEntriesForm> journal;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TJournalEntriesForm*>(w))
            journal = f;
    if (!journal)
        return {-2};
    auto shown = [](QWidget* parent, const auto& rows) {
        return int(std::count_if(rows.begin(), rows.end(), [parent](QWidget* w) { return w->isVisibleTo(parent); }));
    };
    std::vector<int> levels{shown(journal, journal->ctStaticTextDTSc), shown(journal, journal->ctStaticTextCTSc)};
    journal->cmdSetSubconto->trigger();
    QPointer<TSetFilterOnSubcontoForm> filter;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TSetFilterOnSubcontoForm*>(w))
            filter = f;
    if (filter) {
        TAnalitFrame* frame = filter->ctAnalitFrameAccount;
        levels.push_back(shown(frame, frame->ctDBEdit));
        levels.push_back(shown(frame, frame->ctLabel));
    }
    delete filter.data();
    delete journal.data();
    return levels;
}

// The register of settlements by its menu command, its selection set to the one account 62.01
// (buyers) at the end of the quarter and filled as the window's refresh fills it: the debit balance of
// each counterparty that owes. The window is closed after.
std::map<QString, double> BuyersOwing()
{
    std::map<QString, double> owed;
    OpenCounterpartyRegister(nullptr, 101, 0);
    TRegisterKAGForm* window = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TRegisterKAGForm*>(w); f && f->Register_)
            window = f;
    if (!window)
        return {{QStringLiteral("no register window"), 0}};
    TRegisterKAG* reg = window->Register_;
    reg->Filter.EDate = QDate(2025, 3, 31);
    reg->Filter.IsFltrAcc = true;
    reg->Filter.IdAcc = AccountIdByCode(QStringLiteral(" 62.01"));
    if (!reg->SaveFilter() || !reg->Fill())
        owed[QStringLiteral("not filled: ") + reg->LastMessage] = 0;
    for (const TKagRow& row : reg->Rows)
        if (row.SumDt != 0)
            owed[row.KagDescr.trimmed()] += MoneyToDouble(row.SumDt);
    delete window;
    return owed;
}

// The text of the printed form's window that opened (sheet 1), or why there is none.
QString PrintedWindowText()
{
    TTableEditorForm* sheet = nullptr;
    for (int i = 0; i < 100 && !sheet; ++i) {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TTableEditorForm*>(w))
                sheet = f;
        if (!sheet)
            QTest::qWait(50);
    }
    if (!sheet)
        return QStringLiteral("no printed form window");
    const TF1Book61& book = sheet->Book();
    QStringList rows;
    for (int r = 1; r <= book.LastRow(); ++r) {
        QStringList cells;
        for (int c = 1; c <= book.LastCol(); ++c)
            cells << book.TextRC(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    delete sheet;
    return rows.join(QLatin1Char('\n'));
}

// The turnover-balance sheet of the quarter by the menu command "Отчеты" / "Оборотно-сальдовая
// ведомость": the period typed into its form and "Отчет" run; the total line of the sheet that
// opens and the rows of accounts of its table (none when no form opened). With a picture file the
// main window is grabbed with the sheet open. The windows are closed after.
void ReadTurnoverSheet(TAppConsoleForm& window, TStartResult& result, const QString& shot)
{
    QAction* command = window.MenuEntry(QStringLiteral("Отчеты"), QStringLiteral("Оборотно-сальдовая ведомость"));
    if (!command)
        command = window.Action(QStringLiteral("cmdRunReport0101"));
    if (!command) {
        result.SheetTotals << QStringLiteral("no menu command");
        return;
    }
    command->trigger();
    QPointer<TR2001RepForm> form;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TR2001RepForm*>(w))
            form = f;
    if (!form) {
        result.SheetTotals << QStringLiteral("no sheet form");
        return;
    }
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
    auto lastMessage = [&window] {
        QListWidget* list = window.ctListBoxMessages;
        return list->count() > 0 ? list->item(list->count() - 1)->text() : QString();
    };
    result.MessageBefore = lastMessage();
    form->cmdGetReport->trigger();
    result.MessageAfter = lastMessage();
    TDnDataSet* table = form->ReportTable;
    for (table->First(); !table->ctClientDataSet1->Eof(); table->Next())
        ++result.SheetRows;
    QPointer<TTableEditorForm> sheet;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TTableEditorForm*>(w))
            sheet = f;
    if (sheet) {
        const TF1Book61& book = sheet->Book();
        result.SheetBookRows = book.LastRow();
        for (int r = 1; r <= book.LastRow(); ++r)
            if (book.TextRC(r, 1) == QStringLiteral("Итого"))
                for (int c = 2; c <= 7; ++c)
                    result.SheetTotals << book.TextRC(r, c);
        if (!shot.isEmpty()) {
            sheet->showMaximized();
            QTest::qWait(200);
            window.grab().save(shot);
        }
    } else {
        result.SheetTotals << QStringLiteral("no sheet window");
    }
    delete sheet.data();
    delete form.data();
}

// The sheet by account of an account of the quarter by the menu command "Отчеты" / "Оборотно-сальдовая
// ведомость по счету": the account typed into its form, amounts shown, counterparty and contract
// counted; its rows of counterparties and of their contracts.
void ReadAccountSheet(TAppConsoleForm& window, TStartResult& result, const QString& code)
{
    QAction* command = window.Action(QStringLiteral("cmdRunReport0204"));
    if (!command)
        return;
    command->trigger();
    QPointer<TR2002RepForm> form;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TR2002RepForm*>(w))
            form = f;
    if (!form)
        return;
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
    form->ctAnalitFrame->TypeAccountCode(code);
    form->ApplicationEvents1Idle();
    form->ctDBCheckBoxSum->setChecked(true);
    form->ctDBCheckBoxIsNoSubc[0]->setChecked(false);
    form->ctDBCheckBoxIsNoSubc[1]->setChecked(false);
    const QString shots = code == QStringLiteral("62.01") ? qEnvironmentVariable("DN_DEMO_ACCOUNT_SHOTS") : QString();
    if (!shots.isEmpty()) {
        form->ApplicationEvents1Idle();
        QTest::qWait(200);
        window.grab().save(shots + QStringLiteral("/osv-account-form.png"));
    }
    form->cmdGetReport->trigger();
    if (!shots.isEmpty())
        tDemoLedgerBooks::GrabBuiltSheet(window, shots + QStringLiteral("/osv-account-built.png"));
    TDnDataSet* t = form->ReportTable;
    auto cents = [t](const char* key) { return qRound64(t->GetFieldValue(QString::fromLatin1(key)).toDouble() * 100); };
    for (t->First(); !t->ctClientDataSet1->Eof(); t->Next()) {
        const int first = RefIdOf(t->GetFieldValue(QStringLiteral("_IDANL1_")));
        const int second = RefIdOf(t->GetFieldValue(QStringLiteral("_IDANL2_")));
        if (first == 0 || RefIdOf(t->GetFieldValue(QStringLiteral("_IDANL3_"))) != 0
            || t->GetFieldValue(QStringLiteral("_ISCUR_")).toString().trimmed() != QStringLiteral("0")
            || RefIdOf(t->GetFieldValue(QStringLiteral("_IDCUR_"))) != 0)
            continue;
        QString key = code + QLatin1Char('/') + QString::number(first);
        if (second != 0)
            key += QLatin1Char('/') + QString::number(second);
        result.AccountSheet[key] = {cents("_OBOROTDT_"), cents("_OBOROTCT_"), cents("_ESALDODT_") - cents("_ESALDOCT_")};
    }
    tDemoLedgerBooks::CloseSheets();
    delete form.data();
}

// The card of an account for the quarter by the menu command "Отчеты" / "Карточка счета": the
// account typed into its form, "Отчет" run; its opening and closing lines and per entry line the
// entry's id, debit, credit and running balance, in kopecks. DN_DEMO_CARD_SHOT=<file.png> grabs the
// main window with the built card; DN_DEMO_CARD_FORM_SHOT=<file.png> the form of the card of 62.01
// with the counterparty and the contract of its first entry set as filters.
QStringList ReadAccountCard(TAppConsoleForm& window, const QString& code)
{
    QAction* command = window.MenuEntry(QStringLiteral("Отчеты"), QStringLiteral("Карточка счета"));
    if (!command)
        command = window.Action(QStringLiteral("cmdRunReport0205"));
    if (!command)
        return {QStringLiteral("no menu command")};
    command->trigger();
    QPointer<TR2017RepForm> form;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TR2017RepForm*>(w))
            form = f;
    if (!form)
        return {QStringLiteral("no card form")};
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
    const QString formShot = qEnvironmentVariable("DN_DEMO_CARD_FORM_SHOT");
    if (!formShot.isEmpty()) {
        form->ctAnalitFrame->TypeAccountCode(QStringLiteral("62.01"));
        form->ApplicationEvents1Idle();
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        if (entries.Open()
            && entries.LocateRecord(QStringLiteral("_IDACCDT_"), form->ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")), false,
                                    cds::LocateDefault)) {
            for (int level = 1; level <= 2; ++level)
                form->ctAnalitFrame->SetAnalitValue(level, RefIdOf(entries.GetFieldValue(QStringLiteral("_IDANL%1DT_").arg(level))));
            form->ApplicationEvents1Idle();
            for (int level = 0; level < 2; ++level)
                if (!form->ctDBCheckBoxFiltr[size_t(level)]->isChecked())
                    form->ctDBCheckBoxFiltr[size_t(level)]->click();
            form->ApplicationEvents1Idle();
        }
        form->showMaximized();
        QTest::qWait(200);
        window.grab().save(formShot);
    }
    form->ctAnalitFrame->TypeAccountCode(code);
    form->ApplicationEvents1Idle();
    form->cmdGetReport->trigger();
    QStringList lines;
    TDnDataSet* t = form->ReportTable;
    auto cents = [t](const char* key) { return qRound64(t->GetFieldValue(QString::fromLatin1(key)).toDouble() * 100); };
    for (t->First(); !t->ctClientDataSet1->Eof(); t->Next()) {
        const int kind = t->GetFieldValue(QStringLiteral("_TYP_")).toInt();
        if (kind == 0 || kind == 4)
            lines << QStringLiteral("%1|%2").arg(kind == 0 ? QStringLiteral("opening") : QStringLiteral("closing"))
                         .arg(cents("_SUMDT_") - cents("_SUMCT_"));
        else if (kind == 1)
            lines << QStringLiteral("%1|%2|%3|%4")
                         .arg(t->GetFieldValue(QStringLiteral("_IDENT_")).toInt())
                         .arg(cents("_SUMDT_"))
                         .arg(cents("_SUMCT_"))
                         .arg(cents("_SALDO_"));
    }
    QList<QPointer<TTableEditorForm>> sheets;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TTableEditorForm*>(w))
            sheets << f;
    const QString shot = qEnvironmentVariable("DN_DEMO_CARD_SHOT");
    if (!shot.isEmpty() && !sheets.isEmpty() && sheets.last()) {
        sheets.last()->showMaximized();
        QTest::qWait(200);
        window.grab().save(shot);
    }
    for (const QPointer<TTableEditorForm>& sheet : sheets)
        delete sheet.data();
    delete form.data();
    return lines;
}

// The analysis of an account for the quarter by the menu command "Отчеты" / "Анализ счета", no
// option ticked: its rows of correspondents as "correspondent|debit|credit" in kopecks, sorted.
QStringList ReadAccountAnalysis(TAppConsoleForm& window, const QString& code)
{
    QAction* command = window.Action(QStringLiteral("cmdRunReport0201"));
    if (!command)
        return {QStringLiteral("no menu command")};
    command->trigger();
    QPointer<TR2004RepForm> form;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TR2004RepForm*>(w))
            form = f;
    if (!form)
        return {QStringLiteral("no analysis form")};
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
    form->ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(QLatin1Char(' ') + code));
    form->ApplicationEvents1Idle();
    form->cmdGetReport->trigger();
    QStringList rows;
    TDnDataSet* t = form->ReportTable;
    auto cents = [t](const char* key) { return qRound64(t->GetFieldValue(QString::fromLatin1(key)).toDouble() * 100); };
    for (t->First(); !t->ctClientDataSet1->Eof(); t->Next())
        if (t->GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed() == QStringLiteral("2"))
            rows << QStringLiteral("%1|%2|%3")
                        .arg(t->GetFieldValue(QStringLiteral("_CODEACCK_")).toString().trimmed())
                        .arg(cents("_SUMDT_"))
                        .arg(cents("_SUMCT_"));
    rows.sort();
    tDemoLedgerBooks::CloseSheets();
    delete form.data();
    return rows;
}

// hledger's postings of an account over the quarter per correspondent's top-level account, in the
// rows of ReadAccountAnalysis.
QStringList HledgerAnalysis(const QString& journal, const QString& code, QString* error)
{
    // The correspondents' top-level accounts the journal names.
    QSet<QString> tops;
    QFile f(journal);
    if (f.open(QIODevice::ReadOnly)) {
        static const QRegularExpression corr(QStringLiteral("; corr: (\\S+)"));
        for (auto it = corr.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();)
            tops.insert(it.next().captured(1).section(QLatin1Char('.'), 0, 0));
    }
    std::map<QString, std::array<qint64, 2>> sums;
    for (const int side : {1, -1}) {
        tJournalBalances::TQuery q;
        q.Begin = QDate(2025, 1, 1);
        q.End = QDate(2025, 4, 1);
        q.Side = side;
        q.Tag = QStringLiteral("corr");
        for (const QString& top : tops) {
            q.Value = QRegularExpression::escape(top) + QStringLiteral("(\\..*)?");
            for (const auto& [account, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, error))
                if (account == code || account.startsWith(code + QLatin1Char('.')))
                    sums[top][side > 0 ? 0 : 1] += side > 0 ? kopecks : -kopecks;
        }
    }
    QStringList rows;
    for (const auto& [corr, amounts] : sums)
        rows << QStringLiteral("%1|%2|%3").arg(corr).arg(amounts[0]).arg(amounts[1]);
    rows.sort();
    return rows;
}

// hledger's register of an account's postings (the account and those below it) over the quarter
// in the lines of ReadAccountCard: the postings of one entry together, the running total after them.
QStringList HledgerCard(const QString& journal, const QString& code, QString* error)
{
    QStringList lines;
    auto net = [&](const QDate& end) {
        tJournalBalances::TQuery q;
        q.End = end;
        qint64 sum = 0;
        for (const auto& [account, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, error))
            if (account == code || account.startsWith(code + QLatin1Char('.')))
                sum += kopecks;
        return sum;
    };
    lines << QStringLiteral("opening|%1").arg(net(QDate(2025, 1, 1)));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("hledger"), {QStringLiteral("-f"), journal, QStringLiteral("register"),
                                        QStringLiteral("^%1(\\.|:|$)").arg(QRegularExpression::escape(code)), QStringLiteral("-H"),
                                        QStringLiteral("-b"), QStringLiteral("2025-01-01"), QStringLiteral("-e"), QStringLiteral("2025-04-01"),
                                        QStringLiteral("cur:^RUB$"), QStringLiteral("-O"), QStringLiteral("csv")});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return lines;
    }
    auto cents = [](QString amount) {
        return qRound64(amount.remove(QStringLiteral("RUB")).remove(QLatin1Char(',')).trimmed().toDouble() * 100);
    };
    int id = 0;
    qint64 debit = 0, credit = 0, total = 0;
    auto flush = [&] {
        if (id != 0)
            lines << QStringLiteral("%1|%2|%3|%4").arg(id).arg(debit).arg(credit).arg(total);
    };
    const QStringList rows = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < rows.size(); ++i) {
        const QStringList cells = rows[i].split(QStringLiteral("\",\""));
        const int code = QString(cells.value(2)).remove(QLatin1Char('"')).toInt();
        if (code != id) {
            flush();
            id = code;
            debit = credit = 0;
        }
        const qint64 amount = cents(QString(cells.value(5)).remove(QLatin1Char('"')));
        (amount > 0 ? debit : credit) += amount > 0 ? amount : -amount;
        total = cents(QString(cells.value(6)).remove(QLatin1Char('"')));
    }
    flush();
    lines << QStringLiteral("closing|%1").arg(net(QDate(2025, 4, 1)));
    return lines;
}

// The summary of entries of the quarter by the menu command "Отчеты" / "Дополнительно" / "Сводные
// проводки" (top-level accounts), and hledger's balance of the posted entries pivoted by their pairs.
void ReadSummary(TAppConsoleForm& window, TStartResult& result)
{
    QAction* command = window.Action(QStringLiteral("cmdRunReport1203"));
    if (!command)
        return;
    command->trigger();
    QPointer<TR2003RepForm> form;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TR2003RepForm*>(w))
            form = f;
    if (!form)
        return;
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
    form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
    form->ctDBCheckBoxSubSh->setChecked(false);
    form->cmdGetReport->trigger();
    TDnDataSet* table = form->ReportTable;
    for (table->First(); !table->ctClientDataSet1->Eof(); table->Next()) {
        const QString debit = table->GetFieldValue(QStringLiteral("_CODEACCDT_")).toString().trimmed();
        const QString credit = table->GetFieldValue(QStringLiteral("_CODEACCCT_")).toString().trimmed();
        if (debit != credit && table->GetFieldValue(QStringLiteral("_IDCUR_")).toInt() == 0)
            result.Summary[debit + QLatin1Char('_') + credit] = qRound64(table->GetFieldValue(QStringLiteral("_SUM_")).toDouble() * 100);
    }
    tDemoLedgerBooks::CloseSheets();
    delete form.data();
    for (const QString& code : {QStringLiteral("60.01"), QStringLiteral("62.01")})
        ReadAccountSheet(window, result, code);
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        return;
    // The posted entries as the totals tool exports them: analytics as tags, and as levels below the account.
    QTemporaryDir dir;
    const QString tagged = dir.filePath(QStringLiteral("tags.journal")), levels = dir.filePath(QStringLiteral("levels.journal"));
    TLedgerJournalExport exporter;
    if (!exporter.WriteFile(tagged)) {
        result.Errors << exporter.Error;
        return;
    }
    exporter.AnalyticsAsAccounts = true;
    if (!exporter.WriteFile(levels)) {
        result.Errors << exporter.Error;
        return;
    }
    const QString engine = QStringLiteral("hledger");
    QString error;
    tJournalBalances::TQuery quarter;
    quarter.Begin = QDate(2025, 1, 1);
    quarter.End = QDate(2025, 4, 1);
    // Each pair of accounts on the side of its positive amount.
    for (const auto& [pair, kopecks] : tJournalBalances::TopLevelPairs(engine, tagged, quarter, &error))
        if (kopecks > 0 && pair.section(QLatin1Char('_'), 0, 0) != pair.section(QLatin1Char('_'), 1, 1))
            result.HledgerSummary[pair] = kopecks;
    // The accounts by counterparty and contract: the turnovers of each side in the quarter and the
    // balance at its end, per level below the account.
    auto byLevels = [&](const tJournalBalances::TQuery& q) {
        std::map<QString, qint64> sums;
        for (const auto& [account, kopecks] : tJournalBalances::Balances(engine, levels, q, &error)) {
            const QString code = account.section(QLatin1Char(':'), 0, 0);
            if (code != QLatin1String("60.01") && code != QLatin1String("62.01"))
                continue;
            const QString first = account.section(QLatin1Char(':'), 1, 1), second = account.section(QLatin1Char(':'), 2, 2);
            sums[code + QLatin1Char('/') + first] += kopecks;
            if (!second.isEmpty() && second != QLatin1String("0"))
                sums[code + QLatin1Char('/') + first + QLatin1Char('/') + second] += kopecks;
        }
        return sums;
    };
    tJournalBalances::TQuery debits = quarter, credits = quarter, upToEnd;
    debits.Side = 1;
    credits.Side = -1;
    upToEnd.End = quarter.End;
    for (const auto& [key, amount] : byLevels(upToEnd))
        result.HledgerAccount[key][2] = amount;
    for (const auto& [key, amount] : byLevels(debits))
        result.HledgerAccount[key][0] = amount;
    for (const auto& [key, amount] : byLevels(credits))
        result.HledgerAccount[key][1] = -amount;
    // The card of the bank account against hledger's register.
    result.Card51 = ReadAccountCard(window, QStringLiteral("51"));
    result.HledgerCard51 = HledgerCard(tagged, QStringLiteral("51"), &error);
    // The analysis of the buyers' account against hledger's tagged postings.
    result.Analysis = ReadAccountAnalysis(window, QStringLiteral("62.01"));
    result.HledgerAnalysis = HledgerAnalysis(tagged, QStringLiteral("62.01"), &error);
    if (!error.isEmpty())
        result.Errors << error;
}

// One start of the folder in this process, logged in as the superuser through the dialog, up to
// its main window; then what pDn does once the window is shown, and the journal of documents opened
// in its window (grabbed with the main window when asked). The session then ends and the main
// window goes.
TStartResult StartOnce(TProgramFolder& folder, const QString& shot = QString(), const QString& sheetShot = QString())
{
    TStartResult result;
    // The start makes the program folder the current one; the tests after this one run where they began.
    const QString workingFolder = QDir::currentPath();
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([&result](const TMessageBoxRequest& r) {
        if ((r.CallerFlags & MB_ICONMASK) == int(MB_ICONERROR))
            result.Errors << r.Text;
        return int(IDOK);
    });
    tAppFolder::TAdminLogIn login;
    {
        TAppConsole console;
        ProgramHooks().RunConsoleCreated(console);
        auto* startup = new TStartup(console);
        uProgramBlock::WireConsole(console, *startup);
        startup->ContinueCreation = [&console] { return console.DataModuleCreate(); };
        result.Started = startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT")});
        login.Stop();
        std::unique_ptr<TAppConsoleForm> window;
        if (result.Started) {
            window.reset(uProgramBlock::CreateMainWindow(console, *startup));
            window->resize(1366, 768);
            window->show();
            QTest::qWait(100);
            result.Filled = FillFreshDemo(startup->Console());
            auto* journal = new TJournalDoc(nullptr, QString(), true, false);
            if (journal->ShowForm(false, -1, QString())) {
                QPointer<TJournalDocForm> list;
                for (QWidget* w : QApplication::allWidgets())
                    if (auto* f = qobject_cast<TJournalDocForm*>(w); f && f->Journal == journal)
                        list = f;
                if (list) {
                    if (!shot.isEmpty()) {
                        list->showMaximized();
                        QTest::qWait(200);
                        window->grab().save(shot);
                    }
                    TDnDataSet* set = list->Journal->MainDataSet;
                    cds::ClientDataSet* c = set->ctClientDataSet1;
                    int cashOrder = 0;
                    for (c->First(); !c->Eof(); c->Next()) {
                        ++result.Listed;
                        if (DataLayer::ValueText(set->GetFieldValue(QStringLiteral("_ISPOST_"))).trimmed() == QLatin1String("1"))
                            ++result.Posted;
                        if (list->CurrentKindId() == DocumentKindId(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"))
                            && DataLayer::ValueText(set->GetFieldValue(QStringLiteral("_DOCNUM_"))).trimmed() == QLatin1String("2"))
                            cashOrder = list->CurrentId();
                    }
                    // The cash receipt order's printed form, by the window's print command.
                    if (cashOrder > 0 && set->LocateRecord(QStringLiteral("_ID_"), cds::Value(cashOrder), true)) {
                        // Of the order's printed forms the user picks the cash receipt order.
                        QStringList& offered = result.Offered;
                        const TModalRunner previousRunner = SetModalRunner([&offered](QDialog& dialog) {
                            auto* lines = dialog.findChild<QListWidget*>(QStringLiteral("ctListBox"));
                            if (!lines)
                                return 0;
                            for (int i = 0; i < lines->count(); ++i)
                                offered << lines->item(i)->text();
                            const auto chosen = lines->findItems(QStringLiteral("(КО-1)"), Qt::MatchContains);
                            if (chosen.isEmpty())
                                return 0;
                            lines->setCurrentItem(chosen.first());
                            return 1;
                        });
                        list->cmdPrint->trigger();
                        SetModalRunner(previousRunner);
                        result.Printed = PrintedWindowText();
                    }
                    delete list.data();
                }
            } else {
                delete journal;
            }
            if (result.Filled) {
                result.Assets = RegisterWindowSums(105, {QStringLiteral("ECOL"), QStringLiteral("SUMBS"), QStringLiteral("SUMAM")});
                result.Goods = RegisterWindowSums(104, {QStringLiteral("ECOL"), QStringLiteral("ESUMSEB")});
                result.Owed = BuyersOwing();
                ReadTurnoverSheet(*window, result, sheetShot);
                if (!QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
                    ReadSummary(*window, result);
                result.Books = tDemoLedgerBooks::ReadLedgerBooks(*window, QStringLiteral(DN_SOURCE_DIR "/data/demo"));
                result.ChartLevels = ChartLevels();
                result.ShownLevels = ShownAnalyticLevels(*window);
            }
            TDnDataSet totals(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
            result.TotalsRows = totals.Open() ? totals.RecordCount() : -1;
        }
        // The end as the program's: the session ends, then the main window with its windows goes.
        startup->Shutdown();
        window.reset();
        SetShellUsers(nullptr);
    }
    QCoreApplication::processEvents();
    SetMessageBoxPresenter(previous);
    QDir::setCurrent(workingFolder);
    return result;
}

int SourceDocuments()
{
    QFile f(QStringLiteral(DN_SOURCE_DIR "/data/demo/documents.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith('\t'))
            ++count;
    return count;
}

// The demo's sources and the printed forms as the build puts them beside the program, and the
// services of the start.
void InstallSources(const TProgramFolder& folder)
{
    for (const char* sub : {"demobook", "templates"}) {
        const QString name = QString::fromLatin1(sub);
        const QDir installed(QStringLiteral(DN_BINARY_DIR "/bin/") + name);
        ASSERT_TRUE(QDir().mkpath(folder.FilePath(name)));
        for (const QString& f : installed.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(installed.filePath(f), folder.FilePath(name + QLatin1Char('/') + f)));
    }
    uProgramBlock::InstallProgramServices();
    ProgramHooks() = RegisterSubsystems();
}

// A first start that filled the configuration: every document of the sources listed, posted, and
// the totals written; no error shown.
void ExpectFilled(const TStartResult& first)
{
    ASSERT_TRUE(first.Started) << first.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(first.Filled) << first.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(first.Errors.isEmpty()) << first.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(first.Listed, SourceDocuments());
    EXPECT_EQ(first.Posted, first.Listed);
    EXPECT_GT(first.TotalsRows, 20);
    // Every form with analytics shows as many analytic rows as the chart's accounts use: the
    // journal of entries on both sides and the analytics frame of its filter form.
    EXPECT_EQ(first.ChartLevels, 3);
    EXPECT_EQ(first.ShownLevels, std::vector<int>(4, first.ChartLevels));
    // The ledger books of the quarter from the menu: hledger's numbers and the demo's book documents.
    tDemoLedgerBooks::ExpectLedgerBooksAreHledgers(first.Books);
}

TEST(DemoFirstStart, FreshInstallationOpensWithTheQuarterPostedAndIsNotFilledAgain)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(InstallSources(folder));

    const TStartResult first = StartOnce(folder, qEnvironmentVariable("DN_DEMO_SHOT"), qEnvironmentVariable("DN_DEMO_SHEET_SHOT"));
    ASSERT_NO_FATAL_FAILURE(ExpectFilled(first));
    // The cash receipt order printed from the journal window: the organisation, the payer, the
    // basis and the sum the sources give.
    for (const char* shown : {"ООО «Вектор-Трейд»", "Сидоров Павел Андреевич", "Авансовый отчет № 1", "2500"})
        EXPECT_TRUE(first.Printed.contains(QString::fromUtf8(shown)))
            << shown << "\n" << first.Printed.toStdString() << "\noffered: " << first.Offered.join(QStringLiteral(", ")).toStdString();

    // The registers' windows of the menu: the server's one card at its cost, depreciated for two
    // months; a card per item of the goods in stock, holding what came in less what went out
    // (5 + 10 + 4 + 0 + 30 + 200) at its cost, the closing balance of 41.01.
    EXPECT_EQ(first.Assets, (std::vector<double>{1, 1, 180000, 10000}));
    EXPECT_EQ(first.Goods, (std::vector<double>{5, 249, 288000}));
    // The register of settlements: of the buyers only the school (its code 008) still owes, 405,000
    // less the 300,000 it paid.
    EXPECT_EQ(first.Owed, (std::map<QString, double>{{QStringLiteral("008"), 105000}}));
    // The turnover-balance sheet of the quarter from the menu: rows of accounts and a total line whose
    // opening balances, turnovers and closing balances are balanced, debit against credit, and the
    // quarter's turnovers not zero.
    EXPECT_GT(first.SheetRows, 5);
    ASSERT_EQ(first.SheetTotals.size(), 6) << first.SheetTotals.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(first.SheetTotals[0], first.SheetTotals[1]);
    EXPECT_EQ(first.SheetTotals[2], first.SheetTotals[3]);
    EXPECT_EQ(first.SheetTotals[4], first.SheetTotals[5]);
    EXPECT_GT(first.SheetTotals[2].toDouble(), 0) << first.SheetTotals.join(QLatin1Char('|')).toStdString();
    EXPECT_GT(first.SheetTotals[4].toDouble(), 0) << first.SheetTotals.join(QLatin1Char('|')).toStdString();
    // The main window's message list then says what the run built, in place of the posting's last line.
    EXPECT_EQ(first.MessageAfter.toStdString(), QStringLiteral("Отчет \"Оборотно-сальдовая ведомость\" за I Квартал 2025 г. "
                                                               "построен (листов: 1, строк: %1)")
                                                    .arg(first.SheetBookRows)
                                                    .toStdString())
        << "before: " << first.MessageBefore.toStdString();
    // The summary of entries of the quarter from the menu: each pair of accounts as hledger nets it.
    if (!QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty()) {
        EXPECT_GT(first.Summary.size(), 5u);
        EXPECT_EQ(first.Summary, first.HledgerSummary);
        // The sheets by account of the suppliers' and the buyers' accounts: each counterparty's and
        // each contract's turnovers and balance.
        for (const char* code : {"60.01/", "62.01/"}) {
            auto of = [code](const auto& row) { return row.first.startsWith(QLatin1String(code)); };
            auto contract = [code](const auto& row) { return row.first.startsWith(QLatin1String(code)) && row.first.count(QLatin1Char('/')) == 2; };
            EXPECT_GT(std::count_if(first.AccountSheet.begin(), first.AccountSheet.end(), of), 1) << code;
            EXPECT_TRUE(std::any_of(first.AccountSheet.begin(), first.AccountSheet.end(), contract)) << code;
        }
        EXPECT_EQ(first.AccountSheet, first.HledgerAccount);
        // The card of 51: every entry line is the entry's postings in hledger's register with its
        // running total, the opening and closing lines hledger's balances.
        EXPECT_GT(first.Card51.size(), 5);
        EXPECT_EQ(first.Card51.join(QLatin1Char('\n')).toStdString(), first.HledgerCard51.join(QLatin1Char('\n')).toStdString());
        // The analysis of 62.01: each correspondent's row holds the postings of 62.01 tagged with it.
        EXPECT_GT(first.Analysis.size(), 1);
        EXPECT_EQ(first.Analysis.join(QLatin1Char('\n')).toStdString(), first.HledgerAnalysis.join(QLatin1Char('\n')).toStdString());
    }

    const TStartResult second = StartOnce(folder);
    ASSERT_TRUE(second.Started) << second.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(second.Filled);
    EXPECT_TRUE(second.Errors.isEmpty()) << second.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(second.Listed, first.Listed);
    EXPECT_EQ(second.TotalsRows, first.TotalsRows);
}

// A dBASE configuration the user marked as a demo one: its first start builds the folder from the
// data dictionary, and the same sources fill it with the quarter, posted; the next start leaves it.
TEST(DemoFirstStart, DbaseFolderMarkedAsDemoIsFilledOnItsFirstStart)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(InstallSources(folder));
    for (const char* sub : {"dbf", "frm", "out", "set"})
        ASSERT_TRUE(QDir().mkpath(folder.FilePath(QString::fromLatin1(sub))));
    {
        TIniFile ini(folder.FilePath(QStringLiteral("config.ini")));
        const QString section = QStringLiteral("DBF");
        ini.WriteString(section, QStringLiteral("CFGName"), QStringLiteral("Демонстрационная (dBASE)"));
        ini.WriteString(section, QStringLiteral("CFGDBCommon"), folder.FilePath(QStringLiteral("dbf")));
        ini.WriteString(section, QStringLiteral("CFGForms"), folder.FilePath(QStringLiteral("frm")));
        ini.WriteString(section, QStringLiteral("CFGIniCommon"), folder.FilePath(QStringLiteral("set")));
        ini.WriteString(section, QStringLiteral("CFGFormsOut"), folder.FilePath(QStringLiteral("out")));
        ini.WriteString(section, QStringLiteral("CFGDBcType"), QStringLiteral("DBF"));
        ini.WriteString(section, QStringLiteral("CFGDemo"), QStringLiteral("1"));
        folder.SetSetup(QStringLiteral("SectionName"), section);
    }

    const TStartResult first = StartOnce(folder);
    ASSERT_NO_FATAL_FAILURE(ExpectFilled(first));
    EXPECT_TRUE(QFileInfo::exists(folder.FilePath(QStringLiteral("dbf/SET0003.MDX"))));

    const TStartResult second = StartOnce(folder);
    ASSERT_TRUE(second.Started) << second.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(second.Filled);
    EXPECT_EQ(second.Listed, first.Listed);
}

}  // namespace tDemoFirstStart
