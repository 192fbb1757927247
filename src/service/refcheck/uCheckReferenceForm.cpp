#include "service/refcheck/uCheckReferenceForm.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uOwnerDraw.h"
#include "platform/cds/uClientDataSet.h"
#include "service/refcheck/uGridInfoForm.h"
#include "service/refcheck/uRefCheck.h"
#include "core/util/uWindowNames.h"
#include "service/refcheck/uRefTemplateExport.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const int kMarkColumn = 5;   // "ISEXECUTE_" in the difference list

QTableWidget* NewGrid(QWidget* parent, const char* name, const QStringList& titles)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setColumnCount(int(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    return grid;
}

QString Text(cds::ClientDataSet* s, const char* column)
{
    return s->FieldByName(QString::fromLatin1(column))->AsString().trimmed();
}

}  // namespace

QStringList TCheckReferenceForm::Modes()
{
    return {QStringLiteral("01. Анализ справочников"), QStringLiteral("-"), QStringLiteral("02. Анализ операциий"),
            QStringLiteral("03. Анализ проводок"), QStringLiteral("04. Анализ операций т.ч."), QStringLiteral("-"),
            QStringLiteral("05. Анализ форм печати"), QStringLiteral("-"), QStringLiteral("06. Анализ ВНО (алгоритмы)"),
            QStringLiteral("07. Анализ ВНО (переменные)"), QStringLiteral("-"), QStringLiteral("08. Анализ таблиц БД"),
            QStringLiteral("09. Анализ структур таблиц"), QStringLiteral("10. Анализ индексов таблиц")};
}

TCheckReferenceForm::TCheckReferenceForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                                         QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, QStringLiteral("CheckReferenceForm"), QString(), 0, parent)
{
    ctComboBoxMode = new QComboBox(ctPanelMain);
    ctComboBoxMode->setObjectName(QStringLiteral("ctComboBoxMode"));
    ctComboBoxMode->addItems(Modes());
    ctDBGrid = NewGrid(ctPanelMain, "ctDBGrid", {QString(), QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Описатель")});
    ctDBGridOther = NewGrid(ctPanelMain, "ctDBGridOther",
                            {QString(), QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Состояние"),
                             QStringLiteral("Справочник"), QStringLiteral("Отметка")});
    ctDBGridOther->installEventFilter(this);
    auto* splitter = new QSplitter(ctPanelMain);
    splitter->addWidget(ctDBGrid);
    splitter->addWidget(ctDBGridOther);
    ctLabelProgress = new QLabel(ctPanelMain);
    ctLabelProgress->setObjectName(QStringLiteral("ctLabelProgress"));
    if (!ctPanelMain->layout())
        new QVBoxLayout(ctPanelMain);
    ctPanelMain->layout()->addWidget(ctComboBoxMode);
    ctPanelMain->layout()->addWidget(splitter);
    ctPanelMain->layout()->addWidget(ctLabelProgress);

    auto action = [this](const char* name, const QString& text, const QString& key, const char* icon) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(QKeySequence(key));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        a->setIcon(AppImageList().Icon(ImageIndexByName(QString::fromLatin1(icon))));
        addAction(a);
        return a;
    };
    cmdExecute = action("cmdExecute", QStringLiteral("Сформировать"), QString(), "TECHNICAL");
    cmdMakeChange = action("cmdMakeChange", QStringLiteral("Применить"), QStringLiteral("F2"), "FLASH");
    cmdClearData = action("cmdClearData", QStringLiteral("Очистить"), QString(), "ELTDELETE");
    cmdExit = action("cmdExit", QStringLiteral("Закрыть"), QString(), "");
    cmdLinkPanels = action("cmdLinkPanels", QStringLiteral("Зависимые панели"), QString(), "LINK");
    cmdMarkAll = action("cmdMarkAll", QStringLiteral("Маркировка"), QString(), "MARKALL");
    cmdShowDifference = action("cmdShowDifference", QStringLiteral("Информация о различиях"), QStringLiteral("F4"), "DETAILINFO");
    connect(cmdShowDifference, &QAction::triggered, this, &TCheckReferenceForm::cmdShowDifferenceExecute);
    cmdLinkPanels->setCheckable(true);
    cmdLinkPanels->setChecked(true);
    if (ctActionMainMenuBar) {
        QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
        menu->addActions({cmdExecute, cmdMakeChange, cmdClearData, cmdExit});
        menu->addSeparator();
        menu->addActions({cmdLinkPanels, cmdMarkAll});
        menu->addSeparator();
        menu->addAction(cmdShowDifference);
    }
    if (ctActionToolBar)
        ctActionToolBar->addActions({cmdExecute, cmdMakeChange, cmdClearData, cmdLinkPanels, cmdMarkAll, cmdShowDifference});
    connect(cmdExecute, &QAction::triggered, this, &TCheckReferenceForm::cmdExecuteExecute);
    connect(cmdMakeChange, &QAction::triggered, this, &TCheckReferenceForm::cmdMakeChangeExecute);
    connect(cmdClearData, &QAction::triggered, this, &TCheckReferenceForm::cmdClearDataExecute);
    connect(cmdExit, &QAction::triggered, this, &QWidget::close);
    connect(cmdLinkPanels, &QAction::triggered, this, &TCheckReferenceForm::cmdLinkPanelsExecute);
    connect(cmdMarkAll, &QAction::triggered, this, &TCheckReferenceForm::cmdMarkAllExecute);

    auto button = [this](const char* name, QAction* a) {
        auto* b = new QPushButton(a->text(), ctPanelBottom);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        if (!ctPanelBottom->layout())
            new QHBoxLayout(ctPanelBottom);
        ctPanelBottom->layout()->addWidget(b);
        return b;
    };
    ctBitBtnExecute = button("ctBitBtnExecute", cmdExecute);
    ctBitBtnMakeChange = button("ctBitBtnMakeChange", cmdMakeChange);
    ctBitBtnClear = button("ctBitBtnClear", cmdClearData);
    ctBitBtnExit = button("ctBitBtnExit", cmdExit);

    connect(ctDBGrid, &QTableWidget::currentCellChanged, this, [this] {
        if (LinkPanels && !FBusy)
            ShowDifferences();
    });
    connect(ctDBGridOther, &QTableWidget::cellDoubleClicked, this, [this] { ToggleMark(); });

    ShowLists();
    // The mode of the last forming.
    if (!FObjects.empty()) {
        const QString prefix = QStringLiteral("%1. ").arg(FObjects.front().Mode, 2, 10, QLatin1Char('0'));
        for (int i = 0; i < ctComboBoxMode->count(); ++i)
            if (ctComboBoxMode->itemText(i).startsWith(prefix)) {
                ctComboBoxMode->setCurrentIndex(i);
                break;
            }
    }
    if (!LoadFormSettings())
        FitToMainPanel();
}

void TCheckReferenceForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TCheckReferenceForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TCheckReferenceForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName);
        form->ShowInMainWindow();
        form->FormShow();
        return form;
    });
}

void TCheckReferenceForm::FormShow()
{
    TemplateFolder = RefTemplates::TemplateFolder();
    const bool blank = TemplateFolder == QLatin1String("/") || TemplateFolder == QLatin1String("\\");
    if (blank || !QFileInfo(TemplateFolder).isDir())
        ShowMessageBox(QStringLiteral("Каталог справочников-шаблонов ") + TemplateFolder + QStringLiteral(" не существует!"),
                       QStringLiteral("Контроль!"), MB_ICONERROR);
}

void TCheckReferenceForm::SetBusy(bool busy)
{
    FBusy = busy;
    CanClose = !busy;
    for (QWidget* w : std::initializer_list<QWidget*>{ctDBGrid, ctDBGridOther, ctComboBoxMode})
        w->setEnabled(!busy);
    ApplicationEvents1Idle();
}

int TCheckReferenceForm::CurrentObjectId() const
{
    const int row = ctDBGrid->currentRow();
    return row >= 0 && row < int(FObjects.size()) ? FObjects[size_t(row)].Id : 0;
}

void TCheckReferenceForm::ShowLists()
{
    const int keep = CurrentObjectId();
    FObjects.clear();
    FDifferences.clear();
    {
        TDnDataSet objects(nullptr, TRefCheck::kObjectsKey, -1);
        objects.SetIndexFields(QStringLiteral("_CODE_"));
        if (objects.Open()) {
            auto* s = objects.ctClientDataSet1;
            for (s->First(); !s->Eof(); s->Next())
                FObjects.push_back({int(s->FieldByName(QStringLiteral("ID_"))->AsInteger()), Text(s, "CODE_"), Text(s, "DESCR_"),
                                    Text(s, "KIND_"), int(s->FieldByName(QStringLiteral("MODE_"))->AsInteger())});
        }
        TDnDataSet rows(nullptr, TRefCheck::kDifferencesKey, -1);
        rows.SetIndexFields(QStringLiteral("_CODE_"));
        if (rows.Open()) {
            auto* s = rows.ctClientDataSet1;
            for (s->First(); !s->Eof(); s->Next())
                FDifferences.push_back({int(s->FieldByName(QStringLiteral("ID_"))->AsInteger()),
                                        int(s->FieldByName(QStringLiteral("CONNECT_"))->AsInteger()), Text(s, "CODE_"), Text(s, "DESCR_"),
                                        Text(s, "CONDITION_"), Text(s, "ISEXECUTE_")});
        }
    }
    const QIcon objectIcon = AppImageList().Icon(ImageIndexByName(QStringLiteral("ENUMERATOR")));
    ctDBGrid->blockSignals(true);
    ctDBGrid->setRowCount(int(FObjects.size()));
    int current = FObjects.empty() ? -1 : 0;
    for (int i = 0; i < int(FObjects.size()); ++i) {
        const TObjectRow& o = FObjects[size_t(i)];
        auto* marker = new QTableWidgetItem(objectIcon, QString());
        ctDBGrid->setItem(i, 0, marker);
        ctDBGrid->setItem(i, 1, new QTableWidgetItem(o.Code));
        ctDBGrid->setItem(i, 2, new QTableWidgetItem(o.Descr));
        ctDBGrid->setItem(i, 3, new QTableWidgetItem(o.Kind));
        if (o.Id == keep)
            current = i;
    }
    if (current >= 0)
        ctDBGrid->setCurrentCell(current, 1);
    ctDBGrid->blockSignals(false);
    ShowDifferences();
}

void TCheckReferenceForm::ShowDifferences()
{
    const int object = CurrentObjectId();
    const int keep = ctDBGridOther->currentRow() >= 0 && ctDBGridOther->item(ctDBGridOther->currentRow(), 0)
                         ? ctDBGridOther->item(ctDBGridOther->currentRow(), 0)->data(Qt::UserRole).toInt()
                         : 0;
    const QIcon green = AppImageList().Icon(ImageIndexByName(QStringLiteral("ELEMENTGREEN")));
    const QIcon red = AppImageList().Icon(ImageIndexByName(QStringLiteral("ELEMENTRED")));
    const QIcon plain = AppImageList().Icon(ImageIndexByName(QStringLiteral("ELEMENT")));
    ctDBGridOther->setRowCount(0);
    int current = -1;
    for (const TDifferenceRow& d : FDifferences) {
        if (LinkPanels && d.Connect != object)
            continue;
        const int i = ctDBGridOther->rowCount();
        ctDBGridOther->insertRow(i);
        const bool applied = d.State.startsWith(QLatin1Char('['));
        auto* marker = new QTableWidgetItem(applied ? green : (d.Mark == QLatin1String("1") ? red : plain), QString());
        marker->setData(Qt::UserRole, d.Id);
        marker->setData(Qt::UserRole + 1, applied ? QStringLiteral("ELEMENTGREEN")
                                                  : (d.Mark == QLatin1String("1") ? QStringLiteral("ELEMENTRED") : QStringLiteral("ELEMENT")));
        ctDBGridOther->setItem(i, 0, marker);
        ctDBGridOther->setItem(i, 1, new QTableWidgetItem(d.Code));
        ctDBGridOther->setItem(i, 2, new QTableWidgetItem(d.Descr));
        ctDBGridOther->setItem(i, 3, new QTableWidgetItem(d.State));
        ctDBGridOther->setItem(i, 4, new QTableWidgetItem(QString()));
        ctDBGridOther->setItem(i, kMarkColumn, new QTableWidgetItem(d.Mark == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0")));
        if (d.Id == keep)
            current = i;
    }
    if (ctDBGridOther->rowCount() > 0)
        ctDBGridOther->setCurrentCell(current < 0 ? 0 : current, 1);
}

void TCheckReferenceForm::ApplicationEvents1Idle()
{
    TCustomMDIForm::ApplicationEvents1Idle();
    const bool empty = FObjects.empty();
    ctComboBoxMode->setEnabled(!FBusy && empty);
    cmdExecute->setEnabled(!FBusy && empty);
    cmdMakeChange->setEnabled(!FBusy && !empty);
    cmdClearData->setEnabled(!FBusy && !empty);
    cmdMarkAll->setEnabled(!FBusy && !empty);
}

void TCheckReferenceForm::cmdExecuteExecute()
{
    if (ShowMessageBox(QStringLiteral("Сформировать содержимое панелей?"), QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int mode = ctComboBoxMode->currentText().left(2).toInt();
    if (mode == 0) {
        ShowMessageBox(QStringLiteral("Не задан режим формирования!"), QStringLiteral("Контроль"), MB_ICONERROR);
        return;
    }
    if (mode != 1) {
        ShowMessageBox(QStringLiteral("Режим \"") + ctComboBoxMode->currentText() + QStringLiteral("\" в этой версии не выполняется."),
                       QStringLiteral("Контроль"), MB_ICONERROR);
        return;
    }
    SetBusy(true);
    TRefCheck check(TemplateFolder);
    check.Progress = [this](const QString& text) {
        ctLabelProgress->setText(text);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    check.FormReferenceBooks();
    ctLabelProgress->clear();
    SetBusy(false);
    ShowLists();
    ctDBGrid->setFocus();
}

void TCheckReferenceForm::cmdMakeChangeExecute()
{
    if (ShowMessageBox(QStringLiteral("Изменить содержание справочников системы?"), QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    TCustomJournalProtocol* protocol = ShellServices() ? ShellServices()->SessionProtocol() : nullptr;
    const QString objectType = QStringLiteral("Проверка сост. справ.");
    const int row = protocol ? protocol->LogEvent(QStringLiteral("Запуск"), objectType, 14, -1, QString()) : -1;
    SetBusy(true);
    TRefCheck check(TemplateFolder);
    check.Progress = [this](const QString& text) {
        ctLabelProgress->setText(text);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    check.ApplyMarked();
    ctLabelProgress->clear();
    if (protocol)
        protocol->LogEvent(QStringLiteral("Запуск"), objectType, 15, row, QString());
    SetBusy(false);
    ShowLists();
    ctDBGridOther->setFocus();
}

void TCheckReferenceForm::cmdClearDataExecute()
{
    if (ShowMessageBox(QStringLiteral("Очистить содержимое панелей?"), QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SetBusy(true);
    TRefCheck(TemplateFolder).Clear();
    SetBusy(false);
    ShowLists();
    ctPanelBottom->setFocus();
}

void TCheckReferenceForm::cmdLinkPanelsExecute()
{
    LinkPanels = !LinkPanels;
    cmdLinkPanels->setChecked(LinkPanels);
    ShowDifferences();
}

void TCheckReferenceForm::cmdMarkAllExecute()
{
    if (ctDBGridOther->rowCount() == 0)
        return;
    const bool unmark = ctDBGridOther->item(0, kMarkColumn)->text() != QLatin1String("0");
    if (ShowMessageBox(unmark ? QStringLiteral("Отменить маркировку записи?") : QStringLiteral("Промаркировать записи?"),
                       QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TRefCheck(TemplateFolder).MarkAll(!unmark, LinkPanels ? CurrentObjectId() : 0);
    ShowLists();
    if (ctDBGridOther->rowCount() > 0)
        ctDBGridOther->setCurrentCell(0, 1);
}

void TCheckReferenceForm::cmdShowDifferenceExecute()
{
    const int row = ctDBGridOther->currentRow();
    if (row < 0)
        return;
    const QString name = ActivateOpenWindow(QStringLiteral("REFDIFFERENCE"), QStringLiteral("0"), QString(), QString());
    if (name.isEmpty())
        return;
    TRefCheck check(TemplateFolder);
    std::vector<TRefCheck::TDetail> details;
    if (!check.Details(ctDBGridOther->item(row, 0)->data(Qt::UserRole).toInt(), details))
        return;
    auto* rows = new TDnDataSet(nullptr, QStringLiteral("РАБОЧАЯ.ОТЛИЧИЯ_СПРАВОЧНИКОВ"), 0);
    rows->AddCondition(QStringLiteral("(ID_ = 0)"), true);
    if (!rows->IsReady || !rows->Open()) {
        delete rows;
        return;
    }
    // Kept in memory only: never written.
    rows->ctClientDataSet1->SetLogChanges(false);
    for (const auto& d : details) {
        rows->ctClientDataSet1->Append();
        rows->ctClientDataSet1->FieldByName(QStringLiteral("DESCR_"))->SetValue(cds::Value(d.Label.left(150)));
        rows->ctClientDataSet1->FieldByName(QStringLiteral("INFO1_"))->SetValue(cds::Value(d.DatabaseText.left(250)));
        rows->ctClientDataSet1->FieldByName(QStringLiteral("INFO2_"))->SetValue(cds::Value(d.TemplateText.left(250)));
        rows->ctClientDataSet1->Post();
    }
    auto* window = new TGridInfoForm(nullptr, QStringLiteral("Информация"), -1, name);
    window->ShowDataSet(rows);
    window->ShowInMainWindow();
}

void TCheckReferenceForm::ToggleMark()
{
    const int row = ctDBGridOther->currentRow();
    if (row < 0)
        return;
    if (ctDBGridOther->currentColumn() != kMarkColumn) {
        cmdShowDifferenceExecute();
        return;
    }
    const int id = ctDBGridOther->item(row, 0)->data(Qt::UserRole).toInt();
    const bool applied = ctDBGridOther->item(row, 3)->text().startsWith(QLatin1Char('['));
    if (applied
        && ShowMessageBox(QStringLiteral("Изменить состояние обьекта?"), QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TRefCheck::SetMark(id, ctDBGridOther->item(row, kMarkColumn)->text() == QLatin1String("0"));
    ShowLists();
}

bool TCheckReferenceForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ctDBGridOther && e->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        ToggleMark();
        return true;
    }
    return TCustomMDIForm::eventFilter(watched, e);
}
