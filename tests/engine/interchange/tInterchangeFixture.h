#pragma once
// The interchange loader's suites: the documents configuration of a storage kind with the codes
// of the classification books the fixture files name, the fixture files written once by python3,
// the main window's message list caught, and the stored rows read back with isql-fb or
// python3-dbfread.

#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/interchange/uLoadDocument.h"
#include "shell/console/uAppConsole.h"

#include <QDate>
#include <QDir>
#include <QList>
#include <QMap>
#include <QStringList>

#include <array>
#include <ostream>
#include <utility>

QT_BEGIN_NAMESPACE
// QString values in the failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace tInterchangeFixture {

inline const QString kPayments = QStringLiteral("ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ");
inline const QString kStatement = QStringLiteral("ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА");
inline const QString kAppropriations = QStringLiteral("ДИ_АССИГНОВАНИЯ");
inline const QString kDebts = QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ");
inline const QString kAccounts = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА");
inline const QString kParties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
inline const QString kRecipients = QStringLiteral("СПРАВОЧНИК.ПУ_ПОЛУЧАТЕЛИ");
inline const QString kPpp = QStringLiteral("СПРАВОЧНИК.ППП");
inline const QString kFkr = QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЫ");
inline const QString kKcsr = QStringLiteral("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ");
inline const QString kKvr = QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ");
inline const QString kEkr = QStringLiteral("СПРАВОЧНИК.КОСГУ");

// The folder of the fixture files (written at the first call).
QDir FixtureFiles();
// The folder of the exchange fixture files, written at the first call for the program version
// and the form codes of the configuration's kinds.
QDir ExchangeFiles();
// The folder of the statement workbooks, written at the first call: the ".xls" ones by python3-xlwt,
// the ".vts" one by our workbook engine.
QDir StatementFiles();
// The option _ORGTYPE_ of the configuration (0 head organisation, 1 institution keeping its books
// here), written as the options form writes it.
void SetOrgType(tDocumentsHost::TDocumentsHost& host, int type);
// An entry of the legal entity: date, debit account and analytics, credit account and analytics,
// amount.
struct TEntry
{
    QDate Date;
    int Debit;
    std::array<int, 5> DtAnl;
    int Credit;
    std::array<int, 5> CtAnl;
    double Sum;
};
// The entries written into the journal of entries, posted, and posted into the bookkeeping totals.
void PostEntries(int entity, const QList<TEntry>& entries);
// The program version the loader compares the file's "Версия" with.
QString OwnProgramVersion();
// Stored rows of a document's rows table (physical name) as the independent readers see them:
// the columns joined by "|" (numbers with a fraction as 0.00, whole numbers without), in NPP_
// order; the first column must be NPP_. LS_ stays the text it is.
QStringList StoredColumns(tDocumentsHost::TDocumentsHost& host, tDocumentFixture::TDocumentsDb& db, const QString& table,
                          int id, const QStringList& columns);

// The texts the status line shows while it lives (the console's status panel).
class TStatusTexts
{
public:
    explicit TStatusTexts(TAppConsole& console) : FConsole(console)
    {
        FConsole.StatusPanelHook = [this](int panel, const QString& text) {
            if (panel == 1)
                Texts << text;
        };
    }
    ~TStatusTexts() { FConsole.StatusPanelHook = nullptr; }
    // The texts shown and taken away since the last call.
    QStringList Take() { return std::exchange(Texts, {}); }
    QStringList Texts;

private:
    TAppConsole& FConsole;
};

template <bool Dbf>
class TInterchangeSuite : public tDocumentFixture::TDocumentsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tDocumentFixture::TDocumentsSuite<Dbf>::SetUp();
        PrepareBooks(this->Host());
        this->Host().MonitorHook = [this](const QString& line) { Messages << line; };
    }
    void TearDown() override { this->Host().MonitorHook = nullptr; }

public:
    QStringList Messages;
    QString File(const char* name) { return FixtureFiles().filePath(QString::fromUtf8(name)); }
    QDir FilesDir() { return FixtureFiles(); }
    int Code(const QString& book, const char* code) { return Interchange::TCodeBook(book).Find(QString::fromUtf8(code)); }
    int BookCount(const QString& book) { return CountRows(book, QString()); }
    int Documents(const QString& kind)
    {
        return CountRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("IDCODE_ = %1").arg(this->Host().KindId(kind)));
    }
    int AllPaymentRows() { return CountRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ"), QString()); }
    QMap<QString, QString> JournalRow(int id)
    {
        QMap<QString, QString> row;
        for (const auto& [k, v] : ReadRowById(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), id))
            row.insert(k, v);
        return row;
    }
    // The rows of a payment-documents interchange document as the independent readers see them:
    // "NPP|PNUM|d.M.yyyy|LS|IDPOLUCH|SUM|IDPPP|IDFKR|IDKCSR|IDKVR|IDEKR" in row order.
    QStringList StoredPaymentRows(int id) { return StoredRows(this->Host(), *this->Db, id); }

    static void PrepareBooks(tDocumentsHost::TDocumentsHost& host);
    static int CountRows(const QString& tableKey, const QString& condition);
    static QStringList StoredRows(tDocumentsHost::TDocumentsHost& host, tDocumentFixture::TDocumentsDb& db, int id);
};

void PrepareBooksOnce(tDocumentsHost::TDocumentsHost& host);
// The element of the book with the code, added with the name when the book has none yet: the
// suites of a program share one element per code whichever of them runs first, so that a lookup
// by code finds the one a test wrote its rows with.
int CodeOrAdd(tDocumentsHost::TDocumentsHost& host, const QString& book, const char* code, const char* name);

// The institutions, accounts and limit kinds the appropriations workbooks name (once per storage):
// a school with its budget account, a kindergarten coded for the numbered article, a gymnasium
// with one account, and a lyceum in the group coded as the target article.
struct TAppropriationBooks {
    int School5 = 0, Kindergarten = 0, Gymnasium = 0, Group = 0, Lyceum = 0;
    int Heat = 0, Power = 0, Water = 0;
};
TAppropriationBooks PrepareAppropriationBooks(tDocumentsHost::TDocumentsHost& host);
// The suppliers and articles the debts workbook names (once per storage): two suppliers, the
// articles 223 and 225 with the details "001" (heat) and "005" (repair).
struct TDebtBooks {
    int Heat = 0, Ivanov = 0, A223 = 0, A225 = 0, D001 = 0, D005 = 0;
};
TDebtBooks PrepareDebtBooks(tDocumentsHost::TDocumentsHost& host);
int CountTableRows(const QString& tableKey, const QString& condition);
QStringList StoredPaymentRowsOf(tDocumentsHost::TDocumentsHost& host, tDocumentFixture::TDocumentsDb& db, int id);

template <bool Dbf> void TInterchangeSuite<Dbf>::PrepareBooks(tDocumentsHost::TDocumentsHost& host)
{
    PrepareBooksOnce(host);
}
template <bool Dbf> int TInterchangeSuite<Dbf>::CountRows(const QString& tableKey, const QString& condition)
{
    return CountTableRows(tableKey, condition);
}
template <bool Dbf>
QStringList TInterchangeSuite<Dbf>::StoredRows(tDocumentsHost::TDocumentsHost& host, tDocumentFixture::TDocumentsDb& db, int id)
{
    return StoredPaymentRowsOf(host, db, id);
}

}  // namespace tInterchangeFixture
