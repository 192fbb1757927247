/*
 * Stores documents and accounting entries directly, opens the journal window on them and reads
 * back what it lists or what the storage holds, for tests on either of two storages. A test
 * creates its entity and documents and sets the console's defaults first, then opens the window,
 * which finds them in place. Hooks, default ids and the user row belong to the console that the
 * windows work with, so the suite resets them when a test ends, after closing the windows.
 */
#include "tJournalDocFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataLayerCommon.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "windows/journals/uItogSumForm.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uChoiceDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>

namespace tJournalDocFixture {

using namespace tDocumentFixture;

// QPointers are collected before anything is deleted, so a window destroyed together with another
// is skipped as null. The list of selection windows is emptied too; otherwise a choice window that
// a failed test left there would still be on it for the next test.
void CloseJournalWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TJournalDocForm*>(w))
            windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    ReferenceServices()->SelectionWindows.clear();
}

// Swaps the modal runner for one that reads the dialog instead of showing it, runs the action, and
// puts the former runner back. The dialog is answered Rejected, so the action goes on as after a
// dismissed dialog. Should two totals dialogs come up, their lines add up while the caption is
// that of the last.
TShownList ShownItogLines(const std::function<void()>& action)
{
    TShownList shown;
    const TModalRunner previous = SetModalRunner([&shown](QDialog& dialog) {
        auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("ctValueListEditorItog"));
        if (!list)
            return int(QDialog::Rejected);
        shown.Shown = true;
        shown.Caption = dialog.windowTitle();
        shown.Titles = QStringList{list->horizontalHeaderItem(0)->text(), list->horizontalHeaderItem(1)->text()};
        for (int r = 0; r < list->rowCount(); ++r)
            shown.Lines << list->item(r, 0)->text() + QLatin1Char('=') + list->item(r, 1)->text();
        // An untouched form supplies the default width, so the difference is what the shown dialog
        // added; 0 means the default was kept.
        TItogSumForm plain;
        shown.ExtraFirstColumn = list->columnWidth(0) - plain.ctValueListEditorItog->columnWidth(0);
        return int(QDialog::Rejected);
    });
    action();
    SetModalRunner(previous);
    return shown;
}

// Tries the code as given and then with a leading blank: 51 is looked up as "51" and, if that
// gives 0, as " 51", so either way of keeping codes in the chart works.
int AccountId(const QString& code)
{
    TBookkeepingTotals totals;
    const int id = totals.Chart().IdByCode(code);
    return id ? id : totals.Chart().IdByCode(QLatin1Char(' ') + code);
}

// Counterparty and contract go into the first and second analytics; the other three are 0.
void PostEntry(int entity, int account, int party, int contract, bool debit, double sum, int sector)
{
    PostEntryWith(entity, account, {party, contract, 0, 0, 0}, debit, sum, sector);
}

// With debit true the account goes to _IDACCDT_ and the analytics to _IDANL1DT_ up to _IDANL5DT_,
// while account 51 takes _IDACCCT_; with false the sides change places. The entry is stored before
// the totals are touched, so a record that could not be written does not change the register. A
// failed ASSERT leaves just this helper, not the calling test.
void PostEntryWith(int entity, int account, const std::array<int, 5>& analytics, bool debit, double sum, int sector)
{
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    entries.AddCondition(QStringLiteral("ID_ = -1"), true);
    ASSERT_TRUE(entries.Open());
    entries.Insert();
    const QString side = debit ? QStringLiteral("DT_") : QStringLiteral("CT_");
    const QString other = debit ? QStringLiteral("CT_") : QStringLiteral("DT_");
    entries.SetFieldValue(QStringLiteral("_IDACC") + side, cds::Value(account));
    for (int i = 0; i < 5; ++i)
        entries.SetFieldValue(QStringLiteral("_IDANL%1").arg(i + 1) + side, cds::Value(analytics[i]));
    entries.SetFieldValue(QStringLiteral("_IDACC") + other, cds::Value(AccountId(QStringLiteral("51"))));
    entries.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
    entries.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate::currentDate()));
    entries.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
    entries.SetFieldValue(QStringLiteral("_IDUA_"), cds::Value(sector));
    entries.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
    entries.Post();
    ASSERT_TRUE(entries.ApplyUpdates());
    TBookkeepingTotals totals;
    ASSERT_TRUE(totals.PostEntryRecord(&entries, true)) << totals.LastError.toStdString();
}

template <bool Dbf>
void TJournalSuite<Dbf>::SetUp()
{
    TDocumentsSuite<Dbf>::SetUp();
    TJournalDocForm::Register();
    Console().ReadRightHook = nullptr;
    Console().WriteRightHook = nullptr;
    Console().FullRightsHook = nullptr;
    Console().ChooseValueHook = nullptr;
}

// Windows go first, while the console data they work on still exists. The console's pointer to the
// user row is cleared before FUser frees that row, so it is not left pointing at a deleted
// dataset.
template <bool Dbf>
void TJournalSuite<Dbf>::TearDown()
{
    CloseJournalWindows();
    Console().ReadRightHook = nullptr;
    Console().WriteRightHook = nullptr;
    Console().FullRightsHook = nullptr;
    Console().ChooseValueHook = nullptr;
    Console().DefaultLegalEntityId = 0;
    Console().DefaultUaId = 0;
    Console().UserDataSet = nullptr;
    FUser.reset();
}

template <bool Dbf>
int TJournalSuite<Dbf>::NewEntity(const QString& prefix)
{
    const int id = this->Host().AddLegalEntity(prefix, QString());
    Console().RefreshCachedDataSets();
    return id;
}

// The code is the first five letters of the name, so names alike in those letters give the same
// code.
template <bool Dbf>
int TJournalSuite<Dbf>::NewSector(const QString& name)
{
    const int id = this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"),
                                       {{QStringLiteral("CODE_"), name.left(5)},
                                        {QStringLiteral("DESCR_"), name},
                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    Console().RefreshCachedDataSets();
    return id;
}

// Fills the journal record by hand after the row is added, so its sums and flags are those of the
// given description. Posted sets the flag; no posting is called here. Returns 0 when the kind
// could not be loaded.
template <bool Dbf>
int TJournalSuite<Dbf>::Store(const TStoredDoc& s)
{
    auto doc = NewDocument(s.Kind, s.Date, s.Number, s.Entity);
    EXPECT_TRUE(doc->Loaded) << s.Kind.toStdString();
    if (!doc->Loaded)
        return 0;
    if (doc->Rows)
        AddRow(*doc, 1, s.Sum, 1, s.Vat);
    TDnDataSet* j = doc->JournalRecord;
    j->Edit();
    j->SetFieldValue(QStringLiteral("_IDUA_"), cds::Value(s.Sector));
    j->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(s.Sum));
    j->SetFieldValue(QStringLiteral("_DOCNDS_"), cds::Value(s.Vat));
    j->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(s.Posted));
    j->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(s.Deleted));
    j->SetFieldValue(QStringLiteral("_ISVTCNDS_"), cds::Value(s.IncludesVat));
    j->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(s.Party));
    j->SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(s.Contract));
    j->SetFieldValue(QStringLiteral("_IDACCKAG_"), cds::Value(s.Account));
    j->SetFieldValue(QStringLiteral("_ISOPL_"), cds::Value(s.Paid));
    j->SetFieldValue(QStringLiteral("_JINFO_"), cds::Value(s.Info));
    j->Post();
    EXPECT_TRUE(doc->ApplyDocument());
    return doc->ConnectId;
}

// A journal whose window did not open is deleted here. Otherwise the window is recognised by its
// Journal pointer, not by class alone, so journals already open are not mistaken for it.
template <bool Dbf>
QPointer<TJournalDocForm> TJournalSuite<Dbf>::Open(const QString& key)
{
    auto* journal = new TJournalDoc(nullptr, key, true, false);
    if (!journal->ShowForm(false, -1, QString())) {
        delete journal;
        return nullptr;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TJournalDocForm*>(w); f && f->Journal == journal)
            return f;
    return nullptr;
}

// Walks the dataset from First to the end, which also brings in records not read so far, then
// returns to the former row by a bookmark. If that record is gone, the cursor stays where the walk
// ended.
template <bool Dbf>
QList<int> TJournalSuite<Dbf>::ListedIds(TJournalDocForm* form)
{
    QList<int> ids;
    cds::ClientDataSet* rows = form->Journal->MainDataSet->ctClientDataSet1;
    const cds::Bookmark mark = rows->GetBookmark();
    for (rows->First(); !rows->Eof(); rows->Next())
        ids << RefIdOf(rows->FieldByName(QStringLiteral("ID_"))->AsValue());
    if (rows->BookmarkValid(mark))
        rows->GotoBookmark(mark);
    return ids;
}

// Reads through a dataset of its own, so it shows what was written and not what the window holds.
// The column is given without its leading underscore: DEL_ becomes _DEL_.
template <bool Dbf>
QString TJournalSuite<Dbf>::Stored(int id, const QString& column)
{
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true);
    if (set.RecordCount() == 0)
        return QString();
    return DataLayer::ValueText(set.GetFieldValue(QLatin1Char('_') + column)).trimmed();
}

// The row is posted into the dataset and not applied to the storage, so the users book itself
// stays as it was. Dates are passed as dates, other values as text. FUser owns the dataset and the
// console just points at it.
template <bool Dbf>
void TJournalSuite<Dbf>::SetUserOptions(const QVariantMap& values)
{
    FUser = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"));
    FUser->AddCondition(QStringLiteral("ID_ = -1"), true);
    ASSERT_TRUE(FUser->Open());
    FUser->Insert();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        FUser->SetFieldValue(QLatin1Char('_') + it.key(), it.value().typeId() == QMetaType::QDate
                                                               ? cds::Value(it.value().toDate())
                                                               : cds::Value(it.value().toString()));
    FUser->Post();
    Console().UserDataSet = FUser.get();
}

QString KindTitleOf(TAppConsole& console, const QString& kind)
{
    TDnDataSet* kinds = console.DataSetByName(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind), true, cds::LocateDefault);
    return DataLayer::ValueText(kinds->GetFieldValue(QStringLiteral("_DESCR_"))).trimmed();
}

// The handler is called outright, so the list is narrowed even when the title was already the
// current one and the combo reports no change.
void SelectKind(TJournalDocForm* form, const QString& title)
{
    const int index = form->ctComboBoxDoc->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    form->ctComboBoxDoc->setCurrentIndex(index);
    form->ctComboBoxDocChange();
}

// The member bodies are not in the header, so both storage variants must be instantiated here for
// the test files to link.
template class TJournalSuite<false>;
template class TJournalSuite<true>;

}  // namespace tJournalDocFixture
