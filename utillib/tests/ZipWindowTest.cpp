// The zip module from the inside: its rules as plain functions, and the progress window as the
// user sees it after a job (offscreen).

#include "VELTZipCode.h"
#include "VELTZipWindow.h"

#include <VL_LIB32.h>
#include <runtime/Cp1250.h>
#include <vcl/Application.h>
#include <vcl/testing/UserInput.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <QPointer>
#include <QWidget>
#include <glib.h>

#include <climits>

using namespace VL_LIB32;
using rtl::operator""_w;

namespace {

// R, H, S and N give bits 0x01, 0x02, 0x04 and 0x20, in either case. Any other character adds
// nothing, and a repeated letter sets its bit only once: "rrNN" gives 0x21 and "archive" gives
// 0x03.
TEST(ZipRules, LetterSetTakesRHSNInAnyCaseOnce) {
    const std::pair<const char*, int> cases[] = {
        {"", 0},        {"R", 0x01},    {"h", 0x02},    {"S", 0x04},       {"n", 0x20},
        {"RHSN", 0x27}, {"rrNN", 0x21}, {"xyz-ąŁ!", 0}, {"archive", 0x03}, // a, r, c, h, i, v, e: R and H
    };
    for (const auto& [letters, set] : cases)
        EXPECT_EQ(LetterSet(letters), set) << letters;
}

TEST(ZipRules, SelectionFollowsTheAttributeTable) {
    // N has the same value as the archive bit A, so asking for N asks for files that carry A.
    constexpr int R = 0x01, H = 0x02, S = 0x04, A = 0x20, N = 0x20;
    // Each row pairs a file's attributes with the letters asked for. For example, a read-only
    // archived file (0x21) is skipped with no letters and packed once R is among them, and a file
    // with no bits is packed only when N is given.
    struct Case {
        int attributes, letters;
        bool packed;
    } cases[] = {
        {A, 0, true},          {A | R, 0, false},
        {A | R, R, true},      {0, 0, false},
        {0, N, true},          {R, N, false},
        {R, N | R, true},      {H, H, true},
        {H | R, H, false},     {H | R, H | R, true},
        {S, S, true},          {H | S, H | S, true},
        {H | A, H | N, false}, {S | A, S | R | N, false},
        {A | 0x80, 0, true},  // higher bits ignored
        {A | 0x08, 0, false}, // a volume bit no letter gives
    };
    // Hex output on failure, so the bits can be read off against the table.
    for (const Case& c : cases)
        EXPECT_EQ(Selected(c.attributes, c.letters), c.packed)
            << std::hex << c.attributes << " " << c.letters;
}

// In the source mask, everything up to the last backslash or a bare drive colon is kept; a mask
// with neither gives "". In the archive name, the trailing backslash is dropped along with the
// name, except at a drive root: "C:\\x.zip" keeps "C:\\".
TEST(ZipRules, FolderPartsOfMaskAndArchive) {
    const std::pair<const char*, const char*> sources[] = {
        {"C:\\Data\\*.txt", "C:\\Data\\"}, {"C:*.txt", "C:"}, {"*.txt", ""}, {"a\\b\\c", "a\\b\\"}};
    for (const auto& [mask, folder] : sources)
        EXPECT_EQ(SourceFolder(mask), folder) << mask;
    const std::pair<const char*, const char*> archives[] = {
        {"C:\\Out\\x.zip", "C:\\Out"}, {"C:\\x.zip", "C:\\"}, {"x.zip", ""}, {"C:\\a\\b\\x.zip", "C:\\a\\b"}};
    for (const auto& [name, folder] : archives)
        EXPECT_EQ(ArchiveFolder(name), folder) << name;
}

// The sign counts as a digit when grouping in threes. "-123" is four characters, so a space
// follows the minus and it reads "- 123", while "-1234" reads "-1 234". INT_MIN is also formatted
// without overflow.
TEST(ZipRules, GroupDigitsCountsTheMinusSign) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1 000"},
        {12345, "12 345"},
        {2147483647, "2 147 483 647"},
        {-12, "-12"},
        {-123, "- 123"},
        {-1234, "-1 234"},
        {-999999, "- 999 999"},
        {INT_MIN, "-2 147 483 648"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(GroupDigits(n), text) << n;
}

// 1/8 is 12.5 and becomes 12, while 3/8 is 37.5 and becomes 38. A zero total gives 0 % until
// finished, and then 100 %. Results above 100 are not clamped, as 5/2 gives 250.
TEST(ZipRules, PercentagesRoundHalfToEven) {
    struct Case {
        std::int32_t done, total;
        bool finished;
        const char* text;
    } cases[] = {
        {1, 3, false, "  33 %"},
        {2, 3, false, "  67 %"},
        {1, 8, false, "  12 %"},
        {3, 8, false, "  38 %"},
        {8, 8, true, " 100 %"},
        {5, 2, false, " 250 %"},
        {0, 0, false, "   0 %"},
        {0, 0, true, " 100 %"},
        // 3 000 000 000 bytes, read as the unsigned count they are.
        {static_cast<std::int32_t>(1'500'000'000u), static_cast<std::int32_t>(3'000'000'000u), false,
         "  50 %"},
        {static_cast<std::int32_t>(3'000'000'000u), static_cast<std::int32_t>(3'000'000'000u), true,
         " 100 %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressText(Percentage(c.done, c.total, c.finished)), "Wykonano: \n"_w + c.text)
            << c.done << "/" << c.total;
    // The percentage is padded to four places on the right; wider numbers are kept whole, not cut.
    EXPECT_EQ(ProgressText(12345), "Wykonano: \n12345 %"_w);
}

TEST(ZipRules, EndTextAndCaption) {
    // Byte totals are grouped with spaces, and 3 000 000 000 passed as a wrapped int32 still
    // prints unsigned.
    EXPECT_EQ(EndText(3, 1234567), "Gotowe: \nPlików = 3, Bajtów = 1 234 567"_w);
    EXPECT_EQ(EndText(0, static_cast<std::int32_t>(3'000'000'000u)),
              "Gotowe: \nPlików = 0, Bajtów = 3 000 000 000"_w);
    // Only ASCII letters are lowered: "PACZKI" becomes "paczki", while "Żółw" keeps its capital Ż.
    EXPECT_EQ(WindowCaption("C:\\PACZKI\\Żółw ABC.ZIP"_w), "c:\\paczki\\Żółw abc.zip"_w);
}

// Fixture that runs the exports in-process, with C: on a temporary folder and a record of every
// window the tests open.
class ZipWindow_ : public ::testing::Test {
  protected:
    vltest::TempDir dir{"vlzipw"};
    vltest::ScopedEnv drives{"VL_DRIVES", "C=" + dir.Path()};

    void SetUp() override {
        // The sizes give the totals checked below: 70 000 + 1 234 567 = 1 304 567 bytes over two
        // files.
        vltest::WriteFile(dir.File("a.txt"), std::string(70'000, 'a'));
        vltest::WriteFile(dir.File("b.txt"), std::string(1'234'567, 'b'));
    }
    // A QPointer goes null once Qt destroys its widget, so a window already removed by Esc is not
    // deleted a second time.
    void TearDown() override {
        for (auto& [window, widget] : m_made)
            if (!widget.isNull())
                delete window;
    }

    // The window the last call made, removed at the end of the test unless Esc removed it.
    TVELTZipWindow* made() {
        // Records the global ZipWindow together with a guard on its widget; a null window is
        // recorded with a null guard.
        m_made.emplace_back(ZipWindow, QPointer<QWidget>(ZipWindow ? ZipWindow->Widget() : nullptr));
        return ZipWindow;
    }
    std::vector<std::pair<TVELTZipWindow*, QPointer<QWidget>>> m_made;

    // Counts only visible top-level widgets, so hidden or destroyed windows do not count.
    static std::vector<QWidget*> shownWindows() {
        std::vector<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                out.push_back(w);
        return out;
    }
};

// Passing 1 in the last argument asks for a window, and the call writes the window's handle back
// into it.
TEST_F(ZipWindow_, AfterAJobShowsTheTotalsAtTheTopLeft) {
    std::int32_t window = 1;
    ASSERT_EQ(VELTZip("C:\\*.txt", "C:\\Out\\PACZKA.ZIP", "", 6, 0, 0, 0, &window), 0);
    TVELTZipWindow* w = made();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(static_cast<std::uintptr_t>(window), w->Handle());
    EXPECT_EQ(w->Caption(), "c:\\out\\paczka.zip");
    // The window's outer corner, the frame included, at the screen's corner.
    EXPECT_EQ(w->Left(), 2);
    EXPECT_EQ(w->Top(), 2);
    // Left and Top give the outer frame's corner, which the frame geometry confirms.
    EXPECT_EQ(w->Widget()->frameGeometry().topLeft(), QPoint(2, 2));
    EXPECT_EQ(w->ClientWidth(), 292);
    EXPECT_EQ(w->ClientHeight(), 46);
    EXPECT_EQ(w->FormStyle(), vcl::fsStayOnTop);
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->StaticText1->Caption(), "Gotowe: \nPlików = 2, Bajtów = 1 304 567"_w);
    // Here Max and Position both equal the total byte count, so the bar ends full.
    EXPECT_EQ(w->ProgressBar1->Max(), 1'304'567);
    EXPECT_EQ(w->ProgressBar1->Position(), 1'304'567);
    EXPECT_EQ(w->ProgressBar1->Height(), 15);
    EXPECT_EQ(w->ProgressBar1->Top(), 31);
    EXPECT_EQ(FilesDone, 2);
    EXPECT_EQ(BytesDone, 1'304'567);
    EXPECT_EQ(TotalBytes, 1'304'567);

    std::int32_t unzipWindow = 1;
    // Unpacking opens a window of its own instead of reusing the packing one, and returns its
    // handle the same way.
    ASSERT_EQ(VELTUnZip("C:\\Out\\PACZKA.ZIP", "C:\\back\\", 0, 0, 0, 0, &unzipWindow), 0);
    ASSERT_NE(made(), w);
    EXPECT_EQ(ZipWindow->StaticText1->Caption(), "Gotowe: \nPlików = 2, Bajtów = 1 304 567"_w);
    EXPECT_EQ(static_cast<std::uintptr_t>(unzipWindow), ZipWindow->Handle());
}

TEST_F(ZipWindow_, NoWindowUnlessAskedAndNoneWhenNothingMatches) {
    TVELTZipWindow* before = ZipWindow;
    TotalBytes = 777;
    std::int32_t window = 1;
    // A mask with no match returns -1 and changes neither the handle argument nor TotalBytes.
    EXPECT_EQ(VELTZip("C:\\*.none", "C:\\x.zip", "", 6, 0, 0, 0, &window), -1);
    EXPECT_EQ(window, 1);
    EXPECT_EQ(TotalBytes, 777);
    // Values 0 and 2 open no window and come back unchanged.
    for (std::int32_t asked : {0, 2}) {
        std::int32_t w = asked;
        EXPECT_EQ(VELTZip("C:\\*.txt", "C:\\x.zip", "", 6, 0, 0, 0, &w), 0);
        EXPECT_EQ(w, asked);
    }
    EXPECT_EQ(ZipWindow, before);
    EXPECT_TRUE(shownWindows().empty());
}

// Each call opens its own window. The end text counts only that call's files: one file for
// one.zip, two for two.zip.
TEST_F(ZipWindow_, TwoWindowsStayOpenAndEscRemovesOne) {
    std::int32_t first = 1, second = 1;
    ASSERT_EQ(VELTZip("C:\\a.txt", "C:\\one.zip", "", 6, 0, 0, 0, &first), 0);
    TVELTZipWindow* firstWindow = made();
    QPointer<QWidget> firstWidget = firstWindow->Widget();
    ASSERT_EQ(VELTZip("C:\\*.txt", "C:\\two.zip", "", 6, 0, 0, 0, &second), 0);
    TVELTZipWindow* secondWindow = made();
    QPointer<QWidget> secondWidget = secondWindow->Widget();
    EXPECT_EQ(shownWindows().size(), 2u);
    EXPECT_NE(first, second);
    // The second job updated only its own window.
    EXPECT_EQ(firstWindow->StaticText1->Caption(), "Gotowe: \nPlików = 1, Bajtów = 70 000"_w);
    EXPECT_EQ(secondWindow->StaticText1->Caption(), "Gotowe: \nPlików = 2, Bajtów = 1 304 567"_w);

    vcl::testing::PressKeyOn(*secondWindow, vcl::VK_ESCAPE);
    EXPECT_TRUE(vcl::testing::WaitFor([&] { return secondWidget.isNull(); }));
    // Esc destroys the window and also clears the global reference to it.
    EXPECT_EQ(ZipWindow, nullptr); // the reference to the window went with it
    ASSERT_FALSE(firstWidget.isNull());
    EXPECT_TRUE(firstWidget->isVisible());

    // A later call opens a new window as usual.
    std::int32_t third = 1;
    ASSERT_EQ(VELTZip("C:\\a.txt", "C:\\three.zip", "", 6, 0, 0, 0, &third), 0);
    ASSERT_NE(made(), nullptr);
    EXPECT_EQ(shownWindows().size(), 2u);
}

// The close box hides the window but keeps both the widget and ZipWindow alive, unlike Esc.
TEST_F(ZipWindow_, CloseBoxOnlyHides) {
    std::int32_t window = 1;
    ASSERT_EQ(VELTZip("C:\\a.txt", "C:\\one.zip", "", 6, 0, 0, 0, &window), 0);
    QPointer<QWidget> widget = made()->Widget();
    vcl::testing::ClickCloseBox(*ZipWindow);
    vcl::testing::ProcessMessagesFor(50);
    ASSERT_FALSE(widget.isNull());
    EXPECT_FALSE(widget->isVisible());
    EXPECT_NE(ZipWindow, nullptr);
}

// Opens the window directly after setting the shared counters, for a total beyond INT32_MAX and
// for zero.
TEST_F(ZipWindow_, LargeAndEmptyTotalsUpdateBarAndText) {
    for (std::uint32_t total : {3'000'000'000u, 0u}) {
        SCOPED_TRACE(total);
        TotalBytes = static_cast<std::int32_t>(total);
        BytesDone = 0;
        TVELTZipWindow* w = TVELTZipWindow::Open("test");
        ASSERT_NE(w, nullptr);
        // Freshly opened, the text holds only the label, with no percentage yet.
        EXPECT_EQ(w->StaticText1->Caption(), "Wykonano: "_w);
        const std::uint32_t half = total / 2;
        w->ShowProgress(static_cast<std::int32_t>(half),
                        ProgressText(Percentage(static_cast<std::int32_t>(half), TotalBytes, false)));
        EXPECT_EQ(w->StaticText1->Caption(), total ? "Wykonano: \n  50 %"_w : "Wykonano: \n   0 %"_w);
        // For 3 000 000 000 the bar works in halves: Max 1 500 000 000 and Position 750 000 000.
        // For zero both stay 0.
        EXPECT_EQ(w->ProgressBar1->Max(), static_cast<int>(total / 2));
        EXPECT_EQ(w->ProgressBar1->Position(), static_cast<int>(half / 2));
        delete w;
    }
}

// A plain C host turns the GLib loop, not Qt's own loop. The zero-delay timer fires only if that
// loop dispatches Qt events.
TEST_F(ZipWindow_, HostsGLibLoopServesTheWindowAfterTheCall) {
    std::int32_t window = 1;
    ASSERT_EQ(VELTZip("C:\\a.txt", "C:\\one.zip", "", 6, 0, 0, 0, &window), 0);
    TVELTZipWindow* w = made();
    QPointer<QWidget> widget = w->Widget();
    // A plain C host turns the GLib loop of its thread; Qt's events are dispatched by it.
    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    w->Close(); // a close request, as the host may send to the handle: the window only hides
    // Non-blocking iterations, at most 100 of them, so the test ends even when nothing is
    // dispatched.
    for (int i = 0; i < 100 && !served; ++i)
        g_main_context_iteration(nullptr, FALSE);
    EXPECT_TRUE(served);
    ASSERT_FALSE(widget.isNull());
    EXPECT_FALSE(widget->isVisible());
}

} // namespace
