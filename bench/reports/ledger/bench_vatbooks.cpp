// The purchase book of a quarter over 5,000 posted book documents of two rows each (18 % and the
// other rate) on embedded Firebird: the form's whole "Отчет" run (the walk over the journal of
// documents, the book rows with those of one supplier invoice merged, the sheet built from the
// program's template), against isql-fb summing the same rows by VAT rate in one statement.
// DN_BENCH_VAT_BOOKS sets the number of book documents (5,000 by default).

#include "bench/service/processing/uBenchProcessingHost.h"
#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uMessageBox.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uVatBooks.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/ledger/uR2020RepForm.h"
#include "reports/workbook/uDNReportCustom.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uTableEditorForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Anything but a positive whole number in the variable (not set, zero, negative, text) gives
// 5,000. It is read anew on each call, and the row check after the form's run counts on the same
// answer that sized the book.
int Books()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_VAT_BOOKS");
    return n > 0 ? n : 5000;
}

// The quarter's posted purchase books written in one sending per table.
struct TBookWorld
{
    // Members go in reverse order of declaration, so the environment and the host are destroyed
    // before the folders they work in are removed.
    QTemporaryDir Dir, Forms;
    QString File;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    int Entity = 0;
    QString Failure;

    // Each step that fails records its reason in Failure and returns, which can leave Host or
    // Environment null. The benchmarks must therefore look at Failure before they touch the rest.
    TBookWorld()
    {
        File = BenchLocation(Dir.path(), QStringLiteral("INTERBASE"), QStringLiteral("b.gdb"));
        Host = OpenBenchHost(QStringLiteral("INTERBASE"), File);
        if (!Host) {
            Failure = QStringLiteral("database not made");
            return;
        }
        // The one entity that owns all the documents; the form's filter and the isql-fb query both
        // select by it.
        Entity = Host->AddLegalEntity(QStringLiteral("КН-"), QString());
        const int supplier = Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Поставщик")}});
        const QString kind = QStringLiteral("КНИГА_ПОКУПОК");
        const auto open = OpenForAppending;
        auto journal = open(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")), headers = open(QStringLiteral("ДОКУМЕНТ.") + kind),
             rows = open(QStringLiteral("ДОК.ТАБЛИЦА.") + kind);
        TDnDataSet journals(nullptr, QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"));
        // The journal's id is found by its kind; when the list does not open or has no such
        // record, the documents get 0.
        const int bookJournal = journals.Open() && journals.LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ЖУРНАЛ.КНИГА_ПОКУПОК")),
                                                                         true, cds::LocateDefault)
                                    ? int(journals.GetFieldValue(QStringLiteral("_ID_")).toInt())
                                    : 0;
        const int kindId = Host->KindId(kind);
        for (int d = 0; d < Books(); ++d) {
            // Amounts and dates follow from the number alone, so each run builds the same book.
            // For d = 100: net18 = 100 + 3 = 103, netOther = 50 + 9 = 59, the date 17.02.2024.
            // Days stop at 28, so that the date is valid in February too, and months at 3, which
            // keeps all documents inside the quarter.
            const double net18 = 100 + d % 97, netOther = 50 + d % 13;
            const QDate date(2024, 1 + d % 3, 1 + d % 28);
            journal->Insert();
            journal->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(kindId));
            journal->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(bookJournal));
            journal->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity));
            journal->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QString::number(d + 1)));
            journal->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
            // The id returned here ties the two rows below to their document; the isql-fb query
            // joins on the same pair, J.ID_ = R.CONNECT_.
            const int id = PostAppendedDocument(*journal, *headers);
            for (int npp = 1; npp <= 2; ++npp) {
                const bool first = npp == 1;
                rows->Insert();
                rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
                rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
                rows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(supplier));
                // The invoice number takes in the row number (С-1-1 and С-1-2 for the first
                // document), so no two rows share an invoice. Rows of one invoice are merged in
                // the book, and a shared number would break the expected count of two rows per
                // document.
                rows->SetFieldValue(QStringLiteral("_SFPNUM_"), cds::Value(QStringLiteral("С-%1-%2").arg(d + 1).arg(npp)));
                rows->SetFieldValue(QStringLiteral("_SFPDATE_"), cds::Value(date));
                rows->SetFieldValue(QStringLiteral("_ITEMDATE_"), cds::Value(date));
                rows->SetFieldValue(QStringLiteral("_ISAVANS_"), cds::Value(QStringLiteral("0")));
                // Row 1 fills only the 18 % columns and row 2 only those of the other rate, with
                // 20 as that rate. For d = 0 they carry 100 with tax 18, and 50 with tax 10. Row 1
                // keeps 0 in STNDSDOP_, so grouping by that column gives two groups.
                rows->SetFieldValue(QStringLiteral("_SUMFREE18_"), cds::Value(first ? net18 : 0.0));
                rows->SetFieldValue(QStringLiteral("_SUMNDS18_"), cds::Value(first ? net18 * 0.18 : 0.0));
                rows->SetFieldValue(QStringLiteral("_SUMFREED_"), cds::Value(first ? 0.0 : netOther));
                rows->SetFieldValue(QStringLiteral("_SUMNDSD_"), cds::Value(first ? 0.0 : netOther * 0.2));
                rows->SetFieldValue(QStringLiteral("_STNDSDOP_"), cds::Value(first ? 0.0 : 20.0));
                // The net sum without tax, whichever rate the row has; the query adds NDS_ to get
                // the gross, 100 + 18 = 118 for the first row.
                rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(first ? net18 : netOther));
                rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(first ? net18 * 0.18 : netOther * 0.2));
                rows->Post();
            }
        }
        // The journal goes first, then the headers and the rows that refer to its records; the
        // first set refused ends the building.
        for (auto* set : {journal.get(), headers.get(), rows.get()})
            if (!set->ApplyUpdates(false)) {
                Failure = QStringLiteral("books not written");
                return;
            }
        // QFile::copy does not overwrite and returns false when the source is missing, so a wrong
        // source folder shows up here and not as an empty sheet later.
        if (!QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/КНИГА_ПОКУПОК.vts"), QDir(Forms.path()).filePath(QStringLiteral("КНИГА_ПОКУПОК.vts")))) {
            Failure = QStringLiteral("no template");
            return;
        }
        TDnF1BookEnvironment e;
        // The lambda keeps `this`, so the world must stay at one address while the environment is
        // in force. The slash is added because QTemporaryDir::path() ends without one.
        e.FormsDir = [this] { return Forms.path() + QLatin1Char('/'); };
        e.DecimalSeparator = [] { return QChar(u'.'); };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
        // Answers the choice of template with the code the file was copied under, whatever report
        // asks. The hook is static and stays set after the constructor.
        TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("КНИГА_ПОКУПОК"); };
    }
};

TBookWorld& World()
{
    return BenchWorld<TBookWorld>();
}

// The form's run over the quarter: the book table and the built sheet, its window closed after.
void BM_PurchaseBookForm(benchmark::State& state)
{
    TBookWorld& world = World();
    if (!world.Failure.isEmpty()) {
        state.SkipWithError(world.Failure.toUtf8().constData());
        return;
    }
    SetMessagesSuppressed(true);
    int rows = 0;
    for (auto _ : state) {
        // Opening the form and filling its settings are kept out of the time.
        state.PauseTiming();
        auto* report = new TDNReport(nullptr, QStringLiteral("ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ"), QStringLiteral("Книга покупок (продаж)"), 0, false);
        QPointer<TR2020RepForm> form;
        // Execute does not hand the form back, so it is looked for among the application's
        // widgets. The last match wins, which is why each pass deletes its form before the next
        // one opens another.
        if (report->Execute(QString(), false))
            for (QWidget* w : QApplication::allWidgets())
                if (auto* f = qobject_cast<TR2020RepForm*>(w))
                    form = f;
        if (!form) {
            delete report;
            state.SkipWithError("no form");
            return;
        }
        form->ctRefChoiceFrameURL->TakeFoundElement(world.Entity);
        form->SetBookIndex(0);
        form->SetVariantIndex(0);
        form->ctDBEditBDate->setText(QStringLiteral("01.01.2024"));
        form->ctDBEditEDate->setText(QStringLiteral("31.03.2024"));
        // No event loop turns between the settings and the run, so the idle handler is called by
        // hand, after the last setting.
        form->ApplicationEvents1Idle();
        state.ResumeTiming();
        form->cmdGetReportExecute();
        state.PauseTiming();
        // Read before the form is deleted; a missing table counts as 0 rows and fails the check
        // after the loop.
        rows = form->ReportTable ? form->ReportTable->RecordCount() : 0;
        // Sheets are only marked for deletion here: deleting one at once would also destroy its
        // child widgets, whose pointers may still be ahead in the list.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* sheet = qobject_cast<TTableEditorForm*>(w))
                sheet->deleteLater();
        delete form.data();
        // Carries out the deferred deletions now, since no event loop runs between passes and the
        // sheets would otherwise pile up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The timer must be running again when the next pass calls PauseTiming.
        state.ResumeTiming();
    }
    // A run that lost or merged rows would give a time for less work, so it is reported as an
    // error: 5,000 documents must give 10,000 rows. Only the last pass is checked.
    if (rows != 2 * Books())
        state.SkipWithError(QStringLiteral("the book has %1 rows of %2").arg(rows).arg(2 * Books()).toUtf8().constData());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PurchaseBookForm)->Iterations(3)->Unit(benchmark::kMillisecond);

// isql-fb summing the same book rows of the quarter by rate, in one statement.
void BM_IsqlBookRowsByRate(benchmark::State& state)
{
    TBookWorld& world = World();
    if (!world.Failure.isEmpty()) {
        state.SkipWithError(world.Failure.toUtf8().constData());
        return;
    }
    // The data sets are made just to learn the database's own table names, which the script needs
    // because isql-fb knows nothing of the program's names.
    const QString journal = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).TableName;
    const QString rows = TDnDataSet(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.КНИГА_ПОКУПОК")).TableName;
    const QString script = QStringLiteral("SET HEADING OFF;\nSELECT R.STNDSDOP_, SUM(R.SUMFREE18_), SUM(R.SUMNDS18_), SUM(R.SUMFREED_), "
                                          "SUM(R.SUMNDSD_), SUM(R.SUM_ + R.NDS_) FROM %1 R JOIN %2 J ON J.ID_ = R.CONNECT_ WHERE "
                                          "J.DOCDATE_ BETWEEN '2024-01-01' AND '2024-03-31' AND J.IDURL_ = %3 AND J.ISPOST_ = '1' AND "
                                          "J.DEL_ = '0' GROUP BY R.STNDSDOP_;\nQUIT;\n")
                               .arg(rows, journal)
                               .arg(world.Entity);
    for (auto _ : state) {
        // The timer is stopped around the call and the state passed in, so what counts is the part
        // RunIsqlTimed times itself.
        state.PauseTiming();
        const QString error = RunIsqlTimed(state, *world.Host, world.File, script);
        state.ResumeTiming();
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
    }
}
BENCHMARK(BM_IsqlBookRowsByRate)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(
        argc, argv,
        [](const TRatioReporter& reporter) {
            // The names repeat those of the benchmark functions, so renaming one means changing it
            // here too.
            reporter.PrintRatio("BM_PurchaseBookForm", "BM_IsqlBookRowsByRate", "isql-fb summing the same book rows by VAT rate");
        },
        [] {
            // Passed as a callback and not called in main itself; the world's constructor makes
            // none of these registrations, unlike the worlds of the other ledger benchmarks.
            RegisterLedgerReports();
            RegisterVatBooks();
            TTableEditorForm::Register();
        });
}
