/*
 * Borderless form that shows a picture filling its client area; pressing Escape or clicking the
 * picture closes it.
 */
#include "vl_pic32View.h"

#include "vl_pic32Icons.h"

#include <vcl/Bitmap.h>

#include <runtime/Cp1250.h>

using namespace vcl;

namespace vl_pic32 {

TViewForm* ViewForm = nullptr;

TViewForm::TViewForm(TComponent* owner) : TForm(owner) {
    SetName("ViewForm");
    SetCaption("VELT");
    SetBorderStyle(bsNone);
    SetBounds(100, 100, 292, 273);
    SetPosition(poDefault);
    SetColor(clBtnFace);
    SetKeyPreview(false);
    // The window icon comes from bitmap bytes embedded in the program.
    TBitmap icon;
    icon.LoadFromMemory(VL_PIC32::VL_PIC32ViewBmp, VL_PIC32::VL_PIC32ViewBmpSize);
    SetIcon(icon);
    OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { MyKeyDown(s, key, shift); };

    // The image is owned by the form and aligned to fill it.
    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetAlign(alClient);
    Image1->OnClick = [this](TObject* s) { ImageClick(s); };
}

void TViewForm::MyKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        Close();
        // Clearing Key marks the Escape press as handled after closing.
        Key = 0;
    }
}

void TViewForm::ImageClick(TObject*) {
    Close();
}

} // namespace vl_pic32
