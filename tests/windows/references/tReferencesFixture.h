#pragma once
// The suite of the reference-book window and the frames: the console's small accounting
// configuration (tServicesFixture), a main window with its MDI area, the window registered with
// the books' form factory and a small element form registered for the kinds the tests open.

#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "windows/references/uRefElementFactory.h"
#include "windows/references/uReferenceForm.h"
#include "shell/mdi/uCustomMDIForm.h"
#include "shell/console_services/tServicesFixture.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

namespace tReferencesFixture {

// The element form of the tests: it remembers what the factory gave it.
class TTestElementForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TTestElementForm(const QString& kind, QObject* book, const QString& caption, int imageIndex, QObject* source);
    QString Kind;
    QString Caption;
    QPointer<TReferenceCustom> Book;
    QPointer<QObject> Source;
};

// The messages shown while it lives ("caption|text"), answered in turn (then OK).
class TMessages
{
public:
    explicit TMessages(QList<int> answers = {});
    ~TMessages();
    QStringList Shown;

private:
    QList<int> FAnswers;
    TMessageBoxPresenter FPrevious;
};

// The ids of the rows a window's list shows, in its order (the cursor stays).
QList<int> ShownIds(TReferenceForm* form);

// Saves a picture of the window (its MDI frame when it has one) as "<name>.png" in the folder named
// by DN_SCREENSHOT_DIR; nothing without it.
void SavePicture(QWidget* form, const QString& name);

// Runs the console's close queue to its end and the deferred deletions, so that no window of one
// step closes a window of the same name opened by the next.
void RunCloseQueue();

template <bool Budget, bool Dbf = false>
class TReferencesSuiteOf : public tServicesFixture::TStartedSuite<Budget, Dbf>
{
protected:
    using Base = tServicesFixture::TStartedSuite<Budget, Dbf>;
    static QMainWindow* Main;
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void TearDown() override;

    // The table keys of the catalogue's rows, in id order.
    static QStringList CatalogueKeys();
    // Opens the book from the menu's road (configure runs on the book first); its window, or none.
    static TReferenceForm* OpenBook(const QString& key, const std::function<void(TReference*)>& configure = {});
    static TReferenceForm* FindForm(const QString& name);
    // Ids of the rows of a table marked deleted, in id order.
    static QList<int> DeletedIds(const QString& table);
    static void Flush();
    // The named columns of a stored row, read by a fresh data set, joined by "|"; empty when the
    // row is not there.
    static QString Stored(const QString& key, int id, const QString& columns);
    // Runs the action once the choice window of that name waits for its choice.
    static void WhenChoiceOpen(const QString& name, std::function<void()> action);
};

using TReferencesSuite = TReferencesSuiteOf<false>;
using TBudgetReferencesSuite = TReferencesSuiteOf<true>;
// The same on a dBASE folder.
using TDbfReferencesSuite = TReferencesSuiteOf<false, true>;

}  // namespace tReferencesFixture
