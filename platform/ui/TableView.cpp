#include "platform/ui/TableView.h"

#include "platform/ui/Builder.h"

#include <gtkmm/separator.h>

#include <algorithm>

namespace vantelo::ui {

TableViewCell::TableViewCell() = default;
TableViewCell::~TableViewCell() = default;

void TableViewCell::setSelected(bool selected, bool animated)
{
    (void)selected;
    (void)animated;
}

std::int64_t TableViewDataSource::numberOfSectionsInTableView(TableView& tableView)
{
    (void)tableView;
    return 1;
}

void TableViewDelegate::didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    (void)tableView;
    (void)indexPath;
}

TableView::TableView(Gtk::ListBox& listBox) : listBox_(listBox)
{
    listBox_.set_selection_mode(Gtk::SelectionMode::SINGLE);
    listBox_.set_activate_on_single_click(true);
    listBox_.signal_row_activated().connect(sigc::mem_fun(*this, &TableView::rowActivated));
    // Like the platform's tables: the first layout asks the data source.
    listBox_.signal_map().connect(sigc::mem_fun(*this, &TableView::layoutIfNeeded));
    listBox_.set_header_func([this](Gtk::ListBoxRow* row, Gtk::ListBoxRow* before) {
        const TableViewCell* cell = cellForRow(row);
        const TableViewCell* previous = cellForRow(before);
        const bool startsSection = cell && previous && cell->indexPath_ && previous->indexPath_ &&
                                   cell->indexPath_->section != previous->indexPath_->section;
        if (startsSection && !row->get_header())
            row->set_header(*Gtk::make_managed<Gtk::Separator>());
        else if (!startsSection && row->get_header())
            row->unset_header();
    });
}

TableView::~TableView()
{
    listBox_.unset_header_func();
    // Rows leave the list through the list, never by being destroyed inside it.
    for (TableViewCell* cell : shown_)
        listBox_.remove(cell->row_);
}

void TableView::setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
void TableView::setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }

void TableView::registerPrototype(CellPrototype prototype)
{
    std::erase_if(prototypes_, [&](const CellPrototype& existing) {
        return existing.reuseIdentifier == prototype.reuseIdentifier;
    });
    prototypes_.push_back(std::move(prototype));
}

TableViewCell& TableView::makeCell(const CellPrototype& prototype)
{
    auto builder = prototype.uiXml.empty() ? loadBuilderFromBundle(prototype.uiFile)
                                           : loadBuilderFromString(prototype.uiXml);
    std::unique_ptr<TableViewCell> cell =
        prototype.makeCell ? prototype.makeCell() : std::make_unique<TableViewCell>();
    cell->reuseIdentifier_ = prototype.reuseIdentifier;
    cell->builder_ = builder;
    cell->table_ = this;
    cell->contentView_ = getWidget<Gtk::Widget>(builder, "cell");
    cell->row_.set_child(*cell->contentView_);
    cell->connectOutlets(builder);
    cell->awakeFromNib();
    cells_.push_back(std::move(cell));
    return *cells_.back();
}

TableViewCell& TableView::dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath& indexPath)
{
    (void)indexPath;
    auto prototype = std::find_if(prototypes_.begin(), prototypes_.end(), [&](const CellPrototype& p) {
        return p.reuseIdentifier == reuseIdentifier;
    });
    if (prototype == prototypes_.end())
        throw std::invalid_argument("no prototype cell with reuse identifier \"" + reuseIdentifier + "\"");

    for (auto& cell : cells_) {
        if (cell->reuseIdentifier_ == reuseIdentifier && !cell->indexPath_ && !cell->dequeued_) {
            cell->dequeued_ = true;
            return *cell;
        }
    }
    TableViewCell& cell = makeCell(*prototype);
    cell.dequeued_ = true;
    return cell;
}

void TableView::layoutIfNeeded()
{
    if (!loaded_ && dataSource_)
        reloadData();
}

void TableView::reloadData()
{
    loaded_ = true;
    for (TableViewCell* cell : shown_) {
        listBox_.remove(cell->row_);
        cell->indexPath_.reset();
        cell->selected_ = false;
    }
    shown_.clear();
    rowsPerSection_.clear();
    for (auto& cell : cells_)
        cell->dequeued_ = false;
    if (!dataSource_)
        return;

    const std::int64_t sections = dataSource_->numberOfSectionsInTableView(*this);
    for (std::int64_t section = 0; section < sections; ++section) {
        const std::int64_t rows = std::max<std::int64_t>(0, dataSource_->numberOfRowsInSection(*this, section));
        rowsPerSection_.push_back(rows);
        for (std::int64_t row = 0; row < rows; ++row) {
            const IndexPath indexPath{section, row};
            TableViewCell& cell = dataSource_->cellForRowAtIndexPath(*this, indexPath);
            if (cell.table_ != this || !cell.dequeued_)
                throw std::logic_error("the data source gave a cell that it did not dequeue from this table");
            cell.dequeued_ = false;
            cell.indexPath_ = indexPath;
            shown_.push_back(&cell);
            listBox_.append(cell.row_);
        }
    }
}

std::int64_t TableView::numberOfSections() const { return static_cast<std::int64_t>(rowsPerSection_.size()); }

std::int64_t TableView::numberOfRowsInSection(std::int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return rowsPerSection_[static_cast<std::size_t>(section)];
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    for (TableViewCell* cell : shown_)
        if (cell->indexPath_ == indexPath)
            return cell;
    return nullptr;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    if (cell.table_ != this)
        return std::nullopt;
    return cell.indexPath_;
}

TableViewCell* TableView::cellForRow(const Gtk::ListBoxRow* row) const
{
    if (!row)
        return nullptr;
    for (TableViewCell* cell : shown_)
        if (&cell->row_ == row || cell->row_.gobj() == row->gobj())
            return cell;
    return nullptr;
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    const TableViewCell* cell = cellForRow(const_cast<Gtk::ListBox&>(listBox_).get_selected_row());
    if (!cell)
        return std::nullopt;
    return cell->indexPath_;
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    TableViewCell* cell = cellForRowAtIndexPath(indexPath);
    if (!cell)
        return;
    for (TableViewCell* other : shown_) {
        if (other != cell && other->selected_) {
            other->selected_ = false;
            other->setSelected(false, animated);
        }
    }
    listBox_.select_row(cell->row_);
    cell->selected_ = true;
    cell->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    TableViewCell* cell = cellForRowAtIndexPath(indexPath);
    if (!cell)
        return;
    listBox_.unselect_row(&cell->row_);
    cell->selected_ = false;
    cell->setSelected(false, animated);
}

void TableView::setRowSegue(std::function<void(TableViewCell&)> performSegue)
{
    rowSegue_ = std::move(performSegue);
}

void TableView::rowActivated(Gtk::ListBoxRow* row)
{
    TableViewCell* cell = cellForRow(row);
    if (!cell || !cell->indexPath_)
        return;
    const IndexPath indexPath = *cell->indexPath_;
    selectRowAtIndexPath(indexPath, false);
    if (rowSegue_)
        rowSegue_(*cell);
    if (delegate_)
        delegate_->didSelectRowAtIndexPath(*this, indexPath);
}

}  // namespace vantelo::ui
