// The toolkit's core as controls build on it: key routing through the accelerator and
// wanted-key hooks, the client rectangle, hints, cursors, mouse and focus events, and the
// lifetime guard of components.

#include <vcl/Vcl.h>
#include <vcl/testing/UserInput.h>

#include <runtime/Cp1250.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;
using namespace vcl::testing;
using rtl::operator""_w;

namespace {

// A control with a caption that takes its accelerator, as labels and speed buttons do.
class Mark : public TControl {
  public:
    // Builds a small form of panels, caption-carrying marks, a focusable field and a default OK
    // button, shows it in SetUp, and drives it with synthetic keys, clicks and focus changes to
    // check how the core routes them. Key presses reach the DialogChar of controls carrying an
    // accelerator, skipping hidden ones and those on a disabled parent, while Enter reaches the
    // default button only when the focused control's WantsKey does not keep it. Other tests
    // compare panel client rectangles with bevels and check inherited hints, cursors, mouse and
    // focus events, and that a component freed directly or through its owner receives no further
    // signal calls.
    Mark(TComponent* owner, std::string caption)
        : TControl(owner, new QWidget()), caption(std::move(caption)) {
        SetClickEvents(true);
    }
    // Accepts only Alt on its own with the letter after the ampersand, so caption "&Plik" answers
    // to 'P'; plain, Ctrl or Alt+Ctrl presses never match.
    bool DialogChar(WORD key, TShiftState shift) override {
        if (shift != TShiftState{ssAlt} || caption.size() < 2 || key != static_cast<WORD>(caption[1]))
            return false;
        ++accels;
        return true;
    }
    std::string caption; // "&X..."
    int accels = 0;
};

// A focusable control that keeps Enter for itself when told to.
class Field : public TWinControl {
  public:
    explicit Field(TComponent* owner) : TWinControl(owner, new QWidget()) {
        Widget()->setFocusPolicy(Qt::StrongFocus);
    }
    // Returning true for Enter keeps the key for the control, so the form does not press its
    // default button with it; every other key is left to the form.
    bool WantsKey(WORD key, TShiftState) const override { return keepEnter && key == VK_RETURN; }
    bool keepEnter = false;
};

// Pan holds Inner, aligned to fill its client area, and Koniec, so alignment, accelerators and
// hints are tested one level down; Pan, Plik, Edit and Ok sit directly on the form, the four
// components it owns.
class TCoreForm : public TForm {
  public:
    explicit TCoreForm(TComponent* owner) : TForm(owner) {
        SetBounds(0, 0, 300, 200);
        Pan = new TPanel(this);
        Pan->SetBounds(10, 10, 153, 114);
        Pan->SetBevelInner(bvLowered);
        Inner = new TPanel(Pan);
        Inner->SetAlign(alClient);
        Inner->SetBevelOuter(bvNone);
        Plik = new Mark(this, "&Plik");
        Koniec = new Mark(Pan, "&Koniec");
        Edit = new Field(this);
        Edit->SetBounds(170, 10, 100, 20);
        Ok = new TButton(this);
        Ok->SetCaption("OK");
        Ok->SetDefault(true);
        Ok->SetBounds(170, 40, 75, 25);
        // okClicks counts presses of the default button.
        Ok->OnClick = [this](TObject*) { ++okClicks; };
    }
    TPanel* Pan;
    TPanel* Inner;
    Mark* Plik;
    Mark* Koniec;
    Field* Edit;
    TButton* Ok;
    int okClicks = 0;
};

class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application->CreateForm(form);
        // An ASSERT in SetUp stops the test when the form cannot be shown.
        ASSERT_TRUE(ShowAndWait(*form));
    }
    void TearDown() override { Application->ResetForTesting(); }
    TCoreForm* form = nullptr;
};

TEST_F(CoreTest, AcceleratorsReachEveryControlThatCarriesThem) {
    form->Edit->SetFocus();
    struct Case {
        WORD key;
        TShiftState shift;
        int plik, koniec;
    };
    // Counts are cumulative: Alt+P reaches Plik on the form, Alt+K reaches Koniec inside Pan, and
    // the three later presses leave both at 1.
    const Case cases[] = {
        {'P', {ssAlt}, 1, 0},  // a control on the form
        {'K', {ssAlt}, 1, 1},  // a control on a panel
        {'K', {}, 1, 1},       // without Alt the letter is plain text
        {'K', {ssCtrl}, 1, 1}, // nor with Ctrl
        {'Q', {ssAlt}, 1, 1},  // nobody's letter
    };
    for (const Case& c : cases) {
        PressKeyOn(*form, c.key, c.shift);
        EXPECT_EQ(form->Plik->accels, c.plik) << char(c.key);
        EXPECT_EQ(form->Koniec->accels, c.koniec) << char(c.key);
    }
    // Koniec is made visible again before Pan is disabled, so the last press fails only because of
    // the disabled parent.
    form->Koniec->SetVisible(false);
    PressKeyOn(*form, 'K', {ssAlt});
    EXPECT_EQ(form->Koniec->accels, 1) << "hidden controls take no accelerator";
    form->Koniec->SetVisible(true);
    form->Pan->SetEnabled(false);
    PressKeyOn(*form, 'K', {ssAlt});
    EXPECT_EQ(form->Koniec->accels, 1) << "nor do those on a disabled panel";
}

TEST_F(CoreTest, EnterKeptByTheFocusedControlDoesNotPressTheDefaultButton) {
    form->Edit->SetFocus();
    // Edit does not keep Enter yet, so the press falls to the default button and okClicks becomes
    // 1.
    PressKeyOn(*form, VK_RETURN);
    EXPECT_EQ(form->okClicks, 1);
    form->Edit->keepEnter = true;
    PressKeyOn(*form, VK_RETURN);
    EXPECT_EQ(form->okClicks, 1);
    std::vector<WORD> keys;
    // Even while kept from the default button, Enter still reaches the field's own OnKeyDown.
    form->Edit->OnKeyDown = [&](TObject*, WORD& k, TShiftState) { keys.push_back(k); };
    PressKeyOn(*form, VK_RETURN);
    EXPECT_EQ(keys, (std::vector<WORD>{VK_RETURN})) << "the control still sees the key";
    EXPECT_EQ(form->okClicks, 1);
}

TEST_F(CoreTest, KeyPressGivesWindows1250CharactersAndCanConsumeThem) {
    std::string seen;
    // Setting k to 0 consumes the character; seen is appended before that, so x still appears in
    // it.
    form->Edit->OnKeyPress = [&](TObject*, char& k) {
        seen += k;
        if (k == 'x')
            k = 0;
    };
    form->Edit->SetFocus();
    TypeText(*form, "ax");
    // A Polish letter has no key code of its own; it comes as the text of the key.
    QKeyEvent l(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("ł"));
    // Sent straight to the Edit's widget with key code 0 and only the text; the handler receives ł
    // as its Windows-1250 byte.
    QApplication::sendEvent(form->Edit->Widget(), &l);
    EXPECT_EQ(seen, "axł"_w);
}

TEST_F(CoreTest, AlignedChildrenStayInsideThePanelsBevels) {
    // Raised outer and lowered inner bevel, one pixel each.
    EXPECT_EQ(form->Pan->ClientRect(), (TRect{2, 2, 151, 112}));
    // Pan is 153 by 114 and loses one pixel per bevel on each side, so its client area and Inner
    // run from 2,2 to 151,112, giving 149 by 110.
    EXPECT_EQ(form->Inner->Left(), 2);
    EXPECT_EQ(form->Inner->Top(), 2);
    EXPECT_EQ(form->Inner->Width(), 149);
    EXPECT_EQ(form->Inner->Height(), 110);
    // With only the outer bevel left Inner widens to 153-2 = 151; its own ClientRect starts at 0,0
    // because Inner has no bevels.
    form->Pan->SetBevelInner(bvNone);
    EXPECT_EQ(form->Inner->Width(), 151);
    EXPECT_EQ(form->Inner->ClientRect(), (TRect{0, 0, 151, 112}));
}

TEST_F(CoreTest, PanelCaptionIsDrawnInTheFontsColour) {
    // Inner is hidden because, filling Pan's client area, it would cover the caption.
    form->Inner->SetVisible(false);
    form->Pan->SetCaption("WWWWWW");
    form->Pan->SetColor(clWhite);
    form->Pan->Font().SetColor(clRed);
    form->Pan->Font().SetStyle({fsBold});
    form->Pan->Font().SetHeight(-20);
    const QImage img = form->Pan->Widget()->grab().toImage();
    int red = 0, grey = 0;
    // The 10-pixel margin keeps the bevels, whose shadow is grey 128, out of the count; any grey
    // inside would mean the caption was not drawn in the font's red.
    for (int y = 10; y < img.height() - 10; ++y) {
        for (int x = 10; x < img.width() - 10; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == QColor(255, 0, 0))
                ++red;
            if (c == QColor(128, 128, 128))
                ++grey;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_EQ(grey, 0);
}

TEST_F(CoreTest, HintsFollowTheParentUntilAControlSetsItsOwn) {
    form->Ok->SetHint("Zatwierdź"_w);
    form->Koniec->SetHint("Zakończ"_w);
    // A hint stays off until ShowHint is switched on, here on the form, from which Ok and, through
    // Pan, Koniec take it.
    EXPECT_TRUE(form->Ok->Widget()->toolTip().isEmpty());
    form->SetShowHint(true);
    EXPECT_EQ(form->Ok->Widget()->toolTip(), QString::fromUtf8("Zatwierdź"));
    EXPECT_EQ(form->Koniec->Widget()->toolTip(), QString::fromUtf8("Zakończ")) << "through the panel";
    // Setting ShowHint on Ok itself cuts it off from its parent, clearing ParentShowHint.
    form->Ok->SetShowHint(false);
    EXPECT_TRUE(form->Ok->Widget()->toolTip().isEmpty());
    EXPECT_FALSE(form->Ok->ParentShowHint());
    form->Pan->SetShowHint(false);
    EXPECT_TRUE(form->Koniec->Widget()->toolTip().isEmpty());
}

TEST_F(CoreTest, CursorsPerControl) {
    form->Pan->SetCursor(crHourGlass);
    EXPECT_EQ(form->Pan->Widget()->cursor().shape(), Qt::WaitCursor);
    // A non-default cursor sets the widget's WA_SetCursor attribute; crDefault unsets it, so the
    // widget falls back to its parent's cursor.
    EXPECT_TRUE(form->Pan->Widget()->testAttribute(Qt::WA_SetCursor));
    form->Pan->SetCursor(crDefault);
    EXPECT_FALSE(form->Pan->Widget()->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(form->Pan->Cursor(), crDefault);
}

TEST_F(CoreTest, MouseEventsOnAnyControl) {
    std::vector<std::string> log;
    // record makes a mouse handler that logs the event kind, the button and the point; log is
    // captured by reference and outlives every handler within this test.
    auto record = [&](const char* what) {
        return [&log, what](TObject*, TMouseButton b, TShiftState, int x, int y) {
            log.push_back(std::string(what) + (b == mbLeft ? " left " : " other ") + std::to_string(x) + "," +
                          std::to_string(y));
        };
    };
    form->Plik->SetBounds(200, 100, 40, 20);
    form->Plik->OnMouseDown = record("down");
    form->Plik->OnMouseUp = record("up");
    form->Plik->OnClick = [&](TObject*) { log.push_back("click"); };
    ClickAt(*form->Plik, 5, 7);
    // Down, up and then click arrive in that order, each at the point relative to Plik.
    EXPECT_EQ(log, (std::vector<std::string>{"down left 5,7", "up left 5,7", "click"}));

    // A scrolled view takes the mouse on its viewport; the control still hears it, in its own
    // coordinates.
    auto* list = new TListBox(form);
    list->SetBounds(10, 130, 100, 60);
    list->Items().Add("a");
    log.clear();
    list->OnMouseDown = record("down");
    ClickAt(*list, 10, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"down left 10,5"}));
}

TEST_F(CoreTest, EnterAndExitFollowTheFocusWithinTheWindow) {
    std::vector<std::string> log;
    form->Edit->OnEnter = [&](TObject*) { log.push_back("edit enter"); };
    form->Edit->OnExit = [&](TObject*) { log.push_back("edit exit"); };
    form->Ok->OnEnter = [&](TObject*) { log.push_back("ok enter"); };
    form->Ok->SetFocus();
    // The log is cleared once Ok holds the focus, so only the moves under test are recorded: into
    // Edit, then from Edit back to Ok.
    log.clear();
    form->Edit->SetFocus();
    form->Ok->SetFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"edit enter", "edit exit", "ok enter"}));
}

// A non-visual component that listens to a Qt object of its own.
class Ticker : public TComponent {
  public:
    Ticker(TComponent* owner, QObject* source, int* ticks) : TComponent(owner) {
        // The connection uses the component's SignalContext as its context; each signal counts a
        // tick and fires OnTick.
        QObject::connect(source, &QObject::objectNameChanged, SignalContext(), [this, ticks] {
            ++*ticks;
            Fire(OnTick, this);
        });
    }
    TNotifyEvent OnTick;
};

TEST_F(CoreTest, NothingReachesAComponentOnceItsDestructionBegan) {
    QObject source;
    int n = 0;
    auto emitOnce = [&] { source.setObjectName(QString::number(++n)); };
    int ticks = 0, handled = 0;
    auto* t = new Ticker(form, &source, &ticks);
    t->OnTick = [&](TObject*) { ++handled; };
    emitOnce();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(handled, 1);
    // Free detaches the Ticker from the form and stops its connection, so the later signal changes
    // neither count and the form is back to its four own components.
    t->Free();
    emitOnce();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(form->ComponentCount(), 4) << "removed from its owner";

    // The same when the owner goes: the owned one is cut before anything is taken apart.
    auto* owner = new TComponent(nullptr);
    // Owned by a bare TComponent; deleting the owner must cut this Ticker's connection too, so the
    // signal after it leaves ticks at 1.
    new Ticker(owner, &source, &ticks);
    delete owner;
    emitOnce();
    EXPECT_EQ(ticks, 1);
}

TEST_F(CoreTest, ControlsReachTheirWidgetByType) {
    // WidgetAs returns null when the widget is not of the requested Qt type.
    EXPECT_NE(form->Ok->WidgetAs<QWidget>(), nullptr);
    EXPECT_EQ(form->Ok->WidgetAs<QListWidget>(), nullptr);
}

} // namespace
