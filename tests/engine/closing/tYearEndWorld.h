#pragma once
// A year of a budget institution to close at 31.12.2024, in the budget configuration of the
// documents configuration (budget mode must be on while it is made and used): the accounts the
// year-end closing reads added to the budget chart, the КБК of twenty zeros and the КОСГУ "000", and
// two legal entities with a year of posted entries. "Results" holds balances for the kinds that
// close named accounts (the results of the year, group 500, " 17"/" 18", the estimate); "All" holds
// balances for the kinds that close everything against the header account "999". The rows each kind
// writes are worked out by hand in Expected.

#include "tMonthCloseFixture.h"

#include <memory>

namespace tYearEndWorld {

using tMonthCloseFixture::TMonth;

class TYearEnd
{
public:
    explicit TYearEnd(tDocumentsHost::TDocumentsHost& host);
    tDocumentsHost::TDocumentsHost& Host;
    bool Ok = false;
    std::unique_ptr<TMonth> Results, All;
    int Header = 0;        // "999", the account "Закрытие всех счетов" closes against
    int HeaderKosgu = 0;   // its КОСГУ in the header ("226")
    int Operation = 0;     // the business operation that posts the closing rows (TMonth::PostClose)

    static QDate Date() { return {2024, 12, 31}; }
    // A closing document of the kind for the entity at 31.12.2024, written (kinds 4 and 5 with the
    // header account); none with a test failure when it cannot be written.
    std::unique_ptr<TDocument> Closing(TMonth& m, int kind, bool headerAccount = true);
    // The rows of a kind worked out by hand, sorted, as TMonth::Rows writes them.
    static QStringList Expected(int kind);
    // The monitor lines a kind leaves (fragments each line must hold).
    static QStringList ExpectedNotes(int kind);
    // The lines sorted.
    static QStringList Sorted(QStringList lines);
};

// The world of the configuration, made once per configuration.
TYearEnd& World(tDocumentsHost::TDocumentsHost& host);

// A suite of a storage (tDocumentFixture::TDocumentsSuite) that runs in budget mode over the world.
template <typename T>
class TYearEndSuite : public T
{
protected:
    static std::unique_ptr<tDocumentFixture::TBudgetMode>& Budget()
    {
        static std::unique_ptr<tDocumentFixture::TBudgetMode> budget;
        return budget;
    }
    static void SetUpTestSuite()
    {
        T::SetUpTestSuite();
        if (T::Db->Failure.isEmpty())
            Budget() = std::make_unique<tDocumentFixture::TBudgetMode>(*T::Db->Host);
    }
    static void TearDownTestSuite() { Budget().reset(); }
    void SetUp() override
    {
        T::SetUp();
        ASSERT_TRUE(Budget() && Budget()->Ok);
        ASSERT_TRUE(World(this->Host()).Ok);
    }
    TYearEnd& W() { return World(this->Host()); }
};

}  // namespace tYearEndWorld
