// The build of the VAT purchase and sales books on both storages: a fixture month of two legal
// entities with invoices of every rate, a corrected and a correction invoice, negative invoices of
// the other side, an invoice on an additional sheet, a goods receipt in a foreign currency and an
// advance invoice with its offsetting entry. Every book row is compared with amounts worked out by
// hand; the books' totals equal their rows; the refusals write nothing.

#include "tProcessingFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "service/processing/uBuildNDSBook.h"
#include "service/processing/uNDSBookBuild.h"
#include "shell/dialogs/uChoiceDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>

#include <gtest/gtest.h>
#include <map>

using namespace tProcessingFixture;

namespace tNDSBookBuild {

struct TLine
{
    double Rate = 0;
    double Net = 0;
    double Vat = 0;
    bool NoVat = false;
};

using TValues = std::map<QString, cds::Value>;

// A posted source document (its journal record marked posted; the book builder reads no entries of
// it) with rows; the journal's sums follow the rows, then the given values are set.
int WriteSource(const QString& kind, int entity, const QString& number, const QDate& sfDate, const QList<TLine>& lines,
                const TValues& journal = {}, const TValues& header = {})
{
    auto doc = tDocumentFixture::NewDocument(kind, sfDate, number, entity);
    if (!doc->Loaded) {
        ADD_FAILURE() << "no document of the kind " << kind.toStdString();
        return 0;
    }
    const bool invoice = kind.startsWith(QStringLiteral("СФ_"));
    int npp = 0;
    for (const TLine& l : lines) {
        TDnDataSet* r = doc->Rows;
        r->Insert();
        r->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
        r->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        r->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(l.Rate));
        r->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(l.Net));
        if (!invoice)
            r->SetFieldValue(QStringLiteral("_SUMFREE_"), cds::Value(l.Net));
        r->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(l.Vat));
        r->SetFieldValue(QStringLiteral("_ISNONDS_"), cds::Value(l.NoVat ? QStringLiteral("1") : QStringLiteral("0")));
        r->Post();
    }
    doc->RecalcDocSumFromRows(false);
    TValues j{{QStringLiteral("_SFDATE_"), cds::Value(sfDate)}, {QStringLiteral("_SFNUM_"), cds::Value(number)}};
    for (const auto& [k, v] : journal)
        j[k] = v;
    return tDocumentFixture::WritePostedDocument(*doc, j, header);
}

const QString kReceived = QStringLiteral("СФ_ПОЛУЧЕННЫЙ");
const QString kIssued = QStringLiteral("СФ_ВЫДАННЫЙ");

QString Money(const cds::Value& v)
{
    return QString::number(v.isNull() ? 0.0 : v.toDouble(), 'f', 2);
}

// A book's rows in their order: number, flags and the amounts by rate
// "SFNUM ISCORECT/ISSTORNO 18:net/vat 10:net/vat D:net/vat@rate 0:net E:net = sum/vat".
QStringList BookRows(int bookId)
{
    TDocument book(nullptr, QString(), bookId);
    EXPECT_TRUE(book.Loaded);
    QStringList rows;
    if (!book.Loaded)
        return rows;
    TDnDataSet* r = book.Rows;
    r->SetIndexFields(QStringLiteral("_NPP_"));
    auto t = [r](const char* k) {
        const QString key = QString::fromLatin1(k);
        return !r->Columns.FindByName(key.mid(1)) ? QString() : DataLayer::ValueText(r->GetFieldValue(key)).trimmed();
    };
    auto m = [r](const char* k) { return Money(r->GetFieldValue(QString::fromLatin1(k))); };
    for (r->First(); !r->ctClientDataSet1->Eof(); r->Next()) {
        QString flags = t("_ISCORECT_") + QLatin1Char('/') + t("_ISSTORNO_");
        rows << QStringLiteral("%1 %2 18:%3/%4 10:%5/%6 D:%7/%8@%9 0:%10 E:%11 = %12/%13")
                    .arg(t("_SFNUM_"), flags, m("_SUMFREE18_"), m("_SUMNDS18_"), m("_SUMFREE10_"), m("_SUMNDS10_"), m("_SUMFREED_"),
                         m("_SUMNDSD_"), t("_STNDSDOP_"))
                    .arg(m("_SUMFREE0_"), m("_SUMFREE_"), m("_SUM_"), m("_NDS_"));
    }
    return rows;
}

// The journal record of a book: "kind|number|date|posted|DOCSUM|DOCNDS|legal entity".
QString BookHead(int bookId)
{
    TDocument book(nullptr, QString(), bookId);
    if (!book.Loaded)
        return QString();
    auto t = [&book](const char* k) { return DataLayer::ValueText(book.JournalValue(QString::fromLatin1(k))).trimmed(); };
    return QStringList{book.Kind, t("_DOCNUM_"), FormatShortDate(book.JournalValue(QStringLiteral("_DOCDATE_")).toDate()), t("_ISPOST_"),
                       Money(book.JournalValue(QStringLiteral("_DOCSUM_"))), Money(book.JournalValue(QStringLiteral("_DOCNDS_"))),
                       t("_IDURL_")}
        .join(QLatin1Char('|'));
}

// The sums of a book's rows: "SUM/NDS".
QString RowSums(int bookId)
{
    TDocument book(nullptr, QString(), bookId);
    double sum = 0, vat = 0;
    TDnDataSet* r = book.Rows;
    for (r->First(); !r->ctClientDataSet1->Eof(); r->Next()) {
        sum += r->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
        vat += r->GetFieldValue(QStringLiteral("_NDS_")).toDouble();
    }
    return QString::number(sum, 'f', 2) + QLatin1Char('/') + QString::number(vat, 'f', 2);
}

const QStringList kRateColumns{QStringLiteral("SUMFREE18_"), QStringLiteral("SUMNDS18_"), QStringLiteral("SUMFREE10_"),
                               QStringLiteral("SUMNDS10_"),  QStringLiteral("SUMFREED_"), QStringLiteral("SUMNDSD_"),
                               QStringLiteral("SUMFREE0_"),  QStringLiteral("SUMFREE_"),  QStringLiteral("SUM_"),
                               QStringLiteral("NDS_")};

// The sums of a book's rate columns as isql-fb or python3-dbfread read the stored rows of the table
// (by its physical name), joined by "|"; empty when the reader cannot read the table.
QString StoredRateSums(tDocumentFixture::TDocumentsDb& db, const QString& table, int bookId)
{
    if (db.Kind != QStringLiteral("DBF")) {
        QStringList sums;
        for (const QString& c : kRateColumns)
            sums << QStringLiteral("cast(coalesce(sum(%1), 0) as numeric(18,2))").arg(c);
        const QStringList rows = tDocumentFixture::IsqlRows(
            *db.Host, QStringLiteral("select 'R|' || %1 from %2 where CONNECT_ = %3").arg(sums.join(QStringLiteral(" || '|' || ")), table).arg(bookId));
        QStringList out;
        for (const QString& v : rows.value(0).split(QLatin1Char('|')))
            out << QString::number(v.trimmed().toDouble(), 'f', 2);
        return out.join(QLatin1Char('|'));
    }
    const QString file = QDir(db.Location()).filePath(table + QStringLiteral(".DBF"));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.read(1).at(0) == 0x04)
        return QString();
    std::vector<double> sums(kRateColumns.size(), 0.0);
    for (const QString& row : tDocumentFixture::DbfRows(file, QStringList{QStringLiteral("CONNECT_")} + kRateColumns)) {
        const QStringList cells = row.split(QLatin1Char('|'));
        if (cells.value(0).toInt() != bookId)
            continue;
        for (int i = 0; i < kRateColumns.size(); ++i)
            sums[size_t(i)] += cells.value(i + 1).toDouble();
    }
    QStringList out;
    for (double v : sums)
        out << QString::number(v, 'f', 2);
    return out.join(QLatin1Char('|'));
}

template <typename T>
class NDSBookBuild : public TProcessingSuite<T::value>
{
public:
    void SetUp() override
    {
        TProcessingSuite<T::value>::SetUp();
        this->SetRange(QDate(2024, 1, 1), QDate(2024, 12, 31));
        static bool written = false;
        if (written)
            return;
        written = true;
        auto& host = this->Host();
        A = this->Entity;
        B = host.AddLegalEntity(QStringLiteral("КБ-"), QString());
        // The operations of the book kinds (the storno book of the purchase run has none).
        for (const char* kind : {"КНИГА_ПОКУПОК", "КНИГА_ПОКУПОК_ДОП_ЛИСТ", "КНИГА_ПРОДАЖ", "КНИГА_ПРОДАЖ_ДОП_ЛИСТ"})
            host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("OWNER_"), host.KindId(QString::fromUtf8(kind))},
                                                                {QStringLiteral("DESCR_"), QString::fromUtf8(kind)},
                                                                {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                                {QStringLiteral("IDACCBS_"), Account("68.02")},
                                                                {QStringLiteral("IDACCFKS_"), Account("19.03")}});
        const QDate feb(2024, 2, 5);
        const TValues corr{{QStringLiteral("_ISCORECT_"), cds::Value(QStringLiteral("1"))}};
        // A: every rate in one invoice; 5 % after 20 % leaves 5 as the other rate.
        WriteSource(kReceived, A, QStringLiteral("П-1"), feb,
                    {{18, 1000, 180}, {10, 500, 50}, {20, 300, 60}, {5, 100, 5}, {0, 200, 0}, {0, 50, 0, true}});
        // A: on an additional sheet: only in stage 1.
        WriteSource(kReceived, A, QStringLiteral("П-2"), feb.addDays(1), {{18, 100, 18}},
                    {}, {{QStringLiteral("_ISDOPLIST_"), cds::Value(QStringLiteral("1"))}});
        // A: a negative correction of an issued invoice goes into the purchase book with positive amounts.
        WriteSource(kIssued, A, QStringLiteral("В-1"), feb.addDays(2), {{18, -100, -18}}, {}, corr);
        // A: a negative issued invoice that is no correction stays out.
        WriteSource(kIssued, A, QStringLiteral("В-2"), feb.addDays(2), {{18, -10, -1.8}});
        // A: an invoice of January corrected in February: the reversal of January's amounts first.
        const int january = WriteSource(kReceived, A, QStringLiteral("П-0"), QDate(2024, 1, 20), {{18, 1000, 180}});
        WriteSource(kReceived, A, QStringLiteral("П-3"), feb.addDays(3), {{18, 1200, 216}}, {},
                    {{QStringLiteral("_ISISPRAV_"), cds::Value(QStringLiteral("1"))},
                     {QStringLiteral("_IDDOCOSN_"), cds::Value(january)},
                     {QStringLiteral("_ISPRAVNUM_"), cds::Value(QStringLiteral("1"))},
                     {QStringLiteral("_ISPAVDATE_"), cds::Value(feb.addDays(3))}});
        // A: a goods receipt at the rate of 2.5: the amounts converted, the rate itself not.
        WriteSource(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), A, QStringLiteral("Т-1"), feb.addDays(4), {{18, 100, 18}, {7, 10, 0.7}},
                    {{QStringLiteral("_CURS_"), cds::Value(2.5)}});
        // A: an invoice without rows at 18 %.
        WriteSource(kReceived, A, QStringLiteral("П-4"), feb.addDays(5), {},
                    {{QStringLiteral("_STNDS_"), cds::Value(18.0)}, {QStringLiteral("_DOCSUM_"), cds::Value(500.0)},
                     {QStringLiteral("_DOCNDS_"), cds::Value(90.0)}});
        // A: a correction of a received invoice with negative VAT belongs in the sales book.
        WriteSource(kReceived, A, QStringLiteral("П-5"), feb.addDays(6), {{10, -40, -4}}, {}, corr);
        // A: not posted, and outside the period: not taken.
        WriteSource(kReceived, A, QStringLiteral("П-6"), feb, {{18, 1, 0.18}}, {{QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0"))}});
        WriteSource(kReceived, A, QStringLiteral("П-7"), QDate(2024, 3, 1), {{18, 1, 0.18}});
        // B: one invoice of its own, and a corrected invoice whose corrected document is missing.
        WriteSource(kReceived, B, QStringLiteral("Б-1"), feb, {{10, 300, 30}});
        WriteSource(kReceived, B, QStringLiteral("Б-2"), feb, {{10, 1, 0.1}}, {},
                    {{QStringLiteral("_ISISPRAV_"), cds::Value(QStringLiteral("1"))}, {QStringLiteral("_IDDOCOSN_"), cds::Value(999999)}});
        // A sales-side invoice.
        WriteSource(kIssued, A, QStringLiteral("В-3"), feb, {{20, 1000, 200}});
    }
    static inline int A = 0, B = 0;

    std::unique_ptr<TNDSBookBuild> Run(int bookKind, int entity, const QDate& b, const QDate& e, TProcessingOutcome* outcome = nullptr)
    {
        auto build = std::make_unique<TNDSBookBuild>();
        build->FBookKind = bookKind;
        build->LegalEntityId = entity;
        build->FBeginDate = b;
        build->FEndDate = e;
        TScriptedMessageBoxes boxes({IDOK});
        const TProcessingOutcome o = build->Run();
        if (outcome)
            *outcome = o;
        Ending = boxes.Asked().empty() ? QString() : boxes.Asked().back().Text;
        return build;
    }
    QString Ending;
};

using Storages = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(NDSBookBuild, Storages);

TYPED_TEST(NDSBookBuild, ThePurchaseBookOfAMonthHoldsEveryRowWorkedOutByHand)
{
    auto build = this->Run(0, 0, QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_EQ(this->Ending, QStringLiteral("Обработка выполнена!"));
    // Stage 0: one main book per legal entity, in the order of the invoice dates.
    ASSERT_EQ(build->BookDocuments[0].size(), 2);
    int bookA = 0, bookB = 0;
    for (int id : build->BookDocuments[0])
        (BookHead(id).endsWith(QLatin1Char('|') + QString::number(this->A)) ? bookA : bookB) = id;
    ASSERT_TRUE(bookA && bookB);
    const QStringList a = BookRows(bookA);
    const QStringList expectedA{
        QStringLiteral("П-1 0/0 18:1000.00/180.00 10:500.00/50.00 D:400.00/65.00@5 0:200.00 E:50.00 = 2150.00/295.00"),
        QStringLiteral("В-1 2/1 18:100.00/18.00 10:0.00/0.00 D:0.00/0.00@0 0:0.00 E:0.00 = 100.00/18.00"),
        QStringLiteral("П-0 0/0 18:-1000.00/-180.00 10:0.00/0.00 D:0.00/0.00@0 0:0.00 E:0.00 = -1000.00/-180.00"),
        QStringLiteral("П-3 1/0 18:1200.00/216.00 10:0.00/0.00 D:0.00/0.00@0 0:0.00 E:0.00 = 1200.00/216.00"),
        QStringLiteral("Т-1 0/0 18:250.00/45.00 10:0.00/0.00 D:25.00/1.75@7 0:0.00 E:0.00 = 275.00/46.75"),
        QStringLiteral("П-4 0/0 18:500.00/90.00 10:0.00/0.00 D:0.00/0.00@0 0:0.00 E:0.00 = 500.00/90.00")};
    EXPECT_EQ(a, expectedA);
    EXPECT_EQ(BookRows(bookB), QStringList{QStringLiteral("Б-1 0/0 18:0.00/0.00 10:300.00/30.00 D:0.00/0.00@0 0:0.00 E:0.00 = 300.00/30.00")});
    // Each book is new, dated today, unposted, numbered in its legal entity's numbering, its totals its rows'.
    const QString today = FormatShortDate(QDate::currentDate());
    const QStringList headA = BookHead(bookA).split(QLatin1Char('|')), headB = BookHead(bookB).split(QLatin1Char('|'));
    EXPECT_EQ(headA.value(0), QStringLiteral("КНИГА_ПОКУПОК"));
    EXPECT_EQ(headA.value(2), today);
    EXPECT_EQ(headA.value(3), QStringLiteral("0"));
    EXPECT_TRUE(headA.value(1).startsWith(QStringLiteral("ПР-"))) << headA.value(1).toStdString();
    EXPECT_TRUE(headB.value(1).startsWith(QStringLiteral("КБ-"))) << headB.value(1).toStdString();
    EXPECT_EQ(headA.value(4) + QLatin1Char('/') + headA.value(5), RowSums(bookA));
    EXPECT_EQ(RowSums(bookA), QStringLiteral("3225.00/485.75"));
    // The per-rate sums of the stored rows, read by the independent readers, equal the hand sums of
    // the source rows.
    EXPECT_EQ(StoredRateSums(*this->Db, QStringLiteral("DOCT2001"), bookA),
              QStringLiteral("2050.00|369.00|500.00|50.00|425.00|66.75|200.00|50.00|3225.00|485.75"));
    // Stage 1: the additional sheet of A alone.
    ASSERT_EQ(build->BookDocuments[1].size(), 1);
    EXPECT_TRUE(BookHead(build->BookDocuments[1][0]).startsWith(QStringLiteral("КНИГА_ПОКУПОК_ДОП_ЛИСТ|")));
    EXPECT_EQ(BookRows(build->BookDocuments[1][0]),
              QStringList{QStringLiteral("П-2 0/0 18:100.00/18.00 10:0.00/0.00 D:0.00/0.00@0 0:0.00 E:0.00 = 100.00/18.00")});
    // The corrected invoice without its corrected document is named and left out.
    EXPECT_TRUE(build->Messages.join(QLatin1Char('\n')).contains(QStringLiteral("Б-2"))) << build->Messages.join('\n').toStdString();
    // Written: six documents in stage 0 and the sheet in stage 1.
    EXPECT_EQ(build->FModifiedCount, 7);
}

TYPED_TEST(NDSBookBuild, TheSalesBookTakesTheNegativeCorrectionsOfReceivedInvoices)
{
    auto build = this->Run(1, this->A, QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_EQ(this->Ending, QStringLiteral("Обработка выполнена!"));
    ASSERT_EQ(build->BookDocuments[0].size(), 1);
    EXPECT_EQ(BookRows(build->BookDocuments[0][0]),
              (QStringList{QStringLiteral("В-3 0/0 18:0.00/0.00 10:0.00/0.00 D:1000.00/200.00@20 0:0.00 E:0.00 = 1000.00/200.00"),
                           QStringLiteral("В-2 0/0 18:-10.00/-1.80 10:0.00/0.00 D:0.00/0.00@0 0:0.00 E:0.00 = -10.00/-1.80"),
                           QStringLiteral("П-5 2/1 18:0.00/0.00 10:40.00/4.00 D:0.00/0.00@0 0:0.00 E:0.00 = 40.00/4.00")}));
    EXPECT_TRUE(build->BookDocuments[1].isEmpty());
}

TYPED_TEST(NDSBookBuild, AnEntryOffsettingAnAdvanceReversesItsShareOfTheAdvanceInvoice)
{
    auto& host = this->Host();
    const int debit = Account("60.01"), credit = Account("60.02");
    const QString book = QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ");
    host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ"), {{QStringLiteral("IDDEBET_"), debit},
                                                              {QStringLiteral("IDCREDIT_"), credit},
                                                              {QStringLiteral("ISBUYER_"), QStringLiteral("0")},
                                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                              {QStringLiteral("DEL_"), QStringLiteral("0")}});
    auto element = [&](const QString& code, const QDate& date) {
        return host.AddRow(book, {{QStringLiteral("CODE_"), code},
                                  {QStringLiteral("DESCR_"), QStringLiteral("Аванс ") + code},
                                  {QStringLiteral("DATESF_"), date},
                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                  {QStringLiteral("DEL_"), QStringLiteral("0")}});
    };
    const int advance = element(QStringLiteral("А-1"), QDate(2024, 3, 4));
    const int lost = element(QStringLiteral("А-9"), QDate(2024, 3, 5));
    const int invoice = WriteSource(kReceived, this->A, QStringLiteral("А-1"), QDate(2024, 3, 4), {{18, 1000, 180}}, {},
                                    {{QStringLiteral("_ISAVANS_"), cds::Value(QStringLiteral("1"))},
                                     {QStringLiteral("_SFPNUM_"), cds::Value(QStringLiteral("С-77"))},
                                     {QStringLiteral("_SFPDATE_"), cds::Value(QDate(2024, 3, 3))}});
    const int offset = WriteDocument(this->A, 0, QStringLiteral("З-1"), QDate(2024, 3, 12), {{500, "60.01", "60.02"}});
    auto entry = [&](double sum, int analytic) {
        const int id = AddManualEntry(offset, this->A, "60.01", "60.02", sum);
        TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        set.AddCondition(set.IdTerm(QStringLiteral("ID_"), id), true);
        ASSERT_TRUE(set.Open());
        set.Edit();
        set.SetFieldValue(QStringLiteral("_IDANL3CT_"), cds::Value(analytic));
        set.Post();
        ASSERT_TRUE(set.ApplyUpdates(false));
    };
    entry(500, advance);
    entry(100, lost);
    // An entry of the pair for the other side's book is not taken.
    AddManualEntry(offset, this->A, "60.02", "60.01", 70);
    // The advance invoices are kept as the third analytic of 60.02.
    tDocumentFixture::TAccountAnalyticForAWhile keeps(credit, 3, book);
    ASSERT_TRUE(keeps.Ok);

    auto build = this->Run(0, this->A, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_EQ(this->Ending, QStringLiteral("Обработка выполнена!"));
    ASSERT_EQ(build->BookDocuments[2].size(), 1);
    const int storno = build->BookDocuments[2][0];
    EXPECT_TRUE(BookHead(storno).startsWith(QStringLiteral("КНИГА_ПРОДАЖ_СТОРНО|")));
    // 500 of an advance of 1,180: every amount times 500/1180, to the kopeck.
    EXPECT_EQ(BookRows(storno), QStringList{QStringLiteral("С-77 / 18:423.73/76.27 10:0.00/0.00 D:0.00/0.00@0 0:0.00 E:0.00 = 423.73/76.27")});
    TDocument stornoBook(nullptr, QString(), storno);
    EXPECT_EQ(RefIdOf(stornoBook.Rows->GetFieldValue(QStringLiteral("_IDAVSFOSN_"))), invoice);
    EXPECT_EQ(RefIdOf(stornoBook.Rows->GetFieldValue(QStringLiteral("_IDDOCOSN_"))), offset);
    EXPECT_EQ(stornoBook.Rows->GetFieldValue(QStringLiteral("_ITEMDATE_")).toDate(), QDate(2024, 3, 12));
    EXPECT_EQ(BookHead(storno).section(QLatin1Char('|'), 4, 5), QStringLiteral("423.73|76.27"));
    EXPECT_TRUE(build->Messages.contains(QStringLiteral("Не обнаружена авансовая СФ № А-9 от %1! СФ не будет сторнирована!")
                                             .arg(FormatShortDate(QDate(2024, 3, 5)))))
        << build->Messages.join('\n').toStdString();
}

TYPED_TEST(NDSBookBuild, TheInvoiceDateConditionHasFourForms)
{
    const QDate b(2024, 2, 1), e(2024, 2, 29);
    const QString fb = FormatShortDate(b), fe = FormatShortDate(e);
    EXPECT_EQ(TNDSBookBuild::InvoiceDateCondition(b, e), QStringLiteral("(SFDATE_ >= \"%1\") and (SFDATE_ <= \"%2\")").arg(fb, fe));
    EXPECT_EQ(TNDSBookBuild::InvoiceDateCondition(b, QDate()), QStringLiteral("(SFDATE_ >= \"%1\")").arg(fb));
    EXPECT_EQ(TNDSBookBuild::InvoiceDateCondition(QDate(), e), QStringLiteral("(SFDATE_ is not null) and (SFDATE_ <= \"%1\")").arg(fe));
    EXPECT_EQ(TNDSBookBuild::InvoiceDateCondition(QDate(), QDate()), QString());
}

TYPED_TEST(NDSBookBuild, APeriodOutsideTheTotalsWritesNothing)
{
    const int before = CountRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("IDCODE_"), this->Host().KindId(QStringLiteral("КНИГА_ПОКУПОК")));
    TProcessingOutcome outcome = TProcessingOutcome::Done;
    auto build = std::make_unique<TNDSBookBuild>();
    build->FBeginDate = QDate(2023, 12, 1);
    build->FEndDate = QDate(2024, 2, 29);
    {
        TScriptedMessageBoxes boxes({IDOK, IDOK});
        outcome = build->Run();
        ASSERT_EQ(boxes.Asked().size(), 2u);
        EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QStringLiteral("Диапазон дат должнен лежать в пределах"))) << boxes.Asked()[0].Text.toStdString();
        EXPECT_EQ(boxes.Asked()[1].Text, QStringLiteral("Ошибка в ходе обработки!"));
    }
    EXPECT_EQ(outcome, TProcessingOutcome::Failed);
    EXPECT_EQ(CountRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("IDCODE_"), this->Host().KindId(QStringLiteral("КНИГА_ПОКУПОК"))), before);
}

TYPED_TEST(NDSBookBuild, TheWindowBuildsTheChosenBookAndWarnsBeforeASecondSet)
{
    TBuildNDSBook form;
    EXPECT_EQ(form.ctCheckListBox->count(), 3);
    form.ctInitDateStringFrameBDate->SetDate(QDate(2024, 2, 1));
    form.ctInitDateStringFrameEDate->SetDate(QDate(2024, 2, 29));
    const int index = form.FLegalEntityIds.indexOf(QString::number(this->B));
    ASSERT_GE(index, 1);
    form.ctComboBoxURL->setCurrentIndex(index);
    form.ctRadioPurchase->setChecked(true);
    const int kind = this->Host().KindId(QStringLiteral("КНИГА_ПОКУПОК"));
    const int before = CountRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("IDCODE_"), kind);
    // Books of the period may exist from the other tests: the first run is confirmed when asked.
    {
        form.ctPanelPeriodExit();
        form.Build->LegalEntityId = this->B;
        const bool existing = form.Build->ExistingBooks() > 0;
        TScriptedMessageBoxes boxes;
        if (existing)
            boxes.Queue(IDYES);
        boxes.Queue(IDOK);
        form.cmdProcessingExecute();
        EXPECT_EQ(boxes.Asked().back().Text, QStringLiteral("Обработка выполнена!"));
    }
    EXPECT_EQ(CountRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("IDCODE_"), kind), before + 1);
    EXPECT_EQ(form.ctLabelCounterModify->text(), QStringLiteral("[1]"));
    // A picture of the finished run for a reader, when asked.
    if (const QString shot = qEnvironmentVariable("DN_NDS_BOOK_SCREENSHOT"); !shot.isEmpty() && !TypeParam::value) {
        form.show();
        QApplication::processEvents();
        form.grab().save(shot);
    }
    // A second run is asked about; "Нет" writes nothing.
    {
        TScriptedMessageBoxes boxes({IDNO});
        form.cmdProcessingExecute();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QStringLiteral("Книги за этот период уже сформированы")));
    }
    EXPECT_EQ(CountRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("IDCODE_"), kind), before + 1);
}

}  // namespace tNDSBookBuild
