// The program's two forms as its start makes them, for the tests of the forms on the offscreen
// platform; each test ends with them gone.
#pragma once

#include "vl_pic32Main.h"
#include "vl_pic32View.h"

#include <vcl/Application.h>

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace pic32test {

// Makes both forms with the folder list on `folder`.
inline void CreateBrowsingForms(const std::string& folder) {
    vcl::Application->SetTitle("vl_pic32");
    vcl::Application->CreateForm(vl_pic32::ImageForm);
    vcl::Application->CreateForm(vl_pic32::ViewForm);
    vl_pic32::ImageForm->DirectoryListBox1->SetDirectory(folder);
}

inline void DestroyBrowsingForms() {
    vcl::Application->ResetForTesting();
    vl_pic32::ImageForm = nullptr;
    vl_pic32::ViewForm = nullptr;
    // The folder list made the picture folder current; it goes with the test.
    if (::chdir("/") != 0)
        ADD_FAILURE() << "chdir";
}

} // namespace pic32test
