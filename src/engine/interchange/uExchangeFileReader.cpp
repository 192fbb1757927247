/*
 * Parses an exchange file with a small state machine and then writes the result into a document's
 * rows. ReadExchangeFile first derives its name-to-column maps from the document, reads the header
 * and confirms the institution, then collects each block as a TExchangeRow. Rows are inserted only
 * once the closing line has been met, so a syntax error stops the work before that stage. TParties
 * serves both stages: it checks INNs while parsing, and finds counterparties and contracts while
 * inserting.
 */
#include "engine/interchange/uExchangeFileReader.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uLoadDocument.h"

#include <QHash>
#include <QLocale>

#include <vector>

namespace Interchange {

namespace {

const QString kLimits = QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ");

// A row as read: the columns' values in the order of the file.
struct TExchangeRow
{
    std::vector<std::pair<QString, cds::Value>> Values;   // column name -> value
    // These are kept beside the column values because the links they lead to are set after the
    // other values of the row; the line number is for the message about a contract that is not
    // found.
    QString PartyInn, ContractCode;
    int ContractLine = 0;
};

// The name of a KIND text without its first and last character, upper-cased.
QString MapName(const QString& kind)
{
    // For example "<Сумма>" becomes "СУММА". A text shorter than two characters has no brackets to
    // strip and gives an empty name, which the caller passes over.
    const QString k = kind.trimmed();
    return k.size() < 2 ? QString() : k.mid(1, k.size() - 2).trimmed().toUpper();
}

// The counterparties by INN, the contracts by owner and code (the first of each).
class TParties
{
public:
    TParties()
    {
        TDnDataSet* parties = DnDataContext() ? DnDataContext()->CachedDataSet(QStringLiteral("KAGDataSet")) : nullptr;
        // The cached set is refreshed only when it holds no pending changes; otherwise the index
        // is built from it as it stands.
        if (parties && !parties->HasChanges())
            parties->Refresh();
        if (parties)
            for (parties->First(); parties->Fetch();) {
                const QString inn = DataLayer::ValueText(parties->GetFieldValue(QStringLiteral("_INN_"))).trimmed();
                // Blank INNs stay out of the index, so looking up a blank one gives 0, and among
                // counterparties with the same INN the first read is kept.
                if (!inn.isEmpty() && !FByInn.contains(inn))
                    FByInn.insert(inn, RefIdOf(parties->GetFieldValue(QStringLiteral("_ID_"))));
            }
    }
    int ByInn(const QString& inn) const { return FByInn.value(inn.trimmed(), 0); }
    int Contract(int owner, const QString& code)
    {
        // The contracts are read in one go at the first request, so a file without contract codes
        // never opens that book. The flag is set before opening, so a failed read is not repeated
        // and later lookups give 0.
        if (!FContractsRead) {
            FContractsRead = true;
            TDnDataSet contracts(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
            if (contracts.IsReady && contracts.Open())
                for (contracts.First(); contracts.Fetch();) {
                    // The owner belongs to the key because contract codes may repeat between
                    // counterparties. The separator keeps pairs apart: owner 1 with code "57" is
                    // "1|57" and owner 15 with code "7" is "15|7", where plain joining would give
                    // "157" for both.
                    const QString key = QString::number(RefIdOf(contracts.GetFieldValue(QStringLiteral("_OWNER_")))) + u'|' +
                                        DataLayer::ValueText(contracts.GetFieldValue(QStringLiteral("_CODE_"))).trimmed();
                    if (!FContracts.contains(key))
                        FContracts.insert(key, RefIdOf(contracts.GetFieldValue(QStringLiteral("_ID_"))));
                }
        }
        return FContracts.value(QString::number(owner) + u'|' + code.trimmed(), 0);
    }

private:
    QHash<QString, int> FByInn, FContracts;
    bool FContractsRead = false;
};

// A file whose "КодУчр" names another institution than the document's asks before it is loaded;
// false after "Нет" (the loader's LastError set).
bool SameInstitution(TLoadDocument& loader, TDocument& doc)
{
    const int own = RefIdOf(doc.JournalRecord->GetFieldValue(QStringLiteral("_IDKAG_")));
    // With either side unknown there is nothing to compare, so the file is let through without a
    // question.
    if (own == 0 || loader.InstitutionCode.isEmpty())
        return true;
    QString ownCode, ownName;
    if (TDnDataSet* parties = DnDataContext() ? DnDataContext()->CachedDataSet(QStringLiteral("KAGDataSet")) : nullptr)
        if (parties->LocateRecord(QStringLiteral("_ID_"), cds::Value(own), false, cds::LocateDefault)) {
            ownCode = DataLayer::ValueText(parties->GetFieldValue(QStringLiteral("_CODE_"))).trimmed();
            ownName = DataLayer::ValueText(parties->GetFieldValue(QStringLiteral("_DESCR_"))).trimmed();
        }
    // If the document's institution was not found, ownCode is empty and differs from the file's
    // code, so the question is still asked, with blanks in its text.
    if (ownCode == loader.InstitutionCode)
        return true;
    const int answer = ShowMessageBox(QStringLiteral("Файл сформирован учреждением с кодом \"%1\", а документ относится к учреждению \"%2\" (код \"%3\").\r\nЗагрузить файл в этот документ?")
                                          .arg(loader.InstitutionCode, ownName, ownCode),
                                      QStringLiteral("Внимание!"), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES)
        return true;
    loader.LastError = QStringLiteral("Загрузка отменена: файл сформирован другим учреждением (код \"%1\")").arg(loader.InstitutionCode);
    return false;
}

}  // namespace

bool ReadExchangeFile(TLoadDocument& loader)
{
    TDocument* doc = loader.TargetDocument;
    if (!doc || !doc->Rows || !doc->JournalRecord) {
        loader.LastError = QStringLiteral("Нет документа, в который загружается файл");
        return false;
    }
    // The form code of the document's kind.
    QString formCode;
    if (TDnDataSet* kinds = DocumentKinds())
        if (kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(doc->KindId), false, cds::LocateDefault))
            formCode = DataLayer::ValueText(kinds->GetFieldValue(QStringLiteral("_CODE_"))).trimmed();
    // The maps of the rows columns: attribute name -> column, number name -> column.
    QHash<QString, QString> attributes, numbers;
    // The bracket type decides the map, and columns whose KIND has neither bracket are not loaded
    // from the file. The names are upper-cased here, and the lookups below are case-sensitive.
    for (const TStructureTableCollectionItem& column : doc->Rows->Columns) {
        const QString name = MapName(column.KIND);
        if (name.isEmpty())
            continue;
        if (column.KIND.contains(u'<'))
            attributes.insert(name, column.Field_Name);
        else if (column.KIND.contains(u'['))
            numbers.insert(name, column.Field_Name);
    }
    if (attributes.isEmpty() && numbers.isEmpty()) {
        loader.LastError = QStringLiteral("В строках документа вида \"%1\" нет граф, которые загружаются из файла обмена").arg(doc->Kind);
        return false;
    }
    // ReadHeader and NextLine share this position, so the body continues where the header stopped.
    // It counts from 0, while messages use index + 1.
    int index = 0;
    if (!loader.ReadHeader(index))
        return false;
    if (!SameInstitution(loader, *doc))
        return false;

    TParties parties;
    std::vector<TExchangeRow> rows;
    TExchangeRow row;
    bool basisSet = false;
    int basis = 0;
    bool ended = false;
    // The "ЛИМИТЫ" line goes to the journal record only for this kind of document and only if no
    // rows column claims the name; otherwise it is treated like other attributes.
    const bool limits = doc->Kind == kLimits && !attributes.contains(QStringLiteral("ЛИМИТЫ"));
    // A block is its attribute lines, "###", its number lines and "@@@"; a block that misses either
    // marker refuses the whole file (the line where the marker was due is named).
    enum { Attributes, Numbers } state = Attributes;
    bool held = false;   // attribute lines of the block were read
    int blockStart = 0;
    while (loader.NextLine(index)) {
        if (loader.StopRequested)
            return false;
        const QString& line = loader.CurrentLine;
        const int number = index + 1;
        // The end marker is valid only between blocks. In the Numbers state the last block lacks
        // "@@@", and with held set it has attributes but never reached "###".
        if (line.startsWith(QLatin1String("$$$"))) {
            if (state == Numbers)
                return loader.LineError(number, QStringLiteral("в блоке строки, начатом в строке %1, нет строки \"@@@\"").arg(blockStart));
            if (held)
                return loader.LineError(number, QStringLiteral("в блоке строки, начатом в строке %1, нет строки \"###\"").arg(blockStart));
            ended = true;
            break;
        }
        if (line.startsWith(QLatin1String("###"))) {
            if (state == Numbers)
                return loader.LineError(number, QStringLiteral("в блоке строки, начатом в строке %1, нет строки \"@@@\"").arg(blockStart));
            if (!held)
                blockStart = number;
            state = Numbers;
            continue;
        }
        if (line.startsWith(QLatin1String("@@@"))) {
            if (state != Numbers)
                return loader.LineError(number, held ? QStringLiteral("в блоке строки, начатом в строке %1, нет строки \"###\"").arg(blockStart)
                                                     : QStringLiteral("строка \"@@@\" вне блока строки"));
            // The moved-from row has no defined content, so a new one is assigned before the next
            // block; state and held are reset with it, or the next block would inherit them.
            rows.push_back(std::move(row));
            row = TExchangeRow();
            state = Attributes;
            held = false;
            continue;
        }
        const QString& key = loader.CurrentKey;
        const QString& value = loader.CurrentValue;
        // Lines without a key, such as blank ones between blocks, do not open a block, so they
        // cannot cause a complaint about a missing marker before "$$$".
        if (state == Attributes && !held && !key.isEmpty()) {
            held = true;
            blockStart = number;
        }
        if (state == Numbers) {
            // An attribute name among the numbers shows that the next block has begun and "@@@"
            // was left out. A name present in both maps is accepted as a number here.
            if (attributes.contains(key) && !numbers.contains(key))
                return loader.LineError(number, QStringLiteral("в блоке строки, начатом в строке %1, нет строки \"@@@\"").arg(blockStart));
            // Number names that no column asks for are passed over before conversion, so their
            // values are not checked.
            const QString column = numbers.value(key);
            if (column.isEmpty())
                continue;
            bool ok = false;
            // The C locale makes the result independent of the user's regional settings: "12.5" is
            // read as 12.5 everywhere. An empty value does not convert and refuses the file.
            const double v = QLocale::c().toDouble(value, &ok);
            if (!ok)
                return loader.LineError(number, QStringLiteral("Ошибка в значении показателя %1: \"%2\"").arg(key, value));
            row.Values.emplace_back(column, cds::Value(v));
            continue;
        }
        if (limits && key == QStringLiteral("ЛИМИТЫ") && !value.isEmpty()) {
            bool ok = false;
            const int v = value.toInt(&ok);
            if (!ok)
                return loader.LineError(number, QStringLiteral("вид лимитов \"%1\" не является целым числом").arg(value));
            // The value repeats from block to block but the document has one field for it, so the
            // first is taken; later ones must still be whole numbers.
            if (!basisSet) {
                basisSet = true;
                basis = v;
            }
            continue;
        }
        const QString column = attributes.value(key);
        if (column.isEmpty())
            continue;
        // A block of another form refuses the whole file: loading the rest would give a document
        // that silently lacks rows of the institution's file.
        if (key == QStringLiteral("ИДФОРМЫ") && value != formCode)
            return loader.LineError(number, QStringLiteral("В данный документ (") + formCode + QStringLiteral(") ") +
                                                QStringLiteral("невозможно загрузить форму c ID = ") + u'"' + value + u'"');
        const QString fieldKey = u'_' + column;
        // Columns whose name starts with "ID" hold references, so the text is turned into an
        // element id first. An empty value, a column without a book or an id that is not positive
        // leaves the field unset.
        if (fieldKey.startsWith(QLatin1String("_ID"))) {
            if (!value.isEmpty() && loader.BookOfColumn(column)) {
                const int id = loader.ReferenceId(column, value, number);
                if (id > 0)
                    row.Values.emplace_back(column, cds::Value(id));
            }
        } else {
            row.Values.emplace_back(column, cds::Value(value));
        }
        if (column == QLatin1String("CODEKAG_")) {
            row.PartyInn = value;
            // An unknown INN gives only a message with its line; the row is still loaded, with the
            // INN text in its column.
            if (!value.isEmpty() && parties.ByInn(value) == 0)
                loader.LineMessage(number, QStringLiteral("контрагент с ИНН \"%1\" не найден в справочнике контрагентов").arg(value));
        } else if (column == QLatin1String("CODEDOG_")) {
            row.ContractCode = value;
            row.ContractLine = number;
        }
    }
    // Leaving the loop without "$$$" means the lines ran out, and the collected rows are dropped,
    // since a cut file could lack further blocks.
    if (!ended)
        return loader.LineError(loader.Lines.size(), QStringLiteral("нет строки \"$$$\", которой кончается файл: файл обрезан"));

    // ---- the whole file was read: the document takes it ----
    loader.ApplyHeader();
    if (basisSet) {
        doc->JournalRecord->Edit();
        doc->JournalRecord->SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(basis));
        doc->JournalRecord->Post();
    }
    TDnDataSet* r = doc->Rows;
    const int connect = RefIdOf(doc->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    int npp = loader.NextRowNumber();
    for (const TExchangeRow& read : rows) {
        r->Insert();
        r->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(connect));
        r->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp++));
        // Values go in by file order, so a column named twice in a block ends with the later
        // value.
        for (const auto& [column, value] : read.Values)
            r->SetFieldValue(u'_' + column, value);
        int party = 0;
        // This comes after the plain values, so a counterparty found by INN replaces one set
        // through a reference column.
        if (!read.PartyInn.isEmpty() && (party = parties.ByInn(read.PartyInn)) > 0)
            r->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(party));
        if (!read.ContractCode.isEmpty()) {
            // The owner is read back from the row, not taken from party, because it may have come
            // from a reference column while the INN was empty or unknown. Without an owner the
            // contract is not looked up and is reported as not found.
            const int owner = RefIdOf(r->GetFieldValue(QStringLiteral("_IDKAG_")));
            const int contract = owner > 0 ? parties.Contract(owner, read.ContractCode) : 0;
            if (contract > 0)
                r->SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(contract));
            else
                loader.LineMessage(read.ContractLine, QStringLiteral("договор с кодом \"%1\" не найден у контрагента строки")
                                                          .arg(read.ContractCode));
        }
        if (!r->Post()) {
            loader.LastError = QStringLiteral("Строку документа не удалось добавить");
            return false;
        }
    }
    return true;
}

}  // namespace Interchange
