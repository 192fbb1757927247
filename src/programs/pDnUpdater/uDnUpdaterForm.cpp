/*
 * Shows a small window and runs the update from it. The first showing starts a timer, and its
 * single tick calls RunUpdate, by which time the event loop is running. RunUpdate takes the
 * command line from the globals, passes ShowStep and an event pump as callbacks to
 * uUpdateFiles::RunUpdate, and ends the application when that returns. The work is done in the
 * window's own thread, so the window is redrawn only when a callback processes events.
 */
#include "programs/pDnUpdater/uDnUpdaterForm.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

QString UpdateExeName;
QString UpdateFolder;
int UpdateFlags = 0;

TUpdaterForm::TUpdaterForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("UpdaterForm"));
    setWindowTitle(QStringLiteral("Обновление Дебетон+"));
    setFixedSize(400, 90);

    auto* layout = new QVBoxLayout(this);
    ctLabelInfo = new QLabel(QStringLiteral("..."), this);
    ctLabelInfo->setObjectName(QStringLiteral("ctLabelInfo"));
    layout->addWidget(ctLabelInfo);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    ctGaugeProcess = new QProgressBar(panel);
    ctGaugeProcess->setObjectName(QStringLiteral("ctGaugeProcess"));
    ctGaugeProcess->setRange(0, 1);
    ctGaugeProcess->setValue(0);
    // Sky blue fore colour.
    ctGaugeProcess->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #A6CAF0; }"));
    panelLayout->addWidget(ctGaugeProcess);
    layout->addWidget(panel);

    ctTimer = new QTimer(this);
    ctTimer->setObjectName(QStringLiteral("ctTimer"));
    ctTimer->setInterval(100);
    connect(ctTimer, &QTimer::timeout, this, &TUpdaterForm::ctTimerTimer);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

void TUpdaterForm::FormCreate()
{
    // An invalid colour means that none is configured, and the standard palette stays.
    const QColor color = uUpdateFiles::WindowColor(QCoreApplication::applicationDirPath());
    if (color.isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, color);
        setPalette(p);
        setAutoFillBackground(true);
    }
}

void TUpdaterForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and must not start the update.
    if (!event->spontaneous() && !FShown) {
        FShown = true;
        FormShow();
    }
}

void TUpdaterForm::FormShow()
{
    ctTimer->start();
}

void TUpdaterForm::ctTimerTimer()
{
    // The timer repeats by itself and the update processes events while it works; left running, it
    // would start a second update inside the first.
    ctTimer->stop();
    RunUpdate();
}

void TUpdaterForm::ShowStep(const QString& text)
{
    ctLabelInfo->setText(text);
    // There can be more texts than gauge steps: the program flag alone gives a maximum of 1 but
    // five texts, so the gauge is full after the first and stays there.
    if (FGaugePos < FGaugeMax)
        ++FGaugePos;
    // A gauge of maximum 0 stays empty.
    ctGaugeProcess->setRange(0, std::max(1, FGaugeMax));
    ctGaugeProcess->setValue(FGaugePos);
    QCoreApplication::processEvents();
}

void TUpdaterForm::RunUpdate()
{
    FGaugeMax = uUpdateFiles::GaugeMaximum(UpdateFlags);
    FGaugePos = 0;
    uUpdateFiles::TUpdateRunOptions options;
    options.ShowStep = [this](const QString& text) { ShowStep(text); };
    options.Pump = [] { QCoreApplication::processEvents(); };
    FReport = uUpdateFiles::RunUpdate({UpdateExeName, UpdateFolder, UpdateFlags},
                                      QCoreApplication::applicationDirPath(), options);
    // No message: the main program starts all the same; what was left is told to whoever watches.
    QTextStream err(stderr);
    for (const QString& failed : FReport.Failed)
        err << "pDnUpdater: " << failed << Qt::endl;
    // Takes effect because the timer called this from within app.exec(). The exit code is 0 even
    // when files failed.
    QCoreApplication::exit(0);
}
