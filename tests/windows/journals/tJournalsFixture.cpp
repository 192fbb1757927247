/*
 * Prepares the data and surroundings the journal tests share and reads results back as plain
 * lists. Account and entity ids are looked up once and kept in the static D. SetUp then runs for
 * each test, ties the console's chooser and the workbook environment to the fixture object, and
 * adds the entries on its first run. The free functions at the end need no fixture: one captures a
 * modal dialog's table, the other reads a book file through Python.
 */
#include "tJournalsFixture.h"

#include "platform/xls/XlsTestUtil.h"

#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "shell/dialogs/uChoiceDialogs.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTableWidget>

namespace tJournals {

TData JournalsSuite::D;

void JournalsSuite::SetUpTestSuite()
{
    tDocumentFixture::TDocumentsSuite<false>::SetUpTestSuite();
    // D is shared by the suites derived from this class, so a non-zero A60 means the ids are
    // already filled in. A database failure skips the lookup.
    if (D.A60 != 0 || !Db->Failure.isEmpty())
        return;
    tDocumentsHost::TDocumentsHost& h = *Db->Host;
    // Accounts of the program's own chart.
    auto account = [&h](const QString& code) {
        TDnDataSet* chart = h.ChartOfAccounts() ? h.ChartOfAccounts()->MainDataSet : nullptr;
        if (!chart)
            return 0;
        // Codes are compared whole after trimming, so "60" finds account 60 and not 60.01. No
        // match gives 0, as does a missing chart.
        cds::ClientDataSet* c = chart->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            if (chart->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == code)
                return RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
        return 0;
    };
    D.A60 = account(QStringLiteral("60"));
    D.A6001 = account(QStringLiteral("60.01"));
    D.A50 = account(QStringLiteral("50.01"));
    D.A10 = account(QStringLiteral("10.01"));
    D.L1 = h.AddLegalEntity(QStringLiteral("ЖА-"), QString());
    D.L2 = h.AddLegalEntity(QStringLiteral("ЖБ-"), QString());
}

void JournalsSuite::SetUp()
{
    tDocumentFixture::TDocumentsSuite<false>::SetUp();
    Console().ReadRightHook = nullptr;
    Console().WriteRightHook = nullptr;
    Console().FullRightsHook = nullptr;
    // The hook captures this fixture object, so TearDown must clear it before the object goes.
    // Each call uses up one answer: with a single text in Chosen the first call returns it and the
    // second gets an empty one.
    Console().ChooseValueHook = [this](const QStringList& lines, const QString&, int) {
        ChooserLines = lines;
        return Chosen.isEmpty() ? QString() : Chosen.takeFirst();
    };
    Forms = std::make_unique<QTemporaryDir>();
    for (const QString& code : {"JURENT10", "JURENT11", "JURENT20", "JURENT30"})
        QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/") + code + QStringLiteral(".vts"),
                    Forms->filePath(code + QStringLiteral(".vts")));
    TDnF1BookEnvironment e;
    // The path is copied into the lambdas because they run after SetUp has returned and its locals
    // are gone.
    const QString forms = Forms->path();
    e.FormsDir = [forms] { return forms + QLatin1Char('/'); };
    e.DecimalSeparator = [] { return QChar(u'.'); };
    e.HandOverDir = [forms] { return forms; };
    Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
    // The entries are added once per process, and later tests reuse their ids from D. AddEntry is
    // not static, so it needs a fixture object, which SetUpTestSuite does not have.
    static bool entries = false;
    if (!entries) {
        entries = true;
        D.AutoPosted = AddEntry(QDate(2024, 3, 1), D.A10, D.A6001, 100, D.L1, false, true, QStringLiteral("1"));
        D.HandOpen = AddEntry(QDate(2024, 3, 2), D.A6001, D.A50, 40, D.L1, true, false, QStringLiteral("2"));
        D.HandPosted = AddEntry(QDate(2024, 3, 3), D.A50, D.A10, 7, D.L2, true, true, QStringLiteral("3"));
        D.NoEntity = AddEntry(QDate(2024, 3, 4), D.A10, D.A50, 5, 0, false, false, QStringLiteral("4"));
    }
}

void JournalsSuite::TearDown()
{
    Environment.reset();
    Console().ChooseValueHook = nullptr;
    Console().WriteRightHook = nullptr;
    Console().FullRightsHook = nullptr;
}

int JournalsSuite::AddEntry(const QDate& date, int debit, int credit, double sum, int entity, bool hand, bool posted,
                            const QString& number, int document, double sumCur, int currency, int anl1Ct)
{
    return Host().AddRow(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"),
                         {{QStringLiteral("DOCDATE_"), date},
                          {QStringLiteral("DOCNUM_"), number},
                          {QStringLiteral("IDACCDT_"), debit},
                          {QStringLiteral("IDACCCT_"), credit},
                          {QStringLiteral("SUM_"), sum},
                          {QStringLiteral("SUMCUR_"), sumCur},
                          {QStringLiteral("COL_"), 1.5},
                          {QStringLiteral("IDCUR_"), currency},
                          {QStringLiteral("IDANL1CT_"), anl1Ct},
                          {QStringLiteral("IDURL_"), entity},
                          {QStringLiteral("CONNECT_"), document},
                          {QStringLiteral("NPP_"), 1},
                          {QStringLiteral("DESCR_"), QStringLiteral("Проводка ") + number},
                          {QStringLiteral("ISHAND_"), hand ? QStringLiteral("1") : QStringLiteral("0")},
                          {QStringLiteral("ISPOST_"), posted ? QStringLiteral("1") : QStringLiteral("0")},
                          {QStringLiteral("DEL_"), QStringLiteral("0")}});
}

QList<int> JournalsSuite::ShownIds(TDnDataSet* set)
{
    QList<int> ids;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    if (c->IsEmpty())
        return ids;
    // The walk moves the data set's cursor, so the current row's id is kept and located again
    // afterwards. An empty set has no such row and has returned already.
    const int current = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    for (c->First(); !c->Eof(); c->Next())
        ids << RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    set->LocateRecord(QStringLiteral("_ID_"), cds::Value(current));
    return ids;
}

QStringList ItogSumLinesOf(const std::function<void()>& command)
{
    QStringList shown;
    // The runner reads the table and answers Rejected, so the command goes on as after a cancel.
    // It holds a reference to the local list and must be removed before this function returns. A
    // dialog without the table adds no lines.
    SetModalRunner([&shown](QDialog& dialog) {
        auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("ctValueListEditorItog"));
        for (int r = 0; list && r < list->rowCount(); ++r)
            shown << list->item(r, 0)->text() + QLatin1Char('=') + list->item(r, 1)->text();
        return int(QDialog::Rejected);
    });
    command();
    SetModalRunner({});
    return shown;
}

QStringList XlrdRows(const QString& file, int cols)
{
    const QString py = XlsTestUtil::PythonWithXlrd();
    if (py.isEmpty())
        return {QStringLiteral("xlrd missing")};
    // Numbers are printed with two decimals, so 1250.5 reads as 1250.50, while texts are trimmed.
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "s = b.sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    cells = []\n"
        "    for c in range(min(s.ncols, int(sys.argv[2]))):\n"
        "        v = s.cell_value(r, c)\n"
        "        cells.append(v.strip() if isinstance(v, str) else '%.2f' % v)\n"
        "    while cells and cells[-1] == '': cells.pop()\n"
        "    print('|'.join(cells))\n");
    int rc = -1;
    const QString out = XlsTestUtil::RunPython(py, script, {file, QString::number(cols)}, &rc);
    if (rc != 0)
        return {out};
    QStringList lines = out.split(QLatin1Char('\n'));
    // Empty rows inside the sheet stay as empty lines, which keeps list positions equal to sheet
    // rows; those at the end go, together with the piece after the last line break.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace tJournals
