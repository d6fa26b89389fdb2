// The location layer over GeoClue, against a private bus standing in for the
// system bus: no bus, a bus without GeoClue, a GeoClue that never answers,
// one that refuses, and one that gives fixes. Each test runs in a process of
// its own (the system bus connection is a process-wide singleton).

#include "core/MainContext.h"
#include "platform/location/GeoClueLocationManager.h"

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantelo {
namespace {

using platform::AuthorizationStatus;
using platform::GeoClueLocationManager;
using platform::Location;
using platform::LocationManager;
using ::testing::HasSubstr;
using testing::iterateUntil;

// Runs the default main context for the whole span, because the condition never holds. The tests
// use it to give a callback that must not come the time to come anyway, and they ignore the false
// it returns.
void iterateFor(std::chrono::milliseconds span)
{
    iterateUntil([] { return false; }, span);
}

// Keeps every callback in the order it arrives, so a test can check both how many statuses or
// batches came and what they held.
struct RecordingDelegate : platform::LocationManagerDelegate {
    std::vector<AuthorizationStatus> statuses;
    std::vector<std::vector<Location>> batches;
    void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus status) override
    {
        statuses.push_back(status);
    }
    void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override
    {
        batches.push_back(locations);
    }
};

// Both GetClient and CreateClient hand out the one client path, and LocationUpdated is emitted
// from that path.
constexpr char service[] = "org.freedesktop.GeoClue2";
constexpr char managerPath[] = "/org/freedesktop/GeoClue2/Manager";
constexpr char clientPath[] = "/org/freedesktop/GeoClue2/Client/1";

// registerObjects and moveTo pick interfaces by position, so the order Manager, Client, Location
// (indexes 0, 1 and 2) must stay as written.
constexpr char interfaces[] = R"(<node>
  <interface name="org.freedesktop.GeoClue2.Manager">
    <method name="GetClient"><arg name="client" type="o" direction="out"/></method>
    <method name="CreateClient"><arg name="client" type="o" direction="out"/></method>
    <method name="DeleteClient"><arg name="client" type="o" direction="in"/></method>
  </interface>
  <interface name="org.freedesktop.GeoClue2.Client">
    <property name="Location" type="o" access="read"/>
    <property name="DesktopId" type="s" access="readwrite"/>
    <property name="RequestedAccuracyLevel" type="u" access="readwrite"/>
    <method name="Start"/>
    <method name="Stop"/>
    <signal name="LocationUpdated">
      <arg name="old" type="o"/><arg name="new" type="o"/>
    </signal>
  </interface>
  <interface name="org.freedesktop.GeoClue2.Location">
    <property name="Latitude" type="d" access="read"/>
    <property name="Longitude" type="d" access="read"/>
  </interface>
</node>)";

// A GeoClue on a private bus that the process takes for its system bus.
class FakeGeoClue {
public:
    // noBus points the system bus address at a socket that does not exist. noService starts a
    // private bus where nobody owns the GeoClue name. silent owns the name and drops every call.
    // refusing owns it and answers each call with AccessDenied. granting serves Manager, Client
    // and Location objects.
    enum class Mode { noBus, noService, silent, refusing, granting };

    // The bus address goes into the environment, so the fake must be built before anything in the
    // process opens the system bus. That is why each test creates it before the manager.
    explicit FakeGeoClue(Mode mode) : mode_(mode)
    {
        if (mode == Mode::noBus) {
            g_setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vantelo-test/system_bus_socket", TRUE);
            return;
        }
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus_);
        g_setenv("DBUS_SYSTEM_BUS_ADDRESS", g_test_dbus_get_bus_address(bus_), TRUE);
        if (mode == Mode::noService)
            return;

        GError* error = nullptr;
        // The fake uses a connection of its own, flagged as a message bus connection so that it
        // may request a name on the daemon.
        connection_ = g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(bus_),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!connection_)
            ADD_FAILURE() << error->message;
        GVariant* owned = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", service, 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (!owned)
            ADD_FAILURE() << error->message;
        else
            g_variant_unref(owned);

        // In granting mode calls are answered through registered objects. The other two modes get
        // a filter instead, so info_ stays null there and moveTo may only be used in granting
        // mode.
        if (mode == Mode::granting)
            registerObjects();
        else
            filter_ = g_dbus_connection_add_filter(connection_, &FakeGeoClue::filter, this, nullptr);
    }

    // Tears down in dependency order: first the shared system bus connection, then the fake's
    // filter, objects and connection, and only then the daemon. noBus started nothing, hence the
    // early return.
    ~FakeGeoClue()
    {
        if (!bus_)
            return;
        // The client's bus connection would end the process when the bus goes.
        if (GDBusConnection* system = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(system, FALSE);
            g_dbus_connection_close_sync(system, nullptr, nullptr);
            g_object_unref(system);
        }
        if (connection_) {
            if (filter_)
                g_dbus_connection_remove_filter(connection_, filter_);
            for (guint id : registrations_)
                g_dbus_connection_unregister_object(connection_, id);
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        if (info_)
            g_dbus_node_info_unref(info_);
        g_test_dbus_down(bus_);
        g_object_unref(bus_);
    }

    // A new fix, as GeoClue announces it to a started client.
    void moveTo(double latitude, double longitude)
    {
        // The fix is stored before the signal goes out, so a Latitude or Longitude read that
        // follows the signal gets the new values.
        latitude_ = latitude;
        longitude_ = longitude;
        // The old path is read before the counter moves. On the first fix old is "/" and new is
        // /org/freedesktop/GeoClue2/Location/1; on the second they are …/1 and …/2.
        const std::string old = locationPath();
        ++locationNumber_;
        // Each fix gets a new object, registered before the signal so the path the signal names
        // already answers. Old objects stay registered until the destructor.
        const guint id = g_dbus_connection_register_object(connection_, locationPath().c_str(), info_->interfaces[2],
                                                           &vtable, this, nullptr, nullptr);
        registrations_.push_back(id);
        g_dbus_connection_emit_signal(connection_, nullptr, clientPath, "org.freedesktop.GeoClue2.Client",
                                      "LocationUpdated", g_variant_new("(oo)", old.c_str(), locationPath().c_str()),
                                      nullptr);
    }

    // calls holds the names of the methods the granting fake received, in order. desktopId holds
    // the last DesktopId the client wrote.
    std::vector<std::string> calls;
    std::string desktopId;

private:
    // While no fix exists (locationNumber_ 0), the path is "/", and the Location property reports
    // that same path.
    std::string locationPath() const
    {
        return locationNumber_ == 0 ? "/" : "/org/freedesktop/GeoClue2/Location/" + std::to_string(locationNumber_);
    }

    // Everything that reaches the silent or refusing GeoClue.
    static GDBusMessage* filter(GDBusConnection* connection, GDBusMessage* message, gboolean incoming, gpointer data)
    {
        auto* self = static_cast<FakeGeoClue*>(data);
        if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
            return message;
        if (self->mode_ == Mode::refusing) {
            // The error text contains "disallowed", which the refusing case expects to find in
            // what the manager writes to stderr.
            GDBusMessage* reply = g_dbus_message_new_method_error(
                message, "org.freedesktop.DBus.Error.AccessDenied", "%s", "disallowed, no agent for this user");
            g_dbus_connection_send_message(connection, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
            g_object_unref(reply);
        }
        // Dropping the reference and returning nullptr removes the message, so it never reaches
        // dispatch.
        g_object_unref(message);
        return nullptr;
    }

    void registerObjects()
    {
        info_ = g_dbus_node_info_new_for_xml(interfaces, nullptr);
        registrations_.push_back(g_dbus_connection_register_object(connection_, managerPath, info_->interfaces[0],
                                                                   &vtable, this, nullptr, nullptr));
        registrations_.push_back(g_dbus_connection_register_object(connection_, clientPath, info_->interfaces[1],
                                                                   &vtable, this, nullptr, nullptr));
    }

    // One handler serves all three interfaces. It dispatches on the method name alone and records
    // each name in calls.
    static void methodCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                           GVariant*, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<FakeGeoClue*>(data);
        self->calls.push_back(method);
        const std::string name = method;
        if (name == "GetClient" || name == "CreateClient") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", clientPath));
        } else if (name == "Start") {
            g_dbus_method_invocation_return_value(invocation, nullptr);
            self->moveTo(self->latitude_, self->longitude_);
        } else {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    // Dispatches on the property name only, whatever the object path. A Latitude read on any
    // Location object therefore gives the latest fix.
    static GVariant* getProperty(GDBusConnection*, const char*, const char*, const char*, const char* property,
                                 GError**, gpointer data)
    {
        auto* self = static_cast<FakeGeoClue*>(data);
        const std::string name = property;
        if (name == "Latitude")
            return g_variant_new_double(self->latitude_);
        if (name == "Longitude")
            return g_variant_new_double(self->longitude_);
        if (name == "Location")
            return g_variant_new_object_path(self->locationPath().c_str());
        if (name == "DesktopId")
            return g_variant_new_string(self->desktopId.c_str());
        return g_variant_new_uint32(8);
    }

    // Only DesktopId is kept, so the test can see the id the manager sent; other writes are
    // accepted and dropped.
    static gboolean setProperty(GDBusConnection*, const char*, const char*, const char*, const char* property,
                                GVariant* value, GError**, gpointer data)
    {
        auto* self = static_cast<FakeGeoClue*>(data);
        if (std::string(property) == "DesktopId")
            self->desktopId = g_variant_get_string(value, nullptr);
        return TRUE;
    }

    static constexpr GDBusInterfaceVTable vtable{&FakeGeoClue::methodCall, &FakeGeoClue::getProperty,
                                                 &FakeGeoClue::setProperty, {}};

    Mode mode_;
    GTestDBus* bus_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    guint filter_ = 0;
    GDBusNodeInfo* info_ = nullptr;
    std::vector<guint> registrations_;
    double latitude_ = 37.4275;
    double longitude_ = -122.1697;
    int locationNumber_ = 0;
};

// Each row names a way GeoClue can fail: which fake to run, the single status expected, and a
// piece of text the manager must write to stderr.
struct FailureCase {
    const char* name;
    FakeGeoClue::Mode mode;
    AuthorizationStatus status;
    const char* logged;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class GeoClueFailure : public ::testing::TestWithParam<FailureCase> {};

// However GeoClue fails, the answer is one status that is not 4, without a
// fix, and nothing is asked again.
TEST_P(GeoClueFailure, AnswersOnceWithAStatusThatIsNotWhenInUse)
{
    const FailureCase& c = GetParam();
    // Built before the manager, so the bus address is already set when the manager connects.
    FakeGeoClue geoclue(c.mode);
    auto delegate = std::make_shared<RecordingDelegate>();
    // A 300 ms limit on GeoClue's answer, so the silent case ends with notDetermined well within
    // the 10 s wait below.
    GeoClueLocationManager manager({std::chrono::milliseconds(300), "org.vantelo.Vantelo"});
    manager.setDelegate(delegate);

    ::testing::internal::CaptureStderr();
    manager.requestWhenInUseAuthorization();
    // Starting while the request is still pending must not produce a batch in any failure case;
    // the batches check below confirms that.
    manager.startUpdatingLocation();
    // The answer never comes from inside the call.
    EXPECT_TRUE(delegate->statuses.empty());
    ASSERT_TRUE(iterateUntil([&] { return !delegate->statuses.empty(); }, std::chrono::seconds(10)));
    // A second request after the answer must not ask again. The 500 ms wait outlasts the 300 ms
    // limit, so a fresh timed-out attempt would show up as a second status.
    manager.requestWhenInUseAuthorization();
    iterateFor(std::chrono::milliseconds(500));
    const std::string logged = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(delegate->statuses, std::vector<AuthorizationStatus>{c.status});
    EXPECT_EQ(manager.authorizationStatus(), c.status);
    EXPECT_TRUE(delegate->batches.empty());
    EXPECT_FALSE(manager.isWaitingForGeoClue());
    EXPECT_THAT(logged, HasSubstr(c.logged));
}

// Without a bus or without GeoClue the status is restricted, a refusal gives denied, and a silent
// GeoClue leaves it notDetermined. The last argument names each generated test after its case.
INSTANTIATE_TEST_SUITE_P(
    Location, GeoClueFailure,
    ::testing::Values(
        FailureCase{"NoSystemBus", FakeGeoClue::Mode::noBus, AuthorizationStatus::restricted, "Location unavailable"},
        FailureCase{"NoGeoClueOnTheBus", FakeGeoClue::Mode::noService, AuthorizationStatus::restricted,
                    "Location unavailable"},
        FailureCase{"GeoClueRefuses", FakeGeoClue::Mode::refusing, AuthorizationStatus::denied, "disallowed"},
        FailureCase{"GeoClueNeverAnswers", FakeGeoClue::Mode::silent, AuthorizationStatus::notDetermined,
                    "did not answer in time"}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST(GeoClueLocation, GrantedGivesWhenInUseAndFixesUntilStopped)
{
    FakeGeoClue geoclue(FakeGeoClue::Mode::granting);
    auto delegate = std::make_shared<RecordingDelegate>();
    // The limit matches the 10 s waits below, so no answer is cut short before the test gives up.
    GeoClueLocationManager manager({std::chrono::seconds(10), "org.vantelo.Vantelo"});
    manager.setDelegate(delegate);

    manager.requestWhenInUseAuthorization();
    ASSERT_TRUE(iterateUntil([&] { return !delegate->statuses.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(delegate->statuses, std::vector<AuthorizationStatus>{AuthorizationStatus::authorizedWhenInUse});
    // By the time the status arrived, the manager had written its id into the Client's DesktopId
    // property.
    EXPECT_EQ(geoclue.desktopId, "org.vantelo.Vantelo");
    // No fix goes out before updates start.
    EXPECT_TRUE(delegate->batches.empty());

    manager.startUpdatingLocation();
    EXPECT_TRUE(delegate->batches.empty());  // not from inside the call
    ASSERT_TRUE(iterateUntil([&] { return delegate->batches.size() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(delegate->batches[0], (std::vector<Location>{Location{{37.4275, -122.1697}}}));

    // A fix announced without a new Start must also reach the delegate.
    geoclue.moveTo(37.4300, -122.1700);
    ASSERT_TRUE(iterateUntil([&] { return delegate->batches.size() == 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(delegate->batches[1], (std::vector<Location>{Location{{37.4300, -122.1700}}}));

    manager.stopUpdatingLocation();
    // A fix after stopping must not become a batch; 300 ms of iteration gives it time to arrive if
    // it were going to.
    geoclue.moveTo(37.4400, -122.1800);
    iterateFor(std::chrono::milliseconds(300));
    EXPECT_EQ(delegate->batches.size(), 2u);

    // Starting again reaches GeoClue anew, without asking for permission again.
    manager.startUpdatingLocation();
    ASSERT_TRUE(iterateUntil([&] { return delegate->batches.size() == 3; }, std::chrono::seconds(10)));
    EXPECT_EQ(delegate->statuses.size(), 1u);
}

// A manager that goes while GeoClue has not answered cancels the call: its
// late answer touches nothing, and a delegate that went is not called.
TEST(GeoClueLocation, PendingCallsEndWithTheManager)
{
    FakeGeoClue geoclue(FakeGeoClue::Mode::silent);
    auto delegate = std::make_shared<RecordingDelegate>();
    {
        GeoClueLocationManager manager({std::chrono::milliseconds(100), "org.vantelo.Vantelo"});
        manager.setDelegate(delegate);
        manager.requestWhenInUseAuthorization();
        // 20 ms is well below the 100 ms limit, so the manager is still waiting when the scope
        // ends.
        iterateFor(std::chrono::milliseconds(20));
        EXPECT_TRUE(manager.isWaitingForGeoClue());
    }
    // 400 ms is four times the 100 ms limit, so a timeout surviving the destroyed manager would
    // have reached the delegate by now.
    iterateFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(delegate->statuses.empty());

    GeoClueLocationManager second({std::chrono::milliseconds(100), "org.vantelo.Vantelo"});
    second.setDelegate(delegate);
    second.requestWhenInUseAuthorization();
    // The test drops its reference while the second manager is still waiting.
    delegate.reset();
    iterateFor(std::chrono::milliseconds(400));
    // notDetermined is what a silent GeoClue yields on timeout, so the timeout still ran after the
    // delegate went.
    EXPECT_EQ(second.authorizationStatus(), AuthorizationStatus::notDetermined);
    EXPECT_FALSE(second.isWaitingForGeoClue());
}

}  // namespace
}  // namespace vantelo
