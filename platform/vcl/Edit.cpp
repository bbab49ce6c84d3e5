/*
 * Wraps a Qt line edit as a single-line text control. Each accessor reaches the widget through
 * WidgetAs, and when there is no widget it does nothing or returns an empty or false value. Every
 * change of the widget's text, typed or set through SetText, raises OnChange through the
 * connection made here.
 */
#include <vcl/Edit.h>

#include "Internal.h"

#include <QLineEdit>

namespace vcl {

TEdit::TEdit(TComponent* owner) : TWinControl(owner, detail::makeWidget<QLineEdit>()) {
    SetBounds(Left(), Top(), 121, 21);
    SetColor(clWindow);
    QObject::connect(WidgetAs<QLineEdit>(), &QLineEdit::textChanged, SignalContext(),
                     [this](const QString&) { Fire(OnChange, this); });
}

std::string TEdit::Text() const {
    auto* e = WidgetAs<QLineEdit>();
    return e ? detail::fromQt(e->text()) : std::string();
}

void TEdit::SetText(const std::string& text) {
    if (auto* e = WidgetAs<QLineEdit>())
        e->setText(detail::toQt(text));
}

void TEdit::SetPasswordChar(char c) {
    m_passwordChar = c;
    auto* e = WidgetAs<QLineEdit>();
    if (!e)
        return;
    e->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
    if (c) {
        // The character goes through the same conversion as the text, and the style sheet gets its
        // first UTF-16 unit as a number.
        const QString shown = detail::toQt(std::string(1, c));
        e->setStyleSheet(
            QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(shown.at(0).unicode()));
    } else {
        e->setStyleSheet(QString());
    }
}

bool TEdit::ReadOnly() const {
    auto* e = WidgetAs<QLineEdit>();
    return e && e->isReadOnly();
}

void TEdit::SetReadOnly(bool value) {
    if (auto* e = WidgetAs<QLineEdit>())
        e->setReadOnly(value);
}

void TEdit::SelectAll() {
    if (auto* e = WidgetAs<QLineEdit>())
        e->selectAll();
}

std::string TEdit::SelText() const {
    auto* e = WidgetAs<QLineEdit>();
    return e ? detail::fromQt(e->selectedText()) : std::string();
}

bool TEdit::WantsKey(WORD key, TShiftState shift) const {
    // Return is claimed only with m_wantReturns set and neither Alt nor Ctrl held; otherwise the
    // form's key handling may pass it to its default button.
    return m_wantReturns && key == VK_RETURN && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl);
}

void TEdit::ColorChanged() {
    // Base is the background role a line edit paints its text on.
    if (Widget())
        detail::setPaletteColor(Widget(), {QPalette::Base}, Color());
}

} // namespace vcl
