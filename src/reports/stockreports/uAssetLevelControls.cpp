/*
 * Builds the level panels from one table and reads a run's settings through the same table, so a
 * level's index ties together its panel, choice frame, check boxes and parameter fields. Build has
 * to run before FlagBoxes and EveryLevelLeftOut, which use the boxes it creates.
 * ReadAssetLevelSettings works from the parameter record alone and needs no controls. The other
 * functions expand an account into its subtree, narrow the department and person choosers, and cut
 * the period panel down to one date.
 */
#include "reports/stockreports/uAssetLevelControls.h"

#include "reports/stockreports/uStockFormControls.h"

#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uCustomReportForm.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Caption and Book hold Russian text and are read as UTF-8; the names and keys are plain Latin-1,
// which is how Build converts them.
struct TLevel
{
    const char* PanelName;
    const char* FrameName;
    const char* Caption;
    const char* Field;
    const char* Book;
    bool Groups;
    const char* NoKey;
    const char* FilterKey;
    const char* NoName;
    const char* FilterName;
};
// The order is fixed: index 1 is tested as the budget code and index 2 as the classifier code, and
// the asset stands last so that a count of 5 drops it. The arrays of TAssetLevelSettings follow
// the same order.
const TLevel kLevels[6] = {
    {"ctPanelAcc", "ctRefChoiceFrameAcc", "Счет:", "IDACC_", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", true, "_ISNOACC_", "_ISFLTRACC_",
     "ctDBCheckBoxNoAcc", "ctDBCheckBoxFltrAcc"},
    {"ctPanelKBK", "ctRefChoiceFrameKBK", "КБК:", "IDKBK_", "СПРАВОЧНИК.КБК", false, "_ISNOKBK_", "_ISFLTRKBK_",
     "ctDBCheckBoxNoKBK", "ctDBCheckBoxFltrKBK"},
    {"ctPanelOKOF", "ctRefChoiceFrameOKOF", "ОКОФ:", "IDOKOF_", "СПРАВОЧНИК.ОКОФ", true, "_ISNOOKOF_", "_ISFLTROKO_",
     "ctDBCheckBoxNoOKOF", "ctDBCheckBoxFltrOKOF"},
    {"ctPanelSclad", "ctRefChoiceFrameSclad", "Склад:", "IDSCLAD_", "СПРАВОЧНИК.ПОДР_НФА", false, "_ISNOSCLAD_", "_ISFLTRSCL_",
     "ctDBCheckBoxNoSclad", "ctDBCheckBoxFltrSclad"},
    {"ctPanelMol", "ctRefChoiceFrameMOL", "МОЛ:", "IDMOL_", "СПРАВОЧНИК.МОЛ_В_ПОДР_НФА", false, "_ISNOMOL_", "_ISFLTRMOL_",
     "ctDBCheckBoxNoMol", "ctDBCheckBoxFltrMol"},
    {"ctPanelNom", "ctRefChoiceFrameNom", "ОС:", "IDNOM_", "СПРАВОЧНИК.ОС", true, "_ISNOOS_", "_ISFLTRNOM_", "ctDBCheckBoxNoNom",
     "ctDBCheckBoxFltrNom"},
};
const int kColumnWidth = AssetLevelColumnWidth;

QCheckBox* NewFlag(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

}  // namespace

void AddAssetLevelCell(QWidget* panel, QHBoxLayout* row, QCheckBox* box)
{
    auto* cell = new QFrame(panel);
    cell->setFixedWidth(kColumnWidth);
    auto* c = new QHBoxLayout(cell);
    c->setContentsMargins(0, 0, 0, 0);
    if (box) {
        // The box was created on the panel; from here the cell is its parent and deletes it.
        box->setParent(cell);
        c->addWidget(box, 0, Qt::AlignCenter);
    }
    row->addWidget(cell);
}

void TAssetLevelControls::Build(TCustomReportForm& form, int count)
{
    Count = count;
    // The cast gives null when the main panel has no vertical box layout; the controls are then
    // still created, only not placed in a layout.
    auto* main = qobject_cast<QVBoxLayout*>(form.ctPanelMain->layout());
    Header = new QFrame(form.ctPanelMain);
    Header->setObjectName(QStringLiteral("ctPanelLabel"));
    HeaderLayout = new QHBoxLayout(Header);
    HeaderLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the captions to the right edge, above the fixed-width cells that end each
    // level row.
    HeaderLayout->addStretch(1);
    for (const char* caption : {"Не учитывать", "Фильтр", "Группы"}) {
        auto* label = new QLabel(QString::fromUtf8(caption), Header);
        label->setFixedWidth(kColumnWidth);
        label->setAlignment(Qt::AlignCenter);
        HeaderLayout->addWidget(label);
    }
    if (main)
        main->addWidget(Header);
    for (int i = 0; i < count; ++i) {
        const TLevel& lv = kLevels[i];
        auto* panel = new QFrame(form.ctPanelMain);
        panel->setObjectName(QString::fromLatin1(lv.PanelName));
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        Panels[i] = panel;
        Frames[i] = NewStockChoiceFrame(form, panel, lv.FrameName, QString::fromUtf8(lv.Caption), QString::fromLatin1(lv.Field),
                                        QString::fromUtf8(lv.Book), lv.Groups);
        // One label width for every level lines up the choice fields under each other.
        Frames[i]->ctLabel->setFixedWidth(52);
        row->addWidget(Frames[i], 1);
        NoBoxes[i] = NewFlag(panel, lv.NoName);
        FilterBoxes[i] = NewFlag(panel, lv.FilterName);
        AddAssetLevelCell(panel, row, NoBoxes[i]);
        AddAssetLevelCell(panel, row, FilterBoxes[i]);
        // Only the classifier level has a "Группы" box; the other rows get an empty cell so that
        // their columns still match the header.
        if (i == 2)
            GroupOkof = NewFlag(panel, "ctDBCheckBoxGrOKOF");
        AddAssetLevelCell(panel, row, i == 2 ? GroupOkof : nullptr);
        if (main)
            main->addWidget(panel);
    }
    // The budget-code panel is hidden rather than skipped, so the indexes hold in both modes and
    // FlagBoxes still returns its boxes.
    Panels[1]->setVisible(ShellServices()->BudgetMode());
}

QList<TParamCheckBox> TAssetLevelControls::FlagBoxes() const
{
    QList<TParamCheckBox> boxes;
    for (int i = 0; i < Count; ++i) {
        boxes.push_back({NoBoxes[i], QString::fromLatin1(kLevels[i].NoKey)});
        boxes.push_back({FilterBoxes[i], QString::fromLatin1(kLevels[i].FilterKey)});
    }
    boxes.push_back({GroupOkof, QStringLiteral("_ISGROKOF_")});
    return boxes;
}

bool TAssetLevelControls::EveryLevelLeftOut(bool budget) const
{
    // Outside budget mode the budget-code box is passed over because its panel is hidden: left
    // unticked, it would otherwise count as a grouped level the user cannot see.
    for (int i = 0; i < Count; ++i)
        if (!NoBoxes[i]->isChecked() && (i != 1 || budget))
            return false;
    return true;
}

TAssetLevelSettings ReadAssetLevelSettings(TDnDataSet& p, int count, bool budget)
{
    TAssetLevelSettings s;
    auto flag = [&p](const char* key) { return StockText(p, key) == QStringLiteral("1"); };
    for (int i = 0; i < count; ++i) {
        // The stored flag is negative, so a level is grouped unless its flag is exactly "1".
        s.Levels[i] = !flag(kLevels[i].NoKey) && (i != 1 || budget);
        // A filter counts only for a grouped level, so a choice left in a level that is not
        // grouped has no effect. The field name gets a leading underscore: "IDACC_" is read as
        // "_IDACC_".
        if (s.Levels[i] && flag(kLevels[i].FilterKey))
            s.Filters[i] = StockId(p, QByteArray("_").append(kLevels[i].Field).constData());
    }
    s.OkofByGroup = s.Levels[2] && flag("_ISGROKOF_");
    s.LegalEntity = StockId(p, "_IDURL_");
    s.Ifin = StockText(p, "_IFIN_");
    return s;
}

QSet<int> AssetAccountTree(int account)
{
    // The list is kept in a variable because both iterators must come from the same container.
    const QList<int> ids = StockAccountIds(StockAccountIdList(account, {}));
    return QSet<int>(ids.begin(), ids.end());
}

void FilterAssetDepartments(TDnDataSet* params, TRefChoiceFrame* departments)
{
    // A parameter record that is not ready counts as no entity chosen. The filter then becomes -99
    // instead of 0, which is what leaves the list empty.
    const int entity = ParamRecordReady(params) ? StockId(*params, "_IDURL_") : 0;
    if (departments->Reference)
        departments->Reference->SetOwnerFilter(entity != 0 ? entity : -99);
}

void FilterAssetPersons(TDnDataSet* params, TRefChoiceFrame* persons, const char* departmentKey)
{
    // The department is read once, at the time of the call, so the filter has to be set again
    // after another department is chosen.
    const int department = ParamRecordReady(params) ? StockId(*params, departmentKey) : 0;
    if (persons->Reference)
        persons->Reference->SetOwnerFilter(department != 0 ? department : -99);
}

void ShowAssetStartDateOnly(TCustomReportForm& form)
{
    // The labels are found by their shown text, which must match exactly. A second call changes
    // nothing more, since "Период с" has already become "На".
    for (QLabel* label : form.ctPanelDate->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Период с"))
            label->setText(QStringLiteral("На"));
        else if (label->text() == QStringLiteral("по"))
            label->hide();
    }
    form.ctDBEditEDate->hide();
}
