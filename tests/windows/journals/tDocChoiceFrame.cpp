// The basis-document frame on a test form: the texts of the chosen document, the choice from a
// journal in choice mode (with the message to the form), clearing by key, a kind line that chooses
// from payment orders, and opening the chosen document.

#include "tJournalDocFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/references/uRefValues.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/dbase/uDbfOfdLock.h"
#include "shell/console/uAppConsole.h"
#include "tScreenshots.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

using namespace tJournalDocFixture;
using namespace tDocumentFixture;

namespace {

using ChoiceFrameFb = TJournalSuite<false>;

// The form that owns the frame: counts the basis-chosen messages it gets.
class TBasisTestForm : public QWidget
{
public:
    TBasisTestForm() { setObjectName(QStringLiteral("BASISTESTFORM")); }
    QList<int> Messages;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == TDocBasisChosenEvent::EventType)
            Messages << static_cast<TDocBasisChosenEvent*>(e)->LParam;
        return QWidget::event(e);
    }
};

// The frame on the form, editing the record's IDDOCOSN_.
TDocChoiceFrame* BasisFrame(TBasisTestForm& form, TDnDataSet* record)
{
    auto* frame = new TDocChoiceFrame(&form);
    frame->DataSource = record;
    frame->DataField = QStringLiteral("IDDOCOSN_");
    frame->OwnerJournalRecord = record;
    frame->Init(QString(), QString(), true);
    return frame;
}

TJournalDocForm* ChoiceWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TJournalDocForm*>(w); f && f->Journal && f->Journal->ChoiceMode && f->isVisible())
            return f;
    return nullptr;
}

}  // namespace

TEST_F(ChoiceFrameFb, TextsChoiceMessageClearingAndOpening)
{
    const int entity = NewEntity(QStringLiteral("ЖДБ-"));
    const int basis = Store({kGoods, QStringLiteral("Б-1"), {2024, 3, 5}, entity});
    const int other = Store({kGoods, QStringLiteral("Б-2"), {2024, 3, 6}, entity});
    const int payment = Store({QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("ПП-7"), {2024, 3, 7}, entity});
    // The form's own document whose IDDOCOSN_ the frame edits.
    auto own = NewDocument(kGoods, QDate(2024, 3, 10), QStringLiteral("Б-9"), entity);
    ASSERT_TRUE(own->ApplyDocument());
    TDnDataSet* record = own->JournalRecord;
    QString title;
    if (TDnDataSet* kinds = Console().DataSetByName(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
        kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kGoods), true, cds::LocateDefault))
        title = DataLayer::ValueText(kinds->GetFieldValue(QStringLiteral("_DESCR_"))).trimmed();

    TBasisTestForm form;
    TDocChoiceFrame* frame = BasisFrame(form, record);
    frame->DocKinds = {kGoods + QStringLiteral("=Поступление"), QStringLiteral("ЗАЯВКА_НА_КАССОВЫЙ_РАСХОД=Заявка")};
    EXPECT_EQ(frame->ctDBEdit->text(), QString()) << "no document: nothing shown";
    EXPECT_TRUE(frame->Journal->WindowName.startsWith(QStringLiteral("BASISTESTFORM_IDDOCOSN_")));

    frame->ShowDocument(basis);
    EXPECT_EQ(frame->DisplayText(), QStringLiteral("№ Б-1 от 05.03.2024 [") + title + QLatin1Char(']'));
    frame->InvoiceMode = true;
    Host().Exec(QStringLiteral("UPDATE JURN0001 SET SFNUM_ = '12' WHERE ID_ = %1").arg(basis));
    frame->Journal->Refresh();
    EXPECT_EQ(frame->DisplayText(), QStringLiteral("СФ № 12 от  [") + title + QStringLiteral("](№ Б-1 от 05.03.2024)"))
        << "no invoice date: two blanks in a row";
    frame->InvoiceMode = false;

    // Choosing: the kind line, then the row in the choice window.
    Console().ChooseValueHook = [](const QStringList& lines, const QString&, int) {
        return lines.first().section(QLatin1Char('='), 1);
    };
    int kindFilter = 0;
    QTimer::singleShot(0, [&] {
        TJournalDocForm* w = ChoiceWindow();
        ASSERT_TRUE(w);
        kindFilter = w->Journal->KindFilter;
        ASSERT_TRUE(w->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(other)));
        w->ApplicationEvents1Idle();
        w->cmdChoose->trigger();
    });
    frame->ChooseDocument(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(kindFilter, Host().KindId(kGoods));
    EXPECT_EQ(RefIdOf(record->GetFieldValue(QStringLiteral("_IDDOCOSN_"))), other);
    EXPECT_EQ(frame->ChosenKindIndex, 0);
    EXPECT_EQ(form.Messages, QList<int>{0}) << "lParam 0 for IDDOCOSN_";
    EXPECT_EQ(frame->ctDBEdit->text(), QStringLiteral("№ Б-2 от 06.03.2024 [") + title + QLatin1Char(']'));
    if (!ScreenshotFolder().isEmpty()) {
        frame->ctLabel->setText(QStringLiteral("Основание:"));
        form.resize(460, 40);
        frame->setGeometry(8, 8, 440, 24);
        EXPECT_TRUE(SaveScreenshot(&form, QStringLiteral("jdocs-basis-frame.png")));
    }

    // The same document again: nothing written, no message.
    QTimer::singleShot(0, [&] {
        TJournalDocForm* w = ChoiceWindow();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->CurrentId(), other) << "the window opens on the field's document";
        w->ApplicationEvents1Idle();
        w->cmdChoose->trigger();
    });
    frame->ChooseDocument(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Messages.size(), 1);

    // "ЗАЯВКА_НА_КАССОВЫЙ_РАСХОД" chooses from payment orders; closing chooses nothing.
    Console().ChooseValueHook = [](const QStringList& lines, const QString&, int) {
        return lines.last().section(QLatin1Char('='), 1);
    };
    QList<int> listed;
    QTimer::singleShot(0, [&] {
        TJournalDocForm* w = ChoiceWindow();
        ASSERT_TRUE(w);
        kindFilter = w->Journal->KindFilter;
        listed = ListedIds(w);
        w->cmdExit->trigger();
    });
    frame->ChooseDocument(false);
    EXPECT_EQ(kindFilter, Host().KindId(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ")));
    EXPECT_EQ(listed, QList<int>{payment});
    EXPECT_EQ(RefIdOf(record->GetFieldValue(QStringLiteral("_IDDOCOSN_"))), other);

    // The element button opens the chosen document for viewing (its form class is not installed
    // in this test: the factory says so).
    {
        TScriptedMessageBoxes boxes({IDOK});
        frame->ctSpeedButtonRefElement->click();
        ASSERT_EQ(boxes.Asked().size(), 1u);
    }

    // Del in the edit clears the field.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(frame->ctDBEdit, &del);
    EXPECT_EQ(RefIdOf(record->GetFieldValue(QStringLiteral("_IDDOCOSN_"))), 0);
    EXPECT_EQ(frame->ctDBEdit->text(), QString());
}

using ChoiceFrameDbf = TJournalSuite<true>;

// On a dBASE folder a record holds its table's lock while it tells of its opening. Writing a
// document loads its journal record again; the frame on that record must not read the journal of
// documents (the same table) while the record holds it, or it waits for the program's own lock.
// It follows the record once the load is over.
TEST_F(ChoiceFrameDbf, ReloadingTheBoundRecordDoesNotReadTheJournalWhileItsTableIsHeld)
{
    const int entity = NewEntity(QStringLiteral("ЖДЛ-"));
    const int basis = Store({kGoods, QStringLiteral("Б-1"), {2024, 3, 5}, entity});
    auto own = NewDocument(kGoods, QDate(2024, 3, 10), QStringLiteral("Б-9"), entity);
    SetValue(own->JournalRecord, "_IDDOCOSN_", cds::Value(basis));
    ASSERT_TRUE(own->ApplyDocument());
    const int ownId = RefIdOf(own->JournalValue(QStringLiteral("_ID_")));
    TDnDataSet* record = own->JournalRecord;

    // Set before the frame binds: runs first on the record's signal, while its table is held.
    bool held = false, tableWasHeld = false;
    const int saved = dbase::DbfLockTimeoutMs();
    dbase::SetDbfLockTimeoutMs(0);
    QObject guard;
    QObject::connect(record->ctClientDataSet1, &cds::ClientDataSet::DataSetChanged, &guard, [&] {
        if (!record->ctClientDataSet1->Active())
            return;
        held = true;
        TDnDataSet probe(nullptr, record->TableKey);
        tableWasHeld = tableWasHeld || !probe.LockTable();
        probe.UnlockTable();
    });

    TBasisTestForm form;
    TDocChoiceFrame* frame = BasisFrame(form, record);
    EXPECT_TRUE(frame->ctDBEdit->text().startsWith(QStringLiteral("№ Б-1 от 05.03.2024"))) << frame->ctDBEdit->text().toStdString();
    // Set after the frame: the record's signal is over.
    QObject::connect(record->ctClientDataSet1, &cds::ClientDataSet::DataSetChanged, &guard, [&] { held = false; });
    int readsWhileHeld = 0;
    QObject::connect(frame->Journal->MainDataSet->ctClientDataSet1, &cds::ClientDataSet::DataSetChanged, &guard, [&] {
        if (held)
            ++readsWhileHeld;
    });

    ASSERT_TRUE(own->LoadDocumentById(ownId));
    dbase::SetDbfLockTimeoutMs(saved);
    EXPECT_TRUE(tableWasHeld) << "the record tells of its opening while its table is held";
    EXPECT_EQ(readsWhileHeld, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->ctDBEdit->text().startsWith(QStringLiteral("№ Б-1 от 05.03.2024"))) << frame->ctDBEdit->text().toStdString();
    // A basis cleared and written is followed as well.
    SetValue(record, "_IDDOCOSN_", cds::Value(0));
    ASSERT_TRUE(own->ApplyDocument());
    ASSERT_TRUE(own->LoadDocumentById(ownId));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->ctDBEdit->text(), QString());
}
