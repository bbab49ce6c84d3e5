/*
 * Wraps a QAction in a menu item that can hold child items, either in a container widget given
 * through SetContainer, such as a menu bar, or in a QMenu created on demand that becomes the
 * action's submenu. Setters store each property and mirror it onto the QAction; after destruction
 * begins the action pointer is null, and the mirroring stops. A linked TAction pushes its caption,
 * state, shortcut and image through ActionChanged, and GetParentMenu walks up to the root to find
 * the menu's image list. Triggering the action runs Click, which either executes the linked action
 * or fires OnClick.
 */
#include <vcl/MenuItem.h>

#include "Internal.h"
#include <vcl/Action.h>
#include <vcl/ImageList.h>
#include <vcl/Menu.h>

#include <QAction>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>

#include <algorithm>

namespace vcl {

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {
    detail::ensureQtApplication();
    // A child of the signal context: it goes, and its signals stop, when destruction begins.
    m_qaction = new QAction(SignalContext());
    QObject::connect(m_qaction, &QAction::triggered, SignalContext(), [this] { Click(); });
}

TMenuItem::~TMenuItem() {
    // m_qaction is nulled next so that later setters and UpdateImage leave the action alone;
    // children are only detached here, not deleted.
    MarkDestroying(); // takes the action out of every menu
    m_qaction = nullptr;
    if (m_action)
        m_action->Unlink(this);
    if (m_parent)
        m_parent->Remove(this);
    for (TMenuItem* item : m_items)
        item->m_parent = nullptr;
    m_items.clear();
    delete m_popup;
}

void TMenuItem::SetCaption(const std::string& caption) {
    m_caption = caption;
    if (!m_qaction)
        return;
    // The separator flag is recomputed on each caption change, so a caption can turn an item into
    // a line and back.
    m_qaction->setSeparator(IsLine());
    // A line is only a line: Qt would write the text of a separator beside it.
    m_qaction->setText(IsLine() ? QString() : detail::toQt(caption));
}

void TMenuItem::applyShortCut() {
    if (!m_qaction)
        return;
    if (m_shortCut == scNone) {
        m_qaction->setShortcut(QKeySequence());
        return;
    }
    // The low byte is the key code; the shift, ctrl and alt flag bits are added as Qt modifiers.
    int key = detail::qtKey(static_cast<WORD>(m_shortCut & 0xFF));
    if (m_shortCut & scShift)
        key |= Qt::SHIFT;
    if (m_shortCut & scCtrl)
        key |= Qt::CTRL;
    if (m_shortCut & scAlt)
        key |= Qt::ALT;
    m_qaction->setShortcut(QKeySequence(key));
    // The shortcut fires whenever the item's window is active, even with its menu closed.
    m_qaction->setShortcutContext(Qt::WindowShortcut);
}

void TMenuItem::SetShortCut(TShortCut shortCut) {
    m_shortCut = shortCut;
    applyShortCut();
}

void TMenuItem::SetEnabled(bool value) {
    m_enabled = value;
    if (m_qaction)
        m_qaction->setEnabled(value); // a disabled action's shortcut does nothing
}

void TMenuItem::SetVisible(bool value) {
    m_visible = value;
    if (m_qaction)
        m_qaction->setVisible(value);
}

void TMenuItem::SetChecked(bool value) {
    m_checked = value;
    if (m_qaction) {
        // An unchecked item stays checkable once it has ever been checked.
        m_qaction->setCheckable(value || m_qaction->isCheckable());
        m_qaction->setChecked(value);
    }
}

void TMenuItem::SetImageIndex(int index) {
    m_imageIndex = index;
    UpdateImage();
}

void TMenuItem::UpdateImage() {
    if (!m_qaction)
        return;
    TMenu* menu = GetParentMenu();
    TImageList* images = menu ? menu->Images() : nullptr;
    // A missing menu, image list or image gives an empty icon.
    const QImage& image = images ? images->Image(m_imageIndex) : QImage();
    m_qaction->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    // Children share the root menu's image list, so they are refreshed too.
    for (TMenuItem* item : m_items)
        item->UpdateImage();
}

void TMenuItem::SetAction(TAction* action) {
    // Returning early on the same action avoids linking it twice; a null action unlinks but keeps
    // the copied properties.
    if (action == m_action)
        return;
    if (m_action)
        m_action->Unlink(this);
    m_action = action;
    if (action) {
        action->Link(this);
        ActionChanged();
    }
}

void TMenuItem::ActionChanged() {
    if (!m_action)
        return;
    SetCaption(m_action->Caption());
    SetEnabled(m_action->Enabled());
    SetVisible(m_action->Visible());
    SetShortCut(m_action->ShortCut());
    SetImageIndex(m_action->ImageIndex());
    // The hint is only stored; there is no Qt counterpart to update.
    m_hint = m_action->Hint();
}

TMenuItem* TMenuItem::Items(int index) const {
    return m_items[detail::checkedIndex(index, Count())];
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this)
        return;
    // Validates index before the item leaves its old parent.
    detail::checkedIndex(index, Count() + 1);
    if (item->m_parent)
        item->m_parent->Remove(item);
    place(item, index);
}

void TMenuItem::place(TMenuItem* item, int index) {
    m_items.insert(m_items.begin() + index, item);
    item->m_parent = this;
    QWidget* container = Container();
    if (container && item->m_qaction) {
        // The action of the item now after the new one is the insertion point; nullptr appends.
        // Inserting at 1 among 3 items checks m_items[2].
        QAction* before =
            index + 1 < Count() ? m_items[static_cast<std::size_t>(index + 1)]->m_qaction : nullptr;
        container->insertAction(before, item->m_qaction);
    }
    // The item may now belong to a different menu with a different image list.
    item->UpdateImage();
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    item->m_parent = nullptr;
    // Reads the fields directly rather than calling Container(), so removal never creates a popup.
    if (QWidget* container = m_container ? m_container : m_popup; container && item->m_qaction)
        container->removeAction(item->m_qaction);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* top = this;
    while (top->m_parent)
        top = top->m_parent;
    // Only the root's m_menu is read; it stays null for a tree no menu owns.
    return top->m_menu;
}

void TMenuItem::SetContainer(QWidget* container) {
    m_container = container;
    for (TMenuItem* item : m_items) {
        if (item->m_qaction)
            container->addAction(item->m_qaction);
    }
}

// Creates the popup on first use and makes it the action's submenu; during destruction none is
// created, and the result can be null.
QWidget* TMenuItem::Container() {
    if (m_container)
        return m_container;
    if (!m_popup && !Destroying()) {
        m_popup = new QMenu();
        if (m_qaction)
            m_qaction->setMenu(m_popup);
    }
    return m_popup;
}

void TMenuItem::Click() {
    if (Destroying() || !m_enabled)
        return;
    // An action with an OnExecute handler takes precedence over OnClick.
    if (m_action && m_action->OnExecute)
        m_action->Execute();
    else
        Fire(OnClick, this);
}

} // namespace vcl
