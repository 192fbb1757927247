/*
 * Builds a modal dialog of four tabs over a private copy of a page set-up and of the flag for zero
 * values. The constructor makes the controls and loads them; after that the edits live in the
 * controls, and only ctBitBtnOkClick writes them to the copy. ShowPageSetupDialog runs the dialog
 * and hands the copy to the caller. Margins are held in inches and edited in centimetres, so both
 * directions have to use the same factor. A new setting needs its control, its loading and its
 * reading.
 */
#include "platform/sheetview/uSheetUi.h"
#include "platform/sheetview/uDnF1PageSetupDlgForm.h"

#include "platform/sheetview/uEditUpDownFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Makes a spin box from 0 to max and names its inner line edit too, so that both can be found by
// object name. The range has to be set before a value is loaded: a QSpinBox starts with 0 to 99
// and setValue clamps, so a scale of 100 would become 99.
QSpinBox* pageSetupDlgSpin(QWidget* parent, const char* upDownName, const char* editName, int max, int step)
{
    auto* s = uSheetUi::MakeNamed<QSpinBox>(parent, upDownName);
    s->setRange(0, max);
    s->setSingleStep(step);
    if (QLineEdit* e = s->findChild<QLineEdit*>())
        e->setObjectName(QLatin1String(editName));
    return s;
}

// Makes the edit for one margin. The stored inches are shown as centimetres, 1 inch as 2.54, and
// ctBitBtnOkClick divides by the same 2.54. One press of an arrow moves the margin by 0.5 cm.
TEditUpDownFrame* pageSetupDlgMargin(QWidget* parent, const char* name, double inches)
{
    auto* f = uSheetUi::MakeNamed<TEditUpDownFrame>(parent, name);
    f->SetValue(inches * 2.54);
    f->Step = 0.5;
    return f;
}

} // namespace

// Copies the settings first, so the caller's own stay untouched while the dialog is open.
// CustomizeWindowHint drops the default title bar hints, which leaves just those named here. The
// margins are loaded as their edits are made, the other controls together at the end, once they
// all exist.
TDnF1PageSetupDlgForm::TDnF1PageSetupDlgForm(QWidget* owner, const TF1PageSetup& ps, bool showZeroValues)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      FPageSetup(ps), FShowZeroValues(showZeroValues)
{
    setObjectName(QStringLiteral("DnF1PageSetupDlgForm"));
    setWindowTitle(QStringLiteral("Параметры страницы"));
    auto* main = new QVBoxLayout(this);
    ctPageControl = uSheetUi::MakeNamed<QTabWidget>(this, "ctPageControl");
    main->addWidget(ctPageControl);

    // "Страница"
    auto* page = new QWidget;
    // The page has no parent yet; addTab below gives it to the tab widget, which then owns it and
    // its controls. The other three tabs are handed over the same way.
    auto* pl = new QVBoxLayout(page);
    ctRadioGroupOrient = uSheetUi::MakeNamed<QGroupBox>(page, "ctRadioGroupOrient");
    ctRadioGroupOrient->setTitle(QStringLiteral("Ориентация"));
    auto* ol = new QHBoxLayout(ctRadioGroupOrient);
    // Radio buttons exclude one another within one parent, so each choice has its own group box:
    // with a shared parent, picking landscape would clear the scaling or numbering choice.
    ctRadioOrientPortrait = new QRadioButton(QStringLiteral("книжная"), ctRadioGroupOrient);
    ctRadioOrientLandscape = new QRadioButton(QStringLiteral("альбомная"), ctRadioGroupOrient);
    ol->addWidget(ctRadioOrientPortrait);
    ol->addWidget(ctRadioOrientLandscape);
    pl->addWidget(ctRadioGroupOrient);
    auto* scaleBox = new QGroupBox(QStringLiteral("Масштаб"), page);
    auto* sl = new QGridLayout(scaleBox);
    ctRadioButtonScaling1 = uSheetUi::MakeNamed<QRadioButton>(scaleBox, "ctRadioButtonScaling1");
    ctRadioButtonScaling1->setText(QStringLiteral("установить:"));
    ctUpDownScaling = pageSetupDlgSpin(scaleBox, "ctUpDownScaling", "ctEditScaling", 400, 10);
    ctRadioButtonScaling2 = uSheetUi::MakeNamed<QRadioButton>(scaleBox, "ctRadioButtonScaling2");
    ctRadioButtonScaling2->setText(QStringLiteral("разместить не более чем на:"));
    ctUpDownPageH = pageSetupDlgSpin(scaleBox, "ctUpDownPageH", "ctEditPageH", 1000, 1);
    ctUpDownPageV = pageSetupDlgSpin(scaleBox, "ctUpDownPageV", "ctEditPageV", 1000, 1);
    sl->addWidget(ctRadioButtonScaling1, 0, 0);
    sl->addWidget(ctUpDownScaling, 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("% от натуральной величины"), scaleBox), 0, 2, 1, 3);
    sl->addWidget(ctRadioButtonScaling2, 1, 0);
    sl->addWidget(ctUpDownPageH, 1, 1);
    sl->addWidget(new QLabel(QStringLiteral("стр. в ширину и"), scaleBox), 1, 2);
    sl->addWidget(ctUpDownPageV, 1, 3);
    sl->addWidget(new QLabel(QStringLiteral("стр. в высоту"), scaleBox), 1, 4);
    pl->addWidget(scaleBox);
    auto* numBox = new QGroupBox(QStringLiteral("Нумерация страниц"), page);
    auto* nl = new QGridLayout(numBox);
    ctRadioButtonAutoPage = uSheetUi::MakeNamed<QRadioButton>(numBox, "ctRadioButtonAutoPage");
    ctRadioButtonAutoPage->setText(QStringLiteral("Автоматическая"));
    ctRadioButtonHands = uSheetUi::MakeNamed<QRadioButton>(numBox, "ctRadioButtonHands");
    ctRadioButtonHands->setText(QStringLiteral("Начать со страницы номер:"));
    ctUpDownStartPage = pageSetupDlgSpin(numBox, "ctUpDownStartPage", "ctEditStartPage", 1000, 1);
    nl->addWidget(ctRadioButtonAutoPage, 0, 0);
    nl->addWidget(ctRadioButtonHands, 1, 0);
    nl->addWidget(ctUpDownStartPage, 1, 1);
    pl->addWidget(numBox);
    auto* paperRow = new QHBoxLayout;
    paperRow->addWidget(new QLabel(QStringLiteral("Размер бумаги:"), page));
    ctComboBoxPageSize = uSheetUi::MakeNamed<QComboBox>(page, "ctComboBoxPageSize");
    // The order of the items matters: the loading code below and ctBitBtnOkClick both tie the
    // index to a paper code by position, so an item added or moved needs both changed.
    ctComboBoxPageSize->addItems({QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("Конверт DL")});
    paperRow->addWidget(ctComboBoxPageSize);
    paperRow->addStretch();
    pl->addLayout(paperRow);
    pl->addStretch();
    ctPageControl->addTab(page, QStringLiteral("Страница"));

    // "Поля"
    auto* margins = new QWidget;
    auto* ml = new QFormLayout(margins);
    ctEditUpDownFrameTop = pageSetupDlgMargin(margins, "ctEditUpDownFrameTop", ps.TopMargin);
    ctEditUpDownFrameBottom = pageSetupDlgMargin(margins, "ctEditUpDownFrameBottom", ps.BottomMargin);
    ctEditUpDownFrameLeft = pageSetupDlgMargin(margins, "ctEditUpDownFrameLeft", ps.LeftMargin);
    ctEditUpDownFrameRight = pageSetupDlgMargin(margins, "ctEditUpDownFrameRight", ps.RightMargin);
    ctEditUpDownFrameHeader = pageSetupDlgMargin(margins, "ctEditUpDownFrameHeader", ps.HeaderMargin);
    ctEditUpDownFrameFooter = pageSetupDlgMargin(margins, "ctEditUpDownFrameFooter", ps.FooterMargin);
    ml->addRow(QStringLiteral("верхнее:"), ctEditUpDownFrameTop);
    ml->addRow(QStringLiteral("нижнее:"), ctEditUpDownFrameBottom);
    ml->addRow(QStringLiteral("левое:"), ctEditUpDownFrameLeft);
    ml->addRow(QStringLiteral("правое:"), ctEditUpDownFrameRight);
    ml->addRow(QStringLiteral("верхнего колонтитула:"), ctEditUpDownFrameHeader);
    ml->addRow(QStringLiteral("нижнего колонтитула:"), ctEditUpDownFrameFooter);
    auto* centre = new QGroupBox(QStringLiteral("Центрировать на странице:"), margins);
    auto* cl = new QHBoxLayout(centre);
    ctCheckBoxH = uSheetUi::MakeNamed<QCheckBox>(centre, "ctCheckBoxH");
    ctCheckBoxH->setText(QStringLiteral("горизонтальное"));
    ctCheckBoxV = uSheetUi::MakeNamed<QCheckBox>(centre, "ctCheckBoxV");
    ctCheckBoxV->setText(QStringLiteral("вертикально"));
    cl->addWidget(ctCheckBoxH);
    cl->addWidget(ctCheckBoxV);
    ml->addRow(centre);
    ctPageControl->addTab(margins, QStringLiteral("Поля"));

    // "Колонтитулы"
    auto* hf = new QWidget;
    auto* hl = new QVBoxLayout(hf);
    hl->addWidget(new QLabel(QStringLiteral("Верхний колонтитул:"), hf));
    ctMemoHeader = uSheetUi::MakeNamed<QPlainTextEdit>(hf, "ctMemoHeader");
    hl->addWidget(ctMemoHeader);
    hl->addWidget(new QLabel(QStringLiteral("Нижний колонтитул:"), hf));
    ctMemoFooter = uSheetUi::MakeNamed<QPlainTextEdit>(hf, "ctMemoFooter");
    hl->addWidget(ctMemoFooter);
    ctPageControl->addTab(hf, QStringLiteral("Колонтитулы"));

    // "Лист"
    auto* sheet = new QWidget;
    auto* shl = new QVBoxLayout(sheet);
    auto* ranges = new QFormLayout;
    ctEditArea = uSheetUi::MakeNamed<QLineEdit>(sheet, "ctEditArea");
    ctEditTitle = uSheetUi::MakeNamed<QLineEdit>(sheet, "ctEditTitle");
    ranges->addRow(QStringLiteral("Диапазон печати:"), ctEditArea);
    ranges->addRow(QStringLiteral("Диапазон заголовка:"), ctEditTitle);
    shl->addLayout(ranges);
    auto* printBox = new QGroupBox(QStringLiteral("Печать:"), sheet);
    auto* prl = new QVBoxLayout(printBox);
    ctCheckBoxGrid = uSheetUi::MakeNamed<QCheckBox>(printBox, "ctCheckBoxGrid");
    ctCheckBoxGrid->setText(QStringLiteral("сетка"));
    ctCheckBoxBlackAndWhite = uSheetUi::MakeNamed<QCheckBox>(printBox, "ctCheckBoxBlackAndWhite");
    ctCheckBoxBlackAndWhite->setText(QStringLiteral("черно-белая"));
    // One box for two settings: it is loaded from PrintRowHeadings and saved into both
    // PrintRowHeadings and PrintColHeadings.
    ctCheckBoxHeadings = uSheetUi::MakeNamed<QCheckBox>(printBox, "ctCheckBoxHeadings");
    ctCheckBoxHeadings->setText(QStringLiteral("заголовки строк и столбцов"));
    prl->addWidget(ctCheckBoxGrid);
    prl->addWidget(ctCheckBoxBlackAndWhite);
    prl->addWidget(ctCheckBoxHeadings);
    shl->addWidget(printBox);
    ctRadioGroupPageOrder = uSheetUi::MakeNamed<QGroupBox>(sheet, "ctRadioGroupPageOrder");
    ctRadioGroupPageOrder->setTitle(QStringLiteral("Последовательность вывода страниц:"));
    auto* pol = new QVBoxLayout(ctRadioGroupPageOrder);
    ctRadioPageOrderDown = new QRadioButton(QStringLiteral("вниз, затем вправо"), ctRadioGroupPageOrder);
    ctRadioPageOrderAcross = new QRadioButton(QStringLiteral("вправо, затем вниз"), ctRadioGroupPageOrder);
    pol->addWidget(ctRadioPageOrderDown);
    pol->addWidget(ctRadioPageOrderAcross);
    shl->addWidget(ctRadioGroupPageOrder);
    ctCheckBoxShowZeroValues = uSheetUi::MakeNamed<QCheckBox>(sheet, "ctCheckBoxShowZeroValues");
    ctCheckBoxShowZeroValues->setText(QStringLiteral("Показывать нулевые значения"));
    shl->addWidget(ctCheckBoxShowZeroValues);
    shl->addStretch();
    ctPageControl->addTab(sheet, QStringLiteral("Лист"));

    // The buttons sit in a panel of the dialog itself, below the tabs, so they stay in view
    // whichever tab is open.
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("ctPanelBottom"));
    auto* bl = new QHBoxLayout(bottom);
    bl->addStretch();
    ctBitBtnOk = uSheetUi::MakeNamed<QPushButton>(bottom, "ctBitBtnOk");
    ctBitBtnOk->setText(QStringLiteral("Применить"));
    ctBitBtnCansel = uSheetUi::MakeNamed<QPushButton>(bottom, "ctBitBtnCansel");
    ctBitBtnCansel->setText(QStringLiteral("Отмена"));
    bl->addWidget(ctBitBtnOk);
    bl->addWidget(ctBitBtnCansel);
    main->addWidget(bottom);
    connect(ctBitBtnOk, &QPushButton::clicked, this, &TDnF1PageSetupDlgForm::ctBitBtnOkClick);
    // Closes with 2 and reads nothing, so FPageSetup and FShowZeroValues stay as the constructor
    // set them.
    connect(ctBitBtnCansel, &QPushButton::clicked, this, [this] { done(2); });

    // Every control gets its setting.
    (ps.Landscape ? ctRadioOrientLandscape : ctRadioOrientPortrait)->setChecked(true);
    // The scale and the page counts are both loaded whichever of them is in force, so the one not
    // in use keeps its numbers for a later switch.
    ctUpDownScaling->setValue(ps.PrintScale);
    ctUpDownPageH->setValue(ps.FitPagesWide);
    ctUpDownPageV->setValue(ps.FitPagesTall);
    (ps.FitToPage ? ctRadioButtonScaling2 : ctRadioButtonScaling1)->setChecked(true);
    (ps.AutoPageNumber ? ctRadioButtonAutoPage : ctRadioButtonHands)->setChecked(true);
    ctUpDownStartPage->setValue(ps.StartPageNumber);
    // Codes 9, 8 and 27 select "A4", "A3" and "Конверт DL". Any other code gives index -1, which
    // leaves the box with nothing selected.
    ctComboBoxPageSize->setCurrentIndex(ps.PaperSize == 9 ? 0 : ps.PaperSize == 8 ? 1 : ps.PaperSize == 27 ? 2 : -1);
    ctCheckBoxH->setChecked(ps.CenterHoriz);
    ctCheckBoxV->setChecked(ps.CenterVert);
    ctMemoHeader->setPlainText(ps.Header);
    ctMemoFooter->setPlainText(ps.Footer);
    ctEditArea->setText(ps.PrintArea);
    ctEditTitle->setText(ps.PrintTitles);
    ctCheckBoxGrid->setChecked(ps.PrintGridLines);
    ctCheckBoxBlackAndWhite->setChecked(ps.PrintBlackAndWhite);
    ctCheckBoxHeadings->setChecked(ps.PrintRowHeadings);
    (ps.PrintLeftToRight ? ctRadioPageOrderAcross : ctRadioPageOrderDown)->setChecked(true);
    ctCheckBoxShowZeroValues->setChecked(showZeroValues);
    ctPageControl->setCurrentIndex(0);

    // Connected after the loading, so the setChecked calls above do not run the handler half way;
    // the direct call below sets the enabled state once. Later a click toggles both buttons of a
    // pair, and running the handler twice gives the same state.
    for (QRadioButton* b : {ctRadioButtonScaling1, ctRadioButtonScaling2, ctRadioButtonAutoPage, ctRadioButtonHands})
        connect(b, &QRadioButton::toggled, this, &TDnF1PageSetupDlgForm::ApplicationEvents1Idle);
    ApplicationEvents1Idle();
}

// Derives the enabled state from the radio buttons alone, so it may run at any time once the
// controls exist. With "установить:" chosen the scale box is open and both page counts are closed,
// otherwise the reverse. A disabled box keeps its value, and ctBitBtnOkClick still reads it.
void TDnF1PageSetupDlgForm::ApplicationEvents1Idle()
{
    const bool scale = ctRadioButtonScaling1->isChecked();
    ctUpDownScaling->setEnabled(scale);
    ctUpDownPageH->setEnabled(!scale);
    ctUpDownPageV->setEnabled(!scale);
    ctUpDownStartPage->setEnabled(ctRadioButtonHands->isChecked());
}

// Reads the controls into FPageSetup and closes with 1. A margin's Value() is the last number
// taken over, not the text on screen, so an edit that still has the focus goes through ctEditExit
// first; a text that is not a number is reported there and the earlier margin is used.
void TDnF1PageSetupDlgForm::ctBitBtnOkClick()
{
    // Margin edits still being typed in are taken first.
    for (TEditUpDownFrame* f : {ctEditUpDownFrameTop, ctEditUpDownFrameBottom, ctEditUpDownFrameLeft,
                                ctEditUpDownFrameRight, ctEditUpDownFrameHeader, ctEditUpDownFrameFooter})
        if (f->ctEdit->hasFocus())
            f->ctEditExit();
    // Written over the copy from the constructor, not into a fresh structure, so a field that has
    // no control here keeps its value.
    TF1PageSetup& p = FPageSetup;
    p.Landscape = ctRadioOrientLandscape->isChecked();
    p.PrintScale = ctUpDownScaling->value();
    p.FitPagesWide = ctUpDownPageH->value();
    p.FitPagesTall = ctUpDownPageV->value();
    p.FitToPage = ctRadioButtonScaling2->isChecked();
    p.AutoPageNumber = ctRadioButtonAutoPage->isChecked();
    p.StartPageNumber = ctUpDownStartPage->value();
    const int item = ctComboBoxPageSize->currentIndex();
    // The reverse of the loading: index 1 gives 8 and index 2 gives 27, while 0 and -1 (nothing
    // selected) both give 9.
    p.PaperSize = item == 1 ? 8 : item == 2 ? 27 : 9;
    p.TopMargin = ctEditUpDownFrameTop->Value() / 2.54;
    p.BottomMargin = ctEditUpDownFrameBottom->Value() / 2.54;
    p.LeftMargin = ctEditUpDownFrameLeft->Value() / 2.54;
    p.RightMargin = ctEditUpDownFrameRight->Value() / 2.54;
    p.HeaderMargin = ctEditUpDownFrameHeader->Value() / 2.54;
    p.FooterMargin = ctEditUpDownFrameFooter->Value() / 2.54;
    p.CenterHoriz = ctCheckBoxH->isChecked();
    p.CenterVert = ctCheckBoxV->isChecked();
    p.Header = ctMemoHeader->toPlainText();
    p.Footer = ctMemoFooter->toPlainText();
    p.PrintArea = ctEditArea->text();
    p.PrintTitles = ctEditTitle->text();
    p.PrintBlackAndWhite = ctCheckBoxBlackAndWhite->isChecked();
    p.PrintGridLines = ctCheckBoxGrid->isChecked();
    p.PrintRowHeadings = ctCheckBoxHeadings->isChecked();
    p.PrintColHeadings = ctCheckBoxHeadings->isChecked();
    p.PrintLeftToRight = ctRadioPageOrderAcross->isChecked();
    FShowZeroValues = ctCheckBoxShowZeroValues->isChecked();
    // Comes last, since ShowPageSetupDialog takes the copy once the dialog has ended, and it has
    // to be complete by then.
    done(1);
}

// Blocks until the dialog is closed. Without a parent it belongs to the active window, and if
// there is none either it is a window of its own. The flag is copied back without a test of the
// result, because it changes in the dialog only on the way to result 1: after a cancel the caller
// gets its own value back.
int ShowPageSetupDialog(TF1PageSetup& pageSetup, bool& showZeroValues, QWidget* parent)
{
    TDnF1PageSetupDlgForm dlg(parent ? parent : QApplication::activeWindow(), pageSetup, showZeroValues);
    const int result = dlg.exec();
    if (result == 1)
        pageSetup = dlg.PageSetup();
    showZeroValues = dlg.ShowZeroValues();
    return result;
}
