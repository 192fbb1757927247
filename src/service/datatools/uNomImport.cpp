/*
 * Adds to the nomenclature book the groups and items that a text has and the book lacks. Opening
 * reads the whole book once into two lookup tables, and each line is tested against them instead
 * of searching the book again. New records are posted into the same data set and pile up as
 * pending changes, which are written in batches and once more at the end. An item takes its
 * group's id from the table at the moment its line is read, so a group line has to come before the
 * items that name it.
 */
#include "service/datatools/uNomImport.h"

#include "core/data/uDnDataSet.h"

namespace uNomImport {

const QString kBook = QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");

// The parent id is part of the key, so the same code can stand under two groups: parent 12 and
// code 7 give "12|7". The id holds no bar, so the first bar ends it and different pairs cannot
// meet in one key.
QString ItemKey(int parent, const QString& code)
{
    return QString::number(parent) + QLatin1Char('|') + code;
}

}  // namespace uNomImport

using namespace uNomImport;

TNomImport::TNomImport() = default;
TNomImport::~TNomImport() = default;

QStringList TNomImport::SplitLine(const QString& line)
{
    QString s = line;
    s.replace(QLatin1Char('['), QLatin1Char('('));
    s.replace(QLatin1Char(']'), QLatin1Char(')'));
    // Empty fields are kept and counted: an empty line gives one field, and "5;Bolt;" gives three,
    // which ImportLine takes for an item.
    return s.split(QLatin1Char(';'));
}

bool TNomImport::Open()
{
    FBook = std::make_unique<TDnDataSet>(nullptr, kBook);
    if (!FBook->IsValid() || !FBook->Open()) {
        Error = QStringLiteral("Справочник номенклатуры не открывается.");
        return false;
    }
    FGroups.clear();
    FItems.clear();
    cds::ClientDataSet* set = FBook->ctClientDataSet1;
    for (set->First(); !set->Eof(); set->Next()) {
        const int id = int(FBook->GetFieldValue(QStringLiteral("_ID_")).toInt());
        const int parent = int(FBook->GetFieldValue(QStringLiteral("_PARENT_")).toInt());
        const QString code = FBook->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
        if (FBook->GetFieldValue(QStringLiteral("_ELEMENT_")).toString() == QLatin1String("1"))
            FItems.insert(ItemKey(parent, code), true);
        else if (parent == 0 && !FGroups.contains(code))
            FGroups.insert(code, id);
    }
    return true;
}

bool TNomImport::Flush()
{
    // Taken before the write, because the total grows by what was pending at that moment. With
    // nothing pending the batch report is not called.
    const int pending = FBook->ChangeCount();
    if (pending == 0)
        return true;
    if (!FBook->ApplyUpdates(false)) {
        Error = QStringLiteral("Изменения справочника номенклатуры не записаны: ") + FBook->RefusedRecords.join(QStringLiteral("; "));
        return false;
    }
    FWritten += pending;
    if (Written)
        Written(FWritten);
    return true;
}

bool TNomImport::ImportLine(const QString& line)
{
    const QStringList f = SplitLine(line);
    if (f.size() == 2) {
        const QString code = f[0].trimmed();
        if (FGroups.contains(code))
            return true;
        if (!FBook->Insert())
            return false;
        FBook->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("0")), true);
        FBook->SetFieldValue(QStringLiteral("_LVL_"), cds::Value(1), true);
        FBook->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code), true);
        FBook->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(f[1]), true);
        if (!FBook->Post())
            return false;
        // The id is read back from the posted record, so that item lines further down find the new
        // group.
        FGroups.insert(code, int(FBook->GetFieldValue(QStringLiteral("_ID_")).toInt()));
    } else if (f.size() == 3) {
        const QString code = f[0].trimmed();
        const int parent = FGroups.value(f[1].trimmed(), 0);
        // With group "10" known as id 57, the line "3;10;Bolt" looks for "57|3".
        const QString key = ItemKey(parent, code);
        if (FItems.contains(key))
            return true;
        if (!FBook->Insert())
            return false;
        // The VAT rate stays the book's default, the rate in force.
        FBook->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")), true);
        FBook->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code), true);
        FBook->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(f[2]), true);
        FBook->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(parent), true);
        FBook->SetFieldValue(QStringLiteral("_IDEIZM_"), cds::Value(1), true);
        if (!FBook->Post())
            return false;
        FItems.insert(key, true);
    }
    return true;
}

bool TNomImport::ImportLines(const QStringList& lines)
{
    Error.clear();
    FWritten = 0;
    if (!FBook && !Open())
        return false;
    for (int i = 0; i < lines.size(); ++i) {
        if (Progress)
            Progress(i + 1);
        if (!ImportLine(lines[i])) {
            Error = QStringLiteral("Строка %1 не записана в справочник номенклатуры.").arg(i + 1);
            return false;
        }
        // Tested after a whole line; the remainder of 90 or fewer goes out with the last Flush.
        if (FBook->ChangeCount() > 90 && !Flush())
            return false;
    }
    return Flush();
}
