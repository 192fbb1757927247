// Every document template of the program prints an empty document of each kind it names without
// a message: its sections are those its print form outputs and its placeholders name fields of
// the document's tables and values the document declares.
#include "tPrintFixture.h"

#include "workbook/uTemplateLayout.h"

#include <QDir>
#include <QFile>

using namespace tPrintFixture;
using namespace tDocumentFixture;

template <bool Dbf>
class StoredTemplates : public TPrintSuite<Dbf>
{
};

using StoredTemplatesFb = StoredTemplates<false>;
using StoredTemplatesDbf = StoredTemplates<true>;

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
                EXPECT_TRUE(result.Shown) << source.toStdString();                                                     \
                const QStringList m = TakeMessages();                                                                  \
                EXPECT_TRUE(m.isEmpty()) << source.toStdString() << ": " << m.join('\n').toStdString();               \
                ++printed;                                                                                             \
            }                                                                                                          \
        }                                                                                                              \
        EXPECT_GE(printed, 15);                                                                                        \
    }

STORED_TEMPLATE_TESTS(StoredTemplatesFb)
STORED_TEMPLATE_TESTS(StoredTemplatesDbf)
