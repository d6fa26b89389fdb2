/*
 * Tests the adapters that present GTK widgets through table, picker, alert and builder interfaces
 * with data sources and delegates. TableView fills rows by asking its data source, which dequeues
 * reusable TitleCell objects built from a registered prototype. The tests count cells made and
 * rows filled to show reuse, lazy filling of a list with many rows, filling during scrolling, and
 * selection through taps but not keyboard focus. The other tests cover sections, a first load when
 * the table is shown, named errors for missing or mistyped widgets, picker taps, and a one-button
 * alert hosted over the screen's window.
 */
#include "platform/ScreenTesting.h"
#include "platform/StandIns.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Builder.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Scene.h"
#include "platform/ui/TableView.h"

#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <algorithm>

namespace vantelo::testing {
namespace {

using ::testing::HasSubstr;

// A list view inside a scroller, plus an empty box that the scene presents as a picker.
constexpr const char* tableScene = R"(<interface>
  <object class="GtkBox" id="view">
    <child>
      <object class="GtkScrolledWindow">
        <property name="vexpand">true</property>
        <child><object class="GtkListView" id="table"/></child>
      </object>
    </child>
    <child><object class="GtkBox" id="picker"/></child>
  </object>
</interface>)";

// Prototype for one cell: a box holding a label. expectRowsInViewFilled relies on this shape, a
// row's child whose first child is the label.
constexpr const char* titleCellXml = R"(<interface>
  <object class="GtkBox" id="cell">
    <child><object class="GtkLabel" id="titleLabel"/></child>
  </object>
</interface>)";

// Counts every construction in made, which SetUp resets, so a test can tell reused cells from new
// ones.
class TitleCell : public ui::TableViewCell {
public:
    TitleCell() { ++made; }
    Gtk::Label* titleLabel = nullptr;
    static inline int made = 0;

protected:
    // Called with the builder loaded from the prototype's XML. It binds the label each fill writes
    // to.
    void connectOutlets(const Glib::RefPtr<Gtk::Builder>& builder) override
    {
        titleLabel = ui::getWidget<Gtk::Label>(builder, "titleLabel");
    }
};

// Data source and delegate over one list of titles. filled counts each fill of a row, and selected
// records the rows reported as selected.
class Titles : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::string> titles;
    std::vector<ui::IndexPath> selected;
    int filled = 0;

    std::int64_t numberOfRowsInSection(ui::TableView&, std::int64_t) override
    {
        return static_cast<std::int64_t>(titles.size());
    }
    ui::TableViewCell& cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override
    {
        auto& cell = table.dequeueReusableCell<TitleCell>("Title Cell", indexPath);
        // at() throws on a row past the list, so a fill for a stale row fails loudly instead of
        // reading outside the vector.
        cell.titleLabel->set_text(titles.at(static_cast<std::size_t>(indexPath.row)));
        ++filled;
        return cell;
    }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override
    {
        selected.push_back(indexPath);
    }
};

class WidgetAdaptersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // made is static, so it is reset for each test.
        TitleCell::made = 0;
        controller = std::make_shared<ui::ViewController>();
        controller->setSceneXml(tableScene);
        // The host shows the screen before the prototype and data source are set. The table first
        // shows zero rows until a test reloads.
        host = std::make_unique<ScreenHost>(controller);
        table = &controller->scene().tableView("table");
        table->registerPrototype({"Title Cell", "", titleCellXml, [] { return std::make_unique<TitleCell>(); }});
        table->setDataSource(&titles);
        table->setDelegate(&titles);
    }

    void TearDown() override { host.reset(); }

    // Titles of the cells in the order shownCells gives them. Every shown cell must be a
    // TitleCell, or dynamic_cast throws.
    std::vector<std::string> shownTitles() const
    {
        std::vector<std::string> result;
        for (ui::TableViewCell* cell : shownCells(*table))
            result.push_back(dynamic_cast<TitleCell&>(*cell).titleLabel->get_text());
        return result;
    }

    Titles titles;
    std::shared_ptr<ui::ViewController> controller;
    std::unique_ptr<ScreenHost> host;
    ui::TableView* table = nullptr;
};

TEST_F(WidgetAdaptersTest, ReloadAsksTheDataSourceAgainAndReusesCells)
{
    titles.titles = {"one", "two", "three"};
    table->reloadData();
    settle();
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"one", "two", "three"}));
    // The first reload makes one cell per row, three in all.
    EXPECT_EQ(TitleCell::made, 3);

    titles.titles = {"three", "one"};
    table->reloadData();
    settle();
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"three", "one"}));
    // Two rows after three: both are filled in existing cells, so no new cell is made.
    EXPECT_EQ(TitleCell::made, 3);
}

TEST_F(WidgetAdaptersTest, IndexPathOfACellFollowsItsRow)
{
    titles.titles = {"one", "two", "three"};
    table->reloadData();
    ui::TableViewCell* second = table->cellForRowAtIndexPath({0, 1});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(table->indexPathForCell(*second), (ui::IndexPath{0, 1}));

    titles.titles = {"one"};
    table->reloadData();
    // Row 1 no longer exists after the reload, so the cell that held it maps to no index path.
    EXPECT_EQ(table->indexPathForCell(*second), std::nullopt);
}

TEST_F(WidgetAdaptersTest, RowTapSelectsAndTellsTheDelegateUntilDeselected)
{
    titles.titles = {"one", "two"};
    table->reloadData();
    ui::TableViewCell* second = table->cellForRowAtIndexPath({0, 1});
    tap(*second);
    settle();

    EXPECT_EQ(titles.selected, (std::vector<ui::IndexPath>{{0, 1}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    EXPECT_TRUE(second->isSelected());

    table->deselectRowAtIndexPath({0, 1}, true);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(second->isSelected());
}

// The keyboard reaches every row and moves from row to row; only activating
// a row (Return, as a tap) selects it and tells the delegate.
TEST_F(WidgetAdaptersTest, KeyboardReachesTheRowsAndOnlyActivationSelects)
{
    titles.titles = {"one", "two", "three"};
    table->reloadData();
    const std::vector<ui::TableViewCell*> cells = shownCells(*table);
    ASSERT_EQ(cells.size(), 3u);
    Gtk::Window& window = host->window();

    // Tab into the list (the scroller around it is no concern of the table).
    table->listView().child_focus(Gtk::DirectionType::TAB_FORWARD);
    // Focus lands on the first row's widget and not on the scroller, and moving down reaches the
    // second row without selecting it.
    EXPECT_EQ(window.get_focus(), cells[0]->rowWidget());
    window.child_focus(Gtk::DirectionType::DOWN);
    EXPECT_EQ(window.get_focus(), cells[1]->rowWidget());
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(cells[1]->isSelected());
    EXPECT_TRUE(titles.selected.empty());

    tap(*cells[1]);
    settle();
    EXPECT_EQ(titles.selected, (std::vector<ui::IndexPath>{{0, 1}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    EXPECT_TRUE(cells[1]->isSelected());
    // The selected row alone carries the selected CSS class.
    EXPECT_TRUE(cells[1]->rowWidget()->has_css_class("selected"));
    EXPECT_FALSE(cells[0]->rowWidget()->has_css_class("selected"));
}

// Every row that the list shows in view holds its cell, filled for that row.
void expectRowsInViewFilled(ui::TableView& table, const std::vector<std::string>& titles)
{
    int inView = 0;
    // Walks the list view's own row widgets. Rows whose child is hidden are skipped, so only rows
    // in view are checked.
    for (Gtk::Widget* row = table.listView().get_first_child(); row; row = row->get_next_sibling()) {
        if (!row->get_child_visible())
            continue;
        ++inView;
        auto* label = row->get_first_child() ? dynamic_cast<Gtk::Label*>(row->get_first_child()->get_first_child())
                                             : nullptr;
        ASSERT_NE(label, nullptr) << "a row in view shows no cell";
        const auto shown = std::find(titles.begin(), titles.end(), std::string(label->get_text()));
        ASSERT_NE(shown, titles.end()) << "a row in view shows " << label->get_text();
        // Titles are unique, so the found position is the row in section 0. The table's cell for
        // that row must sit in this very widget.
        auto* cell = table.cellForRowAtIndexPath({0, shown - titles.begin()});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->rowWidget(), row);
    }
    EXPECT_GT(inView, 0);
}

TEST_F(WidgetAdaptersTest, LongTableFillsOnlyTheRowsNearViewAndRecyclesCellsWhileScrolling)
{
    for (int row = 0; row < 100000; ++row)
        titles.titles.push_back("row " + std::to_string(row));
    table->reloadData();
    // A reload fills only a first screenful at once, fewer than 60 of 100000 rows.
    EXPECT_LT(titles.filled, 60) << "rows far from view were filled at once";
    ASSERT_TRUE(waitForFrame(table->listView()));
    expectRowsInViewFilled(*table, titles.titles);
    ASSERT_TRUE(waitUntil([&] { return !table->hasRowsToFill(); }));
    EXPECT_EQ(table->numberOfRowsInSection(0), 100000);
    EXPECT_LT(titles.filled, 1000);
    // Up to here every fill made a new cell, since no cell has yet been freed for reuse.
    EXPECT_EQ(TitleCell::made, titles.filled);
    ASSERT_NE(table->cellForRowAtIndexPath({0, 0}), nullptr);
    // The last row is far out of view, so it holds no cell.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 99999}), nullptr);

    // A reload asks again for the rows near view only, in the cells it has.
    const int madeBefore = TitleCell::made;
    titles.filled = 0;
    titles.titles[0] = "first";
    table->reloadData();
    ASSERT_TRUE(waitUntil([&] { return !table->hasRowsToFill(); }));
    EXPECT_LT(titles.filled, 1000);
    // The same rows near view are filled again in existing cells, so made does not grow.
    EXPECT_EQ(TitleCell::made, madeBefore);
    EXPECT_EQ(dynamic_cast<TitleCell&>(*table->cellForRowAtIndexPath({0, 0})).titleLabel->get_text(), "first");

    // A jump to the middle: the frame that shows it shows filled rows.
    auto adjustment = table->listView().get_vadjustment();
    // Half the upper bound jumps to about row 50000. The first frame there must already show
    // filled rows.
    adjustment->set_value(adjustment->get_upper() / 2);
    ASSERT_TRUE(waitForFrame(table->listView()));
    expectRowsInViewFilled(*table, titles.titles);

    // Scrolled to the end: the last rows are filled, with cells of the first.
    ASSERT_TRUE(waitUntil([&] {
        // The value is set again on each try, because the upper bound can change as rows are
        // measured, until row 99999 gets a cell.
        adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
        return table->cellForRowAtIndexPath({0, 99999}) != nullptr;
    }));
    auto& last = dynamic_cast<TitleCell&>(*table->cellForRowAtIndexPath({0, 99999}));
    EXPECT_EQ(last.titleLabel->get_text(), "row 99999");
    EXPECT_EQ(table->indexPathForCell(last), (ui::IndexPath{0, 99999}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 50000}), nullptr);
    // Reaching the end took at most 50 new cells. The rest were recycled from rows left behind, so
    // row 50000 has lost its cell.
    EXPECT_LE(TitleCell::made, madeBefore + 50);
}

TEST_F(WidgetAdaptersTest, ReloadFillsTheRowsInViewAtOnceAndNoRowIsSeenWithOldData)
{
    for (int row = 0; row < 2000; ++row)
        titles.titles.push_back("old " + std::to_string(row));
    table->reloadData();
    ASSERT_TRUE(waitForFrame(table->listView()));

    for (int row = 0; row < 2000; ++row)
        titles.titles[static_cast<std::size_t>(row)] = "new " + std::to_string(row);
    titles.filled = 0;
    table->reloadData();
    // Fills done inside reloadData itself, before any frame: more than none and fewer than 60 of
    // 2000.
    const int filledAtOnce = titles.filled;
    EXPECT_GT(filledAtOnce, 0);
    EXPECT_LT(filledAtOnce, 60) << "rows out of view were filled in the reload's own frame";

    // Scrolled at once, before the rows out of view were filled again: every
    // row that comes into view shows the new data in the frame that shows it.
    auto adjustment = table->listView().get_vadjustment();
    // Three pages down is past the rows filled at once, so these rows appear before the deferred
    // refill reaches them.
    adjustment->set_value(adjustment->get_value() + 3 * adjustment->get_page_size());
    ASSERT_TRUE(waitForFrame(table->listView()));
    int seen = 0;
    for (std::int64_t row = 0; row < 2000; ++row) {
        auto* cell = dynamic_cast<TitleCell*>(table->cellForRowAtIndexPath({0, row}));
        // Cells not in view are skipped, since they may still hold old data until refilled.
        if (!cell || !cell->rowWidget() || !cell->rowWidget()->get_child_visible())
            continue;
        EXPECT_EQ(std::string(cell->titleLabel->get_text()), "new " + std::to_string(row));
        ++seen;
    }
    EXPECT_GT(seen, 0);
    expectRowsInViewFilled(*table, titles.titles);

    // The rest follow within a few frames.
    EXPECT_TRUE(waitUntil([&] {
        for (std::int64_t row = 0; row < 2000; ++row)
            if (auto* cell = dynamic_cast<TitleCell*>(table->cellForRowAtIndexPath({0, row})))
                if (std::string(cell->titleLabel->get_text()) != "new " + std::to_string(row))
                    return false;
        // Besides every held cell showing new data, the refill must have gone on past the rows
        // filled at once, more than twice as many.
        return titles.filled > filledAtOnce * 2;
    }));
}

// Two sections follow one another in the list.
class Sections : public Titles {
public:
    // Three sections with 2, 0 and 3 rows. Each label is section.row, so a cell shows its own
    // index path.
    std::int64_t numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    std::int64_t numberOfRowsInSection(ui::TableView&, std::int64_t section) override
    {
        return section == 0 ? 2 : section == 1 ? 0 : 3;
    }
    ui::TableViewCell& cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override
    {
        auto& cell = table.dequeueReusableCell<TitleCell>("Title Cell", indexPath);
        cell.titleLabel->set_text(std::to_string(indexPath.section) + "." + std::to_string(indexPath.row));
        return cell;
    }
};

TEST_F(WidgetAdaptersTest, SectionsFollowOneAnotherWithTheirOwnRowNumbers)
{
    Sections sections;
    table->setDataSource(&sections);
    table->setDelegate(&sections);
    table->reloadData();
    settle();

    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(1), 0);
    EXPECT_EQ(table->numberOfRowsInSection(2), 3);
    auto* cell = dynamic_cast<TitleCell*>(table->cellForRowAtIndexPath({2, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel->get_text(), "2.1");
    EXPECT_EQ(table->indexPathForCell(*cell), (ui::IndexPath{2, 1}));
    // The empty section 1 has no row 0, and section 2 has no row 3. Both give null rather than a
    // cell of a neighbouring section.
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({2, 3}), nullptr);

    tap(*cell);
    settle();
    EXPECT_EQ(sections.selected, (std::vector<ui::IndexPath>{{2, 1}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{2, 1}));
}

TEST_F(WidgetAdaptersTest, DequeueOfAnUnknownIdentifierThrows)
{
    // Only "Title Cell" is registered, so any other identifier throws invalid_argument.
    EXPECT_THROW(table->dequeueReusableCell("Other Cell", {0, 0}), std::invalid_argument);
}

TEST_F(WidgetAdaptersTest, TableLoadsItselfWhenFirstShown)
{
    auto other = std::make_shared<ui::ViewController>();
    other->setSceneXml(tableScene);
    ui::TableView& lazy = other->scene().tableView("table");
    lazy.registerPrototype({"Title Cell", "", titleCellXml, [] { return std::make_unique<TitleCell>(); }});
    lazy.setDataSource(&titles);
    titles.titles = {"shown"};
    // Not yet shown, the table has not asked its data source and reports zero rows even though a
    // title is waiting.
    EXPECT_EQ(lazy.numberOfRowsInSection(0), 0);

    ScreenHost otherHost(other);
    settle();
    EXPECT_EQ(lazy.numberOfRowsInSection(0), 1);
}

// Posts a reload of its table each time it comes into view, as the event list does.
class ReloadingOnAppearance : public ui::ViewController {
public:
    // The posted reload runs after the appearance, so a table that loads on first show would be
    // filled twice without care.
    void viewWillAppear(bool animated) override
    {
        ui::ViewController::viewWillAppear(animated);
        ui::TableView* table = &scene().tableView("table");
        platform::dispatchMainAsync([table] { table->reloadData(); });
    }
};

TEST(TableLoadTest, TableWhoseScreenPostsAReloadIsFilledOnceWhenFirstShown)
{
    Titles titles;
    titles.titles = {"one", "two", "three"};
    auto controller = std::make_shared<ReloadingOnAppearance>();
    controller->setSceneXml(tableScene);
    ui::TableView& table = controller->scene().tableView("table");
    table.registerPrototype({"Title Cell", "", titleCellXml, [] { return std::make_unique<TitleCell>(); }});
    table.setDataSource(&titles);

    ScreenHost host(controller);
    ASSERT_TRUE(waitForFrame(table.listView()));
    EXPECT_EQ(table.numberOfRowsInSection(0), 3);
    // Three fills for three rows: the load on showing and the posted reload together fill each row
    // once.
    EXPECT_EQ(titles.filled, 3);
}

TEST(BuilderTest, MissingOrMistypedWidgetIsNamed)
{
    auto builder = ui::loadBuilderFromString(tableScene);
    try {
        ui::getWidget<Gtk::Label>(builder, "eventNameLabel");
        FAIL() << "no exception";
    } catch (const ui::MissingWidgetError& error) {
        // The error names the missing id, and its message quotes it.
        EXPECT_EQ(error.id(), "eventNameLabel");
        EXPECT_THAT(error.what(), HasSubstr("\"eventNameLabel\""));
    }
    try {
        ui::getWidget<Gtk::Label>(builder, "table");
        FAIL() << "no exception";
    } catch (const ui::MissingWidgetError& error) {
        // For a widget of the wrong type, the message names the class the builder actually holds.
        EXPECT_THAT(error.what(), HasSubstr("GtkListView"));
    }
    EXPECT_NE(ui::getWidget<Gtk::ListView>(builder, "table"), nullptr);
}

TEST(BuilderTest, SceneWithoutAViewFailsToLoad)
{
    ui::ViewController controller;
    // The cell XML has no object with id view, so loading the view throws and leaves the
    // controller unloaded.
    controller.setSceneXml(titleCellXml);
    EXPECT_THROW(controller.loadViewIfNeeded(), ui::MissingWidgetError);
    EXPECT_FALSE(controller.isViewLoaded());
}

// One component of three rows titled "Row n" in white. chosen records each row reported to the
// delegate.
class Choices : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    std::vector<std::int64_t> chosen;
    std::int64_t numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    std::int64_t numberOfRowsInComponent(ui::PickerView&, std::int64_t) override { return 3; }
    std::optional<ui::AttributedString> attributedTitleForRow(ui::PickerView&, std::int64_t row,
                                                              std::int64_t) override
    {
        return ui::AttributedString{"Row " + std::to_string(row), ui::Color::whiteColor()};
    }
    void didSelectRow(ui::PickerView&, std::int64_t row, std::int64_t) override { chosen.push_back(row); }
};

TEST_F(WidgetAdaptersTest, PickerTellsTheDelegateOfTapsOnly)
{
    Choices choices;
    ui::PickerView& picker = controller->scene().pickerView("picker");
    picker.setDataSource(&choices);
    picker.setDelegate(&choices);
    picker.reloadAllComponents();

    EXPECT_EQ(picker.titleText(2, 0), "Row 2");
    EXPECT_EQ(picker.selectedRowInComponent(0), 0);
    picker.selectRow(1, 0, false);
    // Selecting from code changes the selection but tells the delegate nothing.
    EXPECT_TRUE(choices.chosen.empty());

    tap(*picker.rowWidget(2, 0));
    settle();
    EXPECT_EQ(choices.chosen, (std::vector<std::int64_t>{2}));
    EXPECT_EQ(picker.selectedRowInComponent(0), 2);
}

TEST_F(WidgetAdaptersTest, AlertShowsOneButtonAndRunsItsHandler)
{
    bool handled = false;
    auto alert = ui::AlertController::create("Save Failed", "Failed to save image");
    alert->addAction({"Ok", ui::AlertActionStyle::Cancel, [&] { handled = true; }});
    controller->presentAlert(alert, true);
    settle();

    ASSERT_EQ(controller->presentedAlert(), alert.get());
    auto* dialog = ADW_MESSAGE_DIALOG(alert->dialog());
    EXPECT_STREQ(adw_message_dialog_get_heading(dialog), "Save Failed");
    EXPECT_STREQ(adw_message_dialog_get_body(dialog), "Failed to save image");
    EXPECT_STREQ(adw_message_dialog_get_response_label(dialog, "0"), "Ok");
    // The single Cancel action becomes response "0", and that response is also the close response,
    // so closing the dialog counts as Ok.
    EXPECT_STREQ(adw_message_dialog_get_close_response(dialog), "0");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), host->window().gobj());

    // Responding with 0 runs the action's handler, hides the dialog and clears the controller's
    // presented alert.
    alert->respond(0);
    settle();
    EXPECT_TRUE(handled);
    EXPECT_FALSE(alert->isShown());
    EXPECT_EQ(controller->presentedAlert(), nullptr);
}

}  // namespace
}  // namespace vantelo::testing
