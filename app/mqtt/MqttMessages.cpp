/*
 * Builds the JSON text of each message with an ordered JSON object, so keys go out in the order
 * they are set. Reading messages reparse the data line's own text instead of using the run's
 * doubles. State, event and mark messages replace invalid UTF-8 when dumped instead of failing.
 * Each topic is the prefix with one fixed level appended.
 */
#include "MqttMessages.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "measure/DataLine.h"
#include "measure/IsoTime.h"

std::string ReadingTopic(const std::string& prefix) { return prefix + "/reading"; }
std::string StateTopic(const std::string& prefix) { return prefix + "/state"; }
std::string EventTopic(const std::string& prefix) { return prefix + "/event"; }

std::string ReadingMessage(const DataLine& line, std::int64_t lineNumber, long long utcMs) {
    // The numbers come from the line's own text, so a subscriber gets exactly what the file
    // holds ("%lg", six digits), not the run's doubles behind it.
    std::string text = line.Text();
    // The text's last character is removed before parsing; Text() must return at least one
    // character, since pop_back on an empty string is undefined.
    text.pop_back();
    DataRow row{};
    // An empty problem means the row parsed. Any other text still yields a message, with every
    // column null.
    const std::string problem = ParseDataLine(text, &row);
    nlohmann::ordered_json message;
    message["line"] = lineNumber;
    message["utc"] = FormatUtc(utcMs);
    nlohmann::ordered_json units;
    for (int i = 0; i < kDataColumns; ++i) {
        const DataColumn& column = kDataColumnLayout[i];
        // On a parse problem every value becomes NaN, and the isfinite test then makes it null, as
        // it does for an infinite value or a nan the line holds.
        const double value = problem.empty() ? row[i] : std::nan("");
        message[column.name] = std::isfinite(value) ? nlohmann::ordered_json(value) : nullptr;
        units[column.name] = column.unit;
    }
    // Units go in after the columns, so the keys run line, utc, the columns in layout order, then
    // units.
    message["units"] = std::move(units);
    return message.dump();
}

std::string StateMessage(const StationState& state, long long utcMs) {
    nlohmann::ordered_json message;
    message["state"] = state.state;
    message["utc"] = FormatUtc(utcMs);
    message["port"] = state.port;
    message["device"] = state.device;
    message["data_file"] = state.dataFile;
    message["started_utc"] = FormatUtc(state.startedUtcMs);
    message["interval_s"] = state.intervalSeconds;
    message["readings_answered"] = state.readingsAnswered;
    message["readings_missed"] = state.readingsMissed;
    message["lines_written"] = state.linesWritten;
    message["lines_waiting"] = state.linesWaiting;
    // Names are bytes from the system; one that is not UTF-8 must not stop the message.
    return message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string EventMessage(const std::string& event, long long utcMs, const std::string& text,
                         std::int64_t count) {
    nlohmann::ordered_json message;
    message["event"] = event;
    message["utc"] = FormatUtc(utcMs);
    // An empty text leaves "text" out, and a negative count (the default -1) leaves "count" out,
    // so a count of 0 is still sent.
    if (!text.empty()) message["text"] = text;
    if (count >= 0) message["count"] = count;
    return message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string MarkMessage(double tSeconds, long long utcMs, const std::string& text,
                        std::int64_t line) {
    nlohmann::ordered_json message;
    message["event"] = "mark";
    message["t_s"] = tSeconds;
    message["utc"] = FormatUtc(utcMs);
    message["text"] = text;
    // Lines count from 1, so 0 or below means no line yet and "line" is left out, while "text" is
    // always set.
    if (line > 0) message["line"] = line;
    return message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
