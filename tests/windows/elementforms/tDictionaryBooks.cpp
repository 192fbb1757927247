// The data dictionary's books over the shipped dictionary and seed rows, on Firebird and on dBASE:
// the main menu's database structure opens the tables book, "Добавить" there opens the table
// descriptor, "Заполнить структуру" copies the family's template columns, the column and index
// forms open in the table's lists, the restructuring makes the table and a row of the new book is
// written and read back. The forms' rules on these rows: a key of another table in any letter
// case is refused with the typing kept, length and decimals follow the type, the index
// expression is composed by double clicks. An older dictionary without the book columns still
// loads and restructures. On the same shipped tables: an item written with prices of all six price
// types, and a contract of the register with its period as typed text and its months chosen in
// month lists, read back by isql-fb and dbfread.

#include "windows/references/tReferencesFixture.h"
#include "windows/elementforms/tIndependentReaders.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "windows/elementforms/uElementForms.h"
#include "windows/elementforms/uR0202RefForm.h"
#include "windows/elementforms/uR0921RefForm.h"
#include "windows/elementforms/uS0001RefForm.h"
#include "windows/elementforms/uS0002RefForm.h"
#include "windows/elementforms/uS0003RefForm.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/cds/uClientDataSet.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uDataBaseOperations.h"
#include "shell/mdi/uDnDateComboBox.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

namespace {

const QString kTables = QStringLiteral("СТРУКТУРА.БД");
const QString kColumns = QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ");
const QString kIndexes = QStringLiteral("СТРУКТУРА.ИНДЕКСЫ");
const QString kNewBook = QStringLiteral("СПРАВОЧНИК.ПРОВЕРКА_СЛОВАРЯ");

void Flush()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The opening of a book from the menu's road, as the started suites have it.
struct TBookOpener : TReferencesSuite
{
    using TReferencesSuite::OpenBook;
};

int RestructureQuietly(TAppConsoleCustom& console)
{
    TScriptedMessageBoxes noQuestions;
    return RunDataBaseOperation(console, DataBaseOperations::ModeRestructure);
}

// The reference windows open over a book, newest first.
QList<TReferenceForm*> BookWindows(const QString& key)
{
    QList<TReferenceForm*> found;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* form = qobject_cast<TReferenceForm*>(w))
            if (form->Book && form->Book->RightsKey == key)
                found.prepend(form);
    return found;
}

void Choose(QWidget* form, const char* group, const QString& value)
{
    auto* box = form->findChild<QGroupBox*>(QString::fromLatin1(group));
    ASSERT_NE(box, nullptr) << group;
    for (auto* b : box->findChildren<QRadioButton*>())
        if (b->property("Value").toString() == value)
            b->click();
}

// The value of a dictionary row's column, read by a fresh data set; empty when there is no row.
QString DictionaryValue(const QString& key, const QString& condition, const QString& column)
{
    TDnDataSet set(nullptr, key, 0);
    set.AddCondition(condition);
    set.SetFetchAll(true);
    if (!set.Open() || set.RecordCount() == 0)
        return QString();
    return set.GetFieldValue(column).toString().trimmed();
}

int RowCount(const QString& key, const QString& condition)
{
    TDnDataSet set(nullptr, key, 0);
    set.AddCondition(condition);
    set.SetFetchAll(true);
    return set.Open() ? set.RecordCount() : -1;
}

// The shipped dictionary restructured into a new Firebird database is most of a test's work:
// the first test of the program keeps a closed copy of what its restructuring made, and later
// tests start from copies of it, each in a database of its own.
QString RestructuredFirebirdCopy()
{
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("restructured.fdb"));
}

// The configuration's database (closed meanwhile) copied to or from the kept copy.
bool CopyFirebirdDatabase(TAppConsoleCustom& console, bool keep)
{
    const QString database = console.Config()->DBName;
    console.CloseDatabase();
    const bool copied = keep ? QFile::copy(database, RestructuredFirebirdCopy())
                             : QFile::remove(database) && QFile::copy(RestructuredFirebirdCopy(), database);
    console.OpenDatabase();
    return copied;
}

}  // namespace

class DictionaryBooks : public ::testing::TestWithParam<const char*>
{
protected:
    std::unique_ptr<TConfiguration> Config;
    QMainWindow* Main = nullptr;

    void SetUp() override
    {
        Config = std::make_unique<TConfiguration>(QString::fromLatin1(GetParam()), false, true);
        ASSERT_TRUE(Config->Failure.isEmpty()) << Config->Failure.toStdString();
        const bool firebird = Config->Kind == QLatin1String("INTERBASE");
        if (firebird && QFileInfo::exists(RestructuredFirebirdCopy())) {
            ASSERT_TRUE(CopyFirebirdDatabase(*Config->Console, false));
        } else {
            ASSERT_EQ(RestructureQuietly(*Config->Console), 1);
            if (firebird)
                ASSERT_TRUE(CopyFirebirdDatabase(*Config->Console, true));
        }
        {
            TScriptedMessageBoxes boxes;
            ASSERT_TRUE(Config->Start());
        }
        Config->Console->FullRightsHook = [] { return true; };
        Main = new QMainWindow;
        Main->setObjectName(QStringLiteral("AppConsoleForm"));
        Main->setCentralWidget(new QMdiArea(Main));
        Main->resize(1000, 700);
        Main->show();
        TReferenceForm::Register();
        TRefElementFactory::Install();
        RegisterElementForms();
    }

    // Every window closed without its questions.
    void CloseWindows()
    {
        if (auto* area = Main ? qobject_cast<QMdiArea*>(Main->centralWidget()) : nullptr) {
            for (QMdiSubWindow* sub : area->subWindowList())
                if (auto* form = qobject_cast<TCustomElementRefForm*>(sub->widget()))
                    form->FIsModified = false;
            TScriptedMessageBoxes boxes{IDNO, IDNO, IDNO, IDNO};
            area->closeAllSubWindows();
            RunCloseQueue();
            boxes.DiscardPending();
        }
        Flush();
    }

    void TearDown() override
    {
        if (Main) {
            CloseWindows();
            delete Main;
        }
        SetReferenceFormFactory(nullptr);
        Config.reset();
    }
};

TEST_P(DictionaryBooks, ATableDescribedInTheBooksIsMadeByTheRestructuringAndHoldsARow)
{
    TMessages messages;
    // The main menu's database structure.
    OpenDatabaseStructure(Main, 104, 0);
    Flush();
    ASSERT_EQ(messages.Shown, QStringList());
    ASSERT_FALSE(BookWindows(kTables).isEmpty());
    TReferenceForm* tables = BookWindows(kTables).first();
    EXPECT_GT(ShownIds(tables).size(), 0);

    // "Добавить": a new table descriptor.
    auto* table = qobject_cast<TS0001RefForm*>(tables->OpenElement(4));
    ASSERT_NE(table, nullptr);
    auto* kind = table->findChild<QLineEdit*>(QStringLiteral("ctDBEditKind"));
    ASSERT_NE(kind, nullptr);
    table->ctDBEditCode->setText(QStringLiteral("SPR9001"));
    table->ctDBEditDescr->setText(QStringLiteral("Проверка словаря"));
    Choose(table, "ctDBRadioGroupTypeTable", QStringLiteral("2"));
    // A key of another table, in either letter case, is refused and stays as typed.
    for (const QString& twin : {QStringLiteral("справочник.параметры_нарядов"), QStringLiteral("СПРАВОЧНИК.ПАРАМЕТРЫ_НАРЯДОВ")}) {
        SCOPED_TRACE(twin.toStdString());
        kind->setText(twin);
        table->MarkModified();
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_FALSE(table->cmdWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Недопустимое значение реквизита \n[Описатель =") + twin + QStringLiteral("] !"));
        EXPECT_EQ(kind->text(), twin);
        EXPECT_EQ(RowCount(kTables, QStringLiteral("(CODE_ = 'SPR9001')")), 0);
    }
    kind->setText(kNewBook);
    table->MarkModified();
    ASSERT_TRUE(table->cmdWriteExecute());
    const int tableId = DictionaryValue(kTables, QStringLiteral("(CODE_ = 'SPR9001')"), QStringLiteral("_ID_")).toInt();
    ASSERT_GT(tableId, 0);
    EXPECT_EQ(DictionaryValue(kTables, QStringLiteral("(ID_ = %1)").arg(tableId), QStringLiteral("_KIND_")), kNewBook);
    EXPECT_EQ(DictionaryValue(kTables, QStringLiteral("(ID_ = %1)").arg(tableId), QStringLiteral("_TABLETYPE_")), QStringLiteral("2"));

    // "Изменить" on the saved descriptor, then "Заполнить структуру": the leading columns of the
    // books' template table.
    table->FIsModified = false;
    table->close();
    RunCloseQueue();
    Flush();
    tables->cmdRefreshExecute();
    ASSERT_TRUE(tables->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(tableId)), true));
    tables->ctListDataSourceDataChange();
    table = qobject_cast<TS0001RefForm*>(tables->OpenElement(1));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->ctDBEditCode->text().trimmed(), QStringLiteral("SPR9001"));
    EXPECT_EQ(table->cmdFillStructureExecute(), 9);
    const int templateId = DictionaryValue(kTables, QStringLiteral("(KIND_ = 'СПРАВОЧНИК.ПАРАМЕТРЫ_НАРЯДОВ')"), QStringLiteral("_ID_")).toInt();
    QStringList copied, templ;
    for (const auto& [owner, names] : {std::pair{tableId, &copied}, std::pair{templateId, &templ}}) {
        TDnDataSet set(nullptr, kColumns, 0);
        set.AddCondition(QStringLiteral("(OWNER_ = %1)").arg(owner));
        set.SetOrderBy(QStringLiteral("_CODE_"));
        set.SetFetchAll(true);
        ASSERT_TRUE(set.Open());
        for (set.First(); !set.ctClientDataSet1->Eof(); set.Next())
            *names << set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QLatin1Char(' ')
                          + set.GetFieldValue(QStringLiteral("_FIELD_NAME")).toString().trimmed();
    }
    EXPECT_EQ(copied, templ.mid(0, 9));
    EXPECT_EQ(copied.size(), 9);

    // A second "Структура" opens the table's column list.
    EXPECT_EQ(table->cmdFillStructureExecute(), 0);
    Flush();
    ASSERT_FALSE(BookWindows(kColumns).isEmpty());
    TReferenceForm* columns = BookWindows(kColumns).first();
    EXPECT_EQ(ShownIds(columns).size(), 9);

    // "Добавить" there: a column; length and decimals as the type allows.
    auto* column = qobject_cast<TS0002RefForm*>(columns->OpenElement(4));
    ASSERT_NE(column, nullptr);
    auto* length = column->findChild<QLineEdit*>(QStringLiteral("ctDBEditFieldLen"));
    auto* decimals = column->findChild<QLineEdit*>(QStringLiteral("ctDBEditFieldDec"));
    ASSERT_TRUE(length && decimals);
    const std::tuple<const char*, bool, bool> types[] = {
        {"N", true, true}, {"L", false, false}, {"D", false, false}, {"C", true, false},
    };
    for (const auto& [type, lengthOn, decimalsOn] : types) {
        SCOPED_TRACE(type);
        Choose(column, "ctDBRadioGroupFieldType", QString::fromLatin1(type));
        column->ApplicationEvents1Idle();
        EXPECT_EQ(length->isEnabled(), lengthOn);
        EXPECT_EQ(decimals->isEnabled(), decimalsOn);
    }
    column->FIsModified = false;

    // An index of the table, its expression composed by double clicks on the column names.
    TReferenceCustom* indexBook = TReferenceCustom::CreateForTable(nullptr, kIndexes, QStringLiteral("REF_DICT_INDEXES"));
    ASSERT_TRUE(indexBook && indexBook->IsReady());
    indexBook->SetOwnerFilter(tableId);
    ASSERT_TRUE(indexBook->Execute(false));
    Flush();
    ASSERT_FALSE(BookWindows(kIndexes).isEmpty());
    auto* index = qobject_cast<TS0003RefForm*>(BookWindows(kIndexes).first()->OpenElement(4));
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->ctListBoxFieldsName->count(), 9);
    EXPECT_EQ(index->ctListBoxFieldsName->item(0)->text(), QStringLiteral("ID_"));
    EXPECT_EQ(index->ctListBoxFieldsName->currentRow(), 0);
    index->ctListBoxFieldsName->setCurrentRow(5);
    index->ctListBoxFieldsNameDblClick();
    EXPECT_EQ(index->ctDBEditDescr->text(), QStringLiteral("DESCR_"));
    index->ctListBoxFieldsName->setCurrentRow(4);
    index->ctListBoxFieldsNameDblClick();
    EXPECT_EQ(index->ctDBEditDescr->text(), QStringLiteral("DESCR_;CODE_"));
    index->FIsModified = false;
    EXPECT_EQ(messages.Shown, QStringList());

    // The restructuring makes the table; a row of the new book is written and read back.
    ASSERT_EQ(RestructureQuietly(*Config->Console), 1);
    {
        TDnDataSet set(nullptr, kNewBook, 0);
        ASSERT_TRUE(set.IsReady);
        ASSERT_TRUE(set.Open());
        EXPECT_EQ(set.RecordCount(), 0);
        ASSERT_TRUE(set.Insert());
        set.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("001")));
        set.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Первая запись")));
        set.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
        set.Post();
        ASSERT_TRUE(set.ApplyUpdates());
    }
    EXPECT_EQ(DictionaryValue(kNewBook, QStringLiteral("(CODE_ = '001')"), QStringLiteral("_DESCR_")), QStringLiteral("Первая запись"));
    EXPECT_EQ(messages.Shown, QStringList());
}

// A column and an index added to a book's table through their forms, from the tables' list of the
// database structure: each form writes one row, under the table, with what was typed; the
// restructuring adds the column and the index to the stored table, and a row of the book keeps
// the new column's value.
TEST_P(DictionaryBooks, AColumnAndAnIndexAddedThroughTheFormsReachTheStoredTable)
{
    const QString book = QStringLiteral("СПРАВОЧНИК.ПАРАМЕТРЫ_НАРЯДОВ");
    const bool dbf = QLatin1String(GetParam()) == QLatin1String("DBF");
    TMessages messages;
    OpenDatabaseStructure(Main, 104, 0);
    Flush();
    ASSERT_FALSE(BookWindows(kTables).isEmpty());
    TReferenceForm* tables = BookWindows(kTables).first();
    const int tableId = DictionaryValue(kTables, QStringLiteral("(KIND_ = '%1')").arg(book), QStringLiteral("_ID_")).toInt();
    const QString table = DictionaryValue(kTables, QStringLiteral("(ID_ = %1)").arg(tableId), QStringLiteral("_CODE_"));
    ASSERT_GT(tableId, 0);
    const QString ofTable = QStringLiteral("(OWNER_ = %1)").arg(tableId);
    const int columnsBefore = RowCount(kColumns, ofTable);
    const int indexesBefore = RowCount(kIndexes, ofTable);
    const int allColumnsBefore = RowCount(kColumns, QString());
    const int allIndexesBefore = RowCount(kIndexes, QString());
    ASSERT_GT(columnsBefore, 0);

    // The table's group entered (a double click on it), then the table's subordinate lists: its
    // columns and its indexes.
    const int group = DictionaryValue(kTables, QStringLiteral("(ID_ = %1)").arg(tableId), QStringLiteral("_PARENT_")).toInt();
    ASSERT_GT(group, 0);
    ASSERT_TRUE(tables->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(group)), true));
    tables->OpenCurrentRow(false);
    Flush();
    auto openList = [&](const QString& caption) -> TReferenceForm* {
        if (!tables->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(tableId)), true))
            return nullptr;
        tables->ctListDataSourceDataChange();
        tables->cmdOpenSubordinatedExecute();
        const auto lines = tables->ctSubordinateListBox->findItems(caption, Qt::MatchExactly);
        if (lines.size() != 1)
            return nullptr;
        auto* list = qobject_cast<TReferenceForm*>(tables->OpenChosenSubordinate(tables->ctSubordinateListBox->row(lines.first())));
        Flush();
        return list;
    };
    TReferenceForm* columns = openList(QStringLiteral("Поля таблиц"));
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(ShownIds(columns).size(), columnsBefore);

    // "Добавить" in the column list.
    auto* column = qobject_cast<TS0002RefForm*>(columns->OpenElement(4));
    ASSERT_NE(column, nullptr);
    column->findChild<QLineEdit*>(QStringLiteral("ctDBEditKind"))->setText(QStringLiteral("ПРИМЕЧАНИЕ"));
    column->findChild<QLineEdit*>(QStringLiteral("ctDBEditFieldName"))->setText(QStringLiteral("NOTE_"));
    column->ctDBEditDescr->setText(QStringLiteral("Примечание"));
    Choose(column, "ctDBRadioGroupFieldType", QStringLiteral("C"));
    column->findChild<QLineEdit*>(QStringLiteral("ctDBEditFieldLen"))->setText(QStringLiteral("60"));
    column->findChild<QLineEdit*>(QStringLiteral("ctDBEditColumn"))->setText(QStringLiteral("Примечание"));
    column->MarkModified();
    ASSERT_TRUE(column->cmdWriteExecute());
    const QString noteRow = QStringLiteral("(FIELD_NAME = 'NOTE_')");
    EXPECT_EQ(RowCount(kColumns, QString()), allColumnsBefore + 1);
    EXPECT_EQ(RowCount(kColumns, ofTable), columnsBefore + 1);
    EXPECT_EQ(DictionaryValue(kColumns, ofTable + QStringLiteral(" and ") + noteRow, QStringLiteral("_FIELD_TYPE")), QStringLiteral("C"));
    EXPECT_EQ(DictionaryValue(kColumns, ofTable + QStringLiteral(" and ") + noteRow, QStringLiteral("_FIELD_LEN_")), QStringLiteral("60"));
    EXPECT_EQ(DictionaryValue(kColumns, ofTable + QStringLiteral(" and ") + noteRow, QStringLiteral("_KIND_")), QStringLiteral("ПРИМЕЧАНИЕ"));
    // A second write of the same form changes that row.
    column->findChild<QLineEdit*>(QStringLiteral("ctDBEditColumn"))->setText(QStringLiteral("Прим."));
    column->MarkModified();
    ASSERT_TRUE(column->cmdWriteExecute());
    EXPECT_EQ(RowCount(kColumns, QString()), allColumnsBefore + 1);
    EXPECT_EQ(DictionaryValue(kColumns, ofTable + QStringLiteral(" and ") + noteRow, QStringLiteral("_COLUMN_")), QStringLiteral("Прим."));
    EXPECT_EQ(ShownIds(columns).size(), columnsBefore + 1);

    // "Добавить" in the index list: the new column is offered and chosen by a double click.
    TReferenceForm* indexes = openList(QStringLiteral("Индексы таблиц"));
    ASSERT_NE(indexes, nullptr);
    EXPECT_EQ(ShownIds(indexes).size(), indexesBefore);
    auto* index = qobject_cast<TS0003RefForm*>(indexes->OpenElement(4));
    ASSERT_NE(index, nullptr);
    const auto offered = index->ctListBoxFieldsName->findItems(QStringLiteral("NOTE_"), Qt::MatchExactly);
    ASSERT_EQ(offered.size(), 1);
    index->ctDBEditCode->setText(QStringLiteral("NOTE"));
    index->ctListBoxFieldsName->setCurrentItem(offered.first());
    index->ctListBoxFieldsNameDblClick();
    ASSERT_TRUE(index->cmdWriteExecute());
    EXPECT_EQ(RowCount(kIndexes, QString()), allIndexesBefore + 1);
    EXPECT_EQ(RowCount(kIndexes, ofTable), indexesBefore + 1);
    EXPECT_EQ(DictionaryValue(kIndexes, ofTable + QStringLiteral(" and (CODE_ = 'NOTE')"), QStringLiteral("_DESCR_")), QStringLiteral("NOTE_"));
    EXPECT_EQ(messages.Shown, QStringList());

    // The forms and lists closed (the dictionary is read again), then the restructuring: the
    // column and the index in the stored table.
    for (QWidget* w : std::initializer_list<QWidget*>{column, index, columns, indexes})
        w->close();
    RunCloseQueue();
    Flush();
    ASSERT_EQ(RestructureQuietly(*Config->Console), 1);
    if (dbf) {
        dbase::TDbfTable& stored = Config->Console->DtbsCommon->Table(table);
        ASSERT_NE(stored.Indexes(), nullptr);
        EXPECT_GE(stored.Indexes()->FindTag(QStringLiteral("NOTE")), 0);
        MakeReadableByDbfread(*Config->Console, table);
    } else {
        EXPECT_EQ(IsqlRows(*Config->Console, QStringLiteral("SELECT 'R|' || TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS "
                                                             "WHERE RDB$INDEX_NAME = 'DN_%1_NOTE'").arg(table)),
                  QStringList{QStringLiteral("NOTE_")});
    }
    {
        TDnDataSet set(nullptr, book, 0);
        ASSERT_TRUE(set.IsReady);
        ASSERT_TRUE(set.Open());
        ASSERT_TRUE(set.Insert());
        set.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("П1")));
        set.SetFieldValue(QStringLiteral("_NOTE_"), cds::Value(QStringLiteral("Записано после реструктуризации")));
        ASSERT_TRUE(set.Post());
        ASSERT_TRUE(set.ApplyUpdates());
    }
    EXPECT_EQ(DictionaryValue(book, QStringLiteral("(CODE_ = 'П1')"), QStringLiteral("_NOTE_")), QStringLiteral("Записано после реструктуризации"));
    const QStringList stored = dbf ? DbfRows(Config->Dir.path() + QStringLiteral("/dbf"), table, {QStringLiteral("CODE_"), QStringLiteral("NOTE_")})
                                   : IsqlRows(*Config->Console, QStringLiteral("SELECT 'R|' || TRIM(CODE_) || '|' || TRIM(NOTE_) FROM %1").arg(table));
    EXPECT_TRUE(stored.contains(QStringLiteral("П1|Записано после реструктуризации"))) << stored.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messages.Shown, QStringList());
}

TEST_P(DictionaryBooks, AnItemsSixPricesAndAContractsTextPeriodAndMonthsReachTheShippedTables)
{
    const bool dbf = QLatin1String(GetParam()) == QLatin1String("DBF");
    const QString folder = Config->Dir.path() + QStringLiteral("/dbf");
    if (dbf)
        for (const char* table : {"SET0202", "SET0120"})
            MakeReadableByDbfread(*Config->Console, QString::fromLatin1(table));
    TMessages messages;
    // An item with a price, a margin and the VAT flag of every price type.
    TReferenceForm* items = TBookOpener::OpenBook(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
    ASSERT_NE(items, nullptr);
    auto* item = qobject_cast<TR0202RefForm*>(items->OpenElement(4));
    ASSERT_NE(item, nullptr);
    item->ctDBEditCode->setText(QStringLiteral("Ц6"));
    item->ctDBEditDescr->setText(QStringLiteral("Товар шести цен"));
    for (int n = 1; n <= 6; ++n) {
        const QString s = QString::number(n);
        auto* sum = item->findChild<QLineEdit*>(QStringLiteral("ctDBEditSum") + s);
        auto* margin = item->findChild<QLineEdit*>(QStringLiteral("ctDBEditMargin") + s);
        auto* vat = item->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxNDSVtc") + s);
        ASSERT_TRUE(sum && margin && vat) << "price type " << n;
        sum->setText(s + QStringLiteral("00,25"));
        margin->setText(s + QLatin1Char('0'));
        vat->setChecked(n % 2 == 0);
    }
    item->MarkModified();
    ASSERT_TRUE(item->cmdWriteExecute());
    const int itemId = item->FReference->GetCurrentItem(false);
    // A contract: its period typed as text, the subscription's months chosen, the end following.
    TReferenceForm* contracts = TBookOpener::OpenBook(QStringLiteral("СПРАВОЧНИК.РЕЕСТР_ДОГОВОРОВ"));
    ASSERT_NE(contracts, nullptr);
    auto* contract = qobject_cast<TR0921RefForm*>(contracts->OpenElement(4));
    ASSERT_NE(contract, nullptr);
    contract->ctDBEditCode->setText(QStringLiteral("Д5"));
    contract->ctDBEditDescr->setText(QStringLiteral("Сопровождение"));
    auto* from = contract->findChild<QLineEdit*>(QStringLiteral("ctDBEditBperDog"));
    auto* to = contract->findChild<QLineEdit*>(QStringLiteral("ctDBEditEPerDog"));
    ASSERT_TRUE(from && to);
    from->setText(QStringLiteral("01.02.2024"));
    to->setText(QStringLiteral("до расторжения"));
    ASSERT_TRUE(contract->ctDBDnDateComboBoxBPERITS && contract->DBDnDateComboBoxDatek);
    const QDate month = QDate::currentDate().addMonths(-1);
    const int monthIndex = contract->ctDBDnDateComboBoxBPERITS->findText(month.toString(QStringLiteral("MM.yyyy")));
    ASSERT_GT(monthIndex, 0);
    emit contract->ctDBDnDateComboBoxBPERITS->activated(monthIndex);
    emit contract->DBDnDateComboBoxDatek->activated(monthIndex);
    ASSERT_TRUE(contract->cmdWriteExecute());
    const int contractId = contract->FReference->GetCurrentItem(false);
    EXPECT_EQ(messages.Shown, QStringList());
    CloseWindows();  // the files left to the readers

    const QDate first(month.year(), month.month(), 1);
    const QString period = QStringLiteral("01.02.2024|до расторжения|") + first.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('|')
                           + first.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('|') + first.toString(Qt::ISODate);
    if (dbf) {
        QStringList columns{QStringLiteral("CODE_")};
        QStringList expected{QStringLiteral("Ц6")};
        for (int n = 1; n <= 6; ++n) {
            columns << QStringLiteral("P_SUM%1_").arg(n) << QStringLiteral("P_MARG%1_").arg(n) << QStringLiteral("P_NDSVTC%1_").arg(n);
            expected << QString::number(n) + QStringLiteral("00.25") << QString::number(n * 10) << (n % 2 == 0 ? QStringLiteral("1") : QStringLiteral("0"));
        }
        EXPECT_EQ(DbfRows(folder, QStringLiteral("SET0202"), columns), QStringList{expected.join(QLatin1Char('|'))});
        EXPECT_EQ(DbfRows(folder, QStringLiteral("SET0120"),
                          {QStringLiteral("BPERDOG_"), QStringLiteral("EPERDOG_"), QStringLiteral("BPERITS_"), QStringLiteral("EPERITS_"),
                           QStringLiteral("DATEK_")}),
                  QStringList{period});
    } else {
        QString select = QStringLiteral("SELECT 'R|' || TRIM(CODE_)");
        QString expected = QStringLiteral("Ц6");
        for (int n = 1; n <= 6; ++n) {
            select += QStringLiteral(" || '|' || CAST(P_SUM%1_ * 100 AS INTEGER) || '|' || TRIM(P_MARG%1_) || '|' || TRIM(P_NDSVTC%1_)").arg(n);
            expected += QLatin1Char('|') + QString::number(n * 10000 + 25) + QLatin1Char('|') + QString::number(n * 10) + QLatin1Char('|')
                        + (n % 2 == 0 ? QStringLiteral("1") : QStringLiteral("0"));
        }
        EXPECT_EQ(IsqlRows(*Config->Console, select + QStringLiteral(" FROM SET0202 WHERE ID_ = %1").arg(itemId)), QStringList{expected});
        EXPECT_EQ(IsqlRows(*Config->Console, QStringLiteral("SELECT 'R|' || TRIM(BPERDOG_) || '|' || TRIM(EPERDOG_) || '|' || TRIM(BPERITS_) || '|' || "
                                                             "TRIM(EPERITS_) || '|' || EXTRACT(YEAR FROM DATEK_) || '-' || LPAD(EXTRACT(MONTH FROM DATEK_), 2, '0') "
                                                             "|| '-' || LPAD(EXTRACT(DAY FROM DATEK_), 2, '0') FROM SET0120 WHERE ID_ = %1")
                                                  .arg(contractId)),
                  QStringList{period});
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DictionaryBooks, ::testing::Values("INTERBASE", "DBF"));

// An older dictionary: the three files without the book columns (connection, owner, group,
// element flag, level) and without their descriptions.
TEST(OlderDictionary, FilesWithoutTheBookColumnsStillLoadAndRestructure)
{
    TConfiguration config(QStringLiteral("INTERBASE"), false, true);
    ASSERT_TRUE(config.Failure.isEmpty()) << config.Failure.toStdString();
    const struct
    {
        const char* File;
        QStringList Columns;
    } files[] = {
        {"Sys0001.cds", {"CONNECT_", "OWNER_", "LVL_"}},
        {"Sys0002.cds", {"CONNECT_", "PARENT_", "ELEMENT_", "LVL_"}},
        {"Sys0003.cds", {"CONNECT_", "PARENT_", "ELEMENT_", "LVL_"}},
    };
    for (const auto& f : files) {
        QFile file(config.Dir.path() + QLatin1Char('/') + QString::fromLatin1(f.File));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        for (const QString& c : f.Columns) {
            text.remove(QRegularExpression(QStringLiteral("\\s*<FIELD attrname=\"%1\"[^>]*/>").arg(c)));
            text.remove(QRegularExpression(QStringLiteral(" %1=\"[^\"]*\"").arg(c)));
        }
        if (QLatin1String(f.File) == QLatin1String("Sys0002.cds"))
            // The descriptions of those columns in the dictionary's own tables (ids 10 to 12).
            text.remove(QRegularExpression(QStringLiteral(
                "\\s*<ROW ID_=\"\\d+\" OWNER_=\"1[012]\" CODE_=\"\\d+\" DESCR_=\"[^\"]*\" FIELD_NAME=\"(CONNECT_|OWNER_|PARENT_|ELEMENT_|LVL_)\"[^>]*/>")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        ASSERT_FALSE(text.contains(QStringLiteral("attrname=\"CONNECT_\""))) << f.File;
    }
    // A console started over the older files.
    config.Console = std::make_unique<TServicesConsole>();
    config.Console->SetConfig(std::make_unique<TAppConfig>(config.Dir.path(), QStringList()));
    ASSERT_TRUE(config.Console->Config()->OpenConfiguration(QStringLiteral("IB")));
    config.Console->Config()->UserDir = config.UserFolder();
    config.Console->CurrentUserName = QStringLiteral("Иванов");
    {
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(config.Console->Connect());
    }
    EXPECT_GT(config.Console->Dictionary().Tables().size(), 500);
    ASSERT_EQ(RestructureQuietly(*config.Console), 1);
    {
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(config.Start());
    }
    EXPECT_GT(RowCount(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), QStringLiteral("(KIND_ = 'СТРУКТУРА.БД')")), 0);
    // The tables' dictionary is read as before.
    EXPECT_EQ(DictionaryValue(kTables, QStringLiteral("(KIND_ = 'СПРАВОЧНИК.ПАРАМЕТРЫ_НАРЯДОВ')"), QStringLiteral("_CODE_")).isEmpty(), false);
    EXPECT_EQ(RowCount(kColumns, QStringLiteral("(FIELD_NAME = 'CONNECT_' and OWNER_ = 10)")), 0);
}
