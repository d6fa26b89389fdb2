// Linked into a program (a test, a tool), this puts the implementations of
// the GTK-free services in place of the services module, before main runs.

#include "platform/services/Implementations.h"
#include "platform/services/Services.h"

namespace {

const bool linked = [] {
    vantelo::platform::setLinkedServices(&vantelo::platform::systemServices());
    return true;
}();

}  // namespace
