/*
 * Checks the message dialog, the modal calls that show it and the button it is built from. The
 * layout tests call Prepare() on a form that is not shown and read back captions, results and
 * geometry. The key tests need a running modal dialog, so they queue a zero-delay timer first and
 * then make the blocking call whose event loop fires it. Tests that go through the message box
 * routines install a presenter and set the user's look, both of which outlive a test, so they
 * reset them at the end. The button tests check shades, colour inheritance and painted pixels.
 */
#include "core/util/uMessageBox.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/dialogs/uMessageForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace {

QStringList Captions(const TMessageForm& form)
{
    QStringList captions;
    for (TDnButton* b : form.Buttons())
        captions.append(b->text());
    return captions;
}

// The low bits of the flags choose the button set, as in the Windows message box: 33 is 1 + 32, Ok
// and Отмена with the question icon, and 35 is 3 + 32. A value outside the known sets, such as 9,
// falls back to a single Ok.
TEST(MessageForm, ButtonsOfTheFlags)
{
    // Captions and Results run in parallel, left to right. The results are the standard codes, so
    // the Отмена of set 2 returns 3 (IDABORT), while the Отмена of set 33 returns 2 (IDCANCEL).
    struct Case { int Flags; QStringList Captions; QList<int> Results; };
    const Case cases[] = {
        {0, {"Ok"}, {1}},
        {33, {"Ok", "Отмена"}, {1, 2}},
        {2, {"Отмена", "Повторить", "Игнор"}, {3, 4, 5}},
        {35, {"Да", "Нет", "Отмена"}, {6, 7, 2}},
        {20, {"Да", "Нет"}, {6, 7}},
        {5, {"Повторить", "Отмена"}, {4, 2}},
        {9, {"Ok"}, {1}},
    };
    for (const Case& c : cases) {
        TMessageForm form;
        form.Prepare(QStringLiteral("Текст"), QStringLiteral("Контроль"), c.Flags, QColor(200, 220, 255), std::nullopt);
        EXPECT_EQ(Captions(form), c.Captions) << c.Flags;
        QList<int> results;
        for (TDnButton* b : form.Buttons())
            results.append(b->ModalResult());
        EXPECT_EQ(results, c.Results) << c.Flags;
        // A centred row of 100 x 25 buttons 12 pixels apart.
        const int count = int(c.Results.size());
        // Three buttons give 3 * 100 + 2 * 12 = 324 pixels, and each button starts 112 pixels
        // after the one before. The top at height - 37 leaves 12 pixels under a 25-pixel button.
        const int block = count * 100 + (count - 1) * 12;
        for (int i = 0; i < count; ++i) {
            const QRect g = form.Buttons()[i]->geometry();
            EXPECT_EQ(g.size(), QSize(100, 25));
            EXPECT_EQ(g.left(), (form.width() - block) / 2 + i * 112);
            EXPECT_EQ(g.top(), form.height() - 37);
        }
        EXPECT_NE(form.findChild<TDnButton*>(QStringLiteral("ctButton0")), nullptr);
    }
}

TEST(MessageForm, IconSoundAndCaption)
{
    TMessageForm plain;
    plain.Prepare(QStringLiteral("Коротко"), QStringLiteral("Сообщение"), 0, QColor(200, 220, 255), std::nullopt);
    EXPECT_FALSE(plain.HasIcon());
    EXPECT_EQ(plain.Sound(), 0);
    EXPECT_EQ(plain.Buttons().size(), 1);
    // A short message leaves the dialog at the caption bar's design width + 2.
    EXPECT_EQ(plain.width(), 257);
    auto* caption = plain.findChild<QLabel*>(QStringLiteral("ctLabelCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Сообщение"));
    // The caption starts at 1, 1 and is 255 wide, so one pixel of the 257-pixel dialog stays free
    // on each side.
    EXPECT_EQ(caption->geometry(), QRect(1, 1, 255, 17));
    // The bar is the dialog colour darkened by 30 percent: (200, 220, 255) becomes (140, 154,
    // 178).
    EXPECT_EQ(caption->palette().color(QPalette::Window), ShadeColor(QColor(200, 220, 255), 30));
    EXPECT_EQ(plain.DialogColor(), QColor(200, 220, 255));
    auto* text = plain.findChild<QLabel*>(QStringLiteral("ctLabelText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->pos(), QPoint(12, 30));

    TMessageForm error;
    const QString longCaption = QString(80, u'Ж');
    // Two limits in one call: the caption of 80 letters is cut to 60, and the invalid QColor()
    // makes the dialog take the standard button face colour.
    error.Prepare(QString(200, u'ш'), longCaption, 16, QColor(), std::nullopt);
    EXPECT_TRUE(error.HasIcon());
    EXPECT_EQ(error.Sound(), 16);
    EXPECT_EQ(error.findChild<QLabel*>(QStringLiteral("ctLabelCaption"))->text(), QString(60, u'Ж'));
    // A long message widens the dialog: text + icon offset + 24.
    auto* longText = error.findChild<QLabel*>(QStringLiteral("ctLabelText"));
    EXPECT_GT(error.width(), 257);
    // x() already holds the left margin of 12 and the icon's offset. The 12 added here is the
    // right margin, which makes up the 24 of the comment above.
    EXPECT_EQ(error.width(), longText->width() + longText->x() + 12);
    EXPECT_EQ(error.findChild<QLabel*>(QStringLiteral("ctLabelCaption"))->width(), error.width() - 2);
    EXPECT_EQ(error.DialogColor(), StandardButtonFaceColor());
    for (int flags : {32, 48, 64}) {
        TMessageForm form;
        form.Prepare(QStringLiteral("x"), QStringLiteral("y"), flags, QColor(1, 2, 3), std::nullopt);
        EXPECT_TRUE(form.HasIcon()) << flags;
        EXPECT_EQ(form.Sound(), flags);
    }
}

// Runs ShowMessageForm and acts on the dialog once it is shown.
int Answer(int flags, const std::function<void(TMessageForm*)>& act)
{
    // Queued before the call below because that call blocks until the dialog ends. The timer fires
    // inside the dialog's own event loop, and the captured references stay valid because Answer()
    // has not returned yet.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TMessageForm*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no message dialog shown";
            return;
        }
        act(form);
    });
    return ShowMessageForm(QStringLiteral("Вопрос"), QStringLiteral("Контроль"), flags);
}

// The event is delivered synchronously to the given widget, whatever has the focus, so a test can
// send a key to the form and see how the form passes it on.
void Press(QWidget* widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(MessageForm, KeysAndButtonsGiveResults)
{
    // Esc gives Cancel even when the only button is Ok, whose own result is 1.
    EXPECT_EQ(Answer(0, [](TMessageForm* f) { Press(f, Qt::Key_Escape); }), IDCANCEL);
    EXPECT_EQ(Answer(35, [](TMessageForm* f) { Press(f, Qt::Key_Escape); }), IDCANCEL);
    EXPECT_EQ(Answer(35, [](TMessageForm* f) { f->Buttons()[1]->click(); }), IDNO);
    EXPECT_EQ(Answer(20, [](TMessageForm* f) { Press(f, Qt::Key_Return); }), IDYES);
    // The key goes to the form, not to the button, yet the focused second button wins over the
    // default first one.
    EXPECT_EQ(Answer(20, [](TMessageForm* f) {
                  f->Buttons()[1]->setFocus();
                  Press(f, Qt::Key_Return);
              }),
              IDNO);
}

// Enter presses the default button the flags name; the save question's is Cancel.
TEST(MessageForm, EnterPressesTheDefaultButton)
{
    // The default button is a separate bit group: 35 | 0x100 makes the second button (Нет) answer
    // Enter, and 35 | 0x200 the third (Отмена).
    EXPECT_EQ(Answer(35 | MB_DEFBUTTON2, [](TMessageForm* f) { Press(f, Qt::Key_Return); }), IDNO);
    EXPECT_EQ(Answer(35 | MB_DEFBUTTON3, [](TMessageForm* f) { Press(f, Qt::Key_Return); }), IDCANCEL);
    InstallMessageFormPresenter();
    SetMessageBoxUserLook(QColor(210, 230, 210), std::nullopt);
    QTimer::singleShot(0, [] { Press(QApplication::activeModalWidget(), Qt::Key_Return); });
    EXPECT_EQ(AskSaveChanges(QStringLiteral("Контрагенты")), IDCANCEL);
    // An invalid colour and an empty presenter undo the setup. Without this, later tests in the
    // same process would get their message boxes through this dialog.
    SetMessageBoxUserLook(QColor(), std::nullopt);
    SetMessageBoxPresenter({});
}

TEST(MessageForm, TheMessageBoxRoutineShowsItForAColourOfTheUser)
{
    InstallMessageFormPresenter();
    SetMessageBoxUserLook(QColor(210, 230, 210), QFont(QStringLiteral("DejaVu Sans"), 10));
    QStringList captions;
    QColor color;
    // The expectations on captions and colour come after the call, since the dialog exists only
    // while ShowMessageBox() runs; the lambda copies both out before it clicks.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TMessageForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        captions = Captions(*form);
        color = form->DialogColor();
        EXPECT_EQ(form->font().pointSize(), 10);
        form->Buttons()[1]->click();
    });
    // The yes/no question is asked with "Ok" and "Отмена"; the second button means No.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Удалить?"), QStringLiteral("Режим удаления"), 36), IDNO);
    EXPECT_EQ(captions, (QStringList{"Ok", "Отмена"}));
    EXPECT_EQ(color, QColor(210, 230, 210));
    // Esc on a single Ok gives Cancel, which the routine passes through.
    QTimer::singleShot(0, [] { Press(QApplication::activeModalWidget(), Qt::Key_Escape); });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Готово"), QStringLiteral("Информация"), 64), IDCANCEL);
    SetMessageBoxUserLook(QColor(), std::nullopt);
    SetMessageBoxPresenter({});
}

TEST(DnButton, Shades)
{
    // A positive percentage darkens: 255 * 0.7 = 178.5 gives 178. A negative one moves towards
    // white: at -50, 0 gives 128 and 100 gives 178, while 255 has nowhere to go.
    EXPECT_EQ(ShadeColor(QColor(255, 255, 255), 30), QColor(178, 178, 178));
    EXPECT_EQ(ShadeColor(QColor(10, 20, 30), 0), QColor(10, 20, 30));
    EXPECT_EQ(ShadeColor(QColor(0, 100, 255), -50), QColor(128, 178, 255));
    EXPECT_EQ(ShadeColor(QColor(200, 100, 50), 20), QColor(160, 80, 40));
}

TEST(DnButton, ColoursFollowTheParentUntilSetOwnColour)
{
    QFrame panel;
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, QColor(100, 150, 200));
    panel.setPalette(pal);
    // Declared after the panel, so it is destroyed first. In the other order the panel would
    // delete a child that lives on the stack.
    TDnButton button(&panel);
    EXPECT_TRUE(button.ParentColor());
    EXPECT_EQ(button.DnButtonStyle(), TDnButtonStyle(dnbRounded) | dnbShadow);
    EXPECT_EQ(button.DnColor(), QColor(100, 150, 200));
    // Face, pressed and focused shades start from the panel's colour; border, highlight and shadow
    // start from the face, which is itself already 5 percent darker.
    EXPECT_EQ(button.FaceColor(), ShadeColor(QColor(100, 150, 200), 5));
    EXPECT_EQ(button.PressedColor(), ShadeColor(QColor(100, 150, 200), 20));
    EXPECT_EQ(button.FocusedColor(), ShadeColor(QColor(100, 150, 200), -45));
    EXPECT_EQ(button.BorderColor(), ShadeColor(button.FaceColor(), 40));
    EXPECT_EQ(button.HighlightColor(), ShadeColor(button.FaceColor(), -70));
    EXPECT_EQ(button.ShadowColor(), ShadeColor(button.FaceColor(), 50));
    // The parent's colour changes: the button follows.
    pal.setColor(QPalette::Window, QColor(50, 60, 70));
    panel.setPalette(pal);
    EXPECT_EQ(button.DnColor(), QColor(50, 60, 70));
    // A colour of its own detaches it from the panel.
    button.SetDnColor(QColor(10, 200, 10));
    EXPECT_FALSE(button.ParentColor());
    // A colour of its own is used for the face as it is, without the 5 percent darkening applied
    // to an inherited one.
    EXPECT_EQ(button.FaceColor(), QColor(10, 200, 10));
    pal.setColor(QPalette::Window, QColor(1, 1, 1));
    panel.setPalette(pal);
    EXPECT_EQ(button.DnColor(), QColor(10, 200, 10));
}

TEST(DnButton, ClassicEdgesOnAStandardForm)
{
    QWidget form;
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, StandardButtonFaceColor());
    form.setPalette(pal);
    TDnButton button(&form);
    button.resize(100, 25);
    // grab() renders the button without showing it, so the style is read after a painting pass.
    button.grab();
    EXPECT_TRUE(button.DnButtonStyle().testFlag(dnbFlat));
    // A coloured form keeps the rounded look.
    pal.setColor(QPalette::Window, QColor(200, 220, 255));
    QWidget coloured;
    coloured.setPalette(pal);
    TDnButton other(&coloured);
    other.resize(100, 25);
    other.grab();
    EXPECT_FALSE(other.DnButtonStyle().testFlag(dnbFlat));
}

TEST(DnButton, DisabledStretchedImageShowsNothing)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // The button is given a pointer to this list, so the list is declared first and outlives it.
    const QList<QPixmap> images{red};
    TDnButton button;
    button.SetDnColor(QColor(200, 200, 200));
    button.SetDnButtonStyle(dnbStretchImage);
    button.SetImageList(&images);
    button.SetImageIndex(0);
    button.setText(QStringLiteral("Текст"));
    button.resize(60, 30);
    // Counts exact red only, so blended edge pixels do not matter. The grey face set above
    // contributes none, which leaves the picture as the source of red.
    const auto countRed = [&button] {
        const QImage image = button.grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == QColor(Qt::red);
        return n;
    };
    EXPECT_GT(countRed(), 100);
    button.setEnabled(false);
    EXPECT_EQ(countRed(), 0);
}

} // namespace
