#pragma once
// What the suites of the report forms of this folder share: the documents configuration of a
// storage kind with the program's templates (the print tests' suite), the report subsystems'
// forms registered for each test and let go after it, rights granted, and a world of rows built
// once per storage and named for the tests (the ids by name).

#include "tPrintFixture.h"

#include "reports/budgetreports/uBudgetReportsRegistration.h"
#include "tReportFixture.h"
#include "reports/fill/tOpenedForm.h"
#include "reports/fill/uReportsRegistration.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QLineEdit>
#include "reports/workbook/uFormReportFactory.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tFormWorld {

// The ids of a suite's rows by name.
struct TWorld
{
    int Entity = 0;
    QHash<QString, int> Ids;
    int operator[](const char* name) const { return Ids.value(QString::fromUtf8(name)); }
};

// `Tag` keeps the world of each suite apart.
template <bool Dbf, typename Tag>
class TWorldSuite : public tPrintFixture::TPrintSuite<Dbf>
{
protected:
    static TWorld& World()
    {
        static TWorld world;
        return world;
    }

    // The form classes the suite opens, let go after each test.
    virtual QStringList FormClasses() const = 0;
    // What each test needs before the world is there (options).
    virtual void Prepare() {}
    // The world's rows, built once per storage.
    virtual void Build() = 0;

    void SetUp() override
    {
        tPrintFixture::TPrintSuite<Dbf>::SetUp();
        RegisterReports();
        RegisterBudgetReports();
        auto& host = this->Host();
        host.ReadRightHook = nullptr;
        host.WriteRightHook = nullptr;
        host.FullRightsHook = nullptr;
        Prepare();
        if (World().Entity == 0) {
            World().Entity = this->EntityId;
            Build();
        }
        this->TakeMessages();
    }

    void TearDown() override
    {
        tReports::CloseReportWindows();
        FormReportFactory().FallbackCreator = nullptr;
        for (const QString& form : FormClasses())
            FormReportFactory().Register(form, {});
        RegisterObjectKind(QStringLiteral("TDNReport"), {});
        tPrintFixture::TPrintSuite<Dbf>::TearDown();
    }

    // A row of a book (an element, or a group), named in the world.
    int Book(const char* name, const QString& table, QVariantMap values, bool group = false)
    {
        values.insert(QStringLiteral("ELEMENT_"), group ? QStringLiteral("0") : QStringLiteral("1"));
        values.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
        const int id = this->Host().AddRow(table, values);
        EXPECT_GT(id, 0) << name;
        World().Ids.insert(QString::fromUtf8(name), id);
        return id;
    }

    // An element of a book with the code, named in the world: the one the book already holds (a
    // code is held once; other suites' fixtures write some of the same codes), else a new one.
    int CodedBook(const char* name, const QString& table, const QString& code, QVariantMap values)
    {
        TDnDataSet book(nullptr, table);
        EXPECT_TRUE(book.Open()) << name;
        for (book.First(); !book.ctClientDataSet1->Eof(); book.Next())
            if (book.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == code
                && book.GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed() != QLatin1String("0")) {
                const int id = RefIdOf(book.GetFieldValue(QStringLiteral("_ID_")));
                World().Ids.insert(QString::fromUtf8(name), id);
                return id;
            }
        values.insert(QStringLiteral("CODE_"), code);
        return Book(name, table, values);
    }

    // The id of a document kind in the catalogue ("ВЫБЫТИЕ_ТОВАРОВ"); 0 when there is none.
    static int KindId(const char* kind)
    {
        TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
        if (!kinds.Open() || !kinds.LocateRecord(QStringLiteral("_KIND_"), cds::Value(QString::fromUtf8(kind)), true, cds::LocateDefault))
            return 0;
        return RefIdOf(kinds.GetFieldValue(QStringLiteral("_ID_")));
    }

    // An entry posted into the totals for the world's legal entity, whichever test writes it: each
    // test's own legal entity is a new one.
    int WorldEntry(const QVariantMap& values)
    {
        const int own = this->EntityId;
        this->EntityId = World().Entity;
        const int id = this->PostedEntry(values);
        this->EntityId = own;
        return id;
    }

    // An account of the chart named by its code in the world: its parent and the books of its
    // analytics.
    int Account(const char* code, int parent, const QStringList& books, bool group = false)
    {
        const QString c = QString::fromUtf8(code);
        const int id = this->ChartAccount(c, group, parent, QString(), books.value(0), books.value(1), QString(), books.mid(2));
        World().Ids.insert(c, id);
        return id;
    }

public:
    // The form a menu command opens, over the fixture's entity and the period given (an empty
    // begin leaves the begin date as it is).
    template <typename TForm>
    TForm* Open(int command, const QString& begin, const QString& end)
    {
        TForm* form = OpenedForm<TForm>([command] { RunReportByNumber(nullptr, command, 0, false); });
        if (!form)
            return nullptr;
        if (!begin.isEmpty())
            form->ctDBEditBDate->setText(begin);
        form->ctDBEditEDate->setText(end);
        form->ctRefChoiceFrameURL->TakeFoundElement(World().Entity);
        return form;
    }
};

}  // namespace tFormWorld
