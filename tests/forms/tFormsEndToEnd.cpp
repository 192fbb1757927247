// A user's day with the entry forms, on embedded Firebird and on a dBASE folder: an operation, a
// manual entry in it and a typical operation are typed into their forms and written; the manual
// entry is posted and unposted from the journal of entries, the documents from the journal of
// documents; the typical operation's accounting certificate is printed and read back with xlrd;
// the entries are the ones written out below by hand, and the bookkeeping totals equal
// `hledger balance` over the posted entries; after unposting only the manual entry is left,
// unposted, and the totals are back where they were.

#include "forms/uD1801DocForm.h"
#include "forms/uD1901DocForm.h"
#include "forms/uEntriesDocForm.h"
#include "forms/uFormsRegistration.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"
#include "tPostingFixture.h"

#include "../platform/xls/XlsTestUtil.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "documents/uDocument.h"
#include "documents/uEntries.h"
#include "documents/uJournalDoc.h"
#include "documents/uJournalEntries.h"
#include "journals/uJournalDocForm.h"
#include "journals/uJournalEntriesForm.h"
#include "journals/uJournalsRegistration.h"
#include "platform/sheetview/uSheetWidget.h"
#include "platform/xls/uXlsBinding.h"
#include "references/uAnalitFrame.h"
#include "references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"
#include "workbook/uDnF1BookEnvironment.h"
#include "workbook/uTableEditorForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <map>

using namespace tDocumentFixture;
using namespace tFormsFixture;

namespace {

constexpr const char* kCertificateTemplate = "JURENT10";

template <bool Dbf>
class FormsEndToEnd : public TDocumentsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        TDocumentsSuite<Dbf>::SetUp();
        RegisterDocumentForms();
        RegisterEntryForms();
        RegisterJournalWindows();
        TJournalDocForm::Register();
        TTableEditorForm::Register();
        auto& host = this->Host();
        host.ReadRightHook = nullptr;
        host.WriteRightHook = nullptr;
        host.FullRightsHook = nullptr;
        static int entity = 0;
        if (!entity)
            entity = host.AddLegalEntity(QStringLiteral("СК-"), QString());
        Entity = entity;
        host.DefaultLegalEntityId = Entity;
        // The certificate's template in a forms folder of the test's own; the choice of the
        // print form takes the roubles certificate.
        QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/") + QString::fromLatin1(kCertificateTemplate) +
                        QStringLiteral(".vts"),
                    Forms.filePath(QString::fromLatin1(kCertificateTemplate) + QStringLiteral(".vts")));
        TDnF1BookEnvironment e;
        const QString forms = Forms.path();
        e.FormsDir = [forms] { return forms + QLatin1Char('/'); };
        e.DecimalSeparator = [] { return QChar(u'.'); };
        e.HandOverDir = [forms] { return forms; };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
        host.ChooseValueHook = [](const QStringList& lines, const QString&, int) {
            // The choice answers the value of the line ("name=code").
            for (const QString& line : lines)
                if (line.section(QLatin1Char('='), -1) == QString::fromLatin1(kCertificateTemplate))
                    return QString::fromLatin1(kCertificateTemplate);
            return QString();
        };
    }
    void TearDown() override
    {
        CloseForms();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TTableEditorForm*>(w) || qobject_cast<TJournalDocForm*>(w))
                delete w;
        Environment.reset();
        this->Host().ChooseValueHook = nullptr;
    }

public:
    int Entity = 0;
    QTemporaryDir Forms;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
};

using FormsEndToEndFb = FormsEndToEnd<false>;
using FormsEndToEndDbf = FormsEndToEnd<true>;

QString Code(int accountId)
{
    return AccountCodeById(accountId).trimmed();
}

// The entries of a document as "debit>credit:sum:state[H]:description" by account codes, sorted;
// state "P" posted, "-" not.
QStringList EntriesOf(int documentId)
{
    QStringList rows;
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), documentId);
    if (!set.Open())
        return {QStringLiteral("cannot open")};
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        auto v = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n))->AsValue(); };
        if (FormText(v("DEL_")) == QLatin1String("1"))
            continue;
        rows << QStringLiteral("%1>%2:%3:%4%5:%6")
                    .arg(Code(RefIdOf(v("IDACCDT_"))), Code(RefIdOf(v("IDACCCT_"))))
                    .arg(v("SUM_").toDouble(), 0, 'f', 2)
                    .arg(FormText(v("ISPOST_")) == QLatin1String("1") ? QStringLiteral("P") : QStringLiteral("-"))
                    .arg(FormText(v("ISHAND_")) == QLatin1String("1") ? QStringLiteral("H") : QString())
                    .arg(FormText(v("DESCR_")));
    }
    rows.sort();
    return rows;
}

// hledger's balance of every account over the posted entries (accounts "A<id>"), ten-thousandths;
// empty with `error` set when hledger cannot be run.
std::map<int, qint64> HledgerBalances(const QString& folder, QString* error)
{
    const QString journal = tPostingFixture::WritePostedJournal(folder);
    QProcess hledger;
    hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), journal, QStringLiteral("balance"), QStringLiteral("--flat"),
                                             QStringLiteral("-O"), QStringLiteral("csv")});
    if (!hledger.waitForFinished(60000) || hledger.exitStatus() != QProcess::NormalExit || hledger.exitCode() != 0) {
        *error = QStringLiteral("hledger: ") + QString::fromUtf8(hledger.readAllStandardError()) + hledger.errorString();
        return {};
    }
    std::map<int, qint64> result;
    // "account","balance"
    for (const QByteArray& line : hledger.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> cells = line.split(',');
        if (cells.size() != 2 || !cells[0].startsWith("\"A"))
            continue;
        const QString account = QString::fromUtf8(cells[0]).remove(QLatin1Char('"'));
        const qint64 value = qRound64(QString::fromUtf8(cells[1]).remove(QLatin1Char('"')).toDouble() * 10000);
        if (value != 0)
            result[account.mid(1).toInt()] += value;
    }
    return result;
}

// The register's net turnovers restricted to the accounts given.
std::map<int, qint64> Totals(const QList<int>& accounts)
{
    std::map<int, qint64> all = tPostingFixture::RegisterNetTurnovers();
    std::map<int, qint64> result;
    for (int a : accounts)
        result[a] = all.count(a) ? all[a] : 0;
    return result;
}

// The certificate's sheet as rows of cells joined by "|", read by xlrd from the .xls written from
// the editor window's book.
QStringList CertificateRows(TTableEditorForm* editor, const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("справка.xls"));
    uXlsBinding::WriteBookFile(*editor->ctF1Book->Book(), path, F1::FileExcel97);
    const QString py = XlsTestUtil::PythonWithXlrd();
    if (py.isEmpty())
        return {QStringLiteral("xlrd missing")};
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
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The journal of documents in its window, on the document's row.
QPointer<TJournalDocForm> JournalOn(int documentId)
{
    auto* journal = new TJournalDoc(nullptr, QString(), true, false);
    if (!journal->ShowForm(false, -1, QString())) {
        delete journal;
        return nullptr;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TJournalDocForm*>(w); f && f->Journal == journal) {
            if (!f->Journal->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(documentId)))
                return nullptr;
            f->ApplicationEvents1Idle();
            return f;
        }
    return nullptr;
}

// Posts or unposts a document from the journal of documents, every question answered as given.
void PostFromJournal(int documentId, const QList<int>& answers, const QStringList& questions)
{
    QPointer<TJournalDocForm> journal = JournalOn(documentId);
    ASSERT_TRUE(journal) << documentId;
    TScriptedMessageBoxes boxes;
    for (int a : answers)
        boxes.Queue(a);
    journal->cmdMakeActions->trigger();
    QStringList asked;
    for (const auto& a : boxes.Asked())
        asked << a.Text;
    EXPECT_EQ(asked, questions);
    delete journal.data();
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
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, question);
}

// Adds a row with "Новая строка" and leaves the row page for the grid.
void NewRow(TCustomDocumentForm* form)
{
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->cmdCustomAddElement->isEnabled());
    form->cmdCustomAddElement->trigger();
}

QAction* CommandOf(TDocFormCommands* commands, const QString& caption)
{
    for (QAction* a : commands->Actions->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

template <typename T>
void UsersDay(T& t)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    const int a8402 = AccountIdByCode(QStringLiteral(" 84.02")), a8401 = AccountIdByCode(QStringLiteral(" 84.01")),
              a1001 = AccountIdByCode(QStringLiteral(" 10.01"));
    ASSERT_GT(a8402, 0);
    ASSERT_GT(a8401, 0);
    ASSERT_GT(a1001, 0);
    const QList<int> accounts = {a8402, a8401, a1001};
    const std::map<int, qint64> before = Totals(accounts);
    static int serial = 0;
    const QString suffix = QString::number(++serial);

    // The typical operation's business operation: one entry per row, the row's accounts.
    const QString operationName = QStringLiteral("Типовая проводка ") + suffix;
    const int operation = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                          {{QStringLiteral("OWNER_"), t.Host().KindId(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"))},
                                           {QStringLiteral("DESCR_"), operationName},
                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                           {QStringLiteral("DEL_"), QStringLiteral("0")}});
    ASSERT_GT(t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), operation},
                                                                      {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                      {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                      {QStringLiteral("DESCR_"), QStringLiteral("По строке")},
                                                                      {QStringLiteral("ISLOCAL_"), QStringLiteral("1")},
                                                                      {QStringLiteral("ALGORITM_"), QStringLiteral("ДОК.СУМ.")},
                                                                      {QStringLiteral("SHACCDT_"), QStringLiteral("СчТЧ")},
                                                                      {QStringLiteral("SHACCCT_"), QStringLiteral("КСчТЧ")}}),
              0);

    // 1. The operation: header typed, a row added to its table, written.
    int operationDoc = 0;
    {
        auto* doc = new TDocument(nullptr, QStringLiteral("ОПЕРАЦИЯ"), 0, true, false);
        const QWidgetList before = QApplication::topLevelWidgets();
        ASSERT_TRUE(OpenDocumentForm(doc, domNew));
        QPointer<TD1801DocForm> form = LastOf<TD1801DocForm>(before);
        ASSERT_TRUE(form);
        Type(form, "ctDBEditDocNum", QStringLiteral("ОП-") + suffix);
        Type(form, "ctDBEditDocDate", QStringLiteral("13.06.2024"));
        Type(form, "ctDBEditDocDescr", QStringLiteral("Операция дня"));
        NewRow(form);
        EXPECT_EQ(form->ctDBGrid->model()->rowCount(), 1);
        ASSERT_TRUE(Press(form, "ctBitBtnOK"));
        operationDoc = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
        ASSERT_GT(operationDoc, 0);
        delete form.data();
    }
    {
        std::unique_ptr<TDocument> stored(new TDocument(nullptr, QStringLiteral("ОПЕРАЦИЯ"), operationDoc, true, false));
        EXPECT_EQ(stored->Rows->RecordCount(), 1);
        EXPECT_EQ(RefIdOf(stored->Rows->GetFieldValue(QStringLiteral("_CONNECT_"))), operationDoc);
        EXPECT_EQ(FormText(stored->HeaderValue(QStringLiteral("_DESCR_"))), QStringLiteral("Операция дня"));
    }

    // 2. A manual entry in the operation: number, date, sum, description and both accounts typed.
    int entryId = 0;
    {
        auto* entries = new TEntries(nullptr, 0, operationDoc);
        const QWidgetList before = QApplication::topLevelWidgets();
        ASSERT_TRUE(entries->OpenForm(4));
        QPointer<TEntriesDocForm> form = LastOf<TEntriesDocForm>(before);
        ASSERT_TRUE(form);
        Type(form, "ctDBEditDocSum", QStringLiteral("150.50"));
        Type(form, "ctDBEditDocDescr", QStringLiteral("Ручная проводка"));
        // The accounts typed as the user types them, without the stored leading blank.
        form->ctAnalitFrameBS->TypeAccountCode(QStringLiteral("84.02"));
        form->ctAnalitFrameKS->TypeAccountCode(QStringLiteral("84.01"));
        ASSERT_EQ(RefIdOf(form->Entries->EntrySet->GetFieldValue(QStringLiteral("_IDACCDT_"))), a8402);
        ASSERT_EQ(RefIdOf(form->Entries->EntrySet->GetFieldValue(QStringLiteral("_IDACCCT_"))), a8401);
        ASSERT_TRUE(Press(form, "ctBitBtnOK"));
        entryId = RefIdOf(form->Entries->EntrySet->GetFieldValue(QStringLiteral("_ID_")));
        ASSERT_GT(entryId, 0);
        delete form.data();
    }
    const QString manual = QStringLiteral("84.02>84.01:150.50:%1H:Ручная проводка");
    EXPECT_EQ(EntriesOf(operationDoc), QStringList{manual.arg(QLatin1Char('-'))});

    // 3. The manual entry posted and unposted from the journal of entries.
    PostEntryFromJournal(entryId, QStringLiteral("Провести проводку?"));
    EXPECT_EQ(EntriesOf(operationDoc), QStringList{manual.arg(QLatin1Char('P'))});
    {
        const std::map<int, qint64> now = Totals(accounts);
        EXPECT_EQ(now.at(a8402) - before.at(a8402), 1505000);
        EXPECT_EQ(now.at(a8401) - before.at(a8401), -1505000);
    }
    PostEntryFromJournal(entryId, QStringLiteral("Отменить проведение проводки?"));
    EXPECT_EQ(EntriesOf(operationDoc), QStringList{manual.arg(QLatin1Char('-'))});
    EXPECT_EQ(Totals(accounts), before);

    // 4. The typical operation: header typed, the business operation found by its name, two rows
    // typed on the row page.
    int typical = 0;
    {
        auto* doc = new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), 0, true, false);
        const QWidgetList before = QApplication::topLevelWidgets();
        ASSERT_TRUE(OpenDocumentForm(doc, domNew));
        QPointer<TD1901DocForm> form = LastOf<TD1901DocForm>(before);
        ASSERT_TRUE(form);
        Type(form, "ctDBEditDocNum", QStringLiteral("ТО-") + suffix);
        Type(form, "ctDBEditDocDate", QStringLiteral("14.06.2024"));
        TRefChoiceFrame* choice = form->ctRefChoiceFrameSmartHOper;
        choice->ShowFindBox();
        choice->FindTextChanged(operationName);
        ASSERT_EQ(choice->FoundIDs.size(), 1);
        choice->TakeFoundElement(choice->FoundIDs.first().toInt());
        ASSERT_EQ(RefIdOf(form->Document->JournalValue(QStringLiteral("_IDHOPER_"))), operation);
        struct TRow
        {
            const char* Debit;
            const char* Credit;
            const char* Sum;
            const char* Descr;
        };
        for (const TRow& r : {TRow{"84.02", "84.01", "100.00", "Строка 1"}, TRow{"10.01", "84.02", "25.25", "Строка 2"}}) {
            NewRow(form);
            form->ctPageControl->setCurrentIndex(form->RowPageIndex);
            form->ctAnalitFrameEltBS->TypeAccountCode(QString::fromLatin1(r.Debit));
            form->ctAnalitFrameEltKS->TypeAccountCode(QString::fromLatin1(r.Credit));
            Type(form, "ctDBEditEltSum", QString::fromLatin1(r.Sum));
            Type(form, "ctDBEditGridDescr", QString::fromUtf8(r.Descr));
        }
        ASSERT_TRUE(Press(form, "ctBitBtnOK"));
        typical = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
        ASSERT_GT(typical, 0);
        delete form.data();
    }
    {
        std::unique_ptr<TDocument> stored(new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), typical, true, false));
        EXPECT_EQ(stored->Rows->RecordCount(), 2);
        EXPECT_DOUBLE_EQ(stored->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 125.25);
    }
    EXPECT_TRUE(EntriesOf(typical).isEmpty()) << "no entries before posting";

    // 5. Both documents posted from the journal of documents: one entry per row of the typical
    // operation; the operation's manual entry posted with it.
    PostFromJournal(typical, {IDYES}, {QStringLiteral("Провести документ?")});
    PostFromJournal(operationDoc, {IDYES}, {QStringLiteral("Провести документ?")});
    EXPECT_EQ(EntriesOf(typical), (QStringList{QStringLiteral("10.01>84.02:25.25:P:Строка 2"),
                                               QStringLiteral("84.02>84.01:100.00:P:Строка 1")}));
    EXPECT_EQ(EntriesOf(operationDoc), QStringList{manual.arg(QLatin1Char('P'))});
    {
        const std::map<int, qint64> now = Totals(accounts);
        EXPECT_EQ(now.at(a8402) - before.at(a8402), 1505000 + 1000000 - 252500);
        EXPECT_EQ(now.at(a8401) - before.at(a8401), -1505000 - 1000000);
        EXPECT_EQ(now.at(a1001) - before.at(a1001), 252500);
        // The totals of every account equal hledger's balances of the posted entries.
        QString error;
        const std::map<int, qint64> hledger = HledgerBalances(t.Forms.path(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        std::map<int, qint64> all = tPostingFixture::RegisterNetTurnovers();
        EXPECT_EQ(all, hledger);
    }

    // 6. The typical operation's accounting certificate, printed from its form and read back.
    {
        auto* doc = new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), typical, true, false);
        const QWidgetList before = QApplication::topLevelWidgets();
        ASSERT_TRUE(OpenDocumentForm(doc, domEdit));
        QPointer<TD1901DocForm> form = LastOf<TD1901DocForm>(before);
        ASSERT_TRUE(form);
        form->ApplicationEvents1Idle();
        QAction* certificate = CommandOf(form->Commands.get(), QStringLiteral("Бухгалтерская справка"));
        ASSERT_TRUE(certificate);
        const QWidgetList beforePrint = QApplication::topLevelWidgets();
        TScriptedMessageBoxes unexpected;   // printing asks nothing
        certificate->trigger();
        QPointer<TTableEditorForm> editor = LastOf<TTableEditorForm>(beforePrint);
        ASSERT_TRUE(editor) << "the certificate's editor window";
        const QStringList rows = CertificateRows(editor, t.Forms.path());
        const QString text = rows.join(QLatin1Char('\n'));
        EXPECT_EQ(rows.value(0), QStringLiteral("|Бухгалтерская справка")) << text.toStdString();
        // Columns: number, date, debit, its analytics, credit, its analytics, sum, description.
        QStringList printed;
        QString total;
        for (const QString& r : rows) {
            const QStringList c = r.split(QLatin1Char('|'));
            if (c.value(5) == QStringLiteral("Итого:"))
                total = c.value(6);
            else if (c.value(2) == QStringLiteral("84.02") || c.value(2) == QStringLiteral("10.01"))
                printed << c.value(2) + QLatin1Char('>') + c.value(4) + QLatin1Char(':') + c.value(6) + QLatin1Char(':') + c.value(7);
        }
        printed.sort();
        EXPECT_EQ(printed, (QStringList{QStringLiteral("10.01>84.02:25.25:Строка 2"), QStringLiteral("84.02>84.01:100.00:Строка 1")}))
            << text.toStdString();
        EXPECT_EQ(total, QStringLiteral("125.25")) << text.toStdString();
        delete editor.data();
        delete form.data();
    }

    // 7. Both unposted from the journal of documents (the manual entry kept): only the manual entry
    // is left, unposted, and the totals are back.
    PostFromJournal(typical, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
    // Both storages ask whether the manual entries go too: No keeps them.
    PostFromJournal(operationDoc, {IDYES, IDNO},
                    {QStringLiteral("Отменить проведение документа?"), QStringLiteral("Удалять проводки, введенные вручную?")});
    EXPECT_TRUE(EntriesOf(typical).isEmpty()) << EntriesOf(typical).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(EntriesOf(operationDoc), QStringList{manual.arg(QLatin1Char('-'))});
    EXPECT_EQ(Totals(accounts), before);
}

TEST_F(FormsEndToEndFb, AnOperationAManualEntryAndATypicalOperationArePostedPrintedAndUnposted) { UsersDay(*this); }
TEST_F(FormsEndToEndDbf, AnOperationAManualEntryAndATypicalOperationArePostedPrintedAndUnposted) { UsersDay(*this); }

}  // namespace
