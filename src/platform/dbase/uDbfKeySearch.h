#pragma once
// Finding the records a condition can accept through the index of their table. The equalities a
// condition requires of every row it accepts (column = literal, terms of its top-level AND) give,
// for a tag over those columns, a range of keys that holds every record they accept: the bytes of
// the leading parts given exactly, then the bytes the next part can take. The range is wider than
// the equalities where a stored key may differ from the value compared (a text's trailing blanks,
// a number that rounds to the literal), so a reader evaluates the whole condition on every record
// found, as it does on every record of a full read.
#include "platform/cds/uCdsCondition.h"
#include "platform/cds/uCdsTypes.h"
#include "platform/dbase/uDbfIndex.h"
#include <functional>
#include <optional>
#include <vector>

namespace dbase {

class TDbfRecord;
class TDbfTable;
class TDbfTransaction;

// A term "column = literal" of a condition's top-level AND, as the parsed condition gives it.
using TDbfEquality = cds::Condition::Equality;

// Records of the folder's tables that statements and sendings looked at to find those they wanted,
// and that the unique checks of saves looked at for a key, for the whole process (the tests hold a
// search by key and a unique check to the records of their key with it).
quint64 DbfRecordsExamined();
void DbfCountExamined(quint64 records = 1);

// The range of the tag that narrows the records most (the most parts of its key given), an empty
// range when the equalities can hold for no stored value, nullopt when no tag serves.
std::optional<TDbfKeyRange> DbfKeyRangeOf(const TDbfTable& table, const TDbfIndexSet& set,
                                          const std::vector<TDbfEquality>& equalities);

// The records a condition can accept as the save running on the table (when there is one) sees
// them: the stored records that it does not hold, then those it holds, each run in the order of
// their numbers, deleted ones too (as a full read gives them). Through the index when the
// condition's equalities name the leading fields of a tag, else every record.
void DbfVisitCandidates(TDbfTable& table, TDbfTransaction* tr, const std::vector<TDbfEquality>& equalities,
                        const std::function<void(const TDbfRecord&)>& visit);

} // namespace dbase
