/*
 * Runs a modal TFileDialogForm configured from the dialog's title, options, filter, initial folder
 * and proposed name, and on OK copies back the chosen file name and read-only state. ExtendForm
 * runs just before showing and FormClosing just after closing; both do nothing here. Afterwards
 * the current directory is either restored or moved to the chosen file's folder, then OnClose
 * fires.
 */
#include <vcl/OpenDialog.h>

#include <vcl/Application.h>
#include <vcl/CheckBox.h>
#include <vcl/DirectoryListBox.h>
#include <vcl/Edit.h>
#include <vcl/FileDialogForm.h>
#include <vcl/FileDialogTexts.h>
#include <vcl/FilterComboBox.h>

#include <runtime/FileNames.h>
#include <windows/Windows.h>

#include <algorithm>
#include <memory>

namespace vcl {

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

TOpenDialog::~TOpenDialog() = default;

const char* TOpenDialog::DefaultTitle() const {
    return FileDialogTexts::OpenTitle;
}

void TOpenDialog::ExtendForm(TFileDialogForm&) {}

void TOpenDialog::FormClosing(TFileDialogForm&) {}

bool TOpenDialog::Execute() {
    const std::string before = win::GetCurrentDirectory();
    auto form = std::make_unique<TFileDialogForm>(nullptr, SaveKind() ? TFileDialogForm::TKind::Save
                                                                      : TFileDialogForm::TKind::Open);
    form->AfterConstruction();
    form->SetCaption(m_title.empty() ? DefaultTitle() : m_title);
    form->SetOverwritePrompt(m_options.Contains(ofOverwritePrompt));
    form->ReadOnlyCheck->SetVisible(!m_options.Contains(ofHideReadOnly));
    form->ReadOnlyCheck->SetChecked(m_options.Contains(ofReadOnly));
    form->FilterCombo->SetFilter(m_filter);
    // The filter index is 1-based and is clamped to the combo's range: 0 selects the first filter,
    // and 5 with three filters selects the third.
    form->FilterCombo->SetItemIndex(
        std::clamp(m_filterIndex - 1, 0, std::max(0, form->FilterCombo->Count() - 1)));
    if (!m_initialDir.empty())
        form->DirList->SetDirectory(FileDialogFullPath(m_initialDir, form->DirList->Directory()));
    // A proposed name with a folder opens that folder, as far as it exists.
    std::string proposed = m_fileName;
    // The folder is dropped from the proposed name only when SetDirectory accepts it; otherwise
    // the full text is proposed.
    if (const std::string path = rtl::ExtractFilePath(proposed); !path.empty()) {
        if (form->DirList->SetDirectory(FileDialogFullPath(path, form->DirList->Directory())))
            proposed = rtl::ExtractFileName(proposed);
    }
    if (!proposed.empty())
        form->ProposeName(proposed);
    ExtendForm(*form);
    TFileDialogForm* window = form.get();
    // The raw window pointer stays valid because the handler can only run while ShowModal is
    // showing the form.
    form->OnShow = [this, window](TObject*) {
        window->FileNameEdit->SetFocus();
        Fire(OnShow, this);
    };

    // m_form points to the form only while it is shown and during FormClosing.
    m_form = form.get();
    const bool chosen = form->ShowModal() == mrOk;
    FormClosing(*form);
    m_form = nullptr;
    if (chosen) {
        m_fileName = form->FileName();
        // On cancel the options are left as they were.
        if (form->ReadOnlyCheck->Checked())
            m_options << ofReadOnly;
        else
            m_options >> ofReadOnly;
    }
    form.reset();
    // With ofNoChangeDir the directory captured before showing is restored; otherwise only an OK
    // moves it to the chosen file's folder.
    if (m_options.Contains(ofNoChangeDir))
        win::SetCurrentDirectoryA(before.c_str());
    else if (chosen)
        win::SetCurrentDirectoryA(rtl::ExtractFileDir(m_fileName).c_str());
    Fire(OnClose, this);
    return chosen;
}

} // namespace vcl
