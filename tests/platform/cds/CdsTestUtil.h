// Fixtures shared by the client data set tests.
#pragma once

#include "platform/cds/uClientDataSet.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QStringList>

namespace cdstest {

using namespace cds;

inline FieldDefs RefDefs() {
    return {{"ID_", FieldType::Integer},
            {"CODE_", FieldType::String, 10},
            {"DESCR_", FieldType::String, 60},
            {"DOCDATE_", FieldType::Date},
            {"SUM_", FieldType::Float, 0, 2},
            {"DEL_", FieldType::String, 1}};
}

// A set with the reference columns and rows (id, code, descr), DEL_ "0".
inline std::unique_ptr<ClientDataSet> MakeSet(
    const std::vector<std::tuple<int, QString, QString>> &rows = {}) {
    auto set = std::make_unique<ClientDataSet>();
    set->SetFieldDefs(RefDefs());
    set->CreateDataSet();
    for (const auto &[id, code, descr] : rows) {
        set->Append();
        set->FieldByName(u"ID_")->SetValue(id);
        set->FieldByName(u"CODE_")->SetValue(code);
        set->FieldByName(u"DESCR_")->SetValue(descr);
        set->FieldByName(u"DEL_")->SetValue("0");
        set->Post();
    }
    set->MergeChangeLog();
    return set;
}

// The bytes of a file, and a file of given bytes.
inline QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

inline void WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The values of one column of the visible records, in order.
inline QStringList Column(ClientDataSet &set, const char *name) {
    QStringList out;
    for (set.First(); !set.Eof(); set.Next()) out << set.FieldByName(QString::fromUtf8(name))->AsString();
    return out;
}

// A storage back end in memory: a table of rows keyed by the first column; refuses the
// records whose key is listed in `refuse` with the code and message given.
class TestProvider : public Provider {
public:
    FieldDefs defs;
    std::vector<std::vector<Value>> table;
    std::map<qint64, std::pair<int, QString>> refuse;
    int opened = 0, fetches = 0, closes = 0, begins = 0, ends = 0;
    std::vector<UpdateKind> appliedKinds;
    std::size_t readPos = 0;

    FieldDefs OpenStatement(const QString &) override {
        ++opened;
        readPos = 0;
        return defs;
    }
    bool Fetch(int maxRows, RowSink &sink) override {
        ++fetches;
        std::size_t n = 0;
        while (readPos < table.size() && (maxRows < 0 || n < std::size_t(maxRows))) {
            sink.AddRow(table[readPos++]);
            ++n;
        }
        return readPos < table.size();
    }
    void CloseStatement() override { ++closes; }
    void BeginApply(const Delta &) override { ++begins; }
    void EndApply(const ApplyResult &) override { ++ends; }
    void ApplyRecord(const Delta &, const DeltaRecord &rec) override {
        const qint64 key = rec.keyValue(0).toInt();
        if (auto it = refuse.find(key); it != refuse.end())
            throw UpdateError(it->second.first, it->second.second);
        appliedKinds.push_back(rec.kind);
        auto row = std::find_if(table.begin(), table.end(), [&](const auto &r) { return r[0].toInt() == key; });
        switch (rec.kind) {
        case UpdateKind::Inserted: table.push_back(rec.newValues); break;
        case UpdateKind::Modified:
            if (row == table.end()) throw UpdateError(1, "Record not found");
            *row = rec.newValues;
            break;
        case UpdateKind::Deleted:
            if (row == table.end()) throw UpdateError(1, "Record not found");
            table.erase(row);
            break;
        }
    }
};

}  // namespace cdstest
