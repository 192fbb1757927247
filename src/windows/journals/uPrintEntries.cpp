/*
 * Turns the rows of a journal of entries into a filled spreadsheet book and shows it in an editor
 * window. PrintEntries drives the work: FillEntriesBook picks a template, walks the journal's
 * dataset and returns a book, ShowBookInEditor opens it, and PrintEntries then frees it. Values
 * are set in the book by name and a section is output afterwards, so the order of SetValue and
 * OutputSection calls decides what each section shows. The certificate flag switches the template,
 * the source of the amounts and the way totals are grouped.
 */
#include "windows/journals/uPrintEntries.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uJournalEntries.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QMap>
#include <memory>

namespace uPrintEntries {

// Reads a reference column of the dataset's current row as an id; callers treat 0 as not set.
int Id(TDnDataSet* set, const QString& key)
{
    return RefIdOf(set->GetFieldValue(key));
}

// The working number of a side's account and the texts of three of its analytics.
void SideValues(TAccount* account, TDnDataSet* set, const QString& side, QString& number, std::array<QString, 3>& texts)
{
    // The side is "DT" or "CT" and becomes part of the column names, for example _IDACCDT_ and
    // _IDANL1DT_.
    const int accountId = Id(set, QStringLiteral("_IDACC%1_").arg(side));
    number.clear();
    texts = {};
    // A side without an account returns with the number and texts just emptied, so the caller
    // still writes its cells, as blanks.
    if (accountId == 0)
        return;
    account->SetAccountId(accountId);
    account->CreateSubcontoReferences(accountId);
    account->GetBudgetAccountNumber(accountId, Id(set, QStringLiteral("_IDANL1%1_").arg(side)),
                                    Id(set, QStringLiteral("_IDANL2%1_").arg(side)), false, number);
    // The first two analytics were passed in to build the number. When the result has 20
    // characters or more, the texts start at the third analytic and cover positions 3 to 5; a
    // shorter number takes positions 1 to 3.
    const int start = number.size() >= 20 ? 3 : 1;
    for (int i = 0; i < 3; ++i) {
        const int position = start + i;
        const int value = Id(set, QStringLiteral("_IDANL%1%2_").arg(position).arg(side));
        if (value != 0)
            account->GetSubcontoText(accountId, position, value, false, false, false, false, 0, texts[size_t(i)]);
    }
}

void SetCurrencyValues(DnF1Book& book, int currencyId)
{
    QString name, classifierCode, classifierWords, code;
    // Without a console the four strings stay empty and the currency cells are filled with empty
    // text.
    if (TAppConsole* console = AppConsole())
        console->CurrencyInfo(currencyId, name, classifierCode, classifierWords, code);
    book.SetValue(QStringLiteral("Валюта"), cds::Value(name.trimmed()));
    book.SetValue(QStringLiteral("КлассификаторВалют"), cds::Value(classifierWords));
    book.SetValue(QStringLiteral("КодВалюты"), cds::Value(classifierCode.trimmed()));
    book.SetValue(QStringLiteral("СимволВалюты"), cds::Value(code.trimmed()));
}

}  // namespace uPrintEntries

using namespace uPrintEntries;

// Picks the template, creates the book, outputs the heading sections, then one table section per
// row and the footers. Null means there is nothing to show; an exception from the filling stage
// reaches the caller after the book has been cleaned up.
DnF1Book* FillEntriesBook(TJournalEntries* journal, bool certificate, QString* title)
{
    if (!journal || !journal->MainDataSet)
        return nullptr;
    TDnDataSet* set = journal->MainDataSet;
    TAppConsole* console = AppConsole();
    QString templateCode = QStringLiteral("JURENT20");
    QString caption = QStringLiteral("Журнал проводок");
    if (certificate) {
        // The certificate opens an inactive dataset itself and gives up when that fails; the list
        // takes the dataset as it stands.
        if (!set->ctClientDataSet1->Active() && !set->Open())
            return nullptr;
        QString key = QStringLiteral("ПРОВОДКИ.БУХСПРАВКА");
        // The list's template code is cleared first, so an empty code after the call reliably
        // means that no template was obtained.
        templateCode.clear();
        if (console)
            console->ChoosePrintTemplate(0, 0, QStringLiteral("JURENT"), key, templateCode);
        if (templateCode.isEmpty())
            return nullptr;
        caption = QStringLiteral("Бухгалтерская справка");
    }
    if (title)
        *title = caption;
    // The pointer only deletes the book, so each early exit below has to call DnF1Book::Cleanup
    // before it goes out of scope.
    std::unique_ptr<DnF1Book> book(DnF1Book::Create1(journal, templateCode, journal, true, false));
    if (!book->Created) {
        DnF1Book::Cleanup(book.get());
        return nullptr;
    }
    const QString user = console ? console->CurrentUserName.trimmed() : QString();
    QString position;
    if (console && console->UserDataSet)
        position = console->UserDataSet->GetFieldValue(QStringLiteral("_DLJ_")).toString().trimmed();
    book->SetValue(QStringLiteral("Исполнитель"), cds::Value(user));
    book->SetValue(QStringLiteral("Должность"), cds::Value(position));
    book->SetValue(QStringLiteral("ДокИсполнитель"),
                   cds::Value(QStringLiteral("Исполнитель  ______________________  ") + user));
    cds::ClientDataSet* c = set->ctClientDataSet1;
    try {
        // Controls stay disabled during the walk so that bound widgets do not follow every row;
        // both the normal path and the catch block enable them again.
        c->DisableControls();
        c->First();
        const bool any = !c->IsEmpty();
        // The option is looked up for the legal entity of the current row, so this must follow
        // First(). An empty journal gets no executor section.
        const bool executor = any && console
                              && console->LegalEntityOptionByKey(Id(set, QStringLiteral("_IDURL_")), QStringLiteral("_ISPINDOC_"))
                                         .toString()
                                         .trimmed() == QLatin1String("1");
        const int defaultCurrency = console ? RefIdOf(console->OptionByKey(QStringLiteral("_IDCUR_"))) : 0;
        // The heading of a certificate shows the currency of its first entry, so its values go
        // into the book before the heading sections are output.
        const int firstCurrency = certificate && any ? Id(set, QStringLiteral("_IDCUR_")) : 0;
        if (certificate)
            SetCurrencyValues(*book, firstCurrency);
        book->OutputSection(QStringLiteral("Заголовок"), false, false, false, true);
        book->OutputSection(QStringLiteral("Шапка"), false, true, false, true);
        // A certificate totals each currency of its entries apart; the list totals the amounts.
        QList<int> currencies;
        // The map orders its keys by id, while the currencies list keeps the order of first
        // appearance, which the footers follow.
        QMap<int, TMoney> totals;
        int number = 0;
        const int count = std::max(1, set->RecordCount());
        TAccount account;
        for (c->First(); !c->Eof(); c->Next()) {
            ++number;
            // The percentage is cut to a whole number: row 3 of 8 gives 37.
            if (console)
                console->ShowStatusText(QStringLiteral("Обработка журнала - %1%").arg(int(double(number) / count * 100)));
            book->SetValue(QStringLiteral("НомерП/П"), cds::Value(number));
            QString debit, credit;
            std::array<QString, 3> debitTexts, creditTexts;
            SideValues(&account, set, QStringLiteral("DT"), debit, debitTexts);
            SideValues(&account, set, QStringLiteral("CT"), credit, creditTexts);
            book->SetValue(QStringLiteral("КСБУДебета"), cds::Value(debit));
            book->SetValue(QStringLiteral("КСБУКредита"), cds::Value(credit));
            for (int i = 0; i < 3; ++i) {
                book->SetValue(QStringLiteral("Аналитика%1Дебета").arg(i + 1), cds::Value(debitTexts[size_t(i)]));
                book->SetValue(QStringLiteral("Аналитика%1Кредита").arg(i + 1), cds::Value(creditTexts[size_t(i)]));
            }
            // The list puts every row under currency 0, so it has a single running total.
            const int currency = certificate ? Id(set, QStringLiteral("_IDCUR_")) : 0;
            if (!currencies.contains(currency))
                currencies << currency;
            // The total is written before this row's amount is added. With rows of 100, 50 and 25
            // in one currency, the third row is output while the cell holds 150.
            if (certificate && totals.contains(currency))
                book->SetValue(QStringLiteral("СуммаИтого"), cds::Value(MoneyToDouble(totals.value(currency))));
            book->OutputSection(QStringLiteral("Таблица"), false, false, false, true);
            // Only a certificate row in a currency other than the default one takes _SUMCUR_; the
            // list has currency 0 here and takes _SUM_.
            const bool foreign = currency != 0 && currency != defaultCurrency;
            totals[currency] += MoneyOf(set->GetFieldValue(foreign ? QStringLiteral("_SUMCUR_") : QStringLiteral("_SUM_")));
            if (!certificate)
                book->SetValue(QStringLiteral("СуммаИтого"), cds::Value(MoneyToDouble(totals.value(currency))));
        }
        c->First();
        if (!certificate || currencies.size() <= 1) {
            // In a certificate the cell was last written before the final row was added: after
            // rows of 100 and 50 it still holds 100, and this sets 150 for the footer.
            if (certificate && !currencies.isEmpty())
                book->SetValue(QStringLiteral("СуммаИтого"), cds::Value(MoneyToDouble(totals.value(currencies.first()))));
            book->OutputSection(QStringLiteral("Подвал"), false, false, false, true);
        } else {
            // One footer per currency, each with its own name and total: entries in currencies 7,
            // 3, 7 give a footer for 7 and then one for 3.
            for (int currency : currencies) {
                SetCurrencyValues(*book, currency);
                book->SetValue(QStringLiteral("СуммаИтого"), cds::Value(MoneyToDouble(totals.value(currency))));
                book->OutputSection(QStringLiteral("Подвал"), false, false, false, true);
            }
        }
        if (executor && book->SectionExists(QStringLiteral("ДокИсполнитель")))
            book->OutputSection(QStringLiteral("ДокИсполнитель"), false, false, false, true);
        c->EnableControls();
    } catch (...) {
        // Enabling the controls and Cleanup must happen before the rethrow, because unwinding only
        // deletes the book.
        c->EnableControls();
        DnF1Book::Cleanup(book.get());
        throw;
    }
    return book.release();
}

// The caller keeps ownership of the book and frees it after this returns, also when the result is
// null.
QWidget* ShowBookInEditor(QObject* owner, DnF1Book& book, const QString& caption)
{
    TMDIFormParams params;
    params.Owner = owner;
    params.Caption = caption;
    params.ImageIndex = ImageIndexByName(QStringLiteral("TABLEXLS"));
    // The serial gives each printout its own window name, so a new one does not collide with one
    // already open.
    params.WindowName = QStringLiteral("B") + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = QStringLiteral("TableEditorForm");
    book.SetShowTabs(false);
    book.SetSheetName(1, caption);
    QWidget* window = MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params);
    auto* editor = qobject_cast<TTableEditorForm*>(window);
    if (!editor)
        return nullptr;
    editor->ShowBook(book);
    return editor;
}

// A std::exception from the filling is shown as a message and ends in null. The book is freed
// whether or not the editor window was created.
QWidget* PrintEntries(TJournalEntries* journal, bool certificate)
{
    QString title;
    DnF1Book* book = nullptr;
    try {
        book = FillEntriesBook(journal, certificate, &title);
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()), QStringLiteral("Ошибка"), MB_ICONERROR);
        return nullptr;
    }
    if (!book)
        return nullptr;
    QWidget* editor = ShowBookInEditor(journal, *book, title);
    DnF1Book::Cleanup(book);
    delete book;
    return editor;
}
