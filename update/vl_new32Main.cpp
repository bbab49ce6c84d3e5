/*
 * The update detector's window: it builds its controls in code, finds the installed product from
 * INI files in the program folder, and on the check command connects over FTP and fetches two news
 * files. The INF file's date is compared with the host program's to give the verdict, and the RTF
 * file is shown as news. The FTP client reports every stage through handlers bound in the
 * constructor, which write to the status bar or show message boxes. The success handler and
 * download() share m_shown, so each file's display is built once. m_checking and m_closePending
 * let a close during a check break it off, and the window then closes once the check unwinds.
 */
#include "vl_new32Main.h"

#include "vl_new32Glyphs.h"
#include "vl_new32Hosts.h"
#include "vl_new32Parms.h"
#include "vl_new32Texts.h"

#include <net/IdException.h>
#include <runtime/Cp1250.h>
#include <runtime/SysUtils.h>
#include <vcl/Application.h>
#include <vcl/Bitmap.h>
#include <vcl/Dialogs.h>
#include <vcl/MessageBox.h>
#include <windows/Windows.h>

#include <QImage>

using namespace vcl;
using rtl::operator""_w;

namespace VL_NEW32 {

// Filled by FormSetFTPParms from the detected product and cleared first, so they stay empty when
// no product is found; FormCreate builds every file path from them.
std::string HostIniName;
std::string InfName;
std::string RtfName;
TForm1* Form1 = nullptr;

namespace {

// Shared by NMFTP1ConnectionFailed and FormTryToConnect, so a refused connection and a failed
// connect read the same.
const std::string kNoConnection = "Nie mogę połączyć się z serwerem.\nSprawdź adres FTP, modem, itp."_w;

// Decodes a bitmap held in memory into the image a speed button takes as its glyph; only the
// returned image outlives the local bitmap.
QImage glyph(const unsigned char* data, std::size_t size) {
    TBitmap bmp;
    bmp.LoadFromMemory(data, size);
    return bmp.Image();
}

// The parent is both the owner and the parent, so the control is freed with the parent's
// components and drawn inside it.
template <class T> T* make(TWinControl* parent, int left, int top, int width, int height) {
    T* c = new T(parent);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

// Unlike make, only the position and caption are set here; no size is given.
TLabel* label(TWinControl* parent, const std::string& caption, int left, int top) {
    TLabel* l = new TLabel(parent);
    l->SetParent(parent);
    l->SetLeft(left);
    l->SetTop(top);
    l->SetCaption(caption);
    return l;
}

// The hint shows on hover because the constructor turns on ShowHint for the whole form.
TSpeedButton* speedButton(TWinControl* parent, int left, int top, int width, int height,
                          const QImage& picture, const std::string& caption, const std::string& hint) {
    TSpeedButton* b = make<TSpeedButton>(parent, left, top, width, height);
    b->SetFlat(true);
    b->SetGlyph(picture);
    b->SetCaption(caption);
    b->SetHint(hint);
    return b;
}

} // namespace

// The controls exist before any handler is bound, and FormCreate, which needs them, runs only
// later when the form fires OnCreate.
TForm1::TForm1(TComponent* owner) : TForm(owner) {
    SetCaption("Wykryj Nowości, VELT"_w);
    SetBorderStyle(bsSingle);
    SetBorderIcons({biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientWidth(446);
    SetClientHeight(323);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    SetShowHint(true);
    TBitmap icon;
    icon.LoadFromMemory(VL_NEW32Bmp, VL_NEW32BmpSize);
    SetIcon(icon);
    createControls();

    // The window answers the user while file data arrive too, not only between replies.
    m_antiFreeze.SetOnlyWhenIdle(false);
    // Every handler captures this, so the client must not outlive the form; the destructor resets
    // it only after the components are gone.
    NMFTP1 = std::make_unique<net::TNMFTP>();
    NMFTP1->OnHostResolved = [this](void* s) { NMFTP1HostResolved(s); };
    NMFTP1->OnInvalidHost = [this](void* s, bool& h) { NMFTP1InvalidHost(s, h); };
    NMFTP1->OnConnectionFailed = [this](void* s) { NMFTP1ConnectionFailed(s); };
    NMFTP1->OnConnect = [this](void* s) { NMFTP1Connect(s); };
    NMFTP1->OnDisconnect = [this](void* s) { NMFTP1Disconnect(s); };
    NMFTP1->OnStatus = [this](void* s, const std::string& t) { NMFTP1Status(s, t); };
    NMFTP1->OnTransactionStart = [this](void* s) { NMFTP1TransactionStart(s); };
    NMFTP1->OnTransactionStop = [this](void* s) { NMFTP1TransactionStop(s); };
    NMFTP1->OnPacketRecvd = [this](void* s) { NMFTP1PacketRecvd(s); };
    NMFTP1->OnPacketSent = [this](void* s) { NMFTP1PacketSent(s); };
    NMFTP1->OnError = [this](void* s, std::uint16_t n, const std::string& m) { NMFTP1Error(s, n, m); };
    NMFTP1->OnSuccess = [this](void* s, net::TTransType t) { NMFTP1Success(s, t); };
    NMFTP1->OnFailure = [this](void* s, bool& h, net::TTransType t) { NMFTP1Failure(s, h, t); };
    NMFTP1->OnUnSupportedFunction = [this](void* s, net::TTransType t) { NMFTP1UnSupportedFunction(s, t); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

TForm1::~TForm1() {
    // The controls go before the client, so a late notification finds no status bar.
    StatusBar1 = nullptr;
    DestroyComponents();
    NMFTP1.reset();
}

// The status bar is aligned to the bottom before the page control takes the client area, so the
// tabs fill what remains above the bar.
void TForm1::createControls() {
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetParent(this);
    StatusBar1->SetAlign(alBottom);
    StatusBar1->SetHeight(19);
    StatusBar1->SetSimplePanel(true);

    PageControl1 = new TPageControl(this);
    PageControl1->SetParent(this);
    PageControl1->SetAlign(alClient);
    PageControl1->SetMultiLine(true);

    // Tab "Parametry": labels at the left of their edits, the proxy labels above theirs.
    TabSheetParametry = new TTabSheet(this);
    TabSheetParametry->SetPageControl(PageControl1);
    TabSheetParametry->SetCaption("Parametry");
    TWinControl* p = TabSheetParametry;
    LabelHost = label(p, "Host", 16, 20);
    EditHost = make<TEdit>(p, 104, 16, 220, 21);
    LabelHostPort = label(p, "Port", 16, 48);
    EditHostPort = make<TEdit>(p, 104, 44, 49, 21);
    LabelUser = label(p, "User ID", 16, 76);
    EditUser = make<TEdit>(p, 104, 72, 220, 21);
    // User ID and password are locked; FormSetFTPParms fills them from the defaults and
    // FormSaveFTPParms never writes them.
    EditUser->SetEnabled(false);
    LabelUserPassword = label(p, "Password", 16, 104);
    EditPassword = make<TEdit>(p, 104, 100, 220, 21);
    EditPassword->SetEnabled(false);
    EditPassword->SetPasswordChar('*');
    CheckBoxProxy = make<TCheckBox>(p, 16, 136, 97, 17);
    CheckBoxProxy->SetCaption("Użyj Proxy"_w);
    // This check is overwritten by FormSetFTPParms, which starts from an unchecked box; OnClick is
    // bound only afterwards.
    CheckBoxProxy->SetChecked(true);
    CheckBoxProxy->OnClick = [this](TObject* s) { CheckBoxProxyClick(s); };
    LabelProxy = label(p, "Proxy Server", 16, 164);
    EditProxy = make<TEdit>(p, 16, 180, 220, 21);
    LabelProxyPort = label(p, "Proxy Port", 256, 164);
    EditProxyPort = make<TEdit>(p, 256, 180, 49, 21);
    LabelRemoteFile = make<TLabel>(p, 16, 224, 80, 13);
    LabelRemoteFile->SetAutoSize(false);
    LabelRemoteFile->SetAlignment(taRightJustify);
    LabelRemoteFile->SetCaption("Zdalny plik");
    EditRemoteFile = make<TEdit>(p, 104, 220, 220, 21);
    LabelHost->SetFocusControl(EditHost);
    LabelHostPort->SetFocusControl(EditHostPort);
    LabelProxy->SetFocusControl(EditProxy);
    LabelProxyPort->SetFocusControl(EditProxyPort);
    // Tab order follows the list: EditHost gets 0 and EditRemoteFile gets 7; labels take no focus
    // and are left out.
    int order = 0;
    for (TWinControl* c :
         std::initializer_list<TWinControl*>{EditHost, EditHostPort, EditUser, EditPassword, CheckBoxProxy,
                                             EditProxy, EditProxyPort, EditRemoteFile})
        c->SetTabOrder(order++);

    // Tab "Co nowego": the commands, the version texts with the verdict, the news text.
    TabSheetCoNowego = new TTabSheet(this);
    TabSheetCoNowego->SetPageControl(PageControl1);
    TabSheetCoNowego->SetCaption("Co nowego");
    TWinControl* n = TabSheetCoNowego;

    // The button panel spans 0 to 60 and the program panel 60 to 274, so the left column ends
    // level with the 274-high news panel at left 186.
    PanelSpeedButtons = make<TPanel>(n, 0, 0, 186, 60);
    PanelSpeedButtons->SetBevelInner(bvLowered);
    SpeedDownload = speedButton(PanelSpeedButtons, 4, 4, 178, 25, glyph(SprawdzBmp, SprawdzBmpSize),
                                "&Sprawdź"_w, "Sprawdź, czy należy zaktualizować Twój program"_w);
    SpeedDownload->OnClick = [this](TObject* s) { SpeedDownloadClick(s); };
    SpeedExit = speedButton(PanelSpeedButtons, 4, 31, 178, 25, glyph(KoniecBmp, KoniecBmpSize), "&Koniec",
                            "Zakończ działanie programu"_w);
    SpeedExit->OnClick = [this](TObject* s) { SpeedExitClick(s); };

    PanelProgram = make<TPanel>(n, 0, 60, 186, 214);
    PanelProgram->SetBevelInner(bvLowered);
    // The version text spans 2 to 106; the bevels at 53 and 104 split it, and TextKomunikat fills
    // 106 to 212 of the 214-high panel.
    TextProgram = make<TLabel>(PanelProgram, 2, 2, 182, 104);
    TextProgram->SetAutoSize(false);
    TextProgram->SetWordWrap(true);
    TextProgram->SetAlignment(taCenter);
    TextProgram->SetCaption("Program");
    TextProgram->SetHint("Szczegóły dotyczące wersji i wdania programu"_w);
    Bevel3 = make<TBevel>(PanelProgram, 2, 53, 182, 2);
    Bevel3->SetShape(bsTopLine);
    Bevel2 = make<TBevel>(PanelProgram, 2, 104, 182, 2);
    Bevel2->SetShape(bsTopLine);
    // Both verdict buttons start at left 3; FormCreate hides them and moves both to (160, 4), so
    // whichever verdict is shown appears in the same spot.
    SpeedProgramOld = speedButton(PanelProgram, 3, 4, 23, 22, glyph(ProgramOldBmp, ProgramOldBmpSize), "",
                                  "Powinieneś zaktualizować program"_w);
    SpeedProgramAkt = speedButton(PanelProgram, 3, 26, 23, 22, glyph(ProgramAktBmp, ProgramAktBmpSize), "",
                                  "Program nie wymaga aktualizacji");
    TextKomunikat = make<TStaticText>(PanelProgram, 2, 106, 182, 106);
    TextKomunikat->SetAutoSize(false);
    TextKomunikat->SetAlignment(taCenter);
    TextKomunikat->SetBorderStyle(sbsSunken);
    TextKomunikat->SetColor(clBtnFace);
    TextKomunikat->Font().SetName("MS Sans Serif");
    TextKomunikat->Font().SetHeight(-13);
    TextKomunikat->Font().SetColor(clWhite);
    // Placeholder caption; FormCreate clears it and drops the sunken border until a verdict is
    // written.
    TextKomunikat->SetCaption("TextKomunikat");
    TextKomunikat->SetHint("Komunikat, sugerujący sposob postępowania"_w);

    PanelRtf = make<TPanel>(n, 186, 0, 251, 274);
    PanelRtf->SetBevelInner(bvLowered);
    LabelRtf = label(PanelRtf, "Informacja o nowościach:"_w, 8, 6);
    RichEditRtf = make<TRichEdit>(PanelRtf, 4, 24, 243, 246);
    RichEditRtf->SetBorderStyle(bsNone);
    RichEditRtf->SetColor(clMenu);
    RichEditRtf->Font().SetName("MS Sans Serif");
    RichEditRtf->Font().SetHeight(-11);
    RichEditRtf->Font().SetCharset(EASTEUROPE_CHARSET);
    RichEditRtf->Font().SetColor(clActiveCaption);
    RichEditRtf->SetScrollBars(ssVertical);
    RichEditRtf->SetTabStop(false);
    RichEditRtf->SetHint("Dodatkowe informacje o aktualizacji na serwerze");
    // Sits over the lower right corner of the rich edit (4..247 by 24..270); FormSetFTPParms hides
    // it and shows it only when the settings carry Velt.
    ButtonTest = make<TButton>(PanelRtf, 168, 244, 75, 25);
    ButtonTest->SetCaption("VELT Test");
    ButtonTest->OnClick = [this](TObject* s) { ButtonTestClick(s); };
}

// SettingsIni must exist before FormSetFTPParms reads it, and the file names that call sets feed
// every path below.
void TForm1::FormCreate(TObject*) {
    PageControl1->SetActivePage(TabSheetCoNowego);
    SettingsIni = std::make_unique<TIniFile>();
    FormSetFTPParms();
    HostIni = std::make_unique<TIniFile>();
    HostProgram = std::make_unique<TProgram>();
    NewsProgram = std::make_unique<TProgram>();
    InfFile = std::make_unique<TInfFile>();
    // Kind 1 marks the INF file and kind 2 the RTF file; download copies it into CurrentKind,
    // which decides which display the notifications build.
    InfFile->Kind = 1;
    RtfFile = std::make_unique<TRtfFile>();
    RtfFile->Kind = 2;

    // The host INI is first read from the program folder for its "Program" key naming the product
    // folder; with no value the program folder is used, so the second SetPath changes nothing.
    const std::string programFolder = ProgramFolder();
    HostIni->MyFile->SetPath(programFolder, HostIniName);
    std::string productFolder = HostIni->ReadString("Program", "Program");
    if (productFolder.empty())
        productFolder = programFolder;
    HostIni->MyFile->SetPath(productFolder, HostIniName);
    // Remote files are taken from the server's pub/news/ folder; the local copies sit in the
    // product folder next to the host INI.
    InfFile->Remote->MyFile->SetPath("pub/news/", InfName);
    InfFile->Local->MyFile->SetPath(productFolder, InfName);
    RtfFile->Remote->MyFile->SetPath("pub/news/", RtfName);
    RtfFile->Local->MyFile->SetPath(productFolder, RtfName);

    // Until a check runs, only the host program's description is shown.
    TextProgram->SetCaption(HostProgramCaption(HostProgram->ReadInfo(*HostIni)));
    TextKomunikat->SetCaption("");
    TextKomunikat->SetBorderStyle(sbsNone);
    Connected = false;
    SpeedProgramAkt->Hide();
    SpeedProgramAkt->SetLeft(160);
    SpeedProgramAkt->SetTop(4);
    SpeedProgramOld->Hide();
    SpeedProgramOld->SetLeft(160);
    SpeedProgramOld->SetTop(4);
}

// Starts from a default TFTPParms and cleared names, so a missing product or settings file leaves
// the defaults in the edits.
void TForm1::FormSetFTPParms() {
    HostIniName.clear();
    InfName.clear();
    RtfName.clear();
    TFTPParms parms;
    EditUser->SetText(kDefaultUser);
    EditPassword->SetText(kDefaultPassword);
    EditHost->SetText(parms.Host);
    EditHostPort->SetText(parms.HostPort);
    CheckBoxProxy->SetChecked(false);
    EditProxy->SetText("");
    EditProxyPort->SetText("");
    EditRemoteFile->SetText("");
    ButtonTest->Hide();

    const std::string programFolder = ProgramFolder();
    const THostProduct* product = DetectHostProduct(*SettingsIni, programFolder);
    // Without a product, SettingsIni keeps no path and the file names stay empty.
    if (!product) {
        Application->MessageBox("W katalogu programu nie ma odpowiedniego pliku INI\n"
                                "Nie mogę sprawdzić, czy należy zaktualizować program"_w,
                                "Błąd"_w, win::MB_OK);
        return;
    }
    HostIniName = product->IniName;
    InfName = product->InfName;
    RtfName = product->RtfName;
    SetCaption(std::string(product->Caption));
    EditRemoteFile->SetText("pub/news/" + RtfName);
    // The settings file is looked for only once a product is known; if it is absent the defaults
    // stay.
    SettingsIni->MyFile->SetPath(programFolder, kSettingsName);
    if (!win::FileExists(SettingsIni->MyFile->FileName))
        return;
    ReadFTPParms(*SettingsIni, parms);
    EditHost->SetText(parms.Host);
    EditHostPort->SetText(parms.HostPort);
    CheckBoxProxy->SetChecked(parms.UseProxy);
    // The proxy fields are filled only when the saved settings use a proxy; otherwise they stay
    // empty.
    if (CheckBoxProxy->Checked()) {
        EditProxy->SetText(parms.Proxy);
        EditProxyPort->SetText(parms.ProxyPort);
    }
    if (parms.Velt)
        ButtonTest->Show();
}

// Saves exactly what the edits show, including a proxy left on or off by the user.
void TForm1::FormSaveFTPParms() {
    TFTPParms parms;
    parms.Host = EditHost->Text();
    parms.HostPort = EditHostPort->Text();
    parms.UseProxy = CheckBoxProxy->Checked();
    parms.Proxy = EditProxy->Text();
    parms.ProxyPort = EditProxyPort->Text();
    // With no product found the settings object names no file: nothing is written anywhere.
    SaveFTPParms(*SettingsIni, parms);
}

// When no check runs, settings are saved only if FormCreate has already made SettingsIni.
void TForm1::FormClose(TObject*, TCloseAction& Action) {
    if (m_checking) {
        // The check is broken off at once (a file being fetched keeps its older copy) and the
        // session closed; the check then closes the window.
        m_closePending = true;
        Action = caNone;
        NMFTP1->Disconnect();
        return;
    }
    if (SettingsIni)
        FormSaveFTPParms();
}

// Frees what FormCreate made; the controls and FTP client go later in the destructor.
void TForm1::FormDestroy(TObject*) {
    NewsProgram.reset();
    HostProgram.reset();
    HostIni.reset();
    SettingsIni.reset();
    InfFile.reset();
    RtfFile.reset();
}

// The Done guard runs however the method leaves, by return or by exception: it clears m_checking
// and carries out a pending close, and that second Close, no longer checking, saves the settings.
void TForm1::SpeedDownloadClick(TObject*) {
    // A click while a check runs (its waits keep the window answering) is ignored.
    if (m_checking)
        return;
    m_checking = true;
    struct Done {
        TForm1* form;
        ~Done() {
            form->m_checking = false;
            if (form->m_closePending) {
                form->m_closePending = false;
                form->Close();
            }
        }
    } done{this};

    try {
        // Connected is set by NMFTP1Connect and cleared by NMFTP1Disconnect, so a later check
        // reuses an open session.
        if (!Connected) {
            FormTryToConnect();
            if (!Connected || m_closePending)
                return;
        }
        // Image mode is the FTP binary type, so both files arrive byte for byte.
        NMFTP1->Mode(net::tmImage);
        // Set before each download so the success notification knows which file it reports.
        CurrentKind = InfFile->Kind;
        download(InfFile->Remote->MyFile->FileName, InfFile->Local->MyFile->FileName);
        CurrentKind = RtfFile->Kind;
        download(RtfFile->Remote->MyFile->FileName, RtfFile->Local->MyFile->FileName);
        // Reached only when both downloads returned without throwing.
        setStatus(*OperationText(net::ttDownload, TOutcome::Success));
    } catch (const net::EIdException&) {
        // Broken off because the window is closing: nothing to report.
        if (!m_closePending)
            throw;
    }
}

// Leaving early on a pending close builds no display in a closing window.
void TForm1::download(const std::string& remote, const std::string& local) {
    // The success notification shows the news; the display is built once per download, so it
    // is built here only when no notification did.
    m_shown = false;
    NMFTP1->Download(remote, local);
    if (m_shown || m_closePending)
        return;
    if (CurrentKind == 1)
        FormShowINF();
    if (CurrentKind == 2)
        FormShowRTF();
}

// Failure is reported once the connect attempt is over; the hourglass and report level always go
// back afterwards.
void TForm1::FormTryToConnect() {
    if (CheckBoxProxy->Checked()) {
        NMFTP1->SetProxy(EditProxy->Text());
        NMFTP1->SetProxyPort(rtl::StrToInt(EditProxyPort->Text()));
    } else {
        NMFTP1->SetProxy("");
    }
    NMFTP1->SetHost(EditHost->Text());
    NMFTP1->SetPort(rtl::StrToInt(EditHostPort->Text()));
    // The report level is raised only for the connect attempt and set back to 1 once it has
    // finished.
    NMFTP1->SetTimeOut(5000);
    NMFTP1->SetUserID(EditUser->Text());
    NMFTP1->SetPassword(EditPassword->Text());
    NMFTP1->SetReportLevel(16);
    FormSetCursors(crHourGlass);
    // The port tested is the proxy port only with the box checked and a proxy name given; for
    // example, a checked box with an empty proxy name tests the host port.
    const bool viaProxy = CheckBoxProxy->Checked() && !EditProxy->Text().empty();
    const int port = viaProxy ? NMFTP1->ProxyPort() : NMFTP1->Port();
    bool failed = false;
    // For example, a port text of "0" gives 0 and fails here without touching the network.
    if (port < 1 || port > 65535) {
        // A port the network cannot have fails as a refused connection does.
        NMFTP1ConnectionFailed(NMFTP1.get());
        failed = true;
    } else {
        // Any exception from Connect counts as a failure, including one caused by FormClose
        // disconnecting mid-attempt.
        try {
            NMFTP1->Connect();
        } catch (...) {
            failed = true;
        }
    }
    // A box is shown unless the window is closing, when the user has already left.
    if (failed && !m_closePending)
        errorBox(kNoConnection);
    NMFTP1->SetReportLevel(1);
    FormSetCursors(crDefault);
    Repaint();
}

// ReadInfo also fills Date, which the comparison below uses; only a strictly newer news date
// advises an update, while equal dates count as current.
void TForm1::FormShowINF() {
    const std::string a = HostProgram->ReadInfo(*HostIni);
    const std::string b = NewsProgram->ReadInfo(*InfFile->Local);
    TextProgram->SetCaption(ProgramsCaption(a, b));
    TextKomunikat->SetCaption("");
    if (NewsProgram->Date > HostProgram->Date) {
        TextKomunikat->SetColor(clInfoBk);
        TextKomunikat->Font().SetColor(clWindowText);
        TextKomunikat->Font().SetName("Arial");
        TextKomunikat->Font().SetSize(10);
        TextKomunikat->SetBorderStyle(sbsNone);
        TextKomunikat->SetCaption(UpdateAdvice());
        SpeedProgramOld->Show();
    } else {
        TextKomunikat->SetColor(clBtnFace);
        TextKomunikat->Font().SetColor(clWindowText);
        TextKomunikat->Font().SetName("Arial");
        TextKomunikat->Font().SetStyle({fsUnderline});
        TextKomunikat->Font().SetSize(10);
        TextKomunikat->SetBorderStyle(sbsNone);
        TextKomunikat->SetCaption(NoUpdateNeeded());
        SpeedProgramAkt->Show();
    }
}

// Reads the local copy fetched into the product folder and gives the rich edit the focus.
void TForm1::FormShowRTF() {
    RichEditRtf->Lines().LoadFromFile(RtfFile->Local->MyFile->FileName);
    RichEditRtf->Lines().Insert(0, " ");
    RichEditRtf->Lines().Delete(0);
    RichEditRtf->SetFocus();
}

// Shows the local copies from an earlier check without touching the network.
void TForm1::ButtonTestClick(TObject*) {
    setStatus("Pobieranie zakończone"_w);
    FormShowRTF();
    FormShowINF();
}

void TForm1::SpeedExitClick(TObject*) {
    Close();
}

void TForm1::CheckBoxProxyClick(TObject*) {
    const bool on = CheckBoxProxy->Checked();
    EditProxy->SetEnabled(on);
    EditProxyPort->SetEnabled(on);
}

// Only the three working areas get the cursor, not the settings tab or the status bar.
void TForm1::FormSetCursors(TCursor cursor) {
    PanelProgram->SetCursor(cursor);
    PanelSpeedButtons->SetCursor(cursor);
    RichEditRtf->SetCursor(cursor);
}

// The destructor nulls StatusBar1 first, so a late notification is dropped here.
void TForm1::setStatus(const std::string& text) {
    if (StatusBar1)
        StatusBar1->SetSimpleText(text);
}

void TForm1::errorBox(const std::string& text) {
    Application->MessageBox(text, "Błąd"_w, win::MB_OK);
}

void TForm1::NMFTP1HostResolved(void*) {
    setStatus("Serwer znaleziony");
}

// Handled is left as the client passed it.
void TForm1::NMFTP1InvalidHost(void*, bool&) {
    errorBox("Nie znaleziono serwera.\nSprawdź adres FTP, modem, itp."_w);
}

void TForm1::NMFTP1ConnectionFailed(void*) {
    errorBox(kNoConnection);
}

// SpeedDownloadClick reads this flag to decide whether to connect.
void TForm1::NMFTP1Connect(void*) {
    setStatus("Uzyskano połączenie z serwerem"_w);
    Connected = true;
}

// Also fires after FormClose's Disconnect, so the next check connects again.
void TForm1::NMFTP1Disconnect(void*) {
    Connected = false;
    setStatus("Przerwano połączenie"_w);
}

void TForm1::NMFTP1Status(void*, const std::string& Status) {
    setStatus(Status);
}

void TForm1::NMFTP1TransactionStart(void*) {
    setStatus("Rozpoczęto przesyłanie danych"_w);
}

void TForm1::NMFTP1TransactionStop(void*) {
    setStatus("Zakończono przesyłanie danych"_w);
}

// For example, 512 bytes of 2048 show as "512 z 2048".
void TForm1::NMFTP1PacketRecvd(void*) {
    setStatus(ProgressText(NMFTP1->BytesRecvd(), NMFTP1->BytesTotal()));
}

void TForm1::NMFTP1PacketSent(void*) {
    setStatus(ProgressText(NMFTP1->BytesSent(), NMFTP1->BytesTotal()));
}

void TForm1::NMFTP1Error(void*, std::uint16_t Errno, const std::string& Errmsg) {
    errorBox(ErrorBoxText(Errno, Errmsg));
}

// A status shows only for transfer types OperationText can name; the display is built for
// downloads alone.
void TForm1::NMFTP1Success(void*, net::TTransType Trans_Type) {
    if (auto text = OperationText(Trans_Type, TOutcome::Success))
        setStatus(*text);
    if (Trans_Type != net::ttDownload)
        return;
    // Tells download() the display is built, for kinds 1 and 2 only.
    m_shown = CurrentKind == 1 || CurrentKind == 2;
    if (CurrentKind == 2)
        FormShowRTF();
    if (CurrentKind == 1)
        FormShowINF();
}

// Only the status changes; Handled is left as passed.
void TForm1::NMFTP1Failure(void*, bool&, net::TTransType Trans_Type) {
    if (auto text = OperationText(Trans_Type, TOutcome::Failure))
        setStatus(*text);
}

// Unlike success and failure, an unsupported function is reported in a dialog, not on the status
// bar.
void TForm1::NMFTP1UnSupportedFunction(void*, net::TTransType Trans_Type) {
    if (auto text = OperationText(Trans_Type, TOutcome::Unsupported))
        ShowMessage(*text);
}

} // namespace VL_NEW32
