#pragma once
// The Windows data set of the transfer tests: the old chart with an enumeration, an operation with
// a sub-operation and entry templates, totals rows of the balance period and others, and a journal
// of posted and unposted documents with a header and rows; the mapping rows over it.

#include "tMigrationFixture.h"

#include <QTemporaryDir>

namespace tMigration {

struct TWinSet
{
    QTemporaryDir Dir;
    QString Folder, Failure;
    int LegalEntity = 0;
    bool Write(const char* file, const char* columns, const QStringList& rows)
    {
        if (Failure.isEmpty())
            Failure = WriteDbf(Folder + QString::fromLatin1(file), QString::fromLatin1(columns), rows);
        return Failure.isEmpty();
    }
    // The old legal entity id of the totals rows is the test's own (the old and new legal
    // entities share their ids in this format).
    explicit TWinSet(int legalEntity)
    {
        Folder = Dir.path() + QLatin1Char('/');
        const QString le = QString::number(legalEntity);
        Write("SET0002.DBF", "ID_ N(9,0); CODE_ C(20); DESCR_ C(60); IDSC1_ N(9,0); IDSC2_ N(9,0); IDSC3_ N(9,0); ELEMENT_ C(1)",
              {"(2, '92.2', 'Расчеты', 0, 0, 0, '1')", "(3, '93.5', 'Прочее', 0, 0, 0, '1')",
               "(5, '96.7', 'Счет из старого плана', 9006, 0, 0, '1')"});
        Write("SET0001.DBF", "ID_ N(9,0); CODE_ C(20); DESCR_ C(60)", {"(9006, 'ENUM0001', 'Виды расчетов')"});
        Write("SET0004.DBF", "ID_ N(9,0); CONNECT_ N(9,0); CODE_ C(20); DESCR_ C(60)",
              {"(1, 9006, '1', 'Первый')", "(2, 9006, '2', 'Второй')", "(3, 9007, '1', 'Чужой')"});
        Write("SET0009.DBF", "ID_ N(9,0); CONNECT_ N(9,0); DESCR_ C(60); IDACCFBS_ N(9,0); IDACCFKS_ N(9,0)",
              {"(10, 0, 'Оплата поставщику', 2, 3)"});
        Write("SET0013.DBF", "ID_ N(9,0); OWNER_ N(9,0); DESCR_ C(60); IDACCFBS_ N(9,0)", {"(20, 10, 'Выручка', 3)"});
        Write("SET0010.DBF", "ID_ N(9,0); OWNER_ N(9,0); DESCR_ C(60); ALGORITM_ C(60); SHACCDT_ C(20); SHACCCT_ C(20); ISLOCAL_ C(1); ELEMENT_ C(1)",
              {"(1, 10, 'Первая', 'ДОК.СУМ.', 'СчТЧ', 'КСчТЧ', '1', '1')", "(2, 10, 'Вторая', 'ДОК.СУМ.', 'СчТЧ', 'КСчТЧ', '1', '1')",
               "(3, 11, 'Чужая', 'ДОК.СУМ.', 'СчТЧ', 'КСчТЧ', '1', '1')"});
        Write("REG0001.dbf",
              "ID_ N(9,0); IDACC_ N(9,0); IDANL1_ N(9,0); IDANL2_ N(9,0); IDANL3_ N(9,0); IDANL4_ N(9,0); IDANL5_ N(9,0); "
              "IDURL_ N(9,0); IDUA_ N(9,0); PERIOD_ D; SALDOB_ N(15,2)",
              {QStringLiteral("(1, 2, 0, 0, 0, 0, 0, %1, 0, datetime.date(2006, 1, 1), 500)").arg(le),
               QStringLiteral("(2, 2, 0, 0, 0, 0, 0, %1, 0, datetime.date(2006, 1, 1), 250.25)").arg(le),
               QStringLiteral("(3, 3, 0, 0, 0, 0, 0, %1, 0, datetime.date(2006, 1, 1), 0)").arg(le),
               QStringLiteral("(4, 3, 0, 0, 0, 0, 0, %1, 0, datetime.date(2005, 1, 1), 70)").arg(le),
               QStringLiteral("(5, 4, 0, 0, 0, 0, 0, %1, 0, datetime.date(2006, 1, 1), 30)").arg(le)});
        Write("JURN0001.DBF",
              "ID_ N(9,0); CONNECT_ N(9,0); IDHOPER_ N(9,0); DOCDATE_ D; DOCNUM_ C(20); ISPOST_ C(1); DOCSUM_ N(15,2); IDURL_ N(9,0)",
              {QStringLiteral("(1, 0, 10, datetime.date(2006, 2, 3), 'В-1', '1', 100, %1)").arg(le),
               QStringLiteral("(2, 0, 10, datetime.date(2006, 2, 1), 'В-2', '0', 50, %1)").arg(le),
               QStringLiteral("(3, 0, 99, datetime.date(2006, 2, 2), 'В-3', '1', 10, %1)").arg(le),
               QStringLiteral("(4, 0, 10, datetime.date(2005, 12, 1), 'В-4', '1', 10, %1)").arg(le)});
        Write("DOCH1901.dbf", "ID_ N(9,0); CONNECT_ N(9,0); DESCR_ C(60)", {"(7, 1, 'Шапка 1')"});
        Write("DOCT1901.dbf",
              "ID_ N(9,0); CONNECT_ N(9,0); NPP_ N(5,0); SUM_ N(15,2); IDACCBS_ N(9,0); IDANL1BS_ N(9,0); IDACCKS_ N(9,0); "
              "IDANL1KS_ N(9,0); DESCR_ C(60); IDPOPER_ N(9,0)",
              {"(1, 1, 1, 100, 2, 0, 3, 0, 'Строка 1', 20)", "(2, 2, 1, 50, 3, 0, 2, 0, 'Строка 2', 0)"});
    }
};

// Prepares the run over the set: Windows format, the folder, the dates 01.01.2006-31.03.2006, the
// legal entity, the old accounts 2 and 3 mapped onto 92.2 ("ПН") and 93.5 ("НП"), the operation
// 10 and its sub-operation 20 to be copied for documents of the kind given.
bool PrepareWinRun(TUpgrade& up, const QString& folder, const TAccounts& accounts, int legalEntity, int kind);

}  // namespace tMigration
