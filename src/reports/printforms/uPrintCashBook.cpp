// The day's sheet of the cash book: opening balance, one line per cash entry (or per cash
// document), the day's turnovers and closing balance, laid out page by page with the carry-over
// lines, and the sheet numbers written back into the document and the day's entries.

#include "reports/printforms/uDocumentPrinting.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "reports/workbook/uDnF1Book.h"

#include <algorithm>
#include <memory>
#include <vector>

// Prints one day of the cash book and then stores the page count and the book's number.
// TBookkeepingTotals supplies both the balances and the day's entries, which become a sorted list
// of lines, each holding the position of its entry. Layout keeps a running count of the height
// left on the page, and startPage resets it after each page break. Most results pass through
// variables of the workbook, so the order of clearing, adding and outputting matters throughout.
// Saving comes last and in one transaction; if it is refused or fails, the sheet is already laid
// out and the user gets a message.
void TDocumentPrinting::FillCashBook()
{
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    const bool budget = BudgetMode();
    const bool fund = HeaderText(QStringLiteral("_ISFOND_")).trimmed() == QLatin1String("1");
    const QString title = fund ? QStringLiteral("Заголовок_Ф") : QStringLiteral("Заголовок");
    Book->CalcPrintableArea();
    int page = 1;
    // Two counters advance together: page counts this day's sheets from 1, while sheet continues
    // the numbering given in the document. A day that starts at sheet 41 and takes three pages
    // ends with page 3 and sheet 43.
    int sheet = int(HeaderField(QStringLiteral("_FIRSTPAGE_")).toDouble());
    // First analytic slot shown in a line's comment. Budget accounting starts at the third, other
    // accounting at the first.
    const int p = budget ? 3 : 1;
    const bool withParty = Option(QStringLiteral("_ISKKKAG_")) == QLatin1String("1");
    const bool withBasis = Option(QStringLiteral("_ISKKOSN_")) == QLatin1String("1");
    const bool withComment = Option(QStringLiteral("_ISKKCOMM_")) == QLatin1String("1");
    const bool withFrom = Option(QStringLiteral("_ISOTKOGO_")) == QLatin1String("1");
    const QDate date = JournalField(QStringLiteral("_DOCDATE_")).toDate();

    // Currency of the book.
    const int defaultCurrency = RefIdOf(console->OptionByKey(QStringLiteral("_IDCUR_")));
    const int journalCurrency = RefIdOf(JournalField(QStringLiteral("_IDCUR_")));
    // A journal record without a currency means the default currency. The book is therefore
    // foreign only if the journal names a different one, and in that case journalCurrency is not
    // zero when the rate is requested.
    const int bookCurrency = journalCurrency != 0 ? journalCurrency : defaultCurrency;
    {
        QString name, classifierCode, classifierWords, code;
        CurrencyTexts(journalCurrency, name, classifierCode, classifierWords, code);
        SetValue(QStringLiteral("Валюта"), cds::Value(name));
        SetValue(QStringLiteral("КлассификаторВалют"), cds::Value(classifierWords));
        SetValue(QStringLiteral("КодВалюты"), cds::Value(classifierCode));
    }
    const bool foreign = bookCurrency != defaultCurrency;
    // The suffix selects the foreign-currency variants of the sections, for example ИтогВ in place
    // of Итог. It is empty for a book in the default currency.
    const QString s = foreign ? QStringLiteral("В") : QString();
    if (foreign)
        SetValue(QStringLiteral("Курс"), cds::Value(console->CurrencyRate(journalCurrency, false, date)));

    // The totals of the cash account on the day, with the day's entries.
    std::unique_ptr<TBookkeepingTotals> totals(new TBookkeepingTotals(nullptr));
    int cashAccount = 0;
    if (budget) {
        const bool before2011 = Option(QStringLiteral("_ISIFIN05_")) == QLatin1String("1");
        // The option _ISIFIN05_ switches between two pairs of account codes, and the fund flag
        // picks within the pair: 201.04 and 201.05 with the option on, 201.34 and 201.35 with it
        // off.
        const QString code = fund ? (before2011 ? QStringLiteral("201.05") : QStringLiteral("201.35"))
                                  : (before2011 ? QStringLiteral("201.04") : QStringLiteral("201.34"));
        cashAccount = totals->SetAccountByCode(code);
    } else {
        const int own = RefIdOf(HeaderField(QStringLiteral("_IDACCBS_")));
        if (own != 0) {
            totals->SetAccountById(own);
            cashAccount = own;
        } else {
            // The chart may keep the code with its leading blank or without it.
            cashAccount = totals->SetAccountByCode(QStringLiteral(" 50"));
            if (cashAccount == 0)
                cashAccount = totals->SetAccountByCode(QStringLiteral("50"));
        }
    }
    totals->TotalsType.clear();
    // Start and end are the same date, with times that cover the whole day, so one calculation
    // yields the opening balance, the closing balance and the entries between them. The filters
    // have to be set before CalculateTotals.
    totals->PeriodStart = date;
    totals->PeriodEnd = date;
    totals->StartTime = QStringLiteral("00:00:00");
    totals->EndTime = QStringLiteral("23:59:59");
    totals->CurrencyId = bookCurrency;
    totals->LegalEntityId = RefIdOf(JournalField(QStringLiteral("_IDURL_")));
    totals->SectorId = RefIdOf(JournalField(QStringLiteral("_IDUA_")));
    // Without a cash account nothing is calculated. The balance variables are still cleared below
    // and the page is still printed.
    if (cashAccount != 0)
        totals->CalculateTotals(false, true);
    TTotalsChart& chart = totals->Chart();
    if (!chart.Loaded())
        chart.Load();
    // Outside budget mode everything counts as non-budget money. In budget mode only the source ВБ
    // does, so an account missing from the chart falls on the budget side.
    auto nonBudgetFinance = [&](const QString& ifin) { return !budget || ifin.trimmed() == QStringLiteral("ВБ"); };

    // Opening and closing balances.
    for (const char* name : {"СумНачБюджет", "СумКонБюджет", "СумНачНеБюджет", "СумКонНеБюджет", "СумНачБюджетВ",
                             "СумКонБюджетВ", "СумНачНеБюджетВ", "СумКонНеБюджетВ"})
        SetValue(QString::fromUtf8(name), cds::Value());
    // Balances are added up over the account rows of types С and В; other types are skipped. Each
    // balance is debit minus credit, so 1500 debit and 200 credit add 1300. The variables were
    // cleared to null above, and one that gets no row stays null, which the closing balance tests
    // later.
    if (cashAccount != 0 && totals->MainDataSet && totals->MainDataSet->ctClientDataSet1->Active()) {
        cds::ClientDataSet* rows = totals->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const int account = RefIdOf(totals->MainDataSet->GetFieldValue(QStringLiteral("_IDACC_")));
            const TTotalsChartAccount* acc = chart.Find(account);
            const QString type = TrimmedText(totals->MainDataSet->GetFieldValue(QStringLiteral("_TYPE_")));
            if (type != QStringLiteral("С") && type != QStringLiteral("В"))
                continue;
            const QString part = nonBudgetFinance(acc ? acc->IFin : QString()) ? QStringLiteral("НеБюджет")
                                                                               : QStringLiteral("Бюджет");
            const QString suffix = type == QStringLiteral("В") ? QStringLiteral("В") : QString();
            auto v = [&](const char* k) { return totals->MainDataSet->GetFieldValue(QString::fromUtf8(k)).toDouble(); };
            AddValue(QStringLiteral("СумНач") + part + suffix, cds::Value(v("_RSALDOBDT_") - v("_RSALDOBCT_")));
            AddValue(QStringLiteral("СумКон") + part + suffix, cds::Value(v("_RSALDOEDT_") - v("_RSALDOECT_")));
        }
    }

    // The lines: the day's entries, or one line per cash document.
    TDnDataSet* entries = totals->CollectedEntries;
    // One printed line. The sums are kept here because they may cover several entries, while the
    // remaining details are read from the entry at Position when the line is printed.
    struct TLine
    {
        int Position;     // in the collected entries
        // Id of the document kind. It is the first sort key and is also used to find the kind's
        // name.
        int Kind;
        QDate Date;
        QString Number;
        double Sum;
        double SumCur;
    };
    std::vector<TLine> lines;
    const bool perDocument = HeaderText(QStringLiteral("_ISNOANLT_")).trimmed() == QLatin1String("1");
    if (entries && entries->ctClientDataSet1->Active()) {
        cds::ClientDataSet* e = entries->ctClientDataSet1;
        // The index puts entries of one document next to each other, which the merging below
        // relies on. Positions are counted in this order, so the index must stay in place until
        // the last moveTo.
        e->SetIndexFieldNames(QStringLiteral("CONNECT_;ID_"));
        int pos = 0;
        int lastDocument = -1;
        for (e->First(); !e->Eof(); e->Next(), ++pos) {
            const int connect = RefIdOf(entries->GetFieldValue(QStringLiteral("_CONNECT_")));
            const double sum = entries->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
            const double sumCur = entries->GetFieldValue(QStringLiteral("_SUMCUR_")).toDouble();
            // In per-document mode further entries of the same document only add to the line
            // already made. Entries of 100 and 50 from document 7 and 30 from document 9 give
            // lines of 150 at position 0 and 30 at position 2, because the position also advances
            // on continue.
            if (perDocument && !lines.empty() && connect == lastDocument) {
                lines.back().Sum += sum;
                lines.back().SumCur += sumCur;
                continue;
            }
            lastDocument = connect;
            lines.push_back({pos, RefIdOf(entries->GetFieldValue(QStringLiteral("_IDCODE_"))),
                             entries->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(),
                             TrimmedText(entries->GetFieldValue(QStringLiteral("_DOCNUM_"))), sum, sumCur});
        }
        // Lines go by document kind, then date, then number compared as text. The sort is stable,
        // so lines equal in all three keep the order by document and entry id.
        std::stable_sort(lines.begin(), lines.end(), [](const TLine& a, const TLine& b) {
            if (a.Kind != b.Kind)
                return a.Kind < b.Kind;
            if (a.Date != b.Date)
                return a.Date < b.Date;
            return a.Number < b.Number;
        });
    }
    // Steps from the first entry to a stored position. The entry's other fields are read through
    // this cursor, so the printing loop calls it before reading anything from the entry.
    auto moveTo = [&](int pos) {
        cds::ClientDataSet* e = entries->ctClientDataSet1;
        e->First();
        for (int i = 0; i < pos; ++i)
            e->Next();
    };

    // Heights.
    auto height = [&](const QString& name) { return Book->SectionExists(name) ? Book->SectionHeight(name) : 0; };
    const int carryHeight = height(QStringLiteral("Перенос") + s);
    const bool lastDay = HeaderText(QStringLiteral("_ISLASTDAY_")).trimmed() == QLatin1String("1");
    const bool december = date.month() == 12;
    // A foreign-currency book counts and outputs the same sheet-count sections (without suffix).
    int reserve = height(QStringLiteral("Итог") + s) + height(QStringLiteral("ИтогЗП")) + height(QStringLiteral("Подвал"));
    if (budget)
        reserve += height(QStringLiteral("Остаток") + s);
    if (lastDay) {
        reserve += height(QStringLiteral("ЛистовЗаМесяц"));
        if (december)
            reserve += height(QStringLiteral("ЛистовЗаГод"));
    }
    int remaining = 0;
    bool fresh = false;
    // Starts a page and works out the room left for lines. With a printable height of 700,
    // headings of 150 and a reserve of 120, the lines get 430. The title is repeated on later
    // pages only in budget mode, as is the carried-forward line, while the column header goes on
    // each page.
    auto startPage = [&]() {
        remaining = Book->PrintableHeight;
        SetValue(QStringLiteral("НомерЛиста"), cds::Value(sheet));
        if (page == 1 || budget)
            remaining -= Book->OutputSection(title);
        remaining -= Book->OutputSection(QStringLiteral("Шапка"));
        if (page == 1)
            remaining -= Book->OutputSection(QStringLiteral("Начало") + s);
        else if (budget)
            remaining -= Book->OutputSection(QStringLiteral("СПереноса") + s);
        // True while the closing reserve is still held back on this page.
        fresh = true;
        remaining -= reserve;
    };
    // The first page is opened before the loop, so a day without entries still gets its headings
    // and opening balance.
    startPage();

    // Working sets of the comments.
    std::unique_ptr<TDnDataSet> journal, receipts, expenses;
    if (withComment)
        journal.reset(new TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), -1));
    // Sets for reading from whom the money came or to whom it went. They are created only when the
    // option is on, and the fund book reads its own kinds of cash order.
    if (withFrom) {
        receipts.reset(new TDnDataSet(nullptr, fund ? QStringLiteral("ДОКУМЕНТ.ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД")
                                                    : QStringLiteral("ДОКУМЕНТ.ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), -1));
        expenses.reset(new TDnDataSet(nullptr, fund ? QStringLiteral("ДОКУМЕНТ.РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД")
                                                    : QStringLiteral("ДОКУМЕНТ.РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"), -1));
    }
    TDnDataSet* kinds = console->DataSetByName(QStringLiteral("DocDataSet"));
    TAccount* account = Document->DocAccount;
    const QString rowSection = QStringLiteral("Таблица") + s;
    int receiptCount = 0, expenseCount = 0, lastCounted = 0, lineNumber = 0;
    const int count = int(lines.size());
    for (int index = 0; index < count; ++index) {
        const TLine& line = lines[size_t(index)];
        moveTo(line.Position);
        auto entry = [&](const QString& k) { return entries->GetFieldValue(k); };
        bool debitOpen = true;
        // Amounts and comment are cleared for each line because a line sets only the variables of
        // its own financing part. The comment also grows by AddValue and would otherwise carry
        // over the previous line's text.
        for (const char* name : {"ТДОБюджет", "ТКОБюджет", "ТДОНеБюджет", "ТКОНеБюджет", "ТДОБюджетВ", "ТКОБюджетВ",
                                 "ТДОНеБюджетВ", "ТКОНеБюджетВ", "Коментарий"})
            SetValue(QString::fromUtf8(name), cds::Value());
        SetValue(QStringLiteral("П/П"), cds::Value(++lineNumber));
        QString kindText;
        if (kinds && kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(line.Kind), true, cds::LocateDefault))
            kindText = TrimmedText(kinds->GetFieldValue(QStringLiteral("_DESCR_")));
        // The flags record which set of cash orders the comment may consult. A document of any
        // other kind keeps its full name and sets neither flag.
        bool receipt = false, expense = false;
        if (kindText == QStringLiteral("Приходный кассовый ордер"))
            kindText = QStringLiteral("ПКО"), receipt = true;
        else if (kindText == QStringLiteral("Расходный кассовый ордер"))
            kindText = QStringLiteral("РКО"), expense = true;
        else if (kindText == QStringLiteral("Приходный кассовый ордер (фондовый)"))
            kindText = QStringLiteral("ПКО (фондовый)"), receipt = true;
        else if (kindText == QStringLiteral("Расходный кассовый ордер (фондовый)"))
            kindText = QStringLiteral("РКО (фондовый)"), expense = true;
        SetValue(QStringLiteral("Документ"), cds::Value(kindText + QLatin1Char(' ') + line.Number));
        const int connect = RefIdOf(entry(QStringLiteral("_CONNECT_")));
        // The comment of a line: analytics of the corresponding account, from whom, basis, comment.
        auto comment = [&](int corrAccount, const QString& side) {
            // Up to three analytics of the corresponding account are joined with blanks: slots 3
            // to 5 in budget mode, 1 to 3 otherwise. The field name is built from slot and side,
            // so slot 3 with "CT_" reads _IDANL3CT_.
            if (withParty && corrAccount != 0 && account) {
                account->CreateSubcontoReferences(corrAccount);
                QStringList texts;
                for (int k = p; k < p + 3 && k <= 5; ++k) {
                    QString t;
                    account->GetSubcontoText(corrAccount, k, RefIdOf(entry(QStringLiteral("_IDANL%1").arg(k) + side)), false,
                                             false, false, false, 0, t);
                    texts << t;
                }
                SetValue(QStringLiteral("Коментарий"), cds::Value(texts.join(QLatin1Char(' '))));
            }
            if (withFrom) {
                QString from;
                TDnDataSet* orders = receipt ? receipts.get() : expense ? expenses.get() : nullptr;
                if (orders && orders->IsReady) {
                    orders->AddCondition(QStringLiteral("CONNECT_=") + QString::number(connect), true);
                    if (orders->Open() && orders->RecordCount() > 0)
                        from = TrimmedText(orders->GetFieldValue(QStringLiteral("_OTKOGO_")));
                }
                AddValue(QStringLiteral("Коментарий"), cds::Value(QLatin1Char(' ') + from));
            }
            // Null becomes empty text so that the parts added below join onto a string.
            if (Book->GetValue(QStringLiteral("Коментарий")).isNull())
                SetValue(QStringLiteral("Коментарий"), cds::Value(QString()));
            const QString sofar = Book->GetValue(QStringLiteral("Коментарий")).toString();
            // The entry's own description is printed when the option asks for it, and also as a
            // fallback when the comment is still blank and no journal comment is going to follow.
            if (withBasis || (sofar.trimmed().isEmpty() && !withComment))
                AddValue(QStringLiteral("Коментарий"), cds::Value(QLatin1Char(' ') + TrimmedText(entry(QStringLiteral("_DESCR_")))));
            // The entry's _CONNECT_ is the id of its document in the journal, so the journal is
            // filtered by it to get the document's description.
            if (withComment && journal && journal->IsReady) {
                journal->AddCondition(QStringLiteral("ID_=") + QString::number(connect), true);
                QString text;
                if (journal->Open() && journal->RecordCount() > 0)
                    text = TrimmedText(journal->GetFieldValue(QStringLiteral("_DESCR_")));
                AddValue(QStringLiteral("Коментарий"), cds::Value(QLatin1Char(' ') + text));
            }
        };
        auto accountCode = [&](int id) {
            QString code;
            if (id != 0 && account)
                account->GetBudgetAccountNumber(id, 0, 0, false, code);
            return code;
        };
        if (perDocument) {
            // A merged line has no single opposite account, so the code comes from the document's
            // operation account. In budget mode a code without a dot gets the financing digit in
            // front: digit 2 and "30404" give "2.30404".
            QString code = accountCode(RefIdOf(entry(QStringLiteral("_IDACCOPER_"))));
            if (budget && !code.contains(QLatin1Char('.'))) {
                const QString digit = FinancingDigit(TrimmedText(entry(QStringLiteral("_IFIN_"))));
                if (!digit.isEmpty())
                    code = digit + QLatin1Char('.') + code;
            }
            SetValue(QStringLiteral("КорСчет"), cds::Value(code));
            // Account 0 skips the analytics, and the remaining parts of the comment are still
            // added.
            comment(0, QString());
        }
        double debit = 0, credit = 0;
        const double amount = foreign ? line.SumCur : line.Sum;
        const int dt = RefIdOf(entry(QStringLiteral("_IDACCDT_")));
        const int ct = RefIdOf(entry(QStringLiteral("_IDACCCT_")));
        // Money comes in when the debit account is the cash account or lies under it in the chart.
        // The document counter goes up only when _CONNECT_ changes, so consecutive lines of one
        // document count once.
        if (dt != 0 && chart.IsUnder(dt, cashAccount)) {
            if (connect != lastCounted) {
                ++receiptCount;
                lastCounted = connect;
            }
            debit = amount;
            if (!perDocument) {
                SetValue(QStringLiteral("КорСчет"), cds::Value(accountCode(ct)));
                comment(ct, QStringLiteral("CT_"));
            }
            // Set so that an entry with cash on both sides keeps the opposite account and comment
            // written for its debit side. The credit branch would otherwise replace the account
            // and add a second comment.
            debitOpen = false;
        }
        if (ct != 0 && chart.IsUnder(ct, cashAccount)) {
            if (connect != lastCounted) {
                ++expenseCount;
                lastCounted = connect;
            }
            credit = amount;
            if (!perDocument && debitOpen) {
                SetValue(QStringLiteral("КорСчет"), cds::Value(accountCode(dt)));
                comment(dt, QStringLiteral("DT_"));
            }
        }
        const QString part = nonBudgetFinance(TrimmedText(entry(QStringLiteral("_IFIN_")))) ? QStringLiteral("НеБюджет")
                                                                                        : QStringLiteral("Бюджет");
        SetValue(QStringLiteral("ТДО") + part, cds::Value(debit));
        SetValue(QStringLiteral("ТКО") + part, cds::Value(credit));
        if (foreign) {
            SetValue(QStringLiteral("ТДО") + part + QStringLiteral("В"), cds::Value(debit));
            SetValue(QStringLiteral("ТКО") + part + QStringLiteral("В"), cds::Value(credit));
        }
        // A long comment can make the row taller than the section in the template, so the larger
        // height is used: a text of 36 in a section of 15 needs 36. The comment must be complete
        // before this measurement.
        const int lineHeight = std::max(Book->MeasureTextHeight(3, 4, Book->GetValue(QStringLiteral("Коментарий")).toString(),
                                                                1, rowSection),
                                        height(rowSection));
        // When a line no longer fits above the closing sections, their reserve is released and
        // only the carry-over line is kept back. With 10 left, a reserve of 120 and a carry-over
        // of 20, the room becomes 110. This happens at most once per page, since fresh is then
        // false.
        if (fresh && lineHeight > remaining) {
            remaining += reserve - carryHeight;
            fresh = false;
        }
        // A new page is needed when the line still does not fit. It is also needed for the last
        // line once the reserve has been released, because the closing sections follow that line
        // and their room on this page is gone.
        if (remaining < lineHeight || (!fresh && index == count - 1)) {
            Book->OutputSection(QStringLiteral("Перенос") + s);
            Book->AddPageBreak();
            ++page;
            // The sheet number must be raised before startPage, which prints it.
            ++sheet;
            startPage();
        }
        remaining -= Book->OutputSection(rowSection);
        // The turnovers grow only after the line is printed and after any page break before it.
        // The carry-over line therefore shows the sums up to the previous line and does not
        // include the one that moved to the new page.
        AddValue(QStringLiteral("ДО") + part, cds::Value(debit));
        AddValue(QStringLiteral("КО") + part, cds::Value(credit));
        if (foreign) {
            AddValue(QStringLiteral("ДО") + part + QStringLiteral("В"), cds::Value(debit));
            AddValue(QStringLiteral("КО") + part + QStringLiteral("В"), cds::Value(credit));
        }
    }

    // End of the sheet.
    SetValue(QStringLiteral("КолПД"), cds::Value(receiptCount));
    SetValue(QStringLiteral("КолРД"), cds::Value(expenseCount));
    Output(QStringLiteral("Итог") + s);
    Output(QStringLiteral("ИтогЗП"));
    if (budget) {
        // A fund book prints zero here. Otherwise the budget and non-budget closing balances are
        // added, and a non-budget balance that is still null is left out.
        if (fund) {
            SetValue(QStringLiteral("Остаток"), cds::Value(0));
            SetValue(QStringLiteral("ОстатокВ"), cds::Value(0));
        } else {
            SetValue(QStringLiteral("Остаток"), Book->GetValue(QStringLiteral("СумКонБюджет")));
            if (!Book->GetValue(QStringLiteral("СумКонНеБюджет")).isNull())
                AddValue(QStringLiteral("Остаток"), cds::Value(Book->GetValue(QStringLiteral("СумКонНеБюджет")).toDouble()));
            if (foreign) {
                SetValue(QStringLiteral("ОстатокВ"), Book->GetValue(QStringLiteral("СумКонБюджетВ")));
                if (!Book->GetValue(QStringLiteral("СумКонНеБюджетВ")).isNull())
                    AddValue(QStringLiteral("ОстатокВ"),
                             cds::Value(Book->GetValue(QStringLiteral("СумКонНеБюджетВ")).toDouble()));
            }
        }
        Output(QStringLiteral("Остаток") + s);
    }
    Output(QStringLiteral("Подвал"));
    if (lastDay) {
        SetValue(QStringLiteral("ПериодМ"), cds::Value(MonthName(date.month(), true) + QLatin1Char(' ')
                                                       + QString::number(date.year())));
        // The month's count is this day's pages plus the number held in _ALLPAGEM_: 3 pages and 40
        // give 43.
        SetValue(QStringLiteral("КолЛистЗаМ"),
                 cds::Value(page + int(HeaderField(QStringLiteral("_ALLPAGEM_")).toDouble())));
        Output(QStringLiteral("ЛистовЗаМесяц"));
        if (december) {
            // Sheet numbers run through the year from the first sheet of January, so the number of
            // this day's last sheet is the year's count.
            SetValue(QStringLiteral("КолЛистЗаГ"), cds::Value(sheet));
            Output(QStringLiteral("ЛистовЗаГод"));
        }
    }
    // Set before the right to save is checked, so the page count is available to the caller even
    // when nothing is stored.
    PrintedPages = page;

    // Write-back: the page count into the document and the sheet number into the day's entries,
    // together, and only for a user who may change the document.
    if (!console->HasWriteRight(Document->Kind)) {
        ShowMessageBox(QStringLiteral("Нет права на изменение документа: число листов и номер листа кассовой книги "
                                      "не сохранены."),
                       QStringLiteral("Кассовая книга"), MB_ICONWARNING);
        return;
    }
    TDnDataContext* ctx = DnDataContext();
    // Only a transaction started here is finished here. Without a context, or if the start returns
    // false, the writes still go ahead and the closing call is skipped.
    const bool own = ctx && ctx->StartTransaction();
    bool ok = true;
    const QString number = TrimmedText(JournalField(QStringLiteral("_DOCNUM_")));
    try {
        TDnDataSet* header = Document->Header;
        // The header is written only when the page count differs, so printing the same sheet again
        // does not touch the document.
        if (TrimmedText(header->GetFieldValue(QStringLiteral("_ALLPAGE_"))) != QString::number(page)) {
            header->Edit();
            header->SetFieldValue(QStringLiteral("_ALLPAGE_"), cds::Value(QString::number(page)));
            ok = header->Post() && header->ApplyUpdates();
        }
        if (ok && entries && entries->ctClientDataSet1->Active() && entries->RecordCount() > 0) {
            cds::ClientDataSet* e = entries->ctClientDataSet1;
            // The change log is switched on for the edits that ApplyUpdates sends and switched off
            // again afterwards. The loop stops at the first entry that cannot be posted, and
            // nothing is applied in that case.
            e->SetLogChanges(true);
            for (e->First(); !e->Eof() && ok; e->Next()) {
                entries->Edit();
                // Each entry of the day receives the number of this cash book document, not the
                // number of the page it was printed on.
                entries->SetFieldValue(QStringLiteral("_NUMKASSOT_"), cds::Value(number));
                ok = entries->Post();
            }
            ok = ok && entries->ApplyUpdates();
            e->SetLogChanges(false);
        }
    } catch (const std::exception&) {
        // An exception becomes an ordinary failure, so the code below still closes the transaction
        // and tells the user.
        ok = false;
    }
    // The failure has to be marked before the transaction is finished.
    if (!ok && ctx)
        ctx->MarkTransactionFailed();
    if (own)
        ok = ctx->FinishTransaction() && ok;
    if (!ok) {
        // Drops the header's pending edit, so the document in memory does not keep a page count
        // that was not saved.
        Document->Header->CancelUpdates();
        ShowMessageBox(QStringLiteral("Число листов и номер листа кассовой книги не сохранены."),
                       QStringLiteral("Кассовая книга"), MB_ICONWARNING);
    }
}
