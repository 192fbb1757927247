// Every document template of the program prints an empty document of each kind it names without
// a message: its sections are those its print form outputs and its placeholders name fields of
// the document's tables and values the document declares. The goods, stock, sales and asset forms
// print a document with a row the same in budget accounting as in ordinary accounting.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QDir>
#include <QFile>

#include <map>

using namespace tPrintFixture;
using namespace tDocumentFixture;

// Takes the .layout sources from the templates folder, prints documents through the forms they
// describe and checks what came out, with the same test bodies run over both values of Dbf. A
// source is first built into a scratch workbook, which here serves to read the layout's key and
// the document kinds it names. A document of such a kind is then made and written, and the id from
// that write goes to Print, so the write has to come first. Choice, set to the template's file
// name just before printing, the collected messages and the host's budget switch are state shared
// between steps, so messages are taken after each print.
template <bool Dbf>
class StoredTemplates : public TPrintSuite<Dbf>
{
protected:
    // The forms that refuse an empty document by their own message: the message, and whether
    // what was filled is still shown.
    static const std::map<QString, std::pair<QString, bool>>& Refusals()
    {
        // The key is the template's file name without its extension, the same text the test puts
        // into Choice, so renaming a template means renaming its key here. Without a match the
        // test falls to its ordinary branch, which wants a shown form and no messages, and a
        // refusing form would fail there. The message is compared as a whole list of one string,
        // so a changed wording, a second message or a missing one fails too. The flag is checked
        // separately: ВЕДОМОСТЬ_ВЫДАЧИ must give its message and show nothing, while
        // СФ_КОРРЕКТИРОВАЧНЫЙ must give its message and still show the form.
        static const std::map<QString, std::pair<QString, bool>> refusals{
            {QStringLiteral("ВЕДОМОСТЬ_ВЫДАЧИ"),
             {QStringLiteral("Ошибка: Документ не имеет ОС списываемых при вводе в эксплуатацию"), false}},
            {QStringLiteral("СФ_КОРРЕКТИРОВАЧНЫЙ"),
             {QStringLiteral("Ошибка: Данная счет-фактура не является корректировочной"), true}},
        };
        // Returned by reference to the one static map, which is built on the first call and lives
        // until the program ends. The test relies on this: it calls Refusals() once for find and
        // again for end, and iterators may be compared only when they come from the same
        // container. Returning a copy would compare iterators of two different maps and leave the
        // found one pointing into a destroyed temporary by the time its message is read.
        return refusals;
    }
};

using StoredTemplatesFb = StoredTemplates<false>;
using StoredTemplatesDbf = StoredTemplates<true>;

// The body is a macro because TEST_F needs the name of a concrete suite; comments inside use the
// block form, since continued lines are joined before comments are removed and a line comment
// would swallow the rest. Cutting 7 characters drops ".layout": "ТОРГ_12.layout" has 14, leaving
// "ТОРГ_12". A template naming several kinds is printed once per kind, and printed counts those
// prints, not files. The closing minimum of 15 matters because a missing or empty folder gives an
// empty list, and the loop would then pass without checking anything. A layout that fails to build
// ends the whole test, while a wrong print lets the loop go on.
#define STORED_TEMPLATE_TESTS(Suite)                                                                                   \
    TEST_F(Suite, EveryDocumentTemplatePrintsAnEmptyDocumentWithoutAMessage)                                          \
    {                                                                                                                  \
        const QDir sources(QStringLiteral(DN_SOURCE_DIR "/data/templates/src"));                                       \
        int printed = 0;                                                                                               \
        for (const QString& source : sources.entryList({QStringLiteral("*.layout")}, QDir::Files, QDir::Name)) {      \
            QFile f(sources.filePath(source));                                                                         \
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));                                                                  \
            TF1Book61 scratch;                                                                                         \
            TTemplateLayout layout;                                                                                    \
            ASSERT_TRUE(layout.Build(QString::fromUtf8(f.readAll()), scratch)) << layout.Error.toStdString();          \
            /* an interchange report linked to its kinds is their report, not a print form of a document */            \
            if (layout.Key.startsWith(QStringLiteral("ОТЧЕТ.ДИ_")))                                                    \
                continue;                                                                                              \
            for (const QString& kind : layout.Documents) {                                                             \
                auto doc = NewDocument(kind, QDate(2024, 5, 31), QStringLiteral("1"), EntityId);                        \
                ASSERT_TRUE(doc->Loaded) << kind.toStdString();                                                        \
                const int id = Write(*doc);                                                                            \
                Choice = source.left(source.size() - 7);                                                               \
                const TPrinted result = Print(id, kind);                                                               \
                const QStringList m = TakeMessages();                                                                  \
                const auto refusal = Refusals().find(Choice);                                                          \
                if (refusal != Refusals().end()) {                                                                     \
                    EXPECT_EQ(m, QStringList{refusal->second.first}) << source.toStdString();                          \
                    EXPECT_EQ(result.Shown, refusal->second.second) << source.toStdString();                           \
                } else {                                                                                               \
                    EXPECT_TRUE(result.Shown) << source.toStdString();                                                 \
                    EXPECT_TRUE(m.isEmpty()) << source.toStdString() << ": " << m.join('\n').toStdString();           \
                }                                                                                                      \
                ++printed;                                                                                             \
            }                                                                                                          \
        }                                                                                                              \
        EXPECT_GE(printed, 15);                                                                                        \
    }

// Row names carry a leading underscore that FindField must not see, so mid(1) turns "_PRICE_" into
// "PRICE_" before asking whether the kind has the column. The figures agree with each other: 2 at
// 25 gives the 50 in _SUM_. Each form prints one written document twice, and budget indexes texts,
// so ordinary text lands in 0 and budget text in 1. The switch goes back to false right after
// Print, before any check, so it does not leak into the next form. Looking for "777" and "Изделие"
// keeps two equally empty prints from passing as equal; checking the budget text is enough, as
// equality carries it to the other.
#define BUDGET_MODE_TESTS(Suite)                                                                                       \
    TEST_F(Suite, GoodsStockSalesAndAssetFormsPrintTheSameRowsInBudgetAccounting)                                      \
    {                                                                                                                  \
        /* form, and the row values its document may hold (a column the kind lacks is left out) */                    \
        const char* forms[] = {"ТОРГ_12", "НАКЛАДНАЯ", "ТТН", "ПРИХОДНЫЙ_ОРДЕР_МПЗ", "ТРЕБОВАНИЕ_НАКЛАДНАЯ",            \
                               "АКТ_СПИСАНИЯ", "АКТ_СПИСАНИЯ_СЕБ", "СФ_ВЫДАННЫЙ", "СФ_ПО_ДОКУМЕНТУ", "СЧЕТ_ВЫДАННЫЙ",    \
                               "АКТ_УСЛУГ", "АКТ_СПИСАНИЯ_ОС", "ОС-2", "АКТ_ПРИЕМА", "АКТ_ПЕРЕДАЧИ",                  \
                               "ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"};                                                                \
        /* the item from the goods book, or from the materials book for documents of materials */                  \
        auto item = [&](const char* book) {                                                                            \
            return Host().AddRow(QString::fromUtf8(book), {{QStringLiteral("CODE_"), QStringLiteral("И1")},            \
                                                           {QStringLiteral("DESCR_"), QStringLiteral("Изделие")},      \
                                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});        \
        };                                                                                                             \
        const int goods = item("СПРАВОЧНИК.НОМЕНКЛАТУРА"), materials = item("СПРАВОЧНИК.МАТЕРИАЛЫ");                 \
        const std::vector<std::pair<const char*, cds::Value>> row{                                                     \
            {"_NOMNAME_", cds::Value(QStringLiteral("Изделие"))}, {"_DESCR_", cds::Value(QStringLiteral("Изделие"))}, {"_COL_", cds::Value(2.0)},                          \
            {"_PRICE_", cds::Value(25.0)}, {"_SUMED_", cds::Value(25.0)}, {"_SUM_", cds::Value(50.0)},                 \
            {"_SUMSEB_", cds::Value(40.0)}, {"_ISINEXPL_", cds::Value(QStringLiteral("1"))}};                          \
        for (const char* form : forms) {                                                                               \
            const QString code = QString::fromUtf8(form);                                                              \
            QFile f(QStringLiteral(DN_SOURCE_DIR "/data/templates/src/") + code + QStringLiteral(".layout"));          \
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << form;                                                          \
            TF1Book61 scratch;                                                                                         \
            TTemplateLayout layout;                                                                                    \
            ASSERT_TRUE(layout.Build(QString::fromUtf8(f.readAll()), scratch)) << layout.Error.toStdString();          \
            ASSERT_FALSE(layout.Documents.isEmpty()) << form;                                                          \
            const QString kind = layout.Documents.first();                                                             \
            auto doc = NewDocument(kind, QDate(2024, 5, 31), QStringLiteral("777"), EntityId);                         \
            std::vector<std::pair<const char*, cds::Value>> values;                                                    \
            for (const auto& v : row)                                                                                  \
                if (doc->Rows->ctClientDataSet1->FindField(QString::fromUtf8(v.first).mid(1)))                         \
                    values.push_back(v);                                                                               \
            values.push_back({"_IDNOM_", cds::Value(kind.contains(QStringLiteral("МПЗ")) ? materials : goods)});       \
            Row(*doc, 1, values);                                                                                      \
            const int id = Write(*doc);                                                                                \
            Choice = code;                                                                                             \
            QString texts[2];                                                                                          \
            for (bool budget : {false, true}) {                                                                        \
                Host().BudgetModeOn = budget;                                                                          \
                const TPrinted printed = Print(id, kind);                                                              \
                Host().BudgetModeOn = false;                                                                           \
                const QStringList m = TakeMessages();                                                                  \
                EXPECT_TRUE(printed.Shown) << form << (budget ? " budget" : "");                                       \
                EXPECT_TRUE(m.isEmpty()) << form << (budget ? " budget: " : ": ") << m.join('\n').toStdString();       \
                texts[budget] = printed.Text();                                                                        \
            }                                                                                                          \
            EXPECT_TRUE(texts[1].contains(QStringLiteral("777"))) << form << "\n" << texts[1].toStdString();           \
            EXPECT_TRUE(texts[1].contains(QStringLiteral("Изделие"))) << form << "\n" << texts[1].toStdString();       \
            EXPECT_EQ(texts[1], texts[0]) << form;                                                                     \
        }                                                                                                              \
    }

// The aliases are what make these lines possible: TEST_F joins the suite's name into a new class
// name, and StoredTemplates<false> with its angle brackets cannot be part of an identifier.
// Because the generated test class derives from a concrete type and is not itself a template, the
// bodies can name inherited members such as Choice and Print without this->. The same test name
// may appear twice since the suite names differ. A macro defined above produces no test until it
// is expanded here, so a new one needs a line for both aliases to run over both values of Dbf.
STORED_TEMPLATE_TESTS(StoredTemplatesFb)
STORED_TEMPLATE_TESTS(StoredTemplatesDbf)
BUDGET_MODE_TESTS(StoredTemplatesFb)
BUDGET_MODE_TESTS(StoredTemplatesDbf)
