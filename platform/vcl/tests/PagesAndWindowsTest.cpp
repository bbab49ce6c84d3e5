// Page controls with their tab sheets, the window styles of the forms, and the width of
// message boxes.

#include <vcl/Bitmap.h>
#include <vcl/Vcl.h>
#include <vcl/testing/UserInput.h>

#include "../Internal.h"
#include <vcl/testing/MessageBoxResponder.h>

#include <runtime/Cp1250.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace vcl;
using namespace vcl::testing;
using rtl::operator""_w;

namespace {

class TPagesForm : public TForm {
  public:
    explicit TPagesForm(TComponent* owner) : TForm(owner) {
        // A fixed single border and a system menu alone, so the client size set next stays as
        // given.
        SetBorderStyle(bsSingle);
        SetBorderIcons({biSystemMenu});
        SetClientWidth(446);
        SetClientHeight(323);
        // Made before the page control; the layout test expects the alClient page control to be
        // 323 - 19 high, so the status bar keeps a 19-pixel strip at the bottom.
        StatusBar1 = new TStatusBar(this);
        PageControl1 = new TPageControl(this);
        PageControl1->SetAlign(alClient);
        // Multi-line tabs wrap instead of scrolling, which the tab test relies on when it expects
        // no scroll buttons.
        PageControl1->SetMultiLine(true);
        TabSheetParametry = new TTabSheet(this);
        // Tabs take the order in which SetPageControl is called, so Parametry comes first, at
        // index 0.
        TabSheetParametry->SetPageControl(PageControl1);
        TabSheetParametry->SetCaption("Parametry");
        TabSheetCoNowego = new TTabSheet(this);
        // The caption is set before the sheet joins the control, the reverse of Parametry, so both
        // orders must end with the right tab text.
        TabSheetCoNowego->SetCaption("Co nowego");
        TabSheetCoNowego->SetPageControl(PageControl1);
        EditHost = new TEdit(this);
        // Each child sits on one sheet, so its Showing follows whether that sheet is in front.
        EditHost->SetParent(TabSheetParametry);
        EditHost->SetBounds(80, 8, 150, 21);
        PanelRtf = new TPanel(this);
        PanelRtf->SetParent(TabSheetCoNowego);
        PanelRtf->SetBounds(190, 4, 251, 276);
        // The tab test expects only a change the user makes to raise this, not SetActivePage or
        // SetActivePageIndex.
        PageControl1->OnChange = [this](TObject*) { ++changes; };
    }
    TStatusBar* StatusBar1;
    TPageControl* PageControl1;
    TTabSheet* TabSheetParametry;
    TTabSheet* TabSheetCoNowego;
    TEdit* EditHost;
    TPanel* PanelRtf;
    // Raised by OnChange; zero when SetUp ends.
    int changes = 0;
};

class PagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // CreateForm builds a TPagesForm and stores it in form; the ASSERT in SetUp ends the test
        // if the form never shows.
        Application->CreateForm(form);
        ASSERT_TRUE(ShowAndWait(*form));
    }
    // Drops the forms, so the next test starts with a fresh application.
    void TearDown() override { Application->ResetForTesting(); }
    TPagesForm* form = nullptr;
};

TEST_F(PagesTest, TabsInCreationOrderAndTheActivePageInFront) {
    auto* tabs = form->PageControl1->WidgetAs<QTabWidget>();
    ASSERT_EQ(form->PageControl1->PageCount(), 2);
    EXPECT_EQ(tabs->tabText(0), "Parametry");
    EXPECT_EQ(tabs->tabText(1), "Co nowego");
    EXPECT_EQ(form->PageControl1->Pages(1), form->TabSheetCoNowego);
    EXPECT_EQ(form->TabSheetCoNowego->PageIndex(), 1);
    // With MultiLine on and two short captions, the tab bar should need no scrolling.
    EXPECT_FALSE(tabs->usesScrollButtons()) << "every tab in view";

    struct Step {
        const char* what;
        std::function<void()> act;
        TTabSheet* front;
        int changes;
    };
    // The steps run in order, each from the state the one before left. Traced: at the start
    // Parametry is in front with 0 changes; SetActivePage brings Co nowego forward without a
    // change; the user's switch to index 0 brings Parametry back and counts 1;
    // SetActivePageIndex(1) moves to Co nowego and the count stays at 1.
    const Step steps[] = {
        {"start", [] {}, form->TabSheetParametry, 0},
        {"program", [&] { form->PageControl1->SetActivePage(form->TabSheetCoNowego); },
         form->TabSheetCoNowego, 0},
        {"user", [&] { tabs->tabBar()->setCurrentIndex(0); }, form->TabSheetParametry, 1},
        {"index", [&] { form->PageControl1->SetActivePageIndex(1); }, form->TabSheetCoNowego, 1},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(form->PageControl1->ActivePage(), s.front) << s.what;
        EXPECT_EQ(form->changes, s.changes) << s.what;
        // Only the child of the front sheet is showing; the other child is hidden with its page.
        EXPECT_EQ(form->PanelRtf->Showing(), s.front == form->TabSheetCoNowego) << s.what;
        EXPECT_EQ(form->EditHost->Showing(), s.front == form->TabSheetParametry) << s.what;
    }
}

TEST_F(PagesTest, PagesFillThePageControlAboveTheStatusBar) {
    EXPECT_EQ(form->PageControl1->Top(), 0);
    // The control starts at the top and ends where the 19-pixel status bar begins: 323 - 19 = 304.
    EXPECT_EQ(form->PageControl1->Height(), 323 - 19);
    const TRect pages = form->PageControl1->ClientRect();
    // ClientRect is the page area, so its top lies under the tab row.
    EXPECT_GT(pages.Top, 10) << "below the tabs";
    EXPECT_EQ(form->TabSheetParametry->Width(), pages.Width()) << "the page in front";
    EXPECT_GT(pages.Width(), 400);
    // PanelRtf keeps its left of 190 within its sheet, not within the page control.
    EXPECT_EQ(form->PanelRtf->Left(), 190) << "children keep their places on the sheet";
    // A caption change on a sheet must reach the tab text at once.
    form->TabSheetParametry->SetCaption("Ustawienia");
    EXPECT_EQ(form->PageControl1->WidgetAs<QTabWidget>()->tabText(0), "Ustawienia");
    // Freeing the front sheet removes its tab; the one left, Co nowego, comes to the front.
    form->TabSheetParametry->Free();
    EXPECT_EQ(form->PageControl1->PageCount(), 1);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheetCoNowego);
}

TEST_F(PagesTest, TabsThatDoNotFitTakeMoreRowsWithTheFrontRowNextToThePages) {
    struct Case {
        const char* what;
        bool multiLine;
        int width;
        int pages;
        int minRows, maxRows;
    };
    // Each case gives a range of rows, since the row count depends on caption widths. Seven
    // captions wrap into two or three rows in 446 pixels and into three up to seven in 200 pixels.
    // A single-line control keeps one row whatever its width.
    const Case cases[] = {
        {"two tabs in a wide control", true, 446, 2, 1, 1},
        {"seven tabs in a wide control", true, 446, 7, 2, 3},
        {"seven tabs in a narrow control", true, 200, 7, 3, 7},
        {"one tab wider than the control", true, 60, 1, 1, 1},
        {"single-line keeps one row", false, 200, 7, 1, 1},
    };
    const char* captions[] = {"Parametry",     "Co nowego",      "Serwer FTP", "Proxy",
                              "Pliki lokalne", "Historia zmian", "Informacje"};
    for (const Case& c : cases) {
        // A fresh control for each case, put on Parametry; that sheet is brought to the front
        // below, so the control shows before its tabs are measured.
        auto* pc = new TPageControl(form);
        pc->SetParent(form->TabSheetParametry);
        pc->SetMultiLine(c.multiLine);
        pc->SetBounds(0, 0, c.width, 180);
        std::vector<TTabSheet*> sheets;
        for (int i = 0; i < c.pages; ++i) {
            sheets.push_back(new TTabSheet(form));
            sheets.back()->SetCaption(captions[i]);
            sheets.back()->SetPageControl(pc);
        }
        int changes = 0;
        // Counts this control's changes alone; set after the sheets are added, so nothing raised
        // while adding them is counted.
        pc->OnChange = [&](TObject*) { ++changes; };
        form->PageControl1->SetActivePage(form->TabSheetParametry);
        // Waits up to 2000 ms for the control to show, so the tab rectangles are measured on a
        // shown control.
        ASSERT_TRUE(WaitFor([&] { return pc->Showing(); }, 2000)) << c.what;

        // Checks the tab layout with the page `front` in front.
        auto checkLayout = [&](int front, const std::string& when) {
            // RowCount must agree with the number of distinct tab tops counted below.
            const int rows = pc->RowCount();
            EXPECT_GE(rows, c.minRows) << c.what << when;
            EXPECT_LE(rows, c.maxRows) << c.what << when;
            std::vector<int> tops;
            int bottom = 0, right = 0;
            for (int i = 0; i < c.pages; ++i) {
                const TRect t = pc->TabRect(i);
                EXPECT_GT(t.Width(), 0) << c.what << when << " tab " << i;
                EXPECT_GE(t.Left, 0) << c.what << when << " tab " << i;
                // The 60-pixel case is left out here, because its only tab is wider than the
                // control.
                if (c.multiLine && c.width >= 100) {
                    EXPECT_LE(t.Right, c.width) << c.what << when << " tab " << i << " inside the control";
                }
                for (int j = 0; j < i; ++j) {
                    const TRect o = pc->TabRect(j);
                    // Two rectangles are apart when one lies wholly left of, right of, above or
                    // below the other; touching edges count as apart.
                    const bool apart =
                        t.Left >= o.Right || o.Left >= t.Right || t.Top >= o.Bottom || o.Top >= t.Bottom;
                    EXPECT_TRUE(apart) << c.what << when << " tabs " << j << " and " << i << " overlap";
                }
                // Tabs in one row share a top, so the distinct tops count the rows.
                if (std::find(tops.begin(), tops.end(), t.Top) == tops.end())
                    tops.push_back(t.Top);
                bottom = std::max(bottom, t.Bottom);
                right = std::max(right, t.Right);
            }
            EXPECT_EQ(static_cast<int>(tops.size()), rows) << c.what << when;
            // The front tab's row must lie lowest, next to the pages, so the rows must be
            // reordered after each click.
            EXPECT_EQ(pc->TabRect(front).Bottom, bottom)
                << c.what << when << ": the front tab's row is the lowest";
            EXPECT_GE(pc->ClientRect().Top, bottom) << c.what << when << ": the pages start below every row";
            if (rows > 1)
                for (int i = 0; i < c.pages; ++i) {
                    // Each row is stretched to the same width: its last tab ends at the common edge.
                    const TRect t = pc->TabRect(i);
                    // A tab is last of its row when no other tab with the same top starts further
                    // right. With more than one row, that tab must end at the rightmost edge of
                    // all the tabs.
                    bool lastOfRow = true;
                    for (int j = 0; j < c.pages; ++j)
                        lastOfRow = lastOfRow &&
                                    !(j != i && pc->TabRect(j).Top == t.Top && pc->TabRect(j).Left > t.Left);
                    if (lastOfRow) {
                        EXPECT_EQ(t.Right, right) << c.what << when << " tab " << i;
                    }
                }
        };
        // Tab 0 is in front right after the sheets are added.
        checkLayout(0, "");
        // The user clicks each tab in view in turn, last first: its page comes to the front.
        for (int i = c.pages - 1; i >= 0; --i) {
            const int before = changes;
            // Clicking the tab already in front raises no change; with one page, tab 0 is in
            // front, so the count stays.
            const bool wasFront = pc->ActivePageIndex() == i;
            const TRect t = pc->TabRect(i);
            // In single-line mode, a tab whose right edge lies within 40 pixels of the control's
            // right edge is skipped.
            if (!c.multiLine && t.Right > c.width - 40)
                continue; // behind the scroll buttons of the single row
            // Clicks the middle of the tab rectangle, in the control's own coordinates.
            ClickAt(*pc, (t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2);
            EXPECT_EQ(pc->ActivePage(), sheets[static_cast<std::size_t>(i)])
                << c.what << " click on tab " << i;
            EXPECT_EQ(changes, before + (wasFront ? 0 : 1)) << c.what << " click on tab " << i;
            checkLayout(i, " after a click on tab " + std::to_string(i));
        }
        // The sheets are freed before their control, and both before the next case builds another.
        for (TTabSheet* sheet : sheets)
            sheet->Free();
        pc->Free();
    }
}

// Each test makes its own forms; TearDown resets the application after it.
class WindowsTest : public ::testing::Test {
  protected:
    void TearDown() override { Application->ResetForTesting(); }
};

// A 24-bit bitmap file of 2 by 2 pixels, bottom row first: `colour` everywhere but the top-left.
std::vector<unsigned char> tinyBitmap(std::uint32_t colour) {
    // 54 header bytes (14 for the file, 40 for the info header) plus 16 pixel bytes. Each row
    // holds 2 × 3 = 6 bytes, padded to 8 so that rows end on four-byte boundaries.
    std::vector<unsigned char> f(54 + 16, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        // Writes the value least significant byte first, as the file's fields are little-endian.
        for (int i = 0; i < 4; ++i)
            f[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    // The whole file size: 70 bytes.
    put32(2, static_cast<std::uint32_t>(f.size()));
    // Pixels start right after the two headers, at byte 54.
    put32(10, 54);
    put32(14, 40);
    // A positive height of 2 stores the rows bottom up.
    put32(18, 2);
    put32(22, 2);
    f[26] = 1;
    f[28] = 24;
    // Size of the pixel data: two padded rows of 8 bytes.
    put32(34, 16);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 2; ++x) {
            // Because rows are stored bottom up, row 1 is the top one, and its first pixel stays
            // black.
            const std::uint32_t c = row == 1 && x == 0 ? 0x000000 : colour; // row 1 is the top one
            const std::size_t at = 54 + static_cast<std::size_t>(row) * 8 + static_cast<std::size_t>(x) * 3;
            // Bytes go blue, green, red, so colour reads as 0xRRGGBB: 0x3366CC is stored as 0xCC,
            // 0x66, 0x33.
            f[at] = static_cast<unsigned char>(c);
            f[at + 1] = static_cast<unsigned char>(c >> 8);
            f[at + 2] = static_cast<unsigned char>(c >> 16);
        }
    return f;
}

TEST_F(WindowsTest, TheFormsIconIsTheWindowsIcon) {
    auto* form = new TForm(Application);
    struct Step {
        const char* what;
        bool shown;
        std::uint32_t colour; // 0: an empty picture
    };
    const Step steps[] = {
        {"set before showing", false, 0x3366CC},
        {"set again while shown", true, 0xCC6633},
        {"cleared by an empty picture", true, 0},
    };
    // The steps are cumulative: once shown in step two, the form stays shown.
    for (const Step& s : steps) {
        if (s.shown) {
            ASSERT_TRUE(ShowAndWait(*form)) << s.what;
        }
        // A fresh picture for each step; it stays empty when colour is 0.
        TBitmap picture;
        if (s.colour) {
            const std::vector<unsigned char> file = tinyBitmap(s.colour);
            picture.LoadFromMemory(file.data(), file.size());
        }
        form->SetIcon(picture);
        const QIcon icon = form->Widget()->windowIcon();
        // An empty picture clears the form's icon and leaves the window icon null, so the platform
        // falls back to its default.
        if (!s.colour) {
            EXPECT_EQ(form->Icon(), nullptr) << s.what;
            EXPECT_TRUE(icon.isNull()) << s.what << ": the platform's own icon";
            continue;
        }
        ASSERT_NE(form->Icon(), nullptr) << s.what;
        EXPECT_EQ(form->Icon()->Width(), 2) << s.what;
        ASSERT_FALSE(icon.isNull()) << s.what;
        // pixel(1,1) is the bottom right, a colour pixel, and pixel(0,0) at the top left must be
        // black; this shows the bottom-up rows came out top row first. The mask drops alpha, so
        // only colour is compared.
        const QImage shown = icon.pixmap(QSize(2, 2)).toImage();
        ASSERT_EQ(shown.size(), QSize(2, 2)) << s.what;
        EXPECT_EQ(shown.pixel(1, 1) & 0xFFFFFF, s.colour) << s.what;
        EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0u) << s.what << ": top row first";
    }
}

TEST_F(WindowsTest, AMaximisedBorderlessFormCoversTheScreen) {
    auto* view = new TForm(Application);
    view->SetBorderStyle(bsNone);
    view->SetBounds(10, 10, 200, 100);
    // Set before showing and over small bounds; WindowState must hold it until the form is shown.
    view->SetWindowState(wsMaximized);
    EXPECT_EQ(view->WindowState(), wsMaximized) << "kept until shown";
    ASSERT_TRUE(ShowAndWait(*view));
    // The whole primary screen, not its available area, must be covered. The wait lasts up to 2000
    // ms and prints the size reached on failure.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(WaitFor([&] { return view->Widget()->geometry() == screen; }, 2000))
        << view->Widget()->geometry().width() << "x" << view->Widget()->geometry().height();
    EXPECT_EQ(view->WindowState(), wsMaximized);
    EXPECT_TRUE(view->Widget()->windowFlags() & Qt::FramelessWindowHint);
    // Handle is the native window id, which is non-zero once the window exists.
    EXPECT_EQ(view->Handle(), static_cast<std::uintptr_t>(view->Widget()->winId()));
    EXPECT_NE(view->Handle(), 0u);
}

TEST_F(WindowsTest, BorderStylesAndIconsAsAsked) {
    struct Case {
        TFormBorderStyle style;
        TBorderIcons icons;
        TFormStyle formStyle;
        bool frameless, minimise, maximise, onTop, fixed;
    };
    // Flags and sizes are read straight after the setters, without showing the forms. Traced:
    // bsDialog gets no minimise button even though one is asked for, and fsStayOnTop sets the
    // stay-on-top hint. Only bsSizeable gets a maximise button. fixed means the minimum and
    // maximum sizes match.
    const Case cases[] = {
        {bsSingle, {biSystemMenu}, fsNormal, false, false, false, false, true},
        {bsSingle, {biSystemMenu, biMinimize}, fsNormal, false, true, false, false, true},
        {bsDialog, {biSystemMenu, biMinimize}, fsStayOnTop, false, false, false, true, true},
        // No frame to drag, but not held at one size either, so that it can be maximised.
        {bsNone, {}, fsNormal, true, false, false, false, false},
        {bsSizeable, {biSystemMenu, biMinimize, biMaximize}, fsNormal, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        auto* f = new TForm(Application);
        f->SetBounds(0, 0, 300, 200);
        f->SetBorderStyle(c.style);
        f->SetBorderIcons(c.icons);
        f->SetFormStyle(c.formStyle);
        const Qt::WindowFlags flags = f->Widget()->windowFlags();
        EXPECT_EQ(bool(flags & Qt::FramelessWindowHint), c.frameless);
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimise);
        EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximise);
        EXPECT_EQ(bool(flags & Qt::WindowStaysOnTopHint), c.onTop);
        EXPECT_EQ(f->Widget()->minimumSize() == f->Widget()->maximumSize(), c.fixed);
        f->Free();
    }
}

TEST_F(WindowsTest, MessageBoxesAreAsWideAsTheirCaptionNeeds) {
    struct Case {
        std::string caption, text;
        unsigned type;
    };
    const Case cases[] = {
        {"Błąd -1"_w, "x", win::MB_OK},
        {"Confirm", "The specified directory does not exist. Create it?", win::MB_YESNO},
        {"Bardzo długi tytuł okna komunikatu, który nie mieści się nad krótkim tekstem"_w, "OK?", win::MB_OK},
    };
    for (const Case& c : cases) {
        int width = 0;
        QStringList buttons;
        // MessageBoxA blocks in its own loop, so this zero-delay timer fires while the box is
        // open. It reads the width and the button texts from the active modal widget, then ends
        // the box. With no such box it returns, and width stays 0.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            width = box->width();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            box->done(0);
            box->close();
        });
        win::MessageBoxA(0, c.text.c_str(), c.caption.c_str(), c.type);
        // The box must be at least as wide as captionFitWidth gives for the caption, so a long
        // caption over short text still shows whole.
        EXPECT_GE(width, detail::captionFitWidth(detail::toQt(c.caption))) << c.caption;
        // The Yes and No texts carry ampersands for their mnemonic keys; the other type used here
        // gives one OK button.
        if (c.type == win::MB_YESNO)
            EXPECT_EQ(buttons, (QStringList{"&Yes", "&No"}));
        else
            EXPECT_EQ(buttons, QStringList{"OK"});
    }
}

TEST_F(WindowsTest, SimpleMessageDialogHasTheTextAndAnOkButton) {
    // Records the boxes raised while it lives; the test expects exactly one, with the application
    // title as caption and MB_OK as type.
    vcl::testing::MessageBoxResponder boxes;
    Application->SetTitle("VL_NEW32");
    ShowMessage("Download unsupported");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes[0].text, "Download unsupported");
    EXPECT_EQ(boxes[0].caption, "VL_NEW32");
    EXPECT_EQ(boxes[0].type, win::MB_OK);
}

} // namespace
