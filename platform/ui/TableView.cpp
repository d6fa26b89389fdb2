#include "platform/ui/TableView.h"

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/ui/Builder.h"

#include <fmt/format.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <iterator>
#include <limits>

namespace vantelo::ui {

namespace {

constexpr std::size_t notFree = static_cast<std::size_t>(-1);

// Rows out of view filled again per frame after a reload: a few milliseconds
// of layout each.
constexpr std::size_t rowsRefilledPerFrame = 24;
// Rows filled at once on either side of the rows in view (or of the first
// row, before the list has been laid out): a screenful and more.
constexpr unsigned rowsFilledAroundView = 24;

// The table's list model: as many rows as the data source gave at the last
// load, and no object per row. GTK asks for the items of the rows it shows;
// each is made then and kept only while GTK holds it, and asked again for a
// row it still holds, the model hands back the same object. A row's item
// never changes, so a reload tells GTK only of a change in the count, and the
// table refills the rows that GTK keeps itself: GTK 4.8 answers a change of
// every item by asking for every item of the list, to find where its focused
// row went.
struct TableRows {
    GObject parent;
    guint count;
    std::unordered_map<guint, GObject*>* itemAt;
    std::unordered_map<GObject*, guint>* positionOf;
};

struct TableRowsClass {
    GObjectClass parentClass;
};

gpointer tableRowsParentClass = nullptr;

TableRows* asRows(gpointer instance) { return reinterpret_cast<TableRows*>(instance); }

void rowItemGone(gpointer data, GObject* item)
{
    TableRows* rows = asRows(data);
    auto found = rows->positionOf->find(item);
    if (found == rows->positionOf->end())
        return;
    rows->itemAt->erase(found->second);
    rows->positionOf->erase(found);
}

GType rowsItemType(GListModel*) { return G_TYPE_OBJECT; }

guint rowsCount(GListModel* model) { return asRows(model)->count; }

gpointer rowsItem(GListModel* model, guint position)
{
    TableRows* rows = asRows(model);
    if (position >= rows->count)
        return nullptr;
    if (auto found = rows->itemAt->find(position); found != rows->itemAt->end())
        return g_object_ref(found->second);
    GObject* item = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    (*rows->itemAt)[position] = item;
    (*rows->positionOf)[item] = position;
    g_object_weak_ref(item, rowItemGone, rows);
    return item;
}

void rowsListModelInit(gpointer iface, gpointer)
{
    auto* listModel = static_cast<GListModelInterface*>(iface);
    listModel->get_item_type = rowsItemType;
    listModel->get_n_items = rowsCount;
    listModel->get_item = rowsItem;
}

void rowsInit(GTypeInstance* instance, gpointer)
{
    TableRows* rows = asRows(instance);
    rows->count = 0;
    rows->itemAt = new std::unordered_map<guint, GObject*>();
    rows->positionOf = new std::unordered_map<GObject*, guint>();
}

void rowsFinalize(GObject* object)
{
    TableRows* rows = asRows(object);
    for (const auto& [item, position] : *rows->positionOf)
        g_object_weak_unref(item, rowItemGone, rows);
    delete rows->itemAt;
    delete rows->positionOf;
    G_OBJECT_CLASS(tableRowsParentClass)->finalize(object);
}

void rowsClassInit(gpointer klass, gpointer)
{
    tableRowsParentClass = g_type_class_peek_parent(klass);
    G_OBJECT_CLASS(klass)->finalize = rowsFinalize;
}

GType tableRowsType()
{
    static const GType type = [] {
        const GTypeInfo info{sizeof(TableRowsClass), nullptr, nullptr, rowsClassInit, nullptr, nullptr,
                             sizeof(TableRows), 0, rowsInit, nullptr};
        const GType registered = g_type_register_static(G_TYPE_OBJECT, "VanteloTableRows", &info,
                                                        static_cast<GTypeFlags>(0));
        const GInterfaceInfo listModel{rowsListModelInit, nullptr, nullptr};
        g_type_add_interface_static(registered, G_TYPE_LIST_MODEL, &listModel);
        return registered;
    }();
    return type;
}

void setRowCount(GObject* rows, guint count) { asRows(rows)->count = count; }

// GTK 4.8's list view trades no height for width: asked how tall it is, it
// measures its rows as if they had all the width they want, so that a row
// whose text wraps counts as one line. In a scroller of its own that costs
// nothing (the scroller gives the list the page's height, and the rows are
// laid out at the width they get), but a list laid into a page is as tall as
// it asks to be, and its last rows were cut off. There the list view takes
// this layout manager, which asks the list view's own measuring for the
// height at the width that the list gets (GTK passes the width on to the
// rows), and leaves the layout to the list view itself.
GtkSizeRequestMode inPageRequestMode(GtkLayoutManager*, GtkWidget*) { return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void inPageMeasure(GtkLayoutManager*, GtkWidget* list, GtkOrientation orientation, int forSize, int* minimum,
                   int* natural, int* minimumBaseline, int* naturalBaseline)
{
    GTK_WIDGET_GET_CLASS(list)->measure(list, orientation, forSize, minimum, natural, minimumBaseline,
                                        naturalBaseline);
}

void inPageAllocate(GtkLayoutManager*, GtkWidget* list, int width, int height, int baseline)
{
    GTK_WIDGET_GET_CLASS(list)->size_allocate(list, width, height, baseline);
}

void inPageLayoutClassInit(gpointer klass, gpointer)
{
    auto* layout = GTK_LAYOUT_MANAGER_CLASS(klass);
    layout->get_request_mode = inPageRequestMode;
    layout->measure = inPageMeasure;
    layout->allocate = inPageAllocate;
}

GType inPageLayoutType()
{
    static const GType type = [] {
        GTypeQuery parent;
        g_type_query(GTK_TYPE_LAYOUT_MANAGER, &parent);
        const GTypeInfo info{static_cast<guint16>(parent.class_size), nullptr, nullptr, inPageLayoutClassInit,
                             nullptr, nullptr, static_cast<guint16>(parent.instance_size), 0, nullptr, nullptr};
        return g_type_register_static(GTK_TYPE_LAYOUT_MANAGER, "VanteloInPageListLayout", &info,
                                      static_cast<GTypeFlags>(0));
    }();
    return type;
}

// The list scrolls itself when it sits in a scrolled window, directly or
// through scrollable widgets that pass the scrolling on (a clamp).
bool scrollsItself(GtkWidget* list)
{
    GtkWidget* parent = gtk_widget_get_parent(list);
    while (parent && GTK_IS_SCROLLABLE(parent) && !GTK_IS_VIEWPORT(parent))
        parent = gtk_widget_get_parent(parent);
    return parent && GTK_IS_SCROLLED_WINDOW(parent);
}

// The cell whose content a list item holds (shown or waiting there).
GQuark cellQuark()
{
    static const GQuark quark = g_quark_from_static_string("vantelo-table-cell");
    return quark;
}

TableViewCell* cellIn(GtkListItem* item)
{
    return static_cast<TableViewCell*>(g_object_get_qdata(G_OBJECT(item), cellQuark()));
}

void setStyleClass(GtkWidget* widget, const char* name, bool on)
{
    if (on)
        gtk_widget_add_css_class(widget, name);
    else
        gtk_widget_remove_css_class(widget, name);
}

void appendLabelTexts(GtkWidget* widget, std::string& text)
{
    if (!gtk_widget_get_visible(widget))
        return;
    if (GTK_IS_LABEL(widget)) {
        const char* shown = gtk_label_get_text(GTK_LABEL(widget));
        if (shown && *shown) {
            if (!text.empty())
                text += ", ";
            text += shown;
        }
        return;
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        appendLabelTexts(child, text);
}

}  // namespace

// The free cells of one reuse identifier.
struct TableViewCell::Pool {
    CellPrototype prototype;
    std::vector<TableViewCell*> free;

    void put(TableViewCell& cell)
    {
        cell.freeIndex_ = free.size();
        free.push_back(&cell);
    }
    void take(TableViewCell& cell)
    {
        TableViewCell* last = free.back();
        free[cell.freeIndex_] = last;
        last->freeIndex_ = cell.freeIndex_;
        free.pop_back();
        cell.freeIndex_ = notFree;
    }
};

TableViewCell::TableViewCell() = default;
TableViewCell::~TableViewCell() = default;

void TableViewCell::setSelected(bool selected, bool animated)
{
    (void)selected;
    (void)animated;
}

Gtk::Widget* TableViewCell::rowWidget() const
{
    if (!indexPath_ || !contentView_)
        return nullptr;
    return contentView_->get_parent();
}

std::string TableViewCell::accessibilityLabel() const
{
    std::string text;
    if (contentView_)
        appendLabelTexts(contentView_->gobj(), text);
    return text;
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

TableView::TableView(Gtk::ListView& listView)
    : listView_(listView),
      listViewRef_(platform::GObjectHandle<GtkListView>::share(listView.gobj())),
      rows_(platform::GObjectHandle<GObject>::adopt(G_OBJECT(g_object_new(tableRowsType(), nullptr)))),
      lifetime_(std::make_shared<TableView*>(this))
{
    // The table keeps the selection itself: GTK would select the row that the
    // pointer hovers (rows activate on a single click) and every row that the
    // keyboard focus moves to. Its rows stay selectable all the same, since
    // GTK lets only a selectable row take the keyboard focus.
    g_object_ref(rows_.get());  // the selection model takes one reference
    selection_ = platform::GObjectHandle<GtkNoSelection>::adopt(gtk_no_selection_new(G_LIST_MODEL(rows_.get())));

    factory_ = platform::GObjectHandle<GtkListItemFactory>::adopt(gtk_signal_list_item_factory_new());
    auto* factory = factory_.get();
    connections_.emplace_back(factory, "bind", G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer self) {
                                  static_cast<TableView*>(self)->bind(item);
                              }),
                              this);
    connections_.emplace_back(factory, "unbind",
                              G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer self) {
                                  static_cast<TableView*>(self)->unbind(item);
                              }),
                              this);
    connections_.emplace_back(factory, "teardown",
                              G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer self) {
                                  static_cast<TableView*>(self)->teardown(item);
                              }),
                              this);
    connections_.emplace_back(listView_.gobj(), "activate", G_CALLBACK(+[](GtkListView*, guint position, gpointer self) {
                                  static_cast<TableView*>(self)->rowActivated(position);
                              }),
                              this);

    gtk_list_view_set_factory(listView_.gobj(), factory);
    gtk_list_view_set_model(listView_.gobj(), GTK_SELECTION_MODEL(selection_.get()));
    gtk_list_view_set_single_click_activate(listView_.gobj(), TRUE);

    followPlacement();
    listView_.signal_map().connect(sigc::mem_fun(*this, &TableView::listShown));
    listView_.signal_realize().connect(sigc::mem_fun(*this, &TableView::listRealized));
    listView_.signal_unrealize().connect(sigc::mem_fun(*this, &TableView::listUnrealized));
    if (listView_.get_realized())
        listRealized();
}

void TableView::listShown()
{
    // Like the platform's tables, the table loads itself once it is shown;
    // after the main queue's blocks of the moment, so that a reload that the
    // screen has already posted is the only load.
    if (loaded_ || firstLoadPosted_)
        return;
    firstLoadPosted_ = true;
    std::weak_ptr<TableView*> weak = lifetime_;
    platform::dispatchMainAsync([weak] {
        if (auto self = weak.lock())
            (*self)->layoutIfNeeded();
    });
}

TableView::~TableView()
{
    clockConnections_.clear();
    // The list lets go of its rows while the table can still take its cells back.
    gtk_list_view_set_model(listView_.gobj(), nullptr);
    gtk_list_view_set_factory(listView_.gobj(), nullptr);
    connections_.clear();
    for (auto& cell : cells_)
        detach(*cell);
}

void TableView::setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
void TableView::setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }

void TableView::registerPrototype(CellPrototype prototype)
{
    auto& pool = pools_[prototype.reuseIdentifier];
    if (!pool)
        pool = std::make_unique<TableViewCell::Pool>();
    pool->prototype = std::move(prototype);
}

TableViewCell& TableView::makeCell(TableViewCell::Pool& pool)
{
    const CellPrototype& prototype = pool.prototype;
    auto builder = prototype.uiXml.empty() ? loadBuilderFromBundle(prototype.uiFile)
                                           : loadBuilderFromString(prototype.uiXml);
    std::unique_ptr<TableViewCell> cell =
        prototype.makeCell ? prototype.makeCell() : std::make_unique<TableViewCell>();
    cell->reuseIdentifier_ = prototype.reuseIdentifier;
    cell->builder_ = builder;
    cell->table_ = this;
    cell->pool_ = &pool;
    cell->contentView_ = getWidget<Gtk::Widget>(builder, "cell");
    cell->connectOutlets(builder);
    cell->awakeFromNib();
    cells_.push_back(std::move(cell));
    return *cells_.back();
}

TableViewCell& TableView::dequeueReusableCell(const std::string& reuseIdentifier, const IndexPath& indexPath)
{
    (void)indexPath;
    auto found = pools_.find(reuseIdentifier);
    if (found == pools_.end())
        throw std::invalid_argument("no prototype cell with reuse identifier \"" + reuseIdentifier + "\"");
    TableViewCell::Pool& pool = *found->second;

    // The cell that this row's widget showed last needs no moving.
    TableViewCell* cell = nullptr;
    if (filling_) {
        TableViewCell* waiting = cellIn(filling_);
        if (waiting && waiting->pool_ == &pool && waiting->freeIndex_ != notFree)
            cell = waiting;
    }
    if (!cell && !pool.free.empty())
        cell = pool.free.back();
    if (cell)
        pool.take(*cell);
    else
        cell = &makeCell(pool);
    cell->dequeued_ = true;
    dequeuedNow_.push_back(cell);
    return *cell;
}

void TableView::release(TableViewCell& cell)
{
    if (cell.freeIndex_ == notFree)
        cell.pool_->put(cell);
}

void TableView::detach(TableViewCell& cell)
{
    if (!cell.listItem_)
        return;
    g_object_set_qdata(G_OBJECT(cell.listItem_), cellQuark(), nullptr);
    gtk_list_item_set_child(cell.listItem_, nullptr);
    cell.listItem_ = nullptr;
}

void TableView::show(TableViewCell& cell, GtkListItem* item)
{
    if (cell.listItem_ == item)
        return;
    detach(cell);
    if (TableViewCell* waiting = cellIn(item))
        detach(*waiting);
    gtk_list_item_set_child(item, cell.contentView_->gobj());
    g_object_set_qdata(G_OBJECT(item), cellQuark(), &cell);
    cell.listItem_ = item;
    cell.announcedLabel_.clear();
}

void TableView::bind(GtkListItem* item)
{
    bound_.insert(item);
    const unsigned position = gtk_list_item_get_position(item);
    if (nearView(position)) {
        fill(item, position);
        return;
    }
    // GTK keeps about two hundred rows: those far from view hold a row's
    // height until the coming frames fill them (or their layout brings them
    // into view first).
    if (!gtk_list_item_get_child(item)) {
        GtkWidget* placeholder = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_set_size_request(placeholder, -1, placeholderHeight_);
        gtk_list_item_set_child(item, placeholder);
    }
    stale_.push_back(item);
    // Not in the frame that GTK binds it for: that one lays out the view.
    staleUntouchedFrames_ = std::max(staleUntouchedFrames_, 1);
    if (frameClock_)
        gdk_frame_clock_request_phase(frameClock_, GDK_FRAME_CLOCK_PHASE_UPDATE);
}

bool TableView::nearView(unsigned position) const
{
    const unsigned first = viewKnown_ ? viewFirst_ : 0;
    const unsigned last = viewKnown_ ? viewLast_ : 0;
    return position + rowsFilledAroundView >= first && position <= last + rowsFilledAroundView;
}

void TableView::fill(GtkListItem* item, unsigned position)
{
    if (!dataSource_ || position >= rowCount_)
        return;
    const IndexPath indexPath = indexPathAt(position);
    // The data changed and the reload that says so is still on its way:
    // leave the row empty rather than ask for a row that no longer exists.
    if (indexPath.row >= dataSource_->numberOfRowsInSection(*this, indexPath.section))
        return;

    filling_ = item;
    TableViewCell* cell = nullptr;
    try {
        cell = &dataSource_->cellForRowAtIndexPath(*this, indexPath);
    } catch (const std::exception& error) {
        platform::logLine(fmt::format("Row {} of section {} is left empty: {}", indexPath.row, indexPath.section,
                                      error.what()));
    }
    filling_ = nullptr;
    std::vector<TableViewCell*> handedOut;
    handedOut.swap(dequeuedNow_);
    for (TableViewCell* other : handedOut) {
        if (other != cell && other->dequeued_) {
            other->dequeued_ = false;
            release(*other);
        }
    }
    if (!cell)
        return;
    if (cell->table_ != this || !cell->dequeued_) {
        platform::logLine(fmt::format("Row {} of section {} is left empty: the data source gave a cell that it did "
                                      "not dequeue from this table",
                                      indexPath.row, indexPath.section));
        return;
    }
    cell->dequeued_ = false;
    show(*cell, item);
    cell->indexPath_ = indexPath;
    cell->position_ = position;
    shown_[position] = cell;
    if (GtkWidget* row = gtk_widget_get_parent(cell->contentView_->gobj())) {
        setStyleClass(row, "first-row", position == 0);
        setStyleClass(row, "last-row", position + 1 == rowCount_);
        setStyleClass(row, "section-start", position > 0 && indexPath.row == 0);
    }
    showSelection(*cell, position == selectedPosition_, false);
    announce(*cell);
}

void TableView::announce(TableViewCell& cell)
{
    // GTK's row widget is what assistive technology lists; its name is what
    // the cell shows.
    GtkWidget* row = gtk_widget_get_parent(cell.contentView_->gobj());
    if (!row)
        return;
    std::string label = cell.accessibilityLabel();
    if (label == cell.announcedLabel_)
        return;
    gtk_accessible_update_property(GTK_ACCESSIBLE(row), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
    cell.announcedLabel_ = std::move(label);
}

void TableView::unbind(GtkListItem* item)
{
    bound_.erase(item);
    empty(item);
}


void TableView::empty(GtkListItem* item)
{
    TableViewCell* cell = cellIn(item);
    if (!cell || !cell->indexPath_)
        return;
    if (auto found = shown_.find(cell->position_); found != shown_.end() && found->second == cell)
        shown_.erase(found);
    cell->indexPath_.reset();
    showSelection(*cell, false, false);
    // It waits in this row's widget: the next fill of the row takes it back.
    release(*cell);
}

void TableView::teardown(GtkListItem* item)
{
    bound_.erase(item);
    if (TableViewCell* cell = cellIn(item)) {
        empty(item);
        detach(*cell);
    }
}

void TableView::layoutIfNeeded()
{
    if (!loaded_ && dataSource_)
        reloadData();
}

void TableView::reloadData()
{
    loaded_ = true;
    selectedPosition_ = GTK_INVALID_LIST_POSITION;

    sectionStarts_.clear();
    unsigned total = 0;
    if (dataSource_) {
        constexpr std::int64_t most = std::numeric_limits<unsigned>::max() - 1;
        const std::int64_t sections = std::max<std::int64_t>(0, dataSource_->numberOfSectionsInTableView(*this));
        for (std::int64_t section = 0; section < sections; ++section) {
            const std::int64_t rows = dataSource_->numberOfRowsInSection(*this, section);
            sectionStarts_.push_back(total);
            total += static_cast<unsigned>(std::clamp<std::int64_t>(rows, 0, most - total));
        }
    }
    const unsigned before = rowCount_;
    rowCount_ = total;
    setRowCount(rows_.get(), total);
    // Rows added or taken away at the end; GTK binds any new row in view.
    std::vector<GtkListItem*> kept(bound_.begin(), bound_.end());
    if (total > before)
        g_list_model_items_changed(G_LIST_MODEL(rows_.get()), before, 0, total - before);
    else if (total < before)
        g_list_model_items_changed(G_LIST_MODEL(rows_.get()), total, before - total, 0);

    // The rows that GTK kept show other data now: those in view are filled
    // again at once, the others (GTK keeps about two hundred) over the next
    // frames, so that the frame that shows the change lays out what is seen.
    std::vector<GtkListItem*> later;
    for (GtkListItem* item : kept) {
        // Rows taken away at the end may have gone with their list items:
        // only an item still bound is one that GTK still holds.
        if (!bound_.count(item))
            continue;
        const unsigned position = gtk_list_item_get_position(item);
        if (position >= before)
            continue;
        empty(item);
        if (frameClock_ && !inView(item))
            later.push_back(item);
        else
            fill(item, position);
    }
    if (later.empty())
        return;
    // Nearest to the rows in view first: the likeliest to be scrolled to.
    unsigned first = std::numeric_limits<unsigned>::max();
    unsigned last = 0;
    for (const auto& [position, cell] : shown_) {
        first = std::min(first, position);
        last = std::max(last, position);
    }
    const auto distance = [first, last](GtkListItem* item) {
        const unsigned position = gtk_list_item_get_position(item);
        return position < first ? first - position : position > last ? position - last : 0u;
    };
    std::copy_if(stale_.begin(), stale_.end(), std::back_inserter(later),
                 [this](GtkListItem* item) { return bound_.count(item) > 0; });
    std::stable_sort(later.begin(), later.end(),
                     [&distance](GtkListItem* a, GtkListItem* b) { return distance(a) < distance(b); });
    stale_.assign(later.begin(), later.end());
    staleUntouchedFrames_ = 1;
    gdk_frame_clock_request_phase(frameClock_, GDK_FRAME_CLOCK_PHASE_UPDATE);
}

bool TableView::inView(GtkListItem* item) const
{
    // GTK lays out and shows only the rows in view; the others it keeps hidden.
    GtkWidget* child = gtk_list_item_get_child(item);
    GtkWidget* row = child ? gtk_widget_get_parent(child) : nullptr;
    return row && gtk_widget_get_child_visible(row) && gtk_widget_get_mapped(GTK_WIDGET(listView_.gobj()));
}

bool TableView::hasRowsToFill() const
{
    return std::any_of(stale_.begin(), stale_.end(), [this](GtkListItem* item) { return isStale(item); });
}

bool TableView::isStale(GtkListItem* item) const
{
    return bound_.count(item) && !(cellIn(item) && cellIn(item)->indexPath_);
}

void TableView::refillStaleRows(std::size_t most)
{
    std::size_t filled = 0;
    while (!stale_.empty() && filled < most) {
        GtkListItem* item = stale_.front();
        stale_.pop_front();
        if (!isStale(item))
            continue;
        fill(item, gtk_list_item_get_position(item));
        ++filled;
    }
}

void TableView::frameUpdate()
{
    if (stale_.empty())
        return;
    // The frame that shows a reload or a scroll lays out the rows in view only.
    if (staleUntouchedFrames_ > 0)
        --staleUntouchedFrames_;
    else
        refillStaleRows(rowsRefilledPerFrame);
    if (!stale_.empty())
        gdk_frame_clock_request_phase(frameClock_, GDK_FRAME_CLOCK_PHASE_UPDATE);
}

void TableView::frameLaidOut()
{
    // The window's frames go on while the list is out of sight (a page under
    // the one on top): nothing of it was laid out.
    if (!gtk_widget_get_mapped(GTK_WIDGET(listView_.gobj())))
        return;
    // Where the view is now: rows bound near it are filled as GTK binds them.
    viewKnown_ = false;
    int tallest = 0;
    for (const auto& [position, cell] : shown_) {
        GtkWidget* row = gtk_widget_get_parent(cell->contentView_->gobj());
        if (!row || !gtk_widget_get_child_visible(row))
            continue;
        viewFirst_ = viewKnown_ ? std::min(viewFirst_, position) : position;
        viewLast_ = viewKnown_ ? std::max(viewLast_, position) : position;
        viewKnown_ = true;
        tallest = std::max(tallest, gtk_widget_get_height(cell->contentView_->gobj()));
    }
    if (tallest > 0)
        placeholderHeight_ = tallest;

    // A row not yet filled that this layout brought into view (a scroll, a
    // taller list) is filled before the frame is painted: GTK lays the window
    // out again within the same frame.
    for (auto at = stale_.begin(); at != stale_.end();) {
        GtkListItem* item = *at;
        if (!isStale(item)) {
            at = stale_.erase(at);
        } else if (inView(item)) {
            at = stale_.erase(at);
            fill(item, gtk_list_item_get_position(item));
        } else {
            ++at;
        }
    }
}

void TableView::followPlacement()
{
    GtkWidget* list = GTK_WIDGET(listView_.gobj());
    const bool inPage = gtk_widget_get_parent(list) && !scrollsItself(list);
    GtkLayoutManager* layout = gtk_widget_get_layout_manager(list);
    const bool hasInPageLayout = layout && G_TYPE_CHECK_INSTANCE_TYPE(layout, inPageLayoutType());
    if (inPage && !layout)
        gtk_widget_set_layout_manager(list, GTK_LAYOUT_MANAGER(g_object_new(inPageLayoutType(), nullptr)));
    else if (!inPage && hasInPageLayout)
        gtk_widget_set_layout_manager(list, nullptr);
}

void TableView::listRealized()
{
    // Realized in the window where it stays: the place that decides how it measures.
    followPlacement();
    frameClock_ = gtk_widget_get_frame_clock(GTK_WIDGET(listView_.gobj()));
    clockConnections_.clear();
    if (!frameClock_)
        return;
    clockConnections_.emplace_back(frameClock_, "update", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                       static_cast<TableView*>(self)->frameUpdate();
                                   }),
                                   this);
    clockConnections_.emplace_back(frameClock_, "layout", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                       static_cast<TableView*>(self)->frameLaidOut();
                                   }),
                                   this);
    if (!stale_.empty())
        gdk_frame_clock_request_phase(frameClock_, GDK_FRAME_CLOCK_PHASE_UPDATE);
}

void TableView::listUnrealized()
{
    clockConnections_.clear();
    frameClock_ = nullptr;
}

std::int64_t TableView::numberOfSections() const { return static_cast<std::int64_t>(sectionStarts_.size()); }

std::int64_t TableView::numberOfRowsInSection(std::int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    const auto index = static_cast<std::size_t>(section);
    const unsigned end = index + 1 < sectionStarts_.size() ? sectionStarts_[index + 1] : rowCount_;
    return end - sectionStarts_[index];
}

std::optional<unsigned> TableView::positionOf(const IndexPath& indexPath) const
{
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section))
        return std::nullopt;
    return sectionStarts_[static_cast<std::size_t>(indexPath.section)] + static_cast<unsigned>(indexPath.row);
}

IndexPath TableView::indexPathAt(unsigned position) const
{
    // The last section that starts at or before the position (empty sections
    // start where the next one does).
    auto after = std::upper_bound(sectionStarts_.begin(), sectionStarts_.end(), position);
    const auto section = static_cast<std::int64_t>(after - sectionStarts_.begin()) - 1;
    if (section < 0)
        return {0, position};
    return {section, position - sectionStarts_[static_cast<std::size_t>(section)]};
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    const auto position = positionOf(indexPath);
    if (!position)
        return nullptr;
    auto found = shown_.find(*position);
    return found == shown_.end() ? nullptr : found->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    if (cell.table_ != this)
        return std::nullopt;
    return cell.indexPath_;
}

unsigned TableView::selectedPosition() const { return selectedPosition_; }

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    const unsigned position = selectedPosition();
    if (position == GTK_INVALID_LIST_POSITION || position >= rowCount_)
        return std::nullopt;
    return indexPathAt(position);
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    const auto position = positionOf(indexPath);
    if (!position)
        return;
    selectedPosition_ = *position;
    updateSelectionOfShownCells(animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    const auto position = positionOf(indexPath);
    if (!position || selectedPosition() != *position)
        return;
    selectedPosition_ = GTK_INVALID_LIST_POSITION;
    updateSelectionOfShownCells(animated);
}

void TableView::updateSelectionOfShownCells(bool animated)
{
    for (const auto& [position, cell] : shown_)
        showSelection(*cell, position == selectedPosition_, animated);
}

void TableView::showSelection(TableViewCell& cell, bool selected, bool animated)
{
    // The row's look follows the table's selection, not GTK's (which stays empty).
    if (GtkWidget* row = gtk_widget_get_parent(cell.contentView_->gobj()))
        setStyleClass(row, "selected", selected);
    if (cell.selected_ != selected) {
        cell.selected_ = selected;
        cell.setSelected(selected, animated);
    }
}

void TableView::setRowSegue(std::function<void(TableViewCell&)> performSegue)
{
    rowSegue_ = std::move(performSegue);
}

void TableView::rowActivated(unsigned position)
{
    auto found = shown_.find(position);
    if (found == shown_.end())
        return;
    TableViewCell* cell = found->second;
    const IndexPath indexPath = *cell->indexPath_;
    selectRowAtIndexPath(indexPath, false);
    if (rowSegue_)
        rowSegue_(*cell);
    if (delegate_)
        delegate_->didSelectRowAtIndexPath(*this, indexPath);
}

}  // namespace vantelo::ui
