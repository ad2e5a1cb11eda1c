/*
 * Builds the report the simulator gives when it stops, one labelled line per counter in a fixed
 * order. SummaryText takes counts from SimStatistics, the dropped-reply count passed in, the
 * SimulatedFlash state and the AnswerLateness totals. Three pieces go to helpers: the per-kind
 * frame line, the digest in fixed-width hex and the list of erased sectors.
 */
#include "sim/sim_summary.h"

#include <cstdio>
#include <sstream>

namespace tavex {

namespace {

// Sets the order of the kinds on the frames line; each kind's count is looked up in framesByKind
// through IndexOf.
constexpr std::array<CommandKind, kCommandKindCount> kReportedKinds = {
    CommandKind::Ping,     CommandKind::ReadId,  CommandKind::FlashSector, CommandKind::WriteBlock,
    CommandKind::EndOfTable, CommandKind::Unknown};

std::string FramesByKind(const SimStatistics& statistics)
{
    std::string text = "frames:";
    for (CommandKind kind : kReportedKinds) {
        text += " " + std::string(CommandName(kind)) + " " + std::to_string(statistics.framesByKind[IndexOf(kind)]);
    }
    return text;
}

std::string DigestText(std::uint64_t digest)
{
    // Nineteen bytes: "0x", the sixteen hex digits that %016llx always gives for a 64-bit value,
    // and the terminator.
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(digest));
    return text;
}

std::string SectorList(const SimulatedFlash& flash)
{
    std::string text;
    for (std::uint8_t sector : flash.ErasedSectors()) {
        // to_string takes the byte as an integer, so sector 3 prints as "3", not as a character;
        // erased sectors 1 and 3 give "1,3".
        text += (text.empty() ? "" : ",") + std::to_string(sector);
    }
    return text.empty() ? "none" : text;
}

} // namespace

std::string SummaryText(const SimStatistics& statistics, std::uint64_t repliesDropped, const SimulatedFlash& flash,
                        const AnswerLateness& lateness)
{
    std::ostringstream text;
    text << FramesByKind(statistics) << '\n'
         << "bad checksums: " << statistics.badChecksums << '\n'
         << "malformed frames: " << statistics.malformedFrames << '\n'
         << "faults applied: " << statistics.faultsApplied << '\n'
         << "wrong-baud frames: " << statistics.wrongBaudFrames << '\n'
         << "replies dropped: " << repliesDropped << '\n'
         << "flash digest: " << DigestText(flash.Digest()) << '\n'
         << "sectors erased: " << flash.SectorErases() << " (" << SectorList(flash) << ")\n"
         << "blocks written: " << flash.BlocksWritten() << '\n'
         << "bytes written: " << flash.Bytes().size() << '\n'
         << "tables: " << flash.TablesEnded() << '\n'
         << "answers sent late: " << lateness.totalMicros << " us over " << lateness.answers << " answers, at most "
         << lateness.mostMicros << " us\n";
    return text.str();
}

} // namespace tavex
