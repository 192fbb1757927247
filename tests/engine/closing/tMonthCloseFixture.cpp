/*
 * Builds the data of month-close tests and reads the results back as text. A TMonth adds its own
 * legal entity and entry operation, and tests then register reference elements under short labels
 * and post documents of entries against them. Labels turn into ids when rows are written and back
 * into labels when a document's rows are read, so an element has to be registered before the first
 * entry that names it. A close document is created, filled by the caller, then written and posted
 * through PostClose. The small classes at the end change a console hook, an option or an account
 * code and put it back in their destructors.
 */
#include "tMonthCloseFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace tMonthCloseFixture {

namespace {

// Counts entities across all TMonth objects of the process and is never reset, so each object gets
// its own code: "ЗМ1", then "ЗМ2".
int gEntities = 0;

QString Trimmed(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

QString Utf(const char* text)
{
    return QString::fromUtf8(text);
}

}  // namespace

// Takes the imputed-income flag out of the options and delegates. A missing "ISRNOENVD_" reads as
// an empty string and so means no.
TMonth::TMonth(tDocumentsHost::TDocumentsHost& host, const QVariantMap& options)
    : TMonth(host, options.value(QStringLiteral("ISRNOENVD_")).toString() == QLatin1String("1"), options)
{
}

TMonth::TMonth(tDocumentsHost::TDocumentsHost& host, bool envd, const QVariantMap& options) : Host(host)
{
    // The prefix serves as the entity's code and also ends its name and the operation's name,
    // which keeps the rows of several months apart in the shared configuration.
    const QString prefix = QStringLiteral("ЗМ%1").arg(++gEntities);
    QVariantMap row = {{QStringLiteral("CODE_"), prefix},
                       {QStringLiteral("DESCR_"), QStringLiteral("Организация ") + prefix},
                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                       {QStringLiteral("ISRNOENVD_"), envd ? QStringLiteral("1") : QStringLiteral("0")}};
    // Inserting a map replaces the values of keys already there, so the options win over the
    // defaults above, even over the envd argument: envd true with "ISRNOENVD_" = "0" stores "0".
    row.insert(options);
    LegalEntity = Host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), row);
    // A non-fatal check: construction goes on with LegalEntity 0, and the test is marked as
    // failed.
    EXPECT_NE(LegalEntity, 0);
    FOperation = Host.AddRowEntryOperation(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QStringLiteral("Проводки ") + prefix,
                                           QStringLiteral("ДОК.СУМ."));
    EXPECT_NE(FOperation, 0);
}

// The caller's "DESCR_" is kept and the label is used only when there is none, while "ELEMENT_" is
// forced to "1" whatever the values say. The label is remembered even when adding the row fails,
// and Id then gives 0 for it.
int TMonth::Element(const QString& label, const QString& tableKey, const QVariantMap& values)
{
    QVariantMap row = values;
    row.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
    if (!row.contains(QStringLiteral("DESCR_")))
        row.insert(QStringLiteral("DESCR_"), label);
    const int id = Host.AddRow(tableKey, row);
    EXPECT_NE(id, 0) << label.toStdString();
    Remember(label, tableKey, id);
    return id;
}

// The key is the book of the account's analytics at this position plus the id, the same form
// Remember stores. A table key passed to Element must therefore equal what AnalyticsBookKey
// returns for that book. Otherwise, as for an element never registered, the id itself is shown as
// a number.
QString TMonth::Label(int account, int position, int id) const
{
    return FLabels.value(TDnDataSet::AnalyticsBookKey(account, position) + QLatin1Char('#') + QString::number(id),
                         QString::number(id));
}

// Works in two stages: the document is filled and written through one object, then opened again by
// its id and posted through another.
bool TMonth::Post(const QDate& date, const QList<TLine>& lines)
{
    TScriptedMessageBoxes boxes;
    // FNumber is shared with CloseDocument, so numbers run on across both kinds of document: for
    // entity 5, a first "П-5-1" is followed by a close document "ЗМ-5-2".
    auto doc = tDocumentFixture::NewDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), date,
                                             QStringLiteral("П-%1-%2").arg(LegalEntity).arg(++FNumber), LegalEntity);
    if (!doc->Loaded) {
        ADD_FAILURE() << "the document does not open";
        return false;
    }
    tDocumentFixture::SetValue(doc->JournalRecord, "_IDHOPER_", cds::Value(FOperation));
    int npp = 0;
    for (const TLine& l : lines) {
        TDnDataSet* rows = doc->Rows;
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(l.Sum));
        rows->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Строка %1").arg(npp)));
        // A side's own kind (tax accounting: the debit's kind holds for both sides) or the row's
        // kinds by side.
        EXPECT_TRUE(l.Credit.Kind.isEmpty() || l.Credit.Kind == l.Debit.Kind) << "one kind for both sides of a row";
        // A kind on the debit side overrides KindDt and KindCt and goes to both sides. The credit
        // side's kind is only compared, never written, so giving one to the credit side alone
        // fails the check above. With no kind on the debit side, each side takes its own from the
        // line.
        const QString kindDt = l.Debit.Kind.isEmpty() ? l.KindDt : l.Debit.Kind;
        const QString kindCt = l.Debit.Kind.isEmpty() ? l.KindCt : l.Debit.Kind;
        rows->SetFieldValue(QStringLiteral("_VIDUCHBS_"), cds::Value(kindDt));
        rows->SetFieldValue(QStringLiteral("_VIDUCHKS_"), cds::Value(kindCt));
        // The rows of this kind keep one kind for the row, which posting takes for both sides
        // when the sides have none (an account that keeps no kinds drops it).
        if (rows->Columns.FindByName(QStringLiteral("VIDUCH_")))
            rows->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(kindDt.isEmpty() ? kindCt : kindDt));
        // The suffix picks the columns of the side: "BS_" gives "_IDACCBS_" and "_IDANL1BS_" for
        // the debit, "KS_" the same pair for the credit.
        for (const auto& [side, suffix] : {std::pair{&l.Debit, QStringLiteral("BS_")}, std::pair{&l.Credit, QStringLiteral("KS_")}}) {
            // An empty side is left empty (a one-sided entry of an off-balance account); codes of
            // accounting begin with a digit and are stored behind a blank, tax-accounting ones
            // ("Н...") without.
            if (side->Code.isEmpty())
                continue;
            // "97.21" is looked up as " 97.21", while "Н97.21" is looked up as it stands.
            int account = AccountIdByCode(side->Code.at(0).isDigit() ? QLatin1Char(' ') + side->Code : side->Code);
            // The budget chart keeps its codes without the blank.
            if (account == 0)
                account = AccountIdByCode(side->Code);
            EXPECT_NE(account, 0) << side->Code.toStdString();
            rows->SetFieldValue(QStringLiteral("_IDACC") + suffix, cds::Value(account));
            // Analytics are placed by their order in the list, the first label in "_IDANL1". A
            // label that was never remembered gives id 0 without a test failure here, and Rows
            // later leaves such a position out.
            for (int i = 0; i < side->Analytics.size(); ++i)
                rows->SetFieldValue(QStringLiteral("_IDANL%1").arg(i + 1) + suffix, cds::Value(Id(side->Analytics.at(i))));
        }
        // This posts the row into the dataset. The document's own posting comes at the end of the
        // method.
        rows->Post();
    }
    // The document's sum is taken from the rows, so this has to follow the loop and precede the
    // writing.
    doc->RecalcDocSumFromRows(false);
    if (!doc->ApplyDocument()) {
        ADD_FAILURE() << "the document of " << date.toString(Qt::ISODate).toStdString() << " is not written";
        return false;
    }
    // Posted as the journal opens it: read anew.
    const int id = doc->ConnectId;
    // The id is copied first because the document object is gone after the reset.
    doc.reset();
    TDocument stored(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), id);
    const bool posted = stored.Loaded && stored.Post(true);
    EXPECT_TRUE(posted) << "the document of " << date.toString(Qt::ISODate).toStdString() << " is not posted";
    return posted;
}

// The loop does not stop at a match, so Id returns the last element of the kind, while Label knows
// every matching element by this label. If none matches, nothing is remembered and Id gives 0.
void TMonth::RememberItemOfKind(const QString& label, const QString& kind)
{
    const QString book = QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ");
    TDnDataSet items(nullptr, book);
    ASSERT_TRUE(items.Open());
    for (items.ctClientDataSet1->First(); !items.ctClientDataSet1->Eof(); items.ctClientDataSet1->Next())
        if (items.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed() == kind)
            Remember(label, book, RefIdOf(items.GetFieldValue(QStringLiteral("_ID_"))));
}

// The document is handed over even when it did not load; the test is then already marked as
// failed.
std::unique_ptr<TDocument> TMonth::CloseDocument(const QDate& date)
{
    auto doc = tDocumentFixture::NewDocument(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), date,
                                             QStringLiteral("ЗМ-%1-%2").arg(LegalEntity).arg(++FNumber), LegalEntity);
    EXPECT_TRUE(doc->Loaded);
    return doc;
}

// Unlike Post, this leaves the caller's document object alive: a second object opened by the same
// ConnectId does the posting, so Rows can still be called on the first one afterwards.
bool TMonth::PostClose(TDocument& doc, int operation)
{
    TScriptedMessageBoxes boxes;
    const int kind = Host.KindId(QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"));
    // The operation is sought by owner as well as by name, because an operation of another
    // document kind may bear the same name. A non-zero argument skips the search.
    if (operation == 0) {
        TDnDataSet ops(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
        EXPECT_TRUE(ops.Open());
        for (ops.ctClientDataSet1->First(); !ops.ctClientDataSet1->Eof(); ops.ctClientDataSet1->Next())
            if (RefIdOf(ops.GetFieldValue(QStringLiteral("_OWNER_"))) == kind
                && Trimmed(ops.GetFieldValue(QStringLiteral("_DESCR_"))) == QStringLiteral("Закрытие месяца"))
                operation = RefIdOf(ops.GetFieldValue(QStringLiteral("_ID_")));
    }
    EXPECT_NE(operation, 0) << "the seeded operation of the month close";
    // Set before ApplyDocument so that the operation is written with the document and is there
    // when it is opened again below.
    tDocumentFixture::SetValue(doc.JournalRecord, "_IDHOPER_", cds::Value(operation));
    doc.RecalcDocSumFromRows(false);
    if (!doc.ApplyDocument()) {
        ADD_FAILURE() << "the month close is not written";
        return false;
    }
    TDocument stored(nullptr, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), doc.ConnectId);
    const bool posted = stored.Loaded && stored.Post(true);
    EXPECT_TRUE(posted) << "the month close is not posted";
    return posted;
}

// For example, debit Н26.02 with label Pay, credit Н70, both of kind НУ, sum 100000 and text "x"
// give "Dt Н26.02(Pay)[НУ] Kt Н70[НУ] 100000.00 x". Expected lines built here match Rows only if
// the labels are in the order of the analytics positions.
QString TMonth::Line(const TSide& debit, const TSide& credit, double sum, const QString& text)
{
    auto side = [](const TSide& s) {
        QString text = s.Analytics.isEmpty() ? s.Code : s.Code + QLatin1Char('(') + s.Analytics.join(QLatin1Char(',')) + QLatin1Char(')');
        return s.Kind.isEmpty() ? text : text + QLatin1Char('[') + s.Kind + QLatin1Char(']');
    };
    // All four parts go into one arg call, so a "%1" inside the text is left as it is.
    return QStringLiteral("Dt %1 Kt %2 %3 %4").arg(side(debit), side(credit), QString::number(sum, 'f', 2), text);
}

// Walks the document's own row dataset and leaves its cursor at the end, so a caller that relies
// on the current row has to position it again.
QStringList TMonth::Rows(TDocument& doc) const
{
    QStringList result;
    TDnDataSet* rows = doc.Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    // The map puts the lines in order of "_NPP_", whatever the order in the dataset. Rows sharing
    // a number would leave only the one read last.
    std::map<int, QString> byNpp;
    for (c->First(); !c->Eof(); c->Next()) {
        TSide sides[2];
        const QString suffixes[2] = {QStringLiteral("BS_"), QStringLiteral("KS_")};
        for (int s = 0; s < 2; ++s) {
            const int account = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC") + suffixes[s]));
            // An empty side is shown as "-", so an expected line for a one-sided entry needs "-"
            // as the code of that side.
            sides[s].Code = account == 0 ? QStringLiteral("-") : AccountCodeById(account).trimmed();
            for (int i = 1; i <= 5; ++i) {
                const int id = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL%1").arg(i) + suffixes[s]));
                // Skipped positions leave no gap: ids at positions 1 and 3 read as "(A,C)", the
                // same as at 1 and 2.
                if (id != 0)
                    sides[s].Analytics << Label(account, i, id);
            }
            sides[s].Kind = Trimmed(rows->GetFieldValue(QStringLiteral("_VIDUCH") + suffixes[s]));
        }
        const int npp = rows->GetFieldValue(QStringLiteral("_NPP_")).toInt();
        byNpp[npp] = Line(sides[0], sides[1], rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(),
                          Trimmed(rows->GetFieldValue(QStringLiteral("_DESCR_"))));
    }
    int expected = 0;
    for (const auto& [npp, line] : byNpp) {
        // Numbers 1, 3 fail here, since 2 is expected at the second line; the lines are returned
        // all the same.
        EXPECT_EQ(npp, ++expected) << "rows are numbered one after another";
        result << line;
    }
    return result;
}

// Pass null, not "", for a side without analytics: splitting an empty string gives a list of one
// empty label, which Line would show as "()". Labels are not trimmed, so "A, B" would look for "
// B".
TSide SideOf(const char* code, const char* analytics, const char* kind)
{
    return TSide{Utf(code), analytics ? Utf(analytics).split(QLatin1Char(',')) : QStringList{}, kind ? Utf(kind) : QString()};
}

// Returns the first group of the kind, comparing with blanks trimmed off the stored value.
int ExpenseGroupOfKind(const QString& kind)
{
    TDnDataSet groups(nullptr, QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"));
    EXPECT_TRUE(groups.Open());
    for (groups.ctClientDataSet1->First(); !groups.ctClientDataSet1->Eof(); groups.ctClientDataSet1->Next())
        if (groups.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed() == kind)
            return RefIdOf(groups.GetFieldValue(QStringLiteral("_ID_")));
    ADD_FAILURE() << kind.toStdString();
    return 0;
}

// December 2024 in tax accounting. Revenue 200000 on Н90.01.1 and 50000 on Н91.01.1 (the
// advertising limit 1 % = 2500); labour 100000 + 20000 less 10000 moved to НЕН (the insurance
// limits 12 % = 13200 and 6 % = 6600); advertising of which 400 was closed earlier in the
// month; life and medical insurance; hospitality; deferred expenses on 97.21 and Н97.21.
void PostTaxDecember(TMonth& m)
{
    const QString items = QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ");
    // The entity's id is part of the code, so the same labels can be added for several entities in
    // the shared book. A null kind stores group 0, that is, no expense group.
    auto item = [&](const char* label, const char* kind) {
        m.Element(Utf(label), items,
                  {{QStringLiteral("CODE_"), QStringLiteral("%1-%2").arg(m.LegalEntity).arg(Utf(label))},
                   {QStringLiteral("IDVIDRASH_"), kind ? ExpenseGroupOfKind(Utf(kind)) : 0}});
    };
    item("Ad", "РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ");
    item("Ad2", "РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ");
    item("Pay", "ОПЛАТА_ТРУДА");
    item("Life", "ДОБР_СТРАХ_ПО_ДОГ_ДОЛГОСТОЧ_СТРАХ_ЖИЗНИ_РАБОТНИКОВ");
    item("Med", "ДОБР_ЛИЧ_СТРАХ_ПРЕД_ОПЛ_МЕД_РАСХ");
    item("Host", "ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ");
    item("Rent", nullptr);
    item("NonDed", "НЕ_ПРИНИМАЕМЫЕ");
    m.Element(QStringLiteral("O1"), QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"), {{QStringLiteral("ENVDTYPE_"), QStringLiteral("0")}});
    const QString deferred = QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ");
    // The account code goes to the lookup unchanged, so an accounting code needs its leading blank
    // here, as in " 91.02". The label in anl must already be registered, which is why the items
    // and O1 come first.
    auto spread = [&](const char* label, QDate from, QDate to, double sum, const char* account, const char* anl, bool tax) {
        const QString prefix = tax ? QStringLiteral("NU_") : QStringLiteral("BU_");
        m.Element(Utf(label), deferred,
                  {{QStringLiteral("SPR_"), QStringLiteral("0")}, {QStringLiteral("SPISBDATE_"), from},
                   {QStringLiteral("SPISEDATE_"), to}, {QStringLiteral("SUMRASH_"), sum},
                   {QStringLiteral("IDACC") + prefix, AccountIdByCode(Utf(account))},
                   {QStringLiteral("IDANL1") + prefix, m.Id(Utf(anl))}});
    };
    spread("B1", {2024, 12, 1}, {2025, 1, 31}, 1200, " 91.02", "O1", false);   // 600 a month
    spread("T1", {2024, 11, 1}, {2025, 1, 31}, 3000, "Н26.02", "Rent", true);  // 1000 a month
    // The period is a single month, so the whole 1000 falls in December.
    spread("T2", {2024, 12, 1}, {2024, 12, 31}, 1000, "Н26.02", "NonDed", true);
    // Carries the kind НУ, so it fits only rows of that kind. Rows of ПР and ВР spell out their
    // own Н41 side, because Post wants one kind for both sides.
    const TSide goods = SideOf("Н41", nullptr, "НУ");
    // The full sums of B1, T1 and T2 are put on the deferred accounts in November, so they stand
    // there as balances when December begins. The amounts repeat the sums given to spread. If this
    // fails, the function returns and December is not posted.
    ASSERT_TRUE(m.Post({2024, 11, 5}, {{SideOf("97.21", "B1"), SideOf("83.09"), 1200},
                                       {SideOf("Н97.21", "T1", "НУ"), goods, 3000},
                                       {SideOf("Н97.21", "T2", "ВР"), SideOf("Н41", nullptr, "ВР"), 1000}}));
    // Labour is 100000 + 20000 - 10000 = 110000. Life at 15000 is 1800 above its limit of 13200,
    // while Med at 3000 stays below 6600. Advertising of kind НУ comes to 2000 + 1500 + 400 = 3900
    // against 2500, and the 400 of Ad2 is the part already moved to Н90.07. The 300 of kind ПР is
    // a separate amount.
    ASSERT_TRUE(m.Post({2024, 12, 3},
                       {{goods, SideOf("Н90.01.1", nullptr, "НУ"), 200000},
                        {goods, SideOf("Н91.01.1", nullptr, "НУ"), 50000},
                        {SideOf("Н90.02", nullptr, "НУ"), goods, 120000},
                        {SideOf("Н26.02", "Pay", "НУ"), SideOf("Н70", nullptr, "НУ"), 100000},
                        {SideOf("Н44.01", "Pay", "НУ"), SideOf("Н70", nullptr, "НУ"), 20000},
                        {SideOf("НЕН", "Pay", "НУ"), SideOf("Н26.02", "Pay", "НУ"), 10000},
                        {SideOf("Н26.02", "Ad", "НУ"), goods, 2000},
                        {SideOf("Н26.02", "Ad", "ПР"), SideOf("Н41", nullptr, "ПР"), 300},
                        {SideOf("Н44.01", "Ad", "НУ"), goods, 1500},
                        {SideOf("Н44.01", "Ad2", "НУ"), goods, 400},
                        {SideOf("Н90.07", nullptr, "НУ"), SideOf("Н44.01", "Ad2", "НУ"), 400},
                        {SideOf("Н26.02", "Life", "НУ"), goods, 15000},
                        {SideOf("Н20.02", "Med", "НУ"), goods, 3000},
                        {SideOf("Н26.02", "Host", "НУ"), goods, 6000},
                        {SideOf("Н91.02", "O1", "НУ"), goods, 8000},
                        {SideOf("Н91.02", "O1", "ПР"), SideOf("Н41", nullptr, "ПР"), 700},
                        {SideOf("Н41", nullptr, "ВР"), SideOf("Н91.01.1", nullptr, "ВР"), 1200},
                        {SideOf("Н41", nullptr, "ВР"), SideOf("Н90.01.1", nullptr, "ВР"), 900},
                        {SideOf("Н90.02", nullptr, "ВР"), SideOf("Н41", nullptr, "ВР"), 900}}));
}

QStringList WithoutKinds(const QStringList& rows)
{
    QStringList result;
    static const QRegularExpression kind(QStringLiteral("\\[[^\\]]*\\]"));
    // Each row is copied because remove changes the string in place. Every bracketed part goes,
    // including one in the row's text: "Dt Н70[НУ]" becomes "Dt Н70".
    for (QString row : rows)
        result << row.remove(kind);
    return result;
}

std::unique_ptr<TMonth> SimplifiedTaxEntity(tDocumentsHost::TDocumentsHost& host, const char* usnType, const QDate& transition,
                                            const QVariantMap& options)
{
    QVariantMap all = {{QStringLiteral("ISRNOUSN_"), QStringLiteral("1")},
                       {QStringLiteral("USNTYPE_"), QString::fromLatin1(usnType)},
                       {QStringLiteral("USNDATEP_"), transition}};
    // Inserted last, so the caller's options can replace any of the three values above, and
    // through the TMonth constructor the imputed-income flag too.
    all.insert(options);
    return std::make_unique<TMonth>(host, true, all);
}

// The earlier hook is saved before it is replaced and is not called while this object lives. The
// new hook captures this object, so the destructor has to take it out. Nested objects must end in
// reverse order for the right hook to come back.
TMessages::TMessages(TAppConsole& console) : FConsole(console), FPrevious(console.MonitorHook)
{
    console.MonitorHook = [this](const QString& line) { Lines << line; };
}

TMessages::~TMessages()
{
    FConsole.MonitorHook = FPrevious;
}

// Ok becomes true only when the change is stored and the console reads the new value back; with no
// options record nothing is changed and it stays false.
TGeneralOptionForAWhile::TGeneralOptionForAWhile(TAppConsole& console, const QString& key, const QString& value)
    : FOptions(console.DataSetByName(QStringLiteral("OptionsDataSet"))), FKey(key)
{
    if (!FOptions || FOptions->RecordCount() == 0)
        return;
    FOld = FOptions->GetFieldValue(key);
    FOptions->Edit();
    FOptions->SetFieldValue(key, cds::Value(value));
    FOptions->Post();
    Ok = FOptions->ApplyUpdates() && console.GeneralOption(key) == value;
}

// Restores the old value whether or not Ok was reached, and stores it too. Edit acts on the
// current record, so the options dataset must still stand on the record the constructor changed.
TGeneralOptionForAWhile::~TGeneralOptionForAWhile()
{
    if (!FOptions || FOptions->RecordCount() == 0)
        return;
    FOptions->Edit();
    FOptions->SetFieldValue(FKey, FOld);
    FOptions->Post();
    FOptions->ApplyUpdates();
}

// The code is sought exactly as stored, leading blank included. The change is posted to the
// chart's dataset but not applied to storage, and Ok confirms that the lookup no longer finds the
// old code.
TAccountCodeForAWhile::TAccountCodeForAWhile(const QString& code, const QString& other)
{
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    if (!chart || !chart->MainDataSet
        || !chart->MainDataSet->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), false, cds::LocateDefault))
        return;
    // Set only once the account is found, so the destructor leaves the chart alone when nothing
    // was changed.
    FChart = chart->MainDataSet;
    FChart->Edit();
    FChart->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(other));
    FChart->Post();
    Ok = AccountIdByCode(code) == 0;
}

TAccountCodeForAWhile::~TAccountCodeForAWhile()
{
    // This drops all unapplied changes of the chart's dataset, not just the code, so a test should
    // keep no other pending edits there while the object lives.
    if (FChart)
        FChart->ctClientDataSet1->CancelUpdates();
}

}  // namespace tMonthCloseFixture
