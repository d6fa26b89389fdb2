// Linked into a program (a test, a tool), this puts the map's implementation
// in place of the services module, before main runs. Programs that show the
// map link vantelo-linked-core-services too.

#include "platform/map/MapEngine.h"
#include "platform/services/Implementations.h"
#include "platform/services/Services.h"

namespace {

const bool linked = [] {
    vantelo::platform::setLinkedMapServices(&vantelo::ui::shumateMapServices());
    return true;
}();

}  // namespace
