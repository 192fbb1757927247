#pragma once
// The fuzz targets of the readers: each takes any bytes and must end normally, whatever they
// hold: the content read, or the reader's own error. A target that sees something worse (a
// file the program saved that does not read back the same, a write beyond what a file says)
// stops the process through FuzzFail. The same bodies run under libFuzzer (the sanitizer
// build of scripts/fuzz.sh) and over the committed corpus in the ordinary test build.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

using TFuzzBody = void (*)(const uint8_t* data, size_t size);

struct TFuzzTarget
{
    const char* Name;  // also the folder of its corpus: tests/fuzz/corpus/<Name>
    TFuzzBody Body;
};

void FuzzCds(const uint8_t* data, size_t size);        // ".cds" data packets
void FuzzVts(const uint8_t* data, size_t size);        // ".vts" books
void FuzzXls(const uint8_t* data, size_t size);        // Excel 5/95/97 and their compound document
void FuzzDbf(const uint8_t* data, size_t size);        // dBASE table + memo + index (see SplitParts)
void FuzzIni(const uint8_t* data, size_t size);        // "config.ini"
void FuzzFormula(const uint8_t* data, size_t size);    // formula texts of the books
void FuzzCondition(const uint8_t* data, size_t size);  // condition (filter) texts
void FuzzRtf(const uint8_t* data, size_t size);        // rich texts of the text editor

// Every target, in a fixed order.
const std::vector<TFuzzTarget>& Targets();
const TFuzzTarget* FindTarget(const QString& name);

// Reports a broken promise of a reader (with the input being run, when known) and aborts.
[[noreturn]] void FuzzFail(const QString& what);
// The name of the input being run, shown by FuzzFail.
void SetCurrentInput(const QString& name);
// Instead of aborting, FuzzFail throws EFuzzFailure (the corpus runner reports it as a test
// failure and goes on with the next input).
struct EFuzzFailure
{
    QString What;
};
void SetThrowOnFailure(bool on);

// A folder of this process for the files a target writes (on /dev/shm where there is one).
QString ScratchDir();

// The parts of a multi-file input, separated by PartSeparator (the dBASE target's table,
// memo and index files).
inline constexpr char PartSeparator[] = "\n--DNFUZZ--\n";
std::vector<QByteArray> SplitParts(const QByteArray& data);
QByteArray JoinParts(const std::vector<QByteArray>& parts);

// A Qt application of the process (text codecs, fonts of the books) when there is none yet.
void EnsureApplication();

} // namespace fuzz
