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

namespace vantelo::testing {
namespace {

using ::testing::HasSubstr;

constexpr const char* tableScene = R"(<interface>
  <object class="GtkBox" id="view">
    <child><object class="GtkListBox" id="table"/></child>
    <child><object class="GtkBox" id="picker"/></child>
  </object>
</interface>)";

constexpr const char* titleCellXml = R"(<interface>
  <object class="GtkBox" id="cell">
    <child><object class="GtkLabel" id="titleLabel"/></child>
  </object>
</interface>)";

class TitleCell : public ui::TableViewCell {
public:
    TitleCell() { ++made; }
    Gtk::Label* titleLabel = nullptr;
    static inline int made = 0;

protected:
    void connectOutlets(const Glib::RefPtr<Gtk::Builder>& builder) override
    {
        titleLabel = ui::getWidget<Gtk::Label>(builder, "titleLabel");
    }
};

class Titles : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::string> titles;
    std::vector<ui::IndexPath> selected;

    std::int64_t numberOfRowsInSection(ui::TableView&, std::int64_t) override
    {
        return static_cast<std::int64_t>(titles.size());
    }
    ui::TableViewCell& cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override
    {
        auto& cell = table.dequeueReusableCell<TitleCell>("Title Cell", indexPath);
        cell.titleLabel->set_text(titles.at(static_cast<std::size_t>(indexPath.row)));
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
        TitleCell::made = 0;
        controller = std::make_shared<ui::ViewController>();
        controller->setSceneXml(tableScene);
        host = std::make_unique<ScreenHost>(controller);
        table = &controller->scene().tableView("table");
        table->registerPrototype({"Title Cell", "", titleCellXml, [] { return std::make_unique<TitleCell>(); }});
        table->setDataSource(&titles);
        table->setDelegate(&titles);
    }

    void TearDown() override { host.reset(); }

    std::vector<std::string> shownTitles() const
    {
        std::vector<std::string> result;
        for (std::int64_t row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto* cell = dynamic_cast<TitleCell*>(table->cellForRowAtIndexPath({0, row}));
            EXPECT_EQ(&cell->row(), table->listBox().get_row_at_index(static_cast<int>(row)));
            result.push_back(cell->titleLabel->get_text());
        }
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
    EXPECT_EQ(TitleCell::made, 3);

    titles.titles = {"three", "one"};
    table->reloadData();
    settle();
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"three", "one"}));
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
    EXPECT_EQ(table->indexPathForCell(*second), std::nullopt);
}

TEST_F(WidgetAdaptersTest, RowTapSelectsAndTellsTheDelegateUntilDeselected)
{
    titles.titles = {"one", "two"};
    table->reloadData();
    ui::TableViewCell* second = table->cellForRowAtIndexPath({0, 1});
    tap(second->row());
    settle();

    EXPECT_EQ(titles.selected, (std::vector<ui::IndexPath>{{0, 1}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    EXPECT_TRUE(second->isSelected());

    table->deselectRowAtIndexPath({0, 1}, true);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(second->isSelected());
}

TEST_F(WidgetAdaptersTest, DequeueOfAnUnknownIdentifierThrows)
{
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
    EXPECT_EQ(lazy.numberOfRowsInSection(0), 0);

    ScreenHost otherHost(other);
    settle();
    EXPECT_EQ(lazy.numberOfRowsInSection(0), 1);
}

TEST(BuilderTest, MissingOrMistypedWidgetIsNamed)
{
    auto builder = ui::loadBuilderFromString(tableScene);
    try {
        ui::getWidget<Gtk::Label>(builder, "eventNameLabel");
        FAIL() << "no exception";
    } catch (const ui::MissingWidgetError& error) {
        EXPECT_EQ(error.id(), "eventNameLabel");
        EXPECT_THAT(error.what(), HasSubstr("\"eventNameLabel\""));
    }
    try {
        ui::getWidget<Gtk::Label>(builder, "table");
        FAIL() << "no exception";
    } catch (const ui::MissingWidgetError& error) {
        EXPECT_THAT(error.what(), HasSubstr("GtkListBox"));
    }
    EXPECT_NE(ui::getWidget<Gtk::ListBox>(builder, "table"), nullptr);
}

TEST(BuilderTest, SceneWithoutAViewFailsToLoad)
{
    ui::ViewController controller;
    controller.setSceneXml(titleCellXml);
    EXPECT_THROW(controller.loadViewIfNeeded(), ui::MissingWidgetError);
    EXPECT_FALSE(controller.isViewLoaded());
}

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
    EXPECT_STREQ(adw_message_dialog_get_close_response(dialog), "0");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), host->window().gobj());

    alert->respond(0);
    settle();
    EXPECT_TRUE(handled);
    EXPECT_FALSE(alert->isShown());
    EXPECT_EQ(controller->presentedAlert(), nullptr);
}

}  // namespace
}  // namespace vantelo::testing
