#pragma once

#include "platform/GObjectHandle.h"
#include "platform/ui/SceneAdapter.h"

#include <gtkmm/builder.h>
#include <gtkmm/listview.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vantelo::ui {

class TableView;

struct IndexPath {
    std::int64_t section = 0;
    std::int64_t row = 0;

    friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

// One row's content, made from a prototype cell file. Subclasses bind their
// outlets in connectOutlets(); the table fills the cell through its data
// source each time the cell comes to show a row.
class TableViewCell : public sigc::trackable {
public:
    TableViewCell();
    TableViewCell(const TableViewCell&) = delete;
    TableViewCell& operator=(const TableViewCell&) = delete;
    virtual ~TableViewCell();

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The root widget of the cell file ("cell").
    Gtk::Widget* contentView() const { return contentView_; }
    // The list's row widget that shows the cell now; nullptr while the cell
    // shows no row.
    Gtk::Widget* rowWidget() const;
    bool isSelected() const { return selected_; }

    virtual void awakeFromNib() {}
    virtual void setSelected(bool selected, bool animated);

    // What assistive technology announces for the row, read each time the
    // cell is filled. By default the texts of the cell's shown labels in
    // order, joined by ", ".
    virtual std::string accessibilityLabel() const;

protected:
    virtual void connectOutlets(const Glib::RefPtr<Gtk::Builder>& builder) { (void)builder; }

private:
    friend class TableView;
    struct Pool;

    std::string reuseIdentifier_;
    Glib::RefPtr<Gtk::Builder> builder_;
    Gtk::Widget* contentView_ = nullptr;
    TableView* table_ = nullptr;
    Pool* pool_ = nullptr;
    // The list item whose child the content is: the row it shows, or the
    // row it showed last, where it waits to be dequeued again.
    GtkListItem* listItem_ = nullptr;
    std::optional<IndexPath> indexPath_;  // while shown
    unsigned position_ = 0;               // while shown
    std::size_t freeIndex_ = static_cast<std::size_t>(-1);  // in its pool's free list
    bool dequeued_ = false;  // handed to the data source, not yet shown
    bool selected_ = false;
    std::string announcedLabel_;  // last accessible label given to its row
};

// How a table makes the cells of one reuse identifier: the cell file (from the
// bundle, or inline XML for stand-in cells) with its root object "cell", and
// the cell class.
struct CellPrototype {
    std::string reuseIdentifier;
    std::string uiFile;
    std::string uiXml;
    std::function<std::unique_ptr<TableViewCell>()> makeCell;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual std::int64_t numberOfSectionsInTableView(TableView& tableView);
    virtual std::int64_t numberOfRowsInSection(TableView& tableView, std::int64_t section) = 0;
    // A cell dequeued from this table and filled. Asked when the row comes
    // into view, not for every row of the table.
    virtual TableViewCell& cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
};

// A dynamic table over a GtkListView of the scene. The list's model is the
// data source's row count, not one object per row: GTK keeps row widgets for
// the rows in and near view only (about two hundred), and the table fills a
// recycled cell for each of them: the rows in view at once, the others over
// the next frames, and any row before the frame that brings it into view is
// painted. Sections follow one another in one flat list. A list laid into a
// page that scrolls as a whole (no scroller of its own) asks for the height
// of all its rows at the width it gets, wrapped text included.
class TableView : public SceneAdapter {
public:
    explicit TableView(Gtk::ListView& listView);
    ~TableView() override;

    Gtk::ListView& listView() { return listView_; }

    // Weak references: the controller that owns the scene outlives the table.
    void setDataSource(TableViewDataSource* dataSource);
    void setDelegate(TableViewDelegate* delegate);
    TableViewDataSource* dataSource() const { return dataSource_; }
    TableViewDelegate* delegate() const { return delegate_; }

    void registerPrototype(CellPrototype prototype);

    // A cell for the identifier: the one this row's widget showed last if it
    // is free, another free one, or a new one from the prototype. Throws
    // std::invalid_argument for an unknown identifier.
    TableViewCell& dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath& indexPath);
    template <class Cell>
    Cell& dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath& indexPath)
    {
        auto* cell = dynamic_cast<Cell*>(&dequeueReusableCell(reuseIdentifier, indexPath));
        if (!cell)
            throw std::logic_error("prototype \"" + reuseIdentifier + "\" makes cells of another class");
        return *cell;
    }

    // Asks the data source again for the row counts, then for the cells of
    // the rows in view (those near view follow over the next frames). Clears
    // the selection. Before the first call the table loads itself once it is
    // shown (after what the main queue holds then).
    void reloadData();
    void layoutIfNeeded();

    // What the table shows since its last load.
    std::int64_t numberOfSections() const;
    std::int64_t numberOfRowsInSection(std::int64_t section) const;
    // The cell of a row in or near view; nullptr for any other row.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    // True while rows near view still wait to be filled over the coming
    // frames (after a load, GTK keeps far more rows than are in view).
    bool hasRowsToFill() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;

    std::optional<IndexPath> indexPathForSelectedRow() const;
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // Run when the user taps a row or activates it by keyboard, after the row
    // is selected and before the delegate hears of it: the storyboard's segue
    // of the rows.
    void setRowSegue(std::function<void(TableViewCell&)> performSegue);

private:
    void listShown();
    void followPlacement();
    void listRealized();
    void listUnrealized();
    void frameUpdate();
    void frameLaidOut();
    bool inView(GtkListItem* item) const;
    bool nearView(unsigned position) const;
    bool isStale(GtkListItem* item) const;
    void refillStaleRows(std::size_t most);
    void bind(GtkListItem* item);
    void unbind(GtkListItem* item);
    void teardown(GtkListItem* item);
    void fill(GtkListItem* item, unsigned position);
    void empty(GtkListItem* item);
    void show(TableViewCell& cell, GtkListItem* item);
    void detach(TableViewCell& cell);
    void release(TableViewCell& cell);
    void announce(TableViewCell& cell);
    void updateSelectionOfShownCells(bool animated);
    void showSelection(TableViewCell& cell, bool selected, bool animated);
    void rowActivated(unsigned position);
    TableViewCell& makeCell(TableViewCell::Pool& pool);

    std::optional<unsigned> positionOf(const IndexPath& indexPath) const;
    IndexPath indexPathAt(unsigned position) const;
    unsigned selectedPosition() const;

    Gtk::ListView& listView_;
    platform::GObjectHandle<GtkListView> listViewRef_;
    platform::GObjectHandle<GObject> rows_;  // the list model: row count only
    platform::GObjectHandle<GtkNoSelection> selection_;  // GTK's: never selects
    unsigned selectedPosition_ = GTK_INVALID_LIST_POSITION;  // the table's
    platform::GObjectHandle<GtkListItemFactory> factory_;
    std::vector<platform::SignalConnection> connections_;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<TableViewCell::Pool>> pools_;
    std::vector<std::unique_ptr<TableViewCell>> cells_;
    std::unordered_set<GtkListItem*> bound_;              // GTK's rows in and near view
    std::deque<GtkListItem*> stale_;                      // of those, rows out of view still to fill
    GdkFrameClock* frameClock_ = nullptr;                 // while the list is realized
    std::vector<platform::SignalConnection> clockConnections_;
    int staleUntouchedFrames_ = 0;
    bool viewKnown_ = false;  // the rows in view at the last layout
    unsigned viewFirst_ = 0;
    unsigned viewLast_ = 0;
    int placeholderHeight_ = 80;
    std::unordered_map<unsigned, TableViewCell*> shown_;  // by flat position
    std::vector<TableViewCell*> dequeuedNow_;             // handed out since the last fill
    GtkListItem* filling_ = nullptr;
    std::vector<unsigned> sectionStarts_;  // flat position of each section's first row
    unsigned rowCount_ = 0;
    bool loaded_ = false;
    bool firstLoadPosted_ = false;
    std::shared_ptr<TableView*> lifetime_;
    std::function<void(TableViewCell&)> rowSegue_;
};

}  // namespace vantelo::ui
