/*
 * Adds amounts of source rows to TImportedSums under keys made of codes, so that rows with equal
 * codes merge. TEstimate takes the view from _REPKIND_ and picks one of three routines; Select
 * finds the documents and reads their rows, CodesOf turns ids into codes, and the Add methods
 * place the amounts. Rows and Row carry the current source row between these steps and must be set
 * before an Add method is called. The values of a key must follow the column order of EstimateKey
 * for the same view.
 */
#include "reports/consolidated/uEstimateRows.h"

#include "reports/consolidated/uCodeBooks.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace Consolidated {

namespace {

const QString kEstimate = QStringLiteral("ДИ_ФР_СМЕТА");
const QString kForms = QStringLiteral("ДИ_ВНО");

// Codes go into the keys as text, since a section such as 0104 would lose its leading zero as a
// number.
cds::Value T(const QString& text)
{
    return cds::Value(text);
}

// The five codes of a row: КОСГУ, additional КОСГУ (with a leading "."), section, target item,
// kind of expense.
struct TCodes
{
    QString Kosgu, Extra, Section, Target, Kind;
};

class TEstimate
{
public:
    TEstimate(TImportedRun& run, TImportedSums& sums)
        : Run(run), Sums(sums), Sections(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЫ")), Targets(QStringLiteral("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ")),
          Kinds(QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ")), Kosgu(QStringLiteral("СПРАВОЧНИК.КОСГУ"))
    {
        View = Run.Text("_REPKIND_").toInt();
    }

    void Compute();

private:
    TImportedRun& Run;
    TImportedSums& Sums;
    TCodeBook Sections, Targets, Kinds, Kosgu;
    std::unique_ptr<TKbkBook> Kbk;
    int View = 0;
    // the current source row
    const TImportedRows* Rows = nullptr;
    // Index in Rows; Analysis uses it as its loop variable so that AddAnalysisAmount sees the row
    // being visited.
    int Row = 0;

    TCodes CodesOf(const TImportedRows& rows, int r) const
    {
        TCodes c;
        c.Kosgu = Kosgu.Code(rows.Id(r, QStringLiteral("IDKOSGU_")));
        c.Extra = Kosgu.Code(rows.Id(r, QStringLiteral("IDDKOSGU_")));
        // An empty code must stay empty: AddEstimateRow tells a row with an additional code from a
        // plain one by testing Extra for emptiness, and a lone dot would count as a code.
        if (!c.Extra.isEmpty())
            c.Extra.prepend(u'.');
        c.Section = Sections.Code(rows.Id(r, QStringLiteral("IDFKR_")));
        c.Target = Targets.Code(rows.Id(r, QStringLiteral("IDKCSR_")));
        c.Kind = Kinds.Code(rows.Id(r, QStringLiteral("IDKVR_")));
        return c;
    }
    bool Select(const QString& kind, const QDate& on, TImportedRows& rows, std::vector<TImportedDocument>* documentsTaken = nullptr);
    TRowConditions Conditions(const QString& kind) const;
    void AddEstimateRow(const TCodes& codes, int type, int level, bool rolled, const TKbkElement* kbk);
    QString Indent(const TCodeElement* e, int level) const;
    void AddAnalysisAmount(const QString& column);
    void EstimateViews();
    void AllData();
    void Analysis();
};

TRowConditions TEstimate::Conditions(const QString& kind) const
{
    return ClassificationConditions(Run, Kosgu, View != 3 && kind == kEstimate);
}

// Returns false when no document matches, and the callers then skip that source without an error.
// A valid date asks for the documents of that day, an invalid one for the whole period, so a
// caller that needs a date must check it first.
bool TEstimate::Select(const QString& kind, const QDate& on, TImportedRows& rows, std::vector<TImportedDocument>* documentsTaken)
{
    Run.Step(QStringLiteral("Выборка данных..."));
    TImportedQuery q;
    q.Kind = kind;
    q.LegalEntity = Run.Id("_IDURL_");
    Run.RestrictInstitutions(q, Run.Id("_IDKAG_"));
    if (on.isValid()) {
        q.On = on;
    } else {
        q.From = Run.Date("_BDATE_");
        q.To = Run.Date("_EDATE_");
    }
    q.WithTime = kind == kForms;
    std::vector<TImportedDocument> documents;
    if (!SelectImportedDocuments(q, documents) || documents.empty())
        return false;
    // Only the picked documents are read, as older ones of the same institution would count its
    // amounts again.
    const auto taken = kind == kForms ? LatestDatePerInstitution(documents) : LatestPerInstitution(documents);
    if (documentsTaken)
        *documentsTaken = taken;
    QStringList columns = {QStringLiteral("IDKOSGU_"), QStringLiteral("IDFKR_"), QStringLiteral("IDKCSR_"), QStringLiteral("IDKVR_"),
                           QStringLiteral("SUM_")};
    if (kind == kForms)
        columns << QStringLiteral("IDFORM_") << QStringLiteral("PARAMNAME_") << QStringLiteral("KVZ_") << QStringLiteral("IFIN_");
    else
        columns << QStringLiteral("IDDKOSGU_") << QStringLiteral("SUMVB_");
    return ReadImportedRows(kind, DocumentIds(taken), Conditions(kind), columns, rows);
}

// Depth is shown by leading spaces: none for a root, Level spaces when a level is stored,
// otherwise two more than the parent's level. An element of level 0 under a parent of level 2 gets
// four spaces.
QString TEstimate::Indent(const TCodeElement* e, int) const
{
    if (!e || e->Parent == 0)
        return {};
    if (e->Level != 0)
        return QString(e->Level, u' ');
    const TCodeElement* parent = Kosgu.Find(e->Parent);
    return parent ? QString(parent->Level + 2, u' ') : QString();
}

// Adds the current source row's amounts under the given codes, then calls itself for the totals
// above. An amount of 100 on КОСГУ 221 with additional code .01 goes to the detail row (group 9),
// to the subtotal of 221 (group 3) and, if 221 lies under 220, to 220 (group 3), until an element
// has no parent. Level 3 climbs the КОСГУ tree, level 1 with a kbk the classification tree; levels
// 0 and 2 stay at their own row.
void TEstimate::AddEstimateRow(const TCodes& codes, int type, int level, bool rolled, const TKbkElement* kbk)
{
    // A row straight from the source gets group 9 and a total gets its level, so a code with both
    // amounts of its own and children keeps two separate rows.
    const int group = rolled ? level : 9;
    bool created = false;
    TImportedSums::TRow& row = Sums.At({T(codes.Kosgu), T(codes.Extra), T(codes.Section), T(codes.Target), T(codes.Kind),
                                        cds::Value(QString::number(type)), cds::Value(QString::number(group))},
                                       &created);
    // The name is set when the key first appears; later source rows with the same key add amounts
    // alone.
    if (created) {
        QString name;
        if (type == 2) {
            const TCodeElement* k = Kosgu.FindCode(codes.Kosgu);
            const QString indent = codes.Kosgu.isEmpty() ? QString() : Indent(k, 0);
            if (!codes.Extra.isEmpty())
                name = indent + QStringLiteral("  ") + Kosgu.Name(Rows->Id(Row, QStringLiteral("IDDKOSGU_")));
            else if (k && !codes.Kosgu.isEmpty())
                name = indent + k->Name;
        } else if (level == 1 && kbk) {
            QString indent;
            if (kbk->Parent != 0) {
                if (kbk->Level != 0)
                    indent = QString(kbk->Level, u' ');
                else if (const TKbkElement* p = Kbk->Find(kbk->Parent))
                    indent = QString(p->Level + 2, u' ');
            }
            name = indent + kbk->Name;
        } else {
            name = Targets.Name(Rows->Id(Row, QStringLiteral("IDKCSR_")));
        }
        row.Texts.insert(QStringLiteral("DESCR_"), cds::Value(name));
    }
    const double budget = Rows->Num(Row, QStringLiteral("SUM_")), extra = Rows->Num(Row, QStringLiteral("SUMVB_"));
    row.Add(QStringLiteral("SUMBT_"), budget);
    row.Add(QStringLiteral("SUMVB_"), extra);
    if (level == 1 && kbk) {
        if (kbk->Parent == 0)
            return;
        const TKbkElement* parent = Kbk->Find(kbk->Parent);
        if (!parent)
            return;
        // The codes come from the parent element, because it may have another section, target item
        // or kind than the source row.
        TCodes up{codes.Kosgu, codes.Extra, Sections.Code(parent->Section), Targets.Code(parent->Target), Kinds.Code(parent->Kind)};
        AddEstimateRow(up, 1, 1, true, parent);
        return;
    }
    if (level != 3)
        return;
    // The amount goes to the subtotal of its own КОСГУ, and that call, with Extra empty, carries
    // it on to the parents. Adding it to the parent here as well would count it twice.
    if (!codes.Extra.isEmpty()) {
        AddEstimateRow(TCodes{codes.Kosgu, QString(), codes.Section, codes.Target, codes.Kind}, 2, 3, true, nullptr);
        return;
    }
    const TCodeElement* k = Kosgu.FindCode(codes.Kosgu);
    if (codes.Kosgu.isEmpty() || !k || k->Parent == 0)
        return;
    const TCodeElement* parent = Kosgu.Find(k->Parent);
    if (!parent)
        return;
    // Rolled calls have already added to the group 3 row themselves, so this is for source rows
    // alone. Continuing the example, 50 on plain 221 gets a group 9 row, raises the subtotal of
    // 221 from 100 to 150 and then goes on to 220. If no subtotal exists, none is created.
    if (!rolled) {
        // the element's own subtotal over its additional codes takes its plain rows too
        if (TImportedSums::TRow* subtotal = Sums.Find({T(codes.Kosgu), T(QString()), T(codes.Section), T(codes.Target), T(codes.Kind),
                                                       cds::Value(QString::number(type)), cds::Value(QStringLiteral("3"))})) {
            subtotal->Add(QStringLiteral("SUMBT_"), budget);
            subtotal->Add(QStringLiteral("SUMVB_"), extra);
        }
    }
    AddEstimateRow(TCodes{parent->Code, QString(), codes.Section, codes.Target, codes.Kind}, 2, 3, true, nullptr);
}

void TEstimate::EstimateViews()
{
    TImportedRows rows;
    if (!Select(kEstimate, QDate(), rows))
        return;
    Kbk = std::make_unique<TKbkBook>();
    Rows = &rows;
    // rows with an additional КОСГУ first, then by КОСГУ and classification
    struct TOrder
    {
        int Extra, Kosgu, Section, Target, Kind, Row;
    };
    std::vector<TOrder> keys;
    keys.reserve(size_t(rows.Count()));
    for (int r = 0; r < rows.Count(); ++r)
        keys.push_back({rows.Id(r, QStringLiteral("IDDKOSGU_")), rows.Id(r, QStringLiteral("IDKOSGU_")), rows.Id(r, QStringLiteral("IDFKR_")),
                        rows.Id(r, QStringLiteral("IDKCSR_")), rows.Id(r, QStringLiteral("IDKVR_")), r});
    // Rows with an additional code must come first, since AddEstimateRow adds a plain amount to
    // the subtotal of its КОСГУ only if that subtotal already exists. In the other order the plain
    // amount would be left out of it.
    std::stable_sort(keys.begin(), keys.end(), [](const TOrder& a, const TOrder& b) {
        if (a.Extra != b.Extra)
            return a.Extra > b.Extra;
        return std::tie(a.Kosgu, a.Section, a.Target, a.Kind) < std::tie(b.Kosgu, b.Section, b.Target, b.Kind);
    });
    std::vector<int> order;
    order.reserve(keys.size());
    for (const TOrder& k : keys)
        order.push_back(k.Row);
    int n = 0;
    for (int r : order) {
        if (++n % 512 == 0)
            Run.Step(QStringLiteral("Обработка"));
        Row = r;
        const TCodes c = CodesOf(rows, r);
        // The order of the tests matters: 151 and 180 are gathered in one row each, whatever their
        // classification, before view 1 sets section 0104 with target item 0020400 apart. At level
        // 0 these rows feed no totals.
        if (c.Kosgu == QStringLiteral("151")) {
            AddEstimateRow(TCodes{c.Kosgu, {}, {}, {}, {}}, 4, 0, false, nullptr);
        } else if (c.Kosgu == QStringLiteral("180")) {
            AddEstimateRow(TCodes{c.Kosgu, {}, {}, {}, {}}, 5, 0, false, nullptr);
        } else if (View == 1 && c.Section == QStringLiteral("0104") && c.Target == QStringLiteral("0020400")) {
            AddEstimateRow(TCodes{{}, {}, c.Section, c.Target, {}}, 3, 0, false, nullptr);
        } else if (View == 1) {
            // In view 1 these amounts go in twice, once by classification (type 1) and once by
            // КОСГУ (type 2), so the two types must not be added together. Without a matching
            // element the classification row gets level 0 and no totals above it.
            const TKbkElement* kbk =
                Kbk->FindTriple(rows.Id(r, QStringLiteral("IDFKR_")), rows.Id(r, QStringLiteral("IDKCSR_")), rows.Id(r, QStringLiteral("IDKVR_")));
            AddEstimateRow(TCodes{{}, {}, c.Section, c.Target, c.Kind}, 1, kbk ? 1 : 0, false, kbk);
            AddEstimateRow(TCodes{c.Kosgu, c.Extra, {}, {}, {}}, 2, 3, false, nullptr);
        } else {
            // Here the КОСГУ tree is built inside each classification, as its totals keep section,
            // target item and kind. The second call makes the classification's own total, with
            // КОСГУ empty, in group 2.
            AddEstimateRow(c, 2, 3, false, nullptr);
            AddEstimateRow(TCodes{{}, {}, c.Section, c.Target, c.Kind}, 2, 2, true, nullptr);
        }
    }
    Rows = nullptr;
}

// Rows of one institution with equal codes merge, while those of different institutions stay apart
// because the institution's id leads the key. No totals are made here.
void TEstimate::AllData()
{
    TImportedRows rows;
    std::vector<TImportedDocument> documents;
    if (!Select(kEstimate, QDate(), rows, &documents))
        return;
    const TPartyBook& parties = Run.Parties();
    int n = 0;
    // document by document in the order of the journal
    for (const TImportedDocument& d : documents) {
        const TParty* p = parties.Find(d.Institution);
        for (int r : rows.RowsOf(d.Id)) {
            if (++n % 512 == 0)
                Run.Step(QStringLiteral("Обработка"));
            const TCodes c = CodesOf(rows, r);
            bool created = false;
            TImportedSums::TRow& row =
                Sums.At({cds::Value(d.Institution), T(c.Section), T(c.Target), T(c.Kind), T(c.Kosgu), T(c.Extra)}, &created);
            if (created)
                row.Texts.insert(QStringLiteral("CODEKAG_"), cds::Value(p ? p->Code : QString()));
            row.Add(QStringLiteral("SUMBT_"), rows.Num(r, QStringLiteral("SUM_")));
            row.Add(QStringLiteral("SUMVB_"), rows.Num(r, QStringLiteral("SUMVB_")));
        }
    }
}

// The key leaves out the additional КОСГУ, so rows that differ only in it merge. The estimate, the
// opening debts and the closing figures of the same codes meet in one row, each in columns of its
// own.
void TEstimate::AddAnalysisAmount(const QString& column)
{
    const TCodes c = CodesOf(*Rows, Row);
    TImportedSums::TRow& row = Sums.At({T(c.Section), T(c.Target), T(c.Kind), T(c.Kosgu)});
    row.Add(column, Rows->Num(Row, QStringLiteral("SUM_")));
}

void TEstimate::Analysis()
{
    {
        TImportedRows rows;
        if (Select(kEstimate, QDate(), rows)) {
            Rows = &rows;
            for (Row = 0; Row < rows.Count(); ++Row)
                AddAnalysisAmount(QStringLiteral("SUMBT_"));
            Rows = nullptr;
        }
    }
    const int form169 = Run.Id("_IDFORM169_"), form127 = Run.Id("_IDFORM127_");
    // a row of form 169 of the budget, or of form 127
    const auto taken = [&](const TImportedRows& rows, int r) {
        const int form = rows.Id(r, QStringLiteral("IDFORM_"));
        return form == form127 || (form == form169 && rows.Text(r, QStringLiteral("IFIN_")) == QStringLiteral("БТ"));
    };
    const auto debts = [&](const TImportedRows& rows, int r, const char* receivable, const char* receivable2, const char* payable,
                           const char* payable2) {
        // PARAMNAME_ 2 selects the second column of a pair and any other value the first: at the
        // start of the period a КРЕДИТОРСКАЯ row with 2 goes to SUMBKZP_. An unknown kind is
        // reported and left out, and the run goes on.
        const QString kind = rows.Text(r, QStringLiteral("KVZ_"));
        const bool second = rows.Text(r, QStringLiteral("PARAMNAME_")) == QStringLiteral("2");
        if (kind == QStringLiteral("ДЕБИТОРСКАЯ"))
            AddAnalysisAmount(QString::fromLatin1(second ? receivable2 : receivable));
        else if (kind == QStringLiteral("КРЕДИТОРСКАЯ"))
            AddAnalysisAmount(QString::fromLatin1(second ? payable2 : payable));
        else
            Run.Say(QStringLiteral("Неверный тип задолженности \"") + kind + QStringLiteral("\" сумма ")
                    + GroupedAmount(rows.Num(r, QStringLiteral("SUM_"))) + QStringLiteral(" исключена из расчета. По документу ID = ")
                    + QString::number(rows.Id(r, QStringLiteral("CONNECT_"))));
    };
    // The date is checked here because Select takes an invalid one as a request for the whole
    // period.
    if (const QDate begin = Run.Date("_BDATE_"); begin.isValid()) {
        TImportedRows rows;
        if (Select(kForms, begin, rows)) {
            Rows = &rows;
            for (Row = 0; Row < rows.Count(); ++Row)
                if (taken(rows, Row) && rows.Id(Row, QStringLiteral("IDFORM_")) == form169)
                    debts(rows, Row, "SUMBDZ_", "SUMBDZP_", "SUMBKZ_", "SUMBKZP_");
            Rows = nullptr;
        }
    }
    if (const QDate end = Run.Date("_EDATE_"); end.isValid()) {
        TImportedRows rows;
        if (Select(kForms, end, rows)) {
            Rows = &rows;
            for (Row = 0; Row < rows.Count(); ++Row) {
                if (!taken(rows, Row))
                    continue;
                const int form = rows.Id(Row, QStringLiteral("IDFORM_"));
                const QString name = rows.Text(Row, QStringLiteral("PARAMNAME_"));
                // Rows of form 127 with any other PARAMNAME_ are passed over without a message.
                if (form == form127) {
                    if (name == QStringLiteral("2_П04"))
                        AddAnalysisAmount(QStringLiteral("SUMUBN_"));
                    else if (name == QStringLiteral("2_П05"))
                        AddAnalysisAmount(QStringLiteral("SUMLBO_"));
                    else if (name == QStringLiteral("2_П06"))
                        AddAnalysisAmount(QStringLiteral("SUMKR_"));
                } else if (form == form169) {
                    debts(rows, Row, "SUMEDZ_", "SUMEDZP_", "SUMEKZ_", "SUMEKZP_");
                }
            }
            Rows = nullptr;
        }
    }
}

void TEstimate::Compute()
{
    if (View == 2)
        AllData();
    else if (View == 3)
        Analysis();
    else
        EstimateViews();
}

}  // namespace

QStringList EstimateKey(int view)
{
    if (view == 2)
        return {QStringLiteral("IDKAG_"), QStringLiteral("CODEFKR_"), QStringLiteral("CODEKCSR_"), QStringLiteral("CODEKVR_"),
                QStringLiteral("CODEEKR_"), QStringLiteral("CODEDEKR_")};
    if (view == 3)
        return {QStringLiteral("CODEFKR_"), QStringLiteral("CODEKCSR_"), QStringLiteral("CODEKVR_"), QStringLiteral("CODEEKR_")};
    // TYPE_ and GROUP_ keep apart rows with the same codes, such as a detail row in group 9 and a
    // subtotal in group 3.
    return {QStringLiteral("CODEEKR_"), QStringLiteral("CODEDEKR_"), QStringLiteral("CODEFKR_"), QStringLiteral("CODEKCSR_"),
            QStringLiteral("CODEKVR_"), QStringLiteral("TYPE_"),    QStringLiteral("GROUP_")};
}

// sums must have been made with EstimateKey for the view that _REPKIND_ names, since the view is
// read from the run here.
void ComputeEstimate(TImportedRun& run, TImportedSums& sums)
{
    TEstimate estimate(run, sums);
    estimate.Compute();
}

}  // namespace Consolidated
