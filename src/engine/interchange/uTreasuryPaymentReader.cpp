/*
 * Turns the lines of a Treasury payment file into rows of the target document.
 * ReadTreasuryPayments works in three stages: it parses the lines into TPaymentRow values, then
 * adds recipients unknown to their book, and last inserts the rows. While parsing, a "PP|" record
 * only updates the current payment values, and each "PPST|" record copies them into a row of its
 * own. Errors in the format, a date or an amount therefore end the load before the book of
 * recipients is extended or a row inserted.
 */
#include "engine/interchange/uTreasuryPaymentReader.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uLoadDocument.h"

#include <QDate>
#include <QMap>

#include <vector>

namespace Interchange {

namespace {

// A row as read from a "PPST|" record with the values of its "PP|" record.
struct TPaymentRow
{
    // The line in the file, counted from 1, for messages.
    int Line = 0;
    QString Number, Account, Recipient;
    QDate Date;
    // Tells an empty amount, which is not written, from a written amount of 0.
    bool HasAmount = false;
    double Amount = 0;
    // Classification references: -1 where the field is empty (nothing written).
    int Refs[5] = {-1, -1, -1, -1, -1};
};

// The columns of the classification of a "PPST|" record and the record's fields (1-based).
const char* const kRefColumns[5] = {"IDPPP_", "IDFKR_", "IDKCSR_", "IDKVR_", "IDEKR_"};
// Field 1 is the record tag itself, so the codes start at 2. Field 6 is not read, and the entries
// must stay in step with kRefColumns.
const int kRefFields[5] = {2, 3, 4, 5, 7};

// Numbers count from 1, and a smaller one must not be passed. A record that ends early gives empty
// text for the fields it lacks.
QString Field(const QStringList& fields, int number)
{
    return number - 1 < fields.size() ? fields.at(number - 1) : QString();
}

}  // namespace

// The flag is set to true before the test for empty text, which is a valid 0. Text such as "12.5"
// gives 0 with the flag false.
double KopecksToRubles(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    if (ok)
        *ok = true;
    if (t.isEmpty())
        return 0;
    bool good = false;
    const qint64 k = t.toLongLong(&good);
    if (ok)
        *ok = good;
    if (!good)
        return 0;
    // Integer division and remainder both keep the sign, so "-250" becomes -2 and -0.5, together
    // -2.5.
    return double(k / 100) + double(k % 100) / 100.0;
}

// A "PPST|" record standing before any "PP|" record is still taken, with number, date, account and
// recipient left empty.
bool ReadTreasuryPayments(TLoadDocument& loader)
{
    TDocument* doc = loader.TargetDocument;
    if (!doc || !doc->Rows || !doc->JournalRecord) {
        loader.LastError = QStringLiteral("Нет документа, в который загружается файл");
        return false;
    }
    // Asking by value(0) gives empty text for a file without lines, which is then refused as a
    // wrong format.
    if (!loader.Lines.value(0).contains(QLatin1String("2006.01")))
        return loader.LineError(1, QStringLiteral("Формат файла не 2006.01"));

    // ---- the whole file is read first ----
    std::vector<TPaymentRow> rows;
    // The current "PP|" values, which hold until the next such record replaces them all.
    QString number, account, recipient, recipientName;
    QDate date;
    int headerLine = 0;
    // Recipients not in their book, in the order met: code -> (name, line).
    QMap<QString, QPair<QString, int>> missing;
    QStringList missingOrder;
    TCodeBook* recipients = loader.BookOfColumn(QStringLiteral("IDPOLUCH_"));
    for (int i = 1; i < loader.Lines.size(); ++i) {
        if (!loader.Progress(i))
            return false;
        const QString& line = loader.Lines.at(i);
        const bool header = line.startsWith(QLatin1String("PP|"));
        if (!header && !line.startsWith(QLatin1String("PPST|")))
            continue;
        const QStringList fields = line.split(QLatin1Char('|'));
        if (header) {
            number = Field(fields, 2).trimmed();
            const QString dateText = Field(fields, 3).trimmed();
            // Cleared first, so that a payment with an empty date does not inherit the date of the
            // one before. An empty date is accepted; a malformed one ends the load.
            date = QDate();
            if (!dateText.isEmpty()) {
                date = QDate::fromString(dateText, QStringLiteral("dd.MM.yyyy"));
                if (!date.isValid())
                    return loader.LineError(i + 1, QStringLiteral("дата платежного документа \"%1\" не является датой вида дд.мм.гггг")
                                                       .arg(dateText));
            }
            account = Field(fields, 11).trimmed();
            recipient = Field(fields, 20).trimmed();
            recipientName = Field(fields, 22).trimmed();
            headerLine = i + 1;
            continue;
        }
        TPaymentRow row;
        row.Line = i + 1;
        row.Number = number;
        row.Date = date;
        row.Account = account;
        row.Recipient = recipient;
        const QString amount = Field(fields, 13).trimmed();
        if (!amount.isEmpty()) {
            bool ok = false;
            row.Amount = KopecksToRubles(amount, &ok);
            if (!ok)
                return loader.LineError(i + 1, QStringLiteral("сумма \"%1\" не является целым числом копеек").arg(amount));
            row.HasAmount = true;
        }
        for (int k = 0; k < 5; ++k) {
            const QString code = Field(fields, kRefFields[k]).trimmed();
            if (!code.isEmpty())
                row.Refs[k] = loader.ReferenceId(QString::fromLatin1(kRefColumns[k]), code, i + 1);
        }
        // The check is made on the detail records, so a recipient whose payment has none is not
        // added. The first record to name an unknown code supplies its name and line.
        if (recipients && !recipient.isEmpty() && recipients->Find(recipient) == 0 && !missing.contains(recipient)) {
            missing.insert(recipient, {recipientName, headerLine});
            missingOrder << recipient;
        }
        rows.push_back(std::move(row));
    }

    // ---- recipients missing from their book: added with the user's right on it ----
    if (recipients && !missingOrder.isEmpty()) {
        // Without reference services there is no right to ask about, and adding is allowed.
        // Without the right, each recipient is reported and the load goes on.
        const bool may = !ReferenceServices() || ReferenceServices()->HasWriteRight(recipients->TableKey);
        // The separate list keeps the order of the file, since QMap would give the codes sorted.
        for (const QString& code : missingOrder) {
            const auto& [name, line] = missing.value(code);
            if (!may) {
                loader.LineMessage(line, QStringLiteral("получатель с кодом \"%1\" (%2) не найден в справочнике \"%3\" и не добавлен: "
                                                        "нет права изменять справочник")
                                             .arg(code, name, recipients->TableKey));
                continue;
            }
            if (recipients->Add(code, name) == 0) {
                loader.LastError = QStringLiteral("Получателя с кодом \"%1\" не удалось добавить в справочник \"%2\"")
                                       .arg(code, recipients->TableKey);
                return false;
            }
            loader.LineMessage(line, QStringLiteral("в справочник \"%1\" добавлен получатель с кодом \"%2\" (%3)")
                                         .arg(recipients->TableKey, code, name));
        }
    }

    // ---- the rows appended after the document's own ----
    TDnDataSet* r = doc->Rows;
    const int connect = RefIdOf(doc->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    // Numbering goes on from the rows the document already has.
    int npp = loader.NextRowNumber();
    const bool hasRecipient = loader.RowsHave(QStringLiteral("IDPOLUCH_"));
    for (const TPaymentRow& row : rows) {
        if (!r->Insert()) {
            loader.LastError = QStringLiteral("Строку документа не удалось добавить");
            return false;
        }
        r->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(connect));
        r->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp++));
        // Empty values are not set at all, so the field keeps whatever Insert gave it.
        if (!row.Number.isEmpty())
            r->SetFieldValue(QStringLiteral("_PNUM_"), cds::Value(row.Number));
        if (row.Date.isValid())
            r->SetFieldValue(QStringLiteral("_PDATE_"), cds::Value(row.Date));
        if (!row.Account.isEmpty())
            r->SetFieldValue(QStringLiteral("_LS_"), cds::Value(row.Account));
        // Looked up only now, because the identifiers of recipients added above did not exist
        // during reading. One that was refused for lack of the right is still not found and gets
        // 0.
        if (hasRecipient && recipients && !row.Recipient.isEmpty())
            r->SetFieldValue(QStringLiteral("_IDPOLUCH_"), cds::Value(recipients->Find(row.Recipient)));
        if (row.HasAmount)
            r->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(row.Amount));
        // A result of 0 is written as well; only the -1 of an empty code is left out.
        for (int k = 0; k < 5; ++k)
            if (row.Refs[k] >= 0)
                r->SetFieldValue(QLatin1Char('_') + QString::fromLatin1(kRefColumns[k]), cds::Value(row.Refs[k]));
        if (!r->Post()) {
            loader.LastError = QStringLiteral("Строку документа из строки %1 файла не удалось записать").arg(row.Line);
            return false;
        }
    }
    return true;
}

}  // namespace Interchange
