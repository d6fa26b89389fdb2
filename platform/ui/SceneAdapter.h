#pragma once

#include <sigc++/trackable.h>

namespace vantelo::ui {

// An object of ours bound to one widget of a loaded scene (a table, a picker,
// a bar button). The scene owns it and drops it with the scene's widgets.
class SceneAdapter : public sigc::trackable {
public:
    SceneAdapter() = default;
    SceneAdapter(const SceneAdapter&) = delete;
    SceneAdapter& operator=(const SceneAdapter&) = delete;
    virtual ~SceneAdapter() = default;
};

}  // namespace vantelo::ui
