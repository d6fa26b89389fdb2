// The loopback campus map service: geocoding and directions replies for the
// sample campus, and generated map tiles, on 127.0.0.1 only. A fixture for
// running the app, its tests and its screenshots without reaching beyond
// this machine; the app knows nothing of it beyond its settings.
//
//   campus-map-service [--port N] [--delay-ms N] [--data FILE]
//
// --port 0 (the default) takes any free port. The first line on standard
// output is the service's address, http://127.0.0.1:PORT. SIGTERM or SIGINT
// stops it; it then exits with status 0.

#include "campus-map-service/CampusMap.h"
#include "campus-map-service/CampusMapService.h"

#include <httplib.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr char usage[] = "usage: campus-map-service [--port N] [--delay-ms N] [--data FILE]\n";

struct Arguments {
    int port = 0;
    long delayMs = 0;
    std::string dataFile = vantelo::campus::defaultDataFile();
};

std::optional<long> wholeNumber(std::string_view text, long most)
{
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > most)
        return std::nullopt;
    return value;
}

std::optional<Arguments> parseArguments(int argc, char** argv)
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "campus-map-service: " << name << " needs a value\n";
            return std::nullopt;
        }
        const std::string_view value = argv[++i];
        if (name == "--port") {
            const auto port = wholeNumber(value, 65535);
            if (!port) {
                std::cerr << "campus-map-service: --port takes 0 to 65535\n";
                return std::nullopt;
            }
            arguments.port = static_cast<int>(*port);
        } else if (name == "--delay-ms") {
            const auto delay = wholeNumber(value, 600'000);
            if (!delay) {
                std::cerr << "campus-map-service: --delay-ms takes 0 to 600000\n";
                return std::nullopt;
            }
            arguments.delayMs = *delay;
        } else if (name == "--data") {
            arguments.dataFile = value;
        } else {
            std::cerr << "campus-map-service: unknown option " << name << "\n";
            return std::nullopt;
        }
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto arguments = parseArguments(argc, argv);
    if (!arguments) {
        std::cerr << usage;
        return 2;
    }

    std::optional<vantelo::campus::CampusMapService> service;
    try {
        vantelo::campus::ServiceOptions options;
        options.replyDelay = std::chrono::milliseconds(arguments->delayMs);
        service.emplace(vantelo::campus::loadCampusMap(arguments->dataFile), options);
    } catch (const vantelo::campus::CampusMapError& error) {
        std::cerr << "campus-map-service: " << error.what() << "\n";
        return 1;
    }

    // Signals are taken by one thread that waits for them; every other
    // thread, the server's included, inherits the block.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    httplib::Server server;
    service->serveOn(server);
    int port = arguments->port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "campus-map-service: cannot listen on 127.0.0.1"
                  << (arguments->port ? ":" + std::to_string(arguments->port) : std::string()) << "\n";
        return 1;
    }
    std::printf("http://127.0.0.1:%d\n", port);
    std::fflush(stdout);

    std::atomic<bool> listening{true};
    std::thread signalWaiter([&] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        if (!listening)
            return;
        service->stop();
        server.stop();
    });

    const bool listened = server.listen_after_bind();
    listening = false;
    // Wakes the waiter when the server stopped by itself.
    kill(getpid(), SIGTERM);
    signalWaiter.join();
    return listened ? 0 : 1;
}
