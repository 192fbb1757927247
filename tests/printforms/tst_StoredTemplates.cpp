// Every document template of the program prints an empty document of each kind it names without
// a message: its sections are those its print form outputs and its placeholders name fields of
// the document's tables and values the document declares.
#include "tPrintFixture.h"

#include "workbook/uTemplateLayout.h"

#include <QDir>
#include <QFile>

#include <map>

using namespace tPrintFixture;
using namespace tDocumentFixture;

// The flag goes straight to TPrintSuite, so the same checks run as two separate suites. The class
// itself adds only the table of expected refusals, while documents, printing and messages come
// from the shared fixtures. The test builds each layout file to learn which document kinds it
// names, then writes an empty document of each kind, prints it and compares the messages with that
// table. A template absent from the table must be shown and give no message, so a new layout file
// is covered without a change here.
template <bool Dbf>
class StoredTemplates : public TPrintSuite<Dbf>
{
protected:
    // The forms that refuse an empty document by their own message: the message, and whether
    // what was filled is still shown.
    static const std::map<QString, std::pair<QString, bool>>& Refusals()
    {
        // The key is the layout file's name without its extension, the same string the test puts
        // in Choice. The message has to match to the letter and be the only one, because the test
        // compares the whole message list with a list of this single text. An entry holds for
        // every document kind its template names.
        static const std::map<QString, std::pair<QString, bool>> refusals{
            {QStringLiteral("ВЕДОМОСТЬ_ВЫДАЧИ"),
             {QStringLiteral("Ошибка: Документ не имеет ОС списываемых при вводе в эксплуатацию"), false}},
            {QStringLiteral("СФ_КОРРЕКТИРОВАЧНЫЙ"),
             {QStringLiteral("Ошибка: Данная счет-фактура не является корректировочной"), true}},
        };
        return refusals;
    }
};

using StoredTemplatesFb = StoredTemplates<false>;
using StoredTemplatesDbf = StoredTemplates<true>;

// A macro, because TEST_F needs a plain class name and the body has to be repeated for both
// aliases. Choice is the file name less the seven characters of ".layout", and it is set before
// Print. Messages are taken after each print, so they are compared for that document alone. A
// layout that fails to build stops the test, while a wrong message or a form not shown is noted
// and the loop goes on. The count of printed documents keeps an empty or misplaced folder from
// passing.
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

// Each line defines one test, so a further storage variant needs its own alias and its own line
// here.
STORED_TEMPLATE_TESTS(StoredTemplatesFb)
STORED_TEMPLATE_TESTS(StoredTemplatesDbf)
