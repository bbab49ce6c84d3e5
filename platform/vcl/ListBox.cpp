#include <vcl/ListBox.h>

#include "Internal.h"
#include <vcl/Application.h>

#include <runtime/SysUtils.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vcl {

namespace detail {

// The platform's single-selection list box, where Qt's item view differs from it: receiving
// the focus selects nothing (Qt would make the first row current); only the left button
// selects, following the pointer over the lines while held, and the click is told when it
// comes up, wherever the pointer then is; a press below the last line does nothing; the user
// cannot take the selection away (Qt's Ctrl+click and Ctrl+Space drop it); a letter selects
// the next line that starts with it after the selected one. A selection the user makes is
// told apart from one the program makes.
class ListWidget : public QListWidget {
  public:
    // The user is pressing the mouse (from a left press on a line to its release) or a key
    // inside the list right now.
    bool mouseDown = false;
    bool keyDown = false;
    // The left button came up after a press on a line.
    std::function<void()> clicked;

    void keyboardSearch(const QString& search) override {
        const int n = count();
        if (search.isEmpty() || n == 0)
            return;
        const QString letter = search.left(1);
        const QList<QListWidgetItem*> selected = selectedItems();
        const int from = selected.isEmpty() ? -1 : row(selected.front());
        for (int step = 1; step <= n; ++step) {
            const int next = (from + step) % n;
            if (item(next)->text().startsWith(letter, Qt::CaseInsensitive)) {
                if (next != from)
                    selectRow(model()->index(next, 0));
                return;
            }
        }
    }

  protected:
    void focusInEvent(QFocusEvent* event) override {
        const bool hadCurrent = currentIndex().isValid();
        QListWidget::focusInEvent(event);
        if (!hadCurrent && selectedItems().isEmpty())
            selectionModel()->clearCurrentIndex();
    }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        // The right button leaves the selection to the context menu; the middle one does nothing.
        if (event->button() != Qt::LeftButton)
            return;
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid())
            return; // below the last line
        mouseDown = true;
        selectRow(index);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        event->accept();
        const QPoint at = event->position().toPoint();
        if (!mouseDown || !viewport()->rect().contains(at))
            return;
        const QModelIndex index = indexAt(at);
        if (index.isValid())
            selectRow(index);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() != Qt::LeftButton || !mouseDown)
            return;
        mouseDown = false;
        if (clicked)
            clicked();
    }
    // The second press of a double click selects as the first did; its release is a click too.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        mousePressEvent(event);
        if (!mouseDown)
            return;
        const QModelIndex index = currentIndex();
        Q_EMIT doubleClicked(index);
        Q_EMIT activated(index);
    }
    void keyPressEvent(QKeyEvent* event) override {
        keyDown = true;
        // Space selects nothing and, with Ctrl, drops nothing.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select)
            event->accept();
        else
            QListWidget::keyPressEvent(event);
        keyDown = false;
    }
    // Whatever the modifiers, a line the user reaches becomes the one selected line.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
        if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        return command;
    }

  private:
    void selectRow(const QModelIndex& index) {
        if (selectionModel()->isSelected(index) && currentIndex() == index)
            return;
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    }
};

} // namespace detail

namespace {
constexpr int kObjectRole = Qt::UserRole + 1;

QListWidget* makeListWidget() {
    auto* w = detail::makeWidget<detail::ListWidget>();
    w->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w->setSelectionMode(QAbstractItemView::SingleSelection);
    w->setUniformItemSizes(true);
    w->setIconSize(QSize(16, 16)); // the platform's small icons
    w->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->setFrameShape(QFrame::Panel);
    w->setFrameShadow(QFrame::Sunken);
    return w;
}
} // namespace

// The lines, kept in the widget itself so that what the user sees is what the program reads.
class TListBox::Lines : public TStrings {
  public:
    explicit Lines(TListBox* box) : m_box(box) {}

    int Count() const override { return list() ? list()->count() : 0; }
    std::string Get(int index) const override {
        detail::checkedIndex(index, Count());
        return detail::fromQt(list()->item(index)->text());
    }
    void Put(int index, const std::string& s) override {
        detail::checkedIndex(index, Count());
        list()->item(index)->setText(detail::toQt(s));
    }
    void Insert(int index, const std::string& s) override {
        detail::checkedIndex(index, Count() + 1);
        list()->insertItem(index, detail::toQt(s));
    }
    void Delete(int index) override {
        detail::checkedIndex(index, Count());
        delete list()->takeItem(index);
    }
    void Clear() override {
        if (!list())
            return;
        // Dropping a selection notifies; Qt's reset of the rows would drop it silently.
        list()->clearSelection();
        list()->clear();
    }
    int Add(const std::string& s) override {
        if (!m_box->Sorted())
            return TStrings::Add(s);
        int existing = -1;
        const int index = SortedAddIndex(s, rtl::TDuplicates::dupAccept, existing);
        Insert(index, s);
        return index;
    }
    void* GetObject(int index) const override {
        detail::checkedIndex(index, Count());
        return list()->item(index)->data(kObjectRole).value<void*>();
    }
    void PutObject(int index, void* object) override {
        detail::checkedIndex(index, Count());
        list()->item(index)->setData(kObjectRole, QVariant::fromValue(object));
    }

  protected:
    void SetUpdateState(bool updating) override {
        if (list())
            list()->setUpdatesEnabled(!updating);
    }

  private:
    QListWidget* list() const { return m_box->WidgetAs<QListWidget>(); }

    TListBox* m_box;
};

TListBox::TListBox(TComponent* owner)
    : TWinControl(owner, makeListWidget()), m_lines(std::make_unique<Lines>(this)) {
    SetColor(clWindow);
    auto* list = static_cast<detail::ListWidget*>(Widget());
    // The selection, not Qt's current row, is the selected line.
    QObject::connect(list, &QListWidget::itemSelectionChanged, SignalContext(), [this, list] {
        const int index = ItemIndex();
        SelectionChanged();
        // A navigation key that selects a line notifies as a click does.
        if (list->keyDown && index >= 0)
            ItemClick();
    });
    // Every click on a line, also on the line already selected.
    list->clicked = [this] { ItemClick(); };
    QObject::connect(list, &QListWidget::itemDoubleClicked, SignalContext(),
                     [this](QListWidgetItem*) { Fire(OnDblClick, this); });
}

bool TListBox::UserSelecting() const {
    auto* list = static_cast<detail::ListWidget*>(Widget());
    return list && (list->mouseDown || list->keyDown);
}

void TListBox::ItemClick() {
    Click();
}

TListBox::~TListBox() {
    if (auto* list = static_cast<detail::ListWidget*>(Widget()))
        list->clicked = nullptr;
}

TStrings& TListBox::Items() {
    return *m_lines;
}
const TStrings& TListBox::Items() const {
    return *m_lines;
}

int TListBox::TopIndex() const {
    auto* list = WidgetAs<QListWidget>();
    if (!list || list->count() == 0)
        return 0;
    list->doItemsLayout();
    QModelIndex top = list->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : list->verticalScrollBar()->value();
}

void TListBox::SetTopIndex(int index) {
    auto* list = WidgetAs<QListWidget>();
    if (!list || index < 0 || index >= list->count())
        return;
    list->doItemsLayout();
    list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
}

int TListBox::ItemIndex() const {
    auto* list = WidgetAs<QListWidget>();
    if (!list)
        return -1;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

void TListBox::SetItemIndex(int index) {
    auto* list = WidgetAs<QListWidget>();
    if (!list)
        return;
    if (index >= 0 && index < list->count()) {
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    } else {
        list->clearSelection();
        list->selectionModel()->clearCurrentIndex();
    }
}

void TListBox::SetSorted(bool sorted) {
    m_sorted = sorted;
    if (!sorted)
        return;
    TStringList lines;
    lines.Assign(*m_lines);
    lines.SetDuplicates(rtl::TDuplicates::dupAccept);
    lines.SetSorted(true);
    m_lines->BeginUpdate();
    m_lines->Clear();
    for (int i = 0; i < lines.Count(); ++i) {
        m_lines->Insert(i, lines[i]);
        m_lines->PutObject(i, lines.GetObject(i));
    }
    m_lines->EndUpdate();
}

int TListBox::ItemHeight() const {
    auto* list = WidgetAs<QListWidget>();
    if (!list)
        return 0;
    if (list->count() > 0)
        return list->sizeHintForRow(0);
    return list->fontMetrics().height();
}

void TListBox::SetIntegralHeight(bool value) {
    m_integralHeight = value;
    SetBounds(Left(), Top(), Width(), m_askedHeight >= 0 ? m_askedHeight : Height());
}

void TListBox::SetBounds(int left, int top, int width, int height) {
    m_askedHeight = height;
    TWinControl::SetBounds(left, top, width, fittedHeight(height));
}

int TListBox::fittedHeight(int asked) const {
    auto* list = WidgetAs<QListWidget>();
    const int line = ItemHeight();
    if (!m_integralHeight || !list || line <= 0)
        return asked;
    const int frame = 2 * list->frameWidth();
    return std::max(1, (asked - frame) / line) * line + frame;
}

void TListBox::FontChanged() {
    TWinControl::FontChanged();
    // The lines' height follows the font.
    if (m_integralHeight && m_askedHeight >= 0)
        TWinControl::SetBounds(Left(), Top(), Width(), fittedHeight(m_askedHeight));
}

void TListBox::PrepareRepaint() {
    if (auto* list = WidgetAs<QListWidget>())
        list->doItemsLayout();
}

void TListBox::ColorChanged() {
    if (Widget())
        detail::setPaletteColor(Widget(), {QPalette::Base, QPalette::Window}, Color());
}

} // namespace vcl
