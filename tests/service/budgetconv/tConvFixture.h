#pragma once
// The budget configuration of the document tests (embedded Firebird and a dBASE folder) for the
// chart conversion: a fresh copy per test with the budget chart, КБК and КОСГУ of
// TDocumentsHost::SetBudgetMode, rows added in code and read back by the data layer.

#include "tDocumentFixture.h"

#include "service/budgetconv/uConvertPSBudjet.h"

#include <QHash>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

#include "tMigrationFixture.h"   // texts shown as themselves in the failures

namespace tConv {

inline const QString kEntries = QStringLiteral("ЖУРНАЛ.ПРОВОДКИ");

class TConvSuite : public ::testing::TestWithParam<const char*>
{
protected:
    std::unique_ptr<tDocumentFixture::TDocumentsDb> Db;
    std::unique_ptr<tDocumentFixture::TBudgetMode> Budget;
    QHash<QString, QHash<QString, int>> Added;
    // A message box no test answers fails the test instead of waiting.
    std::unique_ptr<TScriptedMessageBoxes> NoBoxes;   // table key -> code -> id

    void SetUp() override;
    void TearDown() override;
    tDocumentsHost::TDocumentsHost& Host() { return *Db->Host; }
    bool Dbf() const { return QLatin1String(GetParam()) == QLatin1String("DBF"); }

    // An account of the working chart (or of the table given) by its code.
    int Acc(const QString& code, const QString& table = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
    // An account of the working budget chart under the parent of that code (a group when the
    // source of finance is empty); its id. Its first books analytics kinds are КБК, КОСГУ and the
    // third book (fixed assets unless another is given).
    int AddAccount(const QString& code, const QString& source, int books = 0, const QString& table = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"),
                   const QString& thirdBook = QStringLiteral("СПРАВОЧНИК.ОС"));
    int AddRow(const QString& tableKey, const QVariantMap& values) { return Host().AddRow(tableKey, values); }
    // A conversion of the documents' date 13.01.2011 that reports nothing.
    std::unique_ptr<TConvertPSBudjet> NewRun(std::initializer_list<int> items);
};

// The columns of the rows of a table key that the condition selects, by ID_: values joined by
// "|" (numbers as numbers, texts trimmed, dates dd.MM.yyyy).
QStringList Read(const QString& tableKey, const QString& condition, const QStringList& columns);

}  // namespace tConv
