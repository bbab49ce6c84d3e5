// The rich-text view: news texts as word processors write them, read against unrtf as an
// independent reader; the formatting in the view's document; its lines; damaged and missing
// files; the control's own look.

#include <vcl/Application.h>
#include <vcl/Form.h>
#include <vcl/GraphicErrors.h>
#include <vcl/RichEdit.h>

#include <runtime/Cp1250.h>
#include <runtime/Exceptions.h>
#include <windows/Windows.h>

#include "TestSupport.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace vcl;
using rtl::operator""_w;

namespace {

// Builds the path of a sample under platform/vcl/tests/rtf/ below VL_SOURCE_DIR. When the variable
// is unset, the path is relative to the working directory.
std::string sample(const std::string& name) {
    const char* root = std::getenv("VL_SOURCE_DIR");
    return std::string(root ? root : ".") + "/platform/vcl/tests/rtf/" + name;
}

// Lines with trailing blanks cut and no empty lines at the end.
std::vector<std::string> tidyLines(const QString& text) {
    std::vector<std::string> lines;
    // Splits on '\n' only, so a '\r' before it counts as a blank for QChar::isSpace and is cut
    // with the other trailing blanks; e.g. "ab \r" becomes "ab".
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        lines.push_back(line.toStdString());
    }
    // Only empty lines at the end are dropped, including the empty piece split gives after a final
    // '\n'. Empty lines between paragraphs stay, so both readers must agree on them.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The file's text as unrtf reads it. Its stock text output writes only the low byte of a
// character beyond ASCII, so a copy of its configuration writes each as "&#N;", decoded here.
std::vector<std::string> unrtfLines(const std::string& file) {
    // The temporary folder holds an edited copy of the configuration, handed to unrtf with -P, so
    // the installed file is left as it is.
    vltest::TempDir conf("vl-unrtf");
    std::string config = vltest::ReadFile("/usr/share/unrtf/text.conf");
    // An empty read is taken as unrtf being absent. ADD_FAILURE marks the test failed but does not
    // leave the function, so the run below still happens and fails on its exit code.
    if (config.empty())
        ADD_FAILURE() << "unrtf is not installed (Debian package unrtf)";
    // The appended entries make characters beyond ASCII and the non-breaking space come out as
    // "&#N;" entities, which the loop below turns back into characters.
    config += "utf8_encoding\n\t\nunisymbol_print\n\t&#%;\nchars.nonbreaking_space\n\t&#160;\n";
    vltest::WriteFile(conf.File("text.conf"), config);
    std::string out;
    // Text output without pictures is captured into out. rc is unrtf's exit status, checked but
    // not fatal.
    const int rc = vltest::RunProgram(
        {"/usr/bin/unrtf", "-P", conf.Path(), "--text", "--nopict", "--quiet", file}, &out);
    EXPECT_EQ(rc, 0) << "unrtf " << file;
    QString body;
    bool inBody = false;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        // Everything up to and including the dashed line that ends unrtf's header is skipped. If
        // that line never comes, the body stays empty.
        if (!inBody) {
            inBody = line == "-----------------";
            continue;
        }
        // Lines starting with "### " are left out of the body.
        if (!line.startsWith("### "))
            body += line + '\n';
    }
    QString decoded;
    static const QRegularExpression entity("&#([0-9]+);");
    qsizetype at = 0;
    // Copies the text between matches as it is and replaces each entity by its code point; e.g.
    // "x&#65;y" gives "x", then "A", then "y".
    for (auto it = entity.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        decoded += body.mid(at, m.capturedStart() - at);
        // toUInt gives 0 when the digits exceed its range, so such an entity becomes U+0000.
        const char32_t cp = m.captured(1).toUInt();
        decoded += QString::fromUcs4(&cp, 1);
        at = m.capturedEnd();
    }
    // Appends the tail after the last entity, or the whole body when there was no entity.
    decoded += body.mid(at);
    // Each non-breaking space in unrtf's text, whether it came from an entity or was written
    // literally, becomes a plain space before the lines are tidied.
    decoded.replace(QChar::Nbsp, QLatin1Char(' '));
    return tidyLines(decoded);
}

// Each test gets a fresh form holding a 251×250 rich edit. TearDown resets the application, so
// nothing carries over into the next test.
class RichEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // CreateForm stores the new form in form, which then owns the edit created next.
        Application->CreateForm(form);
        edit = new TRichEdit(form);
        edit->SetBounds(0, 0, 251, 250);
    }
    void TearDown() override { Application->ResetForTesting(); }

    // The Qt widget behind the control. Every formatting check reads its document directly rather
    // than going through the control.
    QTextEdit* view() const { return edit->WidgetAs<QTextEdit>(); }
    QTextDocument* doc() const { return view()->document(); }
    std::vector<std::string> viewLines() const { return tidyLines(doc()->toPlainText()); }

    // The format of the fragment that holds `text` (UTF-8).
    QTextCharFormat formatOf(const char* text) const {
        const QString wanted = QString::fromUtf8(text);
        // Walks block by block and fragment by fragment and returns the first fragment whose text
        // contains the wanted text. The search text must therefore be unique, and text split
        // across two fragments is not found.
        for (QTextBlock b = doc()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (it.fragment().text().contains(wanted))
                    return it.fragment().charFormat();
            }
        }
        // On no match, the test is marked failed and an empty format is returned, so the checks
        // that follow fail without crashing.
        ADD_FAILURE() << "no fragment holds " << text;
        return QTextCharFormat();
    }

    // Every fragment with its text and format, for comparing two states of the document.
    std::vector<std::pair<QString, QTextCharFormat>> fragments() const {
        std::vector<std::pair<QString, QTextCharFormat>> all;
        for (QTextBlock b = doc()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it)
                all.emplace_back(it.fragment().text(), it.fragment().charFormat());
            // Adds one marker entry per block carrying the block's own character format. A change
            // to a paragraph's format, and not only to its fragments, then makes two snapshots
            // differ.
            all.emplace_back(QString("<mark>"), b.charFormat());
        }
        return all;
    }

    TForm* form = nullptr;
    TRichEdit* edit = nullptr;
};

// Goes through ColorToRGB, so system colours such as clMenu compare as the RGB value the palette
// holds.
QColor qtColor(TColor color) {
    const std::uint32_t rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Converts half-points to pixels at 96 dpi, with 144 half-points to the inch, rounding half up;
// e.g. 36 gives 24, 28 gives 18.67 → 19, and 20 gives 13.33 → 13.
int pixels(int halfPoints) {
    return static_cast<int>(halfPoints * 96.0 / 144.0 + 0.5);
}

TEST_F(RichEditTest, LibreOfficeNewsTextReadsAsUnrtfReadsIt) {
    const std::string file = sample("news-libreoffice.rtf");
    edit->Lines().LoadFromFile(win::WindowsPath(file));
    const std::vector<std::string> expected = unrtfLines(file);
    // unrtf gives six lines and the view's plain text must match them, while Lines counts five.
    // The \line is a break inside paragraph 3, which Lines shows as '\v'.
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(viewLines(), expected);
    // unrtf's own Polish text is checked too, so a broken entity decoding cannot pass by matching
    // a view that is broken the same way.
    EXPECT_EQ(expected[3], "Zażółć gęślą jaźń. ZAŻÓŁĆ GĘŚLĄ JAŹŃ.");

    // The program's side reads Windows-1250; the \line stays inside its paragraph.
    ASSERT_EQ(edit->Lines().Count(), 5);
    EXPECT_EQ(edit->Lines().Get(0), "Nowa wersja programu Orvena 8");
    EXPECT_EQ(edit->Lines().Get(3),
              "Zażółć gęślą jaźń. ZAŻÓŁĆ GĘŚLĄ JAŹŃ.\vŁódź, Kraków, Gdańsk, Poznań, Śrem, Żary."_w);

    const QTextCharFormat heading = formatOf("Nowa wersja");
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    // 36 half-points, which pixels() turns into 24.
    EXPECT_EQ(heading.intProperty(QTextFormat::FontPixelSize), pixels(36));
    EXPECT_EQ(heading.fontFamilies().toStringList(), QStringList{"Liberation Serif"});
    const QTextCharFormat bold = formatOf("pogrubione");
    EXPECT_EQ(bold.fontWeight(), QFont::Bold);
    EXPECT_FALSE(bold.fontItalic());
    EXPECT_FALSE(bold.fontUnderline());
    // Writer leaves the body size to the style sheet: the view's own size.
    EXPECT_FALSE(bold.hasProperty(QTextFormat::FontPixelSize));
    const QTextCharFormat italic = formatOf("pochylone");
    EXPECT_TRUE(italic.fontItalic());
    EXPECT_EQ(italic.fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatOf("podkreślone").fontUnderline());
    // The fragment after the underlined word must not carry the underline on.
    EXPECT_FALSE(formatOf(" terminy.").fontUnderline());
    EXPECT_EQ(formatOf("Ważne").foreground().color(), QColor(192, 0, 0));
    // \cf0 is the table's automatic entry: the view's own colour.
    EXPECT_FALSE(formatOf("Pytania").hasProperty(QTextFormat::ForegroundBrush));
}

TEST_F(RichEditTest, HandWrittenWindows1250NewsTextReadsAsUnrtfReadsIt) {
    const std::string file = sample("news-cp1250.rtf");
    edit->Lines().LoadFromFile(win::WindowsPath(file));
    const std::vector<std::string> expected = unrtfLines(file);
    ASSERT_EQ(expected.size(), 7u);
    EXPECT_EQ(viewLines(), expected);
    EXPECT_EQ(expected[5], "Mała litera ą i wielka Ą, Żółć i źżśęń.");

    // Six lines from unrtf, six in Lines here.
    ASSERT_EQ(edit->Lines().Count(), 6);
    EXPECT_EQ(edit->Lines().Get(4), "Mała litera ą i wielka Ą, Żółć i źżśęń."_w);
    // find counts bytes, so index 12 shows that each Polish letter before it is stored in one
    // byte.
    EXPECT_EQ(edit->Lines().Get(4).find('\xb9'), 12u); // "ą" is the byte B9 again
    EXPECT_EQ(edit->Lines().Get(5), "słowo na końcu."_w);

    const QTextCharFormat heading = formatOf("Aktualizacja");
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    // 28 half-points round to 19 pixels; the 20 below round to 13.
    EXPECT_EQ(heading.intProperty(QTextFormat::FontPixelSize), pixels(28));
    EXPECT_EQ(heading.fontFamilies().toStringList(), QStringList{"Liberation Sans"}); // Arial's stand-in
    EXPECT_EQ(formatOf("Zmiany").intProperty(QTextFormat::FontPixelSize), pixels(20));
    EXPECT_EQ(formatOf("Zmiany").fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatOf("Pochylone").fontItalic());
    EXPECT_TRUE(formatOf("podkreślone").fontUnderline());
    EXPECT_FALSE(formatOf("podkreślone").fontItalic());
    EXPECT_EQ(formatOf("czerwone").foreground().color(), QColor(192, 0, 0));
    const QTextCharFormat address = formatOf("www.velt.example/serwis/");
    EXPECT_EQ(address.foreground().color(), QColor(0, 0, 128));
    EXPECT_EQ(address.fontFamilies().toStringList(), QStringList{"Liberation Mono"});
    EXPECT_FALSE(formatOf("Zmiany").hasProperty(QTextFormat::ForegroundBrush));
}

TEST_F(RichEditTest, TheNewsDisplayStepsLeaveTextAndLookAsLoaded) {
    // Load, insert a line holding one space before the first, delete the first line.
    edit->Lines().LoadFromFile(win::WindowsPath(sample("news-libreoffice.rtf")));
    // Plain text and the full fragment snapshot are taken before the steps, so the steps must
    // restore both exactly.
    const QString text = doc()->toPlainText();
    const auto before = fragments();
    const int count = edit->Lines().Count();

    // Index 0 inserts a new paragraph before the heading, and the new line takes on the heading's
    // bold look.
    edit->Lines().Insert(0, " ");
    EXPECT_EQ(edit->Lines().Count(), count + 1);
    EXPECT_EQ(edit->Lines().Get(0), " ");
    EXPECT_EQ(edit->Lines().Get(1), "Nowa wersja programu Orvena 8");
    EXPECT_EQ(formatOf(" ").fontWeight(), QFont::Bold); // the look of the line it went before

    // After the delete, the text and every fragment and block format must equal the snapshot, so
    // the steps leave no empty or reformatted piece behind.
    edit->Lines().Delete(0);
    EXPECT_EQ(doc()->toPlainText(), text);
    EXPECT_EQ(edit->Lines().Count(), count);
    EXPECT_TRUE(fragments() == before);

    // Loading again replaces the whole content.
    edit->Lines().LoadFromFile(win::WindowsPath(sample("news-cp1250.rtf")));
    // Only the second file's lines remain; nothing of the first is kept.
    EXPECT_EQ(edit->Lines().Get(0), "Aktualizacja wersji 8.2");
    EXPECT_EQ(edit->Lines().Count(), 6);
}

TEST_F(RichEditTest, LinesInsertDeletePutAndIgnoreLinesThatDoNotExist) {
    TRichEditStrings& lines = edit->Lines();
    // On an empty view, Get(0) gives an empty string, and Delete, Insert and Put with indices out
    // of range change nothing.
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(lines.Get(0), "");
    lines.Delete(0);
    lines.Insert(3, "x");
    lines.Insert(-1, "x");
    lines.Put(0, "x");
    EXPECT_EQ(lines.Count(), 0);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> lines;
    };
    // Each step acts on the state the earlier steps left, so the order of the table matters.
    // Insert at Count appends (index 3 with three lines), but any index past it is ignored.
    const Step steps[] = {
        {"add to an empty view", [&] { lines.Add("a"); }, {"a"}},
        {"add after the last", [&] { lines.Add("b"); }, {"a", "b"}},
        {"insert first", [&] { lines.Insert(0, "z"); }, {"z", "a", "b"}},
        {"insert at the end", [&] { lines.Insert(3, "c"); }, {"z", "a", "b", "c"}},
        {"put", [&] { lines.Put(1, "Łąka"_w); }, {"z", "Łąka"_w, "b", "c"}},
        {"line break inside a line", [&] { lines.Put(2, "b1\vb2"); }, {"z", "Łąka"_w, "b1\vb2", "c"}},
        {"delete in the middle", [&] { lines.Delete(1); }, {"z", "b1\vb2", "c"}},
        {"delete the last", [&] { lines.Delete(2); }, {"z", "b1\vb2"}},
        {"past the end ignored",
         [&] { lines.Delete(2), lines.Put(5, "q"), lines.Insert(9, "q"); },
         {"z", "b1\vb2"}},
        {"delete the first", [&] { lines.Delete(0); }, {"b1\vb2"}},
    };
    for (const auto& s : steps) {
        s.act();
        std::vector<std::string> got;
        for (int i = 0; i < lines.Count(); ++i)
            got.push_back(lines.Get(i));
        EXPECT_EQ(got, s.lines) << s.what;
    }
    // Text ends every line with CR LF, the last one included, and the '\v' inside the line stays.
    EXPECT_EQ(lines.Text(), "b1\vb2\r\n");
    EXPECT_EQ(lines.IndexOf("B1\vB2"), 0);
    lines.Clear();
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_TRUE(doc()->isEmpty());
}

TEST_F(RichEditTest, MissingFileRaisesTheFileOpenErrorAndKeepsTheContent) {
    edit->Lines().LoadFromFile(win::WindowsPath(sample("news-cp1250.rtf")));
    const QString before = doc()->toPlainText();
    vltest::TempDir dir("vl-richedit");
    const std::string missing = win::WindowsPath(dir.File("ox8_news.rtf"));
    // The error must carry the path exactly as passed, together with the Windows code for a
    // missing file.
    try {
        edit->Lines().LoadFromFile(missing);
        ADD_FAILURE() << "no error for a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + missing);
        EXPECT_EQ(e.ErrorCode(), static_cast<int>(win::ERROR_FILE_NOT_FOUND));
    }
    // A failed open leaves the loaded text in place; the view is not cleared first.
    EXPECT_EQ(doc()->toPlainText(), before);
    // A folder is no file either.
    EXPECT_THROW(edit->Lines().LoadFromFile(win::WindowsPath(dir.Path())), EFOpenError);
}

TEST_F(RichEditTest, FileThatIsNotRtfShowsAsPlainTextInTheViewsFont) {
    vltest::TempDir dir("vl-richedit");
    // The file has no RTF header, so its bytes are shown as text in the program's code page, and
    // the RTF-looking "\b {x}" stays literal.
    vltest::WriteFile(dir.File("news.rtf"), "Zwyk\xb3y tekst\r\nbez formatowania \\b {x}\r\n");
    // The font is set bold before loading. The loaded text carries no weight of its own, so it
    // shows in the view's default font, which is bold.
    edit->Font().SetStyle({fsBold});
    edit->Lines().LoadFromFile(win::WindowsPath(dir.File("news.rtf")));
    // CR LF ends each of the two lines, and the final one makes no third line.
    ASSERT_EQ(edit->Lines().Count(), 2);
    EXPECT_EQ(edit->Lines().Get(0), "Zwykły tekst"_w);
    EXPECT_EQ(edit->Lines().Get(1), "bez formatowania \\b {x}");
    const QTextCharFormat f = formatOf("Zwykły");
    EXPECT_FALSE(f.hasProperty(QTextFormat::FontWeight));
    EXPECT_TRUE(doc()->defaultFont().bold());
}

TEST_F(RichEditTest, DamagedFilesShowWhatCouldBeRead) {
    const std::string whole = vltest::ReadFile(sample("news-libreoffice.rtf"));
    // LoadRichText takes RTF source directly. The complete file gives the reference paragraphs.
    edit->LoadRichText(whole);
    const QStringList full = doc()->toPlainText().split('\n');
    vltest::TempDir dir("vl-richedit");
    // Tries every 61st prefix of the file, starting with the empty one, so cuts land inside
    // control words, escapes and groups alike.
    for (std::size_t cut = 0; cut < whole.size(); cut += 61) {
        vltest::WriteFile(dir.File("cut.rtf"), whole.substr(0, cut));
        ASSERT_NO_THROW(edit->Lines().LoadFromFile(win::WindowsPath(dir.File("cut.rtf")))) << cut;
        // Every paragraph before the last one read is whole and as in the complete file.
        QStringList got = doc()->toPlainText().split('\n');
        got.removeLast(); // split always gives at least one
        // A cut file never yields more paragraphs than the whole one.
        ASSERT_LE(got.size(), full.size()) << cut;
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], full[i]) << "cut at " << cut;
    }
    // Unbalanced groups and a truncated escape: the text before the damage shows.
    edit->LoadRichText("{\\rtf1\\ansi\\ansicpg1250 {\\b Nag\\'b3\\'f3wek}\\par {{tre\\'9c\\'e6 \\'b");
    // The bytes before the damage still decode per \ansicpg1250, and the cut \'b escape adds
    // nothing after "treść ".
    EXPECT_EQ(edit->Lines().Get(0), "Nagłówek"_w);
    EXPECT_EQ(edit->Lines().Get(1), "treść "_w);
    // Surplus closing braces end the document, and the text after them is dropped.
    edit->LoadRichText("{\\rtf1 koniec}}}} i dalej");
    EXPECT_EQ(doc()->toPlainText(), "koniec");
}

TEST_F(RichEditTest, LookOfTheControl) {
    edit->SetBorderStyle(bsNone);
    edit->SetScrollBars(ssVertical);
    edit->SetTabStop(false);
    edit->SetColor(clMenu);
    edit->Font().SetName("MS Sans Serif");
    edit->Font().SetHeight(-11);
    edit->Font().SetCharset(EASTEUROPE_CHARSET);
    edit->Font().SetColor(clActiveCaption);
    edit->SetHint("Dodatkowe informacje o aktualizacji na serwerze"_w);
    edit->SetShowHint(true);

    // bsNone gives no frame. ssVertical shows the vertical bar only when needed and never the
    // horizontal one. With TabStop false, only a click gives focus.
    EXPECT_EQ(view()->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(view()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view()->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(view()->palette().color(QPalette::Base), qtColor(clMenu));
    EXPECT_EQ(view()->palette().color(QPalette::Text), qtColor(clActiveCaption));
    // The negative height -11 becomes an 11-pixel font.
    EXPECT_EQ(doc()->defaultFont().pixelSize(), 11);
    EXPECT_EQ(view()->toolTip(), QString::fromUtf8("Dodatkowe informacje o aktualizacji na serwerze"));
    // The control is read-only before SetReadOnly is ever called.
    EXPECT_TRUE(view()->isReadOnly());
    EXPECT_EQ(view()->lineWrapMode(), QTextEdit::WidgetWidth);

    // The hourglass shows over the text too, and the text pointer comes back after it.
    EXPECT_EQ(view()->viewport()->cursor().shape(), Qt::IBeamCursor);
    // The hourglass must reach the viewport, which otherwise keeps its own I-beam.
    edit->SetCursor(crHourGlass);
    EXPECT_EQ(view()->viewport()->cursor().shape(), Qt::WaitCursor);
    // Setting read-only must not bring back the text pointer.
    edit->SetReadOnly(true);
    EXPECT_EQ(view()->viewport()->cursor().shape(), Qt::WaitCursor);
    edit->SetCursor(crDefault);
    EXPECT_EQ(view()->viewport()->cursor().shape(), Qt::IBeamCursor);

    // A long text gets the vertical bar; typing changes nothing.
    std::string rtf = "{\\rtf1 ";
    // Sixty paragraphs overflow the 250-pixel height, so the bar must appear once the form is
    // shown.
    for (int i = 0; i < 60; ++i)
        rtf += "Linia " + std::to_string(i) + "\\par ";
    edit->LoadRichText(rtf + "}");
    form->Show();
    edit->SetFocus();
    // Layout and scroll-bar visibility settle only after pending events are processed.
    QApplication::processEvents();
    EXPECT_TRUE(view()->verticalScrollBar()->isVisible());
    // Typed letters and Delete leave the lines unchanged because the view is read-only.
    QTest::keyClicks(view(), "abc");
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(edit->Lines().Count(), 60);
    EXPECT_EQ(edit->Lines().Get(0), "Linia 0");
    // The caret starts at the top after a load.
    EXPECT_EQ(view()->textCursor().position(), 0);
    EXPECT_EQ(view()->verticalScrollBar()->value(), 0);
}

} // namespace
