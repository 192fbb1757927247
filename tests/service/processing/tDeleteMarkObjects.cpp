// Deletion of marked objects through its window on both storages: marked unposted documents of the
// period go whole (header, rows, entries, journal record), posted and unopenable ones stay; a
// deletion that fails before its commit leaves the document whole; marked book records go when
// nothing uses them and stay, listed with their first use, when a document or an entry's analytic
// names them; the protocol is saved where the user chooses and read back.

#include "tProcessingFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "service/processing/uDeleteMarkObjects.h"
#include "service/processing/uDeleteMarkObjectsForm.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QScopeGuard>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tProcessingFixture;

namespace tDeleteMarkObjects {

// Gives the tests a window set to the year 2023 and ways to count what is left of a document,
// through the data layer or through a separate reader of the database. The tests write documents
// and book records first, mark some of them, run the window and compare counts, label and
// protocol. T::value true stands for the dBASE folder.
template <typename T>
class DeleteMarked : public TProcessingSuite<T::value>
{
public:
    // Returns a window ready to run, owned by the caller. Both options must be off in a new
    // window, so nothing is deleted unless it was asked for. EXPECT is used because ASSERT cannot
    // be placed in a function that returns a value.
    std::unique_ptr<TDeleteMarkObjectsForm> Window(bool documents, bool records)
    {
        auto form = std::make_unique<TDeleteMarkObjectsForm>();
        EXPECT_FALSE(form->ctCheckIsDelDocument->isChecked());
        EXPECT_FALSE(form->ctCheckIsDelReference->isChecked());
        // The dates go in as text through the mask edit, the way a user types them. A document of
        // 2024 falls outside this period.
        form->ctInitDateStringFrameBDate->ctMaskEdit->setText(QStringLiteral("01.01.2023"));
        form->ctInitDateStringFrameEDate->ctMaskEdit->setText(QStringLiteral("31.12.2023"));
        form->ctCheckIsDelDocument->setChecked(documents);
        form->ctCheckIsDelReference->setChecked(records);
        return form;
    }
    // Returns the texts of the boxes that came up, so comparing with a list of one message also
    // shows that no other question was asked.
    QStringList Run(TDeleteMarkObjectsForm& form, std::initializer_list<int> answers = {IDOK}) { return RunAnswering(form, answers); }
    // Copies the list's texts in order, because the lines about one object stand together and are
    // checked by their distance from each other.
    QStringList Protocol(TDeleteMarkObjectsForm& form)
    {
        QStringList lines;
        for (int i = 0; i < form.ctListBoxNotDeleted->count(); ++i)
            lines << form.ctListBoxNotDeleted->item(i)->text();
        return lines;
    }
    // The rows of a document's tables: journal record, header, rows, entries.
    QString Parts(int id)
    {
        // The journal record is found by its own ID_, the other three tables by CONNECT_ with the
        // same number. A document with two rows and one entry gives "1/1/2/1", and one deleted
        // whole gives "0/0/0/0".
        return QStringLiteral("%1/%2/%3/%4")
            .arg(CountRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("ID_"), id))
            .arg(CountRows(QStringLiteral("ДОКУМЕНТ.") + QString::fromUtf8(kKind), QStringLiteral("CONNECT_"), id))
            .arg(CountRows(QStringLiteral("ДОК.ТАБЛИЦА.") + QString::fromUtf8(kKind), QStringLiteral("CONNECT_"), id))
            .arg(CountRows(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), QStringLiteral("CONNECT_"), id));
    }
    // The same by the independent reader of the Firebird database (the dBASE folder by the data layer).
    QString StoredParts(int id)
    {
        if (T::value)
            return Parts(id);
        // These two datasets are not opened; they only turn the kind's name into the table names
        // needed by the query.
        TDnDataSet header(nullptr, QStringLiteral("ДОКУМЕНТ.") + QString::fromUtf8(kKind));
        TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + QString::fromUtf8(kKind));
        // One query returns the four counts in a single row, in the same form as Parts, since
        // RDB$DATABASE holds exactly one row. The R| prefix marks the result line in the tool's
        // output and is gone from what IsqlRows returns.
        const QStringList got = tDocumentFixture::IsqlRows(
            this->Host(), QStringLiteral("select 'R|' || (select count(*) from JURN0001 where ID_ = %1) || '/' || "
                                         "(select count(*) from %2 where CONNECT_ = %1) || '/' || "
                                         "(select count(*) from %3 where CONNECT_ = %1) || '/' || "
                                         "(select count(*) from JURN0002 where CONNECT_ = %1) from RDB$DATABASE")
                              .arg(id)
                              .arg(header.TableName, rows.TableName));
        // value(0) gives an empty text when the query returned nothing, so the comparison in the
        // test fails instead of reading past the end of the list.
        return got.value(0);
    }
    // The description is built from the code, so "УД2Ф" becomes "Фирма УД2Ф", and the protocol
    // lines can be put together from the code alone.
    int Counterparty(const QString& code, bool marked)
    {
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), code},
                                                                            {QStringLiteral("DESCR_"), QStringLiteral("Фирма ") + code},
                                                                            {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                            {QStringLiteral("DEL_"), marked ? QStringLiteral("1") : QStringLiteral("0")}});
    }
    // Changes one field of a stored journal record without going through the document, which
    // allows values a document would not get by itself, such as a kind that does not exist.
    void SetJournalValue(int id, const char* key, const cds::Value& value)
    {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        journal.AddCondition(journal.IdTerm(QStringLiteral("ID_"), id), true);
        ASSERT_TRUE(journal.Open());
        tDocumentFixture::SetValue(&journal, key, value);
        ASSERT_TRUE(journal.ApplyUpdates(false));
    }
};

using Storages = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(DeleteMarked, Storages);

// A marked, unposted document inside the period would qualify for deletion, so the options alone
// keep it here.
TYPED_TEST(DeleteMarked, WithBothOptionsOffNothingIsDeleted)
{
    const int op = this->Host().AddRowEntryOperation(QString::fromUtf8(kKind), QStringLiteral("Удаление выкл"), QStringLiteral("ДОК.СУМ."));
    const int doc = WriteDocument(this->Entity, op, QStringLiteral("У0"), QDate(2023, 2, 1), {{5, "10.01", "60.01"}});
    MarkDocument(doc, true);
    auto form = this->Window(false, false);
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Обработка выполнена!")});
    EXPECT_EQ(form->ctLabelOperation->text(), QStringLiteral("УДАЛЕНО ДОК.: [0]; ЗАПИСЕЙ СПР-КОВ [0]. НЕ УДАЛЕНО [0]"));
    // The last figure is 0 because the document was not posted and has no entries.
    EXPECT_EQ(this->Parts(doc), QStringLiteral("1/1/1/0"));
    // The mark is taken off again, as a later run over 2023 on the same data would delete this
    // document and count it.
    MarkDocument(doc, false);
}

// Five documents differ in one respect each: one is to be deleted, and the others stay because
// they are posted, unmarked, of an unknown kind or outside the period.
TYPED_TEST(DeleteMarked, MarkedUnpostedDocumentsGoWholeAndTheOthersStay)
{
    const int op = this->Host().AddRowEntryOperation(QString::fromUtf8(kKind), QStringLiteral("Удаление документов"), QStringLiteral("ДОК.СУМ."));
    const int e = this->Entity;
    const int gone = WriteDocument(e, op, QStringLiteral("У1"), QDate(2023, 3, 1), {{10, "10.01", "60.01"}, {5, "41.01", "60.01"}});
    // An unposted document has no entries from posting, so a manual one is added to show that
    // entries go with the document too.
    AddManualEntry(gone, e, "41.01", "10.01", 2);
    const int posted = WriteDocument(e, op, QStringLiteral("У2"), QDate(2023, 3, 2), {{20, "10.01", "60.01"}});
    const int kept = WriteDocument(e, op, QStringLiteral("У3"), QDate(2023, 3, 3), {{30, "10.01", "60.01"}});
    const int unknown = WriteDocument(e, op, QStringLiteral("У4"), QDate(2023, 3, 4), {{40, "10.01", "60.01"}});
    const int later = WriteDocument(e, op, QStringLiteral("У5"), QDate(2024, 3, 5), {{50, "10.01", "60.01"}});
    // Posting comes before marking, so the document is both posted and marked when the run meets
    // it.
    ASSERT_TRUE(PostDocument(posted, true));
    for (int id : {gone, posted, unknown, later})
        MarkDocument(id, true);
    // A kind that cannot be opened: the document is kept whole and listed.
    this->SetJournalValue(unknown, "_IDCODE_", cds::Value(987654));
    // Confirms that all four tables have rows beforehand; otherwise zeros after the run would
    // prove nothing.
    ASSERT_EQ(this->Parts(gone), QStringLiteral("1/1/2/1"));

    // The run's row in the action journal is checked below, so a session protocol has to exist
    // while it works. The guard deletes it even when an ASSERT leaves the test early, and since it
    // is declared before the form, it does so after the form is gone.
    auto* sessionProtocol = new TJournalProtocol(&this->Host(), false, false, true);
    const auto dropProtocol = qScopeGuard([sessionProtocol] { delete sessionProtocol; });
    auto form = this->Window(true, false);
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Обработка выполнена!")});
    EXPECT_EQ(this->StoredParts(gone), QStringLiteral("0/0/0/0"));
    // The run's protocol row: its options when it began, the counter and the outcome when it ended
    // (longer together than the row's description holds: the beginning gives way).
    {
        TDnDataSet rows(nullptr, QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ"));
        rows.AddCondition(QStringLiteral("OBJTYPE_ = 'Обработка'"), true);
        ASSERT_TRUE(rows.Open());
        QStringList runs;
        // Rows without an end time are skipped, which leaves finished runs of this processing.
        // Values are trimmed because stored text may be padded with spaces.
        for (rows.First(); rows.Fetch();)
            if (rows.GetFieldValue(QStringLiteral("_OBJKIND_")).toString().trimmed() == QStringLiteral("Удаление помеч. объектов") &&
                !rows.GetFieldValue(QStringLiteral("_ETIME_")).toString().trimmed().isEmpty())
                runs << rows.GetFieldValue(QStringLiteral("_DESCR_")).toString();
        // Asserted before runs[0] is read, as the index is valid only when the list is not empty.
        ASSERT_EQ(runs.size(), 1);
        EXPECT_TRUE(runs[0].startsWith(QStringLiteral("Период с 01.01.2023 по 31.12.2023"))) << runs[0].toStdString();
        // Just one record is counted as changed: the deleted document as a whole, not its separate
        // rows and entries.
        EXPECT_TRUE(runs[0].contains(QStringLiteral("Изменено записей - 1"))) << runs[0].toStdString();
        EXPECT_TRUE(runs[0].endsWith(QStringLiteral("Обработка выполнена!"))) << runs[0].toStdString();
    }
    // The posted document keeps the one entry its posting made, while the unposted ones still have
    // none.
    EXPECT_EQ(this->StoredParts(posted), QStringLiteral("1/1/1/1"));
    EXPECT_EQ(this->StoredParts(kept), QStringLiteral("1/1/1/0"));
    EXPECT_EQ(this->StoredParts(unknown), QStringLiteral("1/1/1/0"));
    EXPECT_EQ(this->StoredParts(later), QStringLiteral("1/1/1/0"));
    // The posted document is not counted as "not deleted"; that figure covers the document whose
    // kind could not be opened.
    EXPECT_EQ(form->ctLabelOperation->text(), QStringLiteral("УДАЛЕНО ДОК.: [1]; ЗАПИСЕЙ СПР-КОВ [0]. НЕ УДАЛЕНО [1]"));
    const QStringList protocol = this->Protocol(*form);
    // An object that stays takes three lines here: a numbered marker, the object with its place,
    // and the reason.
    ASSERT_EQ(protocol.size(), 3);
    EXPECT_EQ(protocol[0], QStringLiteral("^1^"));
    EXPECT_EQ(protocol[1], QStringLiteral("Не удалено: [N. У4 от 04.03.2023] в [ДОКУМЕНТЫ]."));
    EXPECT_TRUE(protocol[2].startsWith(QStringLiteral("Вид документа не открывается"))) << protocol[2].toStdString();
    QTemporaryDir dir;
    // The deleted manual entry must be gone from the totals as well, so they are compared with
    // hledger over the remaining entries.
    EXPECT_EQ(TotalsAgainstHledger(dir.path()), QString());
    // The marked documents that survived are unmarked, so that they do not turn up in another run.
    for (int id : {posted, unknown, later})
        MarkDocument(id, false);
}

// The document has two rows and a manual entry, so a partial deletion would show in the counts.
TYPED_TEST(DeleteMarked, ADeletionThatFailsBeforeItsCommitLeavesTheDocumentWhole)
{
    const int op = this->Host().AddRowEntryOperation(QString::fromUtf8(kKind), QStringLiteral("Удаление с отказом"), QStringLiteral("ДОК.СУМ."));
    const int doc = WriteDocument(this->Entity, op, QStringLiteral("У6"), QDate(2023, 4, 1), {{10, "10.01", "60.01"}, {1, "41.01", "60.01"}});
    AddManualEntry(doc, this->Entity, "41.01", "10.01", 2);
    MarkDocument(doc, true);
    auto form = this->Window(true, false);
    // The hook is called once the document's deletions have been sent and before they are
    // committed, so throwing there tests the rollback of all four tables.
    form->Deletion->DocumentSentHook = [](int) { throw std::runtime_error("отказ диска"); };
    TScriptedMessageBoxes boxes({IDOK});
    // The command is called directly, not through a click, because Qt does not support exceptions
    // passing through a signal's delivery. The message box comes up first and the exception still
    // reaches the caller.
    EXPECT_THROW(form->cmdProcessingExecute(), std::runtime_error);
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Ошибка в ходе обработки!"));
    EXPECT_EQ(this->StoredParts(doc), QStringLiteral("1/1/2/1"));
    // The button has to be usable again after a failure, since the same window is run a second
    // time below.
    EXPECT_TRUE(form->ctBitBtnConvert->isEnabled());
    // Run again without the fault: gone whole.
    form->Deletion->DocumentSentHook = nullptr;
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Обработка выполнена!")});
    EXPECT_EQ(this->StoredParts(doc), QStringLiteral("0/0/0/0"));
}

// Four counterparties cover the cases: marked and unused, marked and named by a document, marked
// and named by an entry's analytic, and unmarked. Only the first may go.
TYPED_TEST(DeleteMarked, MarkedRecordsGoUnlessUsedAndTheUsedOnesAreListedWithTheirFirstUse)
{
    auto& host = this->Host();
    const QString tag = TypeParam::value ? QStringLiteral("Д") : QStringLiteral("Ф");
    const int unused = this->Counterparty(QStringLiteral("УД1") + tag, true);
    const int byJournal = this->Counterparty(QStringLiteral("УД2") + tag, true);
    const int byAnalytic = this->Counterparty(QStringLiteral("УД3") + tag, true);
    const int live = this->Counterparty(QStringLiteral("УД4") + tag, false);
    const int op = host.AddRowEntryOperation(QString::fromUtf8(kKind), QStringLiteral("Удаление записей"), QStringLiteral("ДОК.СУМ."));
    const int doc = WriteDocument(this->Entity, op, QStringLiteral("К1") + tag, QDate(2023, 5, 6), {{10, "10.01", "60.01"}});
    // This makes the document the first use of the second counterparty. The document itself is not
    // marked and stays.
    this->SetJournalValue(doc, "_IDKAG_", cds::Value(byJournal));
    // An entry whose debit account keeps the counterparties as its first analytic.
    const int book = host.ReferenceIdByKind(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    // The account keeps this analytic only while the object lives, so it has to last through the
    // run. The entry stores a bare number, and the account's setting is what ties that number to
    // the counterparties' book.
    tDocumentFixture::TAccountAnalyticForAWhile analytic(Account("60.01"), 1, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ASSERT_TRUE(analytic.Ok);
    ASSERT_NE(book, 0);
    const int entry = AddManualEntry(doc, this->Entity, "60.01", "10.01", 4);
    {
        TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        set.AddCondition(set.IdTerm(QStringLiteral("ID_"), entry), true);
        ASSERT_TRUE(set.Open());
        // The field is the first analytic of the debit side, which matches the entry's debit
        // account 60.01 and the analytic number 1 set above.
        tDocumentFixture::SetValue(&set, "_IDANL1DT_", cds::Value(byAnalytic));
        ASSERT_TRUE(set.ApplyUpdates(false));
    }

    auto form = this->Window(false, true);
    EXPECT_EQ(this->Run(*form), QStringList{QStringLiteral("Обработка выполнена!")});
    const QString counterparties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    EXPECT_EQ(CountRows(counterparties, QStringLiteral("ID_"), unused), 0);
    EXPECT_EQ(CountRows(counterparties, QStringLiteral("ID_"), byJournal), 1);
    EXPECT_EQ(CountRows(counterparties, QStringLiteral("ID_"), byAnalytic), 1);
    // Nothing uses this record either, but it is not marked, so it must stay.
    EXPECT_EQ(CountRows(counterparties, QStringLiteral("ID_"), live), 1);
    const QStringList protocol = this->Protocol(*form);
    // indexOf gives -1 for a missing line. The index must also be above 0, because the marker is
    // read from the line before it.
    const int first = int(protocol.indexOf(QStringLiteral("Не удалено: [УД2%1, Фирма УД2%1] в [КОНТРАГЕНТЫ].").arg(tag)));
    ASSERT_GT(first, 0) << protocol.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(protocol[first - 1].startsWith(QLatin1Char('^')));
    EXPECT_EQ(protocol.value(first + 1), QStringLiteral("Используется в: [ЖУРНАЛ.ДОКУМЕНТЫ] (N. К1%1 от 06.05.2023)").arg(tag));
    const int second = int(protocol.indexOf(QStringLiteral("Не удалено: [УД3%1, Фирма УД3%1] в [КОНТРАГЕНТЫ].").arg(tag)));
    ASSERT_GT(second, 0) << protocol.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(protocol.value(second + 1), QStringLiteral("Используется в: [ЖУРНАЛ.ПРОВОДКИ] (N. К1%1 от 06.05.2023)").arg(tag));
    // A use through an analytic takes one more line than a use in a document, and that line names
    // the account.
    EXPECT_EQ(protocol.value(second + 2), QStringLiteral("Является аналитикой счета [60.01]"));
    // The figures that follow in the label are left out of the comparison.
    EXPECT_TRUE(form->ctLabelOperation->text().startsWith(QStringLiteral("УДАЛЕНО ДОК.: [0]; ЗАПИСЕЙ СПР-КОВ [")));
    if (!TypeParam::value) {
        const QString table = TDnDataSet(nullptr, counterparties).TableName;
        // Counts two records at once: the unused one adds 0 and the one named by the document adds
        // 1, so the answer must be 1.
        const QStringList stored = tDocumentFixture::IsqlRows(
            host, QStringLiteral("select 'R|' || count(*) from %1 where ID_ in (%2, %3)").arg(table).arg(unused).arg(byJournal));
        EXPECT_EQ(stored, QStringList{QStringLiteral("1")});
    }

    // The protocol saved where the user chooses, in windows-1251.
    QTemporaryDir dir;
    // Takes the place of the save dialog and answers with this folder. It also records where the
    // dialog was opened, which should be the user's folder.
    TSaveDialogs dialogs(dir.path());
    form->ctBitBtnSaveProtocol->click();
    EXPECT_EQ(dialogs.StartedIn, host.UserFolder());
    ASSERT_EQ(form->SavedProtocolFile, QDir(dir.path()).filePath(QStringLiteral("Не_удаленные_объекты.txt")));
    // The file is decoded by a converter outside the program and compared with the list on screen.
    // The last line ends in CR LF too, and join does not add that one.
    EXPECT_EQ(IconvText(form->SavedProtocolFile), protocol.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

}  // namespace tDeleteMarkObjects
