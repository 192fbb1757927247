/*
 * Ties controls to fields of the parameter record and runs the report from that record. The Add
 * methods create a control, show the stored value and remember its field. A click on the report
 * button writes changed values back, checks the period, lets the derived form compute its sums in
 * memory, writes them to the report table and builds the report. The run is made from the
 * parameter record, so the controls have to be stored first.
 */
#include "reports/consolidated/uImportedReportForm.h"

#include "reports/ledger/uAccountParamRecord.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/workbook/uDNReportCustom.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Null, unreadable and zero dates all become the invalid QDate, so callers need a single test for
// an empty date.
QDate ValidDate(const cds::Value& v)
{
    const QDate d = v.toDate();
    return d.isValid() && !IsZeroDate(d) ? d : QDate();
}

}  // namespace

TImportedReportForm::TImportedReportForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    // An empty or non-numeric option gives 0 and so counts as a head organisation.
    OrgType = ShellServices()->GeneralOption(QStringLiteral("_ORGTYPE_")).trimmed().toInt();
}

void TImportedReportForm::PrepareImportedForm(bool keepSource)
{
    ctBitBtnConditions->hide();
    if (!keepSource)
        ctPanelIFin->hide();
    if (ParamRecord && ParamRecord->ctClientDataSet1 && ParamRecord->ctClientDataSet1->Active()) {
        // an empty period is proposed as the current month
        const QDate today = QDate::currentDate();
        // Each end is proposed on its own: a stored end date stays even when a missing start
        // becomes the first of the current month. daysInMonth gives the right last day in a leap
        // year too.
        if (!ValidDate(ParamRecord->GetFieldValue(QStringLiteral("_BDATE_"))).isValid())
            WriteParam(QStringLiteral("_BDATE_"), cds::Value(QDate(today.year(), today.month(), 1)));
        if (!ValidDate(ParamRecord->GetFieldValue(QStringLiteral("_EDATE_"))).isValid())
            WriteParam(QStringLiteral("_EDATE_"), cds::Value(QDate(today.year(), today.month(), today.daysInMonth())));
        LoadControls();
    }
}

// Does nothing without an open data set. Otherwise an empty set gets a first record, a browsed one
// is put into edit mode, and one already being edited goes on as it is. The value is posted at
// once, but in batch mode ApplyUpdates is left out.
void TImportedReportForm::WriteParam(const QString& key, const cds::Value& value)
{
    if (!ParamRecord || !ParamRecord->ctClientDataSet1 || !ParamRecord->ctClientDataSet1->Active())
        return;
    if (ParamRecord->RecordCount() == 0)
        ParamRecord->Insert();
    else if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
        ParamRecord->Edit();
    ParamRecord->SetFieldValue(key, value, true);
    ParamRecord->Post();
    if (!(Report && Report->BatchMode))
        ParamRecord->ApplyUpdates(false);
}

QString TImportedReportForm::ParamText(const QString& key) const
{
    if (!ParamRecord)
        return {};
    const cds::Value v = ParamRecord->GetFieldValue(key);
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Walks back over the trailing spacers: with three widgets and one stretch the count is 4, the new
// widget goes in at index 3 and the stretch moves to 4. Without a vertical box layout on ctPanelW
// nothing is inserted.
void TImportedReportForm::AddOwnWidget(QWidget* widget)
{
    auto* layout = qobject_cast<QVBoxLayout*>(ctPanelW->layout());
    if (!layout)
        return;
    // above the stretch that keeps the common controls at the top
    int at = layout->count();
    while (at > 0 && layout->itemAt(at - 1)->spacerItem())
        --at;
    layout->insertWidget(at, widget);
}

TRefChoiceFrame* TImportedReportForm::AddChoice(QFrame*& panel, const char* panelName, const char* frameName, const QString& caption,
                                                const QString& field, const QString& book, bool groups)
{
    TRefChoiceFrame* frame = NewPanelChoiceFrame(*this, panel, panelName, frameName, caption, field, book, groups, ctPanelW);
    AddOwnWidget(panel);
    return frame;
}

void TImportedReportForm::AddInstitutionChoice(bool groups)
{
    ctRefChoiceFrameKAG = AddChoice(ctPanelKAG, "ctPanelKAG", "ctRefChoiceFrameKAG", QStringLiteral("Подв. Уч.:"), QStringLiteral("_IDKAG_"),
                                    QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), groups);
    ctPanelKAG->setVisible(HeadOrganisation());
}

void TImportedReportForm::AddLimitKindChoice()
{
    ctRefChoiceFrameLimKind = AddChoice(ctPanelLimKind, "ctPanelLimKind", "ctRefChoiceFrameLimKind", QStringLiteral("Вид лимита:"),
                                        QStringLiteral("_IDLIMKIND_"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"), false);
}

void TImportedReportForm::AddSupplierChoice(const char* frameName, bool groups)
{
    ctRefChoiceFrameIDKagPost = AddChoice(ctPanelIDKagPost, "ctPanelIDKagPost", frameName, QStringLiteral("Поставщик:"),
                                          QStringLiteral("_IDKAGPOST_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), groups);
}

QGroupBox* TImportedReportForm::AddRadioGroup(const char* name, const QString& caption, const QString& field, int columns,
                                              const QList<QPair<QString, QString>>& items)
{
    QGroupBox* group = AddRadioGroup(name, caption, field, columns);
    for (const auto& [text, value] : items)
        AddGroupItem(group, text, value);
    // Must come after the items, since only a button that is already there can be checked. Users
    // of the overload without items have to call SetGroupValue themselves after adding theirs.
    SetGroupValue(group, ParamText(field));
    return group;
}

QGroupBox* TImportedReportForm::AddRadioGroup(const char* name, const QString& caption, const QString& field, int columns)
{
    auto* group = new QGroupBox(caption, ctPanelW);
    group->setObjectName(QString::fromLatin1(name));
    group->setProperty("Columns", columns);
    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    // The button group is a child of the box because AddGroupItem, GroupValue and SetGroupValue
    // look for it among the box's children.
    auto* buttons = new QButtonGroup(group);
    buttons->setObjectName(QString::fromLatin1(name) + QStringLiteral("Buttons"));
    FGroupFields.insert(group, field);
    AddOwnWidget(group);
    return group;
}

void TImportedReportForm::AddGroupItem(QGroupBox* group, const QString& caption, const QString& value)
{
    auto* buttons = group->findChild<QButtonGroup*>();
    auto* layout = qobject_cast<QGridLayout*>(group->layout());
    if (!buttons || !layout)
        return;
    // At least one column keeps the division below from failing on zero. Items fill the grid row
    // by row: with two columns the third item has n = 2 and lands in row 1, column 0.
    const int columns = std::max(1, group->property("Columns").toInt());
    auto* button = new QRadioButton(caption, group);
    button->setProperty("Value", value);
    const int n = int(buttons->buttons().size());
    buttons->addButton(button, n);
    layout->addWidget(button, n / columns, n % columns);
}

QString TImportedReportForm::GroupValue(QGroupBox* group)
{
    auto* buttons = group ? group->findChild<QButtonGroup*>() : nullptr;
    QAbstractButton* checked = buttons ? buttons->checkedButton() : nullptr;
    return checked ? checked->property("Value").toString() : QString();
}

void TImportedReportForm::SetGroupValue(QGroupBox* group, const QString& value)
{
    auto* buttons = group ? group->findChild<QButtonGroup*>() : nullptr;
    if (!buttons)
        return;
    for (QAbstractButton* b : buttons->buttons())
        if (b->property("Value").toString() == value) {
            b->setChecked(true);
            return;
        }
    // nothing stored yet: the first item; a stored value the group does not offer stays as it is
    if (value.isEmpty() && !buttons->buttons().isEmpty())
        buttons->buttons().first()->setChecked(true);
}

QCheckBox* TImportedReportForm::AddCheckBox(QFrame*& panel, const char* panelName, const char* name, const QString& caption,
                                            const QString& field)
{
    // The first call with a null pointer creates the panel; further calls with the same pointer
    // put their boxes into it, one below the other.
    if (!panel) {
        panel = new QFrame(ctPanelW);
        panel->setObjectName(QString::fromLatin1(panelName));
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        AddOwnWidget(panel);
    }
    auto* box = new QCheckBox(caption, panel);
    box->setObjectName(QString::fromLatin1(name));
    panel->layout()->addWidget(box);
    // A box without a field starts unchecked and is not written by StoreBoundControls.
    if (!field.isEmpty()) {
        FCheckFields.insert(box, field);
        box->setChecked(ParamText(field) == QStringLiteral("1") || ParamText(field) == QStringLiteral("true"));
    }
    return box;
}

QFrame* TImportedReportForm::AddDatePanel(const char* panelName, const QString& caption, const char* fromName, const QString& fromField,
                                          const char* toName, const QString& toField)
{
    auto* panel = new QFrame(ctPanelW);
    panel->setObjectName(QString::fromLatin1(panelName));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption, panel));
    auto edit = [&](const char* name, const QString& field) {
        auto* e = new QLineEdit(panel);
        e->setObjectName(QString::fromLatin1(name));
        const QDate d = ParamRecord ? ValidDate(ParamRecord->GetFieldValue(field)) : QDate();
        // StoreBoundControls parses this text with the same pattern, so the two must change
        // together.
        e->setText(d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString());
        FDateFields.append({e, field});
        return e;
    };
    layout->addWidget(edit(fromName, fromField));
    layout->addWidget(new QLabel(QStringLiteral("по"), panel));
    layout->addWidget(edit(toName, toField));
    AddOwnWidget(panel);
    return panel;
}

// Writes only values that differ from the record, as each WriteParam posts and, outside batch
// mode, applies updates.
void TImportedReportForm::StoreBoundControls()
{
    // isVisibleTo also accepts a group that would show together with the form, so a form not on
    // the screen still stores its groups. A group hidden by itself keeps its stored value, as does
    // one with nothing chosen.
    for (auto it = FGroupFields.constBegin(); it != FGroupFields.constEnd(); ++it)
        if (it.key()->isVisible() || it.key()->isVisibleTo(this))
            if (const QString v = GroupValue(it.key()); !v.isEmpty() && v != ParamText(it.value()))
                WriteParam(it.value(), cds::Value(v));
    for (auto it = FCheckFields.constBegin(); it != FCheckFields.constEnd(); ++it) {
        const QString v = it.key()->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        if (v != ParamText(it.value()))
            WriteParam(it.value(), cds::Value(v));
    }
    for (const auto& [edit, field] : FDateFields) {
        // Text that does not parse gives an invalid date, just like an empty edit, and clears a
        // stored date. If none is stored, the two are equal and nothing is written.
        const QDate d = QDate::fromString(edit->text().trimmed(), QStringLiteral("dd.MM.yyyy"));
        const QDate stored = ParamRecord ? ValidDate(ParamRecord->GetFieldValue(field)) : QDate();
        if (d != stored)
            WriteParam(field, d.isValid() ? cds::Value(d) : cds::Value());
    }
}

void TImportedReportForm::cmdGetReportClick()
{
    RunMessages.clear();
    Built = false;
    LastError.clear();
    // StoreOwnControls comes second, so where both write the same field the derived form's value
    // wins.
    StoreBoundControls();
    StoreOwnControls();
    if (IsDateRangeWrong())
        return;
    cmdGetReportExecute();
    if (!Report || !ReportTable || !ParamRecord)
        return;
    Consolidated::TImportedRun run(ParamRecord);
    run.OrgType = OrgType;
    run.Progress = [this](const QString& text) { return ShowProgress(text); };
    run.Message = [](const QString& line) {
        if (TDnDataContext* context = DnDataContext())
            context->AddMessage(line);
    };
    Consolidated::TImportedSums sums(Key());
    TBuild build;
    try {
        // The sums are computed before the report table is opened, so a Compute that fails or is
        // broken off never gets to replace its rows. The order is set once the rows are in, and
        // the cursor then goes back to the first one.
        Compute(run, sums, build);
        if (!OpenReportTableAfresh(*ReportTable, QString()))
            throw EDnError(QStringLiteral("Таблица отчета не открывается."));
        sums.Write(*ReportTable);
        ReportTable->SetIndexFields(build.Order.isEmpty() ? QStringLiteral("_") + Key().join(u';') : build.Order);
        ReportTable->First();
    } catch (const EAbort&) {
        // broken off by the user, who has been told so
        RunMessages = run.Messages;
        // An interruption is not treated as an error: LastError stays empty, no message box
        // appears, and the report is marked Broken instead.
        Report->Broken = true;
        ShowProgress(QString());
        return;
    } catch (const EDnError& e) {
        RunMessages = run.Messages;
        LastError = e.Message();
    } catch (const std::exception& e) {
        RunMessages = run.Messages;
        LastError = QString::fromUtf8(e.what());
    }
    // Both error handlers lead here, and the return leaves Built false even if rows were already
    // written.
    if (!LastError.isEmpty()) {
        if (TDnDataContext* context = DnDataContext())
            context->SetStatusText(QString());
        ShowMessageBox(LastError, QStringLiteral("Ошибка"), MB_ICONERROR);
        return;
    }
    RunMessages = run.Messages;
    // The derived form can turn the build off in Compute; the table is then filled and ordered,
    // but Built stays false.
    if (!build.Build)
        return;
    Report->TemplateName = build.Template;
    Report->ExtraNumberList = build.List1;
    Report->ExtraObjectList = build.List2;
    Report->ExtraNumber = build.Number;
    Built = Report->BuildReport(true);
}
