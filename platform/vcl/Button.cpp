/*
 * Wraps a Qt push button as a VCL button. A Qt click runs Click, which gives any modal result to
 * the parent form before it fires OnClick. The Default and Cancel flags are registered with the
 * parent form, and the destructor withdraws both so that the form keeps no pointer to a destroyed
 * button. Through DialogChar, Alt plus the caption's accelerator letter focuses the button and
 * clicks it.
 */
#include <vcl/Button.h>

#include "Internal.h"
#include <vcl/Application.h>
#include <vcl/Form.h>

#include <QKeyEvent>
#include <QPushButton>

namespace vcl {

namespace {
// Enter on a focused button presses it, as Space does.
class ButtonWidget : public QPushButton {
  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Enter combined with Alt or Ctrl is not treated as a press; such keys go to QPushButton's
        // own handling unchanged.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

QPushButton* makeButtonWidget() {
    auto* b = detail::makeWidget<ButtonWidget>();
    // With auto-default off, Qt does not hand default status to whichever button has focus;
    // default status comes only from SetDefault.
    b->setAutoDefault(false);
    return b;
}
} // namespace

TButton::TButton(TComponent* owner) : TWinControl(owner, makeButtonWidget()) {
    SetBounds(Left(), Top(), 75, 25);
    auto* button = WidgetAs<QPushButton>();
    QObject::connect(button, &QPushButton::clicked, SignalContext(), [this] { Click(); });
}

TButton::~TButton() {
    if (TForm* form = ParentForm()) {
        form->setDefaultButton(this, false);
        form->setCancelButton(this, false);
    }
}

void TButton::SetCaption(const std::string& caption) {
    m_caption = caption;
    if (auto* button = WidgetAs<QPushButton>())
        button->setText(detail::toQt(caption)); // "&" makes the mnemonic (Alt+letter)
}

bool TButton::Default() const {
    auto* button = WidgetAs<QPushButton>();
    return button && button->isDefault();
}

void TButton::SetDefault(bool value) {
    if (auto* button = WidgetAs<QPushButton>())
        button->setDefault(value);
    if (TForm* form = ParentForm())
        form->setDefaultButton(this, value);
}

void TButton::SetCancel(bool value) {
    m_cancel = value;
    if (TForm* form = ParentForm())
        form->setCancelButton(this, value);
}

void TButton::Click() {
    // A nonzero modal result is set on the form before OnClick fires, so the handler runs with the
    // form's result already chosen.
    if (TForm* form = ParentForm(); form && m_modalResult != mrNone)
        form->SetModalResult(m_modalResult);
    Fire(OnClick, this);
}

bool TButton::DialogChar(WORD key, TShiftState shift) {
    // The button only acts if Alt plus its accelerator letter was pressed and it can take focus;
    // otherwise the key is passed on by returning false.
    if (!detail::isAccel(key, shift, m_caption) || !CanFocus())
        return false;
    SetFocus();
    Click();
    return true;
}

bool TButton::WantsKey(WORD key, TShiftState shift) const {
    return key == VK_RETURN && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl);
}

} // namespace vcl
