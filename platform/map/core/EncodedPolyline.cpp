/*
 * Converts between paths and encoded polyline text. decodePolyline drives a Reader that pulls one
 * zig-zag value at a time, checking each character and the value's length. Each value is a delta
 * from the previous point, so a running latitude and longitude sum is kept. Any error stops
 * decoding and empties the path. encodePolyline rounds each point to steps of 1e-5 degrees and
 * passes the deltas to appendValue, which writes the chunks with the low bits first.
 */
#include "platform/map/core/EncodedPolyline.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace vantelo::platform {

namespace {

constexpr int firstChunkCharacter = 63;   // '?'
constexpr int lastChunkCharacter = 126;   // '~'
// Set in a chunk when more chunks of the same value follow it.
constexpr int continuationBit = 0x20;
// Each value is a 32-bit signed number shifted left by one: 32 bits, so at
// most seven five-bit chunks.
constexpr int maxChunksPerValue = 7;
// Coordinates travel as integers in units of 1e-5 degrees: 1.23456 becomes 123456.
constexpr double scale = 1e5;

// Walks the text once, with position only moving forward. error is set at the first problem, with
// positions counted from 1 for the message.
struct Reader {
    std::string_view text;
    std::size_t position = 0;
    std::string error;

    bool atEnd() const { return position >= text.size(); }

    // The next zig-zag value, or nothing with the error set.
    std::optional<std::int64_t> nextValue()
    {
        const std::size_t start = position;
        std::uint64_t accumulated = 0;
        for (int chunkIndex = 0;; ++chunkIndex) {
            if (position >= text.size()) {
                error = "the text ends inside the value that starts at character " + std::to_string(start + 1);
                return std::nullopt;
            }
            // Seven chunks are already read and the last one still asked for more, which passes 35
            // bits, so reading stops here instead of shifting further.
            if (chunkIndex == maxChunksPerValue) {
                error = "the value that starts at character " + std::to_string(start + 1) +
                        " is longer than 32 bits";
                return std::nullopt;
            }
            const int character = static_cast<unsigned char>(text[position]);
            if (character < firstChunkCharacter || character > lastChunkCharacter) {
                error = "character " + std::to_string(position + 1) + " is not part of an encoded polyline";
                return std::nullopt;
            }
            ++position;
            const int chunk = character - firstChunkCharacter;
            // Chunks arrive with the low bits first: chunk i fills bits 5i to 5i+4.
            accumulated |= static_cast<std::uint64_t>(chunk & 0x1f) << (5 * chunkIndex);
            if (!(chunk & continuationBit))
                break;
        }
        // Seven chunks can carry up to 35 bits; a value past 32 bits is refused here.
        if (accumulated > 0xffffffffULL) {
            error = "the value that starts at character " + std::to_string(start + 1) + " is longer than 32 bits";
            return std::nullopt;
        }
        const auto shifted = static_cast<std::int64_t>(accumulated >> 1);
        // Zig-zag: the lowest bit is the sign, so 3 decodes to -2 and 4 decodes to 2.
        return (accumulated & 1) ? -shifted - 1 : shifted;
    }
};

void appendValue(std::string& out, std::int64_t value)
{
    // The inverse of nextValue: -2 becomes 3 and 2 becomes 4. Writing -(value + 1) avoids negating
    // the smallest int64.
    std::uint64_t zigzag = value < 0 ? (static_cast<std::uint64_t>(-(value + 1)) << 1) | 1
                                     : static_cast<std::uint64_t>(value) << 1;
    // Writes five bits at a time with the continuation bit set while 32 or more remains; the final
    // chunk has the bit clear.
    while (zigzag >= static_cast<std::uint64_t>(continuationBit)) {
        out.push_back(static_cast<char>((continuationBit | (zigzag & 0x1f)) + firstChunkCharacter));
        zigzag >>= 5;
    }
    out.push_back(static_cast<char>(zigzag + firstChunkCharacter));
}

}  // namespace

DecodedPolyline decodePolyline(std::string_view encoded)
{
    DecodedPolyline result;
    Reader reader{encoded, 0, {}};
    std::int64_t latitude = 0;
    std::int64_t longitude = 0;
    while (!reader.atEnd()) {
        // Kept so that the error names where the point starts, not where the failing value starts.
        const std::size_t pointStart = reader.position;
        const auto latitudeDelta = reader.nextValue();
        if (!latitudeDelta)
            break;
        // Text that ends after a latitude gets its own message; without this check nextValue would
        // report a value cut off by the end.
        if (reader.atEnd()) {
            reader.error = "the point that starts at character " + std::to_string(pointStart + 1) +
                           " has a latitude but no longitude";
            break;
        }
        const auto longitudeDelta = reader.nextValue();
        if (!longitudeDelta)
            break;
        // Deltas are summed as integers before scaling, so rounding errors never build up along
        // the path.
        latitude += *latitudeDelta;
        longitude += *longitudeDelta;
        const Coordinate point{static_cast<double>(latitude) / scale, static_cast<double>(longitude) / scale};
        // Checked on the running sum, so a point off the globe stops decoding even if later deltas
        // would bring the path back.
        if (std::fabs(point.latitude) > 90.0 || std::fabs(point.longitude) > 180.0) {
            reader.error = "the point that starts at character " + std::to_string(pointStart + 1) +
                           " lies off the globe";
            break;
        }
        result.path.push_back(point);
    }
    // A failed decoding returns no partial path: the points read before the error are dropped.
    if (!reader.error.empty()) {
        result.path.clear();
        result.error = std::move(reader.error);
    }
    return result;
}

std::string encodePolyline(const std::vector<Coordinate>& path)
{
    std::string out;
    std::int64_t previousLatitude = 0;
    std::int64_t previousLongitude = 0;
    for (const Coordinate& point : path) {
        // The rounded value, not the exact one, becomes the previous value, so the decoder's
        // running sum matches it step for step.
        const auto latitude = static_cast<std::int64_t>(std::llround(point.latitude * scale));
        const auto longitude = static_cast<std::int64_t>(std::llround(point.longitude * scale));
        appendValue(out, latitude - previousLatitude);
        appendValue(out, longitude - previousLongitude);
        previousLatitude = latitude;
        previousLongitude = longitude;
    }
    return out;
}

}  // namespace vantelo::platform
