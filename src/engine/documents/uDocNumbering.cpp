#include "engine/documents/uDocNumbering.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uFbStorage.h"

namespace uDocNumbering {

namespace {

bool IsInterBase(TAppConsole* console)
{
    return console && console->DatabaseKind() == QLatin1String("INTERBASE");
}

QString Option(int legalEntity, const char* key)
{
    TAppConsole* console = AppConsole();
    if (!console)
        return {};
    const QString text = DataLayer::ValueText(console->LegalEntityOptionByKey(legalEntity, QString::fromLatin1(key)));
    return text == QLatin1String("0") ? QString() : text;
}

TDnDataSet* Numerators()
{
    TAppConsole* console = AppConsole();
    return console ? console->DataSetByName(QStringLiteral("DocNumeratorDataSet")) : nullptr;
}

// The numerator data set on the row of the pair; false when there is none.
bool FindRow(TDnDataSet* numerators, int kind, int legalEntity)
{
    numerators->SetIndexFields(QStringLiteral("_IDTYPEDOC_;IDURL_"));
    return numerators->FindKey({cds::Value(kind), cds::Value(legalEntity)});
}

long long CurrentOf(TDnDataSet* numerators)
{
    return numerators->GetFieldValue(QStringLiteral("_CURNUM_")).toInt();
}

// The numerators' statements of the console's attachment, prepared once and kept (a document
// written every few milliseconds must not prepare them anew); throws when the console's database
// is not Firebird.
TFbStatementCache& Statements(TAppConsole* console)
{
    auto* storage = dynamic_cast<TFbDnStorage*>(console->Storage());
    if (!storage)
        throw EFirebirdError(QStringLiteral("База данных не подключена"));
    return storage->Statements();
}

const QString kSelectCurrent = QStringLiteral("select CURNUM_ from DOCNUMER where (IDTYPEDOC_ = ?) and (IDURL_ = ?)");

// Runs work with the data set's messages and the message boxes silenced.
template <typename F> bool Silently(F work)
{
    TAppConsole* console = AppConsole();
    const bool was = console && console->SuppressMessages();
    if (console)
        console->SetSuppressMessages(true);
    bool ok = false;
    try {
        ok = work();
    } catch (const std::exception&) {
        ok = false;
    }
    if (console)
        console->SetSuppressMessages(was);
    return ok;
}

// The kind's numbering lock for as long as the object lives (nothing when it was not taken).
class TNumberingLock
{
public:
    explicit TNumberingLock(int kind) : FKind(kind)
    {
        TAppConsole* console = AppConsole();
        FHeld = console && console->AcquireDocumentLock(kind);
    }
    ~TNumberingLock() { Release(); }
    bool Held() const { return FHeld; }
    void Release()
    {
        if (FHeld)
            AppConsole()->ReleaseDocumentLock(FKind);
        FHeld = false;
    }

private:
    int FKind;
    bool FHeld = false;
};

// Under the numbering lock: the current number of the pair, the row created with `initial` when
// missing. Firebird: in the lock's transaction; dBASE: on the console's numerator data set.
// False when the numerator could not be read or written.
bool LockedCurrent(int kind, int legalEntity, long long initial, long long& current)
{
    TAppConsole* console = AppConsole();
    if (IsInterBase(console)) {
        try {
            const QVariant v = Statements(console).Value(console->FIBTransactionNumLock, kSelectCurrent, {kind, legalEntity});
            if (v.isValid() && !v.isNull()) {
                current = v.toLongLong();
                return true;
            }
            Statements(console).Execute(console->FIBTransactionNumLock,
                                        QStringLiteral("insert into DOCNUMER (IDTYPEDOC_, IDURL_, CURNUM_) values (?, ?, ?)"),
                                        {kind, legalEntity, initial});
            current = initial;
            return true;
        } catch (const EFirebirdError&) {
            return false;
        }
    }
    TDnDataSet* numerators = Numerators();
    if (!numerators)
        return false;
    numerators->Refresh();
    if (FindRow(numerators, kind, legalEntity)) {
        current = CurrentOf(numerators);
        return true;
    }
    current = initial;
    return Silently([&] {
        numerators->Insert();
        numerators->SetFieldValue(QStringLiteral("_IDTYPEDOC_"), cds::Value(kind));
        numerators->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(legalEntity));
        numerators->SetFieldValue(QStringLiteral("_CURNUM_"), cds::Value(initial));
        return numerators->Post() && numerators->ApplyUpdates(false);
    });
}

// Under the numbering lock: sets the pair's number (the row exists).
bool LockedSet(int kind, int legalEntity, long long value)
{
    TAppConsole* console = AppConsole();
    if (IsInterBase(console)) {
        try {
            Statements(console).Execute(console->FIBTransactionNumLock,
                                        QStringLiteral("update DOCNUMER set CURNUM_ = ? where (IDTYPEDOC_ = ?) and (IDURL_ = ?)"),
                                        {value, kind, legalEntity});
            return true;
        } catch (const EFirebirdError&) {
            return false;
        }
    }
    TDnDataSet* numerators = Numerators();
    if (!numerators || !FindRow(numerators, kind, legalEntity))
        return false;
    return Silently([&] {
        numerators->Edit();
        numerators->SetFieldValue(QStringLiteral("_CURNUM_"), cds::Value(value));
        return numerators->Post() && numerators->ApplyUpdates(false);
    });
}

// The stored number of the pair as it is now, another user's last one included: Firebird reads
// the one row by its bound key, dBASE the numerators' file anew. False when there is no row.
bool StoredCurrent(int kind, int legalEntity, long long& current)
{
    TAppConsole* console = AppConsole();
    if (IsInterBase(console)) {
        try {
            const auto rows = console->Storage()->SelectParams(kSelectCurrent, {kind, legalEntity});
            if (rows.empty() || rows.front().isEmpty() || rows.front().front().isNull())
                return false;
            current = rows.front().front().toLongLong();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    TDnDataSet* numerators = Numerators();
    if (!numerators)
        return false;
    numerators->Refresh();
    if (!FindRow(numerators, kind, legalEntity))
        return false;
    current = CurrentOf(numerators);
    return true;
}

// The last number used of the pair; the row is created (under the kind's lock) when missing.
long long CurrentNumber(int kind, int legalEntity, bool lockHeld)
{
    long long current = 0;
    if (StoredCurrent(kind, legalEntity, current))
        return current;
    if (lockHeld) {
        LockedCurrent(kind, legalEntity, 0, current);
    } else {
        TNumberingLock lock(kind);
        if (lock.Held())
            LockedCurrent(kind, legalEntity, 0, current);
    }
    return current;
}

QString ProposeWithLock(TDocument* document, bool lockHeld)
{
    const int kind = RefIdOf(document->JournalValue(QStringLiteral("_IDCODE_")));
    const int legalEntity = RefIdOf(document->JournalValue(QStringLiteral("_IDURL_")));
    return NumberText(legalEntity, CurrentNumber(kind, legalEntity, lockHeld) + 1);
}

}  // namespace

QString NumberText(int legalEntity, long long n)
{
    const QString number = QString::number(n);
    const QString prefix = Option(legalEntity, "_DOCPREFIX_");
    const QString suffix = Option(legalEntity, "_DOCSUFFIX_");
    if (!prefix.contains(QLatin1Char('#')))
        return prefix + number + suffix;
    // Counted in characters, never bytes: a Cyrillic prefix pads like a Latin one.
    QString mask = prefix;
    mask.replace(QLatin1Char('#'), QLatin1Char('0'));
    return mask.left(std::max<qsizetype>(0, mask.size() - number.size())) + number + suffix;
}

long long ReadBack(const QString& text, const QString& prefix, const QString& suffix)
{
    QString rest = text;
    QString p = prefix;
    p.remove(QLatin1Char('#'));
    if (!p.isEmpty())
        rest.remove(p);
    if (!suffix.isEmpty())
        rest.remove(suffix);
    bool ok = false;
    const long long n = rest.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

long long ReadBack(int legalEntity, const QString& text)
{
    return ReadBack(text, Option(legalEntity, "_DOCPREFIX_"), Option(legalEntity, "_DOCSUFFIX_"));
}

}  // namespace uDocNumbering

using namespace uDocNumbering;

QString ProposeDocNumber(TDocument* document)
{
    return ProposeWithLock(document, false);
}

QString ProposeDocNumber(int kindId, int legalEntity)
{
    return NumberText(legalEntity, CurrentNumber(kindId, legalEntity, false) + 1);
}

bool CheckDocNumberUnique(TDocument* document)
{
    const int kind = RefIdOf(document->JournalValue(QStringLiteral("_IDCODE_")));
    if (TDnDataSet* kinds = DocumentKinds())
        if (kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(kind), false, cds::LocateDefault)
            && DataLayer::ValueText(kinds->GetFieldValue(QStringLiteral("_CHECKNUM_"))).trimmed() == QLatin1String("0"))
            return true;
    const QDate date = document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const int legalEntity = RefIdOf(document->JournalValue(QStringLiteral("_IDURL_")));
    const QString number = DataLayer::ValueText(document->JournalValue(QStringLiteral("_DOCNUM_"))).trimmed();
    const int id = RefIdOf(document->JournalValue(QStringLiteral("_ID_")));
    bool taken = false;
    TAppConsole* console = AppConsole();
    if (IsInterBase(console)) {
        // Every value travels bound: a quote in a typed number is just a character of it.
        const auto rows = console->Storage()->SelectParams(
            QStringLiteral("select ID_ from JURN0001 where (DOCDATE_ = ?) and (IDURL_ = ?) and (TRIM(DOCNUM_) = ?) "
                           "and (IDCODE_ = ?) and (ID_ <> ?)"),
            {date, legalEntity, number, kind, id});
        taken = !rows.empty();
    } else {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        journal.FieldList = QStringLiteral("ID_,DOCDATE_,DOCNUM_,IDCODE_,IDURL_");
        journal.AddCondition(QStringLiteral("(DOCDATE_=") + SqlText::Value(cds::Value(date)) + QLatin1Char(')'), true);
        if (journal.IsReady && journal.Open()) {
            cds::ClientDataSet* c = journal.ctClientDataSet1;
            for (c->First(); !c->Eof() && !taken; c->Next())
                taken = DataLayer::ValueText(journal.GetFieldValue(QStringLiteral("_DOCNUM_"))).trimmed() == number
                        && RefIdOf(journal.GetFieldValue(QStringLiteral("_IDCODE_"))) == kind
                        && RefIdOf(journal.GetFieldValue(QStringLiteral("_IDURL_"))) == legalEntity
                        && RefIdOf(journal.GetFieldValue(QStringLiteral("_ID_"))) != id;
        }
    }
    if (taken) {
        ShowMessageBox(QStringLiteral("Такой номер документа уже существует!"), QStringLiteral("Режим редактирования"),
                       MB_ICONERROR);
        return false;
    }
    return true;
}

bool AdvanceDocNumerator(TDocument* document)
{
    const QString text = DataLayer::ValueText(document->JournalValue(QStringLiteral("_DOCNUM_"))).trimmed();
    const int kind = RefIdOf(document->JournalValue(QStringLiteral("_IDCODE_")));
    const int legalEntity = RefIdOf(document->JournalValue(QStringLiteral("_IDURL_")));
    const long long n = ReadBack(legalEntity, text);
    TAppConsole* console = AppConsole();
    long long current = 0;
    // Firebird creates a missing row with the written number; dBASE with 0 and then follows.
    if (!LockedCurrent(kind, legalEntity, IsInterBase(console) ? n : 0, current))
        return true;
    if (current < n && n < current + 10)
        LockedSet(kind, legalEntity, n);
    return true;
}

QString TakeInvoiceNumber(TDocument* document, bool received, bool peek, int explicitNumber)
{
    return TakeInvoiceNumber(RefIdOf(document->JournalValue(QStringLiteral("_IDURL_"))), received, peek, explicitNumber);
}

QString TakeInvoiceNumber(int legalEntity, bool received, bool peek, int explicitNumber)
{
    int kind = 0;
    if (TDnDataSet* kinds = DocumentKinds())
        if (kinds->LocateRecord(QStringLiteral("_KIND_"),
                                cds::Value(received ? QStringLiteral("СФ_ПОЛУЧЕННЫЙ") : QStringLiteral("СФ_ВЫДАННЫЙ")), false,
                                cds::LocateDefault))
            kind = RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
    // Taken under the invoice kind's numbering lock, so that two users never get one number.
    TNumberingLock lock(kind);
    if (!lock.Held())
        return {};
    long long current = 0;
    if (!LockedCurrent(kind, legalEntity, 0, current))
        return {};
    if (peek)
        return NumberText(legalEntity, current);
    const QString result = NumberText(legalEntity, current + 1);
    LockedSet(kind, legalEntity, explicitNumber != 0 ? explicitNumber : current + 1);
    return result;
}

bool WriteNumberedDocument(TDocument* document)
{
    if (!document || !document->Loaded)
        return false;
    TDnDataSet* journal = document->JournalRecord;
    auto setNumber = [journal](const QString& number) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(journal->PadValue(QStringLiteral("_DOCNUM_"), number)));
        journal->Post();
    };
    if (DataLayer::ValueText(document->JournalValue(QStringLiteral("_DOCNUM_"))).trimmed().isEmpty())
        setNumber(ProposeDocNumber(document));
    TNumberingLock lock(document->KindId);
    if (!lock.Held())
        return false;
    if (!CheckDocNumberUnique(document)) {
        setNumber(ProposeWithLock(document, true));
        return false;
    }
    AdvanceDocNumerator(document);
    // The document is written while the lock is held: another user's check then sees this number.
    return document->ApplyDocument(false);
}
