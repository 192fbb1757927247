#pragma once
// Fixtures of the template workbook tests: a forms folder of templates written by the tests, the
// workbook's environment with a chosen decimal separator, recorded message boxes, and a small
// configuration with a document-like owner (table part, header, journal row, additional table
// part, references with display paths) and a report-like owner.

#include "core/data/DataFixture.h"
#include "core/data/uDnCustomAggregate.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <ostream>

// Texts in failure messages as texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class TTableEditorForm;

namespace tWorkbook {

// An owner made by a test: its kind is chosen, not told by its class name.
class TOwner : public TCustomAggregate
{
    Q_OBJECT
public:
    explicit TOwner(TDataOwnerKind kind, QObject* parent = nullptr) : TCustomAggregate(parent), Kind(kind) {}
    TDataOwnerKind Kind;
    TDataOwnerKind OwnerKind() const override { return Kind; }
    void DefinePrintValues(const QString&) override {}
};

// Answers the one-line prompts of the editor (the section name form and its reuse as an input
// box) from a queue while it lives: a text is typed and accepted, nullopt cancels. Each prompt
// shown is kept as "caption / prompt line / text offered".
class TPromptAnswers
{
public:
    TPromptAnswers();
    ~TPromptAnswers();
    std::deque<std::optional<QString>> Answers;
    QStringList Prompts;

private:
    std::function<int(class QDialog&)> FPrevious;
};

// An editor window as the program makes one (tag 900000, the window name "B" + serial), kept
// by the test (not deleted on close).
std::unique_ptr<TTableEditorForm> NewEditorWindow(const QString& fileName = QString(),
                                                        const QString& caption = QStringLiteral("Шаблон"));

// The definition of a section of whole rows (c1 = 0) or of a block on the sheet "Лист1".
QString SectionRef(int r1, int r2, int c1 = 0, int c2 = 0, const QString& sheet = QStringLiteral("Лист1"));

class TWorkbookTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The decimal separator of the user (before SetUp, or through UseSeparator).
    void UseSeparator(QChar separator);
    // Writes "<code>.vts" into the forms folder from a book the callback builds.
    void WriteTemplate(const QString& code, const std::function<void(TF1Book61&)>& build);
    std::unique_ptr<DnF1Book> NewBook(const QString& code, TDnCustomAggregate* owner = nullptr, bool setup = true);
    // The messages shown so far ("caption: text"), and clearing them.
    QStringList TakeMessages();

    QTemporaryDir Forms;
    QTemporaryDir HandOver;
    QObject LinkOwner;
    QChar Separator = u'.';
    QStringList Messages;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
};

// A test with the small configuration and its two owners.
class TDataTest : public TWorkbookTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    DataFixture::TTestContext Ctx;
    DataFixture::TContextScope Scope{&Ctx};
    TDnDataSet* Catalogue = nullptr;
    std::unique_ptr<TOwner> Document;   // "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ": 3 table rows, header, journal, additional
    std::unique_ptr<TOwner> Report;     // "ОТЧЕТ.ТЕСТ": a report table and its named values
};

} // namespace tWorkbook
