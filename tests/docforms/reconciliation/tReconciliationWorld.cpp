/*
 * Builds the accounting data that the reconciliation tests compare, and turns a document's rows
 * into text lines a test can match. World fills one TWorld per host.Kind in a fixed order:
 * catalogue elements, accounts, operations, posted documents, since later steps use the ids
 * returned by earlier ones. Its documents go through PostDocument, which gets the written header
 * from NewDocument, adds the rows and then posts a second TDocument loaded by id. RowLines works
 * in the other direction and reads the row data set back. The world cache and the numbering
 * counters are function statics, so they live as long as the process.
 */
#include "tReconciliationWorld.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"

#include <QHash>
#include <map>

namespace tReconciliationWorld {

namespace {

// Takes the map by value, so the caller's copy stays unchanged. The code, ELEMENT_ and DEL_ set
// here replace the same keys in the map, while a DESCR_ given by the caller wins over the default,
// which is the code itself.
int Element(tDocumentsHost::TDocumentsHost& host, const QString& table, const QString& code, QVariantMap more = {})
{
    more.insert(QStringLiteral("CODE_"), code);
    if (!more.contains(QStringLiteral("DESCR_")))
        more.insert(QStringLiteral("DESCR_"), code);
    more.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
    more.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
    return host.AddRow(table, more);
}

// Keys are bare column names and get both underscores here, so "SUM" is written to "_SUM_". The
// data set must already be in edit or insert state, and the caller posts the record afterwards.
void SetValues(TDnDataSet* set, const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        set->SetFieldValue(QLatin1Char('_') + it.key() + QLatin1Char('_'), tDocumentsHost::CdsValue(it.value()));
}

// Two fixed decimals keep expected lines stable: 10 gives "10.00" and 250.004 gives "250.00".
QString Money(double v)
{
    return QString::number(v, 'f', 2);
}

}  // namespace

int AddAccount(tDocumentsHost::TDocumentsHost& host, const QString& code, int parent, const QStringList& books, bool quantity,
               bool offBalance, bool element)
{
    QVariantMap values{{QStringLiteral("CODE_"), code},
                       {QStringLiteral("DESCR_"), QStringLiteral("Счет") + code},
                       {QStringLiteral("ELEMENT_"), element ? QStringLiteral("1") : QStringLiteral("0")},
                       {QStringLiteral("PARENT_"), parent},
                       {QStringLiteral("QUANTITY_"), quantity ? QStringLiteral("1") : QStringLiteral("0")},
                       {QStringLiteral("NOBALANCE_"), offBalance ? QStringLiteral("1") : QStringLiteral("0")},
                       {QStringLiteral("ACTIVITY_"), 3}};
    // The list order sets the analytics level: with {warehouses, items} the warehouse catalogue
    // goes to IDSC1_ and the item catalogue to IDSC2_. Rows on the account must fill their IDANL1
    // and IDANL2 columns in the same order.
    for (int i = 0; i < books.size(); ++i)
        values.insert(QStringLiteral("IDSC%1_").arg(i + 1), CatalogueIdOfKey(books.at(i)));
    return host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), values);
}

int AddOperation(tDocumentsHost::TDocumentsHost& host, const QString& kind, const QVariantMap& columns, const QString& formula,
                 const QString& debit, const QString& credit)
{
    // Shared by all hosts, so descriptions stay distinct within one run of the process.
    static int serial = 0;
    // ISBUDJET_ is taken from the host at the moment of the call, so an operation meant for budget
    // mode has to be added while that mode is on.
    QVariantMap operation{{QStringLiteral("OWNER_"), host.KindId(kind)},
                          {QStringLiteral("DESCR_"), QStringLiteral("Операция %1").arg(++serial)},
                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                          {QStringLiteral("DEL_"), QStringLiteral("0")},
                          {QStringLiteral("ISBALGVIS_"), QStringLiteral("1")},
                          {QStringLiteral("ISBUDJET_"), host.BudgetModeOn ? QStringLiteral("1") : QStringLiteral("0")}};
    // Inserted after the defaults, so a column passed by the caller replaces the default of the
    // same name.
    operation.insert(columns);
    const int id = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), operation);
    // The entry template hangs on the operation through OWNER_, hence the operation row is added
    // first. An empty formula leaves the operation without any template.
    if (!formula.isEmpty())
        host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), id},
                                                          {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                          {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                          {QStringLiteral("DESCR_"), QStringLiteral("Проводка")},
                                                          {QStringLiteral("ISLOCAL_"), QStringLiteral("1")},
                                                          {QStringLiteral("ALGORITM_"), formula},
                                                          {QStringLiteral("SHACCDT_"), debit},
                                                          {QStringLiteral("SHACCCT_"), credit}});
    return id;
}

// A document that did not load is returned as it is, with no operation or header values, so
// callers check Loaded before using it. A failed write only records a test failure, and the
// document is still returned.
std::unique_ptr<TDocument> NewDocument(const QString& kind, int operation, const QDate& date, int entity, const QVariantMap& header)
{
    static int number = 0;
    auto doc = tDocumentFixture::NewDocument(kind, date, QStringLiteral("СВ-%1").arg(++number), entity);
    if (!doc->Loaded)
        return doc;
    tDocumentFixture::SetValue(doc->JournalRecord, "_IDHOPER_", cds::Value(operation));
    doc->Header->Edit();
    SetValues(doc->Header, header);
    doc->Header->Post();
    EXPECT_TRUE(doc->ApplyDocument()) << kind.toStdString();
    return doc;
}

// Works in two passes: the first object writes the rows and the total, the second is loaded from
// storage and posted. A refused posting leaves the written document in place, records a failure
// with the questions asked, and returns 0.
int PostDocument(const QString& kind, int operation, const QDate& date, int entity, const QVariantMap& header,
                 const QList<QVariantMap>& rows)
{
    auto doc = NewDocument(kind, operation, date, entity, header);
    if (!doc->Loaded) {
        ADD_FAILURE() << "no document of " << kind.toStdString();
        return 0;
    }
    // Read while the first object is still alive: the rows need it as their link, and the second
    // object is loaded by it.
    const int id = RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));
    int npp = 0;
    double total = 0;
    for (const QVariantMap& row : rows) {
        doc->Rows->Insert();
        doc->Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
        // Rows are numbered from 1 in list order. The caller's values are set after this, so a row
        // map holding "NPP" would replace the number.
        doc->Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        SetValues(doc->Rows, row);
        doc->Rows->Post();
        // Only the "SUM" key counts, and a row without it adds 0. The first goods receipt of World
        // gives 500 + 300 = 800.
        total += row.value(QStringLiteral("SUM")).toDouble();
    }
    tDocumentFixture::SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(total));
    EXPECT_TRUE(doc->ApplyDocument()) << kind.toStdString();
    // The writing object is released first, so that the posting below works from a freshly loaded
    // document and not from values left in memory.
    doc.reset();
    // Posted as written, from the database.
    TDocument stored(nullptr, kind, id);
    // Must exist before Post is called, so that questions raised during posting are answered by
    // the script and do not wait for a user.
    TScriptedMessageBoxes boxes({IDYES, IDYES, IDYES});
    const bool posted = stored.Loaded && stored.Post(true);
    // The questions serve only the failure text; on success they are dropped without being
    // checked.
    QStringList asked;
    for (const auto& a : boxes.Asked())
        asked << a.Caption + QStringLiteral(": ") + a.Text;
    boxes.DiscardPending();
    if (!posted) {
        ADD_FAILURE() << "not posted: " << kind.toStdString() << " " << asked.join(QLatin1Char('\n')).toStdString();
        return 0;
    }
    return id;
}

// Walks the rows with the document's own cursor and leaves it at the end, so a caller that relies
// on the current row has to position it again.
QStringList RowLines(TDocument& doc, bool reconciliation)
{
    QStringList lines;
    TDnDataSet* rows = doc.Rows;
    // The ordered map sorts by row number, whatever order the data set yields.
    std::map<int, QString> byNumber;
    // The suffix picks the side: "BS" reads _IDACCBS_ and _IDANL1BS_ to _IDANL5BS_, "KS" the
    // matching credit columns.
    auto side = [rows](const char* s) {
        const int account = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACC%1_").arg(QLatin1String(s))));
        QStringList analytics;
        for (int i = 1; i <= 5; ++i)
            analytics << QString::number(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL%1%2_").arg(i).arg(QLatin1String(s)))));
        // Only zeros at the end go. Analytics 0,7,0,0,0 become [0,7], which keeps 7 visibly on
        // level 2, and a side with no analytics becomes [].
        while (!analytics.isEmpty() && analytics.last() == QLatin1String("0"))
            analytics.removeLast();
        return AccountCodeById(account).trimmed() + QLatin1Char('[') + analytics.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    auto number = [rows](const char* key) { return rows->GetFieldValue(QString::fromLatin1(key)).toDouble(); };
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        QString line = side("BS") + QLatin1Char('>') + side("KS") + QLatin1Char(':') + Money(number("_SUM_"));
        // An ordinary row shows its quantity only when it is not zero. A reconciliation row shows
        // it in every case, so a difference in value alone reads "50.00:0".
        if (number("_COL_") != 0 || reconciliation)
            line += QLatin1Char(':') + QString::number(number("_COL_"));
        if (reconciliation) {
            // Sums have two decimals but quantities are printed in short form, as in "|reg
            // 250.00/10.5|bt 250.00/10".
            line += QStringLiteral("|reg %1/%2|bt %3/%4")
                        .arg(Money(number("_SUMREG_")))
                        .arg(number("_COLREG_"))
                        .arg(Money(number("_SUMBT_")))
                        .arg(number("_COLBT_"));
            const QString kind = rows->GetFieldValue(QStringLiteral("_VIDUCH_")).toString().trimmed();
            if (!kind.isEmpty())
                line += QLatin1Char('|') + kind;
        }
        // Appends instead of assigning, so two rows with the same number run together in one line
        // and spoil the match, where an assignment would hide the first.
        byNumber[int(number("_NPP_"))] += line;
    }
    for (const auto& [n, line] : byNumber)
        lines << QString::number(n) + QLatin1Char(' ') + line;
    return lines;
}

TWorld& World(tDocumentsHost::TDocumentsHost& host)
{
    static QHash<QString, TWorld> worlds;
    auto found = worlds.find(host.Kind);
    if (found != worlds.end())
        return found.value();
    // The entry is stored before it is filled. A build that fails is therefore kept too, and later
    // calls return the same Error without trying again.
    TWorld& w = worlds[host.Kind];
    w.Entity = host.AddLegalEntity(QStringLiteral("СВ-"), QString());
    w.Warehouse = Element(host, QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("СВ-С1"), {{QStringLiteral("DESCR_"), QStringLiteral("Склад сверки")}});
    w.Warehouse2 = Element(host, QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("СВ-С2"), {{QStringLiteral("DESCR_"), QStringLiteral("Второй склад")}});
    w.Mol = Element(host, QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("СВ-М1"), {{QStringLiteral("OWNER_"), w.Warehouse}});
    w.GoodsKind = Element(host, QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), QStringLiteral("СВ-ВИД"), {{QStringLiteral("DESCR_"), QStringLiteral("Посуда")}});
    // The items share one kind, which the account by kinds relies on: 2 pieces for 150 of G1 and 4
    // for 100 of G3 meet there under one analytic as 6 for 250.
    auto item = [&](const char* code, const char* name) {
        return Element(host, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QString::fromUtf8(code),
                       {{QStringLiteral("DESCR_"), QString::fromUtf8(name)}, {QStringLiteral("IDVIDNOM_"), w.GoodsKind}});
    };
    w.G1 = item("СВ-Т1", "Чайник");
    w.G2 = item("СВ-Т2", "Кастрюля");
    w.G3 = item("СВ-Т3", "Сковорода");
    w.M1 = Element(host, QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("СВ-М1"), {{QStringLiteral("DESCR_"), QStringLiteral("Краска")}});

    const QString sclad = QStringLiteral("СПРАВОЧНИК.СКЛАДЫ");
    // Made first because the two accounts below need its id as their parent; it is the one account
    // here added with element false.
    w.Group41 = AddAccount(host, QStringLiteral(" С41"), 0, {}, false, false, false);
    w.Acc41 = AddAccount(host, QStringLiteral(" С41.01"), w.Group41, {sclad, QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")}, true);
    w.Acc41Kinds = AddAccount(host, QStringLiteral(" С41.02"), w.Group41, {sclad, QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ")}, true);
    w.Acc10 = AddAccount(host, QStringLiteral(" С10"), 0, {sclad, QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")}, true);
    w.Acc01 = AddAccount(host, QStringLiteral(" С01"), 0, {QStringLiteral("СПРАВОЧНИК.ОС")});
    w.Acc01Z = AddAccount(host, QStringLiteral(" С01З"), 0, {QStringLiteral("СПРАВОЧНИК.ОС")}, false, true);
    w.Acc60 = AddAccount(host, QStringLiteral(" С60"), 0, {});
    // Each asset card names both its balance and its off-balance account, so those accounts must
    // exist before the assets.
    auto asset = [&](const char* code, const char* name) {
        return Element(host, QStringLiteral("СПРАВОЧНИК.ОС"), QString::fromUtf8(code),
                       {{QStringLiteral("DESCR_"), QString::fromUtf8(name)}, {QStringLiteral("IDACCZB_"), w.Acc01Z},
                        {QStringLiteral("IDACC_"), w.Acc01}});
    };
    w.A1 = asset("СВ-ОС1", "Станок");
    w.A2 = asset("СВ-ОС2", "Стеллаж");
    w.A3 = asset("СВ-ОС3", "Кресло");
    // A zero id means the row was not added. Stopping here keeps documents from being posted on
    // missing ids. Postings that fail further down are reported by PostDocument as test failures
    // and do not set Error.
    if (!w.Entity || !w.Acc41 || !w.Acc60 || !w.A3 || !w.G3 || !w.Mol) {
        w.Error = QStringLiteral("the world of the reconciliation is not made");
        return w;
    }

    const QVariantMap place{{QStringLiteral("IDSCLAD"), w.Warehouse}, {QStringLiteral("IDMOL"), w.Mol}};
    // The cost is for the whole row, and the unit cost is derived from it: 500 for 5 pieces gives
    // 100 each, so qty must not be zero. The second analytic is passed apart from the item because
    // the account by kinds takes the goods kind there.
    auto stock = [&](int itemId, int account, int analytic2, double qty, double cost) {
        return QVariantMap{{QStringLiteral("IDNOM"), itemId},         {QStringLiteral("IDACCBS"), account},
                           {QStringLiteral("IDANL1BS"), w.Warehouse}, {QStringLiteral("IDANL2BS"), analytic2},
                           {QStringLiteral("IDACCKS"), w.Acc60},      {QStringLiteral("COL"), qty},
                           {QStringLiteral("SUMSEB"), cost},          {QStringLiteral("SUMEDSEB"), cost / qty},
                           {QStringLiteral("SNUSEB"), cost},          {QStringLiteral("SNUEDSEB"), cost / qty},
                           {QStringLiteral("SUM"), cost},             {QStringLiteral("IDSCLAD"), w.Warehouse},
                           {QStringLiteral("IDMOL"), w.Mol}};
    };
    const QString stockFormula = QStringLiteral("СЕБ.СУМ.");
    const int goodsIn = AddOperation(host, QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), {{QStringLiteral("REGSCLAD_"), QStringLiteral("Товары")}},
                                     stockFormula, QStringLiteral("СчТЧ"), QStringLiteral("КСчТЧ"));
    const int materialsIn = AddOperation(host, QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), {{QStringLiteral("REGSCLAD_"), QStringLiteral("Материалы")}},
                                         stockFormula, QStringLiteral("СчТЧ"), QStringLiteral("КСчТЧ"));
    const int assetsIn = AddOperation(host, QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), {{QStringLiteral("REGSCLAD_"), QStringLiteral("ОС")}},
                                      QStringLiteral("ДОК.СУМ."), QStringLiteral("СчТЧ"), QStringLiteral("КСчТЧ"));
    // Unlike the three receipts above, this operation gets no REGSCLAD_ value.
    const int manual = AddOperation(host, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), {}, QStringLiteral("ДОК.СУМ."), QStringLiteral("СчТЧ"),
                                    QStringLiteral("КСчТЧ"));
    // Lies before the reconciliation date of 20 March used by the tests, so documents of this day
    // count, while the receipt of 25 March does not.
    const QDate march(2024, 3, 5);
    PostDocument(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), goodsIn, march, w.Entity, place,
                 {stock(w.G1, w.Acc41, w.G1, 5, 500), stock(w.G2, w.Acc41, w.G2, 3, 300)});
    // The kinds' account: two items of one kind.
    PostDocument(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), goodsIn, march, w.Entity, place,
                 {stock(w.G1, w.Acc41Kinds, w.GoodsKind, 2, 150), stock(w.G3, w.Acc41Kinds, w.GoodsKind, 4, 100)});
    // After the reconciliation's date: on neither side.
    PostDocument(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), goodsIn, QDate(2024, 3, 25), w.Entity, place,
                 {stock(w.G3, w.Acc41, w.G3, 7, 700)});
    // 10 units for 250, so 25 each; the tests expect exactly these figures from the totals.
    PostDocument(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), materialsIn, march, w.Entity, place, {stock(w.M1, w.Acc10, w.M1, 10, 250)});
    // The off-balance value goes to SUMSP alone, while SUM carries the book value. A3 with book
    // value 0 and off-balance value 300 therefore adds nothing to the document total.
    auto fixed = [&](int assetId, double bookValue, const char* condition, double offBalance) {
        return QVariantMap{{QStringLiteral("IDNOM"), assetId},      {QStringLiteral("IDACCBS"), w.Acc01},
                           {QStringLiteral("IDANL1BS"), assetId},   {QStringLiteral("IDACCKS"), w.Acc60},
                           {QStringLiteral("COL"), 1.0},            {QStringLiteral("ECOL"), 1.0},
                           {QStringLiteral("SUMBS"), bookValue},    {QStringLiteral("SUMNUBS"), bookValue},
                           {QStringLiteral("SUMSE"), bookValue},    {QStringLiteral("SUMOS"), bookValue},
                           {QStringLiteral("SUMSP"), offBalance},   {QStringLiteral("SUM"), bookValue},
                           {QStringLiteral("CONDITION"), QString::fromLatin1(condition)},
                           {QStringLiteral("SROKPI"), 60},          {QStringLiteral("DOCDATE1"), march},
                           {QStringLiteral("IDSCLAD"), w.Warehouse}, {QStringLiteral("IDMOL"), w.Mol}};
    };
    // The document total is 1000 + 400 + 0 = 1400. The 300 of A3 is matched against the separate
    // entry of 250 below, which leaves the difference of 50 that a test expects on Acc01Z.
    PostDocument(QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), assetsIn, march, w.Entity, place,
                 {fixed(w.A1, 1000, "1", 0), fixed(w.A2, 400, "1", 0), fixed(w.A3, 0, "7", 300)});
    // The off-balance account holds 250 of the armchair's 300.
    PostDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), manual, march, w.Entity, {},
                 {{{QStringLiteral("IDACCBS"), w.Acc01Z}, {QStringLiteral("IDANL1BS"), w.A3}, {QStringLiteral("IDACCKS"), w.Acc60},
                   {QStringLiteral("SUM"), 250.0}}});
    return w;
}

}  // namespace tReconciliationWorld
