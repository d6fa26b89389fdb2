#pragma once

#include "platform/ui/SceneAdapter.h"
#include "platform/ui/View.h"

#include <gtkmm/box.h>
#include <gtkmm/listbox.h>
#include <gtkmm/listboxrow.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantelo::ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual std::int64_t numberOfComponentsInPickerView(PickerView& pickerView) = 0;
    virtual std::int64_t numberOfRowsInComponent(PickerView& pickerView, std::int64_t component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    // A row's title: the attributed title when the delegate gives one, else the plain one.
    virtual std::optional<AttributedString> attributedTitleForRow(PickerView& pickerView, std::int64_t row,
                                                                  std::int64_t component);
    virtual std::optional<std::string> titleForRow(PickerView& pickerView, std::int64_t row,
                                                   std::int64_t component);
    virtual void didSelectRow(PickerView& pickerView, std::int64_t row, std::int64_t component);
};

// A picker in place of the spinning wheel: each component is a column of
// tappable rows in a box of the scene, one row selected. The rows are built
// from the data source when the picker is first shown or reloaded. Choosing a
// row (a tap, Return, or the arrow keys moving the selection, as the wheel
// settling on a row) tells the delegate.
class PickerView : public SceneAdapter {
public:
    explicit PickerView(Gtk::Box& container);
    ~PickerView() override;

    Gtk::Box& widget() { return container_; }

    void setDataSource(PickerViewDataSource* dataSource);
    void setDelegate(PickerViewDelegate* delegate);

    void reloadAllComponents();
    void layoutIfNeeded();

    std::int64_t numberOfComponents() const { return static_cast<std::int64_t>(components_.size()); }
    std::int64_t numberOfRowsInComponent(std::int64_t component) const;
    // -1 when the component has no rows.
    std::int64_t selectedRowInComponent(std::int64_t component) const;
    // Selects from code: the delegate is not told, as with the platform's picker.
    void selectRow(std::int64_t row, std::int64_t component, bool animated);

    // Gives the keyboard focus to the selected row of the first component.
    // False when the picker has no row or cannot take the focus.
    bool becomeFirstResponder();

    // What assistive technology calls the picker and each of its columns.
    void setAccessibilityLabel(std::string label);
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }

    void setShowsSelectionIndicator(bool shows);
    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }

    // The row widget, for a tap in tests; nullptr outside the picker.
    Gtk::ListBoxRow* rowWidget(std::int64_t row, std::int64_t component) const;
    std::string titleText(std::int64_t row, std::int64_t component) const;

private:
    struct Component {
        Gtk::ListBox* list = nullptr;
        std::vector<Gtk::ListBoxRow*> rows;
        std::vector<Gtk::Label*> labels;
        std::int64_t selected = -1;

        // The row's index in the column, -1 for a row not in it.
        std::int64_t indexOf(const Gtk::ListBoxRow* row) const;
    };

    void rowActivated(Gtk::ListBoxRow* row, std::int64_t component);
    void rowSelected(Gtk::ListBoxRow* row, std::int64_t component);
    // The user chose the row: the delegate hears of it when the choice changed.
    void choose(std::int64_t row, std::int64_t component);
    // Selects from code, quietly.
    void showSelection(Component& component);
    void labelComponents();
    void clear();

    Gtk::Box& container_;
    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    std::vector<Component> components_;
    bool loaded_ = false;
    bool showsSelectionIndicator_ = false;
    bool selectingFromCode_ = false;
    std::string accessibilityLabel_;
};

}  // namespace vantelo::ui
