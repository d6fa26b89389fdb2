/*
 * Shows a picker as one GtkListBox per component, built from a data source and titled by a
 * delegate. reloadAllComponents rebuilds every list. It runs on the first map, or when selectRow
 * or becomeFirstResponder needs rows, if a data source is set, and it keeps each component's
 * previous selection where it still fits. The selection lives in Component::selected.
 * showSelection pushes it to the list with selectingFromCode_ set, so only rows the user picks
 * reach choose and the delegate's didSelectRow.
 */
#include "platform/ui/PickerView.h"

#include <gtkmm/label.h>

#include <algorithm>

namespace vantelo::ui {

// The default delegate gives no titles, so each row falls back to the plain title and then to a
// question mark; didSelectRow does nothing.
std::optional<AttributedString> PickerViewDelegate::attributedTitleForRow(PickerView&, std::int64_t, std::int64_t)
{
    return std::nullopt;
}

std::optional<std::string> PickerViewDelegate::titleForRow(PickerView&, std::int64_t, std::int64_t)
{
    return std::nullopt;
}

void PickerViewDelegate::didSelectRow(PickerView&, std::int64_t, std::int64_t) {}

PickerView::PickerView(Gtk::Box& container) : container_(container)
{
    container_.add_css_class("picker-view");
    // Rows are built lazily, the first time the box is mapped, unless something loaded them
    // before.
    container_.signal_map().connect(sigc::mem_fun(*this, &PickerView::layoutIfNeeded));
}

PickerView::~PickerView() { clear(); }

void PickerView::setDataSource(PickerViewDataSource* dataSource) { dataSource_ = dataSource; }
void PickerView::setDelegate(PickerViewDelegate* delegate) { delegate_ = delegate; }

void PickerView::layoutIfNeeded()
{
    // loaded_ is set by the first reload, so later changes of the data show only after an explicit
    // reloadAllComponents.
    if (!loaded_ && dataSource_)
        reloadAllComponents();
}

void PickerView::clear()
{
    // Rows that go are no choice of the user's.
    selectingFromCode_ = true;
    for (Component& component : components_)
        container_.remove(*component.list);
    components_.clear();
    selectingFromCode_ = false;
}

void PickerView::reloadAllComponents()
{
    loaded_ = true;
    // Selections are saved before clear, so a reload keeps each column's row where it fits: a
    // column on row 5 that now has 3 rows ends on row 2.
    std::vector<std::int64_t> previousSelection;
    for (const Component& component : components_)
        previousSelection.push_back(component.selected);
    clear();
    if (!dataSource_)
        return;

    const std::int64_t count = dataSource_->numberOfComponentsInPickerView(*this);
    for (std::int64_t c = 0; c < count; ++c) {
        Component component;
        component.list = Gtk::make_managed<Gtk::ListBox>();
        component.list->set_hexpand(true);
        component.list->set_selection_mode(Gtk::SelectionMode::SINGLE);
        component.list->set_activate_on_single_click(true);
        component.list->add_css_class("picker-component");
        // Each handler captures its column index c; every reload rebuilds all the columns, so the
        // index matches its list.
        component.list->signal_row_activated().connect(
            [this, c](Gtk::ListBoxRow* row) { rowActivated(row, c); });
        component.list->signal_row_selected().connect(
            [this, c](Gtk::ListBoxRow* row) { rowSelected(row, c); });

        // A negative row count from the data source is taken as no rows.
        const std::int64_t rows = std::max<std::int64_t>(0, dataSource_->numberOfRowsInComponent(*this, c));
        for (std::int64_t r = 0; r < rows; ++r) {
            auto* label = Gtk::make_managed<Gtk::Label>();
            label->set_ellipsize(Pango::EllipsizeMode::END);
            std::optional<AttributedString> title;
            // The attributed title wins; the plain title is asked for only when there is none.
            if (delegate_)
                title = delegate_->attributedTitleForRow(*this, r, c);
            if (!title && delegate_)
                if (auto plain = delegate_->titleForRow(*this, r, c))
                    title = AttributedString{*plain, std::nullopt};
            // The platform's picker shows a question mark for a row without a title.
            setAttributedText(*label, title.value_or(AttributedString{"?", std::nullopt}));

            auto* row = Gtk::make_managed<Gtk::ListBoxRow>();
            row->set_child(*label);
            // The row's accessible name is the label's plain text, without its attributes.
            ui::setAccessibilityLabel(*row, label->get_text());
            component.list->append(*row);
            component.rows.push_back(row);
            component.labels.push_back(label);
        }
        const std::int64_t keep = c < static_cast<std::int64_t>(previousSelection.size()) ? previousSelection[c] : 0;
        // An empty column selects nothing (-1); other columns start on row 0 the first time.
        component.selected = rows == 0 ? -1 : std::clamp<std::int64_t>(keep, 0, rows - 1);
        showSelection(component);
        container_.append(*component.list);
        components_.push_back(std::move(component));
    }
    labelComponents();
}

void PickerView::setAccessibilityLabel(std::string label)
{
    accessibilityLabel_ = std::move(label);
    ui::setAccessibilityLabel(container_, accessibilityLabel_);
    labelComponents();
}

void PickerView::labelComponents()
{
    if (accessibilityLabel_.empty())
        return;
    // With the label "Time", three columns read "Time, column 1" to "Time, column 3";
    // labelComponents runs again after each reload.
    for (std::size_t c = 0; c < components_.size(); ++c) {
        // One column is the picker itself; several are told apart by number.
        const std::string label =
            components_.size() == 1 ? accessibilityLabel_ : accessibilityLabel_ + ", column " + std::to_string(c + 1);
        ui::setAccessibilityLabel(*components_[c].list, label);
    }
}

void PickerView::showSelection(Component& component)
{
    // The flag keeps rowSelected from taking this change as the user's.
    selectingFromCode_ = true;
    if (component.selected >= 0)
        component.list->select_row(*component.rows[static_cast<std::size_t>(component.selected)]);
    else
        component.list->unselect_all();
    selectingFromCode_ = false;
}

bool PickerView::becomeFirstResponder()
{
    layoutIfNeeded();
    // Gives no focus for an empty picker or an empty first column; otherwise focus goes to the
    // first column's selected row.
    if (components_.empty() || components_.front().selected < 0)
        return false;
    const Component& first = components_.front();
    return first.rows[static_cast<std::size_t>(first.selected)]->grab_focus();
}

std::int64_t PickerView::numberOfRowsInComponent(std::int64_t component) const
{
    if (component < 0 || component >= numberOfComponents())
        return 0;
    return static_cast<std::int64_t>(components_[static_cast<std::size_t>(component)].rows.size());
}

std::int64_t PickerView::selectedRowInComponent(std::int64_t component) const
{
    if (component < 0 || component >= numberOfComponents())
        return -1;
    return components_[static_cast<std::size_t>(component)].selected;
}

void PickerView::selectRow(std::int64_t row, std::int64_t component, bool animated)
{
    (void)animated;
    layoutIfNeeded();
    // Out-of-range rows are ignored; a bad column has 0 rows, so every row is rejected for it.
    if (row < 0 || row >= numberOfRowsInComponent(component))
        return;
    Component& target = components_[static_cast<std::size_t>(component)];
    target.selected = row;
    // A selection from code does not reach the delegate.
    showSelection(target);
}

void PickerView::setShowsSelectionIndicator(bool shows)
{
    showsSelectionIndicator_ = shows;
    if (shows)
        container_.add_css_class("shows-selection-indicator");
    else
        container_.remove_css_class("shows-selection-indicator");
}

Gtk::ListBoxRow* PickerView::rowWidget(std::int64_t row, std::int64_t component) const
{
    if (row < 0 || row >= numberOfRowsInComponent(component))
        return nullptr;
    return components_[static_cast<std::size_t>(component)].rows[static_cast<std::size_t>(row)];
}

std::string PickerView::titleText(std::int64_t row, std::int64_t component) const
{
    if (row < 0 || row >= numberOfRowsInComponent(component))
        return {};
    return components_[static_cast<std::size_t>(component)].labels[static_cast<std::size_t>(row)]->get_text();
}

std::int64_t PickerView::Component::indexOf(const Gtk::ListBoxRow* row) const
{
    auto found = std::find(rows.begin(), rows.end(), row);
    // Returns -1 for a row that isn't in this column.
    return found == rows.end() ? -1 : static_cast<std::int64_t>(found - rows.begin());
}

void PickerView::rowActivated(Gtk::ListBoxRow* row, std::int64_t component)
{
    // Activation also covers a click on the row that is already selected, which produces no
    // row-selected signal.
    const std::int64_t index = components_[static_cast<std::size_t>(component)].indexOf(row);
    if (index >= 0)
        choose(index, component);
}

void PickerView::rowSelected(Gtk::ListBoxRow* row, std::int64_t component)
{
    if (selectingFromCode_)
        return;
    Component& target = components_[static_cast<std::size_t>(component)];
    const std::int64_t index = target.indexOf(row);
    if (index < 0) {
        // A wheel always rests on a row: nothing unselects the chosen one.
        showSelection(target);
        return;
    }
    choose(index, component);
}

void PickerView::choose(std::int64_t row, std::int64_t component)
{
    Component& target = components_[static_cast<std::size_t>(component)];
    // A single click both selects and activates a row, so it arrives here twice; the second call
    // finds the row already chosen and reports nothing more.
    if (row == target.selected)
        return;
    target.selected = row;
    showSelection(target);
    if (delegate_)
        delegate_->didSelectRow(*this, row, component);
}

}  // namespace vantelo::ui
