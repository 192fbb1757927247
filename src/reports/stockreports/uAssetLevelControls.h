#pragma once
// The grouping levels of the fixed-asset statements' forms: a header strip with the column captions
// "Не учитывать", "Фильтр" and "Группы", then one panel per level (account, budget code, classifier
// code, department, person and, where the statement has it, the asset), each a choice frame bound
// to the level's field of the parameter record with its check boxes bound to the level's flags.
// And what a run reads from them: the levels grouped and the filters chosen.

#include <QList>
#include <QSet>
#include <QString>

#include <array>

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QWidget;
class TCustomReportForm;
class TDnDataSet;
class TRefChoiceFrame;
struct TParamCheckBox;

struct TAssetLevelControls
{
    int Count = 6;                       // 5 without the asset level
    QFrame* Header = nullptr;            // "ctPanelLabel"
    QHBoxLayout* HeaderLayout = nullptr; // the form's own boxes go first in it
    std::array<QFrame*, 6> Panels{};
    std::array<TRefChoiceFrame*, 6> Frames{};
    std::array<QCheckBox*, 6> NoBoxes{};
    std::array<QCheckBox*, 6> FilterBoxes{};
    QCheckBox* GroupOkof = nullptr;      // "Группы" of the classifier level

    // Builds the header and the level panels into the form's main panel; the budget-code panel is
    // shown in budget mode only.
    void Build(TCustomReportForm& form, int count);
    // The check boxes with their flag fields.
    QList<TParamCheckBox> FlagBoxes() const;
    // Every level is left out (the budget-code box counts in budget mode only).
    bool EveryLevelLeftOut(bool budget) const;
};

// What a run of a fixed-asset statement reads from its parameter record.
struct TAssetLevelSettings
{
    std::array<bool, 6> Levels{};   // grouped, from the top; the budget code only in budget mode
    std::array<int, 6> Filters{};   // the chosen element of a grouped level with "Фильтр", else 0
    bool OkofByGroup = false;
    int LegalEntity = 0;
    QString Ifin;
};
TAssetLevelSettings ReadAssetLevelSettings(TDnDataSet& params, int count, bool budget);

// The ids of an account and of every account below it.
QSet<int> AssetAccountTree(int account);

// The choosers chained to the ones above them: the departments of the legal entity chosen, the
// persons of the department chosen (nothing without a choice).
void FilterAssetDepartments(TDnDataSet* params, TRefChoiceFrame* departments);
void FilterAssetPersons(TDnDataSet* params, TRefChoiceFrame* persons, const char* departmentKey = "_IDSCLAD_");

// A cell of a level row under a column of the header, the box centred in it (none: an empty cell).
void AddAssetLevelCell(QWidget* panel, QHBoxLayout* row, QCheckBox* box);
// The width of a column of the header.
constexpr int AssetLevelColumnWidth = 104;

// The period panel showing the start date alone under "На".
void ShowAssetStartDateOnly(TCustomReportForm& form);
