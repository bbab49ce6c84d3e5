// The controls one by one: values as the program sets them and what the widgets show.

#include "SampleForm.h"

#include <vcl/testing/UserInput.h>

#include <runtime/Cp1250.h>
#include <runtime/Exceptions.h>

#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vcl;
using namespace vcl::testing;
using rtl::operator""_w;

namespace {

// Exercises the controls of TSampleForm one at a time, setting values through the toolkit's API
// and reading them back both from the control and from the Qt widget behind it. Each fixture test
// gets a fresh form from Application->CreateForm in SetUp, and TearDown calls ResetForTesting
// after it. The Colors and Fonts tests need no form and use plain TEST.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override { Application->CreateForm(form); }
    void TearDown() override { Application->ResetForTesting(); }
    TSampleForm* form = nullptr;
};

struct GaugeCase {
    int min, max, progress, percent;
};

TEST_F(ControlsTest, GaugePercentDoneIsRoundedDownAndProgressStaysInRange) {
    // Worked cases: 1 of 0..3 is 33.3 and 2 is 66.6, cut to 33 and 66; 15 in 10..20 is
    // (15-10)*100/(20-10) = 50; 9 and -3 on 0..4 are held to 4 and 0, hence 100 and 0; the empty
    // range 5..5 is expected to give 0.
    const GaugeCase cases[] = {
        {0, 100, 0, 0},   {0, 100, 100, 100}, {0, 3, 1, 33}, {0, 3, 2, 66}, {0, 7, 7, 100},
        {10, 20, 15, 50}, {0, 4, 9, 100},     {0, 4, -3, 0}, {5, 5, 5, 0},
    };
    for (const auto& c : cases) {
        // Min goes to 0 before the new max is set and is raised only afterwards, so the previous
        // case's minimum, such as 10 after the 10..20 case, never sits above a smaller new maximum
        // such as 4 while the range is rebuilt.
        form->Gauge1->SetMinValue(0);
        form->Gauge1->SetMaxValue(c.max);
        form->Gauge1->SetMinValue(c.min);
        form->Gauge1->SetProgress(c.progress);
        EXPECT_EQ(form->Gauge1->PercentDone(), c.percent) << c.min << ".." << c.max << " at " << c.progress;
        EXPECT_GE(form->Gauge1->Progress(), c.min);
        EXPECT_LE(form->Gauge1->Progress(), c.max);
    }
    form->Gauge1->SetMinValue(0);
    form->Gauge1->SetMaxValue(2);
    form->Gauge1->SetProgress(0);
    // AddProgress adds to the current value: 0 + 1 + 1 reaches the maximum of 2, which reads as
    // 100 percent.
    form->Gauge1->AddProgress(1);
    form->Gauge1->AddProgress(1);
    EXPECT_EQ(form->Gauge1->Progress(), 2);
    EXPECT_EQ(form->Gauge1->PercentDone(), 100);
}

TEST_F(ControlsTest, ListViewInReportStyle) {
    // Columns are added in this order, so column 0 of the tree header is Temat and column 3 is
    // Rozmiar.
    for (auto [caption, width] : {std::pair{"Temat", 200}, {"Od", 150}, {"Data", 80}, {"Rozmiar", 60}}) {
        TListColumn* col = form->LV1->Columns().Add();
        col->SetCaption(caption);
        col->SetWidth(width);
    }
    // The caption fills column 0 and each sub-item the next column, so the third sub-item, 1234,
    // lands in column 3.
    TListItem* row = form->LV1->Items().Add();
    row->SetCaption("Przesyłka"_w);
    row->SubItems().Add("Jan <jan@example.com>");
    row->SubItems().Add("2024-01-02");
    row->SubItems().Add("1234");
    form->LV1->Items().Add()->SetCaption("inna");

    auto* tree = form->LV1->WidgetAs<QTreeWidget>();
    ASSERT_EQ(tree->columnCount(), 4);
    EXPECT_EQ(tree->headerItem()->text(0), "Temat");
    EXPECT_EQ(tree->headerItem()->text(3), "Rozmiar");
    EXPECT_EQ(tree->columnWidth(0), 200);
    EXPECT_EQ(form->LV1->Columns()[1]->Width(), 150);
    ASSERT_EQ(form->LV1->Items().Count(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QString::fromUtf8("Przesyłka"));
    EXPECT_EQ(tree->topLevelItem(0)->text(3), "1234");
    EXPECT_EQ(form->LV1->Items()[0]->SubItems()[0], "Jan <jan@example.com>");
    EXPECT_EQ(form->LV1->Items()[1]->Index(), 1);
    // The report view selects whole rows and lets neither the view nor its items be edited in
    // place.
    EXPECT_EQ(tree->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(tree->topLevelItem(0)->flags() & Qt::ItemIsEditable);

    // Clearing the items must empty the Qt tree as well as the toolkit's own list.
    form->LV1->Items().Clear();
    EXPECT_EQ(form->LV1->Items().Count(), 0);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(ControlsTest, ListBoxLinesAreWindows1250BytesAndSortedListsIgnoreCase) {
    TStrings& lines = form->LB1->Items();
    // The _w literal gives Windows-1250 bytes; the list stores those bytes, and the QListWidget
    // shows the same text decoded to Unicode.
    lines.Add("Rozłączono z serwerem."_w);
    EXPECT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines[0], "Rozłączono z serwerem."_w);
    auto* list = form->LB1->WidgetAs<QListWidget>();
    EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("Rozłączono z serwerem."));
    // Index 1 is past the single line, so reading it throws EListError.
    EXPECT_THROW(lines[1], rtl::EListError);

    form->LB1->Items().Clear();
    // lines still refers to LB1's items, which are kept sorted from here on.
    form->LB1->SetSorted(true);
    for (const char* s : {"b.zip", "A.ZIP", "c.Zip", "a.zip"})
        form->LB1->Items().Add(s);
    std::vector<std::string> got;
    for (int i = 0; i < lines.Count(); ++i)
        got.push_back(lines[i]);
    // The order ignores case, and A.ZIP stays ahead of a.zip, the order they were added in;
    // IndexOf ignores case too, so B.ZIP finds b.zip at 2.
    EXPECT_EQ(got, (std::vector<std::string>{"A.ZIP", "a.zip", "b.zip", "c.Zip"}));
    EXPECT_EQ(lines.IndexOf("B.ZIP"), 2);
}

TEST_F(ControlsTest, PanelCaptionAndBevels) {
    form->Pan1->SetCaption("Eksport transakcji."_w);
    EXPECT_EQ(form->Pan1->Caption(), "Eksport transakcji.");
    EXPECT_EQ(form->Pan1->BevelOuter(), bvRaised);
    // A fresh panel has a raised outer bevel; switching it off leaves only the lowered inner bevel
    // to be drawn.
    form->Pan1->SetBevelOuter(bvNone);
    form->Pan1->SetBevelInner(bvLowered);
    ASSERT_TRUE(ShowAndWait(*form));
    QImage picture = form->Pan1->Widget()->grab().toImage();
    // A lowered inner bevel: shadow on the top edge, highlight on the bottom edge.
    EXPECT_EQ(picture.pixelColor(10, 0), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(picture.pixelColor(10, picture.height() - 1), QColor(0xFF, 0xFF, 0xFF));
    // Inside the bevel the pixel is red FF, green FB, blue F0, the same RGB that clCream resolves
    // to in the Colors test.
    EXPECT_EQ(picture.pixelColor(3, 3), QColor(0xFF, 0xFB, 0xF0));
}

struct ColorCase {
    TColor color;
    std::uint32_t rgb;
};

TEST(Colors, ToolkitValuesResolveToRgb) {
    // TColor keeps red in the low byte and blue in the high byte, as GetRValue and GetBValue show
    // for clSkyBlue below; system colours such as clBtnFace and clHighlight resolve to fixed
    // values.
    const ColorCase cases[] = {
        {clMoneyGreen, 0xC0DCC0}, {clSkyBlue, 0xF0CAA6}, {clCream, 0xF0FBFF}, {clBlue, 0xFF0000},
        {clBtnFace, 0xC8D0D4},    {clWindow, 0xFFFFFF},  {clWindowText, 0},   {clHighlight, 0x6A240A},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;
    EXPECT_EQ(GetRValue(ColorToRGB(clSkyBlue)), 0xA6);
    EXPECT_EQ(GetBValue(ColorToRGB(clSkyBlue)), 0xF0);
}

TEST(Fonts, SizesAndFacesMapAsOnTheDesktop) {
    TFont f;
    EXPECT_EQ(f.Name(), "MS Sans Serif");
    // A negative height is the character height in pixels; 8 points at 96 pixels per inch is
    // 8*96/72 = 10.7, rounded to 11, and 10 points is 13.3, giving -13.
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Size(), 8);
    f.SetSize(10);
    EXPECT_EQ(f.Height(), -13);
    f.SetHeight(-19);
    EXPECT_EQ(f.PixelSize(), 19);
    // Desktop faces are mapped to host families; a face with no mapping, such as Wingdings, falls
    // back to DejaVu Sans.
    EXPECT_EQ(f.HostFamily(), "Liberation Sans");
    f.SetName("Courier New");
    EXPECT_EQ(f.HostFamily(), "Liberation Mono");
    f.SetName("Times New Roman");
    EXPECT_EQ(f.HostFamily(), "Liberation Serif");
    f.SetName("Wingdings");
    EXPECT_EQ(f.HostFamily(), "DejaVu Sans");
}

} // namespace
