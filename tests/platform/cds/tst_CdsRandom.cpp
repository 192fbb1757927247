// Random runs of edits, orders, filters and change-log operations, checked after every
// step against a plain model of the same rows.
#include "CdsTestUtil.h"

#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>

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

// The index's order of numbers: nulls first, a value that is not a number after every
// number, -0 as 0.
static int CompareNumbers(const Value &x, const Value &y) {
    auto rank = [](const Value &v) { return v.isNull() ? 0 : std::isnan(v.toDouble()) ? 2 : 1; };
    if (rank(x) != rank(y) || rank(x) != 1) return rank(x) - rank(y);
    return (x.toDouble() > y.toDouble()) - (x.toDouble() < y.toDouble());
}

// Records added in ascending runs of the index's order (as rows read mostly in order come)
// take the order a plain stable sort of the same keys gives: runs of one record and long
// ones, a descending field inside the runs, equal keys on both sides of a run's border,
// nulls, -0 and 0, a value that is not a number, and Russian texts; on a set large enough to
// be sorted in parts side by side too.
TEST(CdsRandom, RecordsInAscendingRunsTakeTheOrderOfAStableSort) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<QString> plainWords = {"", "а", "аб", "Б", "б", "е", "ё", "Ё", "ж", "я", "10", "Zebra"};
    struct Case {
        const char *name;
        IndexDef def;
        int rows;
        int shortest, longest;  // run lengths drawn between these
        int swaps = 0;          // records then swapped with a random other
        bool wide = false;      // a word of a character of no byte among the texts too
    };
    const std::vector<Case> cases = {
        {"runs of one record", {"A", "T;F;I", "", "", IndexDefault}, 3000, 1, 1},
        {"short runs", {"A", "T;F;I", "", "", IndexDefault}, 3000, 2, 12},
        {"runs around the length sorted from scratch", {"A", "I;T", "", "", IndexDefault}, 5000, 6, 10},
        {"many runs", {"A", "T;F;I", "", "", IndexDefault}, 20000, 20, 60},
        {"runs around the length merged without keys", {"A", "T;I;F", "", "", IndexDefault}, 20000, 24, 40},
        {"a descending field inside the runs", {"A", "I;F;T", "F", "", IndexDefault}, 20000, 30, 200},
        {"descending index", {"A", "F;T;I", "", "", IndexDescending}, 20000, 50, 300},
        {"case not counted", {"A", "T;I", "", "T", IndexDefault}, 20000, 40, 400},
        {"two runs", {"A", "T;F;I", "", "", IndexDefault}, 10000, 5000, 5000},
        {"in order but a few", {"A", "I;T;F", "", "", IndexDefault}, 10000, 10000, 10000, 7},
        {"long runs", {"A", "T;F;I", "I", "", IndexDefault}, 300000, 1000, 9000},
        {"short runs, sorted in parts", {"A", "T;F;I", "I", "", IndexDefault}, 300000, 8, 20},
        // sorted from scratch by whole keys, the few texts by their ranks
        {"short runs, case not counted", {"A", "T;I", "", "T", IndexDefault}, 5000, 1, 6},
        {"short runs, a descending text", {"A", "T;I;F", "T", "", IndexDefault}, 5000, 1, 6},
        {"short runs, descending index", {"A", "I;T;F", "", "", IndexDescending}, 5000, 1, 6},
        {"short runs, texts of two-byte characters", {"A", "T;F;I", "", "T", IndexDefault}, 5000, 1, 6, 0, true},
        // the ranks of the texts alone decide, with the records' numbers
        {"short runs, a text alone", {"A", "T", "", "", IndexDefault}, 5000, 1, 6},
        {"short runs, a text alone, case not counted", {"A", "T", "", "T", IndexDefault}, 5000, 1, 6},
        {"short runs, a descending text alone", {"A", "T", "T", "", IndexDefault}, 5000, 1, 6},
        {"short runs, a text alone, descending index", {"A", "T", "", "", IndexDescending}, 5000, 1, 6, 0, true},
        {"runs of one record, a text alone", {"A", "T", "", "", IndexDefault}, 20000, 1, 1, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> words = plainWords;
        if (c.wide) words.push_back(QString::fromUtf8("Ωмега"));
        std::mt19937 rng(unsigned(c.rows + c.shortest));
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        const std::vector<int> fields = [&] {
            std::vector<int> out;
            for (const QString &f : c.def.fields.split(';')) out.push_back(f == "I" ? 1 : f == "F" ? 2 : 3);
            return out;
        }();
        const QStringList desc = c.def.descFields.split(';', Qt::SkipEmptyParts);
        const QStringList ci = c.def.caseInsFields.split(';', Qt::SkipEmptyParts);
        const QStringList names = {"N", "I", "F", "T"};
        using Row = std::vector<Value>;  // N, I, F, T
        auto before = [&](const Row &a, const Row &b) {
            for (int f : fields) {
                const QString &name = names[f];
                const Value &x = a[std::size_t(f)], &y = b[std::size_t(f)];
                int o = f == 2 ? CompareNumbers(x, y)
                               : CompareValues(x, y, ci.contains(name) ? CompareCaseInsensitive : CompareDefault);
                if ((c.def.options & IndexDescending) || desc.contains(name)) o = -o;
                if (o) return o < 0;
            }
            return false;
        };
        std::vector<Row> rows;
        auto maybeNull = [&](const Value &v) { return pick(12) == 0 ? Value() : v; };
        while (int(rows.size()) < c.rows) {
            const int len = std::min(c.rows - int(rows.size()), c.shortest + pick(c.longest - c.shortest + 1));
            std::vector<Row> run;
            for (int i = 0; i < len; ++i) {
                const int f = pick(9);
                const double number = f == 0 ? -0.0 : f == 1 ? 0.0 : f == 2 ? nan : double(pick(5)) - 2.5;
                run.push_back({Value(), maybeNull(Value(pick(6))), maybeNull(Value(number)),
                               maybeNull(Value(words[std::size_t(pick(int(words.size())))] +
                                               words[std::size_t(pick(int(words.size())))]))});
            }
            std::stable_sort(run.begin(), run.end(), before);
            rows.insert(rows.end(), run.begin(), run.end());
        }
        for (int s = 0; s < c.swaps; ++s) std::swap(rows[std::size_t(pick(c.rows))], rows[std::size_t(pick(c.rows))]);
        ClientDataSet set;
        set.SetFieldDefs({{"N", FieldType::Integer},
                          {"I", FieldType::Integer},
                          {"F", FieldType::Float},
                          {"T", FieldType::String, 12}});
        set.CreateDataSet();
        set.SetLogChanges(false);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i][0] = Value(int(i));
            set.Append();
            for (int f = 0; f < 4; ++f) set.SetValue(f, rows[i][std::size_t(f)]);
            set.Post();
            for (int f = 0; f < 4; ++f) rows[i][std::size_t(f)] = set.GetValue(f);  // as the set keeps it
        }
        std::stable_sort(rows.begin(), rows.end(), before);
        set.AddIndex(c.def);
        set.SetIndexName(c.def.name);
        std::size_t at = 0;
        for (set.First(); !set.Eof(); set.Next(), ++at) {
            ASSERT_LT(at, rows.size());
            ASSERT_EQ(set.GetValue(0).toInt(), rows[at][0].toInt())
                << "row " << at << ": " << set.GetValue(3).toString().toStdString() << " "
                << set.GetValue(2).toString().toStdString() << " " << set.GetValue(1).toString().toStdString()
                << " / " << rows[at][3].toString().toStdString() << " " << rows[at][2].toString().toStdString() << " "
                << rows[at][1].toString().toStdString();
        }
        EXPECT_EQ(at, rows.size());
    }
}

// A walk of the set in its index's order meets the records (by their number in field 0) in the
// order expected.
template <typename TRow> void ExpectWalkOrder(ClientDataSet &set, const std::vector<TRow> &expected) {
    std::size_t at = 0;
    for (set.First(); !set.Eof(); set.Next(), ++at) {
        ASSERT_LT(at, expected.size());
        ASSERT_EQ(set.GetValue(0).toInt(), expected[at].n) << "row " << at;
    }
    EXPECT_EQ(at, expected.size());
}

// Records in no order sorted by whole keys over columns that hold the same on every record (no
// value at all, one number, one text) beside columns that differ on one record only: those that
// never differ leave the order to the next columns; one record's value, or its other text,
// still decides.
TEST(CdsRandom, ColumnsTheSameOnEveryRecordLeaveTheOrderToTheOthers) {
    struct Case {
        const char *name;
        const char *fields;
        int odd;  // the record with a value, the next with another text, or -1
    };
    const std::vector<Case> cases = {
        {"no values, one number, one text, then the others", "E;Z;S;T;I", -1},
        {"between the others", "T;E;S;Z;I", -1},
        {"one record with a value and another text", "Z;E;S;T;I", 1234},
        {"one record's value after a text", "T;E;S;I;Z", 77},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(unsigned(c.odd + 5));
        const int rows = 4000;
        ClientDataSet set;
        set.SetFieldDefs({{"N", FieldType::Integer},
                          {"E", FieldType::Integer},
                          {"S", FieldType::String, 8},
                          {"T", FieldType::String, 8},
                          {"I", FieldType::Integer},
                          {"Z", FieldType::Float}});
        set.CreateDataSet();
        set.SetLogChanges(false);
        struct Row {
            int n, e, i;
            QString s, t;
        };
        std::vector<Row> expected;
        for (int n = 0; n < rows; ++n) {
            const bool odd = c.odd >= 0 && n == c.odd;
            const bool oddText = c.odd >= 0 && n == c.odd + 1;
            Row row{n, odd ? 5 : -1, int(rng() % 7), oddText ? QStringLiteral("кода") : QStringLiteral("код"),
                    QStringLiteral("т%1").arg(rng() % 9)};
            set.Append();
            set.SetValue(0, Value(n));
            if (row.e >= 0) set.SetValue(1, Value(row.e));
            set.SetValue(2, Value(row.s));
            set.SetValue(3, Value(row.t));
            set.SetValue(4, Value(row.i));
            set.SetValue(5, Value(0.0));
            set.Post();
            expected.push_back(row);
        }
        const QStringList fields = QString::fromLatin1(c.fields).split(';');
        std::stable_sort(expected.begin(), expected.end(), [&](const Row &a, const Row &b) {
            for (const QString &f : fields) {
                const int o = f == "Z" ? 0
                              : f == "E" ? (a.e > b.e) - (a.e < b.e)
                              : f == "S" ? QString::compare(a.s, b.s)
                              : f == "T" ? QString::compare(a.t, b.t)
                                         : (a.i > b.i) - (a.i < b.i);
                if (o) return o < 0;
            }
            return false;
        });
        set.AddIndex({"A", QString::fromLatin1(c.fields), "", "", IndexDefault});
        set.SetIndexName("A");
        ExpectWalkOrder(set, expected);
    }
}

// A column of an index that holds one value on nearly every record, beside a text that differs:
// the one record with a null, another number, -0 for 0, a value that is not a number, another
// day, truth or text (at the first record too) takes its place by that column, while a column
// whose cells only look different (-0 and 0) leaves the order to the text. A text column in
// runs of equal codes among nulls and empty texts takes its order too, beside the text ranked in
// two bytes.
TEST(CdsRandom, AColumnOfOneValueButOneRecordStillOrdersThatRecord) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Value null;
    struct Case {
        const char *name;
        FieldType type;
        std::function<Value(int n, std::mt19937 &rng)> cell;  // of record n
    };
    auto oneBut = [](Value usual, int odd, Value other) {
        return [=](int n, std::mt19937 &) { return n == odd ? other : usual; };
    };
    const std::vector<Case> cases = {
        {"integers, one null", FieldType::Integer, oneBut(Value(0), 1700, null)},
        {"integers, the first null", FieldType::Integer, oneBut(Value(0), 0, null)},
        {"integers, the first a number among nulls", FieldType::Integer, oneBut(null, 0, Value(0))},
        {"integers, one more", FieldType::Integer, oneBut(Value(7), 2500, Value(8))},
        {"integers, one less", FieldType::Integer, oneBut(Value(0), 900, Value(-1))},
        {"numbers, one null", FieldType::Float, oneBut(Value(0.0), 1200, null)},
        {"numbers, the first null", FieldType::Float, oneBut(Value(0.0), 0, null)},
        {"numbers, -0 for 0", FieldType::Float, oneBut(Value(0.0), 333, Value(-0.0))},
        {"numbers, one not a number", FieldType::Float, oneBut(Value(1.5), 2000, Value(nan))},
        {"numbers, one less", FieldType::Float, oneBut(Value(1.5), 10, Value(1.25))},
        {"days, one null", FieldType::Date, oneBut(Value(QDate(2024, 3, 1)), 50, null)},
        {"days, one later", FieldType::Date, oneBut(Value(QDate(2024, 3, 1)), 2999, Value(QDate(2024, 3, 2)))},
        {"truths, one null", FieldType::Boolean, oneBut(Value(false), 77, null)},
        {"truths, one true", FieldType::Boolean, oneBut(Value(false), 1500, Value(true))},
        {"empty texts, one null", FieldType::String, oneBut(Value(QString("")), 600, null)},
        {"wide integers, one more", FieldType::Integer, oneBut(Value(qint64(1) << 40), 2800, Value((qint64(1) << 40) + 1))},
        {"moments, one a millisecond later", FieldType::DateTime,
         oneBut(Value::fromDateTimeMs(212000000000000LL), 1999, Value::fromDateTimeMs(212000000000001LL))},
        {"moments, one null", FieldType::DateTime, oneBut(Value::fromDateTimeMs(212000000000000LL), 40, null)},
        {"texts all null but one", FieldType::String, oneBut(null, 2400, Value(QString("а")))},
        {"texts all null but the last", FieldType::String, oneBut(null, 2999, Value(QString("")))},
        {"texts in runs among nulls and empty texts", FieldType::String,
         [run = 0, value = Value()](int, std::mt19937 &rng) mutable {
             if (run-- <= 0) {
                 const Value texts[] = {Value(), Value(QString("")), Value(QString("б")), Value(QString("а")), Value(QString("аб"))};
                 value = texts[rng() % 5];
                 run = int(rng() % 9);
             }
             return value;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(11);
        const int rows = 3000;
        ClientDataSet set;
        set.SetFieldDefs({{"N", FieldType::Integer}, {"X", c.type, c.type == FieldType::String ? 4 : 0}, {"T", FieldType::String, 8}});
        set.CreateDataSet();
        set.SetLogChanges(false);
        struct Row {
            int n;
            Value x;
            QString t;
        };
        std::vector<Row> expected;
        Case kind = c;
        for (int n = 0; n < rows; ++n) {
            // few texts among the first records, more than a byte ranks after them
            Row row{n, kind.cell(n, rng), QStringLiteral("т%1").arg(rng() % (n < 1024 ? 97 : 700))};
            set.Append();
            set.SetValue(0, Value(n));
            set.SetValue(1, row.x);
            set.SetValue(2, Value(row.t));
            set.Post();
            row.x = set.GetValue(1);  // as the set keeps it
            expected.push_back(row);
        }
        std::stable_sort(expected.begin(), expected.end(), [&](const Row &a, const Row &b) {
            const int o = c.type == FieldType::Float ? CompareNumbers(a.x, b.x) : CompareValues(a.x, b.x, CompareDefault);
            if (o) return o < 0;
            return QString::compare(a.t, b.t) < 0;
        });
        set.AddIndex({"A", "X;T", "", "", IndexDefault});
        set.SetIndexName("A");
        ExpectWalkOrder(set, expected);
    }
}

// A column of few distinct texts, each record's text told from the others by its stored bytes
// alone, walks in the order the texts compare in: texts of every length from none to past
// eight bytes (the first, middle or last character changed), texts differing only in case or
// in the mark of "ё", empty texts and nulls, in runs of one text (the record before holding the
// same) and each record on its own; one-byte texts and texts of two-byte characters, the column
// alone and before a number, case counted or not.
TEST(CdsRandom, FewTextsToldApartByTheirBytesTakeTheirOrder) {
    struct Case {
        const char *name;
        const char *fields, *caseIns;
        bool wide;     // a text of a character of no byte among them (the column stored in two bytes)
        int longest;   // runs of one text drawn from 1 up to this
    };
    const std::vector<Case> cases = {
        {"alone, runs of one text", "T", "", false, 6},
        {"alone, each record on its own", "T", "", false, 1},
        {"alone, case not counted", "T", "T", false, 4},
        {"before a number", "T;I", "", false, 3},
        {"before a number, case not counted", "T;I", "T", false, 1},
        {"two-byte characters, alone", "T", "", true, 5},
        {"two-byte characters, each record on its own", "T", "", true, 1},
        {"two-byte characters, before a number, case not counted", "T;I", "T", true, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Value> texts = {Value(), Value(QString(""))};
        for (int length = 1; length <= 12; ++length) {
            const QString plain(length, QChar(u'а'));
            texts.push_back(Value(plain));
            for (int at : {0, length / 2, length - 1}) {
                // fewer when wide: the column is ranked only while its first records hold few texts
                for (char16_t other : c.wide ? std::vector<char16_t>{u'б', u'ё'} : std::vector<char16_t>{u'б', u'А', u'ё', u'е'}) {
                    QString t = plain;
                    t[at] = QChar(other);
                    texts.push_back(Value(t));
                    if (c.wide) texts.push_back(Value(t.left(at) + QChar(u'Ω') + t.mid(at + 1)));
                }
            }
        }
        std::mt19937 rng(unsigned(texts.size()) + unsigned(c.longest));
        ClientDataSet set;
        set.SetFieldDefs({{"N", FieldType::Integer}, {"I", FieldType::Integer}, {"T", FieldType::String, 16}});
        set.CreateDataSet();
        set.SetLogChanges(false);
        struct Row {
            int n;
            int i;
            Value t;
        };
        std::vector<Row> expected;
        const int rows = 6000;
        while (int(expected.size()) < rows) {
            const Value &t = texts[rng() % texts.size()];
            for (int run = 1 + int(rng() % unsigned(c.longest)); run > 0 && int(expected.size()) < rows; --run) {
                const int n = int(expected.size());
                const int i = int(rng() % 3);
                set.Append();
                set.SetValue(0, Value(n));
                set.SetValue(1, Value(i));
                set.SetValue(2, t);
                set.Post();
                expected.push_back({n, i, set.GetValue(2)});  // as the set keeps it
            }
        }
        const unsigned flags = *c.caseIns ? CompareCaseInsensitive : CompareDefault;
        const bool byNumber = QString(c.fields).contains(u'I');
        std::stable_sort(expected.begin(), expected.end(), [&](const Row &a, const Row &b) {
            if (const int o = CompareValues(a.t, b.t, flags)) return o < 0;
            return byNumber && a.i < b.i;
        });
        set.AddIndex({"A", c.fields, "", c.caseIns, IndexDefault});
        set.SetIndexName("A");
        ExpectWalkOrder(set, expected);
    }
}

// Records ordered by texts of few distinct values alone (a code, then an item's number): each
// record's key is made of the ranks of its texts, and records of one key keep the order of their
// numbers. The ranks in as many bits as the texts take, on the two sides of a byte, either
// column descending, records in the order of their numbers or rows inserted before others,
// keys of few values against the records and of many.
TEST(CdsRandom, RecordsOrderedByRankedTextsAloneTakeTheOrderOfTheirTexts) {
    struct Case {
        const char *name;
        int codes;          // distinct texts of C
        int itemsFirst;     // distinct texts of T among the first records (ranked only while few)
        int items;          // and among the others
        const char *desc;   // the descending fields
        bool inserted;      // some rows inserted before others (records not in the order of their numbers)
    };
    const std::vector<Case> cases = {
        {"few codes, then items", 3, 97, 700, "", false},
        {"codes descending", 3, 97, 700, "C", false},
        {"both descending", 3, 97, 700, "C;T", false},
        {"items descending", 2, 60, 300, "T", false},
        {"items filling a byte's ranks", 3, 120, 256, "", false},
        {"items one past a byte's ranks", 3, 120, 257, "T", false},
        {"one code", 1, 97, 700, "", false},
        {"many codes and items (keys of many values)", 200, 40, 3000, "", false},
        {"many codes and items, descending", 200, 40, 3000, "C;T", false},
        {"rows inserted before others", 3, 97, 700, "", true},
        {"rows inserted before others, descending", 3, 97, 700, "T", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(unsigned(c.codes * 31 + c.items));
        ClientDataSet set;
        set.SetFieldDefs({{"N", FieldType::Integer}, {"C", FieldType::String, 8}, {"T", FieldType::String, 12}});
        set.CreateDataSet();
        set.SetLogChanges(false);
        struct Row {
            int n;  // the record's number: the order the rows were put in
            Value code, item;
        };
        std::vector<Row> rows;
        const int count = 6000;
        for (int n = 0; n < count; ++n) {
            const int codeAt = int(rng() % unsigned(c.codes));
            const Value code = codeAt == 0 && c.codes > 2 ? Value() : Value(QStringLiteral("%1").arg(codeAt * 7 % 1000, 3, 10, QChar(u'0')));
            // rows inserted near the top take the first records' few texts
            const bool insert = c.inserted && n % 5 == 4;
            const int itemAt = int(rng() % unsigned(n < 1024 || insert ? c.itemsFirst : c.items));
            const Value item(itemAt % 10 == 0 ? QStringLiteral("\\%1").arg(itemAt) : QStringLiteral("И-%1").arg(itemAt));
            if (insert) {
                set.First();
                for (int k = int(rng() % 50); k > 0 && !set.Eof(); --k) set.Next();
                set.Insert();
            } else {
                set.Append();
            }
            set.SetValue(0, Value(n));
            set.SetValue(1, code);
            set.SetValue(2, item);
            set.Post();
            rows.push_back({n, set.GetValue(1), set.GetValue(2)});  // as the set keeps them
        }
        const QString desc = QString::fromUtf8(c.desc);
        const bool codeDown = desc.split(u';').contains(QStringLiteral("C"));
        const bool itemDown = desc.split(u';').contains(QStringLiteral("T"));
        std::sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
            if (const int o = CompareValues(a.code, b.code, CompareDefault)) return codeDown ? o > 0 : o < 0;
            if (const int o = CompareValues(a.item, b.item, CompareDefault)) return itemDown ? o > 0 : o < 0;
            return a.n < b.n;
        });
        set.AddIndex({"A", "C;T", desc, "", IndexDefault});
        set.SetIndexName("A");
        ExpectWalkOrder(set, rows);
    }
}

// A walk reads the cells of the rows ahead while it works on the row it reached (in storage
// order and in index orders, whose rows lie anywhere). Whatever happens between two steps, each
// row the walk reaches gives the values it holds, every visible row once, and the walk ends.
TEST(CdsRandom, AWalkReadsTheRowsItReachesWhateverHappensBetweenSteps) {
    enum class Act { None, Index, NoIndex, Filter, Edit, Delete, MoreColumns, FewerColumns, WideText };
    struct Case {
        const char *name;
        bool indexed;  // the walk starts in the order of CODE_
        int at;        // the step before which the act happens
        Act act;
    };
    const Case cases[] = {
        {"storage order", false, 0, Act::None},
        {"index order", true, 0, Act::None},
        {"index switched on midway", false, 70, Act::Index},
        {"index switched off midway", true, 70, Act::NoIndex},
        {"filter set midway", false, 70, Act::Filter},
        {"filter set in index order", true, 70, Act::Filter},
        {"current row edited", true, 70, Act::Edit},
        {"current row deleted", false, 70, Act::Delete},
        {"current row deleted in index order", true, 70, Act::Delete},
        {"columns added to the read set", true, 70, Act::MoreColumns},
        {"columns added in storage order", false, 70, Act::MoreColumns},
        {"columns left out of the read set", true, 70, Act::FewerColumns},
        {"a read text column widened by a character beyond its code", true, 70, Act::WideText},
        {"a read text column widened in storage order", false, 70, Act::WideText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClientDataSet set;
        set.SetFieldDefs({{"ID_", FieldType::Integer},
                          {"CODE_", FieldType::String, 12},
                          {"NOTE_", FieldType::String, 300},
                          {"SUM_", FieldType::Float, 0, 2}});
        set.CreateDataSet();
        std::map<qint64, std::pair<QString, double>> model;  // by ID_: code, sum
        std::mt19937 rng(7);
        for (int i = 1; i <= 300; ++i) {
            const QString code = QString::number(rng() % 1000).rightJustified(4, u'0');
            const double sum = double(rng() % 100000) / 100;
            set.Append();
            set.FieldByName(u"ID_")->SetValue(i);
            set.FieldByName(u"CODE_")->SetValue(code);
            set.FieldByName(u"NOTE_")->SetValue(QString(int(200 + i % 50), QChar(u'а' + i % 20)));
            set.FieldByName(u"SUM_")->SetValue(sum);
            set.Post();
            model[i] = {code, sum};
        }
        if (c.indexed) set.SetIndexFieldNames("CODE_;ID_");
        const Field *id = set.FieldByName(u"ID_"), *code = set.FieldByName(u"CODE_");
        const Field *note = set.FieldByName(u"NOTE_"), *sum = set.FieldByName(u"SUM_");
        bool filtered = false;
        const auto visible = [&](qint64 key) { return !filtered || model[key].second > 500; };
        std::set<qint64> seen;
        QVarLengthArray<char16_t, 128> buffer;
        bool more = c.act == Act::FewerColumns;
        int step = 0;
        for (set.First(); !set.Eof(); set.Next(), ++step) {
            ASSERT_LT(step, 400);
            if (step == c.at) {
                switch (c.act) {
                case Act::None: break;
                case Act::Index: set.SetIndexFieldNames("CODE_;ID_"); break;
                case Act::NoIndex: set.SetIndexFieldNames(""); break;
                case Act::Filter:
                    set.SetFilter("SUM_ > 500");
                    set.SetFiltered(true);
                    filtered = true;
                    break;
                case Act::Edit: {
                    const qint64 key = id->AsInteger();
                    set.Edit();
                    set.FieldByName(u"CODE_")->SetValue(QString("9999"));
                    set.FieldByName(u"SUM_")->SetValue(1.5);
                    set.Post();
                    model[key] = {QString("9999"), 1.5};
                    break;
                }
                case Act::Delete:
                    model.erase(id->AsInteger());
                    set.Delete();
                    break;
                case Act::MoreColumns: more = true; break;
                case Act::FewerColumns: more = false; break;
                case Act::WideText: {
                    // a later row's code: the column moves to two bytes a character under the walk
                    set.Next();
                    if (set.Eof()) break;
                    const qint64 key = id->AsInteger();
                    const QString wide = QStringLiteral("Ω") + model[key].first.mid(1);
                    set.Edit();
                    set.FieldByName(u"CODE_")->SetValue(wide);
                    set.Post();
                    model[key].first = wide;
                    break;
                }
                }
                // the order or the rows changed under the walk: it goes on from the top (a
                // deletion leaves the cursor on the row that followed, which the walk reads now)
                if (c.act != Act::None && c.act != Act::MoreColumns && c.act != Act::FewerColumns &&
                    c.act != Act::Delete) {
                    seen.clear();
                    set.First();
                    if (set.Eof()) break;
                }
            }
            const qint64 key = id->AsInteger();
            ASSERT_TRUE(model.count(key)) << key;
            EXPECT_TRUE(seen.insert(key).second) << key;
            EXPECT_TRUE(visible(key)) << key;
            QStringView text;
            bool isNull = true;
            ASSERT_TRUE(code->ReadText(text, isNull, buffer));
            EXPECT_FALSE(isNull);
            EXPECT_EQ(text.toString(), model[key].first) << key;
            if (more || step % 3 == 0) {
                double value = 0;
                ASSERT_TRUE(sum->ReadFloat(value, isNull));
                EXPECT_EQ(value, model[key].second) << key;
            }
            if (more) {
                ASSERT_TRUE(note->ReadText(text, isNull, buffer));
                EXPECT_EQ(text.size(), 200 + key % 50) << key;
            }
        }
        std::size_t expected = 0;
        for (const auto &[key, row] : model) expected += visible(key) ? 1 : 0;
        EXPECT_EQ(seen.size(), expected);
    }
}
