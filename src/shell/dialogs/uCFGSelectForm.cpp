/*
 * Shows the configurations held by TAppConfig and lets the user add, change, delete or start one.
 * A configuration travels as "key=value" lines: FillEditor turns them into table rows, EditorLines
 * turns the rows back, and cmdSaveExecute hands them to the configuration object. EditMode (0
 * browsing, 1 adding, 2 changing) is the state the handlers share, and ActnLstUpdate derives from
 * it what is enabled and shown, so a change of EditMode has to be followed by that call.
 * InstallConfigurationDialog registers the dialog with TAppConfig, which gets true back when a
 * configuration was opened.
 */
#include "shell/dialogs/uCFGSelectForm.h"

#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uSystemInfo.h"
#include "shell/console/uAppConfig.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace uCFGSelectForm {

// Describes a known setting: its key in the stored lines, the caption shown in its place, and
// whether its row gets a button for choosing a folder.
struct TKeyCaption
{
    const char* Key;
    const char* Caption;
    bool Folder;
};

// The captions must differ from one another, because KeyOfCaption finds the key again by its
// caption. The order here does not set the order of the editor's rows, which follows the lines
// given to FillEditor.
const TKeyCaption kRows[] = {
    {"CFGName", "Название", false},
    {"CFGDBCommon", "Каталог БД", true},
    {"CFGForms", "Каталог форм", true},
    {"CFGIniCommon", "Каталог общих настроек", true},
    {"CFGFormsOut", "Каталог форм отчетности", true},
    {"CFGDBcType", "Формат БД", false},
};

// Keys are compared without regard to case. Null means a key that is not in the table, which the
// editor still shows as a plain row.
const TKeyCaption* RowOfKey(const QString& key)
{
    for (const TKeyCaption& r : kRows)
        if (key.compare(QLatin1String(r.Key), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

// The button takes the action's text once and passes its clicks on. It does not follow the
// action's enabled state, which is why ActnLstUpdate copies that state to the buttons.
QPushButton* MakeButton(QAction* action, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(action->text(), parent);
    b->setObjectName(QString::fromLatin1(name));
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    return b;
}

}  // namespace uCFGSelectForm

// Returns a reference to one shared function, so a caller can put another chooser in its place for
// all forms. The chooser gets a title and a starting folder, and an empty result means that
// nothing was chosen.
std::function<QString(const QString&, const QString&)>& TCFGSelectForm::FolderChooser()
{
    static std::function<QString(const QString&, const QString&)> chooser = [](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(nullptr, title, start);
    };
    return chooser;
}

// A key without a caption of its own is shown as it is, and KeyOfCaption hands it back unchanged,
// so unknown settings survive a load and a save.
QString TCFGSelectForm::CaptionOfKey(const QString& key)
{
    const auto* r = uCFGSelectForm::RowOfKey(key);
    return r ? QString::fromUtf8(r->Caption) : key;
}

// The inverse of CaptionOfKey, with an exact comparison. A known key comes back in the spelling of
// the table, so a line read as "cfgname=" is written as "CFGName=".
QString TCFGSelectForm::KeyOfCaption(const QString& caption)
{
    for (const auto& r : uCFGSelectForm::kRows)
        if (caption == QString::fromUtf8(r.Caption))
            return QString::fromLatin1(r.Key);
    return caption;
}

// Drops all separators from the end, so "/srv/db//" becomes "/srv/db". The loop stops at one
// character, which keeps "/" as the root folder, while a lone backslash is turned into an empty
// value.
QString TCFGSelectForm::WithoutTrailingSeparators(QString value)
{
    while (value.size() > 1 && (value.endsWith(QLatin1Char('\\')) || value.endsWith(QLatin1Char('/'))))
        value.chop(1);
    if (value == QLatin1String("\\"))
        value.clear();
    return value;
}

// Builds the actions first, since the buttons take their texts from them, then the groups and the
// connections, and loads the data last.
TCFGSelectForm::TCFGSelectForm(TAppConfig& config, const TProductInfo& info, QWidget* parent) : QDialog(parent), FConfig(config)
{
    setObjectName(QStringLiteral("CFGSelectForm"));
    setWindowTitle(QStringLiteral("Конфигурация"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QFont f = font();
    f.setFamily(GetSystemMessageFontName());
    setFont(f);

    // Makes an action owned by the dialog and connected to one of its handlers. Buttons and keys
    // both go through these actions, so a command has a single entry point.
    auto action = [this](const char* name, const char* text, void (TCFGSelectForm::*handler)()) {
        auto* a = new QAction(QString::fromUtf8(text), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    cmdRun = action("cmdRun", "Запустить", &TCFGSelectForm::cmdRunExecute);
    cmdExit = action("cmdExit", "Выход", &TCFGSelectForm::cmdExitExecute);
    cmdAdd = action("cmdAdd", "Добавить", &TCFGSelectForm::cmdAddExecute);
    cmdEdit = action("cmdEdit", "Изменить", &TCFGSelectForm::cmdEditExecute);
    cmdDel = action("cmdDel", "Удалить", &TCFGSelectForm::cmdDelExecute);
    cmdSave = action("cmdSave", "Сохранить", &TCFGSelectForm::cmdSaveExecute);
    cmdCancel = action("cmdCancel", "Отменить", &TCFGSelectForm::cmdCancelExecute);
    cmdInitialize = action("cmdInitialize", "Инициализация", &TCFGSelectForm::cmdInitializeExecute);

    // Information.
    GrpBxLogoType = new QGroupBox(QStringLiteral(" Информация "), this);
    GrpBxLogoType->setObjectName(QStringLiteral("GrpBxLogoType"));
    Logotype = new QLabel(GrpBxLogoType);
    Logotype->setObjectName(QStringLiteral("Logotype"));
    Logotype->setPixmap(LoadGraphicsImage(QStringLiteral("LOGOTYPE"), false));
    auto* about = new QWidget(GrpBxLogoType);
    about->setObjectName(QStringLiteral("ctPanelAbout"));
    auto* aboutGrid = new QGridLayout(about);
    // One contact a line: the dialog is as wide as its longest line, never cutting one.
    QStringList contactLines{info.WebAddress, info.EMail, info.Telephone};
    // Missing contacts are removed before the join so that they leave no blank line: without a
    // mail address the label has two lines instead of three.
    contactLines.removeAll(QString());
    const QString contacts = contactLines.join(QLatin1Char('\n'));
    const std::pair<const char*, QString> lines[] = {
        {"Программа:", info.Title}, {"Версия:", info.Version}, {"Копирайт:", info.LegalNotice}, {"Контакты:", contacts}};
    int row = 0;
    for (const auto& [label, value] : lines) {
        aboutGrid->addWidget(new QLabel(QString::fromUtf8(label), about), row, 0);
        auto* v = new QLabel(value, about);
        if (row == 0) {
            QFont bold = v->font();
            bold.setBold(true);
            v->setFont(bold);
        }
        aboutGrid->addWidget(v, row++, 1);
    }
    BtnRun = uCFGSelectForm::MakeButton(cmdRun, "BtnRun", GrpBxLogoType);
    BtnExit = uCFGSelectForm::MakeButton(cmdExit, "BtnExit", GrpBxLogoType);
    ExclusivMode = new QCheckBox(QStringLiteral("Монопольно"), GrpBxLogoType);
    ExclusivMode->setObjectName(QStringLiteral("ExclusivMode"));
    FullMode = new QCheckBox(QStringLiteral("Подробно"), GrpBxLogoType);
    FullMode->setObjectName(QStringLiteral("FullMode"));
    ctCheckBoxUpdateSettings = new QCheckBox(QStringLiteral("Обновление"), GrpBxLogoType);
    ctCheckBoxUpdateSettings->setObjectName(QStringLiteral("ctCheckBoxUpdateSettings"));
    auto* infoLayout = new QGridLayout(GrpBxLogoType);
    infoLayout->addWidget(Logotype, 0, 0, 3, 1);
    infoLayout->addWidget(about, 0, 1, 3, 1);
    infoLayout->addWidget(BtnRun, 0, 2);
    infoLayout->addWidget(BtnExit, 1, 2);
    auto* checks = new QHBoxLayout;
    checks->addWidget(ExclusivMode);
    checks->addWidget(FullMode);
    checks->addWidget(ctCheckBoxUpdateSettings);
    infoLayout->addLayout(checks, 3, 0, 1, 3);

    // Configurations.
    GrpBxAlias = new QGroupBox(QStringLiteral(" Выбор конфигурации "), this);
    GrpBxAlias->setObjectName(QStringLiteral("GrpBxAlias"));
    LstBxAlias = new QListWidget(GrpBxAlias);
    LstBxAlias->setObjectName(QStringLiteral("LstBxAlias"));
    // The list sorts itself, so a row number says nothing about the position in
    // ConfigurationList(). Items are therefore looked up by their text.
    LstBxAlias->setSortingEnabled(true);
    BtnAdd = uCFGSelectForm::MakeButton(cmdAdd, "BtnAdd", GrpBxAlias);
    BtnEdit = uCFGSelectForm::MakeButton(cmdEdit, "BtnEdit", GrpBxAlias);
    BtnDel = uCFGSelectForm::MakeButton(cmdDel, "BtnDel", GrpBxAlias);
    auto* aliasLayout = new QGridLayout(GrpBxAlias);
    aliasLayout->addWidget(LstBxAlias, 0, 0, 4, 1);
    aliasLayout->addWidget(BtnAdd, 0, 1);
    aliasLayout->addWidget(BtnEdit, 1, 1);
    aliasLayout->addWidget(BtnDel, 2, 1);

    // Update settings, in the place of the configurations when shown.
    ctGroupBoxUpdateSettings = new QGroupBox(QStringLiteral("Настройка обновления"), this);
    ctGroupBoxUpdateSettings->setObjectName(QStringLiteral("ctGroupBoxUpdateSettings"));
    ctCheckBoxIsLocalUpdate = new QCheckBox(QStringLiteral("Выполнять проверку обновлений через локальную папку"), ctGroupBoxUpdateSettings);
    ctCheckBoxIsLocalUpdate->setObjectName(QStringLiteral("ctCheckBoxIsLocalUpdate"));
    ctEditLocalUpdatePath = new QLineEdit(ctGroupBoxUpdateSettings);
    ctEditLocalUpdatePath->setObjectName(QStringLiteral("ctEditLocalUpdatePath"));
    ctCheckBoxIsInetUpdate = new QCheckBox(QStringLiteral("Выполнять проверку обновлений через интернет"), ctGroupBoxUpdateSettings);
    ctCheckBoxIsInetUpdate->setObjectName(QStringLiteral("ctCheckBoxIsInetUpdate"));
    ctCheckBoxIsInetUpdate->setEnabled(false);
    ctEditInetUpdateLink = new QLineEdit(ctGroupBoxUpdateSettings);
    ctEditInetUpdateLink->setObjectName(QStringLiteral("ctEditInetUpdateLink"));
    ctEditInetUpdateLink->setEnabled(false);
    auto* updateLayout = new QGridLayout(ctGroupBoxUpdateSettings);
    updateLayout->addWidget(ctCheckBoxIsLocalUpdate, 0, 0, 1, 2);
    updateLayout->addWidget(new QLabel(QStringLiteral("Локальное обновление (папка):"), ctGroupBoxUpdateSettings), 1, 0);
    updateLayout->addWidget(ctEditLocalUpdatePath, 1, 1);
    updateLayout->addWidget(ctCheckBoxIsInetUpdate, 2, 0, 1, 2);
    updateLayout->addWidget(new QLabel(QStringLiteral("Сервер обновлений:"), ctGroupBoxUpdateSettings), 3, 0);
    updateLayout->addWidget(ctEditInetUpdateLink, 3, 1);
    // Hidden until ctCheckBoxUpdateSettings is ticked; the handler of that box shows this group
    // and hides the list of configurations, or the other way round.
    ctGroupBoxUpdateSettings->setVisible(false);

    // The editor.
    GrpBxEdit = new QGroupBox(QStringLiteral(" Изменение конфигурации "), this);
    GrpBxEdit->setObjectName(QStringLiteral("GrpBxEdit"));
    // The columns are the caption, the value and the folder button. The value item is what gets
    // saved, even where a combo box covers it.
    VlLstEdtrEdit = new QTableWidget(0, 3, GrpBxEdit);
    VlLstEdtrEdit->setObjectName(QStringLiteral("VlLstEdtrEdit"));
    VlLstEdtrEdit->setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение"), QString()});
    VlLstEdtrEdit->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    VlLstEdtrEdit->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    VlLstEdtrEdit->setColumnWidth(2, 28);
    VlLstEdtrEdit->setColumnWidth(0, 170);
    VlLstEdtrEdit->verticalHeader()->setVisible(false);
    BtnSave = uCFGSelectForm::MakeButton(cmdSave, "BtnSave", GrpBxEdit);
    BtnCancel = uCFGSelectForm::MakeButton(cmdCancel, "BtnCancel", GrpBxEdit);
    auto* editLayout = new QGridLayout(GrpBxEdit);
    editLayout->addWidget(VlLstEdtrEdit, 0, 0, 3, 1);
    editLayout->addWidget(BtnSave, 0, 1);
    editLayout->addWidget(BtnCancel, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GrpBxLogoType);
    layout->addWidget(ctGroupBoxUpdateSettings);
    layout->addWidget(GrpBxAlias);
    layout->addWidget(GrpBxEdit);

    connect(LstBxAlias, &QListWidget::itemClicked, this, &TCFGSelectForm::LstBxAliasClick);
    connect(LstBxAlias, &QListWidget::currentRowChanged, this, &TCFGSelectForm::ActnLstUpdate);
    connect(FullMode, &QCheckBox::clicked, this, &TCFGSelectForm::FullModeCheck);
    // clicked comes from the user alone, unlike toggled, so setChecked in cmdInitializeExecute
    // does not run this and that method stores the value itself.
    connect(ExclusivMode, &QCheckBox::clicked, this, [this](bool on) { FConfig.ExclusiveMode = on; });
    connect(ctCheckBoxUpdateSettings, &QCheckBox::toggled, this, [this](bool on) {
        ctGroupBoxUpdateSettings->setVisible(on);
        GrpBxAlias->setVisible(!on);
        ActnLstUpdate();
    });
    connect(ctCheckBoxIsLocalUpdate, &QCheckBox::toggled, ctEditLocalUpdatePath, &QWidget::setEnabled);
    // Cleans a value as soon as it is edited. setText raises itemChanged once more, but the
    // cleaned text then equals itself and the second pass ends there.
    connect(VlLstEdtrEdit, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != 1)
            return;
        const QString cleaned = WithoutTrailingSeparators(item->text());
        if (cleaned != item->text())
            item->setText(cleaned);
    });

    // The designed width, or more when the texts need it (a longer title, a larger font).
    setFixedWidth(std::max(565, sizeHint().width()));
    // This has to come last: it ends in ActnLstUpdate, which uses the actions, the groups and the
    // layout made above.
    cmdInitializeExecute();
}

// Brings the form back to what the configuration object holds and ends any editing. It serves the
// first display and the refresh after a save or a deletion, and it selects the current
// configuration, whatever was selected before.
void TCFGSelectForm::cmdInitializeExecute()
{
    LstBxAlias->clear();
    LstBxAlias->addItems(FConfig.ConfigurationList());
    // MatchFixedString ignores case, in line with the other comparisons of configuration names in
    // this form.
    const auto found = LstBxAlias->findItems(FConfig.CurrentSectionName(), Qt::MatchFixedString);
    LstBxAlias->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    if (found.isEmpty())
        LstBxAlias->setCurrentRow(-1);
    // Either source ticks the box, and the next line writes the result back so that the
    // configuration object agrees with what the user sees.
    ExclusivMode->setChecked(FConfig.ExclusiveMode || FConfig.ParamHas(QStringLiteral("REST"), 3));
    FConfig.ExclusiveMode = ExclusivMode->isChecked();
    ctEditLocalUpdatePath->setText(FConfig.LocalUpdatePath);
    ctCheckBoxIsLocalUpdate->setChecked(FConfig.IsLocalUpdate);
    // Set directly as well, because the toggled connection stays silent when the box already had
    // this state.
    ctEditLocalUpdatePath->setEnabled(FConfig.IsLocalUpdate);
    ctCheckBoxUpdateSettings->setVisible(FConfig.IsNetMode);
    EditMode = 0;
    ActnLstUpdate();
}

// Gives the text of the current item, highlighted or not. It is empty when there is no current
// item, and the edit, delete and run handlers then do nothing.
QString TCFGSelectForm::SelectedName() const
{
    const QListWidgetItem* item = LstBxAlias->currentItem();
    return item && item->isSelected() ? item->text() : (item ? item->text() : QString());
}

// Recomputes the whole state of the form from the current item, EditMode and the two boxes
// FullMode and ctCheckBoxUpdateSettings. It keeps no state of its own, so calling it again is
// harmless, and handlers call it after their changes.
void TCFGSelectForm::ActnLstUpdate()
{
    const bool selected = LstBxAlias->currentItem() != nullptr;
    const bool browsing = EditMode == 0;
    cmdRun->setEnabled(selected && browsing);
    cmdEdit->setEnabled(selected && browsing);
    cmdDel->setEnabled(selected && browsing);
    cmdExit->setEnabled(browsing);
    cmdAdd->setEnabled(browsing);
    // The list is locked during an edit, so the selection cannot move and cmdSaveExecute can still
    // read the old name from it.
    LstBxAlias->setEnabled(browsing);
    ExclusivMode->setEnabled(browsing);
    cmdSave->setEnabled(!browsing);
    cmdCancel->setEnabled(!browsing);
    // FullMode and the update settings exclude each other: each box is disabled while the other
    // one is ticked.
    FullMode->setEnabled(browsing && !ctCheckBoxUpdateSettings->isChecked());
    ctCheckBoxUpdateSettings->setEnabled(!FullMode->isChecked());
    VlLstEdtrEdit->setEditTriggers(browsing ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    // Edit triggers govern the cells' own editors and not widgets placed in cells, so the combo
    // boxes and folder buttons are switched separately. Cells without a widget give null.
    for (int r = 0; r < VlLstEdtrEdit->rowCount(); ++r)
        for (int c = 1; c < 3; ++c)
            if (QWidget* w = VlLstEdtrEdit->cellWidget(r, c))
                w->setEnabled(!browsing);
    // The editor is shown during adding and changing even when FullMode is off. Its visibility
    // must be settled before the height is computed below, because hidden groups take no space in
    // the layout.
    const bool detailed = FullMode->isChecked() || !browsing;
    GrpBxEdit->setEnabled(detailed);
    GrpBxEdit->setVisible(detailed);
    BtnRun->setEnabled(cmdRun->isEnabled());
    BtnExit->setEnabled(cmdExit->isEnabled());
    BtnAdd->setEnabled(cmdAdd->isEnabled());
    BtnEdit->setEnabled(cmdEdit->isEnabled());
    BtnDel->setEnabled(cmdDel->isEnabled());
    BtnSave->setEnabled(cmdSave->isEnabled());
    BtnCancel->setEnabled(cmdCancel->isEnabled());
    // The designed height, or what the shown groups need to show their texts whole.
    setFixedHeight(std::max(detailed ? 520 : 350, layout()->totalMinimumSize().height()));
}

// Replaces the whole table with the given lines. Signals are blocked meanwhile so that the
// itemChanged handler does not rewrite stored values while they are merely being shown.
void TCFGSelectForm::FillEditor(const QStringList& lines)
{
    VlLstEdtrEdit->blockSignals(true);
    VlLstEdtrEdit->setRowCount(0);
    for (const QString& line : lines) {
        // The split is at the first "=", so "CFGName=A=B" gives the value "A=B". A line without
        // "=" becomes a key with an empty value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        const int row = VlLstEdtrEdit->rowCount();
        VlLstEdtrEdit->insertRow(row);
        auto* caption = new QTableWidgetItem(CaptionOfKey(key));
        // Enabled but not editable: a changed caption could no longer be turned back into its key.
        caption->setFlags(Qt::ItemIsEnabled);
        VlLstEdtrEdit->setItem(row, 0, caption);
        const auto* def = uCFGSelectForm::RowOfKey(key);
        if (def && QLatin1String(def->Key) == QLatin1String("CFGDBcType")) {
            auto* pick = new QComboBox(VlLstEdtrEdit);
            pick->setObjectName(QStringLiteral("ctPickDBcType"));
            pick->addItems({QStringLiteral("DBF"), QStringLiteral("INTERBASE")});
            // findText gives -1 for a value that is not in the list, and the comparison minds
            // case; such a value is shown as the first entry, DBF.
            pick->setCurrentIndex(std::max(0, pick->findText(value)));
            VlLstEdtrEdit->setItem(row, 1, new QTableWidgetItem(pick->currentText()));
            // Copies the choice into the item underneath, which EditorLines reads. The captured
            // row number stays valid because rows are appended at the end and removed all at once.
            connect(pick, &QComboBox::currentTextChanged, this,
                    [this, row](const QString& t) { VlLstEdtrEdit->item(row, 1)->setText(t); });
            VlLstEdtrEdit->setCellWidget(row, 1, pick);
        } else {
            VlLstEdtrEdit->setItem(row, 1, new QTableWidgetItem(value));
        }
        if (def && def->Folder) {
            auto* button = new QPushButton(QStringLiteral("..."), VlLstEdtrEdit);
            button->setObjectName(QStringLiteral("ctFolderButton") + QString::number(row));
            connect(button, &QPushButton::clicked, this, [this, row] { ChooseFolder(row); });
            VlLstEdtrEdit->setCellWidget(row, 2, button);
        }
    }
    VlLstEdtrEdit->blockSignals(false);
}

// Starts the chooser in the parent of the present folder: for "C:\Base\Data" it gets "C:\Base\". A
// value without a separator is passed whole, and an empty answer leaves the value as it was.
void TCFGSelectForm::ChooseFolder(int row)
{
    QTableWidgetItem* item = VlLstEdtrEdit->item(row, 1);
    if (!item)
        return;
    const QString value = item->text();
    const qsizetype slash = std::max(value.lastIndexOf(QLatin1Char('/')), value.lastIndexOf(QLatin1Char('\\')));
    const QString chosen = FolderChooser()(VlLstEdtrEdit->item(row, 0)->text(), slash >= 0 ? value.left(slash + 1) : value);
    if (!chosen.isEmpty())
        item->setText(WithoutTrailingSeparators(chosen));
}

// Relies on each row having an item in columns 0 and 1, which FillEditor provides, also under a
// combo box.
QStringList TCFGSelectForm::EditorLines() const
{
    QStringList lines;
    for (int r = 0; r < VlLstEdtrEdit->rowCount(); ++r)
        lines << KeyOfCaption(VlLstEdtrEdit->item(r, 0)->text()) + QLatin1Char('=') + VlLstEdtrEdit->item(r, 1)->text();
    return lines;
}

// Finds the row by key without regard to case; a key that has no row changes nothing.
void TCFGSelectForm::SetEditorValue(const QString& key, const QString& value)
{
    for (int r = 0; r < VlLstEdtrEdit->rowCount(); ++r)
        if (KeyOfCaption(VlLstEdtrEdit->item(r, 0)->text()).compare(key, Qt::CaseInsensitive) == 0) {
            if (auto* pick = qobject_cast<QComboBox*>(VlLstEdtrEdit->cellWidget(r, 1)))
                pick->setCurrentText(value);
            VlLstEdtrEdit->item(r, 1)->setText(value);
        }
}

// Fills the editor with a proposal and writes nothing until it is saved. The folder names are
// appended straight to ProgramDir, so that has to end with a separator: "C:/App/" gives
// "C:/App/Data".
void TCFGSelectForm::cmdAddExecute()
{
    const QString dir = FConfig.ProgramDir;
    FillEditor({QStringLiteral("CFGName=Конфигурация..."), QStringLiteral("CFGDBCommon=") + dir + QStringLiteral("Data"),
                QStringLiteral("CFGForms=") + dir + QStringLiteral("Frm"),
                QStringLiteral("CFGIniCommon=") + dir + QStringLiteral("Setup/Global"),
                QStringLiteral("CFGFormsOut=") + dir + QStringLiteral("FrmOut"), QStringLiteral("CFGDBcType=DBF")});
    GrpBxEdit->setTitle(QStringLiteral(" Добавление конфигурации "));
    EditMode = 1;
    ActnLstUpdate();
    VlLstEdtrEdit->setFocus();
}

// Loads the selected configuration into the editor. FullModeCheck and LstBxAliasClick also use it
// just to show the values, and then set EditMode back to 0.
void TCFGSelectForm::cmdEditExecute()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    const QStringList lines = FConfig.ReadConfiguration(name);
    // A configuration that is listed but has no settings starts from the proposal for a new one,
    // under its own name. The title and EditMode are set after this, since cmdAddExecute leaves
    // those of adding.
    if (lines.isEmpty()) {
        cmdAddExecute();
        SetEditorValue(QStringLiteral("CFGName"), name);
    } else {
        FillEditor(lines);
    }
    GrpBxEdit->setTitle(QStringLiteral(" Изменение конфигурации "));
    EditMode = 2;
    ActnLstUpdate();
}

// Checks the name, writes the lines, and removes the old entry when the name was changed. On a
// refusal or an error it returns with EditMode untouched, so the user's input stays in the editor.
void TCFGSelectForm::cmdSaveExecute()
{
    QString name;
    for (const QString& line : EditorLines())
        if (line.startsWith(QLatin1String("CFGName="), Qt::CaseInsensitive))
            name = line.mid(8);
    const QString old = SelectedName();
    // When adding, any existing name is refused; when changing, just the name of another
    // configuration. With "Base" being edited, "base" is accepted, while an existing "Test" is
    // not.
    const bool exists = FConfig.ConfigurationList().contains(name, Qt::CaseInsensitive);
    if (name.trimmed().isEmpty()
        || (exists && (EditMode == 1 || (EditMode == 2 && name.compare(old, Qt::CaseInsensitive) != 0)))) {
        ShowMessageBox(QStringLiteral("Конфигурация с таким именем уже существует"), QStringLiteral("Ошибка"), MB_ICONERROR);
        VlLstEdtrEdit->setFocus();
        return;
    }
    // The new entry is written before the old one is deleted, and a failed write stops the chain,
    // so the old configuration is not lost. A change of case alone deletes nothing, as the names
    // count as the same.
    const bool written = FConfig.WriteConfiguration(name, EditorLines())
                         && (EditMode != 2 || old.isEmpty() || old.compare(name, Qt::CaseInsensitive) == 0
                             || FConfig.DeleteConfiguration(old));
    if (!written) {
        ShowMessageBox(FConfig.LastError() + QStringLiteral("\r\nКонфигурация не сохранена."), QStringLiteral("Ошибка"), MB_ICONERROR);
        VlLstEdtrEdit->setFocus();
        return;
    }
    cmdInitializeExecute();
    // The reload selected the current configuration, so the one just saved has to be selected
    // again.
    const auto found = LstBxAlias->findItems(name, Qt::MatchFixedString);
    if (!found.isEmpty())
        LstBxAlias->setCurrentItem(found.first());
    LstBxAlias->setEnabled(true);
    LstBxAlias->setFocus();
    ActnLstUpdate();
}

void TCFGSelectForm::cmdCancelExecute()
{
    // The list was disabled by the edit and a disabled widget cannot take the focus, so it is
    // enabled ahead of ActnLstUpdate.
    LstBxAlias->setEnabled(true);
    LstBxAlias->setFocus();
    EditMode = 0;
    ActnLstUpdate();
}

void TCFGSelectForm::cmdDelExecute()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    if (ShowMessageBox(QStringLiteral("Действительно хотите удалить запись?"), QStringLiteral("Подтвердите удаление записи"),
                       MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    if (!FConfig.DeleteConfiguration(name))
        ShowMessageBox(FConfig.LastError() + QStringLiteral("\r\nКонфигурация не удалена."), QStringLiteral("Ошибка"), MB_ICONERROR);
    // Reloaded after a failure too, so that the list shows what the configuration object really
    // holds.
    cmdInitializeExecute();
}

// Passes the form's choices to the configuration object before opening, so they are in place when
// OpenConfiguration runs. If that fails the dialog stays open, and the choices remain stored.
void TCFGSelectForm::cmdRunExecute()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    FConfig.ExclusiveMode = ExclusivMode->isChecked();
    FConfig.LocalUpdatePath = ctEditLocalUpdatePath->text();
    FConfig.IsLocalUpdate = ctCheckBoxIsLocalUpdate->isChecked();
    if (FConfig.OpenConfiguration(name))
        accept();
}

void TCFGSelectForm::cmdExitExecute()
{
    // 3 differs from both Accepted and Rejected, and InstallConfigurationDialog reports it as
    // false, like any result other than Accepted.
    done(3);
}

// With details shown, the click loads the clicked configuration through cmdEditExecute; setting
// EditMode to 0 afterwards makes the editor a read-only view.
void TCFGSelectForm::LstBxAliasClick()
{
    if (FullMode->isChecked())
        cmdEditExecute();
    EditMode = 0;
    ActnLstUpdate();
}

// Ticking shows the selected configuration for reading. Unticking goes through cmdCancelExecute,
// which also gives the focus back to the list.
void TCFGSelectForm::FullModeCheck()
{
    if (FullMode->isChecked())
        cmdEditExecute();
    else
        cmdCancelExecute();
    EditMode = 0;
    ActnLstUpdate();
}

// Receives the keys that the focused child did not use. Most commands ask for the focus in the
// list, so the same keys do not act on configurations while the user is in the editor.
void TCFGSelectForm::keyPressEvent(QKeyEvent* event)
{
    QWidget* focus = focusWidget();
    const bool listFocused = focus == LstBxAlias;
    const bool selected = LstBxAlias->currentItem() != nullptr;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (listFocused && selected)
            cmdRun->trigger();
        // Accepted wherever the focus is and not passed to QDialog, whose own handling would press
        // the default button.
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape first leaves the editor, and exits the dialog when the user is outside it.
        // QDialog does not see the key, so the form does not close with Rejected here.
        if (EditMode != 0 || focus == BtnSave || focus == BtnCancel || focus == VlLstEdtrEdit)
            cmdCancel->trigger();
        else
            cmdExit->trigger();
        event->accept();
        return;
    case Qt::Key_Insert:
        if (listFocused && cmdAdd->isEnabled())
            cmdAdd->trigger();
        return;
    case Qt::Key_Delete:
        if (listFocused && selected && cmdDel->isEnabled())
            cmdDel->trigger();
        return;
    case Qt::Key_Plus:
        // Just the plus of the numeric keypad starts editing.
        if (listFocused && (event->modifiers() & Qt::KeypadModifier) && cmdEdit->isEnabled())
            cmdEdit->trigger();
        return;
    case Qt::Key_F2:
        // A widget in column 2 marks a folder row; elsewhere F2 does nothing here.
        if (focus == VlLstEdtrEdit && VlLstEdtrEdit->cellWidget(VlLstEdtrEdit->currentRow(), 2))
            ChooseFolder(VlLstEdtrEdit->currentRow());
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// The function is kept and called each time the dialog is opened, so it has to stay valid after
// this call returns. An empty function gives a dialog with blank product texts.
void InstallConfigurationDialog(std::function<TCFGSelectForm::TProductInfo()> info)
{
    TAppConfig::SetConfigurationDialog([info](TAppConfig& config) {
        TCFGSelectForm form(config, info ? info() : TCFGSelectForm::TProductInfo{});
        return form.exec() == QDialog::Accepted;
    });
}
