#pragma once

// The lines the simulator prints when it stops: what it heard, the replies
// it dropped because the host did not read them, what its flash holds, and
// how late its answers went out.

#include "sim/reply_queue.h"
#include "sim/sim_statistics.h"
#include "flash/simulated_flash.h"

#include <cstdint>
#include <string>

namespace tavex {

std::string SummaryText(const SimStatistics& statistics, std::uint64_t repliesDropped, const SimulatedFlash& flash,
                        const AnswerLateness& lateness = {});

} // namespace tavex
