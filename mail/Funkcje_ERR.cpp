/*
 * Keeps the program's settings and its last error in shared strings, and turns each error into a
 * record in the settings file. CzytajUstawienia reads a folder's settings into an Ustawienia
 * value, and ZapamietajUstawienia copies that value into the strings. ObsluzBlad sets BladNr and
 * BladMsg, shows a box only for codes without a fixed text, and writes both values through
 * ZapiszWynik. That record goes to the folder named by KatalogProgramu, so KatalogProgramu must be
 * set before any error is handled.
 */
#include "Funkcje_ERR.h"

#include "Funkcje_INI.h"

#include <runtime/Cp1250.h>
#include <runtime/FileNames.h>
#include <runtime/SysUtils.h>
#include <vcl/MessageBox.h>
#include <windows/WinSock.h>
#include <windows/Windows.h>

#include <algorithm>

namespace VL_PAK32 {

using rtl::operator""_w;

// Names the folder whose settings file receives the error record. CzytajUstawienia and
// ZapamietajUstawienia never touch it.
std::string KatalogProgramu;
std::string TytulWiadomosci;
std::string KatalogWysylki;
std::string KatalogOdbioru;
std::string AdresDo;
std::string AdresOd;
std::string NazwaUzytkownika;
std::string SerwerSMTP;
std::string SerwerPOP3;
std::string HasloPOP3;
std::string UsuwacZSerwera;
// Zero means no error. LiniaKoncowa turns zero into "Gotowe ...." and any other value into an
// error line.
std::int32_t BladNr = 0;
std::string BladMsg;

void ZerujBlad() {
    BladNr = 0;
    BladMsg.clear();
}

void ZerujStan() {
    for (std::string* s :
         {&KatalogProgramu, &TytulWiadomosci, &KatalogWysylki, &KatalogOdbioru, &AdresDo, &AdresOd,
          &NazwaUzytkownika, &SerwerSMTP, &SerwerPOP3, &HasloPOP3, &UsuwacZSerwera})
        s->clear();
    ZerujBlad();
}

std::string KatalogZeSciezki(std::string_view sciezka) {
    return rtl::ExtractFileDir(sciezka);
}

std::string KatalogProgramuBiezacego() {
    return KatalogZeSciezki(win::ProgramPath());
}

// "tak", "Tak" and "TAK" all count as yes, but " tak" does not, because blanks are not trimmed.
bool CzyTak(std::string_view wartosc) {
    return rtl::AnsiUpperCase(wartosc) == "TAK";
}

// Flips every bit of each byte, so applying it twice gives back the text. The stored Haslo value
// is turned back into the password this way.
std::string OdwrocHaslo(std::string_view tekst) {
    std::string wynik(tekst);
    for (char& c : wynik)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ 0xFF);
    return wynik;
}

// A missing key gives BrakWartosci. UsuwacZSerwera is not read here.
Ustawienia CzytajUstawienia(std::string_view katalog) {
    auto czytaj = [&](std::string_view klucz) {
        return CzytajINI(SekcjaUstawien, klucz, BrakWartosci, katalog, PlikINI);
    };
    Ustawienia u;
    u.TytulWiadomosci = czytaj("Tytul_Wiadomosci");
    u.KatalogWysylki = czytaj("Katalog_Wysylka");
    u.KatalogOdbioru = czytaj("Katalog_TRN");
    u.AdresDo = czytaj("Mail_Do");
    u.AdresOd = czytaj("Mail_Od");
    u.NazwaUzytkownika = czytaj("Uzytkownik");
    u.SerwerSMTP = czytaj("SMTP");
    u.SerwerPOP3 = czytaj("POP3");
    u.HasloPOP3 = OdwrocHaslo(czytaj("Haslo"));
    return u;
}

void ZapamietajUstawienia(const Ustawienia& u) {
    TytulWiadomosci = u.TytulWiadomosci;
    KatalogWysylki = u.KatalogWysylki;
    KatalogOdbioru = u.KatalogOdbioru;
    AdresDo = u.AdresDo;
    AdresOd = u.AdresOd;
    NazwaUzytkownika = u.NazwaUzytkownika;
    SerwerSMTP = u.SerwerSMTP;
    SerwerPOP3 = u.SerwerPOP3;
    HasloPOP3 = u.HasloPOP3;
}

// For example, "a\r\nb " becomes "a, b".
std::string TekstBledu(std::string_view tekst) {
    return rtl::Trim(rtl::StringReplaceAll(tekst, "\r\n", ", "));
}

// Codes with a fixed text get no box from ObsluzBlad. The RefusedLogin test shows code 2 arriving
// as the authorization failure.
std::optional<std::string> StalyTekstBledu(std::int32_t kod) {
    switch (kod) {
    case win::WSAEDESTADDRREQ:
        return "Niezbędny adres docelowy"_w;
    case win::WSANOTINITIALISED:
        return "Nie załadowany Winsock"_w;
    case win::WSAHOST_NOT_FOUND:
        return "Nie znaleziono Hosta"_w;
    case 2:
        return "Niepoprawna autoryzacja (złe hasło lub użytkownik)."_w;
    default:
        return std::nullopt;
    }
}

// Replacing CR and LF with blanks keeps the message on the one line that an INI value can hold.
std::string TekstRekordu(std::string_view msg) {
    std::string linia(msg);
    std::replace_if(
        linia.begin(), linia.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return linia;
}

// For example, -1 with "Error saving attachment." gives "Błąd : (-1) Error saving attachment.".
std::string LiniaKoncowa(std::int32_t nr, std::string_view msg) {
    if (nr == 0)
        return "Gotowe ....";
    return "Błąd : ("_w + rtl::IntToStr(nr) + ") " + std::string(msg);
}

// With 6 log lines this gives 2, so the last four lines are shown. With four lines or fewer it
// gives 0.
int PierwszaWidocznaLinia(int liczbaLinii) {
    return std::max(0, liczbaLinii - 4);
}

void ZapiszWynik(std::int32_t nr, std::string_view msg) {
    ZapiszINI(SekcjaBledu, "Nr", rtl::IntToStr(nr), KatalogProgramu, PlikINI);
    ZapiszINI(SekcjaBledu, "Msg", TekstRekordu(msg), KatalogProgramu, PlikINI);
}

// For a code with a fixed text, the record holds that text. For any other code, the record holds
// the trimmed text that the box showed.
void ObsluzBlad(std::int32_t kod, std::string_view tekst) {
    BladNr = kod;
    BladMsg = TekstBledu(tekst);
    if (auto staly = StalyTekstBledu(kod)) {
        BladMsg = *staly;
    } else {
        const std::string tytul = "Błąd "_w + rtl::IntToStr(kod);
        win::MessageBoxA(0, BladMsg.c_str(), tytul.c_str(), win::MB_OK);
    }
    ZapiszWynik(BladNr, BladMsg);
}

} // namespace VL_PAK32
