// A person renamed in its element form, opened from the persons' window, with 10,000 rows linked to
// it on embedded Firebird (4,000 employees' cards, 4,000 employees in departments, 2,000 children):
// the form's write of the new name, which carries the name into every linked row through the books
// with their protocol; side by side in the same run, isql-fb running the equivalent UPDATE
// statements (the person by its id, each book by the person's column, one commit) on a database of
// the same four tables (the book columns and the person's column), rows, key indexes and
// forced-writes setting.
#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "windows/elementforms/uElementForms.h"
#include "windows/elementforms/uPersonRefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefElementFactory.h"
#include "windows/references/uReferenceForm.h"
#include "shell/console_services/tServicesFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <benchmark/benchmark.h>

namespace bench_person_rename {

constexpr int kPerson = 50001;
constexpr int kEmployees = 4000;
constexpr int kDepartmentRows = 4000;
constexpr int kChildren = 2000;
// 4,000 + 4,000 + 2,000 = 10,000 rows; the person's own row comes on top, so a complete rename
// touches 10,001.
constexpr int kLinked = kEmployees + kDepartmentRows + kChildren;
// The new names have a different patronymic, so rows still carrying this one are not counted as
// renamed.
const QString kOldName = QStringLiteral("Смирнов Алексей Петрович");

// What both benchmarks share, built once by Context. Error is empty when both databases are ready,
// and the benchmarks test it before touching Persons or IsqlDb. The temporary folder holds the
// reference database for as long as the context lives.
struct TContext
{
    std::unique_ptr<tServicesFixture::TConfiguration> Config;
    TReferenceForm* Persons = nullptr;
    QTemporaryDir IsqlDir;
    QString IsqlDb;
    QString Error;
};

// The linked rows of one book as one block: ids from `first`, codes numbered from 1.
QString LinkedRows(const char* table, int first, int count)
{
    // A first of 100000 with a count of 4000 gives ids 100001 to 104000 and codes 1 to 4000.
    // IDFIZL_ holds the person's id, which is the column the reference updates select by.
    return QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                          "INSERT INTO %2 (ID_, CONNECT_, OWNER_, PARENT_, CODE_, DESCR_, ELEMENT_, DEL_, LVL_, IDFIZL_) "
                          "VALUES (:I + %3, 0, 0, 0, :I, '%4', '1', '0', 0, %5); I = I + 1; END END")
        .arg(count)
        .arg(QString::fromLatin1(table))
        .arg(first)
        .arg(kOldName)
        .arg(kPerson);
}

// The same statements fill both databases, so a change here keeps the two sides equal. The
// person's row names no IDFIZL_; in the reference table that column then takes its default of 0.
QStringList Rows()
{
    return {QStringLiteral("INSERT INTO SET0147 (ID_, CONNECT_, OWNER_, PARENT_, CODE_, DESCR_, ELEMENT_, DEL_, LVL_) "
                           "VALUES (%1, 0, 0, 0, '501', '%2', '1', '0', 0)")
                .arg(kPerson)
                .arg(kOldName),
            LinkedRows("SET0606", 100000, kEmployees), LinkedRows("SET0138", 200000, kDepartmentRows),
            LinkedRows("SET0046", 300000, kChildren)};
}

// The key index that the restructuring gives every table.
QStringList KeyIndexes()
{
    QStringList indexes;
    // Both places of %1 are replaced by the one arg call, so the index name carries the table's
    // name.
    for (const char* table : {"SET0147", "SET0606", "SET0138", "SET0046"})
        indexes << QStringLiteral("CREATE UNIQUE INDEX DN_%1_ID ON %1 (ID_)").arg(QString::fromLatin1(table));
    return indexes;
}

// Prepares the form's side first and the isql side second, on the first call; later calls return
// the same object. The order matters: the reference database takes its forced-writes setting from
// the console that has been started.
TContext& Context()
{
    static TContext ctx;
    // Config is set before anything can fail, so a failed preparation is not tried again and its
    // Error reaches the second benchmark too.
    if (ctx.Config)
        return ctx;
    TScriptedMessageBoxes quiet;
    ctx.Config = std::make_unique<tServicesFixture::TConfiguration>();
    if (!ctx.Config->Failure.isEmpty()) {
        ctx.Error = QStringLiteral("no configuration: ") + ctx.Config->Failure;
        return ctx;
    }
    // The indexes come before the rows here and in the reference script, so both databases fill
    // tables that are already indexed. All of it is in place before the console starts.
    ctx.Config->Exec(KeyIndexes() + Rows());
    if (!ctx.Config->Start()) {
        ctx.Error = QStringLiteral("the configuration did not start");
        return ctx;
    }
    TReferenceForm::Register();
    TRefElementFactory::Install();
    RegisterElementForms();
    auto* book = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА"));
    book->ListMode = true;
    book->OpenGroupTree();
    ctx.Persons = new TReferenceForm(book, book->Title);
    ctx.Persons->show();
    // Handles the events of showing the window now, outside the timed part.
    QApplication::processEvents();
    // The reference database: the same tables' book columns and the person's column, the same
    // rows, indexes and forced writes.
    ctx.IsqlDb = ctx.IsqlDir.path() + QStringLiteral("/r.fdb");
    // With equal forced writes, a commit waits for the disk on both sides or on neither.
    ctx.Error = CreateIsqlDatabase(ctx.IsqlDb, ctx.Config->Console->FIBDatabase.ForcedWrites());
    if (!ctx.Error.isEmpty())
        return ctx;
    const QString text = QStringLiteral(" CHARACTER SET WIN1251 COLLATE PXW_CYRL");
    QString fill;
    // The two-argument arg fills both markers at once, putting the character set text in each
    // place of %2.
    for (const char* table : {"SET0147", "SET0606", "SET0138", "SET0046"})
        fill += QStringLiteral("CREATE TABLE %1 (ID_ INTEGER, CONNECT_ INTEGER, OWNER_ INTEGER, PARENT_ INTEGER, CODE_ CHAR(20)%2, "
                               "DESCR_ CHAR(150)%2, ELEMENT_ CHAR(1)%2, DEL_ CHAR(1)%2, LVL_ INTEGER, IDFIZL_ INTEGER DEFAULT 0);\n")
                    .arg(QString::fromLatin1(table), text);
    // The EXECUTE BLOCK statements contain semicolons, so isql must use another terminator while
    // it reads them, or it would cut each block at its first semicolon.
    fill += QStringLiteral("COMMIT;\nSET TERM ^ ;\n");
    for (const QString& statement : KeyIndexes() + Rows())
        fill += statement + QStringLiteral("^\n");
    fill += QStringLiteral("SET TERM ; ^\nCOMMIT;\nQUIT;\n");
    ctx.Error = RunIsql(ctx.IsqlDb, fill);
    return ctx;
}

// The rows of the four books that carry the name.
int RowsNamed(const QString& name)
{
    // After a complete rename the sum is 1 + 4,000 + 4,000 + 2,000 = 10,001. A book that does not
    // open adds nothing, so a smaller figure can also mean a failed read.
    int rows = 0;
    for (const char* key : {"СПРАВОЧНИК.ФИЗИЧЕСКИЕ_ЛИЦА", "СПРАВОЧНИК.СОТРУДНИКИ", "СПРАВОЧНИК.СОТРУДНИКИ_В_ПОДРАЗД", "СПРАВОЧНИК.ДЕТИ"}) {
        TDnDataSet set(nullptr, QString::fromUtf8(key), 0);
        // All rows are asked for, because the count is taken from the records held by the client
        // data set.
        set.SetFetchAll(true);
        set.AddFieldCondition(QStringLiteral("_DESCR_"), cds::Value(name));
        if (set.Open())
            rows += set.ctClientDataSet1->RecordCount();
    }
    return rows;
}

// Times only cmdWriteExecute; finding the person, opening the form, entering the name and closing
// are done with the clock paused.
void BM_PersonForm_Rename10000LinkedRows(benchmark::State& state)
{
    TContext& ctx = Context();
    if (!ctx.Error.isEmpty()) {
        state.SkipWithError(ctx.Error.left(300).toUtf8().constData());
        return;
    }
    int round = 0;
    QString name;
    for (auto _ : state) {
        state.PauseTiming();
        // The list is moved to the person and told of the change before OpenElement, so that the
        // form opens on that record.
        ctx.Persons->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(kPerson)), true);
        ctx.Persons->ctListDataSourceDataChange();
        auto* form = qobject_cast<TPersonRefForm*>(ctx.Persons->OpenElement(1));
        if (!form) {
            state.SkipWithError("no person form");
            return;
        }
        // The number makes the name differ in each round, so that there is a change to write every
        // time.
        name = QStringLiteral("Смирнов Алексей Павлович %1").arg(++round);
        form->ctDBEditDescr->setText(name);
        // The text was set by code and not typed, so the form is told explicitly that it has been
        // modified.
        form->MarkModified();
        state.ResumeTiming();
        const bool written = form->cmdWriteExecute();
        state.PauseTiming();
        // Cleared so that the form does not count as modified when it closes, even if the write
        // returned false.
        form->FIsModified = false;
        form->close();
        // Carries out deletions put off by deleteLater, which processEvents alone may leave
        // pending outside a running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        // Tested only after the form is closed, so a failed write leaves no form open.
        if (!written) {
            state.SkipWithError("the person was not written");
            return;
        }
        // The clock must be running when an iteration ends, because the library stops it itself
        // after the last one.
        state.ResumeTiming();
    }
    // Counted after the loop, so it costs no measured time; name is that of the last round.
    state.counters["rows_renamed"] = RowsNamed(name);
}
BENCHMARK(BM_PersonForm_Rename10000LinkedRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference side: the whole RunIsql call is timed, on its own database, so neither benchmark
// changes the other's rows.
void BM_Isql_RenameUpdates(benchmark::State& state)
{
    TContext& ctx = Context();
    if (!ctx.Error.isEmpty()) {
        state.SkipWithError(ctx.Error.left(300).toUtf8().constData());
        return;
    }
    int round = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Смирнов Алексей Павлович %1").arg(++round);
        QString script = QStringLiteral("UPDATE SET0147 SET DESCR_ = '%1' WHERE ID_ = %2;\n").arg(name).arg(kPerson);
        // The linked tables are selected by IDFIZL_, for which the script creates no index; only
        // ID_ has one.
        for (const char* table : {"SET0606", "SET0138", "SET0046"})
            script += QStringLiteral("UPDATE %1 SET DESCR_ = '%2' WHERE IDFIZL_ = %3;\n").arg(QString::fromLatin1(table), name).arg(kPerson);
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        const QString error = RunIsql(ctx.IsqlDb, script);
        if (!error.isEmpty())
            state.SkipWithError(error.left(300).toUtf8().constData());
    }
    QString out;
    // STARTING WITH leaves out the round number, so any round's name counts. The four counts are
    // added into one number, selected from the one-row table RDB$DATABASE.
    RunIsql(ctx.IsqlDb,
            QStringLiteral("SET HEADING OFF;\nSELECT (SELECT COUNT(*) FROM SET0147 WHERE DESCR_ STARTING WITH 'Смирнов Алексей Павлович') + "
                           "(SELECT COUNT(*) FROM SET0606 WHERE DESCR_ STARTING WITH 'Смирнов Алексей Павлович') + "
                           "(SELECT COUNT(*) FROM SET0138 WHERE DESCR_ STARTING WITH 'Смирнов Алексей Павлович') + "
                           "(SELECT COUNT(*) FROM SET0046 WHERE DESCR_ STARTING WITH 'Смирнов Алексей Павлович') FROM RDB$DATABASE;\nQUIT;\n"),
            &out);
    // With headings off the output is the bare number in white space; output that is not a number
    // gives 0. A complete run gives 10,001, as for the form.
    state.counters["rows_renamed"] = out.trimmed().toInt();
}
BENCHMARK(BM_Isql_RenameUpdates)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bench_person_rename

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(
        argc, argv,
        [](const TRatioReporter& reporter) {
            // Iterations(1) adds a suffix to the reported names, and the reporter's search by
            // prefix still finds them. Renaming either function without changing these strings
            // would silently drop the line.
            reporter.PrintRatio("BM_PersonForm_Rename10000LinkedRows", "BM_Isql_RenameUpdates", "isql-fb running the equivalent updates");
        },
        [] {
            // The console's main window, in whose area the element forms open.
            auto* main = new QMainWindow;
            main->setObjectName(QStringLiteral("AppConsoleForm"));
            main->setCentralWidget(new QMdiArea(main));
            main->resize(1000, 700);
            main->show();
        });
}
