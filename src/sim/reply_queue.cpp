/*
 * Holds reply bytes in the order they were answered, each piece tagged with its due time. Schedule
 * shifts each response so it starts no earlier than the last piece already queued, and drops whole
 * replies once the waiting bytes reach the bound. TakeDue drains what is due and records lateness
 * at each answer's last piece, and PutBack returns unsent bytes to the front.
 */
#include "sim/reply_queue.h"

#include <algorithm>

namespace tavex {

void ReplyQueue::Schedule(std::uint64_t nowMicros, const KeyboardResponse& response)
{
    if (response.pieces.empty() && !response.vanishes) {
        return;
    }
    // Shifted as a whole, so the pacing between the pieces is kept.
    const std::uint64_t firstDue = nowMicros + (response.pieces.empty() ? 0 : response.pieces[0].delayMicros);
    // Example: last queued due 5000, now 1000, first delay 2000, so firstDue is 3000 and shift is
    // 2000, and the first piece then goes out at 5000. An empty queue is never shifted.
    const std::uint64_t shift = pieces_.empty() ? 0 : lastDueMicros_ - std::min(lastDueMicros_, firstDue);
    std::uint64_t due = nowMicros + shift;
    // Replies dropped take no time on the line: those after them are not held up.
    std::uint64_t lastQueuedDue = due;
    bool dropping = false;
    const std::size_t queuedBefore = pieces_.size();
    for (const ReplyPiece& piece : response.pieces) {
        due = nowMicros + shift + piece.delayMicros;
        // Taken or dropped whole, by the room there is when it starts.
        if (piece.startsReply) {
            // The room is tested only where a reply starts, and dropping begins false, so pieces
            // before the first reply start are always kept.
            dropping = waitingBytes_ >= maxWaitingBytes_;
            droppedReplies_ += dropping ? 1 : 0;
        }
        if (!dropping) {
            Push(due, piece.bytes);
            lastQueuedDue = due;
        }
    }
    // Marks the last piece this response kept, so its lateness is counted once, when TakeDue takes
    // it.
    if (pieces_.size() > queuedBefore) {
        pieces_.back().endsAnswer = true;
    }
    lastDueMicros_ = std::max(lastDueMicros_, lastQueuedDue);
    if (response.vanishes) {
        // This is the due time of the last piece even if that piece was dropped, or now plus shift
        // when the response has no pieces.
        vanishMicros_ = due;
    }
}

std::optional<std::uint64_t> ReplyQueue::NextDueMicros() const
{
    if (!pieces_.empty()) {
        return pieces_.front().dueMicros;
    }
    return vanishMicros_;
}

DueBytes ReplyQueue::TakeDue(std::uint64_t nowMicros)
{
    DueBytes due;
    while (!pieces_.empty() && pieces_.front().dueMicros <= nowMicros) {
        const Timed& piece = pieces_.front();
        due.bytes.insert(due.bytes.end(), piece.bytes.begin(), piece.bytes.end());
        waitingBytes_ -= piece.bytes.size();
        if (piece.endsAnswer) {
            CountLateness(nowMicros - piece.dueMicros);
        }
        pieces_.pop_front();
    }
    // A vanishing waits until every queued byte has gone out.
    due.vanish = pieces_.empty() && vanishMicros_ && *vanishMicros_ <= nowMicros;
    return due;
}

void ReplyQueue::PutBack(std::vector<std::uint8_t> bytes)
{
    if (!bytes.empty()) {
        waitingBytes_ += bytes.size();
        // Due 0 makes them pass TakeDue's time test at once. Their endsAnswer stays false, so no
        // lateness is counted for them a second time.
        pieces_.push_front({0, std::move(bytes)});  // they were due when they were taken
    }
}

void ReplyQueue::Clear()
{
    pieces_.clear();
    waitingBytes_ = 0;
    vanishMicros_.reset();
    lastDueMicros_ = 0;
}

void ReplyQueue::CountLateness(std::uint64_t lateMicros)
{
    ++lateness_.answers;
    lateness_.totalMicros += lateMicros;
    lateness_.mostMicros = std::max(lateness_.mostMicros, lateMicros);
}

void ReplyQueue::Push(std::uint64_t dueMicros, const std::vector<std::uint8_t>& bytes)
{
    pieces_.push_back({dueMicros, bytes});
    waitingBytes_ += bytes.size();
}

} // namespace tavex
