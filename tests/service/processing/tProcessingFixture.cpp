/*
 * Writes documents, entries and register rows straight through data sets and reads them back as
 * plain texts and numbers that tests can compare. A typical path is WriteDocument, whose returned
 * journal id then goes to PostDocument, MarkDocument, AddManualEntry, JournalState and EntriesOf.
 * Totals are checked as a whole against hledger, or row by row through EachRow and RowText, with
 * Spoil to damage a row on purpose. Helpers that return a value report trouble by a failure or a
 * special result, while the void ones can stop with ASSERT. The window helpers replace dialogs:
 * TSaveDialogs holds a static hook for its lifetime, and RunAnswering scripts the message boxes
 * before it clicks.
 */
#include "tProcessingFixture.h"

#include "tPostingFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/dialogs/uDnButton.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace tProcessingFixture {

int Account(const char* code)
{
    // The lookup takes codes with a leading space, so "10.01" is searched as " 10.01"; EntriesOf
    // trims it off again.
    return AccountIdByCode(QLatin1Char(' ') + QString::fromUtf8(code));
}

int WriteDocument(int entity, int operation, const QString& number, const QDate& date, const QList<TRow>& rows)
{
    auto doc = tDocumentFixture::NewDocument(QString::fromUtf8(kKind), date, number, entity);
    if (!doc->Loaded) {
        ADD_FAILURE() << "the document does not open";
        return 0;
    }
    tDocumentFixture::SetValue(doc->JournalRecord, "_IDHOPER_", cds::Value(operation));
    // Raised before use, so rows are numbered from 1, and the description written after it repeats
    // the same number ("Строка 1").
    int npp = 0;
    for (const TRow& r : rows) {
        TDnDataSet* set = doc->Rows;
        set->Insert();
        // The link to the document; the rows and the journal record share this id, which is also
        // what the function returns.
        set->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
        set->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        set->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(r.Sum));
        set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Строка %1").arg(npp)));
        set->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(Account(r.Debit)));
        set->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(Account(r.Credit)));
        set->Post();
    }
    // Must come after the last row is posted and before ApplyDocument, so that the stored document
    // carries the sum of its rows.
    doc->RecalcDocSumFromRows(false);
    if (!doc->ApplyDocument()) {
        ADD_FAILURE() << "the document " << number.toStdString() << " is not written";
        return 0;
    }
    return doc->ConnectId;
}

bool PostDocument(int id, bool post)
{
    // Alive until the function returns, so it covers the loading as well as the posting; no
    // answers are prepared.
    TScriptedMessageBoxes boxes;
    TDocument stored(nullptr, QString::fromUtf8(kKind), id);
    // A document that did not load is not posted; the caller just gets false.
    return stored.Loaded && stored.Post(post);
}

void MarkDocument(int id, bool marked)
{
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.AddCondition(journal.IdTerm(QStringLiteral("ID_"), id), true);
    ASSERT_TRUE(journal.Open());
    // Exactly one record, so the edit below cannot fall on an empty set or on another document.
    ASSERT_EQ(journal.RecordCount(), 1);
    journal.Edit();
    journal.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(marked ? QStringLiteral("1") : QStringLiteral("0")));
    journal.Post();
    ASSERT_TRUE(journal.ApplyUpdates(false));
}

QString JournalState(int id)
{
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.AddCondition(journal.IdTerm(QStringLiteral("ID_"), id), true);
    // A set that does not open and a missing record give the same empty text. Otherwise a posted,
    // unmarked document reads "1|0".
    if (!journal.Open() || journal.RecordCount() == 0)
        return QString();
    return journal.GetFieldValue(QStringLiteral("_ISPOST_")).toString().trimmed() + QLatin1Char('|') +
           journal.GetFieldValue(QStringLiteral("_DEL_")).toString().trimmed();
}

QStringList EntriesOf(int documentId)
{
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    set.AddCondition(set.IdTerm(QStringLiteral("CONNECT_"), documentId), true);
    QStringList result;
    if (!set.Open())
        return result;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    auto code = [](const cds::Value& id) { return AccountCodeById(RefIdOf(id)).trimmed(); };
    for (c->First(); !c->Eof(); c->Next()) {
        auto v = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n))->AsValue(); };
        // A posted entry of 150 from 10.01 to 60.01 reads "10.01>60.01:150.00:P"; a manual one not
        // posted ends in "-H". Two fixed decimals keep the texts comparable.
        result << QStringLiteral("%1>%2:%3:%4%5")
                      .arg(code(v("IDACCDT_")), code(v("IDACCCT_")), QString::number(v("SUM_").toDouble(), 'f', 2),
                           v("ISPOST_").toString().trimmed() == QLatin1String("1") ? QStringLiteral("P") : QStringLiteral("-"),
                           v("ISHAND_").toString().trimmed() == QLatin1String("1") ? QStringLiteral("H") : QString());
    }
    // Sorting frees the comparison from the order in which the entries were stored.
    result.sort();
    return result;
}

int AddManualEntry(int documentId, int entity, const char* debit, const char* credit, double sum)
{
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.AddCondition(journal.IdTerm(QStringLiteral("ID_"), documentId), true);
    EXPECT_TRUE(journal.Open());
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    set.AddCondition(set.IdTerm(QStringLiteral("CONNECT_"), documentId), true);
    EXPECT_TRUE(set.Open());
    set.Insert();
    set.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(documentId));
    // Code, date and number are copied from the document's journal record, so the manual entry
    // agrees with its document.
    set.SetFieldValue(QStringLiteral("_IDCODE_"), journal.GetFieldValue(QStringLiteral("_IDCODE_")));
    set.SetFieldValue(QStringLiteral("_DOCDATE_"), journal.GetFieldValue(QStringLiteral("_DOCDATE_")));
    set.SetFieldValue(QStringLiteral("_DOCNUM_"), journal.GetFieldValue(QStringLiteral("_DOCNUM_")));
    set.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
    set.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(Account(debit)));
    set.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(Account(credit)));
    set.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
    // Not posted and made by hand: EntriesOf shows this entry with "-H".
    set.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")));
    set.SetFieldValue(QStringLiteral("_ISHAND_"), cds::Value(QStringLiteral("1")));
    set.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Вручную")));
    set.Post();
    EXPECT_TRUE(set.ApplyUpdates(false));
    return int(set.GetFieldValue(QStringLiteral("_ID_")).toInt());
}

int CountRows(const QString& tableKey, const QString& column, qint64 value)
{
    TDnDataSet set(nullptr, tableKey);
    set.AddCondition(set.IdTerm(column, value), true);
    // -1 tells a table that did not open from one with no matching rows.
    return set.Open() ? set.RecordCount() : -1;
}

QString TotalsAgainstHledger(const QString& folder)
{
    QString error;
    const std::map<int, qint64> hledger = tPostingFixture::HledgerBalances(folder, &error);
    // An error from hledger is returned as the difference, so a tool that failed never passes for
    // agreement.
    if (!error.isEmpty())
        return error;
    const std::map<int, qint64> totals = tPostingFixture::RegisterNetTurnovers();
    if (hledger == totals)
        return QString();
    QStringList lines;
    // A missing side starts as 0. An account with 0 in one map and absent from the other makes the
    // maps unequal but adds no line, so the result is still the empty text of agreement.
    std::map<int, std::pair<qint64, qint64>> all;
    for (const auto& [a, v] : hledger)
        all[a].first = v;
    for (const auto& [a, v] : totals)
        all[a].second = v;
    for (const auto& [a, v] : all)
        if (v.first != v.second)
            lines << QStringLiteral("A%1 hledger %2 totals %3").arg(a).arg(v.first).arg(v.second);
    return lines.join(QLatin1Char('\n'));
}

TSaveDialogs::TSaveDialogs(const QString& folder)
{
    // The hook keeps the address of this object, so the object must stay in place while the hook
    // is set; the folder is copied.
    TProcessingForm::ChooseSaveFileHook = [this, folder](QString& fileName, const QString& startFolder, const QString&) {
        ++Asked;
        StartedIn = startFolder;
        // Only the name survives: "out/rep.txt" with the folder "/tmp/t" becomes "/tmp/t/rep.txt".
        fileName = QDir(folder).filePath(QFileInfo(fileName).fileName());
        return true;
    };
}

TSaveDialogs::~TSaveDialogs()
{
    // The hook is static and would otherwise go on pointing to a destroyed object.
    TProcessingForm::ChooseSaveFileHook = nullptr;
}

const QString kRegister = QStringLiteral("РЕГИСТР.БУХИТОГИ");

// Runs `step` on every register row of the year.
void EachRow(int year, const std::function<void(const TRegisterFields&)>& step)
{
    TDnDataSet set(nullptr, kRegister);
    ASSERT_TRUE(set.Open());
    TRegisterFields f;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    // Bound once: the fields follow the current row, so `step` must use them during its call and
    // not keep them for later.
    ASSERT_TRUE(f.Bind(c));
    for (c->First(); !c->Eof(); c->Next())
        if (f.Period->AsValue().toDate() == QDate(year, 1, 1))
            step(f);
}

// A row: (with its id) key, type, currency, opening balance and turnovers.
QString RowText(const TRegisterFields& f, bool withId)
{
    // Four leading parts and twelve pairs of debit and credit turnovers make 28 parts, or 29 with
    // the id in front.
    QStringList parts{TotalsFields::Text(f.MdxKey), TotalsFields::Text(f.Type), QString::number(TotalsFields::Int(f.IdCur)),
                      MoneyText(TotalsFields::Money(f.SaldoB))};
    if (withId)
        parts.prepend(QString::number(TotalsFields::Int(f.Id)));
    for (int m = 0; m < 12; ++m)
        parts << MoneyText(TotalsFields::Money(f.ObDt[m])) << MoneyText(TotalsFields::Money(f.ObCt[m]));
    return parts.join(QLatin1Char('|'));
}

// Every row of the year, empty ones included, with its id.
QStringList AllRows(int year)
{
    QStringList rows;
    EachRow(year, [&](const TRegisterFields& f) { rows << RowText(f, true); });
    // The id leads each text, so a row replaced by an equal one under a new id still shows as a
    // change.
    rows.sort();
    return rows;
}

// Spoils the stored amount rows of an account in the year: the month's debit turnover and the
// opening balance gain an amount.
void Spoil(int account, int year, int month, double amount)
{
    TDnDataSet set(nullptr, kRegister);
    ASSERT_TRUE(set.Open());
    TRegisterFields f;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    ASSERT_TRUE(f.Bind(c));
    // The edit has to be logged as a change, or ApplyUpdates would have nothing to write.
    c->SetLogChanges(true);
    bool done = false;
    for (c->First(); !c->Eof() && !done; c->Next()) {
        // A year's rows carry 1 January as their period. Rows of another year, account or type are
        // passed over, and the loop ends after the first match.
        if (f.Period->AsValue().toDate() != QDate(year, 1, 1) || TotalsFields::Int(f.IdAcc) != account
            || TotalsFields::Text(f.Type) != QStringLiteral("С"))
            continue;
        c->Edit();
        // Months count from 1 and the array from 0: month 3 is ObDt[2]. The opening balance below
        // gains the same amount.
        f.ObDt[month - 1]->SetValue(cds::Value(f.ObDt[month - 1]->AsValue().toDouble() + amount));
        f.SaldoB->SetValue(cds::Value(f.SaldoB->AsValue().toDouble() + amount));
        c->Post();
        done = true;
    }
    // Without a matching row nothing was spoiled, and a test that expects a repair would prove
    // nothing.
    ASSERT_TRUE(done);
    ASSERT_TRUE(set.ApplyUpdates(false));
}

QStringList RunAnswering(TProcessingForm& form, std::initializer_list<int> answers)
{
    TScriptedMessageBoxes boxes(answers);
    // The run ends within the click, so the list of boxes is complete when it is read below.
    form.ctBitBtnConvert->click();
    QStringList asked;
    for (const auto& a : boxes.Asked())
        asked << (a.Text.isEmpty() ? QStringLiteral("<") + a.Caption + QStringLiteral(">") : a.Text);
    return asked;
}

QString IconvText(const QString& file)
{
    QProcess iconv;
    // The external iconv must be installed. It decodes independently of the program's own
    // conversion, so an error there cannot cancel itself out.
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1251"), QStringLiteral("-t"), QStringLiteral("UTF-8"), file});
    // A tool that did not start also makes the wait return false; the file counts as read only
    // with exit code 0 within 30 seconds.
    if (!iconv.waitForFinished(30000) || iconv.exitCode() != 0) {
        ADD_FAILURE() << "iconv: " << iconv.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(iconv.readAllStandardOutput());
}

}  // namespace tProcessingFixture
