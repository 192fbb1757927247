// Cash orders (receipt and expense, also the schools' variant) and the statement of payments to
// advance holders.

#include "reports/printforms/uDocumentPrinting.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "engine/documents/uDocument.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "reports/workbook/uDnF1Book.h"

// Sets the placeholder values of a cash form and then outputs its sections, so each value must be
// in place before the Output call that prints it. PrintFormKey is sorted into receipt, expense,
// school and statement flags, and a school key also sets receipt or expense. Every form gets the
// accounts, classification codes and VAT text that apply to it, followed by the section Заголовок.
// Orders end there, while the statement goes on with one table line per document row and a closing
// section. Loops over the rows move the cursor that RowField reads through, so they share its
// position.
void TDocumentPrinting::FillCashOrder()
{
    const QString& key = PrintFormKey;
    const bool receipt = key == QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР") || key == QStringLiteral("ПКО_ШКОЛЫ");
    const bool expense = key == QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР") || key == QStringLiteral("РКО_ШКОЛЫ");
    const bool school = key == QStringLiteral("ПКО_ШКОЛЫ") || key == QStringLiteral("РКО_ШКОЛЫ");
    const bool statement = key == QStringLiteral("ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ");
    // An order keeps its accounts in its header, or in its rows when it has several lines: then
    // each account of the side is printed once, in the order of the rows.
    auto sideAccounts = [this](int side) {
        // The header is tried first, and the rows are walked only when it yields nothing and rows
        // exist. The last argument is what differs between the header call and the call made for
        // each row.
        QString text = AccountText(side, false, false);
        if (!text.isEmpty() || !HasRows())
            return text;
        QStringList codes;
        cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const QString code = AccountText(side, false, true);
            if (!code.isEmpty() && !codes.contains(code))
                codes << code;
        }
        // The walk leaves the cursor past the last row, so it is put back on the first one for
        // whatever reads row fields next.
        rows->First();
        return codes.join(QStringLiteral(", "));
    };
    if (Declared(QStringLiteral("СчетДебета")))
        SetValue(QStringLiteral("СчетДебета"), cds::Value(sideAccounts(1)));
    if (Declared(QStringLiteral("СчетКредита")))
        SetValue(QStringLiteral("СчетКредита"), cds::Value(sideAccounts(2)));
    // All five codes start empty because the branches below fill them selectively: the first four
    // only for orders in budget mode, КОСГУ only for the schools' orders in budget mode.
    for (const char* name : {"КБКДТ", "КБККТ", "КОСГУДТ", "КОСГУКТ", "КОСГУ"})
        SetValue(QString::fromUtf8(name), cds::Value(QString()));
    auto headerId = [&](const char* k) { return RefIdOf(HeaderField(QString::fromUtf8(k))); };
    if (BudgetMode() && (receipt || expense)) {
        // A receipt takes its debit codes from the BS columns and its credit codes from the KS
        // columns; an expense order reads them the other way round. For an expense, КБКДТ
        // therefore comes from _IDANL1KS_.
        const bool own = receipt;
        const int kbkDt = headerId(own ? "_IDANL1BS_" : "_IDANL1KS_");
        const int kosguDt = headerId(own ? "_IDANL2BS_" : "_IDANL2KS_");
        const int kbkKt = headerId(own ? "_IDANL1KS_" : "_IDANL1BS_");
        const int kosguKt = headerId(own ? "_IDANL2KS_" : "_IDANL2BS_");
        SetValue(QStringLiteral("КБКДТ"), cds::Value(KBKCode(kbkDt)));
        SetValue(QStringLiteral("КБККТ"), cds::Value(KBKCode(kbkKt)));
        SetValue(QStringLiteral("КОСГУДТ"), cds::Value(KOSGUCode(kosguDt)));
        SetValue(QStringLiteral("КОСГУКТ"), cds::Value(KOSGUCode(kosguKt)));
    }
    // A zero VAT sum still sets the placeholder, to empty text. Otherwise the text is built as
    // "НДС (rate%) amount", with the rate taken from _STNDS_.
    if (Declared(QStringLiteral("ВТомЧисле"))) {
        const double vat = JournalField(QStringLiteral("_DOCNDS_")).toDouble();
        QString text;
        if (vat != 0)
            text = QStringLiteral("НДС (") + FormatNumberPlain(2, false, JournalField(QStringLiteral("_STNDS_")).toDouble())
                   + QStringLiteral("%) ") + AmountText(true, vat);
        SetValue(QStringLiteral("ВТомЧисле"), cds::Value(text));
    }
    // The schools' orders list the КОСГУ codes of their third side; outside budget mode its second
    // analytics is no КОСГУ element, and the codes stay empty as the other classification does.
    if (school && BudgetMode()) {
        QString codes;
        if (!HasRows()) {
            codes = KOSGUCode(headerId("_IDANL2DS_"));
        } else {
            cds::ClientDataSet* rows = Document->MainDataSet->ctClientDataSet1;
            for (rows->First(); !rows->Eof(); rows->Next()) {
                const QString code = KOSGUCode(RefIdOf(RowField(QStringLiteral("_IDANL2DS_"))));
                if (code.isEmpty() || codes.contains(code))
                    continue;
                codes += codes.isEmpty() ? code : QStringLiteral(", ") + code;
            }
            rows->First();
        }
        SetValue(QStringLiteral("КОСГУ"), cds::Value(codes));
    }
    TAppConsole* console = AppConsole();
    // The legal entity's administrator is looked up through the console, so this whole group of
    // values, currency included, is set only when a console exists.
    if (statement && console) {
        QString name, classifierCode, classifierWords, code;
        // CurrencyTexts fills its last four arguments. Mind the pairing below: КодВалюты receives
        // classifierCode, while code goes to СимволВалюты.
        CurrencyTexts(RefIdOf(JournalField(QStringLiteral("_IDCUR_"))), name, classifierCode, classifierWords, code);
        SetValue(QStringLiteral("Валюта"), cds::Value(name));
        SetValue(QStringLiteral("КлассификаторВалют"), cds::Value(classifierWords));
        SetValue(QStringLiteral("КодВалюты"), cds::Value(classifierCode));
        SetValue(QStringLiteral("СимволВалюты"), cds::Value(code));
        QString pppCode, pppName;
        console->LegalEntityPPP(RefIdOf(JournalField(QStringLiteral("_IDURL_"))), pppCode, pppName);
        SetValue(QStringLiteral("АдминистраторКод"), cds::Value(pppCode));
        SetValue(QStringLiteral("АдминистраторНаименование"), cds::Value(pppName));
    }
    Output(QStringLiteral("Заголовок"));
    // An order consists of the single section printed above; the table and the footer belong to
    // the statement alone.
    if (!statement)
        return;
    if (HasRows()) {
        TDnDataSet* set = Document->MainDataSet;
        cds::ClientDataSet* rows = set->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const double sum = DocumentSum(QString());
            SetValue(QStringLiteral("СуммаЗаписи"), cds::Value(sum));
            SetValue(QStringLiteral("СуммаЗаписиР"), cds::Value(sum));
            // The recipient is found through the row's credit side: the account in _IDACCKS_ and
            // its KS analytics that refer to СПРАВОЧНИК.КОНТРАГЕНТЫ.
            const QString holder = RowAnalyticsField(RefIdOf(RowField(QStringLiteral("_IDACCKS_"))), QStringLiteral("KS"),
                                                     QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("_DESCR_"));
            SetValue(QStringLiteral("Получатель"), cds::Value(holder));
            // A non-empty CurrencyCode switches the line to the separate section ТаблицаВ.
            Output(CurrencyCode.isEmpty() ? QStringLiteral("Таблица") : QStringLiteral("ТаблицаВ"));
        }
    }
    Output(QStringLiteral("Подвал"));
}
