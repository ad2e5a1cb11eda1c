#include "cli/output/output_queue.h"

#include <cstdio>
#include <iterator>
#include <utility>

namespace tavex {

namespace {

// hh:mm:ss.mmm UTC: when, without the system's time zone data.
std::string TimeOfDay(std::chrono::system_clock::time_point at)
{
    using namespace std::chrono;
    const auto sinceMidnight = duration_cast<milliseconds>(at.time_since_epoch()) % days{1};
    const auto ms = sinceMidnight.count();
    char text[24];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld UTC", static_cast<long long>(ms / 3'600'000),
                  static_cast<long long>(ms / 60'000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text;
}

bool Foldable(WriteKind kind) { return kind == WriteKind::Redraw || kind == WriteKind::Status; }

} // namespace

void OutputQueue::Push(ConsoleWrite write)
{
    if (write.kind == WriteKind::Trace && waitingBytes_ + write.text.size() > kTraceBoundBytes) {
        CountDroppedTrace();
        return;
    }
    // The count goes where the trace resumes, or before the next kept write;
    // a redraw or a status leaves it pending, or each would add a line.
    if (droppedTraces_ > 0 && (write.kind == WriteKind::Trace || write.kind == WriteKind::Kept)) {
        Append(DroppedTracesLine());
    }
    if (write.kind == WriteKind::Redraw || (write.kind == WriteKind::Status && Lagging())) {
        DropObsolete(write);
    }
    Append(std::move(write));
}

ConsoleWrite OutputQueue::Pop()
{
    if (waiting_.empty()) {
        return DroppedTracesLine();
    }
    const auto newest = newestOf_.find(FoldKey(waiting_.front().write));
    if (newest != newestOf_.end() && newest->second == waiting_.begin()) {
        newestOf_.erase(newest);
    }
    ConsoleWrite oldest = std::move(waiting_.front().write);
    waiting_.pop_front();
    waitingBytes_ -= oldest.text.size();
    return oldest;
}

std::size_t OutputQueue::FoldKey(const ConsoleWrite& write)
{
    return (write.subject * 4 + static_cast<std::size_t>(write.kind)) * 2 + (write.stream == ConsoleStream::Out ? 0 : 1);
}

void OutputQueue::Append(ConsoleWrite write)
{
    const std::uint64_t sequence = nextSequence_++;
    if (write.kind == WriteKind::Kept) {
        lastKept_ = sequence + 1;
    }
    if (write.kind != WriteKind::Redraw) {
        lastNotRedraw_ = sequence + 1;
    }
    waitingBytes_ += write.text.size();
    const bool foldable = Foldable(write.kind);
    const std::size_t key = FoldKey(write);
    waiting_.push_back({std::move(write), sequence});
    if (foldable) {
        newestOf_[key] = std::prev(waiting_.end());
    }
}

// A kept write may count on what came before it being out (the line feed
// that leaves the final status standing, the end event after the last
// progress), so a newer redraw never reaches past one. While the reader
// keeps up, a status or a trace line holds back as much; while it lags,
// only kept writes do.
void OutputQueue::DropObsolete(const ConsoleWrite& newer)
{
    const auto newest = newestOf_.find(FoldKey(newer));
    if (newest == newestOf_.end()) {
        return;
    }
    const std::uint64_t heldBackBy = Lagging() ? lastKept_ : lastNotRedraw_;
    if (newest->second->sequence < heldBackBy) {
        return;
    }
    waitingBytes_ -= newest->second->write.text.size();
    waiting_.erase(newest->second);
    newestOf_.erase(newest);
}

void OutputQueue::CountDroppedTrace()
{
    lastDrop_ = clock_();
    if (droppedTraces_++ == 0) {
        firstDrop_ = lastDrop_;
    }
}

ConsoleWrite OutputQueue::DroppedTracesLine()
{
    ConsoleWrite line;
    line.stream = ConsoleStream::Err;
    line.text = "tavexdl-cli: " + std::to_string(droppedTraces_) + " trace line" + (droppedTraces_ == 1 ? "" : "s") +
                " dropped from " + TimeOfDay(firstDrop_) + " to " + TimeOfDay(lastDrop_) +
                ": the output's reader fell behind\n";
    droppedTraces_ = 0;
    return line;
}

} // namespace tavex
