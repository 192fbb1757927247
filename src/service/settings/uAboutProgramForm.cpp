/*
 * Fills a two-page window with facts about the program, its maker, the configuration and the
 * current session. The constructor gives both pages a layout, and FillInfo then adds framed groups
 * through AddGroup and caption and value pairs through AddRow. Most texts come from the console;
 * without one, the web site, e-mail and telephone come from MakerContacts and other console texts
 * stay empty. ValueOf finds a value later by the caption that AddRow stored on its label. Form
 * settings are loaded in the constructor and saved in the destructor.
 */
#include "service/settings/uAboutProgramForm.h"

#include "core/util/uFileUtils.h"
#include "core/util/uImages.h"
#include "core/util/uSystemInfo.h"
#include "service/settings/uAboutSystemForm.h"
#include "shell/console/uAppConfig.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace uAboutProgramForm {

QLabel* Caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

// The group must come from AddGroup: its layout is cast to QFormLayout unchecked. The value label
// is returned so that the caller can keep it or change its font.
QLabel* AddRow(QGroupBox* group, const QString& caption, const QString& value, const QString& name)
{
    auto* form = static_cast<QFormLayout*>(group->layout());
    auto* label = new QLabel(value, group);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    // The key that ValueOf searches by. The italic caption label carries no such property, so a
    // search for a caption finds the value and not the caption itself.
    label->setProperty("Caption", caption);
    form->addRow(Caption(caption, group), label);
    return label;
}

// The page must already have a layout, as the constructor arranges. A QFormLayout created with the
// group as parent installs itself there, which is what AddRow relies on.
QGroupBox* AddGroup(QWidget* page, const QString& title)
{
    auto* group = new QGroupBox(title, page);
    new QFormLayout(group);
    page->layout()->addWidget(group);
    return group;
}

// The maker's contacts as the console keeps them: web and e-mail, telephones ("тел." left out),
// postal address.
void AddContacts(QGroupBox* group)
{
    TAppConsole* console = AppConsole();
    const QString web = console ? console->WebAddress : MakerContacts().WebSite;
    const QString mail = console ? console->EMail : MakerContacts().EMail;
    QString phones = console ? console->Telephone : MakerContacts().Telephone;
    // Removes each occurrence, and trimmed() below drops the space left in front: "тел. 12-34,
    // тел. 56-78" becomes "12-34,  56-78".
    phones.remove(QStringLiteral("тел."));
    AddRow(group, QStringLiteral("Web, EMail:"), web + QStringLiteral(", ") + mail, QStringLiteral("ctLabelWeb"));
    AddRow(group, QStringLiteral("Телефоны:"), phones.trimmed(), QStringLiteral("ctLabelPhones"));
    AddRow(group, QStringLiteral("Адрес:"), console ? console->PostalAddress : QString(), QStringLiteral("ctLabelAddress"));
}

}  // namespace uAboutProgramForm

using namespace uAboutProgramForm;

TAboutProgramForm::TAboutProgramForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                                     QWidget* parent)
    : TCustomMDIForm(owner, caption, imageIndex, windowName, QStringLiteral("AboutProgramForm"), QString(), 0, parent)
{
    // Closing the window destroys it, and that is when the destructor saves the form settings.
    setAttribute(Qt::WA_DeleteOnClose);
    if (ControlBar1)
        ControlBar1->hide();
    ctPageControl = new QTabWidget(ctPanelMain);
    ctPageControl->setObjectName(QStringLiteral("ctPageControl"));
    auto* body = new QVBoxLayout(ctPanelMain);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(ctPageControl);
    // Created without a parent, because addTab below makes the tab widget the owner.
    ctTabSheetCommonInfo = new QWidget;
    ctTabSheetCommonInfo->setObjectName(QStringLiteral("ctTabSheetCommonInfo"));
    new QVBoxLayout(ctTabSheetCommonInfo);
    ctTabSheetPersonality = new QWidget;
    ctTabSheetPersonality->setObjectName(QStringLiteral("ctTabSheetPersonality"));
    new QVBoxLayout(ctTabSheetPersonality);
    ctPageControl->addTab(ctTabSheetCommonInfo, QStringLiteral("О программе"));
    ctPageControl->addTab(ctTabSheetPersonality, QStringLiteral(" Контакты "));
    // The pages are filled first, so that their rows exist by the time the window is fitted.
    // Fitting is left out when LoadFormSettings succeeds.
    FillInfo();
    if (!LoadFormSettings())
        FitToPageControl();
}

TAboutProgramForm::~TAboutProgramForm()
{
    SaveFormSettings();
}

// Meant for one call per form: it appends groups to both pages and clears nothing, so a second
// call would show each row twice.
void TAboutProgramForm::FillInfo()
{
    TAppConsole* console = AppConsole();
    QWidget* page = ctTabSheetCommonInfo;
    QGroupBox* program = AddGroup(page, QString());
    QLabel* title = AddRow(program, QStringLiteral("Программа:"), console ? console->ProductTitle : QString(),
                           QStringLiteral("ctLabelProgram"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    AddRow(program, QStringLiteral("Версия:"), console ? console->ProductVersion : QString(), QStringLiteral("ctLabelVersion"));
    AddRow(program, QStringLiteral("Копирайт:"), console ? console->LegalNotice : QString(), QStringLiteral("ctLabelCopyright"));
    AddContacts(AddGroup(page, QStringLiteral(" Контакты ")));
    QGroupBox* configuration = AddGroup(page, QStringLiteral(" Конфигурация "));
    AddRow(configuration, QStringLiteral("Название:"), ConfigurationTitle(), QStringLiteral("ctLabelConfiguration"));
    AddRow(configuration, QStringLiteral("Релиз:"), GetFileVersionText(false), QStringLiteral("ctLabelRelease"));
    QGroupBox* current = AddGroup(page, QStringLiteral(" Текущее "));
    // Null without a console as well, so the data base row then shows an empty name above empty
    // brackets.
    const TAppConfig* config = console ? console->Config() : nullptr;
    // Two lines in one label: a base named "Main" in /srv/main reads "Main" and below it
    // "[/srv/main]".
    ctLabelBase = AddRow(current, QStringLiteral("Инф.база:"),
                         (config ? config->ConfigName : QString()) + QLatin1Char('\n') + QLatin1Char('[')
                             + QDir::toNativeSeparators(config ? config->DBPath : QString()) + QLatin1Char(']'),
                         QStringLiteral("ctLabelBase"));
    ctLabelUser = AddRow(current, QStringLiteral("Пользователь:"), console ? console->CurrentUserName : QString(),
                         QStringLiteral("ctLabelUser"));
    ctLabelMode = AddRow(current, QStringLiteral("Режим работы:"),
                         ShellServices()->ExclusiveMode() ? QStringLiteral("Монопольно") : QStringLiteral("Совместный режим доступа"),
                         QStringLiteral("ctLabelMode"));
    // The expanding spacer takes the spare height, which keeps the groups together at the top of
    // the page.
    page->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    QWidget* people = ctTabSheetPersonality;
    const QPixmap logo = LoadGraphicsImage(QStringLiteral("LOGOTYPE"), false);
    // Without a logo image the page simply starts with the introductory text.
    if (!logo.isNull()) {
        auto* picture = new QLabel(people);
        picture->setObjectName(QStringLiteral("ctImageLogo"));
        picture->setPixmap(logo);
        people->layout()->addWidget(picture);
    }
    auto* intro = new QLabel(QStringLiteral("В случае возникновения вопросов по эксплуатации системы, Вы можете обратиться к "
                                            "следующим специалистам нашей компании:"),
                             people);
    intro->setWordWrap(true);
    people->layout()->addWidget(intro);
    AddContacts(AddGroup(people, QString()));
    const QString mail = console ? console->EMail : MakerContacts().EMail;
    struct TStaff
    {
        const char* Group;
        const char* Role;
    };
    // One group per department, all with the same e-mail. The names are narrow literals decoded
    // with fromUtf8, so they must be compiled as UTF-8.
    for (const TStaff& s : {TStaff{" Разработчики ", "Отдел разработки:"}, TStaff{" Специалисты по внедрению ", "Отдел внедрения:"},
                            TStaff{" Администрация ", "Приемная:"}})
        AddRow(AddGroup(people, QString::fromUtf8(s.Group)), QString::fromUtf8(s.Role), mail, QString());
    people->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    ctPageControl->setCurrentWidget(ctTabSheetCommonInfo);
}

// The caption must match exactly, colon included. Searching the first page alone matters, since
// the contact captions stand on both pages.
QLabel* TAboutProgramForm::ValueOf(const QString& caption) const
{
    for (QLabel* label : ctTabSheetCommonInfo->findChildren<QLabel*>())
        if (label->property("Caption").toString() == caption)
            return label;
    return nullptr;
}

// Escape closes the window and goes no further; other keys are left to the base class.
void TAboutProgramForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TCustomMDIForm::keyPressEvent(e);
}

// The factory's function shows the form before returning it. The form then lives until it is
// closed, as WA_DeleteOnClose is set.
void TAboutProgramForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TAboutProgramForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TAboutProgramForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName);
        form->ShowInMainWindow();
        return form;
    });
}
