// Modal forms driven as a user drives them, on the offscreen platform: how each way of closing
// sets the result, and what happens to the other windows meanwhile.

#include <vcl/Vcl.h>
#include <vcl/testing/ModalWindowResponder.h>
#include <vcl/testing/UserInput.h>

#include <runtime/Exceptions.h>

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;
using namespace vcl::testing;

namespace {

// A small question window: OK (default), Cancel (Esc), Yes, No and a button without a result.
class TQuestionForm : public TForm {
  public:
    // Five buttons carry modal results. Ok is the default and Cancel is the cancel button. Plain
    // has mrNone and only counts clicks. OnClose counts each close attempt and, when keepOpenOnce
    // is set, refuses exactly one.
    explicit TQuestionForm(TComponent* owner) : TForm(owner) {
        SetCaption("Question");
        SetBorderStyle(bsDialog);
        SetClientWidth(340);
        SetClientHeight(80);
        // Each button is parented to the form and placed 65 pixels after the previous one: 5, 70,
        // 135, 200, 265.
        auto button = [this](const char* name, const char* caption, int left, TModalResult result) {
            auto* b = new TButton(this);
            b->SetParent(this);
            b->SetName(name);
            b->SetCaption(caption);
            b->SetBounds(left, 20, 60, 25);
            // The tests expect a click on a button whose result is not mrNone to end ShowModal
            // with that result.
            b->SetModalResult(result);
            return b;
        };
        Ok = button("Ok", "OK", 5, mrOk);
        Ok->SetDefault(true);
        Cancel = button("Cancel", "Cancel", 70, mrCancel);
        Cancel->SetCancel(true);
        Yes = button("Yes", "&Yes", 135, mrYes);
        No = button("No", "&No", 200, mrNo);
        Plain = button("Plain", "&Plain", 265, mrNone);
        Plain->OnClick = [this](TObject*) { ++plainClicks; };
        Answer = new TEdit(this);
        Answer->SetParent(this);
        Answer->SetName("Answer");
        Answer->SetBounds(5, 50, 100, 21);
        // Runs on each close attempt. Setting action to caNone refuses the close and also clears
        // keepOpenOnce, so the next attempt goes through.
        OnClose = [this](TObject*, TCloseAction& action) {
            ++closes;
            if (keepOpenOnce) {
                keepOpenOnce = false;
                action = caNone;
            }
        };
    }
    TButton *Ok, *Cancel, *Yes, *No, *Plain;
    TEdit* Answer;
    int plainClicks = 0, closes = 0;
    bool keepOpenOnce = false;
};

class ModalFormTest : public ::testing::Test {
  protected:
    void TearDown() override { Application->ResetForTesting(); }
};

TEST_F(ModalFormTest, EachWayOfClosingGivesItsResult) {
    struct Case {
        const char* how;
        std::function<void(ModalWindow&)> act;
        TModalResult result;
    } cases[] = {
        {"OK clicked", [](ModalWindow& w) { w.ClickButton("OK"); }, mrOk},
        {"Cancel clicked", [](ModalWindow& w) { w.ClickButton("Cancel"); }, mrCancel},
        {"&Yes clicked", [](ModalWindow& w) { w.ClickButton("&Yes"); }, mrYes},
        {"&No clicked", [](ModalWindow& w) { w.ClickButton("&No"); }, mrNo},
        {"Alt+Y", [](ModalWindow& w) { w.PressKey('Y', {ssAlt}); }, mrYes},
        {"Enter on the default button's form", [](ModalWindow& w) { w.PressKey(VK_RETURN); }, mrOk},
        {"Esc", [](ModalWindow& w) { w.PressKey(VK_ESCAPE); }, mrCancel},
        {"close box", [](ModalWindow& w) { w.ClickCloseBox(); }, mrCancel},
    };
    // Each case uses a fresh form, so the click and close counters start at zero.
    for (const Case& c : cases) {
        auto* form = new TQuestionForm(Application);
        form->AfterConstruction();
        // The responder's callback acts while ShowModal is running. Once it has closed the window,
        // ShowModal returns and the checks below run.
        ModalWindowResponder responder([&](ModalWindow& w) {
            // A button without a result leaves the form open; a focused button would take
            // Enter itself, so the focus goes to the edit after it.
            w.ClickButton("&Plain");
            EXPECT_TRUE(w.Open()) << c.how;
            form->Answer->SetFocus();
            c.act(w);
        });
        EXPECT_EQ(form->ShowModal(), c.result) << c.how;
        EXPECT_EQ(form->ModalResult(), c.result) << c.how;
        EXPECT_FALSE(form->Visible()) << c.how;
        EXPECT_FALSE(form->Modal()) << c.how;
        // One Plain click shows that a button without a result left the form open. One close shows
        // that every way of closing, the close box included, passes through OnClose exactly once.
        EXPECT_EQ(form->plainClicks, 1) << c.how;
        EXPECT_EQ(form->closes, 1) << c.how;
        EXPECT_EQ(responder.Captions(), std::vector<std::string>{"Question"}) << c.how;
        // No modal window is left open when the case ends.
        EXPECT_EQ(responder.LeftOpen(), 0) << c.how;
        // Freed before the next case builds its own form.
        form->Free();
    }
}

TEST_F(ModalFormTest, OnCloseAndOnClickMayKeepTheFormOpen) {
    auto* form = new TQuestionForm(Application);
    form->AfterConstruction();
    form->keepOpenOnce = true;
    int okClicks = 0;
    form->Ok->OnClick = [&](TObject*) {
        // The first press is refused by the handler: the result goes back to none.
        if (++okClicks == 1)
            form->SetModalResult(mrNone);
    };
    ModalWindowResponder responder([&](ModalWindow& w) {
        w.ClickButton("OK");
        EXPECT_TRUE(w.Open());
        // The handler reset the result, so the form is still open with no result.
        EXPECT_EQ(form->ModalResult(), mrNone);
        w.ClickButton("&No"); // refused by OnClose once
        // Waits until the refused close has reached OnClose before checking that the form is still
        // open.
        EXPECT_TRUE(WaitFor([&] { return form->closes == 1; }));
        EXPECT_TRUE(w.Open());
        w.ClickButton("OK");
    });
    // The third click, the second on OK, keeps mrOk and closes the form.
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(okClicks, 2);
    // Two closes: the one refused by OnClose after No, and the final OK. The first OK was taken
    // back by its handler and never reached OnClose.
    EXPECT_EQ(form->closes, 2);
}

TEST_F(ModalFormTest, OtherEnabledWindowsAreDisabledWhileItIsOpen) {
    TForm* main = Application->CreateForm<TForm>();
    auto* disabledByProgram = new TForm(Application);
    auto* hidden = new TForm(Application);
    auto* plainQt = new QWidget(nullptr, Qt::Window); // a window the toolkit did not make
    ASSERT_TRUE(ShowAndWait(*main));
    disabledByProgram->Show();
    // Disabled by the program after being shown, so the modal form finds it already disabled.
    disabledByProgram->SetEnabled(false);
    plainQt->show();

    auto* form = new TQuestionForm(Application);
    form->AfterConstruction();
    // Each flag starts opposite to its expected value, so a responder that never ran fails the
    // checks.
    bool mainDuring = true, plainDuring = true, formDuring = false;
    // Reads the enabled states while the modal form is open, then closes it with OK.
    ModalWindowResponder responder([&](ModalWindow& w) {
        mainDuring = main->Widget()->isEnabled();
        plainDuring = plainQt->isEnabled();
        formDuring = form->Widget()->isEnabled();
        w.ClickButton("OK");
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(mainDuring);
    EXPECT_FALSE(plainDuring);
    EXPECT_TRUE(formDuring);
    // Once ShowModal returns, the windows it disabled are enabled again.
    EXPECT_TRUE(main->Widget()->isEnabled());
    EXPECT_TRUE(plainQt->isEnabled());
    // What the program disabled stays disabled; a hidden window was never touched.
    EXPECT_FALSE(disabledByProgram->Widget()->isEnabled());
    EXPECT_TRUE(hidden->Widget()->isEnabled());
    // The plain Qt window has no owner, so it is deleted by hand.
    delete plainQt;
}

TEST_F(ModalFormTest, AVisibleFormCannotBeMadeModal) {
    auto* form = new TQuestionForm(Application);
    form->AfterConstruction();
    form->Show();
    // ShowModal on a form already shown throws and leaves the form visible.
    EXPECT_THROW(form->ShowModal(), rtl::Exception);
    EXPECT_TRUE(form->Visible());
}

TEST_F(ModalFormTest, TerminateEndsTheModalLoopWithCancel) {
    auto* form = new TQuestionForm(Application);
    form->AfterConstruction();
    // Terminate from inside the modal loop ends ShowModal with mrCancel and hides the form.
    ModalWindowResponder responder([&](ModalWindow&) { Application->Terminate(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(responder.LeftOpen(), 0);
}

TEST_F(ModalFormTest, AMessageBoxOverTheFormIsAModalWindowToo) {
    auto* form = new TQuestionForm(Application);
    form->AfterConstruction();
    int answer = 0;
    form->Plain->OnClick = [&](TObject*) {
        // answer keeps the box's result so the test can check which button the responder pressed.
        answer =
            win::MessageBoxA(form->Handle(), "Create it?", "Confirm", win::MB_YESNO | win::MB_ICONQUESTION);
    };
    std::string boxText;
    ModalWindowResponder responder([&](ModalWindow& w) {
        // The same callback is called for the box. It answers No and returns, so the form's own
        // steps are not run for the box.
        if (w.Caption() == "Confirm") {
            boxText = w.Text();
            w.ClickButton("&No");
            return;
        }
        // Clicking Plain opens the box. After the box is answered, Cancel ends the form.
        w.ClickButton("&Plain");
        w.ClickButton("Cancel");
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(answer, win::IDNO);
    EXPECT_EQ(boxText, "Create it?");
    // The form's window was seen first, then the box.
    EXPECT_EQ(responder.Captions(), (std::vector<std::string>{"Question", "Confirm"}));
}

TEST_F(ModalFormTest, AHandlerThatAsksTheUserMayTakeTheResultBack) {
    auto* form = new TQuestionForm(Application);
    form->AfterConstruction();
    // OK asks first; "&No" keeps the form open, as a handler of a real dialog does.
    form->Ok->OnClick = [&](TObject*) {
        if (win::MessageBoxA(form->Handle(), "Sure?", "Confirm", win::MB_YESNO) != win::IDYES)
            form->SetModalResult(mrNone);
    };
    // The first box is answered No and the second Yes.
    const int answers[] = {win::IDNO, win::IDYES};
    int boxes = 0;
    bool openAfterNo = false;
    ModalWindowResponder responder([&](ModalWindow& w) {
        if (w.Caption() == "Confirm") {
            // boxes counts the boxes seen so far and picks the answer for each.
            w.ClickButton(answers[boxes++] == win::IDYES ? "&Yes" : "&No");
            return;
        }
        w.ClickButton("OK");
        // The form does not close while messages are handled (as a user looks at it).
        openAfterNo = !WaitFor([&] { return !form->Visible(); }, 200);
        w.ClickButton("OK");
    });
    // The second OK is answered Yes, so its result stands and ShowModal returns mrOk.
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(boxes, 2);
    EXPECT_TRUE(openAfterNo);
    // Only the accepted OK reached OnClose. The OK taken back after No did not.
    EXPECT_EQ(form->closes, 1);
}

} // namespace
