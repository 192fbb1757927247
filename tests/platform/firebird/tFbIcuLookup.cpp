// The program's answers to the engine's search for its Unicode library, against the linker's own.
#include "platform/firebird/uFbClient.h"
#include "platform/firebird/uFbIcuLookup.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace tFbIcuLookup {

using TDlopen = void* (*)(const char*, int);

// The version of the ICU installed, from its file name ("libicuuc.so.72" → "72").
QString InstalledIcuVersion()
{
    for (const QString folder : {QStringLiteral("/usr/lib/x86_64-linux-gnu"), QStringLiteral("/lib/x86_64-linux-gnu"),
                                 QStringLiteral("/usr/lib"), QStringLiteral("/usr/lib64")}) {
        const QRegularExpression re(QStringLiteral("^libicuuc\\.so\\.(\\d+)$"));
        for (const QString& f : QDir(folder).entryList({QStringLiteral("libicuuc.so.*")}))
            if (const auto m = re.match(f); m.hasMatch())
                return m.captured(1);
    }
    return QString();
}

// Every name gets the answer the linker gives: a library that exists loads, one that does not
// fails with the linker's message naming it; names of other libraries are not looked at.
TEST(FbIcuLookup, NamesAreAnsweredAsTheLinkerAnswersThem)
{
    ASSERT_TRUE(uFbIcuLookup::Active()) << "the program's dlopen is not the one the engine reaches";
    const QString v = InstalledIcuVersion();
    ASSERT_FALSE(v.isEmpty());
    const auto linker = reinterpret_cast<TDlopen>(dlsym(RTLD_NEXT, "dlopen"));
    ASSERT_NE(linker, nullptr);
    const QString major = v.left(v.size() - 1), minor = v.right(1);
    const QStringList names = {
        QStringLiteral("libicuuc.so.") + v,   QStringLiteral("libicui18n.so.") + v,
        QStringLiteral("libicudata.so.") + v, QStringLiteral("libicuuc.so.5"),
        QStringLiteral("libicuuc.so.5_2"),    QStringLiteral("libicuuc.so.52"),
        QStringLiteral("libicuuc.so.") + major + QLatin1Char('_') + minor,
        QStringLiteral("libicui18n.so.") + major,
        QStringLiteral("libicuuc.so.") + v + QLatin1Char('9'),
        QStringLiteral("libicu-none.so"),     QStringLiteral("libm.so.6"),
        QStringLiteral("libnothing-here.so.1"),
    };
    const int missesBefore = uFbIcuLookup::MissesAnswered();
    int icuMisses = 0;
    for (const QString& name : names) {
        const QByteArray n = name.toLatin1();
        void* theirs = linker(n.constData(), RTLD_LAZY);
        void* ours = dlopen(n.constData(), RTLD_LAZY);
        EXPECT_EQ(ours != nullptr, theirs != nullptr) << n.constData();
        if (name.startsWith(QLatin1String("libicu")))
            EXPECT_EQ(uFbIcuLookup::Installed(name), theirs != nullptr) << n.constData();
        if (!ours) {
            const char* error = dlerror();
            ASSERT_NE(error, nullptr) << n.constData();
            EXPECT_NE(std::strstr(error, n.constData()), nullptr) << error;
            if (name.startsWith(QLatin1String("libicu")))
                ++icuMisses;
        }
        if (ours)
            dlclose(ours);
        if (theirs)
            dlclose(theirs);
    }
    EXPECT_GE(icuMisses, 6);
    // Only the ICU names that are missing were answered; the others went to the linker.
    EXPECT_EQ(uFbIcuLookup::MissesAnswered() - missesBefore, icuMisses);
}

// The engine's own search goes through the answers and still finds the installed ICU: texts
// convert and compare by its collations.
TEST(FbIcuLookup, TheEngineFindsItsUnicodeLibraryThroughTheAnswers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("icu.gdb"));
    TFbDatabase::Create({name, QStringLiteral("SYSDBA")});
    TFbDatabase db;
    db.Attach({name, QStringLiteral("SYSDBA")});
    EXPECT_GT(uFbIcuLookup::MissesAnswered(), 0);
    TFbTransaction tr(db);
    tr.Start();
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE "
                                              "CAST(? AS VARCHAR(10) CHARACTER SET UTF8) COLLATE UNICODE_CI = 'ёЖИК'"),
                           {QStringLiteral("ЁжИк")})
                  .toInt(),
              1);
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT UPPER(CAST(? AS VARCHAR(10) CHARACTER SET UTF8)) FROM RDB$DATABASE"),
                           {QStringLiteral("ёжик")})
                  .toString(),
              QStringLiteral("ЁЖИК"));
    tr.Commit();
}

}   // namespace tFbIcuLookup
