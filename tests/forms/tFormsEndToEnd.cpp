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
#include "tFormsPosting.h"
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
using namespace tFormsPosting;

namespace {

constexpr const char* kCertificateTemplate = "JURENT10";

template <bool Dbf>
class FormsEndToEnd : public TEndToEndSuite<Dbf>
{
protected:
    void SetUp() override
    {
        TEndToEndSuite<Dbf>::SetUp();
        // The choice of the print form takes the roubles certificate.
        this->PrintTemplate = QString::fromLatin1(kCertificateTemplate);
    }
};

using FormsEndToEndFb = FormsEndToEnd<false>;
using FormsEndToEndDbf = FormsEndToEnd<true>;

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
        const QStringList rows = BookRows(editor, t.Forms.path(), QStringLiteral("справка.xls"));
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
