/*
 * Keeps the ownership tree. Each component registers with its owner when it is constructed and
 * unregisters when it is destroyed, and destroying an owner frees every component it owns, taking
 * them from the end of its list. A QObject made on first use serves as the context for Qt
 * connections. Deleting it when destruction starts cuts those connections before any member is
 * torn down.
 */
#include <vcl/Component.h>

#include <QObject>

#include <algorithm>

namespace vcl {

TComponent::TComponent(TComponent* owner) : m_owner(owner) {
    if (m_owner)
        m_owner->insertComponent(this);
}

TComponent::~TComponent() {
    MarkDestroying();
    DestroyComponents();
    if (m_owner)
        m_owner->removeComponent(this);
}

void TComponent::BeforeDestruction() {
    MarkDestroying();
}

void TComponent::MarkDestroying() {
    m_destroying = true;
    delete m_signals; // cuts its connections first, then takes its Qt children along
    m_signals = nullptr;
}

QObject* TComponent::SignalContext() const {
    // Once destruction has begun, no new context is made and callers get null rather than a fresh
    // object.
    if (!m_signals && !m_destroying)
        m_signals = new QObject();
    return m_signals;
}

void TComponent::DestroyComponents() {
    while (!m_components.empty()) {
        TComponent* c = m_components.back();
        c->m_destroying = true;
        c->Free(); // removes itself from m_components
    }
}

void TComponent::AbandonComponents() {
    // Owned components are released without being freed, and their owner pointer is cleared first
    // so their destructors do not try to unregister.
    for (TComponent* c : m_components)
        c->m_owner = nullptr;
    m_components.clear();
}

void TComponent::removeComponent(TComponent* c) {
    auto it = std::find(m_components.begin(), m_components.end(), c);
    if (it != m_components.end())
        m_components.erase(it);
}

} // namespace vcl
