// Actions and the lists that hold them.

#include <vcl/Action.h>
#include <vcl/ActionList.h>

#include "Internal.h"
#include <vcl/MenuItem.h>

#include <algorithm>

namespace vcl {

TAction::TAction(TComponent* owner) : TComponent(owner) {
    // Any component may own an action; one owned by an action list joins it (the list's class
    // is for actions alone to know, so it is asked for here rather than by every component).
    if (auto* list = dynamic_cast<TActionList*>(owner))
        SetActionList(list);
}

// Marking the action as destroying first makes Execute return false from here on; the items are
// unhooked over a copy so that changes to m_items during SetAction do not disturb the loop.
TAction::~TAction() {
    MarkDestroying();
    const std::vector<TMenuItem*> items = m_items;
    for (TMenuItem* item : items)
        item->SetAction(nullptr);
    SetActionList(nullptr);
}

// Does nothing when the list is unchanged, and leaves the old list before joining the new one, so
// an action sits in at most one list; nullptr only leaves.
void TAction::SetActionList(TActionList* list) {
    if (list == m_list)
        return;
    if (m_list)
        m_list->RemoveAction(this);
    m_list = list;
    if (m_list)
        m_list->AddAction(this);
}

// Runs f on each linked menu item over a copy of the list, so f may change m_items without
// disturbing the loop.
template <class F> void TAction::forItems(F f) {
    const std::vector<TMenuItem*> items = m_items;
    for (TMenuItem* item : items)
        f(item);
}

// Each setter stores the value and then pushes it to every linked menu item.
void TAction::SetCaption(const std::string& caption) {
    m_caption = caption;
    forItems([&](TMenuItem* i) { i->SetCaption(caption); });
}

void TAction::SetEnabled(bool value) {
    m_enabled = value;
    forItems([&](TMenuItem* i) { i->SetEnabled(value); });
}

void TAction::SetVisible(bool value) {
    m_visible = value;
    forItems([&](TMenuItem* i) { i->SetVisible(value); });
}

void TAction::SetShortCut(TShortCut shortCut) {
    m_shortCut = shortCut;
    forItems([&](TMenuItem* i) { i->SetShortCut(shortCut); });
}

void TAction::SetImageIndex(int index) {
    m_imageIndex = index;
    forItems([&](TMenuItem* i) { i->SetImageIndex(index); });
}

// Returns false without firing when the action is disabled, has no OnExecute or is being
// destroyed, and true once OnExecute has fired.
bool TAction::Execute() {
    if (!m_enabled || !OnExecute || Destroying())
        return false;
    Fire(OnExecute, this);
    return true;
}

// Linking an item twice keeps one entry.
void TAction::Link(TMenuItem* item) {
    if (std::find(m_items.begin(), m_items.end(), item) == m_items.end())
        m_items.push_back(item);
}

void TAction::Unlink(TMenuItem* item) {
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
}

// ---- action list -------------------------------------------------------------------------

TActionList::TActionList(TComponent* owner) : TComponent(owner) {}

// Owned components go first; each action left is then detached over a copy, because
// SetActionList(nullptr) calls RemoveAction, which shrinks m_actions.
TActionList::~TActionList() {
    MarkDestroying();
    DestroyComponents();
    const std::vector<TAction*> actions = m_actions;
    for (TAction* a : actions)
        a->SetActionList(nullptr);
}

// index is checked against ActionCount before the vector is read.
TAction* TActionList::Actions(int index) const {
    return m_actions[detail::checkedIndex(index, ActionCount())];
}

void TActionList::AddAction(TAction* action) {
    if (std::find(m_actions.begin(), m_actions.end(), action) == m_actions.end())
        m_actions.push_back(action);
}

void TActionList::RemoveAction(TAction* action) {
    m_actions.erase(std::remove(m_actions.begin(), m_actions.end(), action), m_actions.end());
}

} // namespace vcl
