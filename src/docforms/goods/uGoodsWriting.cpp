// Writing a goods document: the journal record's counterparty, the checks before writing and the
// warehouse and person of a counterparty a movement goes to, made with the document; the
// invoice's number taken or shown and the contract made from the document.

#include "docforms/goods/uD1301DocForm.h"

#include "docforms/goods/uGoodsFormKit.h"

#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "core/references/uAccount.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <QCheckBox>
#include <QDate>
#include <QToolButton>

#include <memory>

using namespace GoodsFormKit;

namespace {

const QString kInvoiceControl = QStringLiteral("Контроль СФ");

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

bool TD1301DocForm::SyncJournalRecord()
{
    // The header's counterparty and contract are the document's own: where the account sides do
    // not name them (the counter accounts are the rows'), the journal record takes them from there.
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // Both ids are 0 when there is no header, and 0 stands for "none" from here on: the name stays
    // empty, and the journal record gets 0 for the counterparty and the contract.
    const int kag = header ? RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))) : 0;
    const int dog = header ? RefIdOf(Document->HeaderValue(QStringLiteral("_IDDOG_"))) : 0;
    // With _ISVNPER_ set on the operation, the journal text names a warehouse and a person in the
    // form "СКЛАД: warehouse (person)" instead of a counterparty. The ids kag and dog are still
    // passed along, so the record keeps its counterparty and contract even though its text does
    // not show them.
    if (OperationFlag("_ISVNPER_") && header) {
        const QString warehouse = Text(BookValue(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"),
                                                 RefIdOf(header->GetFieldValue(QStringLiteral("_IDNASCLAD_"))), QStringLiteral("_DESCR_")));
        const QString person = Text(BookValue(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"),
                                              RefIdOf(header->GetFieldValue(QStringLiteral("_IDNAMOL_"))), QStringLiteral("_DESCR_")));
        return UpdateJournalCounterparty(QStringLiteral("СКЛАД: ") + warehouse + QStringLiteral(" (") + person + QStringLiteral(")"),
                                         kag, dog, 0);
    }
    const QString name = kag != 0 ? Text(BookValue(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), kag, QStringLiteral("_DESCR_"))) : QString();
    return UpdateJournalCounterparty(name, kag, dog, 0);
}

// Runs the checks in order and then the base write. A check may refuse the write (advance
// contract), correct the header and go on (VAT in the price) or merely remind (expenses without a
// contract). A movement to a counterparty first gets its warehouse and person, because the base
// write has to store a header that already holds their ids.
bool TD1301DocForm::cmdWriteExecute()
{
    // The checks below read the data sets and not the controls, so text still being typed has to
    // reach the fields first. If that fails, the method ends before IsWriteProcess is raised.
    if (!CommitEdits())
        return false;
    IsWriteProcess = true;
    // The destructor lowers the flag on every way out, early returns and exceptions included. A
    // plain assignment at the end would be skipped by them and leave the form marked as writing.
    struct TReset
    {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{IsWriteProcess};
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    // Without a journal record or a header none of the checks has anything to read, so the outcome
    // is left to the base write.
    if (!journal || !header)
        return TCustomDocumentForm::cmdWriteExecute();
    // An advance contract is not for goods documents.
    const int dog = RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_")));
    // The refusal also clears the contract. The field and the choice frame are both set to 0 so
    // that they agree, and a repeated write passes this check without a contract. A disabled
    // contract panel or contract 0 skips the check.
    if (ctPanelDog->isEnabled() && dog != 0 &&
        Text(BookValue(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), dog, QStringLiteral("_ISAVANS_"))) == QStringLiteral("1")) {
        ShowMessageBox(QStringLiteral("В этом документе нельзя использовать авансовый договор!"), kDocControl, MB_ICONERROR);
        SetValue(header, QStringLiteral("_IDDOG_"), cds::Value(0));
        ctRefChoiceFrameDog->SyncToID(0);
        SyncAnalyticsWithField(QStringLiteral("_IDDOG_"), false);
        return false;
    }
    // The invoice direction follows the kind and the VAT.
    const QString direction = JournalText(QStringLiteral("_ISNDS_")) == QStringLiteral("0")
                                  ? QString()
                                  : (IsReceipt ? QStringLiteral("П") : QStringLiteral("Р"));
    // With _ISNDS_ other than "0" a receipt gets "П" and any other document "Р"; with "0" both get
    // an empty direction. The value is written only when it differs, so an unchanged record is not
    // edited. Column() takes the name without the leading underscore, field access takes it with
    // one.
    if (Column(journal, QStringLiteral("SFTYPE_")) && JournalText(QStringLiteral("_SFTYPE_")) != direction)
        SetValue(journal, QStringLiteral("_SFTYPE_"), cds::Value(direction));
    TAppConsole* console = AppConsole();
    const int entity = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
    // Without a console the option reads as empty text, so every comparison with "1" below fails
    // and the checks that depend on it are passed over.
    auto entityOption = [console, entity](const char* key) {
        return console ? Text(console->LegalEntityOptionByKey(entity, QString::fromLatin1(key))) : QString();
    };
    // VAT taken into the simplified system's expenses separately cannot go into the stock price.
    if (ctDBCheckBoxIsNDSSeb->isVisibleTo(this) && HeaderText(QStringLiteral("_ISNDSSEB_")) == QStringLiteral("1") &&
        entityOption("_ISRNOUSN_") == QStringLiteral("1") && entityOption("_ISUSNVNDS_") == QStringLiteral("1")) {
        SetValue(header, QStringLiteral("_ISNDSSEB_"), cds::Value(QStringLiteral("0")));
        ShowOwnChecks();
        ShowMessageBox(QStringLiteral("НДС нельзя включить в складскую цену, \r\nесли он принимается к расходам обособленно!\r\n"
                                      "(проверьте настройки юр. лица, вкладка \"УСН\")"),
                       kDocControl, MB_ICONINFORMATION);
    }
    // The simplified system's expenses need the contract.
    const QString kind = Document->Kind;
    if (console && !console->BudgetMode()) {
        // ПОСТУПЛЕНИЕ_МПЗ qualifies for the reminder at once, while ПОСТУПЛЕНИЕ_ТОВАРОВ does so
        // only when the operation's account is " 41". The leading space is part of the code that
        // is looked up.
        bool reminded = kind == QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ");
        if (kind == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ")) {
            const int account = RefIdOf(OperationValue(QStringLiteral("_IDACCFBS_")));
            // The test for 0 keeps an operation without an account from matching a lookup that
            // also gives 0.
            reminded = account != 0 && account == AccountIdByCode(QStringLiteral(" 41"));
        }
        // This is a message only: the write continues whether or not the user then fills in the
        // contract.
        if (reminded && entityOption("_ISRNOUSN_") == QStringLiteral("1") && entityOption("_USNTYPE_").toInt() == 1 &&
            console->GeneralOption(QStringLiteral("_ISKAGINSC_")).trimmed() == QStringLiteral("1") &&
            RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_"))) == 0)
            ShowMessageBox(QStringLiteral("Для верного формирования расходов УСН, \r\nнеобходимо заполнить поле договор в заголовочной части документа."),
                           kDocControl, MB_ICONINFORMATION);
    }
    // A movement to a counterparty: its warehouse and person, made once, written with the document.
    QList<std::pair<QString, int>> made;
    // Without a counterparty there is nobody to make a warehouse for, so such a movement falls
    // through to the plain write at the end with the warehouse and person it already has.
    if (OperationFlag("_ISVNPER_") && OperationFlag("_ISKAGOUT_") && RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_"))) != 0) {
        // The ids are remembered before MovementParty runs, to be put back if the write fails
        // after new records were made.
        const int oldWarehouse = RefIdOf(header->GetFieldValue(QStringLiteral("_IDNASCLAD_")));
        const int oldPerson = RefIdOf(header->GetFieldValue(QStringLiteral("_IDNAMOL_")));
        int warehouse = 0, person = 0;
        if (!MovementParty(warehouse, person, made))
            return false;
        // The header is edited only when an id really changes, and before the base write, so that
        // the new ids are saved together with the document.
        if (warehouse != oldWarehouse || person != oldPerson) {
            header->Edit();
            header->SetFieldValue(QStringLiteral("_IDNASCLAD_"), cds::Value(warehouse));
            header->SetFieldValue(QStringLiteral("_IDNAMOL_"), cds::Value(person));
            header->Post();
        }
        if (!TCustomDocumentForm::cmdWriteExecute()) {
            // A refused or failed write leaves neither the warehouse nor the person behind.
            const bool anyMade = !made.isEmpty();
            // DropMade empties the list, which is why anyMade has to be taken before this call.
            DropMade(made);
            // Example: the header held 0 and 0, warehouse 5 was found and person 12 was made. A
            // failed write drops person 12 and returns the header to 0 and 0. When both were found
            // and nothing was made, the header keeps their ids, since those records still exist.
            if (anyMade) {
                header->Edit();
                header->SetFieldValue(QStringLiteral("_IDNASCLAD_"), cds::Value(oldWarehouse));
                header->SetFieldValue(QStringLiteral("_IDNAMOL_"), cds::Value(oldPerson));
                header->Post();
            }
            return false;
        }
        // Logging waits until the write has succeeded, so records that were taken back leave no
        // log entry from here.
        for (const auto& [table, id] : made)
            LogReferenceChange(table, id, table == QStringLiteral("СПРАВОЧНИК.СКЛАДЫ") ? QStringLiteral("Склад контрагента")
                                                                                     : QStringLiteral("МОЛ договора контрагента"));
        return true;
    }
    return TCustomDocumentForm::cmdWriteExecute();
}

// Finds the warehouse of the header's counterparty and then the person for its contract, making
// whichever is absent. The order is fixed, because a person's _OWNER_ is the warehouse id. Only
// records made here enter the list, so the caller can undo them without touching those that were
// found. The caller passes an empty list, and on false nothing is left in it.
bool TD1301DocForm::MovementParty(int& warehouse, int& person, QList<std::pair<QString, int>>& made)
{
    TDnDataSet* header = Document->Header;
    const int kag = RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_")));
    const int dog = RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_")));
    const QString warehouses = QStringLiteral("СПРАВОЧНИК.СКЛАДЫ");
    const QString persons = QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ");
    // Returns the id of the first record meeting all the conditions, or 0 when it has none to
    // give. The conditions have to be added before Open, as they decide what is loaded.
    auto find = [](const QString& table, const QList<std::pair<QString, cds::Value>>& keys) {
        std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, table));
        if (!set || !set->IsReady)
            return 0;
        for (const auto& [key, value] : keys)
            set->AddFieldCondition(key, value);
        if (!set->Open() || set->RecordCount() == 0)
            return 0;
        return RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    };
    // Inserts one record and applies it at once, because its id is needed right away as an owner
    // or in the header. It gives 0, and adds nothing to the list, when the write right is missing
    // or the record cannot be stored.
    auto make = [&made](const QString& table, const QList<std::pair<QString, cds::Value>>& values) {
        if (!CheckReferenceWriteRight(table))
            return 0;
        std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, table));
        if (!set || !set->IsReady)
            return 0;
        // The set is opened just to take an insert; the condition on id -1 keeps the existing
        // records of the table from being loaded.
        set->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(-1));
        if (!set->Open())
            return 0;
        set->Insert();
        for (const auto& [key, value] : values)
            set->SetFieldValue(key, value);
        // "1" marks an ordinary entry. In the contracts, cmdInsertDogExecute treats a record with
        // "0" in this field as a parent for others.
        set->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
        if (!set->Post() || !set->ApplyUpdates())
            return 0;
        // The id is read only after the updates were applied, so the list never names a record
        // that was not stored.
        const int id = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
        made.append({table, id});
        return id;
    };
    // The search is by counterparty alone, so all its contracts share one warehouse, and a second
    // movement finds the one made by the first.
    warehouse = find(warehouses, {{QStringLiteral("_IDKAG_"), cds::Value(kag)}});
    if (warehouse == 0) {
        // The new warehouse takes over the counterparty's code and name. _IDKAG_ must be filled,
        // because the search above finds the warehouse by it next time.
        warehouse = make(warehouses, {{QStringLiteral("_CODE_"), BookValue(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), kag, QStringLiteral("_CODE_"))},
                                      {QStringLiteral("_DESCR_"), BookValue(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), kag, QStringLiteral("_DESCR_"))},
                                      {QStringLiteral("_ISVNUSRED_"), cds::Value(QStringLiteral("1"))},
                                      {QStringLiteral("_IDKAG_"), cds::Value(kag)},
                                      {QStringLiteral("_ISASKAG_"), cds::Value(QStringLiteral("1"))}});
        if (warehouse == 0)
            return false;
    }
    // The contract is part of the key: movements under contracts 8 and 9 of one counterparty use
    // the same warehouse but two different persons.
    person = find(persons, {{QStringLiteral("_OWNER_"), cds::Value(warehouse)}, {QStringLiteral("_IDDOG_"), cds::Value(dog)}});
    if (person == 0) {
        person = make(persons, {{QStringLiteral("_OWNER_"), cds::Value(warehouse)},
                                {QStringLiteral("_CODE_"), BookValue(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), dog, QStringLiteral("_CODE_"))},
                                {QStringLiteral("_DESCR_"), BookValue(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), dog, QStringLiteral("_DESCR_"))},
                                {QStringLiteral("_IDDOG_"), cds::Value(dog)}});
        if (person == 0) {
            // This takes back a warehouse made a moment ago. If the warehouse was found instead,
            // the list is empty and nothing is touched.
            DropMade(made);
            return false;
        }
    }
    return true;
}

// Undoes what MovementParty made by marking the records deleted, in the reverse of the order of
// making. A record whose data set is not ready is passed over and the others are still handled.
// The list ends up empty, so a repeated call does nothing.
void TD1301DocForm::DropMade(QList<std::pair<QString, int>>& made)
{
    // The person first: it belongs to the warehouse.
    for (auto it = made.crbegin(); it != made.crend(); ++it) {
        std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, it->first));
        if (!set || !set->IsReady)
            continue;
        set->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(it->second));
        // The updates are applied only after the mark was set; a record that is no longer there is
        // simply skipped.
        if (set->Open() && set->RecordCount() > 0 && set->MarkDeleted(QStringLiteral("1"), true))
            set->ApplyUpdates();
    }
    made.clear();
}

// ---------------------------------------------------------------------------------------------
// Invoice number and contract

void TD1301DocForm::cmdNewSFDogExecute(QObject* sender)
{
    // Besides the buttons, cmdInsertDogExecute calls this method and reads _SFNUM_ and _SFDATE_
    // afterwards. It leaves silently when the journal record is absent, empty or read-only.
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!journal || journal->RecordCount() == 0 || journal->ctClientDataSet1->ReadOnly())
        return;
    CommitEdits();
    // A record still being edited is posted first, so that the number is tested and the new edit
    // begun from the browse state.
    if (journal->ctClientDataSet1->State() != cds::DataSetState::Browse)
        journal->Post();
    // An invoice number already in the record is kept, so pressing the button again does not take
    // another number from the numbering.
    if (!JournalText(QStringLiteral("_SFNUM_")).isEmpty()) {
        ShowValues();
        return;
    }
    // The sender decides the source. The ctSpeedButtonNewSFNum button takes a number from the
    // numbering; any other sender uses the document's own, so document 57 gets invoice 57 and the
    // numbering is not asked.
    const QString number = sender == ctSpeedButtonNewSFNum ? TakeInvoiceNumber(Document, IsReceipt, false, 0)
                                                           : JournalText(QStringLiteral("_DOCNUM_"));
    journal->Edit();
    journal->SetFieldValue(QStringLiteral("_SFNUM_"), cds::Value(number));
    journal->SetFieldValue(QStringLiteral("_SFDATE_"), journal->GetFieldValue(QStringLiteral("_DOCDATE_")));
    journal->Post();
    // On a receipt the header also gets _SFPNUM_ and _SFPDATE_. They come from the document's
    // number and date, not from _SFNUM_, so the two numbers can differ when the invoice number was
    // taken from the numbering.
    if (IsReceipt) {
        TDnDataSet* header = Document->Header;
        if (header && header->RecordCount() > 0 && !header->ctClientDataSet1->ReadOnly()) {
            header->Edit();
            if (Column(header, QStringLiteral("SFPNUM_")))
                header->SetFieldValue(QStringLiteral("_SFPNUM_"), cds::Value(JournalText(QStringLiteral("_DOCNUM_"))));
            if (Column(header, QStringLiteral("SFPDATE_")))
                header->SetFieldValue(QStringLiteral("_SFPDATE_"), journal->GetFieldValue(QStringLiteral("_DOCDATE_")));
            header->Post();
        }
    }
    Modified = true;
    ShowValues();
}

// Goes through the journal and keeps the best invoice met so far. The output arguments are set
// only when the result is true. Document must exist, as it is read here without a test.
bool TD1301DocForm::LastInvoice(QString& number, QDate& date)
{
    TAppConsole* console = AppConsole();
    std::unique_ptr<TDnDataSet> set(TDnDataSet::CreateForTable(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")));
    if (!set || !set->IsReady)
        return false;
    // Values go to the data layer as values: the date as a date, the texts as texts.
    const QDate from = console ? console->UserOptionByKey(QStringLiteral("_BDATEJUR_")).toDate() : QDate();
    // Without a valid _BDATEJUR_ the journal is searched with no lower bound. The bound applies to
    // the document date, while the last invoice is chosen by _SFDATE_.
    if (from.isValid())
        set->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(from), QStringLiteral(">="));
    set->AddFieldCondition(QStringLiteral("_IDURL_"), Document->JournalValue(QStringLiteral("_IDURL_")));
    // These are the letters cmdWriteExecute stores in _SFTYPE_, so received and issued invoices
    // are searched apart.
    set->AddFieldCondition(QStringLiteral("_SFTYPE_"), cds::Value(IsReceipt ? QStringLiteral("П") : QStringLiteral("Р")));
    set->AddFieldCondition(QStringLiteral("_SFNUM_"), cds::Value(QString()), QStringLiteral("<>"));
    const bool opened = set->Open();
    if (!opened || set->RecordCount() == 0)
        return false;
    // The order is the invoices' date, then number: the last record is the last invoice.
    cds::ClientDataSet* c = set->ctClientDataSet1;
    QDate bestDate;
    QString bestNumber;
    for (c->First(); !c->Eof(); c->Next()) {
        const QDate d = set->GetFieldValue(QStringLiteral("_SFDATE_")).toDate();
        const QString n = Text(set->GetFieldValue(QStringLiteral("_SFNUM_")));
        if (n.isEmpty())
            continue;
        // The first number read is accepted because bestDate is still invalid. For the same reason
        // an invoice without a date is kept only until the next one with a number is read.
        if (!bestDate.isValid() || d > bestDate || (d == bestDate && n >= bestNumber)) {
            bestDate = d;
            bestNumber = n;
        }
    }
    if (bestNumber.isEmpty())
        return false;
    number = bestNumber;
    date = bestDate;
    return true;
}

void TD1301DocForm::cmdMaxSFDogExecute()
{
    QString number;
    QDate date;
    // Document has to be tested first, since LastInvoice relies on it.
    if (!Document || !LastInvoice(number, date)) {
        ShowMessageBox(QStringLiteral("Последняя СФ в журнале = []"), kInvoiceControl, MB_ICONWARNING);
        return;
    }
    ShowMessageBox(QStringLiteral("Последняя СФ в журнале = [") + number + QStringLiteral(" от ") +
                       date.toString(DnShortDateFormat) + QStringLiteral("]"),
                   kInvoiceControl, MB_ICONWARNING);
}

void TD1301DocForm::cmdReplaceSFNumExecute()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!journal || journal->RecordCount() == 0)
        return;
    CommitEdits();
    if (journal->ctClientDataSet1->State() != cds::DataSetState::Browse)
        journal->Post();
    bool ok = false;
    // The whole text must be a number: "0015" gives 15, while "15/А" sets ok to false and leads to
    // the warning below, with the numbering left as it is.
    const int n = JournalText(QStringLiteral("_SFNUM_")).toInt(&ok);
    // With true as the third argument the call serves to show the current number. The call at the
    // end of the method, with false and n, is the one that sets it.
    const QString current = TakeInvoiceNumber(Document, IsReceipt, true, 0);
    if (!ok || n == 0) {
        ShowMessageBox(QStringLiteral("Текущий номер СФ в нумераторе = ") + current + QStringLiteral("\r") +
                           QStringLiteral("Номер СФ в документе не определен!"),
                       kInvoiceControl, MB_ICONWARNING);
        return;
    }
    // The question shows n and not the text of the field, so the user confirms exactly the value
    // that will be set.
    if (ShowMessageBox(QStringLiteral("Текущий номер СФ в нумераторе = ") + current + QStringLiteral("\r") +
                           QStringLiteral("Установить № СФ в нумераторе равным ") + QString::number(n) +
                           QStringLiteral(" (№ СФ в документе)?"),
                       kInvoiceControl, MB_YESNO | MB_ICONQUESTION) == IDYES)
        TakeInvoiceNumber(Document, IsReceipt, false, n);
}

// Puts into the header a contract that carries the number and date of the document or of its
// invoice. An existing contract of the counterparty is looked for first, so running the command
// twice gives the same contract and not a second copy.
void TD1301DocForm::cmdInsertDogExecute()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!header || !journal || header->RecordCount() == 0 || HeaderReadOnly())
        return;
    const int owner = RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_")));
    if (owner == 0)
        return;
    // The right is required even if a ready contract would be found, and it is tested before the
    // invoice number may be filled in below.
    if (!CheckReferenceWriteRight(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")))
        return;
    QString number;
    QDate date;
    const bool fromInvoice = Column(header, QStringLiteral("ISDOGSF_")) && ctDBCheckBoxIsDogSF->isChecked();
    if (fromInvoice) {
        // Passing cmdInsertDog as the sender makes an absent invoice number equal to the
        // document's number. The fields are read after the call because it may have just written
        // them.
        cmdNewSFDogExecute(cmdInsertDog);
        number = JournalText(QStringLiteral("_SFNUM_"));
        date = journal->GetFieldValue(QStringLiteral("_SFDATE_")).toDate();
    } else {
        CommitEdits();
        number = JournalText(QStringLiteral("_DOCNUM_"));
        date = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    }
    std::unique_ptr<TReference> book(TReference::CreateForTable(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")));
    if (!book || !book->IsReady() || !book->MainDataSet)
        return;
    TDnDataSet* contracts = book->MainDataSet;
    // The owner condition must precede Open: both the search and the choice of a parent below
    // count on seeing this counterparty's contracts only.
    contracts->AddOwnerCondition(owner);
    if (!contracts->Open())
        return;
    // The contract made before for this document: the same number and date.
    int found = 0;
    cds::ClientDataSet* c = contracts->ctClientDataSet1;
    // Parent records are skipped, and number and date must both match, so a contract with the same
    // number but another date is not taken.
    for (c->First(); !c->Eof(); c->Next())
        if (Text(contracts->GetFieldValue(QStringLiteral("_ELEMENT_"))) != QStringLiteral("0") &&
            Text(contracts->GetFieldValue(QStringLiteral("_CODE_"))) == number.trimmed() &&
            contracts->GetFieldValue(QStringLiteral("_DOGDATE_")).toDate() == date) {
            found = RefIdOf(contracts->GetFieldValue(QStringLiteral("_ID_")));
            break;
        }
    if (found == 0) {
        int parent = 0, level = 0;
        // There is no break, so the last parent record read wins and the contract goes one level
        // below it. A parent with id 40 and _LVL_ 1 gives parent 40 and level 2; with no such
        // record both stay 0.
        for (c->First(); !c->Eof(); c->Next())
            if (Text(contracts->GetFieldValue(QStringLiteral("_ELEMENT_"))) == QStringLiteral("0")) {
                parent = RefIdOf(contracts->GetFieldValue(QStringLiteral("_ID_")));
                level = int(contracts->GetFieldValue(QStringLiteral("_LVL_")).toInt()) + 1;
            }
        contracts->Insert();
        contracts->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(0));
        contracts->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(owner));
        contracts->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(parent));
        contracts->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(number.trimmed()));
        contracts->PadFieldValue(QStringLiteral("_CODE_"));
        // For number 15 a receipt with the invoice box checked gives "СФ полученный № 15 от ...";
        // a document that is not a receipt, with the box clear, gives "Счет № 15 от ...".
        contracts->SetFieldValue(QStringLiteral("_DESCR_"),
                                 cds::Value((fromInvoice ? QStringLiteral("СФ ") : QStringLiteral("Счет ")) +
                                            (IsReceipt ? QStringLiteral("полученный ") : QString()) + QStringLiteral("№ ") +
                                            number.trimmed() + QStringLiteral(" от ") + date.toString(DnShortDateFormat)));
        contracts->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
        contracts->SetFieldValue(QStringLiteral("_LVL_"), cds::Value(level));
        contracts->SetFieldValue(QStringLiteral("_DOGDATE_"), cds::Value(date));
        if (Column(contracts, QStringLiteral("IDURL_")))
            contracts->SetFieldValue(QStringLiteral("_IDURL_"), journal->GetFieldValue(QStringLiteral("_IDURL_")));
        contracts->Post();
        // If the contract cannot be stored, the header keeps the contract it had.
        if (!contracts->ApplyUpdates())
            return;
        found = RefIdOf(contracts->GetFieldValue(QStringLiteral("_ID_")));
        LogReferenceChange(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), found, QStringLiteral("Новый договор"));
    }
    // When the header already names this contract, nothing is written and the document is not
    // marked as modified.
    if (found != RefIdOf(header->GetFieldValue(QStringLiteral("_IDDOG_")))) {
        SetValue(header, QStringLiteral("_IDDOG_"), cds::Value(found));
        // The frame has its own data set, loaded apart from the one used here. It is refreshed
        // first so that SyncToID can find a contract that was just inserted.
        if (ctRefChoiceFrameDog->Reference && ctRefChoiceFrameDog->Reference->MainDataSet)
            ctRefChoiceFrameDog->Reference->MainDataSet->Refresh();
        ctRefChoiceFrameDog->SyncToID(found);
        Modified = true;
    }
}
