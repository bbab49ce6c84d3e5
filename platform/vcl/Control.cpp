/*
 * Links each VCL control to a Qt widget, and holds the control-side state that it mirrors onto
 * that widget: parent, alignment, visibility, font, colour, hint, cursor and popup menu. The
 * widget is bound back to its control so that Qt-side code can find it. When Qt destroys the
 * widget, the control's pointer is cleared, which is why most methods check m_widget first. A
 * change of parent brings realignment and the inherited font and hint settings with it. The
 * destructor unhooks the control from its menu and its parent before it deletes the widget. The
 * detail helpers cover painting, palette colours, cursors and accelerator letters.
 */
#include <vcl/Control.h>

#include "Internal.h"
#include <vcl/Form.h>
#include <vcl/PopupMenu.h>
#include <vcl/WinControl.h>

#include <runtime/SysUtils.h>

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace vcl {

namespace detail {
namespace {
class PaintedWidget : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        // Paint is only called while a control is still bound to this widget; the control's
        // destructor unbinds it before deleting the widget.
        if (TControl* control = controlOf(this)) {
            QPainter p(this);
            control->Paint(p);
        }
    }
};
} // namespace

QWidget* makePaintedWidget() {
    // Qt needs its application object to exist before any widget is created.
    ensureQtApplication();
    return new PaintedWidget();
}

void setPaletteColor(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles, TColor color) {
    QPalette pal = widget->palette();
    for (QPalette::ColorRole role : roles) {
        if (role == QPalette::WindowText || role == QPalette::Text || role == QPalette::ButtonText) {
            // A disabled control's text stays grey whatever colour its font has.
            pal.setColor(QPalette::Active, role, toQColor(color));
            pal.setColor(QPalette::Inactive, role, toQColor(color));
            pal.setColor(QPalette::Disabled, role, toQColor(clGrayText));
        } else {
            // Other roles take the colour in every state group.
            pal.setColor(role, toQColor(color));
        }
    }
    widget->setPalette(pal);
}

Qt::CursorShape qtCursor(TCursor cursor) {
    switch (cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crDrag:
        return Qt::DragMoveCursor;
    case crNo:
        return Qt::ForbiddenCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    default:
        // Cursors with no listed Qt equivalent fall back to the arrow; SetCursor handles crDefault
        // before it reaches this point.
        return Qt::ArrowCursor;
    }
}

TWinControl* winControlOf(const QObject* widget) {
    TControl* c = controlOf(widget);
    return c ? c->AsWinControl() : nullptr;
}

TForm* formOf(const QObject* widget) {
    TControl* c = controlOf(widget);
    return c ? c->AsForm() : nullptr;
}

char accelChar(const std::string& caption) {
    // The loop stops one character short of the end because a trailing "&" has no letter after it.
    // For example, in "Save && &Exit" the doubled pair is skipped and 'E' is returned.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return rtl::AnsiUpperChar(caption[i + 1]);
        ++i; // "&&" is a plain "&"
    }
    return 0;
}

bool isAccel(WORD key, TShiftState shift, const std::string& caption) {
    // Only Alt on its own counts, and only 7-bit keys, because the letter is compared as a single
    // byte. For example, Alt with key 0x53 matches the caption "&Save", whose letter is
    // upper-cased to 'S'.
    if (shift != TShiftState{ssAlt} || key == 0 || key > 0x7F)
        return false;
    const char c = accelChar(caption);
    return c != 0 && static_cast<unsigned char>(c) == key;
}
} // namespace detail

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), m_widget(widget) {
    // A widget with the vclForm property is a window: it starts hidden and is never parented to
    // its owner.
    const bool window = widget->property("vclForm").toBool();
    m_visible = !window;
    detail::bindControl(widget, this);
    detail::watchWidget(widget);
    // Qt can destroy the widget first, for instance together with its Qt parent. Clearing m_widget
    // then turns later calls into no-ops instead of touching freed memory.
    QObject::connect(widget, &QObject::destroyed, SignalContext(), [this] { m_widget = nullptr; });
    m_font.OnChange = [this] {
        // A font change made from outside ends the control's following of its parent's font; a
        // change applied by parentFontChanged keeps that link.
        if (!m_applyingParentFont)
            m_parentFont = false;
        FontChanged();
    };
    m_widget->setFont(detail::toQFont(m_font));
    // A control made by a form (or panel) sits on it until told otherwise; windows stand alone.
    if (TWinControl* p = owner ? owner->AsWinControl() : nullptr; p && !window)
        SetParent(p);
}

TControl::~TControl() {
    // Destruction is marked first so that the context's connections, including the destroyed
    // handler, are cut before the widget is deleted below.
    MarkDestroying();
    if (m_popupMenu)
        m_popupMenu->RemoveClient(this);
    if (m_parent)
        m_parent->removeControl(this);
    m_parent = nullptr;
    if (m_widget) {
        // The control is unbound and its event filter removed before the widget is deleted, so
        // events raised during deletion do not reach this half-destroyed control.
        detail::bindControl(m_widget, nullptr);
        m_widget->removeEventFilter(detail::controlEventFilter());
        delete m_widget;
        m_widget = nullptr;
    }
}

void TControl::SetParent(TWinControl* parent) {
    // Setting the same parent again does nothing, so the control is never inserted twice.
    if (parent == m_parent)
        return;
    if (m_parent)
        m_parent->removeControl(this);
    m_parent = parent;
    // Without a widget, the new parent is only recorded and is not told about the control.
    if (!m_widget)
        return;
    if (parent) {
        parent->insertControl(this);
        parent->InsertChildWidget(this);
        if (m_parentFont)
            parentFontChanged(parent->Font());
        if (m_parentShowHint)
            UpdateHint();
        if (m_align != alNone)
            parent->Realign();
    } else {
        // With no parent, the widget becomes a top-level widget of its own.
        m_widget->setParent(nullptr);
    }
}

int TControl::Left() const {
    return m_widget ? m_widget->x() : 0;
}
int TControl::Top() const {
    return m_widget ? m_widget->y() : 0;
}
int TControl::Width() const {
    return m_widget ? m_widget->width() : 0;
}
int TControl::Height() const {
    return m_widget ? m_widget->height() : 0;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (!m_widget)
        return;
    if (m_widget->isWindow()) {
        // A window's Left/Top are its outer corner, frame included, as x()/y() read them back;
        // its size is that inside the frame.
        m_widget->resize(std::max(0, width), std::max(0, height));
        m_widget->move(left, top);
    } else {
        m_widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
    }
    // Moving or resizing an aligned control asks its parent to realign its children.
    if (m_align != alNone && m_parent)
        m_parent->Realign();
}

void TControl::SetAlign(TAlign align) {
    if (align == m_align)
        return;
    m_align = align;
    if (m_parent)
        m_parent->Realign();
}

bool TControl::Showing() const {
    return m_widget && m_widget->isVisible();
}

void TControl::SetVisible(bool visible) {
    // m_visible records the request even when there is no widget.
    m_visible = visible;
    if (m_widget)
        m_widget->setVisible(visible);
    if (m_align != alNone && m_parent)
        m_parent->Realign();
}

void TControl::SetName(const std::string& name) {
    TComponent::SetName(name);
    if (m_widget)
        m_widget->setObjectName(detail::toQt(name));
}

void TControl::SetEnabled(bool enabled) {
    m_enabled = enabled;
    if (m_widget)
        m_widget->setEnabled(enabled);
}

void TControl::SetColor(TColor color) {
    m_color = color;
    ColorChanged();
}

void TControl::ColorChanged() {
    if (!m_widget)
        return;
    detail::setPaletteColor(m_widget, {QPalette::Window}, m_color);
    // Without auto-fill, Qt does not paint the Window role behind a child widget, so the colour
    // would never appear.
    m_widget->setAutoFillBackground(true);
}

void TControl::FontChanged() {
    if (!m_widget)
        return;
    m_widget->setFont(detail::toQFont(m_font));
    detail::setPaletteColor(m_widget, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText},
                            m_font.Color());
}

void TControl::parentFontChanged(const TFont& font) {
    if (!m_parentFont)
        return;
    m_applyingParentFont = true;
    m_font = font; // raises OnChange, which applies it
    m_applyingParentFont = false;
}

void TControl::SetHint(const std::string& hint) {
    m_hint = hint;
    UpdateHint();
}

bool TControl::ShowHint() const {
    const TControl* c = this;
    // The walk goes up while each control defers to its parent, and the first control with a
    // setting of its own decides. If even the topmost control defers, no hint is shown. For
    // example, a deferring button on a panel whose ShowHint is true gives true.
    while (c->m_parentShowHint && c->m_parent)
        c = c->m_parent;
    return c->m_parentShowHint ? false : c->m_showHint;
}

void TControl::SetShowHint(bool value) {
    m_showHint = value;
    m_parentShowHint = false;
    UpdateHint();
}

void TControl::UpdateHint() {
    if (m_widget)
        m_widget->setToolTip(ShowHint() ? detail::toQt(m_hint) : QString());
    // Children that follow their parent's setting are refreshed recursively, because their
    // effective value may just have changed.
    if (TWinControl* w = AsWinControl()) {
        for (TControl* child : w->m_controls) {
            if (child->m_parentShowHint)
                child->UpdateHint();
        }
    }
}

void TControl::SetCursor(TCursor cursor) {
    m_cursor = cursor;
    if (!m_widget)
        return;
    if (cursor == crDefault)
        m_widget->unsetCursor();
    else
        m_widget->setCursor(detail::qtCursor(cursor));
}

bool TControl::DialogChar(WORD, TShiftState) {
    return false;
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    // The old menu forgets this control before the new menu is recorded.
    if (m_popupMenu)
        m_popupMenu->RemoveClient(this);
    m_popupMenu = menu;
    if (!m_widget)
        return;
    // Connections go through a context of their own, made again with each menu.
    delete m_widget->findChild<QObject*>(QStringLiteral("vclPopupLink"), Qt::FindDirectChildrenOnly);
    if (!menu) {
        m_widget->setContextMenuPolicy(Qt::DefaultContextMenu);
        return;
    }
    menu->AddClient(this);
    m_widget->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* link = new QObject(m_widget);
    link->setObjectName(QStringLiteral("vclPopupLink"));
    QObject::connect(m_widget, &QWidget::customContextMenuRequested, link, [this](const QPoint& at) {
        // The state is checked again when the right-click arrives, because the menu may have been
        // cleared or the control destroyed since the connection was made.
        if (m_popupMenu && !Destroying() && m_widget) {
            // The signal gives a point in the widget's own coordinates, and PopupFor is given
            // screen coordinates.
            const QPoint global = m_widget->mapToGlobal(at);
            m_popupMenu->PopupFor(this, global.x(), global.y());
        }
    });
}

void TControl::Click() {
    Fire(OnClick, this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    Fire(OnMouseDown, this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    Fire(OnMouseUp, this, button, shift, x, y);
}

void TControl::MouseClicked() {
    // Mouse clicks are dropped while click events are off or the control is disabled; a call to
    // Click from code skips both checks.
    if (m_clickEvents && m_enabled)
        Click();
}

void TControl::MouseDoubleClicked() {
    if (m_clickEvents && m_enabled)
        Fire(OnDblClick, this);
}

void TControl::Repaint() {
    if (!m_widget)
        return;
    // Every control in the subtree prepares before the synchronous repaint, so children painted
    // along with this widget see fresh state.
    prepareRepaintTree();
    m_widget->repaint();
}

void TControl::Paint(QPainter&) const {}

void TControl::Invalidate() {
    if (m_widget)
        m_widget->update();
}

TForm* TControl::ParentForm() const {
    const TControl* c = this;
    // The walk climbs to the topmost parent; the result is null when that control is not a form.
    while (c->m_parent)
        c = c->m_parent;
    return const_cast<TControl*>(c)->AsForm();
}

void TControl::prepareRepaintTree() {
    PrepareRepaint();
    if (TWinControl* w = AsWinControl()) {
        for (TControl* child : w->m_controls)
            child->prepareRepaintTree();
    }
}

} // namespace vcl
