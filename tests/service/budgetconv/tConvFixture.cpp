/*
 * Sets up a documents database in budget mode for the suite's parameter, then lets tests add
 * accounts, make a conversion run and read the resulting rows as text. AddAccount keeps new ids in
 * Added and Acc looks there first, so a parent account must be added before its children. Read
 * goes through the converter's own row loop and turns rows into strings that tests can compare
 * directly.
 */
#include "tConvFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"

namespace tConv {

// The message boxes are scripted first, so they are in place while the database opens and the
// budget mode starts.
void TConvSuite::SetUp()
{
    NoBoxes = std::make_unique<TScriptedMessageBoxes>();
    Db = std::make_unique<tDocumentFixture::TDocumentsDb>(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(Db->Failure.isEmpty()) << Db->Failure.toStdString();
    Host().ReadRightHook = nullptr;
    Host().WriteRightHook = nullptr;
    Host().FullRightsHook = nullptr;
    Budget = std::make_unique<tDocumentFixture::TBudgetMode>(Host());
    ASSERT_TRUE(Budget->Ok);
}

// Releases in the reverse order of SetUp, since the later objects rest on the earlier ones.
void TConvSuite::TearDown()
{
    Budget.reset();
    Db.reset();
    NoBoxes.reset();
}

int TConvSuite::Acc(const QString& code, const QString& table)
{
    // A missing table or code yields 0, which therefore means not added and leads to the host's
    // own chart of accounts.
    if (const int id = Added.value(table).value(code))
        return id;
    return table == QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ") ? Host().BudgetAccount(code) : 0;
}

int TConvSuite::AddAccount(const QString& code, const QString& source, int books, const QString& table, const QString& thirdBook)
{
    // Drops the last part of the code: 1.2.3 gives 1.2, and a code without a dot has no parent.
    const QString parent = code.contains(QLatin1Char('.')) ? code.section(QLatin1Char('.'), 0, -2) : QString();
    const QStringList kinds = {QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("СПРАВОЧНИК.КОСГУ"), thirdBook};
    QVariantMap row{{QStringLiteral("CODE_"), code},
                    {QStringLiteral("DESCR_"), QStringLiteral("Счет ") + code},
                    {QStringLiteral("PARENT_"), parent.isEmpty() ? 0 : Acc(parent, table)},
                    {QStringLiteral("ELEMENT_"), source.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")},
                    {QStringLiteral("DEL_"), QStringLiteral("0")},
                    {QStringLiteral("IFIN_"), source},
                    {QStringLiteral("ACTIVITY_"), QStringLiteral("1")}};
    // With books = 2 this fills IDSC1_ and IDSC2_; larger numbers stop at the three kinds.
    for (int n = 0; n < books && n < kinds.size(); ++n)
        row.insert(QStringLiteral("IDSC%1_").arg(n + 1), CatalogueIdOfKey(kinds[n]));
    const int id = AddRow(table, row);
    EXPECT_NE(id, 0) << code.toStdString();
    Added[table].insert(code, id);
    return id;
}

std::unique_ptr<TConvertPSBudjet> TConvSuite::NewRun(std::initializer_list<int> items)
{
    auto run = std::make_unique<TConvertPSBudjet>();
    // A fixed date keeps results independent of the day the test runs.
    run->DocumentsDate = QDate(2011, 1, 13);
    for (const int item : items)
        run->Chosen[size_t(item)] = true;
    return run;
}

QStringList Read(const QString& tableKey, const QString& condition, const QStringList& columns)
{
    QStringList out;
    const bool ok = TConvertPSBudjet::ForEachRow(tableKey, condition, QStringLiteral("ID_"), [&](TDnDataSet& set) {
        QStringList cells;
        for (const QString& c : columns) {
            // Sums are recognised by column name before the whole-number test, so 5 reads 5.00 in
            // a SUM column but 5 in another float column.
            const cds::Value v = set.GetFieldValue(QLatin1Char('_') + c);
            if (v.isNull())
                cells << QString();
            else if (v.kind() == cds::Value::Kind::Date || v.kind() == cds::Value::Kind::DateTime)
                cells << v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
            else if (c.startsWith(QLatin1String("SUM")) || c.startsWith(QLatin1String("SALDO")))
                cells << QString::number(v.toDouble(), 'f', 2);
            else if (v.kind() == cds::Value::Kind::Float && v.toDouble() == double(qint64(v.toDouble())))
                cells << QString::number(qint64(v.toDouble()));
            else if (v.kind() == cds::Value::Kind::Float)
                cells << QString::number(v.toDouble(), 'f', 2);
            else
                cells << v.toString().trimmed();
        }
        out << cells.join(QLatin1Char('|'));
    });
    EXPECT_TRUE(ok) << tableKey.toStdString();
    return out;
}

}  // namespace tConv
