// The fuzz targets in the ordinary build: every input of the committed corpus (seeds and every
// input that ever failed), then a bounded number of mutations of them, through each target.
// The sanitizer build with libFuzzer (scripts/fuzz.sh) mutates far more; this keeps the corpus
// honest where clang is not at hand. DN_FUZZ_MUTATIONS sets the mutations per target.
#include "fuzz/targets/FuzzTargets.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/workbook/uF1Book.h"
#include "platform/xls/uXlsBinding.h"
#include "platform/xls/uXlsFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <random>

using namespace fuzz;

namespace {

QString CorpusDir(const char* target) { return QStringLiteral(DN_SOURCE_DIR "/tests/fuzz/corpus/") + QLatin1String(target); }

// Sorted by name, so the same files give the same order on each run, which the mutation test
// relies on. A missing folder yields an empty list and a file that cannot be opened is left out,
// so callers check the size.
std::vector<std::pair<QString, QByteArray>> Corpus(const char* target)
{
    std::vector<std::pair<QString, QByteArray>> inputs;
    QDir dir(CorpusDir(target));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            inputs.emplace_back(name, f.readAll());
    }
    return inputs;
}

// Throw mode is on only around the body, so that a failed check arrives here as EFuzzFailure.
// ADD_FAILURE is not fatal: the caller's loop goes on to the next input.
void RunInput(const TFuzzTarget& t, const QString& name, const QByteArray& input)
{
    SetCurrentInput(QLatin1String(t.Name) + QLatin1Char('/') + name);
    SetThrowOnFailure(true);
    try {
        t.Body(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
    } catch (const EFuzzFailure& e) {
        ADD_FAILURE() << name.toStdString() << ": " << e.What.toStdString();
    }
    SetThrowOnFailure(false);
    SetCurrentInput(QString());
}

// One mutation of the kinds that broke the readers before: bits and bytes, boundary values,
// lengths and counts, runs cut out, doubled or spliced in from another input.
QByteArray Mutate(QByteArray b, const std::vector<std::pair<QString, QByteArray>>& corpus, std::mt19937& rng)
{
    // A position in 0..n-1, or 0 when n is 0 or less, which spares the callers a modulo by zero.
    auto pick = [&](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(rng() % uint32_t(n)); };
    // One to four steps, each working on the result of the one before.
    const int steps = 1 + int(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 9) {
        case 0:
            if (!b.isEmpty()) { const qsizetype i = pick(b.size()); b[i] = char(b[i] ^ (1 << (rng() % 8))); }
            break;
        case 1:
            if (!b.isEmpty()) b[pick(b.size())] = char(rng());
            break;
        case 2: {
            static const unsigned char values[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE, 0x1A, 0x0D, '9', '-', '(', '<', '&'};
            if (!b.isEmpty()) b[pick(b.size())] = char(values[rng() % sizeof values]);
            break;
        }
        case 3: {
            static const char* const runs[] = {"99999999999999999999999999999", "1e308", "4.4e65", "-1", "nan",
                                              "\xFF\xFF\xFF\xFF", "\x00\x00\x00\x00", "((((((((((((((((", "NOT NOT NOT ",
                                              "&#0;", "\xED\xA0\x80"};
            const char* r = runs[rng() % (sizeof runs / sizeof *runs)];
            // The run of four zero bytes has a strlen of 0, so its length is given as 4 here.
            const qsizetype len = qsizetype(std::strlen(r) ? std::strlen(r) : 4);
            // The +1 allows the position just past the end, so a run can also be appended, even to
            // empty input.
            const qsizetype at = pick(b.size() + 1);
            // Overwriting still puts in the whole run: "1e308" at position 8 of 10 bytes replaces
            // the last 2 with 5 and leaves 13.
            if (rng() % 2) b.insert(at, r, len);
            else b.replace(at, std::min(len, b.size() - at), QByteArray(r, len));
            break;
        }
        case 4:
            // Removes 1 to 64 bytes, never past the end: at the last byte pick(1) is 0, so just
            // that byte goes.
            if (!b.isEmpty()) { const qsizetype at = pick(b.size()); b.remove(at, 1 + pick(std::min<qsizetype>(64, b.size() - at))); }
            break;
        case 5:
            // mid() stops at the end of the data, so the doubled run may be shorter than the
            // length drawn.
            if (!b.isEmpty()) { const qsizetype at = pick(b.size()); b.insert(at, b.mid(at, 1 + pick(32))); }
            break;
        case 6:
            if (!corpus.empty()) {
                const QByteArray& other = corpus[rng() % corpus.size()].second;
                // An empty other input gives position 0 and an empty piece, and the insert then
                // changes nothing.
                const qsizetype from = pick(other.size());
                b.insert(pick(b.size() + 1), other.mid(from, 1 + pick(128)));
            }
            break;
        case 7:
            if (b.size() > 4) b.truncate(pick(b.size()));
            break;
        default:
            if (b.size() >= 4) {  // a little-endian 16/32-bit field set to a boundary
                static const uint32_t words[] = {0, 1, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu};
                const uint32_t w = words[rng() % (sizeof words / sizeof *words)];
                // The last start is size - 4, so the four bytes written always fit; 4 bytes of
                // input leave only position 0.
                const qsizetype at = pick(b.size() - 3);
                for (int i = 0; i < 4; ++i)
                    b[at + i] = char(w >> (8 * i));
            }
            break;
        }
    }
    return b;
}

class FuzzCorpus : public ::testing::TestWithParam<const char*>
{
protected:
    // FindTarget can return null, but the parameters are names taken from Targets().
    const TFuzzTarget& Target() const { return *FindTarget(QLatin1String(GetParam())); }
};

// The pointers are the targets' own names, not copies, and must stay valid until the tests have
// run.
std::vector<const char*> TargetNames()
{
    std::vector<const char*> names;
    for (const TFuzzTarget& t : Targets())
        names.push_back(t.Name);
    return names;
}

} // namespace

TEST_P(FuzzCorpus, EveryInputOfTheCorpusEndsNormally)
{
    const auto corpus = Corpus(GetParam());
    // Without this a missing folder would pass, as the loop would have nothing to run.
    ASSERT_GE(corpus.size(), 2u) << "no seed corpus in " << CorpusDir(GetParam()).toStdString();
    for (const auto& [name, input] : corpus)
        RunInput(Target(), name, input);
    RunInput(Target(), QStringLiteral("(empty)"), QByteArray());
}

TEST_P(FuzzCorpus, MutationsOfTheCorpusEndNormally)
{
    const auto corpus = Corpus(GetParam());
    // The loop takes an index modulo the corpus size, so an empty corpus must stop here.
    ASSERT_FALSE(corpus.empty());
    // A value that is not a number reads as 0, and then no mutation runs.
    const int mutations = qEnvironmentVariableIsSet("DN_FUZZ_MUTATIONS") ? qEnvironmentVariableIntValue("DN_FUZZ_MUTATIONS") : 300;
    // The fixed seed makes runs repeatable. All mutations draw from this one generator, so number
    // 17 comes out the same only after 0 to 16 have been made from the same corpus.
    std::mt19937 rng(20240229u);
    for (int i = 0; i < mutations; ++i) {
        const auto& [name, seed] = corpus[size_t(i) % corpus.size()];
        RunInput(Target(), QStringLiteral("%1 mutation %2").arg(name).arg(i), Mutate(seed, corpus, rng));
    }
}

// gtest accepts only letters, digits and underscores in these names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
