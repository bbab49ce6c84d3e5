// The standard controls as the windows use them: edits, labels, static texts, check boxes,
// speed buttons, bevels, progress and status bars, and the keys that reach them.

#include <vcl/Vcl.h>
#include <vcl/testing/UserInput.h>

#include <runtime/Cp1250.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vcl;
using namespace vcl::testing;
using rtl::operator""_w;

namespace {

// The "Parametry" tab of the update detector in small: edits with labels, a proxy box.
class TParamForm : public TForm {
  public:
    // Builds the controls with fixed bounds. Each handler appends a word to log, which the tests
    // compare against.
    explicit TParamForm(TComponent* owner) : TForm(owner) {
        SetBounds(0, 0, 446, 323);
        LabelHost = new TLabel(this);
        LabelHost->SetCaption("&Host");
        LabelHost->SetBounds(8, 8, 60, 13);
        EditHost = new TEdit(this);
        EditHost->SetBounds(80, 8, 150, 21);
        EditPassword = new TEdit(this);
        EditPassword->SetBounds(80, 36, 150, 21);
        EditPassword->SetPasswordChar('*');
        // EditPassword starts disabled, and its widget is expected to stay disabled.
        EditPassword->SetEnabled(false);
        CheckBoxProxy = new TCheckBox(this);
        CheckBoxProxy->SetCaption("&Użyj Proxy"_w);
        CheckBoxProxy->SetBounds(8, 64, 120, 17);
        // The handler logs the new state and copies it into EditProxy's enabled state, so every
        // change, whether by program or by user, keeps the two in step.
        CheckBoxProxy->OnClick = [this](TObject*) {
            log.push_back(CheckBoxProxy->Checked() ? "checked" : "clear");
            EditProxy->SetEnabled(CheckBoxProxy->Checked());
        };
        EditProxy = new TEdit(this);
        EditProxy->SetBounds(80, 90, 150, 21);
        SpeedDownload = new TSpeedButton(this);
        SpeedDownload->SetCaption("&Sprawdź"_w);
        SpeedDownload->SetFlat(true);
        SpeedDownload->SetBounds(250, 8, 180, 25);
        SpeedDownload->OnClick = [this](TObject*) { log.push_back("sprawdz"); };
        SpeedProgramOld = new TSpeedButton(this);
        SpeedProgramOld->SetFlat(true);
        // No OnClick is set, so a click on this button must leave log unchanged.
        SpeedProgramOld->SetBounds(250, 40, 23, 22);
        SpeedProgramOld->SetHint("Powinieneś zaktualizować program"_w);
        Ok = new TButton(this);
        Ok->SetCaption("OK");
        // As the default button, it receives Enter from an edit unless that edit wants returns.
        Ok->SetDefault(true);
        Ok->SetBounds(250, 100, 75, 25);
        Ok->OnClick = [this](TObject*) { log.push_back("ok"); };
        // No bounds are set: the status bar places itself at the bottom, at full client width.
        Status = new TStatusBar(this);
        Progress = new TProgressBar(this);
        Progress->SetBounds(8, 200, 200, 16);
    }
    TLabel* LabelHost;
    TEdit* EditHost;
    TEdit* EditPassword;
    TCheckBox* CheckBoxProxy;
    TEdit* EditProxy;
    TSpeedButton* SpeedDownload;
    TSpeedButton* SpeedProgramOld;
    TButton* Ok;
    TStatusBar* Status;
    TProgressBar* Progress;
    std::vector<std::string> log;
};

class StandardControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application->CreateForm(form);
        // A fatal failure here skips the test body, so every test runs on a shown form.
        ASSERT_TRUE(ShowAndWait(*form));
    }
    void TearDown() override { Application->ResetForTesting(); }
    TParamForm* form = nullptr;
};

TEST_F(StandardControlsTest, CheckBoxClickRunsOnEveryChangeOfStateWhoeverMadeIt) {
    struct Step {
        const char* what;
        std::function<void(TParamForm&)> act;
        std::vector<std::string> log;
        bool proxyEnabled;
    };
    // Steps run in order on one form, and each expected log holds everything so far. Checking
    // again while already checked logs nothing, so OnClick runs only on a change. The accelerator
    // and the space bar each toggle the state.
    const Step steps[] = {
        {"program checks", [](TParamForm& f) { f.CheckBoxProxy->SetChecked(true); }, {"checked"}, true},
        {"program checks again", [](TParamForm& f) { f.CheckBoxProxy->SetChecked(true); }, {"checked"}, true},
        {"program clears",
         [](TParamForm& f) { f.CheckBoxProxy->SetChecked(false); },
         {"checked", "clear"},
         false},
        {"user clicks",
         [](TParamForm& f) { ClickControl(*f.CheckBoxProxy); },
         {"checked", "clear", "checked"},
         true},
        {"accelerator",
         [](TParamForm& f) { PressKeyOn(f, 'U', {ssAlt}); },
         {"checked", "clear", "checked", "clear"},
         false},
        {"space",
         [](TParamForm& f) { PressKey(*f.CheckBoxProxy, VK_SPACE); },
         {"checked", "clear", "checked", "clear", "checked"},
         true},
    };
    for (const Step& s : steps) {
        s.act(*form);
        EXPECT_EQ(form->log, s.log) << s.what;
        EXPECT_EQ(form->EditProxy->Enabled(), s.proxyEnabled) << s.what;
    }
    // The caption reaches the Qt widget unchanged, with the '&' before U.
    EXPECT_EQ(form->CheckBoxProxy->WidgetAs<QCheckBox>()->text(), QString::fromUtf8("&Użyj Proxy"));
}

TEST_F(StandardControlsTest, AcceleratorsReachSpeedButtonsLabelsAndCheckBoxes) {
    // Focus starts on Ok, so the check below can see whether the speed button takes it.
    form->Ok->SetFocus();
    PressKeyOn(*form, 'S', {ssAlt});
    EXPECT_EQ(form->log, (std::vector<std::string>{"sprawdz"})) << "speed button clicked";
    EXPECT_TRUE(form->Ok->Focused()) << "a speed button takes no focus";

    // With no focus control on LabelHost, Alt+H must leave the focus where it is.
    PressKeyOn(*form, 'H', {ssAlt});
    EXPECT_FALSE(form->EditHost->Focused()) << "a label without focus control does nothing";
    form->LabelHost->SetFocusControl(form->EditHost);
    PressKeyOn(*form, 'H', {ssAlt});
    EXPECT_TRUE(form->EditHost->Focused()) << "the label's focus control";

    form->SpeedDownload->SetEnabled(false);
    PressKeyOn(*form, 'S', {ssAlt});
    // log still holds only the first click.
    EXPECT_EQ(form->log.size(), 1u) << "a disabled speed button ignores its accelerator";
}

TEST_F(StandardControlsTest, SpeedButtonWithoutHandlerIsAnIconWithAHint) {
    form->SetShowHint(true);
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::red);
    form->SpeedProgramOld->SetGlyph(glyph);
    // A click on a speed button without a handler must run nothing.
    ClickControl(*form->SpeedProgramOld);
    EXPECT_TRUE(form->log.empty());
    EXPECT_EQ(form->SpeedProgramOld->Widget()->toolTip(),
              QString::fromUtf8("Powinieneś zaktualizować program"));
    // grab renders the button as shown. Pixel (11, 11) lies inside the 16×16 glyph placed in the
    // middle of the 23×22 button.
    const QImage shown = form->SpeedProgramOld->Widget()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(11, 11), QColor(Qt::red)) << "the glyph in the middle";

    ClickControl(*form->SpeedDownload);
    EXPECT_EQ(form->log, (std::vector<std::string>{"sprawdz"}));
}

TEST_F(StandardControlsTest, EnterGoesToTheDefaultButtonUnlessTheEditKeepsIt) {
    std::string pressed;
    // Records every character the edit receives.
    form->EditHost->OnKeyPress = [&](TObject*, char& k) { pressed += k; };
    form->EditHost->SetFocus();
    // Without WantReturns, Enter clicks Ok and the edit never sees the key.
    PressKeyOn(*form, VK_RETURN);
    EXPECT_EQ(form->log, (std::vector<std::string>{"ok"}));
    EXPECT_EQ(pressed, "");
    form->EditHost->SetWantReturns(true);
    // With WantReturns, the edit gets '\r' and Ok is not clicked again.
    PressKeyOn(*form, VK_RETURN);
    EXPECT_EQ(form->log, (std::vector<std::string>{"ok"})) << "kept by the edit";
    EXPECT_EQ(pressed, "\r");
}

TEST_F(StandardControlsTest, EditTextPasswordAndSelection) {
    int changes = 0;
    form->EditHost->OnChange = [&](TObject*) { ++changes; };
    // Setting the text counts as exactly one change.
    form->EditHost->SetText("ftp.łódź.pl"_w);
    EXPECT_EQ(form->EditHost->Text(), "ftp.łódź.pl"_w);
    EXPECT_EQ(changes, 1);
    form->EditHost->SelectAll();
    EXPECT_EQ(form->EditHost->SelText(), "ftp.łódź.pl"_w);
    form->EditHost->SetFocus();
    // TypeText goes to the focused edit, where "x" replaces the selected text: the second change.
    TypeText(*form, "x");
    EXPECT_EQ(form->EditHost->Text(), "x") << "typing replaces the selection";
    EXPECT_EQ(changes, 2);

    // The text of a disabled password edit can still be set and read back in clear; only the
    // widget's echo mode hides it.
    form->EditPassword->SetText("kontakt@example.pl");
    auto* pw = form->EditPassword->WidgetAs<QLineEdit>();
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(pw->isEnabled());
    EXPECT_EQ(form->EditPassword->Text(), "kontakt@example.pl");
}

// The colour of the text an edit draws: the pixel of its inside farthest from white.
QColor drawnTextColor(TEdit* edit) {
    // Skips a 4-pixel margin on each side so the frame is not counted, and keeps the pixel with
    // the smallest sum of red, green and blue; e.g. grey 128,128,128 (sum 384) beats white (765)
    // but loses to black (0). An inside that is all white returns white.
    const QImage shot = edit->Widget()->grab().toImage();
    QColor darkest(Qt::white);
    for (int y = 4; y < shot.height() - 4; ++y)
        for (int x = 4; x < shot.width() - 4; ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < darkest.red() + darkest.green() + darkest.blue())
                darkest = c;
        }
    return darkest;
}

TEST_F(StandardControlsTest, DisabledEditsDrawTheirTextGrey) {
    struct Case {
        const char* what;
        bool enabled;
        TColor font;
        QColor drawn;
    } cases[] = {
        {"enabled", true, clWindowText, QColor(0, 0, 0)},
        {"disabled", false, clWindowText, QColor(128, 128, 128)},
        {"disabled with a red font", false, clRed, QColor(128, 128, 128)},
        {"enabled again with the red font", true, clRed, QColor(255, 0, 0)},
    };
    TEdit* edit = form->EditProxy;
    // The wide letters give enough dark pixels that the darkest one is the text colour.
    edit->SetText("WWWWWW");
    // Each case starts from the font and state the previous case left. Disabled cases expect grey
    // whatever the font colour, and enabling again brings back the red font.
    for (const Case& c : cases) {
        edit->Font().SetColor(c.font);
        edit->SetEnabled(c.enabled);
        EXPECT_EQ(drawnTextColor(edit), c.drawn) << c.what;
    }
}

TEST_F(StandardControlsTest, ProgressBarPositionsBeyondSixteenBits) {
    struct Case {
        int max, position, shown;
    };
    // Positions above 65535 must be kept in full. A position above max is held at max (80000 →
    // 70000), and one below zero is held at 0.
    const Case cases[] = {{100, 50, 50},
                          {1000000, 65536, 65536},
                          {1000000, 999999, 999999},
                          {70000, 80000, 70000},
                          {70000, -5, 0}};
    for (const Case& c : cases) {
        form->Progress->SetMax(c.max);
        form->Progress->SetPosition(c.position);
        EXPECT_EQ(form->Progress->Position(), c.shown);
        EXPECT_EQ(form->Progress->WidgetAs<QProgressBar>()->value(), c.shown);
        // The maximum reaches the widget unchanged.
        EXPECT_EQ(form->Progress->WidgetAs<QProgressBar>()->maximum(), c.max);
    }
}

TEST_F(StandardControlsTest, StatusBarShowsOneSimpleTextAtTheBottom) {
    EXPECT_EQ(form->Status->Height(), 19);
    // 19 pixels high and docked at the bottom, so its top is the client height minus 19.
    EXPECT_EQ(form->Status->Top(), form->ClientHeight() - 19);
    EXPECT_EQ(form->Status->Width(), form->ClientWidth());
    form->Status->Font().SetColor(clBlack);
    form->Status->SetSimpleText("2048 z 10240");
    EXPECT_EQ(form->Status->SimpleText(), "2048 z 10240");
    form->Status->SetSimpleText("Serwer znaleziony");
    EXPECT_EQ(form->Status->SimpleText(), "Serwer znaleziony");
    const QImage img = form->Status->Widget()->grab().toImage();
    int dark = 0;
    // Counts pixels with lightness below 80 at the start of the bar. More than 20 means the black
    // text was drawn.
    for (int x = 2; x < 120; ++x)
        for (int y = 4; y < 17; ++y)
            dark += img.pixelColor(x, y).lightness() < 80;
    EXPECT_GT(dark, 20) << "the text is drawn";
}

TEST_F(StandardControlsTest, LabelsAndStaticTextsShareTheCaptionRules) {
    auto* label = new TLabel(form);
    auto* text = new TStaticText(form);
    // With AutoSize on, the static text's width follows its caption, as the label's does.
    text->SetAutoSize(true);
    struct Kind {
        const char* what;
        TControl* control;
        std::function<void(const std::string&)> setCaption;
        std::function<void(bool)> setShowAccelChar;
        std::function<void(TWinControl*)> setFocusControl;
    };
    // Both kinds go through the same steps, using setters taken from the table, because the two
    // classes set these through different members.
    const Kind kinds[] = {
        {"label", label, [&](const std::string& c) { label->SetCaption(c); },
         [&](bool v) { label->SetShowAccelChar(v); }, [&](TWinControl* f) { label->SetFocusControl(f); }},
        {"static text", text, [&](const std::string& c) { text->SetCaption(c); },
         [&](bool v) { text->SetShowAccelChar(v); }, [&](TWinControl* f) { text->SetFocusControl(f); }},
    };
    for (const Kind& k : kinds) {
        form->LabelHost->SetFocusControl(nullptr); // the form's own label keeps out of the way
        k.setCaption("&Proxy");
        k.setFocusControl(form->EditProxy);
        // This width, taken with the '&' shown as an underline, is the reference for the width
        // checks below.
        const int underlined = k.control->Width();
        form->Ok->SetFocus();
        PressKeyOn(*form, 'P', {ssAlt});
        EXPECT_TRUE(form->EditProxy->Focused()) << k.what << ": the accelerator moves the focus";

        // With ShowAccelChar false, the '&' is drawn as a character, which widens the control and
        // turns Alt+P off.
        k.setShowAccelChar(false);
        EXPECT_GT(k.control->Width(), underlined) << k.what << ": the \"&\" now takes room";
        form->Ok->SetFocus();
        PressKeyOn(*form, 'P', {ssAlt});
        EXPECT_TRUE(form->Ok->Focused()) << k.what << ": no accelerator while the \"&\" shows";
        k.setShowAccelChar(true);
        EXPECT_EQ(k.control->Width(), underlined) << k.what;

        form->EditProxy->SetEnabled(false);
        form->Ok->SetFocus();
        PressKeyOn(*form, 'P', {ssAlt});
        EXPECT_TRUE(form->Ok->Focused()) << k.what << ": a disabled focus control takes nothing";
        form->EditProxy->SetEnabled(true);
        // Focus control and caption are reset, so the next kind starts as this one did.
        k.setFocusControl(nullptr);
        k.setCaption("");
    }

    // The same caption in the same font measures the same, a static text's border added.
    label->SetCaption("Serwer FTP");
    text->SetCaption("Serwer FTP");
    const struct {
        TStaticBorderStyle border;
        int extra;
    } borders[] = {{sbsNone, 0}, {sbsSingle, 2}, {sbsSunken, 4}};
    for (const auto& b : borders) {
        text->SetBorderStyle(b.border);
        EXPECT_EQ(text->Width(), label->Width() + b.extra) << b.extra;
        EXPECT_EQ(text->Height(), label->Height() + b.extra) << b.extra;
    }
}

TEST_F(StandardControlsTest, LabelsAndStaticTexts) {
    auto* label = new TLabel(form);
    label->SetCaption("Zdalny plik");
    // A label auto-sizes by default, so its width follows its caption.
    const int natural = label->Width();
    EXPECT_GT(natural, 30) << "auto-sized to its text";
    label->SetCaption("Zdalny plik, dłuższy");
    EXPECT_GT(label->Width(), natural);
    // Once AutoSize is off, the set width stays whatever the caption is.
    label->SetAutoSize(false);
    label->SetWidth(200);
    label->SetCaption("x");
    EXPECT_EQ(label->Width(), 200);

    auto* text = new TStaticText(form);
    // A static text with set bounds and AutoSize off keeps those bounds even for a multi-line
    // caption, and by default it takes no tab stop.
    text->SetBounds(0, 0, 180, 106);
    text->SetAlignment(taCenter);
    text->SetCaption("\nTwój program:\n 6.1"_w);
    EXPECT_EQ(text->Width(), 180) << "no auto-size";
    EXPECT_EQ(text->Height(), 106);
    EXPECT_FALSE(text->TabStop());
}

} // namespace
