// The services module's one exported function (the rest of the module is
// hidden): what the app's loader asks for (platform/services/Services.h).

#include "platform/map/MapEngine.h"
#include "platform/services/Implementations.h"
#include "platform/services/Services.h"

extern "C" __attribute__((visibility("default"))) const vantelo::platform::ServicesModule* vantelo_services_module()
{
    static const vantelo::platform::ServicesModule module{
        vantelo::platform::servicesInterfaceVersion,
        VANTELO_VERSION,
        &vantelo::platform::systemServices(),
        &vantelo::ui::shumateMapServices(),
    };
    return &module;
}
