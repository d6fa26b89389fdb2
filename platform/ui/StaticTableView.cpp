/*
 * Turns the list boxes found under a scene widget into fixed sections and rows, then collapses or
 * reopens rows from the heights the delegate returns. Every change of state goes through
 * setCollapsed, which wraps the row's content in a revealer on first use, moves the focus out of a
 * closing row, and hides the row once its revealer has closed. Taps reach the delegate through
 * rowActivated, which also records the selection. Signal bindings point into the row vectors, so
 * those vectors are filled once by the constructor and never resized.
 */
#include "platform/ui/StaticTableView.h"

#include <gtkmm/root.h>

namespace vantelo::ui {

// With no delegate at all, applyHeights uses this same value, so every row stays as it was laid
// out.
double StaticTableViewDelegate::heightForRowAtIndexPath(StaticTableView&, const IndexPath&)
{
    return StaticTableView::automaticDimension;
}

void StaticTableViewDelegate::didSelectRowAtIndexPath(StaticTableView&, const IndexPath&) {}

StaticTableView::StaticTableView(Gtk::Widget& root) : root_(root)
{
    findSections(root_);
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        Section& section = sections_[s];
        // Selection is ours to keep: a boxed list shows none, and arrow keys
        // only move the focus.
        section.list->set_selection_mode(Gtk::SelectionMode::NONE);
        section.list->signal_row_activated().connect(
            sigc::bind(sigc::mem_fun(*this, &StaticTableView::rowActivated), static_cast<std::int64_t>(s)));
        // get_row_at_index returns null past the last row, which ends the loop. The row's focus
        // and target settings are saved here so that a reopened row gets back exactly what the
        // scene gave it.
        for (int r = 0; Gtk::ListBoxRow* cell = section.list->get_row_at_index(r); ++r)
            section.rows.push_back({cell, nullptr, false, cell->get_can_focus(), cell->get_can_target()});
    }
}

void StaticTableView::findSections(Gtk::Widget& widget)
{
    // The search stops at the first list box on each branch, so a list nested inside a row is
    // never made a section of its own.
    if (auto* list = dynamic_cast<Gtk::ListBox*>(&widget)) {
        // Lists inside a row (a picker's columns) belong to the row.
        sections_.push_back({list, {}});
        return;
    }
    for (Gtk::Widget* child = widget.get_first_child(); child; child = child->get_next_sibling())
        findSections(*child);
}

void StaticTableView::setDelegate(StaticTableViewDelegate* delegate)
{
    delegate_ = delegate;
    applyHeights(false);
}

std::int64_t StaticTableView::numberOfRowsInSection(std::int64_t section) const
{
    // An out-of-range section has 0 rows, which lets rowAt reject a bad section and a bad row with
    // a single check.
    if (section < 0 || section >= numberOfSections())
        return 0;
    return static_cast<std::int64_t>(sections_[static_cast<std::size_t>(section)].rows.size());
}

const StaticTableView::Row* StaticTableView::rowAt(const IndexPath& indexPath) const
{
    // For example, {5, 0} in a table of two sections fails here because 0 >= 0 rows.
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section))
        return nullptr;
    return &sections_[static_cast<std::size_t>(indexPath.section)].rows[static_cast<std::size_t>(indexPath.row)];
}

Gtk::ListBoxRow* StaticTableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    const Row* row = rowAt(indexPath);
    return row ? row->cell : nullptr;
}

std::optional<IndexPath> StaticTableView::indexPathForCell(const Gtk::ListBoxRow& cell) const
{
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t r = 0; r < sections_[s].rows.size(); ++r)
            if (sections_[s].rows[r].cell == &cell)
                return IndexPath{static_cast<std::int64_t>(s), static_cast<std::int64_t>(r)};
    return std::nullopt;
}

void StaticTableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    (void)animated;
    // Only the recorded selection is cleared; any other index path leaves it in place.
    if (selected_ == indexPath)
        selected_.reset();
}

bool StaticTableView::isRowCollapsed(const IndexPath& indexPath) const
{
    const Row* row = rowAt(indexPath);
    return row && row->collapsed;
}

void StaticTableView::beginUpdates() { ++updateDepth_; }

void StaticTableView::endUpdates()
{
    // An unmatched endUpdates cannot drive the depth below zero. With begin, begin, end, end, the
    // first end leaves a depth of 1 and does nothing; the second reaches 0 and applies the
    // heights.
    if (updateDepth_ > 0)
        --updateDepth_;
    if (updateDepth_ == 0)
        applyHeights(true);
}

void StaticTableView::reloadData() { applyHeights(false); }

void StaticTableView::rowActivated(Gtk::ListBoxRow* cell, std::int64_t section)
{
    if (!cell)
        return;
    auto indexPath = indexPathForCell(*cell);
    // A row outside the table, or one reported by another section's list, is ignored.
    if (!indexPath || indexPath->section != section)
        return;
    selected_ = indexPath;
    if (delegate_)
        delegate_->didSelectRowAtIndexPath(*this, *indexPath);
}

void StaticTableView::applyHeights(bool animated)
{
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        Section& section = sections_[s];
        for (std::size_t r = 0; r < section.rows.size(); ++r) {
            const IndexPath indexPath{static_cast<std::int64_t>(s), static_cast<std::int64_t>(r)};
            const double height =
                delegate_ ? delegate_->heightForRowAtIndexPath(*this, indexPath) : automaticDimension;
            // Only an exact 0 collapses a row; automaticDimension (-1) or any other height opens
            // it.
            setCollapsed(section, section.rows[r], height == 0.0, animated);
        }
    }
}

void StaticTableView::setCollapsed(Section& section, Row& row, bool collapsed, bool animated)
{
    // A repeated answer changes nothing, so a row that never collapses never gets a revealer.
    if (row.collapsed == collapsed)
        return;
    if (!row.revealer)
        wrapInRevealer(row);
    row.collapsed = collapsed;

    Gtk::ListBoxRow& cell = *row.cell;
    gtk_accessible_update_state(GTK_ACCESSIBLE(cell.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, collapsed, -1);
    if (collapsed) {
        // The focus would be left nowhere once the row is gone.
        moveFocusOutOf(section, row);
        cell.set_can_focus(false);
        cell.set_can_target(false);
    } else {
        cell.set_can_focus(row.canFocus);
        cell.set_can_target(row.canTarget);
        // hideIfClosed may have hidden the row after an earlier close; the row must be visible
        // again for its revealer to open.
        cell.set_visible(true);
    }

    // GtkRevealer changes at once when animations are off or the row is not
    // shown; without animation we ask for that here too.
    const auto transition = row.revealer->get_transition_type();
    if (!animated)
        row.revealer->set_transition_type(Gtk::RevealerTransitionType::NONE);
    row.revealer->set_reveal_child(!collapsed);
    // The saved transition is put back, so later animated changes still slide.
    row.revealer->set_transition_type(transition);
    // The revealer may already have closed at once, in which case child-revealed does not change
    // and the signal handler is not reached.
    hideIfClosed(&row);
}

void StaticTableView::wrapInRevealer(Row& row)
{
    auto* revealer = Gtk::make_managed<Gtk::Revealer>();
    revealer->set_transition_type(Gtk::RevealerTransitionType::SLIDE_DOWN);
    revealer->set_reveal_child(true);
    if (Gtk::Widget* content = row.cell->get_child()) {
        // Keep the content alive while it moves from the row into the revealer.
        g_object_ref(content->gobj());
        row.cell->unset_child();
        revealer->set_child(*content);
        g_object_unref(content->gobj());
    }
    row.cell->set_child(*revealer);
    row.revealer = revealer;
    // Once closed, the row itself goes, so that no empty row and no second
    // separator line are left.
    revealer->property_child_revealed().signal_changed().connect(
        sigc::bind(sigc::mem_fun(*this, &StaticTableView::hideIfClosed), &row));
}

void StaticTableView::hideIfClosed(const Row* row)
{
    // A row reopened before its close finished is no longer collapsed, so the late signal leaves
    // it visible.
    if (row->collapsed && row->revealer && !row->revealer->get_child_revealed())
        row->cell->set_visible(false);
}

void StaticTableView::moveFocusOutOf(Section& section, const Row& row)
{
    Gtk::Root* root = row.cell->get_root();
    Gtk::Widget* focus = root ? root->get_focus() : nullptr;
    if (!focus || (focus != row.cell && !focus->is_ancestor(*row.cell)))
        return;
    // The nearest open row above, else below, else the list itself.
    const auto at = static_cast<std::size_t>(&row - section.rows.data());
    // Counts down from at - 1 to 0; the i-- > 0 form stops at 0 without wrapping the unsigned
    // index.
    for (std::size_t i = at; i-- > 0;)
        if (!section.rows[i].collapsed && section.rows[i].cell->get_visible() && section.rows[i].cell->grab_focus())
            return;
    for (std::size_t i = at + 1; i < section.rows.size(); ++i)
        if (!section.rows[i].collapsed && section.rows[i].cell->get_visible() && section.rows[i].cell->grab_focus())
            return;
    // With no open row left in the section, the list itself takes the focus.
    section.list->grab_focus();
}

}  // namespace vantelo::ui
