// The list box's selection as the user moves it, on real widgets: only actions that notify the
// handler move it. Every case runs on a plain list box (clicks) and on a file list (clicks and
// changes), with the same four lines. Then the file list's names that the code page shows alike.

#include <vcl/Application.h>
#include <vcl/FileListBox.h>
#include <vcl/Form.h>
#include <vcl/ListBox.h>
#include <vcl/testing/UserInput.h>

#include <windows/Windows.h>

#include "TestSupport.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace vcl;
using namespace vcl::testing;

namespace {

using Events = std::vector<std::string>;

// The user's hand on one list: presses, moves and releases at a line or a point of the list.
class Hand {
  public:
    // Hand keeps a reference to the list, so the list must outlive it. The test builds a temporary
    // Hand for each call of a case's act, which meets this.
    explicit Hand(TListBox& list) : m_list(list) {}

    // Each helper looks up the Qt widget again through the list, so every point is computed from
    // the layout at the moment of the action.
    QListWidget* widget() const { return m_list.WidgetAs<QListWidget>(); }
    QWidget* viewport() const { return widget()->viewport(); }
    // Gives the centre of the row's visual rectangle in viewport coordinates. It needs item(row)
    // to exist, so row must lie in 0..count-1.
    QPoint line(int row) const { return widget()->visualItemRect(widget()->item(row)).center(); }
    // A point in the list below its last line.
    QPoint belowLast() const {
        // Takes the point midway between the centre of the last line and the bottom edge of the
        // viewport. While the four lines do not fill the list, this lands in empty space, which
        // the "below the last line" cases rely on.
        return QPoint(viewport()->width() / 2, (line(widget()->count() - 1).y() + viewport()->height()) / 2);
    }
    // A point to the right of the list, outside it.
    QPoint outside() const { return QPoint(viewport()->width() + 40, line(0).y()); }

    // Press and release go to the viewport, not the list widget, because item views take their
    // mouse input there. mods and button let the cases vary Ctrl, Shift and the right and middle
    // buttons.
    void click(int row, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton) const {
        QTest::mouseClick(viewport(), button, mods, line(row));
    }
    void clickAt(QPoint at) const { QTest::mouseClick(viewport(), Qt::LeftButton, {}, at); }
    void press(QPoint at) const { QTest::mousePress(viewport(), Qt::LeftButton, {}, at); }
    void move(QPoint at) const { QTest::mouseMove(viewport(), at); }
    void release(QPoint at) const { QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at); }
    // The first press and release make the single click. mouseDClick delivers the double click,
    // and the release after it ends the second click. The double-click case expects each release
    // to notify a click, with the double notice between them.
    void doubleClick(int row) const {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, line(row));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, line(row));
        QTest::mouseDClick(viewport(), Qt::LeftButton, {}, line(row));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, line(row));
    }
    // Keys go to the list widget itself. The test gives the list focus first, so they arrive as
    // typed keys would.
    void key(Qt::Key key, Qt::KeyboardModifiers mods = {}) const { QTest::keyClick(widget(), key, mods); }
    void type(char letter) const { QTest::keyClick(widget(), letter); }

  private:
    TListBox& m_list;
};

// Each case runs on both lists from the same programmatic start. The test keeps the events whole
// for the file list and drops the entries that begin with "change" for the plain list box.
struct SelectionCase {
    const char* what;
    int before; // the line selected first by the program, -1 for none
    // Drives the user's input only through the Hand. The selection checked afterwards must come
    // from that input alone.
    std::function<void(const Hand&)> act;
    // The ItemIndex expected once act returns, -1 for none.
    int after;
    Events events; // of the file list; the plain list box gives the same without the changes
};

// Lines: aa.bmp, ab.bmp, b.bmp, c.bmp.
const SelectionCase kCases[] = {
    {"a click selects its line", -1, [](const Hand& h) { h.click(1); }, 1, {"click 1", "change 1"}},
    {"a click on the selected line notifies again", 1, [](const Hand& h) { h.click(1); }, 1, {"click 1"}},
    {"Ctrl+click on the selected line keeps it",
     1,
     [](const Hand& h) { h.click(1, Qt::ControlModifier); },
     1,
     {"click 1"}},
    {"Ctrl+click on another line selects that one",
     1,
     [](const Hand& h) { h.click(2, Qt::ControlModifier); },
     2,
     {"click 2", "change 2"}},
    {"Shift+click selects one line",
     0,
     [](const Hand& h) { h.click(3, Qt::ShiftModifier); },
     3,
     {"click 3", "change 3"}},
    {"a click below the last line changes nothing",
     1,
     [](const Hand& h) { h.clickAt(h.belowLast()); },
     1,
     {}},
    {"a click below the last line selects nothing",
     -1,
     [](const Hand& h) { h.clickAt(h.belowLast()); },
     -1,
     {}},
    {"a right press does not select", 1, [](const Hand& h) { h.click(2, {}, Qt::RightButton); }, 1, {}},
    {"a middle press does not select", 1, [](const Hand& h) { h.click(2, {}, Qt::MiddleButton); }, 1, {}},
    {"press on a line, release outside: notified at the release",
     1,
     [](const Hand& h) {
         h.press(h.line(2));
         h.move(h.outside());
         h.release(h.outside());
     },
     2,
     {"click 2", "change 2"}},
    {"the selection follows the pointer held over the lines",
     0,
     [](const Hand& h) {
         h.press(h.line(0));
         h.move(h.line(1));
         h.move(h.line(3));
         h.release(h.line(3));
     },
     3,
     {"click 3", "change 3"}},
    {"a press below the last line, released on a line, selects nothing",
     1,
     [](const Hand& h) {
         h.press(h.belowLast());
         h.move(h.line(2));
         h.release(h.line(2));
     },
     1,
     {}},
    {"a double click notifies a click at each release",
     1,
     [](const Hand& h) { h.doubleClick(2); },
     2,
     {"click 2", "change 2", "double 2", "click 2"}},
    {"Ctrl+Space cannot clear the selection",
     1,
     [](const Hand& h) { h.key(Qt::Key_Space, Qt::ControlModifier); },
     1,
     {}},
    {"Space selects nothing", -1, [](const Hand& h) { h.key(Qt::Key_Space); }, -1, {}},
    {"Down selects the next line", 1, [](const Hand& h) { h.key(Qt::Key_Down); }, 2, {"click 2", "change 2"}},
    {"Ctrl+Down selects the next line",
     1,
     [](const Hand& h) { h.key(Qt::Key_Down, Qt::ControlModifier); },
     2,
     {"click 2", "change 2"}},
    {"Ctrl+Up onto the first line selects it",
     1,
     [](const Hand& h) { h.key(Qt::Key_Up, Qt::ControlModifier); },
     0,
     {"click 0", "change 0"}},
    {"a letter selects the next line starting with it",
     0,
     [](const Hand& h) { h.type('a'); },
     1,
     {"click 1", "change 1"}},
    {"a letter wraps round to the first line starting with it",
     1,
     [](const Hand& h) { h.type('a'); },
     0,
     {"click 0", "change 0"}},
    {"a letter with nothing selected starts from the top",
     -1,
     [](const Hand& h) { h.type('b'); },
     2,
     {"click 2", "change 2"}},
    {"a capital letter finds a small one",
     -1,
     [](const Hand& h) { h.type('C'); },
     3,
     {"click 3", "change 3"}},
    {"each letter typed counts alone",
     0,
     [](const Hand& h) {
         h.type('a');
         h.type('b');
     },
     2,
     {"click 1", "change 1", "click 2", "change 2"}},
    {"a letter only the selected line starts with keeps it", 2, [](const Hand& h) { h.type('b'); }, 2, {}},
    {"a letter no line starts with changes nothing", 1, [](const Hand& h) { h.type('z'); }, 1, {}},
};

// Builds one form with both lists side by side. It records each list's notices separately, keyed
// by the list.
class ListBoxSelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each file is written into a fresh temporary folder and holds its own name. The file
        // list, read from disk, then shows the same four lines as the plain list, and the cases'
        // line numbers depend on that order.
        for (const char* name : {"aa.bmp", "ab.bmp", "b.bmp", "c.bmp"})
            std::ofstream(dir.File(name)) << name;
        form = Application->CreateForm<TForm>();
        form->SetBounds(0, 0, 400, 300);
        plain = new TListBox(form);
        plain->SetBounds(8, 8, 150, 200);
        for (const char* name : {"aa.bmp", "ab.bmp", "b.bmp", "c.bmp"})
            plain->Items().Add(name);
        files = new TFileListBox(form);
        files->SetBounds(170, 8, 150, 200);
        // The ASSERT ends SetUp if the folder cannot be read, because every case depends on the
        // file list's lines.
        ASSERT_TRUE(files->SetDirectory(dir.Path()));
        // The handlers are attached only after the form is shown, so notices raised while filling
        // and showing never reach events.
        ASSERT_TRUE(ShowAndWait(*form));
        // Both lists get click and double-click handlers. The cast lets the initializer list hold
        // a single pointer type.
        for (TListBox* list : {plain, static_cast<TListBox*>(files)}) {
            list->OnClick = [this, list](TObject*) { record(*list, "click"); };
            list->OnDblClick = [this, list](TObject*) { record(*list, "double"); };
        }
        // Only the file list gets OnChange. This is why the test strips the change entries from
        // the plain list box's expectation.
        files->OnChange = [this](TObject*) { record(*files, "change"); };
    }
    // The form and lists are created with owners and reset through the application, so the fixture
    // deletes none of them itself.
    void TearDown() override { Application->ResetForTesting(); }

    // ItemIndex is read inside the handler, so an entry such as "change 2" shows the selection at
    // the moment of the notice.
    void record(const TListBox& list, const std::string& what) {
        events[&list].push_back(what + " " + std::to_string(list.ItemIndex()));
    }

    vltest::TempDir dir{"vcllistsel"};
    TForm* form = nullptr;
    TListBox* plain = nullptr;
    TFileListBox* files = nullptr;
    // Keyed by the list's address. events[list] in the test creates an empty vector for a list
    // that never notified, and that vector equals an empty expectation.
    std::map<const TListBox*, Events> events;
};

TEST_F(ListBoxSelectionTest, OnlyActionsThatNotifyMoveTheSelection) {
    for (const SelectionCase& c : kCases) {
        for (TListBox* list : {plain, static_cast<TListBox*>(files)}) {
            const bool isFiles = list == files;
            SCOPED_TRACE(std::string(c.what) + (isFiles ? " (file list)" : " (list box)"));
            // Sets the starting selection by program. The ASSERT below confirms it took, and
            // events is cleared after it, so changes made by the program never count.
            list->SetItemIndex(c.before);
            list->SetFocus();
            // Waits for focus before acting, because the key cases send keys to the widget and
            // need the list to hold focus.
            ASSERT_TRUE(WaitFor([&] { return list->Focused(); }));
            ASSERT_EQ(list->ItemIndex(), c.before);
            events.clear();
            c.act(Hand(*list));
            EXPECT_EQ(list->ItemIndex(), c.after);
            Events expected;
            // rfind(prefix, 0) == 0 tests for a leading "change". For the plain list {"click 1",
            // "change 1"} becomes {"click 1"}, while the file list keeps both entries.
            for (const std::string& e : c.events)
                if (isFiles || e.rfind("change", 0) != 0)
                    expected.push_back(e);
            EXPECT_EQ(events[list], expected);
        }
    }
}

// Two files whose names the code page shows alike are both listed, each reaching its own file.
TEST(FileListNames, EveryFileIsListedAndReachedAlsoWhenShownAlike) {
    vltest::TempDir folder("vcllistnames");
    folder.Write("中国.jpg", "cn");
    folder.Write("日本.jpg", "jp");
    folder.Write("las.jpg", "pl");
    TForm* form = Application->CreateForm<TForm>();
    auto* files = new TFileListBox(form);
    files->SetMask("*.jpg");
    ASSERT_TRUE(files->SetDirectory(folder.Path()));
    // The two non-Latin names show as the same text, so the two lines can be told apart only by
    // their position.
    EXPECT_EQ(ListLines(*files), (std::vector<std::string>{"??.jpg", "??.jpg", "las.jpg"}));
    std::set<std::string> reached;
    // Selects each line in turn and maps its FileName to a host path. If two lines reached the
    // same file, the set would hold fewer than three paths and the check below would fail.
    for (int i = 0; i < files->Items().Count(); ++i) {
        files->SetItemIndex(i);
        reached.insert(win::HostPath(files->FileName()));
    }
    EXPECT_EQ(reached, (std::set<std::string>{folder.File("中国.jpg"), folder.File("日本.jpg"),
                                              folder.File("las.jpg")}));
    // Called by hand because this test has no fixture TearDown.
    Application->ResetForTesting();
}

} // namespace
