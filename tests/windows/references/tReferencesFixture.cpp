/*
 * Builds and takes down the surroundings the reference-window tests run in: the base suite starts
 * a configuration, rows are added to it, an MDI main window is shown and small test forms are
 * registered for three element kinds. Tests open a book through OpenBook, which finds the
 * resulting window by its name, and read results from that window's data set or afresh through
 * Stored. Windows may finish closing later than the call that asks for it, so RunCloseQueue has to
 * run between steps. Message boxes pass through one replaceable presenter, which TMessages swaps
 * for its own lifetime.
 */
#include "tReferencesFixture.h"

#include <QCoreApplication>

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uWindowServices.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/firebird/uFbClient.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace tReferencesFixture {

// Each instantiation has a Main of its own. It stays null when SetUpTestSuite stops early on a
// failed configuration, so the tear-down code has to cope with null.
template <bool B, bool D> QMainWindow* TReferencesSuiteOf<B, D>::Main = nullptr;

// A book that is not a TReferenceCustom is accepted: the window name passed to the base is then
// empty and Book is null, while Source keeps whatever object came in.
TTestElementForm::TTestElementForm(const QString& kind, QObject* book, const QString& caption, int imageIndex, QObject* source)
    : TCustomMDIForm(book, caption, imageIndex, qobject_cast<TReferenceCustom*>(book) ? qobject_cast<TReferenceCustom*>(book)->WindowName : QString(),
                     QString(), QString(), 0)
    , Kind(kind)
    , Caption(caption)
    , Book(qobject_cast<TReferenceCustom*>(book))
    , Source(source)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

template <bool B, bool D>
void TReferencesSuiteOf<B, D>::SetUpTestSuite()
{
    Base::SetUpTestSuite();
    auto& Config = Base::Config;
    if (!Config || !Config->Failure.isEmpty())
        return;
    // Levels of the test book's groups: 100 at the top, 101 inside it.
    // (The folder's statements have no UPDATE: there the groups keep level 0.)
    if (!D) {
        Config->Exec({QStringLiteral("UPDATE SPR0003 SET LVL_ = 1 WHERE ID_ = 100"),
                      QStringLiteral("UPDATE SPR0003 SET LVL_ = 2 WHERE ID_ = 101")});
        // Identifiers of the new rows of the books the element forms write.
        for (const int table : {3, 13, 14, 26, 28, 30, 46, 69, 76, 123, 134, 127, 128, 129, 131, 701, 1017, 1018, 2003,
                                 3079, 3086, 3115, 3116, 3117, 47, 5011, 5028, 108, 102, 201, 5012, 5027, 136,
                                 1, 2, 9, 10, 50, 61, 63, 66, 119, 503, 599, 138, 147, 606, 3023, 3024, 153, 155})
            Config->Exec({QStringLiteral("CREATE GENERATOR DN_TABLEID_%1").arg(table),
                          QStringLiteral("SET GENERATOR DN_TABLEID_%1 TO 5000").arg(table)});
        // (print templates, report visibility and the books of the reporting forms)
        for (const int table : {18, 20, 21, 22, 32, 149})
            Config->Exec({QStringLiteral("CREATE GENERATOR DN_TABLEID_%1").arg(table),
                          QStringLiteral("SET GENERATOR DN_TABLEID_%1 TO 5000").arg(table)});
        // (items of nomenclature and the components of assets)
        for (const int table : {202, 4107})
            Config->Exec({QStringLiteral("CREATE GENERATOR DN_TABLEID_%1").arg(table),
                          QStringLiteral("SET GENERATOR DN_TABLEID_%1 TO 5000").arg(table)});
    }
    // A flat book with many rows of one kind (the find list offers nothing for 20 and more).
    QStringList many;
    // The second arg fills both %2 places, padded to two digits: i = 1 gives id 2001, code П01 and
    // name "Ряд 01"; i = 25 gives id 2025 and П25.
    for (int i = 1; i <= 25; ++i)
        many << QStringLiteral("INSERT INTO SPR0015 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_) VALUES (%1, 0, 'П%2', 'Ряд %2', '1')")
                    .arg(2000 + i)
                    .arg(i, 2, 10, QLatin1Char('0'));
    Config->Exec(many);
    // An account with the analytics (counterparties, nomenclature), and the chart read again.
    for (const char* table : {"SET0002", "SET0011"})
        Config->Exec({QStringLiteral("INSERT INTO %1 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDSC1_, IDSC2_, ACTIVITY_, IFIN_) "
                                     "VALUES (23, 20, '60.03', 'Товары поставщиков', '1', 9, 7, '3', '')")
                          .arg(QString::fromLatin1(table))});
    Config->Console->RefreshChartOfAccounts();
    // A message nobody expected fails the test instead of waiting for an answer.
    SetMessageBoxPresenter([](const TMessageBoxRequest& r) {
        // ADD_FAILURE does not stop the test, so the caller still needs an answer and gets IDNO.
        ADD_FAILURE() << "unexpected message: " << r.Text.toStdString() << " / " << r.Caption.toStdString();
        return IDNO;
    });
    Config->Console->ChooseValueHook = [](const QStringList&, const QString&, int) { return QString(); };
    Main = new QMainWindow;
    Main->setObjectName(QStringLiteral("AppConsoleForm"));
    Main->setCentralWidget(new QMdiArea(Main));
    Main->resize(1000, 700);
    Main->show();
    TReferenceForm::Register();
    TRefElementFactory::Install();
    // The lambda may keep the bare pointer after the loop ends because the kinds are string
    // literals, which live as long as the program.
    for (const char* kind : {"etRefForm", "etDirElement", "etR0202RefForm"})
        TRefElementFactory::Register(QString::fromLatin1(kind), [kind](QObject* book, const QString& caption, int image, QObject* source) {
            return new TTestElementForm(QString::fromLatin1(kind), book, caption, image, source);
        });
}

template <bool B, bool D>
void TReferencesSuiteOf<B, D>::TearDownTestSuite()
{
    // topLevelWidgets returns a list of its own, so closing windows does not disturb the loop.
    // Main is left out because it is deleted by hand below, after Flush has let the closed windows
    // finish while it still exists.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Main)
            w->close();
    Flush();
    delete Main;
    Main = nullptr;
    SetReferenceFormFactory(nullptr);
    Base::TearDownTestSuite();
}

template <bool B, bool D>
void TReferencesSuiteOf<B, D>::TearDown()
{
    // Nothing left open from one test to the next.
    if (Main)
        if (auto* area = qobject_cast<QMdiArea*>(Main->centralWidget()))
            area->closeAllSubWindows();
    Flush();
}

template <bool B, bool D>
QStringList TReferencesSuiteOf<B, D>::CatalogueKeys()
{
    QStringList keys;
    TDnDataSet* catalogue = DataLayer::Catalogue();
    if (!catalogue)
        return keys;
    cds::ClientDataSet* set = catalogue->ctClientDataSet1;
    for (set->First(); !set->Eof(); set->Next())
        keys << set->FieldByName(u"KIND_")->AsString().trimmed();
    // The walk moves the cursor of the catalogue's own data set, so it is put back on the first
    // row instead of being left past the end; the row it stood on before is not restored.
    set->First();
    return keys;
}

// Until Execute succeeds the book belongs to this function, which deletes it on either failure;
// afterwards it is no longer touched here. A null result can therefore mean a book that was not
// ready, one that did not execute, or no reference window under its name.
template <bool B, bool D>
TReferenceForm* TReferencesSuiteOf<B, D>::OpenBook(const QString& key, const std::function<void(TReference*)>& configure)
{
    auto* book = new TReference(nullptr, key);
    if (!book->IsReady()) {
        delete book;
        return nullptr;
    }
    if (configure)
        configure(book);
    // Taken after configure, so that a name changed there is the one looked up, and copied before
    // Execute so that the book need not be read afterwards.
    const QString name = book->WindowName;
    if (!book->Execute(false)) {
        delete book;
        return nullptr;
    }
    return FindForm(name);
}

template <bool B, bool D>
TReferenceForm* TReferencesSuiteOf<B, D>::FindForm(const QString& name)
{
    return qobject_cast<TReferenceForm*>(FindMDIChildHandle(name, false));
}

template <bool B, bool D>
QList<int> TReferencesSuiteOf<B, D>::DeletedIds(const QString& table)
{
    QList<int> ids;
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), 0);
    set.AddCondition(QStringLiteral("(DEL_ = '1')"));
    set.SetIndexFields(QStringLiteral("_ID_"));
    // A set that does not open gives the same empty list as a table without deleted rows.
    if (!set.Open())
        return ids;
    Q_UNUSED(table);
    for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
        ids << int(set.ctClientDataSet1->FieldByName(u"ID_")->AsInteger());
    return ids;
}

// Returns at once; the action runs later from the event loop, which may be the nested one of a
// modal choice. Call it before the step that opens the choice, as that step may block.
template <bool B, bool D>
void TReferencesSuiteOf<B, D>::WhenChoiceOpen(const QString& name, std::function<void()> action)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action, tries] {
        // Only misses are counted. At one try every 10 ms the 500th miss comes after about five
        // seconds, and then the action runs even though the window is not listed.
        if (!ReferenceServices()->SelectionWindows.contains(name) && ++*tries < 500)
            return;
        // Stopped before the action, which may run an event loop of its own and would otherwise be
        // started again by the next tick. The timer is inside its own signal here, hence
        // deleteLater.
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(10);
}

// With answers {IDNO} the first message gets IDNO and later ones IDOK. The presenter captures this
// object, and the destructor puts the former one back, so nested instances must end in reverse
// order.
TMessages::TMessages(QList<int> answers) : FAnswers(std::move(answers))
{
    FPrevious = SetMessageBoxPresenter([this](const TMessageBoxRequest& r) {
        Shown << r.Caption + QLatin1Char('|') + r.Text;
        return FAnswers.isEmpty() ? IDOK : FAnswers.takeFirst();
    });
}

TMessages::~TMessages()
{
    SetMessageBoxPresenter(FPrevious);
}

QList<int> ShownIds(TReferenceForm* form)
{
    QList<int> ids;
    cds::ClientDataSet* set = form->Book->MainDataSet->ctClientDataSet1;
    if (!set->Active())
        return ids;
    const cds::Bookmark mark = set->GetBookmark();
    for (set->First(); !set->Eof(); set->Next())
        ids << int(set->FieldByName(u"ID_")->AsInteger());
    // The list shares its cursor with the window, so the walk must end on the row it started from;
    // the check skips the return when the mark is not usable.
    if (set->BookmarkValid(mark))
        set->GotoBookmark(mark);
    return ids;
}

void SavePicture(QWidget* form, const QString& name)
{
    const QString dir = qEnvironmentVariable("DN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QWidget* window = form->parentWidget() ? form->parentWidget() : form;
    if (!window->isVisible()) {
        // Takes the larger value of each dimension: 300x200 with a hint of 250x400 becomes
        // 300x400.
        window->resize(window->size().expandedTo(window->sizeHint()));
        window->show();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

void RunCloseQueue()
{
    // Calls the timer's handler directly instead of waiting for it. The limit of 100 rounds keeps
    // a window that refuses to close from hanging the tests.
    for (int guard = 0; guard < 100 && (!WindowServices()->CloseList().isEmpty() || WindowServices()->ClosingWindows()); ++guard) {
        WindowServices()->ctTimerCloseMDIWindowTimer();
        QCoreApplication::processEvents();
    }
    // processEvents alone can leave deleteLater requests pending, so they are sent explicitly; the
    // repeats catch deletions and events that earlier ones cause.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

template <bool B, bool D>
void TReferencesSuiteOf<B, D>::Flush()
{
    RunCloseQueue();
}

// Columns are given without the leading underscore and without spaces: "CODE_,DESCR_" reads _CODE_
// and _DESCR_ and gives, say, "007|Элемент А". A set that fails to open also yields an empty
// string.
template <bool B, bool D>
QString TReferencesSuiteOf<B, D>::Stored(const QString& key, int id, const QString& columns)
{
    TDnDataSet set(nullptr, key, 0);
    set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)));
    if (!set.Open() || set.ctClientDataSet1->IsEmpty())
        return QString();
    QStringList values;
    for (const QString& c : columns.split(QLatin1Char(',')))
        values << set.GetFieldValue(QLatin1Char('_') + c).toString().trimmed();
    return values.join(QLatin1Char('|'));
}

// The member definitions are in this source file, not the header, so a further combination of
// flags needs its own line here to link.
template class TReferencesSuiteOf<false>;
template class TReferencesSuiteOf<true>;
template class TReferencesSuiteOf<false, true>;

}  // namespace tReferencesFixture
