// "О программе", "О системе" and "Календарь": the access mode shown, the eleven lines of the system
// checked against uname, hostname, id -un and the kernel's memory figures, "Обновить", the calendar
// on today's date, Esc closing each.

#include "tDocumentFixture.h"

#include "service/settings/uAboutProgramForm.h"
#include "service/settings/uAboutSystemForm.h"
#include "service/settings/uMonthCalendar.h"
#include "shell/console/uAppConfig.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

QString Output(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(10000);
    // Trimming removes the newline that command line tools print last, so the result can be
    // compared with part of a line.
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

qint64 MemTotalMiB()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is read whole because files under /proc report a size of zero. simplified() reduces
    // the column padding to single spaces, which makes the number field 1. It is in units of 1024
    // bytes, so 16384000 gives 16000 MiB, and the integer division drops any remainder.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("MemTotal:"))
            return line.simplified().split(' ').at(1).toLongLong() * 1024 / 1048576;
    // Without a MemTotal line the expected text would hold -1 and not match.
    return -1;
}

void PressEscape(QWidget* w)
{
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    // It goes straight to the given widget, which needs no focus.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &esc);
    // The closed window is really destroyed only when its deferred deletion is delivered. The
    // callers then see their QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class AboutWindows : public tDocumentFixture::TDocumentsSuite<false>
{
};

TEST_F(AboutWindows, SystemLinesFromThisComputer)
{
    // The window is never shown; its text has to be complete once the constructor returns.
    QPointer<TAboutSystemForm> form = new TAboutSystemForm(nullptr, QStringLiteral("О системе"), -1, QStringLiteral("AboutSystemForm"));
    const QStringList lines = form->ctMemoAboutSystem->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 11) << form->ctMemoAboutSystem->toPlainText().toStdString();
    EXPECT_FALSE(AboutSystemText().endsWith(QStringLiteral("\r\n")));
    // Eleven lines need ten separators, with none after the last. The memo's own text is split at
    // a bare newline because toPlainText does not return the carriage returns.
    EXPECT_EQ(AboutSystemText().count(QStringLiteral("\r\n")), 10);
    EXPECT_EQ(lines[0], QStringLiteral("Сведения о программе:"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  Программный продукт - ")));
    // The path expected here is that of the running test program itself.
    EXPECT_TRUE(lines[2].endsWith(QCoreApplication::applicationFilePath())) << lines[2].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("  Конфигурация - Бухгалтерия для хозрасчетных организаций"));
    EXPECT_EQ(lines[4], QStringLiteral("Сведения о компьютере:"));
    // The system's own name and the kernel's release, as uname gives them.
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("  Операционная система - ")));
    EXPECT_TRUE(lines[5].contains(Output(QStringLiteral("uname"), {QStringLiteral("-r")}))) << lines[5].toStdString();
    // The expected name is cut to 15 characters, so a host name of 20 has to be shown without its
    // last five.
    EXPECT_EQ(lines[6], QStringLiteral("  Имя компьютера - ") + Output(QStringLiteral("hostname"), {}).left(15))
        << lines[6].toStdString();
    EXPECT_EQ(lines[7], QStringLiteral("  Имя пользователя - ") + Output(QStringLiteral("id"), {QStringLiteral("-un")}));
    QFile cpu(QStringLiteral("/proc/cpuinfo"));
    ASSERT_TRUE(cpu.open(QIODevice::ReadOnly));
    // The kernel repeats "model name" for each logical processor, and the first one is kept. On a
    // machine without such a line the model stays empty and only the label is compared.
    QString model;
    for (const QString& line : QString::fromUtf8(cpu.readAll()).split(QLatin1Char('\n')))
        if (model.isEmpty() && line.startsWith(QStringLiteral("model name")))
            model = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("  Процессор - ") + model)) << lines[8].toStdString();
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("  Версия BIOS - ")));
    // The BIOS version is not compared with another source; some text just has to follow the
    // label.
    EXPECT_GT(lines[9].size(), QStringLiteral("  Версия BIOS - ").size());
    EXPECT_EQ(lines[10], QStringLiteral("  Оперативная память - ") + QString::number(MemTotalMiB()) + QStringLiteral(" МБ"));
    // "Обновить" builds the text again.
    form->ctMemoAboutSystem->setPlainText(QStringLiteral("старое"));
    // The memo holds a single line before the click, so eleven lines afterwards show that the text
    // was built anew.
    form->findChild<QPushButton*>(QStringLiteral("ctBitBtnRefresh"))->click();
    EXPECT_EQ(form->ctMemoAboutSystem->toPlainText().split(QLatin1Char('\n')).size(), 11);
    PressEscape(form);
    EXPECT_FALSE(form);
}

TEST_F(AboutWindows, ProgramPagesAndTheAccessMode)
{
    auto& host = Host();
    for (const bool exclusive : {false, true}) {
        // The mode is set before the window is created, and each pass creates a new window to show
        // it.
        host.Config()->ExclusiveMode = exclusive;
        QPointer<TAboutProgramForm> form = new TAboutProgramForm(nullptr, QStringLiteral("О программе"), -1, QStringLiteral("AboutProgramForm"));
        // Page 1 is read by index below, so the count must hold first.
        ASSERT_EQ(form->ctPageControl->count(), 2);
        EXPECT_EQ(form->ctPageControl->currentWidget(), form->ctTabSheetCommonInfo);
        EXPECT_EQ(form->ctPageControl->tabText(1), QStringLiteral(" Контакты "));
        // The captions are plain char literals, hence fromUtf8 for the lookup. A caption that is
        // not found is reported by name and the loop goes on to the others.
        for (const char* caption : {"Программа:", "Версия:", "Копирайт:", "Web, EMail:", "Телефоны:", "Адрес:", "Название:",
                                    "Релиз:", "Инф.база:", "Пользователь:", "Режим работы:"})
            EXPECT_NE(form->ValueOf(QString::fromUtf8(caption)), nullptr) << caption;
        EXPECT_EQ(form->ValueOf(QStringLiteral("Режим работы:"))->text(),
                  exclusive ? QStringLiteral("Монопольно") : QStringLiteral("Совместный режим доступа"));
        EXPECT_TRUE(form->ValueOf(QStringLiteral("Инф.база:"))->text().contains(QLatin1Char('[')));
        EXPECT_FALSE(form->ValueOf(QStringLiteral("Телефоны:"))->text().contains(QStringLiteral("тел.")));
        EXPECT_TRUE(form->ValueOf(QStringLiteral("Программа:"))->font().bold());
        PressEscape(form);
        EXPECT_FALSE(form);
    }
    // The configuration belongs to the host and outlives the windows, so the mode is put back to
    // shared.
    host.Config()->ExclusiveMode = false;
}

TEST_F(AboutWindows, CalendarOnToday)
{
    QPointer<TMonthCalendarForm> form = new TMonthCalendarForm(nullptr, QStringLiteral("Календарь"), -1, QStringLiteral("MonthCalendarForm"));
    EXPECT_EQ(form->MonthCalendar1->selectedDate(), QDate::currentDate());
    EXPECT_EQ(form->height(), 270);
    // isVisible() would be false for any child here, because the window is never shown.
    // isVisibleTo tells whether the panel would appear if it were.
    EXPECT_FALSE(form->ctPanelBottom->isVisibleTo(form));
    // The key goes to the calendar and not to the window, so Esc has to close the form from its
    // child as well.
    PressEscape(form->MonthCalendar1);
    EXPECT_FALSE(form);
}
