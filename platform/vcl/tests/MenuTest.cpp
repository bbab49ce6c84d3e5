// Menus, actions and image lists as the wallpaper browser uses them: accelerators, shortcuts
// of enabled and disabled items, separators, glyphs, linked actions and the context menu.

#include <vcl/Vcl.h>
#include <vcl/testing/UserInput.h>

#include <runtime/Cp1250.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;
using namespace vcl::testing;
using rtl::operator""_w;

namespace {

// Builds the form in code: a list, an image list of three colours, two actions, a main menu and a
// popup menu on the list. The actions append "view" and "exit" to log, which the tests compare.
class TMenuForm : public TForm {
  public:
    explicit TMenuForm(TComponent* owner) : TForm(owner) {
        SetBorderStyle(bsSingle);
        SetClientWidth(496);
        SetClientHeight(306);
        List = new TListBox(this);
        List->SetBounds(166, 12, 139, 260);
        List->Items().Add("las.bmp");
        ImageList1 = new TImageList(this);
        // Images 0, 1 and 2 are solid red, green and blue, so an item's glyph colour shows which
        // index it took. ActionImageView uses index 2, blue.
        for (Qt::GlobalColor c : {Qt::red, Qt::green, Qt::blue}) {
            QImage img(16, 16, QImage::Format_ARGB32);
            img.fill(c);
            ImageList1->Add(img);
        }
        ActionList1 = new TActionList(this);
        ActionList1->SetImages(ImageList1);
        ActionImageView = new TAction(ActionList1);
        ActionImageView->SetCategory("File");
        ActionImageView->SetCaption("ImageView");
        ActionImageView->SetImageIndex(2);
        ActionImageView->OnExecute = [this](TObject*) { log.push_back("view"); };
        ActionExit = new TAction(ActionList1);
        ActionExit->SetCaption("Exit");
        ActionExit->OnExecute = [this](TObject*) { log.push_back("exit"); };

        MainMenu1 = new TMainMenu(this);
        MainMenu1->SetImages(ImageList1);
        Plik1 = item("&Plik");
        MainMenu1->Items()->Add(Plik1);
        // Podglad1 and Podglad2 share ActionImageView, so enabling, disabling or freeing the
        // action reaches both.
        Podglad1 = item("Pod&gląd"_w, ActionImageView);
        // The Ctrl+G shortcut is set on Podglad1 only. Podglad2 in the popup has none.
        Podglad1->SetShortCut(ShortCut('G', {ssCtrl}));
        Plik1->Add(Podglad1);
        // A caption of "-" makes a separator, which the tests check through IsLine and
        // isSeparator.
        N1 = item("-");
        Plik1->Add(N1);
        Koniec1 = item("&Koniec", ActionExit);
        Plik1->Add(Koniec1);
        SetMenu(MainMenu1);

        PopupMenu1 = new TPopupMenu(this);
        PopupMenu1->SetImages(ImageList1);
        Podglad2 = item("Pod&gląd"_w, ActionImageView);
        PopupMenu1->Items()->Add(Podglad2);
        List->SetPopupMenu(PopupMenu1);
    }
    // An empty caption skips SetCaption and leaves whatever the action supplied.
    TMenuItem* item(const std::string& caption, TAction* action = nullptr) {
        auto* i = new TMenuItem(this);
        if (action)
            i->SetAction(action);
        if (!caption.empty())
            i->SetCaption(caption); // the item's own caption over the action's
        return i;
    }
    TListBox* List;
    TImageList* ImageList1;
    TActionList* ActionList1;
    TAction* ActionImageView;
    TAction* ActionExit;
    TMainMenu* MainMenu1;
    TMenuItem *Plik1, *Podglad1, *N1, *Koniec1, *Podglad2;
    TPopupMenu* PopupMenu1;
    std::vector<std::string> log;
};

class MenuTest : public ::testing::Test {
  protected:
    // CreateForm fills form through its reference argument.
    void SetUp() override {
        Application->CreateForm(form);
        ASSERT_TRUE(ShowAndWait(*form));
    }
    void TearDown() override {
        // Closes any popup a test left open before resetting the application.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        Application->ResetForTesting();
    }
    TMenuForm* form = nullptr;
};

TEST_F(MenuTest, ShortcutsRunEnabledItemsOnlyAndTheClientAreaStartsBelowTheBar) {
    struct Case {
        const char* what;
        bool enabled;
        std::vector<std::string> log;
    };
    // The cases run in order and log accumulates. The disabled case therefore expects log to stay
    // at the single "view" from the first case.
    const Case cases[] = {
        {"enabled", true, {"view"}},
        {"disabled", false, {"view"}},
        {"enabled again", true, {"view", "view"}},
    };
    form->List->SetFocus();
    for (const Case& c : cases) {
        // Both items sharing the action are disabled, so neither can pick up Ctrl+G.
        form->Podglad1->SetEnabled(c.enabled);
        form->Podglad2->SetEnabled(c.enabled);
        PressKeyOn(*form, 'G', {ssCtrl});
        EXPECT_EQ(form->log, c.log) << c.what;
    }
    // The client height keeps the 306 set in the constructor. The outer height is larger because
    // the menu bar sits above the client area.
    EXPECT_EQ(form->ClientHeight(), 306);
    EXPECT_GT(form->Height(), 306) << "the bar is outside the client area";
    EXPECT_EQ(form->List->Top(), 12);
    const QPoint listInForm = form->List->Widget()->mapTo(form->Widget(), QPoint(0, 0));
    // Top stays 12, counted from the client area, but in the form widget's coordinates the list
    // sits the bar's height lower.
    EXPECT_EQ(listInForm.y(), 12 + form->MainMenu1->MenuBar()->height());
}

TEST_F(MenuTest, AcceleratorsOpenTheMenuAndChooseTheItem) {
    form->List->SetFocus();
    // Alt+P matches the accelerator of "&Plik".
    PressKeyOn(*form, 'P', {ssAlt});
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr) << "Alt+P opens \"Plik\"";
    // The three entries are Podglad1, the separator and Koniec1.
    ASSERT_EQ(popup->actions().size(), 3);
    // K is the accelerator of "&Koniec", so the key runs ActionExit.
    QTest::keyClick(popup, Qt::Key_K);
    EXPECT_EQ(form->log, (std::vector<std::string>{"exit"}));
}

TEST_F(MenuTest, ItemsCarryTheirOwnCaptionsSeparatorsAndGlyphsFromTheImageList) {
    QAction* view = form->Podglad1->QtAction();
    // Shows the item's own caption, not the action's "ImageView".
    EXPECT_EQ(view->text(), QString::fromUtf8("Pod&gląd"));
    EXPECT_EQ(form->ActionImageView->Caption(), "ImageView") << "the action keeps its own";
    EXPECT_EQ(view->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_TRUE(form->N1->IsLine());
    EXPECT_TRUE(form->N1->QtAction()->isSeparator());
    // A blue centre pixel means the icon came from image index 2, the action's glyph.
    const QImage icon = view->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(icon.pixelColor(8, 8), QColor(Qt::blue)) << "glyph 2";
    // ActionExit sets no image index, and its item is expected to have no icon.
    EXPECT_TRUE(form->Koniec1->QtAction()->icon().isNull());
    ASSERT_EQ(form->Plik1->Count(), 3);
    EXPECT_EQ(form->Plik1->Items(1), form->N1);
    EXPECT_EQ(form->Podglad1->GetParentMenu(), form->MainMenu1);
    EXPECT_EQ(form->ActionList1->ActionCount(), 2);

    // Changing the action changes its items.
    form->ActionImageView->SetEnabled(false);
    // Disabling the shared action disables both linked items.
    EXPECT_FALSE(form->Podglad1->Enabled());
    EXPECT_FALSE(form->Podglad2->Enabled());
    // Clicking a disabled item runs no handler, so log stays empty.
    form->Podglad1->Click();
    EXPECT_TRUE(form->log.empty());
    form->ActionImageView->SetEnabled(true);
    form->Podglad2->Click();
    EXPECT_EQ(form->log, (std::vector<std::string>{"view"}));
}

TEST_F(MenuTest, RightClickShowsTheContextMenuOfTheControl) {
    TControl* shownFor = nullptr;
    form->PopupMenu1->OnPopup = [&](TObject*) { shownFor = form->PopupMenu1->PopupComponent(); };
    QWidget* viewport = form->List->WidgetAs<QAbstractScrollArea>()->viewport();
    // The context menu event is sent straight to the viewport. OnPopup records which control the
    // menu was shown for.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &event);
    EXPECT_EQ(shownFor, form->List);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    // G is the accelerator of "Pod&gląd", so the key runs the shared action.
    QTest::keyClick(popup, Qt::Key_G);
    EXPECT_EQ(form->log, (std::vector<std::string>{"view"}));
}

TEST_F(MenuTest, DestroyingMenusItemsAndActionsInAnyOrderLeavesNothingBehind) {
    form->ActionImageView->Free(); // its items stay, unlinked
    EXPECT_EQ(form->Podglad1->Action(), nullptr);
    form->Podglad1->Click();
    EXPECT_TRUE(form->log.empty());
    form->N1->Free();
    // Freeing the separator removes it from Plik1, so the count falls from 3 to 2.
    EXPECT_EQ(form->Plik1->Count(), 2);
    form->PopupMenu1->Free();
    EXPECT_EQ(form->List->PopupMenu(), nullptr);
    form->MainMenu1->Free();
    EXPECT_EQ(form->Menu(), nullptr);
    // With no menu bar left, the client area takes the whole height.
    EXPECT_EQ(form->ClientHeight(), form->Height());
    // The shortcut went with the freed menu, so nothing is logged.
    PressKeyOn(*form, 'G', {ssCtrl});
    EXPECT_TRUE(form->log.empty());
}

} // namespace
