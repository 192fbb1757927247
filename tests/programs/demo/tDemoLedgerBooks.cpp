/*
 * Drives the demo's ledger reports for the first quarter of 2025 through the application window
 * and collects their figures in a TLedgerBooks, next to the same figures from the source documents
 * and from hledger. Each report reader opens a form by its menu command, sets it up, builds the
 * report while a replaced fill routine reads the data, then closes the sheet and deletes the form.
 * Both sides of a comparison use the same text keys with amounts in kopecks, so agreement is plain
 * equality of maps. ReadLedgerBooks has to run before ExpectLedgerBooksAreHledgers, which checks
 * what was collected.
 */
#include "tDemoLedgerBooks.h"

#include "tBookXls.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/fill/uChessboardSheets.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uJournalOrders.h"
#include "reports/fill/uVatBooks.h"
#include "reports/ledger/uR2011RepForm.h"
#include "reports/ledger/uR2012RepForm.h"
#include "reports/ledger/uR2013RepForm.h"
#include "reports/ledger/uR2020RepForm.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTableEditorForm.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tDemoLedgerBooks {

namespace {

// Both days belong to the period. Where hledger takes an exclusive end, the code passes
// kEnd.addDays(1), so that 31 March still counts.
const QDate kBegin(2025, 1, 1), kEnd(2025, 3, 31);

// Amounts are compared as whole kopecks, which keeps floating-point noise out of the equality
// checks. Rounding matters: 0.29 * 100 is 28.999999999999996 in a double, and a plain cast would
// give 28 instead of 29. A null field counts as zero.
qint64 Cents(const cds::Value& v)
{
    return qRound64((v.isNull() ? 0.0 : v.toDouble()) * 100);
}

// The report form of the class that a menu command opened, or none.
template <typename F>
F* OpenByCommand(TAppConsoleForm& window, const char* command)
{
    QAction* action = window.Action(QString::fromLatin1(command));
    if (!action)
        return nullptr;
    action->trigger();
    F* form = nullptr;
    // The form is looked up by class among all widgets of the application, and the last match
    // wins. With two forms of one class alive the result would be uncertain, so each reader
    // deletes its form before the next one is opened.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<F*>(w))
            form = f;
    return form;
}

// The dates are typed into the edits as text, day first, the way a user would enter them.
void SetPeriod(TCustomReportForm& form, const QDate& begin, const QDate& end)
{
    form.ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
    form.ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
}

// The fill routine of a family wrapped while a run builds: what the form handed over is read, then
// the routine fills the book as it would. The family's own registration comes back at the end.
class TFillCatch
{
public:
    // The replacement keeps the sections and values already registered for the report key, so the
    // template is filled as before and just the routine differs. `fill` and `read` are copied into
    // the registered lambda, but what `read` itself captures by reference must outlive this
    // object.
    TFillCatch(const QString& reportKey, const QString& routine, TDNReport::TFillRoutine fill, std::function<void()> restore,
               std::function<void(TDNReport&)> read)
        : FRestore(std::move(restore))
    {
        TDNReport::RegisterFillRoutine(
            routine,
            [fill, read](TDNReport& r) {
                // Reading comes before filling, so the data is seen as the form handed it over,
                // before the fill routine moves through it. A reader that needs the finished book
                // has to do its work inside `fill`, as ReadVatBook does.
                read(r);
                fill(r);
            },
            TDNReport::TemplateSectionsOf(reportKey), TDNReport::TemplateValuesOf(reportKey));
    }
    // Restoring in the destructor ties the replacement to a scope, also when that scope is left
    // early. The scope must enclose the trigger of cmdGetReport, or the build would run with the
    // family's own routine and nothing would be read.
    ~TFillCatch() { FRestore(); }

private:
    std::function<void()> FRestore;
};

// The chessboard of the quarter at top level: its cells as the form lent them to the sheet.
void ReadChessboard(TAppConsoleForm& window, TLedgerBooks& books)
{
    // QPointer turns null if the form is destroyed while the report builds, so the delete at the
    // end can't free it twice.
    QPointer<TR2012RepForm> form = OpenByCommand<TR2012RepForm>(window, "cmdRunReport0103");
    if (!form) {
        books.Errors << QStringLiteral("Шахматка: no TR2012RepForm");
        return;
    }
    SetPeriod(*form, kBegin, kEnd);
    form->ctDBCheckBoxSSVisible->setChecked(false);
    // Names a folder for screenshots; when the variable is unset or empty no pictures are taken
    // and the waits for them are skipped. ReadJournalOrders uses the same variable.
    const QString shots = qEnvironmentVariable("DN_DEMO_CHESS_SHOTS");
    if (!shots.isEmpty()) {
        form->ApplicationEvents1Idle();
        QTest::qWait(200);
        window.grab().save(shots + QStringLiteral("/chessboard-form.png"));
    }
    {
        TFillCatch caught(QStringLiteral("ОТЧЕТ.ШАХМАТКА"), QStringLiteral("FillChessboardSheet"), FillChessboardSheet, RegisterChessboardSheets,
                          [&books](TDNReport& r) {
                              if (!r.DataSet3 || !r.ReportList1)
                                  return;
                              TDnDataSet& m = *r.DataSet3;
                              for (m.First(); !m.ctClientDataSet1->Eof(); m.Next()) {
                                  // Rows of _TYPE_ 1 carry the credit turnovers and take their
                                  // label from another field than the ordinary account rows. That
                                  // label must read "Кред.Обороты" to meet the keys that
                                  // AskHledger writes.
                                  const bool credit = m.GetFieldValue(QStringLiteral("_TYPE_")).toInt() == 1;
                                  const QString row = DataLayer::ValueText(m.GetFieldValue(credit ? QStringLiteral("_BCODEACC_")
                                                                                                  : QStringLiteral("_CODEACC_")))
                                                          .trimmed();
                                  // Zero cells are left out, so the map holds just pairs with a
                                  // turnover: 500.00 in row 51, column 62 becomes "51|62" = 50000.
                                  // The grand total below goes under an empty column code and is
                                  // stored even when it is zero.
                                  for (const QString& code : *r.ReportList1)
                                      if (const qint64 v = Cents(m.GetFieldValue(QLatin1Char('_') + TR2012RepForm::MatrixColumnName(code))))
                                          books.Chess[row + QLatin1Char('|') + code] = v;
                                  if (credit)
                                      books.Chess[row + QLatin1Char('|')] = Cents(m.GetFieldValue(QStringLiteral("_ITOG_")));
                              }
                          });
        form->cmdGetReport->trigger();
    }
    if (!shots.isEmpty())
        GrabBuiltSheet(window, shots + QStringLiteral("/chessboard-built.png"));
    // The sheet and the form both go before the next report, because later searches by class would
    // find them again.
    CloseSheets();
    delete form.data();
}

// The journal-order of 51 over the quarter by date (each day's correspondent columns and running
// balance) and by account with journal-order 2 chosen (the quarter's correspondent columns).
void ReadJournalOrders(TAppConsoleForm& window, TLedgerBooks& books)
{
    const QString shots = qEnvironmentVariable("DN_DEMO_CHESS_SHOTS");
    // The journal-order is chosen by its id, so the reference is searched for code "2" first. The
    // codes seen on the way are kept for the error message, which then shows what the reference
    // did contain.
    TDnDataSet journals(nullptr, QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"));
    int journal = 0;
    QStringList codes;
    if (journals.Open())
        for (journals.First(); !journals.ctClientDataSet1->Eof(); journals.Next()) {
            const QString code = DataLayer::ValueText(journals.GetFieldValue(QStringLiteral("_CODE_"))).trimmed();
            codes << code;
            if (code == QLatin1String("2"))
                journal = RefIdOf(journals.GetFieldValue(QStringLiteral("_ID_")));
        }
    // Zero stands for not found, whether the data set failed to open or has no such code. The
    // error is recorded and the run goes on, so the pass by date is still read.
    if (journal == 0)
        books.Errors << QStringLiteral("Журналы-ордера: no journal-order 2 in the seeds: ") + codes.join(QLatin1Char(','));
    for (const bool byDate : {true, false}) {
        QPointer<TR2011RepForm> form = OpenByCommand<TR2011RepForm>(window, "cmdRunReport0701");
        if (!form) {
            books.Errors << QStringLiteral("Журналы-ордера: no TR2011RepForm");
            return;
        }
        SetPeriod(*form, kBegin, kEnd);
        // The account code is looked up with a leading space, while codes read back from data sets
        // are trimmed before they are compared.
        if (byDate)
            form->ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(QStringLiteral(" 51")));
        else
            form->ctRefChoiceFrameJe->TakeFoundElement(journal);
        // The idle handler is called directly after the choice and again after the detail level is
        // set, so the form's idle-time updates happen in this order without waiting for the event
        // loop. The column boxes are ticked after both calls.
        form->ApplicationEvents1Idle();
        form->ctDBComboBoxDetail->setCurrentText(byDate ? QStringLiteral("Дата") : QStringLiteral("Счет"));
        form->ApplicationEvents1Idle();
        for (QCheckBox* box : form->ctCheckBoxColumn)
            box->setChecked(true);
        if (byDate && !shots.isEmpty()) {
            form->ctCheckBoxOptions->setChecked(true);
            form->ApplicationEvents1Idle();
            QTest::qWait(200);
            window.grab().save(shots + QStringLiteral("/journal-order-form.png"));
        }
        {
            TFillCatch caught(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_СЧЕТУ"), QStringLiteral("FillJournalOrder"), FillJournalOrder, RegisterJournalOrders,
                              [&books, byDate](TDNReport& r) {
                                  if (!r.DataSet3)
                                      return;
                                  // Each list line has the account code before the first "=" and
                                  // the field suffix after the last one. A line "62=7" in the
                                  // debit list maps field "_D7" to "D|62"; the same line in the
                                  // credit list maps "_C7" to "C|62".
                                  std::map<QString, QString> columns;   // field -> "D|code"
                                  for (const auto& [list, side] : {std::pair{r.ReportList1, "D"}, std::pair{r.ReportList2, "C"}})
                                      if (list)
                                          for (const QString& line : *list)
                                              columns[QLatin1Char('_') + QLatin1String(side) + line.section(QLatin1Char('='), -1)] =
                                                  QLatin1String(side) + QLatin1Char('|') + line.section(QLatin1Char('='), 0, 0).trimmed();
                                  TDnDataSet& t = *r.DataSet3;
                                  for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
                                      // Rows whose _ISCUR_ isn't "0" are passed over; adding them
                                      // in would change the sums below.
                                      if (DataLayer::ValueText(t.GetFieldValue(QStringLiteral("_ISCUR_"))).trimmed() != QLatin1String("0"))
                                          continue;
                                      // By date the key starts with the day, as in "10.01|D|62".
                                      // By account just the row of 51 is taken, and its figures go
                                      // under "Счет", the key HledgerJournalOrders uses for the
                                      // quarter's totals.
                                      const QString row = byDate ? t.GetFieldValue(QStringLiteral("_DATE_")).toDate().toString(QStringLiteral("dd.MM"))
                                                                 : DataLayer::ValueText(t.GetFieldValue(QStringLiteral("_CODEACC_"))).trimmed();
                                      if (!byDate && row != QLatin1String("51"))
                                          continue;
                                      // Turnovers are added up, so several rows of one day and
                                      // correspondent make one figure. The balance below is
                                      // assigned instead, so the day's last row decides; it is
                                      // debit less credit, and a credit balance comes out
                                      // negative.
                                      for (const auto& [field, column] : columns)
                                          if (const qint64 v = Cents(t.GetFieldValue(field)))
                                              books.Orders[(byDate ? row : QStringLiteral("Счет")) + QLatin1Char('|') + column] += v;
                                      if (byDate)
                                          books.Orders[row + QStringLiteral("|Сальдо")] =
                                              Cents(t.GetFieldValue(QStringLiteral("_ESALDOD_"))) - Cents(t.GetFieldValue(QStringLiteral("_ESALDOC_")));
                                  }
                              });
            form->cmdGetReport->trigger();
        }
        if (byDate && !shots.isEmpty())
            GrabBuiltSheet(window, shots + QStringLiteral("/journal-order-built.png"));
        CloseSheets();
        delete form.data();
    }
}

// hledger's register of 51 over the quarter: each day's postings by side and correspondent, the
// quarter's by side and correspondent, and the balance at each day's end.
void HledgerJournalOrders(const QString& journal, TLedgerBooks& books)
{
    QString error;
    // The pattern is anchored at both ends, so postings to accounts whose names merely contain 51
    // are not taken.
    const auto postings = tJournalBalances::RegisterPostings(journal, QStringLiteral("^51$"), kEnd, &error);
    if (!error.isEmpty()) {
        books.Errors << error;
        return;
    }
    qint64 balance = 0;
    for (const tJournalBalances::TRegisterPosting& p : postings) {
        // The balance grows before the date check, so postings earlier than kBegin form the
        // opening balance without entering the turnovers. Moving this line below the check would
        // start the quarter from zero.
        balance += p.Cents;
        if (p.Date < kBegin)
            continue;
        const QString corr = p.Tags.count(QStringLiteral("corr")) ? p.Tags.at(QStringLiteral("corr")) : QString();
        const QString day = p.Date.toString(QStringLiteral("dd.MM"));
        // The sign gives the side and the amount is stored without it. From a zero balance, +10000
        // from 62 and -3000 to 60 on 10 January give "10.01|D|62" = 10000, "10.01|C|60" = 3000 and
        // "10.01|Сальдо" = 7000. The balance is overwritten by each posting, so the last one of
        // the day stays.
        const QString side = p.Cents > 0 ? QStringLiteral("|D|") : QStringLiteral("|C|");
        books.HledgerOrders[day + side + corr] += std::abs(p.Cents);
        books.HledgerOrders[QStringLiteral("Счет") + side + corr] += std::abs(p.Cents);
        books.HledgerOrders[day + QStringLiteral("|Сальдо")] = balance;
    }
}

// The turnover book of one account over the quarter, without sub-accounts: each month row's
// turnovers by correspondent.
void ReadTurnoverBook(TAppConsoleForm& window, const QString& code, TLedgerBooks& books)
{
    QPointer<TR2013RepForm> form = OpenByCommand<TR2013RepForm>(window, "cmdRunReport0102");
    if (!form) {
        books.Errors << QStringLiteral("Главная книга: no TR2013RepForm");
        return;
    }
    SetPeriod(*form, kBegin, kEnd);
    // The code is tried with a leading space first and without it when that finds nothing, which
    // AccountIdByCode shows by returning 0.
    const int account = AccountIdByCode(QLatin1Char(' ') + code);
    form->ctRefChoiceFrameAcc->TakeFoundElement(account != 0 ? account : AccountIdByCode(code));
    form->ctDBCheckBoxSSVisible->setChecked(false);
    for (QCheckBox* box : {form->ctDBCheckBoxBSaldoD, form->ctDBCheckBoxBSaldoC, form->ctDBCheckBoxOborotD, form->ctDBCheckBoxOborotC,
                           form->ctDBCheckBoxESaldoD, form->ctDBCheckBoxESaldoC, form->ctDBCheckBoxAcOborD, form->ctDBCheckBoxAcOborC})
        box->setChecked(true);
    {
        TFillCatch caught(QStringLiteral("ОТЧЕТ.ОБОРОТЫ_СЧЕТА"), QStringLiteral("FillAccountTurnovers"), FillAccountTurnovers,
                          RegisterChessboardSheets, [&books, code](TDNReport& r) {
                              // A call of the fill routine for another account is ignored, so
                              // figures can't be filed under the wrong code.
                              if (!r.DataSet3 || r.ReportText1.trimmed() != code)
                                  return;
                              TDnDataSet& set = *r.DataSet3;
                              // Reading starts at the current record, not the first, and ends
                              // where another account's rows begin. The position is remembered and
                              // put back afterwards, because the real fill routine gets the same
                              // data set next and would otherwise start past the account's rows.
                              const int at = set.ctClientDataSet1->RecNo();
                              for (; !set.ctClientDataSet1->Eof(); set.Next()) {
                                  if (DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_CODEACC_"))).trimmed() != code)
                                      break;
                                  if (set.GetFieldValue(QStringLiteral("_TYPE_")).toInt() == 1)
                                      continue;
                                  const QString month = QString::number(set.GetFieldValue(QStringLiteral("_MONTH_")).toInt());
                                  // The field name is the side and the code without dots, between
                                  // underscores: debit with "60.01" is read from "_D6001_". The
                                  // key keeps the dots, and for account 51 in January it is
                                  // "51|1|D|60.01".
                                  for (const auto& [list, side] : {std::pair{r.ReportList1, "D"}, std::pair{r.ReportList2, "C"}})
                                      if (list)
                                          for (const QString& c : *list)
                                              if (const qint64 v = Cents(set.GetFieldValue(QLatin1Char('_') + QLatin1String(side)
                                                                                           + QString(c).remove(QLatin1Char('.')) + QLatin1Char('_'))))
                                                  books.Months[code + QLatin1Char('|') + month + QLatin1Char('|') + QLatin1String(side)
                                                               + QLatin1Char('|') + c] = v;
                              }
                              set.ctClientDataSet1->SetRecNo(at);
                          });
        form->cmdGetReport->trigger();
    }
    CloseSheets();
    delete form.data();
}

// The rows of a sheet with the decimal separator the locale shows (a comma in Russian) written as
// the point xlrd's numbers have.
QStringList WithDecimalPoints(QStringList rows)
{
    // A comma is replaced only between a digit and exactly two digits, so "1234,50" becomes
    // "1234.50", while "1,234" stays because a third digit follows. The expression is static and
    // is compiled once for all sheets.
    static const QRegularExpression comma(QStringLiteral("(\\d),(\\d{2})(?!\\d)"));
    for (QString& row : rows)
        row.replace(comma, QStringLiteral("\\1.\\2"));
    return rows;
}

// The legal entity the demo's documents belong to.
int DemoLegalEntity()
{
    // The entity is taken from the first document of the journal, which presumes the demo's
    // documents share one. The result is 0 when the journal can't be opened or is empty.
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    if (!journal.Open() || journal.RecordCount() == 0)
        return 0;
    journal.First();
    return RefIdOf(journal.GetFieldValue(QStringLiteral("_IDURL_")));
}

// The purchase (book 0) or sales (book 1) book of a month: its rows and VAT total, the sheet as
// shown and as xlrd reads its .xls.
void ReadVatBook(TAppConsoleForm& window, int book, int month, TLedgerBooks& books)
{
    const QString key = QString::fromUtf8(book == 0 ? "П" : "Р") + QString::number(month);
    QPointer<TR2020RepForm> form = OpenByCommand<TR2020RepForm>(window, "cmdRunReport0501");
    if (!form) {
        books.Errors << QStringLiteral("Книга покупок (продаж): no TR2020RepForm");
        return;
    }
    form->ctRefChoiceFrameURL->TakeFoundElement(DemoLegalEntity());
    form->SetBookIndex(book);
    form->SetVariantIndex(0);
    const QDate begin(2025, month, 1);
    // The last day is found by stepping a month ahead and one day back, so February ends on
    // 28.02.2025 without a table of month lengths.
    SetPeriod(*form, begin, begin.addMonths(1).addDays(-1));
    form->ApplicationEvents1Idle();
    // Declared outside the inner scope, since the fill routine writes the .xls here while the
    // report builds; the folder is removed when the function returns.
    QTemporaryDir xls;
    {
        // Here the routine passed as `fill` does reading of its own: it calls the real one and
        // then takes the rows of the finished book. The separate reader runs before it and takes
        // the data rows. The decimal commas are changed just in the rows as shown, because the
        // .xls rows already have points.
        TFillCatch caught(QStringLiteral("ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ"), QStringLiteral("FillPurchaseSalesBook"),
                          [&books, &xls, key](TDNReport& r) {
                              FillPurchaseSalesBook(r);
                              if (r.Book) {
                                  books.Sheets[key] = WithDecimalPoints(BookRows(*r.Book, 20));
                                  books.XlsSheets[key] = XlrdRows(*r.Book, xls.path(), 20);
                              }
                          },
                          RegisterVatBooks, [&books, key](TDNReport& r) {
                              TDnDataSet& t = *r.MainDataSet;
                              for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
                                  // _SUM_ includes the VAT, so the net is the difference: 120.00
                                  // with 20.00 of VAT gives 10000 and 2000 in the row text.
                                  // ReadSourceBooks needs no such step, as SUM in its file is
                                  // already net.
                                  const qint64 vat = Cents(t.GetFieldValue(QStringLiteral("_NDS_")));
                                  // 20 % goes to the other-rate columns.
                                  books.BookRows[key] << QStringLiteral("%1|%2|%3|%4/%5")
                                                             .arg(DataLayer::ValueText(t.GetFieldValue(QStringLiteral("_SFPNUM_"))).trimmed())
                                                             .arg(Cents(t.GetFieldValue(QStringLiteral("_SUM_"))) - vat)
                                                             .arg(vat)
                                                             .arg(Cents(t.GetFieldValue(QStringLiteral("_SUMFREED_"))))
                                                             .arg(Cents(t.GetFieldValue(QStringLiteral("_SUMNDSD_"))));
                                  books.BookVat[key] += vat;
                              }
                              // Both this list and the source list are sorted, so the comparison
                              // doesn't depend on the order of rows.
                              books.BookRows[key].sort();
                          });
        form->cmdGetReport->trigger();
    }
    CloseSheets();
    delete form.data();
}

// The rows of the demo's book documents by month: "number|net|vat|other-rate net/vat" in kopecks.
void ReadSourceBooks(const QString& folder, TLedgerBooks& books)
{
    QFile f(QDir(folder).filePath(QStringLiteral("documents.tsv")));
    if (!f.open(QIODevice::ReadOnly)) {
        books.Errors << f.fileName() + QStringLiteral(": ") + f.errorString();
        return;
    }
    QString current;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A line without a leading tab starts a document, with its kind in the first field and its
        // ISO date in the third; the tabbed lines below it are its rows. Kinds other than the two
        // books leave `current` empty, which skips their rows.
        if (!line.startsWith(QLatin1Char('\t'))) {
            const QString kind = fields.value(0);
            const int month = QDate::fromString(fields.value(2), Qt::ISODate).month();
            current = kind == QStringLiteral("КНИГА_ПОКУПОК")  ? QStringLiteral("П") + QString::number(month)
                      : kind == QStringLiteral("КНИГА_ПРОДАЖ") ? QStringLiteral("Р") + QString::number(month)
                                                               : QString();
            continue;
        }
        if (current.isEmpty())
            continue;
        std::map<QString, QString> values;
        // The value is everything after the first "=", so it may contain that sign itself. A name
        // that is absent yields an empty string, which counts as 0 in the amounts.
        for (const QString& field : fields)
            values[field.section(QLatin1Char('='), 0, 0)] = field.section(QLatin1Char('='), 1);
        const QString number = current.startsWith(QStringLiteral("П")) ? values[QStringLiteral("SFPNUM")] : values[QStringLiteral("SFNUM")];
        books.SourceRows[current] << QStringLiteral("%1|%2|%3|%4/%5")
                                         .arg(number)
                                         .arg(qRound64(values[QStringLiteral("SUM")].toDouble() * 100))
                                         .arg(qRound64(values[QStringLiteral("NDS")].toDouble() * 100))
                                         .arg(qRound64(values[QStringLiteral("SUMFREED")].toDouble() * 100))
                                         .arg(qRound64(values[QStringLiteral("SUMNDSD")].toDouble() * 100));
    }
    for (auto& [key, rows] : books.SourceRows)
        rows.sort();
}

qint64 HledgerAmount(QString amount)
{
    // Quotes, the currency and the thousands commas go before the conversion: "RUB -1,234.50"
    // gives -123450. Text that is no number gives 0, and the caller skips it.
    return qRound64(amount.remove(QLatin1Char('"')).remove(QStringLiteral("RUB")).remove(QLatin1Char(',')).trimmed().toDouble() * 100);
}

// hledger's monthly turnovers of an account (with those below it) by correspondent, each side
// apart: the account's debit against a correspondent is that correspondent's credit postings tagged
// with the account, so one query per side gives every correspondent (rolled up to its top level).
void HledgerMonths(const QString& journal, const QString& code, TLedgerBooks& books)
{
    // The debit side is found through the other account's negative postings. If 51 receives 500.00
    // from 62, the posting to 62 is -500.00 tagged corr:51; the cell gives -50000, and its sign is
    // turned to store "51|1|D|62" = 50000.
    for (const bool debit : {true, false}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A UTF-8 locale is set for the child process, because hledger decodes its input by the
        // locale and can fail on Cyrillic text under a plain C one.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("hledger"),
                {QStringLiteral("-f"), journal, QStringLiteral("balance"), QStringLiteral("--flat"), QStringLiteral("--monthly"),
                 QStringLiteral("tag:corr=^%1(\\..*)?$").arg(code), debit ? QStringLiteral("amt:<0") : QStringLiteral("amt:>0"),
                 QStringLiteral("-b"), kBegin.toString(Qt::ISODate), QStringLiteral("-e"), kEnd.addDays(1).toString(Qt::ISODate),
                 QStringLiteral("cur:^RUB$"), QStringLiteral("-O"), QStringLiteral("csv")});
        // A program that can't start, runs over two minutes or exits with an error ends the
        // reading of this account. The recorded error then fails the check, even if one side was
        // already stored.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            books.Errors << QStringLiteral("hledger: ") + QString::fromUtf8(p.readAllStandardError());
            return;
        }
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList months = lines.value(0).split(QLatin1Char(','));
        for (int i = 1; i < lines.size(); ++i) {
            // Amounts may hold commas of their own, so a data row is split at the
            // quote-comma-quote between cells. The header has just names and months, so a plain
            // comma is enough there.
            const QStringList cells = lines[i].split(QStringLiteral("\",\""));
            // The part before the first dot is the top-level account, so 60.01 and 60.02 both add
            // to "60".
            const QString corr = QString(cells.value(0)).remove(QLatin1Char('"')).section(QLatin1Char('.'), 0, 0);
            if (corr == QLatin1String("total"))
                continue;
            for (int m = 1; m < cells.size(); ++m)
                if (const qint64 v = HledgerAmount(cells[m])) {
                    // The header gives a month such as "2025-01"; "-01" is appended to make a full
                    // ISO date for parsing. Column m of a row belongs to column m of the header,
                    // with the account name in column 0.
                    const int month = QDate::fromString(QString(months.value(m)).remove(QLatin1Char('"')) + QStringLiteral("-01"), Qt::ISODate).month();
                    books.HledgerMonths[code + QLatin1Char('|') + QString::number(month) + (debit ? QStringLiteral("|D|") : QStringLiteral("|C|"))
                                        + corr] += debit ? -v : v;
                }
        }
    }
}

// hledger's numbers of the books over the exported journal.
void AskHledger(TLedgerBooks& books, const QString& journal)
{
    QString error;
    const QString engine = QStringLiteral("hledger");
    tJournalBalances::TQuery quarter;
    quarter.Begin = kBegin;
    // The end is the first day after the period, like the month queries below, which end on the
    // first of the next month.
    quarter.End = kEnd.addDays(1);
    quarter.Side = 1;
    qint64 all = 0;
    for (const auto& [pair, kopecks] : tJournalBalances::TopLevelPairs(engine, journal, quarter, &error)) {
        // A pair "51_62" of 50000 kopecks adds to "51|62", to the credit row under 62 and to the
        // grand total. The row and the empty column code repeat the keys of ReadChessboard,
        // without which the maps could not be equal.
        const QString debit = pair.section(QLatin1Char('_'), 0, 0), credit = pair.section(QLatin1Char('_'), 1, 1);
        books.HledgerChess[debit + QLatin1Char('|') + credit] += kopecks;
        books.HledgerChess[QStringLiteral("Кред.Обороты|") + credit] += kopecks;
        all += kopecks;
    }
    books.HledgerChess[QStringLiteral("Кред.Обороты|")] = all;
    // These accounts must be the same as those ReadLedgerBooks passes to ReadTurnoverBook, or one
    // map would have keys that the other lacks.
    for (const char* code : {"51", "60", "62"})
        HledgerMonths(journal, QString::fromLatin1(code), books);
    HledgerJournalOrders(journal, books);
    // The purchase book's VAT is deducted: 68.02 debited against 19; the sales book's is charged:
    // 68.02 credited against 90.
    for (int month = 1; month <= 3; ++month)
        for (const auto& [book, vatAccount, side] : {std::tuple{"П", "19", 1}, std::tuple{"Р", "90", -1}}) {
            tJournalBalances::TQuery q;
            q.Begin = QDate(2025, month, 1);
            q.End = q.Begin.addMonths(1);
            q.Side = side;
            q.Tag = QStringLiteral("corr");
            // The pattern takes the VAT account and its sub-accounts, so "19" also covers 19.03.
            // Of the balances that come back just 68.02 is used.
            q.Value = QLatin1String(vatAccount) + QStringLiteral("(\\..*)?");
            for (const auto& [account, kopecks] : tJournalBalances::Balances(engine, journal, q, &error))
                if (account == QLatin1String("68.02"))
                    books.HledgerVat[QString::fromUtf8(book) + QString::number(month)] += side * kopecks;
        }
    if (!error.isEmpty())
        books.Errors << error;
}

}  // namespace

void CloseSheets()
{
    // The sheets are collected as guarded pointers before the first is deleted. If deleting one
    // sheet destroys another, its pointer becomes null and the later delete does nothing, where a
    // raw pointer would dangle.
    QList<QPointer<TTableEditorForm>> sheets;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TTableEditorForm*>(w))
            sheets << f;
    for (const QPointer<TTableEditorForm>& sheet : sheets)
        delete sheet.data();
}

void GrabBuiltSheet(TAppConsoleForm& window, const QString& file)
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* sheet = qobject_cast<TTableEditorForm*>(w)) {
            // The short wait lets the maximized sheet be laid out and painted before the picture
            // of the whole main window is taken. With several sheets open each picture would
            // overwrite the last, so callers take it before CloseSheets.
            sheet->showMaximized();
            QTest::qWait(200);
            window.grab().save(file);
        }
}

TLedgerBooks ReadLedgerBooks(TAppConsoleForm& window, const QString& sourceFolder)
{
    TLedgerBooks books;
    ReadChessboard(window, books);
    ReadJournalOrders(window, books);
    for (const char* code : {"51", "60", "62"})
        ReadTurnoverBook(window, QString::fromLatin1(code), books);
    for (int book = 0; book <= 1; ++book)
        for (int month = 1; month <= 3; ++month)
            ReadVatBook(window, book, month, books);
    ReadSourceBooks(sourceFolder, books);
    // Without hledger its maps stay empty, and ExpectLedgerBooksAreHledgers leaves them out by the
    // same test. The journal lives in a temporary folder that goes at the end of this block, so
    // the queries have to finish inside it.
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        QTemporaryDir dir;
        const QString journal = dir.filePath(QStringLiteral("quarter.journal"));
        TLedgerJournalExport exporter;
        if (exporter.WriteFile(journal))
            AskHledger(books, journal);
        else
            books.Errors << exporter.Error;
    }
    // Tells that the run reached its end, not that it succeeded; failures on the way are in
    // Errors.
    books.Read = true;
    return books;
}

void ExpectLedgerBooksAreHledgers(const TLedgerBooks& books)
{
    // A failed ASSERT returns from the function at once, so books that were not read give one
    // failure instead of many.
    ASSERT_TRUE(books.Read);
    EXPECT_TRUE(books.Errors.isEmpty()) << books.Errors.join(QLatin1Char('\n')).toStdString();
    // The maps are compared as text, one "key = value" line per entry in key order, so a failure
    // shows which cells differ.
    auto text = [](const std::map<QString, qint64>& m) {
        QStringList lines;
        for (const auto& [k, v] : m)
            lines << QStringLiteral("%1 = %2").arg(k).arg(v);
        return lines.join(QLatin1Char('\n')).toStdString();
    };
    // Each month's books list exactly the rows of the demo's book documents.
    EXPECT_EQ(books.SourceRows.size(), 6u);
    for (const auto& [key, rows] : books.SourceRows) {
        // A missing book is compared as an empty text, so it fails here with its key named and
        // `at` isn't called on an absent key.
        EXPECT_EQ((books.BookRows.count(key) ? books.BookRows.at(key) : QStringList()).join(QLatin1Char('\n')).toStdString(),
                  rows.join(QLatin1Char('\n')).toStdString())
            << key.toStdString();
        EXPECT_FALSE(books.Sheets.count(key) ? books.Sheets.at(key).isEmpty() : true) << key.toStdString();
        EXPECT_EQ(books.XlsSheets.count(key) ? books.XlsSheets.at(key) : QStringList(), books.Sheets.count(key) ? books.Sheets.at(key) : QStringList())
            << key.toStdString();
    }
    // The checks above need just the source file and the reports; the ones below need hledger's
    // figures and are left out without it.
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        return;
    // Every chessboard cell, the credit row and the total are hledger's pair sums.
    EXPECT_GT(books.Chess.size(), 10u);
    // The size check before this one guards against two empty maps, which would be equal and prove
    // nothing. The same holds for the months and the orders below.
    EXPECT_EQ(text(books.Chess), text(books.HledgerChess));
    // Every month row of the turnover books of 51, 60 and 62 by correspondent.
    EXPECT_GT(books.Months.size(), 10u);
    EXPECT_EQ(text(books.Months), text(books.HledgerMonths));
    // The journal-orders of 51: each day's columns and running balance, and the quarter's columns
    // of journal-order 2 by account.
    EXPECT_GT(books.Orders.size(), 20u);
    EXPECT_EQ(text(books.Orders), text(books.HledgerOrders));
    // Each month's VAT of the purchase and sales book: the month's turnover of 68.02 against the VAT accounts.
    EXPECT_EQ(books.BookVat.size(), 6u);
    EXPECT_EQ(text(books.BookVat), text(books.HledgerVat));
}

}  // namespace tDemoLedgerBooks
