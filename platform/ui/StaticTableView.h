#pragma once

#include "platform/ui/SceneAdapter.h"
#include "platform/ui/TableView.h"  // IndexPath

#include <gtkmm/listbox.h>
#include <gtkmm/listboxrow.h>
#include <gtkmm/revealer.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vantelo::ui {

class StaticTableView;

class StaticTableViewDelegate {
public:
    virtual ~StaticTableViewDelegate() = default;
    // The height of a row: StaticTableView::automaticDimension (this default)
    // keeps the row as the scene lays it out; 0 collapses it. An override
    // answers its own rows and returns this base answer for the others.
    virtual double heightForRowAtIndexPath(StaticTableView& tableView, const IndexPath& indexPath);
    // A tap on a row, or Enter or Space on it. The row counts as selected
    // until deselectRowAtIndexPath.
    virtual void didSelectRowAtIndexPath(StaticTableView& tableView, const IndexPath& indexPath);
};

// A table whose rows are laid out in the scene file: the list boxes under the
// bound widget, in the order of the file, are its sections (a GtkListBox with
// the "boxed-list" style, or the one inside an AdwPreferencesGroup), and
// their rows its rows. The bound widget may itself be the one list box.
//
// Rows collapse by their heights: a row the delegate gives height 0 is
// collapsed (no height, not focusable, hidden from assistive technology).
// The delegate is asked when it is set, on reloadData (no animation) and on
// endUpdates, which animates each row that opens or closes (at once when
// animations are off).
class StaticTableView : public SceneAdapter {
public:
    static constexpr double automaticDimension = -1.0;

    explicit StaticTableView(Gtk::Widget& root);

    Gtk::Widget& widget() { return root_; }

    // A weak reference: the controller that owns the scene outlives the table.
    // Asks it for the heights at once.
    void setDelegate(StaticTableViewDelegate* delegate);
    StaticTableViewDelegate* delegate() const { return delegate_; }

    std::int64_t numberOfSections() const { return static_cast<std::int64_t>(sections_.size()); }
    std::int64_t numberOfRowsInSection(std::int64_t section) const;
    // The row of the scene at that place; nullptr outside the table.
    Gtk::ListBoxRow* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const Gtk::ListBoxRow& cell) const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // Together, with nothing or changes of the delegate's answers between:
    // the heights are asked again and the changes animated. They nest; the
    // outermost endUpdates applies.
    void beginUpdates();
    void endUpdates();
    // Asks the heights again and applies them without animation.
    void reloadData();

    // Whether the row is collapsed (or closing) since the last answers.
    bool isRowCollapsed(const IndexPath& indexPath) const;

private:
    struct Row {
        Gtk::ListBoxRow* cell = nullptr;
        // Made around the row's content when the row first collapses.
        Gtk::Revealer* revealer = nullptr;
        bool collapsed = false;
        bool canFocus = true;
        bool canTarget = true;
    };
    struct Section {
        Gtk::ListBox* list = nullptr;
        std::vector<Row> rows;
    };

    void findSections(Gtk::Widget& widget);
    void rowActivated(Gtk::ListBoxRow* cell, std::int64_t section);
    void applyHeights(bool animated);
    void setCollapsed(Section& section, Row& row, bool collapsed, bool animated);
    void wrapInRevealer(Row& row);
    void hideIfClosed(const Row* row);
    void moveFocusOutOf(Section& section, const Row& row);
    const Row* rowAt(const IndexPath& indexPath) const;

    Gtk::Widget& root_;
    StaticTableViewDelegate* delegate_ = nullptr;
    // Laid out once, by the constructor: signals hold pointers to the rows.
    std::vector<Section> sections_;
    std::optional<IndexPath> selected_;
    int updateDepth_ = 0;
};

}  // namespace vantelo::ui
