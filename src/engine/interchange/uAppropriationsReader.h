#pragma once
// The appropriations workbook of subordinate institutions (utilities: heat, electricity, water)
// read into the rows of an appropriations interchange document. Each institution is known by its
// personal account in the accounts book; an account the book does not hold is matched to an
// institution by its name and target article (or chosen by the user) and added to the book in the
// load's transaction. Rows of one institution, limit kind, source, article and account are summed.

#include <QString>

#include <vector>

namespace Interchange {

class TLoadDocument;

// The codes the institution search treats apart.
struct TInstitutionSearchCodes {
    // The article whose institution is always the counterparty coded CounterpartyOfArticle.
    static constexpr const char* FixedArticle = "4209900";
    static constexpr const char* CounterpartyOfArticle = "902";
    // The article whose institutions are coded "2" or "3" followed by two digits of their name.
    static constexpr const char* NumberedArticle = "4219900";
};

// A counterparty as the search sees it.
struct TInstitution {
    int Id = 0;
    QString Code;
    QString Name;
    int Parent = 0;
};

// The institution of a name and article in the counterparties: its id, 0 when none was found;
// suggested receives the element the choice window should stand on (0: none).
int FindInstitution(const std::vector<TInstitution>& parties, const QString& name, const QString& article,
                    int& suggested);

// Reads the loader's workbook into its target document; false with the loader's LastError set,
// the rows then untouched.
bool ReadAppropriations(TLoadDocument& loader);

}  // namespace Interchange
