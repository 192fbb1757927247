// The shared files of a data folder: identifier counters, posting and numbering locks,
// session slots and table lock files, within one program and between two.
#include "DbfTestUtil.h"
#include "platform/dbase/uDbfCodePage.h"
#include "platform/dbase/uDbfLockFiles.h"
#include <QElapsedTimer>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <set>

using namespace dbase;
using dbftest::ReadAll;

namespace {

// Stores the value least significant byte first whatever the byte order of the machine. The cast
// to unsigned keeps the shifts well defined for negative values: -5 becomes FB FF FF FF, and
// 0x01020304 becomes 04 03 02 01.
QByteArray Le32(int32_t v)
{
    const uint32_t u = uint32_t(v);
    const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    return QByteArray(b, 4);
}

// Polls every 10 ms until the file appears, and gives up with false once more than `ms`
// milliseconds have passed. The parent and child programs signal each other with such marker
// files, so a caller must check the result before relying on the other side's state.
bool WaitForFile(const QString& path, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path)) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

TEST(DbfIdFile, CountersAreFourBytesPerTableNumber)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/COMMON.ID");
    TDbfIdFile ids(path);
    EXPECT_EQ(ids.NextTableId(3, false), 0);  // a missing file reads as zeros
    EXPECT_EQ(ids.NextTableId(3, true), 1);   // and is created by the first key
    EXPECT_EQ(ids.NextTableId(3, true), 2);
    EXPECT_EQ(ids.NextTableId(3, false), 2);
    // The counter of table n lies at byte 4 * n: table 3 starts at byte 12, and the twelve bytes
    // before it are filled with zeros.
    EXPECT_EQ(ReadAll(path), QByteArray(12, '\0') + Le32(2));
    ASSERT_TRUE(ids.SetTableIdCounter(1, 0x01020304));
    ASSERT_TRUE(ids.SetTableIdCounter(5, -5));
    // The counters of tables 1 and 5 land at bytes 4 and 20. Table 3 keeps its 2 at byte 12, and
    // the gaps stay zero.
    EXPECT_EQ(ReadAll(path), QByteArray(4, '\0') + Le32(0x01020304) + QByteArray(4, '\0') + Le32(2) + QByteArray(4, '\0') + Le32(-5));
    // The counter is signed, so advancing -5 gives -4.
    EXPECT_EQ(ids.NextTableId(5, true), -4);
    // A plain read beyond the end gives 0 without growing the file: table 100 would lie at byte
    // 400, yet the size stays at 24, the end of table 5.
    EXPECT_EQ(ids.NextTableId(100, false), 0);
    EXPECT_EQ(ReadAll(path).size(), 24);
}

TEST(DbfIdFile, FileHeldTooLongIsReportedNotIgnored)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/COMMON.ID");
    TDbfFile other;  // another program holding the file
    ASSERT_TRUE(other.Open(path, TDbfFile::omReadWriteCreate));
    // The lock conflicts between two open handles even within one program, so no child process is
    // needed here.
    ASSERT_EQ(other.TryLock(0, 0, true), 0);
    // The timeout is shared by the whole program, so it has to be put back at the end. Only EXPECT
    // checks follow until then, so a failed check can't skip the restore.
    const int saved = DbfLockTimeoutMs();
    SetDbfLockTimeoutMs(150);
    TDbfIdFile ids(path);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ids.NextTableId(1, true), -1);
    // The bound is far above the 150 ms timeout so that a slow machine doesn't fail the test, yet
    // an endless wait would show.
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(ids.ErrorText(), QStringLiteral("Ошибка открытия файла ID. Код ошибки - %1").arg(EAGAIN));
    EXPECT_FALSE(ids.SetTableIdCounter(1, 5));
    other.Close();
    // The refused calls left no trace: neither the failed advance nor the failed set to 5 reached
    // the file, so the first key is still 1.
    EXPECT_EQ(ids.NextTableId(1, true), 1);
    SetDbfLockTimeoutMs(saved);
}

// A child program: advances the counter of table 7 a number of times.
TEST(DbfChild, DISABLED_AdvanceIds)
{
    // The DISABLED_ prefix keeps an ordinary run from executing this test. The parent starts it by
    // name and passes the paths in environment variables.
    const QString path = qEnvironmentVariable("DN_DBF_IDFILE");
    ASSERT_FALSE(path.isEmpty());
    TDbfIdFile ids(path);
    QFile out(qEnvironmentVariable("DN_DBF_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A failed call writes -1 here, which the parent would notice as a lowest key other than 1.
    for (int i = 0; i < 300; ++i)
        out.write(QByteArray::number(ids.NextTableId(7, true)) + '\n');
}

TEST(DbfIdFile, TwoProgramsNeverGetTheSameKey)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/COMMON.ID");
    std::vector<std::unique_ptr<QProcess>> children;
    // Both children are started before either is waited for, so that their 300 advances each can
    // overlap on the same counter.
    for (int i = 0; i < 2; ++i)
        children.emplace_back(dbftest::StartSelf(QStringLiteral("DbfChild.DISABLED_AdvanceIds"),
                                                 {{QStringLiteral("DN_DBF_IDFILE"), path},
                                                  {QStringLiteral("DN_DBF_OUT"), dir.path() + QStringLiteral("/out%1").arg(i)}}));
    for (auto& c : children) {
        ASSERT_TRUE(c->waitForFinished(60000));
        EXPECT_EQ(c->exitCode(), 0);
    }
    std::set<int> keys;
    for (int i = 0; i < 2; ++i)
        for (const QByteArray& line : ReadAll(dir.path() + QStringLiteral("/out%1").arg(i)).split('\n'))
            if (!line.isEmpty())
                EXPECT_TRUE(keys.insert(line.toInt()).second) << "key handed out twice: " << line.toStdString();
    // 600 different keys running from 1 to 600 leave no gap, so no advance was lost and none was
    // handed out twice.
    EXPECT_EQ(keys.size(), 600u);
    EXPECT_EQ(*keys.begin(), 1);
    EXPECT_EQ(*keys.rbegin(), 600);
}

TEST(DbfDocumentLock, PostingLockWritesTheHolderAndNumberingLocksItsKindByte)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/DOCUMENTS.LCK");
    TDbfDocumentLock lock(path);
    ASSERT_EQ(lock.Acquire(TDbfDocumentLock::PostingKind, QStringLiteral("Иванов И.И.")), TDbfDocumentLock::lrAcquired);
    const QByteArray name = DbfEncode(QStringLiteral("Иванов И.И."), TDbfCodePage::cp1251);
    const QByteArray bytes = ReadAll(path);
    // 33 bytes are the lock byte, a length byte and 31 bytes for the name. "Иванов И.И." takes 11
    // bytes in cp1251, so 20 zero bytes follow it.
    ASSERT_EQ(bytes.size(), 33);
    EXPECT_EQ(bytes[1], char(name.size()));
    EXPECT_EQ(bytes.mid(2, name.size()), name);
    EXPECT_EQ(bytes.mid(2 + name.size()), QByteArray(31 - name.size(), '\0'));

    TDbfFile other;  // what another program sees
    ASSERT_TRUE(other.Open(path, TDbfFile::omReadWrite));
    EXPECT_EQ(other.TryLock(0, 1, true), EAGAIN);
    EXPECT_EQ(other.TryLock(1, 32, true), 0);  // only the lock byte is held
    other.Unlock(1, 32);

    // A numbering lock releases the posting lock this console held.
    ASSERT_EQ(lock.Acquire(5, QStringLiteral("Иванов И.И.")), TDbfDocumentLock::lrAcquired);
    EXPECT_EQ(other.TryLock(0, 1, true), 0);
    other.Unlock(0, 1);
    // Kind 5 holds byte 38, just past the 33 bytes of the posting record by its number. Byte 37
    // beside it stays free, so each kind of numbering is locked on its own.
    EXPECT_EQ(other.TryLock(38, 1, true), EAGAIN);
    EXPECT_EQ(other.TryLock(37, 1, true), 0);
    other.Unlock(37, 1);

    TDbfDocumentLock second(path);
    EXPECT_EQ(second.Acquire(5, QStringLiteral("Петров")), TDbfDocumentLock::lrHeldByOther);
    EXPECT_EQ(second.MessageText(), QStringLiteral("Система может одновременно контролировать уникальность документа,\r\n"
                                                   "записываемого только одним пользователем!\r\n"
                                                   "Повторите попытку через несколько секунд!"));
    EXPECT_EQ(second.MessageCaption(), QStringLiteral("Контроль данных"));
    // The refused object holds nothing, so releasing it reports false and leaves the first
    // object's lock in place. The same answer comes from a second release by the first object
    // below.
    EXPECT_FALSE(second.Release());
    EXPECT_TRUE(lock.Release());
    EXPECT_FALSE(lock.Release());
    EXPECT_EQ(second.Acquire(5, QStringLiteral("Петров")), TDbfDocumentLock::lrAcquired);
    // A long name is cut to 31 characters.
    EXPECT_EQ(lock.Acquire(TDbfDocumentLock::PostingKind, QString(40, QChar(u'Щ'))), TDbfDocumentLock::lrAcquired);
    // The length byte says 31 and the name fills the rest of the field. 0xD9 is the cp1251 code of
    // "Щ", so nothing remains of the shorter name written before.
    EXPECT_EQ(ReadAll(path).mid(1, 32), QByteArray(1, char(31)) + QByteArray(31, char(0xD9)));
}

// A child program: holds the posting lock as "Петров П.П." until told to stop.
TEST(DbfChild, DISABLED_HoldPostingLock)
{
    const QString dir = qEnvironmentVariable("DN_DBF_DIR");
    ASSERT_FALSE(dir.isEmpty());
    TDbfDocumentLock lock(dir + QStringLiteral("/DOCUMENTS.LCK"));
    ASSERT_EQ(lock.Acquire(TDbfDocumentLock::PostingKind, QStringLiteral("Петров П.П.")), TDbfDocumentLock::lrAcquired);
    // The marker is made only after the lock is held; made earlier, it would let the parent try
    // the lock too soon and get it.
    QFile(dir + QStringLiteral("/locked")).open(QIODevice::WriteOnly);
    // The lock object has to stay alive while the parent looks. The 60-second limit ends the child
    // even if the parent dies without making the stop file.
    ASSERT_TRUE(WaitForFile(dir + QStringLiteral("/stop"), 60000));
}

TEST(DbfDocumentLock, SecondProgramIsToldWhoIsPosting)
{
    QTemporaryDir dir;
    std::unique_ptr<QProcess> child(dbftest::StartSelf(QStringLiteral("DbfChild.DISABLED_HoldPostingLock"),
                                                       {{QStringLiteral("DN_DBF_DIR"), dir.path()}}));
    ASSERT_TRUE(WaitForFile(dir.path() + QStringLiteral("/locked"), 30000));
    TDbfDocumentLock lock(dir.path() + QStringLiteral("/DOCUMENTS.LCK"));
    ASSERT_EQ(lock.Acquire(TDbfDocumentLock::PostingKind, QStringLiteral("Иванов И.И.")), TDbfDocumentLock::lrHeldByOther);
    // The name comes from the shared file, written there by the other process, which shows that
    // the name bytes stay readable while the lock byte is held.
    EXPECT_EQ(lock.HolderName(), QStringLiteral("Петров П.П."));
    EXPECT_EQ(lock.MessageText(), QStringLiteral("Система может одновременно проводить только один документ!\r\n"
                                                 "В текущий момент документ проводит пользователь Петров П.П.\r\n"
                                                 "повторите попытку через несколько секунд!"));
    EXPECT_EQ(lock.MessageCaption(), QStringLiteral("Контроль данных"));
    EXPECT_FALSE(lock.IsHeld());
    // The numbering locks are separate bytes: still free.
    EXPECT_EQ(lock.Acquire(12, QStringLiteral("Иванов И.И.")), TDbfDocumentLock::lrAcquired);
    QFile(dir.path() + QStringLiteral("/stop")).open(QIODevice::WriteOnly);
    // Waiting for the child's end matters: the posting lock tried next is free only once that
    // process has let go of it.
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_EQ(child->exitCode(), 0);
    // The holder's end frees the lock.
    EXPECT_EQ(lock.Acquire(TDbfDocumentLock::PostingKind, QStringLiteral("Иванов И.И.")), TDbfDocumentLock::lrAcquired);
}

TEST(DbfSessionFile, SlotsHaveTheFortyByteLayoutAndFreeSlotsAreReused)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/USERS.DN");
    const QDateTime when(QDate(2026, 12, 14), QTime(12, 0, 0));
    // Asks for permission first and registers afterwards. The caller must keep the returned
    // object, since the slot belongs to it and is freed when it is destroyed.
    auto session = [&](const QString& comp) {
        auto s = std::make_unique<TDbfSessionFile>(path);
        EXPECT_EQ(s->CheckStartAllowed(false), TDbfSessionFile::scAllowed);
        TDbfSessionRecord r;
        r.Registered = when;
        r.ComputerName = comp;
        r.ProgramVersion = QStringLiteral("1.2.10.0345");
        EXPECT_TRUE(s->RegisterSession(r));
        return s;
    };
    auto a = session(QStringLiteral("БУХГАЛТЕРИЯ-01"));
    auto b = session(QStringLiteral("KASSA"));
    EXPECT_EQ(a->SlotIndex(), 0);
    EXPECT_EQ(b->SlotIndex(), 1);
    ASSERT_TRUE(b->SetSessionUser(0x01020304));

    const QByteArray bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 80);
    // The second slot covers bytes 40 to 79: four zero bytes, the user at 4, the time as a double
    // at 8, the computer name at 16 (length byte and 12 characters) and the version at 29 (length
    // byte and 10 characters).
    const QByteArray slot = bytes.mid(40, 40);
    EXPECT_EQ(slot.left(4), QByteArray(4, '\0'));
    EXPECT_EQ(slot.mid(4, 4), Le32(0x01020304));
    double d = 0;
    std::memcpy(&d, slot.constData() + 8, 8);
    EXPECT_DOUBLE_EQ(d, 46370.5);  // days since 30.12.1899 and half a day
    EXPECT_EQ(slot.mid(16, 13), QByteArray("\x05KASSA", 6) + QByteArray(7, '\0'));
    // The 11-character version loses its last digit. The literal is split after \x0a because the
    // following "1" would otherwise be read as part of the hexadecimal escape.
    EXPECT_EQ(slot.mid(29, 11), QByteArray("\x0a" "1.2.10.034", 11));
    const QByteArray comp = DbfEncode(QStringLiteral("БУХГАЛТЕРИЯ-"), TDbfCodePage::cp1251);  // cut to 12
    EXPECT_EQ(bytes.mid(16, 13), QByteArray(1, char(12)) + comp);

    const auto list = a->ListSessions();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ComputerName, QStringLiteral("БУХГАЛТЕРИЯ-"));
    EXPECT_EQ(list[1].ComputerName, QStringLiteral("KASSA"));
    EXPECT_EQ(list[1].UserId, 0x01020304u);
    EXPECT_EQ(list[1].Registered, when);

    b.reset();  // the session ends: its slot is free again
    EXPECT_EQ(a->ListSessions().size(), 1u);
    auto c = session(QStringLiteral("THIRD"));
    EXPECT_EQ(c->SlotIndex(), 1);
}

TEST(DbfSessionFile, ASlotWithoutATimeHoldsTheZeroDateAndAnImpossibleTimeReadsAsNone)
{
    // A time that isn't set is stored as 0.0 days, which reads back as the valid date 30.12.1899
    // and not as an unset one.
    TDbfSessionRecord none;  // registered without a time
    const QByteArray bytes = none.ToBytes();
    ASSERT_EQ(bytes.size(), TDbfSessionFile::SlotSize);
    EXPECT_EQ(bytes.mid(8, 8), QByteArray(8, '\0'));
    EXPECT_EQ(TDbfSessionRecord::FromBytes(bytes, 0).Registered,
              QDateTime(QDate(1899, 12, 30), QTime(0, 0)));

    // These day counts lie outside the 64-bit integer range (9.3e18 is just above 2^63, about
    // 9.22e18), where converting a double to an integer is undefined in C++. Reading has to yield
    // an invalid time for them.
    for (const double stored : {1e300, -1e300, 9.3e18}) {
        QByteArray slot = bytes;
        std::memcpy(slot.data() + 8, &stored, 8);
        EXPECT_FALSE(TDbfSessionRecord::FromBytes(slot, 0).Registered.isValid()) << stored;
    }
}

TEST(DbfSessionFile, ExclusiveModeExcludesEveryOtherSession)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/USERS.DN");
    auto shared = std::make_unique<TDbfSessionFile>(path);
    ASSERT_EQ(shared->CheckStartAllowed(false), TDbfSessionFile::scAllowed);
    shared->RegisterSession({});
    TDbfSessionFile excl(path);
    EXPECT_EQ(excl.CheckStartAllowed(true), TDbfSessionFile::scExclusiveRefused);
    EXPECT_EQ(excl.MessageText(), QStringLiteral("Монопольный режим не доступен! В системе работают пользователи!"));
    // Ending the last ordinary session lets the same object that was refused ask again and
    // succeed.
    shared.reset();
    ASSERT_EQ(excl.CheckStartAllowed(true), TDbfSessionFile::scAllowed);
    EXPECT_TRUE(excl.RegisterSession({}));
    TDbfSessionFile late(path);
    EXPECT_EQ(late.CheckStartAllowed(false), TDbfSessionFile::scBusyExclusive);
    EXPECT_EQ(late.MessageText(), QStringLiteral("Система занята пользователем с монопольными правами доступа!"));
    // A second exclusive start gets the exclusive refusal, not the busy answer that an ordinary
    // start gets.
    EXPECT_EQ(late.CheckStartAllowed(true), TDbfSessionFile::scExclusiveRefused);
}

TEST(DbfTableLock, HeldTwiceInOneProgramAndBoundedAgainstAnother)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/SET0003.LCK");
    TDbfTableLock a(path), b(path);
    ASSERT_TRUE(a.Lock());
    ASSERT_TRUE(b.Lock());  // the data set and its provider may both take it
    TDbfFile other;
    ASSERT_TRUE(other.Open(path, TDbfFile::omReadWrite));
    EXPECT_EQ(other.TryLock(0, 1, true), EAGAIN);
    a.Unlock();
    // Lock objects of one program on one path share the byte, and it is freed when the last of
    // them unlocks. A separate file handle is still shut out meanwhile.
    EXPECT_EQ(other.TryLock(0, 1, true), EAGAIN);  // still held by b
    b.Unlock();
    ASSERT_EQ(other.TryLock(0, 1, true), 0);

    TDbfTableLock c(path);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(c.Lock(200));
    // The lower bound is below the 200 ms asked for, to allow for timer slack, but still proves
    // that the call waited before giving up.
    EXPECT_GE(t.elapsed(), 150);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(c.ErrorText().contains(QStringLiteral("занята")));
    EXPECT_FALSE(c.IsLocked());
    other.Close();
    EXPECT_TRUE(c.Lock(200));
}
