#pragma once

#include "platform/ui/SceneAdapter.h"

#include <gtkmm/box.h>

#include <cstdint>
#include <string>

namespace vantelo::ui {

// A row of dots, one per page, the current page's dot filled: shows which of
// several pages is on screen. It takes no input; the page changes from code.
// Bind it with scene.adapter<ui::PageControl, Gtk::Box>(id).
class PageControl : public SceneAdapter {
public:
    explicit PageControl(Gtk::Box& box);

    Gtk::Box& widget() { return box_; }

    void setNumberOfPages(std::int64_t count);
    std::int64_t numberOfPages() const { return numberOfPages_; }
    // Kept within the pages, as the platform's page control does: a page
    // below 0 shows the first, one beyond the last shows the last.
    void setCurrentPage(std::int64_t page);
    std::int64_t currentPage() const { return currentPage_; }

    // What a page is to the user, for a screen reader: "Page" unless set.
    void setPageName(std::string name);
    // What a screen reader says: "Page 2 of 3", or with the page's own name
    // ("Tip 2 of 3").
    std::string accessibleText() const;
    // For tests: which dot is shown filled, -1 for none.
    int filledDot() const;

private:
    void update();

    Gtk::Box& box_;
    std::int64_t numberOfPages_ = 0;
    std::int64_t currentPage_ = 0;
    std::string pageName_ = "Page";
};

}  // namespace vantelo::ui
