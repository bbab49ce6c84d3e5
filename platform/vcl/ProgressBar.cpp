/*
 * Wraps a Qt progress bar whose range and position live in the control's own fields. Each setter
 * keeps min <= max with the position between them, then show() copies all three to the widget.
 */
#include <vcl/ProgressBar.h>

#include "Internal.h"

#include <QProgressBar>

#include <algorithm>

namespace vcl {

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner, detail::makeWidget<QProgressBar>()) {
    auto* bar = WidgetAs<QProgressBar>();
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    SetTabStop(false);
    SetBounds(Left(), Top(), 150, 16);
    show();
}

void TProgressBar::show() {
    if (auto* bar = WidgetAs<QProgressBar>()) {
        bar->setRange(m_min, m_max);
        bar->setValue(m_position);
    }
}

void TProgressBar::SetMin(int v) {
    m_min = v;
    // Raising min past max drags max along: SetMin(200) with max 100 gives the range 200..200.
    m_max = std::max(m_max, v);
    m_position = std::clamp(m_position, m_min, m_max);
    show();
}

void TProgressBar::SetMax(int v) {
    m_max = v;
    m_min = std::min(m_min, v);
    m_position = std::clamp(m_position, m_min, m_max);
    show();
}

void TProgressBar::SetPosition(int v) {
    m_position = std::clamp(v, m_min, m_max);
    show();
}

} // namespace vcl
