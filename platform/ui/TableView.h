#pragma once

#include "platform/ui/SceneAdapter.h"

#include <gtkmm/builder.h>
#include <gtkmm/listbox.h>
#include <gtkmm/listboxrow.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantelo::ui {

class TableView;

struct IndexPath {
    std::int64_t section = 0;
    std::int64_t row = 0;

    friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

// One row of a table, made from a prototype cell file. Subclasses bind their
// outlets in connectOutlets(); the table fills the row through its data source.
class TableViewCell : public sigc::trackable {
public:
    TableViewCell();
    TableViewCell(const TableViewCell&) = delete;
    TableViewCell& operator=(const TableViewCell&) = delete;
    virtual ~TableViewCell();

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The list row that holds the cell's content.
    Gtk::ListBoxRow& row() { return row_; }
    // The root widget of the cell file ("cell").
    Gtk::Widget* contentView() const { return contentView_; }
    bool isSelected() const { return selected_; }

    virtual void awakeFromNib() {}
    virtual void setSelected(bool selected, bool animated);

protected:
    virtual void connectOutlets(const Glib::RefPtr<Gtk::Builder>& builder) { (void)builder; }

private:
    friend class TableView;

    std::string reuseIdentifier_;
    Glib::RefPtr<Gtk::Builder> builder_;
    Gtk::ListBoxRow row_;
    Gtk::Widget* contentView_ = nullptr;
    TableView* table_ = nullptr;
    std::optional<IndexPath> indexPath_;  // while shown
    bool dequeued_ = false;               // handed out, not yet shown
    bool selected_ = false;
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
    // A cell dequeued from this table and filled.
    virtual TableViewCell& cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
};

// A dynamic table over a GtkListBox of the scene. Rows are built all at once
// on each reload (the lists are short); cells are kept and reused by reuse
// identifier across reloads.
class TableView : public SceneAdapter {
public:
    explicit TableView(Gtk::ListBox& listBox);
    ~TableView() override;

    Gtk::ListBox& listBox() { return listBox_; }

    // Weak references: the controller that owns the scene outlives the table.
    void setDataSource(TableViewDataSource* dataSource);
    void setDelegate(TableViewDelegate* delegate);
    TableViewDataSource* dataSource() const { return dataSource_; }
    TableViewDelegate* delegate() const { return delegate_; }

    void registerPrototype(CellPrototype prototype);

    // A cell for the identifier: a free one of an earlier reload, or a new one
    // from the prototype. Throws std::invalid_argument for an unknown identifier.
    TableViewCell& dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath& indexPath);
    template <class Cell>
    Cell& dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath& indexPath)
    {
        auto* cell = dynamic_cast<Cell*>(&dequeueReusableCell(reuseIdentifier, indexPath));
        if (!cell)
            throw std::logic_error("prototype \"" + reuseIdentifier + "\" makes cells of another class");
        return *cell;
    }

    // Asks the data source again for every row. Before the first call the table
    // loads itself when it is first shown.
    void reloadData();
    void layoutIfNeeded();

    // What the table shows since its last load.
    std::int64_t numberOfSections() const;
    std::int64_t numberOfRowsInSection(std::int64_t section) const;
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;

    std::optional<IndexPath> indexPathForSelectedRow() const;
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // Run when the user taps a row, after the row is selected and before the
    // delegate hears of it: the storyboard's segue of the rows.
    void setRowSegue(std::function<void(TableViewCell&)> performSegue);

private:
    void rowActivated(Gtk::ListBoxRow* row);
    TableViewCell* cellForRow(const Gtk::ListBoxRow* row) const;
    TableViewCell& makeCell(const CellPrototype& prototype);

    Gtk::ListBox& listBox_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    std::vector<CellPrototype> prototypes_;
    std::vector<std::unique_ptr<TableViewCell>> cells_;
    std::vector<TableViewCell*> shown_;  // in list order
    std::vector<std::int64_t> rowsPerSection_;
    bool loaded_ = false;
    std::function<void(TableViewCell&)> rowSegue_;
};

}  // namespace vantelo::ui
