#include <vcl/RtfReader.h>

#include <runtime/Cp1250.h>
#include <runtime/SysUtils.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

namespace vcl {

namespace {

using CodeTable = rtl::CodePageTable;

// The code page of a font character set; 0 for the ANSI, default and symbol sets, which follow
// the document's code page.
int charsetCodePage(int charset) {
    switch (charset) {
    case 77:
        return 10000;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

// Where the text of a group goes.
enum class Dest { Text, FontTable, ColorTable, Skip };

// Destinations whose content a text view does not show.
bool skippedDestination(std::string_view word) {
    // A word is compared whole, so "headerx" is not skipped. A match sets Dest::Skip for the rest
    // of the group, and groups opened inside it inherit that.
    static constexpr std::string_view kSkipped[] = {
        "pict",      "info",         "stylesheet",
        "header",    "headerl",      "headerr",
        "headerf",   "footer",       "footerl",
        "footerr",   "footerf",      "footnote",
        "xe",        "tc",           "txe",
        "private",   "template",     "filetbl",
        "revtbl",    "listtable",    "listoverridetable",
        "rsidtbl",   "themedata",    "colorschememapping",
        "datastore", "latentstyles", "generator",
        "userprops", "docvar",       "bkmkstart",
        "bkmkend",   "fldinst",      "nonshppict",
        "objdata",   "pntxta",       "pntxtb",
        "ftnsep",    "ftnsepc",      "ftncn",
        "aftnsep",   "aftnsepc",     "aftncn",
        "mmathPr",   "xmlnstbl",     "wgrffmtfilter",
        "pgdsctbl",
    };
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// Special characters named by a control word.
std::optional<char32_t> namedCharacter(std::string_view word) {
    // \cell and \nestcell become tabs, so the cells of a table row stay on one line; \row ends the
    // paragraph in controlWord.
    static constexpr std::pair<std::string_view, char32_t> kNamed[] = {
        {"tab", U'\t'},      {"line", 0x2028},    {"emdash", 0x2014},    {"endash", 0x2013},
        {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},   {"bullet", 0x2022},
        {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
        {"cell", U'\t'},     {"nestcell", U'\t'},
    };
    for (const auto& [name, cp] : kNamed) {
        if (name == word)
            return cp;
    }
    return std::nullopt;
}

// What a character of the text does: line and paragraph ends given as characters end lines
// and paragraphs; other control characters and the characters the document model keeps for
// itself (U+FDD0..U+FDEF, U+FFFE, U+FFFF) never show.
enum class CharKind { Shown, Dropped, LineBreak, ParagraphEnd };

CharKind classify(char32_t cp) {
    // Tab is tested first because it is below 0x20 and would otherwise be dropped.
    if (cp == U'\t')
        return CharKind::Shown;
    if (cp == U'\r' || cp == U'\n' || cp == 0x2029)
        return CharKind::ParagraphEnd;
    if (cp == 0x0B || cp == 0x2028)
        return CharKind::LineBreak;
    // The mask test catches U+FFFE and U+FFFF but also the last two code points of every plane,
    // e.g. 0x1FFFE.
    if (cp < 0x20 || cp == 0x7F || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE || cp > 0x10FFFF)
        return CharKind::Dropped;
    return CharKind::Shown;
}

// Deeper groups than this share the state of the deepest kept one, so that a file of nothing
// but opening braces cannot take memory without bound.
constexpr std::size_t kMaxDepth = 256;
// The largest size the platform's rich edit takes, in half points.
constexpr int kMaxHalfPoints = 3276;

// Because a copy is restored on '}', formatting and a destination set inside a group end with that
// group.
struct GroupState {
    Dest dest = Dest::Text;
    int font = -1; // font number, -1 for none
    int halfPoints = 0;
    bool bold = false, italic = false, underline = false;
    int color = -1; // colour table index, -1 for the view's colour
    int unicodeSkip = 1;
};

struct FontEntry {
    std::string name; // UTF-8
    // A charset of -1 maps to code page 0, so the font's text falls back to the document code
    // page.
    int charset = -1;
    // Once set, later text of the entry is no longer added to the name.
    bool named = false; // the name's ";" was read
};

class Reader {
  public:
    Reader(std::string_view data) : m_in(data) {}

    // One empty paragraph is there from the start so that text before any \par has a place;
    // finishParagraphs drops a trailing empty one.
    TRtfText Read() {
        m_out.IsRtf = true;
        m_out.Paragraphs.emplace_back();
        run();
        finishParagraphs();
        return std::move(m_out);
    }

  private:
    // ---- lexing --------------------------------------------------------------------------

    bool atEnd() const { return m_pos >= m_in.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(m_in[m_pos]); }
    static bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

    void run() {
        // The signature "{\rtf" opens the document group.
        while (!atEnd() && !m_done) {
            unsigned char c = peek();
            ++m_pos;
            switch (c) {
            case '{':
                // Fallback skipping never crosses a brace: a pending count is cancelled by '{' and
                // '}'.
                m_skipUnits = 0;
                openGroup();
                break;
            case '}':
                m_skipUnits = 0;
                closeGroup();
                break;
            case '\\':
                controlSequence();
                break;
            case '\r':
            case '\n':
                break; // line ends of the file are not text
            default:
                if (consumeSkipUnit())
                    break;
                if (c == '\t')
                    character(U'\t');
                else if (c >= 0x20)
                    byte(c);
                break;
            }
        }
    }

    void openGroup() {
        // m_depth counts every level. Past kMaxDepth nothing is pushed, m_overflow counts the
        // unpushed levels, and m_state is shared by them.
        ++m_depth;
        if (m_stack.size() < kMaxDepth) {
            m_stack.push_back(m_state);
        } else {
            ++m_overflow;
        }
    }

    void closeGroup() {
        // A stray '}' with no group open is ignored.
        if (m_depth == 0)
            return;
        --m_depth;
        if (m_depth == 0) {
            m_done = true; // the document ends with its group
            return;
        }
        // Unpushed levels close first, leaving the state as it is.
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        GroupState closing = m_state;
        m_state = m_stack.back();
        m_stack.pop_back();
        // Leaving the font table forgets the entry being read, so text in a later table before its
        // first \f belongs to no font.
        if (closing.dest == Dest::FontTable && m_state.dest != Dest::FontTable)
            m_fontEntry = -1;
    }

    // After "\": a control word with its parameter, or a control symbol.
    void controlSequence() {
        // A backslash at the very end of the data does nothing.
        if (atEnd())
            return;
        unsigned char c = peek();
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        std::size_t start = m_pos;
        // Only the first 32 letters form the word; the rest are skipped below.
        while (!atEnd() && isLetter(peek()) && m_pos - start < 32)
            ++m_pos;
        std::string_view word = m_in.substr(start, m_pos - start);
        while (!atEnd() && isLetter(peek()))
            ++m_pos; // an overlong word is unknown
        std::optional<int> param;
        bool negative = false;
        // '-' counts as a sign only when a digit follows, so in "\li-" the word has no parameter
        // and '-' is read as text.
        if (!atEnd() && peek() == '-' && m_pos + 1 < m_in.size() &&
            isDigit(static_cast<unsigned char>(m_in[m_pos + 1]))) {
            negative = true;
            ++m_pos;
        }
        if (!atEnd() && isDigit(peek())) {
            std::int64_t v = 0;
            while (!atEnd() && isDigit(peek())) {
                // Digits keep being read after 1e11 but no longer accumulate, so the int64 cannot
                // overflow. The result is clamped to INT32_MAX, e.g. \fs99999999999999 reads
                // 2147483647.
                if (v < 100000000000)
                    v = v * 10 + (peek() - '0');
                ++m_pos;
            }
            v = std::min<std::int64_t>(v, INT32_MAX);
            param = static_cast<int>(negative ? -v : v);
        }
        if (!atEnd() && peek() == ' ')
            ++m_pos; // the delimiting space belongs to the word
        if (word == "bin") {
            // Binary data: its bytes are not RTF and are never shown.
            std::size_t n = param && *param > 0 ? static_cast<std::size_t>(*param) : 0;
            // The count is clamped to the bytes left, and the whole \binN then counts as one
            // fallback unit.
            m_pos += std::min(n, m_in.size() - m_pos);
            consumeSkipUnit();
            return;
        }
        // Any other control word in a fallback position is used up without effect.
        if (consumeSkipUnit())
            return;
        controlWord(word, param);
    }

    void controlSymbol(unsigned char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // Escaped braces and backslashes are literal bytes, decoded like any other text byte.
            if (!consumeSkipUnit())
                byte(c);
            return;
        case '\'': {
            int hi = atEnd() ? -1 : rtl::HexDigitValue(static_cast<char>(peek()));
            // If the first digit is not hex, the escape is dropped and that character is then read
            // as ordinary input.
            if (hi < 0)
                return; // a broken escape shows nothing
            ++m_pos;
            int lo = atEnd() ? -1 : rtl::HexDigitValue(static_cast<char>(peek()));
            if (lo < 0)
                return;
            ++m_pos;
            if (!consumeSkipUnit())
                byte(static_cast<unsigned char>(hi * 16 + lo));
            return;
        }
        case '*':
            // An optional destination: a reader that does not know it skips it.
            m_state.dest = Dest::Skip;
            return;
        case '\r':
        case '\n':
            // A backslash before a line end of the file ends a paragraph, like \par.
            if (!consumeSkipUnit())
                paragraph();
            return;
        default:
            break;
        }
        // Other symbols also use up a pending fallback unit.
        if (consumeSkipUnit())
            return;
        if (c == '~')
            character(0x00A0);
        else if (c == '_')
            character(U'-');
        // "\-" (optional hyphen), "\:", "\|" and unknown symbols show nothing.
    }

    // A skipped fallback character after \uN; true when the token was one.
    bool consumeSkipUnit() {
        if (m_skipUnits <= 0)
            return false;
        --m_skipUnits;
        return true;
    }

    // ---- control words -------------------------------------------------------------------

    void controlWord(std::string_view w, std::optional<int> param) {
        // A word without a number reads as 1, and only an explicit 0 turns a switch off: \b sets
        // bold and \b0 clears it.
        const int p = param.value_or(1);
        const bool on = !param || *param != 0;
        GroupState& s = m_state;
        if (s.dest == Dest::Skip)
            return;
        // The table words change only the current group's destination; closing the group restores
        // the outer one.
        if (w == "fonttbl") {
            s.dest = Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            s.dest = Dest::ColorTable;
            m_colorPending = false;
            return;
        }
        if (skippedDestination(w)) {
            s.dest = Dest::Skip;
            return;
        }
        if (s.dest == Dest::FontTable) {
            if (w == "f") {
                m_fontEntry = p;
                // \f without a number selects font 1, since p defaults to 1.
                m_fonts[p]; // the entry exists from its number on
            } else if (w == "fcharset" && m_fontEntry >= 0) {
                m_fonts[m_fontEntry].charset = p;
            } else if (w == "u" && param) {
                unicode(*param);
            } else if (w == "uc" && param && *param >= 0) {
                s.unicodeSkip = std::min(*param, 16);
            }
            return;
        }
        if (s.dest == Dest::ColorTable) {
            // The components are clamped to 0..255. The entry itself is recorded when byte() sees
            // its ';'.
            const int v = std::clamp(p, 0, 255);
            if (w == "red")
                m_red = v, m_colorPending = true;
            else if (w == "green")
                m_green = v, m_colorPending = true;
            else if (w == "blue")
                m_blue = v, m_colorPending = true;
            return;
        }
        // The document's code page (\ansi keeps the system's, Windows-1250).
        if (w == "ansicpg" && param) {
            // A code page with no table falls back to 1250 in currentTable().
            m_codePage = *param;
        } else if (w == "mac") {
            m_codePage = 10000;
        } else if (w == "pc") {
            m_codePage = 437;
        } else if (w == "pca") {
            m_codePage = 850;
        } else if (w == "deff" && param) {
            m_defaultFont = *param;
            // If no font has been chosen yet, the default fills every state still at -1, including
            // the saved ones.
            if (s.font < 0)
                setFontInAllStates(*param);
        }
        // Text.
        else if (w == "par" || w == "sect" || w == "page" || w == "row" || w == "nestrow") {
            // Sections, pages and table rows all end a paragraph.
            paragraph();
        } else if (w == "u" && param) {
            unicode(*param);
        } else if (w == "uc" && param && *param >= 0) {
            s.unicodeSkip = std::min(*param, 16);
        } else if (auto named = namedCharacter(w)) {
            character(*named);
        }
        // Character formatting.
        else if (w == "plain") {
            // Resets to the default font, which is -1 when no \deff was read.
            s.font = m_defaultFont;
            s.halfPoints = 0;
            s.bold = s.italic = s.underline = false;
            s.color = -1;
        } else if (w == "f" && param) {
            s.font = *param;
        } else if (w == "fs") {
            // 0, a negative number or a missing number means no size; larger sizes are capped at
            // kMaxHalfPoints.
            s.halfPoints = param && *param > 0 ? std::min(*param, kMaxHalfPoints) : 0;
        } else if (w == "b") {
            s.bold = on;
        } else if (w == "i") {
            s.italic = on;
        } else if (w == "ulnone") {
            s.underline = false;
        } else if (w == "ul" || w == "uld" || w == "uldash" || w == "uldashd" || w == "uldashdd" ||
                   w == "uldb" || w == "ulhwave" || w == "ulldash" || w == "ulth" || w == "ulthd" ||
                   w == "ulthdash" || w == "ulthdashd" || w == "ulthdashdd" || w == "ulthldash" ||
                   w == "ululdbwave" || w == "ulw" || w == "ulwave") {
            s.underline = on;
        } else if (w == "cf") {
            // \cf with no number means the view's colour. \cf0 is the first table entry, which is
            // clDefault when that entry set no component.
            s.color = param ? *param : -1;
        }
    }

    // The default font reaches the groups opened before the font table was read.
    void setFontInAllStates(int font) {
        for (GroupState& g : m_stack) {
            // Only states without a font are filled, so groups that named a font keep it.
            if (g.font < 0)
                g.font = font;
        }
        m_state.font = font;
    }

    // ---- text ----------------------------------------------------------------------------

    const CodeTable& currentTable() const {
        // The lookup order is the code page of the font's charset, then the document code page,
        // then 1250. In the font table, the entry being read decides, so a name decodes in its own
        // charset.
        int codePage = 0;
        if (m_state.dest == Dest::FontTable) {
            if (m_fontEntry >= 0)
                codePage = charsetCodePage(m_fonts.at(m_fontEntry).charset);
        } else if (auto f = m_fonts.find(m_state.font); f != m_fonts.end()) {
            codePage = charsetCodePage(f->second.charset);
        }
        const CodeTable* table = codePage ? rtl::codePageTable(codePage) : nullptr;
        if (!table)
            table = rtl::codePageTable(m_codePage);
        if (!table)
            table = rtl::codePageTable(1250);
        return *table;
    }

    // A byte of text, in the code page of the font in force.
    void byte(unsigned char b) {
        switch (m_state.dest) {
        case Dest::Skip:
            return;
        case Dest::ColorTable:
            if (b == ';') {
                // Red is the low byte, e.g. red 255, green 128, blue 0 gives 0x0080FF. A ';' with
                // no component read records clDefault.
                m_colors.push_back(m_colorPending ? static_cast<TColor>(m_red | m_green << 8 | m_blue << 16)
                                                  : clDefault);
                m_red = m_green = m_blue = 0;
                m_colorPending = false;
            }
            return;
        case Dest::FontTable:
            if (b == ';') {
                // The ';' ends the font's name; any later text of the entry is not added.
                if (m_fontEntry >= 0)
                    m_fonts[m_fontEntry].named = true;
                return;
            }
            break;
        case Dest::Text:
            break;
        }
        // Text bytes reach here only in the body or the font table.
        character(currentTable()[b]);
    }

    void unicode(int value) {
        char32_t cp = static_cast<char32_t>(value < 0 ? value + 65536 : value) & 0xFFFF;
        // The fallback is skipped after each half of a surrogate pair.
        m_skipUnits = m_state.unicodeSkip;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            m_highSurrogate = cp;
            return;
        }
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            if (m_highSurrogate) {
                // E.g. 0xD83D then 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (cp - 0xDC00);
                m_highSurrogate = 0;
                character(cp);
            } else {
                // A low half with no high half before it shows U+FFFD.
                character(0xFFFD);
            }
            return;
        }
        character(cp);
    }

    void character(char32_t cp) {
        if (m_highSurrogate) {
            m_highSurrogate = 0;
            append(0xFFFD); // a high surrogate without its low half
        }
        append(cp);
    }

    void append(char32_t cp) {
        switch (classify(cp)) {
        case CharKind::Dropped:
            return;
        case CharKind::ParagraphEnd:
            paragraph();
            return;
        case CharKind::LineBreak:
            cp = 0x2028;
            break;
        case CharKind::Shown:
            break;
        }
        switch (m_state.dest) {
        case Dest::Text:
            break;
        case Dest::FontTable:
            // The name grows until its ';' and stops at 256 bytes.
            if (m_fontEntry >= 0 && !m_fonts[m_fontEntry].named && m_fonts[m_fontEntry].name.size() < 256)
                rtl::appendUtf8(m_fonts[m_fontEntry].name, cp);
            return;
        case Dest::ColorTable:
        case Dest::Skip:
            return;
        }
        TRtfParagraph& para = m_out.Paragraphs.back();
        TRtfCharFormat format = currentFormat();
        // A new run starts only when the format changes, e.g. "a{\b b}c" gives three runs.
        if (para.Runs.empty() || !(para.Runs.back().Format == format))
            para.Runs.push_back(TRtfRun{std::string(), std::move(format)});
        rtl::appendUtf8(para.Runs.back().Text, cp);
    }

    void paragraph() {
        // A paragraph end outside the body, e.g. inside the font table, is ignored.
        if (m_state.dest != Dest::Text)
            return;
        // The format in force at the paragraph end becomes the format of its paragraph mark.
        m_out.Paragraphs.back().MarkFormat = currentFormat();
        m_out.Paragraphs.emplace_back();
    }

    TRtfCharFormat currentFormat() const {
        TRtfCharFormat f;
        // An unknown font number leaves the name empty; surrounding spaces in the table's name are
        // trimmed.
        if (auto font = m_fonts.find(m_state.font); font != m_fonts.end())
            f.FontName = std::string(rtl::TrimOf(font->second.name, " "));
        f.HalfPoints = m_state.halfPoints;
        f.Bold = m_state.bold;
        f.Italic = m_state.italic;
        f.Underline = m_state.underline;
        // An index outside the colour table leaves the run's colour unset.
        if (m_state.color >= 0 && static_cast<std::size_t>(m_state.color) < m_colors.size())
            f.Color = m_colors[static_cast<std::size_t>(m_state.color)];
        return f;
    }

    void finishParagraphs() {
        auto& paras = m_out.Paragraphs;
        // The empty paragraph opened by a final \par is dropped unless it is the only one; that
        // earlier paragraph's mark was already set at its \par.
        if (paras.size() > 1 && paras.back().Runs.empty())
            paras.pop_back();
        else
            paras.back().MarkFormat = currentFormat();
    }

    std::string_view m_in;
    std::size_t m_pos = 0;
    bool m_done = false;
    std::size_t m_depth = 0, m_overflow = 0;
    GroupState m_state;
    std::vector<GroupState> m_stack;
    int m_skipUnits = 0;
    char32_t m_highSurrogate = 0;

    // The code page used when the file names none.
    int m_codePage = 1250;
    int m_defaultFont = -1;
    std::map<int, FontEntry> m_fonts;
    int m_fontEntry = -1;
    std::vector<TColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorPending = false;

    TRtfText m_out;
};

// Each CR, LF or CRLF ends a paragraph. A paragraph gets at most one run, with no formatting.
TRtfText readPlainText(std::string_view data, int charset) {
    const int codePage = charsetCodePage(charset);
    const CodeTable* table = codePage ? rtl::codePageTable(codePage) : nullptr;
    if (!table)
        table = rtl::codePageTable(1250);
    TRtfText out;
    out.Paragraphs.emplace_back();
    std::string* text = nullptr;
    for (std::size_t i = 0; i < data.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '\r' || c == '\n') {
            // A CRLF pair ends one paragraph, whereas "\r\r" ends two.
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
            out.Paragraphs.emplace_back();
            text = nullptr;
            continue;
        }
        char32_t cp = (*table)[c];
        const CharKind kind = classify(cp);
        if (kind == CharKind::Dropped)
            continue;
        if (kind == CharKind::LineBreak)
            cp = 0x2028;
        // The run is made with the first shown character, so an empty line has no runs.
        if (!text) {
            out.Paragraphs.back().Runs.emplace_back();
            text = &out.Paragraphs.back().Runs.back().Text;
        }
        rtl::appendUtf8(*text, cp);
    }
    // A final line end opens no last paragraph: "a\nb\n" gives two paragraphs.
    if (out.Paragraphs.size() > 1 && out.Paragraphs.back().Runs.empty())
        out.Paragraphs.pop_back();
    return out;
}

} // namespace

std::string TRtfParagraph::Text() const {
    std::string s;
    for (const TRtfRun& r : Runs)
        s += r.Text;
    return s;
}

std::string TRtfText::PlainText() const {
    std::string s;
    for (const TRtfParagraph& p : Paragraphs) {
        // A line separator inside a paragraph ends a line.
        const std::string t = p.Text();
        std::size_t from = 0;
        // U+2028 takes 3 bytes in UTF-8, hence at + 3. Every paragraph, the last one included,
        // ends with '\n'.
        for (std::size_t at; (at = t.find("\u2028", from)) != std::string::npos; from = at + 3)
            s.append(t, from, at - from) += '\n';
        s.append(t, from);
        s += '\n';
    }
    return s;
}

TRtfText ReadRtf(std::string_view data, int plainCharset) {
    // The signature must come first and match case exactly, so a leading space or byte order mark
    // makes the file plain text.
    if (!data.starts_with("{\\rtf"))
        return readPlainText(data, plainCharset);
    return Reader(data).Read();
}

} // namespace vcl
