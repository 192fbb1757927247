/*
 * Builds fixed sample documents in memory for the export tests: payers, payment orders, cash
 * requests, cancellations, refunds, clarifications and state contracts. Each call returns fresh
 * values and the functions share no state, so a test may change its copy freely. Some samples are
 * built on others: TreasuryPayer starts from CommercialPayer, CashWithdrawalRequests from
 * CashRequests, and CashExpenseRequests from PaymentOrders. A change to a base sample therefore
 * reaches the derived one, and the order of elements matters because they are picked by index.
 * Supplier and TaxOffice supply the two kinds of recipient.
 */
#include "tExportSamples.h"

using namespace BankExport;

namespace ExportSamples {

// This is also the base for TreasuryPayer, which overwrites most fields but keeps the INN, the KPP
// and the two signatories from here.
TExportPayer CommercialPayer()
{
    TExportPayer p;
    p.Inn = QStringLiteral("7701234567");
    p.Kpp = QStringLiteral("770101001");
    p.KppInPayment = false;
    p.PrintedName = QStringLiteral("ООО «Ромашка»");
    p.Name = QStringLiteral("ООО «Ромашка»");
    p.Account = QStringLiteral("40702810900000000001");
    p.CorrAccount = QStringLiteral("30101810400000000225");
    p.Bik = QStringLiteral("044525225");
    p.BankNameTown = QStringLiteral("ПАО Сбербанк г. Москва");
    // These key=value strings restate the account, the correspondent account, the БИК and the bank
    // set above. Nothing derives one from the other, so a changed account has to be edited in both
    // places. BankNameTown is likewise the values of Банк and БанкМесто joined by a blank.
    p.BankDetails = {QStringLiteral("Рсчет=40702810900000000001"), QStringLiteral("Банк=ПАО Сбербанк"),
                     QStringLiteral("БанкМесто=г. Москва"), QStringLiteral("БанкКсчет=30101810400000000225"),
                     QStringLiteral("БанкБИК=044525225")};
    p.FioDir = QStringLiteral("Иванов И. И.");
    p.FioBuh = QStringLiteral("Петрова А. А.");
    return p;
}

// Starts from the commercial payer and replaces what differs for an account at the Treasury. Any
// field not assigned here keeps its commercial value, so a field added to CommercialPayer shows up
// here too unless it is overwritten.
TExportPayer TreasuryPayer()
{
    TExportPayer p = CommercialPayer();
    p.KppInPayment = true;
    p.EntityRpbs = QStringLiteral("01234");
    p.Rpbs = QStringLiteral("01234");
    // A copy taken at this moment: Rpbs has to be set first, and a test that changes Rpbs later
    // must change SenderRpbs as well.
    p.SenderRpbs = p.Rpbs;
    p.PppFound = true;
    p.PppCode = QStringLiteral("075");
    p.PppName = QStringLiteral("Министерство образования");
    p.FinanceBody = QStringLiteral("Департамент финансов г. Москвы");
    // The two trailing blanks belong to the value. DljBuh below has none, so the pair covers both
    // a padded and an unpadded job title.
    p.DljDir = QStringLiteral("Директор  ");
    p.DljBuh = QStringLiteral("Главный бухгалтер");
    p.Name = QStringLiteral("Муниципальное бюджетное учреждение \"Школа № 5\"");
    // Name and PrintedName differ here, while they are equal in the commercial payer, so only this
    // sample shows which of the two a record took.
    p.PrintedName = QStringLiteral("УФК по г. Москве (МБУ Школа № 5 л/с 20736У12340)");
    p.PersonalAccount = QStringLiteral("20736У12340");
    p.TreasuryCode = QStringLiteral("7300");
    p.TreasuryInn = QStringLiteral("7703123456");
    p.TreasuryName = QStringLiteral("Управление Федерального казначейства по г. Москве");
    p.Account = QStringLiteral("40701810800001000001");
    // The commercial correspondent account would otherwise stay in the copy. BankDetails below
    // agrees with this and has no БанкКсчет entry.
    p.CorrAccount.clear();
    p.Bik = QStringLiteral("044583001");
    p.BankNameTown = QStringLiteral("Отделение 1 Москва г. Москва");
    p.Branch = QStringLiteral("Филиал 12");
    // The blanks around the digit are part of the value. The refund test uses this budget as its
    // non-federal case and puts another text here for the federal one.
    p.Budget = QStringLiteral(" 1 ");
    p.FinUpr = QStringLiteral("1");
    p.BudgetLevel = QStringLiteral("3");
    p.EntityFullName = QStringLiteral("Муниципальное бюджетное учреждение \"Школа № 5\", Южный округ");
    p.EntityInn = p.Inn;
    p.EntityKpp = QStringLiteral("770145001");   // the account names a KPP of its own
    p.FinanceBodyOkpo = QStringLiteral("02290134");
    // The assignment replaces the whole inherited list, so no commercial entry survives. This list
    // opens with the personal account, Лсчет, which the commercial one lacks.
    p.BankDetails = {QStringLiteral("Лсчет=20736У12340"), QStringLiteral("Рсчет=40701810800001000001"),
                     QStringLiteral("Банк=Отделение 1 Москва"), QStringLiteral("БанкМесто=г. Москва"),
                     QStringLiteral("БанкБИК=044583001")};
    return p;
}

namespace {

// The recipient with an ordinary bank account. The correspondent bank appears only in the КБанк
// entries of BankDetails and has no field of its own, so code that reads just Account, Bik and
// CorrAccount does not see it.
TExportRecipient Supplier()
{
    TExportRecipient r;
    r.Inn = QStringLiteral("5009012345");
    r.Kpp = QStringLiteral("500901001");
    r.AccountPrintedName = QStringLiteral("ЗАО \"Поставщик\"");
    r.Account = QStringLiteral("40702810000000000777");
    r.CorrAccount = QStringLiteral("30101810100000000999");
    r.Bik = QStringLiteral("044525999");
    r.BankNameTown = QStringLiteral("АО Банк г. Химки");
    r.CounterpartyKpp = QStringLiteral("500901001");
    // The legal form is spelled out here and abbreviated in AccountPrintedName, which lets a test
    // tell the two apart. The refund test expects the abbreviated one in the recipient record.
    r.CounterpartyFullName = QStringLiteral("Закрытое акционерное общество \"Поставщик\"");
    // Paid through a correspondent bank.
    r.BankDetails = {QStringLiteral("Рсчет=40702810000000000777"), QStringLiteral("Банк=АО Банк"),
                     QStringLiteral("БанкМесто=г. Химки"), QStringLiteral("БанкКсчет=30101810100000000999"),
                     QStringLiteral("БанкБИК=044525999"), QStringLiteral("КБанк=ПАО Банк-корреспондент"),
                     QStringLiteral("КБанкМесто=г. Москва"), QStringLiteral("КБанкКсчет=30101810500000000111"),
                     QStringLiteral("КБанкБИК=044525111")};
    return r;
}

// The recipient served by the Treasury. It has no correspondent account, neither as a field nor in
// BankDetails, and its personal account is set only as a field, unlike in TreasuryPayer, where
// BankDetails names it too.
TExportRecipient TaxOffice()
{
    TExportRecipient r;
    r.Inn = QStringLiteral("7727406020");
    r.Kpp = QStringLiteral("770801001");
    r.AccountPrintedName = QStringLiteral("УФК по г. Москве (ИФНС России № 27)");
    // The flag goes together with the Treasury INN, the Treasury name and the personal account
    // below. Supplier sets none of the four.
    r.HasTreasury = true;
    r.TreasuryInn = QStringLiteral("7703123456");
    r.TreasuryName = QStringLiteral("УФК по г. Москве");
    r.PersonalAccount = QStringLiteral("04731000001");
    r.Branch = QStringLiteral("ГУ Банка России по ЦФО");
    r.Account = QStringLiteral("40101810045250010041");
    r.Bik = QStringLiteral("044525000");
    r.BankNameTown = QStringLiteral("ГУ Банка России г. Москва");
    r.CounterpartyKpp = QStringLiteral("770801001");
    r.CounterpartyFullName = QStringLiteral("ИФНС России № 27 по г. Москве");
    r.BankDetails = {QStringLiteral("Рсчет=40101810045250010041"), QStringLiteral("Банк=ГУ Банка России"),
                     QStringLiteral("БанкМесто=г. Москва"), QStringLiteral("БанкБИК=044525000")};
    return r;
}

}  // namespace

// Returns an order to a supplier, a tax order and an order with two rows, in that sequence.
// CashExpenseRequests takes them by index 0, 1 and 2, so a new order belongs at the end. They are
// not sorted by date: the third is older than the second.
std::vector<TExportPaymentOrder> PaymentOrders()
{
    std::vector<TExportPaymentOrder> orders;

    TExportPaymentOrder a;
    // The name repeats the number and the date as plain text. Change all three together, or the
    // name will contradict the fields.
    a.Name = QStringLiteral("Платежное поручение № 000045 от 12.03.2013");
    a.Number = QStringLiteral("000045");
    a.Date = QDate(2013, 3, 12);
    a.Amount = 1234.56;
    a.FinanceSource = QStringLiteral("ВБ");
    a.PayerInn = QStringLiteral("7701234567");
    a.PayerKpp = QStringLiteral("770101001");
    a.VidPl = QStringLiteral("0");
    a.VidOpl = QStringLiteral("01");
    // The blanks are part of the sample. The other two orders cover a bare "5" and a null string.
    a.OterPl = QStringLiteral(" 6 ");
    // The text has a "$" directly before a CR LF pair. Its VAT amount agrees with Amount: 1234.56
    // * 18 / 118 = 188.32. CashExpenseRequests repeats that figure in its Vat field.
    a.Purpose = QStringLiteral("Оплата по счету № 17 от 01.03.2013 за канцелярские товары$\r\n"
                               "в том числе НДС 18% - 188.32 руб.");
    a.Recipient = Supplier();
    a.Detail = QStringLiteral("012");
    // The braces fill the line in the order its members are declared: КБК, classification kind,
    // КОСГУ, a flag, a detail code, the amount. A member inserted among them would shift the
    // values. The single line carries the full document amount.
    a.Lines.push_back({QStringLiteral("07 02 4219900 001"), 0, QStringLiteral("340"), false, {}, 1234.56});
    orders.push_back(a);

    TExportPaymentOrder b;
    b.Name = QStringLiteral("Платежное поручение № 7 от 20.01.2014");
    b.Number = QStringLiteral("7");
    b.Date = QDate(2014, 1, 20);
    b.Amount = 15000;
    b.Tax = true;
    b.PayerInn = QStringLiteral("7701234567");
    b.PayerKpp = QStringLiteral("770101001");
    b.VidPl = QStringLiteral("1");
    b.OterPl = QStringLiteral("5");
    b.Purpose = QStringLiteral("Налог на доходы физических лиц за декабрь 2013 г.");
    b.Status = QStringLiteral("02");
    b.Kbk = QStringLiteral("18210102010011000110");
    // ОКАТО and ОКТМО are both filled here and in the next order, so an empty field never gives
    // away which of the two a record should carry.
    b.Okato = QStringLiteral("45286575000");
    b.Oktmo = QStringLiteral("45375000");
    b.Osnovan = QStringLiteral("ТП");
    b.TaxPeriod = QStringLiteral("МС.12.2013");
    // Three forms of "no value" occur in these orders: a single blank here, an empty but non-null
    // string in TypePl below, and a null QString for Osnovan in the next order. In Qt isEmpty() is
    // true for the last two but not for the blank.
    b.DeclNum = QStringLiteral(" ");
    b.TypePl = QStringLiteral("");
    b.ObligationCode = QStringLiteral("0123456");
    b.ObligationMonth = 1;
    b.Recipient = TaxOffice();
    b.Lines.push_back({QStringLiteral("18210102010011000110"), 1, QStringLiteral("211"), false, {}, 15000});
    orders.push_back(b);

    TExportPaymentOrder c;
    c.Name = QStringLiteral("Платежное поручение № 0012345678901 от 28.11.2013");
    c.Number = QStringLiteral("0012345678901");
    c.Date = QDate(2013, 11, 28);
    // Equals the sum of the two rows, 60000.25 + 40000.25 = 100000.50. Quarters are exact in
    // binary floating point, so these rows add up without a rounding error.
    c.Amount = 100000.5;
    c.FinanceSource = QStringLiteral("БТ");
    c.PayerInn = QStringLiteral("7701234567");
    c.PayerKpp = QStringLiteral("770101001");
    c.VidPl = QStringLiteral("3");
    c.OterPl = QString();
    // The pieces are joined by the compiler, so each needs its own trailing blank to keep words
    // apart. The line break here is a bare LF, while the first order uses CR LF, so both kinds are
    // covered.
    c.Purpose = QStringLiteral("Оплата по договору № 5/2013 от 15.01.2013 за поставку учебников и учебных пособий "
                               "для библиотеки школы, а также за доставку и разгрузку, согласно накладной № 88 "
                               "от 20.11.2013 и счету-фактуре № 88 от 20.11.2013\nБез налога (НДС)");
    c.Tax = true;
    c.Status = QStringLiteral("08");
    c.Kbk = QStringLiteral("18210202010061000160");
    c.Okato = QStringLiteral("45286575000");
    c.Oktmo = QStringLiteral("45375000");
    c.Osnovan = QString();
    c.TaxPeriod = QStringLiteral("0");
    c.DeclNum = QStringLiteral("12");
    c.DeclDate = QDate(2013, 10, 30);
    c.TypePl = QStringLiteral("ПЕ");
    c.Recipient = TaxOffice();
    c.Detail = QStringLiteral("012");
    c.Lines.push_back({QStringLiteral("07 02 4219900 001"), 0, QStringLiteral("310"), true, {}, 60000.25});
    // This row has a bare four-digit code where the first one has the full classification, so the
    // two rows differ in length of КБК as well as in КОСГУ.
    c.Lines.push_back({QStringLiteral("0702"), 0, QStringLiteral("340"), false, {}, 40000.25});
    // The rows must exist before they are indexed. The payer's target is set only on the first and
    // the recipient's only on the second, so a mix-up of the two sides shows.
    c.Lines[0].PayerTarget = QStringLiteral("01-123");
    c.Lines[1].RecipientTarget = QStringLiteral("02-456");
    c.SourceOfFunds = QStringLiteral("2");
    c.ObligationMonth = 11;
    // The vector holds copies, so the loop below has to go over orders and not over a, b and c,
    // and has to come after the last push to reach every line.
    orders.push_back(c);
    // Every line names a КБК and a КОСГУ found in the books.
    for (TExportPaymentOrder& order : orders)
        for (TExportClassLine& line : order.Lines)
            line.KbkFound = line.KosguFound = true;
    return orders;
}

// Two requests, the first with a cheque, a receipt date and two lines. CashWithdrawalRequests
// edits them by index, so their positions are fixed. KbkFound and KosguFound are not set here; the
// derived samples set them on their own copy.
std::vector<TExportCashRequest> CashRequests()
{
    std::vector<TExportCashRequest> requests;
    TExportCashRequest a;
    a.Name = QStringLiteral("Заявка в ОФК № 003 от 05.02.2007");
    a.Number = QStringLiteral("003");
    a.Date = QDate(2007, 2, 5);
    a.Amount = 1234.56;
    a.FinanceSource = QStringLiteral("БТ");
    a.ChequeSeries = QStringLiteral("АБ");
    a.ChequeNumber = QStringLiteral("1234567");
    a.ReceiptDate = QDate(2007, 2, 6);
    a.Position = QStringLiteral("Кассир");
    a.Employee = QStringLiteral("Сидорова Мария Петровна");
    a.IdentityKind = QStringLiteral("Паспорт гражданина РФ");
    a.IdentitySeries = QStringLiteral("45 03");
    a.IdentityNumber = QStringLiteral("123456");
    // Holds both quotation marks and a CR LF inside one field, two things a text format may have
    // to escape or flatten.
    a.IdentityIssuer = QStringLiteral("ОВД \"Арбат\"\r\nг. Москвы");
    a.IdentityDate = QDate(2003, 5, 14);
    a.SpecUk = QStringLiteral("Заработная плата");
    // Only this line has a detail code; the next has a null one and its flag set. Together they
    // make up the document amount: 1000 + 234.56 = 1234.56.
    a.Lines.push_back({QStringLiteral("07 02 4219900 001"), 0, QStringLiteral("211"), false,
                       QStringLiteral("012"), 1000});
    a.Lines.push_back({QStringLiteral("07 02 4219900 001"), 0, QStringLiteral("212"), true, QString(), 234.56});
    requests.push_back(a);

    // The cheque, the receipt date and the identity date are not assigned, so this request covers
    // an empty value for each of them.
    TExportCashRequest b;
    b.Name = QStringLiteral("Заявка в ОФК № 4 от 06.02.2007");
    b.Number = QStringLiteral("4");
    b.Date = QDate(2007, 2, 6);
    b.Amount = 500;
    b.FinanceSource = QStringLiteral("ВБ");
    b.Position = QStringLiteral("Водитель");
    b.Employee = QStringLiteral("Кузнецов Павел Андреевич");
    b.IdentityKind = QStringLiteral("Паспорт гражданина РФ");
    b.IdentitySeries = QStringLiteral("46 01");
    b.IdentityNumber = QStringLiteral("654321");
    b.IdentityIssuer = QStringLiteral("ОВД Химки");
    b.SpecUk = QStringLiteral("Командировочные");
    // No rows: one line from the header with the document amount.
    b.Lines.push_back({QStringLiteral("07 02 4219900 001"), 0, QStringLiteral("222"), false, QString(), 500});
    requests.push_back(b);
    return requests;
}

std::vector<TExportCancellation> Cancellations()
{
    TExportCancellation a;
    a.Name = QStringLiteral("Запрос на аннулирование заявки № 0008 от 14.03.2013");
    a.Number = QStringLiteral("0008");
    a.Date = QDate(2013, 3, 14);
    a.RequestCode = QStringLiteral("ZS");
    a.RequestNumber = QStringLiteral("3");
    a.RegistrationDate = QDate(2013, 3, 12);
    a.Note = QStringLiteral("Оплата ошибочно указана\r\nв заявке");
    TExportCancellation b;
    b.Name = QStringLiteral("Запрос на аннулирование заявки № 9 от 15.03.2013");
    b.Number = QStringLiteral("9");
    b.Date = QDate(2013, 3, 15);
    b.RequestCode = QStringLiteral("ZR");
    b.RequestNumber = QStringLiteral("17");
    b.Note = QString();   // not yet registered: the date stays empty
    return {a, b};
}

// The refund tests use both by position: index 0 goes to the tax office and index 1 to a supplier.
// The expected records in those tests spell out these values, so an edit here has to be repeated
// there.
std::vector<TExportRefund> RefundRequests()
{
    TExportRefund a;
    a.Name = QStringLiteral("Заявка на возврат № 0021 от 18.04.2013");
    a.Number = QStringLiteral("0021");
    a.Date = QDate(2013, 4, 18);
    a.Amount = 2500.5;
    // The assignment replaces the whole line, so the two flags must be set after it; set earlier,
    // they would fall back to their defaults.
    a.Line = {QStringLiteral("182 1 01 02010 01 1000"), 1, QStringLiteral("110"), false, {}, 2500.5};
    a.Line.KbkFound = a.Line.KosguFound = true;
    a.Target = QStringLiteral("01-123");
    a.SourceOfFunds = QStringLiteral("1");
    a.Okato = QStringLiteral("45286575000");
    a.OterPl = QStringLiteral("05");
    // The record is expected to hold another value than the one stored: the refund tests expect
    // "3" for this "0", and "0" for the "3" of the second request.
    a.VidPl = QStringLiteral("0");
    a.Purpose = QStringLiteral("Возврат излишне уплаченного налога\r\nпо решению № 5");
    a.BasisKind = QStringLiteral("5");
    a.BasisNumber = QStringLiteral("5");
    a.BasisDate = QDate(2013, 4, 15);
    a.Recipient = TaxOffice();
    TExportRefund b;
    b.Name = QStringLiteral("Заявка на возврат № 22 от 19.04.2013");
    b.Number = QStringLiteral("22");
    b.Date = QDate(2013, 4, 19);
    b.Amount = 100;
    b.Line = {QStringLiteral("07 02 4219900 001"), 0, QStringLiteral("340"), false, {}, 100};
    b.Line.KbkFound = b.Line.KosguFound = true;
    b.SourceOfFunds = QStringLiteral("2");
    b.OterPl = QStringLiteral("5");
    b.VidPl = QStringLiteral("3");
    b.Purpose = QStringLiteral("Возврат аванса");
    b.BasisKind = QStringLiteral("2");
    // BasisDate stays unset for this request, and the expected basis record has an empty field
    // after the number: "ZVDOCOSN|договор|Д-7||".
    b.BasisNumber = QStringLiteral("Д-7");
    b.Recipient = Supplier();
    // Has to follow the assignment of the whole recipient, which would bring the values back.
    // CounterpartyKpp stays filled, yet the test expects "0" for both the INN and the KPP.
    b.Recipient.Inn.clear();
    b.Recipient.Kpp.clear();
    return {a, b};
}

// The first clarification has initial and corrected lines, the second only a corrected one, so the
// second also covers an empty Initial list.
std::vector<TExportClarification> Clarifications()
{
    // Builds a line and puts the amount both in the line and in its classification, so the two
    // cannot differ. The old number and the КБК are read as UTF-8 because the old number may be
    // Cyrillic, as in "ИСХ"; fromLatin1 would turn each byte of it into a character of its own. It
    // suits the other two, which are plain digits.
    auto line = [](const char* npp, const char* old, const char* kbk, const char* kosgu, double amount) {
        TExportClarificationLine l;
        l.Npp = QString::fromLatin1(npp);
        l.NppOld = QString::fromUtf8(old);
        l.Okato = QStringLiteral("45286575000");
        l.Amount = amount;
        l.Class = {QString::fromUtf8(kbk), 0, QString::fromLatin1(kosgu), false, {}, amount};
        l.Class.KbkFound = l.Class.KosguFound = true;
        return l;
    };
    TExportClarification a;
    a.Name = QStringLiteral("Уведомление об уточнении платежа № 0005 от 20.05.2013");
    a.Number = QStringLiteral("0005");
    a.Date = QDate(2013, 5, 20);
    a.DocumentType = QStringLiteral("Платежное поручение");
    a.DocumentNumber = QStringLiteral("00045");
    a.DocumentDate = QDate(2013, 3, 12);
    a.RequestNumber = QStringLiteral("17");
    a.RequestDate = QDate(2013, 5, 18);
    // Differs from the INN of Supplier in the last digit, 5009012346 against 5009012345. That
    // difference is the correction this document reports, so the two must not be made equal.
    a.InnKag = QStringLiteral("5009012346");
    a.Counterparty = Supplier();
    // Initial lines have "ИСХ" in place of an old number. The two amounts add up to 1234.56, the
    // amount of the first payment order.
    a.Initial = {line("1", "ИСХ", "07 02 4219900 001", "340", 1000), line("2", "ИСХ", "07 02 4219900 001", "310", 234.56)};
    a.Initial[0].Target = QStringLiteral("01-123");
    a.Initial[0].Purpose = QStringLiteral("Уточнение\r\nплатежа");
    a.Initial[0].Note = QStringLiteral("Бумага");
    a.Corrected = {line("3", "1", "07 02 4219900 001", "340", 1000)};
    a.Corrected[0].Purpose = QStringLiteral("Уточнение ИНН");
    TExportClarification b;
    b.Name = QStringLiteral("Уведомление об уточнении платежа № 6 от 21.05.2013");
    b.Number = QStringLiteral("6");
    b.Date = QDate(2013, 5, 21);
    b.Receipt = true;
    b.DocumentType = QStringLiteral("Приходный документ");
    b.DocumentNumber = QStringLiteral("12");
    // The same personal account as in TreasuryPayer, so the sample fits that payer.
    b.LsUl = QStringLiteral("20736У12340");
    b.Counterparty = TaxOffice();
    b.CounterpartyIdentity = QStringLiteral("45 03 123456 выдан 14.05.2003 г. ОВД");
    // The old number "2" has no counterpart in this document, because Initial is empty; a lookup
    // by it finds nothing.
    b.Corrected = {line("1", "2", "182 1 01 02010 01 1000", "110", 0)};
    return {a, b};
}

// Three documents about one contract, each copied from the one before and then changed. Whatever
// is set on the first, such as the financing, the subject and the supplier, is therefore shared by
// all three unless overwritten.
std::vector<TExportStateContract> StateContracts()
{
    // The ids of the КБК and the КОСГУ are passed by hand next to their texts. The same text must
    // get the same id in every row, as 7 goes with "0702 4219900 001" and 3 with "340"; otherwise
    // grouping by id and by text would give different results.
    auto financing = [](const char* year, int kbkId, const char* kbk, int kind, int kosguId, const char* kosgu,
                        const char* source, double sum) {
        TExportFinancing f;
        f.Code = QString::fromLatin1(year);
        f.KbkId = kbkId;
        f.KosguId = kosguId;
        f.Class = {QString::fromUtf8(kbk), kind, QString::fromLatin1(kosgu), false, {}, sum};
        f.Class.KbkFound = f.Class.KosguFound = true;
        f.Source = QString::fromUtf8(source);
        f.Sum = sum;
        return f;
    };
    TExportStateContract a;
    a.Name = QStringLiteral("Сведения о ГК (его изменении) № 0003 от 10.10.2013");
    a.Number = QStringLiteral("0003");
    a.Date = QDate(2013, 10, 10);
    a.Type = 1;
    a.BudgetKind = 6;
    a.OffBudgetKind = 0;
    a.ChangeKind = QStringLiteral("1");
    a.ChangeBasis = QStringLiteral("Дополнительное соглашение № 1");
    a.PlacingWay = QStringLiteral("2");
    a.AuctionDate = QDate(2013, 9, 1);
    a.ContractDate = QDate(2013, 9, 15);
    a.Term = QDate(2014, 12, 31);
    a.ContractNumber = QStringLiteral("45");
    a.ContractText = QStringLiteral("Поставка учебников\r\nдля школы");
    a.ContractCode = QStringLiteral("ГК-45");
    a.NoticeNumber = QStringLiteral("0373100000113000045");
    // Both lists below add up to this sum. Financing: 50000 + 40000 + 10000 + 20000 + 5000 + 25000
    // = 150000. Subject: 70000 + 80000 = 150000. Keep the three in step when a row changes.
    a.ContractSum = 150000;
    // The rows are not sorted by year: 2013 comes first and again fourth, so adding up a year
    // cannot rely on neighbours. The last row matches the second in year, КБК and КОСГУ and
    // differs only in its source, so merging without the source would turn 40000 and 25000 into
    // 65000.
    a.Financing = {financing("2013", 7, "0702 4219900 001", 0, 3, "340", "БТ", 50000),
                   financing("2014", 7, "0702 4219900 001", 0, 3, "340", "БТ", 40000),
                   financing("2015", 7, "0702 4219900 001", 0, 3, "340", "БТ", 10000),
                   financing("2013", 7, "0702 4219900 001", 0, 2, "310", "БТ", 20000),
                   financing("2014", 9, "182 01 05 0201 01 0000", 2, 2, "310", "БТ", 5000),
                   financing("2014", 7, "0702 4219900 001", 0, 3, "340", "ВБ", 25000)};
    // The numbers are price, quantity and sum: 350 * 200 = 70000. The second item has null codes
    // and a quantity of 1, so its price equals its sum.
    a.Subject = {{QStringLiteral("Учебник \"Математика\""), QStringLiteral("9531110"), QStringLiteral("796"), 350, 200, 70000},
                 {QStringLiteral("Доставка"), QString(), QString(), 80000, 1, 80000}};
    a.SupplierName = QStringLiteral("Закрытое акционерное общество \"Поставщик\"");
    a.SupplierAddress = QStringLiteral("141400, Московская обл., г. Химки, ул. Ленина, д. 1");
    a.SupplierInn = QStringLiteral("5009012345");
    a.SupplierKpp = QStringLiteral("500901001");
    TExportStateContract e = a;
    e.Name = QStringLiteral("Сведения об исполнении (о прекращении действия) ГК № 4 от 20.12.2014");
    e.Number = QStringLiteral("4");
    e.Date = QDate(2014, 12, 20);
    e.Type = 0;
    // The first document has no registry number; this one and the copy made from it do. The digits
    // are the same as in NoticeNumber, so finding them in a record does not show which field was
    // written.
    e.RegistryNumber = QStringLiteral("0373100000113000045");
    e.ExecutionDate = QDate(2014, 12, 19);
    e.ConfirmationDate = QDate(2014, 12, 18);
    e.ConfirmationNumber = QStringLiteral("77");
    e.ConfirmationText = QStringLiteral("Акт приемки");
    // Keeps the name, number, date and execution date of the execution document. Type goes back to
    // 1, as in the first document, so Type by itself does not tell a termination from a change.
    TExportStateContract t = e;
    t.Type = 1;
    // Less than the contract sum: 150000 - 90000 leaves 60000 unpaid at termination.
    t.Paid = 90000;
    t.ConfirmationNumber.clear();
    // The copy brought the date and number of the execution document, so both have to be emptied.
    // A default QDate is null and not valid.
    t.ConfirmationDate = QDate();
    t.ConfirmationText = QStringLiteral("Соглашение о расторжении");
    t.Reason = QStringLiteral("по соглашению сторон");
    return {a, e, t};
}

// Moves the two cash requests to later dates and adds what the newer format needs. The first gets
// a third row, the second keeps its single header line.
std::vector<TExportCashRequest> CashWithdrawalRequests()
{
    std::vector<TExportCashRequest> requests = CashRequests();
    // The references a and b stay valid because requests itself does not grow below; only the
    // Lines of its first element do.
    TExportCashRequest& a = requests[0];
    a.Name = QStringLiteral("Заявка в ОФК № 003 от 05.02.2013");
    a.Date = QDate(2013, 2, 5);
    a.IdentityKind = QStringLiteral("Паспорт гражданина Российской Федерации");
    a.ValidUntil = QDate(2013, 2, 15);
    a.LimitDate = QDate(2013, 2, 8);
    a.ObligationCode = QStringLiteral("0373100000113000045");
    a.LinesFromRows = true;
    a.Lines[0].CashSymbol = QStringLiteral("50");
    a.Lines[0].SourceCode = QStringLiteral("1");
    a.Lines[0].Target = QStringLiteral("01-123");
    // Blanks at both ends and a CR LF in the middle, so trimming and line-break handling are both
    // exercised.
    a.Lines[0].Note = QStringLiteral(" Заработная плата\r\nза январь ");
    a.Lines[0].Description = QStringLiteral("Зарплата");
    a.Lines[0].SumWithoutVat = 1000;
    a.Lines[1].CashSymbol = QStringLiteral("51");
    a.Lines[1].SourceCode = QStringLiteral("2");
    a.Lines[1].Note = QStringLiteral("Пособие");
    a.Lines[1].SumWithoutVat = 234.56;
    // A full copy taken before the push, so it keeps the symbol "50", the source code and the
    // description of the first row. The symbols then run 50, 51, 50, and equal ones are not
    // neighbours: 50 totals 1000.10 and 51 totals 234.56.
    TExportClassLine third = a.Lines[0];
    third.Amount = third.SumWithoutVat = 0.1;
    third.Target.clear();
    third.Note.clear();
    a.Lines.push_back(third);
    // The new row raises the total: 1000 + 234.56 + 0.1 = 1234.66. Neither 234.56 nor 0.1 is exact
    // in binary, so compare such sums rounded to kopecks.
    a.Amount = 1234.66;
    TExportCashRequest& b = requests[1];
    b.Name = QStringLiteral("Заявка в ОФК № 4 от 06.02.2013");
    b.Date = QDate(2013, 2, 6);
    b.LinesFromRows = false;
    // Runs last so that the added row and the header line of the second request get the flags too.
    for (TExportCashRequest& request : requests)
        for (TExportClassLine& line : request.Lines)
            line.KbkFound = line.KosguFound = true;
    return requests;
}

// Each request is a copy of the payment order at the same index, changed where a cash-expense
// request differs. The payer codes, amount, recipient and purpose come from the order.
std::vector<TExportPaymentOrder> CashExpenseRequests()
{
    const std::vector<TExportPaymentOrder> orders = PaymentOrders();
    TExportPaymentOrder a = orders[0];
    a.Name = QStringLiteral("Заявка на кассовый расход № 000045 от 12.03.2013");
    a.RequestType = QStringLiteral("1");
    a.ExecutionDate = QDate(2013, 3, 14);
    a.ObligationCode = QStringLiteral("0373100000113000045");
    a.Vat = 188.32;
    a.Oktmo = QStringLiteral("0");   // no ОКТМО: the ОКАТО goes instead
    a.Okato = QStringLiteral("45286575000");
    a.BasisKind = QStringLiteral("3");
    a.BasisNumber = QStringLiteral("17");
    a.BasisDate = QDate(2013, 3, 1);
    a.BasisText = QStringLiteral("Счет на оплату\r\nканцтоваров");
    a.Contract.Found = true;
    a.Contract.RegistryNumber = QStringLiteral("0373100000113000045");
    a.Contract.Code = QStringLiteral("ГК-5/2013");
    a.Contract.Date = QDate(2013, 1, 15);
    a.Contract.Comment = QStringLiteral("Поставка канцелярских товаров");
    a.SourceOfFunds = QStringLiteral("1");
    a.LinesFromRows = true;
    // The order's single line is dropped and replaced by two rows with the same total, 1000 +
    // 234.56 = 1234.56, so the inherited Amount still holds.
    a.Lines.clear();
    TExportClassLine first{QStringLiteral("07 02 4219900 001"), 0, QStringLiteral("340"), false, {}, 1000};
    first.PayerTarget = QStringLiteral("01-123");
    first.RecipientTarget = QStringLiteral("02-456");
    // The recipient's side has a classification of its own, with another kind, КБК and КОСГУ than
    // the payer's. The second row sets none of it, which covers the case without one.
    first.RecipientKbkFound = true;
    first.RecipientClassificationKind = 2;
    first.RecipientKbkCode = QStringLiteral("182 1 01 02010 01 1000");
    first.RecipientKosguCode = QStringLiteral("110");
    first.Purpose = QStringLiteral("Бумага");
    first.Note = QStringLiteral(" Бумага офисная\r\nА4 ");
    TExportClassLine second{QStringLiteral("07 02 4219900 001"), 0, QStringLiteral("310"), true, {}, 234.56};
    second.Purpose = QStringLiteral("Степлеры");
    a.Lines = {first, second};

    TExportPaymentOrder b = orders[1];
    b.Name = QStringLiteral("Заявка на кассовый расход № 7 от 20.01.2014");
    b.RequestType = QStringLiteral("2");
    b.BasisKind = QStringLiteral("8");
    // The same digits as in Kbk, inherited from the order. A test that looks for them must check
    // the position of the field too.
    b.Uin = QStringLiteral("18210102010011000110");
    b.Advance = true;
    b.LinesFromRows = false;
    b.Lines[0].Note = QStringLiteral("НДФЛ");

    TExportPaymentOrder c = orders[2];
    c.Name = QStringLiteral("Заявка на кассовый расход № 0012345678901 от 28.11.2013");
    // Only the flag changes. The КБК, status and other tax fields of the order stay filled, so
    // code that judged by them would take this for a tax request.
    c.Tax = false;
    c.RequestType = QStringLiteral("2");
    c.BasisKind = QStringLiteral("0");
    c.Contract.Found = true;   // named, but a request without a basis writes no basis records
    c.Contract.Code = QStringLiteral("Д-12");
    c.LinesFromRows = true;
    std::vector<TExportPaymentOrder> requests = {a, b, c};
    // Needed for the two rows built above, which start without the flags; the lines copied from
    // the orders already have them.
    for (TExportPaymentOrder& request : requests)
        for (TExportClassLine& line : request.Lines)
            line.KbkFound = line.KosguFound = true;
    return requests;
}

}  // namespace ExportSamples
