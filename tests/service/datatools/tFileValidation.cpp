// The validation of the database files: a Firebird file whose data page was overwritten on purpose
// gives what "gfix -v -full" gives on the same file, the undamaged file nothing; a dBASE table cut
// short or with a spoiled record is reported, the sound one gives nothing. The damaged file stays
// as it is.

#include "tDataTools.h"
#include "tDocumentFixture.h"

#include "platform/dbase/uDbfDatabase.h"
#include "platform/firebird/uFbClient.h"
#include "service/datatools/uFileValidation.h"
#include "service/maintenance/uDataCopy.h"
#include "service/maintenance/uFbBackup.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tDocumentFixture;


namespace tFileValidation {

class FirebirdFiles : public TDocumentsSuite<false>
{
public:
    // A copy of the configuration's database file, made while the console is detached.
    QString CopyDatabase(const QString& folder)
    {
        const QString copy = folder + QStringLiteral("/copy.fdb");
        Host().CloseDatabase();
        const bool copied = QFile::copy(Host().Config()->DBName, copy);
        Host().OpenDatabase();
        EXPECT_TRUE(copied);
        return copy;
    }
    // "gfix -v -full" on a file: its lines, blanks and tabs made single.
    static QStringList Gfix(const QString& file)
    {
        QProcess gfix;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
        gfix.setProcessEnvironment(env);
        gfix.setProcessChannelMode(QProcess::MergedChannels);
        gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"), QStringLiteral("DNUSER01"), file});
        EXPECT_TRUE(gfix.waitForFinished(60000));
        QStringList lines;
        for (const QString& line : QString::fromUtf8(gfix.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.simplified().isEmpty())
                lines << line.simplified().replace(QStringLiteral(" :"), QStringLiteral(" :"));
        return lines;
    }
    TFbConnectParams Params(const QString& file)
    {
        TFbConnectParams p = TDataCopy(Host()).ConnectParams();
        p.DatabaseName = file;
        return p;
    }
};

// Overwrites the record index of the first data page of a user table that holds records; the
// offset of the bytes overwritten, -1 when there is no such page.
qint64 SpoilDataPage(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return -1;
    const QByteArray header = f.read(32);
    const int pageSize = int(uchar(header[16])) | int(uchar(header[17])) << 8;
    for (qint64 page = 1; page * pageSize < f.size(); ++page) {
        f.seek(page * pageSize);
        const QByteArray p = f.read(24);
        const int relation = int(uchar(p[20])) | int(uchar(p[21])) << 8;
        const int count = int(uchar(p[22])) | int(uchar(p[23])) << 8;
        if (p[0] == 5 && relation >= 128 && count > 0) {
            f.seek(page * pageSize + 24);
            f.write(QByteArray(128, char(0x7F)));
            return page * pageSize + 24;
        }
    }
    return -1;
}

TEST_F(FirebirdFiles, SpoiledDataPageIsFoundAsGfixFindsIt)
{
    QTemporaryDir dir;
    const QString copy = CopyDatabase(dir.path());
    EXPECT_EQ(FbServiceValidate(Params(copy)), QStringList());
    EXPECT_EQ(Gfix(copy), QStringList());

    const qint64 spoiled = SpoilDataPage(copy);
    ASSERT_GT(spoiled, 0);
    const QStringList found = FbServiceValidate(Params(copy));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_TRUE(found.join(QLatin1Char(' ')).contains(QStringLiteral("data page errors"))) << found.join(QLatin1Char('\n')).toStdString();
    // Reported, never mended: the page is as it was spoiled.
    QFile after(copy);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    after.seek(spoiled);
    EXPECT_EQ(after.read(128), QByteArray(128, char(0x7F)));
    after.close();
    EXPECT_EQ(found, Gfix(copy));
}

TEST_F(FirebirdFiles, ConsoleDatabaseIsValidatedAndStaysAttached)
{
    EXPECT_EQ(ValidateDatabaseFiles(Host()), QStringList());
    EXPECT_TRUE(Host().FIBDatabase.Connected());
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"));
    EXPECT_TRUE(set.Open());
}

class DbfFiles : public TDocumentsSuite<true>
{
};

TEST_F(DbfFiles, TableCutShortOrSpoiledIsReported)
{
    const QString table = TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ВАЛЮТА")).TableName;
    const QString source = Host().DtbsCommon->TablePath(table);
    QTemporaryDir dir;
    const QString copy = dir.path() + QStringLiteral("/T.DBF");
    ASSERT_TRUE(QFile::copy(source, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // with its index and memo files
    for (const char* ext : {"MDX", "DBT"}) {
        const QString companion = source.left(source.size() - 3) + QString::fromLatin1(ext);
        if (QFile::exists(companion))
            ASSERT_TRUE(QFile::copy(companion, dir.path() + QStringLiteral("/T.") + QString::fromLatin1(ext)));
    }
    EXPECT_EQ(ValidateDbfTable(copy), QStringList());
    EXPECT_EQ(ValidateDatabaseFiles(Host()), QStringList());

    int headerLength = 0, recordLength = 0, records = 0;
    {
        dbase::TDbfTable t(copy);
        t.Open();
        headerLength = t.HeaderLength();
        recordLength = t.RecordLength();
        records = int(t.RecordCount());
    }
    ASSERT_GE(records, 1);
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(headerLength);
        f.write("X", 1);   // the first record's deletion flag
    }
    EXPECT_EQ(ValidateDbfTable(copy), QStringList{QStringLiteral("Файл T.DBF: запись 1: неверный признак удаления")});
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(headerLength + qint64(records) * recordLength - 3));
    }
    const QStringList found = ValidateDbfTable(copy);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found.front().startsWith(QStringLiteral("Файл T.DBF: ")) && found.front().contains(QStringLiteral("обрезан")))
        << found.front().toStdString();
}

}  // namespace tFileValidation
