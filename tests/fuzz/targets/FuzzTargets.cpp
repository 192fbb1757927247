/*
 * Holds the table of fuzz targets and what their bodies share: failure reports, a scratch folder,
 * the splitting of one input into several files, and the start of Qt. A caller takes a body from
 * Targets or FindTarget and may name its input first; a failed check then reaches FuzzFail, which
 * throws or aborts as the switch stands. The input's name and that switch are process-wide and
 * have no lock.
 */
#include "FuzzTargets.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

namespace {
QString& CurrentInput()
{
    static QString name;
    return name;
}
} // namespace

const std::vector<TFuzzTarget>& Targets()
{
    static const std::vector<TFuzzTarget> targets = {
        {"cds", &FuzzCds},         {"vts", &FuzzVts},         {"xls", &FuzzXls},
        {"dbf", &FuzzDbf},         {"ini", &FuzzIni},         {"formula", &FuzzFormula},
        {"condition", &FuzzCondition}, {"rtf", &FuzzRtf},
    };
    return targets;
}

const TFuzzTarget* FindTarget(const QString& name)
{
    for (const TFuzzTarget& t : Targets())
        if (name == QLatin1String(t.Name))
            return &t;
    return nullptr;
}

void SetCurrentInput(const QString& name) { CurrentInput() = name; }

static bool ThrowOnFailure = false;
void SetThrowOnFailure(bool on) { ThrowOnFailure = on; }

void FuzzFail(const QString& what)
{
    if (ThrowOnFailure)
        throw EFuzzFailure{what};
    std::fprintf(stderr, "FUZZ FAILURE%s%s: %s\n", CurrentInput().isEmpty() ? "" : " in ",
                 qPrintable(CurrentInput()), what.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

QString ScratchDir()
{
    // Made on the first call and kept for the process. QTemporaryDir removes it when statics are
    // destroyed at a normal exit, which abort skips.
    static std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/dnfuzz-XXXXXX"));
    }();
    return dir->path();
}

std::vector<QByteArray> SplitParts(const QByteArray& data)
{
    std::vector<QByteArray> parts;
    const QByteArray sep(PartSeparator);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = data.indexOf(sep, from);
        if (at < 0) {
            parts.push_back(data.mid(from));
            return parts;
        }
        parts.push_back(data.mid(from, at - from));
        // A separator at the very end still yields a last, empty part, so JoinParts restores the
        // same bytes.
        from = at + sep.size();
    }
}

QByteArray JoinParts(const std::vector<QByteArray>& parts)
{
    QByteArray out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out.append(PartSeparator);
        out.append(parts[i]);
    }
    return out;
}

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Must come before the application is constructed, since Qt chooses its platform plugin then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication keeps references to argc and argv as long as it lives.
    static int argc = 1;
    static char name[] = "dnfuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

} // namespace fuzz
