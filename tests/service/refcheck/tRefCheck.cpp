// Reference-book template sets on both storages: a configuration's books exported into a folder,
// the configuration then changed by hand, the check listing exactly the differences made, their
// application bringing the books back (read by isql-fb / python3-dbfread) so that a new forming
// finds nothing; the safe behaviours: a file replaced only when complete, an unreadable file named
// and never taken for an empty book, the deletion mark instead of a physical deletion, the clearing
// of the current user's rows only.

#include "tDocumentFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "service/refcheck/uRefBookRows.h"
#include "service/refcheck/uRefCheck.h"
#include "service/refcheck/uRefTemplateExport.h"
#include "service/refcheck/uSetRefShablonForm.h"
#include "service/refcheck/uCheckReferenceForm.h"
#include "service/refcheck/uGridInfoForm.h"
#include "core/util/uWindowNames.h"
#include "core/util/uImages.h"
#include "core/util/uOwnerDraw.h"
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uColumnSetupForm.h"
#include "windows/references/uReferencesRegistration.h"
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTableWidget>
#include "core/util/uMessageBox.h"
#include "tScreenshots.h"

#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tDocumentFixture;

// Texts of failed comparisons as texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QString kCatalogue = QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ");
const QString kCounterparties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
const QString kWarehouses = QStringLiteral("СПРАВОЧНИК.СКЛАДЫ");
const QString kEnumerations = QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ");
const QString kUnits = QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ");

QString Physical(const QString& key)
{
    TDnDataSet probe(nullptr, key);
    return probe.PhysicalTableName();
}

// The rows of a working table of the current user: "<CODE_>|<CONDITION_>" (differences) sorted.
QStringList DifferenceRows()
{
    TDnDataSet rows(nullptr, TRefCheck::kDifferencesKey, -1);
    EXPECT_TRUE(rows.Open());
    QStringList out;
    auto* s = rows.ctClientDataSet1;
    for (s->First(); !s->Eof(); s->Next())
        out << s->FieldByName(QStringLiteral("CODE_"))->AsString().trimmed() + QLatin1Char('|')
                   + s->FieldByName(QStringLiteral("CONDITION_"))->AsString().trimmed();
    out.sort();
    return out;
}

QStringList ObjectRows()
{
    TDnDataSet rows(nullptr, TRefCheck::kObjectsKey, -1);
    EXPECT_TRUE(rows.Open());
    QStringList out;
    auto* s = rows.ctClientDataSet1;
    for (s->First(); !s->Eof(); s->Next())
        out << s->FieldByName(QStringLiteral("KIND_"))->AsString().trimmed() + QLatin1Char('|')
                   + s->FieldByName(QStringLiteral("MODE_"))->AsString().trimmed();
    out.sort();
    return out;
}

}  // namespace

template <bool Dbf>
class RefTemplateSets : public TDocumentsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        TDocumentsSuite<Dbf>::SetUp();
        ASSERT_TRUE(Folder.isValid());
        TRefCheck(Folder.path()).Clear();
    }
    void TearDown() override
    {
        SetTemplateBooks(false, {kCatalogue, kCounterparties, kWarehouses, kUnits});
        TRefCheck(Folder.path()).Clear();
    }
    void SetTemplateBooks(bool on, const QStringList& keys = {kCatalogue, kCounterparties, kWarehouses})
    {
        TDnDataSet catalogue(nullptr, kCatalogue, -1);
        ASSERT_TRUE(catalogue.Open());
        for (const QString& key : keys) {
            ASSERT_TRUE(catalogue.LocateRecord(QStringLiteral("_KIND_"), cds::Value(key), false, 0)) << key.toStdString();
            catalogue.Edit();
            catalogue.SetFieldValue(QStringLiteral("_ISSHABLON_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
            catalogue.Post();
        }
        ASSERT_TRUE(catalogue.ApplyUpdates());
    }
    // The books exported into the template folder, marked for template sets only meanwhile.
    void ExportBooks(const QStringList& books)
    {
        SetTemplateBooks(true, books);
        QString error;
        const bool exported = RefTemplates::ExportTemplates(Folder.path(), &error);
        SetTemplateBooks(false, books);
        ASSERT_TRUE(exported) << error.toStdString();
    }
    int Row(const QString& key, const QString& code, const QString& descr, int parent = 0, bool element = true,
            const QVariantMap& more = {})
    {
        QVariantMap v = more;
        v.insert(QStringLiteral("CODE_"), code);
        v.insert(QStringLiteral("DESCR_"), descr);
        v.insert(QStringLiteral("PARENT_"), parent);
        v.insert(QStringLiteral("ELEMENT_"), element ? QStringLiteral("1") : QStringLiteral("0"));
        return this->Host().AddRow(key, v);
    }
    // One column of a row by id written through the data layer (both storages alike).
    void Update(const QString& key, int id, const QString& column, const cds::Value& value)
    {
        TDnDataSet set(nullptr, key, -1);
        set.AddCondition(QStringLiteral("(ID_ = ") + QString::number(id) + QLatin1Char(')'), true);
        ASSERT_TRUE(set.Open());
        ASSERT_TRUE(set.LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, 0));
        set.Edit();
        set.ctClientDataSet1->FieldByName(column)->SetValue(value);
        set.Post();
        ASSERT_TRUE(set.ApplyUpdates());
    }
    void Delete(const QString& key, int id)
    {
        TDnDataSet set(nullptr, key, -1);
        set.AddCondition(QStringLiteral("(ID_ = ") + QString::number(id) + QLatin1Char(')'), true);
        ASSERT_TRUE(set.Open());
        ASSERT_TRUE(set.LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, 0));
        set.MarkDeleted(QStringLiteral("1"), true);
        ASSERT_TRUE(set.ApplyUpdates());
    }
    // The columns of every row of a physical table, read by isql-fb or python3-dbfread: "v1|v2|…".
    QStringList ReadStored(const QString& table, const QStringList& columns)
    {
        if (this->Host().Kind == QLatin1String("INTERBASE")) {
            QStringList parts;
            for (const QString& col : columns)
                parts << QStringLiteral("COALESCE(TRIM(CAST(%1 AS VARCHAR(200))), '')").arg(col);
            return IsqlRows(this->Host(), QStringLiteral("SELECT 'R|' || ") + parts.join(QStringLiteral(" || '|' || ")) + QStringLiteral(" FROM ") + table);
        }
        QString file = this->Host().Location + QLatin1Char('/') + table + QStringLiteral(".DBF");
        if (!QFile::exists(file))
            file = this->Host().Location + QLatin1Char('/') + table.toLower() + QStringLiteral(".dbf");
        return DbfRows(file, columns);
    }
    // The rows of a book whose code begins with "R", read by isql-fb or python3-dbfread:
    // "CODE_|DESCR_|DEL_|parent's code|warehouse's code", sorted.
    QStringList StoredByCode(const QString& key)
    {
        const QString table = Physical(key);
        const QString warehouses = Physical(kWarehouses);
        QStringList raw, rawWarehouses;
        const bool withWarehouse = key == kCounterparties;
        const QStringList columns = {QStringLiteral("ID_"), QStringLiteral("CODE_"), QStringLiteral("DESCR_"), QStringLiteral("DEL_"),
                                     QStringLiteral("PARENT_"), withWarehouse ? QStringLiteral("IDSCLAD_") : QStringLiteral("PARENT_")};
        auto read = [this](const QString& t, const QStringList& cols) { return ReadStored(t, cols); };
        raw = read(table, columns);
        rawWarehouses = read(warehouses, {QStringLiteral("ID_"), QStringLiteral("CODE_")});
        QHash<QString, QString> codes, warehouseCodes;
        for (const QString& r : raw)
            codes.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1, 1));
        for (const QString& r : rawWarehouses)
            warehouseCodes.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1, 1));
        QStringList out;
        for (const QString& r : raw) {
            const QStringList f = r.split(QLatin1Char('|'));
            if (!f.value(1).startsWith(QLatin1Char('R')))
                continue;
            const QString del = (f.value(3) == QLatin1String("1") || f.value(3) == QLatin1String("True")) ? QStringLiteral("1") : QStringLiteral("0");
            out << f.value(1) + QLatin1Char('|') + f.value(2) + QLatin1Char('|') + del + QLatin1Char('|') + codes.value(f.value(4))
                       + QLatin1Char('|') + (withWarehouse ? warehouseCodes.value(f.value(5)) : QString());
        }
        out.sort();
        return out;
    }
    QTemporaryDir Folder;
};

using Storages = ::testing::Types<std::false_type, std::true_type>;
template <class T>
class RefTemplateSetsT : public RefTemplateSets<T::value>
{
};
TYPED_TEST_SUITE(RefTemplateSetsT, Storages);

// The whole road: export, changes by hand, the check's list, marking, application, and a new
// forming that finds nothing.
TYPED_TEST(RefTemplateSetsT, ExportCheckApplyRoundTrip)
{
    const QString kag = Physical(kCounterparties), sclad = Physical(kWarehouses);
    // The reference configuration.
    const int s01 = this->Row(kWarehouses, QStringLiteral("RS01"), QStringLiteral("Склад основной"));
    const int s02 = this->Row(kWarehouses, QStringLiteral("RS02"), QStringLiteral("Склад второй"));
    const int g1 = this->Row(kCounterparties, QStringLiteral("RG1"), QStringLiteral("Поставщики"), 0, false);
    const int g2 = this->Row(kCounterparties, QStringLiteral("RG2"), QStringLiteral("Покупатели"), 0, false);
    const int k1 = this->Row(kCounterparties, QStringLiteral("RK1"), QStringLiteral("ООО Альфа"), g1, true, {{QStringLiteral("IDSCLAD_"), s01}});
    const int k2 = this->Row(kCounterparties, QStringLiteral("RK2"), QStringLiteral("ООО Бета"), g1, true, {{QStringLiteral("IDSCLAD_"), s02}});
    const int k3 = this->Row(kCounterparties, QStringLiteral("RK3"), QStringLiteral("ООО Гамма"), g2);
    const int k4 = this->Row(kCounterparties, QStringLiteral("RK4"), QStringLiteral("ООО Дельта"), g1, true, {{QStringLiteral("IDSCLAD_"), s02}});
    const int k5 = this->Row(kCounterparties, QStringLiteral("R1.1.0"), QStringLiteral("ООО Общее"), g1);
    ASSERT_GT(k5, 0);
    this->SetTemplateBooks(true);

    QString error;
    int calls = 0;
    ASSERT_TRUE(RefTemplates::ExportTemplates(this->Folder.path(), &error, [&](const RefTemplates::TExportProgress&) { ++calls; }))
        << error.toStdString();
    EXPECT_EQ(calls, 4);
    for (const QString& code : {QStringLiteral("SET0001"), kag, sclad}) {
        const QString file = this->Folder.filePath(code + QStringLiteral(".CDS"));
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}), 0) << file.toStdString();
        TRefBookRows rows;
        ASSERT_TRUE(RefBookRows::ReadTemplateFile(file, rows, &error)) << error.toStdString();
        EXPECT_GT(rows.Rows.size(), 0u);
    }
    EXPECT_TRUE(QDir(this->Folder.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());

    // The target configuration: a record missing from the template, a new record under a new
    // parent, a changed name, a changed reference, the same reference under another id, and the
    // code "R1.1" for the template's "R1.1.0" under one name.
    this->Row(kCounterparties, QStringLiteral("RK9"), QStringLiteral("ООО Лишнее"), g1);
    this->Delete(kCounterparties, k3);
    this->Delete(kCounterparties, g2);
    this->Update(kCounterparties, k2, QStringLiteral("DESCR_"), cds::Value(QStringLiteral("ООО Бета и К")));
    const int s03 = this->Row(kWarehouses, QStringLiteral("RS03"), QStringLiteral("Склад третий"));
    this->Update(kCounterparties, k1, QStringLiteral("IDSCLAD_"), cds::Value(s03));
    this->Delete(kWarehouses, s02);
    const int s02b = this->Row(kWarehouses, QStringLiteral("RS02"), QStringLiteral("Склад второй"));
    ASSERT_NE(s02b, s02);
    this->Update(kCounterparties, k2, QStringLiteral("IDSCLAD_"), cds::Value(s02b));
    this->Update(kCounterparties, k4, QStringLiteral("IDSCLAD_"), cds::Value(s02b));
    this->Update(kCounterparties, k5, QStringLiteral("CODE_"), cds::Value(QStringLiteral("R1.1")));

    TRefCheck check(this->Folder.path());
    ASSERT_TRUE(check.FormReferenceBooks()) << check.Messages.join(QLatin1Char('\n')).toStdString();
    // "R1.1" is the template's "R1.1.0" (one name, one code inside the other): the same record,
    // changed in its code.
    EXPECT_EQ(DifferenceRows(), (QStringList{QStringLiteral("R1.1.0|ИЗМЕНЕНА"), QStringLiteral("RG2|НОВАЯ"), QStringLiteral("RK1|ИЗМЕНЕНА"),
                                             QStringLiteral("RK2|ИЗМЕНЕНА"), QStringLiteral("RK3|НОВАЯ"),
                                             QStringLiteral("RK9|НЕТ В ШАБЛОНЕ"), QStringLiteral("RS03|НЕТ В ШАБЛОНЕ")}));
    EXPECT_EQ(ObjectRows(), (QStringList{kCounterparties + QStringLiteral("|1"), kWarehouses + QStringLiteral("|1")}));

    EXPECT_EQ(check.MarkAll(true), 7);
    EXPECT_EQ(check.ApplyMarked(), 7) << check.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(DifferenceRows(), (QStringList{QStringLiteral("R1.1.0|[ИЗМЕНЕНА]"), QStringLiteral("RG2|[НОВАЯ]"), QStringLiteral("RK1|[ИЗМЕНЕНА]"),
                                             QStringLiteral("RK2|[ИЗМЕНЕНА]"), QStringLiteral("RK3|[НОВАЯ]"),
                                             QStringLiteral("RK9|[НЕТ В ШАБЛОНЕ]"), QStringLiteral("RS03|[НЕТ В ШАБЛОНЕ]")}));

    // Read back by the independent tools: the books equal the template's by code (ids aside);
    // the records removed carry the deletion mark and are still there.
    const QStringList expectedCounterparties = {
        QStringLiteral("R1.1.0|ООО Общее|0|RG1|"), QStringLiteral("RG1|Поставщики|0||"), QStringLiteral("RG2|Покупатели|0||"),
        QStringLiteral("RK1|ООО Альфа|0|RG1|RS01"), QStringLiteral("RK2|ООО Бета|0|RG1|RS02"), QStringLiteral("RK3|ООО Гамма|0|RG2|"),
        QStringLiteral("RK4|ООО Дельта|0|RG1|RS02"), QStringLiteral("RK9|ООО Лишнее|1|RG1|")};
    EXPECT_EQ(this->StoredByCode(kCounterparties), expectedCounterparties);
    EXPECT_EQ(this->StoredByCode(kWarehouses), (QStringList{QStringLiteral("RS01|Склад основной|0||"), QStringLiteral("RS02|Склад второй|0||"),
                                                            QStringLiteral("RS03|Склад третий|1||")}));

    TRefCheck again(this->Folder.path());
    ASSERT_TRUE(again.Clear());
    EXPECT_TRUE(DifferenceRows().isEmpty());
    ASSERT_TRUE(again.FormReferenceBooks());
    // The records removed by the deletion mark are no longer the books' records.
    EXPECT_TRUE(DifferenceRows().isEmpty()) << DifferenceRows().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(ObjectRows().isEmpty());
}

// One enumeration marked on its own (its values live in the shared table of enumerations): its
// values exported into the file of its catalogue code, a value changed by hand found and put back.
TYPED_TEST(RefTemplateSetsT, SingleEnumerationRoundTrip)
{
    // Any message box here is a fault: no answer is queued.
    TScriptedMessageBoxes noBoxes;
    this->SetTemplateBooks(true, {kCatalogue, kUnits});
    QString catalogueCode;
    int unitsId = 0;
    {
        TDnDataSet catalogue(nullptr, kCatalogue, -1);
        ASSERT_TRUE(catalogue.Open());
        ASSERT_TRUE(catalogue.LocateRecord(QStringLiteral("_KIND_"), cds::Value(kUnits), false, 0));
        catalogueCode = catalogue.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
        unitsId = int(catalogue.GetFieldValue(QStringLiteral("_ID_")).toInt());
    }
    QString error;
    ASSERT_TRUE(RefTemplates::ExportTemplates(this->Folder.path(), &error)) << error.toStdString();
    const QString file = this->Folder.filePath(catalogueCode + QStringLiteral(".CDS"));
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    TRefBookRows exported;
    ASSERT_TRUE(RefBookRows::ReadTemplateFile(file, exported, &error)) << error.toStdString();
    // Exactly the enumeration's own values, the kilogram among them.
    QStringList codes;
    for (int i = 0; i < int(exported.Rows.size()); ++i) {
        EXPECT_EQ(exported.Text(i, QStringLiteral("CONNECT_")), QString::number(unitsId));
        codes << exported.Text(i, QStringLiteral("CODE_"));
    }
    ASSERT_TRUE(codes.contains(QStringLiteral("166"))) << codes.join(QLatin1Char(' ')).toStdString();

    // The kilogram renamed by hand.
    int kg = 0;
    {
        TDnDataSet values(nullptr, kEnumerations, -1);
        values.AddCondition(QStringLiteral("(CONNECT_ = ") + QString::number(unitsId) + QLatin1Char(')'), true);
        ASSERT_TRUE(values.Open());
        ASSERT_TRUE(values.LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("166")), false, 0));
        kg = int(values.GetFieldValue(QStringLiteral("_ID_")).toInt());
    }
    this->Update(kEnumerations, kg, QStringLiteral("DESCR_"), cds::Value(QStringLiteral("килограмм")));

    TRefCheck check(this->Folder.path());
    ASSERT_TRUE(check.FormReferenceBooks()) << check.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ObjectRows(), QStringList{kUnits + QStringLiteral("|1")});
    EXPECT_EQ(DifferenceRows(), QStringList{QStringLiteral("166|ИЗМЕНЕНА")});
    EXPECT_EQ(check.MarkAll(true), 1);
    EXPECT_EQ(check.ApplyMarked(), 1) << check.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(DifferenceRows(), QStringList{QStringLiteral("166|[ИЗМЕНЕНА]")});

    // Read back by the independent tools: the enumeration's value has its name again.
    const QString table = Physical(kEnumerations);
    QStringList stored;
    if (this->Host().Kind == QLatin1String("INTERBASE")) {
        stored = IsqlRows(this->Host(), QStringLiteral("SELECT 'R|' || TRIM(CODE_) || '|' || TRIM(DESCR_) FROM ") + table
                                           + QStringLiteral(" WHERE CONNECT_ = ") + QString::number(unitsId)
                                           + QStringLiteral(" AND TRIM(CODE_) = '166'"));
    } else {
        QString dbf = this->Host().Location + QLatin1Char('/') + table + QStringLiteral(".DBF");
        if (!QFile::exists(dbf))
            dbf = this->Host().Location + QLatin1Char('/') + table.toLower() + QStringLiteral(".dbf");
        for (const QString& r : DbfRows(dbf, {QStringLiteral("CONNECT_"), QStringLiteral("CODE_"), QStringLiteral("DESCR_")}))
            if (r.section(QLatin1Char('|'), 0, 0) == QString::number(unitsId) && r.section(QLatin1Char('|'), 1, 1) == QLatin1String("166"))
                stored << r.section(QLatin1Char('|'), 1);
    }
    EXPECT_EQ(stored, QStringList{QStringLiteral("166|кг")});

    TRefCheck again(this->Folder.path());
    ASSERT_TRUE(again.Clear());
    ASSERT_TRUE(again.FormReferenceBooks());
    EXPECT_TRUE(DifferenceRows().isEmpty()) << DifferenceRows().join(QLatin1Char(' ')).toStdString();
}

// A template file that cannot be read whole is named and its book gets no rows; a book with a
// column of another version is compared by the columns both sides have, the others named once.
TYPED_TEST(RefTemplateSetsT, UnreadableAndForeignTemplateFiles)
{
    this->Row(kWarehouses, QStringLiteral("RXS1"), QStringLiteral("Склад внешний"));
    this->Row(kCounterparties, QStringLiteral("RX1"), QStringLiteral("ООО Внешнее"));
    this->SetTemplateBooks(true);
    QString error;
    ASSERT_TRUE(RefTemplates::ExportTemplates(this->Folder.path(), &error)) << error.toStdString();

    // The counterparties' file cut in the middle; the warehouses' file given a column of its own.
    const QString kagFile = this->Folder.filePath(Physical(kCounterparties) + QStringLiteral(".CDS"));
    QFile cut(kagFile);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    const QByteArray whole = cut.readAll();
    cut.resize(whole.size() / 2);
    cut.close();
    const QString scladFile = this->Folder.filePath(Physical(kWarehouses) + QStringLiteral(".CDS"));
    QFile foreign(scladFile);
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    QByteArray text = foreign.readAll();
    foreign.close();
    text.replace("<FIELD attrname=\"CODE_\"", "<FIELD attrname=\"NEWCOL_\" fieldtype=\"i8\"/>\n  <FIELD attrname=\"CODE_\"");
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly | QIODevice::Truncate));
    foreign.write(text);
    foreign.close();

    TRefCheck check(this->Folder.path());
    ASSERT_TRUE(check.FormReferenceBooks());
    const QString messages = check.Messages.join(QLatin1Char('\n'));
    EXPECT_TRUE(messages.contains(kagFile)) << messages.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Колонки только в шаблоне: NEWCOL_"))) << messages.toStdString();
    EXPECT_EQ(messages.count(QStringLiteral("NEWCOL_")), 1);
    // Nothing was taken for an empty book, and the foreign column changed nothing.
    EXPECT_TRUE(DifferenceRows().isEmpty()) << DifferenceRows().join(QLatin1Char(' ')).toStdString();
}

// Missing folders are refused with the messages of the two commands; a file is replaced only by
// a complete one (a write that fails leaves the old file as it was).
TYPED_TEST(RefTemplateSetsT, MissingFoldersAndFailedWrites)
{
    const QString missing = this->Folder.filePath(QStringLiteral("нет"));
    QString error;
    EXPECT_FALSE(RefTemplates::ExportTemplates(missing, &error));
    EXPECT_EQ(error, QStringLiteral("Каталог выгрузки ") + missing + QStringLiteral(" не существует!"));
    TRefCheck check(missing);
    EXPECT_FALSE(check.FormReferenceBooks());
    EXPECT_EQ(check.Messages, QStringList{QStringLiteral("Каталог справочников-шаблонов ") + missing + QStringLiteral("/ не существует!")});

    this->SetTemplateBooks(true);
    ASSERT_TRUE(RefTemplates::ExportTemplates(this->Folder.path(), &error)) << error.toStdString();
    const QString kagFile = this->Folder.filePath(Physical(kCounterparties) + QStringLiteral(".CDS"));
    QFile before(kagFile);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    // The temporary file cannot be made: the export stops and the old file stays whole.
    this->Row(kCounterparties, QStringLiteral("RK7"), QStringLiteral("ООО Новое"));
    ASSERT_TRUE(QDir(this->Folder.path()).mkdir(Physical(kCounterparties) + QStringLiteral(".CDS.tmp")));
    EXPECT_FALSE(RefTemplates::ExportTemplates(this->Folder.path(), &error));
    EXPECT_TRUE(error.contains(kagFile)) << error.toStdString();
    QFile after(kagFile);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
}

// "Маркировка" leaves applied rows alone; a row whose reference has no record of that code in
// the database stays marked and nothing of it is written.
TYPED_TEST(RefTemplateSetsT, UnresolvedReferenceStaysMarked)
{
    const int s05 = this->Row(kWarehouses, QStringLiteral("RS05"), QStringLiteral("Склад пятый"));
    const int k6 = this->Row(kCounterparties, QStringLiteral("RK6"), QStringLiteral("ООО Шестое"), 0, true, {{QStringLiteral("IDSCLAD_"), s05}});
    this->SetTemplateBooks(true);
    QString error;
    ASSERT_TRUE(RefTemplates::ExportTemplates(this->Folder.path(), &error)) << error.toStdString();
    // The warehouse and the counterparty gone from the database; only the counterparty is marked.
    this->Delete(kCounterparties, k6);
    this->Delete(kWarehouses, s05);
    TRefCheck check(this->Folder.path());
    ASSERT_TRUE(check.FormReferenceBooks());
    ASSERT_EQ(DifferenceRows(), (QStringList{QStringLiteral("RK6|НОВАЯ"), QStringLiteral("RS05|НОВАЯ")}));
    {
        TDnDataSet objects(nullptr, TRefCheck::kObjectsKey, -1);
        ASSERT_TRUE(objects.Open());
        ASSERT_TRUE(objects.LocateRecord(QStringLiteral("_KIND_"), cds::Value(kCounterparties), false, 0));
        EXPECT_EQ(check.MarkAll(true, int(objects.GetFieldValue(QStringLiteral("_ID_")).toInt())), 1);
    }
    EXPECT_EQ(check.ApplyMarked(), 0);
    EXPECT_EQ(DifferenceRows(), (QStringList{QStringLiteral("RK6|НОВАЯ"), QStringLiteral("RS05|НОВАЯ")}));
    EXPECT_TRUE(this->StoredByCode(kCounterparties).filter(QStringLiteral("RK6")).isEmpty());
    // With the warehouse marked too, both are written: the warehouse first.
    EXPECT_EQ(check.MarkAll(true), 2);
    EXPECT_EQ(check.ApplyMarked(), 2) << check.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(this->StoredByCode(kCounterparties).filter(QStringLiteral("RK6")), QStringList{QStringLiteral("RK6|ООО Шестое|0||RS05")});
    EXPECT_EQ(DifferenceRows(), (QStringList{QStringLiteral("RK6|[НОВАЯ]"), QStringLiteral("RS05|[НОВАЯ]")}));
    EXPECT_EQ(check.MarkAll(true), 0);
}

// "Формирование шаблонов справочников": the folder is the user's option; the check item shows the
// result and cannot be ticked by a click; the messages of success and of a missing folder.
TYPED_TEST(RefTemplateSetsT, ExportWindow)
{
    auto& host = this->Host();
    QPointer<TDnDataSet> previousUser = host.UserDataSet;
    QList<TMessageBoxRequest> shown;
    const TMessageBoxPresenter previousPresenter = SetMessageBoxPresenter([&](const TMessageBoxRequest& r) {
        shown << r;
        return 1;
    });
    auto useFolder = [&](const QString& folder) {
        const int id = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"),
                                   {{QStringLiteral("CODE_"), QStringLiteral("RTPL")}, {QStringLiteral("DESCR_"), QStringLiteral("Шаблоны")},
                                    {QStringLiteral("PATHRDIST_"), folder}});
        auto* user = new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"));
        user->AddCondition(QStringLiteral("(ID_ = ") + QString::number(id) + QLatin1Char(')'), true);
        EXPECT_TRUE(user->Open());
        host.UserDataSet = user;
        return std::unique_ptr<TDnDataSet>(user);
    };
    this->SetTemplateBooks(true);
    {
        const auto user = useFolder(this->Folder.path() + QLatin1Char('/'));
        EXPECT_EQ(RefTemplates::TemplateFolder(), this->Folder.path() + QLatin1Char('/'));
        TSetRefShablonForm form(nullptr);
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        QListWidgetItem* item = form.ctCheckListBox->item(0);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QStringLiteral("Формирование шаблонов"));
        item->setCheckState(Qt::Checked);   // as a click does
        EXPECT_EQ(item->checkState(), Qt::Unchecked);
        form.ctBitBtnConvert->click();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].Text, QStringLiteral("Формирование шаблонов справочников произведено!"));
        EXPECT_EQ(shown[0].Caption, QStringLiteral("Формирование шаблонов"));
        EXPECT_EQ(item->checkState(), Qt::Checked);
        EXPECT_EQ(form.ctGaugeProcess->value(), form.ctGaugeProcess->maximum());
        EXPECT_TRUE(QFile::exists(this->Folder.filePath(Physical(kCounterparties) + QStringLiteral(".CDS"))));
    }
    shown.clear();
    {
        const QString missing = this->Folder.filePath(QStringLiteral("нет"));
        const auto user = useFolder(missing);
        TSetRefShablonForm form(nullptr);
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_FALSE(form.cmdSetRefShablonExecute());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].Text, QStringLiteral("Каталог выгрузки ") + missing + QStringLiteral("/ не существует!"));
        EXPECT_EQ(shown[0].Caption, QStringLiteral("Контроль!"));
        EXPECT_EQ(form.ctCheckListBox->item(0)->checkState(), Qt::Unchecked);
    }
    host.UserDataSet = previousUser;
    SetMessageBoxPresenter(previousPresenter);
}

// "Проверка справочников" driven through its controls: a separator refused as the mode, the
// forming's lists, a mark by Space on the mark column, "Применить" turning the marked row green,
// the mode restored on reopening, "Очистить" emptying the lists.
TYPED_TEST(RefTemplateSetsT, CheckWindow)
{
    const int k8 = this->Row(kCounterparties, QStringLiteral("RW8"), QStringLiteral("ООО Окно"));
    this->SetTemplateBooks(true);
    QString error;
    ASSERT_TRUE(RefTemplates::ExportTemplates(this->Folder.path(), &error)) << error.toStdString();
    this->Update(kCounterparties, k8, QStringLiteral("DESCR_"), cds::Value(QStringLiteral("ООО Окно и К")));

    QStringList shown;
    const TMessageBoxPresenter previousPresenter = SetMessageBoxPresenter([&](const TMessageBoxRequest& r) {
        shown << r.Text;
        return IDYES;
    });
    {
        auto form = std::make_unique<TCheckReferenceForm>(nullptr, QStringLiteral("Проверка справочников"), -1,
                                                          QStringLiteral("CheckReferenceForm"));
        form->TemplateFolder = this->Folder.path() + QLatin1Char('/');
        EXPECT_EQ(form->ctComboBoxMode->count(), 14);
        form->ctComboBoxMode->setCurrentIndex(1);   // a separator
        form->cmdExecute->trigger();
        EXPECT_EQ(shown.value(1), QStringLiteral("Не задан режим формирования!"));
        form->ctComboBoxMode->setCurrentIndex(0);
        shown.clear();
        form->cmdExecute->trigger();
        EXPECT_EQ(shown, QStringList{QStringLiteral("Сформировать содержимое панелей?")});
        ASSERT_EQ(form->ctDBGrid->rowCount(), 1);
        EXPECT_EQ(form->ctDBGrid->item(0, 3)->text(), kCounterparties);
        ASSERT_EQ(form->ctDBGridOther->rowCount(), 1);
        EXPECT_EQ(form->ctDBGridOther->item(0, 1)->text(), QStringLiteral("RW8"));
        EXPECT_EQ(form->ctDBGridOther->item(0, 3)->text(), QStringLiteral("ИЗМЕНЕНА"));
        EXPECT_EQ(form->ctDBGridOther->item(0, 0)->data(Qt::UserRole + 1).toString(), QStringLiteral("ELEMENT"));
        form->ApplicationEvents1Idle();
        EXPECT_FALSE(form->cmdExecute->isEnabled());
        EXPECT_TRUE(form->cmdMakeChange->isEnabled());

        form->ctDBGridOther->setCurrentCell(0, 5);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(form->ctDBGridOther, &space);
        EXPECT_EQ(form->ctDBGridOther->item(0, 0)->data(Qt::UserRole + 1).toString(), QStringLiteral("ELEMENTRED"));
        form->cmdMakeChange->trigger();
        EXPECT_EQ(form->ctDBGridOther->item(0, 3)->text(), QStringLiteral("[ИЗМЕНЕНА]"));
        EXPECT_EQ(form->ctDBGridOther->item(0, 0)->data(Qt::UserRole + 1).toString(), QStringLiteral("ELEMENTGREEN"));
        EXPECT_EQ(this->StoredByCode(kCounterparties).filter(QStringLiteral("RW8")), QStringList{QStringLiteral("RW8|ООО Окно|0||")});
    }
    {
        TCheckReferenceForm again(nullptr, QStringLiteral("Проверка справочников"), -1, QStringLiteral("CheckReferenceForm"));
        EXPECT_EQ(again.ctComboBoxMode->currentIndex(), 0);
        EXPECT_EQ(again.ctDBGrid->rowCount(), 1);
        again.cmdClearData->trigger();
        EXPECT_EQ(again.ctDBGrid->rowCount(), 0);
        EXPECT_EQ(again.ctDBGridOther->rowCount(), 0);
    }
    SetMessageBoxPresenter(previousPresenter);
}

// "Информация о различиях": a changed record lists only the columns whose texts differ, a new one
// every column; a reference to a row that is not there shows the invalid-reference texts; the
// window "Информация" lists them sorted by the column's label.
TYPED_TEST(RefTemplateSetsT, DifferenceDetails)
{
    const int s = this->Row(kWarehouses, QStringLiteral("RDS"), QStringLiteral("Склад деталей"));
    const int d1 = this->Row(kCounterparties, QStringLiteral("RD1"), QStringLiteral("ООО Деталь"), 0, true, {{QStringLiteral("IDSCLAD_"), s}});
    const int d2 = this->Row(kCounterparties, QStringLiteral("RD2"), QStringLiteral("ООО Битая ссылка"), 0, true,
                             {{QStringLiteral("IDSCLAD_"), 987654}});
    this->SetTemplateBooks(true);
    QString error;
    ASSERT_TRUE(RefTemplates::ExportTemplates(this->Folder.path(), &error)) << error.toStdString();
    this->Update(kCounterparties, d1, QStringLiteral("DESCR_"), cds::Value(QStringLiteral("ООО Деталь 2")));
    this->Update(kCounterparties, d2, QStringLiteral("DESCR_"), cds::Value(QStringLiteral("ООО Битая ссылка 2")));
    this->Delete(kCounterparties, d1);
    const int d3 = this->Row(kCounterparties, QStringLiteral("RD1"), QStringLiteral("ООО Деталь 2"));
    ASSERT_GT(d3, 0);

    TRefCheck check(this->Folder.path());
    ASSERT_TRUE(check.FormReferenceBooks());
    QHash<QString, int> rowOf;
    {
        TDnDataSet rows(nullptr, TRefCheck::kDifferencesKey, -1);
        ASSERT_TRUE(rows.Open());
        auto* set = rows.ctClientDataSet1;
        for (set->First(); !set->Eof(); set->Next())
            rowOf.insert(set->FieldByName(QStringLiteral("CODE_"))->AsString().trimmed(), int(set->FieldByName(QStringLiteral("ID_"))->AsInteger()));
    }
    ASSERT_TRUE(rowOf.contains(QStringLiteral("RD1")) && rowOf.contains(QStringLiteral("RD2")));
    auto details = [&](const QString& code) {
        std::vector<TRefCheck::TDetail> out;
        EXPECT_TRUE(check.Details(rowOf.value(code), out));
        QStringList lines;
        for (const auto& d : out)
            lines << d.Label + QLatin1Char('|') + d.DatabaseText + QLatin1Char('|') + d.TemplateText;
        return lines;
    };
    // RD1: another name, and the warehouse gone from the database's record.
    EXPECT_EQ(details(QStringLiteral("RD1")),
              (QStringList{QStringLiteral("Сокращенное|ООО Деталь 2|ООО Деталь"), QStringLiteral("Склад||[RDS] Склад деталей")}));
    const QString kag = kCounterparties;
    EXPECT_EQ(details(QStringLiteral("RD2")),
              (QStringList{QStringLiteral("Сокращенное|ООО Битая ссылка 2|ООО Битая ссылка"),
                           QStringLiteral("Склад|[Неверная ссылка поле \"IDSCLAD_\"(СПРАВОЧНИК.СКЛАДЫ), значение \"987654\"]|"
                                          "[Неверная ссылка в шаблоне поле \"IDSCLAD_\"(СПРАВОЧНИК.СКЛАДЫ), значение \"987654\"]")}));
    (void)kag;

    // The window: F4 on the current row of the check window.
    const TMessageBoxPresenter previousPresenter = SetMessageBoxPresenter([](const TMessageBoxRequest&) { return IDYES; });
    {
        TCheckReferenceForm form(nullptr, QStringLiteral("Проверка справочников"), -1, QStringLiteral("CheckReferenceForm"));
        form.TemplateFolder = this->Folder.path() + QLatin1Char('/');
        int row = -1;
        for (int i = 0; i < form.ctDBGridOther->rowCount(); ++i)
            if (form.ctDBGridOther->item(i, 1)->text() == QLatin1String("RD1"))
                row = i;
        ASSERT_GE(row, 0);
        form.ctDBGridOther->setCurrentCell(row, 1);
        form.cmdShowDifference->trigger();
        TGridInfoForm* info = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TGridInfoForm*>(w); f && f->objectName() == QLatin1String("REFDIFFERENCE_0"))
                info = f;
        if (!info)
            for (QWidget* w : QApplication::allWidgets())
                if (auto* f = qobject_cast<TGridInfoForm*>(w))
                    info = f;
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->windowTitle(), QStringLiteral("Информация"));
        ASSERT_EQ(info->ctDBGrid->rowCount(), 2);
        // Sorted by the label: "Склад" before "Сокращенное"; the database's text, then the template's.
        EXPECT_EQ(info->ctDBGrid->item(0, 1)->text(), QStringLiteral("Склад"));
        EXPECT_EQ(info->ctDBGrid->item(0, 2)->text(), QString());
        EXPECT_EQ(info->ctDBGrid->item(0, 3)->text(), QStringLiteral("[RDS] Склад деталей"));
        EXPECT_EQ(info->ctDBGrid->item(1, 1)->text(), QStringLiteral("Сокращенное"));
        delete info;
    }
    SetMessageBoxPresenter(previousPresenter);
}

namespace {

const QString kOperations = QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ");
const QString kEntries = QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ");
const QString kOperationRows = QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА");
const QString kPrintForms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ");
const QString kDocumentForms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ");
const QString kKinds = QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ");
const QString kChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");

// The ids of the first two accounts of the chart that are elements.
QList<int> TwoAccounts()
{
    TDnDataSet chart(nullptr, kChart, -1);
    EXPECT_TRUE(chart.Open());
    QList<int> ids;
    auto* s = chart.ctClientDataSet1;
    for (s->First(); !s->Eof() && ids.size() < 2; s->Next())
        if (s->FieldByName(QStringLiteral("ELEMENT_"))->AsString().trimmed() == QLatin1String("1"))
            ids << int(s->FieldByName(QStringLiteral("ID_"))->AsInteger());
    return ids;
}

QString CodeById(const QString& key, int id)
{
    TDnDataSet set(nullptr, key, -1);
    set.AddCondition(QStringLiteral("(ID_ = ") + QString::number(id) + QLatin1Char(')'), true);
    if (!set.Open() || !set.LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, 0))
        return {};
    return set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
}

}  // namespace

// The modes of rows owned by objects: the operations of a document kind (a new operation under a
// new group, a changed name, one missing from the template), the entries and the table part of an
// operation (an account changed, an entry missing from the template, the code "1.1" against the
// template's "1.1.0" under one name; the new operation's entries and table part once it is there),
// the print forms of documents, and the columns of the data dictionary's tables. Each mode lists
// exactly the differences made by hand; after marking and application a new forming finds nothing,
// and the stored books, read by isql-fb or python3-dbfread, equal the template by code.
TYPED_TEST(RefTemplateSetsT, OwnedRowModesRoundTrip)
{
    TScriptedMessageBoxes noBoxes;
    const int kind = this->Host().KindId(QStringLiteral("ОПЕРАЦИЯ"));
    ASSERT_GT(kind, 0);
    const QString kindCode = CodeById(kKinds, kind);
    const QList<int> accounts = TwoAccounts();
    ASSERT_EQ(accounts.size(), 2);
    const QString acc1 = CodeById(kChart, accounts[0]), acc2 = CodeById(kChart, accounts[1]);

    // The reference configuration.
    auto add = [&](const QString& key, const QString& code, const QString& descr, int owner, int parent = 0, bool element = true,
                   QVariantMap more = {}) {
        more.insert(QStringLiteral("OWNER_"), owner);
        return this->Row(key, code, descr, parent, element, more);
    };
    const int group = add(kOperations, QStringLiteral("RGR"), QStringLiteral("Группа операций"), kind, 0, false);
    const int op1 = add(kOperations, QStringLiteral("R01"), QStringLiteral("Операция новая"), kind, group);
    const int op2 = add(kOperations, QStringLiteral("R02"), QStringLiteral("Операция вторая"), kind);
    const int e11 = add(kEntries, QStringLiteral("1"), QStringLiteral("Проводка 1"), op1, 0, true,
                        {{QStringLiteral("IDACCDT_"), accounts[0]}, {QStringLiteral("IDACCCT_"), accounts[1]}});
    const int e12 = add(kEntries, QStringLiteral("2"), QStringLiteral("Проводка 2"), op1, 0, true, {{QStringLiteral("IDACCDT_"), accounts[1]}});
    const int e21 = add(kEntries, QStringLiteral("1"), QStringLiteral("Проводка второй"), op2, 0, true, {{QStringLiteral("IDACCDT_"), accounts[0]}});
    const int t11 = add(kOperationRows, QStringLiteral("1"), QStringLiteral("Подоперация"), op1);
    const int t21 = add(kOperationRows, QStringLiteral("1.1.0"), QStringLiteral("Строка общая"), op2);
    const int form = add(kPrintForms, QStringLiteral("RPF"), QStringLiteral("Форма проверки"), 0);
    const int p1 = add(kDocumentForms, QStringLiteral("RP1"), QStringLiteral("Печать первая"), form, 0, true,
                       {{QStringLiteral("IDDOC_"), kind}, {QStringLiteral("IDHOPER_"), op2}});
    const int p2 = add(kDocumentForms, QStringLiteral("RP2"), QStringLiteral("Печать вторая"), form);
    ASSERT_TRUE(group > 0 && op1 > 0 && op2 > 0 && e11 > 0 && e12 > 0 && e21 > 0 && t11 > 0 && t21 > 0 && p1 > 0 && p2 > 0);
    const QStringList books = {kCatalogue, kKinds, kOperations, kEntries, kOperationRows, kPrintForms, kDocumentForms, kChart};
    this->SetTemplateBooks(true, books);
    QString error;
    ASSERT_TRUE(RefTemplates::ExportTemplates(this->Folder.path(), &error)) << error.toStdString();
    this->SetTemplateBooks(false, books);

    // The target configuration.
    for (int id : {e11, e12})
        this->Delete(kEntries, id);
    this->Delete(kOperationRows, t11);
    this->Delete(kOperations, op1);
    this->Delete(kOperations, group);
    this->Update(kOperations, op2, QStringLiteral("DESCR_"), cds::Value(QStringLiteral("Операция вторая изменена")));
    add(kOperations, QStringLiteral("R03"), QStringLiteral("Операция лишняя"), kind);
    this->Update(kEntries, e21, QStringLiteral("IDACCDT_"), cds::Value(accounts[1]));
    add(kEntries, QStringLiteral("9"), QStringLiteral("Проводка лишняя"), op2);
    this->Update(kOperationRows, t21, QStringLiteral("CODE_"), cds::Value(QStringLiteral("1.1")));
    this->Update(kDocumentForms, p1, QStringLiteral("DESCR_"), cds::Value(QStringLiteral("Печать первая изменена")));
    this->Delete(kDocumentForms, p2);

    // One mode formed: its objects and differences; then marked, applied and formed again.
    auto roundTrip = [&](int mode, const QStringList& objects, const QStringList& differences, const QStringList& afterApply) {
        SCOPED_TRACE(mode);
        TRefCheck check(this->Folder.path());
        ASSERT_TRUE(check.Form(mode)) << check.Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ObjectRows(), objects);
        EXPECT_EQ(DifferenceRows(), differences);
        EXPECT_EQ(check.MarkAll(true), int(differences.size()));
        EXPECT_EQ(check.ApplyMarked(), int(differences.size())) << check.Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(DifferenceRows(), afterApply);
        TRefCheck again(this->Folder.path());
        ASSERT_TRUE(again.Clear());
        ASSERT_TRUE(again.Form(mode));
        EXPECT_TRUE(DifferenceRows().isEmpty()) << DifferenceRows().join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(again.Clear());
    };
    const QString kindText = QStringLiteral("ОПЕРАЦИЯ");
    roundTrip(2, {kindText + QStringLiteral("|2")},
              {QStringLiteral("R01|НОВАЯ"), QStringLiteral("R02|ИЗМЕНЕНА"), QStringLiteral("R03|НЕТ В ШАБЛОНЕ"), QStringLiteral("RGR|НОВАЯ")},
              {QStringLiteral("R01|[НОВАЯ]"), QStringLiteral("R02|[ИЗМЕНЕНА]"), QStringLiteral("R03|[НЕТ В ШАБЛОНЕ]"),
               QStringLiteral("RGR|[НОВАЯ]")});
    // The new operation is there now: its entries are new, the second operation's entry changed
    // (another account) and one is not in the template.
    roundTrip(3, {QStringLiteral("Операция вторая|3"), QStringLiteral("Операция новая|3")},
              {QStringLiteral("1|ИЗМЕНЕНА"), QStringLiteral("1|НОВАЯ"), QStringLiteral("2|НОВАЯ"), QStringLiteral("9|НЕТ В ШАБЛОНЕ")},
              {QStringLiteral("1|[ИЗМЕНЕНА]"), QStringLiteral("1|[НОВАЯ]"), QStringLiteral("2|[НОВАЯ]"), QStringLiteral("9|[НЕТ В ШАБЛОНЕ]")});
    roundTrip(4, {QStringLiteral("Операция вторая|4"), QStringLiteral("Операция новая|4")},
              {QStringLiteral("1.1.0|ИЗМЕНЕНА"), QStringLiteral("1|НОВАЯ")}, {QStringLiteral("1.1.0|[ИЗМЕНЕНА]"), QStringLiteral("1|[НОВАЯ]")});
    roundTrip(5, {QStringLiteral("Форма проверки|5")}, {QStringLiteral("RP1|ИЗМЕНЕНА"), QStringLiteral("RP2|НОВАЯ")},
              {QStringLiteral("RP1|[ИЗМЕНЕНА]"), QStringLiteral("RP2|[НОВАЯ]")});

    // Read back by the independent tools: "owner's code|code|name|deletion mark|parent's code|debit account's code".
    auto stored = [&](const QString& key, bool withAccount) {
        const QStringList columns = {QStringLiteral("ID_"), QStringLiteral("OWNER_"), QStringLiteral("CODE_"), QStringLiteral("DESCR_"),
                                     QStringLiteral("DEL_"), QStringLiteral("PARENT_"),
                                     withAccount ? QStringLiteral("IDACCDT_") : QStringLiteral("PARENT_")};
        auto read = [this](const QString& table, const QStringList& cols) { return this->ReadStored(table, cols); };
        QHash<QString, QString> operationCodes, ownCodes, accountCodes;
        for (const QString& r : read(Physical(kOperations), {QStringLiteral("ID_"), QStringLiteral("CODE_")}))
            operationCodes.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1, 1));
        for (const QString& r : read(Physical(kChart), {QStringLiteral("ID_"), QStringLiteral("CODE_")}))
            accountCodes.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 1, 1));
        const QStringList raw = read(Physical(key), columns);
        for (const QString& r : raw)
            ownCodes.insert(r.section(QLatin1Char('|'), 0, 0), r.section(QLatin1Char('|'), 2, 2));
        QStringList out;
        for (const QString& r : raw) {
            const QStringList f = r.split(QLatin1Char('|'));
            const QString owner = key == kOperations ? f.value(1) : operationCodes.value(f.value(1));
            if (key == kOperations ? !f.value(2).startsWith(QLatin1Char('R')) : !owner.startsWith(QLatin1String("R0")))
                continue;
            const QString del = (f.value(4) == QLatin1String("1") || f.value(4) == QLatin1String("True")) ? QStringLiteral("1") : QStringLiteral("0");
            out << (key == kOperations ? QString() : owner) + QLatin1Char('|') + f.value(2) + QLatin1Char('|') + f.value(3)
                       + QLatin1Char('|') + del + QLatin1Char('|') + ownCodes.value(f.value(5)) + QLatin1Char('|')
                       + (withAccount ? accountCodes.value(f.value(6)) : QString());
        }
        out.sort();
        return out;
    };
    EXPECT_EQ(stored(kOperations, false),
              (QStringList{QStringLiteral("|R01|Операция новая|0|RGR|"), QStringLiteral("|R02|Операция вторая|0||"),
                           QStringLiteral("|R03|Операция лишняя|1||"), QStringLiteral("|RGR|Группа операций|0||")}));
    EXPECT_EQ(stored(kEntries, true),
              (QStringList{QStringLiteral("R01|1|Проводка 1|0||") + acc1, QStringLiteral("R01|2|Проводка 2|0||") + acc2,
                           QStringLiteral("R02|1|Проводка второй|0||") + acc1, QStringLiteral("R02|9|Проводка лишняя|1||")}));
    EXPECT_EQ(stored(kOperationRows, false),
              (QStringList{QStringLiteral("R01|1|Подоперация|0||"), QStringLiteral("R02|1.1.0|Строка общая|0||")}));
}

namespace {

// The id and name of the warehouses' table in a table list of a data dictionary (0 when it is not there).
std::pair<qint64, QString> WarehousesTable(const QString& listFile)
{
    TRefBookRows list;
    QString error;
    EXPECT_TRUE(RefBookRows::ReadTemplateFile(listFile, list, &error)) << error.toStdString();
    for (int i = 0; i < int(list.Rows.size()); ++i)
        if (list.Text(i, QStringLiteral("KIND_")) == kWarehouses)
            return {list.Id(i), list.Text(i, QStringLiteral("DESCR_"))};
    return {0, QString()};
}

// A file of the program's data dictionary: a link into the sources in the test host, replaced by a
// copy of its own while the object lives (what the check applies is written there), and put back
// afterwards. Ok once the file is a copy.
class TProgramDictionaryCopy
{
public:
    explicit TProgramDictionaryCopy(const QString& name)
    {
        TDnDataContext* ctx = DnDataContext();
        if (!ctx)
            return;
        QString program = ctx->ProgramFolder();
        if (!program.endsWith(QLatin1Char('/')))
            program += QLatin1Char('/');
        Folder = program;
        File = program + name;
        const QFileInfo info(File);
        QFile f(File);
        if (!info.exists() || !f.open(QIODevice::ReadOnly))
            return;
        FOriginal = f.readAll();
        f.close();
        FLink = info.isSymLink() ? info.symLinkTarget() : QString();
        if (!FLink.isEmpty() && (!QFile::remove(File) || !QFile::copy(FLink, File)))
            return;
        QFile::setPermissions(File, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        FSourceTime = FLink.isEmpty() ? QDateTime() : QFileInfo(FLink).lastModified();
        Ok = !QFileInfo(File).isSymLink();
    }
    ~TProgramDictionaryCopy()
    {
        if (File.isEmpty() || FOriginal.isEmpty())
            return;
        QFile::remove(File);
        if (FLink.isEmpty() || !QFile::link(FLink, File)) {
            QFile f(File);
            if (f.open(QIODevice::WriteOnly))
                f.write(FOriginal);
        }
    }
    TProgramDictionaryCopy(const TProgramDictionaryCopy&) = delete;
    TProgramDictionaryCopy& operator=(const TProgramDictionaryCopy&) = delete;
    // The sources' file is as it was.
    bool SourceUntouched() const { return FLink.isEmpty() || QFileInfo(FLink).lastModified() == FSourceTime; }

    bool Ok = false;
    QString Folder, File;

private:
    QByteArray FOriginal;
    QString FLink;
    QDateTime FSourceTime;
};

}  // namespace

// "09. Анализ структур таблиц": the columns of the tables of the template's data dictionary against
// the program's own; a column renamed in the template, one the template does not have and one only
// the template has, found within their table; applied into a copy of the program's dictionary and
// read back by our reader (xmllint and the new forming after it are the indexes' test's, the same
// path over a smaller file).
TYPED_TEST(RefTemplateSetsT, TableStructureMode)
{
    TScriptedMessageBoxes noBoxes;
    const QString tables = QStringLiteral("СТРУКТУРА.БД"), columns = QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ");
    this->ExportBooks({kCatalogue, tables, columns});
    QString error;

    // The warehouses' table in the template's list, and its columns changed in the template's file.
    const auto [warehouses, warehousesName] = WarehousesTable(this->Folder.filePath(QStringLiteral("SYS0001.CDS")));
    ASSERT_GT(warehouses, 0);
    const QString file = this->Folder.filePath(QStringLiteral("SYS0002.CDS"));
    QString renamed, removed;
    {
        cds::ClientDataSet set;
        set.LoadFromFile(file);
        for (set.First(); !set.Eof();) {
            const bool own = set.FieldByName(QStringLiteral("OWNER_"))->AsInteger() == warehouses;
            const QString field = set.FieldByName(QStringLiteral("FIELD_NAME"))->AsString().trimmed();
            if (own && field == QLatin1String("DESCR_")) {
                renamed = set.FieldByName(QStringLiteral("CODE_"))->AsString().trimmed();
                set.Edit();
                set.FieldByName(QStringLiteral("COLUMN_"))->SetValue(cds::Value(QStringLiteral("Наименование склада")));
                set.Post();
            } else if (own && field == QLatin1String("DEL_")) {
                removed = set.FieldByName(QStringLiteral("CODE_"))->AsString().trimmed();
                set.Delete();
                continue;
            }
            set.Next();
        }
        set.Append();
        set.FieldByName(QStringLiteral("ID_"))->SetValue(cds::Value(999999));
        set.FieldByName(QStringLiteral("OWNER_"))->SetValue(cds::Value(warehouses));
        set.FieldByName(QStringLiteral("CODE_"))->SetValue(cds::Value(QStringLiteral("901")));
        set.FieldByName(QStringLiteral("FIELD_NAME"))->SetValue(cds::Value(QStringLiteral("NEWCOL_")));
        set.FieldByName(QStringLiteral("FIELD_TYPE"))->SetValue(cds::Value(QStringLiteral("C")));
        set.Post();
        set.SaveToFile(file);
    }
    ASSERT_FALSE(renamed.isEmpty());
    ASSERT_FALSE(removed.isEmpty());

    TRefCheck check(this->Folder.path());
    ASSERT_TRUE(check.Form(9)) << check.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ObjectRows(), QStringList{warehousesName + QStringLiteral("|9")});
    QStringList expected = {QStringLiteral("901|НОВАЯ"), renamed + QStringLiteral("|ИЗМЕНЕНА"), removed + QStringLiteral("|НЕТ В ШАБЛОНЕ")};
    expected.sort();
    EXPECT_EQ(DifferenceRows(), expected);

    // The details of the renamed column: only the caption differs.
    int row = 0;
    {
        TDnDataSet rows(nullptr, TRefCheck::kDifferencesKey, -1);
        ASSERT_TRUE(rows.Open());
        ASSERT_TRUE(rows.LocateRecord(QStringLiteral("_CODE_"), cds::Value(renamed), false, 0));
        row = int(rows.GetFieldValue(QStringLiteral("_ID_")).toInt());
    }
    std::vector<TRefCheck::TDetail> details;
    ASSERT_TRUE(check.Details(row, details));
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].TemplateText, QStringLiteral("Наименование склада"));

    // Applied into the program's dictionary: the caption, the new column and the deletion mark.
    {
        TProgramDictionaryCopy dictionary(QStringLiteral("Sys0002.cds"));
        ASSERT_TRUE(dictionary.Ok) << dictionary.File.toStdString();
        EXPECT_EQ(check.MarkAll(true), 3);
        EXPECT_EQ(check.ApplyMarked(), 3) << check.Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(dictionary.SourceUntouched());
        const qint64 programWarehouses = WarehousesTable(dictionary.Folder + QStringLiteral("Sys0001.cds")).first;
        TRefBookRows written;
        ASSERT_TRUE(RefBookRows::ReadTemplateFile(dictionary.File, written, &error)) << error.toStdString();
        QStringList own;
        for (int i = 0; i < int(written.Rows.size()); ++i)
            if (written.Value(i, QStringLiteral("OWNER_")).toInt() == programWarehouses)
                own << written.Text(i, QStringLiteral("FIELD_NAME")) + QLatin1Char('|') + written.Text(i, QStringLiteral("COLUMN_"))
                           + QLatin1Char('|') + RefBookRows::ComparableText(written.Value(i, QStringLiteral("DEL_")), QStringLiteral("L"));
        for (const QString& expected : {QStringLiteral("DESCR_|Наименование склада|0"), QStringLiteral("DEL_|Пометка удаления|1"),
                                        QStringLiteral("NEWCOL_||0")})
            EXPECT_TRUE(own.contains(expected)) << expected.toStdString() << " in " << own.join(QLatin1Char(' ')).toStdString();
    }

    // "08. Анализ таблиц БД": the table list compared as a book, its object kept as mode 1.
    {
        cds::ClientDataSet set;
        const QString listFile = this->Folder.filePath(QStringLiteral("SYS0001.CDS"));
        set.LoadFromFile(listFile);
        ASSERT_TRUE(set.Locate(QStringLiteral("ID_"), {cds::Value(warehouses)}, cds::LocateDefault));
        set.Edit();
        set.FieldByName(QStringLiteral("DESCR_"))->SetValue(cds::Value(QStringLiteral("Склады (шаблон)")));
        set.Post();
        set.SaveToFile(listFile);
    }
    ASSERT_TRUE(check.Clear());
    TRefCheck tableList(this->Folder.path());
    ASSERT_TRUE(tableList.Form(8)) << tableList.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ObjectRows(), QStringList{tables + QStringLiteral("|1")});
    // The tables' groups have no code: a table's group is known by its name.
    EXPECT_EQ(DifferenceRows(), QStringList{Physical(kWarehouses) + QStringLiteral("|ИЗМЕНЕНА")});
}

// "Проверка справочников" in the operations' mode, driven through its controls: the lists formed,
// a title click sorting the differences by their state, a cell's hint, the column chooser hiding
// a column, Tab between the grids, "Перейти к записи" opening the operation's book on the changed
// record and nothing for a new one; a red and a green row beside the window "Информация" (the
// picture kept where pictures are asked for).
TYPED_TEST(RefTemplateSetsT, CheckWindowOwnedRows)
{
    RegisterReferenceWindows();
    const int kind = this->Host().KindId(QStringLiteral("ОПЕРАЦИЯ"));
    const int changed = this->Row(kOperations, QStringLiteral("RW5"), QStringLiteral("Операция окна"), 0, true, {{QStringLiteral("OWNER_"), kind}});
    const int gone = this->Row(kOperations, QStringLiteral("RW7"), QStringLiteral("Операция удаленная"), 0, true, {{QStringLiteral("OWNER_"), kind}});
    const QStringList books = {kCatalogue, kKinds, kOperations};
    this->SetTemplateBooks(true, books);
    QString error;
    ASSERT_TRUE(RefTemplates::ExportTemplates(this->Folder.path(), &error)) << error.toStdString();
    this->SetTemplateBooks(false, books);
    this->Update(kOperations, changed, QStringLiteral("DESCR_"), cds::Value(QStringLiteral("Операция окна изменена")));
    this->Delete(kOperations, gone);
    this->Row(kOperations, QStringLiteral("RW6"), QStringLiteral("Операция лишняя"), 0, true, {{QStringLiteral("OWNER_"), kind}});

    const TMessageBoxPresenter previousPresenter = SetMessageBoxPresenter([](const TMessageBoxRequest&) { return IDYES; });
    // The picture shows the program's icons.
    const QString shots = ScreenshotFolder();
    if (!shots.isEmpty()) {
        CreateIconNameList();
        FillImageListFromGraphics(AppImageList());
    }
    const auto icons = qScopeGuard([&shots] {
        if (!shots.isEmpty()) {
            AppImageList().Clear();
            FreeIconNameList();
        }
    });
    // The main window whose MDI area the windows open in.
    auto main = std::make_unique<QMainWindow>();
    main->setObjectName(QStringLiteral("AppConsoleForm"));
    auto* area = new QMdiArea(main.get());
    main->setCentralWidget(area);
    main->resize(1400, 520);
    main->show();
    // The payroll program lists fewer modes; the dictionary's only for a user with full rights.
    EXPECT_EQ(TCheckReferenceForm::Modes(true, false),
              (QStringList{QStringLiteral("01. Анализ справочников"), QStringLiteral("-"), QStringLiteral("05. Анализ форм печати")}));
    EXPECT_EQ(TCheckReferenceForm::Modes(true, true).size(), 7);
    QPointer<TCheckReferenceForm> form =
        new TCheckReferenceForm(nullptr, QStringLiteral("Проверка справочников"), -1, QStringLiteral("CheckReferenceForm"));
    form->TemplateFolder = this->Folder.path() + QLatin1Char('/');
    form->ShowInMainWindow();
    const int mode = form->ctComboBoxMode->findText(QStringLiteral("02. Анализ операциий"));
    ASSERT_GE(mode, 0);
    form->ctComboBoxMode->setCurrentIndex(mode);
    form->cmdExecute->trigger();
    ASSERT_EQ(form->ctDBGrid->rowCount(), 1);
    EXPECT_EQ(form->ctDBGrid->item(0, 3)->text(), QStringLiteral("ОПЕРАЦИЯ"));
    auto column = [&](int c) {
        QStringList out;
        for (int i = 0; i < form->ctDBGridOther->rowCount(); ++i)
            out << form->ctDBGridOther->item(i, c)->text();
        return out;
    };
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("RW5"), QStringLiteral("RW6"), QStringLiteral("RW7")}));
    EXPECT_EQ(form->ctDBGridOther->horizontalHeaderItem(1)->text(), QStringLiteral("[Код]"));

    // Sorted by the state: the title in brackets, the other titles without.
    form->ctDBGridOther->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(column(3), (QStringList{QStringLiteral("ИЗМЕНЕНА"), QStringLiteral("НЕТ В ШАБЛОНЕ"), QStringLiteral("НОВАЯ")}));
    EXPECT_EQ(form->ctDBGridOther->horizontalHeaderItem(3)->text(), QStringLiteral("[Состояние]"));
    EXPECT_EQ(form->ctDBGridOther->horizontalHeaderItem(1)->text(), QStringLiteral("Код"));
    form->ctDBGridOther->horizontalHeader()->sectionClicked(0);   // the marker column: no field, no sorting
    EXPECT_EQ(form->ctDBGridOther->horizontalHeaderItem(3)->text(), QStringLiteral("[Состояние]"));

    // The hint of a clicked cell.
    emit form->ctDBGridOther->cellClicked(1, 2);
    EXPECT_EQ(form->ctDBGridOther->toolTip(), QStringLiteral("Операция лишняя"));
    emit form->ctDBGridOther->cellClicked(1, 0);
    EXPECT_TRUE(form->ctDBGridOther->toolTip().isEmpty());

    // Tab: from the objects to the differences, from their last column to "Закрыть".
    QApplication::setActiveWindow(main.get());
    form->ctDBGrid->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(form->ctDBGrid, &tab);
    EXPECT_TRUE(form->ctDBGridOther->hasFocus());
    form->ctDBGridOther->setCurrentCell(0, form->ctDBGridOther->columnCount() - 1);
    QApplication::sendEvent(form->ctDBGridOther, &tab);
    EXPECT_TRUE(form->ctBitBtnExit->hasFocus());

    // The column chooser: the name unticked, its column hidden.
    const TColumnSetupRunner previousRunner = SetColumnSetupRunner([](TColumnSetupForm& f) {
        for (int i = 0; i < f.ctCheckListBoxColumns->count(); ++i)
            if (f.ctCheckListBoxColumns->item(i)->data(Qt::UserRole).toString() == QLatin1String("DESCR_"))
                f.ctCheckListBoxColumns->item(i)->setCheckState(Qt::Unchecked);
        return int(QDialog::Accepted);
    });
    form->ApplicationEvents1Idle();   // the focus is on "Закрыть"
    EXPECT_FALSE(form->cmdColumnsSetup->isEnabled());
    form->ctDBGridOther->setFocus();
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdColumnsSetup->isEnabled());
    form->cmdColumnsSetup->trigger();
    SetColumnSetupRunner(previousRunner);
    EXPECT_TRUE(form->ctDBGridOther->horizontalHeader()->isSectionHidden(2));
    EXPECT_FALSE(form->ctDBGridOther->horizontalHeader()->isSectionHidden(3));
    form->ctDBGridOther->horizontalHeader()->setSectionHidden(2, false);
    form->ctDBGridOther->horizontalHeader()->moveSection(form->ctDBGridOther->horizontalHeader()->visualIndex(2), 2);

    // "Перейти к записи": nothing for the new record; the operations' book on the changed one.
    const QString bookWindow = QStringLiteral("REF_") + QString::number(AppConsole()->ReferenceIdByKind(kOperations)) + QLatin1Char('_');
    form->ctDBGridOther->setCurrentCell(2, 1);
    form->cmdViewReference->trigger();
    EXPECT_EQ(FindMDIChildHandle(bookWindow, false), nullptr);
    form->ctDBGridOther->setCurrentCell(0, 1);
    form->cmdViewReference->trigger();
    QPointer<QWidget> book = FindMDIChildHandle(bookWindow, false);
    EXPECT_NE(book.data(), nullptr) << bookWindow.toStdString();
    delete book.data();

    // A green row (applied) and a red one (marked), and the details of the new record.
    form->ctDBGridOther->setCurrentCell(0, 5);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(form->ctDBGridOther, &space);
    EXPECT_TRUE(form->cmdMakeChange->isEnabled());
    form->cmdMakeChange->trigger();
    form->ctDBGridOther->setCurrentCell(1, 5);
    QApplication::sendEvent(form->ctDBGridOther, &space);
    EXPECT_EQ(form->ctDBGridOther->item(0, 0)->data(Qt::UserRole + 1).toString(), QStringLiteral("ELEMENTGREEN"));
    EXPECT_EQ(form->ctDBGridOther->item(1, 0)->data(Qt::UserRole + 1).toString(), QStringLiteral("ELEMENTRED"));
    form->ctDBGridOther->setCurrentCell(2, 1);
    form->cmdShowDifference->trigger();
    TGridInfoForm* info = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TGridInfoForm*>(w))
            info = f;
    ASSERT_NE(info, nullptr);
    EXPECT_GT(info->ctDBGrid->rowCount(), 3);
    if (!shots.isEmpty() && !TypeParam::value) {
        // Side by side: the check on the left, the details on the right.
        for (QMdiSubWindow* sub : area->subWindowList()) {
            const bool details = sub->widget() == info;
            sub->setGeometry(details ? 880 : 0, 0, details ? 500 : 880, 480);
        }
        form->ctDBGridOther->resizeColumnsToContents();
        form->ctDBGridOther->scrollToTop();
        form->ctDBGridOther->horizontalScrollBar()->setValue(0);
        SaveScreenshot(main.get(), QStringLiteral("refcheck116-check.png"));
    }
    main.reset();
    SetMessageBoxPresenter(previousPresenter);
}

// Analytics of entries ("03. Анализ проводок"): an IDANL column is compared through the book its
// account assigns to the analytic, by the code of the row it names; a book the catalogue leaves out
// of template sets is not compared at all.
TYPED_TEST(RefTemplateSetsT, EntryAnalyticsByAccountBook)
{
    TScriptedMessageBoxes noBoxes;
    const int kind = this->Host().KindId(QStringLiteral("ОПЕРАЦИЯ"));
    const QList<int> accounts = TwoAccounts();
    ASSERT_EQ(accounts.size(), 2);
    int counterpartiesBook = 0;
    {
        TDnDataSet catalogue(nullptr, kCatalogue, -1);
        ASSERT_TRUE(catalogue.Open());
        ASSERT_TRUE(catalogue.LocateRecord(QStringLiteral("_KIND_"), cds::Value(kCounterparties), false, 0));
        counterpartiesBook = int(catalogue.GetFieldValue(QStringLiteral("_ID_")).toInt());
    }
    {
        // The account's first analytic: the counterparties (in the database's chart, not the user's copy).
        RefBookRows::TChartCopyOff off;
        this->Update(kChart, accounts[0], QStringLiteral("IDSC1_"), cds::Value(counterpartiesBook));
    }
    const int k1 = this->Row(kCounterparties, QStringLiteral("RA1"), QStringLiteral("ООО Аналитика"));
    const int k2 = this->Row(kCounterparties, QStringLiteral("RA2"), QStringLiteral("ООО Другая"));
    const int op = this->Row(kOperations, QStringLiteral("RA"), QStringLiteral("Операция аналитики"), 0, true, {{QStringLiteral("OWNER_"), kind}});
    const QVariantMap onAccount = {{QStringLiteral("OWNER_"), op}, {QStringLiteral("IDACCDT_"), accounts[0]}, {QStringLiteral("IDANL1DT_"), k1}};
    const int e1 = this->Row(kEntries, QStringLiteral("1"), QStringLiteral("Первая"), 0, true, onAccount);
    const int e2 = this->Row(kEntries, QStringLiteral("2"), QStringLiteral("Вторая"), 0, true, onAccount);
    const QStringList books = {kCatalogue, kKinds, kOperations, kEntries, kChart, kCounterparties};
    this->SetTemplateBooks(true, books);
    QString error;
    ASSERT_TRUE(RefTemplates::ExportTemplates(this->Folder.path(), &error)) << error.toStdString();
    this->SetTemplateBooks(false, books);

    // The first entry names the same code under another id; the second another counterparty.
    this->Delete(kCounterparties, k1);
    const int k1b = this->Row(kCounterparties, QStringLiteral("RA1"), QStringLiteral("ООО Аналитика"));
    this->Update(kEntries, e1, QStringLiteral("IDANL1DT_"), cds::Value(k1b));
    this->Update(kEntries, e2, QStringLiteral("IDANL1DT_"), cds::Value(k2));
    auto form = [&] {
        TRefCheck check(this->Folder.path());
        check.Clear();
        EXPECT_TRUE(check.Form(3)) << check.Messages.join(QLatin1Char('\n')).toStdString();
        return DifferenceRows();
    };
    this->SetTemplateBooks(true, {kCounterparties});
    EXPECT_EQ(form(), QStringList{QStringLiteral("2|ИЗМЕНЕНА")});
    // Applied: the analytic written by its code, under the database's id of that code.
    {
        TRefCheck check(this->Folder.path());
        EXPECT_EQ(check.MarkAll(true), 1);
        EXPECT_EQ(check.ApplyMarked(), 1) << check.Messages.join(QLatin1Char('\n')).toStdString();
    }
    const QStringList stored = this->ReadStored(Physical(kEntries), {QStringLiteral("ID_"), QStringLiteral("IDANL1DT_")});
    EXPECT_TRUE(stored.contains(QString::number(e2) + QLatin1Char('|') + QString::number(k1b))) << stored.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(form().isEmpty());
    // Left out of template sets: the analytic is not compared.
    this->Update(kEntries, e2, QStringLiteral("IDANL1DT_"), cds::Value(k2));
    this->SetTemplateBooks(false, {kCounterparties});
    EXPECT_TRUE(form().isEmpty());
    TRefCheck(this->Folder.path()).Clear();
}

namespace {

const QString kReportForms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ");
const QString kReportAlgorithms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ");
const QString kReportVariables = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ");

}  // namespace

// The algorithms ("06.") and the variables ("07.") of a reporting form: each mode lists exactly the
// differences made by hand, a row linked elsewhere (CONNECT_ not 0) is no row of the form on either
// side, a variable recoded under its name is a new one and a missing one (variables are never
// matched by name); after marking and application a new forming finds nothing and the stored rows,
// read by isql-fb or python3-dbfread, equal the template by code.
TYPED_TEST(RefTemplateSetsT, ReportingFormModes)
{
    TScriptedMessageBoxes noBoxes;
    const int form = this->Row(kReportForms, QStringLiteral("RF1"), QStringLiteral("Форма отчетности"));
    ASSERT_GT(form, 0);
    auto add = [&](const QString& key, const QString& code, const QString& descr, QVariantMap more = {}) {
        more.insert(QStringLiteral("OWNER_"), form);
        const int id = this->Row(key, code, descr, 0, true, more);
        EXPECT_GT(id, 0) << code.toStdString();
        return id;
    };
    const int a10 = add(kReportAlgorithms, QStringLiteral("010"), QStringLiteral("Строка 010"), {{QStringLiteral("DESCR1_"), QStringLiteral("Итог")}});
    const int a20 = add(kReportAlgorithms, QStringLiteral("020"), QStringLiteral("Строка 020"));
    const int a30 = add(kReportAlgorithms, QStringLiteral("030"), QStringLiteral("Строка связанная"), {{QStringLiteral("CONNECT_"), 5}});
    const int va = add(kReportVariables, QStringLiteral("A"), QStringLiteral("Переменная A"), {{QStringLiteral("PARAMETR_"), QStringLiteral("P1")}});
    const int vb = add(kReportVariables, QStringLiteral("B"), QStringLiteral("Переменная B"));
    this->ExportBooks({kCatalogue, kReportForms, kReportAlgorithms, kReportVariables});
    // A template of another configuration may hold linked rows as well.
    {
        cds::ClientDataSet set;
        const QString file = this->Folder.filePath(Physical(kReportAlgorithms) + QStringLiteral(".CDS"));
        set.LoadFromFile(file);
        set.Append();
        set.FieldByName(QStringLiteral("ID_"))->SetValue(cds::Value(999999));
        set.FieldByName(QStringLiteral("OWNER_"))->SetValue(cds::Value(form));
        set.FieldByName(QStringLiteral("CONNECT_"))->SetValue(cds::Value(3));
        set.FieldByName(QStringLiteral("CODE_"))->SetValue(cds::Value(QStringLiteral("060")));
        set.FieldByName(QStringLiteral("DESCR_"))->SetValue(cds::Value(QStringLiteral("Строка связанная в шаблоне")));
        set.Post();
        set.SaveToFile(file);
    }

    // The target configuration.
    this->Update(kReportAlgorithms, a10, QStringLiteral("DESCR1_"), cds::Value(QStringLiteral("Итог изменен")));
    this->Delete(kReportAlgorithms, a20);
    add(kReportAlgorithms, QStringLiteral("040"), QStringLiteral("Строка лишняя"));
    this->Update(kReportAlgorithms, a30, QStringLiteral("DESCR_"), cds::Value(QStringLiteral("Строка связанная иначе")));
    add(kReportAlgorithms, QStringLiteral("050"), QStringLiteral("Строка другой связи"), {{QStringLiteral("CONNECT_"), 7}});
    this->Update(kReportVariables, va, QStringLiteral("PARAMETR_"), cds::Value(QStringLiteral("P2")));
    this->Update(kReportVariables, vb, QStringLiteral("CODE_"), cds::Value(QStringLiteral("B1")));

    // "connect|code|name|deletion mark|value" of the form's rows, read by the independent tools.
    auto stored = [&](const QString& key, const QString& valueColumn) {
        QStringList out;
        for (const QString& r : this->ReadStored(Physical(key), {QStringLiteral("OWNER_"), QStringLiteral("CONNECT_"), QStringLiteral("CODE_"),
                                                                 QStringLiteral("DESCR_"), QStringLiteral("DEL_"), valueColumn})) {
            QStringList f = r.split(QLatin1Char('|'));
            if (f.value(0) != QString::number(form))
                continue;
            f[4] = (f.value(4) == QLatin1String("1") || f.value(4) == QLatin1String("True")) ? QStringLiteral("1") : QStringLiteral("0");
            out << f.mid(1).join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    };
    const QString formObject = QStringLiteral("Форма отчетности|");
    struct TCase
    {
        int Mode;
        QStringList Differences;
        QString Key, Column;
        QStringList Stored;
    };
    const TCase cases[] = {
        {6,
         {QStringLiteral("010|ИЗМЕНЕНА"), QStringLiteral("020|НОВАЯ"), QStringLiteral("040|НЕТ В ШАБЛОНЕ")},
         kReportAlgorithms,
         QStringLiteral("DESCR1_"),
         {QStringLiteral("0|010|Строка 010|0|Итог"), QStringLiteral("0|020|Строка 020|0|"), QStringLiteral("0|040|Строка лишняя|1|"),
          QStringLiteral("5|030|Строка связанная иначе|0|"), QStringLiteral("7|050|Строка другой связи|0|")}},
        {7,
         {QStringLiteral("A|ИЗМЕНЕНА"), QStringLiteral("B1|НЕТ В ШАБЛОНЕ"), QStringLiteral("B|НОВАЯ")},
         kReportVariables,
         QStringLiteral("PARAMETR_"),
         {QStringLiteral("0|A|Переменная A|0|P1"), QStringLiteral("0|B1|Переменная B|1|"), QStringLiteral("0|B|Переменная B|0|")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        TRefCheck check(this->Folder.path());
        ASSERT_TRUE(check.Form(c.Mode)) << check.Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ObjectRows(), QStringList{formObject + QString::number(c.Mode)});
        EXPECT_EQ(DifferenceRows(), c.Differences);
        EXPECT_EQ(check.MarkAll(true), int(c.Differences.size()));
        EXPECT_EQ(check.ApplyMarked(), int(c.Differences.size())) << check.Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(stored(c.Key, c.Column), c.Stored);
        TRefCheck again(this->Folder.path());
        ASSERT_TRUE(again.Clear());
        ASSERT_TRUE(again.Form(c.Mode));
        EXPECT_TRUE(DifferenceRows().isEmpty()) << DifferenceRows().join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(again.Clear());
    }
}

// The reporting forms compared as a book in budget mode: a template form for state institutions
// (FORMTYP_ "1") is left out while the configuration does not keep them (_ISBT_), one for the others
// ("2") while neither _ISBU_ nor _ISAU_ is set; with none of the three set, or outside budget mode,
// every form is compared. A form left out gives no row even when it differs, and is never taken
// for a record missing from the template.
TYPED_TEST(RefTemplateSetsT, BudgetReportingFormFilter)
{
    TScriptedMessageBoxes noBoxes;
    auto form = [&](const QString& code, const QString& type) {
        const int id = this->Row(kReportForms, code, QStringLiteral("Форма ") + code, 0, true, {{QStringLiteral("FORMTYP_"), type}});
        EXPECT_GT(id, 0) << code.toStdString();
        return id;
    };
    const int t0 = form(QStringLiteral("RT0"), QStringLiteral("0"));
    const int t1 = form(QStringLiteral("RT1"), QStringLiteral("1"));
    const int t2 = form(QStringLiteral("RT2"), QStringLiteral("2"));
    const int t3 = form(QStringLiteral("RT3"), QStringLiteral("2"));
    const QStringList books = {kCatalogue, kReportForms};
    this->SetTemplateBooks(true, books);
    auto restoreBooks = qScopeGuard([&] { this->SetTemplateBooks(false, books); });
    QString error;
    ASSERT_TRUE(RefTemplates::ExportTemplates(this->Folder.path(), &error)) << error.toStdString();
    // The form's kind is kept as written ("2" as well).
    EXPECT_EQ(this->ReadStored(Physical(kReportForms), {QStringLiteral("ID_"), QStringLiteral("FORMTYP_")})
                  .filter(QRegularExpression(QStringLiteral("^(%1|%2)\\|").arg(t2).arg(t3))),
              (QStringList{QString::number(t2) + QStringLiteral("|2"), QString::number(t3) + QStringLiteral("|2")}));
    for (int id : {t0, t1, t2})
        this->Delete(kReportForms, id);
    this->Update(kReportForms, t3, QStringLiteral("DESCR_"), cds::Value(QStringLiteral("Форма изменена")));

    TDnDataSet* options = this->Host().DataSetByName(QStringLiteral("OptionsDataSet"));
    ASSERT_TRUE(options && options->RecordCount() > 0);
    const QStringList optionKeys = {QStringLiteral("_ISBT_"), QStringLiteral("_ISBU_"), QStringLiteral("_ISAU_")};
    std::vector<cds::Value> kept;
    for (const QString& key : optionKeys)
        kept.push_back(options->GetFieldValue(key));
    auto setOptions = [&](const std::vector<cds::Value>& values) {
        options->Edit();
        for (size_t i = 0; i < values.size(); ++i)
            options->SetFieldValue(optionKeys[int(i)], values[i]);
        options->Post();
        return options->ApplyUpdates();
    };
    const bool budgetWas = this->Host().BudgetModeOn;
    auto restore = qScopeGuard([&] {
        this->Host().BudgetModeOn = budgetWas;
        setOptions(kept);
    });

    const QString one = QStringLiteral("1"), zero = QStringLiteral("0");
    const QStringList all = {QStringLiteral("RT0|НОВАЯ"), QStringLiteral("RT1|НОВАЯ"), QStringLiteral("RT2|НОВАЯ"), QStringLiteral("RT3|ИЗМЕНЕНА")};
    struct TCase
    {
        bool Budget;
        QString Bt, Bu, Au;
        QStringList Differences;
    } const cases[] = {
        {false, one, zero, zero, all},
        {true, zero, zero, zero, all},
        {true, one, zero, zero, {QStringLiteral("RT0|НОВАЯ"), QStringLiteral("RT1|НОВАЯ")}},
        {true, zero, one, zero, {QStringLiteral("RT0|НОВАЯ"), QStringLiteral("RT2|НОВАЯ"), QStringLiteral("RT3|ИЗМЕНЕНА")}},
        {true, zero, zero, one, {QStringLiteral("RT0|НОВАЯ"), QStringLiteral("RT2|НОВАЯ"), QStringLiteral("RT3|ИЗМЕНЕНА")}},
        {true, one, one, zero, all},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("budget %1, ISBT %2, ISBU %3, ISAU %4").arg(c.Budget).arg(c.Bt, c.Bu, c.Au).toStdString());
        this->Host().BudgetModeOn = c.Budget;
        ASSERT_TRUE(setOptions({cds::Value(c.Bt), cds::Value(c.Bu), cds::Value(c.Au)}));
        ASSERT_EQ(this->Host().GeneralOption(QStringLiteral("_ISBU_")), c.Bu);
        TRefCheck check(this->Folder.path());
        ASSERT_TRUE(check.Clear());
        ASSERT_TRUE(check.FormReferenceBooks()) << check.Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(DifferenceRows(), c.Differences);
        EXPECT_EQ(ObjectRows(), QStringList{kReportForms + QStringLiteral("|1")});
    }
}

// "10. Анализ индексов таблиц": the indexes of the tables of the template's data dictionary against
// the program's own; an index made unique in the template, one the template does not have and one
// only the template has, found within their table; the details of the changed one name only that
// column. Applied, they are written into the program folder's data dictionary (here a copy of it
// made for the test, never the sources'), read back by our reader and xmllint, and a new forming
// finds nothing.
TYPED_TEST(RefTemplateSetsT, TableIndexMode)
{
    TScriptedMessageBoxes noBoxes;
    const QString tables = QStringLiteral("СТРУКТУРА.БД"), indexes = QStringLiteral("СТРУКТУРА.ИНДЕКСЫ");
    this->ExportBooks({kCatalogue, tables, indexes});
    QString error;

    // The warehouses' table in the template's list, and its indexes changed in the template's file.
    const auto [warehouses, warehousesName] = WarehousesTable(this->Folder.filePath(QStringLiteral("SYS0001.CDS")));
    ASSERT_GT(warehouses, 0);
    const QString file = this->Folder.filePath(QStringLiteral("SYS0003.CDS"));
    {
        cds::ClientDataSet set;
        set.LoadFromFile(file);
        bool changed = false, removed = false;
        for (set.First(); !set.Eof();) {
            const bool own = set.FieldByName(QStringLiteral("OWNER_"))->AsInteger() == warehouses;
            const QString code = set.FieldByName(QStringLiteral("CODE_"))->AsString().trimmed();
            if (own && code == QLatin1String("CODE")) {
                set.Edit();
                set.FieldByName(QStringLiteral("UNIQUE_"))->SetValue(cds::Value(QStringLiteral("1")));
                set.Post();
                changed = true;
            } else if (own && code == QLatin1String("DESCR")) {
                set.Delete();
                removed = true;
                continue;
            }
            set.Next();
        }
        ASSERT_TRUE(changed && removed);
        set.Append();
        set.FieldByName(QStringLiteral("ID_"))->SetValue(cds::Value(999999));
        set.FieldByName(QStringLiteral("OWNER_"))->SetValue(cds::Value(warehouses));
        set.FieldByName(QStringLiteral("CODE_"))->SetValue(cds::Value(QStringLiteral("RNEWIDX")));
        set.FieldByName(QStringLiteral("DESCR_"))->SetValue(cds::Value(QStringLiteral("DESCR_;CODE_")));
        set.FieldByName(QStringLiteral("EXPRES_"))->SetValue(cds::Value(QStringLiteral("1")));
        set.Post();
        set.SaveToFile(file);
    }

    TRefCheck check(this->Folder.path());
    ASSERT_TRUE(check.Form(10)) << check.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ObjectRows(), QStringList{warehousesName + QStringLiteral("|10")});
    EXPECT_EQ(DifferenceRows(), (QStringList{QStringLiteral("CODE|ИЗМЕНЕНА"), QStringLiteral("DESCR|НЕТ В ШАБЛОНЕ"), QStringLiteral("RNEWIDX|НОВАЯ")}));
    int row = 0;
    {
        TDnDataSet rows(nullptr, TRefCheck::kDifferencesKey, -1);
        ASSERT_TRUE(rows.Open());
        ASSERT_TRUE(rows.LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("CODE")), false, 0));
        row = int(rows.GetFieldValue(QStringLiteral("_ID_")).toInt());
    }
    std::vector<TRefCheck::TDetail> details;
    ASSERT_TRUE(check.Details(row, details));
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].Label, QStringLiteral("Уникальный"));
    EXPECT_EQ(details[0].DatabaseText + QLatin1Char('>') + details[0].TemplateText, QStringLiteral("0>1"));

    // The program's data dictionary is a link into the sources here: the test writes a copy of it.
    TProgramDictionaryCopy dictionary(QStringLiteral("Sys0003.cds"));
    ASSERT_TRUE(dictionary.Ok) << dictionary.File.toStdString();
    EXPECT_EQ(check.MarkAll(true), 3);
    EXPECT_EQ(check.ApplyMarked(), 3) << check.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(DifferenceRows(), (QStringList{QStringLiteral("CODE|[ИЗМЕНЕНА]"), QStringLiteral("DESCR|[НЕТ В ШАБЛОНЕ]"),
                                             QStringLiteral("RNEWIDX|[НОВАЯ]")}));
    EXPECT_TRUE(dictionary.SourceUntouched());

    // Read back: the program's table list and indexes as our reader and xmllint see them.
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), dictionary.File}), 0);
    const qint64 programWarehouses = WarehousesTable(dictionary.Folder + QStringLiteral("Sys0001.cds")).first;
    ASSERT_GT(programWarehouses, 0);
    TRefBookRows written;
    ASSERT_TRUE(RefBookRows::ReadTemplateFile(dictionary.File, written, &error)) << error.toStdString();
    QStringList own;
    for (int i = 0; i < int(written.Rows.size()); ++i)
        if (written.Value(i, QStringLiteral("OWNER_")).toInt() == programWarehouses)
            own << QStringList{written.Text(i, QStringLiteral("CODE_")), written.Text(i, QStringLiteral("DESCR_")),
                               RefBookRows::ComparableText(written.Value(i, QStringLiteral("EXPRES_")), QStringLiteral("L")),
                               RefBookRows::ComparableText(written.Value(i, QStringLiteral("UNIQUE_")), QStringLiteral("L")),
                               RefBookRows::ComparableText(written.Value(i, QStringLiteral("DEL_")), QStringLiteral("L"))}
                       .join(QLatin1Char('|'));
    for (const QString& expected : {QStringLiteral("CODE|CODE_|0|1|0"), QStringLiteral("DESCR|DESCR_|0|0|1"),
                                    QStringLiteral("RNEWIDX|DESCR_;CODE_|1|0|0"), QStringLiteral("ID|ID_|0|0|0")})
        EXPECT_TRUE(own.contains(expected)) << expected.toStdString() << " in " << own.join(QLatin1Char(' ')).toStdString();

    TRefCheck again(this->Folder.path());
    ASSERT_TRUE(again.Clear());
    ASSERT_TRUE(again.Form(10));
    EXPECT_TRUE(DifferenceRows().isEmpty()) << DifferenceRows().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(again.Clear());
}
