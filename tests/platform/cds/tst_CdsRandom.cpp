// Random runs of edits, orders, filters and change-log operations, checked after every
// step against a plain model of the same rows.
#include "CdsTestUtil.h"

#include <QtCore/QTemporaryDir>

#include <map>
#include <random>

using namespace cdstest;

namespace {

struct ModelRow {
    QString code;
    int sum = 0;
    bool operator==(const ModelRow &) const = default;
};
using ModelRows = std::map<int, ModelRow>;  // by ID_

class RandomRun {
public:
    explicit RandomRun(unsigned seed) : m_rng(seed) {
        m_set.SetFieldDefs({{"ID_", FieldType::Integer}, {"CODE_", FieldType::String, 4}, {"SUM_", FieldType::Integer}});
        m_set.CreateDataSet();
        m_store.defs = m_set.GetFieldDefs();
        m_set.SetProvider(&m_store);
    }

    void Step() {
        const int op = Pick(14);
        switch (op) {
        case 0:
        case 1:
        case 2: Add(op == 0); break;
        case 3:
        case 4: Change(); break;
        case 5: Remove(); break;
        case 6: m_set.SetIndexFieldNames(Pick(2) ? "CODE_;ID_" : ""); break;
        case 7: {
            static const char *filters[] = {"", "SUM_ > 50", "CODE_ starting with 'Б'", "SUM_ <= 20 or CODE_ = 'Ё'"};
            m_filter = Pick(4);
            m_set.SetFilter(filters[m_filter]);
            m_set.SetFiltered(m_filter != 0);
            break;
        }
        case 8:
            m_set.CancelUpdates();
            m_rows = m_saved;
            break;
        case 9:
            // merged as if the storage had taken the changes some other way
            m_set.MergeChangeLog();
            m_saved = m_rows;
            m_store.table.clear();
            for (const auto &[id, r] : m_rows) m_store.table.push_back({Value(id), Value(r.code), Value(r.sum)});
            break;
        case 10: EditAndCancel(); break;
        case 11: Check(); break;
        case 12: SaveAndLoad(); break;
        case 13: Apply(); break;
        }
        Check();
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    QString Code() {
        static const char *codes[] = {"А", "Б", "Бв", "Е", "Ё", "е", "ё", "Я", "10", "z"};
        return QString::fromUtf8(codes[Pick(10)]);
    }
    bool Visible(const ModelRow &r) const {
        switch (m_filter) {
        case 1: return r.sum > 50;
        case 2: return r.code.startsWith(QStringLiteral("Б"));
        case 3: return r.sum <= 20 || r.code == QStringLiteral("Ё");
        default: return true;
        }
    }
    void GoRandom() {
        const int n = m_set.RecordCount();
        if (n) m_set.SetRecNo(1 + Pick(n));
    }
    void Add(bool append) {
        GoRandom();
        const int id = ++m_lastId;
        ModelRow r{Code(), Pick(100)};
        if (append) m_set.Append();
        else m_set.Insert();
        m_set.FieldByName(u"ID_")->SetValue(id);
        m_set.FieldByName(u"CODE_")->SetValue(r.code);
        m_set.FieldByName(u"SUM_")->SetValue(r.sum);
        m_set.Post();
        m_rows[id] = r;
    }
    void Change() {
        if (m_set.IsEmpty()) return;
        GoRandom();
        const int id = int(m_set.FieldByName(u"ID_")->AsInteger());
        m_set.Edit();
        ModelRow &r = m_rows[id];
        if (Pick(2)) {
            r.code = Code();
            m_set.FieldByName(u"CODE_")->SetValue(r.code);
        } else {
            r.sum = Pick(100);
            m_set.FieldByName(u"SUM_")->SetValue(r.sum);
        }
        m_set.Post();
    }
    void Remove() {
        if (m_set.IsEmpty()) return;
        GoRandom();
        m_rows.erase(int(m_set.FieldByName(u"ID_")->AsInteger()));
        m_set.Delete();
    }
    void EditAndCancel() {
        if (m_set.IsEmpty()) return;
        GoRandom();
        m_set.Edit();
        m_set.FieldByName(u"SUM_")->SetValue(1000);
        m_set.Cancel();
    }
    void Apply() {
        // the storage ends up holding what the set shows, and the log is empty
        const ApplyResult r = m_set.ApplyUpdates();
        ASSERT_EQ(r.errors, 0);
        ASSERT_EQ(m_set.ChangeCount(), 0);
        m_saved = m_rows;
        ModelRows stored;
        for (const auto &row : m_store.table) stored[int(row[0].toInt())] = {row[1].toString(), int(row[2].toInt())};
        ASSERT_TRUE(stored == m_rows);
    }

    void SaveAndLoad() {
        // the file holds every record as it stands, whatever the filter and the order
        const QString path = m_dir.filePath("random.cds");
        m_set.SaveToFile(path);
        ClientDataSet loaded;
        loaded.LoadFromFile(path);
        ModelRows seen;
        for (loaded.First(); !loaded.Eof(); loaded.Next())
            seen[int(loaded.FieldByName(u"ID_")->AsInteger())] = {loaded.FieldByName(u"CODE_")->AsString(),
                                                                   int(loaded.FieldByName(u"SUM_")->AsInteger())};
        ASSERT_TRUE(seen == m_rows);
    }

    void Check() {
        // the visible records are the model's visible rows, in the set's order
        ModelRows seen;
        QString prevCode;
        int prevId = -1;
        const bool ordered = !m_set.IndexFieldNames().isEmpty();
        for (m_set.First(); !m_set.Eof(); m_set.Next()) {
            const int id = int(m_set.FieldByName(u"ID_")->AsInteger());
            const ModelRow r{m_set.FieldByName(u"CODE_")->AsString(), int(m_set.FieldByName(u"SUM_")->AsInteger())};
            ASSERT_FALSE(seen.count(id)) << "record " << id << " twice";
            seen[id] = r;
            if (ordered && prevId >= 0) {
                const int c = CompareText(prevCode, r.code);
                ASSERT_TRUE(c < 0 || (c == 0 && prevId < id)) << "order at " << id;
            }
            prevCode = r.code;
            prevId = id;
        }
        ModelRows expected;
        for (const auto &[id, r] : m_rows)
            if (Visible(r)) expected[id] = r;
        ASSERT_EQ(seen.size(), expected.size());
        ASSERT_TRUE(seen == expected);
        // the change log holds each changed record once, with its saved version
        int changed = 0;
        for (const auto &[id, r] : m_rows) {
            auto s = m_saved.find(id);
            if (s == m_saved.end() || !(s->second == r)) ++changed;
        }
        for (const auto &[id, r] : m_saved)
            if (!m_rows.count(id)) ++changed;
        const Delta delta = m_set.GetDelta();
        ASSERT_LE(changed, m_set.ChangeCount());  // a record changed and changed back stays logged
        ASSERT_EQ(int(delta.records.size()), m_set.ChangeCount());
        ModelRows rebuilt = m_saved;
        for (const DeltaRecord &d : delta.records) {
            if (d.kind == UpdateKind::Deleted) {
                const int id = int(d.oldValues[0].toInt());
                ASSERT_TRUE(rebuilt.count(id));
                ASSERT_EQ(rebuilt[id].code, d.oldValues[1].toString());
                rebuilt.erase(id);
                continue;
            }
            if (d.kind == UpdateKind::Modified) {
                const int id = int(d.oldValues[0].toInt());
                ASSERT_TRUE(rebuilt.count(id));
                ASSERT_EQ(rebuilt[id].sum, d.oldValues[2].toInt());
            }
            rebuilt[int(d.newValues[0].toInt())] = {d.newValues[1].toString(), int(d.newValues[2].toInt())};
        }
        ASSERT_TRUE(rebuilt == m_rows);
    }

    QTemporaryDir m_dir;
    TestProvider m_store;  // starts empty, as the set does
    std::mt19937 m_rng;
    ClientDataSet m_set;
    ModelRows m_rows, m_saved;
    int m_lastId = 0;
    int m_filter = 0;
};

}  // namespace

TEST(CdsRandom, EditsOrdersFiltersAndChangeLogAgreeWithAPlainModel) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        RandomRun run(seed);
        for (int i = 0; i < 800; ++i) {
            run.Step();
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// Indexes over random cells of every type (nulls, equal first columns, texts that differ
// only in case, in the mark of "ё", in length, or in letters beyond the common ones), on a
// set large enough to be sorted in parts side by side: every two neighbours of the order
// compare as the index says cell by cell, equal keys in the order the records were added.
TEST(CdsRandom, IndexOrdersAgreeWithTheCellOrderOnEveryColumnType) {
    std::mt19937 rng(77);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const std::vector<QString> letters = {"е", "Е", "ё", "Ё", "ж", "a", "A", "b", " ", "-", "1", "Ａ", "ａ", "ǅ"};
    ClientDataSet set;
    set.SetFieldDefs({{"I", FieldType::Integer}, {"F", FieldType::Float}, {"D", FieldType::Date},
                      {"T", FieldType::String, 5}, {"B", FieldType::Boolean}, {"M", FieldType::Memo},
                      {"S", FieldType::DateTime}});
    set.CreateDataSet();
    set.SetLogChanges(false);
    const int rows = 260000;
    for (int i = 0; i < rows; ++i) {
        set.Append();
        auto maybeNull = [&](const Value &v) { return pick(10) == 0 ? Value() : v; };
        QString t;
        for (int k = pick(6); k > 0; --k) t += letters[std::size_t(pick(int(letters.size())))];
        const double f = pick(5) - 2 + (pick(2) ? 0.5 : 0.0);
        set.SetValue(0, maybeNull(Value(pick(7) - 3)));
        set.SetValue(1, maybeNull(Value(f == 0 && pick(2) ? -0.0 : f)));
        set.SetValue(2, maybeNull(Value(QDate(2024, 1, 1).addDays(pick(4)))));
        set.SetValue(3, maybeNull(Value(t)));
        set.SetValue(4, maybeNull(Value(bool(pick(2)))));
        set.SetValue(5, maybeNull(Value(t + t)));
        set.SetValue(6, maybeNull(Value::fromDateTimeMs(qint64(pick(3)) * 3600000 + 212000000000000LL)));
        set.Post();
    }
    struct Case {
        IndexDef def;
        std::vector<int> fields;
    };
    const std::vector<Case> cases = {
        {{"A", "T;I", "", "", IndexDefault}, {3, 0}},
        {{"B", "T", "", "T", IndexDefault}, {3}},
        {{"C", "F;D", "F", "", IndexDefault}, {1, 2}},
        {{"D", "B;T;F", "", "", IndexDescending}, {4, 3, 1}},
        {{"E", "M;S;I", "S", "M", IndexDefault}, {5, 6, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.def.fields.toStdString());
        set.AddIndex(c.def);
        set.SetIndexName(c.def.name);
        const QStringList desc = c.def.descFields.split(';', Qt::SkipEmptyParts);
        const QStringList ci = c.def.caseInsFields.split(';', Qt::SkipEmptyParts);
        std::vector<std::vector<Value>> prev;
        qint64 prevId = -1;
        std::vector<Value> before;
        int n = 0;
        for (set.First(); !set.Eof(); set.Next(), ++n) {
            std::vector<Value> now;
            for (int f : c.fields) now.push_back(set.GetValue(f));
            const qint64 id = set.GetBookmark().recordId;
            if (prevId >= 0) {
                int order = 0;
                for (std::size_t k = 0; k < c.fields.size() && order == 0; ++k) {
                    const QString name = set.Fields(c.fields[k])->FieldName();
                    const unsigned flags = ci.contains(name) ? CompareCaseInsensitive : CompareDefault;
                    order = CompareValues(before[k], now[k], flags);
                    if ((c.def.options & IndexDescending) || desc.contains(name)) order = -order;
                }
                ASSERT_LE(order, 0) << "row " << n;
                if (order == 0) ASSERT_LT(prevId, id) << "row " << n;
            }
            before = now;
            prevId = id;
        }
        EXPECT_EQ(n, rows);
    }
}
