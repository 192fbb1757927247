// Typed protocol entries of business operations: documents, registers, reports, processings.

#include "shell/protocol/uJournalProtocol.h"

#include "core/data/uDataLayerCommon.h"
#include "core/util/uImages.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uAppConsole.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QWidget>

namespace uJournalProtocolLog {

// Runs a typed operation: any error gives -1 and leaves the writing set as it was.
template <typename F>
int Guarded(TCustomJournalProtocol* protocol, F work)
{
    try {
        return work();
    } catch (const std::exception&) {
        // An open Edit or Insert is cancelled so that a row begun but not posted is dropped.
        // Errors not derived from std::exception pass through to the caller.
        cds::ClientDataSet* set = protocol->MainDataSet->ctClientDataSet1;
        if (set->State() == cds::DataSetState::Edit || set->State() == cds::DataSetState::Insert)
            set->Cancel();
        return -1;
    }
}

QString Yes(const QCheckBox* c)
{
    return c && c->isChecked() ? QStringLiteral("Да") : QStringLiteral("Нет");
}

// A missing box gives an empty string, which callers still join as an empty line. With visibleToo
// a ticked but hidden box counts as Нет; Qt also reports a box as not visible while its window is
// not shown.
QString CheckLine(QWidget* w, const char* name, bool visibleToo = false)
{
    auto* c = w->findChild<QCheckBox*>(QString::fromLatin1(name));
    if (!c)
        return {};
    const bool on = c->isChecked() && (!visibleToo || c->isVisible());
    return c->text() + QLatin1Char('=') + (on ? QStringLiteral("Да") : QStringLiteral("Нет"));
}

// With no button ticked the text ends right after " = ". ProcessingLogText cuts the title off at
// this same separator, so the two must stay alike.
QString RadioLine(QWidget* w, const char* name)
{
    auto* g = w->findChild<QGroupBox*>(QString::fromLatin1(name));
    if (!g)
        return {};
    QString item;
    for (QRadioButton* r : g->findChildren<QRadioButton*>())
        if (r->isChecked())
            item = r->text();
    return g->title().trimmed() + QStringLiteral(" = ") + item;
}

// Counts radio buttons in the order of the child objects, not of the layout on screen. A missing
// group and a group with nothing ticked both give -1.
int RadioIndex(QWidget* w, const char* name)
{
    auto* g = w->findChild<QGroupBox*>(QString::fromLatin1(name));
    if (!g)
        return -1;
    const auto buttons = g->findChildren<QRadioButton*>();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

// The text of a date frame or edit box (the frame's edit box when it is a frame).
QString EditText(QWidget* w, const char* name)
{
    QWidget* c = w->findChild<QWidget*>(QString::fromLatin1(name));
    if (!c)
        return {};
    if (auto* e = qobject_cast<QLineEdit*>(c))
        return e->text();
    // An editable combo box holds a line edit but a plain one does not, so the nested search below
    // could not serve both.
    if (auto* b = qobject_cast<QComboBox*>(c))
        return b->currentText();
    if (auto* e = c->findChild<QLineEdit*>())
        return e->text();
    return {};
}

// A counter label's caption without its first and last character.
QString Counter(QWidget* w, const char* name)
{
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
    if (!l)
        return {};
    const QString t = l->text();
    // For the caption "(15)" the size is 4 and mid(1, 2) gives 15. A caption shorter than two
    // characters gives an empty string.
    return t.size() >= 2 ? t.mid(1, t.size() - 2) : QString();
}

QString LabelText(QWidget* w, const char* name)
{
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QString();
}

QString Period(QWidget* w)
{
    return QStringLiteral("Период с ") + EditText(w, "ctInitDateStringFrameBDate") + QStringLiteral(" по ") +
           EditText(w, "ctInitDateStringFrameEDate");
}

const QString kBreak = QStringLiteral("\r\n");

} // namespace uJournalProtocolLog

using namespace uJournalProtocolLog;

// Recognises the processing window by its class name and reads its widgets by object name into a
// start text, Begin, and a closing text, End. Both are built at every call from what the widgets
// show at that moment. A null or unknown window leaves Kind empty, which LogProcessingRun takes as
// nothing to log. Renaming a form class or a widget changes the protocol without a compile error.
TProcessingLogText ProcessingLogText(QWidget* w)
{
    TProcessingLogText t;
    if (!w)
        return t;
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    const QString counterEnd = kBreak + LabelText(w, "ctLabelModify") + kBreak + LabelText(w, "ctLabelDelete") + kBreak;
    t.Event = ProtocolText::EventRun;
    if (cls == QLatin1String("TMakeActionsForm")) {
        t.Kind = QStringLiteral("Проведение документов");
        // The order must match the buttons of ctRadioGroupAction: index 1 gives Перепроведение.
        // With nothing ticked the preset EventRun is replaced by an empty event.
        static const QStringList events = {QStringLiteral("Проведение"), QStringLiteral("Перепроведение"),
                                           QStringLiteral("Отложенные проводки"), QStringLiteral("Отмена проведения"),
                                           QStringLiteral("Переопр. инф. рекв.")};
        const int action = RadioIndex(w, "ctRadioGroupAction");
        t.Event = action >= 0 && action < events.size() ? events[action] : QString();
        t.Begin = Period(w);
        if (action >= 0)
            t.Begin += kBreak + RadioLine(w, "ctRadioGroupAction").section(QStringLiteral(" = "), 1);
        // Ticked kinds are stored as list positions, not names: items 0 and 3 ticked give (0;3;)
        // and none ticked gives (). Reordering the list would change the meaning of rows already
        // written.
        QString kinds = QStringLiteral("(");
        if (auto* list = w->findChild<QListWidget*>(QStringLiteral("ctCheckListBoxDocumentKind")))
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->checkState() == Qt::Checked)
                    kinds += QString::number(i) + QLatin1Char(';');
        t.Begin += ProtocolText::Separator + kinds + QLatin1Char(')');
        t.End = ProtocolText::Separator + QStringLiteral("{") + Counter(w, "ctLabelCounterModify") + QLatin1Char(',') +
                Counter(w, "ctLabelCounterNotModify") + QStringLiteral("}");
        t.EndReread = true;
    } else if (cls == QLatin1String("TCheckBTotalsForm")) {
        t.Kind = QStringLiteral("Перерасчет БУ");
        QStringList lines{Period(w)};
        for (const char* n : {"ctCheckIsSetSaldo", "ctCheckIsKOSGU", "ctCheckIsDefAnalit", "ctCheckIsDouble", "ctCheckIsObKOSGU"})
            lines << CheckLine(w, n);
        t.Begin = lines.join(kBreak);
        t.End = counterEnd;
    } else if (cls == QLatin1String("TDeleteMarkObjectsForm")) {
        t.Kind = QStringLiteral("Удаление помеч. объектов");
        t.Begin = Period(w) + kBreak + CheckLine(w, "ctCheckIsDelDocument") + kBreak + CheckLine(w, "ctCheckIsDelReference") + kBreak;
        t.End = QStringLiteral("\r\nИзменено записей - ") + Counter(w, "ctLabelCounterModify");
    } else if (cls == QLatin1String("TCountSredSKForm")) {
        t.Kind = QStringLiteral("Расчет средних цен");
        t.Begin = QStringLiteral("Месяц - ") + EditText(w, "ctComboBoxMonth") + kBreak + QStringLiteral("Год - ") +
                  EditText(w, "ctEditYear") + kBreak + RadioLine(w, "ctRadioGroupTypeRegister") + kBreak +
                  QStringLiteral("Юр. Лицо - ") + EditText(w, "ctComboBoxURL") + kBreak + CheckLine(w, "ctCheckIsCorrsCard");
        t.End = counterEnd;
    } else if (cls == QLatin1String("TCheckSCardRegisterForm")) {
        t.Kind = QStringLiteral("Перерасчет регистров");
        QStringList lines{Period(w), RadioLine(w, "ctRadioGroupTypeRegister")};
        // An option that is ticked but hidden is logged as Нет here, unlike in the other branches.
        for (const char* n : {"ctCheckIsDelBoxFreeCard", "ctCheckBoxDoubleCard", "ctCheckBoxAmmInZero", "ctCheckBoxAccKBK"})
            lines << CheckLine(w, n, true);
        t.Begin = lines.join(kBreak);
        t.End = counterEnd;
    } else if (cls == QLatin1String("TBuildNDSBook")) {
        t.Kind = QStringLiteral("Формиров. книг покупок(продаж)");
        t.Begin = Period(w) + kBreak + RadioLine(w, "ctRadioGroupTypeNDSBook") + kBreak + QStringLiteral("Юр. Лицо - ") +
                  EditText(w, "ctComboBoxURL");
        t.End = counterEnd;
    }
    return t;
}

// Codes work in pairs: 4, 6 and 10 begin a row, and 5, 7 and 11 finish the row named by rowId. An
// unknown code, switched-off writing or a caught error gives -1.
int TJournalProtocol::LogDocumentEvent(const TProtocolDocument& document, int action, int selector, int rowId)
{
    if (!Writing)
        return -1;
    return Guarded(this, [&]() -> int {
        if (action == 5 || action == 7 || action == 11)
            return EndRow(rowId, QString(), false);
        if (action != 4 && action != 6 && action != 10)
            return -1;
        TDnDataSet* journal = document.JournalRow;
        BeginRow(journal, document.KindCode);
        QString event;
        // The event is the opposite of the present state: _DEL_ not 0 means the document is
        // already marked, so EventUndelete is logged. The begin call must therefore come before
        // the operation changes _DEL_ or _ISPOST_. Without a journal row the plain delete or post
        // event is used.
        if (action == 4)
            event = journal && journal->GetFieldValue(QStringLiteral("_DEL_")).toInt() != 0 ? ProtocolText::EventUndelete
                                                                                            : ProtocolText::EventDelete;
        else if (action == 6)
            event = journal && journal->GetFieldValue(QStringLiteral("_ISPOST_")).toInt() != 0 ? ProtocolText::EventUnpost
                                                                                               : ProtocolText::EventPost;
        else
            event = ProtocolText::EventRepost;
        MainDataSet->SetFieldValue(QStringLiteral("_EVENT_"), event);
        static const QStringList types = {ProtocolText::TypeJournal, ProtocolText::TypeDocument, ProtocolText::TypeProcessing};
        // A selector outside 0 to 2 leaves _OBJTYPE_ as BeginRow left it.
        if (selector >= 0 && selector < types.size())
            MainDataSet->SetFieldValue(QStringLiteral("_OBJTYPE_"), types[selector]);
        // The document's columns are copied only from an open, non-empty set, since otherwise
        // there is no current row to read.
        if (journal && journal->ctClientDataSet1->Active() && !journal->ctClientDataSet1->IsEmpty())
            for (const char* c : {"_IDHOPER_", "_DOCNUM_", "_DOCDATE_", "_DOCTIME_", "_DOCSUM_", "_DOCNDS_", "_IDKAG_"})
                MainDataSet->SetFieldValue(QString::fromLatin1(c), journal->GetFieldValue(QString::fromLatin1(c)));
        if (document.TablePartCount >= 0)
            MainDataSet->SetFieldValue(QStringLiteral("_DESCR_"), QString::number(document.TablePartCount));
        return PostBegunRow();
    });
}

// Begins a register row and fills its description, but leaves posting to the caller, which may add
// fields first. The description holds six id columns, an empty one as 0, and with withValues six
// more fields: three old values and three new ones.
int TJournalProtocol::RegisterBegin(TDnCustomAggregate* reg, const QString& objectType, bool withValues)
{
    TDnDataSet* set = reg->MainDataSet;
    cds::Delta delta;
    if (withValues) {
        // Checked before BeginRow, so a register without pending changes returns -1 and leaves no
        // half-made row behind.
        if (set->ChangeCount() == 0)
            return -1;
        delta = set->ctClientDataSet1->GetDelta();
    }
    BeginRow(set, reg->TableKey);
    MainDataSet->SetFieldValue(QStringLiteral("_EVENT_"), ProtocolText::EventChange);
    if (!objectType.isEmpty())
        MainDataSet->SetFieldValue(QStringLiteral("_OBJTYPE_"), objectType);
    QStringList parts;
    for (const char* c : {"_IDURL_", "_IDSCLAD_", "_IDMOL_", "_IDNOM_", "_IDACC_", "_IDKBK_"})
        parts << QString::number(set->GetFieldValue(QString::fromLatin1(c)).toInt());
    // Only the first pending record is described. If BCOL_ goes from 10 to 7 and both sums stay,
    // the first three fields hold all the old values and the next three are empty, 7, empty.
    if (withValues) {
        // The old version, then the changed one (empty for a column that did not change).
        const cds::DeltaRecord* r = delta.records.empty() ? nullptr : &delta.records.front();
        for (int version = 0; version < 2; ++version)
            for (const char* c : {"BSUMEDSEB_", "BCOL_", "BSUMSEB_"}) {
                const int i = delta.FieldIndex(QString::fromLatin1(c));
                QString v;
                if (r && i >= 0) {
                    // A record without old values shows its new ones in the first half as well. A
                    // column beyond the changed list counts as unchanged.
                    const auto& values = version == 0 ? (r->oldValues.empty() ? r->newValues : r->oldValues) : r->newValues;
                    const bool changed = version == 0 || (size_t(i) < r->changed.size() && r->changed[size_t(i)]);
                    if (changed && size_t(i) < values.size())
                        v = DataLayer::ValueText(values[size_t(i)]);
                }
                // An empty text is appended as well, which keeps each value at a fixed place in
                // the joined string.
                parts << v;
            }
    }
    MainDataSet->SetFieldValue(QStringLiteral("_DESCR_"), parts.join(ProtocolText::Separator));
    return 0;
}

// Action 2 begins the row and 3 finishes it. Begin while the register's edits are still pending:
// once they are applied or dropped there is no delta and the call gives -1.
int TJournalProtocol::LogStockRegisterChange(TDnCustomAggregate* reg, int action, int rowId)
{
    if (!Writing || !reg)
        return -1;
    return Guarded(this, [&]() -> int {
        if (action == 3)
            return EndRow(rowId, QString(), false);
        if (action != 2)
            return -1;
        const QString key = reg->TableKey;
        // Any other key gives an empty type, and RegisterBegin then leaves _OBJTYPE_ alone.
        const QString type = key == QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ")      ? ProtocolText::TypeStockMat
                             : key == QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА") ? ProtocolText::TypeStockNom
                                                                             : QString();
        if (RegisterBegin(reg, type, true) < 0)
            return -1;
        return PostBegunRow();
    });
}

int TJournalProtocol::LogAssetRegisterChange(TDnCustomAggregate* reg, int action, const QDate& cardDate, int rowId)
{
    if (!Writing || !reg)
        return -1;
    return Guarded(this, [&]() -> int {
        if (action == 1)
            return EndRow(rowId, QString(), false);
        if (action != 0)
            return -1;
        // Without values RegisterBegin has no path that returns -1, so its result needs no check,
        // and pending edits are not required either.
        RegisterBegin(reg, ProtocolText::TypeAsset, false);
        MainDataSet->SetFieldValue(QStringLiteral("_CARDDATE_"), cardDate);
        return PostBegunRow();
    });
}

int TJournalProtocol::ReportRun(TDnCustomAggregate* report, int action, int rowId, bool external)
{
    if (!Writing || !report)
        return -1;
    return Guarded(this, [&]() -> int {
        if (action == 13)
            return EndRow(rowId, QString(), false);
        if (action != 12)
            return -1;
        // An external report hands its data set to BeginRow; a built-in one passes null and is
        // identified by its TableKey alone.
        BeginRow(external ? report->MainDataSet : nullptr, report->TableKey);
        MainDataSet->SetFieldValue(QStringLiteral("_OBJTYPE_"), external ? ProtocolText::TypeExternalReport : ProtocolText::TypeReport);
        MainDataSet->SetFieldValue(QStringLiteral("_EVENT_"), ProtocolText::EventRun);
        return PostBegunRow();
    });
}

int TJournalProtocol::LogReportRun(TDnCustomAggregate* report, int action, int rowId)
{
    return ReportRun(report, action, rowId, false);
}

int TJournalProtocol::LogExternalReportRun(TDnCustomAggregate* report, int action, int rowId)
{
    return ReportRun(report, action, rowId, true);
}

// The window is read at both calls: the start writes Begin, the end writes End. It must therefore
// still exist, with its counters filled, when action 13 arrives. Every other action starts a new
// row.
int TJournalProtocol::LogProcessingRun(QWidget* window, int action, int rowId, const QString& outcome)
{
    if (!Writing)
        return -1;
    const TProcessingLogText t = ProcessingLogText(window);
    if (t.Kind.isEmpty())
        return -1;
    return Guarded(this, [&]() -> int {
        if (action == 13)
            return EndRow(rowId, outcome.isEmpty() ? t.End : t.End + kBreak + outcome, t.EndReread);
        BeginRow(nullptr, t.Kind);
        MainDataSet->SetFieldValue(QStringLiteral("_EVENT_"), t.Event, true);
        MainDataSet->SetFieldValue(QStringLiteral("_OBJTYPE_"), ProtocolText::TypeProcessing);
        MainDataSet->SetFieldValue(QStringLiteral("_DESCR_"), FitDescription(t.Begin), true);
        return PostBegunRow();
    });
}

// ---------------------------------------------------------------------------------------------
// Icons and openers

int TJournalProtocol::RowImageIndex(int rowId)
{
    // A rowId of -1 means the current row. Any other id moves MainDataSet to that row and does not
    // move it back afterwards.
    if (rowId != -1 && !MainDataSet->LocateRecord(QStringLiteral("_ID_"), rowId))
        return -1;
    return ImageIndexByName(ProtocolRowImageName(MainDataSet->GetFieldValue(QStringLiteral("_OBJTYPE_")).toString().trimmed(),
                                                 MainDataSet->GetFieldValue(QStringLiteral("_EVENT_")).toString().trimmed()));
}

// Opens the object behind a protocol row through the console hook for its type. True means that no
// exception was raised, not that a window opened: an unknown type or an unset hook also gives
// true.
bool TJournalProtocol::OpenRowObject(int objectId, const QString& objectKind, const QString& objectType)
{
    try {
        int id = objectId;
        QString kind = objectKind, type = objectType;
        // With id -1 all three values come from the current row, and the passed kind and type are
        // ignored.
        if (id == -1) {
            id = int(MainDataSet->GetFieldValue(QStringLiteral("_IDOBJ_")).toInt());
            kind = MainDataSet->GetFieldValue(QStringLiteral("_OBJKIND_")).toString().trimmed();
            type = MainDataSet->GetFieldValue(QStringLiteral("_OBJTYPE_")).toString().trimmed();
        }
        TAppConsole* console = AppConsole();
        if (type == ProtocolText::TypeDocument || type == ProtocolText::TypeJournal) {
            // The name is compared without regard to case or outer blanks. ADMIN opens the
            // document in mode 1; other users, or a program without a console, get mode 2.
            const bool admin = console && console->CurrentUserName.trimmed().toUpper() == QLatin1String("ADMIN");
            if (console && console->OpenDocumentHook)
                console->OpenDocumentHook(id, admin ? 1 : 2);
            else
                OpenDocumentById(id, admin ? 1 : 2);
        } else if (type == ProtocolText::TypeReference) {
            if (console && console->OpenReferenceElementHook)
                console->OpenReferenceElementHook(kind, id);
        } else if (type == ProtocolText::TypeStockMat || type == ProtocolText::TypeStockNom || type == ProtocolText::TypeAsset) {
            if (console && console->OpenRegisterElementHook)
                console->OpenRegisterElementHook(kind, id);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace uJournalProtocolLog {
// Being local to the function, the opener is built at the first call, so it can be set even while
// other static objects are still being initialised.
std::function<void(int, int)>& DocumentOpener()
{
    static std::function<void(int, int)> opener;
    return opener;
}
} // namespace uJournalProtocolLog

void OpenDocumentById(int journalId, int mode)
{
    // An empty answer from ActivateOpenWindow ends the call; the opener runs only after a
    // non-empty one.
    if (ActivateOpenWindow(QStringLiteral("FDOCUMENT"), QString::number(journalId), QString(), QString()).isEmpty())
        return;
    if (DocumentOpener())
        DocumentOpener()(journalId, mode);
}

// Hands back the replaced opener so that a caller can restore it later. Passing an empty function
// removes the opener, and OpenDocumentById then has nothing to call.
std::function<void(int, int)> SetDocumentOpener(std::function<void(int, int)> opener)
{
    auto previous = std::move(DocumentOpener());
    DocumentOpener() = std::move(opener);
    return previous;
}

int TJournalProtocol::OpenEntriesJournal(const QStringList& linkValues)
{
    if (TAppConsole* console = AppConsole(); console && console->OpenEntriesJournalHook)
        console->OpenEntriesJournalHook(linkValues);
    return 0;
}

void TJournalProtocol::OpenReportByLink(const QStringList& linkValues, const QString& reportKey)
{
    if (TAppConsole* console = AppConsole(); console && console->OpenReportByLinkHook)
        console->OpenReportByLinkHook(reportKey, linkValues);
}
