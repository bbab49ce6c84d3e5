/*
 * Builds the status, progress, error and caption texts the update window shows, from transfer
 * types, byte counts and program descriptions.
 */
#include "vl_new32Texts.h"

#include <net/NMFTP.h>
#include <runtime/Cp1250.h>
#include <runtime/SysUtils.h>

#include <algorithm>

using rtl::operator""_w;

namespace VL_NEW32 {

// Returns nothing when the client has no name for the type, so callers show nothing. Downloads
// have their own success and failure texts; the other types get the name plus a suffix, and
// Unsupported falls through to the last line.
std::optional<std::string> OperationText(int transType, TOutcome outcome) {
    const std::string name(net::TransTypeName(transType));
    if (name.empty())
        return std::nullopt;
    if (transType == net::ttDownload && outcome == TOutcome::Success)
        return "Zakończono pobieranie"_w;
    if (transType == net::ttDownload && outcome == TOutcome::Failure)
        return "Błąd pobierania pliku"_w;
    switch (outcome) {
    case TOutcome::Success:
        return name + " success";
    case TOutcome::Failure:
        return name + " failure";
    case TOutcome::Unsupported:
        break;
    }
    return name + " unsupported";
}

std::string ProgressText(std::int64_t count, std::int64_t total) {
    return rtl::IntToStr(count) + " z " + rtl::IntToStr(total);
}

// Cut to 255 characters; for example, a 300-character text keeps only its first 255.
std::string ErrorBoxText(std::uint16_t errorNumber, const std::string& message) {
    std::string text = "Error " + rtl::IntToStr(errorNumber) + ": " + message;
    if (text.size() > 255)
        text.resize(255);
    return text;
}

std::string HostProgramCaption(const std::string& hostDescription) {
    return "\nTwój program:\n "_w + hostDescription;
}

// Three line breaks separate the host description from the current program's.
std::string ProgramsCaption(const std::string& hostDescription, const std::string& newsDescription) {
    return "\nTwój program:\n "_w + hostDescription + "\n" + "\n" + "\n" + " Aktualny program:" + "\n" + " " +
           newsDescription;
}

std::string UpdateAdvice() {
    return "\nZaktualizuj program!\nInformacje o aktualizacji znajdziesz w internecie:\n\n" +
           std::string(kWebHost) + "/serwis/";
}

std::string NoUpdateNeeded() {
    return "Aktualizacja niepotrzebna";
}

} // namespace VL_NEW32
