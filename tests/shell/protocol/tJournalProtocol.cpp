// The protocol of user actions: rows, retention and the move to the archive, typed descriptions.
#include "shell/protocol/tProtocolFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfDatabase.h"
#include "shell/protocol/uJournalProtocol.h"
#include "shell/protocol/uJournalProtocolForm.h"

#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <QTime>

using namespace tProtocolFixture;

namespace tJournalProtocol {

// Drives a protocol object that writes user actions to JURN0004, and checks the results by
// counting rows there and in the archive JURN0005 with plain SQL. A begin operation returns the id
// of its open row, and the matching end operation needs that id to stamp ETIME_. The fixture seeds
// aged rows past the object, opens a writer and turns the start-up check, which reports by a
// signal, into a blocking call. ReferenceEditLog adds two reference elements, whose edits are
// logged between Post and ApplyUpdates and once more afterwards. The remaining cases check free
// functions and the same archive move on dBase files.
const QChar S = ProtocolText::Separator;

class JournalProtocol : public TProtocolTest
{
protected:
    // A row of the protocol table begun `daysAgo` days ago, ended.
    void AddRow(int id, int daysAgo, const QString& event = QStringLiteral("Запуск"))
    {
        // The date is counted back from the current day, so a row 41 days old has that age
        // whenever the tests run. The row has an end time, which sets it apart from the open
        // session rows that a move must leave alone.
        Ctx->Exec({QStringLiteral("INSERT INTO JURN0004 (ID_, BDATE_, BTIME_, ETIME_, IDUSER_, EVENT_, OBJTYPE_) "
                                  "VALUES (?, ?, '10:00:00', '10:01:00', 1, ?, 'Отчет')")},
                  {id, QDate::currentDate().addDays(-daysAgo), event});
    }
    // Returns an object that may write; the tests build their readers with the flags true, false,
    // false, and LogEvent answers -1 there. EXPECT is used because the fatal ASSERT macros need a
    // function that returns void.
    std::unique_ptr<TJournalProtocol> Writer()
    {
        auto p = std::make_unique<TJournalProtocol>(nullptr, false, false, true);
        EXPECT_TRUE(p->IsOpened());
        return p;
    }
    // Runs the start-up check and waits for its end; whether rows were moved.
    bool RunCheck(TJournalProtocol& p)
    {
        QEventLoop loop;
        bool finished = false, moved = false;
        // The loop is the context object of this connection, so the lambda is disconnected when
        // the loop is destroyed. A signal arriving after the time limit therefore cannot write to
        // locals that no longer exist.
        QObject::connect(&p, &TCustomJournalProtocol::OldRowsCheckFinished, &loop, [&](bool m) {
            finished = true;
            moved = m;
            loop.quit();
        });
        // Ends the wait after 20 seconds if the signal does not come. `finished` is then still
        // false, so the test fails instead of hanging.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        // Started after the connection is made, so the signal cannot be emitted before somebody
        // listens.
        p.StartOldRowsCheck();
        loop.exec();
        EXPECT_TRUE(finished);
        return moved;
    }
};

TEST_F(JournalProtocol, BeginAndEndStampTheRow)
{
    auto p = Writer();
    // Action 14 begins a row and returns its id, which is above zero. Action 15 below ends the row
    // whose id is the fourth argument and returns 0.
    const int id = p->LogEvent(QStringLiteral("Запуск"), QStringLiteral("Переиндексация"), 14, -1, QStringLiteral("все"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004"), QStringLiteral("ID_ = %1 AND ETIME_ IS NULL").arg(id)), 1);
    EXPECT_EQ(Ctx->Query(QStringLiteral("SELECT IDUSER_ FROM JURN0004 WHERE ID_ = %1").arg(id)).toInt(), 5);
    // The object keeps the ids of the rows it has begun, and an id leaves that list once its row
    // is ended.
    EXPECT_TRUE(p->OpenRowIds().contains(id));
    EXPECT_EQ(p->LogEvent(QString(), QStringLiteral("Переиндексация"), 15, id, QString()), 0);
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004"), QStringLiteral("ID_ = %1 AND ETIME_ IS NOT NULL").arg(id)), 1);
    EXPECT_FALSE(p->OpenRowIds().contains(id));
    // The writing set goes back to holding no rows after a re-read.
    EXPECT_EQ(p->MainDataSet->ctClientDataSet1->RecordCount(), 0);
}

TEST_F(JournalProtocol, EndOfAnUnknownRowChangesNothing)
{
    auto p = Writer();
    // Neither -1 nor 777 was begun by this object, so both are answered with -1 and no row is
    // added in their place.
    EXPECT_EQ(p->EndRow(-1, QString(), false), -1);
    EXPECT_EQ(p->EndRow(777, QString(), true), -1);
    TJournalProtocol reader(nullptr, true, false, false);
    EXPECT_EQ(reader.LogEvent(QStringLiteral("Запуск"), QStringLiteral("Сервис"), 16, -1, QString()), -1);
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004")), 0);
}

TEST_F(JournalProtocol, ARowFortyOneDaysOldMovesEveryRowUpToTheRetentionBoundary)
{
    // With a retention of 30 days a row aged 41 days sets off the move, while one aged 40 does
    // not, as the next test shows. Once set off, the move takes every row aged 30 days or more:
    // 41, 35 and 30 go to the archive, 29 and 0 stay.
    Ctx->Options.insert(QStringLiteral("_CLPERIOD_"), QStringLiteral("30"));
    AddRow(1, 41);
    AddRow(2, 35);
    AddRow(3, 30);
    AddRow(4, 29);
    AddRow(5, 0);
    auto p = Writer();
    // A row begun today and still open while the check runs, as in a real session.
    const int session = p->LogEvent(QStringLiteral("Вход-Выход"), QStringLiteral("Система"), 14, -1, QString());
    ASSERT_TRUE(RunCheck(*p));
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0005")), 3);
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0005"), QStringLiteral("ID_ IN (1, 2, 3)")), 3);
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004"), QStringLiteral("ID_ IN (4, 5)")), 2);
    // The date in the clean-up row is the last day moved: on 31.03.2024 it would read 01.03.2024,
    // and a row begun on that very day is archived too.
    const QString boundary = QDate::currentDate().addDays(-30).toString(QStringLiteral("dd.MM.yyyy"));
    // The move records itself as a row of the protocol that is already ended, so it does not
    // remain among the open ones.
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004"), QStringLiteral("EVENT_ = 'Очистка' AND OBJTYPE_ = 'Протокол действ. польз.' "
                                                                    "AND ETIME_ IS NOT NULL AND DESCR_ = 'Очистка произведена на дату: %1'")
                                                         .arg(boundary)),
              1);
    // The session continues: its row was not moved and its end finds it.
    EXPECT_EQ(p->LogEvent(QString(), QStringLiteral("Система"), 15, session, QString()), 0);
}

TEST_F(JournalProtocol, RowsAtMostFortyDaysOldTriggerNothing)
{
    Ctx->Options.insert(QStringLiteral("_CLPERIOD_"), QStringLiteral("30"));
    // Both rows are past the retention of 30 days, yet neither is past the age that sets off a
    // move. The retention alone is thus not the trigger.
    AddRow(1, 40);
    AddRow(2, 31);
    auto p = Writer();
    EXPECT_FALSE(RunCheck(*p));
    // A count of exactly two also shows that no clean-up row was written when nothing was moved.
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004")), 2);
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0005")), 0);
}

TEST_F(JournalProtocol, RetentionZeroNeverMovesTheLiveSessionRow)
{
    // Retention 0 puts the boundary on today. Row 1, aged 11 days, sets off the move, and row 2
    // goes with it although it was begun today.
    Ctx->Options.insert(QStringLiteral("_CLPERIOD_"), QStringLiteral("0"));
    AddRow(1, 11);
    AddRow(2, 0);
    auto p = Writer();
    const int session = p->LogEvent(QStringLiteral("Вход-Выход"), QStringLiteral("Система"), 14, -1, QString());
    ASSERT_TRUE(RunCheck(*p));
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0005"), QStringLiteral("ID_ IN (1, 2)")), 2);
    // The session row has the same date as the archived row 2, so the date cannot be what saves
    // it. It has to stay because its end, logged next, must still find it in JURN0004.
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004"), QStringLiteral("ID_ = %1").arg(session)), 1);
    EXPECT_EQ(p->LogEvent(QString(), QStringLiteral("Система"), 15, session, QString()), 0);
}

TEST_F(JournalProtocol, AFailedMoveLosesNoRow)
{
    AddRow(1, 100);
    AddRow(2, 90);
    // The deletion is refused after the copy has run: the whole move is rolled back.
    Ctx->Exec({QStringLiteral("CREATE EXCEPTION E_NODEL 'no deletion'"),
               QStringLiteral("CREATE TRIGGER T_NODEL FOR JURN0004 BEFORE DELETE AS BEGIN EXCEPTION E_NODEL; END")});
    auto p = Writer();
    {
        TMessagesSuppressor quiet;
        // Mode 2 takes the date from the argument and puts no question to the user. Today as the
        // boundary covers both rows, so the refused deletion is what keeps them in place.
        EXPECT_FALSE(p->CleanUp(2, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    }
    // Both counts are needed: a copy left behind without the deletion would still give 2 here, but
    // also 2 in the archive.
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004")), 2);
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0005")), 0);
}

TEST_F(JournalProtocol, CleanUpRefusesAnythingButADate)
{
    AddRow(1, 100);
    auto p = Writer();
    TScriptedMessageBoxes boxes({IDOK});
    // The text starts with a valid date and goes on with a condition that holds for every row. The
    // whole text has to be a date, so checking its beginning would not be enough.
    EXPECT_FALSE(p->CleanUp(2, QStringLiteral("01.01.2020\") or (1=1")));
    // Fatal on purpose, because the next lines index the first box. A count of one also shows that
    // the complaint is the only message put up.
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Не верная дата"));
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль ввода"));
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004")), 1);
}

TEST_F(JournalProtocol, CleanUpByTheUserAsksAndMovesUpToTheDateInclusive)
{
    // The two rows lie on either side of the boundary of 10 days: row 1 falls on the date itself
    // and must move, row 2 is one day younger and must stay.
    AddRow(1, 10);
    AddRow(2, 9);
    auto p = Writer();
    const QString date = QDate::currentDate().addDays(-10).toString(QStringLiteral("dd.MM.yyyy"));
    {
        TScriptedMessageBoxes boxes({IDNO});
        // Mode 1 asks before it moves anything. The answer No gives false and leaves the archive
        // empty, so the same call can be repeated below with Yes.
        EXPECT_FALSE(p->CleanUp(1, date));
        EXPECT_EQ(boxes.Asked()[0].Text,
                  QStringLiteral("Произвести очистку журнала действий пользователей по ") + date + QStringLiteral(" включительно?"));
    }
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0005")), 0);
    {
        TScriptedMessageBoxes boxes({IDYES});
        EXPECT_TRUE(p->CleanUp(1, date));
    }
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0005"), QStringLiteral("ID_ = 1")), 1);
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004"), QStringLiteral("ID_ = 2")), 1);
    // The user's own date through the input question.
    p->InputQuery = [](const QString&, const QString& prompt, QString& value) {
        EXPECT_EQ(prompt, QStringLiteral("Произвести очистку журнала действий пользователей \r\nпо указанную дату (включительно)?"));
        value.clear();
        return false;
    };
    // Mode 0 gets its date from InputQuery, which the test replaces to avoid a real dialog. False
    // from that function means the user gave up, and CleanUp passes it on as false.
    EXPECT_FALSE(p->CleanUp(0));
}

// Needs no fixture, since the icon name follows from the two texts alone. Type and event count
// together: the same type "Обработка" gives DOC_REPOST with "Перепроведение" and EXECUTE with
// "Запуск".
TEST(ProtocolIcons, RowIconNames)
{
    struct TCase { const char* Type; const char* Event; const char* Icon; };
    for (const TCase& c : {TCase{"Документ", "Проведение", "DOC_POST"}, TCase{"Обработка", "Перепроведение", "DOC_REPOST"},
                           TCase{"Журнал", "Изменение", "DOCUMENT"}, TCase{"Обработка", "Запуск", "EXECUTE"},
                           TCase{"Справочник", "Удаление", "REFERENCE"}, TCase{"Регистр ОС", "Изменение", "JUROS"},
                           TCase{"Сервис", "Запуск", "TECHNICAL"}, TCase{"Переиндексация", "Запуск", "FLASH"},
                           TCase{"Система", "Вход-Выход", "EXITWIN"}, TCase{"Протокол действ. польз.", "Очистка", "ACTMON"}})
        EXPECT_EQ(ProtocolRowImageName(QString::fromUtf8(c.Type), QString::fromUtf8(c.Event)), QString::fromLatin1(c.Icon))
            << c.Type << " " << c.Event;
}

// ---------------------------------------------------------------------------------------------
// Typed descriptions of reference edits

class ReferenceEditLog : public JournalProtocol
{
protected:
    void SetUp() override
    {
        // The base comes first, because the inserts below already go through Ctx. Element 7 is
        // live and element 8 carries the deletion mark '1', which one test takes back.
        JournalProtocol::SetUp();
        Ctx->Exec({QStringLiteral("INSERT INTO SPR0101 (ID_, CODE_, DESCR_, DEL_, NOTE_) VALUES (7, '001', 'Старое', '0', 'а')"),
                   QStringLiteral("INSERT INTO SPR0101 (ID_, CODE_, DESCR_, DEL_, NOTE_) VALUES (8, '002', 'Второе', '1', 'б')")});
    }
    // Takes a single value from the query, so the condition should fit exactly one row of the
    // protocol.
    QString Descr(const QString& condition) { return Ctx->Query(QStringLiteral("SELECT DESCR_ FROM JURN0004 WHERE ") + condition).toString(); }
};

TEST_F(ReferenceEditLog, AChangedElementRecordsOldAndNewValuesAndTheChangedCaptions)
{
    auto p = Writer();
    TTestBook book;
    ASSERT_TRUE(book.Valid);
    ASSERT_TRUE(book.LocateRecord(QStringLiteral("_ID_"), 7));
    book.Edit();
    book.SetFieldValue(QStringLiteral("_DESCR_"), QStringLiteral("Новое"));
    book.SetFieldValue(QStringLiteral("_NOTE_"), QStringLiteral("в"));
    book.Post();
    // Phase 0 reads the changes still pending in the book, so it has to come after Post and before
    // ApplyUpdates. Phase 1 ends the rows once the changes have been applied.
    ASSERT_TRUE(p->LogReferenceEdit(&book, 0));
    const QString condition = QStringLiteral("IDOBJ_ = 7 AND OBJTYPE_ = 'Справочник' AND EVENT_ = 'Изменение' AND OBJKIND_ = 'СПРАВОЧНИК.ТЕСТ'");
    // The order is old code, old name, new code, new name, then the captions of the changed
    // fields. The code 001 is repeated although it did not change, while the note appears by its
    // caption only, without its values.
    EXPECT_EQ(Descr(condition), QStringList({"001", "Старое", "001", "Новое", "Описание", "Примечание"}).join(S));
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004"), condition + QStringLiteral(" AND ETIME_ IS NULL")), 1);
    ASSERT_TRUE(book.ApplyUpdates());
    ASSERT_TRUE(p->LogReferenceEdit(&book, 1));
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004"), condition + QStringLiteral(" AND ETIME_ IS NOT NULL")), 1);
}

TEST_F(ReferenceEditLog, MarksAdditionsAndUndeletions)
{
    auto p = Writer();
    TTestBook book;
    ASSERT_TRUE(book.LocateRecord(QStringLiteral("_ID_"), 8));
    book.Edit();
    book.SetFieldValue(QStringLiteral("_DEL_"), QStringLiteral("0"));
    book.Post();
    // The second pending change in the same book. One call of LogReferenceEdit has to write a
    // separate row for each of them.
    book.Insert();
    book.SetFieldValue(QStringLiteral("_CODE_"), QStringLiteral("003"));
    book.SetFieldValue(QStringLiteral("_DESCR_"), QStringLiteral("Третье"));
    book.Post();
    ASSERT_TRUE(p->LogReferenceEdit(&book, 0));
    // Taking back the deletion mark changes neither code nor name, so both pairs are equal and the
    // caption alone tells what changed.
    EXPECT_EQ(Descr(QStringLiteral("EVENT_ = 'Отмена удаления'")), QStringList({"002", "Второе", "002", "Второе", "Удален"}).join(S));
    // An added element has no old values, so its description holds two parts instead of the old
    // and new pairs.
    EXPECT_EQ(Descr(QStringLiteral("EVENT_ = 'Новая'")), QStringLiteral("003") + S + QStringLiteral("Третье"));
    ASSERT_TRUE(book.ApplyUpdates());
    ASSERT_TRUE(p->LogReferenceEdit(&book, 1));
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004"), QStringLiteral("ETIME_ IS NULL")), 0);
}

TEST_F(ReferenceEditLog, ChangesNotAppliedKeepTheirRowsOpen)
{
    auto p = Writer();
    TTestBook book;
    ASSERT_TRUE(book.LocateRecord(QStringLiteral("_ID_"), 7));
    book.Edit();
    book.SetFieldValue(QStringLiteral("_CODE_"), QStringLiteral("009"));
    book.Post();
    ASSERT_TRUE(p->LogReferenceEdit(&book, 0));
    // ApplyUpdates is left out here. The call still returns true, but the row stays open, so an
    // open row marks a change that did not reach the table.
    ASSERT_TRUE(p->LogReferenceEdit(&book, 1));
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004"), QStringLiteral("IDOBJ_ = 7 AND ETIME_ IS NULL")), 1);
    EXPECT_EQ(Descr(QStringLiteral("IDOBJ_ = 7")), QStringList({"001", "Старое", "009", "Старое", "Код"}).join(S));
}

TEST_F(ReferenceEditLog, DataSetEditListsTheChangedCaptions)
{
    auto p = Writer();
    TTestBook book;
    ASSERT_TRUE(book.LocateRecord(QStringLiteral("_ID_"), 7));
    book.Edit();
    book.SetFieldValue(QStringLiteral("_NOTE_"), QStringLiteral("г"));
    book.Post();
    ASSERT_TRUE(p->LogDataSetEdit(book.MainDataSet, QStringLiteral("Общие параметры"), 0));
    // This variant stores a heading and the captions below it, with no old or new values. The
    // object type is the text the caller passes in.
    EXPECT_EQ(Descr(QStringLiteral("OBJTYPE_ = 'Общие параметры' AND IDOBJ_ = 7")), QStringLiteral("Изменные поля:\r\nПримечание"));
}

TEST(ProtocolViews, DescriptionFieldsAndElapsedTime)
{
    // Parts are numbered from 1: a, b, an empty part, d. Part 3 is empty and part 9 lies past the
    // end, and both give an empty string, so a caller cannot tell them apart.
    const QString d = QStringLiteral("a") + S + QStringLiteral("b") + S + S + QStringLiteral("d");
    EXPECT_EQ(ProtocolDescriptionField(d, 1), QStringLiteral("a"));
    EXPECT_EQ(ProtocolDescriptionField(d, 3), QString());
    EXPECT_EQ(ProtocolDescriptionField(d, 4), QStringLiteral("d"));
    EXPECT_EQ(ProtocolDescriptionField(d, 9), QString());
    // From 10:00:05 to 11:02:00 is 1 hour, 1 minute and 55 seconds. A row without an end time has
    // no duration, hence the empty text below.
    EXPECT_EQ(ProtocolElapsedText(QStringLiteral("10:00:05"), QStringLiteral("11:02:00")), QStringLiteral("01:01:55"));
    EXPECT_EQ(ProtocolElapsedText(QStringLiteral("10:00:05"), QString()), QString());
}

} // namespace tJournalProtocol

namespace tJournalProtocol {

TEST(DbfProtocolArchiver, MovesRowsUpToTheDateInOneTransactionKeepingTheLiveOnes)
{
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    {
        // The block ends the life of this database object before the archiver opens the same
        // directory.
        dbase::TDbfDatabase db(dir.path());
        const std::vector<dbase::TDbfFieldDef> fields = {dbase::TDbfFieldDef::Numeric(QStringLiteral("ID_"), 9, 0),
                                                         dbase::TDbfFieldDef::Date(QStringLiteral("BDATE_")),
                                                         dbase::TDbfFieldDef::Char(QStringLiteral("EVENT_"), 20)};
        db.CreateTable(QStringLiteral("JURN0004"), fields);
        db.CreateTable(QStringLiteral("JURN0005"), fields);
        db.StartTransaction();
        dbase::TDbfTransaction& t = db.BeginTableTransaction(db.Table(QStringLiteral("JURN0004")));
        // The numbers in Append are field positions in the order of `fields`: 0 is ID_, 1 is
        // BDATE_, 2 is EVENT_.
        for (const auto& [id, days] : std::vector<std::pair<int, int>>{{1, 30}, {2, 20}, {3, 15}, {4, 5}})
            t.Append({{0, id}, {1, today.addDays(-days)}, {2, QStringLiteral("Запуск")}});
        db.Commit();
        db.CloseTables();
    }
    auto archiver = CreateDbfProtocolArchiver(dir.path() + QLatin1Char('/'), {QStringLiteral("JURN0004"), QStringLiteral("JURN0005")});
    // The comparison is strict: the oldest row is 30 days old, so it lies before the day 25 days
    // ago but not before its own day.
    EXPECT_TRUE(archiver->HasRowsBefore(today.addDays(-25)));
    EXPECT_FALSE(archiver->HasRowsBefore(today.addDays(-30)));
    // Here the date is inclusive. Rows 1, 2 and 3 are aged 30, 20 and 15 days and qualify, but 2
    // is listed as live, so two rows move.
    EXPECT_EQ(archiver->MoveRows(today.addDays(-15), {2}), 2);
    dbase::TDbfDatabase db(dir.path());
    EXPECT_EQ(db.Select(QStringLiteral("SELECT ID_ FROM JURN0005"))->RowCount(), 2);
    EXPECT_EQ(db.Select(QStringLiteral("SELECT ID_ FROM JURN0004 WHERE (ID_ = 2) or (ID_ = 4)"))->RowCount(), 2);
    // Together with the query above, this proves that 2 and 4 are the only rows left.
    EXPECT_EQ(db.Select(QStringLiteral("SELECT ID_ FROM JURN0004"))->RowCount(), 2);
}

} // namespace tJournalProtocol

namespace tJournalProtocol {

TEST_F(JournalProtocol, TypedOperationsWithoutAnythingToWriteReturnMinusOne)
{
    auto p = Writer();
    TTestBook book;
    EXPECT_EQ(p->LogStockRegisterChange(&book, 2, -1), -1);   // no pending change
    QWidget window;
    EXPECT_EQ(p->LogProcessingRun(&window, 0, -1), -1);       // not a processing window
    EXPECT_EQ(p->LogDocumentEvent({}, 3, 0, -1), -1);          // not an action of documents
    EXPECT_EQ(p->LogReportRun(&book, 13, -1), -1);            // the end of a row never begun
    // None of the refused calls may leave a half-made row behind.
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004")), 0);
    TJournalProtocol reader(nullptr, true, false, false);
    EXPECT_EQ(reader.LogReportRun(&book, 12, -1), -1);
}

TEST_F(JournalProtocol, AReportRunIsBegunAndEnded)
{
    auto p = Writer();
    TTestBook book;
    // The key of the window's table is what the protocol stores as OBJKIND_, and the query below
    // looks for it.
    book.TableKey = QStringLiteral("ОТЧЕТ.ОБОРОТНАЯ");
    // Action 12 begins a report run and 13 ends it, the pair that corresponds to 14 and 15 of
    // LogEvent.
    const int id = p->LogReportRun(&book, 12, -1);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004"), QStringLiteral("OBJTYPE_ = 'Отчет Внутр.' AND EVENT_ = 'Запуск' AND "
                                                                    "OBJKIND_ = 'ОТЧЕТ.ОБОРОТНАЯ' AND ETIME_ IS NULL")),
              1);
    EXPECT_EQ(p->LogReportRun(&book, 13, id), 0);
    EXPECT_EQ(Ctx->Count(QStringLiteral("JURN0004"), QStringLiteral("ETIME_ IS NOT NULL")), 1);
}

} // namespace tJournalProtocol
