/*
 * A push button with an optional flat look, drawn entirely by its own Paint. A private widget
 * passes Qt paint, hover and left-button press and release events to the control, which stores
 * them in m_hot and m_pressed and asks for a repaint. The caption, flat and glyph setters store
 * their value and invalidate. Paint fills the background, draws a raised or sunken edge, and
 * centres the glyph and caption together as m_layout arranges them. DialogChar turns a matching
 * accelerator key into Click.
 */
#include <vcl/SpeedButton.h>

#include "Internal.h"
#include <vcl/ImageList.h>

#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace vcl {

namespace {
// Reports the mouse over and pressed states for the flat look.
class SpeedButtonWidget : public QWidget {
  protected:
    // Each handler first checks for a control, because the widget may have none and the event is
    // then ignored.
    TControl* control() const { return detail::controlOf(this); }
    void paintEvent(QPaintEvent*) override {
        if (TControl* b = control()) {
            QPainter p(this);
            b->Paint(p);
        }
    }
    void enterEvent(QEnterEvent*) override {
        if (TControl* b = control())
            b->MouseHover(true);
    }
    void leaveEvent(QEvent*) override {
        if (TControl* b = control())
            b->MouseHover(false);
    }
    // Only the left button changes the pressed state.
    void mousePressEvent(QMouseEvent* e) override {
        if (TControl* b = control(); b && e->button() == Qt::LeftButton)
            b->MouseHeld(true);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (TControl* b = control(); b && e->button() == Qt::LeftButton)
            b->MouseHeld(false);
    }
};

// Draws a one-pixel bevel: highlight on the top and left with shadow on the bottom and right for a
// raised edge, and the two colours swapped when sunken.
void edge(QPainter& p, QRect r, bool sunken) {
    p.setPen(detail::toQColor(sunken ? clBtnShadow : clBtnHighlight));
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(detail::toQColor(sunken ? clBtnHighlight : clBtnShadow));
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}
} // namespace

TSpeedButton::TSpeedButton(TComponent* owner)
    : TControl(owner, detail::makeWidget<SpeedButtonWidget>()), m_glyph(std::make_unique<QImage>()) {
    // Keeps the current position and applies the default size of 23 by 22.
    SetBounds(Left(), Top(), 23, 22);
    SetClickEvents(true);
    detail::setAccessibleRole(Widget(), QAccessible::PushButton, false);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetCaption(const std::string& caption) {
    m_caption = caption;
    // The accessible name is the caption with its mnemonic marker removed.
    detail::setAccessibleText(Widget(), detail::mnemonicFree(detail::captionText(caption)));
    Invalidate();
}

void TSpeedButton::SetFlat(bool value) {
    m_flat = value;
    Invalidate();
}

const QImage& TSpeedButton::Glyph() const {
    return *m_glyph;
}

void TSpeedButton::SetGlyph(const QImage& glyph) {
    *m_glyph = glyph;
    Invalidate();
}

void TSpeedButton::SetGlyph(const TImageList& images, int index) {
    SetGlyph(images.Image(index));
}

void TSpeedButton::MouseHover(bool over) {
    m_hot = over;
    Invalidate();
}

void TSpeedButton::MouseHeld(bool down) {
    m_pressed = down;
    Invalidate();
}

// Returns false when the key is not the caption's accelerator or the button is disabled, so that
// the key can be offered to other controls.
bool TSpeedButton::DialogChar(WORD key, TShiftState shift) {
    if (!detail::isAccel(key, shift, m_caption) || !Enabled())
        return false;
    Click();
    return true;
}

void TSpeedButton::Paint(QPainter& p) const {
    const QRect r(0, 0, Width(), Height());
    p.fillRect(r, detail::toQColor(Color()));
    // The sunken look also needs the cursor over the button, so a button dragged off while held is
    // drawn raised again.
    const bool down = m_pressed && m_hot && Enabled();
    // A flat button shows its edge only while hot and enabled; a normal button always shows it.
    if (!m_flat || (m_hot && Enabled()))
        edge(p, r.adjusted(0, 0, -1, -1), down);

    const QString text = detail::captionText(m_caption);
    const QFontMetrics fm(p.font());
    const QSize textSize = text.isEmpty() ? QSize() : fm.size(Qt::TextShowMnemonic, text);
    const QSize glyphSize = m_glyph->isNull() ? QSize() : m_glyph->size();
    const bool vertical = m_layout == blGlyphTop || m_layout == blGlyphBottom;
    // The spacing applies only when there are both a glyph and a caption.
    const int gap = glyphSize.isEmpty() || textSize.isEmpty() ? 0 : m_spacing;
    const int w =
        vertical ? std::max(glyphSize.width(), textSize.width()) : glyphSize.width() + gap + textSize.width();
    const int h = vertical ? glyphSize.height() + gap + textSize.height()
                           : std::max(glyphSize.height(), textSize.height());
    // With a 16 by 16 glyph, a 30 by 13 caption, spacing 4 and glyph-left layout, w is 50 and h is
    // 16, so in a 75 by 22 button the block starts at (12, 3).
    QPoint origin((r.width() - w) / 2, (r.height() - h) / 2);
    if (down)
        origin += QPoint(1, 1);
    QPoint glyphAt, textAt;
    switch (m_layout) {
    case blGlyphLeft:
        glyphAt = origin + QPoint(0, (h - glyphSize.height()) / 2);
        textAt = origin + QPoint(glyphSize.width() + gap, (h - textSize.height()) / 2);
        break;
    case blGlyphRight:
        textAt = origin + QPoint(0, (h - textSize.height()) / 2);
        glyphAt = origin + QPoint(textSize.width() + gap, (h - glyphSize.height()) / 2);
        break;
    case blGlyphTop:
        glyphAt = origin + QPoint((w - glyphSize.width()) / 2, 0);
        textAt = origin + QPoint((w - textSize.width()) / 2, glyphSize.height() + gap);
        break;
    case blGlyphBottom:
        textAt = origin + QPoint((w - textSize.width()) / 2, 0);
        glyphAt = origin + QPoint((w - glyphSize.width()) / 2, textSize.height() + gap);
        break;
    }
    if (!m_glyph->isNull()) {
        if (Enabled()) {
            p.drawImage(glyphAt, *m_glyph);
        } else {
            // A disabled glyph is drawn in greyscale at 40% opacity, and full opacity is restored
            // so the caption is not faded.
            p.setOpacity(0.4);
            p.drawImage(glyphAt, m_glyph->convertToFormat(QImage::Format_Grayscale8));
            p.setOpacity(1.0);
        }
    }
    if (!text.isEmpty()) {
        p.setPen(detail::toQColor(Enabled() ? Font().Color() : clGrayText));
        p.drawText(QRect(textAt, textSize), Qt::TextShowMnemonic | Qt::AlignCenter, text);
    }
}

} // namespace vcl
