#pragma once

// The services that need the map, location, camera and HTTP libraries
// (libshumate, libsoup, GeoClue, GStreamer, libcurl). Their code lives in a
// module of its own, vantelo-services.so, which the app loads the first time
// something asks for one of them: starting the app loads none of those
// libraries. The layer's classes (the map view, the location manager, the
// camera, the fetch) are fronts over what this hands out.
//
// Tests and tools link the implementations into the program instead
// (setLinkedServices, done for them by vantelo-linked-*-services).

#include "map/HttpFetch.h"
#include "platform/location/LocationManager.h"
#include "platform/media/Camera.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantelo::ui {
class MapServices;
}

namespace vantelo::platform {

// The services over the GTK-free libraries. Each call answers as the front
// of the same name documents.
class Services {
public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    virtual ~Services() = default;

    virtual std::optional<std::string> fetch(const std::string& url, const FetchOptions& options) = 0;

    virtual std::shared_ptr<LocationManager> makeLocationManager() = 0;

    virtual void watchVideoCaptureDevices() = 0;
    virtual std::optional<bool> knownVideoCaptureDevice() = 0;
    virtual std::unique_ptr<CameraStream> makeCameraStream(const CameraCapture::Options& options,
                                                           CameraCapture::FrameArrived frameArrived,
                                                           CameraCapture::Failed failed) = 0;
};

// What the module's one exported function hands over. The module is taken
// only when it was built from the same interface and release as the app.
struct ServicesModule {
    int interfaceVersion = 0;
    const char* version = nullptr;
    Services* services = nullptr;
    ui::MapServices* map = nullptr;
};
// Raised whenever Services, MapServices or what they hand out change.
inline constexpr int servicesInterfaceVersion = 1;
inline constexpr char servicesModuleEntry[] = "vantelo_services_module";
inline constexpr char servicesModuleFileName[] = "vantelo-services.so";

// The services in use: the linked ones, else the module's, which the first
// call loads, from whichever thread (a call meanwhile waits for that load).
// Null when the module cannot be loaded: the first call logs one line saying
// why, and every feature behind it answers as if its service were missing.
Services* services();
ui::MapServices* mapServices();

enum class ServicesState { notLoaded, available, unavailable };
// Never loads anything.
ServicesState servicesState();

// The implementations linked into the program, used in place of the module.
// Set before anything asks for a service (the linked-services libraries do it
// while the program starts).
void setLinkedServices(Services* services);
void setLinkedMapServices(ui::MapServices* map);

// Where the module may be for an app whose executable is at that path, in
// the order tried: the installed layout (<libdir>/vantelo/ beside <bindir>),
// then the build tree's (lib/vantelo/ beside app/).
std::vector<std::string> servicesModuleCandidates(const std::string& executablePath);

struct LoadedServicesModule {
    const ServicesModule* module = nullptr;
    // The file loaded.
    std::string path;
    // Why nothing was loaded.
    std::string problem;
};
// Loads the module of the app at that path and keeps it for the rest of the
// process. Logs nothing.
LoadedServicesModule loadServicesModule(const std::string& executablePath);

// The executable whose module services() loads: this program's own
// (/proc/self/exe) unless set. A benchmark that opens the app's screens sets
// the app's, to pay what the app pays.
void setServicesExecutable(std::string executablePath);

}  // namespace vantelo::platform
