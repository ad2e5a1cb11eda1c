/*
 * Renders one DownloadOutcome for the human outputs and for JSON. ClosingLine chooses between the
 * identify wording and the download wording, and within each between cancelled and written;
 * AddOutcome and AddReason add members to a JsonObject the caller already started and return it
 * for chaining. Seconds is shared: the human lines print one decimal, the JSON event three.
 */
#include "cli/output/download_outcome.h"


#include <cstdio>

namespace tavex {

namespace {

std::string Seconds(double seconds, const char* format)
{
    // snprintf never writes past these 32 bytes; a longer result is cut short, not overflowed.
    char text[32];
    std::snprintf(text, sizeof text, format, seconds);
    return text;
}

std::string HardwareText(const std::optional<int>& hardware)
{
    // For example hardware 1 gives "hardware 1"; a keyboard whose ID never came gives "hardware
    // unknown".
    return hardware ? "hardware " + std::to_string(*hardware) : std::string("hardware unknown");
}

} // namespace

std::string MessageWithDetail(const std::string& text, const std::string& detail)
{
    return detail.empty() ? text : text + " (" + detail + ")";
}

std::string_view ResultName(DownloadResult result)
{
    switch (result) {
    case DownloadResult::Ok:
        return "ok";
    case DownloadResult::Cancelled:
        return "cancelled";
    case DownloadResult::Failed:
        // Failed, like any value the switch does not return for, ends at the closing "failed".
        break;
    }
    return "failed";
}

namespace {

std::string IdentifyClosingLine(const DownloadOutcome& outcome)
{
    if (outcome.result == DownloadResult::Cancelled) {
        // What the cancel met on its way off-line follows the sentence after one space, or nothing
        // when empty.
        const std::string metOnTheWay = outcome.message.empty() ? "" : " " + outcome.message;
        return "Cancelled identifying " + outcome.device + " (" + HardwareText(outcome.hardware) + ", " +
               Seconds(outcome.seconds, "%.1f") + " s)." + metOnTheWay;
    }
    if (outcome.result == DownloadResult::Failed) {
        return outcome.message;
    }
    return "Identified " + outcome.device + ": \"" + outcome.identification + "\", keyboard ID " + outcome.keyboardId +
           ", " + HardwareText(outcome.hardware) + " (" + Seconds(outcome.seconds, "%.1f") + " s).";
}

} // namespace

std::string ClosingLine(const DownloadOutcome& outcome)
{
    if (outcome.identifyOnly) {
        return IdentifyClosingLine(outcome);
    }
    // For example 12 blocks and 3072 bytes give "12 blocks, 3072 data bytes".
    const std::string amount = std::to_string(outcome.blocks) + " blocks, " + std::to_string(outcome.dataBytes) +
                               " data bytes";
    if (outcome.result == DownloadResult::Cancelled) {
        const std::string metOnTheWay = outcome.message.empty() ? "" : " " + outcome.message;
        return "Cancelled \"" + outcome.image + "\" on " + outcome.device + " after " + amount + " (" +
               HardwareText(outcome.hardware) + ", " + Seconds(outcome.seconds, "%.1f") + " s)." + metOnTheWay;
    }
    // Every result but Cancelled reaches this line; WriteClosingLine prints it only when the
    // result is not Failed.
    return "Wrote \"" + outcome.image + "\" to " + outcome.device + ": " + HardwareText(outcome.hardware) + ", " +
           amount + " in " + Seconds(outcome.seconds, "%.1f") + " s.";
}

JsonObject& AddOutcome(JsonObject& event, const DownloadOutcome& outcome)
{
    event.Add("ok", outcome.result == DownloadResult::Ok).Add("result", ResultName(outcome.result));
    event.AddTextOrNull("reason", std::string(ErrorCategoryName(outcome.reason)));
    event.Add("blocks", std::int32_t{outcome.blocks}).Add("bytes", outcome.dataBytes);
    if (outcome.hardware) {
        event.Add("hardware", std::int32_t{*outcome.hardware});
    } else {
        event.AddNull("hardware");
    }
    // Seconds go in as preformatted text with three decimals: 2.5 becomes 2.500.
    event.AddRaw("seconds", Seconds(outcome.seconds, "%.3f"));
    if (outcome.identifyOnly) {
        event.AddTextOrNull("identification", outcome.identification);
    } else {
        event.AddTextOrNull("image_sha256", outcome.imageSha256);
    }
    return event.AddTextOrNull("keyboard_id", outcome.keyboardId);
}

JsonObject& AddReason(JsonObject& event, const SystemReason& detail)
{
    if (!detail.text.empty()) {
        event.Add("detail", detail.text);
    }
    // Each member is independent: a reason with no words still gives its category, and words with
    // kNone give only detail.
    if (detail.category != ErrorCategory::kNone) {
        event.Add("reason", std::string(ErrorCategoryName(detail.category)));
    }
    return event;
}

} // namespace tavex
