// The rich-text view on a heavily formatted news text: a document of paragraphs with three
// formatting runs each (bold, italic, coloured), 2 MB and 20 MB by default ("rtf_bench MB..."
// for other sizes). For each size: the reader alone, the view's document filled from it, and the
// whole load as the update window does it (file read, lines loaded, a line inserted and
// deleted), time and the growth of peak memory. Runs on the offscreen platform.

#include <vcl/Application.h>
#include <vcl/Form.h>
#include <vcl/RichEdit.h>
#include <vcl/RtfReader.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// About `bytes` of RTF: a font and colour table, then paragraphs of three runs.
std::string document(std::size_t bytes) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}"
                      "{\\f1\\fmodern\\fcharset238 Courier New;}}{\\colortbl;\\red0\\green0\\blue128;"
                      "\\red128\\green0\\blue0;}\n";
    for (int n = 0; rtf.size() < bytes; ++n) {
        rtf += "\\pard\\plain\\f0\\fs20{\\b Zmiana " + std::to_string(n) +
               ":} w wersji 8.20 poprawiono wydruk faktur i zestawie\\'f1 {\\i (dotyczy programu "
               "Orvena)} oraz {\\cf2\\f1 kilka drobnych b\\'b3\\'ead\\'f3w}.\\par\n";
    }
    rtf += "}";
    return rtf;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    vcl::Application->Initialize(argc, argv);
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(static_cast<std::size_t>(std::atof(argv[i]) * 1024 * 1024));
    if (sizes.empty())
        sizes = {2u << 20, 20u << 20};

    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 446, 323);
    auto* view = new vcl::TRichEdit(&form);
    view->SetParent(&form);
    view->SetBounds(190, 24, 243, 246);
    view->SetScrollBars(vcl::ssVertical);
    form.Show();
    QApplication::processEvents();

    std::printf("%10s %10s %10s %10s %12s %14s\n", "size MB", "paras", "reader s", "document s", "window s",
                "peak +MB");
    for (std::size_t size : sizes) {
        const std::string rtf = document(size);
        const std::string file = "/tmp/rtf_bench_" + std::to_string(::getpid()) + ".rtf";
        std::ofstream(file, std::ios::binary) << rtf;
        const long before = peakKb();

        auto t = Clock::now();
        const vcl::TRtfText text = vcl::ReadRtf(rtf);
        const double reader = secondsSince(t);

        t = Clock::now();
        view->LoadRichText(rtf);
        QApplication::processEvents();
        const double filled = secondsSince(t);
        view->Lines().Clear();
        QApplication::processEvents();

        t = Clock::now();
        view->Lines().LoadFromFile(file);
        view->Lines().Insert(0, " ");
        view->Lines().Delete(0);
        QApplication::processEvents();
        const double window = secondsSince(t);

        std::printf("%10.1f %10zu %10.3f %10.3f %12.3f %14.1f\n", static_cast<double>(rtf.size()) / (1 << 20),
                    text.Paragraphs.size(), reader, filled, window,
                    static_cast<double>(peakKb() - before) / 1024.0);
        std::fflush(stdout);
        std::remove(file.c_str());
        view->Lines().Clear();
    }
    return 0;
}
