// The raw table browser on both storages, driven by its controls: the query panel shown by a double
// click on the bottom panel, the client filter (a filter the data set cannot read leaves the rows and
// says why), queries for an administrator only and SELECT only (a delete typed as a query deletes
// nothing), the result line, the deletion of a row through the table's own connection and the
// editing of a row written by "Записать".

#include "tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "shell/dialogs/uDnButton.h"
#include "windows/references/uDataTableForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace tReferencesFixture;

namespace {

template <bool Dbf>
class DataTableWindowOf : public TReferencesSuiteOf<false, Dbf>
{
public:
    using Suite = TReferencesSuiteOf<false, Dbf>;
    const QString Key = QStringLiteral("СПРАВОЧНИК.ВАЛЮТА");
    // Rows of the currencies added for the test; their ids.
    QList<int> AddCurrencies(const QStringList& codes)
    {
        TDnDataSet set(nullptr, Key);
        set.AddCondition(QStringLiteral("ID_ = 0"), true);
        EXPECT_TRUE(set.Open());
        set.UseTableIds = false;   // ids of the test's own, whatever counters the small configuration keeps
        QList<int> ids;
        int next = 9900;
        for (const QString& code : codes) {
            set.Insert();
            set.SetFieldValue(QStringLiteral("_ID_"), cds::Value(qint64(++next)));
            set.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
            set.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Валюта ") + code));
            set.Post();
        }
        EXPECT_TRUE(set.ApplyUpdates(false));
        // the ids the rows were given, read back by their codes
        TDnDataSet stored(nullptr, Key);
        EXPECT_TRUE(stored.Open());
        for (const QString& code : codes)
            if (stored.LocateRecord(QStringLiteral("_CODE_"), cds::Value(code)))
                ids << int(stored.GetFieldValue(QStringLiteral("_ID_")).toInt());
        EXPECT_EQ(ids.size(), codes.size());
        return ids;
    }
    // The stored name of a row read by a fresh data set; empty when the row is not there.
    QString StoredName(int id)
    {
        TDnDataSet set(nullptr, Key);
        set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)));
        if (!set.Open() || set.ctClientDataSet1->IsEmpty())
            return QString();
        return set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    }
    int StoredCount()
    {
        TDnDataSet set(nullptr, Key);
        EXPECT_TRUE(set.Open());
        return set.RecordCount();
    }
    void QueriesFilterAndDeletion();
    TDataTableForm* Open(TReferenceForm*& book)
    {
        book = Suite::OpenBook(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
        if (!book)
            return nullptr;
        book->cmdListMode->setChecked(true);
        book->cmdListModeExecute();
        if (!book->Book->MainDataSet->LocateRecord(QStringLiteral("_KIND_"), cds::Value(Key), true))
            return nullptr;
        return qobject_cast<TDataTableForm*>(book->cmdDataTableExecute());
    }
};


template <bool Dbf>
void DataTableWindowOf<Dbf>::QueriesFilterAndDeletion()
{
    auto& t = *this;
    const QList<int> added = t.AddCurrencies({QStringLiteral("901"), QStringLiteral("902")});
    const int before = t.StoredCount();
    TReferenceForm* book = nullptr;
    TDataTableForm* data = t.Open(book);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->TableDataSet, nullptr);
    EXPECT_EQ(data->TableDataSet->RecordCount(), before);
    const QString table = data->TableDataSet->TableName;

    // The query panel.
    EXPECT_FALSE(data->QueryPanelShown());
    data->ctPanelBottomDblClick();
    ASSERT_TRUE(data->QueryPanelShown());
    EXPECT_EQ(data->ctPageControl->tabText(0), QStringLiteral("Запрос 1"));
    EXPECT_EQ(data->ctPageControl->tabText(1), QStringLiteral("Запрос 2"));
    EXPECT_EQ(data->ctMemoSQLText1->toPlainText(), QStringLiteral("select * from"));
    EXPECT_EQ(data->ctMemoSQLText2->toPlainText(), QString());

    // The client filter: a good one, one the data set cannot read, none.
    data->ctEditFilter->setText(QStringLiteral("ID_ = %1").arg(added[0]));
    data->cmdExecuteExecute(true);
    EXPECT_EQ(data->TableDataSet->RecordCount(), 1);
    {
        TMessages messages;
        data->ctEditFilter->setText(QStringLiteral("ID_ ==== ("));
        data->cmdExecuteExecute(true);
        ASSERT_EQ(messages.Shown.size(), 1);
        EXPECT_TRUE(messages.Shown[0].startsWith(QStringLiteral("Ошибка|Ошибка в условии отбора:\r\n"))) << messages.Shown[0].toStdString();
        EXPECT_EQ(data->TableDataSet->RecordCount(), before);
    }
    data->ctEditFilter->clear();
    data->cmdExecuteExecute(true);
    EXPECT_EQ(data->TableDataSet->RecordCount(), before);

    // Queries: a select shows its rows and the line; a delete typed as a query, a statement the
    // engine cannot read and a user who is no administrator are refused with a message.
    data->ctMemoSQLText1->setPlainText(QStringLiteral("select ID_, CODE_ from ") + table);
    data->cmdExecuteExecute();
    EXPECT_EQ(data->ctGridQuery->rowCount(), before);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RecCount = \"%1\";  Exec Time = \"\\d\\d:\\d\\d:\\d\\d\\d\"$").arg(before))
                    .match(data->ctLabelResult->text())
                    .hasMatch())
        << data->ctLabelResult->text().toStdString();
    struct TRefused
    {
        QString Text;
        bool Admin;
        QString Message;
    };
    const std::vector<TRefused> refused = {
        {QStringLiteral("delete from ") + table, true, QStringLiteral("Ошибка|Запрос не выполнен:\r\nвыполняются только запросы SELECT.")},
        {QStringLiteral("select * from NOSUCHTABLE"), true, QStringLiteral("Ошибка|Запрос не выполнен:\r\n")},
        {QStringLiteral("select * from ") + table, false, QStringLiteral("Контроль|Запросы выполняет только администратор!")},
    };
    for (const TRefused& r : refused) {
        t.Console().FullRightsHook = [&] { return r.Admin; };
        TMessages messages;
        data->ctMemoSQLText1->setPlainText(r.Text);
        data->cmdExecuteExecute();
        ASSERT_EQ(messages.Shown.size(), 1) << r.Text.toStdString();
        EXPECT_TRUE(messages.Shown[0].startsWith(r.Message)) << messages.Shown[0].toStdString();
    }
    t.Console().FullRightsHook = nullptr;
    EXPECT_EQ(t.StoredCount(), before);

    // An edit is written by "Записать"; "Удалить" waits until it is.
    ASSERT_TRUE(data->TableDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(added[0]))));
    data->TableDataSet->Edit();
    data->TableDataSet->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Изменена")));
    data->TableDataSet->Post();
    data->ApplicationEvents1Idle();
    EXPECT_TRUE(data->cmdWrite->isEnabled());
    EXPECT_FALSE(data->cmdDelete->isEnabled());
    data->ctBitBtnWrite->click();
    EXPECT_EQ(t.StoredName(added[0]), QStringLiteral("Изменена"));
    EXPECT_TRUE(data->cmdDelete->isEnabled());

    // The deletion of the current row: asked, then gone from the table and the window.
    ASSERT_TRUE(data->TableDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(added[1]))));
    {
        TMessages messages({IDNO});
        data->cmdDeleteExecute();
        EXPECT_EQ(messages.Shown, QStringList{QStringLiteral("Режим удаления|Удалить информацию?")});
        EXPECT_EQ(t.StoredCount(), before);
    }
    {
        TMessages messages({IDYES});
        ASSERT_TRUE(data->TableDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(added[1]))));
        data->cmdDeleteExecute();
        EXPECT_EQ(messages.Shown.size(), 1);   // fewer than 3,000 rows: read again without asking
    }
    EXPECT_EQ(t.StoredCount(), before - 1);
    EXPECT_EQ(t.StoredName(added[1]), QString());
    EXPECT_EQ(data->TableDataSet->RecordCount(), before - 1);
    data->close();
    book->close();
    Suite::Flush();
    // The suites after this one count the currencies as the configuration ships them.
    TDnDataSet rest(nullptr, t.Key);
    rest.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(added[0])));
    ASSERT_TRUE(rest.Open());
    rest.MarkDeleted(QStringLiteral("1"), true);
    EXPECT_TRUE(rest.ApplyUpdates(false));
    EXPECT_EQ(t.StoredCount(), before - 2);
}

using DataTableWindow = DataTableWindowOf<false>;
using DataTableWindowDbf = DataTableWindowOf<true>;

TEST_F(DataTableWindow, QueriesFilterAndDeletion)
{
    QueriesFilterAndDeletion();
}

TEST_F(DataTableWindowDbf, QueriesFilterAndDeletion)
{
    QueriesFilterAndDeletion();
}

}  // namespace
