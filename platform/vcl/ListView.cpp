/*
 * Presents a flat QTreeWidget as a report-style list: TListColumns adds header sections, and
 * TListItems keeps one TListItem wrapper per top-level tree row. Each TListItem holds its caption
 * in column 0 of its row and keeps its sub-items in a Cells list that rewrites columns 1 onward
 * after every change. The view turns Qt's current-item and click signals into OnChange and
 * OnClick, and reads selection and scroll state back from the widget rather than keeping its own
 * copies. Wrappers must be released before the rows they point to, which is why Delete, Clear and
 * the destructor run in that order.
 */
#include <vcl/ListView.h>

#include "Internal.h"
#include <vcl/Application.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace vcl {

namespace {
// Builds a flat, single-selection list: no expand decoration, one cell selected at a time, no edit
// triggers, and zero columns until TListColumns::Add creates them.
QTreeWidget* makeTreeWidget() {
    detail::ensureQtApplication();
    auto* t = new QTreeWidget();
    t->setRootIsDecorated(false);
    t->setItemsExpandable(false);
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(false);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectItems);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setColumnCount(0);
    t->header()->setStretchLastSection(false);
    t->header()->setSectionsMovable(false);
    t->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return t;
}

// Can return null, so every caller checks it before touching the widget.
QTreeWidget* treeOf(const TListView* view) {
    return view->WidgetAs<QTreeWidget>();
}
} // namespace

// ---- columns -----------------------------------------------------------------------------

void TListColumn::SetCaption(const std::string& caption) {
    m_caption = caption;
    if (QTreeWidget* t = treeOf(m_view))
        t->headerItem()->setText(m_index, detail::toQt(caption));
}

// Reports 0 when there is no widget.
int TListColumn::Width() const {
    QTreeWidget* t = treeOf(m_view);
    return t ? t->columnWidth(m_index) : 0;
}

void TListColumn::SetWidth(int width) {
    if (QTreeWidget* t = treeOf(m_view))
        t->setColumnWidth(m_index, width);
}

// The new index is the count before the push, so adding to two columns gives index 2 and a column
// count of 3, with an empty header and a width of 50.
TListColumn* TListColumns::Add() {
    int index = Count();
    m_columns.push_back(std::make_unique<TListColumn>(m_view, index));
    if (QTreeWidget* t = treeOf(m_view)) {
        t->setColumnCount(index + 1);
        t->headerItem()->setText(index, QString());
        t->setColumnWidth(index, 50);
    }
    return m_columns.back().get();
}

// ---- rows --------------------------------------------------------------------------------

class TListItem::Cells : public TStrings {
  public:
    // Sub-items live in m_texts, and each mutation repaints the whole row through show().
    explicit Cells(TListItem* item) : m_item(item) {}

    int Count() const override { return static_cast<int>(m_texts.size()); }
    std::string Get(int index) const override { return m_texts[detail::checkedIndex(index, Count())]; }
    void Put(int index, const std::string& s) override {
        m_texts[detail::checkedIndex(index, Count())] = s;
        show();
    }
    void Insert(int index, const std::string& s) override {
        // Count() + 1 lets index equal Count(), which appends.
        m_texts.insert(m_texts.begin() + detail::checkedIndex(index, Count() + 1), s);
        show();
    }
    void Delete(int index) override {
        m_texts.erase(m_texts.begin() + detail::checkedIndex(index, Count()));
        show();
    }
    void Clear() override {
        m_texts.clear();
        show();
    }

  private:
    // Column k + 1 shows sub-item k; columns past the last sub-item are empty.
    void show() {
        QTreeWidgetItem* row = m_item->Row();
        // Clears columns the row already had beyond the sub-items: with 4 columns and one
        // sub-item, column 1 gets the text and columns 2 and 3 are emptied.
        int columns = std::max(row->columnCount(), Count() + 1);
        for (int c = 1; c < columns; ++c)
            row->setText(c, c - 1 < Count() ? detail::toQt(m_texts[static_cast<std::size_t>(c - 1)])
                                            : QString());
    }

    TListItem* m_item;
    std::vector<std::string> m_texts;
};

TListItem::TListItem(TListView* view, QTreeWidgetItem* row)
    : m_view(view), m_row(row), m_subItems(std::make_unique<Cells>(this)) {}

TListItem::~TListItem() = default;

// The caption is not cached; it is read from column 0 of the Qt row.
std::string TListItem::Caption() const {
    return detail::fromQt(m_row->text(0));
}
void TListItem::SetCaption(const std::string& caption) {
    m_row->setText(0, detail::toQt(caption));
}
TStrings& TListItem::SubItems() {
    return *m_subItems;
}
const TStrings& TListItem::SubItems() const {
    return *m_subItems;
}

// A linear search through the view's items; returns -1 if this item is not among them.
int TListItem::Index() const {
    return m_view->Items().IndexOf(this);
}
bool TListItem::Selected() const {
    return m_row->isSelected();
}

TListItem* TListItems::Add() {
    QTreeWidget* t = treeOf(m_view);
    // Giving the tree as the parent makes the row a top-level item that is appended to the widget.
    auto* row = new QTreeWidgetItem(t);
    row->setFlags(m_view->ReadOnly() ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled)
                                     : (Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable));
    m_items.push_back(std::make_unique<TListItem>(m_view, row));
    return m_items.back().get();
}

void TListItems::Delete(int index) {
    // The row pointer is taken and the index checked before the wrapper is erased, and the row is
    // deleted last, so no wrapper is left pointing at a freed row.
    QTreeWidgetItem* row = m_items[detail::checkedIndex(index, Count())]->Row();
    m_items.erase(m_items.begin() + index);
    delete row;
}

void TListItems::Clear() {
    // Wrappers go before t->clear() deletes the rows they reference.
    m_items.clear();
    if (QTreeWidget* t = treeOf(m_view))
        t->clear();
}

int TListItems::IndexOf(const TListItem* item) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == item)
            return static_cast<int>(i);
    }
    return -1;
}

// ---- the view ----------------------------------------------------------------------------

TListView::TListView(TComponent* owner)
    : TWinControl(owner, makeTreeWidget()), m_columns(this), m_items(this) {
    // Keeps the current position and sets the default size of 250 by 150.
    SetBounds(Left(), Top(), 250, 150);
    SetColor(clWindow);
    // Any change of the current item, including one made by keyboard, fires OnChange.
    QObject::connect(treeOf(this), &QTreeWidget::currentItemChanged, SignalContext(),
                     [this](QTreeWidgetItem*, QTreeWidgetItem*) { Fire(OnChange, this); });
    QObject::connect(treeOf(this), &QTreeWidget::itemClicked, SignalContext(),
                     [this](QTreeWidgetItem*, int) { Fire(OnClick, this); });
}

TListView::~TListView() {
    // The rows belong to the widget; the items that wrap them go first.
    m_items = TListItems(this);
}

void TListView::SetViewStyle(TViewStyle style) {
    m_viewStyle = style;
}

// Derived from the widget's selection behaviour; false without a widget.
bool TListView::RowSelect() const {
    QTreeWidget* t = treeOf(this);
    return t && t->selectionBehavior() == QAbstractItemView::SelectRows;
}

void TListView::SetRowSelect(bool value) {
    if (QTreeWidget* t = treeOf(this)) {
        t->setSelectionBehavior(value ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        // Focus is drawn across the whole row only while whole rows are selected.
        t->setAllColumnsShowFocus(value);
    }
}

bool TListView::ShowColumnHeaders() const {
    QTreeWidget* t = treeOf(this);
    return t && !t->isHeaderHidden();
}

TListItem* TListView::Selected() const {
    QTreeWidget* t = treeOf(this);
    if (!t)
        return nullptr;
    QTreeWidgetItem* current = t->currentItem();
    // A current item that is not selected does not count as the selection.
    if (!current || !current->isSelected())
        return nullptr;
    for (int i = 0; i < m_items.Count(); ++i) {
        if (m_items[i]->Row() == current)
            return m_items[i];
    }
    return nullptr;
}

int TListView::TopIndex() const {
    QTreeWidget* t = treeOf(this);
    if (!t || t->topLevelItemCount() == 0)
        return 0;
    // Forces pending layout so that indexAt sees the rows as they are now.
    t->doItemsLayout();
    // The row under the viewport's top-left corner is the first visible one; 0 if there is none.
    QModelIndex top = t->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void TListView::ColorChanged() {
    // QPalette::Base is the role behind the list's background.
    if (Widget())
        detail::setPaletteColor(Widget(), {QPalette::Base}, Color());
}

void TListView::PrepareRepaint() {
    if (QTreeWidget* t = treeOf(this))
        t->doItemsLayout();
}

} // namespace vcl
